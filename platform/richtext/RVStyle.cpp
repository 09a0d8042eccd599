/*
 * Implements the style sheet's lookups and its CSS export. Styles are compared with IsEqual, which
 * checks only appearance and link behaviour. FindTextStyle and FindParaStyle scan for the first
 * equal entry, the Add methods append, and the FindOrAdd methods combine the two so that equal
 * styles share one number. CSSText renders every text style as one rule keyed by
 * TextStyleClassName. SaveCSSToFile writes that text as UTF-8 and throws when the file cannot be
 * opened or fully written.
 */
#include "platform/richtext/RVStyle.h"

#include <QFile>
#include <QStringList>

#include <stdexcept>

// Font names match case-insensitively, so "arial" and "Arial" count as one style; Standard and
// StyleName take no part in the comparison.
bool TFontInfo::IsEqual(const TFontInfo& other) const
{
    return FontName.compare(other.FontName, Qt::CaseInsensitive) == 0 && Size == other.Size &&
           Style == other.Style && Color == other.Color && BackColor == other.BackColor && Jump == other.Jump &&
           JumpCursor == other.JumpCursor;
}

// Every layout and colour field must match exactly; as for text styles, Standard and StyleName are
// ignored.
bool TParaInfo::IsEqual(const TParaInfo& other) const
{
    return Alignment == other.Alignment && FirstIndent == other.FirstIndent && LeftIndent == other.LeftIndent &&
           RightIndent == other.RightIndent && SpaceBefore == other.SpaceBefore && SpaceAfter == other.SpaceAfter &&
           BackgroundColor == other.BackgroundColor;
}

// Image-list counters count as numbered; bullets, pictures and plain image lists fall to the
// default and do not.
bool IsNumberedListType(TRVListType type)
{
    switch (type) {
    case TRVListType::rvlstDecimal:
    case TRVListType::rvlstLowerAlpha:
    case TRVListType::rvlstUpperAlpha:
    case TRVListType::rvlstLowerRoman:
    case TRVListType::rvlstUpperRoman:
    case TRVListType::rvlstImageListCounter:
        return true;
    default:
        return false;
    }
}

// Each vector starts with one default-constructed element, so style number 0 is valid on a fresh
// sheet.
TRVStyle::TRVStyle() : TextStyles(1), ParaStyles(1) {}

int TRVStyle::FindTextStyle(const TFontInfo& style) const
{
    // Linear scan in index order, so duplicates resolve to the lowest index: equal styles at 2 and
    // 5 give 2.
    for (std::size_t i = 0; i < TextStyles.size(); ++i)
        if (TextStyles[i].IsEqual(style))
            return int(i);
    return -1;
}

int TRVStyle::FindParaStyle(const TParaInfo& style) const
{
    for (std::size_t i = 0; i < ParaStyles.size(); ++i)
        if (ParaStyles[i].IsEqual(style))
            return int(i);
    return -1;
}

int TRVStyle::AddTextStyle(const TFontInfo& style)
{
    TextStyles.push_back(style);
    // The new index is the old size, so a sheet holding 3 styles returns 3.
    return int(TextStyles.size()) - 1;
}

int TRVStyle::AddParaStyle(const TParaInfo& style)
{
    ParaStyles.push_back(style);
    return int(ParaStyles.size()) - 1;
}

int TRVStyle::FindOrAddTextStyle(const TFontInfo& style)
{
    const int found = FindTextStyle(style);
    // Repeated calls with an equal style return the same number and leave the vector unchanged.
    return found >= 0 ? found : AddTextStyle(style);
}

int TRVStyle::FindOrAddParaStyle(const TParaInfo& style)
{
    const int found = FindParaStyle(style);
    return found >= 0 ? found : AddParaStyle(style);
}

QString TextStyleClassName(int styleNo)
{
    // For example, style 3 gives "rvts3".
    return QStringLiteral("rvts%1").arg(styleNo);
}

namespace {

// Builds the declaration body of one rule. Weight, slant and decoration are always written out,
// with normal or none when unset, so each rule states the full look whatever the surrounding
// markup carries; only the background is left out when BackColor is clNone.
QString fontRule(const TFontInfo& font)
{
    QString rule = QStringLiteral("font-family: '%1'; font-size: %2pt;").arg(font.FontName).arg(font.Size);
    rule += (font.Style & fsBold) ? QStringLiteral(" font-weight: bold;") : QStringLiteral(" font-weight: normal;");
    rule += (font.Style & fsItalic) ? QStringLiteral(" font-style: italic;") : QStringLiteral(" font-style: normal;");
    QStringList decorations;
    if (font.Style & fsUnderline)
        decorations << QStringLiteral("underline");
    if (font.Style & fsStrikeOut)
        decorations << QStringLiteral("line-through");
    // Underline plus strike-out gives "underline line-through", and neither gives "none".
    rule += QStringLiteral(" text-decoration: %1;")
                .arg(decorations.isEmpty() ? QStringLiteral("none") : decorations.join(u' '));
    rule += QStringLiteral(" color: %1;").arg(ColorToCss(font.Color));
    if (font.BackColor != clNone)
        rule += QStringLiteral(" background-color: %1;").arg(ColorToCss(font.BackColor));
    return rule;
}

}  // namespace

QString TRVStyle::CSSText() const
{
    QStringList lines{QStringLiteral("/* text styles */")};
    for (std::size_t i = 0; i < TextStyles.size(); ++i) {
        const QString name = TextStyleClassName(int(i));
        // Hyperlink styles get an extra a.rvtsN selector, so the rule applies to anchor elements
        // as well as spans.
        const QString selector = TextStyles[i].Jump ? QStringLiteral("a.%1, span.%1").arg(name)
                                                    : QStringLiteral("span.%1").arg(name);
        lines << QStringLiteral("%1 { %2 }").arg(selector, fontRule(TextStyles[i]));
    }
    // Lines are joined with CRLF, and the text also ends with one.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

void TRVStyle::SaveCSSToFile(const QString& fileName) const
{
    QFile file(fileName);
    // Truncate empties an existing file so that no old bytes remain after a shorter write.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(
            QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()).toStdString());
    const QByteArray bytes = CSSText().toUtf8();
    // A short write counts as failure; the file may then be left partly written.
    if (file.write(bytes) != bytes.size())
        throw std::runtime_error("Stream write error");
}
