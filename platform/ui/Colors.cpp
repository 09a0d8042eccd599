/*
 * Converts TColor values to QColor and to CSS text. System colours map to roles of the application
 * palette, which is read at the time of each call.
 */
#include "platform/ui/Colors.h"

#include <QGuiApplication>
#include <QPalette>
#include <QString>

namespace {

// index is the low byte of a system colour; any index not listed falls back to the palette's
// window colour.
QColor systemColor(unsigned index)
{
    const QPalette palette = QGuiApplication::palette();
    switch (index) {
    case 5:  // window background
        return palette.color(QPalette::Active, QPalette::Base);
    case 8:  // window text
        return palette.color(QPalette::Active, QPalette::Text);
    case 13:
        return palette.color(QPalette::Active, QPalette::Highlight);
    case 14:
        return palette.color(QPalette::Active, QPalette::HighlightedText);
    case 15:  // button face
        return palette.color(QPalette::Active, QPalette::Button);
    case 17:
        // Grey text is the palette's text colour in the disabled group.
        return palette.color(QPalette::Disabled, QPalette::Text);
    case 18:
        return palette.color(QPalette::Active, QPalette::ButtonText);
    default:
        return palette.color(QPalette::Active, QPalette::Window);
    }
}

}  // namespace

QColor ColorToQColor(TColor color)
{
    // Checked first, because neither value has the high bit set and each would otherwise be read
    // as an RGB colour.
    if (color == clNone || color == clDefault)
        return {};
    const auto bits = static_cast<std::uint32_t>(color);
    if (bits & 0x80000000u)
        return systemColor(bits & 0xFFu);
    // Bytes are stored blue-green-red: 0x0000FF gives red 255, green 0, blue 0.
    return QColor(int(bits & 0xFF), int((bits >> 8) & 0xFF), int((bits >> 16) & 0xFF));
}

TColor QColorToColor(const QColor& color)
{
    // The inverse of the RGB branch above; the result never has the system bit set.
    return static_cast<TColor>(unsigned(color.red()) | (unsigned(color.green()) << 8) | (unsigned(color.blue()) << 16));
}

QString ColorToCss(TColor color)
{
    const QColor value = ColorToQColor(color);
    // An invalid colour, from clNone or clDefault, becomes transparent.
    if (!value.isValid())
        return QStringLiteral("transparent");
    return value.name(QColor::HexRgb);
}
