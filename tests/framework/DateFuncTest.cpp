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
        char separator;
        const char* display;
        const char* blank;
        const char* mask;
        int day, month, year, yearLen;
    };
    const Case cases[] = {
        {"dd/MM/yyyy", '/', "DD/MM/YYYY", "  /  /    ", "99/99/9999", 1, 4, 7, 4},
        {"dd.MM.yyyy", '.', "DD.MM.YYYY", "  .  .    ", "99.99.9999", 1, 4, 7, 4},
        {"M/d/yyyy", '/', "MM/DD/YYYY", "  /  /    ", "99/99/9999", 4, 1, 7, 4},
        {"yyyy-MM-dd", '-', "YYYY-MM-DD", "    -  -  ", "9999-99-99", 9, 6, 1, 4},
        {"dd/MM/yy", '/', "DD/MM/YYYY", "  /  /    ", "99/99/9999", 1, 4, 7, 4},
        {"d/M/y", '/', "DD/MM/YYYY", "  /  /    ", "99/99/9999", 1, 4, 7, 4},
        {"d. M. yyyy", '.', "DD.MM.YYYY", "  .  .    ", "99.99.9999", 1, 4, 7, 4},
        {"dd MM yyyy", ' ', "DD/MM/YYYY", "  /  /    ", "99/99/9999", 1, 4, 7, 4},
        {"dddd", '/', "DD", "  ", "99", 1, 4, 7, 4},
        {"", '/', "DD/MM/YYYY", "  /  /    ", "99/99/9999", 1, 4, 7, 4},
    };
    for (const Case& c : cases) {
        use(c.format, QChar(c.separator));
        EXPECT_EQ(DisplayFormat.toStdString(), c.display) << c.format;
        EXPECT_EQ(BlankTemplate.toStdString(), c.blank) << c.format;
        EXPECT_EQ(EditMask.toStdString(), c.mask) << c.format;
        EXPECT_EQ(DayPos, c.day) << c.format;
        EXPECT_EQ(MonthPos, c.month) << c.format;
        EXPECT_EQ(YearPos, c.year) << c.format;
        EXPECT_EQ(YearLen, c.yearLen) << c.format;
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

TEST_F(DateFormats, FlagsOffKeepTheBlanks)
{
    use("dd/MM/yyyy", '/');
    EXPECT_EQ(FormatStoredDate("19990715", false, true, true, true, false), "15/07/1999");
    EXPECT_EQ(FormatStoredDate("19990715", false, true, false, true, false), "15/  /1999");
    EXPECT_EQ(FormatStoredDate("19990715", true, true, false, true, false), "15/1999");
    EXPECT_EQ(FormatStoredDate("199907", false, true, true, true, false), "  /07/1999");
    EXPECT_EQ(FormatStoredDate("", false, true, true, true, true), "/  /");
}
