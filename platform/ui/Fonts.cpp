/*
 * Builds a Tahoma font of a given point size and registers the fallback families once per process.
 */
#include "platform/ui/Fonts.h"

#include <QStringList>

QFont TahomaFont(int pointSize)
{
    // The lambda initialises a static, so the substitutions are registered only on the first call.
    static const bool substituted = [] {
        QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                                   {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                                    QStringLiteral("DejaVu Sans Condensed")});
        return true;
    }();
    (void)substituted;
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(pointSize);
    return font;
}
