// The process-wide locale format settings: separators, date and time layouts,
// month and day names. Seeded once from QLocale::system(); RefreshLocaleFormats
// reloads them, and tests set them explicitly so nothing depends on the
// machine's locale.
//
// Date and time layouts use the Windows pattern letters: d dd ddd dddd, M MM
// MMM MMMM, yy yyyy for dates; h hh (12-hour), H HH (24-hour), m mm, s ss,
// tt (AM/PM designator) for times.
#pragma once

#include <QChar>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

struct FormatSettings {
    QChar decimalSeparator = '.';
    QChar thousandSeparator = ',';
    QChar dateSeparator = '/';
    QChar timeSeparator = ':';
    QString shortDateFormat = "dd/MM/yyyy";
    QString longDateFormat = "dddd, d MMMM yyyy";
    QString shortTimeFormat = "HH:mm";
    QString longTimeFormat = "HH:mm:ss";
    QString timeAMString = "AM";
    QString timePMString = "PM";
    QString currencyString = "$";
    QStringList shortMonthNames;  // 12 entries, January first
    QStringList longMonthNames;
    QStringList shortDayNames;    // 7 entries, Sunday first
    QStringList longDayNames;

    // English names and the layouts above.
    FormatSettings();

    static FormatSettings fromLocale(const QLocale& locale);
};

// The current settings. The first call seeds them from QLocale::system().
const FormatSettings& formatSettings();
void setFormatSettings(const FormatSettings& settings);
// Reloads the settings from QLocale::system().
void reloadFormatSettingsFromSystem();

// Formats with a Windows-letter layout (see above).
QString formatDateTimeWith(const QString& layout, const QDateTime& value,
                           const FormatSettings& settings = formatSettings());

// The runtime's float text: up to 15 significant digits, no exponent for
// ordinary magnitudes, the locale's decimal separator.
QString floatToText(double value, const FormatSettings& settings = formatSettings());

// Reads a float in the runtime's manner: optional blanks around, optional
// sign, digits with the given decimal separator, optional exponent.
// Returns false (and leaves value alone) when the text is not a number.
bool textToFloat(const QString& text, double& value, QChar decimalSeparator);

// The runtime's date-and-time text: the short date, then a blank and the long
// time when the time is not midnight; only the time when the date part is 0.
QString dateTimeToText(double oleDate, const FormatSettings& settings = formatSettings());
