#include "importer/ReaderwareExport.h"

#include "importer/TextExport.h"
#include "platform/rtl/TextFile.h"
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

// The same in either kind of file: the year is the four-digit number, the
// month a known month name, the day a number of the month beside that name
// on either side.
TEST(ReaderwareExport, PublicationDate)
{
    struct Case {
        QString field;
        std::optional<QString> want;
    } cases[] = {
        {"March 5, 2001", "20010305"},
        {"March 15, 2001", "20010315"},
        {"2001", "2001"},
        {"Spring 2001", "2001"},
        {"n.d.", std::nullopt},
        {"", std::nullopt},
        {"march 2001", "200103"},
        {"Dezember 3, 1999", "19991203"},
        {"1999-2001", "2001"},
        {"May 123456, 2001", "200105"},  // too many digits for a day
        // A one-digit day padded with a blank, as the program writes it.
        {"December  1, 1998", "19981201"},
        {"August  5, 1996", "19960805"},
        // Day first, or month first without a comma, as real exports hold them.
        {"2 August, 2001", "20010802"},
        {"10 November, 2000", "20001110"},
        {"10 April, 2001", "20010410"},
        {"6 Sep 2007", "20070906"},
        {"11 Jun 2009", "20090611"},
        {"1. Januar 2004", "20040101"},
        {"April 27 2006", "20060427"},
        {"Mar 8 2007", "20070308"},
        {"March, 1994", "199403"},
        {"Sept. 2001", "200109"},
        {"Mid-June 2001", "200106"},
        // No day beside the month name, or none that can be one.
        {"March 32, 2001", "200103"},
        {"March 0, 2001", "200103"},
        {"March 005, 2001", "200103"},
        // Numbers alone do not say which is the month.
        {"23/05/2008", "2008"},
        {"2008-05-23", "2008"},
        {"c1990", "1990"},
        {"March 5", std::nullopt},
        {"12345", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReaderwarePublishDate(c.field), c.want) << c.field.toStdString();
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

// A comma followed by one or two digits at the end of the number is a
// decimal comma; any other comma groups thousands or means nothing.
TEST(ReaderwareExport, ValueReadsUnderEveryLocale)
{
    struct Case {
        QString field;
        double want;
    } cases[] = {
        {"$1,234.50", 1234.5},
        {"12.50", 12.5},
        {"", 0},
        {"EUR 7", 7},
        {"1.2.3", 0},
        {"free", 0},
        {".", 0},
        {"EU11,50", 11.5},
        {"Euro 8,90", 8.9},
        {"3,50", 3.5},
        {"6,95", 6.95},
        {"9,90", 9.9},
        {QString::fromUtf8("8,90 \xE2\x82\xAC"), 8.9},
        {QString::fromUtf8("\xE2\x82\xAC 8,90"), 8.9},
        {QString::fromUtf8("1.234,50 \xE2\x82\xAC"), 1234.5},
        {"kr 149,00", 149},
        {"1 234,5", 1234.5},
        {",5", 0.5},
        {QString::fromUtf8("\xC2\xA5" "1,200"), 1200},
        {QString::fromUtf8("\xC2\xA3" "5.45"), 5.45},
        {"CHF 12.50", 12.5},
        {"12,-", 12},
        {"1,234", 1234},
        {"1,234,567", 1234567},
        {"12,50 2", 12502},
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

// A comma file's field: one person for each part between ";" and " & ",
// each trimmed and turned, a note in brackets kept whole after the name.
// Every one gets the name sort key, and the field is the AuthorSort unchanged.
TEST(ReaderwareExport, AuthorsOfACommaFile)
{
    struct Case {
        QString field;
        QStringList names;
    } cases[] = {
        {"Smith, John", {"John Smith"}},
        {"Plato", {"Plato"}},
        {" Plato ", {"Plato"}},
        {"", {""}},
        {"Johnson, Kim \"Howard\"", {"Kim \"Howard\" Johnson"}},
        {"Sartre, Jean-Paul; Beauvoir, Simone de", {"Jean-Paul Sartre", "Simone de Beauvoir"}},
        {"Abelson, Harold; Sussman, Gerald Jay; Sussman, Julie",
         {"Harold Abelson", "Gerald Jay Sussman", "Julie Sussman"}},
        {" Plato ;Homer", {"Plato", "Homer"}},
        {"Plato;", {"Plato", ""}},
        // Persons joined with " & ".
        {"Adkins, Roy & Adkins, Lesley", {"Roy Adkins", "Lesley Adkins"}},
        {"Allen, Pam & Budd, Ann", {"Pam Allen", "Ann Budd"}},
        {"Smith, John & Jones, Ann; Brown, Bob", {"John Smith", "Ann Jones", "Bob Brown"}},
        {"Smith, John&Jones, Ann", {"John&Jones, Ann Smith"}},
        // A role or other note after the name.
        {"Ackerman, Lucy (ed.)", {"Lucy Ackerman (ed.)"}},
        {"Hatto, A. T. (Translator)", {"A. T. Hatto (Translator)"}},
        {"de Tocqueville, Alexis (translater: Richard D. Heffner)",
         {"Alexis de Tocqueville (translater: Richard D. Heffner)"}},
        {"Lucy Ackerman (ed.)", {"Lucy Ackerman (ed.)"}},
        {"Smith, John (ed.) [pseud.] ", {"John Smith (ed.) [pseud.]"}},
        {"Smith (ed., trans.)", {"Smith (ed., trans.)"}},
        {"Smith, John (ed.; trans.)", {"John Smith (ed.; trans.)"}},
        {"Smith, John [Jones & Co]; Brown, Bob", {"John Smith [Jones & Co]", "Bob Brown"}},
        {"Smith, John (Jack) Jr", {"John (Jack) Jr Smith"}},
        {"Smith, John (ed.; Brown, Bob", {"John (ed. Smith", "Bob Brown"}},  // never closed
        {"Smith, (ed.)", {"Smith (ed.)"}},
        {"(Anonymous)", {"(Anonymous)"}},
        // What follows "; " is trimmed, with or without a comma.
        {"Smith, John; Sebastien Japrisot", {"John Smith", "Sebastien Japrisot"}},
        {"Smith, John; et al", {"John Smith", "et al"}},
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

// A TAB file's field splits as a comma file's does; each person's text,
// untrimmed, is its sort key, and the parts between ";" joined unchanged are
// the AuthorSort.
TEST(ReaderwareExport, AuthorsOfATabFile)
{
    using Persons = QList<std::pair<QString, QString>>;  // name, sort key
    struct Case {
        QString field;
        Persons persons;
        QString authorSort;
    } cases[] = {
        {"Sartre, Jean-Paul; Beauvoir, Simone de",
         {{"Jean-Paul Sartre", "Sartre, Jean-Paul"}, {"Simone de Beauvoir", " Beauvoir, Simone de"}},
         "Sartre, Jean-Paul Beauvoir, Simone de"},
        {"", {{"", ""}}, ""},
        {"Plato;", {{"Plato", "Plato"}, {"", ""}}, "Plato"},
        {"Smith, John; Sebastien Japrisot",
         {{"John Smith", "Smith, John"}, {"Sebastien Japrisot", " Sebastien Japrisot"}},
         "Smith, John Sebastien Japrisot"},
        {"Smith, John; et al", {{"John Smith", "Smith, John"}, {"et al", " et al"}}, "Smith, John et al"},
        {"Adkins, Roy & Adkins, Lesley",
         {{"Roy Adkins", "Adkins, Roy"}, {"Lesley Adkins", "Adkins, Lesley"}},
         "Adkins, Roy & Adkins, Lesley"},
        {"Hatto, A. T. (Translator)", {{"A. T. Hatto (Translator)", "Hatto, A. T. (Translator)"}},
         "Hatto, A. T. (Translator)"},
        {"Smith, John (ed.; trans.); Brown, Bob",
         {{"John Smith (ed.; trans.)", "Smith, John (ed.; trans.)"}, {"Bob Brown", " Brown, Bob"}},
         "Smith, John (ed.; trans.) Brown, Bob"},
    };
    for (const Case& c : cases) {
        const TReaderwareAuthors a = ReaderwareAuthors(c.field, kTab);
        Persons persons;
        for (const TReaderwareAuthor& person : a.Persons)
            persons.append({person.Name, person.SortKey});
        EXPECT_EQ(persons, c.persons) << c.field.toStdString();
        EXPECT_EQ(a.AuthorSort, c.authorSort) << c.field.toStdString();
    }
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
