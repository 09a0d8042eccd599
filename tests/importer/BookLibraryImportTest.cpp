// The Book Library import from end to end: the fixture database through the
// headless driver with every written table checked, the form's rules over
// small sources made in the tests, and the form's run over bad sources,
// failures part-way and a second Start.
//
// Sources are SQLite files with the table Book declared in Jet types
// (tests/fixtures/booklibrary/schema.sql), which the engine opens as it opens
// an Access file; one test goes through the Access road itself.
#include "foundation/LumCheckBox.h"
#include "foundation/LumCommonBase.h"
#include "foundation/OpDAO3x.h"
#include "importer/F_BookLibrary1_3.h"
#include "importer/F_Main.h"
#include "platform/graphics/Jpeg.h"
#include "platform/registry/RegistryStore.h"
#include "platform/ui/ButtonEdit.h"
#include "support/CatalogueFile.h"
#include "support/ImportFormTest.h"
#include "support/ImportTestSupport.h"
#include "support/MessageBoxRecorder.h"
#include "support/SqlDatabaseFile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace {

const QString kError = "An error occurred\r\r";
// Folder of the fixture's schema.sql and library.sql, made at compile time by joining the fixtures
// folder macro's string literal with the subfolder; every source in these tests starts from that
// schema.
const QString kFixtures = QStringLiteral(VOLARIX_FIXTURES_DIR "/booklibrary");

// Every table the import writes, for comparing a whole catalogue.
const char* kAllTables[] = {
    "Book", "BookCustom", "AuthorBookLink", "BookImage", "KeywordBookLink", "CreditBookLink", "WebLinks",
    "ReadHistory", "GenreLink", "Person", "AuthorRole", "CreditRole", "Genre", "Category", "SubCategory", "Keyword",
    "Publisher", "BookType", "Edition", "Printing", "PrintedBy", "Country", "Language", "Binding", "Location",
    "Owner", "Status", "AcquiredFrom", "PersonalRating", "BookCustom05", "BookCustom06", "BookCustom07",
    "BookCustom08"};

// The fixture's cover files in <folder>/Covers: a JPEG whose name is in
// capitals, a PNG, a ".jpg" that is no picture and an empty bitmap (the
// fourth cover the fixture names does not exist).
void WriteCovers(const QString& folder)
{
    // A 300 by 600 JPEG, so its stored thumbnail can be checked for size: the first test expects
    // 75 by 150, a quarter in each direction.
    WriteFile(folder + "/Covers/HOBBIT.JPG", Jpeg(300, 600, Qt::darkBlue));
    // A PNG is not stored in the catalogue: the first test expects it as a reference row with no
    // image bytes and no thumbnail.
    WriteFile(folder + "/Covers/rose.png", Png(20, 30, Qt::yellow));
    // "not a picture" is 13 characters, which is the "<13 bytes>" the first test expects in book
    // 4's Image column: the bytes are kept although they cannot be decoded.
    WriteFile(folder + "/Covers/broken.jpg", "not a picture");
    // A zero-length file still gives a picture row, with "<0 bytes>" as its Image.
    WriteFile(folder + "/Covers/empty.bmp", "");
}

// A Book Library database at path: the fixture's schema and the given rows.
void MakeSource(const QString& path, const QByteArray& rows)
{
    // The newline keeps the first INSERT apart from the schema's last statement, however the
    // schema file ends.
    MakeDatabaseFromSql(path, ReadFile(kFixtures + "/schema.sql") + "\n" + rows);
}

// An INSERT of one row of Book with the given columns (SQL literals).
QByteArray Row(std::initializer_list<std::pair<const char*, QString>> columns)
{
    // Names and values are gathered in one pass, so the nth name always pairs with the nth value
    // in the statement.
    QStringList names, values;
    for (const auto& [name, value] : columns) {
        names << name;
        values << value;
    }
    // A Book row with no columns named needs DEFAULT VALUES, because SQLite rejects an empty
    // column list.
    if (names.isEmpty())
        return "INSERT INTO Book DEFAULT VALUES;\n";
    // For example, Row({{"Title", "'A'"}, {"Pages", "'12'"}}) gives "INSERT INTO Book (Title,
    // Pages) VALUES ('A', '12');". Values go in verbatim, so callers pass SQL literals and wrap
    // free text with Quoted.
    return QStringLiteral("INSERT INTO Book (%1) VALUES (%2);\n").arg(names.join(", "), values.join(", ")).toUtf8();
}

QString Quoted(const QString& text)
{
    // The copy is needed because replace changes its string and text is const. Each single quote
    // is doubled, so O'Neil becomes 'O''Neil'.
    return '\'' + QString(text).replace("'", "''") + '\'';
}

// The value a lookup column of each book refers to (NULL for -1 or unwritten).
Rows Looked(const QString& catalogue, const QString& table, const QString& keyColumn, const QString& idColumn,
            const QString& bookTable = "Book")
{
    // The arguments fill %1 with the lookup table, %2 with its text column, %3 with the referring
    // column and %4 with the referring table; the lookup key is always the table name plus "ID".
    // The LEFT JOIN keeps one row per book in BookID order, so a -1 or NULL id matches nothing and
    // yields NULL.
    return Query(catalogue, QStringLiteral("SELECT t.%2 FROM %4 b LEFT JOIN %1 t ON t.%1ID = b.%3 ORDER BY b.BookID")
                                .arg(table, keyColumn, idColumn, bookTable));
}

// The fixture made into a source in a fresh folder, with its covers.
class FixtureSource {
public:
    // Builds the full fixture database and its Covers folder in a new temporary folder, so each
    // test gets its own unchanged copy.
    FixtureSource()
    {
        // Throws when the temporary folder cannot be made, because every later path would point
        // nowhere.
        if (!dir.isValid())
            throw std::runtime_error("cannot make a temporary folder");
        // The fixture's rows follow the schema directly; together they hold the five books the
        // driver tests count.
        MakeDatabaseFromSql(path(), ReadFile(kFixtures + "/schema.sql") + ReadFile(kFixtures + "/library.sql"));
        // The covers go into the same folder as the database, under Covers, where the import looks
        // for them.
        WriteCovers(dir.path());
    }
    // The name is fixed, so the path is the same on each call and stays valid while dir lives.
    QString path() const { return dir.filePath("library.bkd"); }
    // QTemporaryDir removes the folder and everything in it when the FixtureSource is destroyed.
    QTemporaryDir dir;
};

}  // namespace

TEST(BookLibraryImport, FixtureThroughTheDriverWithCategoriesAsGenres)
{
    TempCatalogue catalogue;
    FixtureSource source;
    const QString c = catalogue.path();

    // chkUseGenre is not set here, so it keeps its default, which LayoutHelpAndBrowse shows to be
    // checked; categories therefore become genres.
    const DriverResult run = RunDriver({"--catalogue", c, "--source", "booklibrary", source.path()});
    // A zero exit code together with a single message box: the caption's "(5)" is the number of
    // books read from the source.
    EXPECT_EQ(run.exitCode, 0);
    // No picture problem is shown: only the closing message.
    EXPECT_EQ(run.boxes, QStringList{"Book Library v1 (5) | " + Shown(kSuccess)});

    // Book 4 is left out here because its long texts are checked by length below. Blank source
    // values come out as empty text in text columns, as NULL in date and number columns, and as 0
    // in Pages.
    EXPECT_EQ(Query(c, "SELECT BookID, Title, TitleSort, Subtitle, ISBN, LCCN, Pages, CopyrightDate, PublishDate, "
                       "OriginalTitle, OriginalCopyright, ReferenceNo, DateAcquired, Price, Value, AuthorSort, "
                       "LastRead, ReadCount FROM Book WHERE BookID <> 4 ORDER BY BookID"),
              (Rows{{"1", "The Hobbit", "Hobbit", "There and Back Again", "0261102214", "38005005", "310", "1937",
                     "1937", "", "NULL", "BL-001", "20090307", "12.5", "250", "Tolkien, J. R. R.", "20100101", "1"},
                    {"2", "Der Name der Rose", "Name der Rose", "", "3446127429", "", "0", "NULL", "1982",
                     "Il nome della rosa", "1980", "", "NULL", "NULL", "NULL", "Eco, Umberto", "NULL", "NULL"},
                    {"3", "Blank values", "", "", "", "", "0", "NULL", "NULL", "", "NULL", "", "NULL", "NULL", "NULL",
                     "NULL", "NULL", "NULL"},
                    {"5", "Two authors", "", "", "", "", "0", "NULL", "NULL", "", "NULL", "", "NULL", "NULL", "NULL",
                     "NULL", "NULL", "NULL"}}));
    // Title is cut to 150, TitleSort to 152, Subtitle kept up to 255.
    EXPECT_EQ(Query(c, "SELECT Title, Len(TitleSort), Len(Subtitle) FROM Book WHERE BookID = 4"),
              (Rows{{"Long " + QString(145, u't'), "152", "255"}}));
    // Every imported book gets a LastModified value, including those whose source row is mostly
    // blank.
    EXPECT_EQ(Query(c, "SELECT COUNT(*) FROM Book WHERE LastModified IS NULL"), (Rows{{"0"}}));

    // The long texts: Windows-1252 bytes and the plain twin; nothing for an empty one.
    EXPECT_EQ(Query(c, "SELECT Synopsis_PlainText, Reviews_PlainText, Notes_PlainText, Synopsis IS NULL, "
                       "Reviews IS NULL, Notes IS NULL FROM Book ORDER BY BookID"),
              (Rows{{"A hobbit's journey.", "Charming.", "Signed by the illustrator.", "0", "0", "0"},
                    {"NULL", "NULL", "NULL", "1", "1", "1"},
                    {"NULL", "NULL", "NULL", "1", "1", "1"},
                    {"NULL", "NULL", "NULL", "1", "1", "1"},
                    {"NULL", "NULL", "NULL", "1", "1", "1"}}));
    // Bytes reads the raw stored value; for plain ASCII text the Windows-1252 bytes are the same
    // as the text itself.
    EXPECT_EQ(Bytes(c, "SELECT Synopsis FROM Book WHERE BookID = 1"), QByteArray("A hobbit's journey."));

    // Lookups, found whatever the letter case; an empty text writes -1.
    struct LookupColumn {
        // Names both the lookup table and its text column, which share a name in every case
        // listed.
        const char* Table;
        // The Book column holding the lookup id.
        const char* IdColumn;
        QStringList Values;  // books 1 and 2
    };
    // One lookup table can serve several Book columns. Publisher, Country and Language are each
    // used for a current and an original column, so values from both share one set of rows.
    const LookupColumn lookups[] = {
        {"BookType", "TypeID", {"Novel", "Novel"}},
        {"Publisher", "PublisherID", {"Allen & Unwin", "Allen & Unwin"}},
        {"Edition", "EditionID", {"First", "NULL"}},
        {"Printing", "PrintingID", {"Third", "NULL"}},
        {"PrintedBy", "PrintedByID", {"Billing & Sons", "NULL"}},
        {"Country", "CountryID", {"United Kingdom", "NULL"}},
        {"Language", "LanguageID", {"English", "German"}},
        {"Binding", "BindingID", {"Hardcover", "NULL"}},
        {"Publisher", "OriginalPublisherID", {"NULL", "Bompiani"}},
        {"Country", "OriginalCountryID", {"NULL", "Italy"}},
        {"Language", "OriginalLanguageID", {"NULL", "Italian"}},
        {"Location", "LocationID", {"Shelf A", "NULL"}},
        {"Owner", "OwnerID", {"Ann", "NULL"}},
        {"Status", "StatusID", {"Owned", "NULL"}},
        {"AcquiredFrom", "AcquiredFromID", {"Oxfam", "NULL"}},
        {"PersonalRating", "PersonalRatingID", {"5", "good"}},
    };
    // Book 3 holds blank text in every lookup column, so each id it gets must be -1 and never a
    // row for an empty value.
    for (const LookupColumn& l : lookups) {
        // Only books 1 and 2 are compared, because the fixture sets lookups on those two alone.
        const Rows values = Looked(c, l.Table, l.Table, l.IdColumn);
        EXPECT_EQ((Rows{values.at(0), values.at(1)}), (Rows{{l.Values[0]}, {l.Values[1]}})) << l.IdColumn;
        EXPECT_EQ(Query(c, QStringLiteral("SELECT %1 FROM Book WHERE BookID = 3").arg(l.IdColumn)), (Rows{{"-1"}}))
            << l.IdColumn;
    }
    // Allen & Unwin is used by both books but appears once: a value already written is looked up
    // again and not added a second time. SortBy is copied from the name.
    EXPECT_EQ(Query(c, "SELECT Publisher, SortBy FROM Publisher ORDER BY PublisherID"),
              (Rows{{"Allen & Unwin", "Allen & Unwin"}, {"Bompiani", "Bompiani"}}));
    // English, German and Italian are the three distinct languages in the table above, shared by
    // the current and original columns.
    EXPECT_EQ(Query(c, "SELECT COUNT(*) FROM Language"), (Rows{{"3"}}));

    // Categories became genres: category first and primary, subcategory after it.
    EXPECT_EQ(Query(c, "SELECT l.BookID, l.GenreID, g.Genre FROM GenreLink l LEFT JOIN Genre g "
                       "ON g.GenreID = l.GenreID ORDER BY l.GenreLinkID"),
              (Rows{{"1", "1", "Fantasy"}, {"1", "2", "Classics"}, {"2", "3", "Mystery"}, {"3", "-1", "NULL"}}));
    // PrimaryGenreID comes only from the category: 1 for Fantasy on book 1, NULL on book 2, and -1
    // on book 3, whose category is blank. CategoryID and SubCategoryID stay NULL in this mode.
    EXPECT_EQ(Query(c, "SELECT PrimaryGenreID, CategoryID, SubCategoryID FROM Book ORDER BY BookID"),
              (Rows{{"1", "NULL", "NULL"}, {"NULL", "NULL", "NULL"}, {"-1", "NULL", "NULL"},
                    {"NULL", "NULL", "NULL"}, {"NULL", "NULL", "NULL"}}));
    // In genre mode nothing is written to Category, and none of the rows above shows a SubCategory
    // id.
    EXPECT_EQ(Query(c, "SELECT COUNT(*) FROM Category"), (Rows{{"0"}}));

    // The twin.
    EXPECT_EQ(Query(c, "SELECT BookID, Custom01, Custom02, Custom03, Custom04 FROM BookCustom ORDER BY BookID"),
              (Rows{{"1", "First custom", "Second custom", "Third custom", "Fourth custom"},
                    {"2", "", "", "", ""}, {"3", "", "", "", ""}, {"4", "", "", "", ""}, {"5", "", "", "", ""}}));
    // Custom fields 5 to 8 are lookups, each into its own table, unlike the four text fields
    // above.
    const std::pair<const char*, const char*> customs[] = {
        {"BookCustom05", "Gift"}, {"BookCustom06", "Box 3"}, {"BookCustom07", "Green"}, {"BookCustom08", "Dutch"}};
    // i + 5 gives the column numbers 05 to 08, matching the tables in the same order.
    for (int i = 0; i < 4; ++i) {
        const QString table = customs[i].first;
        // at(0) is book 1, the only book that has values in these columns.
        EXPECT_EQ(Looked(c, table, table, QStringLiteral("Custom0%1ID").arg(i + 5), "BookCustom").at(0),
                  QStringList{customs[i].second});
        // Book 2 has none of them, so each id is -1 rather than NULL.
        EXPECT_EQ(Query(c, QStringLiteral("SELECT Custom0%1ID FROM BookCustom WHERE BookID = 2").arg(i + 5)),
                  (Rows{{"-1"}}));
    }

    // Persons: the author without a role, the other author columns with
    // theirs, the translator as a credit; two names in one column are one person.
    EXPECT_EQ(Query(c, "SELECT l.BookID, l.PersonID, p.Name, l.RoleID, r.AuthorRole FROM AuthorBookLink l "
                       "LEFT JOIN Person p ON p.PersonID = l.PersonID "
                       "LEFT JOIN AuthorRole r ON r.AuthorRoleID = l.RoleID ORDER BY l.AuthorBookLinkID"),
              (Rows{{"1", "1", "J. R. R. Tolkien", "NULL", "NULL"},
                    {"1", "2", "Christopher Tolkien", "1", "Editor"},
                    {"1", "3", "Alan Lee", "2", "Contributor"},
                    {"1", "4", "Nobody Known", "3", "Ghostwriter"},
                    {"2", "5", "Umberto Eco", "NULL", "NULL"},
                    {"3", "-1", "NULL", "NULL", "NULL"},
                    {"5", "7", "John Smith; Jane Doe", "NULL", "NULL"}}));
    // The translator is written as a credit with a Translator role and does not appear among the
    // author links.
    EXPECT_EQ(Query(c, "SELECT l.BookID, p.Name, r.CreditRole FROM CreditBookLink l "
                       "LEFT JOIN Person p ON p.PersonID = l.PersonID "
                       "LEFT JOIN CreditRole r ON r.CreditRoleID = l.RoleID ORDER BY l.CreditBookLinkID"),
              (Rows{{"2", "Burkhart Kroeber", "Translator"}}));
    // The person's SortBy is the source's AuthorSort, which is the same text as Book.AuthorSort
    // for book 1.
    EXPECT_EQ(Query(c, "SELECT Name, SortBy FROM Person WHERE PersonID = 1"),
              (Rows{{"J. R. R. Tolkien", "Tolkien, J. R. R."}}));
    // The three author roles, Editor, Contributor and Ghostwriter, are each created with a braced
    // GUID and no SortBy. The pattern uses the engine's * wildcard.
    EXPECT_EQ(Query(c, "SELECT COUNT(*) FROM AuthorRole WHERE FIELD_GUID LIKE '{*}' AND SortBy IS NULL"),
              (Rows{{"3"}}));

    // Keywords in the order of their fields, trimmed; a quoted field keeps its comma.
    EXPECT_EQ(Query(c, "SELECT l.BookID, l.KeywordID, k.Keyword FROM KeywordBookLink l "
                       "LEFT JOIN Keyword k ON k.KeywordID = l.KeywordID ORDER BY l.KeywordBookLinkID"),
              (Rows{{"1", "1", "dragons"}, {"1", "2", "quest"}, {"1", "3", "treasure"},
                    {"2", "4", "monks, abbey"}, {"2", "5", "library"}, {"3", "-1", "NULL"}}));

    // Pictures: a stored JPEG (its name in capitals) with its thumbnail; a PNG
    // kept as a reference; none for a missing file; a ".jpg" that is no
    // picture and an empty bitmap keep their rows without a thumbnail.
    const QByteArray cover = ReadFile(source.dir.filePath("Covers/HOBBIT.JPG"));
    // Book 3's cover is missing, so it has no row at all. The PNG row keeps the path exactly as
    // the fixture wrote it, not the path of the file found in the temporary folder.
    EXPECT_EQ(Query(c, "SELECT BookID, [Index], ImageType, ImageExternal, ImageFilename, Image, "
                       "ImageThumbnail IS NULL FROM BookImage ORDER BY BookImageID"),
              (Rows{{"1", "1", "2", "false", "NULL", QStringLiteral("<%1 bytes>").arg(cover.size()), "0"},
                    {"2", "1", "99", "true", "C:\\Users\\Ann\\Documents\\Book Library\\Covers\\rose.png", "NULL", "1"},
                    {"4", "1", "2", "false", "NULL", "<13 bytes>", "1"},
                    {"5", "1", "0", "false", "NULL", "<0 bytes>", "1"}}));
    // The JPEG is stored byte for byte, not re-encoded.
    EXPECT_EQ(Bytes(c, "SELECT Image FROM BookImage WHERE BookID = 1"), cover);
    // From 300 by 600 to 75 by 150 is a quarter in each direction; the expected sizes in
    // PictureKinds also fit a 100 by 150 box with the aspect ratio kept.
    EXPECT_EQ(ReadJpegSize(Bytes(c, "SELECT ImageThumbnail FROM BookImage WHERE BookID = 1")), QSize(75, 150));

    // The web link and the reading record.
    EXPECT_EQ(Query(c, "SELECT BookID, URL, Title FROM WebLinks"), (Rows{{"1", "http://example.org/hobbit", "NULL"}}));
    // The reading record's date matches book 1's LastRead, and its ReadCount is 1.
    EXPECT_EQ(Query(c, "SELECT BookID, [Date] FROM ReadHistory"), (Rows{{"1", "20100101"}}));
}

TEST(BookLibraryImport, FixtureThroughTheDriverWithCategoriesKept)
{
    TempCatalogue catalogue;
    FixtureSource source;
    const QString c = catalogue.path();

    // The --set option clears the check box before the run, so categories and subcategories are
    // kept in their own tables.
    const DriverResult run =
        RunDriver({"--catalogue", c, "--source", "booklibrary", source.path(), "--set", "chkUseGenre=0"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.boxes, QStringList{"Book Library v1 (5) | " + Shown(kSuccess)});

    // With the box cleared, no genre link and no genre is written.
    EXPECT_EQ(Query(c, "SELECT COUNT(*) FROM GenreLink"), (Rows{{"0"}}));
    EXPECT_EQ(Query(c, "SELECT COUNT(*) FROM Genre"), (Rows{{"0"}}));
    // Book 1 has both Fantasy and Classics; book 2 has only the subcategory Mystery, id 2. Book
    // 3's blank category gives -1, while its subcategory stays NULL.
    EXPECT_EQ(Query(c, "SELECT CategoryID, SubCategoryID, PrimaryGenreID FROM Book ORDER BY BookID"),
              (Rows{{"1", "1", "NULL"}, {"NULL", "2", "NULL"}, {"-1", "NULL", "NULL"}, {"NULL", "NULL", "NULL"},
                    {"NULL", "NULL", "NULL"}}));
    EXPECT_EQ(Query(c, "SELECT Category FROM Category"), (Rows{{"Fantasy"}}));
    EXPECT_EQ(Query(c, "SELECT SubCategory FROM SubCategory ORDER BY SubCategoryID"), (Rows{{"Classics"}, {"Mystery"}}));
    // Everything else as with genres.
    EXPECT_EQ(Query(c, "SELECT COUNT(*) FROM Book"), (Rows{{"5"}}));
    // Four picture rows, as in genre mode: the check box changes only where categories go.
    EXPECT_EQ(Query(c, "SELECT COUNT(*) FROM BookImage"), (Rows{{"4"}}));
}

namespace {

// The form on an open catalogue, opened as the main form opens it: with the
// main form's engine, which the form also opens its source with.
class BookLibraryForm : public ImportFormTest<TfrmBookLibrary1_3> {
protected:
    void SetUp() override
    {
        // Every path used by these tests lies inside dir, so a failed folder ends the test here.
        ASSERT_TRUE(dir.isValid());
        // The current-user registry is pointed at a file inside the test folder, so the settings
        // the forms read and write stay within this test.
        RegistryStore::setCurrentUserFile(dir.filePath("registry.ini"));
        // The main form must exist, with its engine set, before Open, because Open and the import
        // both use main->DBEngine.
        main = std::make_unique<TfrmMain>();
        main->DBEngine = CreateDefaultDAOEngine();
        Open();
    }
    void TearDown() override
    {
        // The base teardown runs while the main form and its engine still exist.
        ImportFormTest::TearDown();
        main.reset();
        // An empty path gives the registry back its default file.
        RegistryStore::setCurrentUserFile(QString());
        // Clears any Access opener a test installed, so a later test cannot pick it up.
        jet::setAccessOpener(nullptr);
    }
    void Open() override { Open(catalogue.path()); }
    // Opens the target catalogue through the main form's engine, the same engine the form later
    // uses to open its source.
    void Open(const QString& path) { OpenTarget(*main->DBEngine, path); }
    // Runs Start on a fresh form with the source and the check box set; the
    // form stays for inspection.
    void Start(const QString& source, bool useGenre)
    {
        // ShowForm makes a fresh form with the source path, so any earlier form is replaced.
        ShowForm(source);
        // Set after ShowForm, so this choice overrides the form's default of checked.
        form->chkUseGenre->setChecked(useGenre);
        // The import runs inside the click; each test checks its results straight after Start
        // returns.
        form->btnStart->click();
    }
    // The single-argument Start used by the base helpers runs in genre mode, the form's default.
    void Start(const QString& source) override { Start(source, true); }
    // A source of the given rows (its covers are made by the test).
    QString Source(const QByteArray& rows, const QString& name = "source.bkd")
    {
        const QString path = dir.filePath(name);
        // Removing the old file first means MakeSource builds a new database rather than adding
        // rows to one left by an earlier call with the same name, as happens in
        // StartAgainRunsTheWholeImportAfreshReadingTheCheckBoxAgain.
        QFile::remove(path);
        MakeSource(path, rows);
        return path;
    }

    // Owns the main form whose engine the catalogue and the form share; reset in TearDown after
    // the base teardown.
    std::unique_ptr<TfrmMain> main;
};

}  // namespace

TEST_F(BookLibraryForm, CategoryRuleFollowsTheCheckBox)
{
    // Five books: both fields, subcategory only, a category in lower case, fields that are only
    // spaces or empty, and neither field.
    const QString source = Source(Row({{"Title", "'Both'"}, {"Category", "'Fantasy'"}, {"SubCategory", "'Epic'"}})
                                  + Row({{"Title", "'Sub only'"}, {"SubCategory", "'Epic'"}})
                                  + Row({{"Title", "'Category only'"}, {"Category", "'fantasy'"}})
                                  + Row({{"Title", "'Blank'"}, {"Category", "'  '"}, {"SubCategory", "''"}})
                                  + Row({{"Title", "'None'"}}));
    struct Case {
        bool UseGenre;
        Rows Book;   // PrimaryGenreID, CategoryID, SubCategoryID
        Rows Links;  // BookID, GenreID
        Rows Values; // the genres, categories and subcategories added
    };
    // In genre mode, 'fantasy' on book 3 reuses genre 1 and becomes its primary genre; book 2's
    // Epic is linked but gives no primary; book 4's blank fields link and set -1. With the box
    // cleared, book 4's spaces give CategoryID -1 but its empty subcategory stays NULL, and no
    // genre link is written.
    const Case cases[] = {
        {true,
         {{"1", "NULL", "NULL"}, {"NULL", "NULL", "NULL"}, {"1", "NULL", "NULL"}, {"-1", "NULL", "NULL"},
          {"NULL", "NULL", "NULL"}},
         {{"1", "1"}, {"1", "2"}, {"2", "2"}, {"3", "1"}, {"4", "-1"}},
         {{"Genre", "Fantasy"}, {"Genre", "Epic"}}},
        {false,
         {{"NULL", "1", "1"}, {"NULL", "NULL", "1"}, {"NULL", "1", "NULL"}, {"NULL", "-1", "NULL"},
          {"NULL", "NULL", "NULL"}},
         {},
         {{"Category", "Fantasy"}, {"SubCategory", "Epic"}}},
    };
    // Each case runs on its own new catalogue, so ids start again from 1 and the two modes cannot
    // see each other's rows.
    for (const Case& t : cases) {
        SCOPED_TRACE(t.UseGenre);
        TempCatalogue fresh;
        // The class's catalogue is closed first, so only the fresh one is open during the case.
        Close();
        Open(fresh.path());
        Start(source, t.UseGenre);
        ASSERT_TRUE(ExpectSuccess("Book Library v1 (5)"));
        EXPECT_EQ(Rows_("SELECT PrimaryGenreID, CategoryID, SubCategoryID FROM Book ORDER BY BookID"), t.Book);
        EXPECT_EQ(Rows_("SELECT BookID, GenreID FROM GenreLink ORDER BY GenreLinkID"), t.Links);
        // Rows of all three tables are gathered with their table names, so a value written to the
        // wrong table shows up in the comparison.
        Rows values;
        for (const char* table : {"Genre", "Category", "SubCategory"})
            for (const QStringList& row : Rows_(QStringLiteral("SELECT %1 FROM %1 ORDER BY %1ID").arg(table)))
                values.push_back({table, row.at(0)});
        EXPECT_EQ(values, t.Values);
        // The form is dropped before Close, and Close runs before fresh goes out of scope, so the
        // fresh catalogue's file is no longer open when it is removed.
        form.reset();
        Close();
    }
    // Leaves the class's own catalogue open again, as SetUp left it, for TearDown.
    Open();
}

TEST_F(BookLibraryForm, KeywordFieldsBecomeOneLinkEach)
{
    // A field that is empty before trimming is skipped, as in '' and 'one,,two'; a field that
    // trims to nothing links -1, which reads as NULL here, as in '   ' and 'a, ,b'. 'Quest' shows
    // an earlier book's "quest" reused with its first spelling.
    const std::pair<QString, QStringList> cases[] = {
        {"'dragons,quest, treasure'", {"dragons", "quest", "treasure"}},
        {"''", {}},
        {"NULL", {}},
        {"'one,,two'", {"one", "two"}},
        {"'\"monks, abbey\",library'", {"monks, abbey", "library"}},
        {"'last,'", {"last"}},
        {"',first'", {"first"}},
        {"'   '", {"NULL"}},
        {"'a, ,b'", {"a", "NULL", "b"}},
        {"'Quest'", {"quest"}},
        // A book is linked once to a keyword: the same text in another case,
        // or texts alike in the keyword column's 50 characters; a blank one
        // links -1 every time.
        {"'Dragons,quest, DRAGONS,dragons'", {"dragons", "quest"}},
        {"'Travel - Europe > History and criticism > 20th century,"
         "Travel - Europe > History and criticism > 20th century > Sources'",
         {"Travel - Europe > History and criticism > 20th cen"}},
        {"' , '", {"NULL", "NULL"}},
    };
    // One book per case, so case i becomes BookID i + 1.
    QByteArray rows;
    for (const auto& [keywords, expected] : cases)
        rows += Row({{"Keywords", keywords}});
    Start(Source(rows));
    // The caption counts all thirteen books read.
    ASSERT_TRUE(ExpectSuccess(QStringLiteral("Book Library v1 (%1)").arg(std::size(cases))));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        QStringList got;
        // Link order follows KeywordBookLinkID, which is the order in which the fields were
        // written.
        for (const QStringList& row : Rows_(QStringLiteral("SELECT k.Keyword FROM KeywordBookLink l LEFT JOIN "
                                                           "Keyword k ON k.KeywordID = l.KeywordID WHERE "
                                                           "l.BookID = %1 ORDER BY l.KeywordBookLinkID").arg(i + 1)))
            got << row.at(0);
        EXPECT_EQ(got, cases[i].second) << cases[i].first.toStdString();
    }
}

TEST_F(BookLibraryForm, ColumnRules)
{
    struct Case {
        const char* Column;
        QString Value;         // SQL literal
        const char* Target;    // of Book
        QString Expected;
    };
    // Pages takes only whole-number text, so '12 pages' gives 0. ISBN, LCCN and ReferenceNo are
    // cut to 25 characters even mid-number; OriginalTitle is cut to 150. Rating '90' becomes
    // PersonalRatingID 1, whose text stays "90". AuthorSort keeps its spaces.
    const Case cases[] = {
        {"Pages", "'12'", "Pages", "12"},
        {"Pages", "'abc'", "Pages", "0"},
        {"Pages", "'12 pages'", "Pages", "0"},
        {"Pages", "NULL", "Pages", "0"},
        {"ISBN", Quoted(QString(30, u'9')), "ISBN", QString(25, u'9')},
        {"ISBN", "'0-261-10221-4, 978-0-261-10221-7'", "ISBN", "0-261-10221-4, 978-0-261-"},
        {"LCCN", Quoted(QString(26, u'8')), "LCCN", QString(25, u'8')},
        {"ReferenceNo", Quoted(QString(40, u'r')), "ReferenceNo", QString(25, u'r')},
        {"OriginalTitle", Quoted(QString(151, u'o')), "OriginalTitle", QString(150, u'o')},
        {"Subtitle", Quoted(QString(255, u's')), "Subtitle", QString(255, u's')},
        {"Rating", "'90'", "PersonalRatingID", "1"},  // no conversion: the text is the value
        {"ReadWhen", "'2011'", "LastRead", "2011"},
        {"ReadWhen", "''", "LastRead", "NULL"},
        {"ReadWhen", "NULL", "ReadCount", "NULL"},
        {"Comment", "''", "Notes_PlainText", "NULL"},
        {"Year", "2001", "PublishDate", "2001"},
        {"Price", "3.25", "Price", "3.25"},
        {"AuthorSort", "' Smith '", "AuthorSort", " Smith "},
    };
    // Each row sets only one column, so BookID i + 1 tests case i alone.
    QByteArray rows;
    for (const Case& t : cases)
        rows += Row({{t.Column, t.Value}});
    Start(Source(rows));
    ASSERT_TRUE(ExpectSuccess(QStringLiteral("Book Library v1 (%1)").arg(std::size(cases))));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& t = cases[i];
        EXPECT_EQ(Rows_(QStringLiteral("SELECT %1 FROM Book WHERE BookID = %2").arg(t.Target).arg(i + 1)),
                  (Rows{{t.Expected}}))
            << t.Column << " = " << t.Value.toStdString();
    }
    // The rating text goes into the lookup unchanged.
    EXPECT_EQ(Rows_("SELECT PersonalRating FROM PersonalRating"), (Rows{{"90"}}));
    // Only book 12, the case with ReadWhen '2011', gets a reading record; the empty and NULL
    // ReadWhen books get none.
    EXPECT_EQ(Rows_("SELECT BookID, [Date] FROM ReadHistory"), (Rows{{"12", "2011"}}));
    EXPECT_EQ(Rows_("SELECT ReadCount FROM Book WHERE BookID = 12"), (Rows{{"1"}}));
    // None of these rows names a URL, author, translator or picture, so those link tables stay
    // empty.
    EXPECT_EQ(Count("WebLinks"), 0);
    EXPECT_EQ(Count("AuthorBookLink"), 0);
    EXPECT_EQ(Count("CreditBookLink"), 0);
    EXPECT_EQ(Count("BookImage"), 0);
}

TEST_F(BookLibraryForm, PictureKinds)
{
    // A 40 by 30 JPEG is enlarged for its thumbnail: 100 by 75, the largest size that fits 100 by
    // 150 with the ratio kept.
    WriteFile(dir.filePath("Covers/a.jpeg"), Jpeg(40, 30, Qt::darkBlue));
    // A 120 by 60 bitmap encoded in memory; it is stored, and its thumbnail fits 100 by 150 as 100
    // by 50.
    WriteFile(dir.filePath("Covers/b.Bmp"), [] {
        QImage image(120, 60, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP");
        return bytes;
    }());
    // Only a GIF header: a GIF is kept as a reference, so its contents are never decoded.
    WriteFile(dir.filePath("Covers/c.gif"), "GIF89a");
    // The first 200 bytes of a JPEG: it is still stored, but decoding fails, so there is no
    // thumbnail.
    WriteFile(dir.filePath("Covers/d.jpg"), Jpeg(200, 300, Qt::darkBlue).left(200));  // cut short
    WriteFile(dir.filePath("Covers/e.jpg"), "");
    // Real JPEG content without an extension is kept as a reference, so the kind is chosen from
    // the name, not the bytes.
    WriteFile(dir.filePath("Covers/f"), Jpeg(10, 10, Qt::darkBlue));
    // A folder with a picture's name does not count as a file, so that book gets no picture row.
    QDir().mkpath(dir.filePath("Covers/folder.jpg"));
    struct Case {
        QString Picture;
        QStringList Row;  // ImageType, ImageExternal, ImageFilename, Image IS NULL, thumbnail size
    };
    // A found reference of n characters, as the export wrote it.
    const auto reference = [](int n) { return "D:\\" + QString(n - 16, u'p') + "\\Covers\\c.gif"; };
    // The JPEG and BMP rows store the picture; "D:\Books\Covers\b.Bmp" is still found in the
    // source's Covers folder. References keep the text as the source wrote it, whether that text
    // is absolute or relative.
    const Case cases[] = {
        {"Covers\\a.jpeg", {"2", "false", "NULL", "0", "100x75"}},
        {"D:\\Books\\Covers\\b.Bmp", {"0", "false", "NULL", "0", "100x50"}},
        {dir.filePath("Covers/c.gif"), {"99", "true", dir.filePath("Covers/c.gif"), "1", "none"}},
        {"Covers\\d.jpg", {"2", "false", "NULL", "0", "none"}},
        {"Covers\\e.jpg", {"2", "false", "NULL", "0", "none"}},
        {"Covers\\f", {"99", "true", "Covers\\f", "1", "none"}},
        // The catalogue keeps 255 characters of a reference; a longer one,
        // which would name another file when cut, is left out.
        {reference(255), {"99", "true", reference(255), "1", "none"}},
        {reference(256), {}},
        {dir.filePath("Covers/c.gif") + QString(300, u'/'), {}},
        {"Covers\\folder.jpg", {}},
        {"Covers\\missing.jpg", {}},
        {"", {}},
    };
    QByteArray rows;
    for (const Case& t : cases)
        rows += Row({{"Picture", Quoted(t.Picture)}});
    Start(Source(rows));
    // A picture that cannot be read or decoded shows no message.
    ASSERT_EQ(boxes.count(), 1u);
    ASSERT_TRUE(ExpectSuccess(QStringLiteral("Book Library v1 (%1)").arg(std::size(cases))));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& t = cases[i];
        // [Index] is fetched fifth but checked separately below, because the expected rows hold a
        // thumbnail size in that place.
        const Rows got = Rows_(QStringLiteral("SELECT ImageType, ImageExternal, ImageFilename, Image IS NULL, "
                                              "[Index] FROM BookImage WHERE BookID = %1").arg(i + 1));
        if (t.Row.isEmpty()) {
            EXPECT_TRUE(got.empty()) << t.Picture.toStdString();
            continue;
        }
        ASSERT_EQ(got.size(), 1u) << t.Picture.toStdString();
        EXPECT_EQ(got[0].mid(0, 4), t.Row.mid(0, 4)) << t.Picture.toStdString();
        EXPECT_EQ(got[0][4], "1");
        // The thumbnail is read as a raw value through a recordset, since its bytes are needed to
        // get the JPEG's size.
        auto rs = database->OpenRecordset(
            QStringLiteral("SELECT ImageThumbnail FROM BookImage WHERE BookID = %1").arg(i + 1), Variant(4),
            MissingParam);
        const Variant thumbnail = rs->GetCollect(Variant(0));
        // A NULL or empty thumbnail counts as "none".
        const QSize size = thumbnail.isNullOrEmpty() ? QSize() : ReadJpegSize(thumbnail.toByteArray());
        EXPECT_EQ(size.isValid() ? QStringLiteral("%1x%2").arg(size.width()).arg(size.height()) : "none", t.Row[4])
            << t.Picture.toStdString();
    }
}

TEST_F(BookLibraryForm, AnEmptyTableEndsWithSuccessAndNoBook)
{
    // The source has the Book table but no rows.
    Start(Source(""));
    ASSERT_EQ(boxes.count(), 1u);
    // With no book read, the caption has no count after it.
    ASSERT_TRUE(ExpectSuccess("Book Library v1"));
    // Every table the import writes stays empty.
    for (const char* table : kAllTables)
        EXPECT_EQ(Count(table), 0) << table;
}

TEST_F(BookLibraryForm, SourcesThatCannotBeReadAreAnErrorAndWriteNothing)
{
    // held.bkd is opened by a second engine, with exclusive as DAO's options argument, so the form
    // finds the file in use.
    const QString held = Source(Row({{"Title", "'Held'"}}), "held.bkd");
    auto otherEngine = CreateDefaultDAOEngine();
    auto otherProgram = otherEngine->OpenDatabase(held, Variant(true), Variant(false), MissingParam);

    // Sources that are no database at all: a folder, text in CSV form and an empty file, each with
    // the .bkd name.
    QDir().mkpath(dir.filePath("folder.bkd"));
    WriteFile(dir.filePath("notes.bkd"), "Title,Author\r\nDune,Frank Herbert\r\n");
    WriteFile(dir.filePath("empty.bkd"), "");
    const QString noBook = dir.filePath("nobook.bkd");
    // A database whose table is named Books, not Book, so opening succeeds but reading the table
    // fails.
    MakeDatabaseFromSql(noBook, "CREATE TABLE Books (BookID INTEGER PRIMARY KEY AUTOINCREMENT, Title TEXT(50));"
                                "INSERT INTO Books (Title) VALUES ('Dune');");
    const QString access = dir.filePath("access.bkd");
    // A real Access file with no opener installed; the expected error shows it opens but has no
    // Book table.
    WriteFile(access, ReadFile(QStringLiteral(VOLARIX_JET_SAMPLES_DIR "/testV1997.mdb")));
    // A Book table without ReadWhen: opening succeeds and the first book is counted, so the error
    // caption carries "(1)" and comes from reading a value.
    const QString lacking = Source(Row({{"Title", "'First'"}}) + "ALTER TABLE Book DROP COLUMN ReadWhen;\n",
                                   "lacking.bkd");

    // The failed call, then the engine's reason (a part of it).
    struct Case {
        QString Path;
        QString Message;
        QString Reason;
        QString Caption;
    };
    const Case cases[] = {
        {"", "DAODBEngine.OpenDatabase failed", "No file name was given.", "Book Library v1"},
        {dir.filePath("none.bkd"), "DAODBEngine.OpenDatabase failed", "Could not find file", "Book Library v1"},
        {dir.filePath("folder.bkd"), "DAODBEngine.OpenDatabase failed", "it is a folder", "Book Library v1"},
        {dir.filePath("notes.bkd"), "DAODBEngine.OpenDatabase failed", "Unrecognized database format",
         "Book Library v1"},
        {dir.filePath("empty.bkd"), "DAODBEngine.OpenDatabase failed", "the file is empty", "Book Library v1"},
        {held, "DAODBEngine.OpenDatabase failed", "file already in use", "Book Library v1"},
        // The catalogue itself is held by the import.
        {catalogue.path(), "DAODBEngine.OpenDatabase failed", "file already in use", "Book Library v1"},
        {noBook, "DAODatabase.OpenRecordset failed", "cannot find the input table or query 'Book'",
         "Book Library v1"},
        {access, "DAODatabase.OpenRecordset failed", "cannot find the input table or query 'Book'",
         "Book Library v1"},
        {lacking, "DAORecordset.GetCollect failed", "ReadWhen", "Book Library v1 (1)"},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.Path.toStdString());
        boxes.clear();
        // Each case restarts on a fresh form against the same open catalogue.
        Start(t.Path);
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_TRUE(IsEngineError(boxes.last().text, t.Message, t.Reason));
        EXPECT_EQ(boxes.last().caption, t.Caption);
        EXPECT_EQ(boxes.last().icon(), MB_ICONERROR);
        // After an error the form stays open for another try.
        EXPECT_TRUE(form->isVisible());
        for (const char* table : kAllTables)
            EXPECT_EQ(Count(table), 0) << table;
    }
    // The sources are released again.
    otherProgram.reset();
    for (const QString& path : {held, noBook, lacking})
        EXPECT_TRUE(OpenableExclusively(path)) << path.toStdString();
}

// A value longer than a column it is written into uncut, at book 3, rolls the
// whole import back: the catalogue (with an earlier import in it) is exactly
// as before, and the caption names the failing book.
TEST_F(BookLibraryForm, AValueTooLongForItsColumnRollsEverythingBack)
{
    // The covers are written beside the sources, so the picture Covers\HOBBIT.JPG in the first
    // book is found and stored.
    WriteCovers(dir.path());
    Start(Source(Row({{"Title", "'Earlier'"}, {"Publisher", "'Old Press'"}, {"Author", "'Old Author'"}})));
    ASSERT_TRUE(ExpectSuccess("Book Library v1 (1)"));
    // The catalogue is closed before the snapshot so WholeCatalogue reads the file by itself.
    Close();
    const std::vector<Rows> before = WholeCatalogue(catalogue.path(), kAllTables);
    Open();

    // The source column, its value and the field the engine names as too small for it.
    const std::tuple<const char*, QString, const char*> cases[] = {
        {"AuthorSort", Quoted(QString(101, u'a')), "AuthorSort"},
        {"PublishDate", "'September 21, 1937'", "CopyrightDate"},
        {"Year", "123456789", "PublishDate"},
        {"DatePurchased", "'2009-03-07'", "DateAcquired"},
        {"OriginalDate", "'about 1980'", "OriginalCopyright"},
        {"URL", Quoted("http://example.org/" + QString(240, u'u')), "URL"},
        {"ReadWhen", "'2010-01-01'", "LastRead"},
    };
    for (const auto& [column, value, field] : cases) {
        SCOPED_TRACE(column);
        boxes.clear();
        // Books 1 and 2 write into nearly every table, including publisher, genre, person,
        // keyword, picture, long text, reading record, credit and web link, so the rollback has to
        // undo all of them. Book 3 fails, and book 4 is never read.
        const QString source =
            Source(Row({{"Title", "'First'"}, {"Publisher", "'New Press'"}, {"Category", "'Genre'"},
                        {"Author", "'New Author'"}, {"Keywords", "'a,b'"}, {"Picture", "'Covers\\HOBBIT.JPG'"},
                        {"Overview", "'Text'"}, {"ReadWhen", "'2001'"}})
                   + Row({{"Title", "'Second'"}, {"Translator", "'Someone'"}, {"URL", "'http://example.org'"}})
                   + Row({{"Title", "'Failing'"}, {"Publisher", "'Third Press'"}, {column, value}})
                   + Row({{"Title", "'Never reached'"}}));
        Start(source);
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_TRUE(IsEngineError(boxes.last().text, "DAORecordset.SetCollect failed",
                                  QStringLiteral("the field '%1'").arg(QLatin1String(field))));
        // The count in the caption is the book that failed.
        EXPECT_EQ(boxes.last().caption, "Book Library v1 (3)");
        EXPECT_EQ(boxes.last().icon(), MB_ICONERROR);
        EXPECT_TRUE(form->isVisible());
        // The source is released even though the import failed.
        EXPECT_TRUE(OpenableExclusively(source));
        Close();
        // Every table is exactly as it was after the earlier import, including that import's
        // publisher and author.
        EXPECT_EQ(WholeCatalogue(catalogue.path(), kAllTables), before);
        Open();
    }
}

TEST_F(BookLibraryForm, StartAgainRunsTheWholeImportAfreshReadingTheCheckBoxAgain)
{
    // The second book's 120-character AuthorSort is too long for its column, so the first Start
    // fails at book 2 and rolls back.
    const QString path = Source(Row({{"Title", "'One'"}, {"Category", "'Fantasy'"}})
                                + Row({{"Title", "'Two'"}, {"ISBN", "'1'"}, {"AuthorSort", Quoted(QString(120, u'x'))}}));
    Start(path, true);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().caption, "Book Library v1 (2)");
    EXPECT_EQ(Count("Book"), 0);
    EXPECT_EQ(Count("Genre"), 0);

    // Mended, the check box cleared, pressed again: one run's rows, counted from 1.
    Source(Row({{"Title", "'One'"}, {"Category", "'Fantasy'"}}) + Row({{"Title", "'Two'"}}));
    // The check box is changed on the form that is already open; the second click must read it
    // again and keep the category.
    form->chkUseGenre->setChecked(false);
    form->btnStart->click();
    ASSERT_EQ(boxes.count(), 2u);
    ASSERT_TRUE(ExpectSuccess("Book Library v1 (2)"));
    // Only the second run's two books are present, with nothing left from the failed run.
    EXPECT_EQ(Rows_("SELECT Title FROM Book ORDER BY BookID"), (Rows{{"One"}, {"Two"}}));
    EXPECT_EQ(Count("BookCustom"), 2);
    EXPECT_EQ(Count("GenreLink"), 0);
    EXPECT_EQ(Rows_("SELECT c.Category FROM Book b INNER JOIN Category c ON c.CategoryID = b.CategoryID"),
              (Rows{{"Fantasy"}}));
}

// The source is held for the import's exclusive use while the books are
// written, and released by the time the closing message shows.
TEST_F(BookLibraryForm, TheSourceIsHeldExclusivelyWhileTheImportRuns)
{
    const QString path = Source(Row({{"Title", "'One'"}}) + Row({{"Title", "'Two'"}}));
    std::vector<bool> openable;
    // The observer sees each value the import writes; the first three results all come while books
    // are still being written.
    OpDAO3xTesting::setCollectObserver([&](const Variant&) {
        if (openable.size() < 3)
            openable.push_back(OpenableExclusively(path));
    });
    bool openableAtTheMessage = false;
    // Called when the closing message shows. The exclusive open is tried at that moment, and the
    // default answer lets the form carry on.
    setMessageBoxResponder([&](const MessageBoxRequest& box) {
        openableAtTheMessage = OpenableExclusively(path);
        EXPECT_EQ(box.text, kSuccess);
        return box.defaultAnswer();
    });
    Start(path);
    // Both hooks are cleared, so they cannot fire in later tests.
    OpDAO3xTesting::setCollectObserver({});
    setMessageBoxResponder({});
    EXPECT_EQ(openable, (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(openableAtTheMessage);
    EXPECT_EQ(Count("Book"), 2);
}

namespace {

// The reader's stand-in for a real Access file holding a Book table.
class BookLibraryAccessSource : public jet::TableSource {
public:
    QStringList tableNames() const override { return {"Book"}; }
    // Fills the SQLite database it is given with the fixture schema and one book, as if copied
    // from Access; any table but Book, in any letter case, raises errTableNotFound.
    void copyTable(const QString& table, sqlite3* db) override
    {
        if (table.compare("Book", Qt::CaseInsensitive) != 0)
            jet::raise(jet::errTableNotFound, "no table " + table);
        const QByteArray sql = ReadFile(kFixtures + "/schema.sql")
            + Row({{"Title", "'From Access'"}, {"Author", "'Ann Author'"}, {"Year", "1999"}});
        char* err = nullptr;
        // sqlite3_exec runs every statement in the text. The message SQLite allocates is copied
        // before sqlite3_free releases it, and is then raised as errCorrupt on failure.
        const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &err);
        const QString message = QString::fromUtf8(err ? err : "");
        sqlite3_free(err);
        if (rc != SQLITE_OK)
            jet::raise(jet::errCorrupt, message);
    }
};

}  // namespace

// A real Access file opens read-only whatever the import asks for; the import
// only reads it, so it imports, and the file stays as it was.
TEST_F(BookLibraryForm, AnAccessFileImportsThroughTheAccessReader)
{
    // Every Access file the engine opens from now on is read through this source; TearDown removes
    // the opener.
    jet::setAccessOpener([](const QString&) { return std::make_unique<BookLibraryAccessSource>(); });
    const QString path = dir.filePath("access.bkd");
    // A real Access sample, so the engine takes it for an Access file and goes to the opener,
    // whatever its contents hold.
    WriteFile(path, ReadFile(QStringLiteral(VOLARIX_JET_SAMPLES_DIR "/testV1997.mdb")));
    // The file's bytes are kept so the test can show that the import changed nothing in it.
    const QByteArray before = ReadFile(path);
    Start(path);
    ASSERT_TRUE(ExpectSuccess("Book Library v1 (1)"));
    // Year 1999 lands in PublishDate, as it does for SQLite sources.
    EXPECT_EQ(Rows_("SELECT Title, PublishDate FROM Book"), (Rows{{"From Access", "1999"}}));
    EXPECT_EQ(Rows_("SELECT p.Name FROM AuthorBookLink l INNER JOIN Person p ON p.PersonID = l.PersonID"),
              (Rows{{"Ann Author"}}));
    EXPECT_EQ(ReadFile(path), before);
}

TEST_F(BookLibraryForm, CancelBeforeStartTouchesNothing)
{
    // The shared base helper checks that closing the form before Start leaves the catalogue as it
    // was.
    ExpectCancelBeforeStartTouchesNothing();
}

TEST_F(BookLibraryForm, LayoutHelpAndBrowse)
{
    // The form is made directly, with no source, so only its initial layout is checked.
    form = std::make_unique<TfrmBookLibrary1_3>(nullptr);
    EXPECT_EQ(form->objectName(), "frmBookLibrary1_3");
    EXPECT_EQ(form->windowTitle(), "Book Library v1");
    EXPECT_EQ(form->size(), QSize(415, 214));
    EXPECT_EQ(form->Label2->text(), "1. Click the Option button and select the Book Library database file.");
    EXPECT_EQ(form->Label4->text(), "2. Click the Start button.");
    EXPECT_EQ(form->Label4->pos(), QPoint(8, 55));
    // The form has no Label5.
    EXPECT_EQ(form->Label5, nullptr);
    EXPECT_EQ(form->Shape1->geometry(), QRect(8, 84, 401, 1));
    EXPECT_EQ(form->lblCSV->text(), "Book Library database");
    EXPECT_EQ(form->lblCSV->pos(), QPoint(8, 102));
    EXPECT_EQ(form->txtDB->objectName(), "txtDB");
    EXPECT_EQ(form->txtDB->geometry(), QRect(8, 121, 402, 21));
    EXPECT_EQ(form->txtDB->ButtonWidth(), 15);
    EXPECT_EQ(form->chkUseGenre->objectName(), "chkUseGenre");
    EXPECT_EQ(form->chkUseGenre->Caption(), "Transfer categories to Genre field");
    EXPECT_EQ(form->chkUseGenre->geometry(), QRect(8, 148, 185, 17));
    // Checked by default, which is why runs that do not set it use genres.
    EXPECT_TRUE(form->chkUseGenre->isChecked());
    EXPECT_EQ(form->btnStart->geometry(), QRect(172, 181, 75, 25));
    EXPECT_EQ(form->btnCancel->geometry(), QRect(253, 181, 75, 25));
    EXPECT_EQ(form->btnHelp->geometry(), QRect(334, 181, 75, 25));

    // Tab order: the path, Start, Cancel, Help, the check box.
    const QList<QWidget*> tabStops = {form->txtDB, form->btnStart, form->btnCancel, form->btnHelp, form->chkUseGenre};
    // Walks the focus chain from txtDB and collects only the five tab stops, stopping after five
    // or on the way back to txtDB, so other widgets in the chain do not matter.
    QList<QWidget*> order{form->txtDB};
    for (QWidget* w = form->txtDB->nextInFocusChain(); w != form->txtDB && order.size() < 5; w = w->nextInFocusChain())
        if (tabStops.contains(w))
            order << w;
    EXPECT_EQ(order, tabStops);

    // Help opens at context 1200.
    ASSERT_TRUE(ExpectHelpAt(1200));
    // The browse button's dialog starts from the documents folder, with this file, extension,
    // filter and title.
    ASSERT_TRUE(ExpectBrowseFromDocuments("data/books.bkd", "bkd", "Databases|*.bkd|All Files|*.*",
                                          "Book Library Database File"));
}
