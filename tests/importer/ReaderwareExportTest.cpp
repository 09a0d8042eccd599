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
        // A day its month does not have in that year is left out.
        {"31 February 1999", "199902"},
        {"April 31, 2001", "200104"},
        {"February 29, 2001", "200102"},
        {"29 February 1900", "190002"},
        {"29 February 2000", "20000229"},
        {"29 Feb 2004", "20040229"},
        {"February 28, 2001", "20010228"},
        {"April 30, 2001", "20010430"},
        {"31 December 1999", "19991231"},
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
    };
    for (QChar separator : {QChar(u'.'), QChar(u',')}) {
        LocaleSeparator locale(separator);
        for (const Case& c : cases)
            EXPECT_DOUBLE_EQ(ReaderwareValue(c.field), c.want) << c.field.toStdString() << " sep " << separator.toLatin1();
    }
}

// A known limit: a value whose digits stand in more runs than one number
// writes ("12,50 2") has no reading that is surely right. A comma followed by
// a digit after its decimals is no decimal comma, so every digit is kept and
// joined, as in any value that is not a price with a decimal comma.
TEST(ReaderwareExport, ValueWithDigitsAfterItsDecimalsJoinsThemAsAKnownLimit)
{
    for (QChar separator : {QChar(u'.'), QChar(u',')}) {
        LocaleSeparator locale(separator);
        EXPECT_DOUBLE_EQ(ReaderwareValue("12,50 2"), 12502);
    }
}

TEST(ReaderwareExport, NotesTurnNewlineMarksIntoLineBreaks)
{
    EXPECT_EQ(ReaderwareNotes("line one&newline;line two"), "line one\r\nline two");
    EXPECT_EQ(ReaderwareNotes("keep &NEWLINE; as is"), "keep &NEWLINE; as is");
    EXPECT_EQ(ReaderwareNotes(""), "");
}

// Who the persons of a field are, and how each sorts: alike in a comma and a
// TAB file. Names are turned given names first with any note after them;
// every key is surname first and trimmed, the note last.
TEST(ReaderwareExport, AuthorsOfEitherKindOfFile)
{
    using Persons = QList<std::pair<QString, QString>>;  // name, sort key
    struct Case {
        QString field;
        Persons persons;
    } cases[] = {
        {"Smith, John", {{"John Smith", "Smith, John"}}},
        {"Plato", {{"Plato", "Plato"}}},
        {" Plato ", {{"Plato", "Plato"}}},
        {"", {{"", ""}}},
        {"Johnson, Kim \"Howard\"", {{"Kim \"Howard\" Johnson", "Johnson, Kim \"Howard\""}}},
        {"Sartre, Jean-Paul; Beauvoir, Simone de",
         {{"Jean-Paul Sartre", "Sartre, Jean-Paul"}, {"Simone de Beauvoir", "Beauvoir, Simone de"}}},
        {"Abelson, Harold; Sussman, Gerald Jay; Sussman, Julie",
         {{"Harold Abelson", "Abelson, Harold"},
          {"Gerald Jay Sussman", "Sussman, Gerald Jay"},
          {"Julie Sussman", "Sussman, Julie"}}},
        {" Plato ;Homer", {{"Plato", "Plato"}, {"Homer", "Homer"}}},
        {"Plato;", {{"Plato", "Plato"}, {"", ""}}},
        // What follows "; " is trimmed, and sorts surname first whichever way it is written.
        {"Smith, John; Sebastien Japrisot", {{"John Smith", "Smith, John"}, {"Sebastien Japrisot", "Japrisot, Sebastien"}}},
        {"Smith, John; et al", {{"John Smith", "Smith, John"}, {"et al", "al, et"}}},  // known limit, below
        // A control character beside a space is trimmed from the turned key
        // as a blank is; the name keeps it inside.
        {"Tim \x07Grey; Smith\x1E John", {{"Tim \x07Grey", "Grey, Tim"}, {"Smith\x1E John", "John, Smith"}}},
        // Persons joined with " & ", each written whole.
        {"Adkins, Roy & Adkins, Lesley", {{"Roy Adkins", "Adkins, Roy"}, {"Lesley Adkins", "Adkins, Lesley"}}},
        {"Allen, Pam & Budd, Ann", {{"Pam Allen", "Allen, Pam"}, {"Ann Budd", "Budd, Ann"}}},
        {"Smith, John & Jones, Ann; Brown, Bob",
         {{"John Smith", "Smith, John"}, {"Ann Jones", "Jones, Ann"}, {"Bob Brown", "Brown, Bob"}}},
        {"Canfield, Jon & Tim Grey", {{"Jon Canfield", "Canfield, Jon"}, {"Tim Grey", "Grey, Tim"}}},
        // Given names after " & " that share the surname before them.
        {"Gies, Frances & Joseph", {{"Frances Gies", "Gies, Frances"}, {"Joseph Gies", "Gies, Joseph"}}},
        {"Elkins, Charlotte & Aaron", {{"Charlotte Elkins", "Elkins, Charlotte"}, {"Aaron Elkins", "Elkins, Aaron"}}},
        {"Rey, Margret & H. A.", {{"Margret Rey", "Rey, Margret"}, {"H. A. Rey", "Rey, H. A."}}},
        {"Taylor, Irene & Alan (Editor)",
         {{"Irene Taylor", "Taylor, Irene"}, {"Alan Taylor (Editor)", "Taylor, Alan (Editor)"}}},
        {"Smith, John & Co.", {{"John Smith", "Smith, John"}, {"Co.", "Co."}}},
        // With more than one surname-first name, a lone name after " & " is a
        // person of one name (a cartoonist who signs "Rico").
        {"Francis, S & Dugmore, H & Rico",
         {{"S Francis", "Francis, S"}, {"H Dugmore", "Dugmore, H"}, {"Rico", "Rico"}}},
        // No comma outside the notes: one person, not split at " & ". Known
        // limit: such a name sorts by its last word, as the shared name rule
        // sorts a person ("Magazine, ...", "al, et"), firm or not.
        {"Furniture & Cabinetmaking Magazine",
         {{"Furniture & Cabinetmaking Magazine", "Magazine, Furniture & Cabinetmaking"}}},
        {"Editors of Analog & Isaac Asimov's Science Fiction",
         {{"Editors of Analog & Isaac Asimov's Science Fiction", "Fiction, Editors of Analog & Isaac Asimov's Science"}}},
        {"Smith, John; Furniture & Cabinetmaking Magazine",
         {{"John Smith", "Smith, John"},
          {"Furniture & Cabinetmaking Magazine", "Magazine, Furniture & Cabinetmaking"}}},
        {"Smith (ed. & trans.)", {{"Smith (ed. & trans.)", "Smith (ed. & trans.)"}}},
        // " and ", or "&" without blanks, joins two persons only between two surname-first names.
        {"Barbazette, Leslie and Stork, Christina",
         {{"Leslie Barbazette", "Barbazette, Leslie"}, {"Christina Stork", "Stork, Christina"}}},
        {"Smith, John&Jones, Ann", {{"John Smith", "Smith, John"}, {"Ann Jones", "Jones, Ann"}}},
        // Known limit: a firm written "Name, Name and Co." stays one person
        // but is turned as a person's name is; nothing in the field says it
        // is a firm.
        {"Smith, Elder and Co.", {{"Elder and Co. Smith", "Smith, Elder and Co."}}},
        // A suffix, and text after a second comma, stay after the name.
        {"Strunk, William Jr.", {{"William Strunk Jr.", "Strunk, William Jr."}}},
        {"William Strunk Jr.", {{"William Strunk Jr.", "Strunk, William Jr."}}},
        {"D'Adamo, Peter J., Dr.", {{"Peter J. D'Adamo, Dr.", "D'Adamo, Peter J., Dr."}}},
        {"D'Avila-Latourrette, Victor-Antoine, Brother",
         {{"Victor-Antoine D'Avila-Latourrette, Brother", "D'Avila-Latourrette, Victor-Antoine, Brother"}}},
        {"Smith, John (Jack) Jr", {{"John (Jack) Smith Jr", "Smith, John (Jack) Jr"}}},
        // A role or other note after the name: kept whole, after the name and after the key.
        {"Ackerman, Lucy (ed.)", {{"Lucy Ackerman (ed.)", "Ackerman, Lucy (ed.)"}}},
        {"Allen, Pam (Foreword)", {{"Pam Allen (Foreword)", "Allen, Pam (Foreword)"}}},
        {"Hatto, A. T. (Translator)", {{"A. T. Hatto (Translator)", "Hatto, A. T. (Translator)"}}},
        {"de Tocqueville, Alexis (translater: Richard D. Heffner)",
         {{"Alexis de Tocqueville (translater: Richard D. Heffner)",
           "de Tocqueville, Alexis (translater: Richard D. Heffner)"}}},
        {"Doyle, Roddy (et al)", {{"Roddy Doyle (et al)", "Doyle, Roddy (et al)"}}},
        {"Pargeter, Edith (aka Ellis Peters)", {{"Edith Pargeter (aka Ellis Peters)", "Pargeter, Edith (aka Ellis Peters)"}}},
        {"Lucy Ackerman (ed.)", {{"Lucy Ackerman (ed.)", "Ackerman, Lucy (ed.)"}}},
        {"Smith, John (ed.) [pseud.] ", {{"John Smith (ed.) [pseud.]", "Smith, John (ed.) [pseud.]"}}},
        {"Smith (ed., trans.)", {{"Smith (ed., trans.)", "Smith (ed., trans.)"}}},
        {"Smith, John (ed.; trans.)", {{"John Smith (ed.; trans.)", "Smith, John (ed.; trans.)"}}},
        {"Smith, John [Jones & Co]; Brown, Bob",
         {{"John Smith [Jones & Co]", "Smith, John [Jones & Co]"}, {"Bob Brown", "Brown, Bob"}}},
        {"Smith, (ed.)", {{"Smith (ed.)", "Smith (ed.)"}}},
        {", (ed.)", {{"(ed.)", "(ed.)"}}},
        {"(Anonymous)", {{"(Anonymous)", "(Anonymous)"}}},
        // A bracket never closed is no note.
        {"Smith, John (ed.; Brown, Bob", {{"John (ed. Smith", "Smith, John (ed."}, {"Bob Brown", "Brown, Bob"}}},
    };
    for (const QString& delimiter : {kComma, kTab}) {
        for (const Case& c : cases) {
            QStringList got;
            for (const TReaderwareAuthor& person : ReaderwareAuthors(c.field, delimiter).Persons)
                got.append(person.Name + " | " + person.SortKey);
            QStringList want;
            for (const auto& [name, key] : c.persons)
                want.append(name + " | " + key);
            EXPECT_EQ(got.join("; ").toStdString(), want.join("; ").toStdString())
                << c.field.toStdString() << (delimiter == kTab ? " (TAB)" : " (comma)");
        }
    }
}

// AuthorSort: a comma file's field unchanged; a TAB file's parts between ";"
// joined unchanged.
TEST(ReaderwareExport, AuthorSortOfEachKindOfFile)
{
    struct Case {
        QString field;
        QString comma;
        QString tab;
    } cases[] = {
        {"Sartre, Jean-Paul; Beauvoir, Simone de", "Sartre, Jean-Paul; Beauvoir, Simone de",
         "Sartre, Jean-Paul Beauvoir, Simone de"},
        {"", "", ""},
        {"Plato;", "Plato;", "Plato"},
        {"Adkins, Roy & Adkins, Lesley", "Adkins, Roy & Adkins, Lesley", "Adkins, Roy & Adkins, Lesley"},
        {"Smith, John (ed.; trans.); Brown, Bob", "Smith, John (ed.; trans.); Brown, Bob",
         "Smith, John (ed.; trans.) Brown, Bob"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReaderwareAuthors(c.field, kComma).AuthorSort, c.comma) << c.field.toStdString();
        EXPECT_EQ(ReaderwareAuthors(c.field, kTab).AuthorSort, c.tab) << c.field.toStdString();
    }
}

TEST(ReaderwareExport, KeywordsSplitAtTheFilesDelimiter)
{
    EXPECT_EQ(ReaderwareKeywords("history,europe", kComma), (QStringList{"history", "europe"}));
    EXPECT_EQ(ReaderwareKeywords("history,europe", kTab), QStringList{"history,europe"});
    EXPECT_EQ(ReaderwareKeywords("", kComma), QStringList{""});
}

// A first line of fewer columns than there are up to the ISBN is no header:
// the file is of another kind. A header naming the ISBN in another column
// than the third: a Readerware export whose columns the user chose when it
// names them as the program does (one word of capitals each), another
// program's export otherwise. Any other header reads, whatever its names.
TEST(ReaderwareExport, AFirstLineThatIsNoHeaderOfThisLayoutIsRefused)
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
        // Headers of three columns or more, whatever they are named.
        {"F1,F2,F3,F4\r\n", Case::Read},
        {"F1\tF2\tF3\r\nx\r\n", Case::Read},
        {"Title,Author,ISBN,Publisher\r\nDune,\"Herbert, Frank\",0441172717,Ace\r\n", Case::Read},
        {",,,\r\n", Case::Read},  // a final delimiter ends the third column
        // Nothing to judge: no book either.
        {"", Case::Read},
        {"\r\n\r\n", Case::Read},
        // A first line that is no header of this layout.
        {"Title,Author\r\nDune,Herbert\r\n", Case::OtherKind},
        {"\"Title, Author and ISBN\"\r\na,b,c\r\n", Case::OtherKind},
        {"BOOK HB-0001\r\nTNAM Frankenstein\r\nANAM Mary Shelley\r\n", Case::OtherKind},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<bookList>\r\n\t<bookinfo>a, b, c</bookinfo>\r\n", Case::OtherKind},
        {"\r\nTitle,Author,ISBN\r\n", Case::OtherKind},
        // One TAB anywhere makes the whole file a TAB file, its header too:
        // a comma header then is one column, and the file is refused rather
        // than read one whole line per title.
        {"Title,Author,ISBN,Publisher\r\nx,y\tz\r\n", Case::OtherKind},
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
    f.write("Title\tAuthor\tISBN\r\nCaf\xE9,x\rDune\tHerbert\n");
    f.close();
    const TReaderwareExport source = ReadReaderwareExport(path);
    EXPECT_EQ(source.Lines, (QStringList{"Title\tAuthor\tISBN", QString::fromUtf8("Caf\xC3\xA9,x"), "Dune\tHerbert"}));
    EXPECT_EQ(source.Delimiter, kTab);
    EXPECT_THROW(ReadReaderwareExport(dir.filePath("none.csv")), EFOpenError);
}
