/*
 * Checks how DeriveDateFormats turns the locale's short date format into the layout used for
 * stored dates, and how FormatStoredDate shows stored dates. Stored dates are digit strings in
 * year, month, day order, with blanks or a shorter string where parts are missing. The fixture's
 * use() writes the format settings and derives the layout again, because DeriveDateFormats fills
 * the globals that FormatStoredDate reads, such as DisplayFormat, EditMask and the part positions.
 * That derivation must run after every settings change, and TearDown restores the default settings
 * and layout so that no test inherits another's.
 */
#include "framework/LumDateFunc.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

namespace {

// Sets the locale's short date layout and derives the stored-date layout
// from it; the defaults come back afterwards.
class DateFormats : public ::testing::Test {
protected:
    void use(const char* format, QChar separator)
    {
        FormatSettings s;
        s.shortDateFormat = format;
        s.dateSeparator = separator;
        setFormatSettings(s);
        DeriveDateFormats();
    }
    void TearDown() override
    {
        setFormatSettings(FormatSettings());
        DeriveDateFormats();
    }
};

}  // namespace

TEST_F(DateFormats, LayoutFromTheShortDateFormat)
{
    struct Case {
        const char* format;
        QChar separator;
        const char* display;
        const char* blank;
        const char* mask;
        int day, month, year, yearLen;
    };
    // Positions are 1-based within the display layout: "M/d/yyyy" gives MM/DD/YYYY with the month
    // at 1, the day at 4 and the year at 7, while "yyyy-MM-dd" gives year 1, month 6 and day 9.
    // Short specifiers widen to a two-digit day and month and a four-digit year, and a blank
    // separator falls back to the default layout.
    const Case cases[] = {
        {"dd/MM/yyyy", '/', "DD/MM/YYYY", "  /  /    ", "99/99/9999", 1, 4, 7, 4},
        {"dd.MM.yyyy", '.', "DD.MM.YYYY", "  .  .    ", "99.99.9999", 1, 4, 7, 4},
        {"M/d/yyyy", '/', "MM/DD/YYYY", "  /  /    ", "99/99/9999", 4, 1, 7, 4},
        {"yyyy-MM-dd", '-', "YYYY-MM-DD", "    -  -  ", "9999-99-99", 9, 6, 1, 4},
        {"dd/MM/yy", '/', "DD/MM/YYYY", "  /  /    ", "99/99/9999", 1, 4, 7, 4},
        {"d/M/y", '/', "DD/MM/YYYY", "  /  /    ", "99/99/9999", 1, 4, 7, 4},
        {"d. M. yyyy", '.', "DD.MM.YYYY", "  .  .    ", "99.99.9999", 1, 4, 7, 4},
        {"dd MM yyyy", ' ', "DD/MM/YYYY", "  /  /    ", "99/99/9999", 1, 4, 7, 4},
        {"", '/', "DD/MM/YYYY", "  /  /    ", "99/99/9999", 1, 4, 7, 4},
        // A layout without each of day, month and year once is not one the
        // stored dates fit: the default layout stands in for it.
        {"dddd", '/', "DD/MM/YYYY", "  /  /    ", "99/99/9999", 1, 4, 7, 4},
        {"MM/yyyy", '/', "DD/MM/YYYY", "  /  /    ", "99/99/9999", 1, 4, 7, 4},
        {"dd/MM/dd", '/', "DD/MM/YYYY", "  /  /    ", "99/99/9999", 1, 4, 7, 4},
        {"yyyy\u5E74M\u6708d\u65E5", '/', "DD/MM/YYYY", "  /  /    ", "99/99/9999", 1, 4, 7, 4},
        // Right-to-left marks around the separators are not part of the layout.
        {"d\u200F/M\u200F/yyyy", '/', "DD/MM/YYYY", "  /  /    ", "99/99/9999", 1, 4, 7, 4},
        {"yyyy\u200F-MM\u200F-dd", '-', "YYYY-MM-DD", "    -  -  ", "9999-99-99", 9, 6, 1, 4},
        // Nor does a mark that was taken for the separator make the layout.
        {"d\u200F/M\u200F/yyyy", QChar(0x200F), "DD/MM/YYYY", "  /  /    ", "99/99/9999", 1, 4, 7, 4},
    };
    for (const Case& c : cases) {
        use(c.format, c.separator);
        EXPECT_EQ(DisplayFormat.toStdString(), c.display) << c.format;
        EXPECT_EQ(BlankTemplate.toStdString(), c.blank) << c.format;
        EXPECT_EQ(EditMask.toStdString(), c.mask) << c.format;
        EXPECT_EQ(DayPos, c.day) << c.format;
        EXPECT_EQ(MonthPos, c.month) << c.format;
        EXPECT_EQ(YearPos, c.year) << c.format;
        EXPECT_EQ(YearLen, c.yearLen) << c.format;
        // In every row, day and month take two places whatever the format says.
        EXPECT_EQ(DayLen, 2);
        EXPECT_EQ(MonthLen, 2);
    }
}

TEST_F(DateFormats, StoredDatesShownWithTheirMissingPartsLeftOut)
{
    struct Case {
        const char* format;
        char separator;
        const char* stored;
        const char* shown;
    };
    // Missing parts are left out together with their separator: "199907" and "199907  " both give
    // 07/1999, the blank year in "    0715" gives 15/07, and a bare year is shown alone.
    const Case cases[] = {
        {"dd/MM/yyyy", '/', "19990715", "15/07/1999"},
        {"dd/MM/yyyy", '/', "199907  ", "07/1999"},
        {"dd/MM/yyyy", '/', "199907", "07/1999"},
        {"dd/MM/yyyy", '/', "1999", "1999"},
        {"dd/MM/yyyy", '/', "", ""},
        {"dd/MM/yyyy", '/', "    0715", "15/07"},
        {"M/d/yyyy", '/', "19990715", "07/15/1999"},
        {"M/d/yyyy", '/', "199907", "07/1999"},
        {"yyyy-MM-dd", '-', "19990715", "1999-07-15"},
        {"yyyy-MM-dd", '-', "199907", "1999-07"},
        {"dd.MM.yyyy", '.', "1999", "1999"},
        {"dd MM yyyy", ' ', "19990715", "15/07/1999"},
    };
    for (const Case& c : cases) {
        use(c.format, QChar(c.separator));
        EXPECT_EQ(FormatStoredDate(c.stored, true, true, true, true, true).toStdString(), c.shown)
            << c.format << " " << c.stored;
    }
}

TEST_F(DateFormats, StoredDatesInTheLayoutsOfRealLocales)
{
    struct Case {
        const char* locale;
        const char* display;
        const char* day;
        const char* month;
    };
    const Case cases[] = {
        {"ar_EG", "DD/MM/YYYY", "15/07/1999", "07/1999"},
        {"ko_KR", "YYYY.MM.DD", "1999.07.15", "1999.07"},
        {"hu_HU", "YYYY.MM.DD", "1999.07.15", "1999.07"},
        {"ja_JP", "YYYY/MM/DD", "1999/07/15", "1999/07"},
        {"en_US", "MM/DD/YYYY", "07/15/1999", "07/1999"},
        {"bg_BG", "DD.MM.YYYY", "15.07.1999", "07.1999"},
    };
    for (const Case& c : cases) {
        // Each row checks the whole chain from a QLocale's own format and separator, across
        // day-first, month-first and year-first layouts.
        setFormatSettings(FormatSettings::fromLocale(QLocale(c.locale)));
        DeriveDateFormats();
        EXPECT_EQ(DisplayFormat.toStdString(), c.display) << c.locale;
        EXPECT_EQ(FormatStoredDate("19990715", true, true, true, true, true).toStdString(), c.day) << c.locale;
        EXPECT_EQ(FormatStoredDate("199907", true, true, true, true, true).toStdString(), c.month) << c.locale;
        EXPECT_EQ(FormatStoredDate("1999", true, true, true, true, true).toStdString(), "1999") << c.locale;
    }
}

TEST_F(DateFormats, FlagsOffKeepTheBlanks)
{
    use("dd/MM/yyyy", '/');
    EXPECT_EQ(FormatStoredDate("19990715", false, true, true, true, false), "15/07/1999");
    // With the third flag off, the month shows as blanks even though it is stored. Turning the
    // first flag on then drops that blank month together with its separator, giving 15/1999.
    EXPECT_EQ(FormatStoredDate("19990715", false, true, false, true, false), "15/  /1999");
    EXPECT_EQ(FormatStoredDate("19990715", true, true, false, true, false), "15/1999");
    // With the first flag off, a missing part keeps its blank place, so "199907" gives "
    // /07/1999".
    EXPECT_EQ(FormatStoredDate("199907", false, true, true, true, false), "  /07/1999");
    EXPECT_EQ(FormatStoredDate("", false, true, true, true, true), "/  /");
}
