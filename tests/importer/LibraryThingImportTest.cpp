// The LibraryThing import from end to end: the fixture through the headless
// driver with every written row checked (with and without skipping known
// ISBNs), and the form's run over bad input, failures part-way and its layout.
#include "support/SetupFailure.h"
#include "foundation/LumCheckBox.h"
#include "foundation/LumCommonBase.h"
#include "foundation/OpDAO3x.h"
#include "importer/F_LibraryThing.h"
#include "importer/F_Main.h"
#include "platform/ui/ButtonEdit.h"
#include "support/CatalogueFile.h"
#include "support/ImportFormTest.h"
#include "support/ImportTestSupport.h"
#include "support/SqlDatabaseFile.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace {

const QString kFixtures = QStringLiteral(VOLARIX_FIXTURES_DIR "/librarything");
const QByteArray kHeader = "\"TITLE\",\"AUTHOR\",\"AUTHOR (last, first)\",\"DATE\",\"LCCN\",\"DDC\",\"ISBN\"\r\n";

// Every table of the catalogue this import reads or writes.
const char* kAllTables[] = {"Book", "BookCustom", "AuthorBookLink", "KeywordBookLink", "Person", "PersonalRating",
                            "Keyword"};

// A record with the given fields (1-based), every field quoted.
QByteArray Record(std::initializer_list<std::pair<int, QString>> fields)
{
    QStringList row(14);
    for (const auto& [k, v] : fields)
        row[k - 1] = v;
    for (QString& field : row)
        field = '"' + field + '"';
    return row.join(u',').toUtf8() + "\r\n";
}

// A catalogue like the one the catalogue program makes, but whose Dewey
// column holds only ten characters: the engine then refuses a longer number,
// which no other column of a book allows this import to provoke.
void MakeNarrowDeweyCatalogue(const QString& path)
{
    QFile schemaFile(QStringLiteral(VOLARIX_SOURCE_DIR "/resources/catalogue.sql"));
    Require(schemaFile.open(QIODevice::ReadOnly), "cannot read the catalogue's schema");
    QByteArray schema = schemaFile.readAll();
    Require(schema.contains("Dewey TEXT(25)"), "the schema's Dewey column has changed");
    schema.replace("Dewey TEXT(25)", "Dewey TEXT(10)");
    MakeDatabaseFromSql(path, schema);
}

// The driver's line for a run that ended well under the caption.
QString ShownSuccess(const QString& caption)
{
    return caption + " | " + Shown(kSuccess);
}

// The catalogue after the fixture held.csv: one book "Dune", ISBN 0441172717,
// by Frank Herbert (PersonID 1).
void ImportHeldBook(const QString& catalogue)
{
    const DriverResult held = RunDriver({"--catalogue", catalogue, "--source", "librarything", kFixtures + "/held.csv"});
    Require(held.exitCode == 0 && held.boxes == QStringList{ShownSuccess("LibraryThing.com (1)")},
            "the held book did not import: " + held.output.toStdString());
}

const QString kBookColumns =
    "SELECT BookID, ISBN, Title, TitleSort, Subtitle, PublishDate, LCCN, Dewey, PersonalRatingID, Registered, "
    "AuthorSort, Notes_PlainText, Reviews_PlainText FROM Book ORDER BY BookID";
const QString kAuthors = "SELECT l.BookID, l.PersonID, p.Name, p.SortBy, l.RoleID FROM AuthorBookLink l "
                         "LEFT JOIN Person p ON p.PersonID = l.PersonID ORDER BY l.AuthorBookLinkID";
const QString kKeywords = "SELECT l.BookID, l.KeywordID, k.Keyword, k.SortBy FROM KeywordBookLink l "
                          "LEFT JOIN Keyword k ON k.KeywordID = l.KeywordID ORDER BY l.KeywordBookLinkID";

const QStringList kHeldDune = {"1",    "0441172717", "Dune", "Dune", "", "1965", "", "813.54", "-1", "20080808",
                               "Herbert, Frank", "NULL", "NULL"};
const QStringList kHobbit = {"2", "0261102214", "The Hobbit", "Hobbit, The", "or There and Back Again", "1937",
                             "PZ8.T57 Ho 1937", "823.912", "1", "20090307", "Tolkien, J. R. R.",
                             QString::fromUtf8("First edition, signed.\r\n\r\nBought in Oxford \xE2\x80\x94 \xC2\xA3" "5"),
                             "A classic.\r\nRead twice."};
const QStringList kGoodOmens = {"3", "0575048530", "Good Omens", "Good Omens", "", "1990", "", "823.914", "NULL",
                                "NULL", "Pratchett, TerryGaiman, Neil", "Line one\r\nline two\r\nline three", "NULL"};
const QStringList kEnder = {"4", "0812550706", "Ender's Game", "Ender's Game", "", "NULL", "", "", "-1", "NULL",
                            "Card, Orson Scott", "NULL", "NULL"};

// The export as the service writes it, quoting only the fields that hold a
// comma: a record may start without a quote, also right after a record whose
// comments run over several lines.
const QString kUnquotedRecords = kFixtures + "/unquoted-records.csv";

// The error for one of the service's later exports, which this import does not read.
QString LayoutError(const QString& path)
{
    return "An error occurred\r\rThe file \"" + path
        + "\" is not a LibraryThing export in the layout this import reads (the older CSV export, whose 7th column "
          "is the ISBN).";
}

// The service's later exports: CSV, tab-separated and JSON, the JSON on one
// line and pretty-printed (its first line "{", or "{" and the first book's ID).
const QStringList kLaterLayouts = {kFixtures + "/current-layout.csv", kFixtures + "/current-layout.tsv",
                                   kFixtures + "/current-layout.json", kFixtures + "/current-layout-pretty.json",
                                   kFixtures + "/current-layout-pretty-book-first.json"};

// What unquoted-records.csv leaves in an empty catalogue.
void ExpectUnquotedRecordsRows(const QString& catalogue)
{
    EXPECT_EQ(Query(catalogue, kBookColumns),
              (Rows{{"1", "0441172717", "Dune", "Dune", "", "1965", "", "813.54", "1", "20080808", "Herbert, Frank",
                     "NULL", "NULL"},
                    {"2", "0575048530", "Good Omens", "Good Omens",
                     "The Nice and Accurate Prophecies of Agnes Nutter, Witch", "1990", "", "823.914", "2", "20090307",
                     "Pratchett, TerryGaiman, Neil", "Signed by both,\r\nat a reading in\r\nLondon", "NULL"},
                    // "April 2005" holds no year to store.
                    {"3", "0141439580", "Emma", "Emma", "", "NULL", "", "823.7", "-1", "20100102", "Austen, Jane",
                     "NULL", "NULL"},
                    // A bare CR inside a quoted field breaks the line like CR LF.
                    {"4", "0261102214", "The Hobbit", "Hobbit, The", "", "1937", "", "823.912", "3", "20111111",
                     "Tolkien, J. R. R.", "bare CR\r\ninside", "NULL"}}));
    EXPECT_EQ(Query(catalogue, kAuthors),
              (Rows{{"1", "1", "Frank Herbert", "Herbert, Frank", "NULL"},
                    {"2", "2", "Terry Pratchett", "Pratchett, Terry", "NULL"},
                    {"2", "3", "Neil Gaiman", "Gaiman, Neil", "NULL"},
                    {"3", "4", "Jane Austen", "Austen, Jane", "NULL"},
                    {"4", "5", "J. R. R. Tolkien", "Tolkien, J. R. R.", "NULL"}}));
    EXPECT_EQ(Query(catalogue, kKeywords),
              (Rows{{"1", "1", "classics", "classics"}, {"2", "2", "humour", "humour"},
                    {"2", "3", "fantasy", "fantasy"}, {"4", "3", "fantasy", "fantasy"}}));
}

}  // namespace

TEST(LibraryThingImport, RecordsStartingWithoutAQuoteAreBooksOfTheirOwn)
{
    TempCatalogue catalogue;
    const DriverResult run = RunDriver({"--catalogue", catalogue.path(), "--source", "librarything", kUnquotedRecords});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.boxes, QStringList{ShownSuccess("LibraryThing.com (4)")});
    ExpectUnquotedRecordsRows(catalogue.path());
}

// An export of another program fails before anything is written.
TEST(LibraryThingImport, AReaderwareExportThroughTheDriverIsRefused)
{
    TempCatalogue catalogue;
    ImportHeldBook(catalogue.path());
    ExpectDriverRefuses(catalogue.path(), "librarything", QStringLiteral(VOLARIX_FIXTURES_DIR "/readerware/books.csv"),
                        "LibraryThing", "LibraryThing.com", kAllTables);
}

TEST(LibraryThingImport, TheServicesLaterExportsThroughTheDriverAreRefusedForTheirLayout)
{
    TempCatalogue catalogue;
    ImportHeldBook(catalogue.path());
    for (const QString& file : kLaterLayouts)
        ExpectDriverRefusesWith(catalogue.path(), "librarything", file, LayoutError(file), "LibraryThing.com",
                                kAllTables);
}

TEST(LibraryThingImport, FixtureThroughTheDriverSkipsKnownIsbnsAndCountsOnlyTheBooksAdded)
{
    TempCatalogue catalogue;
    ImportHeldBook(catalogue.path());

    const DriverResult run =
        RunDriver({"--catalogue", catalogue.path(), "--source", "librarything", kFixtures + "/books.csv"});
    EXPECT_EQ(run.exitCode, 0);
    // Six records: the Dune the catalogue holds and the second Hobbit (its ISBN
    // came in earlier in the same run) are skipped and not counted.
    EXPECT_EQ(run.boxes, QStringList{ShownSuccess("LibraryThing.com (4)")});

    const QStringList notebook = {"5", "", "Notebook, untitled", "Notebook, untitled", "", "2001", "", "", "1",
                                  "20101201", "NULL", "NULL", "NULL"};
    EXPECT_EQ(Query(catalogue.path(), kBookColumns), (Rows{kHeldDune, kHobbit, kGoodOmens, kEnder, notebook}));
    // Long texts: the Windows-1252 bytes in the long binary column; every book has its time.
    EXPECT_EQ(Bytes(catalogue.path(), "SELECT Notes FROM Book WHERE BookID = 2"),
              QByteArray("First edition, signed.\r\n\r\nBought in Oxford \x97 \xA3" "5"));
    EXPECT_EQ(Bytes(catalogue.path(), "SELECT Reviews FROM Book WHERE BookID = 2"),
              QByteArray("A classic.\r\nRead twice."));
    EXPECT_EQ(Query(catalogue.path(), "SELECT Notes IS NULL, Reviews IS NULL FROM Book WHERE BookID = 5"),
              (Rows{{"1", "1"}}));
    EXPECT_EQ(Query(catalogue.path(), "SELECT COUNT(*) FROM Book WHERE LastModified IS NULL"), (Rows{{"0"}}));

    // No twin rows.
    EXPECT_EQ(Query(catalogue.path(), "SELECT COUNT(*) FROM BookCustom"), (Rows{{"0"}}));

    // Persons: the name turned, the part as exported its sort key; none for the notebook.
    EXPECT_EQ(Query(catalogue.path(), kAuthors),
              (Rows{{"1", "1", "Frank Herbert", "Herbert, Frank", "NULL"},
                    {"2", "2", "J. R. R. Tolkien", "Tolkien, J. R. R.", "NULL"},
                    {"3", "3", "Terry Pratchett", "Pratchett, Terry", "NULL"},
                    {"3", "4", "Neil Gaiman", "Gaiman, Neil", "NULL"},
                    {"4", "5", "Orson Scott Card", "Card, Orson Scott", "NULL"}}));
    EXPECT_EQ(Query(catalogue.path(), "SELECT COUNT(*) FROM Person"), (Rows{{"5"}}));

    // Ratings: "4" shared by two books, "0" and an empty one add nothing.
    EXPECT_EQ(Query(catalogue.path(), "SELECT PersonalRatingID, PersonalRating, SortBy FROM PersonalRating ORDER BY 1"),
              (Rows{{"1", "4", "4"}}));

    // Keywords split at "<br>", shared across books.
    EXPECT_EQ(Query(catalogue.path(), kKeywords),
              (Rows{{"2", "1", "fantasy", "fantasy"}, {"2", "2", "dragons", "dragons"},
                    {"3", "3", "humour", "humour"}, {"3", "1", "fantasy", "fantasy"}}));
}

TEST(LibraryThingImport, FixtureThroughTheDriverWithExcludeClearedAddsEveryRecord)
{
    TempCatalogue catalogue;
    ImportHeldBook(catalogue.path());

    const DriverResult run = RunDriver({"--catalogue", catalogue.path(), "--source", "librarything",
                                        kFixtures + "/books.csv", "--set", "chkExclude=0"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.boxes, QStringList{ShownSuccess("LibraryThing.com (6)")});

    const QStringList deluxe = {"5", "0441172717", "Dune", "Dune", "Deluxe Edition", "2019", "", "813.54", "2",
                                "20200102", "Herbert, Frank", "NULL", "NULL"};
    const QStringList readingCopy = {"6", "0261102214", "The Hobbit (reading copy)", "Hobbit (reading copy), The",
                                     "", "1995", "", "", "3", "20111111", "Tolkien, J. R. R.", "NULL", "NULL"};
    const QStringList notebook = {"7", "", "Notebook, untitled", "Notebook, untitled", "", "2001", "", "", "1",
                                  "20101201", "NULL", "NULL", "NULL"};
    EXPECT_EQ(Query(catalogue.path(), kBookColumns),
              (Rows{kHeldDune, kHobbit, kGoodOmens, kEnder, deluxe, readingCopy, notebook}));
    EXPECT_EQ(Query(catalogue.path(), "SELECT PersonalRatingID, PersonalRating FROM PersonalRating ORDER BY 1"),
              (Rows{{"1", "4"}, {"2", "5"}, {"3", "3"}}));
    // The persons already there are found again.
    EXPECT_EQ(Query(catalogue.path(), "SELECT BookID, PersonID FROM AuthorBookLink WHERE BookID >= 5 "
                                      "ORDER BY AuthorBookLinkID"),
              (Rows{{"5", "1"}, {"6", "2"}}));
    EXPECT_EQ(Query(catalogue.path(), "SELECT COUNT(*) FROM Person"), (Rows{{"5"}}));
    EXPECT_EQ(Query(catalogue.path(), kKeywords),
              (Rows{{"2", "1", "fantasy", "fantasy"}, {"2", "2", "dragons", "dragons"},
                    {"3", "3", "humour", "humour"}, {"3", "1", "fantasy", "fantasy"},
                    {"5", "4", "classics", "classics"}, {"6", "1", "fantasy", "fantasy"}}));
    EXPECT_EQ(Query(catalogue.path(), "SELECT COUNT(*) FROM BookCustom"), (Rows{{"0"}}));
}

// The service doubles a double quote inside a field; the catalogue gets one,
// in every field the import reads, and subjects and authors split where the
// export separates them, whatever quotes they hold.
TEST(LibraryThingImport, DoubledQuotesInAFieldAreStoredAsOne)
{
    TempCatalogue catalogue;
    const DriverResult run =
        RunDriver({"--catalogue", catalogue.path(), "--source", "librarything", kFixtures + "/doubled-quotes.csv"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.boxes, QStringList{ShownSuccess("LibraryThing.com (2)")});
    EXPECT_EQ(Query(catalogue.path(), "SELECT Title, TitleSort, Subtitle, AuthorSort, Notes_PlainText FROM Book "
                                      "ORDER BY BookID"),
              (Rows{{"The Chronicles of Amber", "Chronicles of Amber, The",
                     "\"Nine Princes in Amber\", \"The Guns of Avalon\", \"Sign of the Unicorn\", \"The Hand of "
                     "Oberon\", \"The Courts of Chaos\" (Fantasy Masterworks)",
                     "Zelazny, Roger", "NULL"},
                    {"Satchmo", "Satchmo", "My Life in New Orleans", "Armstrong, Louis \"Satchmo\"",
                     "Signed \"To Jim\"."}}));
    EXPECT_EQ(Query(catalogue.path(), kAuthors),
              (Rows{{"1", "1", "Roger Zelazny", "Zelazny, Roger", "NULL"},
                    {"2", "2", "Louis \"Satchmo\" Armstrong", "Armstrong, Louis \"Satchmo\"", "NULL"}}));
    EXPECT_EQ(Query(catalogue.path(), kKeywords),
              (Rows{{"1", "1", "Amber (Imaginary place) > Fiction", "Amber (Imaginary place) > Fiction"},
                    {"2", "2", "Jazz musicians > Biography", "Jazz musicians > Biography"},
                    {"2", "3", "\"Hot Five\" (Musical group)", "\"Hot Five\" (Musical group)"},
                    {"2", "4", "Phonograph records, 12\" > Catalogs", "Phonograph records, 12\" > Catalogs"}}));
}

// Subjects that differ only past the keyword column's 50 characters are one
// keyword, linked to the book once: the first link stays, the others keep
// their order, and another book still gets its own link.
TEST(LibraryThingImport, ABookIsLinkedOnceToAKeyword)
{
    TempCatalogue catalogue;
    const DriverResult run =
        RunDriver({"--catalogue", catalogue.path(), "--source", "librarything", kFixtures + "/twin-subjects.csv"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.boxes, QStringList{ShownSuccess("LibraryThing.com (2)")});
    const QString twin = "Autobiographical fiction, American > History and c";
    EXPECT_EQ(Query(catalogue.path(), "SELECT l.BookID, l.KeywordID, k.Keyword FROM KeywordBookLink l "
                                      "LEFT JOIN Keyword k ON k.KeywordID = l.KeywordID ORDER BY l.KeywordBookLinkID"),
              (Rows{{"1", "1", "Beat generation > Fiction"},
                    {"1", "2", twin},
                    {"1", "3", "Road fiction"},
                    {"2", "2", twin}}));
}

namespace {

// The form on an open catalogue, as the main form shows it.
class LibraryThingForm : public ImportFormTest<TfrmLibraryThing> {
protected:
    // An empty catalogue again.
    void Renew()
    {
        Close();
        QFile::remove(catalogue.path());
        MakeCatalogueFile(catalogue.path());
        Open();
    }
    // Runs Start on a fresh form with the source and the check box set; the
    // form stays for inspection.
    void Start(const QString& source, bool exclude)
    {
        ShowForm(source);
        form->chkExclude->setChecked(exclude);
        form->btnStart->click();
    }
    void Start(const QString& source) override { Start(source, true); }
    QString Source(const QByteArray& bytes, const QString& name = "source.csv") { return WriteSource(bytes, name); }
    // A book of the catalogue from before the import.
    void AddBook(const QString& title, const QString& isbn)
    {
        auto book = database->OpenRecordset("Book", Variant(1), MissingParam);
        book->AddNew();
        book->SetCollect("Title", title);
        book->SetCollect("ISBN", isbn);
        book->Update();
    }
};

}  // namespace

TEST_F(LibraryThingForm, FilesWithoutARecordEndWithSuccessUnderTheFormsOwnCaption)
{
    // A blank line after the header holds no book either.
    for (const QByteArray& bytes : {QByteArray(), kHeader, kHeader + "\r\n", kHeader + "\r\n\r\n\r\n"}) {
        boxes.clear();
        Start(Source(bytes));
        ASSERT_EQ(boxes.count(), 1u);
        ASSERT_TRUE(ExpectSuccess("LibraryThing.com"));
        EXPECT_EQ(Count("Book"), 0);
    }
}

TEST_F(LibraryThingForm, RecordsStartingWithoutAQuoteThroughTheFormGiveTheDriversRows)
{
    Start(kUnquotedRecords);
    ASSERT_EQ(boxes.count(), 1u);
    ASSERT_TRUE(ExpectSuccess("LibraryThing.com (4)"));
    Close();
    ExpectUnquotedRecordsRows(catalogue.path());
    Open();
}

// Exports of Readerware, a picture, and a text with a NUL character in it.
TEST_F(LibraryThingForm, FilesOfAnotherKindAreRefusedAndWriteNothing)
{
    Start(Source(kHeader + Record({{1, "Earlier"}, {3, "Old, Author"}, {10, "2"}, {14, "old"}})));
    ASSERT_EQ(boxes.last().text, kSuccess);
    const QString readerware = QStringLiteral(VOLARIX_FIXTURES_DIR "/readerware");
    QByteArray nul = kHeader + Record({{1, "Title"}});
    nul.insert(nul.size() - 4, '\0');
    ASSERT_TRUE(ExpectOtherKindsFail({readerware + "/books.csv", readerware + "/books.tab",
                                      Source(Jpeg(40, 30), "cover.jpg"), Source(nul, "nul.csv")},
                                     "LibraryThing", "LibraryThing.com", kAllTables));
}

// The service's later exports are genuine, but not in the layout read here.
TEST_F(LibraryThingForm, TheServicesLaterExportsAreRefusedForTheirLayoutAndWriteNothing)
{
    Start(kFixtures + "/held.csv");
    ASSERT_EQ(boxes.last().text, kSuccess);
    for (const QString& file : kLaterLayouts)
        ASSERT_TRUE(ExpectRefused(file, LayoutError(file), "LibraryThing.com", kAllTables));
}

// The service's header with every field double-quoted reads like the one it
// writes, whose names stand in apostrophes.
TEST_F(LibraryThingForm, AnExportWithEveryFieldDoubleQuotedImportsEveryRecord)
{
    Start(kFixtures + "/all-quoted.csv");
    ASSERT_EQ(boxes.count(), 1u);
    ASSERT_TRUE(ExpectSuccess("LibraryThing.com (2)"));
    EXPECT_EQ(Rows_("SELECT Title, ISBN, PublishDate, Dewey, PersonalRatingID, Registered, AuthorSort FROM Book "
                    "ORDER BY BookID"),
              (Rows{{"Dune", "0441172717", "1965", "813.54", "1", "20080808", "Herbert, Frank"},
                    {"Ender's Game", "0812550706", "1985", "", "2", "20100102", "Card, Orson Scott"}}));
    EXPECT_EQ(Rows_("SELECT Name FROM Person ORDER BY PersonID"), (Rows{{"Frank Herbert"}, {"Orson Scott Card"}}));
    EXPECT_EQ(Rows_("SELECT Keyword FROM Keyword"), (Rows{{"classics"}}));
}

TEST_F(LibraryThingForm, MissingOrUnreadableSourceIsAnErrorAndWritesNothing)
{
    ASSERT_TRUE(ExpectMissingSourcesFail("none.csv", "LibraryThing.com"));
}

// Which records are skipped: only with the box checked, only for an ISBN that
// is not empty, found by the index whatever the letter case, and books added
// earlier in the run count as held.
TEST_F(LibraryThingForm, KnownIsbnsAreSkippedOnlyWhileExcludeIsChecked)
{
    const QByteArray lines = kHeader + Record({{1, "Same ISBN, other case"}, {7, "[043942089x]"}})
        + Record({{1, "No ISBN"}, {7, ""}}) + Record({{1, "New"}, {7, "[0123456789]"}})
        + Record({{1, "New again"}, {7, "0123456789"}}) + Record({{1, "Longer than held"}, {7, "043942089X1"}});
    struct Case {
        bool exclude;
        const char* caption;
        Rows added;
    } cases[] = {
        {true, "LibraryThing.com (3)", {{"No ISBN", ""}, {"New", "0123456789"}, {"Longer than held", "043942089X1"}}},
        {false, "LibraryThing.com (5)",
         {{"Same ISBN, other case", "043942089x"}, {"No ISBN", ""}, {"New", "0123456789"}, {"New again", "0123456789"},
          {"Longer than held", "043942089X1"}}},
    };
    for (const Case& c : cases) {
        Renew();
        AddBook("Held", "043942089X");
        AddBook("Held without ISBN", "");
        boxes.clear();
        Start(Source(lines), c.exclude);
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().text, kSuccess);
        EXPECT_EQ(boxes.last().caption, c.caption);
        EXPECT_EQ(Rows_("SELECT Title, ISBN FROM Book WHERE BookID > 2 ORDER BY BookID"), c.added) << c.exclude;
    }
}

// A failure at book k (a Dewey number the catalogue's narrower column
// refuses) rolls the whole import back: the catalogue, with an earlier import
// in it, is exactly as before, and the caption counts the added books only.
TEST(LibraryThingFailure, AFailureAtBookKLeavesTheCatalogueAsItWas)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("narrow.mdb");
    MakeNarrowDeweyCatalogue(path);
    const QString earlier = dir.filePath("earlier.csv");
    WriteFile(earlier, kHeader + Record({{1, "Earlier"}, {3, "Old, Author"}, {7, "1111111111"}, {10, "2"},
                                         {14, "old"}}));
    ASSERT_EQ(RunDriver({"--catalogue", path, "--source", "librarything", earlier}).exitCode, 0);
    const std::vector<Rows> before = WholeCatalogue(path, kAllTables);

    const QString source = dir.filePath("failing.csv");
    WriteFile(source, kHeader + Record({{1, "First"}, {3, "New, Author"}, {6, "823.9"}, {10, "5"}, {14, "new"}})
                          + Record({{1, "Held"}, {7, "1111111111"}})
                          + Record({{1, "Second"}, {6, "823.914 PRA"}}) + Record({{1, "Never reached"}}));
    const DriverResult run = RunDriver({"--catalogue", path, "--source", "librarything", source});
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.boxes.size(), 1);
    EXPECT_TRUE(run.boxes[0].startsWith("LibraryThing.com (2) | An error occurred\n\n")) << run.boxes[0].toStdString();
    EXPECT_EQ(WholeCatalogue(path, kAllTables), before);
}

TEST_F(LibraryThingForm, StartAgainAfterAFailureRunsTheWholeImportAfresh)
{
    // First the export is not there yet; then it is, and Start runs again.
    const QString source = dir.filePath("later.csv");
    Start(source);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_TRUE(boxes.last().text.startsWith("An error occurred\r\r"));
    WriteFile(source, kHeader + Record({{1, "One"}, {7, "1"}}) + Record({{1, "Two"}, {7, "1"}}));
    form->btnStart->click();
    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_EQ(boxes.last().text, kSuccess);
    EXPECT_EQ(boxes.last().caption, "LibraryThing.com (1)");
    EXPECT_EQ(Rows_("SELECT Title FROM Book"), (Rows{{"One"}}));
}

TEST_F(LibraryThingForm, ARecordWithFewFieldsImportsTheRestAsEmpty)
{
    Start(Source(kHeader + "\"Only a title\"\r\n"));
    ASSERT_EQ(boxes.last().text, kSuccess);
    EXPECT_EQ(Rows_("SELECT Title, ISBN, Subtitle, PersonalRatingID, PublishDate, Registered, AuthorSort, "
                    "Notes IS NULL, Reviews IS NULL FROM Book"),
              (Rows{{"Only a title", "", "", "-1", "NULL", "NULL", "NULL", "1", "1"}}));
    EXPECT_EQ(Count("AuthorBookLink"), 0);
    EXPECT_EQ(Count("KeywordBookLink"), 0);
    EXPECT_EQ(Count("PersonalRating"), 0);
}

TEST_F(LibraryThingForm, LongValuesAreCutToTheirColumns)
{
    const QString huge(1 << 20, u'x');
    const QString longName = QString(200, u'a') + ", " + QString(200, u'b');
    Start(Source(kHeader + Record({{1, huge + ": " + huge}, {3, longName}, {4, huge}, {5, huge}, {6, huge},
                                   {7, "[" + huge + "]"}, {8, huge}, {10, huge}, {11, huge}, {12, huge},
                                   {14, huge}})));
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, kSuccess);
    EXPECT_EQ(Rows_("SELECT Len(Title), Len(TitleSort), Len(Subtitle), Len(ISBN), Len(LCCN), Len(Dewey), "
                    "PublishDate, Registered, Len(AuthorSort), Len(Notes_PlainText), Len(Reviews_PlainText) FROM Book"),
              (Rows{{"150", "152", "150", "15", "15", "15", "NULL", "NULL", "100", QString::number(1 << 20),
                     QString::number(1 << 20)}}));
    EXPECT_EQ(Rows_("SELECT Len(Name), Len(SortBy) FROM Person"), (Rows{{"150", "152"}}));
    EXPECT_EQ(Rows_("SELECT Len(PersonalRating) FROM PersonalRating"), (Rows{{"50"}}));
    EXPECT_EQ(Rows_("SELECT Len(Keyword), Len(SortBy) FROM Keyword"), (Rows{{"50", "50"}}));
}

// Input that is no export of the service: never a hang, and either every
// record in or nothing.
TEST_F(LibraryThingForm, MalformedInputNeverHangsOrLeavesHalfAnImport)
{
    std::mt19937 random(11);
    QByteArray garbage;
    for (int i = 0; i < 200000; ++i)
        garbage.append(char(random() & 0xFF));
    QByteArray unquoted = kHeader;  // every line a record of its own
    for (int i = 0; i < 100000; ++i)
        unquoted += "plain,line;with<br>separators\r\n";
    const QByteArray unbalanced = kHeader + "\"Title,\"\"\"\"\r\n\"Next\",\"\r\n\"Last";
    for (const QByteArray& bytes : {garbage, unquoted, unbalanced}) {
        boxes.clear();
        Start(Source(bytes));
        ASSERT_EQ(boxes.count(), 1u);
        const MessageBoxRequest& closing = boxes.last();
        if (closing.text == kSuccess) {
            EXPECT_GT(Count("Book"), 0);
        } else {
            EXPECT_TRUE(closing.text.startsWith("An error occurred\r\r"));
            EXPECT_EQ(Count("Book"), 0);
        }
        Renew();
    }
}

TEST_F(LibraryThingForm, CancelBeforeStartTouchesNothing)
{
    ExpectCancelBeforeStartTouchesNothing();
}

TEST_F(LibraryThingForm, LayoutTabOrderHelpAndBrowse)
{
    form = std::make_unique<TfrmLibraryThing>(nullptr);
    EXPECT_EQ(form->windowTitle(), "LibraryThing.com");
    EXPECT_EQ(form->size(), QSize(418, 211));
    EXPECT_EQ(form->Label2->text(), "1. Export the data to a CSV file (click Help button for more information).");
    EXPECT_EQ(form->Label4->text(), "2. Click the Open button and select this CSV file.");
    EXPECT_EQ(form->Label5->text(), "3. Click the Start button.");
    EXPECT_EQ(form->lblCSV->text(), "CSV data file");
    EXPECT_EQ(form->txtCSV->objectName(), "txtCSV");
    EXPECT_EQ(form->txtCSV->size(), QSize(402, 21));
    EXPECT_EQ(form->txtCSV->ButtonWidth(), 15);

    // The check box: checked, its size, below the edit and above the buttons.
    EXPECT_EQ(form->chkExclude->objectName(), "chkExclude");
    EXPECT_EQ(form->chkExclude->Caption(), "Exclude ISBN already in db");
    EXPECT_TRUE(form->chkExclude->isChecked());
    EXPECT_EQ(form->chkExclude->size(), QSize(158, 17));
    EXPECT_GE(form->chkExclude->y(), form->txtCSV->geometry().bottom());
    EXPECT_LE(form->chkExclude->geometry().bottom(), form->btnStart->y());
    EXPECT_LE(form->btnStart->geometry().bottom(), 211);

    // Tab order: the edit, the check box, Start, Cancel, Help.
    std::vector<QWidget*> order;
    QWidget* w = form->txtCSV;
    do {
        if (w == form->txtCSV || w == form->chkExclude || w == form->btnStart || w == form->btnCancel
            || w == form->btnHelp)
            order.push_back(w);
        w = w->nextInFocusChain();
    } while (w != form->txtCSV);
    EXPECT_EQ(order, (std::vector<QWidget*>{form->txtCSV, form->chkExclude, form->btnStart, form->btnCancel,
                                            form->btnHelp}));

    ASSERT_TRUE(ExpectHelpAt(1400));
    ASSERT_TRUE(ExpectBrowseFromDocuments("exports/books.csv", "csv", "CSV File|*.csv", "CSV Data File"));
}
