// The All My Books import: the rules for single values, the fixture database
// through the headless driver and through the Access road with every written
// row checked, and the form's run over bad sources, failures part-way,
// damaged pictures, the source's exclusive use and a second Start.
//
// Sources are SQLite files with the tables of an All My Books database
// (tests/fixtures/allmybooks/schema.sql, then books.sql), which the engine
// opens like a catalogue; the Access road serves the same tables through the
// engine's table-source seam from a file with an Access header.
#include "foundation/LumCommonBase.h"
#include "foundation/OpDAO3x.h"
#include "importer/AllMyBooksDatabase.h"
#include "importer/F_AllMyBooks.h"
#include "importer/F_Main.h"
#include "platform/graphics/Jpeg.h"
#include "platform/jet/Jet.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/shell/ShellFolders.h"
#include "platform/ui/ButtonEdit.h"
#include "support/CatalogueFile.h"
#include "support/ImportFormTest.h"
#include "support/ImportTestSupport.h"
#include "support/OpenDialogRecorder.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

const QString kSchema = QStringLiteral(VOLARIX_FIXTURES_DIR "/allmybooks/schema.sql");
const QString kFixture = QStringLiteral(VOLARIX_FIXTURES_DIR "/allmybooks/books.sql");

// Every table the import may write, for comparing a whole catalogue.
const char* kAllTables[] = {"Book",     "BookCustom", "AuthorBookLink", "BookImage",      "GenreLink",
                            "WebLinks", "CreditBookLink", "Person",     "AuthorRole",     "CreditRole",
                            "Genre",    "Series",     "Location",       "Binding",        "PersonalRating",
                            "Publisher", "Language"};

// The same without the role tables, whose rows carry a new GUID each time.
const char* kTablesWithoutGuids[] = {"Book",     "BookCustom",     "AuthorBookLink", "BookImage", "GenreLink",
                                     "WebLinks", "CreditBookLink", "Person",         "Genre",     "Series",
                                     "Location", "Binding",        "PersonalRating", "Publisher", "Language"};

// The file's bytes; a file that cannot be read stops the test at once rather
// than comparing as empty.
QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return f.readAll();
}

struct Picture {
    int BookID;
    bool Cover;
    QByteArray Bytes;
};

void Exec(sqlite3* db, const QByteArray& sql)
{
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    if (rc != SQLITE_OK)
        throw std::runtime_error("source SQL failed: " + message);
}

// An All My Books source at path: the fixture's tables and rows, then
// extraSql, then the pictures as Images rows.
void MakeSource(const QString& path, const QString& extraSql = {}, const std::vector<Picture>& pictures = {})
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot make " + path.toStdString());
    }
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> owner(db, sqlite3_close);
    Exec(db, FileBytes(kSchema));
    Exec(db, FileBytes(kFixture));
    Exec(db, extraSql.toUtf8());
    for (const Picture& p : pictures) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO Images (BookID, Cover, image) VALUES (?, ?, ?)", -1, &st, nullptr);
        sqlite3_bind_int(st, 1, p.BookID);
        sqlite3_bind_int(st, 2, p.Cover ? 1 : 0);
        sqlite3_bind_blob(st, 3, p.Bytes.constData(), int(p.Bytes.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            throw std::runtime_error("cannot add a picture");
    }
}

// Serves the tables of an SQLite file as the Access reader serves those of
// an Access file: copied into the engine's in-memory database on first use.
class SqliteTableSource : public jet::TableSource {
public:
    explicit SqliteTableSource(const QString& path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot read " + path.toStdString());
    }
    ~SqliteTableSource() override { sqlite3_close(db_); }

    QStringList tableNames() const override
    {
        QStringList names;
        Each("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'",
             [&](sqlite3_stmt* st) { names << Column(st, 0); });
        return names;
    }

    void copyTable(const QString& table, sqlite3* target) override
    {
        Each(QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name = '%1' AND sql IS NOT NULL "
                            "ORDER BY type = 'index'").arg(table).toUtf8(),
             [&](sqlite3_stmt* st) { Exec(target, Column(st, 0).toUtf8()); });
        sqlite3_stmt* insert = nullptr;
        int columns = 0;
        Each(QStringLiteral("SELECT * FROM \"%1\"").arg(table).toUtf8(), [&](sqlite3_stmt* row) {
            if (!insert) {
                columns = sqlite3_column_count(row);
                QStringList marks(columns, QStringLiteral("?"));
                sqlite3_prepare_v2(target, QStringLiteral("INSERT INTO \"%1\" VALUES (%2)").arg(table, marks.join(',')).toUtf8(),
                                   -1, &insert, nullptr);
            }
            for (int c = 0; c < columns; ++c)
                sqlite3_bind_value(insert, c + 1, sqlite3_column_value(row, c));
            sqlite3_step(insert);
            sqlite3_reset(insert);
        });
        sqlite3_finalize(insert);
    }

private:
    template <class F>
    void Each(const QByteArray& sql, F&& f) const
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
        while (sqlite3_step(st) == SQLITE_ROW)
            f(st);
        sqlite3_finalize(st);
    }
    static QString Column(sqlite3_stmt* st, int c)
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
    }

    sqlite3* db_ = nullptr;
};

// A file that carries an Access header, as an ".amb" file does.
QByteArray AccessHeader()
{
    QByteArray bytes(2048, '\0');
    bytes[1] = 1;
    bytes.replace(4, 15, "Standard Jet DB");
    return bytes;
}

// The pictures of the fixture: a back picture and the cover of book 1, two
// covers of book 2 (the first counts), none for books 3 and 4.
struct FixturePictures {
    QByteArray hobbit = Jpeg(300, 600);
    QByteArray steppenwolf = Jpeg(40, 60, Qt::red);
    std::vector<Picture> all() const
    {
        return {{1, false, Jpeg(10, 10)}, {1, true, hobbit}, {2, true, steppenwolf}, {2, true, Jpeg(80, 40)}};
    }
};

// The rows every table holds after the fixture was imported into an empty catalogue.
void ExpectFixtureRows(const QString& catalogue, const FixturePictures& pictures)
{
    EXPECT_EQ(Query(catalogue, "SELECT BookID, LastModified, Registered, ISBN, Notes_PlainText, Synopsis_PlainText, "
                               "Pages, Title, TitleSort, OriginalTitle, PublishDate, Price, LCCN, Dewey, AuthorSort, "
                               "PrimaryGenreID FROM Book ORDER BY BookID"),
              (Rows{{"1", "2009-03-07T10:11:12", "20081224", "0-261-10221-4 pbk", "First edition.\r\nSigned.",
                     "Bilbo goes there and back again.", "320", "The Hobbit", "The Hobbit",
                     "The Hobbit, or There and Back Again", "1937", "12.5", "PR6039.O32", "823.912",
                     "Tolkien, J. R. R.", "1"},
                    {"2", "2010-01-02T03:04:05", "NULL", "0553262505", "NULL", "NULL", "NULL", "Steppenwolf",
                     "Steppenwolf", "NULL", "NULL", "NULL", "", "NULL", "Hesse, Hermann", "3"},
                    {"3", "NULL", "19990506", "1234567890123456789012345", "NULL", "Tales.", "0",
                     "Unfinished Tales", "Unfinished Tales", "NULL", "NULL", "0", "NULL", "NULL",
                     "Tolkien, J. R. R.", "1"},
                    {"4", "2011-11-11T11:11:11", "NULL", "", "NULL", "NULL", "NULL", "NULL", "", "NULL", "NULL",
                     "NULL", "NULL", "NULL", "", "-1"}}));
    // The long texts hold their Windows-1252 bytes.
    EXPECT_EQ(Bytes(catalogue, "SELECT Notes FROM Book WHERE BookID = 1"), QByteArray("First edition.\r\nSigned."));
    EXPECT_EQ(Bytes(catalogue, "SELECT Synopsis FROM Book WHERE BookID = 3"), QByteArray("Tales."));
    EXPECT_EQ(Query(catalogue, "SELECT BookID, Notes IS NULL, Synopsis IS NULL FROM Book ORDER BY BookID"),
              (Rows{{"1", "0", "0"}, {"2", "1", "1"}, {"3", "1", "0"}, {"4", "1", "1"}}));

    // Lookups: −1 for an empty text, unwritten where the key finds no name.
    EXPECT_EQ(Query(catalogue,
                    "SELECT b.BookID, b.SeriesID, s.Series, b.LocationID, l.Location, b.BindingID, bi.Binding, "
                    "b.PersonalRatingID, r.PersonalRating, b.PublisherID, p.Publisher, b.LanguageID, g.Language "
                    "FROM Book b LEFT JOIN Series s ON s.SeriesID = b.SeriesID "
                    "LEFT JOIN Location l ON l.LocationID = b.LocationID "
                    "LEFT JOIN Binding bi ON bi.BindingID = b.BindingID "
                    "LEFT JOIN PersonalRating r ON r.PersonalRatingID = b.PersonalRatingID "
                    "LEFT JOIN Publisher p ON p.PublisherID = b.PublisherID "
                    "LEFT JOIN Language g ON g.LanguageID = b.LanguageID ORDER BY b.BookID"),
              (Rows{{"1", "1", "Middle-earth", "1", "Living room", "1", "Hardcover", "1", "4.5", "1",
                     "Allen & Unwin", "1", "English"},
                    {"2", "-1", "NULL", "NULL", "NULL", "NULL", "NULL", "2", "4.3", "1", "Allen & Unwin", "-1",
                     "NULL"},
                    {"3", "1", "Middle-earth", "2", "Study", "2", "Paperback", "3", "5", "-1", "NULL", "1",
                     "English"},
                    {"4", "-1", "NULL", "NULL", "NULL", "NULL", "NULL", "4", "0", "-1", "NULL", "-1", "NULL"}}));
    EXPECT_EQ(Query(catalogue, "SELECT PersonalRating, SortBy FROM PersonalRating ORDER BY 1"),
              (Rows{{"0", "0"}, {"4.3", "4.3"}, {"4.5", "4.5"}, {"5", "5"}}));

    // Persons: the name sort key; a blank author links −1.
    EXPECT_EQ(Query(catalogue, "SELECT PersonID, Name, SortBy FROM Person ORDER BY PersonID"),
              (Rows{{"1", "J. R. R. Tolkien", "Tolkien, J. R. R."},
                    {"2", "Christopher Tolkien", "Tolkien, Christopher"},
                    {"3", "Hermann Hesse", "Hesse, Hermann"},
                    {"4", "Basil Creighton", "Creighton, Basil"}}));
    EXPECT_EQ(Query(catalogue, "SELECT BookID, PersonID, RoleID FROM AuthorBookLink ORDER BY AuthorBookLinkID"),
              (Rows{{"1", "1", "NULL"}, {"1", "2", "1"}, {"2", "-1", "NULL"}, {"2", "3", "NULL"}, {"3", "1", "NULL"},
                    {"3", "2", "1"}}));
    EXPECT_EQ(Query(catalogue, "SELECT BookID, PersonID, RoleID FROM CreditBookLink"), (Rows{{"2", "4", "1"}}));
    const Rows authorRoles = Query(catalogue, "SELECT AuthorRoleID, AuthorRole, FIELD_GUID FROM AuthorRole");
    ASSERT_EQ(authorRoles.size(), 1u);
    EXPECT_EQ(authorRoles[0].mid(0, 2), (QStringList{"1", "Editor"}));
    EXPECT_EQ(authorRoles[0][2].size(), 38);
    EXPECT_EQ(Query(catalogue, "SELECT CreditRoleID, CreditRole, Len(FIELD_GUID) FROM CreditRole"),
              (Rows{{"1", "Translator", "38"}}));

    // Subjects are genres; the first is the book's primary genre.
    EXPECT_EQ(Query(catalogue, "SELECT GenreID, Genre, SortBy FROM Genre ORDER BY GenreID"),
              (Rows{{"1", "Fantasy", "Fantasy"}, {"2", "The Arts", "Arts, The"}, {"3", "Novel", "Novel"}}));
    EXPECT_EQ(Query(catalogue, "SELECT BookID, GenreID FROM GenreLink ORDER BY GenreLinkID"),
              (Rows{{"1", "1"}, {"1", "2"}, {"2", "3"}, {"3", "1"}}));

    EXPECT_EQ(Query(catalogue, "SELECT BookID, URL, Title FROM WebLinks ORDER BY WebLinksID"),
              (Rows{{"1", "http://example.org/hobbit", "NULL"}, {"3", "www.example.org/tales", "NULL"}}));
    EXPECT_EQ(Query(catalogue, "SELECT BookID FROM BookCustom ORDER BY BookID"), (Rows{{"1"}, {"2"}, {"3"}, {"4"}}));

    // Covers: the first cover row of each book, stored with a thumbnail.
    EXPECT_EQ(Query(catalogue, "SELECT BookID, [Index], ImageType, ImageExternal, ImageFilename FROM BookImage "
                               "ORDER BY BookImageID"),
              (Rows{{"1", "1", "2", "false", "NULL"}, {"2", "1", "2", "false", "NULL"}}));
    EXPECT_EQ(Bytes(catalogue, "SELECT Image FROM BookImage WHERE BookID = 1"), pictures.hobbit);
    EXPECT_EQ(Bytes(catalogue, "SELECT Image FROM BookImage WHERE BookID = 2"), pictures.steppenwolf);
    EXPECT_EQ(ReadJpegSize(Bytes(catalogue, "SELECT ImageThumbnail FROM BookImage WHERE BookID = 1")), QSize(75, 150));
    EXPECT_EQ(ReadJpegSize(Bytes(catalogue, "SELECT ImageThumbnail FROM BookImage WHERE BookID = 2")), QSize(100, 150));
}

// The form on an open catalogue, with the main form's engine, as the main form shows it.
class AllMyBooksForm : public ImportFormTest<TfrmAllMyBooks> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        main = std::make_unique<TfrmMain>();
        Open();
    }
    void TearDown() override
    {
        OpDAO3xTesting::reset();
        jet::setAccessOpener(nullptr);
        ImportFormTest::TearDown();
        main.reset();
    }
    // A fresh engine of the main form each time, dropped again by Close.
    void Open() override
    {
        main->DBEngine = CreateDefaultDAOEngine();
        OpenTarget(*main->DBEngine, catalogue.path());
    }
    void Close() override
    {
        ImportFormTest::Close();
        if (main)
            main->DBEngine.reset();
    }
    QString Source(const QString& extraSql = {}, const std::vector<Picture>& pictures = {},
                   const QString& name = "books.amb")
    {
        const QString path = dir.filePath(name);
        QFile::remove(path);
        MakeSource(path, extraSql, pictures);
        return path;
    }
    // The whole catalogue as it is now (closing it for the look).
    std::vector<Rows> Snapshot()
    {
        Close();
        std::vector<Rows> all = WholeCatalogue(catalogue.path(), kAllTables);
        Open();
        return all;
    }

    std::unique_ptr<TfrmMain> main;
};

// Only the books of the fixture named, by their source BookID.
QString KeepBooks(const QString& ids)
{
    return QStringLiteral("DELETE FROM Books WHERE BookID NOT IN (%1);").arg(ids);
}

}  // namespace

TEST(AllMyBooksRules, Isbn)
{
    const struct {
        QString text, expected;
    } cases[] = {
        {"", ""},
        {"0261102214", "0261102214"},
        // A 13-character part, a comma, a blank and a 17-character part: the longer one.
        {"9780261102217, 0-261-10221-4 pbk", "0-261-10221-4 pbk"},
        // Two parts of one length: the first.
        {"0553262505,0553383043", "0553262505"},
        {" 0553262505 , 978055338304 ", "978055338304"},
        // Only the first comma divides; the second part runs to the end.
        {"1,22,3", "22,3"},
        {",", ""},
        {"123456789012345678901234567890", "1234567890123456789012345"},
        {"x," + QString(30, u'9'), QString(25, u'9')},
        // Trimming takes control characters with the blanks, not other white space.
        {"\t12\r\n,\xA0" "1", "12"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AllMyBooksIsbn(c.text), c.expected) << c.text.toStdString();
}

TEST(AllMyBooksRules, RatingWhateverTheLocale)
{
    const struct {
        QString text, expected;
    } cases[] = {
        {"90", "4.5"}, {"100", "5"}, {"85", "4.3"}, {"0", "0"}, {"1", "0.1"}, {"3", "0.2"}, {"10", "0.5"},
        {"19", "1"},   {"099", "5"}, {"200", "10"}, {"18446744073709551615", "922337203685477580.8"},
        // Not a number: the text as it is.
        {"", ""}, {"4.5", "4.5"}, {"Good", "Good"}, {"9 0", "9 0"}, {"-20", "-20"},
        {"99999999999999999999999", "99999999999999999999999"},
        {QString::fromUtf8("\xD9\xA9\xD9\xA0"), QString::fromUtf8("\xD9\xA9\xD9\xA0")},  // Arabic-Indic 90
    };
    FormatSettings comma;
    comma.decimalSeparator = ',';
    const FormatSettings before = formatSettings();
    for (const FormatSettings& settings : {FormatSettings(), comma}) {
        setFormatSettings(settings);
        for (const auto& c : cases)
            EXPECT_EQ(AllMyBooksRating(c.text), c.expected) << c.text.toStdString();
    }
    setFormatSettings(before);
}

TEST(AllMyBooksRules, Registered)
{
    EXPECT_EQ(AllMyBooksRegistered(Variant::null()), std::nullopt);
    EXPECT_EQ(AllMyBooksRegistered(Variant::fromDateTime(QDateTime(QDate(2008, 12, 24), QTime(23, 59, 59), Qt::UTC))),
              "20081224");
    EXPECT_EQ(AllMyBooksRegistered(Variant::fromDateTime(QDateTime(QDate(812, 3, 4), QTime(0, 0), Qt::UTC))),
              "08120304");
}

TEST(AllMyBooksImport, FixtureThroughTheDriver)
{
    TempCatalogue catalogue;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const FixturePictures pictures;
    const QString source = dir.filePath("books.amb");
    MakeSource(source, {}, pictures.all());
    const QByteArray sourceBytes = FileBytes(source);

    const DriverResult run = RunDriver({"--catalogue", catalogue.path(), "--source", "allmybooks", source});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.boxes, QStringList{"All My Books (4) | " + Shown(kSuccess)});
    ExpectFixtureRows(catalogue.path(), pictures);
    // The source is only read.
    EXPECT_EQ(FileBytes(source), sourceBytes);
}

// A person or subject whose Name is Null names nobody: the import goes on,
// and every book comes out as if that link were not in the source, keeping
// its other authors, editors, translators and subjects.
TEST(AllMyBooksImport, ANullNameIsLeftOutAndTheImportGoesOn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The driver's import of a source made with extraSql into catalogue.
    const auto import = [&](const QString& extraSql, const TempCatalogue& catalogue) {
        const QString source = dir.filePath("books.amb");
        QFile::remove(source);
        MakeSource(source, extraSql);
        const DriverResult run = RunDriver({"--catalogue", catalogue.path(), "--source", "allmybooks", source});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.boxes, QStringList{"All My Books (4) | " + Shown(kSuccess)});
    };
    const struct {
        QString nulls;     // the Null names
        QString withouts;  // the same source without their links
    } cases[] = {
        // An author of book 2 beside a blank one, the editor of books 1 and
        // 3, the only subject of book 2.
        {"UPDATE Authors SET Name = NULL WHERE AuthorID IN (2, 3); UPDATE Subjects SET Name = NULL WHERE SubjID = 3;",
         "DELETE FROM AuthorsLink WHERE AuthorID = 3; DELETE FROM EditorsLink WHERE AuthorID = 2; "
         "DELETE FROM SubjectsLink WHERE SubjID = 3;"},
        // The first of book 1's two authors and the only author of book 3,
        // the translator of book 2, the first subject of book 1 and the
        // only one of book 3.
        {"INSERT INTO AuthorsLink VALUES (1, 3); UPDATE Authors SET Name = NULL WHERE AuthorID IN (1, 4); "
         "UPDATE Subjects SET Name = NULL WHERE SubjID = 1;",
         "INSERT INTO AuthorsLink VALUES (1, 3); DELETE FROM AuthorsLink WHERE AuthorID = 1; "
         "DELETE FROM TranslatorsLink WHERE AuthorID = 4; DELETE FROM SubjectsLink WHERE SubjID = 1;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nulls.toStdString());
        const TempCatalogue nulls, withouts;
        import(c.nulls, nulls);
        import(c.withouts, withouts);
        EXPECT_EQ(WholeCatalogue(nulls.path(), kTablesWithoutGuids), WholeCatalogue(withouts.path(), kTablesWithoutGuids));
        if (&c != &cases[1])
            continue;
        // Book 1 keeps its other author, who gives its sort key, and its
        // other subject, now its primary genre; book 3 has none left.
        EXPECT_EQ(Query(nulls.path(), "SELECT b.BookID, b.AuthorSort, p.Name, g.Genre FROM (Book b LEFT JOIN "
                                      "AuthorBookLink l ON l.BookID = b.BookID AND l.RoleID IS NULL) LEFT JOIN "
                                      "Person p ON p.PersonID = l.PersonID LEFT JOIN Genre g ON g.GenreID = "
                                      "b.PrimaryGenreID WHERE b.BookID IN (1, 3) ORDER BY b.BookID"),
                  (Rows{{"1", "Hesse, Hermann", "Hermann Hesse", "The Arts"}, {"3", "", "NULL", "NULL"}}));
        EXPECT_EQ(Query(nulls.path(), "SELECT COUNT(*) FROM CreditBookLink"), (Rows{{"0"}}));
    }
}

TEST(AllMyBooksImport, DriverReportsASourceThatIsNoDatabase)
{
    TempCatalogue catalogue;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath("notes.amb");
    WriteFile(source, "just some text");
    const DriverResult run = RunDriver({"--catalogue", catalogue.path(), "--source", "allmybooks", source});
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.boxes.size(), 1);
    EXPECT_TRUE(run.boxes[0].startsWith("All My Books | An error occurred\n\nDAODBEngine.OpenDatabase failed"))
        << run.boxes[0].toStdString();
    EXPECT_EQ(Query(catalogue.path(), "SELECT COUNT(*) FROM Book"), (Rows{{"0"}}));
}

// An ".amb" file is an Access file: opened read-only through the reader (here
// a stand-in serving the fixture's tables), held exclusively all the same.
TEST_F(AllMyBooksForm, AnAccessFileGivesTheSameRows)
{
    const FixturePictures pictures;
    const QString tables = Source({}, pictures.all(), "tables.sqlite");
    const QString source = dir.filePath("access.amb");
    WriteFile(source, AccessHeader());
    jet::setAccessOpener([tables](const QString&) { return std::make_unique<SqliteTableSource>(tables); });

    Start(source);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, kSuccess);
    EXPECT_EQ(boxes.last().caption, "All My Books (4)");
    Close();
    ExpectFixtureRows(catalogue.path(), pictures);
    Open();
    EXPECT_EQ(FileBytes(source), AccessHeader());
}

// The links of a book come in the link table's order, each naming the rows
// it holds the key of, whether or not the source has indexes on BookID and
// whichever road (a catalogue-like file, or an Access file copied into memory)
// the tables come by. A link whose book or key is Null, names no row or
// equals no whole number adds nothing; a book's second cover is not used.
TEST_F(AllMyBooksForm, LinksFollowTheLinkTablesOrderWithOrWithoutIndexes)
{
    const FixturePictures pictures;
    const QString odd = "INSERT INTO AuthorsLink VALUES (3, 3), (NULL, 1), (3, NULL), (3, 42), (3.5, 2), (99, 1); "
                        "DELETE FROM SubjectsLink WHERE BookID = 1; INSERT INTO SubjectsLink VALUES (1, 2), (1, 1);";
    const QString indexes = "CREATE INDEX AuthorsByBook ON AuthorsLink (BookID); "
                            "CREATE INDEX EditorsByBook ON EditorsLink (BookID); "
                            "CREATE INDEX TranslatorsByBook ON TranslatorsLink (BookID); "
                            "CREATE INDEX SubjectsByBook ON SubjectsLink (BookID); "
                            "CREATE INDEX ImagesByBook ON Images (BookID);";
    std::optional<std::vector<Rows>> first;
    for (const bool indexed : {false, true}) {
        for (const bool access : {false, true}) {
            SCOPED_TRACE(std::string(indexed ? "indexed" : "no index") + (access ? ", Access file" : ""));
            // Each run on a catalogue of its own, so that the whole catalogues compare.
            TempCatalogue fresh;
            Close();
            main->DBEngine = CreateDefaultDAOEngine();
            OpenTarget(*main->DBEngine, fresh.path());
            boxes.clear();
            const QString tables = Source(odd + (indexed ? indexes : QString()), pictures.all(), "tables.amb");
            QString source = tables;
            if (access) {
                source = dir.filePath("access.amb");
                WriteFile(source, AccessHeader());
                jet::setAccessOpener([tables](const QString&) { return std::make_unique<SqliteTableSource>(tables); });
            }
            Start(source);
            jet::setAccessOpener(nullptr);
            ASSERT_EQ(boxes.count(), 1u);
            ASSERT_EQ(boxes.last().text, kSuccess);
            EXPECT_EQ(Rows_("SELECT b.BookID, p.Name FROM AuthorBookLink b INNER JOIN Person p ON p.PersonID = "
                            "b.PersonID WHERE b.RoleID IS NULL AND b.BookID = 3 ORDER BY b.AuthorBookLinkID"),
                      (Rows{{"3", "J. R. R. Tolkien"}, {"3", "Hermann Hesse"}}));
            EXPECT_EQ(Rows_("SELECT AuthorSort FROM Book WHERE BookID = 3"), (Rows{{"Tolkien, J. R. R."}}));
            EXPECT_EQ(Rows_("SELECT g.Genre FROM GenreLink l INNER JOIN Genre g ON g.GenreID = l.GenreID "
                            "WHERE l.BookID = 1 ORDER BY l.GenreLinkID"),
                      (Rows{{"The Arts"}, {"Fantasy"}}));
            EXPECT_EQ(Rows_("SELECT g.Genre FROM Book b INNER JOIN Genre g ON g.GenreID = b.PrimaryGenreID "
                            "WHERE b.BookID = 1"),
                      (Rows{{"The Arts"}}));
            Close();
            const std::vector<Rows> all = WholeCatalogue(fresh.path(), kTablesWithoutGuids);
            EXPECT_EQ(Bytes(fresh.path(), "SELECT Image FROM BookImage WHERE BookID = 2"), pictures.steppenwolf);
            Open();
            if (first) {
                EXPECT_EQ(all, *first);
            } else {
                first = all;
            }
        }
    }
}

TEST_F(AllMyBooksForm, TheSourceIsHeldExclusivelyUntilTheLastBookAndClosedBeforeTheCommit)
{
    const QString source = Source();
    std::optional<bool> openableDuringTheRun;
    std::optional<bool> openableAtTheCommit;
    OpDAO3xTesting::setSeekObserver([&](const QString&, const std::array<Variant, 13>&) {
        if (!openableDuringTheRun)
            openableDuringTheRun = OpenableExclusively(source);
    });
    OpDAO3xTesting::setCommitObserver([&](bool) { openableAtTheCommit = OpenableExclusively(source); });
    Start(source);
    OpDAO3xTesting::setSeekObserver({});
    OpDAO3xTesting::setCommitObserver({});
    ASSERT_EQ(boxes.last().text, kSuccess);
    EXPECT_EQ(openableDuringTheRun, false);
    EXPECT_EQ(openableAtTheCommit, true);

    // After a failure, too, the file is free again.
    Start(Source("UPDATE Books SET title = '" + QString(300, u'x') + "' WHERE BookID = 2;"));
    ASSERT_TRUE(boxes.last().text.startsWith("An error occurred"));
    EXPECT_TRUE(OpenableExclusively(source));
}

TEST_F(AllMyBooksForm, AnEmptyBooksTableEndsWithSuccessAndNoBook)
{
    Start(Source("DELETE FROM Books;"));
    ASSERT_EQ(boxes.count(), 1u);
    ASSERT_TRUE(ExpectSuccess("All My Books"));
    EXPECT_EQ(Count("Book"), 0);
    EXPECT_EQ(Count("BookCustom"), 0);
}

TEST_F(AllMyBooksForm, ASourceThatCannotBeOpenedIsAnErrorAndWritesNothing)
{
    WriteFile(dir.filePath("text.amb"), "not a database at all");
    WriteFile(dir.filePath("empty.amb"), "");
    const QString good = Source();
    const struct {
        QString path;
        QString message;  // the start of the engine's description
    } cases[] = {
        {dir.filePath("none.amb"), "Could not find file"},
        {QString(), "Could not find file ''"},
        {dir.path(), "The database engine cannot open the file"},
        {dir.filePath("text.amb"), "Unrecognized database format"},
        {dir.filePath("empty.amb"), "Unrecognized database format"},
        // The path is used as typed: a trailing blank names another file.
        {good + " ", "Could not find file"},
        // The target itself is held by the import.
        {catalogue.path(), "Could not use"},
    };
    for (const auto& c : cases) {
        boxes.clear();
        Start(c.path);
        ASSERT_EQ(boxes.count(), 1u) << c.path.toStdString();
        EXPECT_TRUE(IsEngineError(boxes.last().text, "DAODBEngine.OpenDatabase failed", c.message));
        const QString description = main->DBEngine->GetErrors()->GetItem(Variant(0))->GetDescription();
        EXPECT_TRUE(description.startsWith(c.message)) << description.toStdString();
        EXPECT_TRUE(boxes.last().text.endsWith(u'\r' + description)) << description.toStdString();
        EXPECT_EQ(boxes.last().caption, "All My Books");
        EXPECT_EQ(boxes.last().icon(), MB_ICONERROR);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(Count("Book"), 0);
    }
}

// A table the import reads that the source lacks, or a value too long for an
// uncut column: the whole import rolls back (an earlier import stays exactly as it was), the caption
// names the failing book, the form stays open.
TEST_F(AllMyBooksForm, DamagedSourcesAndTooLongValuesRollEverythingBack)
{
    Start(Source(KeepBooks("1")));
    ASSERT_EQ(boxes.last().text, kSuccess);
    const std::vector<Rows> before = Snapshot();

    const struct {
        QString sql;
        QString caption;
        QString message;  // the failed call, or the whole message of another error; empty: any
        QString reason;   // a part of the engine's reason on the line after the failed call
    } cases[] = {
        {"DROP TABLE Location;", "All My Books", "DAODatabase.OpenRecordset failed", "'Location'"},
        {"DROP TABLE Bindings;", "All My Books", "DAODatabase.OpenRecordset failed", "'Bindings'"},
        {"DROP TABLE Books;", "All My Books", "DAODatabase.OpenRecordset failed", "'Books'"},
        {"DROP TABLE TranslatorsLink;", "All My Books (1)", "DAODatabase.OpenRecordset failed", "'TranslatorsLink'"},
        {"DROP TABLE Subjects;", "All My Books (1)", "DAODatabase.OpenRecordset failed", "'Subjects'"},
        {"ALTER TABLE Books DROP COLUMN dewey;", "All My Books (1)", "DAORecordset.GetCollect failed", "dewey"},
        {"ALTER TABLE AuthorsLink DROP COLUMN AuthorID;", "All My Books (1)", "DAORecordset.GetCollect failed",
         "AuthorID"},
        // Uncut columns: Title 253, OriginalTitle 150, LCCN and Dewey 25, the web link 255.
        {"UPDATE Books SET title = '" + QString(254, u't') + "' WHERE BookID = 3;", "All My Books (3)",
         "DAORecordset.SetCollect failed", "'Title'"},
        {"UPDATE Books SET originaltitle = '" + QString(151, u'o') + "' WHERE BookID = 3;", "All My Books (3)",
         "DAORecordset.SetCollect failed", "'OriginalTitle'"},
        {"UPDATE Books SET loc = '" + QString(26, u'l') + "' WHERE BookID = 3;", "All My Books (3)",
         "DAORecordset.SetCollect failed", "'LCCN'"},
        {"UPDATE Books SET dewey = '" + QString(26, u'd') + "' WHERE BookID = 3;", "All My Books (3)",
         "DAORecordset.SetCollect failed", "'Dewey'"},
        {"UPDATE Books SET url = '" + QString(256, u'u') + "' WHERE BookID = 3;", "All My Books (3)",
         "DAORecordset.SetCollect failed", "'URL'"},
        // AuthorSort (100) takes the first author's sort key as it is.
        {"UPDATE Authors SET Name = '" + QString(101, u'a') + "' WHERE AuthorID = 3;", "All My Books (2)", "", ""},
    };
    for (const auto& c : cases) {
        boxes.clear();
        Start(Source(c.sql));
        ASSERT_EQ(boxes.count(), 1u) << c.sql.toStdString();
        EXPECT_TRUE(boxes.last().text.startsWith("An error occurred\r\r")) << c.sql.toStdString();
        if (!c.reason.isEmpty()) {
            EXPECT_TRUE(IsEngineError(boxes.last().text, c.message, c.reason)) << c.sql.toStdString();
        } else if (!c.message.isEmpty()) {
            EXPECT_EQ(boxes.last().text, "An error occurred\r\r" + c.message) << c.sql.toStdString();
        }
        EXPECT_EQ(boxes.last().caption, c.caption) << c.sql.toStdString();
        EXPECT_EQ(boxes.last().icon(), MB_ICONERROR);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(Snapshot(), before) << c.sql.toStdString();
    }
}

TEST_F(AllMyBooksForm, StartAgainAfterAFailureRunsTheWholeImportAfresh)
{
    const QString path = Source("UPDATE Books SET title = '" + QString(300, u'x') + "' WHERE BookID = 2;");
    Start(path);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().caption, "All My Books (2)");
    form->btnStart->click();
    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_EQ(boxes.last().caption, "All My Books (2)");
    EXPECT_EQ(Count("Book"), 0);
    EXPECT_EQ(Count("Person"), 0);

    Source(KeepBooks("1, 2"));
    form->btnStart->click();
    ASSERT_EQ(boxes.count(), 3u);
    EXPECT_EQ(boxes.last().text, kSuccess);
    EXPECT_EQ(boxes.last().caption, "All My Books (2)");
    EXPECT_EQ(Rows_("SELECT Title FROM Book ORDER BY BookID"), (Rows{{"The Hobbit"}, {"Steppenwolf"}}));
    EXPECT_FALSE(form->isVisible());
}

// A cover that cannot be had leaves the book without a picture row and
// without a message; the import goes on.
TEST_F(AllMyBooksForm, CoverProblemsLeaveNoPictureAndNoMessage)
{
    const QByteArray good = Jpeg(30, 20);
    const struct {
        QString sql;
        std::vector<Picture> pictures;
    } cases[] = {
        {"", {{1, true, QByteArray("")}}},                    // no bytes
        {"", {{1, true, Png(20, 20, Qt::blue)}}},             // not a JPEG
        {"", {{1, true, Jpeg(200, 300).left(400)}}},          // cut short
        {"", {{1, true, QByteArray("\xFF\xD8 garbage")}}},    // a JPEG start and nothing else
        {"", {{1, false, good}}},                             // no cover among the pictures
        {"INSERT INTO Images (BookID, Cover, image) VALUES (1, 1, NULL);", {}},
        {"DROP TABLE Images;", {}},
        {"DROP TABLE Images; CREATE TABLE Images (ImageID INTEGER PRIMARY KEY AUTOINCREMENT, BookID LONG, "
         "image LONGBINARY); INSERT INTO Images (BookID, image) VALUES (1, x'FFD8FF');", {}},
        {"DROP TABLE Images; CREATE TABLE Images (ImageID INTEGER PRIMARY KEY AUTOINCREMENT, BookID LONG, "
         "Cover BIT, picture LONGBINARY); INSERT INTO Images (BookID, Cover) VALUES (1, 1);", {}},
    };
    int run = 0;
    for (const auto& c : cases) {
        boxes.clear();
        Start(Source(KeepBooks("1, 3") + c.sql, c.pictures));
        ASSERT_EQ(boxes.count(), 1u) << run;
        EXPECT_EQ(boxes.last().text, kSuccess) << run;
        EXPECT_EQ(boxes.last().caption, "All My Books (2)");
        ++run;
        EXPECT_EQ(Count("Book"), 2 * run) << run;
        EXPECT_EQ(Count("BookImage"), 0) << run;
    }
    // The next book's picture is not disturbed by an abandoned one.
    boxes.clear();
    Start(Source(KeepBooks("1, 2"), {{1, true, QByteArray("no picture")}, {2, true, good}}));
    ASSERT_EQ(boxes.last().text, kSuccess);
    EXPECT_EQ(Rows_("SELECT BookID, [Index], ImageType FROM BookImage"), (Rows{{QString::number(2 * run + 2), "1", "2"}}));
    EXPECT_EQ(Count("BookImage"), 1);
}

TEST_F(AllMyBooksForm, AnAuthorWithoutASortKeyLeavesAuthorSortToTheNext)
{
    // The catalogue knows Hermann Hesse already, without a sort key.
    auto persons = database->OpenRecordset("Person", Variant(1), MissingParam);
    persons->AddNew();
    persons->SetCollect("Name", "hermann hesse");
    persons->SetCollect("SortBy", "");
    persons->Update();
    persons.reset();

    Start(Source(KeepBooks("2") + "DELETE FROM AuthorsLink; INSERT INTO AuthorsLink VALUES (2, 3), (2, 4), (2, 1);"));
    ASSERT_EQ(boxes.last().text, kSuccess);
    EXPECT_EQ(Rows_("SELECT AuthorSort FROM Book"), (Rows{{"Creighton, Basil"}}));
    EXPECT_EQ(Rows_("SELECT PersonID FROM AuthorBookLink ORDER BY AuthorBookLinkID"), (Rows{{"1"}, {"2"}, {"3"}}));
}

TEST_F(AllMyBooksForm, TitleSortIsTheTitleCutAndTheRatingsTextIsLookedUp)
{
    const QString title(253, u'T');
    Start(Source(KeepBooks("1") + "UPDATE Books SET title = '" + title + "';"));
    ASSERT_EQ(boxes.last().text, kSuccess);
    EXPECT_EQ(Rows_("SELECT Len(Title), Len(TitleSort) FROM Book"), (Rows{{"253", "152"}}));

    // A source whose rating is text.
    boxes.clear();
    Start(Source(KeepBooks("1") + "ALTER TABLE Books RENAME COLUMN rating TO oldrating; "
                 "ALTER TABLE Books ADD COLUMN rating TEXT(20) COLLATE NOCASE; UPDATE Books SET rating = 'Great 5';"));
    ASSERT_EQ(boxes.last().text, kSuccess);
    EXPECT_EQ(Rows_("SELECT r.PersonalRating FROM Book b INNER JOIN PersonalRating r "
                    "ON r.PersonalRatingID = b.PersonalRatingID WHERE b.BookID = 2"),
              (Rows{{"Great 5"}}));
}

TEST_F(AllMyBooksForm, CancelBeforeStartTouchesNothing)
{
    ExpectCancelBeforeStartTouchesNothing();
}

TEST_F(AllMyBooksForm, LayoutHelpAndBrowse)
{
    form = std::make_unique<TfrmAllMyBooks>(nullptr);
    EXPECT_EQ(form->objectName(), "frmAllMyBooks");
    EXPECT_EQ(form->windowTitle(), "All My Books");
    EXPECT_EQ(form->size(), QSize(418, 196));
    EXPECT_EQ(form->Label1->text(), "Instructions");
    EXPECT_EQ(form->Label2->text(), "1. Click the Option button and select the All My Books database file.");
    EXPECT_EQ(form->Label2->pos(), QPoint(8, 36));
    EXPECT_EQ(form->Label4->text(), "2. Click the Start button.");
    EXPECT_EQ(form->Label4->pos(), QPoint(8, 55));
    EXPECT_EQ(form->Label5, nullptr);
    EXPECT_EQ(form->Shape1->geometry(), QRect(8, 84, 401, 1));
    EXPECT_EQ(form->lblCSV->text(), "All My Books database");
    EXPECT_EQ(form->lblCSV->pos(), QPoint(8, 102));
    EXPECT_EQ(form->txtDB->objectName(), "txtDB");
    EXPECT_EQ(form->txtDB->geometry(), QRect(8, 121, 402, 21));
    EXPECT_EQ(form->txtDB->ButtonWidth(), 15);
    EXPECT_EQ(form->btnStart->geometry(), QRect(173, 163, 75, 25));
    EXPECT_EQ(form->btnCancel->geometry(), QRect(254, 163, 75, 25));
    EXPECT_EQ(form->btnHelp->geometry(), QRect(335, 163, 75, 25));
    EXPECT_EQ(form->btnStart->text(), "&Start");

    ASSERT_TRUE(ExpectHelpAt(1700));

    // While the edit is empty, browsing starts in the shared application
    // data's AllMyBooks folder when it exists, else in the documents.
    setDocumentsFolder(dir.filePath("documents"));
    setCommonAppDataFolder(dir.filePath("programdata"));
    OpenDialogRecorder dialogs;
    form->txtDB->ButtonClick();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().InitialDir, MyDocumentsFolder());
    EXPECT_EQ(dialogs.last().DefaultExt, "amb");
    EXPECT_EQ(dialogs.last().Filter, "Databases|*.amb|All Files|*.*");
    EXPECT_EQ(dialogs.last().Title, "All My Books Database File");
    EXPECT_EQ(dialogs.last().FileName, "");
    EXPECT_EQ(form->txtDB->Text(), "");

    ASSERT_TRUE(QDir().mkpath(dir.filePath("programdata/AllMyBooks")));
    dialogs.queueAnswer(dir.filePath("programdata/AllMyBooks/My Books.amb"));
    form->txtDB->ButtonClick();
    EXPECT_EQ(dialogs.last().InitialDir, dir.filePath("programdata") + "/AllMyBooks");
    EXPECT_EQ(form->txtDB->Text(), dir.filePath("programdata/AllMyBooks/My Books.amb"));

    // With a path in the edit: its folder; a cancelled dialog changes nothing.
    form->txtDB->SetText(dir.filePath("elsewhere/books.amb"));
    form->txtDB->ButtonClick();
    EXPECT_EQ(dialogs.last().InitialDir, dir.filePath("elsewhere") + "/");
    EXPECT_EQ(dialogs.last().FileName, "");
    EXPECT_EQ(form->txtDB->Text(), dir.filePath("elsewhere/books.amb"));
    setCommonAppDataFolder(QString());
    setDocumentsFolder(QString());
}
