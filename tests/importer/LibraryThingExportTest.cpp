/*
 * Tests the reader of LibraryThing's older CSV export and the helpers that turn its fields into
 * catalogue values. Reading a file yields its lines with every record folded onto one line, "<br>"
 * standing where a quoted field ran across a line break. The header decides whether the file is an
 * export at all, and whether it is one of the service's later layouts, which are refused with
 * their own error. Each record then splits into 1-based fields, and each helper maps one field
 * (ISBN, title, date, notes, authors, subjects) to what the catalogue stores.
 */
#include "importer/LibraryThingExport.h"

#include "importer/TextExport.h"
#include "platform/rtl/TextFile.h"
#include "support/ImportTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The header of the older export, byte for byte as the service writes it,
// and the same with every field double-quoted.
const QByteArray kServiceHeader =
    "'TITLE',\"'AUTHOR (first, last)'\",\"'AUTHOR (last, first)'\",'DATE','LCC','DDC','ISBNs','PUBLICATION INFO',"
    "'COMMENT','RATINGS','REVIEWS','ENTRY DATE','COPIES','SUBJECTS','COLLECTIONS','TAGS'\r\n";
// Both headers end in CR LF, so a record appended to either becomes the file's second line.
const QByteArray kServiceHeaderQuoted =
    "\"'TITLE'\",\"'AUTHOR (first, last)'\",\"'AUTHOR (last, first)'\",\"'DATE'\",\"'LCC'\",\"'DDC'\",\"'ISBNs'\","
    "\"'PUBLICATION INFO'\",\"'COMMENT'\",\"'RATINGS'\",\"'REVIEWS'\",\"'ENTRY DATE'\",\"'COPIES'\",\"'SUBJECTS'\","
    "\"'COLLECTIONS'\",\"'TAGS'\"\r\n";

}  // namespace

TEST(LibraryThingExport, ContinuationLinesJoinTheRecordBeforeThem)
{
    // name only labels a failing case; want is the whole list JoinContinuationLines must return
    // for lines.
    struct Case {
        const char* name;
        QStringList lines;
        QStringList want;
    } cases[] = {
        {"a notes field over three lines",
         {"\"TITLE\",\"NOTES\"", "\"Dune\",\"one", "two", "three\"", "\"Emma\",\"\""},
         {"\"TITLE\",\"NOTES\"", "\"Dune\",\"one<br>two<br>three\"", "\"Emma\",\"\""}},
        {"an empty line continues the record",
         {"H", "\"a\",\"x", "", "y\"", "\"b\""},
         {"H", "\"a\",\"x<br><br>y\"", "\"b\""}},
        {"the second line is never joined to the header",
         {"H\"", "\"a", "b\""},
         {"H\"", "\"a<br>b\""}},
        {"fewer than three lines stay as they are",
         {"H", "unquoted"},
         {"H", "unquoted"}},
        {"records without quotes each stand alone",
         {"H", "no quote", "neither", "Dune,Frank Herbert,\"Herbert, Frank\""},
         {"H", "no quote", "neither", "Dune,Frank Herbert,\"Herbert, Frank\""}},
        {"an unquoted record after a record of several lines",
         {"H", "\"a\",\"x", "y\",1", "Emma,2"},
         {"H", "\"a\",\"x<br>y\",1", "Emma,2"}},
        {"a line inside an open field is part of it, even when it starts with a quote",
         {"H", "\"a\",\"x", "\"quoted line\"", "z\"", "b"},
         {"H", "\"a\",\"x<br>\"quoted line\"<br>z\"", "b"}},
        {"doubled quotes inside a field leave it open or closed",
         {"H", "a,\"say \"\"hi\"\"", "there\"", "b,\"\"\"\"", "c"},
         {"H", "a,\"say \"\"hi\"\"<br>there\"", "b,\"\"\"\"", "c"}},
        {"trailing blank line", {"H", "\"a\"", ""}, {"H", "\"a\"", ""}},
    };
    // A record stays open while a quoted field in it is unclosed, so lines that begin or hold
    // quotes are still joined into it; doubled quotes do not close it.
    for (const Case& c : cases)
        EXPECT_EQ(JoinContinuationLines(c.lines), c.want) << c.name;
    // No lines in gives no lines out.
    EXPECT_EQ(JoinContinuationLines({}), QStringList());
}

TEST(LibraryThingExport, ARecordOfBlankLinesOnlyIsBlank)
{
    // Only empty text or nothing but "<br>" counts as blank; a space or an empty quoted field is
    // content.
    EXPECT_TRUE(IsBlankRecord(""));
    EXPECT_TRUE(IsBlankRecord("<br><br>"));
    EXPECT_FALSE(IsBlankRecord("<br>\"a\""));
    EXPECT_FALSE(IsBlankRecord(" "));
    EXPECT_FALSE(IsBlankRecord("\"\""));
}

TEST(LibraryThingExport, ALongRecordOfManyLinesJoinsInOnePass)
{
    QStringList lines{"H", "\"start"};
    // 200000 lines follow one unclosed quote, so all of them fold into the record after the
    // header.
    for (int i = 0; i < 200000; ++i)
        lines.append(QString(50, u'x'));
    const QStringList joined = JoinContinuationLines(lines);
    ASSERT_EQ(joined.size(), 2);
    // "\"start" is 6 characters and each joined line adds "<br>" (4) plus its 50 x's: 6 + 200000 ×
    // 54 = 10800006.
    EXPECT_EQ(joined[1].size(), 6 + 200000 * (4 + 50));
}

TEST(LibraryThingExport, ReadingTheFileJoinsItsRecordsAndAMissingFileRaises)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("export.csv");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The CR LF inside the quoted field is joined with "<br>", while a bare LF and the final CR LF
    // each end a record without leaving an empty entry.
    file.write("TITLE,A,B,C,D,E,ISBN\r\n\"Caf\xE9\",\"a\r\nb\"\n\"Two\"\r\n");
    file.close();
    // The lone byte 0xE9 must come back as é, so the file is not decoded as UTF-8.
    EXPECT_EQ(ReadLibraryThingExport(path),
              (QStringList{"TITLE,A,B,C,D,E,ISBN", QString::fromUtf8("\"Caf\xC3\xA9\",\"a<br>b\""), "\"Two\""}));
    // A path that cannot be opened raises EFOpenError, not an empty list.
    EXPECT_THROW(ReadLibraryThingExport(dir.filePath("missing.csv")), EFOpenError);
}

// A file holding text is one only when its header names the ISBN in the
// seventh column; an empty file, or one of blank lines, holds no record at all.
TEST(LibraryThingExport, AFileWhoseHeaderDoesNotNameTheIsbnSeventhIsNoExport)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("export.csv");
    // Accepted: the service's apostrophe names, quoted names, and a seventh name " isbns " in
    // another case and with blanks. Refused: ISBN in another column, tab separators, or a blank
    // line before the header.
    const std::pair<QByteArray, bool> cases[] = {
        // The header as the service writes it, and the same with every field double-quoted.
        {kServiceHeader + "Dune\r\n", true},
        {kServiceHeaderQuoted + "\"Dune\"\r\n", true},
        {"TITLE,\"AUTHOR (first, last)\",\"AUTHOR (last, first)\",DATE,LCCN,DDC,ISBN,COMMENTS\r\nDune\r\n", true},
        {"\"TITLE\",\"AUTHOR\",\"AUTHOR (last, first)\",\"DATE\",\"LCCN\",\"DDC\",\" isbns \"", true},
        {"", true},
        {"\r\n\r\n", true},
        {"Title,Author,ISBN,Publisher\r\nDune,\"Herbert, Frank\",0441172717\r\n", false},
        {"Title\tAuthor\tISBN\tA\tB\tC\tISBN\r\n", false},
        {"TITLE,A,B,C,D,E,F,ISBN\r\n", false},
        {"\r\nTITLE,A,B,C,D,E,ISBN\r\n", false},
    };
    for (const auto& [bytes, isExport] : cases) {
        // Each case overwrites the same path, so every read sees only that case's bytes.
        WriteFile(path, bytes);
        if (isExport)
            EXPECT_NO_THROW(ReadLibraryThingExport(path)) << bytes.toStdString();
        else
            EXPECT_THROW(ReadLibraryThingExport(path), ENotAnExport) << bytes.toStdString();
    }
}

// The service's later exports are genuine but not read: refused with the
// layout this import reads; nothing of another program is called one of them.
TEST(LibraryThingExport, TheServicesLaterExportsAreRefusedForTheirLayout)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The fixtures sit in the source tree and are read where they lie; only the inline cases are
    // written to the temporary path.
    const QString fixtures = QStringLiteral(VOLARIX_FIXTURES_DIR "/librarything/");
    const QString path = dir.filePath("export.csv");
    struct Case {
        const char* name;
        QString file;
        QByteArray bytes;  // written to path when file is empty
    } later[] = {
        {"CSV", fixtures + "current-layout.csv", {}},
        {"tab-separated", fixtures + "current-layout.tsv", {}},
        {"JSON", fixtures + "current-layout.json", {}},
        {"JSON pretty-printed", fixtures + "current-layout-pretty.json", {}},
        {"JSON pretty-printed from the first book's ID", fixtures + "current-layout-pretty-book-first.json", {}},
        {"CSV with quoted names", {}, "\"Book ID\",\"Title\",\"Sort Character\"\r\n"},
        {"tab-separated, names in other case", {}, "BOOK ID\ttitle\r\n"},
    };
    for (const Case& c : later) {
        const QString file = c.file.isEmpty() ? path : c.file;
        if (c.file.isEmpty())
            WriteFile(path, c.bytes);
        // A read that returns is a failure; any exception other than EUnreadLayout leaves the test
        // body and gtest records it as a failure.
        try {
            ReadLibraryThingExport(file);
            ADD_FAILURE() << c.name << " was read";
        } catch (const EUnreadLayout& error) {
            // The message quotes the path exactly as it was passed to ReadLibraryThingExport.
            EXPECT_EQ(QString::fromUtf8(error.what()),
                      "The file \"" + file + "\" is not a LibraryThing export in the layout this import reads (the "
                      "older CSV export, whose 7th column is the ISBN).") << c.name;
        }
    }
    // These name a Book ID or look like JSON yet match none of the later layouts, so they raise
    // ENotAnExport rather than EUnreadLayout.
    const QByteArray others[] = {
        "Book ID,Author,Title\r\n",
        "Title,Book ID\r\n",
        "{\"title\": \"Dune\"}\r\n",
        "{\n    \"1\": {\n        \"title\": \"Dune\"\n    }\n}\n",
        "[{\"books_id\": 1}]\r\n",
    };
    for (const QByteArray& bytes : others) {
        WriteFile(path, bytes);
        EXPECT_THROW(ReadLibraryThingExport(path), ENotAnExport) << bytes.toStdString();
    }
}

TEST(LibraryThingExport, FieldsHonourQuotesAndMissingFieldsAreEmpty)
{
    // The comma inside the quoted first field does not split it, and the two adjacent commas leave
    // field 2 empty.
    const TLibraryThingLine record("\"Good Omens, The\",,\"Pratchett, Terry;Gaiman, Neil\",1990");
    EXPECT_EQ(record.Field(1), "Good Omens, The");
    EXPECT_EQ(record.Field(2), "");
    EXPECT_EQ(record.Field(3), "Pratchett, Terry;Gaiman, Neil");
    EXPECT_EQ(record.Field(4), "1990");
    EXPECT_EQ(record.Field(5), "");
    EXPECT_EQ(record.Field(14), "");
    // Fields count from 1; index 0, like any index past the last field, gives empty text.
    EXPECT_EQ(record.Field(0), "");
}

// The service doubles a double quote inside a quoted field (and quotes every
// field that holds one).
TEST(LibraryThingExport, ADoubledQuoteInAFieldIsOneQuote)
{
    // A doubled quote inside a quoted field is one quote. For "\"\"\"\"" the outer quotes open and
    // close the field and the middle pair gives a single quote.
    const std::pair<QString, QString> cases[] = {
        {"\"Amber: \"\"Nine Princes\"\", \"\"The Guns\"\" (Masterworks)\",x",
         "Amber: \"Nine Princes\", \"The Guns\" (Masterworks)"},
        {"\"\"\"Quoted\"\" first\",x", "\"Quoted\" first"},
        {"\"last \"\"quoted\"\"\"\"\",x", "last \"quoted\"\""},
        {"\"\"\"\",x", "\""},
        {"\"\",x", ""},
        {"\"12\"\", with a comma\",x", "12\", with a comma"},
    };
    // Field 2 must still be "x", which shows that field 1 ended at the right comma in spite of its
    // quotes.
    for (const auto& [line, want] : cases) {
        const TLibraryThingLine record(line);
        EXPECT_EQ(record.Field(1), want) << line.toStdString();
        EXPECT_EQ(record.Field(2), "x") << line.toStdString();
    }
}

TEST(LibraryThingExport, Isbn)
{
    // One leading "[" and one trailing "]" go, each without the other; inner brackets stay. The
    // bracketed list expects the first 15 characters of what remains: "9780261102217, ".
    const std::pair<QString, QString> cases[] = {
        {"[0123456789]", "0123456789"},
        {"0123456789", "0123456789"},
        {"[9780261102217", "9780261102217"},
        {"9780261102217]", "9780261102217"},
        {"[[0123456789]]", "[0123456789]"},
        {"[9780261102217, 0261102214]", "9780261102217, "},
        {"", ""},
        {"[]", ""},
    };
    for (const auto& [field, want] : cases)
        EXPECT_EQ(LibraryThingIsbn(field), want) << field.toStdString();
}

TEST(LibraryThingExport, TitleAndSubtitle)
{
    // The title splits at its first colon and both parts are trimmed; with no colon the text stays
    // as it is, blanks included. Only the entity "&#039;" becomes an apostrophe, while "&#39;" is
    // left alone.
    struct Case {
        QString field, title, subtitle;
    } cases[] = {
        {"Dune: Deluxe Edition", "Dune", "Deluxe Edition"},
        {"The Hobbit", "The Hobbit", ""},
        {"Ender&#039;s Game", "Ender's Game", ""},
        {"  Spaced  ", "  Spaced  ", ""},
        {"  A : B : C ", "A", "B : C"},
        {":Only subtitle", "", "Only subtitle"},
        {"Ender&#039;s Shadow: Ender&#039;s", "Ender's Shadow", "Ender's"},
        {"&#39; not this one", "&#39; not this one", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const TLibraryThingTitle t = LibraryThingTitle(c.field);
        EXPECT_EQ(t.Title, c.title) << c.field.toStdString();
        EXPECT_EQ(t.Subtitle, c.subtitle) << c.field.toStdString();
    }
}

TEST(LibraryThingExport, DateOfRegistration)
{
    // Year, year-month or full dates with "-" or "/" and zero-padded parts give their digits
    // without separators; a trailing time is dropped. Unpadded parts, text or empty input give no
    // value.
    const std::pair<QString, std::optional<QString>> registered[] = {
        {"2009-03-07", "20090307"},
        {"2009/03/07", "20090307"},
        {"2009-03-07 10:15:00", "20090307"},
        {"2009-03", "200903"},
        {"2009", "2009"},
        {"n/a", std::nullopt},
        {"2009-3-7", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [field, want] : registered)
        EXPECT_EQ(LibraryThingRegistered(field), want) << field.toStdString();
}

TEST(LibraryThingExport, NotesAndReview)
{
    // Non-empty comments and further notes are joined by a blank line (CR LF CR LF). Only the
    // lower-case "<br>" becomes CR LF, so "<BR>" stays.
    struct Case {
        QString comments, more, want;
    } cases[] = {
        {"Signed.", "Bought in Oxford.", "Signed.\r\n\r\nBought in Oxford."},
        {"Signed.", "", "Signed."},
        {"", "Bought in Oxford.", "Bought in Oxford."},
        {"", "", ""},
        {"one<br>two<br>three", "", "one\r\ntwo\r\nthree"},
        {"a<BR>b", "c<br>d", "a<BR>b\r\n\r\nc\r\nd"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LibraryThingNotes(c.comments, c.more), c.want) << c.comments.toStdString();
    // A review converts "<br>" the same way, and a run of two gives an empty line.
    EXPECT_EQ(LibraryThingReview("Good.<br><br>Very."), "Good.\r\n\r\nVery.");
    EXPECT_EQ(LibraryThingReview(""), "");
}

TEST(LibraryThingExport, Authors)
{
    struct Person {
        QString name, sortKey;
    };
    struct Case {
        const char* name;
        QString field;
        std::vector<Person> persons;
        QString authorSort;
    };
    // Parts split at ";" and empty parts are dropped. A name is the text after the comma, a space,
    // then the text before it, each trimmed. The sort key is the part as exported, its entities
    // decoded. AuthorSort concatenates the sort keys with no separator: "Tolkien ,  J. R. R. " + "
    // O'Brian, Patrick".
    const Case cases[] = {
        {"two persons", "Pratchett, Terry;Gaiman, Neil",
         {{"Terry Pratchett", "Pratchett, Terry"}, {"Neil Gaiman", "Gaiman, Neil"}},
         "Pratchett, TerryGaiman, Neil"},
        // parts keep their blanks as sort keys; the name is trimmed around the comma
        {"blanks around the parts", "Tolkien ,  J. R. R. ; O&#039;Brian, Patrick",
         {{"J. R. R. Tolkien", "Tolkien ,  J. R. R. "}, {"Patrick O'Brian", " O'Brian, Patrick"}},
         "Tolkien ,  J. R. R.  O'Brian, Patrick"},
        // a part without a comma is the name as it stands; empty parts add nobody
        {"parts without a comma, and empty ones", "Plato;;Homer;", {{"Plato", "Plato"}, {"Homer", "Homer"}},
         "PlatoHomer"},
        // double quotes belong to the names: no part loses one, none joins parts
        {"double quotes", "Armstrong, Louis \"Satchmo\";\"Doc\" Cheatham;O\"Neil, A.",
         {{"Louis \"Satchmo\" Armstrong", "Armstrong, Louis \"Satchmo\""},
          {"\"Doc\" Cheatham", "\"Doc\" Cheatham"},
          {"A. O\"Neil", "O\"Neil, A."}},
         "Armstrong, Louis \"Satchmo\"\"Doc\" CheathamO\"Neil, A."},
        {"nobody", "", {}, ""},
    };
    for (const Case& c : cases) {
        // The trace names the failing case in every message raised below it.
        SCOPED_TRACE(c.name);
        const TLibraryThingAuthors authors = LibraryThingAuthors(c.field);
        // On a count mismatch ASSERT leaves the whole test, so the indexing below never runs past
        // Persons.
        ASSERT_EQ(authors.Persons.size(), qsizetype(c.persons.size()));
        for (std::size_t i = 0; i < c.persons.size(); ++i) {
            EXPECT_EQ(authors.Persons[qsizetype(i)].Name, c.persons[i].name);
            EXPECT_EQ(authors.Persons[qsizetype(i)].SortKey, c.persons[i].sortKey);
        }
        EXPECT_EQ(authors.AuthorSort, c.authorSort);
    }
}

TEST(LibraryThingExport, Keywords)
{
    // Subjects split only at "<br>"; empty pieces from leading, doubled or trailing separators are
    // dropped.
    EXPECT_EQ(LibraryThingKeywords("fantasy<br>dragons"), (QStringList{"fantasy", "dragons"}));
    EXPECT_EQ(LibraryThingKeywords("<br>fantasy<br><br>dragons<br>"), (QStringList{"fantasy", "dragons"}));
    // A comma does not split subjects.
    EXPECT_EQ(LibraryThingKeywords("to read, fantasy"), (QStringList{"to read, fantasy"}));
    EXPECT_EQ(LibraryThingKeywords(""), QStringList());
    // Double quotes belong to the subjects, an odd one too.
    EXPECT_EQ(LibraryThingKeywords("\"Hot Five\" (Musical group)<br>Records, 12\"<br>Jazz"),
              (QStringList{"\"Hot Five\" (Musical group)", "Records, 12\"", "Jazz"}));
}
