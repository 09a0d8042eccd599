/*
 * Tests TUnitStartup, which runs each unit's start code in list order and its exit code in
 * reverse. If a start throws, the units already started are shut down in reverse and the exception
 * is re-raised. If an exit throws, the remaining exits still run and the exception is raised
 * afterwards.
 */
#include "platform/rtl/UnitStartup.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {
// Builds units A, B and C, which log their start and exit; the one named failingStart throws
// instead of starting. D has no code at all and still counts as started.
std::vector<UnitStartupEntry> units(QStringList& log, const QString& failingStart = {})
{
    std::vector<UnitStartupEntry> list;
    for (const QString& name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
        list.push_back({name,
                        [&log, name, failingStart] {
                            if (name == failingStart)
                                throw std::runtime_error("start of " + name.toStdString() + " failed");
                            log << "init " + name;
                        },
                        [&log, name] { log << "exit " + name; }});
    }
    list.push_back({QStringLiteral("D"), {}, {}});
    return list;
}
}  // namespace

TEST(UnitStartup, StartsInOrderAndExitsInReverse)
{
    QStringList log;
    {
        TUnitStartup startup(units(log));
        startup.Initialize();
        // A second Initialize starts nothing again, as the log below shows.
        startup.Initialize();
        EXPECT_EQ(startup.StartedUnits(), (QStringList{"A", "B", "C", "D"}));
    }
    EXPECT_EQ(log, (QStringList{"init A", "init B", "init C", "exit C", "exit B", "exit A"}));
}

TEST(UnitStartup, AFailingStartShutsDownTheStartedUnitsAndRaises)
{
    QStringList log;
    TUnitStartup startup(units(log, QStringLiteral("B")));
    EXPECT_THROW(startup.Initialize(), std::runtime_error);
    // B's start threw, so only A ran and A was exited again.
    EXPECT_EQ(log, (QStringList{"init A", "exit A"}));
    EXPECT_TRUE(startup.StartedUnits().isEmpty());
    // Nothing is started any more, so Finalize logs nothing.
    startup.Finalize();
    EXPECT_EQ(log.size(), 2);
}

TEST(UnitStartup, AFailingExitCodeDoesNotStopTheOthers)
{
    QStringList log;
    std::vector<UnitStartupEntry> list{{"A", {}, [&] { log << "exit A"; }},
                                       {"B", {}, [] { throw std::runtime_error("exit of B failed"); }},
                                       {"C", {}, [&] { log << "exit C"; }}};
    TUnitStartup startup(std::move(list));
    startup.Initialize();
    EXPECT_THROW(startup.Finalize(), std::runtime_error);
    // B's exit threw, yet A's still ran after it, and the exception surfaced at the end.
    EXPECT_EQ(log, (QStringList{"exit C", "exit A"}));
}
