// The HomeBase import from end to end: the fixture through the headless
// driver and through the form with every written row checked, and the form's
// run over bad input, stray lines, cut values and a failure part-way.
#include "foundation/LumCommonBase.h"
#include "foundation/OpDAO3x.h"
#include "importer/F_HomeBase.h"
#include "importer/F_Main.h"
#include "platform/ui/ButtonEdit.h"
#include "support/CatalogueFile.h"
#include "support/ImportFormTest.h"
#include "support/ImportTestSupport.h"

#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace {

const QString kFixture = QStringLiteral(VOLARIX_FIXTURES_DIR "/homebase/books.txt");

// Every table the import writes. CreditRole is compared apart: its GUIDs are
// new in every run.
const char* kTables[] = {"Book", "BookCustom", "AuthorBookLink", "KeywordBookLink", "CreditBookLink", "Person",
                         "Publisher", "Edition", "Binding", "PublicationPlace", "BookType", "Status", "Location",
                         "Keyword", "Condition", "DustjacketCondition"};

// The catalogue's rows, every table the import writes, LastModified included.
std::vector<Rows> HomeBaseCatalogue(const QString& path, bool withCreditRole = true)
{
    std::vector<Rows> all = WholeCatalogue(path, kTables);
    if (withCreditRole)
        all.push_back(Query(path, "SELECT * FROM CreditRole ORDER BY 1"));
    return all;
}

// What the fixture leaves in a fresh catalogue.
void ExpectFixtureRows(const QString& path)
{
    EXPECT_EQ(Query(path, "SELECT BookID, ReferenceNo, Title, TitleSort, AuthorSort, ISBN, PublishDate, SellingPrice, "
                          "Price, Synopsis_PlainText, Notes_PlainText, LastModified FROM Book ORDER BY BookID"),
              (Rows{{"1", "R-0001", "The Hobbit", "Hobbit, The", "Tolkien, J. R. R.", "0261102214", "1937", "12.95",
                     "7.5", "Bilbo goes there and back again.",
                     QString::fromUtf8("Signed copy, bought at Antiquariat M\xC3\xBCller."), "NULL"},
                    // A price with a comma is 0; an empty DESC writes an empty text.
                    {"2", "R-0002", "A Wizard of Earthsea", "Wizard of Earthsea, A", "Guin, Ursula K. LePlato", "NULL",
                     "NULL", "0", "NULL", "", "NULL", "NULL"},
                    // The empty ANAM left the AuthorSort of the one before.
                    {"3", "R-0003", "NULL", "NULL", "Smith, JohnDoe, Jane", "NULL", "NULL", "NULL", "NULL", "NULL",
                     "NULL", "NULL"}}));
    // The long texts hold Windows-1252 bytes.
    EXPECT_EQ(Bytes(path, "SELECT Notes FROM Book WHERE BookID = 1"),
              QByteArray("Signed copy, bought at Antiquariat M\xFCller."));
    EXPECT_EQ(Bytes(path, "SELECT Synopsis FROM Book WHERE BookID = 1"), QByteArray("Bilbo goes there and back again."));
    EXPECT_EQ(Bytes(path, "SELECT Synopsis FROM Book WHERE BookID = 2"), QByteArray());

    // Lookups of book 1; book 2 finds the publisher whatever its case; a
    // column without a tag line stays unwritten.
    EXPECT_EQ(Query(path, "SELECT b.BookID, p.Publisher, e.Edition, bi.Binding, pp.PublicationPlace, t.BookType, "
                          "s.Status, l.Location, c.Condition, d.DustjacketCondition FROM Book b "
                          "LEFT JOIN Publisher p ON p.PublisherID = b.PublisherID "
                          "LEFT JOIN Edition e ON e.EditionID = b.EditionID "
                          "LEFT JOIN Binding bi ON bi.BindingID = b.BindingID "
                          "LEFT JOIN PublicationPlace pp ON pp.PublicationPlaceID = b.PublicationPlaceID "
                          "LEFT JOIN BookType t ON t.BookTypeID = b.TypeID "
                          "LEFT JOIN Status s ON s.StatusID = b.StatusID "
                          "LEFT JOIN Location l ON l.LocationID = b.LocationID "
                          "LEFT JOIN Condition c ON c.ConditionID = b.ConditionID "
                          "LEFT JOIN DustjacketCondition d ON d.DustjacketConditionID = b.DustjacketConditionID "
                          "ORDER BY b.BookID"),
              (Rows{{"1", "Allen & Unwin", "First", "Hardcover", "London", "Novel", "Owned", "Shelf A", "Fine", "Good"},
                    {"2", "Allen & Unwin", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"},
                    {"3", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"}}));
    EXPECT_EQ(Query(path, "SELECT PublisherID, EditionID, TypeID, DustjacketConditionID FROM Book WHERE BookID = 3"),
              (Rows{{"NULL", "NULL", "NULL", "NULL"}}));
    EXPECT_EQ(Query(path, "SELECT Publisher, SortBy FROM Publisher"), (Rows{{"Allen & Unwin", "Allen & Unwin"}}));

    // Persons in the order they were met, with the name sort keys.
    EXPECT_EQ(Query(path, "SELECT PersonID, Name, SortBy FROM Person ORDER BY PersonID"),
              (Rows{{"1", "J. R. R. Tolkien", "Tolkien, J. R. R."},
                    {"2", "Pauline Baynes", "Baynes, Pauline"},
                    {"3", "John Smith", "Smith, John"},
                    {"4", "Jane Doe", "Doe, Jane"},
                    {"5", "Ursula K. Le Guin", "Guin, Ursula K. Le"},
                    {"6", "Plato", "Plato"},
                    {"7", "Smith, John", "Smith, John"},
                    {"8", "Doe, Jane", "Doe, Jane"}}));
    // Every ANAM line adds its rows; an empty one links -1.
    EXPECT_EQ(Query(path, "SELECT BookID, PersonID, RoleID FROM AuthorBookLink ORDER BY AuthorBookLinkID"),
              (Rows{{"1", "1", "NULL"},
                    {"2", "3", "NULL"},
                    {"2", "4", "NULL"},
                    {"2", "5", "NULL"},
                    {"2", "6", "NULL"},
                    {"3", "7", "NULL"},
                    {"3", "8", "NULL"},
                    {"3", "-1", "NULL"}}));
    // Keywords keep the blank after the comma.
    EXPECT_EQ(Query(path, "SELECT l.BookID, k.KeywordID, k.Keyword FROM KeywordBookLink l "
                          "INNER JOIN Keyword k ON k.KeywordID = l.KeywordID ORDER BY l.KeywordBookLinkID"),
              (Rows{{"1", "1", "fantasy"}, {"1", "2", " dragons"}, {"2", "1", "fantasy"}}));
    // The illustrator: one credit row per INAM line, the role shared.
    EXPECT_EQ(Query(path, "SELECT BookID, PersonID, RoleID FROM CreditBookLink ORDER BY CreditBookLinkID"),
              (Rows{{"1", "2", "1"}, {"2", "2", "1"}}));
    const Rows roles = Query(path, "SELECT CreditRoleID, CreditRole, SortBy, FIELD_GUID FROM CreditRole");
    ASSERT_EQ(roles.size(), 1u);
    EXPECT_EQ(roles[0].mid(0, 3), (QStringList{"1", "Illustrator", "NULL"}));
    EXPECT_TRUE(QRegularExpression("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$")
                    .match(roles[0][3])
                    .hasMatch())
        << roles[0][3].toStdString();

    EXPECT_EQ(Query(path, "SELECT BookID FROM BookCustom ORDER BY BookID"), (Rows{{"1"}, {"2"}, {"3"}}));
}

// The form on an open catalogue, as the main form shows it.
class HomeBaseForm : public ImportFormTest<TfrmHomeBase> {
protected:
    QString Source(const QByteArray& bytes, const QString& name = "export.txt") { return WriteSource(bytes, name); }
    // Imports the source and expects the success message.
    [[nodiscard]] ::testing::AssertionResult Import(const QByteArray& bytes)
    {
        boxes.clear();
        const QString source = Source(bytes);
        Start(source);
        if (::testing::AssertionResult one = OneBox(source); !one)
            return one;
        if (boxes.last().text != kSuccess)
            return ::testing::AssertionFailure() << "the run ended with: " << boxes.last().text.toStdString();
        return ::testing::AssertionSuccess();
    }
    std::vector<Rows> Catalogue(bool withCreditRole = true)
    {
        Close();
        std::vector<Rows> all = HomeBaseCatalogue(catalogue.path(), withCreditRole);
        Open();
        return all;
    }
};

}  // namespace

TEST(HomeBaseImport, FixtureThroughTheDriver)
{
    TempCatalogue catalogue;
    const DriverResult run = RunDriver({"--catalogue", catalogue.path(), "--source", "homebase", kFixture});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.boxes, QStringList{"HomeBase v2.3 (3) | " + Shown(kSuccess)});
    ExpectFixtureRows(catalogue.path());
}

TEST_F(HomeBaseForm, FixtureThroughTheFormGivesTheDriversRows)
{
    Start(kFixture);
    ASSERT_EQ(boxes.count(), 1u);
    ASSERT_TRUE(ExpectSuccess("HomeBase v2.3 (3)"));
    Close();
    ExpectFixtureRows(catalogue.path());

    // A second import of the same file adds every book again and shares the lookups.
    Open();
    Start(kFixture);
    EXPECT_EQ(boxes.last().text, kSuccess);
    EXPECT_EQ(Count("Book"), 6);
    EXPECT_EQ(Count("BookCustom"), 6);
    EXPECT_EQ(Count("Person"), 8);
    EXPECT_EQ(Count("CreditRole"), 1);
    EXPECT_EQ(Rows_("SELECT ReferenceNo FROM Book WHERE BookID > 3 ORDER BY BookID"),
              (Rows{{"R-0001"}, {"R-0002"}, {"R-0003"}}));
}

// Tag lines written with "|" after the tag, as a public description of the
// format shows them: the fifth character is never looked at.
const QString kPipeFixture = QStringLiteral(VOLARIX_FIXTURES_DIR "/homebase/pipe-separator.txt");
const QString kBookRows = "SELECT ReferenceNo, Title, TitleSort, PublishDate FROM Book ORDER BY BookID";

TEST(HomeBaseImport, APipeAfterTheTagThroughTheDriver)
{
    TempCatalogue catalogue;
    const DriverResult run = RunDriver({"--catalogue", catalogue.path(), "--source", "homebase", kPipeFixture});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.boxes, QStringList{"HomeBase v2.3 (1) | " + Shown(kSuccess)});
    EXPECT_EQ(Query(catalogue.path(), kBookRows), (Rows{{"R-1", "A Title", "Title, A", "1999"}}));
}

// The same lines with a blank after the tag give the same book.
TEST_F(HomeBaseForm, APipeAfterTheTagReadsLikeABlank)
{
    Start(kPipeFixture);
    ASSERT_EQ(boxes.count(), 1u);
    ASSERT_TRUE(ExpectSuccess("HomeBase v2.3 (1)"));
    ASSERT_TRUE(Import(ReadFile(kPipeFixture).replace('|', ' ')));
    EXPECT_EQ(Rows_(kBookRows), (Rows{{"R-1", "A Title", "Title, A", "1999"}, {"R-1", "A Title", "Title, A", "1999"}}));
}

// Author lines of a real export: a role or pen name in brackets after a
// name, "; " between authors, " & " inside a note and inside a name.
TEST(HomeBaseImport, AuthorsWithNotesInBracketsThroughTheDriver)
{
    TempCatalogue catalogue;
    const DriverResult run = RunDriver({"--catalogue", catalogue.path(), "--source", "homebase",
                                        QStringLiteral(VOLARIX_FIXTURES_DIR "/homebase/roles-in-brackets.txt")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.boxes, QStringList{"HomeBase v2.3 (3) | " + Shown(kSuccess)});
    // One person per author, the note kept in the name; a name with a comma
    // is its own sort key.
    const QStringList names = {"Carroll, Lewis (C.L. Dodgson)", "Gardner, Martin [Preface, Introduction & Notes]",
                               "Rand, Ayn", "Peikoff, Leonard [Editor & Introduction]", "Masson, Thomas L. [Editor]",
                               "Ade, George", "Rogers, Will", "Morley, Christopher", "Lardner, Ring",
                               "Benchley, Robert C.", "Wells, Carolyn", "Adams, Franklin P.",
                               "Cobb, Irwin S. & Others [Contributors]"};
    Rows persons;
    for (qsizetype i = 0; i < names.size(); ++i)
        persons.push_back({QString::number(i + 1), names[i], names[i]});
    EXPECT_EQ(Query(catalogue.path(), "SELECT PersonID, Name, SortBy FROM Person ORDER BY PersonID"), persons);
    EXPECT_EQ(Query(catalogue.path(), "SELECT BookID, PersonID FROM AuthorBookLink ORDER BY AuthorBookLinkID"),
              (Rows{{"1", "1"}, {"1", "2"}, {"2", "3"}, {"2", "4"}, {"3", "5"}, {"3", "6"}, {"3", "7"}, {"3", "8"},
                    {"3", "9"}, {"3", "10"}, {"3", "11"}, {"3", "12"}, {"3", "13"}}));
    EXPECT_EQ(Query(catalogue.path(), "SELECT AuthorSort FROM Book ORDER BY BookID"),
              (Rows{{"Carroll, Lewis (C.L. Dodgson)Gardner, Martin [Preface, Introduction & Notes]"},
                    {"Rand, AynPeikoff, Leonard [Editor & Introduction]"},
                    {"Masson, Thomas L. [Editor]Ade, GeorgeRogers, WillMorley, ChristopherLardner, RingBenchley, "
                     "Robert C."}}));
}

TEST_F(HomeBaseForm, SourcesWithoutABookEndWithSuccessAndNoBook)
{
    for (const QByteArray& bytes : {QByteArray(), QByteArray("\r\n\r\n"), QByteArray("TNAM Title\r\nANAM A B\r\n"),
                                    QByteArray("book 1\r\nBOO\r\n BOOK 2\r\n")}) {
        ASSERT_TRUE(Import(bytes));
        EXPECT_EQ(boxes.last().caption, "HomeBase v2.3");
        EXPECT_EQ(boxes.last().icon(), MB_ICONINFORMATION);
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(Count("Book"), 0);
        EXPECT_EQ(Count("Person"), 0);
        EXPECT_EQ(Count("AuthorBookLink"), 0);
    }
}

// Tag lines before the first BOOK line belong to no book of the import: a
// book that was in the catalogue before keeps every column, and no row,
// lookup or link is made for them.
TEST_F(HomeBaseForm, TagLinesBeforeTheFirstBookChangeNothing)
{
    ASSERT_TRUE(Import("BOOK OLD\r\nTNAM Old title\r\nPRIC 1.5\r\n"));
    const std::vector<Rows> before = Catalogue();

    const QByteArray stray =
        "TNAM Stray title\r\nANAM Stray Author\r\nPRIC 9.99\r\nISBN 123\r\nPBLS Stray Press\r\nDESC stray\r\n"
        "SUB1 stray\r\nINAM Stray Artist\r\n";
    ASSERT_TRUE(Import(stray));
    EXPECT_EQ(Catalogue(), before);

    ASSERT_TRUE(Import(stray + "BOOK NEW\r\nTNAM New title\r\n"));
    EXPECT_EQ(Rows_("SELECT ReferenceNo, Title, SellingPrice, ISBN, PublisherID, AuthorSort FROM Book ORDER BY BookID"),
              (Rows{{"OLD", "Old title", "1.5", "NULL", "NULL", "NULL"},
                    {"NEW", "New title", "NULL", "NULL", "NULL", "NULL"}}));
    EXPECT_EQ(Count("Person"), 0);
    EXPECT_EQ(Count("Publisher"), 0);
    EXPECT_EQ(Count("KeywordBookLink"), 0);
}

// Exports of Readerware and LibraryThing, whose lines are nothing like tag
// lines, a picture, and tag lines with a NUL character in them.
TEST_F(HomeBaseForm, FilesOfAnotherKindAreRefusedAndWriteNothing)
{
    ASSERT_TRUE(Import("BOOK E-1\r\nTNAM Earlier book\r\nANAM Ann Early\r\nPBLS Old Press\r\nSUB1 old\r\n"));
    ASSERT_TRUE(ExpectOtherKindsFail({QStringLiteral(VOLARIX_FIXTURES_DIR "/readerware/books.csv"),
                                      QStringLiteral(VOLARIX_FIXTURES_DIR "/librarything/unquoted-records.csv"),
                                      Source(Jpeg(40, 30), "cover.jpg"),
                                      Source(QByteArray("BOOK 1\r\nTNAM Title\0\r\n", 21), "nul.txt")},
                                     "HomeBase", "HomeBase v2.3", kTables));
}

TEST(HomeBaseImport, AFileWithoutTagLinesThroughTheDriverIsRefused)
{
    TempCatalogue catalogue;
    ExpectDriverRefuses(catalogue.path(), "homebase", QStringLiteral(VOLARIX_FIXTURES_DIR "/readerware/books.csv"),
                        "HomeBase", "HomeBase v2.3", kTables);
}

TEST_F(HomeBaseForm, MissingOrUnreadableSourceIsAnErrorAndWritesNothing)
{
    ASSERT_TRUE(ExpectMissingSourcesFail("none.txt", "HomeBase v2.3"));
}

namespace {

// A form whose Start shows no message box.
class SilentHomeBaseForm : public HomeBaseForm {
protected:
    void Start(const QString& source) override { ShowForm(source); }
};

}  // namespace

// The checks that wait for a message box return a failure, which the test
// stops on, when none was shown; they record nothing themselves.
TEST_F(SilentHomeBaseForm, ChecksWithoutTheirBoxReturnAFailure)
{
    const auto none = [](const QString& source) {
        return "0 message boxes, not one, for \"" + source.toStdString() + '"';
    };
    const QString missing = dir.filePath("none.txt");
    const std::pair<::testing::AssertionResult, std::string> cases[] = {
        {Import("BOOK a\r\n"), none(dir.filePath("export.txt"))},
        {ExpectSuccess("HomeBase v2.3"), "no message box, where \"HomeBase v2.3\" should tell of success"},
        {ExpectMissingSourcesFail("none.txt", "HomeBase v2.3"), none(missing)},
        {ExpectRefused(missing, QString(), "HomeBase v2.3", kTables), none(missing)},
    };
    for (const auto& [result, message] : cases) {
        EXPECT_FALSE(result) << message;
        EXPECT_EQ(result.message(), message);
    }
}

// A failure at book k (here the catalogue has lost its CreditRole table, so
// the first illustrator fails) rolls the whole import back: the catalogue,
// with an earlier import in it, is exactly as before, and the caption names
// the failing book. Start again runs the import afresh with the same result.
TEST_F(HomeBaseForm, AFailureAtBookKLeavesTheCatalogueAsItWas)
{
    ASSERT_TRUE(Import("BOOK E-1\r\nTNAM Earlier book\r\nANAM Ann Early\r\nPBLS Old Press\r\nSUB1 old\r\n"));
    Close();
    // Damage the catalogue on purpose while no engine holds it open.
    ExecuteOnCatalogueFile(catalogue.path(), "DROP TABLE CreditRole");
    const std::vector<Rows> before = HomeBaseCatalogue(catalogue.path(), false);
    Open();

    boxes.clear();
    Start(Source("BOOK 1\r\nTNAM First\r\nANAM New Author & Ann Early\r\nPBLS New Press\r\nSUB1 a,b\r\n"
                 "DESC text\r\nPRIC 3.5\r\n"
                 "BOOK 2\r\nTNAM Second\r\nLOCA Shelf\r\n"
                 "BOOK 3\r\nTNAM Third\r\nANAM Third Author\r\nINAM An Illustrator\r\n"
                 "BOOK 4\r\nTNAM Never reached\r\n"));
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_TRUE(boxes.last().text.startsWith("An error occurred\r\r")) << boxes.last().text.toStdString();
    EXPECT_EQ(boxes.last().caption, "HomeBase v2.3 (3)");
    EXPECT_EQ(boxes.last().icon(), MB_ICONERROR);
    EXPECT_TRUE(form->isVisible());

    form->btnStart->click();
    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_TRUE(boxes.last().text.startsWith("An error occurred\r\r"));
    EXPECT_EQ(form->windowTitle(), "HomeBase v2.3 (3)");
    Close();
    EXPECT_EQ(HomeBaseCatalogue(catalogue.path(), false), before);
    Open();
}

// Every value is cut to its column, so nothing the file holds is too long.
TEST_F(HomeBaseForm, LongValuesAreCutToTheirColumns)
{
    const QByteArray title = "The " + QByteArray(296, 'x');
    QByteArray authors;
    for (int i = 0; i < 12; ++i)
        authors += "Author Number" + QByteArray::number(i) + ";";
    ASSERT_TRUE(Import("BOOK " + QByteArray(30, 'R') + "\r\nTNAM " + title + "\r\nISBN " + QByteArray(30, '9')
                       + "\r\nPBYR " + QByteArray(20, '1') + "\r\nANAM " + authors + QByteArray(200, 'p')
                       + "\r\nPBLS " + QByteArray(60, 'P') + "\r\nINAM " + QByteArray(200, 'i') + "\r\nSUB1 "
                       + QByteArray(60, 'k') + "\r\nDESC " + QByteArray(100000, 'd') + "\r\n"));
    EXPECT_EQ(Rows_("SELECT Len(ReferenceNo), Len(Title), Len(TitleSort), Len(ISBN), PublishDate, Len(AuthorSort), "
                    "Len(Synopsis_PlainText) FROM Book"),
              (Rows{{"25", "253", "254", "25", "1111", "100", "100000"}}));
    EXPECT_EQ(Rows_("SELECT Right(TitleSort, 5) FROM Book"), (Rows{{", The"}}));
    EXPECT_EQ(Rows_("SELECT Len(Publisher), Len(SortBy) FROM Publisher"), (Rows{{"50", "50"}}));
    EXPECT_EQ(Rows_("SELECT Len(Keyword) FROM Keyword"), (Rows{{"50"}}));
    EXPECT_EQ(Rows_("SELECT Len(Name) FROM Person WHERE Name LIKE 'ppp*' OR Name LIKE 'iii*'"),
              (Rows{{"150"}, {"150"}}));
    EXPECT_EQ(Count("AuthorBookLink"), 13);
}

// The rules of single tags, each on a book of its own.
TEST_F(HomeBaseForm, TagRules)
{
    ASSERT_TRUE(Import("BOOK a\r\nPBYR 1998-05\r\n"
                       "BOOK b\r\nPBYR 98\r\n"
                       "BOOK c\r\nTNAM Den lille prins\r\n"
                       "BOOK d\r\nTNAM Athens\r\nTNAM The Second Title\r\n"
                       "BOOK e\r\nPRIC 12.95\r\nPPRC abc\r\n"
                       "BOOK f\r\nANAM Solo Writer\r\nANAM Other One & Third Person\r\n"
                       "BOOK\r\nISBN 0-14\r\n"
                       "BOOK g\r\nPBYR ca. 1890\r\n"
                       "BOOK h\r\nPBYR April 2005\r\n"));
    EXPECT_EQ(Rows_("SELECT ReferenceNo, PublishDate, Title, TitleSort, SellingPrice, Price, AuthorSort, ISBN "
                    "FROM Book ORDER BY BookID"),
              (Rows{{"a", "1998", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"},
                    {"b", "98", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"},
                    {"c", "NULL", "Den lille prins", "lille prins, Den", "NULL", "NULL", "NULL", "NULL"},
                    {"d", "NULL", "The Second Title", "Second Title, The", "NULL", "NULL", "NULL", "NULL"},
                    {"e", "NULL", "NULL", "NULL", "12.95", "0", "NULL", "NULL"},
                    {"f", "NULL", "NULL", "NULL", "NULL", "NULL", "One, OtherPerson, Third", "NULL"},
                    {"", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "0-14"},
                    // A date that does not begin with a year leaves PublishDate empty.
                    {"g", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"},
                    {"h", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"}}));
    EXPECT_EQ(Rows_("SELECT BookID, PersonID FROM AuthorBookLink ORDER BY AuthorBookLinkID"),
              (Rows{{"6", "1"}, {"6", "2"}, {"6", "3"}}));
}

// A book is linked once to a keyword, over all its SUB1 lines: also to one
// whose name differs only past the keyword column's 50 characters or in
// letter case. An empty keyword links -1 every time; another book links anew.
TEST_F(HomeBaseForm, ABookIsLinkedOnceToAKeyword)
{
    ASSERT_TRUE(Import("BOOK a\r\nSUB1 Maps,Travel - Europe > History and criticism > 20th century\r\n"
                       "SUB1 maps,,Travel - Europe > History and criticism > 20th century > Sources,\r\n"
                       "BOOK b\r\nSUB1 Maps\r\n"));
    EXPECT_EQ(Rows_("SELECT BookID, KeywordID FROM KeywordBookLink ORDER BY KeywordBookLinkID"),
              (Rows{{"1", "1"}, {"1", "2"}, {"1", "-1"}, {"1", "-1"}, {"2", "1"}}));
    EXPECT_EQ(Rows_("SELECT Keyword FROM Keyword ORDER BY KeywordID"),
              (Rows{{"Maps"}, {"Travel - Europe > History and criticism > 20th cen"}}));
}

TEST_F(HomeBaseForm, GarbageNeverHangsOrLeavesHalfAnImport)
{
    std::mt19937 random(11);
    QByteArray garbage;
    for (int i = 0; i < 200000; ++i)
        garbage.append(char(random() & 0xFF));
    const QString garbagePath = Source(garbage, "garbage.txt");
    Start(garbagePath);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, NotAnExportError(garbagePath, "HomeBase"));
    EXPECT_EQ(Count("Book"), 0);

    // Random lines of every known tag with random values: every BOOK line is a book.
    const char* tags[] = {"BOOK", "ANAM", "TNAM", "PBLS", "PRIC", "PPRC", "ISBN", "EDNT", "BNDC", "PBPL",
                          "PBYR", "BTYP", "STAT", "LOCA", "DESC", "PDSC", "SUB1", "BOOC", "JCKC", "INAM"};
    const char alphabet[] = " ,;&.-0123456789abcXYZ\t\xC3\xA9";
    QByteArray lines = "BOOK first\r\n";
    int books = 1;
    for (int i = 0; i < 3000; ++i) {
        const int tag = int(random() % std::size(tags));
        books += tag == 0;
        QByteArray value;
        const int length = int(random() % 40);
        for (int k = 0; k < length; ++k)
            value += alphabet[random() % (sizeof alphabet - 1)];
        lines += QByteArray(tags[tag]) + char(random() % 2 ? ' ' : '\t') + value + "\r\n";
    }
    boxes.clear();
    Start(Source(lines, "random.txt"));
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, kSuccess);
    EXPECT_EQ(Count("Book"), books);
    EXPECT_EQ(Count("BookCustom"), books);
}

TEST_F(HomeBaseForm, CancelBeforeStartTouchesNothing)
{
    ExpectCancelBeforeStartTouchesNothing();
}

TEST_F(HomeBaseForm, LayoutHelpAndBrowse)
{
    form = std::make_unique<TfrmHomeBase>(nullptr);
    EXPECT_EQ(form->objectName(), "frmHomeBase");
    EXPECT_EQ(form->windowTitle(), "HomeBase v2.3");
    EXPECT_EQ(form->size(), QSize(415, 208));
    EXPECT_EQ(form->Label2->text(),
              "1. Export the data to a HomeBase text file (click Help button for more information).");
    EXPECT_EQ(form->Label4->text(), "2. Click the Open button and select this file.");
    EXPECT_EQ(form->Label5->text(), "3. Click the Start button.");
    EXPECT_EQ(form->lblXML->objectName(), "lblXML");
    EXPECT_EQ(form->lblXML->text(), "HomeBase text file");
    EXPECT_EQ(form->lblXML->pos(), QPoint(8, 123));
    EXPECT_EQ(form->txtTextFile->objectName(), "txtTextFile");
    EXPECT_EQ(form->txtTextFile->geometry(), QRect(8, 139, 402, 21));
    EXPECT_EQ(form->txtTextFile->ButtonWidth(), 15);
    EXPECT_EQ(form->btnStart->geometry(), QRect(172, 176, 75, 25));
    EXPECT_EQ(form->btnCancel->pos(), QPoint(253, 176));
    EXPECT_EQ(form->btnHelp->pos(), QPoint(334, 176));

    ASSERT_TRUE(ExpectHelpAt(1600));
    ASSERT_TRUE(
        ExpectBrowseFromDocuments("exports/books.txt", "txt", "HomeBase Text File|*.txt", "HomeBase Text File"));
}
