/*
 * Checks the text-export helpers against small inputs. ReadTextExport accepts UTF-8 text and
 * UTF-16 text that begins with a byte-order mark, raises ENotAnExport for any file whose decoded
 * text holds a NUL, and raises EFOpenError for a missing path. The remaining tests call
 * single-string functions directly: whether lines hold any text, a column name stripped of its
 * surrounding quoting, the 1-based position of the ISBN column in a header (0 for none), and the
 * year read from a date text.
 */
#include "importer/TextExport.h"

#include "platform/rtl/TextFile.h"
#include "support/ImportTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// A NUL character marks a file that is no text export, whatever the bytes
// decode as; a UTF-16 file, whose bytes hold NULs, reads as the text it is.
TEST(TextExport, AFileHoldingANulCharacterIsNoExport)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("export.txt");
    struct Case {
        const char* name;
        QByteArray bytes;
        bool isExport;
    } cases[] = {
        {"UTF-8", QByteArray("BOOK 1\r\nTNAM Caf\xC3\xA9\r\n"), true},
        {"UTF-16 with its byte-order mark", QByteArray("\xFF\xFE" "B\0O\0O\0K\0\r\0\n\0", 14), true},
        {"a NUL in UTF-8 text", QByteArray("BOOK 1\r\nTNAM a\0b\r\n", 18), false},
        {"a NUL in Windows-1252 text", QByteArray("TNAM Caf\xE9\0", 10), false},
        {"a NUL in UTF-16 text", QByteArray("\xFF\xFE" "B\0\0\0", 6), false},
        {"a picture", Jpeg(8, 8), false},
    };
    for (const Case& c : cases) {
        // Every case overwrites the same path, so each read sees only that case's bytes.
        WriteFile(path, c.bytes);
        if (c.isExport) {
            EXPECT_NO_THROW(ReadTextExport(path, "HomeBase")) << c.name;
            continue;
        }
        try {
            ReadTextExport(path, "HomeBase");
            ADD_FAILURE() << c.name << " was read";
        } catch (const ENotAnExport& error) {
            // The message quotes the path and names the source kind passed in.
            EXPECT_EQ(QString::fromUtf8(error.what()), "The file \"" + path + "\" is not a HomeBase export.") << c.name;
        }
    }
    EXPECT_THROW(ReadTextExport(dir.filePath("missing.txt"), "HomeBase"), EFOpenError);
}

TEST(TextExport, OnlyBlankLinesHoldNoText)
{
    EXPECT_FALSE(HoldsText({}));
    EXPECT_FALSE(HoldsText({"", ""}));
    // A single blank is enough to count as text; only empty lines, or no lines, hold none.
    EXPECT_TRUE(HoldsText({"", " "}));
}

TEST(TextExport, AColumnNameIsReadWithoutTheQuotesApostrophesAndBlanksAroundIt)
{
    const std::pair<QString, QString> cases[] = {
        {"ISBN", "ISBN"},
        {"'ISBNs'", "ISBNs"},
        {"\"'AUTHOR (first, last)'\"", "AUTHOR (first, last)"},
        {" ' PUBLICATION INFO ' ", "PUBLICATION INFO"},
        {"\tISBN\t", "ISBN"},
        {"O'Brian's", "O'Brian's"},  // only around the name
        {"''", ""},
        {"", ""},
    };
    // Quotes, apostrophes and blanks are stripped only at the ends, so "''" gives "" and inner
    // apostrophes stay.
    for (const auto& [field, name] : cases)
        EXPECT_EQ(ColumnName(field), name) << field.toStdString();
}

TEST(TextExport, TheIsbnColumnOfAHeader)
{
    struct Case {
        QString header, delimiter;
        int column;
    } cases[] = {
        {"Title,Author,ISBN,Publisher", ",", 3},
        {"TITLE,\"AUTHOR (first, last)\",\"AUTHOR (last, first)\",DATE,LCCN,DDC,ISBN", ",", 7},
        {"\"TITLE\",\"AUTHOR\",\"AUTHOR (last, first)\",\"DATE\",\"LCCN\",\"DDC\",\"ISBN\"", ",", 7},
        // The names as LibraryThing writes them, in apostrophes, and every field double-quoted.
        {"'TITLE',\"'AUTHOR (first, last)'\",\"'AUTHOR (last, first)'\",'DATE','LCC','DDC','ISBNs','PUBLICATION INFO'",
         ",", 7},
        {"\"'TITLE'\",\"'AUTHOR (first, last)'\",\"'AUTHOR (last, first)'\",\"'DATE'\",\"'LCC'\",\"'DDC'\",\"'ISBNs'\"",
         ",", 7},
        {"'Title','isbns'", ",", 2},
        {"Title\tAuthor\t isbn-13 \tISBN", "\t", 3},
        {"Title\tAuthor\tISBN", ",", 0},
        {"Title,My ISBN", ",", 0},
        {"Title,Author", ",", 0},
        {"", ",", 0},
    };
    // The first matching field wins: " isbn-13 " at position 3 comes before "ISBN" at 4. "My ISBN"
    // is no match, and the wrong delimiter leaves one field, giving 0.
    for (const Case& c : cases)
        EXPECT_EQ(IsbnColumn(c.header, c.delimiter), c.column) << c.header.toStdString();
}

TEST(TextExport, PublicationYear)
{
    const std::pair<QString, std::optional<QString>> cases[] = {
        {"1999", "1999"},
        {"1999-03-07", "1999"},
        {"1937-09", "1937"},
        {"1999?", "1999"},
        {"99", "99"},
        {"March 1999", std::nullopt},  // the start of a month name is no year
        {"April 2005", std::nullopt},
        {"ca. 1890", std::nullopt},
        {"c1999", std::nullopt},
        {"19x9", std::nullopt},
        {"", std::nullopt},
    };
    // The year must open the text: "c1999" and "ca. 1890" give none, and so does "19x9" despite
    // its leading digits. "1999?" gives "1999", and "99" is kept as two digits.
    for (const auto& [date, want] : cases)
        EXPECT_EQ(PublicationYear(date), want) << date.toStdString();
}
