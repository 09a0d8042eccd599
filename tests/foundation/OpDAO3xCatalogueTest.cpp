// resources/catalogue.sql loads through the engine, and the importer's roads work on it
// through OpDAO3x: lookup seek/add, the Book row with its bookmark, chunks, widths.
#include "foundation/OpDAO3x.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// One catalogue lookup table: its name, the column its key index is on, and that column's width in
// characters. The first test proves the width is the longest value SetCollect takes: width
// characters succeed and width + 1 fail.
struct Lookup {
    const char* table;
    const char* key;
    int width;
};

// The catalogue's lookup tables with their key columns (index named like the column).
const Lookup kLookups[] = {
    {"AcquiredFrom", "AcquiredFrom", 50}, {"AuthorRole", "AuthorRole", 50},     {"Binding", "Binding", 50},
    {"BookCustom05", "BookCustom05", 50}, {"BookCustom06", "BookCustom06", 50}, {"BookCustom07", "BookCustom07", 50},
    {"BookCustom08", "BookCustom08", 50}, {"BookType", "BookType", 50},         {"Category", "Category", 50},
    {"Condition", "Condition", 50},       {"ContentsCustom04", "ContentsCustom04", 50},
    {"ContentsCustom05", "ContentsCustom05", 50}, {"Country", "Country", 50},   {"CreditRole", "CreditRole", 50},
    {"DustjacketCondition", "DustjacketCondition", 50}, {"Edition", "Edition", 50}, {"Genre", "Genre", 50},
    {"Keyword", "Keyword", 50},           {"Language", "Language", 50},         {"Location", "Location", 50},
    {"Owner", "Owner", 50},               {"Person", "Name", 150},              {"PersonalRating", "PersonalRating", 50},
    {"PrintedBy", "PrintedBy", 50},       {"Printing", "Printing", 50},         {"PublicationPlace", "PublicationPlace", 50},
    {"Publisher", "Publisher", 50},       {"Series", "Series", 50},             {"Status", "Status", 50},
    {"SubCategory", "SubCategory", 50},   {"TblCurrency", "Currency", 50},
};

// Each test gets a fresh MyBooks.mdb in its own temporary directory. The file is built by running
// the whole catalogue.sql through SQLite directly and only then opened through the default engine,
// so every lookup table starts empty.
class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OpDAO3xTesting::reset();
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("MyBooks.mdb");
        QFile schema(QStringLiteral(VOLARIX_SOURCE_DIR) + "/resources/catalogue.sql");
        ASSERT_TRUE(schema.open(QIODevice::ReadOnly)) << "resources/catalogue.sql is missing";
        const QByteArray ddl = schema.readAll();
        sqlite3* raw = nullptr;
        // The raw SQLite handle only builds the schema, and it is closed again before the engine
        // opens the same file.
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
        char* err = nullptr;
        const int rc = sqlite3_exec(raw, ddl.constData(), nullptr, nullptr, &err);
        // err stays null on success, so message is then empty; it is copied before sqlite3_free
        // because the assertion that prints it comes after the free.
        const std::string message = err ? err : "";
        sqlite3_free(err);
        sqlite3_close(raw);
        ASSERT_EQ(rc, SQLITE_OK) << message;
        engine = CreateDefaultDAOEngine();
        db = engine->OpenDatabase(path, Variant(true), Variant(false), MissingParam);
    }

    // TfrmMain.FindOrCreateLookup's engine road, without the sort-key rules.
    int findOrCreate(const QString& table, const QString& key, const QString& value)
    {
        // Type 1 opens the table itself, the kind SetIndex and Seek are used on here.
        auto rs = db->OpenRecordset(table, Variant(1), MissingParam);
        rs->SetIndex(key);
        // The first test expects "ÉMILE ZOLA" to find the "Émile Zola" row, so this seek relies on
        // the key index comparing without case, accented capitals included.
        rs->Seek("=", {Variant(value)});
        if (rs->GetNoMatch()) {
            rs->AddNew();
            rs->SetCollect(Variant(key), Variant(value));
            rs->Update();
            // Update leaves the cursor where it was before AddNew, so the bookmark of the last
            // modified row moves it onto the new row and GetCollect below reads that row's ID.
            rs->SetBookmark(rs->GetLastModified());
        }
        // The ID column is the table name plus "ID", e.g. "Person" gives "PersonID" and
        // "TblCurrency" gives "TblCurrencyID", whatever the key column is called.
        return rs->GetCollect(Variant(table + "ID")).toInt();
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<DAOLocalEngine> engine;
    std::unique_ptr<DAODatabase> db;
};

}  // namespace

TEST_F(CatalogueTest, EveryLookupTableSeeksAndAddsThroughItsKeyIndex)
{
    // All tables are filled inside one transaction, which the Rollback at the end undoes; the
    // empty Publisher table afterwards proves it.
    db->BeginTrans();
    for (const auto& l : kLookups) {
        SCOPED_TRACE(l.table);
        // Each table starts empty, so the first two new values get IDs 1 and 2 in the order they
        // were added.
        EXPECT_EQ(findOrCreate(l.table, l.key, "Émile Zola"), 1);
        EXPECT_EQ(findOrCreate(l.table, l.key, "Faber"), 2);
        EXPECT_EQ(findOrCreate(l.table, l.key, "ÉMILE ZOLA"), 1);
        // A value of exactly width characters, e.g. 150 'w's for Person's Name, is accepted and
        // becomes row 3.
        EXPECT_EQ(findOrCreate(l.table, l.key, QString(l.width, 'w')), 3);
        try {
            // One character more fails inside SetCollect, before Update, so no row 4 is written.
            findOrCreate(l.table, l.key, QString(l.width + 1, 'v'));
            ADD_FAILURE() << "a value one character too long was taken";
        } catch (const EDAOError& e) {
            EXPECT_EQ(e.message(), "DAORecordset.SetCollect failed");
            EXPECT_EQ(quint32(e.ErrorCode), 0x800A0C5Bu);  // 3163
        }
        // The ID index, named like the ID column, finds the row too (LookupFieldById).
        auto rs = db->OpenRecordset(l.table, Variant(1), MissingParam);
        // Seeking 2 on the ID index must land on the second row added, "Faber".
        rs->SetIndex(QString(l.table) + "ID");
        rs->Seek("=", {Variant(2)});
        ASSERT_FALSE(rs->GetNoMatch());
        EXPECT_EQ(rs->GetCollect(Variant(l.key)).toString(), "Faber");
    }
    db->Rollback();
    auto rs = db->OpenRecordset("Publisher", Variant(1), MissingParam);
    EXPECT_EQ(rs->GetRecordCount(), 0);
}

TEST_F(CatalogueTest, ABookWithItsTwinLinksAndPictureGoesInAndComesBack)
{
    db->BeginTrans();
    // Book, BookCustom and BookImage are opened as tables up front and all written inside one
    // transaction, committed once at the end.
    auto book = db->OpenRecordset("Book", Variant(1), MissingParam);
    auto custom = db->OpenRecordset("BookCustom", Variant(1), MissingParam);
    auto image = db->OpenRecordset("BookImage", Variant(1), MissingParam);
    // The Book row is first saved empty so the engine assigns its BookID, which the BookCustom and
    // BookImage rows then carry.
    book->AddNew();
    book->Update();
    book->SetBookmark(book->GetLastModified());
    const Variant bookId = book->GetCollect(Variant("BookID"));
    custom->AddNew();
    custom->SetCollect(Variant("BookID"), bookId);
    custom->Update();
    custom->SetBookmark(custom->GetLastModified());
    // Both rows are put in edit mode before any value is set, then saved Book first and BookCustom
    // second.
    book->Edit();
    custom->Edit();
    book->SetCollect(Variant("LastModified"), Variant::fromDateTime(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC)));
    book->SetCollect(Variant("Title"), Variant("Germinal"));
    book->SetCollect(Variant("ISBN"), Variant("978-0-14-044742-9"));
    // The nested lookup adds Penguin as the first row of the empty Publisher table, so PublisherID
    // becomes 1, as checked after the commit.
    book->SetCollect(Variant("PublisherID"), Variant(findOrCreate("Publisher", "Publisher", "Penguin")));
    auto notes = book->GetFields()->GetItem(Variant("Notes"));
    // Notes takes raw bytes through AppendChunk: "Caf", the single byte 0xE9 and " notes" make 10
    // bytes, the FieldSize read back later. The readable text goes to Notes_PlainText separately.
    notes->AppendChunk(Variant(QByteArray("Caf\xe9 notes")));
    book->SetCollect(Variant("Notes_PlainText"), Variant("Café notes"));
    book->Update();
    custom->Update();
    image->AddNew();
    image->SetCollect(Variant("BookID"), bookId);
    image->SetCollect(Variant("Index"), Variant::fromSmallint(1));
    image->SetCollect(Variant("ImageType"), Variant(2));
    // 600000 bytes of a repeating pattern, each byte holding the low 8 bits of i * 7.
    QByteArray jpeg(600000, '\0');
    for (int i = 0; i < jpeg.size(); ++i) jpeg[i] = char(i * 7);
    auto pic = image->GetFields()->GetItem(Variant("Image"));
    // Written in 262144-byte pieces at offsets 0, 262144 and 524288, the last piece being 75712
    // bytes; the next offset, 786432, ends the loop.
    for (int off = 0; off <= jpeg.size(); off += 262144) pic->AppendChunk(Variant(jpeg.mid(off, 262144)));
    image->Update();
    db->CommitTrans();

    // A new recordset on the ISBN index reads the committed row back, apart from the cursors that
    // wrote it.
    auto byIsbn = db->OpenRecordset("Book", Variant(1), MissingParam);
    byIsbn->SetIndex("ISBN");
    byIsbn->Seek("=", {Variant("978-0-14-044742-9")});
    ASSERT_FALSE(byIsbn->GetNoMatch());
    EXPECT_EQ(byIsbn->GetCollect(Variant("Title")).toString(), "Germinal");
    EXPECT_EQ(byIsbn->GetCollect(Variant("PublisherID")), Variant(1));
    EXPECT_EQ(byIsbn->GetCollect(Variant("LastModified")).toDateTime(), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC));
    auto n = byIsbn->GetFields()->GetItem(Variant("Notes"));
    EXPECT_EQ(n->FieldSize(), 10);
    EXPECT_EQ(n->GetChunk(0, 262144).toByteArray(), QByteArray("Caf\xe9 notes"));
    // Type 4 runs a query, with the BookID spliced into the SQL as text.
    auto img = db->OpenRecordset("SELECT * FROM BookImage WHERE BookID = " + bookId.toString(), Variant(4), MissingParam);
    ASSERT_GT(img->GetRecordCount(), 0);
    auto f = img->GetFields()->GetItem(Variant("Image"));
    EXPECT_EQ(f->FieldSize(), 600000);
    QByteArray back;
    // Read back at the same three offsets; the last GetChunk asks for 262144 bytes but must yield
    // only the 75712 remaining, or the comparison below fails.
    for (int off = 0; off < 600000; off += 262144) back += f->GetChunk(off, 262144).toByteArray();
    EXPECT_TRUE(back == jpeg);
    EXPECT_EQ(img->GetCollect(Variant("ImageExternal")), Variant(false));  // its DEFAULT 0, read as a Boolean
}
