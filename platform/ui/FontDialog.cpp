/*
 * Converts TFont to and from QFont and runs the font dialog, either through an installed responder
 * or through a QFontDialog.
 */
#include "platform/ui/FontDialog.h"

#include <QApplication>
#include <QFontDialog>

namespace {

FontDialogResponder& responder()
{
    static FontDialogResponder current;
    return current;
}

}  // namespace

QFont TFont::ToQFont() const
{
    QFont font;
    // An empty name or a size of 0 or less leaves Qt's default family or size in place.
    if (!Name.isEmpty())
        font.setFamilies({Name});
    if (Size > 0)
        font.setPointSize(Size);
    font.setBold(Style & fsBold);
    font.setItalic(Style & fsItalic);
    font.setUnderline(Style & fsUnderline);
    font.setStrikeOut(Style & fsStrikeOut);
    return font;
}

void TFont::AssignQFont(const QFont& font)
{
    Name = font.family();
    Size = font.pointSize() > 0 ? font.pointSize() : qRound(font.pointSizeF());
    Style = (font.bold() ? fsBold : 0u) | (font.italic() ? fsItalic : 0u) | (font.underline() ? fsUnderline : 0u) |
            (font.strikeOut() ? fsStrikeOut : 0u);
}

FontDialogResponder setFontDialogResponder(FontDialogResponder newResponder)
{
    // The old responder is moved out before the new one moves in, so the caller gets it back to
    // restore it later.
    FontDialogResponder previous = std::move(responder());
    responder() = std::move(newResponder);
    return previous;
}

bool TFontDialog::Execute()
{
    if (responder()) {
        // The responder edits a copy, so Font stays unchanged when it cancels.
        TFont chosen = Font;
        if (!responder()(chosen))
            return false;
        Font = chosen;
        return true;
    }
    bool confirmed = false;
    const QFont font = QFontDialog::getFont(&confirmed, Font.ToQFont(), QApplication::activeWindow());
    if (confirmed)
        Font.AssignQFont(font);
    return confirmed;
}
