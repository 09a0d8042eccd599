// The Readerware import from end to end: the fixtures through the headless
// driver with every written row checked, and the form's run over bad input,
// failures part-way and a second Start.
#include "foundation/LumCommonBase.h"
#include "foundation/LumImage.h"
#include "foundation/OpDAO3x.h"
#include "importer/F_Main.h"
#include "importer/F_Readerware2.h"
#include "platform/graphics/Jpeg.h"
#include "platform/ui/ButtonEdit.h"
#include "platform/ui/ScreenCursor.h"
#include "support/CatalogueFile.h"
#include "support/ImportFormTest.h"
#include "support/ImportTestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace {

// The folder of the Readerware fixtures. VOLARIX_FIXTURES_DIR must expand to a string literal,
// because it is joined to "/readerware" as adjacent literals at compile time.
const QString kFixtures = QStringLiteral(VOLARIX_FIXTURES_DIR "/readerware");

// Every table an import may write, for comparing a whole catalogue.
const char* kAllTables[] = {"Book", "BookCustom", "AuthorBookLink", "BookImage", "KeywordBookLink", "GenreLink",
                            "Person", "Publisher", "Binding", "PersonalRating", "Condition", "Genre", "AcquiredFrom",
                            "Location", "Series", "Keyword"};

// A book line of a comma file with the given fields (1-based).
QByteArray CommaLine(std::initializer_list<std::pair<int, QString>> fields)
{
    // Fifty-two empty fields, so every line has the full field count whatever the caller sets. A
    // field number k must lie between 1 and 52; the tests put the cover path in field 52, the last
    // one.
    QStringList row(52);
    for (const auto& [k, v] : fields)
        row[k - 1] = v.contains(u',') ? '"' + v + '"' : v;
    // Gives 51 commas between the 52 fields and no line ending; each caller appends "\r\n" itself.
    return row.join(u',').toUtf8();
}

// The form on an open catalogue, as the main form shows it.
class ReaderwareForm : public ImportFormTest<TfrmReaderware2> {
protected:
    // The helper's file name defaults to source.csv; what WriteSource returns is passed to Start
    // as the path of the file to import.
    QString Source(const QByteArray& bytes, const QString& name = "source.csv") { return WriteSource(bytes, name); }
};

// A comma header ending in CR LF. The header-only case and every line built with CommaLine start
// from it; the TAB header is written inline where it is needed.
const QByteArray kHeader = "Title,Author,ISBN\r\n";

}  // namespace

// Copies the comma fixture into a temporary folder and writes a cover beside it, then checks every
// column the driver fills for its three books.
TEST(ReaderwareImport, CommaFileThroughTheDriver)
{
    // Each test gets its own catalogue, so the IDs it checks count from 1.
    TempCatalogue catalogue;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath("books.csv");
    // The fixture is copied, not read in place, so that the covers folder written next to the copy
    // is found relative to the source file.
    ASSERT_TRUE(QFile::copy(kFixtures + "/books.csv", source));
    WriteFile(dir.filePath("covers/hobbit.jpg"), Jpeg(300, 600));

    // The arguments follow the driver's usage: the catalogue, the source kind and the file.
    const DriverResult run = RunDriver({"--catalogue", catalogue.path(), "--source", "readerware", source});
    EXPECT_EQ(run.exitCode, 0);
    // Each box is recorded as "caption | text". The caption carries the number of the last line
    // read: (3) here for three books.
    EXPECT_EQ(run.boxes, QStringList{"Readerware v2 (3) | " + Shown(kSuccess)});

    // Query shows a binary column as "<n bytes>". The 35 is the length of the note: "First
    // edition." has 14 characters, CR LF adds 2 and "Signed, with a map." adds 19.
    EXPECT_EQ(Query(catalogue.path(),
                    "SELECT BookID, Title, TitleSort, ISBN, PublishDate, Value, Registered, LCCN, Dewey, Pages, "
                    "AuthorSort, Notes_PlainText, Notes FROM Book ORDER BY BookID"),
              (Rows{{"1", "The Hobbit, or There and Back Again", "Hobbit, or There and Back Again, The", "0261102214",
                     "19370921", "1234.5", "20090307", "37028010", "823.912", "320", "Tolkien, J. R. R.",
                     "First edition.\r\nSigned, with a map.", "<35 bytes>"},
                    {"2", "A Wizard of Earthsea", "Wizard of Earthsea, A", "0553262505", "1968", "0", "NULL", "", "",
                     "0", "Le Guin, Ursula K.", "NULL", "NULL"},
                    {"3", "Dune", "Dune", "0441172717", "1965", "0", "NULL", "", "", "412",
                     "Herbert, Frank; Anderson, Kevin J.", "NULL", "NULL"}}));
    // The long binary holds the text's Windows-1252 bytes; every book has its time.
    EXPECT_EQ(Bytes(catalogue.path(), "SELECT Notes FROM Book WHERE BookID = 1"),
              QByteArray("First edition.\r\nSigned, with a map."));
    // Every imported book gets a LastModified value; no row may leave it empty.
    EXPECT_EQ(Query(catalogue.path(), "SELECT COUNT(*) FROM Book WHERE LastModified IS NULL"), (Rows{{"0"}}));

    // Lookups: shared across books whatever the case; -1 for an empty value.
    EXPECT_EQ(Query(catalogue.path(), "SELECT Publisher, SortBy FROM Publisher"),
              (Rows{{"Allen & Unwin", "Allen & Unwin"}}));
    // LEFT JOINs keep books whose lookup ID matches no row; such columns come back as NULL. This
    // is how book 3 shows no lookup at all.
    EXPECT_EQ(Query(catalogue.path(),
                    "SELECT b.BookID, p.Publisher, bi.Binding, s.Series, l.Location, r.PersonalRating, "
                    "c.Condition, a.AcquiredFrom FROM Book b LEFT JOIN Publisher p ON p.PublisherID = b.PublisherID "
                    "LEFT JOIN Binding bi ON bi.BindingID = b.BindingID LEFT JOIN Series s ON s.SeriesID = b.SeriesID "
                    "LEFT JOIN Location l ON l.LocationID = b.LocationID "
                    "LEFT JOIN PersonalRating r ON r.PersonalRatingID = b.PersonalRatingID "
                    "LEFT JOIN Condition c ON c.ConditionID = b.ConditionID "
                    "LEFT JOIN AcquiredFrom a ON a.AcquiredFromID = b.AcquiredFromID ORDER BY b.BookID"),
              (Rows{{"1", "Allen & Unwin", "Hardcover", "Middle-earth", "Shelf A", "5", "Fine",
                     QString::fromUtf8("Antiquariat M\xC3\xBCller")},
                    {"2", "Allen & Unwin", "Paperback", "NULL", "NULL", "NULL", "NULL", "NULL"},
                    {"3", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"}}));
    // Book 3 had none of these values, and each of its lookup IDs is -1, not NULL or 0.
    EXPECT_EQ(Query(catalogue.path(), "SELECT PublisherID, SeriesID, LocationID, ConditionID FROM Book "
                                      "WHERE BookID = 3"),
              (Rows{{"-1", "-1", "-1", "-1"}}));

    // Authors: one person per part of a comma field at ";", the name turned, the sort key
    // surname first as written.
    EXPECT_EQ(Query(catalogue.path(),
                    "SELECT l.BookID, p.Name, p.SortBy, l.RoleID FROM AuthorBookLink l "
                    "INNER JOIN Person p ON p.PersonID = l.PersonID ORDER BY l.AuthorBookLinkID"),
              (Rows{{"1", "J. R. R. Tolkien", "Tolkien, J. R. R.", "NULL"},
                    {"2", "Ursula K. Le Guin", "Le Guin, Ursula K.", "NULL"},
                    {"3", "Frank Herbert", "Herbert, Frank", "NULL"},
                    {"3", "Kevin J. Anderson", "Anderson, Kevin J.", "NULL"}}));

    // Genres and keywords.
    EXPECT_EQ(Query(catalogue.path(), "SELECT l.BookID, g.Genre, g.SortBy FROM GenreLink l "
                                      "INNER JOIN Genre g ON g.GenreID = l.GenreID ORDER BY l.BookID"),
              (Rows{{"1", "Fantasy", "Fantasy"}, {"2", "Fantasy", "Fantasy"}}));
    // Two books link the genre Fantasy, but only one Genre row exists; the second book reuses the
    // first one's row.
    EXPECT_EQ(Query(catalogue.path(), "SELECT COUNT(*) FROM Genre"), (Rows{{"1"}}));
    // Book 2 reuses keyword 2 ("quest"). Book 3 has no keyword and still gets a link, with
    // KeywordID -1, which the LEFT JOIN shows as a NULL keyword.
    EXPECT_EQ(Query(catalogue.path(), "SELECT l.BookID, l.KeywordID, k.Keyword FROM KeywordBookLink l "
                                      "LEFT JOIN Keyword k ON k.KeywordID = l.KeywordID ORDER BY l.KeywordBookLinkID"),
              (Rows{{"1", "1", "dragons"}, {"1", "2", "quest"}, {"2", "2", "quest"}, {"3", "-1", "NULL"}}));

    // Every book has its twin.
    EXPECT_EQ(Query(catalogue.path(), "SELECT BookID FROM BookCustom ORDER BY BookID"), (Rows{{"1"}, {"2"}, {"3"}}));

    // Covers: a stored JPEG with its thumbnail, an external GIF reference, none for book 3.
    QFile cover(dir.filePath("covers/hobbit.jpg"));
    // The cover file is read back so the stored Image can be compared byte for byte with what was
    // on disk.
    ASSERT_TRUE(cover.open(QIODevice::ReadOnly));
    // coverBytes also gives the size in the "<n bytes>" form that Query prints for the Image
    // column.
    const QByteArray coverBytes = cover.readAll();
    // Book 1's row stores the picture and a thumbnail; a thumbnail IS NULL of "0" means it is
    // present. Book 2's row only refers to its GIF by the path as written, with no data and no
    // thumbnail. The type numbers are the values the import writes for each.
    EXPECT_EQ(Query(catalogue.path(), "SELECT BookID, [Index], ImageType, ImageExternal, ImageFilename, Image, "
                                      "ImageThumbnail IS NULL FROM BookImage ORDER BY BookID"),
              (Rows{{"1", "1", "2", "false", "NULL", QStringLiteral("<%1 bytes>").arg(coverBytes.size()), "0"},
                    {"2", "1", "99", "true", "covers\\earthsea.gif", "NULL", "1"}}));
    // The stored image is the file's own bytes, not a re-encoded copy.
    EXPECT_EQ(Bytes(catalogue.path(), "SELECT Image FROM BookImage WHERE BookID = 1"), coverBytes);
    // The thumbnail fits a 100 by 150 box, as the MakeThumbnail call later in this file uses. A
    // 300 by 600 cover is limited by its height: 600 becomes 150, a factor of 1/4, so the width
    // 300 becomes 75.
    EXPECT_EQ(ReadJpegSize(Bytes(catalogue.path(), "SELECT ImageThumbnail FROM BookImage WHERE BookID = 1")),
              QSize(75, 150));
}

// The same driver run for the TAB fixture, two books, with a bitmap cover written beside the
// copied file.
TEST(ReaderwareImport, TabFileThroughTheDriver)
{
    TempCatalogue catalogue;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath("books.tab");
    ASSERT_TRUE(QFile::copy(kFixtures + "/books.tab", source));
    // A 120 by 60 red bitmap whose bytes are later compared with the stored Image.
    const QByteArray bmp = Bmp(120, 60, Qt::red);
    WriteFile(dir.filePath("covers/huis-clos.bmp"), bmp);

    const DriverResult run = RunDriver({"--catalogue", catalogue.path(), "--source", "readerware", source});
    EXPECT_EQ(run.exitCode, 0);
    // The caption counts two lines for the two books.
    EXPECT_EQ(run.boxes, QStringList{"Readerware v2 (2) | " + Shown(kSuccess)});

    // The file is Windows-1252; a TAB file's date keeps its day as a comma file's does.
    EXPECT_EQ(Query(catalogue.path(), "SELECT Title, PublishDate, AuthorSort, Notes_PlainText, Pages FROM Book "
                                      "ORDER BY BookID"),
              (Rows{{"Huis clos", "19440305", "Sartre, Jean-Paul Beauvoir, Simone de",
                     QString::fromUtf8("Pi\xC3\xA8" "ce en un acte."), "0"},
                    {"Les Mandarins", "1954", "Beauvoir, Simone de", "NULL", "580"}}));
    // Notes keeps the file's Windows-1252 byte 0xE8 for the è that Notes_PlainText holds as text.
    EXPECT_EQ(Bytes(catalogue.path(), "SELECT Notes FROM Book WHERE BookID = 1"),
              QByteArray("Pi\xE8" "ce en un acte."));
    // Several persons, each sorted surname first without the blank after the ";"; the second
    // book finds the person the first one added.
    EXPECT_EQ(Query(catalogue.path(), "SELECT l.BookID, p.Name, p.SortBy FROM AuthorBookLink l "
                                      "INNER JOIN Person p ON p.PersonID = l.PersonID ORDER BY l.AuthorBookLinkID"),
              (Rows{{"1", "Jean-Paul Sartre", "Sartre, Jean-Paul"},
                    {"1", "Simone de Beauvoir", "Beauvoir, Simone de"},
                    {"2", "Simone de Beauvoir", "Beauvoir, Simone de"}}));
    // Both books name the same publisher, and one Publisher row serves both.
    EXPECT_EQ(Query(catalogue.path(), "SELECT Publisher FROM Publisher"), (Rows{{"Gallimard"}}));
    // A TAB file's keyword field is one keyword; an empty one links −1.
    EXPECT_EQ(Query(catalogue.path(), "SELECT l.BookID, l.KeywordID, k.Keyword FROM KeywordBookLink l "
                                      "LEFT JOIN Keyword k ON k.KeywordID = l.KeywordID ORDER BY l.KeywordBookLinkID"),
              (Rows{{"1", "1", "philosophy,drama"}, {"2", "-1", "NULL"}}));
    // A stored bitmap with its thumbnail.
    EXPECT_EQ(Query(catalogue.path(), "SELECT BookID, ImageType, ImageExternal FROM BookImage"),
              (Rows{{"1", "0", "false"}}));
    // A stored bitmap keeps its exact bytes, as a JPEG does.
    EXPECT_EQ(Bytes(catalogue.path(), "SELECT Image FROM BookImage"), bmp);
    // The width limits this one: 120 becomes 100, a factor of 5/6, so the height 60 becomes 50.
    EXPECT_EQ(ReadJpegSize(Bytes(catalogue.path(), "SELECT ImageThumbnail FROM BookImage")), QSize(100, 50));
}

namespace {

// A comma file as the program writes it (every field double-quoted,
// Windows-1252): double quotes inside values as "&doublequote;", several
// authors in one field, a one-digit day padded with a blank.
const QString kRealValues = kFixtures + "/real-values.csv";

// What real-values.csv leaves in an empty catalogue.
void ExpectRealValuesRows(const QString& catalogue)
{
    // In this fixture "&doublequote;" comes back as a plain double quote. A title that starts with
    // a quote keeps its TitleSort unchanged.
    EXPECT_EQ(Query(catalogue, "SELECT BookID, Title, TitleSort, ISBN, PublishDate, AuthorSort FROM Book "
                               "ORDER BY BookID"),
              (Rows{{"1", "\"I!\" Said the Demon", "\"I!\" Said the Demon", "0099999991", "19981201",
                     "Johnson, Kim \"Howard\""},
                    {"2", "Structure and Interpretation of Computer Programs",
                     "Structure and Interpretation of Computer Programs", "0262011530", "19960805",
                     "Abelson, Harold; Sussman, Gerald Jay; Sussman, Julie"},
                    {"3", "Le Petit Prince", "Le Petit Prince", "2070612759", "20000315",
                     QString::fromUtf8("Saint-Exup\xC3\xA9ry, Antoine de")}}));
    // Person IDs count from 1 in the order each name is first met: one person for book 1, three
    // for book 2, one for book 3.
    EXPECT_EQ(Query(catalogue, "SELECT l.BookID, p.PersonID, p.Name, p.SortBy FROM AuthorBookLink l "
                               "INNER JOIN Person p ON p.PersonID = l.PersonID ORDER BY l.AuthorBookLinkID"),
              (Rows{{"1", "1", "Kim \"Howard\" Johnson", "Johnson, Kim \"Howard\""},
                    {"2", "2", "Harold Abelson", "Abelson, Harold"},
                    {"2", "3", "Gerald Jay Sussman", "Sussman, Gerald Jay"},
                    {"2", "4", "Julie Sussman", "Sussman, Julie"},
                    {"3", "5", QString::fromUtf8("Antoine de Saint-Exup\xC3\xA9ry"),
                     QString::fromUtf8("Saint-Exup\xC3\xA9ry, Antoine de")}}));
    // The INNER JOIN keeps only books with a publisher, and all three have one; a quoted publisher
    // name is kept with its quotes.
    EXPECT_EQ(Query(catalogue, "SELECT p.Publisher FROM Book b INNER JOIN Publisher p ON p.PublisherID = b.PublisherID "
                               "ORDER BY b.BookID"),
              (Rows{{"\"Quoted\" Press"}, {"MIT Press"}, {"Gallimard"}}));
}

// Values, persons and dates as a European user's export holds them, in a
// comma file (every field double-quoted) and a TAB file, both Windows-1252:
// prices with a decimal comma, persons joined with " & " or followed by a
// role in brackets, dates with the day first or without a comma.
const QString kEuropeanComma = kFixtures + "/european-values.csv";
// The TAB twin of the comma file above; both must give the same rows apart from AuthorSort.
const QString kEuropeanTab = kFixtures + "/european-values.tab";

// What either file leaves in an empty catalogue: the same books, persons and
// dates; the sort keys and AuthorSort as each kind of file makes them.
void ExpectEuropeanValuesRows(const QString& catalogue, bool tabFile)
{
    // Decimal commas become points (11,5 gives 11.5). A date with no day keeps six digits
    // (199403), a date with only a year keeps four, and no date at all is NULL. AuthorSort from a
    // TAB file lacks the ";" between persons that the comma file keeps, so tabFile picks between
    // the two forms.
    EXPECT_EQ(Query(catalogue, "SELECT BookID, PublishDate, Value, AuthorSort FROM Book ORDER BY BookID"),
              (Rows{{"1", "20010802", "11.5", "Adkins, Roy & Adkins, Lesley"},
                    {"2", "20001110", "8.9", "Allen, Pam & Budd, Ann"},
                    {"3", "20010410", "3.5", "Ackerman, Lucy (ed.)"},
                    {"4", "20070906", "6.95", "Hatto, A. T. (Translator)"},
                    {"5", "20090611", "9.9", "de Tocqueville, Alexis (translater: Richard D. Heffner)"},
                    {"6", "20040101", "8.9",
                     tabFile ? "Smith, John Sebastien Japrisot" : "Smith, John; Sebastien Japrisot"},
                    {"7", "20060427", "8.9", tabFile ? "Smith, John et al" : "Smith, John; et al"},
                    {"8", "20070308", "1234.5", "Sebastien Japrisot"},
                    {"9", "199403", "149", "Budd, Ann"},
                    {"10", "20010305", "1234.5", "Budd, Ann"},
                    {"11", "2008", "1200", "NULL"},
                    {"12", "2001", "5.45", "NULL"},
                    {"13", "NULL", "12.5", "NULL"},
                    {"14", "NULL", "12", "NULL"},
                    {"15", "NULL", "0", "NULL"}}));
    // Persons and their sort keys are alike in either kind of file: surname
    // first, a note after it.
    EXPECT_EQ(Query(catalogue, "SELECT l.BookID, p.PersonID, p.Name, p.SortBy FROM AuthorBookLink l "
                               "INNER JOIN Person p ON p.PersonID = l.PersonID ORDER BY l.AuthorBookLinkID"),
              (Rows{{"1", "1", "Roy Adkins", "Adkins, Roy"},
                    {"1", "2", "Lesley Adkins", "Adkins, Lesley"},
                    {"2", "3", "Pam Allen", "Allen, Pam"},
                    {"2", "4", "Ann Budd", "Budd, Ann"},
                    {"3", "5", "Lucy Ackerman (ed.)", "Ackerman, Lucy (ed.)"},
                    {"4", "6", "A. T. Hatto (Translator)", "Hatto, A. T. (Translator)"},
                    {"5", "7", "Alexis de Tocqueville (translater: Richard D. Heffner)",
                     "de Tocqueville, Alexis (translater: Richard D. Heffner)"},
                    {"6", "8", "John Smith", "Smith, John"},
                    {"6", "9", "Sebastien Japrisot", "Japrisot, Sebastien"},
                    {"7", "8", "John Smith", "Smith, John"},
                    {"7", "10", "et al", "al, et"},
                    {"8", "9", "Sebastien Japrisot", "Japrisot, Sebastien"},
                    {"9", "4", "Ann Budd", "Budd, Ann"},
                    {"10", "4", "Ann Budd", "Budd, Ann"}}));
    // Books 11 to 15 have no author (AuthorSort NULL). Each still gets one link with PersonID -1,
    // which gives 5; the INNER JOIN above leaves those links out.
    EXPECT_EQ(Query(catalogue, "SELECT COUNT(*) FROM AuthorBookLink WHERE PersonID = -1"), (Rows{{"5"}}));
}

}  // namespace

TEST(ReaderwareImport, EuropeanValuesOfACommaAndATabFileThroughTheDriver)
{
    // One pass per file. The flag selects the AuthorSort form that ExpectEuropeanValuesRows
    // expects.
    for (const auto& [source, tabFile] : {std::pair(kEuropeanComma, false), std::pair(kEuropeanTab, true)}) {
        // Names the file in any failure, so a mismatch shows which of the two passes broke.
        SCOPED_TRACE(source.toStdString());
        // A fresh catalogue on each pass, so each file's IDs count from 1 as the expected rows
        // need.
        TempCatalogue catalogue;
        const DriverResult run = RunDriver({"--catalogue", catalogue.path(), "--source", "readerware", source});
        EXPECT_EQ(run.exitCode, 0);
        // Fifteen books give the line count shown in the caption.
        EXPECT_EQ(run.boxes, QStringList{"Readerware v2 (15) | " + Shown(kSuccess)});
        ExpectEuropeanValuesRows(catalogue.path(), tabFile);
    }
}

// The form run on the same comma file must leave exactly the rows the driver leaves.
TEST_F(ReaderwareForm, EuropeanValuesThroughTheFormGiveTheDriversRows)
{
    // Start, Close and Open come from the fixture's base class; Start runs the import on the given
    // path.
    Start(kEuropeanComma);
    ASSERT_EQ(boxes.count(), 1u);
    ASSERT_TRUE(ExpectSuccess("Readerware v2 (15)"));
    // The rows are read from the catalogue file by its path, not through the form's database. The
    // catalogue is closed around that read and opened again afterwards.
    Close();
    ExpectEuropeanValuesRows(catalogue.path(), false);
    Open();
}

namespace {

// Author values and dates as a real export holds them, byte for byte, in a
// comma and a TAB file (Windows-1252, CR LF): persons with a role note,
// given names sharing a surname after " & ", companies and groups, persons
// joined with " and " or " & " written either way, suffixes, titles and a
// regnal name, one person written both ways, and days that their month does
// not have.
const QString kPersonsComma = kFixtures + "/persons.csv";
// The TAB twin of persons.csv; ExpectPersonsRows takes no flag, since both kinds of file give the
// same rows.
const QString kPersonsTab = kFixtures + "/persons.tab";

// What either file leaves in an empty catalogue.
void ExpectPersonsRows(const QString& catalogue)
{
    // Only books with a date are listed. Rows like 20000229 and 20040229 keep a 29 February in
    // leap years; the six-digit rows keep only year and month.
    EXPECT_EQ(Query(catalogue, "SELECT BookID, PublishDate FROM Book WHERE PublishDate IS NOT NULL ORDER BY BookID"),
              (Rows{{"1", "199902"},
                    {"2", "200104"},
                    {"3", "20000229"},
                    {"4", "200102"},
                    {"5", "20040229"},
                    {"6", "190002"},
                    {"7", "20010430"}}));
    // Several rules show here together. A note in brackets stays after the name in both Name and
    // SortBy. Given names joined by " & " share the surname that follows. Companies and groups are
    // kept whole, with no surname turned to the front. Suffixes and titles go after the given
    // names in the sort key. Tim Grey is written differently on books 20 to 22, yet all three
    // reuse person 29.
    EXPECT_EQ(Query(catalogue, "SELECT l.BookID, p.PersonID, p.Name, p.SortBy FROM AuthorBookLink l "
                               "INNER JOIN Person p ON p.PersonID = l.PersonID ORDER BY l.AuthorBookLinkID"),
              (Rows{{"1", "1", "Lucy Ackerman (ed.)", "Ackerman, Lucy (ed.)"},
                    {"2", "2", "Pam Allen (Foreword)", "Allen, Pam (Foreword)"},
                    {"3", "3", "Alexis de Tocqueville (translater: Richard D. Heffner)",
                     "de Tocqueville, Alexis (translater: Richard D. Heffner)"},
                    {"4", "4", "Roddy Doyle (et al)", "Doyle, Roddy (et al)"},
                    {"5", "5", "Edith Pargeter (aka Ellis Peters)", "Pargeter, Edith (aka Ellis Peters)"},
                    {"6", "6", "Frances Gies", "Gies, Frances"},
                    {"6", "7", "Joseph Gies", "Gies, Joseph"},
                    {"7", "8", "Charlotte Elkins", "Elkins, Charlotte"},
                    {"7", "9", "Aaron Elkins", "Elkins, Aaron"},
                    {"8", "10", "Les Scher", "Scher, Les"},
                    {"8", "11", "Carol Scher", "Scher, Carol"},
                    {"9", "12", "Marjorie Snow", "Snow, Marjorie"},
                    {"9", "13", "William Snow", "Snow, William"},
                    {"10", "14", "Jamie Seaton", "Seaton, Jamie"},
                    {"10", "15", "Jessie Seaton", "Seaton, Jessie"},
                    {"11", "16", "Margret Rey", "Rey, Margret"},
                    {"11", "17", "H. A. Rey", "Rey, H. A."},
                    {"12", "18", "Irene Taylor", "Taylor, Irene"},
                    {"12", "19", "Alan Taylor (Editor)", "Taylor, Alan (Editor)"},
                    {"13", "20", "Furniture & Cabinetmaking Magazine", "Furniture & Cabinetmaking Magazine"},
                    {"14", "21", "Editors of Analog & Isaac Asimov's Science Fiction",
                     "Editors of Analog & Isaac Asimov's Science Fiction"},
                    {"15", "22", "Leslie Barbazette", "Barbazette, Leslie"},
                    {"15", "23", "Christina Stork", "Stork, Christina"},
                    {"16", "24", "Smith, Elder and Co.", "Smith, Elder and Co."},
                    {"17", "25", "William Strunk Jr.", "Strunk, William Jr."},
                    {"18", "26", "Peter J. D'Adamo, Dr.", "D'Adamo, Peter J., Dr."},
                    {"19", "27", "Victor-Antoine D'Avila-Latourrette, Brother",
                     "D'Avila-Latourrette, Victor-Antoine, Brother"},
                    {"20", "28", "Jon Canfield", "Canfield, Jon"},
                    {"20", "29", "Tim Grey", "Grey, Tim"},
                    {"21", "29", "Tim Grey", "Grey, Tim"},
                    {"22", "29", "Tim Grey", "Grey, Tim"},
                    {"23", "30", "Harold Abelson", "Abelson, Harold"},
                    {"23", "31", "Gerald Jay Sussman", "Sussman, Gerald Jay"},
                    {"24", "32", "S Francis", "Francis, S"},
                    {"24", "33", "H Dugmore", "Dugmore, H"},
                    {"24", "34", "Rico", "Rico"},
                    {"25", "35", "Time Life Books", "Time Life Books"},
                    {"26", "36", "Reader's Digest", "Reader's Digest"},
                    {"27", "37", "National Geographic Society", "National Geographic Society"},
                    {"28", "38", "Stephen King", "King, Stephen"},
                    {"28", "39", "Peter Straub", "Straub, Peter"},
                    {"29", "40", "Neil Gaiman", "Gaiman, Neil"},
                    {"29", "41", "Terry Pratchett", "Pratchett, Terry"},
                    {"30", "42", "Simon & Schuster", "Simon & Schuster"},
                    {"31", "43", "Goscinny & Uderzo", "Goscinny & Uderzo"},
                    {"32", "44", "Jerry Lee Ford Jr.", "Ford, Jerry Lee Jr."},
                    {"33", "45", "Martin Luther King Jr.", "King, Martin Luther Jr."},
                    {"34", "46", "Elizabeth II", "Elizabeth II"},
                    // Known limit: a lone word after " & " shares the surname.
                    {"35", "47", "Alexandre Dumas", "Dumas, Alexandre"},
                    {"35", "48", "Maquet Dumas", "Dumas, Maquet"}}));
    // No person sorts by a note or a blank.
    for (const QStringList& row : Query(catalogue, "SELECT SortBy FROM Person")) {
        // An empty SortBy gives a null QChar. That is no letter, so an empty key fails the check
        // below like a bracket or a blank does.
        const QChar first = row[0].isEmpty() ? QChar() : row[0][0];
        EXPECT_TRUE(first.isLetter()) << row[0].toStdString();
    }
    // The fixture is read as Windows-1252, so its é comes back as the right character in the
    // title.
    EXPECT_EQ(Query(catalogue, "SELECT Title FROM Book WHERE BookID = 8"), (Rows{{QString::fromUtf8("Caf\xC3\xA9 Recipes")}}));
}

}  // namespace

TEST(ReaderwareImport, PersonsAndDaysOfACommaAndATabFileThroughTheDriver)
{
    // Both files must give the same rows and the same caption of 35 lines.
    for (const QString& source : {kPersonsComma, kPersonsTab}) {
        SCOPED_TRACE(source.toStdString());
        // A new catalogue per file keeps the expected person IDs valid for each pass.
        TempCatalogue catalogue;
        const DriverResult run = RunDriver({"--catalogue", catalogue.path(), "--source", "readerware", source});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.boxes, QStringList{"Readerware v2 (35) | " + Shown(kSuccess)});
        ExpectPersonsRows(catalogue.path());
    }
}

TEST_F(ReaderwareForm, PersonsThroughTheFormGiveTheDriversRows)
{
    // The form is fed the TAB file; the driver test above covers both kinds.
    Start(kPersonsTab);
    ASSERT_EQ(boxes.count(), 1u);
    ASSERT_TRUE(ExpectSuccess("Readerware v2 (35)"));
    // The form's catalogue is closed for the path-based read and opened again afterwards, as in
    // the other form-versus-driver tests.
    Close();
    ExpectPersonsRows(catalogue.path());
    Open();
}

// Comma exports (every field double-quoted, Windows-1252, CR LF) that the
// header alone shows to be comma files: one with a TAB inside a quoted note,
// one whose first line is blank. Both import as comma files.
TEST(ReaderwareImport, CommaExportsWithATabInANoteOrABlankFirstLineThroughTheDriver)
{
    // Each case names a fixture and the Notes_PlainText value expected for its first book.
    struct Case {
        QString file;
        QString note;
    } cases[] = {
        {"tab-in-note.csv", "First printing.\tSigned by both."},
        {"blank-first-line.csv", "Signed."},
    };
    // The same two books are expected from both files; only the first book's note differs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        TempCatalogue catalogue;
        const DriverResult run =
            RunDriver({"--catalogue", catalogue.path(), "--source", "readerware", kFixtures + "/" + c.file});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.boxes, QStringList{"Readerware v2 (2) | " + Shown(kSuccess)});
        // The TAB inside the quoted note survives as a TAB in the note; a TAB file would have
        // split the line there. AuthorSort keeps "Les & Carol" as written, while the Person rows
        // below split it into two persons.
        EXPECT_EQ(Query(catalogue.path(), "SELECT Title, ISBN, AuthorSort, Notes_PlainText FROM Book ORDER BY BookID"),
                  (Rows{{QString::fromUtf8("Caf\xC3\xA9 Society"), "0099900101", "Scher, Les & Carol", c.note},
                        {"Country Inns", "0099900102", "Snow, Marjorie & William", "NULL"}}));
        EXPECT_EQ(Query(catalogue.path(), "SELECT l.BookID, p.Name, p.SortBy FROM AuthorBookLink l "
                                          "INNER JOIN Person p ON p.PersonID = l.PersonID ORDER BY l.AuthorBookLinkID"),
                  (Rows{{"1", "Les Scher", "Scher, Les"},
                        {"1", "Carol Scher", "Scher, Carol"},
                        {"2", "Marjorie Snow", "Snow, Marjorie"},
                        {"2", "William Snow", "Snow, William"}}));
        // Both books name the publisher "Press", and one row serves both.
        EXPECT_EQ(Query(catalogue.path(), "SELECT Publisher FROM Publisher"), (Rows{{"Press"}}));
    }
}

namespace {

// A Readerware export whose columns the user chose: ISBN first.
const QString kChosenColumns = kFixtures + "/chosen-columns.csv";

// The expected message for a file whose ISBN is in column 1. "\r\r" separates the heading "An
// error occurred" from the detail, and the path appears in double quotes.
QString ChosenColumnsError(const QString& path)
{
    return "An error occurred\r\rThe file \"" + path
        + "\" is a Readerware export in another column layout: its ISBN is column 1; this import reads Readerware "
          "exports whose column 3 is the ISBN.";
}

}  // namespace

// real-values.csv run through the driver into an empty catalogue.
TEST(ReaderwareImport, ValuesAsTheProgramWritesThemThroughTheDriver)
{
    TempCatalogue catalogue;
    const DriverResult run = RunDriver({"--catalogue", catalogue.path(), "--source", "readerware", kRealValues});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.boxes, QStringList{"Readerware v2 (3) | " + Shown(kSuccess)});
    ExpectRealValuesRows(catalogue.path());
}

// The same file through the form must give the same rows.
TEST_F(ReaderwareForm, ValuesAsTheProgramWritesThemThroughTheFormGiveTheDriversRows)
{
    Start(kRealValues);
    ASSERT_EQ(boxes.count(), 1u);
    ASSERT_TRUE(ExpectSuccess("Readerware v2 (3)"));
    Close();
    ExpectRealValuesRows(catalogue.path());
    Open();
}

// The catalogue already holds a successful import, so the refusal is checked against a catalogue
// that is not empty. kAllTables lists every table the helper compares.
TEST(ReaderwareImport, AnExportWithChosenColumnsThroughTheDriverIsRefusedForItsColumns)
{
    TempCatalogue catalogue;
    // Asserted first, so that a failed setup import stops the test instead of being mistaken for
    // the refusal under test.
    ASSERT_EQ(RunDriver({"--catalogue", catalogue.path(), "--source", "readerware", kRealValues}).exitCode, 0);
    ExpectDriverRefusesWith(catalogue.path(), "readerware", kChosenColumns, ChosenColumnsError(kChosenColumns),
                            "Readerware v2", kAllTables);
}

// The form variant: refused with the same message after an earlier successful Start.
TEST_F(ReaderwareForm, AnExportWithChosenColumnsIsRefusedForItsColumnsAndWritesNothing)
{
    Start(kRealValues);
    ASSERT_EQ(boxes.last().text, kSuccess);
    ASSERT_TRUE(ExpectRefused(kChosenColumns, ChosenColumnsError(kChosenColumns), "Readerware v2", kAllTables));
}

// Exit code 2 for a usage error (no arguments, or an unknown source kind); exit code 1 when the
// catalogue cannot be opened, with the message the box shows.
TEST(ReaderwareImport, DriverUsageAndOpenErrors)
{
    EXPECT_EQ(RunDriver({}).exitCode, 2);
    EXPECT_EQ(RunDriver({"--catalogue", "x.mdb", "--source", "nosuchkind", "f.csv"}).exitCode, 2);
    const DriverResult missing =
        RunDriver({"--catalogue", "/nonexistent/x.mdb", "--source", "readerware", "f.csv"});
    EXPECT_EQ(missing.exitCode, 1);
    // The box's caption names the catalogue, not the import.
    EXPECT_EQ(missing.boxes, QStringList{"Volarix database | Unable to locate \"/nonexistent/x.mdb\"!"});
}

TEST_F(ReaderwareForm, EmptyAndHeaderOnlyFilesEndWithSuccessAndNoBook)
{
    // Three inputs: an empty file, a comma header, and a TAB header with no line ending. Each ends
    // with success and no book.
    for (const QByteArray& bytes : {QByteArray(), kHeader, QByteArray("Title\tAuthor\tISBN")}) {
        // Cleared on each pass, so the count of 1 below refers to this pass's Start alone.
        boxes.clear();
        Start(Source(bytes));
        ASSERT_EQ(boxes.count(), 1u);
        ASSERT_TRUE(ExpectSuccess("Readerware v2"));
        EXPECT_EQ(Count("Book"), 0);
    }
}

// Exports of LibraryThing, HomeBase and Book Collector, a picture, and a text
// with a NUL character in it.
TEST_F(ReaderwareForm, FilesOfAnotherKindAreRefusedAndWriteNothing)
{
    // An earlier import puts rows in the catalogue, so every refusal below is checked against a
    // catalogue that is not empty. Field 2 holds a comma and is quoted by CommaLine.
    Start(Source(kHeader + CommaLine({{1, "Earlier book"}, {2, "Old, Author"}, {4, "Old Press"}, {35, "old"}})
                 + "\r\n"));
    ASSERT_EQ(boxes.last().text, kSuccess);
    const QString libraryThing = QStringLiteral(VOLARIX_FIXTURES_DIR "/librarything");
    // The line ends in the last three empty fields' commas and CR LF.
    QByteArray nul = kHeader + CommaLine({{1, "Title"}}) + "\r\n";
    // Inserting 4 bytes from the end puts the NUL before the comma between fields 50 and 51, so it
    // becomes the content of field 50.
    nul.insert(nul.size() - 4, '\0');
    const QString examples = QStringLiteral(VOLARIX_SOURCE_DIR "/examples");
    // Every one of these files must fail as "another kind" with the Readerware wording, and none
    // may change the tables in kAllTables.
    ASSERT_TRUE(ExpectOtherKindsFail({libraryThing + "/books.csv", libraryThing + "/unquoted-records.csv",
                                      examples + "/homebase/books.txt", examples + "/bookcollector/books.xml",
                                      Source(Jpeg(40, 30), "cover.jpg"), Source(nul, "nul.csv")},
                                     "Readerware", "Readerware v2", kAllTables));
}

TEST(ReaderwareImport, ALibraryThingExportThroughTheDriverIsRefused)
{
    TempCatalogue catalogue;
    // The driver must refuse a LibraryThing export in the same way the form does.
    ExpectDriverRefuses(catalogue.path(), "readerware", QStringLiteral(VOLARIX_FIXTURES_DIR "/librarything/books.csv"),
                        "Readerware", "Readerware v2", kAllTables);
}

TEST_F(ReaderwareForm, MissingOrUnreadableSourceIsAnErrorAndWritesNothing)
{
    // The fixture's helper covers both a missing source and one that cannot be read, with the
    // form's caption.
    ASSERT_TRUE(ExpectMissingSourcesFail("none.csv", "Readerware v2"));
}

// A value longer than an uncut column at book k rolls the whole import back:
// the catalogue (with an earlier import in it) is exactly as before, and the
// caption names the failing line.
TEST_F(ReaderwareForm, AValueTooLongForAnUncutColumnRollsEverythingBack)
{
    // A first successful import, so the rollback is checked against rows that existed before.
    Start(Source(kHeader + CommaLine({{1, "Earlier book"}, {4, "Old Press"}}) + "\r\n"));
    ASSERT_EQ(boxes.last().text, kSuccess);
    Close();
    // The snapshot is taken with the form's catalogue closed, then the catalogue is opened again
    // for the runs below.
    const std::vector<Rows> before = WholeCatalogue(catalogue.path(), kAllTables);
    Open();

    // A 26-character value placed in turn into fields 3, 24 and 25.
    const QString tooLong(26, u'9');
    for (int field : {3, 24, 25}) {
        boxes.clear();
        // Before the third book fails, the first two have written a person, publishers, a genre
        // and two keywords. A rollback must remove all of these, and the fourth line is never
        // read.
        const QByteArray lines = kHeader + CommaLine({{1, "First"}, {2, "New, Author"}, {4, "New Press"}, {12, "Genre"},
                                                      {35, "a,b"}}) + "\r\n"
            + CommaLine({{1, "Second"}, {4, "Other Press"}}) + "\r\n"
            + CommaLine({{1, "Failing"}, {4, "Third Press"}, {field, tooLong}}) + "\r\n"
            + CommaLine({{1, "Never reached"}}) + "\r\n";
        Start(Source(lines));
        ASSERT_EQ(boxes.count(), 1u) << field;
        EXPECT_TRUE(boxes.last().text.startsWith("An error occurred\r\r")) << field;
        EXPECT_EQ(boxes.last().caption, "Readerware v2 (3)") << field;
        EXPECT_EQ(boxes.last().icon(), MB_ICONERROR);
        // After a failure the form stays open; after a success (see the test below) it is hidden.
        EXPECT_TRUE(form->isVisible());
        Close();
        // Every table must equal the snapshot: the earlier import is kept and nothing of this run
        // remains.
        EXPECT_EQ(WholeCatalogue(catalogue.path(), kAllTables), before) << field;
        Open();
    }
}

TEST_F(ReaderwareForm, StartAgainAfterAFailureRunsTheWholeImportAfresh)
{
    // A fixed path, so the file can be rewritten between presses of Start.
    const QString path = dir.filePath("source.csv");
    WriteFile(path, kHeader + CommaLine({{1, "One"}, {4, "Press"}}) + "\r\n"
                        + CommaLine({{1, "Two"}, {3, QString(40, u'1')}}) + "\r\n");
    Start(path);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().caption, "Readerware v2 (2)");
    EXPECT_EQ(Count("Book"), 0);
    EXPECT_EQ(Count("Publisher"), 0);

    // Pressed again on the same file: the same failure, nothing left behind.
    form->btnStart->click();
    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_TRUE(boxes.last().text.startsWith("An error occurred\r\r"));
    EXPECT_EQ(Count("Book"), 0);

    // Mended, pressed again: one run's rows, counted from 1.
    WriteFile(path, kHeader + CommaLine({{1, "One"}, {4, "Press"}}) + "\r\n" + CommaLine({{1, "Two"}}) + "\r\n");
    form->btnStart->click();
    ASSERT_EQ(boxes.count(), 3u);
    EXPECT_EQ(boxes.last().text, kSuccess);
    EXPECT_EQ(boxes.last().caption, "Readerware v2 (2)");
    // Only this run's two books exist, with IDs 1 and 2, and no rows are left from the failed
    // attempts.
    EXPECT_EQ(Rows_("SELECT Title FROM Book ORDER BY BookID"), (Rows{{"One"}, {"Two"}}));
    EXPECT_EQ(Count("BookCustom"), 2);
    EXPECT_EQ(Count("Publisher"), 1);
    // A successful run hides the form.
    EXPECT_FALSE(form->isVisible());
}

// A cover that is missing, damaged or not a picture shows its message under
// the running caption; the book keeps a picture row without the data that
// could not be made, and the import goes on.
TEST_F(ReaderwareForm, CoverProblemsAreShownAndTheImportGoesOn)
{
    // The first 300 bytes of a JPEG, which gives a damaged picture.
    WriteFile(dir.filePath("covers/cut.jpg"), Jpeg(200, 300).left(300));
    WriteFile(dir.filePath("covers/text.JPG"), "this is not a picture");
    WriteFile(dir.filePath("covers/empty.bmp"), "");
    WriteFile(dir.filePath("covers/good.jpeg"), Jpeg(40, 30));
    const QByteArray lines = kHeader + CommaLine({{1, "Missing"}, {52, "C:\\covers\\missing.jpg"}}) + "\r\n"
        + CommaLine({{1, "Cut"}, {52, "C:\\covers\\cut.jpg"}}) + "\r\n"
        + CommaLine({{1, "Text"}, {52, "C:\\covers\\text.JPG"}}) + "\r\n"
        + CommaLine({{1, "Empty"}, {52, "covers\\empty.bmp"}}) + "\r\n"
        + CommaLine({{1, "Good"}, {52, "covers\\good.jpeg"}}) + "\r\n";
    Start(Source(lines));

    // Four cover messages, one each for the missing, cut, text and empty covers, then the closing
    // success.
    ASSERT_EQ(boxes.count(), 5u);
    // Each cover message's caption names the line of its book.
    const char* captions[] = {"Readerware v2 (1)", "Readerware v2 (2)", "Readerware v2 (3)", "Readerware v2 (4)"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(boxes.calls()[i].caption, captions[i]);
        EXPECT_EQ(boxes.calls()[i].icon(), MB_ICONERROR);
        // Cover messages lack the "An error occurred" heading that marks a failure which ends the
        // import.
        EXPECT_FALSE(boxes.calls()[i].text.startsWith("An error occurred")) << boxes.calls()[i].text.toStdString();
    }
    // The message quotes the path as written in the file, not the path it was resolved to.
    EXPECT_EQ(boxes.calls()[0].text, "Cannot open file \"C:\\covers\\missing.jpg\". No such file or directory");
    EXPECT_EQ(boxes.last().text, kSuccess);
    EXPECT_EQ(boxes.last().caption, "Readerware v2 (5)");

    // Book 1 has no bytes and no thumbnail. Books 2 to 4 keep the file's bytes, even when empty
    // (book 4), but get no thumbnail. Book 5 has both.
    EXPECT_EQ(Rows_("SELECT BookID, ImageType, Image IS NULL, ImageThumbnail IS NULL FROM BookImage "
                    "ORDER BY BookID"),
              (Rows{{"1", "2", "1", "1"}, {"2", "2", "0", "1"}, {"3", "2", "0", "1"}, {"4", "0", "0", "1"},
                    {"5", "2", "0", "0"}}));
    EXPECT_EQ(Count("Book"), 5);
}

// A cover path that climbs out of the export's folder, or a web address, reads
// no file: the book keeps a picture row without data, as for a missing file.
TEST_F(ReaderwareForm, CoverPathsReadNothingOutsideTheSourceFolder)
{
    // A file outside the export folder, reachable by climbing up, and one inside it that the web
    // address might otherwise seem to name.
    WriteFile(dir.filePath("secret/private.jpg"), Jpeg(40, 30));
    WriteFile(dir.filePath("export/books/x.jpg"), Jpeg(40, 30));
    // The first path, taken from export/books, climbs two folders to the temporary root and would
    // reach secret/private.jpg, which exists. The others climb from a drive, from a share, or are
    // a web address.
    const QString paths[] = {"..\\..\\secret\\private.jpg", "C:\\..\\..\\secret\\private.jpg",
                             "\\\\server\\share\\..\\..\\secret\\private.jpg", "http://example.com/x.jpg"};
    QByteArray lines = kHeader;
    for (const QString& path : paths)
        lines += CommaLine({{1, "Book"}, {52, path}}) + "\r\n";
    // The source sits two folders deep, so "..\..\" from its folder lands exactly where the secret
    // file is.
    Start(Source(lines, "export/books/source.csv"));

    ASSERT_EQ(boxes.count(), 5u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(boxes.calls()[i].text, "Cannot open file \"" + paths[i] + "\". No such file or directory");
    EXPECT_EQ(boxes.last().text, kSuccess);
    // Four rows, one per book, each without image data.
    EXPECT_EQ(Rows_("SELECT ImageType, Image IS NULL FROM BookImage ORDER BY BookID"),
              (Rows{{"2", "1"}, {"2", "1"}, {"2", "1"}, {"2", "1"}}));
}

// Covers of different kinds and sizes one after another, an empty and a
// damaged one among them: each row holds its own file's bytes and the
// thumbnail a picture control makes of that file alone, never one left from
// the cover before.
TEST_F(ReaderwareForm, EachCoverGetsTheThumbnailOfItsOwnPicture)
{
    // The thumbnail flag is false for the empty and the cut cover, which get no thumbnail.
    const struct {
        QString name;
        QByteArray bytes;
        TImageType type;
        bool thumbnail;
    } covers[] = {
        {"large.jpg", Jpeg(600, 900, Qt::red), imtJPEG, true},
        {"empty.jpg", "", imtJPEG, false},
        {"cut.jpg", Jpeg(600, 900, Qt::cyan).left(400), imtJPEG, false},
        {"wide.bmp", Bmp(300, 100, Qt::blue), imtBMP, true},
        {"small.jpeg", Jpeg(50, 80, Qt::yellow), imtJPEG, true},
        {"again.jpg", Jpeg(1200, 1800, Qt::magenta), imtJPEG, true},
    };
    QByteArray lines = kHeader;
    for (const auto& cover : covers) {
        // Different sizes, kinds and colours follow one another, so a thumbnail left from the
        // previous cover could not match the next one's.
        WriteFile(dir.filePath("covers/" + cover.name), cover.bytes);
        lines += CommaLine({{1, cover.name}, {52, "C:\\covers\\" + cover.name}}) + "\r\n";
    }
    Start(Source(lines));
    ASSERT_EQ(boxes.last().text, kSuccess);

    // Book IDs follow the order of covers, counting from 1.
    for (int i = 0; i < int(std::size(covers)); ++i) {
        SCOPED_TRACE(covers[i].name.toStdString());
        auto row = database->OpenRecordset(
            QStringLiteral("SELECT Image, ImageThumbnail FROM BookImage WHERE BookID = %1").arg(i + 1), Variant(4),
            MissingParam);
        // The stored image is the file's bytes exactly, including an empty file and a cut one.
        EXPECT_EQ(row->GetCollect(Variant(0)).toByteArray(), covers[i].bytes);
        const Variant stored = row->GetCollect(Variant(1));
        // The empty and cut covers must have a null or empty thumbnail, not one from an earlier
        // book.
        if (!covers[i].thumbnail) {
            EXPECT_TRUE(stored.isNullOrEmpty());
            continue;
        }
        // A fresh TLumImage, loaded from this cover's bytes only.
        TLumImage alone;
        alone.SetImageType(covers[i].type);
        QBuffer stream;
        stream.setData(covers[i].bytes);
        stream.open(QIODevice::ReadWrite);
        alone.LoadImageFromStream(stream);
        // MakeThumbnail writes into the same buffer, and the expected thumbnail is whatever it
        // leaves there.
        alone.MakeThumbnail(stream, 100, 150, true);
        EXPECT_EQ(stored.toByteArray(), stream.data());
    }
}

TEST_F(ReaderwareForm, BinaryGarbageNeverHangsOrLeavesHalfAnImport)
{
    // A fixed seed gives the same 200000 bytes on every run, so any failure repeats.
    std::mt19937 random(7);
    QByteArray garbage;
    for (int i = 0; i < 200000; ++i)
        garbage.append(char(random() & 0xFF));
    Start(Source(garbage, "garbage.csv"));
    ASSERT_EQ(boxes.calls().empty(), false);
    const MessageBoxRequest& closing = boxes.last();
    // Either outcome is allowed: a success must have written books, and a failure must have
    // written nothing.
    if (closing.text == kSuccess) {
        EXPECT_GT(Count("Book"), 0);
    } else {
        // The failure must carry the heading of an error that ends the import, not a cover
        // message.
        EXPECT_TRUE(closing.text.startsWith("An error occurred\r\r"));
        EXPECT_EQ(Count("Book"), 0);
        EXPECT_EQ(Count("Person"), 0);
    }
}

TEST_F(ReaderwareForm, AVeryLongLineIsCutWhereColumnsAreCut)
{
    // 1 << 20 is 1048576 characters, used for the title, the notes and the publisher.
    const QString longText(1 << 20, u'x');
    Start(Source(kHeader + CommaLine({{1, longText}, {18, longText}, {4, longText}}) + "\r\n"));
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, kSuccess);
    // Title is cut to 150 and TitleSort to 152. Notes_PlainText keeps all 1048576 characters,
    // which is how field 18 ends up.
    EXPECT_EQ(Rows_("SELECT Len(Title), Len(TitleSort), Len(Notes_PlainText) FROM Book"),
              (Rows{{"150", "152", QString::number(1 << 20)}}));
    // The publisher and its sort key are both cut to 50.
    EXPECT_EQ(Rows_("SELECT Len(Publisher), Len(SortBy) FROM Publisher"), (Rows{{"50", "50"}}));
}

TEST_F(ReaderwareForm, ALineWithFewFieldsImportsTheRestAsEmpty)
{
    // A line with no comma: field 1 alone, and every other field empty.
    Start(Source(kHeader + "Only a title\r\n"));
    ASSERT_EQ(boxes.last().text, kSuccess);
    // The empty fields give the import's defaults: PublisherID -1, Value and Pages 0, and
    // AuthorSort and PublishDate NULL.
    EXPECT_EQ(Rows_("SELECT Title, ISBN, PublisherID, Value, Pages, AuthorSort, PublishDate FROM Book"),
              (Rows{{"Only a title", "", "-1", "0", "0", "NULL", "NULL"}}));
    // A book without an author still gets one author link, with PersonID -1; the same holds for
    // the keyword link.
    EXPECT_EQ(Rows_("SELECT PersonID FROM AuthorBookLink"), (Rows{{"-1"}}));
    EXPECT_EQ(Rows_("SELECT KeywordID FROM KeywordBookLink"), (Rows{{"-1"}}));
    // No cover path gives no BookImage row, and no genre gives no GenreLink row.
    EXPECT_EQ(Count("BookImage"), 0);
    EXPECT_EQ(Count("GenreLink"), 0);
}

// A book is linked once to a keyword: also to one whose name differs only
// past the keyword column's 50 characters or in letter case.
TEST_F(ReaderwareForm, ABookIsLinkedOnceToAKeyword)
{
    // "Maps" and "MAPS" differ only in case. The two "Travel" keywords agree in their first 50
    // characters and differ only after them, so each pair gives a single link for book 1.
    Start(Source(kHeader
                 + CommaLine({{1, "Road"},
                              {35, "Maps,Travel - Europe > History and criticism > 20th century,MAPS,"
                                   "Travel - Europe > History and criticism > 20th century > Sources,Roads"}})
                 + "\r\n" + CommaLine({{1, "Atlas"}, {35, "maps"}}) + "\r\n"));
    ASSERT_EQ(boxes.last().text, kSuccess);
    EXPECT_EQ(Rows_("SELECT l.BookID, k.Keyword FROM KeywordBookLink l LEFT JOIN Keyword k "
                    "ON k.KeywordID = l.KeywordID ORDER BY l.KeywordBookLinkID"),
              (Rows{{"1", "Maps"}, {"1", "Travel - Europe > History and criticism > 20th cen"}, {"1", "Roads"},
                    {"2", "Maps"}}));
}

TEST_F(ReaderwareForm, CancelBeforeStartTouchesNothing)
{
    // The fixture's shared check for closing the form before any Start.
    ExpectCancelBeforeStartTouchesNothing();
}

TEST_F(ReaderwareForm, AnEmptyLineHoldsNoBookButKeepsTheLineCount)
{
    // The empty second line is counted. The 30-character ISBN on the third line fails the run, so
    // the caption reads (3).
    Start(Source(kHeader + CommaLine({{1, "One"}}) + "\r\n\r\n" + CommaLine({{1, "Three"}, {3, QString(30, u'3')}})
                 + "\r\n"));
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().caption, "Readerware v2 (3)");  // the failing line is the third
    // A second Start with a mended file. The first run was rolled back, so only this run's books
    // appear.
    Start(Source(kHeader + CommaLine({{1, "One"}}) + "\r\n\r\n" + CommaLine({{1, "Three"}}) + "\r\n"));
    EXPECT_EQ(boxes.last().text, kSuccess);
    EXPECT_EQ(Rows_("SELECT Title FROM Book ORDER BY BookID"), (Rows{{"One"}, {"Three"}}));
    // Each of the two books has one author link, with PersonID -1, since neither has an author.
    EXPECT_EQ(Count("AuthorBookLink"), 2);
}

TEST_F(ReaderwareForm, TheHourglassShowsDuringTheRunAndGoesOnEveryWayOut)
{
    std::vector<TCursor> cursors;
    // Records each cursor the screen is set to. The lambda holds the local vector by reference.
    Screen.SetCursorObserver([&](TCursor cursor) { cursors.push_back(cursor); });
    Start(Source(kHeader + CommaLine({{1, "One"}}) + "\r\n"));
    // A missing source is a failure path, and it too must restore the cursor.
    Start(dir.filePath("missing.csv"));
    // The observer is cleared before the captured vector goes out of scope.
    Screen.SetCursorObserver({});
    // Each Start shows the hourglass once and returns to the default, whether it succeeded or
    // failed.
    EXPECT_EQ(cursors, (std::vector<TCursor>{crHourGlass, crDefault, crHourGlass, crDefault}));
    EXPECT_EQ(Screen.Cursor(), crDefault);
}

TEST_F(ReaderwareForm, LayoutHelpAndBrowse)
{
    // A form built here with no parent replaces the fixture's form, so the layout is read before
    // any Start.
    form = std::make_unique<TfrmReaderware2>(nullptr);
    EXPECT_EQ(form->windowTitle(), "Readerware v2");
    EXPECT_EQ(form->lblCSV->text(), "CSV data file");
    EXPECT_EQ(form->txtCSV->objectName(), "txtCSV");
    EXPECT_EQ(form->txtCSV->ButtonWidth(), 15);
    EXPECT_EQ(form->Label5->text(), "3. Click the Start button.");
    EXPECT_EQ(form->btnStart->text(), "&Start");
    EXPECT_EQ(form->btnHelp->text(), "&Help");
    EXPECT_EQ(form->btnCancel->text(), "&Cancel");

    // The help check takes the context number the form must use.
    ASSERT_TRUE(ExpectHelpAt(1100));
    // Browsing starts from the documents folder at the given file, with the default extension,
    // filter and dialog title the form must show.
    ASSERT_TRUE(ExpectBrowseFromDocuments("exports/books.csv", "csv", "CSV File|*.csv;*.tab|All Files|*.*",
                                          "CSV Data File"));
}
