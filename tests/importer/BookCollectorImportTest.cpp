// The Book Collector import from end to end: the fixture export through the
// headless driver with every written row checked, the same export through
// the form, single values of small books, and the run over bad input,
// damaged covers and failures part-way.
#include "foundation/LumCommonBase.h"
#include "foundation/LumImage.h"
#include "foundation/OpDAO3x.h"
#include "importer/BookCollectorExport.h"
#include "importer/F_BookCollector.h"
#include "importer/F_Main.h"
#include "platform/graphics/Jpeg.h"
#include "platform/rtl/AnsiCodec.h"
#include "pictures/PngBytes.h"
#include "platform/ui/ButtonEdit.h"
#include "support/ByteArray.h"
#include "support/CatalogueFile.h"
#include "support/GifFile.h"
#include "support/ImportFormTest.h"
#include "support/ImportTestSupport.h"
#include "support/PngFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Runs the Book Collector import end to end and checks what lands in the catalogue. Each test
// writes an export, built with Export and Book or copied from the fixture, into a temporary
// folder. It imports it through RunDriver or through a TfrmBookCollector on the open catalogue of
// the ImportFormTest base, then reads tables back with SQL through Query, Rows_ and Bytes.
// LabelledCatalogue flattens every table of kAllTables into labelled rows, so two catalogues
// compare row by row with ExpectSameRows. Form tests inspect boxes, the message boxes shown, and
// clear it before each Start.
const QString kFixture = QStringLiteral(VOLARIX_FIXTURES_DIR "/bookcollector/books.xml");

// Every table the import may write.
const char* kAllTables[] = {
    "Book",         "BookCustom",    "Contents",     "ContentsCustom", "BookImage",        "Media",
    "WebLinks",     "FileLinks",     "AuthorBookLink", "AuthorContentsLink", "CreditBookLink", "CreditContentsLink",
    "KeywordBookLink", "ReadHistory", "GenreLink",   "Person",         "CreditRole",       "Keyword",
    "Genre",        "Status",        "PersonalRating", "Series",       "Publisher",        "Country",
    "Language",     "Binding",       "PrintedBy",    "AcquiredFrom",   "TblCurrency",      "Condition",
    "Owner",        "Location",      "Edition",      "Printing",       "BookCustom05",     "BookCustom06",
    "BookCustom07", "BookCustom08",  "ContentsCustom04", "ContentsCustom05"};

std::unique_ptr<DAODatabase> OpenCatalogue(DAODBEngine& engine, const QString& path)
{
    return engine.OpenDatabase(path, Variant(true), Variant(false), MissingParam);
}

// Every table's rows, each row led by its table's name; the import times
// and new GUIDs left out (they differ between runs).
Rows LabelledCatalogue(const QString& path)
{
    Rows all;
    auto engine = CreateDefaultDAOEngine();
    auto db = OpenCatalogue(*engine, path);
    // Tables are read in kAllTables order and rows by their first column, so two catalogues with
    // the same content flatten into the same order.
    for (const char* table : kAllTables) {
        const QString name = QLatin1String(table);
        for (QStringList& row : Query(*db, QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(name))) {
            // Columns are dropped by position, so these indices must follow any change to the
            // column order of Book, Contents or CreditRole.
            if (name == "Book")
                row.removeAt(1);  // LastModified
            else if (name == "Contents")
                row.removeAt(8);  // LastModified
            else if (name == "CreditRole")
                row.removeAt(3);  // FIELD_GUID
            // The name goes in front only after the removal, so the indices above count from the
            // table's own first column.
            row.prepend(name);
            all.push_back(std::move(row));
        }
    }
    return all;
}

void ExpectSameRows(const Rows& actual, const Rows& expected, const std::string& context)
{
    // The sizes are asserted first so the loop never indexes past either list. Rows are compared
    // joined with " | ", so a failure prints whole rows.
    ASSERT_EQ(actual.size(), expected.size()) << context;
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_EQ(actual[i].join(" | ").toStdString(), expected[i].join(" | ").toStdString()) << context;
}

// The fixture export in a folder of its own with the cover files it names
// (by Windows paths whose tails lie below that folder).
struct FixtureExport {
    // Copies the fixture export next to cover files under Images. The export names them by Windows
    // paths, and the import finds them by the tail below this folder; the front cover's extension
    // is upper-case GIF. front and back keep the bytes written, so stored images compare byte for
    // byte.
    FixtureExport()
    {
        path = dir.filePath("books.xml");
        QFile::copy(kFixture, path);
        front = MakeGif(40, 60, Qt::red);
        back = Jpeg(90, 120);
        WriteFile(dir.filePath("Images/hobbit.GIF"), front);
        WriteFile(dir.filePath("Images/hobbit-back.jpg"), back);
        WriteFile(dir.filePath("Images/earthsea-back.gif"), MakeGif(10, 10, Qt::blue));
    }
    // The folder, with everything written into it, is removed when the object is destroyed.
    QTemporaryDir dir;
    QString path;
    QByteArray front, back;
};

QByteArray Export(const QByteArray& books)
{
    // Wraps book elements in the bookinfo/bookList envelope with a UTF-8 declaration; Export("")
    // gives a well-formed export without books.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<bookinfo><bookList>" + books + "</bookList></bookinfo>\n";
}

QByteArray Book(const QByteArray& inner)
{
    return "<book>" + inner + "</book>";
}

// The form on an open catalogue, as the main form shows it.
class BookCollectorForm : public ImportFormTest<TfrmBookCollector> {
protected:
    QString Source(const QByteArray& bytes, const QString& name = "export.xml") { return WriteSource(bytes, name); }
    // The catalogue as it stands, read after closing it (as the main form would).
    Rows Snapshot()
    {
        // Closes the form's catalogue before LabelledCatalogue opens it with its own engine, and
        // reopens it after, so later Starts in the same test find it open.
        Close();
        Rows all = LabelledCatalogue(catalogue.path());
        Open();
        return all;
    }
};

}  // namespace

TEST(BookCollectorImport, FixtureThroughTheDriver)
{
    TempCatalogue catalogue;
    FixtureExport source;
    const QString db = catalogue.path();

    // The driver takes the catalogue, the source kind and the export path; its message boxes come
    // back in run.boxes as caption and shown text.
    const DriverResult run = RunDriver({"--catalogue", db, "--source", "bookcollector", source.path});
    EXPECT_EQ(run.exitCode, 0);
    // The caption counts the export's books, 3 here.
    EXPECT_EQ(run.boxes, QStringList{"Book Collector v8 (3) | " + Shown(kSuccess)});

    // The book's own columns.
    EXPECT_EQ(Query(db, "SELECT BookID, Title, TitleSort, Subtitle, ReferenceNo, ISBN, Pages, OriginalTitle, "
                        "OriginalSubtitle, OriginalCopyright, Price, Value, CoverPrice, DateAcquired, ReleaseNo, "
                        "PublishDate, LCCN, Dewey, Dim_Width, Dim_Height, LastRead, ReadCount, AuthorSort, "
                        "MediaCount, NumberOfSections, LastModified IS NULL FROM Book ORDER BY BookID"),
              (Rows{{"1", "The Hobbit", "Hobbit, The", "There and Back Again", "BC-0001", "0261102214", "310",
                     "The Hobbit", "or There and Back Again", "19370921", "12.5", "40", "7.99", "20090307", "2",
                     "199512", "95-123456", "823.912", "21", "13", "20200105", "3",
                     "Tolkien, J. R. R.Tolkien, Christopher", "1", "3", "0"},
                    {"2", "A Wizard of Earthsea", "Wizard of Earthsea, A", "", "", "", "0", "", "", "", "0", "0",
                     "12.5", "", "0", "", "", "", "0", "0", "NULL", "3", "Le Guin, Ursula K.", "NULL", "NULL", "0"},
                    {"3", "", "", "", "", "", "0", "", "", "", "0", "0", "NULL", "", "0", "", "", "", "0", "0",
                     "NULL", "NULL", "NULL", "NULL", "NULL", "0"}}));
    // The plain-text columns hold the synopsis and notes as lines ending "\r\n"; a book without
    // them gets NULL, not an empty string.
    EXPECT_EQ(Query(db, "SELECT Synopsis_PlainText, Notes_PlainText FROM Book ORDER BY BookID"),
              (Rows{{"Bilbo sets out.\r\nDragons & dwarves follow.", "First edition\r\nSigned & dated"},
                    {QString::fromUtf8("Ged\u2019s shadow \u03A9\r\ncrosses the sea."), "NULL"},
                    {"NULL", "NULL"}}));
    // The long binaries hold the same text in Windows-1252.
    EXPECT_EQ(Bytes(db, "SELECT Synopsis FROM Book WHERE BookID = 1"),
              QByteArray("Bilbo sets out.\r\nDragons & dwarves follow."));
    // In Windows-1252 the right single quotation mark is byte 0x92 and Ω has no code, so it is
    // written as "?"; the plain-text column above keeps both characters.
    EXPECT_EQ(Bytes(db, "SELECT Synopsis FROM Book WHERE BookID = 2"),
              QByteArray("Ged\x92s shadow ?\r\ncrosses the sea."));
    EXPECT_EQ(Bytes(db, "SELECT Notes FROM Book WHERE BookID = 1"), QByteArray("First edition\r\nSigned & dated"));

    // Lookups of the book; -1 for an empty value, nothing for the skipped ones.
    EXPECT_EQ(Query(db, "SELECT b.BookID, st.Status, r.PersonalRating, s.Series, op.Publisher, oc.Country, "
                        "ol.Language, bi.Binding, p.Publisher, pb.PrintedBy, c.Country, l.Language, a.AcquiredFrom, "
                        "cu.Currency, co.Condition, o.Owner, lo.Location, e.Edition, pr.Printing, g.Genre "
                        "FROM Book b LEFT JOIN Status st ON st.StatusID = b.StatusID "
                        "LEFT JOIN PersonalRating r ON r.PersonalRatingID = b.PersonalRatingID "
                        "LEFT JOIN Series s ON s.SeriesID = b.SeriesID "
                        "LEFT JOIN Publisher op ON op.PublisherID = b.OriginalPublisherID "
                        "LEFT JOIN Country oc ON oc.CountryID = b.OriginalCountryID "
                        "LEFT JOIN Language ol ON ol.LanguageID = b.OriginalLanguageID "
                        "LEFT JOIN Binding bi ON bi.BindingID = b.BindingID "
                        "LEFT JOIN Publisher p ON p.PublisherID = b.PublisherID "
                        "LEFT JOIN PrintedBy pb ON pb.PrintedByID = b.PrintedByID "
                        "LEFT JOIN Country c ON c.CountryID = b.CountryID "
                        "LEFT JOIN Language l ON l.LanguageID = b.LanguageID "
                        "LEFT JOIN AcquiredFrom a ON a.AcquiredFromID = b.AcquiredFromID "
                        "LEFT JOIN TblCurrency cu ON cu.TblCurrencyID = b.CoverPrice_CurrencyID "
                        "LEFT JOIN Condition co ON co.ConditionID = b.ConditionID "
                        "LEFT JOIN Owner o ON o.OwnerID = b.OwnerID "
                        "LEFT JOIN Location lo ON lo.LocationID = b.LocationID "
                        "LEFT JOIN Edition e ON e.EditionID = b.EditionID "
                        "LEFT JOIN Printing pr ON pr.PrintingID = b.PrintingID "
                        "LEFT JOIN Genre g ON g.GenreID = b.PrimaryGenreID ORDER BY b.BookID"),
              (Rows{{"1", "In Collection", "3.5", "Middle-earth", "Allen & Unwin", "United Kingdom", "English",
                     "Hardcover", "HarperCollins", "Clays Ltd", "United Kingdom", "English",
                     QString::fromUtf8("Antiquariat M\xC3\xBCller"), "GBP", "Fine", "Jane Reader", "Shelf A", "First",
                     "3", "Fantasy"},
                    {"2", "NULL", "abc", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL",
                     "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"},
                    {"3", "NULL", "4", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL",
                     "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"}}));
    // Books 2 and 3 carry -1 in these lookups where the export gives the value empty, and NULL
    // where nothing is written; only book 3 has a PrintingID of -1.
    EXPECT_EQ(Query(db, "SELECT StatusID, SeriesID, PublisherID, BindingID, CountryID, OwnerID, "
                        "CoverPrice_CurrencyID, PrintingID, PrimaryGenreID FROM Book ORDER BY BookID"),
              (Rows{{"1", "1", "2", "1", "1", "1", "1", "1", "1"},
                    {"-1", "-1", "-1", "-1", "-1", "-1", "NULL", "NULL", "NULL"},
                    {"-1", "-1", "-1", "-1", "-1", "-1", "NULL", "-1", "NULL"}}));
    // The owner gets a sort name built from the name, surname first, whereas the currency gets
    // none.
    EXPECT_EQ(Query(db, "SELECT Owner, SortBy FROM Owner"), (Rows{{"Jane Reader", "Reader, Jane"}}));
    EXPECT_EQ(Query(db, "SELECT Currency, SortBy FROM TblCurrency"), (Rows{{"GBP", "NULL"}}));
    // Ratings are stored in the order first met, after halving; text that is not a number, such as
    // "abc", is stored as written.
    EXPECT_EQ(Query(db, "SELECT PersonalRating FROM PersonalRating ORDER BY PersonalRatingID"),
              (Rows{{"3.5"}, {"abc"}, {"4"}}));

    // The twin.
    EXPECT_EQ(Query(db, "SELECT c.BookID, Custom01, Custom02, Custom03, c5.BookCustom05, c6.BookCustom06, "
                        "c7.BookCustom07, c8.BookCustom08, Custom11, Custom12 FROM BookCustom c "
                        "LEFT JOIN BookCustom05 c5 ON c5.BookCustom05ID = c.Custom05ID "
                        "LEFT JOIN BookCustom06 c6 ON c6.BookCustom06ID = c.Custom06ID "
                        "LEFT JOIN BookCustom07 c7 ON c7.BookCustom07ID = c.Custom07ID "
                        "LEFT JOIN BookCustom08 c8 ON c8.BookCustom08ID = c.Custom08ID ORDER BY c.BookID"),
              (Rows{{"1", "Shelf note", "Gift", "To my children", "Box 1", "Loaned", "Acid-free", "Vol. 1", "true",
                     "false"},
                    {"2", "", "", "", "NULL", "NULL", "NULL", "NULL", "false", "true"},
                    {"3", "", "", "", "NULL", "NULL", "NULL", "NULL", "false", "false"}}));

    // Genres (the first of book 2 has no name, so it has no primary genre) and reading.
    EXPECT_EQ(Query(db, "SELECT l.BookID, g.Genre FROM GenreLink l INNER JOIN Genre g ON g.GenreID = l.GenreID "
                        "ORDER BY l.GenreLinkID"),
              (Rows{{"1", "Fantasy"}, {"1", "Children's"}, {"2", "Fantasy"}}));
    // Only book 1 has a reading date, so ReadHistory gets one row, holding the same value as its
    // LastRead.
    EXPECT_EQ(Query(db, "SELECT BookID, Date FROM ReadHistory"), (Rows{{"1", "20200105"}}));

    // Covers: a stored GIF with its thumbnail, a stored back JPEG without one,
    // an external back GIF; no row for a front cover whose file is missing.
    EXPECT_EQ(Query(db, "SELECT BookID, [Index], ImageType, ImageExternal, ImageFilename, Image, ImageThumbnail IS NULL "
                        "FROM BookImage ORDER BY BookImageID"),
              (Rows{{"1", "1", "1", "false", "NULL", QStringLiteral("<%1 bytes>").arg(source.front.size()), "0"},
                    {"1", "2", "2", "false", "NULL", QStringLiteral("<%1 bytes>").arg(source.back.size()), "1"},
                    {"2", "2", "99", "true", "C:\\Collector\\Images\\earthsea-back.gif", "NULL", "1"}}));
    // The stored images are the cover files' bytes unchanged, not re-encoded.
    EXPECT_EQ(Bytes(db, "SELECT Image FROM BookImage WHERE BookImageID = 1"), source.front);
    EXPECT_EQ(Bytes(db, "SELECT Image FROM BookImage WHERE BookImageID = 2"), source.back);
    // The thumbnail is a JPEG whose size is TLumImage::ThumbnailSize of the 40 by 60 front fitted
    // into 100 by 150.
    EXPECT_EQ(ReadJpegSize(Bytes(db, "SELECT ImageThumbnail FROM BookImage WHERE BookImageID = 1")),
              TLumImage::ThumbnailSize(40, 60, 100, 150, true));

    // Keywords: an empty name still links, with -1.
    EXPECT_EQ(Query(db, "SELECT l.BookID, l.KeywordID, k.Keyword FROM KeywordBookLink l "
                        "LEFT JOIN Keyword k ON k.KeywordID = l.KeywordID ORDER BY l.KeywordBookLinkID"),
              (Rows{{"1", "1", "dragons"}, {"1", "-1", "NULL"}}));

    // Authors and credits of the books; the sort name given, else made from the name.
    EXPECT_EQ(Query(db, "SELECT l.BookID, p.Name, p.SortBy, l.RoleID FROM AuthorBookLink l "
                        "INNER JOIN Person p ON p.PersonID = l.PersonID ORDER BY l.AuthorBookLinkID"),
              (Rows{{"1", "J. R. R. Tolkien", "Tolkien, J. R. R.", "NULL"},
                    {"1", "Christopher Tolkien", "Tolkien, Christopher", "NULL"},
                    {"2", "Ursula K. Le Guin", "Le Guin, Ursula K.", "NULL"}}));
    EXPECT_EQ(Query(db, "SELECT l.BookID, p.Name, p.SortBy, r.CreditRole FROM CreditBookLink l "
                        "INNER JOIN Person p ON p.PersonID = l.PersonID "
                        "INNER JOIN CreditRole r ON r.CreditRoleID = l.RoleID ORDER BY l.CreditBookLinkID"),
              (Rows{{"1", "Alan Lee", "Lee, Alan", "Illustrator"},
                    {"1", "Douglas A. Anderson", "Anderson, Douglas A.", "Editor"}}));
    // The role GUIDs differ between runs, so only their form is checked: a braced string that
    // QUuid parses to a non-null id.
    const Rows roles = Query(db, "SELECT CreditRole, FIELD_GUID, SortBy FROM CreditRole ORDER BY CreditRoleID");
    ASSERT_EQ(roles.size(), 2u);
    for (const QStringList& role : roles) {
        EXPECT_TRUE(role[1].startsWith('{') && !QUuid::fromString(role[1]).isNull()) << role[1].toStdString();
        EXPECT_EQ(role[2], "NULL");
    }

    // Links: shares and drive paths are files; a link without an address is a web link.
    EXPECT_EQ(Query(db, "SELECT BookID, URL, Title FROM WebLinks ORDER BY WebLinksID"),
              (Rows{{"1", "http://example.org/hobbit", "Publisher page"}, {"2", "", "No address"}}));
    // Each "\\\\" in the literal is two backslashes, so the share path is stored as written.
    EXPECT_EQ(Query(db, "SELECT BookID, Filename, Title FROM FileLinks ORDER BY FileLinksID"),
              (Rows{{"1", "\\\\server\\share\\hobbit.pdf", "Scan"}, {"1", "D:\\Books\\hobbit.epub", "E-book"}}));

    // Sections with their twins, authors and credits; one medium for the book.
    EXPECT_EQ(Query(db, "SELECT ContentsID, BookID, [Index], Title, TitleSort, Subtitle, PageStart, AuthorSort, "
                        "LastModified IS NULL FROM Contents ORDER BY ContentsID"),
              (Rows{{"1", "1", "1", "An Unexpected Party", "An Unexpected Party", "Chapter I", "1",
                     "Tolkien, J. R. R.", "0"},
                    {"2", "1", "2", "Roast Mutton", "Roast Mutton", "", "xii-3", "NULL", "0"},
                    {"3", "1", "3", "A Short Rest", "A Short Rest", "", "", "NULL", "0"}}));
    // Sections without values in these twin columns get -1 in Custom04ID.
    EXPECT_EQ(Query(db, "SELECT c.ContentsID, c4.ContentsCustom04, c5.ContentsCustom05, c.Custom04ID "
                        "FROM ContentsCustom c "
                        "LEFT JOIN ContentsCustom04 c4 ON c4.ContentsCustom04ID = c.Custom04ID "
                        "LEFT JOIN ContentsCustom05 c5 ON c5.ContentsCustom05ID = c.Custom05ID ORDER BY c.ContentsID"),
              (Rows{{"1", "Part One", "Opening", "1"}, {"2", "NULL", "NULL", "-1"}, {"3", "NULL", "NULL", "-1"}}));
    EXPECT_EQ(Query(db, "SELECT l.ContentsID, p.Name FROM AuthorContentsLink l "
                        "INNER JOIN Person p ON p.PersonID = l.PersonID"),
              (Rows{{"1", "J. R. R. Tolkien"}}));
    EXPECT_EQ(Query(db, "SELECT l.ContentsID, p.Name, r.CreditRole FROM CreditContentsLink l "
                        "INNER JOIN Person p ON p.PersonID = l.PersonID "
                        "INNER JOIN CreditRole r ON r.CreditRoleID = l.RoleID"),
              (Rows{{"1", "Alan Lee", "Illustrator"}}));
    EXPECT_EQ(Query(db, "SELECT BookID, Title FROM Media"), (Rows{{"1", "The Hobbit"}}));
    // Persons are shared between books, sections and credits.
    EXPECT_EQ(Query(db, "SELECT COUNT(*) FROM Person"), (Rows{{"5"}}));
}

// The same export through the form as the main form shows it gives the same
// catalogue as the driver, and the form closes after the success message.
TEST_F(BookCollectorForm, FixtureThroughTheFormMatchesTheDriver)
{
    FixtureExport source;
    TempCatalogue driverCatalogue;
    // The driver's catalogue, filled from the same export first, is the reference for the form's
    // result.
    ASSERT_EQ(RunDriver({"--catalogue", driverCatalogue.path(), "--source", "bookcollector", source.path}).exitCode, 0);

    // Start, from the test base, runs the form on source.path as the main form would.
    Start(source.path);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, kSuccess);
    EXPECT_EQ(boxes.last().caption, "Book Collector v8 (3)");
    EXPECT_EQ(boxes.last().icon(), MB_ICONINFORMATION);
    // After the success box the form is hidden.
    EXPECT_FALSE(form->isVisible());
    const Rows viaForm = Snapshot();
    // A lower bound on the row count keeps the comparison below from passing with both catalogues
    // empty.
    EXPECT_GT(viaForm.size(), 60u);
    ExpectSameRows(viaForm, LabelledCatalogue(driverCatalogue.path()), "form and driver");
}

// Small books, one rule each: the value of the newest book after its import.
TEST_F(BookCollectorForm, SingleValuesOfABook)
{
    struct Case {
        QByteArray book;
        QString sql;  // over the newest book (:B)
        Rows expected;
    };
    // This text replaces ":B" by plain text substitution, so every ":B" in a query, including one
    // inside a subquery, names the newest book.
    const QString book = "(SELECT MAX(BookID) FROM Book)";
    // A 300-character title is cut to 253, while its sort title, built from the whole title, keeps
    // 255. Rating 10 is stored as 5, and printing 0 writes no lookup (NULL) but an empty printing
    // writes -1. Width 215 and height 9 become 21 and 0. readtimes 3 alone sets ReadCount without
    // LastRead or history; a reading date alone counts 1 with one history row; readtimes x beside
    // a date gives 0. An index of 24 x's and a euro, 27 UTF-8 bytes, keeps the 24 x's.
    const Case cases[] = {
        {"<mainsection><title>The Hobbit</title></mainsection>", "SELECT TitleSort FROM Book WHERE BookID = :B",
         {{"Hobbit, The"}}},
        {"<mainsection><title>" + QByteArray(300, 'T') + "</title></mainsection>",
         "SELECT Len(Title), Len(TitleSort) FROM Book WHERE BookID = :B", {{"253", "255"}}},
        {"<mainsection><myrating>10</myrating></mainsection>",
         "SELECT r.PersonalRating FROM Book b INNER JOIN PersonalRating r ON r.PersonalRatingID = b.PersonalRatingID "
         "WHERE b.BookID = :B",
         {{"5"}}},
        {"<mainsection><myrating>0</myrating></mainsection>",
         "SELECT r.PersonalRating FROM Book b INNER JOIN PersonalRating r ON r.PersonalRatingID = b.PersonalRatingID "
         "WHERE b.BookID = :B",
         {{"0"}}},
        {"<coverprice>USD 12.50</coverprice>",
         "SELECT b.CoverPrice, c.Currency FROM Book b INNER JOIN TblCurrency c "
         "ON c.TblCurrencyID = b.CoverPrice_CurrencyID WHERE b.BookID = :B",
         {{"12.5", "USD"}}},
        {"<printing>0</printing>", "SELECT PrintingID FROM Book WHERE BookID = :B", {{"NULL"}}},
        {"<printing></printing>", "SELECT PrintingID FROM Book WHERE BookID = :B", {{"-1"}}},
        {"<width>215</width><height>9</height>", "SELECT Dim_Width, Dim_Height FROM Book WHERE BookID = :B",
         {{"21", "0"}}},
        {"<readtimes>3</readtimes>",
         "SELECT ReadCount, LastRead, (SELECT COUNT(*) FROM ReadHistory WHERE BookID = :B) FROM Book WHERE BookID = :B",
         {{"3", "NULL", "0"}}},
        {"<readingdate><year><displayname>2021</displayname></year><month>11</month></readingdate>",
         "SELECT ReadCount, LastRead, (SELECT COUNT(*) FROM ReadHistory WHERE BookID = :B) FROM Book WHERE BookID = :B",
         {{"1", "202111", "1"}}},
        {"<readingdate><year><displayname>2021</displayname></year></readingdate><readtimes>x</readtimes>",
         "SELECT ReadCount, LastRead FROM Book WHERE BookID = :B", {{"0", "2021"}}},
        {"<mainsection><plot>a&lt;BR&gt;b</plot></mainsection>",
         "SELECT Synopsis_PlainText, Notes_PlainText, Notes FROM Book WHERE BookID = :B", {{"a\r\nb", "NULL", "NULL"}}},
        {"<mainsection><plot></plot><notes/></mainsection>",
         "SELECT Synopsis, Synopsis_PlainText, Notes FROM Book WHERE BookID = :B", {{"NULL", "NULL", "NULL"}}},
        {"<rare boolvalue=\"0\"/><firstedition BoolValue=\"1\"/>",
         "SELECT Custom11, Custom12 FROM BookCustom WHERE BookID = :B", {{"false", "true"}}},
        {"<genres><genre><displayname/></genre><genre><displayname>Poetry</displayname></genre></genres>",
         "SELECT b.PrimaryGenreID, g.Genre FROM Book b INNER JOIN GenreLink l ON l.BookID = b.BookID "
         "INNER JOIN Genre g ON g.GenreID = l.GenreID WHERE b.BookID = :B",
         {{"NULL", "Poetry"}}},
        {"<index>" + QByteArray(24, 'x') + "\xE2\x82\xAC</index>", "SELECT ReferenceNo FROM Book WHERE BookID = :B",
         {{QString(24, u'x')}}},
        // Child values are direct children only; path values go to any depth.
        {"<extra><isbn>123</isbn><publisher><displayname>Deep Press</displayname></publisher></extra>",
         "SELECT b.ISBN, p.Publisher FROM Book b INNER JOIN Publisher p ON p.PublisherID = b.PublisherID "
         "WHERE b.BookID = :B",
         {{"", "Deep Press"}}},
        {"<sections><section><title>" + QByteArray(300, 'S') + "</title><startpage>" + QByteArray(20, '9')
             + "</startpage></section></sections>",
         "SELECT Len(c.Title), Len(c.TitleSort), c.PageStart, b.MediaCount, b.NumberOfSections FROM Contents c "
         "INNER JOIN Book b ON b.BookID = c.BookID WHERE c.BookID = :B",
         {{"253", "255", QString(15, u'9'), "1", "1"}}},
        {"<links><link><url>" + QByteArray(300, 'u') + "</url><description>" + QByteArray(300, 'd')
             + "</description></link></links>",
         "SELECT Len(URL), Len(Title) FROM WebLinks WHERE BookID = :B", {{"255", "255"}}},
        {"<mainsection><authors><author><person><displayname>A</displayname><sortname>" + QByteArray(80, 'a')
             + "</sortname></person></author><author><person><displayname>B</displayname><sortname>"
             + QByteArray(80, 'b') + "</sortname></person></author></authors></mainsection>",
         "SELECT Len(AuthorSort) FROM Book WHERE BookID = :B", {{"100"}}},
        // A book is linked once to a keyword, also to one whose name differs
        // only past the keyword column's 50 characters or in letter case; an
        // empty name links -1 every time.
        {"<subjects><subject><displayname>Travel - Europe > History and criticism > 20th century</displayname>"
         "</subject><subject><displayname/></subject><subject><displayname>Maps</displayname></subject>"
         "<subject><displayname>Travel - Europe > History and criticism > 20th century > Sources</displayname>"
         "</subject><subject><displayname/></subject><subject><displayname>MAPS</displayname></subject></subjects>",
         "SELECT l.KeywordID, k.Keyword FROM KeywordBookLink l LEFT JOIN Keyword k ON k.KeywordID = l.KeywordID "
         "WHERE l.BookID = :B ORDER BY l.KeywordBookLinkID",
         {{"1", "Travel - Europe > History and criticism > 20th cen"}, {"-1", "NULL"}, {"2", "Maps"},
          {"-1", "NULL"}}},
    };
    for (const Case& c : cases) {
        // The catalogue persists across cases, so each case clears boxes and reads only the newest
        // book.
        boxes.clear();
        // Each case is a one-book export. A link's address and description are each cut to 255,
        // and two 80-character author sort names join into an AuthorSort cut to 100.
        Start(Source(Export(Book(c.book))));
        ASSERT_EQ(boxes.count(), 1u) << c.book.toStdString();
        EXPECT_EQ(boxes.last().text, kSuccess) << c.book.toStdString();
        // Rows_ runs the query on the form's catalogue; the case's book is streamed into every
        // failure message.
        EXPECT_EQ(Rows_(QString(c.sql).replace(":B", book)), c.expected) << c.book.toStdString();
    }
}

// Books nested 100,000 deep, each inside the one before (a file of about
// 1.3 MB): every one is a book, and a book reads its values wherever they
// first stand below it. Halfway down one book has a title of its own, and
// the innermost has one too: the books down to the middle one take the
// middle one's title, the others the innermost's.
TEST(BookCollectorImport, BooksNestedOneHundredThousandDeep)
{
    const int depth = 100000;
    // The opening string already holds the outer book with its index, so the loop below starts at
    // level 2.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<bookinfo><bookList>"
                     "<book><index>outer</index>";
    for (int level = 2; level <= depth; ++level) {
        xml += "<book>";
        // The book at level 50000 gets the title Middle.
        if (level == depth / 2)
            xml += "<mainsection><title>Middle</title></mainsection>";
    }
    // The innermost book, at level 100000, gets the title Deep.
    xml += "<mainsection><title>Deep</title></mainsection>";
    for (int level = 1; level <= depth; ++level)
        xml += "</book>";
    xml += "</bookList></bookinfo>\n";

    TempCatalogue catalogue;
    QTemporaryDir dir;
    const QString source = dir.filePath("deep.xml");
    WriteFile(source, xml);
    const DriverResult run = RunDriver({"--catalogue", catalogue.path(), "--source", "bookcollector", source});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.boxes, QStringList{"Book Collector v8 (100000) | " + Shown(kSuccess)});

    const QString db = catalogue.path();
    // Books get ids in document order, so book n stands at level n. Levels 1 to 50000 first meet
    // Middle at or below themselves, and levels 50001 to 100000 meet Deep, giving 50000 of each.
    EXPECT_EQ(Query(db, "SELECT Title, COUNT(*), MIN(BookID), MAX(BookID) FROM Book GROUP BY Title ORDER BY Title"),
              (Rows{{"Deep", "50000", "50001", "100000"}, {"Middle", "50000", "1", "50000"}}));
    // The index is a child value and only the outer book has one, so no nested book inherits it.
    EXPECT_EQ(Query(db, "SELECT BookID FROM Book WHERE ReferenceNo <> ''"), (Rows{{"1"}}));
}

TEST_F(BookCollectorForm, AnExportWithoutBooksEndsWithSuccessAndNoBook)
{
    const QByteArray exports[] = {
        Export(""),
        "<?xml version=\"1.0\"?><bookinfo/>",
        // Another program's document: nothing in it is a book.
        "<html><body><p>Not an export</p></body></html>",
        // The document element itself is never a book.
        "<book><mainsection><title>Root</title></mainsection></book>",
    };
    for (const QByteArray& bytes : exports) {
        boxes.clear();
        Start(Source(bytes));
        ASSERT_EQ(boxes.count(), 1u) << bytes.toStdString();
        ASSERT_TRUE(ExpectSuccess("Book Collector"));
        // Count stays 0 through the loop, so none of the four documents wrote a book.
        EXPECT_EQ(Count("Book"), 0);
    }
}

TEST_F(BookCollectorForm, MissingOrUnreadableSourceIsAnErrorAndWritesNothing)
{
    ASSERT_TRUE(ExpectMissingSourcesFail("none.xml", "Book Collector"));
}

// A document that is not well-formed fails as a whole before any book: the
// reader's message names the place, and nothing is written.
TEST_F(BookCollectorForm, MalformedXmlIsAnErrorAndWritesNothing)
{
    // The fixture's bytes are the base of the truncated case, so they must be present.
    const QByteArray whole = ReadFile(kFixture);
    ASSERT_FALSE(whole.isEmpty());
    const struct {
        const char* name;
        QByteArray bytes;
        const char* what;
    } cases[] = {
        {"truncated", whole.left(whole.size() / 2), "at line "},
        {"cut inside a tag", Export(Book("<mainsection><title>A</title></mainsection>")).left(60), "at line "},
        {"mismatched tags", Export(Book("<mainsection><title>A</mainsection></title>")), "at line 2"},
        {"empty file", "", "No document element found"},
        {"blanks only", "  \r\n  ", "No document element found"},
        {"not XML", "Title,Author\r\nDune,Frank Herbert\r\n", "No document element found"},
        {"binary", QByteArray("\x00\x01\x02\xFF\xFE<<>>", 10), "at line 1"},
    };
    for (const auto& c : cases) {
        boxes.clear();
        const QString path = Source(c.bytes, QStringLiteral("bad.xml"));
        Start(path);
        ASSERT_EQ(boxes.count(), 1u) << c.name;
        // The message starts with a fixed prefix, two carriage returns and the source path. The
        // reader's own text with the place follows, and a phrase of it is checked per case.
        EXPECT_TRUE(boxes.last().text.startsWith("An error occurred\r\rInvalid XML in \"" + path + "\""))
            << c.name << ": " << boxes.last().text.toStdString();
        EXPECT_TRUE(boxes.last().text.contains(QLatin1String(c.what))) << c.name << ": "
                                                                        << boxes.last().text.toStdString();
        EXPECT_EQ(boxes.last().caption, "Book Collector") << c.name;
        // Unlike success, an error leaves the form open for another try.
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(Count("Book"), 0) << c.name;
    }
}

// Encodings: a declaration the bytes do not keep still imports the text the
// bytes hold; entity definitions are not expanded, so a document cannot grow
// beyond its file.
TEST_F(BookCollectorForm, EncodingsAndEntities)
{
    // The title every case must import: ü, a blank and the euro sign.
    const QString mueller = QString::fromUtf8("M\xC3\xBCller \xE2\x82\xAC");
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"latin-1 bytes declared UTF-8",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><b><book><mainsection><title>M\xFCller \x80</title>"
         "</mainsection></book></b>"},
        {"windows-1252 declared",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?><b><book><mainsection><title>M\xFCller \x80</title>"
         "</mainsection></book></b>"},
        {"UTF-16 with its mark",
         QByteArray("\xFF\xFE", 2)
             + [&] {
                   const QString text = "<b><book><mainsection><title>" + mueller + "</title></mainsection></book></b>";
                   // The string's UTF-16 code units are copied as they lie in memory, after the FF
                   // FE mark that announces little-endian order.
                   return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
               }()},
        {"UTF-8 with its mark", "\xEF\xBB\xBF<b><book><mainsection><title>" + mueller.toUtf8()
                                    + "</title></mainsection></book></b>"},
    };
    // In the first two cases 0xFC and 0x80 are the Windows-1252 bytes for ü and €. The first case
    // declares UTF-8, which those bytes are not, yet the same title is imported.
    for (const auto& c : cases) {
        boxes.clear();
        Start(Source(c.bytes, QStringLiteral("encoded.xml")));
        ASSERT_EQ(boxes.count(), 1u) << c.name;
        EXPECT_EQ(boxes.last().text, kSuccess) << c.name << ": " << boxes.last().text.toStdString();
        EXPECT_EQ(Rows_("SELECT Title FROM Book WHERE BookID = (SELECT MAX(BookID) FROM Book)"), (Rows{{mueller}}))
            << c.name;
    }

    // A UTF-16 document cut inside a character is not well-formed.
    boxes.clear();
    const int before = Count("Book");
    // Nine bytes: the two-byte mark and seven more, so the last code unit has only one of its two
    // bytes.
    Start(Source(QByteArray("\xFF\xFE<\0b\0>\0x", 9), QStringLiteral("odd.xml")));
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_TRUE(boxes.last().text.startsWith("An error occurred\r\rInvalid XML")) << boxes.last().text.toStdString();
    EXPECT_EQ(Count("Book"), before);

    // Entities a document defines for itself stay as written.
    boxes.clear();
    // Nine nested definitions, each eight copies of the one before. Expanded, lol9 would be 8^9 =
    // 134,217,728 copies of "lol", about 400 MB of text.
    QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE b [<!ENTITY lol \"lol\">";
    for (int i = 1; i < 10; ++i)
        laughs += QStringLiteral("<!ENTITY lol%1 \"&lol%2;&lol%2;&lol%2;&lol%2;&lol%2;&lol%2;&lol%2;&lol%2;\">")
                      .arg(i)
                      .arg(i == 1 ? QString() : QString::number(i - 1))
                      .toUtf8();
    laughs += "]><b><book><mainsection><title>&lol9;</title></mainsection></book></b>";
    Start(Source(laughs, QStringLiteral("laughs.xml")));
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, kSuccess);
    // The title keeps the reference as written, not its expansion.
    EXPECT_EQ(Rows_("SELECT Title FROM Book WHERE BookID = (SELECT MAX(BookID) FROM Book)"), (Rows{{"&lol9;"}}));
}

// A value longer than a column the export's values are written to uncut
// fails the whole import at that book: the catalogue (with an earlier import
// in it) is exactly as before, and the caption counts the failing book.
TEST_F(BookCollectorForm, AValueTooLongForAnUncutColumnRollsEverythingBack)
{
    // An earlier import leaves a book and a publisher, so the comparison below also shows that a
    // failed import leaves earlier content untouched.
    Start(Source(Export(Book("<mainsection><title>Earlier</title></mainsection><publisher><displayname>Old"
                             "</displayname></publisher>"))));
    ASSERT_EQ(boxes.last().text, kSuccess);
    const Rows before = Snapshot();

    const QByteArray tooLong(151, 'x');
    const QByteArray failing[] = {
        "<isbn>" + QByteArray(26, '9') + "</isbn>",
        "<mainsection><usertext1>" + tooLong + "</usertext1></mainsection>",
        "<mainsection><usertext2>" + tooLong + "</usertext2></mainsection>",
        "<mainsection><original><origtitle>" + tooLong + "</origtitle></original></mainsection>",
        "<mainsection><original><origsubtitle>" + QByteArray(256, 'x') + "</origsubtitle></original></mainsection>",
        "<dedication>" + tooLong + "</dedication>",
    };
    FixtureExport fixture;  // the first book brings every kind of row and its covers
    const QByteArray fixtureBooks = ReadFile(fixture.path);
    // Cuts from the first "<book>" through the end of the first "</book>" (7 characters), giving
    // the fixture's first book as one element.
    const QByteArray firstBook =
        fixtureBooks.mid(fixtureBooks.indexOf("<book>"), fixtureBooks.indexOf("</book>") + 7 - fixtureBooks.indexOf("<book>"));
    for (const QByteArray& value : failing) {
        boxes.clear();
        const QString path = fixture.dir.filePath("failing.xml");
        // Four books: the failing value sits in the third, and the fourth would only be reached
        // past it. The caption's (3) below names the third as the book that failed.
        WriteFile(path, Export(firstBook + Book("<mainsection><title>Second</title></mainsection>") + Book(value)
                               + Book("<mainsection><title>Never reached</title></mainsection>")));
        Start(path);
        ASSERT_EQ(boxes.count(), 1u) << value.toStdString();
        EXPECT_TRUE(boxes.last().text.startsWith("An error occurred\r\r")) << value.toStdString();
        EXPECT_EQ(boxes.last().caption, "Book Collector v8 (3)") << value.toStdString();
        EXPECT_EQ(boxes.last().icon(), MB_ICONERROR);
        EXPECT_TRUE(form->isVisible());
        // The snapshot matches the earlier one row for row, so nothing of the first two books,
        // their covers or their sections stayed.
        ExpectSameRows(Snapshot(), before, value.toStdString());
    }

    // Mended and started again on the same form: one run's rows, counted from 1.
    boxes.clear();
    const QString path = fixture.dir.filePath("failing.xml");
    WriteFile(path, Export(firstBook + Book("<mainsection><title>Second</title></mainsection>")));
    // The file is the one the form already holds, now mended, so clicking Start again imports it
    // without choosing it anew.
    form->btnStart->click();
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, kSuccess);
    EXPECT_EQ(boxes.last().caption, "Book Collector v8 (2)");
    EXPECT_EQ(Rows_("SELECT Title FROM Book ORDER BY BookID"), (Rows{{"Earlier"}, {"The Hobbit"}, {"Second"}}));
    // Three sections and two images are those of the fixture's first book alone, so nothing of the
    // failed runs survived.
    EXPECT_EQ(Count("Contents"), 3);
    EXPECT_EQ(Count("BookImage"), 2);
}

// A cover file that exists but cannot be read as a picture still gives its
// row, with whatever was stored, and no message; a path that names no file
// (or a folder) gives no row. The import goes on.
TEST_F(BookCollectorForm, DamagedCoversAreStoredSilently)
{
    // dir is the test base's folder; the cover paths below, whether drive paths, relative or
    // absolute, are found in it.
    WriteFile(dir.filePath("covers/text.png"), "this is not a picture");
    WriteFile(dir.filePath("covers/cut.jpg"), Jpeg(200, 300).left(300));
    WriteFile(dir.filePath("covers/empty.bmp"), "");
    WriteFile(dir.filePath("covers/back-cut.jpg"), Jpeg(200, 300).left(300));
    // A folder bearing a cover's name, to show that it gives no row.
    QDir().mkpath(dir.filePath("covers/folder.jpg"));
    const QByteArray books =
        Book("<coverfront>C:\\covers\\text.png</coverfront><coverback>C:\\covers\\back-cut.jpg</coverback>")
        + Book("<coverfront>covers\\cut.jpg</coverfront><coverback>covers\\folder.jpg</coverback>")
        + Book("<coverfront>" + dir.filePath("covers/empty.bmp").toUtf8() + "</coverfront>")
        + Book("<coverfront>C:\\covers\\missing.gif</coverfront><coverback>covers\\missing.tif</coverback>");
    Start(Source(Export(books)));

    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, kSuccess);
    EXPECT_EQ(boxes.last().caption, "Book Collector v8 (4)");
    // text.png's 21 bytes are stored with code 3 and no thumbnail, and back-cut.jpg's 300 bytes as
    // the back. cut.jpg becomes book 2's front while folder.jpg gives nothing. empty.bmp is stored
    // with 0 bytes, and book 4's paths name no file and give no rows.
    EXPECT_EQ(Rows_("SELECT BookID, [Index], ImageType, ImageExternal, Image, ImageThumbnail FROM BookImage "
                    "ORDER BY BookImageID"),
              (Rows{{"1", "1", "3", "false", "<21 bytes>", "NULL"},
                    {"1", "2", "2", "false", "<300 bytes>", "NULL"},
                    {"2", "1", "2", "false", "<300 bytes>", "NULL"},
                    {"3", "1", "0", "false", "<0 bytes>", "NULL"}}));
    // All four books are written despite their covers.
    EXPECT_EQ(Count("Book"), 4);
}

namespace {

// A PNG of 16 x 16 pixels of noise, as Qt writes it.
QByteArray noisePng()
{
    QImage picture(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            picture.setPixel(x, y, qRgb(x * 37 % 256, y * 53 % 256, (x * y) % 256));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

}  // namespace

// A cover of a few hundred bytes costs the import little memory, whatever its
// header or chunks claim: the decoders would allocate what is claimed before
// they find the data missing (a process with no cover at all holds about
// 30 MiB). The book and the cover's bytes land; there is no thumbnail.
TEST(BookCollectorImport, ACoverOfAFewHundredBytesCostsLittleMemory)
{
    const TBytes png = BytesOf(noisePng());
    // The chunks below are placed before IDAT or IEND, so the PNG must have an IDAT chunk.
    ASSERT_GT(PngChunkAt(png, "IDAT"), 0);
    // Keyword, a NUL and the text, as a tEXt chunk holds them; sizeof minus one leaves out the
    // array's own terminating NUL.
    const char comment[] = "Comment\0a cover scanned at home";
    const TBytes text(comment, comment + sizeof comment - 1);
    const struct {
        const char* name;
        const char* file;
        QByteArray bytes;
    } covers[] = {
        {"PNG whose chunk before IDAT claims 0x7ffffff0 bytes", "cover.png",
         ByteArrayOf(PngWithChunksBefore(png, "IDAT", PngChunk("tEXt", text, 0x7ffffff0)))},
        {"PNG whose comment after IDAT claims 1.7 GB", "cover.png",
         ByteArrayOf(PngWithChunksBefore(png, "IEND", PngChunk("tEXt", text, 1'700'000'000)))},
        {"GIF of 480 bytes: a 100 x 1000 frame on a 65535 x 1525 screen", "cover.gif",
         MakeGif(GifLayout{.screen = QSize(65535, 1525),
                           .globalColours = {qRgb(10, 20, 30)},
                           .frame = QRect(0, 0, 100, 1000),
                           .pixels = std::vector<int>(100'000, 0)})},
    };
    for (const auto& cover : covers) {
        SCOPED_TRACE(cover.name);
        // Each cover really is a few hundred bytes, under 700.
        ASSERT_LT(cover.bytes.size(), 700);
        TempCatalogue catalogue;
        QTemporaryDir dir;
        const QString file = dir.filePath(cover.file);
        WriteFile(file, cover.bytes);
        const QString source = dir.filePath("books.xml");
        WriteFile(source, Export(Book("<coverfront>" + file.toUtf8() + "</coverfront>")));

        // RunDriverForPeak also reports the driver's peak memory in MiB.
        const DriverPeak run = RunDriverForPeak({"--catalogue", catalogue.path(), "--source", "bookcollector", source});
        EXPECT_EQ(run.exitCode, 0);
        // 200 MiB is far below what any of the claimed sizes would need if the decoders allocated
        // them.
        EXPECT_LE(run.peakMiB, 200);
        // The cover's bytes land unchanged and no thumbnail is made.
        EXPECT_EQ(Query(catalogue.path(), "SELECT BookID, Image, ImageThumbnail FROM BookImage"),
                  (Rows{{"1", QStringLiteral("<%1 bytes>").arg(cover.bytes.size()), "NULL"}}));
    }
}

// An export made on Windows may name its covers in another letter case than
// the files have beside it; the covers are stored all the same.
TEST_F(BookCollectorForm, CoversNamedInAnotherLetterCaseAreStored)
{
    const QByteArray front = Jpeg(90, 120);
    const QByteArray back = Jpeg(60, 80);
    WriteFile(dir.filePath("Images/ok.jpg"), front);
    WriteFile(dir.filePath("Images/Back.jpg"), back);
    // The export names IMAGES\OK.JPG and images\back.JPG while the files are Images/ok.jpg and
    // Images/Back.jpg.
    Start(Source(Export(Book("<coverfront>C:\\Collector\\IMAGES\\OK.JPG</coverfront>"
                             "<coverback>C:\\Collector\\images\\back.JPG</coverback>"))));

    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, kSuccess);
    // As in the fixture, the front gets a thumbnail (IS NULL gives 0) and the back none.
    EXPECT_EQ(Rows_("SELECT BookID, [Index], ImageType, ImageExternal, Image, ImageThumbnail IS NULL FROM BookImage "
                    "ORDER BY BookImageID"),
              (Rows{{"1", "1", "2", "false", QStringLiteral("<%1 bytes>").arg(front.size()), "0"},
                    {"1", "2", "2", "false", QStringLiteral("<%1 bytes>").arg(back.size()), "1"}}));
}

TEST_F(BookCollectorForm, CancelBeforeStartTouchesNothing)
{
    ExpectCancelBeforeStartTouchesNothing();
}

TEST_F(BookCollectorForm, LayoutHelpAndBrowse)
{
    // The form is only created, never started, so just its layout and texts are checked.
    form = std::make_unique<TfrmBookCollector>(nullptr);
    EXPECT_EQ(form->objectName(), "frmBookCollector");
    EXPECT_EQ(form->windowTitle(), "Book Collector");
    EXPECT_EQ(form->size(), QSize(418, 210));
    EXPECT_EQ(form->Label2->text(), "1. Export the data to an XML file (click Help button for more information).");
    EXPECT_EQ(form->Label4->text(), "2. Click the Open button and select this XML file.");
    EXPECT_EQ(form->Label5->text(), "3. Click the Start button.");
    EXPECT_EQ(form->lblXML->objectName(), "lblXML");
    EXPECT_EQ(form->lblXML->text(), "XML data file");
    EXPECT_EQ(form->txtXML->objectName(), "txtXML");
    EXPECT_EQ(form->txtXML->ButtonWidth(), 15);
    EXPECT_EQ(form->RichView->objectName(), "RichView");
    EXPECT_EQ(form->btnStart->text(), "&Start");
    EXPECT_EQ(form->btnHelp->text(), "&Help");
    EXPECT_EQ(form->btnCancel->text(), "&Cancel");

    ASSERT_TRUE(ExpectHelpAt(1500));
    // Browse starts in the documents folder, and its dialog filters for XML files under the given
    // title.
    ASSERT_TRUE(ExpectBrowseFromDocuments("exports/books.xml", "xml", "XML File|*.xml", "XML Data File"));
}
