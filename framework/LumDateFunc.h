// Display of stored dates. The catalogue stores a date as the 8-character
// text yyyymmdd, a missing part left blank ("199907  " has no day). The
// layout of such dates in the user's short date format is derived once at
// start-up; FormatStoredDate fills it and can leave the missing parts out.
#pragma once

#include <QString>

#include <cstdint>

// The layout, read-only after InitDateFormats. For dd/MM/yyyy: "DD/MM/YYYY",
// "  /  /    ", "99/99/9999", day at 1 (2 long), month at 4 (2), year at 7 (4).
extern QString DisplayFormat;
extern QString BlankTemplate;
extern QString EditMask;
extern std::uint8_t DayPos;
extern std::uint8_t DayLen;
extern std::uint8_t MonthPos;
extern std::uint8_t MonthLen;
extern std::uint8_t YearPos;
extern std::uint8_t YearLen;  // 4, or 2 for a two-digit year

// Reloads the locale's format settings, then DeriveDateFormats. Runs once at
// start-up.
void InitDateFormats();
// Derives the layout from the current format settings (their date separator
// and short date format). A one-letter part is widened to two letters, and a
// two-digit year to four; blanks and invisible marks are dropped. A format
// without each of day, month and year once gives the layout of dd/MM/yyyy.
void DeriveDateFormats();

// The stored date in the layout: with show flags off a part stays blank;
// removeBlankParts drops blank parts with their separator, trimResult trims
// blanks off both ends. "19990715" gives 15/07/1999, "199907" 07/1999 and
// "1999" 1999 for dd/MM/yyyy with every flag set.
QString FormatStoredDate(const QString& stored, bool removeBlankParts, bool showYear, bool showMonth,
                         bool showDay, bool trimResult);
