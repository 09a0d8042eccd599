// The helpers every import form shares: sort titles, date texts, XML path
// values, and the lookup and long-binary helpers against a fresh catalogue.
#include "foundation/LumCommonBase.h"
#include "foundation/OpDAO3x.h"
#include "importer/F_Main.h"
#include "platform/xml/XmlDocument.h"
#include "support/CatalogueFile.h"

#include <QBuffer>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

TEST(MakeSortTitle, MovesALeadingArticleToTheEnd)
{
    // "The Hobbit" starts with "The " so the article and its blank are cut and ", The" is
    // appended, keeping the article's own case. "The " leaves an empty rest and gives ", The". In
    // "A The B" only "A " moves, so the "The" left at the front stays put.
    const std::pair<QString, QString> cases[] = {
        {"The Hobbit", "Hobbit, The"},
        {"the Hobbit", "Hobbit, the"},
        {"A Tale of Two Cities", "Tale of Two Cities, A"},
        {"Den lille prins", "lille prins, Den"},
        {"DET lille hus", "lille hus, DET"},
        {"The", "The"},                // no blank after the article
        {"Athens", "Athens"},          // the article needs a following blank
        {"Theory of Everything", "Theory of Everything"},
        {"The ", ", The"},             // nothing after the prefix
        {" The Hobbit", " The Hobbit"}, // only at the very start
        {"", ""},
        {"A The B", "The B, A"},       // the first matching article wins, once
    };
    for (const auto& [title, expected] : cases)
        EXPECT_EQ(TfrmMain::MakeSortTitle(title), expected) << title.toStdString();
}

// Worked: year "98" has two characters and gets "20" in front, and month "7" and day "4" are
// padded to two digits, giving "2098" + "07" + "04". "19981", "12", "31" joins to the nine
// characters "199811231", which is cut to "19981123". Empty parts add nothing, yet month "3" and
// day "9" still pad to "0309" without a year.
TEST(BuildDateString, JoinsPaddedPartsIntoAtMostEightCharacters)
{
    struct Case {
        QString year, month, day, expected;
    };
    const Case cases[] = {
        {"98", "7", "4", "20980704"},
        {"1998", "12", "", "199812"},
        {"1998", "", "", "1998"},
        {"1998", "07", "04", "19980704"},
        {"19981", "12", "31", "19981123"},  // cut to the first 8
        {"", "", "", ""},
        {"5", "1", "1", "50101"},           // only a 2-character year gets "20"
        {"", "3", "9", "0309"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TfrmMain::BuildDateString(c.year, c.month, c.day), c.expected)
            << c.year.toStdString() << "/" << c.month.toStdString() << "/" << c.day.toStdString();
}

TEST(GetXmlPathValue, FollowsEachStepToTheFirstElementAnywhereBelow)
{
    XmlDocument doc;
    // The first book nests title three levels below MainSection, so a step must match a descendant
    // at any depth and ignore case, not only a direct child. The second book's mainsection is
    // empty, so its path ends on nothing and yields "".
    doc.LoadFromBytes(R"(<data>
        <book>
          <details><MainSection><info><title>Deep</title></info></MainSection></details>
          <mainsection><title>Second</title></mainsection>
          <plot>Plot text</plot>
        </book>
        <book><mainsection/></book>
      </data>)");
    const XmlNode root = doc.Root();
    const XmlNode book = root.FindNode(QStringLiteral("book"));
    // NextElement of the first book is the second <book>, the one whose mainsection has no title.
    const XmlNode secondBook = book.NextElement();
    struct Case {
        XmlNode node;
        QString path, expected;
    };
    const Case cases[] = {
        {book, "mainsection/title", "Deep"},  // MainSection matches, and title need not be a direct child
        {book, "MAINSECTION/TITLE", "Deep"},
        {book, "plot", "Plot text"},
        {root, "book/plot", "Plot text"},
        {book, "mainsection/missing", ""},
        {book, "missing/title", ""},
        {secondBook, "mainsection/title", ""},
        {book, "", ""},
        {book, "plot/", ""},
        {XmlNode(), "plot", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TfrmMain::GetXmlPathValue(c.node, c.path), c.expected) << c.path.toStdString();
}

namespace {

// A fresh catalogue opened exclusively as the import's target.
class CatalogueHelpers : public ::testing::Test {
protected:
    // TargetDatabase is set before any test body runs and cleared in TearDown; the static TfrmMain
    // calls below are given no database of their own.
    void SetUp() override
    {
        engine = CreateDefaultDAOEngine();
        database = engine->OpenDatabase(catalogue.path(), Variant(true), Variant(false), MissingParam);
        TargetDatabase = database.get();
    }

    // The global is cleared first so it never points at a closed database, and the database is
    // dropped before the engine it was opened from.
    void TearDown() override
    {
        TargetDatabase = nullptr;
        database.reset();
        engine.reset();
    }

    // Column values of the row with the given ID, read back with SQL.
    Variant column(const QString& table, int id, const QString& field)
    {
        // The key column is the table name plus "ID", for example Person gives PersonID. The
        // two-argument arg fills %1 and %2, and the next arg fills %3 with the id.
        auto rs = database->OpenRecordset(
            QStringLiteral("SELECT [%1] FROM [%2] WHERE [%2ID] = %3").arg(field, table).arg(id), Variant(4),
            MissingParam);
        // A missing row gives an empty Variant, which the rollback test tells apart from a Null
        // column read on a row that exists.
        if (rs->GetEOF())
            return Variant();
        return rs->GetCollect(Variant(field));
    }

    int rowCount(const QString& table)
    {
        // COUNT(*) is aliased N so the value can be read back by name.
        auto rs = database->OpenRecordset(QStringLiteral("SELECT COUNT(*) AS N FROM [%1]").arg(table), Variant(4),
                                          MissingParam);
        return rs->GetCollect(Variant(QStringLiteral("N"))).toInt();
    }

    TempCatalogue catalogue;
    std::unique_ptr<DAODBEngine> engine;
    std::unique_ptr<DAODatabase> database;
};

// Matches a braced, upper-case hexadecimal GUID in 8-4-4-4-12 groups and nothing else.
const QRegularExpression bracedGuid(QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));

}  // namespace

TEST_F(CatalogueHelpers, AValueOfBlanksGivesMinusOneAndOpensNothing)
{
    // Values that are only whitespace return -1 before any table is opened, and the row count
    // afterwards shows nothing was written.
    for (const QString& value : {QString(), QStringLiteral("  "), QStringLiteral("\t \r\n")})
        EXPECT_EQ(TfrmMain::FindOrCreateLookup("Publisher", "Publisher", value, ""), -1);
    // Not even a missing table is looked at.
    EXPECT_EQ(TfrmMain::FindOrCreateLookup("NoSuchTable", "NoSuchTable", "  ", ""), -1);
    EXPECT_EQ(rowCount("Publisher"), 0);
}

TEST_F(CatalogueHelpers, NewLookupRowsGetTheSortKeyOfTheirTable)
{
    struct Case {
        QString table, keyField, value, sortKey;
        QString expectedKey;
        Variant expectedSortBy;  // Empty: not written (Null)
    };
    const QString long160 = QString(160, u'x');
    const QString long60 = QStringLiteral("The ") + QString(56, u'y');
    // Person, Owner and Borrower sort keys move the part after the last blank to the front: "Jean
    // Paul Sartre" gives "Sartre, Jean Paul". A value that already holds a comma is kept as it is.
    // Genre and Publisher use the leading-article rule instead. A given sortKey is used in place
    // of the computed one and cut to 152 characters. Key values are cut to 150 for Person and to
    // 50 for Publisher. TblCurrency never writes SortBy.
    const Case cases[] = {
        {"Person", "Name", "Jean Paul Sartre", "", "Jean Paul Sartre", Variant("Sartre, Jean Paul")},
        {"Person", "Name", "Sartre, Jean Paul Charles", "", "Sartre, Jean Paul Charles",
         Variant("Sartre, Jean Paul Charles")},
        {"Person", "Name", "Plato", "", "Plato", Variant("Plato")},
        // The last blank is the trailing one; the key keeps the blank.
        {"Person", "Name", "John Smith ", "", "John Smith ", Variant(", John Smith")},
        {"Person", "Name", long160, "", QString(150, u'x'), Variant(QString(150, u'x'))},
        {"Person", "Name", "Ann Other", QString(200, u's'), "Ann Other", Variant(QString(152, u's'))},
        {"Owner", "Owner", "Ann Lee", "", "Ann Lee", Variant("Lee, Ann")},
        {"Borrower", "Borrower", "Bob Stone", "", "Bob Stone", Variant("Stone, Bob")},
        {"Genre", "Genre", "The Arts", "", "The Arts", Variant("Arts, The")},
        {"Genre", "Genre", "Athens", "", "Athens", Variant("Athens")},
        {"Genre", "Genre", "Fiction", "fic", "Fiction", Variant("fic")},
        {"Publisher", "Publisher", long60, "", LeftText(long60, 50),
         Variant(LeftText(LeftText(long60, 50).mid(4) + ", The", 52))},
        {"Location", "Location", "Shelf", QString(60, u'k'), "Shelf", Variant(QString(52, u'k'))},
        {"TblCurrency", "Currency", "EUR", "", "EUR", Variant()},
        {"TblCurrency", "Currency", "USD", "dollar", "USD", Variant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.table + " " + c.value).toStdString());
        const int id = TfrmMain::FindOrCreateLookup(c.table, c.keyField, c.value, c.sortKey);
        ASSERT_GT(id, 0);
        EXPECT_EQ(column(c.table, id, c.keyField).toString(), c.expectedKey);
        const Variant sortBy = column(c.table, id, "SortBy");
        // An empty expected value means the column must read as Null, not merely as empty text.
        if (c.expectedSortBy.isEmpty())
            EXPECT_TRUE(sortBy.isNull());
        else
            EXPECT_EQ(VariantToText(sortBy), c.expectedSortBy.toString());
    }
}

TEST_F(CatalogueHelpers, NewRoleRowsGetAFreshGuidAndNoSortKey)
{
    // Role tables get a braced GUID on each new row. SortBy stays Null even when a sort key such
    // as "ignored" is passed.
    const int editor = TfrmMain::FindOrCreateLookup("AuthorRole", "AuthorRole", "Editor", "");
    const int translator = TfrmMain::FindOrCreateLookup("CreditRole", "CreditRole", "Translator", "ignored");
    const int illustrator = TfrmMain::FindOrCreateLookup("CreditRole", "CreditRole", "Illustrator", "");
    const QString guids[] = {column("AuthorRole", editor, "FIELD_GUID").toString(),
                             column("CreditRole", translator, "FIELD_GUID").toString(),
                             column("CreditRole", illustrator, "FIELD_GUID").toString()};
    for (const QString& guid : guids)
        EXPECT_TRUE(bracedGuid.match(guid).hasMatch()) << guid.toStdString();
    EXPECT_NE(guids[1], guids[2]);
    EXPECT_TRUE(column("AuthorRole", editor, "SortBy").isNull());
    EXPECT_TRUE(column("CreditRole", translator, "SortBy").isNull());
}

TEST_F(CatalogueHelpers, AnExistingValueIsFoundWithoutRegardToCaseAndNothingIsWritten)
{
    // Matching ignores case, and the spelling stored first is kept. Only two Publisher rows exist
    // afterwards.
    const int first = TfrmMain::FindOrCreateLookup("Publisher", "Publisher", "Penguin Books", "");
    const int second = TfrmMain::FindOrCreateLookup("Publisher", "Publisher", "PENGUIN books", "");
    const int other = TfrmMain::FindOrCreateLookup("Publisher", "Publisher", "Faber", "");
    EXPECT_EQ(second, first);
    EXPECT_NE(other, first);
    EXPECT_EQ(rowCount("Publisher"), 2);
    EXPECT_EQ(column("Publisher", first, "Publisher").toString(), QStringLiteral("Penguin Books"));

    // Non-ASCII letters too, and a value found by its cut form.
    const int ecole = TfrmMain::FindOrCreateLookup("Genre", "Genre", QStringLiteral("\u00C9cole"), "");
    EXPECT_EQ(TfrmMain::FindOrCreateLookup("Genre", "Genre", QStringLiteral("\u00E9COLE"), ""), ecole);
    // long70 is stored cut to 50 'g's. A later value whose first 50 characters are 'G' is cut the
    // same way and matches regardless of case, so Genre still holds only the École row and this
    // one.
    const QString long70 = QString(50, u'g') + QString(20, u'h');
    const int cut = TfrmMain::FindOrCreateLookup("Genre", "Genre", long70, "");
    EXPECT_EQ(TfrmMain::FindOrCreateLookup("Genre", "Genre", QString(50, u'G') + "other tail", ""), cut);
    EXPECT_EQ(rowCount("Genre"), 2);
}

TEST_F(CatalogueHelpers, ARollbackRemovesTheAddedLookupRows)
{
    const int kept = TfrmMain::FindOrCreateLookup("Series", "Series", "Discworld", "");
    // Rows added inside the transaction disappear on Rollback, while Discworld, added before it,
    // survives and is still found by the same id. Inside the transaction, a lookup still finds the
    // row made before it.
    database->BeginTrans();
    const int added = TfrmMain::FindOrCreateLookup("Series", "Series", "Foundation", "");
    TfrmMain::FindOrCreateLookup("Person", "Name", "Isaac Asimov", "");
    EXPECT_EQ(TfrmMain::FindOrCreateLookup("Series", "Series", "discworld", ""), kept);
    EXPECT_EQ(rowCount("Series"), 2);
    database->Rollback();
    EXPECT_EQ(rowCount("Series"), 1);
    EXPECT_EQ(rowCount("Person"), 0);
    // The rolled-back id no longer has a row, so column takes its EOF branch and returns an empty
    // Variant.
    EXPECT_TRUE(column("Series", added, "Series").isEmpty());
    EXPECT_EQ(TfrmMain::FindOrCreateLookup("Series", "Series", "Discworld", ""), kept);
}

TEST_F(CatalogueHelpers, EngineFailuresReachTheCallerAsDAOErrors)
{
    // A missing table, or a key field with no matching index, surfaces as EDAOError rather than
    // -1, and nothing is added.
    EXPECT_THROW(TfrmMain::FindOrCreateLookup("NoSuchTable", "NoSuchTable", "x", ""), EDAOError);
    EXPECT_THROW(TfrmMain::FindOrCreateLookup("Publisher", "NoSuchIndex", "x", ""), EDAOError);
    EXPECT_THROW(TfrmMain::LookupFieldById(1, "NoSuchTable", "NoSuchTableID", "SortBy"), EDAOError);
    EXPECT_EQ(rowCount("Publisher"), 0);
}

TEST_F(CatalogueHelpers, LookupFieldByIdReadsOneColumnOfTheRowFound)
{
    const int sartre = TfrmMain::FindOrCreateLookup("Person", "Name", "Jean Paul Sartre", "");
    const int currency = TfrmMain::FindOrCreateLookup("TblCurrency", "Currency", "EUR", "");
    EXPECT_EQ(TfrmMain::LookupFieldById(sartre, "Person", "PersonID", "SortBy"), QStringLiteral("Sartre, Jean Paul"));
    EXPECT_EQ(TfrmMain::LookupFieldById(sartre, "Person", "PersonID", "Name"), QStringLiteral("Jean Paul Sartre"));
    // A Null column, or an id with no row, reads as an empty QString. An id of -1 returns before
    // any table is opened.
    EXPECT_EQ(TfrmMain::LookupFieldById(currency, "TblCurrency", "TblCurrencyID", "SortBy"), QString());  // Null
    EXPECT_EQ(TfrmMain::LookupFieldById(sartre + 100, "Person", "PersonID", "Name"), QString());
    // -1 opens nothing, so even a missing table is never looked at.
    EXPECT_EQ(TfrmMain::LookupFieldById(-1, "NoSuchTable", "X", "Y"), QString());
}

namespace {
// Worked: i*7 alone repeats every 256 bytes. Adding i/251 shifts each 251-byte run, so byte 1 is 7
// but byte 251 is (1757+1)&0xFF = 222. A piece written at a wrong offset therefore shows up as a
// mismatch.
QByteArray patternBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
}
}  // namespace

TEST_F(CatalogueHelpers, LongBinaryValuesGoInAndComeBackWholeAtEveryPieceBoundary)
{
    auto images = database->OpenRecordset("BookImage", Variant(1), MissingParam);
    // The sizes cover empty, one byte, one short of a piece, exactly one piece, one over, and two
    // pieces plus five.
    for (const int size : {0, 1, BlobChunkSize - 1, BlobChunkSize, BlobChunkSize + 1, 2 * BlobChunkSize + 5}) {
        SCOPED_TRACE(size);
        QByteArray bytes = patternBytes(size);
        QBuffer source(&bytes);
        source.open(QIODevice::ReadOnly);
        source.seek(size / 2);  // the helper starts from the beginning whatever the position
        images->AddNew();
        images->SetCollect(Variant("BookID"), Variant(size));
        TfrmMain::SaveStreamToBlob(source, *images, "Image");
        images->Update();
        // The bookmark moves to the row just added, so the load reads that row's bytes.
        images->SetBookmark(images->GetLastModified());

        QBuffer loaded;
        loaded.open(QIODevice::ReadWrite);
        // The buffer is pre-filled so the test shows that loading replaces earlier content and
        // rewinds to position 0.
        loaded.write("old content");
        TfrmMain::LoadBlobToStream(loaded, *images, "Image");
        EXPECT_EQ(loaded.pos(), 0);
        EXPECT_EQ(loaded.data().size(), size);
        EXPECT_TRUE(loaded.data() == bytes);
    }
}

TEST_F(CatalogueHelpers, SavingOverAnExistingValueReplacesIt)
{
    auto images = database->OpenRecordset("BookImage", Variant(1), MissingParam);
    QByteArray first = patternBytes(1000);
    QBuffer firstStream(&first);
    firstStream.open(QIODevice::ReadOnly);
    images->AddNew();
    TfrmMain::SaveStreamToBlob(firstStream, *images, "Image");
    images->Update();
    images->SetBookmark(images->GetLastModified());

    // The second value is much shorter than the 1000-byte first, so no tail of the old bytes may
    // remain after the Edit and Update.
    QByteArray second("short");
    QBuffer secondStream(&second);
    secondStream.open(QIODevice::ReadOnly);
    images->Edit();
    TfrmMain::SaveStreamToBlob(secondStream, *images, "Image");
    images->Update();

    QBuffer loaded;
    // The buffer is passed without being opened, and the load still fills it.
    TfrmMain::LoadBlobToStream(loaded, *images, "Image");
    EXPECT_EQ(loaded.data(), QByteArray("short"));
}

TEST_F(CatalogueHelpers, TextGoesIntoLongBinaryAsWindows1252Bytes)
{
    auto books = database->OpenRecordset("Book", Variant(1), MissingParam);
    books->AddNew();
    TfrmMain::SaveTextToBlob(QStringLiteral("Caf\u00E9 \u20AC\r\n\u4E2D"), *books, "Notes");
    books->Update();
    books->SetBookmark(books->GetLastModified());
    QBuffer loaded;
    TfrmMain::LoadBlobToStream(loaded, *books, "Notes");
    // é becomes 0xE9 and € becomes 0x80. CR LF passes through, and the CJK character, which has no
    // Windows-1252 byte, becomes "?".
    EXPECT_EQ(loaded.data(), QByteArray("Caf\xE9 \x80\r\n?"));
}

TEST_F(CatalogueHelpers, LoadingNeverRaisesAndLeavesWhatWasRead)
{
    auto books = database->OpenRecordset("Book", Variant(1), MissingParam);
    books->AddNew();
    books->Update();
    books->SetBookmark(books->GetLastModified());
    QBuffer loaded;
    loaded.open(QIODevice::ReadWrite);
    loaded.write("old");
    // A missing column raises nothing; the stream is still emptied and rewound.
    EXPECT_NO_THROW(TfrmMain::LoadBlobToStream(loaded, *books, "NoSuchColumn"));
    EXPECT_TRUE(loaded.data().isEmpty());
    EXPECT_EQ(loaded.pos(), 0);
    // A Null column gives an empty stream.
    EXPECT_NO_THROW(TfrmMain::LoadBlobToStream(loaded, *books, "Notes"));
    EXPECT_TRUE(loaded.data().isEmpty());
}

TEST_F(CatalogueHelpers, SavingIntoAMissingColumnRaises)
{
    // Saving, unlike loading, reports a missing column as an EDAOError.
    auto books = database->OpenRecordset("Book", Variant(1), MissingParam);
    books->AddNew();
    QByteArray bytes("x");
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    EXPECT_THROW(TfrmMain::SaveStreamToBlob(stream, *books, "NoSuchColumn"), EDAOError);
}
