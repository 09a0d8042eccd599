#include "importer/ReaderwareExport.h"

#include "platform/rtl/AnsiCodec.h"
#include "platform/rtl/FormatSettings.h"
#include "support/LocaleSeparator.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kComma = ",";
const QString kTab = "\t";

}  // namespace

TEST(ReaderwareExport, OneTabAnywhereMakesTheWholeFileATabFile)
{
    EXPECT_EQ(ReaderwareDelimiter({"Title,Author", "a,b", "c,d"}), kComma);
    EXPECT_EQ(ReaderwareDelimiter({"Title,Author", "a,b", "c\td"}), kTab);
    EXPECT_EQ(ReaderwareDelimiter({}), kComma);
}

TEST(ReaderwareExport, FieldsHonourQuotesAndMissingFieldsAreEmpty)
{
    const TReaderwareLine line("\"Hobbit, The\",\"Tolkien, J. R. R.\",0261102214,", kComma);
    EXPECT_EQ(line.Field(1), "Hobbit, The");
    EXPECT_EQ(line.Field(2), "Tolkien, J. R. R.");
    EXPECT_EQ(line.Field(3), "0261102214");
    EXPECT_EQ(line.Field(4), "");
    EXPECT_EQ(line.Field(52), "");
    EXPECT_EQ(line.Field(0), "");
    EXPECT_EQ(TReaderwareLine("a\tb, c\t", kTab).Field(2), "b, c");
}

TEST(ReaderwareExport, PublicationDate)
{
    struct Case {
        QString field;
        QString delimiter;
        std::optional<QString> want;
    } cases[] = {
        {"March 5, 2001", kComma, "20010305"},
        {"March 5, 2001", kTab, "200103"},
        {"March 15, 2001", kComma, "20010315"},
        {"2001", kComma, "2001"},
        {"Spring 2001", kComma, "2001"},
        {"n.d.", kComma, std::nullopt},
        {"", kComma, std::nullopt},
        {"march 2001", kComma, "200103"},
        {"Dezember 3, 1999", kComma, "19991203"},
        {"1999-2001", kComma, "2001"},
        {"May 123456, 2001", kComma, "20010512"},  // cut to 8 characters
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReaderwarePublishDate(c.field, c.delimiter), c.want) << c.field.toStdString();
}

TEST(ReaderwareExport, RegistrationDate)
{
    struct Case {
        QString field;
        std::optional<QString> want;
    } cases[] = {
        {"2009-03-07", "20090307"},
        {"2009/03/07", "20090307"},
        {"2009-03", "200903"},
        {"n/a", std::nullopt},
        {"", std::nullopt},
        {"2009-03-07 10:00", "20090307"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReaderwareRegistered(c.field), c.want) << c.field.toStdString();
}

TEST(ReaderwareExport, ValueReadsUnderEveryLocale)
{
    struct Case {
        QString field;
        double want;
    } cases[] = {
        {"$1,234.50", 1234.5}, {"12.50", 12.5}, {"", 0}, {"EUR 7", 7}, {"1.2.3", 0}, {"free", 0}, {".", 0},
    };
    for (QChar separator : {QChar(u'.'), QChar(u',')}) {
        LocaleSeparator locale(separator);
        for (const Case& c : cases)
            EXPECT_DOUBLE_EQ(ReaderwareValue(c.field), c.want) << c.field.toStdString() << " sep " << separator.toLatin1();
    }
}

TEST(ReaderwareExport, NotesTurnNewlineMarksIntoLineBreaks)
{
    EXPECT_EQ(ReaderwareNotes("line one&newline;line two"), "line one\r\nline two");
    EXPECT_EQ(ReaderwareNotes("keep &NEWLINE; as is"), "keep &NEWLINE; as is");
    EXPECT_EQ(ReaderwareNotes(""), "");
}

TEST(ReaderwareExport, AuthorsOfACommaFileAreOnePerson)
{
    struct Case {
        QString field;
        QString name;
    } cases[] = {
        {"Smith, John", "John Smith"},
        {"Sartre, Jean-Paul; Beauvoir, Simone de", "Beauvoir, Simone de Sartre, Jean-Paul"},
        {"Plato", "Plato"},
        {"", ""},
    };
    for (const Case& c : cases) {
        const TReaderwareAuthors a = ReaderwareAuthors(c.field, kComma);
        ASSERT_EQ(a.Persons.size(), 1);
        EXPECT_EQ(a.Persons[0].Name, c.name);
        EXPECT_EQ(a.Persons[0].SortKey, "");
        EXPECT_EQ(a.AuthorSort, c.field);
    }
}

TEST(ReaderwareExport, AuthorsOfATabFileAreSplitAtSemicolons)
{
    const TReaderwareAuthors a = ReaderwareAuthors("Sartre, Jean-Paul; Beauvoir, Simone de", kTab);
    ASSERT_EQ(a.Persons.size(), 2);
    EXPECT_EQ(a.Persons[0].Name, "Jean-Paul Sartre");
    EXPECT_EQ(a.Persons[0].SortKey, "Sartre, Jean-Paul");
    EXPECT_EQ(a.Persons[1].Name, "Simone de Beauvoir");
    EXPECT_EQ(a.Persons[1].SortKey, " Beauvoir, Simone de");
    EXPECT_EQ(a.AuthorSort, "Sartre, Jean-Paul Beauvoir, Simone de");

    const TReaderwareAuthors empty = ReaderwareAuthors("", kTab);
    ASSERT_EQ(empty.Persons.size(), 1);
    EXPECT_EQ(empty.Persons[0].Name, "");
    EXPECT_EQ(empty.AuthorSort, "");

    const TReaderwareAuthors plain = ReaderwareAuthors("Plato;", kTab);
    ASSERT_EQ(plain.Persons.size(), 2);
    EXPECT_EQ(plain.Persons[0].Name, "Plato");
    EXPECT_EQ(plain.Persons[1].Name, "");
}

TEST(ReaderwareExport, KeywordsSplitAtTheFilesDelimiter)
{
    EXPECT_EQ(ReaderwareKeywords("history,europe", kComma), (QStringList{"history", "europe"}));
    EXPECT_EQ(ReaderwareKeywords("history,europe", kTab), QStringList{"history,europe"});
    EXPECT_EQ(ReaderwareKeywords("", kComma), QStringList{""});
}

TEST(ReaderwareExport, ReadsTheFileByTheTextFileRule)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("rw.csv");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Title,Author\r\nCaf\xE9,x\rDune\tHerbert\n");
    f.close();
    const TReaderwareExport source = ReadReaderwareExport(path);
    EXPECT_EQ(source.Lines, (QStringList{"Title,Author", QString::fromUtf8("Caf\xC3\xA9,x"), "Dune\tHerbert"}));
    EXPECT_EQ(source.Delimiter, kTab);
    EXPECT_THROW(ReadReaderwareExport(dir.filePath("none.csv")), EFOpenError);
}
