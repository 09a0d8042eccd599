// TLumFormEnh: the placement component every form carries. It gives its owner
// form the default interface font, size limits, a default size and position
// (centred on the work area or over the main form, in pixels or as a share
// of the work area), a position, size and window state remembered under the
// registry key of the form, and grows all these sizes when the interface font
// measures taller than when the form was designed.
//
// The arithmetic of placing a form is ComputeFormPlacement, a function of
// plain values, so every case can be tried without a window.
//
// Saved placements are kept through TRegIniFile under RegistryKey, one
// section per form named after the form, as decimal text values "Left",
// "Top", "Width", "Height" and "WindowState" (0 normal, 1 minimized, 2
// maximized). Positions are the window's outer position, sizes its client size.
//
// The unit also keeps the program's drag-copy screen cursor.
#pragma once

#include "platform/ui/Form.h"
#include "platform/ui/VclTypes.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>
#include <vector>

enum class TDefaultPosition { dpoCenter = 0, dpoDefault = 1 };

// Stored "Left" (and "Width") values below this count as not saved; the
// value written for "nothing saved" is one less.
constexpr int PlacementNotSaved = -999999;

// One monitor: its whole area and the part windows may use.
struct TMonitorArea {
    QRect Bounds;
    QRect WorkArea;
    bool Primary = false;
};

// The values found under a form's registry subkey; a missing value is empty.
struct TSavedPlacement {
    std::optional<int> Left, Top, Width, Height, WindowState;
};

// Everything placing a form depends on.
struct TPlacementInput {
    // The component's settings.
    bool SavePosition = false;
    bool SaveSize = false;
    TDefaultPosition DefPosition = TDefaultPosition::dpoCenter;
    TWindowState DefWinState = TWindowState::wsNormal;
    bool DefWinSizePercent = false;
    int DefWinSizeX = 0, DefWinSizeY = 0;
    int DefWinSizeXMax = 0, DefWinSizeYMax = 0;
    bool AllowMaximized = true;
    bool AllowMinimized = true;

    // The form's subkey, when it exists (only looked at when saving is on).
    std::optional<TSavedPlacement> Saved;

    // The owner form: its current top and size, and whether the user may resize it.
    int OwnerTop = 0;
    int OwnerWidth = 0, OwnerHeight = 0;
    bool Sizeable = false;
    // The work area of the monitor that holds the owner.
    QRect OwnerWorkArea;

    // True when the form centres on the work area: it is the main form, there
    // is no main form, or the program runs as an automation server. Otherwise
    // it centres over MainFormBounds.
    bool CentreOnWorkArea = true;
    QRect MainFormBounds;

    // The monitors, for finding the one a saved position or the main form lies on.
    std::vector<TMonitorArea> Monitors;
};

struct TPlacementResult {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    TWindowState WindowState = TWindowState::wsNormal;
};

TPlacementResult ComputeFormPlacement(const TPlacementInput& input);

class TLumFormEnh : public QObject {
    Q_OBJECT
public:
    // The component belongs to its owner form, which must outlive Loaded().
    explicit TLumFormEnh(TForm* owner);
    ~TLumFormEnh() override;

    bool AllowMaximized = true;
    bool AllowMinimized = true;
    TDefaultPosition DefPosition = TDefaultPosition::dpoCenter;
    TWindowState DefWinState = TWindowState::wsNormal;
    bool DefWinSizePercent = false;
    int DefWinSizeX = 0, DefWinSizeY = 0;
    int DefWinSizeXMax = 0, DefWinSizeYMax = 0;
    int MinSizeX = 0, MinSizeY = 0, MaxSizeX = 0, MaxSizeY = 0;
    QString RegistryKey;
    bool SavePosition = false;
    bool SaveSize = false;

    // The height of "0" in the owner's font when the form was designed; the
    // form sets it with its other properties. 0: never scale.
    int TextHeight() const { return FTextHeight; }
    void SetTextHeight(int height) { FTextHeight = height; }

    // Runs once the owner form has set the component's properties: the
    // default font, the registry key, the hooks on the owner's OnActivate,
    // OnShow and OnCloseQuery, and the scaling of the sizes. Throws
    // std::runtime_error "RegistryKey not set!" when saving is on without a
    // key and there is no application object to make one from.
    void Loaded();

    void RestorePlacement();
    void SavePlacement();

    // The height of "0" in the owner form's font.
    int CurrentTextHeight() const;

    // The factor found by Loaded (1 when nothing was scaled).
    double ScaleFactor() const { return FScaleFactor; }

private:
    void HookOwnerEvents();
    void UnhookOwnerEvents();
    void OwnerActivate(QObject* sender);
    void OwnerShow(QObject* sender);
    void OwnerCloseQuery(QObject* sender, bool& canClose);

    TForm* FOwner;  // null once the owner has begun to go away
    bool FHooked = false;
    int FTextHeight = 0;
    double FScaleFactor = 1.0;
    TWindowState FWindowStateToApply = TWindowState::wsNormal;
    bool FFirstActivation = true;
    TNotifyEvent FOldOnActivate;
    TNotifyEvent FOldOnShow;
    TForm::TCloseQueryEvent FOldOnCloseQuery;
};

// The screen cursor number of the drag-copy cursor.
constexpr int crTomeDragCopy = -23;

// Start-up and exit code of the unit: registers and removes the drag-copy cursor.
void InitLumFormEnhUnit();
void FinalizeLumFormEnhUnit();
