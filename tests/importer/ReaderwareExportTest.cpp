#include "importer/ReaderwareExport.h"

#include "importer/TextExport.h"
#include "platform/rtl/AnsiCodec.h"
#include "platform/rtl/FormatSettings.h"
#include "support/ImportTestSupport.h"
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

// A double quote inside a value is written "&doublequote;" in either kind of
// file; it is read as the quote once the line is split into its fields.
TEST(ReaderwareExport, DoubleQuoteMarksAreQuotesInEveryField)
{
    const TReaderwareLine comma("\"&doublequote;I!&doublequote; Said the Demon\",\"Johnson, Kim "
                                "&doublequote;Howard&doublequote;\",\"\",\"&doublequote;a, b&doublequote;\",x",
                                kComma);
    EXPECT_EQ(comma.Field(1), "\"I!\" Said the Demon");
    EXPECT_EQ(comma.Field(2), "Johnson, Kim \"Howard\"");
    EXPECT_EQ(comma.Field(4), "\"a, b\"");
    EXPECT_EQ(comma.Field(5), "x");
    const TReaderwareLine tab("&doublequote;Tab&doublequote;\tJohnson, Kim &doublequote;Howard&doublequote;", kTab);
    EXPECT_EQ(tab.Field(1), "\"Tab\"");
    EXPECT_EQ(tab.Field(2), "Johnson, Kim \"Howard\"");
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
        // A one-digit day padded with a blank, as the program writes it.
        {"December  1, 1998", kComma, "19981201"},
        {"August  5, 1996", kComma, "19960805"},
        {"December  1, 1998", kTab, "199812"},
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

// A comma file's field without ";" is one person; with ";", one person per
// part, each trimmed and turned. Every one gets the name sort key, and the
// field is the AuthorSort unchanged.
TEST(ReaderwareExport, AuthorsOfACommaFile)
{
    struct Case {
        QString field;
        QStringList names;
    } cases[] = {
        {"Smith, John", {"John Smith"}},
        {"Plato", {"Plato"}},
        {" Plato ", {" Plato "}},
        {"", {""}},
        {"Johnson, Kim \"Howard\"", {"Kim \"Howard\" Johnson"}},
        {"Sartre, Jean-Paul; Beauvoir, Simone de", {"Jean-Paul Sartre", "Simone de Beauvoir"}},
        {"Abelson, Harold; Sussman, Gerald Jay; Sussman, Julie",
         {"Harold Abelson", "Gerald Jay Sussman", "Julie Sussman"}},
        {" Plato ;Homer", {"Plato", "Homer"}},
        {"Plato;", {"Plato", ""}},
    };
    for (const Case& c : cases) {
        const TReaderwareAuthors a = ReaderwareAuthors(c.field, kComma);
        QStringList names;
        for (const TReaderwareAuthor& person : a.Persons) {
            names.append(person.Name);
            EXPECT_EQ(person.SortKey, "") << c.field.toStdString();
        }
        EXPECT_EQ(names, c.names) << c.field.toStdString();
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

// A header naming the ISBN in another column than the third: a Readerware
// export whose columns the user chose when it names them as the program does
// (one word of capitals each), another program's export otherwise.
TEST(ReaderwareExport, AHeaderWithTheIsbnElsewhereIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("rw.csv");
    const QString chosen = QStringLiteral(VOLARIX_FIXTURES_DIR "/readerware/chosen-columns.csv");
    try {
        ReadReaderwareExport(chosen);
        ADD_FAILURE() << "chosen columns were read";
    } catch (const EUnreadLayout& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()),
                  "The file \"" + chosen + "\" is a Readerware export in another column layout: its ISBN is column 1; "
                  "this import reads Readerware exports whose column 3 is the ISBN.");
    }
    struct Case {
        QByteArray header;
        enum { Read, Layout, OtherKind } want;
    } cases[] = {
        {"\"TITLE\",\"AUTHOR\",\"ISBN\"\r\n", Case::Read},
        {"Title,Author,ISBN\r\n", Case::Read},
        {"TITLE,AUTHOR,PAGES\r\n", Case::Read},
        {"TITLE\tISBN\tAUTHOR\r\n", Case::Layout},
        {"\"TITLE\",\"AUTHOR\",\"USER1\",\"ISBN\"\r\n", Case::Layout},
        {"Title,Author,Publisher,ISBN\r\n", Case::OtherKind},
        {"TITLE,,AUTHOR,ISBN13\r\n", Case::OtherKind},
        {"'TITLE',\"'AUTHOR (first, last)'\",\"'AUTHOR (last, first)'\",'DATE','LCC','DDC','ISBNs'\r\n", Case::OtherKind},
    };
    for (const Case& c : cases) {
        WriteFile(path, c.header);
        switch (c.want) {
        case Case::Read:
            EXPECT_NO_THROW(ReadReaderwareExport(path)) << c.header.toStdString();
            break;
        case Case::Layout:
            EXPECT_THROW(ReadReaderwareExport(path), EUnreadLayout) << c.header.toStdString();
            break;
        case Case::OtherKind:
            EXPECT_THROW(ReadReaderwareExport(path), ENotAnExport) << c.header.toStdString();
            break;
        }
    }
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
