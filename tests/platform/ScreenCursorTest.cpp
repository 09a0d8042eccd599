// The screen cursor: the number code sets, the override cursor a GUI shows.
#include "platform/ui/ScreenCursor.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// The observer records every cursor change the screen reports. TearDown removes the observer
// before resetting to crDefault, so the reset is not recorded and each test starts from the
// default cursor.
class ScreenCursorTest : public testing::Test {
protected:
    void SetUp() override
    {
        Screen.SetCursorObserver([this](TCursor cursor) { seen.push_back(cursor); });
    }
    void TearDown() override
    {
        Screen.SetCursorObserver({});
        Screen.SetCursor(crDefault);
    }
    std::vector<TCursor> seen;
};

// Gives Qt::CustomCursor when no override is set, which no test expects, so a missing override
// fails the comparison.
Qt::CursorShape overrideShape()
{
    return QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::CustomCursor;
}

}  // namespace

TEST_F(ScreenCursorTest, SettingACursorOverridesAndDefaultRemovesIt)
{
    EXPECT_EQ(Screen.Cursor(), crDefault);
    Screen.SetCursor(crHourGlass);
    EXPECT_EQ(Screen.Cursor(), crHourGlass);
    EXPECT_EQ(overrideShape(), Qt::WaitCursor);
    Screen.SetCursor(crHandPoint);
    EXPECT_EQ(overrideShape(), Qt::PointingHandCursor);
    Screen.SetCursor(crDefault);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // one override, not a stack of them
    // The observer saw exactly the three changes.
    EXPECT_EQ(seen, (std::vector<TCursor>{crHourGlass, crHandPoint, crDefault}));
}

TEST_F(ScreenCursorTest, SettingTheSameCursorChangesNothing)
{
    Screen.SetCursor(crHourGlass);
    Screen.SetCursor(crHourGlass);
    // Setting the cursor already shown is not reported again.
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(ScreenCursorTest, SaverRestoresOnEveryWayOut)
{
    Screen.SetCursor(crIBeam);
    try {
        // The saver sets its cursor now and, when destroyed, puts back crIBeam, here during stack
        // unwinding from the throw.
        TScreenCursorSaver hourglass(crHourGlass);
        EXPECT_EQ(Screen.Cursor(), crHourGlass);
        throw std::runtime_error("failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Screen.Cursor(), crIBeam);
    EXPECT_EQ(overrideShape(), Qt::IBeamCursor);
}

TEST_F(ScreenCursorTest, NumbersKeepTheirMeaning)
{
    EXPECT_EQ(crHourGlass, -11);
    EXPECT_EQ(crHandPoint, -21);
    EXPECT_EQ(Screen.Cursors(crHourGlass).shape(), Qt::WaitCursor);
    // A number with no known cursor falls back to the arrow shape.
    EXPECT_EQ(Screen.Cursors(-99).shape(), Qt::ArrowCursor);
}
