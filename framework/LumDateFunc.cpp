/*
 * Derives the date layout globals from the locale's short date format and fills a stored yyyymmdd
 * text into that layout. DeriveDateFormats turns the format into separator-delimited parts. It
 * walks those parts to build the display, blank and mask strings and records each part's 1-based
 * position. It falls back to dd/MM/yyyy unless day, month and year each appear exactly once.
 * FormatStoredDate writes the stored parts into BlankTemplate at those positions and can drop
 * blank parts by the separator the layout was built with.
 */
#include "framework/LumDateFunc.h"

#include "foundation/LumCommonBase.h"
#include "platform/rtl/FormatSettings.h"

QString DisplayFormat = "DD/MM/YYYY";
QString BlankTemplate = "  /  /    ";
QString EditMask = "99/99/9999";
std::uint8_t DayPos = 1;
std::uint8_t DayLen = 2;
std::uint8_t MonthPos = 4;
std::uint8_t MonthLen = 2;
std::uint8_t YearPos = 7;
std::uint8_t YearLen = 4;

namespace {
// The separator the layout was built with (a blank locale separator is "/").
QChar layoutSeparator = '/';

// Day, month and year as "DD/MM/YYYY".
void useDefaultLayout()
{
    DisplayFormat = "DD/MM/YYYY";
    BlankTemplate = "  /  /    ";
    EditMask = "99/99/9999";
    DayPos = 1;
    DayLen = 2;
    MonthPos = 4;
    MonthLen = 2;
    YearPos = 7;
    YearLen = 4;
    layoutSeparator = '/';
}

// Strips only the ' ' character from each end, not other whitespace.
QString trimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == ' ')
        ++first;
    while (last > first && text[last - 1] == ' ')
        --last;
    return text.mid(first, last - first);
}
}  // namespace

void InitDateFormats()
{
    RefreshLocaleFormats();
    DeriveDateFormats();
}

void DeriveDateFormats()
{
    QChar sep = formatSettings().dateSeparator;
    QString format = formatSettings().shortDateFormat;
    // A blank separator would vanish when blanks are removed below, so it becomes "/" in the
    // format as well.
    if (sep == ' ') {
        sep = '/';
        format.replace(' ', sep);
    }

    // Blanks and invisible marks (right-to-left marks beside the separators)
    // are no part of the layout.
    QString w = sep + format.toUpper() + sep;
    w.removeIf([](QChar c) { return c == ' ' || c.category() == QChar::Other_Format; });
    // Wrapping w in separators lets a one-letter part be found at either end: d/M/yyyy gives
    // "/D/M/YYYY/" and then "/DD/MM/YYYY/".
    for (const QString part : {"D", "M", "Y"})
        if (w.contains(sep + part + sep))
            w = ReplaceAll(w, sep + part + sep, sep + part + part + sep, false);
    if (w.contains(sep + QString("YY") + sep))
        w = ReplaceAll(w, "YY", "YYYY", false);

    // Resets every length and position before the walk, so a layout derived earlier leaves nothing
    // behind.
    useDefaultLayout();  // the parts found below take their own places
    QString display;
    QString blank;
    QString mask;
    const auto append = [&](const QString& letters, const QString& blanks, const QString& digits) {
        display += letters + sep;
        blank += blanks + sep;
        mask += digits + sep;
    };

    // Drops the leading separator. The trailing one makes every part, the last included, end at a
    // separator, and w is empty after the last part.
    w.remove(0, 1);
    // Positions are 1-based, and a two-letter part with its separator takes 3 characters:
    // DD/MM/YYYY puts the day at 1, the month at 4 and the year at 7.
    int position = 1;
    int days = 0;
    int months = 0;
    int years = 0;
    while (!w.isEmpty()) {
        const qsizetype end = w.indexOf(sep);
        const QString part = end < 0 ? w : w.left(end);
        w = end < 0 ? QString() : w.mid(end + 1);
        // A part is matched by its leading letters, so "MMM" counts as a two-wide month. A part
        // with none of these letters adds nothing and leaves the position unchanged.
        if (part.startsWith("YY")) {
            ++years;
            YearPos = static_cast<std::uint8_t>(position);
            if (part == "YY") {
                append("YY", "  ", "99");
                YearLen = 2;
                position += 3;
            } else {
                append("YYYY", "    ", "9999");
                position += 5;
            }
        } else if (part.startsWith("MM")) {
            ++months;
            append("MM", "  ", "99");
            MonthPos = static_cast<std::uint8_t>(position);
            position += 3;
        } else if (part.startsWith("DD")) {
            ++days;
            append("DD", "  ", "99");
            DayPos = static_cast<std::uint8_t>(position);
            position += 3;
        }
    }

    // A stored date fits only a layout with each of its parts once; any other
    // would put a part outside the template or over another part.
    if (days != 1 || months != 1 || years != 1) {
        useDefaultLayout();
        return;
    }
    // Removes the separator that the last append left at the end.
    display.chop(1);
    blank.chop(1);
    mask.chop(1);
    DisplayFormat = display;
    BlankTemplate = blank;
    EditMask = mask;
    // FormatStoredDate removes blank parts by this separator, which is "/" when the locale's
    // separator is a blank.
    layoutSeparator = sep;
}

QString FormatStoredDate(const QString& stored, bool removeBlankParts, bool showYear, bool showMonth,
                         bool showDay, bool trimResult)
{
    QString result = BlankTemplate;
    // Padding to 8 makes a short text read as blank parts: for "1999", date.mid(4, 2) is two
    // blanks.
    const QString date = stored.leftJustified(8, ' ');
    if (showYear)
        result = ReplaceAt(result, YearPos, YearLen, YearLen == 2 ? date.mid(2, 2) : date.left(4));
    if (showMonth)
        result = ReplaceAt(result, MonthPos, MonthLen, date.mid(4, 2));
    if (showDay)
        result = ReplaceAt(result, DayPos, DayLen, date.mid(6, 2));
    if (removeBlankParts) {
        // Traced for "1999": "  /  /1999" becomes "  /1999" after the first pass and "1999" after
        // the second.
        result = ReplaceAll(result, layoutSeparator + QString("  "), "", false);
        result = ReplaceAll(result, QString("  ") + layoutSeparator, "", false);
    }
    return trimResult ? trimBlanks(result) : result;
}
