// The arithmetic of placing a form: saved values and their sentinel, default
// sizes in pixels and percent, centring, fitting into the work area and the
// allowed window states.
#include "foundation/LumFormEnh.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The work areas are smaller than their monitors' bounds (1040 of 1080 and 994 of 1024 pixels
// high), so fitting is measured against the work area and not the whole screen; the second starts
// at x 1920, right of the primary.
const QRect primaryWorkArea(0, 0, 1920, 1040);
const QRect secondWorkArea(1920, 0, 1280, 994);

// Every case starts from this input: a designed size of 400 by 300, a designed top of 77 and two
// monitors. The flags and defaults not set here keep their own defaults, which the cases rely on,
// for example centring on the work area and allowing both window states.
TPlacementInput baseInput()
{
    TPlacementInput in;
    in.OwnerTop = 77;
    in.OwnerWidth = 400;
    in.OwnerHeight = 300;
    in.OwnerWorkArea = primaryWorkArea;
    in.Monitors = {
        {QRect(0, 0, 1920, 1080), primaryWorkArea, true},
        {QRect(1920, 0, 1280, 1024), secondWorkArea, false},
    };
    return in;
}

// One row of the table: a setup that changes the base input, then the Left, Top, Width, Height and
// WindowState the computation must return.
struct PlacementCase {
    const char* name;
    std::function<void(TPlacementInput&)> setup;
    int left, top, width, height;
    TWindowState state;
};

const TWindowState wsNormal = TWindowState::wsNormal;
const TWindowState wsMaximized = TWindowState::wsMaximized;
const TWindowState wsMinimized = TWindowState::wsMinimized;

// The expected numbers follow from centring with integer division: with nothing saved, left is
// (1920 - 400) / 2 = 760 and top is (1040 - 300) / 2 = 370.
const PlacementCase placementCases[] = {
    {"nothing saved: centred on the work area", [](TPlacementInput&) {}, 760, 370, 400, 300, wsNormal},
    {"stored Left of -999999 counts as not saved",
     [](TPlacementInput& in) {
         in.SavePosition = true;
         in.Saved = TSavedPlacement{-999999, 5, {}, {}, {}};
     },
     760, 370, 400, 300, wsNormal},
    {"stored Left of -999998 counts as saved (then fitted)",
     [](TPlacementInput& in) {
         in.SavePosition = true;
         // A left of -999998 lies far off every work area, so fitting moves it to the work area's
         // left edge of 0 while the top of 50 stays.
         in.Saved = TSavedPlacement{-999998, 50, {}, {}, {}};
     },
     0, 50, 400, 300, wsNormal},
    {"saved Left without Top keeps the owner's top",
     [](TPlacementInput& in) {
         in.SavePosition = true;
         // The missing Top keeps the designed top of 77; the missing size keeps 400 by 300.
         in.Saved = TSavedPlacement{100, {}, {}, {}, {}};
     },
     100, 77, 400, 300, wsNormal},
    {"saved values are ignored while saving is off",
     [](TPlacementInput& in) { in.Saved = TSavedPlacement{100, 100, 900, 700, 2}; }, 760, 370, 400, 300,
     wsNormal},
    {"saving on but no subkey: defaults",
     [](TPlacementInput& in) {
         in.SavePosition = in.SaveSize = true;
         // No saved values, so the absolute default width applies and the form is centred with it:
         // (1920 - 640) / 2 = 640.
         in.DefWinSizeX = 640;
     },
     640, 370, 640, 300, wsNormal},
    {"a saved position on the second monitor fits into that monitor's work area",
     [](TPlacementInput& in) {
         in.SavePosition = true;
         in.Saved = TSavedPlacement{2000, 100, {}, {}, {}};
     },
     2000, 100, 400, 300, wsNormal},
    {"a saved position beyond the second monitor is pulled back onto it",
     [](TPlacementInput& in) {
         in.SavePosition = true;
         // Right edge 3100 + 400 passes the second work area's 3200, so left becomes 3200 - 400 =
         // 2800; bottom 900 + 300 passes 994, so top becomes 994 - 300 = 694.
         in.Saved = TSavedPlacement{3100, 900, {}, {}, {}};
     },
     2800, 694, 400, 300, wsNormal},
    {"saved size and state; the default size is not applied",
     [](TPlacementInput& in) {
         in.SaveSize = true;
         in.DefWinSizeX = 1000;
         // The saved state 1 comes back as minimized and 2 as maximized; an 800 by 600 form
         // centres at (1920 - 800) / 2 = 560 and (1040 - 600) / 2 = 220.
         in.Saved = TSavedPlacement{{}, {}, 800, 600, 1};
     },
     560, 220, 800, 600, wsMinimized},
    {"saved width without height keeps the owner's height; missing state is the default state",
     [](TPlacementInput& in) {
         in.SaveSize = true;
         in.DefWinState = wsMaximized;
         in.Saved = TSavedPlacement{{}, {}, 800, {}, {}};
     },
     560, 370, 800, 300, wsMaximized},
    {"a saved maximized state restores as normal when maximizing is not allowed",
     [](TPlacementInput& in) {
         in.SaveSize = true;
         in.AllowMaximized = false;
         in.Saved = TSavedPlacement{{}, {}, 800, 600, 2};
     },
     560, 220, 800, 600, wsNormal},
    {"a saved minimized state restores as normal when minimizing is not allowed",
     [](TPlacementInput& in) {
         in.SaveSize = true;
         in.AllowMinimized = false;
         in.Saved = TSavedPlacement{{}, {}, 800, 600, 1};
     },
     560, 220, 800, 600, wsNormal},
    {"default maximized state kept when allowed",
     [](TPlacementInput& in) { in.DefWinState = wsMaximized; }, 760, 370, 400, 300, wsMaximized},
    {"default maximized state dropped when not allowed",
     [](TPlacementInput& in) {
         in.DefWinState = wsMaximized;
         in.AllowMaximized = false;
     },
     760, 370, 400, 300, wsNormal},
    {"oversized sizeable form: left/top edge and cut to the work area",
     [](TPlacementInput& in) {
         in.OwnerWidth = 2500;
         in.OwnerHeight = 1200;
         // A sizeable form larger than the work area is both moved to its corner and shrunk to
         // 1920 by 1040; the next case, not sizeable, is only moved.
         in.Sizeable = true;
     },
     0, 0, 1920, 1040, wsNormal},
    {"oversized dialog keeps its size at the work area's corner",
     [](TPlacementInput& in) {
         in.OwnerWidth = 2500;
         in.OwnerHeight = 1200;
     },
     0, 0, 2500, 1200, wsNormal},
    {"centred over the main form, odd differences divided towards zero",
     [](TPlacementInput& in) {
         in.CentreOnWorkArea = false;
         in.MainFormBounds = QRect(500, 300, 300, 200);
         in.OwnerWidth = 501;
         // Left is 500 + (300 - 501) / 2 = 500 - 100 = 400 and top 300 + (200 - 401) / 2 = 300 -
         // 100 = 200, since -201 / 2 gives -100.
         in.OwnerHeight = 401;
     },
     400, 200, 501, 401, wsNormal},
    {"centred over a main form near the corner, then fitted",
     [](TPlacementInput& in) {
         in.CentreOnWorkArea = false;
         // Centring gives 10 + (300 - 400) / 2 = -40 and 20 + (200 - 300) / 2 = -30; fitting then
         // moves both to 0.
         in.MainFormBounds = QRect(10, 20, 300, 200);
     },
     0, 0, 400, 300, wsNormal},
    {"centred over a main form on the second monitor uses that monitor's work area",
     [](TPlacementInput& in) {
         in.CentreOnWorkArea = false;
         // The main form lies on the second monitor, so 2200 + (600 - 300) / 2 = 2350 and 100 +
         // (400 - 200) / 2 = 200, both checked against that monitor's work area.
         in.MainFormBounds = QRect(2200, 100, 600, 400);
         in.OwnerWidth = 300;
         in.OwnerHeight = 200;
     },
     2350, 200, 300, 200, wsNormal},
    {"centred on a work area that starts left of the primary monitor",
     [](TPlacementInput& in) {
         in.OwnerWorkArea = QRect(-1280, -200, 1280, 1000);
         // The work area's own origin is added: (1280 - 401) / 2 = 439 and (1000 - 300) / 2 = 350,
         // giving -841 and 150.
         in.OwnerWidth = 401;
     },
     -1280 + 439, -200 + 350, 401, 300, wsNormal},
    {"percentage default size",
     [](TPlacementInput& in) {
         in.DefWinSizePercent = true;
         in.DefWinSizeX = 50;
         // Percentages are of the work area: 50 % of 1920 is 960 and of 1040 is 520, centred at
         // 480 and 260.
         in.DefWinSizeY = 50;
     },
     480, 260, 960, 520, wsNormal},
    {"percentage default size is truncated and capped",
     [](TPlacementInput& in) {
         in.DefWinSizePercent = true;
         in.DefWinSizeX = 33;
         in.DefWinSizeY = 90;
         // 33 % of 1920 is 633.6, truncated to 633, left (1920 - 633) / 2 = 643; 90 % of 1040 is
         // 936, capped at 700, top (1040 - 700) / 2 = 170.
         in.DefWinSizeYMax = 700;
     },
     643, 170, 633, 700, wsNormal},
    {"a cap above the percentage size changes nothing",
     [](TPlacementInput& in) {
         in.DefWinSizePercent = true;
         in.DefWinSizeX = 50;
         // The height percentage is left at its default, so the height stays the designed 300 and
         // top stays 370.
         in.DefWinSizeXMax = 2000;
     },
     480, 370, 960, 300, wsNormal},
    {"absolute default size only where above 0",
     [](TPlacementInput& in) {
         in.DefWinSizeX = 640;
         in.DefWinSizeY = 0;
     },
     640, 370, 640, 300, wsNormal},
    {"dpoDefault with nothing saved: work area's top-left corner, designed size",
     [](TPlacementInput& in) {
         in.DefPosition = TDefaultPosition::dpoDefault;
         in.OwnerWorkArea = QRect(60, 0, 1860, 1040);
         in.DefWinSizeX = 900;
         // With dpoDefault the default width and the maximized default state are not applied: the
         // form keeps 400 by 300 and normal state at the work area's top-left corner.
         in.DefWinState = wsMaximized;
     },
     60, 0, 400, 300, wsNormal},
};

}

TEST(FormPlacement, TableOfCases)
{
    for (const PlacementCase& c : placementCases) {
        SCOPED_TRACE(c.name);
        // A fresh base input for each case, so one case's setup never leaks into the next.
        TPlacementInput in = baseInput();
        c.setup(in);
        const TPlacementResult r = ComputeFormPlacement(in);
        EXPECT_EQ(r.Left, c.left);
        EXPECT_EQ(r.Top, c.top);
        EXPECT_EQ(r.Width, c.width);
        EXPECT_EQ(r.Height, c.height);
        EXPECT_EQ(r.WindowState, c.state);
    }
}
