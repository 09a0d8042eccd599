/*
 * Runs each unit's start-up in list order and its exit code in reverse. FStarted is shared by both
 * directions: it counts the units whose start-up returned. Unwinding lowers it to zero, so a
 * second Finalize, or the destructor after Finalize, runs nothing.
 */
#include "platform/rtl/UnitStartup.h"

#include <QStringList>

#include <exception>

TUnitStartup::TUnitStartup(std::vector<UnitStartupEntry> units)
    : FUnits(std::move(units))
{
}

TUnitStartup::~TUnitStartup()
{
    FinalizeStarted(false);
}

void TUnitStartup::Initialize()
{
    if (FInitialized)
        return;
    FInitialized = true;
    try {
        // FStarted advances only after a unit's start-up returns. A unit whose start-up throws is
        // therefore left uncounted, and its exit code is skipped during the unwind.
        for (; FStarted < FUnits.size(); ++FStarted)
            if (FUnits[FStarted].Initialization)
                FUnits[FStarted].Initialization();
    } catch (...) {
        FinalizeStarted(false);
        throw;
    }
}

void TUnitStartup::Finalize()
{
    FinalizeStarted(true);
}

QStringList TUnitStartup::StartedUnits() const
{
    QStringList names;
    for (std::size_t i = 0; i < FStarted; ++i)
        names << FUnits[i].UnitName;
    return names;
}

void TUnitStartup::FinalizeStarted(bool rethrow)
{
    std::exception_ptr first;
    while (FStarted > 0) {
        // The count drops before the exit code runs. If that exit code throws, the unit is still
        // counted as finished, and the loop goes on with the unit before it.
        --FStarted;
        const UnitStartupEntry& unit = FUnits[FStarted];
        if (!unit.Finalization)
            continue;
        try {
            unit.Finalization();
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first && rethrow)
        std::rethrow_exception(first);
}
