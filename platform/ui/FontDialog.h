// The runtime's font as a value (name, size in points, style flags and
// colour) and the font dialog that edits one.
//
// Every Execute() goes through one seam: a test installs a responder that
// sees the font the dialog starts with and answers by changing it and
// confirming, or by cancelling; with no responder a QFontDialog is shown.
#pragma once

#include "platform/ui/Colors.h"

#include <QFont>
#include <QString>

#include <functional>

enum TFontStyleFlag : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;

struct TFont {
    QString Name;
    int Size = 0;  // points
    TFontStyles Style = 0;
    TColor Color = clWindowText;

    // The Qt font of the name, size and style (the colour is not a font property there).
    QFont ToQFont() const;
    // The name, size and style of the Qt font; the colour stays.
    void AssignQFont(const QFont& font);
};

// True to confirm the dialog with the (possibly changed) font.
using FontDialogResponder = std::function<bool(TFont& font)>;

// Installs a responder (an empty one restores the real dialog); returns the previous one.
FontDialogResponder setFontDialogResponder(FontDialogResponder responder);

class TFontDialog {
public:
    TFont Font;

    // True when the user confirmed; Font then holds the chosen font. On a
    // cancel Font is unchanged.
    bool Execute();
};
