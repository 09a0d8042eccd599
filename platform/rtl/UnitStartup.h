// The program's unit start-up: each unit that has start-up code names it (and
// its exit code, if any) in one ordered list, which the main block runs right
// after the application object exists. Exit code runs in the reverse order,
// and only for the units whose start-up ran to its end.
//
// A start-up that raises stops the list: the units already started are shut
// down in reverse and the exception goes on to the main block.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

struct UnitStartupEntry {
    QString UnitName;
    std::function<void()> Initialization;  // may be empty
    std::function<void()> Finalization;    // may be empty
};

class TUnitStartup {
public:
    explicit TUnitStartup(std::vector<UnitStartupEntry> units);
    // Runs Finalize().
    ~TUnitStartup();
    TUnitStartup(const TUnitStartup&) = delete;
    TUnitStartup& operator=(const TUnitStartup&) = delete;

    // Runs every start-up in order (once; a second call does nothing).
    void Initialize();
    // Runs the exit code of the started units in reverse order (once). An
    // exception of one exit code does not keep the others from running; the
    // first one is raised again at the end unless called from the destructor.
    void Finalize();

    // The names of the units whose start-up has run, in order.
    QStringList StartedUnits() const;

private:
    void FinalizeStarted(bool rethrow);

    std::vector<UnitStartupEntry> FUnits;
    std::size_t FStarted = 0;
    bool FInitialized = false;
};
