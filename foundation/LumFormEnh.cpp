/*
 * Places a form's window from a stored or a default position and size. ComputeFormPlacement is a
 * pure calculation. Saved values win over defaults, and defaults and centring apply only for
 * dpoCenter. The rectangle is then fitted into the work area, and a window state the form does not
 * allow is turned back to normal. TLumFormEnh attaches to its owner form: Loaded sets the font,
 * the registry key and the scale factors and chains the owner's OnActivate, OnShow and
 * OnCloseQuery handlers. On show it reads the stored placement and sets the bounds, on the first
 * activation it applies the window state, and on an allowed close it writes the normal rectangle
 * back.
 */
#include "foundation/LumFormEnh.h"

#include "foundation/TomeApp.h"
#include "foundation/TomeUtils.h"
#include "platform/registry/RegIniFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/Resources.h"
#include "platform/ui/ScreenCursor.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace {

// Rectangles here follow the window system's convention: the right and
// bottom edges lie just outside the area.
int rightOf(const QRect& r) { return r.x() + r.width(); }
int bottomOf(const QRect& r) { return r.y() + r.height(); }

// The result is 0 for a point inside the rectangle. For a point outside, each axis counts from the
// nearest edge. The far edges lie just outside the area, so with x 0 and width 100 a point at x
// 100 is 1 away.
long long distanceSquared(const QRect& r, QPoint p)
{
    const long long dx = p.x() < r.x() ? r.x() - p.x() : (p.x() >= rightOf(r) ? p.x() - rightOf(r) + 1 : 0);
    const long long dy = p.y() < r.y() ? r.y() - p.y() : (p.y() >= bottomOf(r) ? p.y() - bottomOf(r) + 1 : 0);
    return dx * dx + dy * dy;
}

// The monitor a point lies on, or the nearest one.
const TMonitorArea* monitorAt(const std::vector<TMonitorArea>& monitors, QPoint p)
{
    // On a tie the first monitor in the list is kept; with no monitors the result is null.
    const TMonitorArea* best = nullptr;
    long long bestDistance = LLONG_MAX;
    for (const TMonitorArea& m : monitors) {
        const long long d = distanceSquared(m.Bounds, p);
        if (d < bestDistance) {
            best = &m;
            bestDistance = d;
        }
    }
    return best;
}

// The monitor that holds most of a window, or the one nearest to it.
const TMonitorArea* monitorOf(const std::vector<TMonitorArea>& monitors, const QRect& window)
{
    const TMonitorArea* best = nullptr;
    // Starting at 0 means a monitor must overlap the window by at least one pixel to be chosen;
    // when none overlaps, the window's centre decides.
    long long bestArea = 0;
    for (const TMonitorArea& m : monitors) {
        const QRect common = m.Bounds.intersected(window);
        const long long area = common.isEmpty() ? 0 : 1LL * common.width() * common.height();
        if (area > bestArea) {
            best = &m;
            bestArea = area;
        }
    }
    return best ? best : monitorAt(monitors, window.center());
}

// Keeps a window of the given extent inside [low, high): first its near
// edge, then its far edge; a window larger than the room starts at the near
// edge and, when the user may resize it, is cut to the room.
void fitInto(int& pos, int& extent, int low, int high, bool sizeable)
{
    // Example with low 0 and high 1000: pos -10 with extent 300 becomes 0; pos 800 with extent 300
    // becomes 700; extent 1200 gives pos 0 and, only when sizeable, extent 1000.
    if (pos < low)
        pos = low;
    if (pos + extent > high) {
        pos = high - extent;
        if (pos < low) {
            pos = low;
            if (sizeable)
                extent = high - pos;
        }
    }
}

int percentOf(int whole, int percent, int cap)
{
    // The product is taken in 64 bits. Whole 1920 at 75 percent gives 1440, and a cap of 1200 cuts
    // that to 1200; a cap of 0 or below means no cap.
    int size = static_cast<int>(static_cast<long long>(whole) * percent / 100);
    if (cap > 0 && cap < size)
        size = cap;
    return size;
}

TWindowState stateFromOrdinal(int ordinal, TWindowState fallback)
{
    // Stored numbers 0, 1 and 2 map to normal, minimized and maximized; any other number gives the
    // fallback.
    switch (ordinal) {
    case 0: return TWindowState::wsNormal;
    case 1: return TWindowState::wsMinimized;
    case 2: return TWindowState::wsMaximized;
    default: return fallback;
    }
}

}

TPlacementResult ComputeFormPlacement(const TPlacementInput& in)
{
    TPlacementResult out;
    out.WindowState = TWindowState::wsNormal;
    // This is the owner's work area until a saved or centred position lies on a non-primary
    // monitor.
    QRect workArea = in.OwnerWorkArea;
    // Without a saved position or centring, l and t stay 0 until the fitting below moves them into
    // the work area.
    int l = 0;
    int t = 0;
    int w = in.OwnerWidth;
    int h = in.OwnerHeight;
    bool defaultSizePending = true;
    bool defaultPositionPending = true;

    // Saved values count only when the form saves them and a stored section was read.
    if ((in.SavePosition || in.SaveSize) && in.Saved) {
        const TSavedPlacement& saved = *in.Saved;
        if (in.SavePosition) {
            const int left = saved.Left.value_or(PlacementNotSaved);
            // A left at or below PlacementNotSaved counts as not stored. With a left stored but no
            // top, the owner's current top is used.
            if (left > PlacementNotSaved) {
                l = left;
                t = saved.Top.value_or(in.OwnerTop);
                defaultPositionPending = false;
                // Only a saved position on a non-primary monitor switches to that monitor's work
                // area.
                if (const TMonitorArea* m = monitorAt(in.Monitors, QPoint(l, t)); m && !m->Primary)
                    workArea = m->WorkArea;
            }
        }
        if (in.SaveSize) {
            const int width = saved.Width.value_or(PlacementNotSaved);
            if (width > PlacementNotSaved) {
                w = width;
                h = saved.Height.value_or(in.OwnerHeight);
                // A missing stored state gives DefWinState, and so does one outside 0 to 2,
                // through stateFromOrdinal.
                out.WindowState = saved.WindowState ? stateFromOrdinal(*saved.WindowState, in.DefWinState)
                                                    : in.DefWinState;
                defaultSizePending = false;
            }
        }
    }

    // Defaults apply only with dpoCenter; for any other position an unsaved size stays the owner's
    // current size.
    if (in.DefPosition == TDefaultPosition::dpoCenter) {
        if (defaultSizePending) {
            if (in.DefWinSizePercent) {
                if (in.DefWinSizeX > 0)
                    w = percentOf(workArea.width(), in.DefWinSizeX, in.DefWinSizeXMax);
                if (in.DefWinSizeY > 0)
                    h = percentOf(workArea.height(), in.DefWinSizeY, in.DefWinSizeYMax);
            } else {
                if (in.DefWinSizeX > 0)
                    w = in.DefWinSizeX;
                if (in.DefWinSizeY > 0)
                    h = in.DefWinSizeY;
            }
            // The default state comes only with the default size, so a saved size keeps its saved
            // state.
            out.WindowState = in.DefWinState;
        }
        if (defaultPositionPending) {
            if (in.CentreOnWorkArea) {
                // Integer division truncates: a work area 1920 wide at x 0 and a width of 800 give
                // l 560.
                l = (workArea.width() - w) / 2 + workArea.x();
                t = (workArea.height() - h) / 2 + workArea.y();
            } else {
                const QRect& main = in.MainFormBounds;
                l = main.x() + (main.width() - w) / 2;
                t = main.y() + (main.height() - h) / 2;
                // The work area switches to the monitor that holds most of the main form, or to
                // the nearest one, when that is not the primary monitor.
                if (const TMonitorArea* m = monitorOf(in.Monitors, main); m && !m->Primary)
                    workArea = m->WorkArea;
            }
        }
    }

    // Fitting ignores the window state, so even a maximized window's normal rectangle is kept
    // inside the work area.
    fitInto(l, w, workArea.x(), rightOf(workArea), in.Sizeable);
    fitInto(t, h, workArea.y(), bottomOf(workArea), in.Sizeable);

    // A disallowed state falls back to normal; position and size are not changed by that.
    if (!in.AllowMaximized && out.WindowState == TWindowState::wsMaximized)
        out.WindowState = TWindowState::wsNormal;
    else if (!in.AllowMinimized && out.WindowState == TWindowState::wsMinimized)
        out.WindowState = TWindowState::wsNormal;

    out.Left = l;
    out.Top = t;
    out.Width = w;
    out.Height = h;
    return out;
}

// --- the component -----------------------------------------------------------

namespace {

const QString valueLeft = QStringLiteral("Left");
const QString valueTop = QStringLiteral("Top");
const QString valueWidth = QStringLiteral("Width");
const QString valueHeight = QStringLiteral("Height");
const QString valueWindowState = QStringLiteral("WindowState");

// A value that is missing or no number counts as not stored.
std::optional<int> readStoredInteger(const TRegIniFile& registry, const QString& section, const QString& name)
{
    if (!registry.ValueExists(section, name))
        return std::nullopt;
    // INT_MIN marks a read that gave no number, so a stored INT_MIN also counts as not stored.
    constexpr int missing = INT_MIN;
    const int value = registry.ReadInteger(section, name, missing);
    return value == missing ? std::nullopt : std::optional<int>(value);
}

std::vector<TMonitorArea> monitorAreas()
{
    std::vector<TMonitorArea> monitors;
    // The primary screen is flagged so that placement keeps the owner's work area on it.
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens())
        monitors.push_back({screen->geometry(), screen->availableGeometry(), screen == primary});
    return monitors;
}

int scaled(int size, double factor)
{
    // The conversion truncates: 400 scaled by 1.25 is 500, and 333 scaled by 1.25 is 416.
    return static_cast<int>(size * factor);
}

}

TLumFormEnh::TLumFormEnh(TForm* owner)
    : QObject(owner)
    , FOwner(owner)
{
    // After Destroying, FOwner is null and the methods that check it do nothing.
    if (FOwner) {
        // The owner's handler members go away before its children do.
        connect(FOwner, &TForm::Destroying, this, [this] { FOwner = nullptr; });
    }
}

TLumFormEnh::~TLumFormEnh()
{
    UnhookOwnerEvents();
}

void TLumFormEnh::Loaded()
{
    if (!FOwner)
        return;
    ApplyDefaultFont(FOwner);
    // Without a key, one is built from the application's product key name. The throw fires only
    // when no key could be built and the form saves something.
    if (RegistryKey.isEmpty() && TomeApplication)
        RegistryKey = "Software\\LUM\\" + TomeApplication->ProductKeyName + "\\Forms";
    if (RegistryKey.isEmpty() && (SavePosition || SaveSize))
        throw std::runtime_error("RegistryKey not set!");
    HookOwnerEvents();

    // Sizes grow with a taller interface font, and never shrink.
    const int current = CurrentTextHeight();
    // Example: designed text height 16, now 20, gives factor 1.25, so a default width of 400
    // becomes 500. A current height of 12 gives 0.75 and changes nothing. Percent defaults are not
    // scaled, but their pixel caps are.
    if (FTextHeight > 0 && current != FTextHeight) {
        const double factor = static_cast<double>(current) / FTextHeight;
        if (factor > 1) {
            FScaleFactor = factor;
            if (!DefWinSizePercent) {
                DefWinSizeX = scaled(DefWinSizeX, factor);
                DefWinSizeY = scaled(DefWinSizeY, factor);
            }
            DefWinSizeXMax = scaled(DefWinSizeXMax, factor);
            DefWinSizeYMax = scaled(DefWinSizeYMax, factor);
            MinSizeX = scaled(MinSizeX, factor);
            MinSizeY = scaled(MinSizeY, factor);
            MaxSizeX = scaled(MaxSizeX, factor);
            MaxSizeY = scaled(MaxSizeY, factor);
        }
    }
}

int TLumFormEnh::CurrentTextHeight() const
{
    return FOwner ? QFontMetrics(FOwner->font()).height() : 0;
}

void TLumFormEnh::HookOwnerEvents()
{
    // Hooking only once keeps the saved handlers from being overwritten by this object's own
    // lambdas, which would make each chain call itself.
    if (FHooked)
        return;
    FOldOnActivate = FOwner->OnActivate;
    FOldOnShow = FOwner->OnShow;
    FOldOnCloseQuery = FOwner->OnCloseQuery;
    FOwner->OnActivate = [this](QObject* sender) { OwnerActivate(sender); };
    FOwner->OnShow = [this](QObject* sender) { OwnerShow(sender); };
    FOwner->OnCloseQuery = [this](QObject* sender, bool& canClose) { OwnerCloseQuery(sender, canClose); };
    FHooked = true;
}

void TLumFormEnh::UnhookOwnerEvents()
{
    // Without an owner there is nothing to restore the handlers into.
    if (!FOwner || !FHooked)
        return;
    FOwner->OnActivate = FOldOnActivate;
    FOwner->OnShow = FOldOnShow;
    FOwner->OnCloseQuery = FOldOnCloseQuery;
    FHooked = false;
}

void TLumFormEnh::OwnerShow(QObject* sender)
{
    // The owner's own OnShow runs first, and the placement then overrides any bounds it set.
    if (FOldOnShow)
        FOldOnShow(sender);
    RestorePlacement();
}

void TLumFormEnh::OwnerActivate(QObject* sender)
{
    // The computed state is applied only on the first activation, after OwnerShow has set the
    // normal bounds, so restoring from maximized returns to those bounds.
    if (FFirstActivation) {
        FFirstActivation = false;
        if (FOwner)
            FOwner->SetWindowState(FWindowStateToApply);
    }
    if (FOldOnActivate)
        FOldOnActivate(sender);
}

void TLumFormEnh::OwnerCloseQuery(QObject* sender, bool& canClose)
{
    if (FOldOnCloseQuery)
        FOldOnCloseQuery(sender, canClose);
    // A close refused by the owner's handler writes nothing.
    if (canClose)
        SavePlacement();
}

void TLumFormEnh::RestorePlacement()
{
    if (!FOwner)
        return;
    // A limit of 0 means none: the maximum becomes the largest widget size, and a minimum of 0
    // imposes nothing.
    FOwner->setMaximumSize(MaxSizeX > 0 ? MaxSizeX : QWIDGETSIZE_MAX, MaxSizeY > 0 ? MaxSizeY : QWIDGETSIZE_MAX);
    FOwner->setMinimumSize(MinSizeX, MinSizeY);

    TPlacementInput in;
    in.SavePosition = SavePosition;
    in.SaveSize = SaveSize;
    in.DefPosition = DefPosition;
    in.DefWinState = DefWinState;
    in.DefWinSizePercent = DefWinSizePercent;
    in.DefWinSizeX = DefWinSizeX;
    in.DefWinSizeY = DefWinSizeY;
    in.DefWinSizeXMax = DefWinSizeXMax;
    in.DefWinSizeYMax = DefWinSizeYMax;
    in.AllowMaximized = AllowMaximized;
    in.AllowMinimized = AllowMinimized;
    // The owner's current top and size are the fallbacks when nothing is stored; its current left
    // is not used.
    in.OwnerTop = FOwner->y();
    in.OwnerWidth = FOwner->width();
    in.OwnerHeight = FOwner->height();
    // Only a sizeable border lets fitting shrink a window that is larger than the work area.
    in.Sizeable = FOwner->BorderStyle() == TFormBorderStyle::bsSizeable;
    in.OwnerWorkArea = GetWorkAreaRect(FOwner);
    in.Monitors = monitorAreas();

    // Each form's values live in a section named after the form, so forms with the same name share
    // them.
    const QString section = FOwner->Name();
    if (SavePosition || SaveSize) {
        const TRegIniFile registry(RegistryKey);
        // Without the section, in.Saved stays empty and only the defaults apply.
        if (registry.SectionExists(section)) {
            TSavedPlacement saved;
            saved.Left = readStoredInteger(registry, section, valueLeft);
            saved.Top = readStoredInteger(registry, section, valueTop);
            saved.Width = readStoredInteger(registry, section, valueWidth);
            saved.Height = readStoredInteger(registry, section, valueHeight);
            saved.WindowState = readStoredInteger(registry, section, valueWindowState);
            in.Saved = saved;
        }
    }

    const QWidget* mainForm = applicationMainForm();
    // The main form itself, a missing main form or an automation start centres on the work area;
    // any other form centres over the main form.
    in.CentreOnWorkArea = mainForm == FOwner || !mainForm || (TomeApplication && TomeApplication->AutomationStart);
    if (mainForm)
        in.MainFormBounds = QRect(mainForm->x(), mainForm->y(), mainForm->width(), mainForm->height());

    const TPlacementResult placement = ComputeFormPlacement(in);
    // The state is kept for the first activation; only the normal bounds are set now.
    FWindowStateToApply = placement.WindowState;
    FOwner->SetBounds(placement.Left, placement.Top, placement.Width, placement.Height);
}

void TLumFormEnh::SavePlacement()
{
    if (!FOwner || !(SavePosition || SaveSize))
        return;
    // The rectangle the window has when it is neither maximized nor minimized.
    QRect normal(FOwner->pos(), FOwner->size());
    // normalGeometry gives the restored inner rectangle. Subtracting the frame offset (geometry's
    // top-left minus pos) turns it back into a frame position like pos(): with an offset of
    // (8,31), (108,131) becomes (100,100).
    if (FOwner->isMaximized() || FOwner->isMinimized()) {
        const QRect restored = FOwner->normalGeometry();
        if (!restored.isEmpty())
            normal = QRect(restored.topLeft() - (FOwner->geometry().topLeft() - FOwner->pos()), restored.size());
    }
    TRegIniFile registry(RegistryKey);
    const QString section = FOwner->Name();
    if (SavePosition) {
        registry.WriteInteger(section, valueLeft, normal.x());
        registry.WriteInteger(section, valueTop, normal.y());
    }
    if (SaveSize) {
        registry.WriteInteger(section, valueWidth, normal.width());
        registry.WriteInteger(section, valueHeight, normal.height());
        // The state is stored with the size, so a form that saves only its position never stores a
        // state.
        registry.WriteInteger(section, valueWindowState, static_cast<int>(FOwner->WindowState()));
    }
}

void InitLumFormEnhUnit()
{
    // A missing cursor leaves the number with the arrow, as an unloadable one would.
    try {
        Screen.SetCursors(crTomeDragCopy, LoadCursorResource(QStringLiteral("TOME_DRAG_COPY")));
    } catch (const EResNotFound&) {
    }
}

void FinalizeLumFormEnhUnit()
{
    // This removes the cursor that InitLumFormEnhUnit registered.
    Screen.RemoveCursors(crTomeDragCopy);
}
