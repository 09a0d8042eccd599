/*
 * Keeps one process-wide FormatSettings in a function-local optional, which formatSettings() seeds
 * from QLocale::system() on its first call unless setFormatSettings has already filled it;
 * reloadFormatSettingsFromSystem overwrites it. fromLocale turns Qt's locale data into
 * Windows-letter layouts and Sunday-first name lists. formatDateTimeWith walks a layout one quoted
 * literal or run of equal letters at a time, and dateTimeToText and floatToText build the
 * runtime's text from these settings.
 */
#include "platform/rtl/FormatSettings.h"

#include <QDate>
#include <QRegularExpression>
#include <QTimeZone>
#include <QTime>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

const char* const kMonths[12] = {"January", "February", "March", "April", "May", "June",
                                 "July", "August", "September", "October", "November", "December"};
const char* const kDays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

std::optional<FormatSettings>& current()
{
    static std::optional<FormatSettings> settings;
    return settings;
}

// The separator of a date or time layout: its first punctuation, symbol or
// blank outside quoted text. Letters are the layout's fields or words, and
// invisible marks (the right-to-left marks some locales put beside their
// separators) are no separators.
QChar firstSeparator(const QString& layout, QChar fallback)
{
    // A quote opens or closes literal text, so "d 'de' MMMM" gives the blank before the quote and
    // "HH:mm:ss" gives ':'.
    bool inQuote = false;
    for (QChar c : layout) {
        if (c == '\'') {
            inQuote = !inQuote;
            continue;
        }
        if (!inQuote && (c.isPunct() || c.isSymbol() || c.isSpace()))
            return c;
    }
    return fallback;
}

int runLength(const QString& s, int i)
{
    int n = 1;
    while (i + n < s.size() && s[i + n] == s[i])
        ++n;
    return n;
}

}  // namespace

FormatSettings::FormatSettings()
{
    for (const char* m : kMonths) {
        longMonthNames << QString::fromLatin1(m);
        shortMonthNames << QString::fromLatin1(m).left(3);
    }
    for (const char* d : kDays) {
        longDayNames << QString::fromLatin1(d);
        shortDayNames << QString::fromLatin1(d).left(3);
    }
}

FormatSettings FormatSettings::fromLocale(const QLocale& locale)
{
    FormatSettings s;
    s.decimalSeparator = locale.decimalPoint().isEmpty() ? QChar('.') : locale.decimalPoint().at(0);
    s.thousandSeparator = locale.groupSeparator().isEmpty() ? QChar(',') : locale.groupSeparator().at(0);
    // Qt writes minutes "mm" and hours "HH"/"h" like Windows; AM/PM is "AP"/"ap" in Qt.
    auto toWindows = [](QString f) {
        f.replace("AP", "tt").replace("ap", "tt");
        return f;
    };
    s.shortDateFormat = locale.dateFormat(QLocale::ShortFormat);
    s.longDateFormat = locale.dateFormat(QLocale::LongFormat);
    s.shortTimeFormat = toWindows(locale.timeFormat(QLocale::ShortFormat));
    s.longTimeFormat = toWindows(locale.timeFormat(QLocale::LongFormat));
    // Qt's long time format may carry a time zone ("t"); the runtime's has none.
    s.longTimeFormat.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b")));
    // The separators come from the layouts, so a short date "dd.MM.yyyy" gives '.'; when a layout
    // has none, the defaults are used.
    s.dateSeparator = firstSeparator(s.shortDateFormat, '/');
    s.timeSeparator = firstSeparator(s.longTimeFormat, ':');
    s.timeAMString = locale.amText();
    s.timePMString = locale.pmText();
    s.currencyString = locale.currencySymbol();
    s.shortMonthNames.clear();
    s.longMonthNames.clear();
    for (int m = 1; m <= 12; ++m) {
        s.shortMonthNames << locale.monthName(m, QLocale::ShortFormat);
        s.longMonthNames << locale.monthName(m, QLocale::LongFormat);
    }
    s.shortDayNames.clear();
    s.longDayNames.clear();
    for (int d = 0; d < 7; ++d) {
        const int qtDay = d == 0 ? 7 : d;  // Qt counts Monday as 1, Sunday as 7
        s.shortDayNames << locale.dayName(qtDay, QLocale::ShortFormat);
        s.longDayNames << locale.dayName(qtDay, QLocale::LongFormat);
    }
    return s;
}

const FormatSettings& formatSettings()
{
    auto& s = current();
    if (!s)
        s = FormatSettings::fromLocale(QLocale::system());
    return *s;
}

void setFormatSettings(const FormatSettings& settings) { current() = settings; }

void reloadFormatSettingsFromSystem() { current() = FormatSettings::fromLocale(QLocale::system()); }

QString formatDateTimeWith(const QString& layout, const QDateTime& value, const FormatSettings& settings)
{
    const QDate date = value.date();
    const QTime time = value.time();
    // Any "tt" in the layout makes H and HH twelve-hour as well: "HH:mm tt" at 13:05 gives "01:05
    // PM".
    const bool twelveHour = layout.contains("tt");
    QString out;
    for (int i = 0; i < layout.size();) {
        const QChar c = layout[i];
        // Text between quotes is copied without its quotes; a quote left open copies the rest of
        // the layout, and "''" adds nothing.
        if (c == '\'') {
            const int end = layout.indexOf('\'', i + 1);
            const int stop = end < 0 ? layout.size() : end;
            out += layout.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        const int n = runLength(layout, i);
        auto two = [](int v) { return QString::number(v).rightJustified(2, '0'); };
        switch (c.unicode()) {
        case 'd':
            if (n == 1) out += QString::number(date.day());
            else if (n == 2) out += two(date.day());
            else if (n == 3) out += settings.shortDayNames.value(date.dayOfWeek() % 7);
            else out += settings.longDayNames.value(date.dayOfWeek() % 7);
            break;
        case 'M':
            if (n == 1) out += QString::number(date.month());
            else if (n == 2) out += two(date.month());
            else if (n == 3) out += settings.shortMonthNames.value(date.month() - 1);
            else out += settings.longMonthNames.value(date.month() - 1);
            break;
        case 'y':
            // One or two y give the last two digits (2024 gives "24"); three or more give the year
            // padded to four digits.
            if (n <= 2) out += two(date.year() % 100);
            else out += QString::number(date.year()).rightJustified(4, '0');
            break;
        case 'h':
        case 'H': {
            int h = time.hour();
            if (c == 'h' || twelveHour) {
                h %= 12;
                if (h == 0) h = 12;
            }
            out += n == 1 ? QString::number(h) : two(h);
            break;
        }
        case 'm': out += n == 1 ? QString::number(time.minute()) : two(time.minute()); break;
        case 's': out += n == 1 ? QString::number(time.second()) : two(time.second()); break;
        // A run of t of any length gives one designator, chosen by the 24-hour clock: 11:59 is AM
        // and 12:00 is PM.
        case 't': out += time.hour() < 12 ? settings.timeAMString : settings.timePMString; break;
        // Any other character, including the layout's own separators, is copied as often as it
        // repeats; the dateSeparator and timeSeparator fields are not substituted here.
        default: out += QString(n, c); break;
        }
        i += n;
    }
    return out;
}

QString floatToText(double value, const FormatSettings& settings)
{
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    char buf[64];
    // %.15G keeps 15 significant digits and switches to an exponent when the exponent is below -4
    // or at least 15, so 1e20 gives "1E+20" and 0.00001 gives "1E-05".
    std::snprintf(buf, sizeof buf, "%.15G", value);
    QString text = QString::fromLatin1(buf);
    // %G gives exponents like "1E+20"; the runtime writes "1E20" and "1E-5".
    const int e = text.indexOf('E');
    if (e >= 0) {
        QString mantissa = text.left(e);
        QString exponent = text.mid(e + 1);
        // The exponent's sign is taken off and its leading zeros are dropped, keeping at least one
        // digit, and then a sign is written back: "E-05" becomes "E-5" and "E+20" stays "E+20".
        const bool negative = exponent.startsWith('-');
        exponent.remove(0, 1);
        while (exponent.size() > 1 && exponent.startsWith('0'))
            exponent.remove(0, 1);
        text = mantissa + (negative ? "E-" : "E+") + exponent;
    }
    text.replace('.', settings.decimalSeparator);
    return text;
}

bool textToFloat(const QString& text, double& value, QChar decimalSeparator)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    QString ascii;
    ascii.reserve(t.size());
    int i = 0;
    if (t[i] == '+' || t[i] == '-')
        ascii += t[i++];
    bool digits = false;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
        ascii += t[i++];
        digits = true;
    }
    if (i < t.size() && t[i] == decimalSeparator) {
        ascii += '.';
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            ascii += t[i++];
            digits = true;
        }
    }
    if (!digits)
        return false;
    // An exponent needs at least one digit, so "1e" and "1e+" fail.
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ascii += 'e';
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ascii += t[i++];
        bool expDigits = false;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            ascii += t[i++];
            expDigits = true;
        }
        if (!expDigits)
            return false;
    }
    if (i != t.size())
        return false;
    bool ok = false;
    const double v = ascii.toDouble(&ok);
    if (!ok)
        return false;
    value = v;
    return true;
}

QString dateTimeToText(double oleDate, const FormatSettings& settings)
{
    // The OLE date counts days from 1899-12-30, with the time of day as its fraction; for a
    // negative value the fraction is taken by size, so -1.25 gives 1899-12-29 06:00.
    double whole = std::trunc(oleDate);
    double fraction = std::fabs(oleDate - whole);
    const QDate base(1899, 12, 30);
    const QDate date = base.addDays(static_cast<qint64>(whole));
    // Rounding can reach 86400000 ms for a fraction just under 1; the clamp keeps that at
    // 23:59:59.999 of the same day instead of wrapping to midnight.
    const qint64 ms = std::llround(fraction * 86400000.0);
    const QTime time = QTime(0, 0).addMSecs(static_cast<int>(std::min<qint64>(ms, 86399999)));
    const QDateTime value(date, time, Qt::UTC);
    // Exactly 0 is midnight of day 0 and still shows the date (30/12/1899 with the constructor's
    // layouts), while 0.5 shows only the time, 12:00:00.
    if (whole == 0 && ms != 0)
        return formatDateTimeWith(settings.longTimeFormat, value, settings);
    QString text = formatDateTimeWith(settings.shortDateFormat, value, settings);
    if (ms != 0)
        text += ' ' + formatDateTimeWith(settings.longTimeFormat, value, settings);
    return text;
}
