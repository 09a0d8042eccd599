// Real Access files (Jet 3 and Jet 4, written by Access) read through OpDAO3x
// exactly as the All My Books and Book Library imports read their sources:
// OpenDatabase exclusive and asking for read-write, table-type recordsets
// walked from first to last, Seek on "PrimaryKey", the link and picture
// queries; never a write, never a change to the file.
#include "foundation/OpDAO3x.h"

#include "tests/platform/jet/JetTestFiles.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <random>

using namespace jettest;

namespace {

// Hex-encoded SHA-256 of the bytes; comparing two digests shows whether any byte of a file
// changed.
QByteArray sha256(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(); }

// OLE date of a day at midnight.
double oleDate(int year, int month, int day)
{
    // Counts days from 1899-12-30. For example, 1974-09-21 gives 27293 and 1981-12-12 gives 29932,
    // which are the G values of the two rows of Table1.
    return double(QDate(1899, 12, 30).daysTo(QDate(year, month, day)));
}

class AccessTest : public ::testing::Test {
protected:
    // Each test starts from reset OpDAO3xTesting state, its own temporary folder, and a fresh
    // engine. TearDown removes any access opener a test installed, so the next test reads real
    // files again.
    void SetUp() override
    {
        OpDAO3xTesting::reset();
        ASSERT_TRUE(dir.isValid());
        engine = CreateDefaultDAOEngine();
    }

    void TearDown() override { jet::setAccessOpener(nullptr); }

    // The imports' call: exclusive use, read-only False, no connect string.
    std::unique_ptr<DAODatabase> open(const QString& path)
    {
        // Under DAO's OpenDatabase argument order, these are Options, ReadOnly and Connect. The
        // wrapper still refuses every write, as EveryWriteFailsWithAClearEngineError checks.
        return engine->OpenDatabase(path, Variant(true), Variant(false), MissingParam);
    }

    QString copy(const QString& sample, const QString& name)
    {
        // Each test works on its own writable copy in the temporary folder, so hashes,
        // modification times and the folder's file count only reflect what the engine did to that
        // copy.
        const QString path = dir.filePath(name);
        writeFile(path, readFile(samplePath(sample)));
        return path;
    }

    QString write(const QString& name, const QByteArray& bytes)
    {
        // Writes altered bytes under a name in the temporary folder. Writing the same name again
        // replaces the earlier file, so any database still open on it must be released first.
        const QString path = dir.filePath(name);
        writeFile(path, bytes);
        return path;
    }

    QString errorsText()
    {
        // Joins the description of every entry in the engine's Errors collection with " | ", so an
        // assertion message shows them all.
        QStringList parts;
        DAOErrors* errors = engine->GetErrors();
        for (int i = 0; i < errors->GetCount(); ++i) parts << errors->GetItem(Variant(i))->GetDescription();
        return parts.join(" | ");
    }

    // Runs f, expects EDAOError with the engine error `number`; returns the Errors collection's text.
    template <class F>
    QString expectDaoError(int number, F&& f)
    {
        // Only EDAOError is caught. Any other exception leaves the test. A call that throws
        // nothing records a failure and returns an empty text.
        try {
            f();
        } catch (const EDAOError& e) {
            EXPECT_EQ(e.ErrorCode, jet::hresultOf(number)) << errorsText().toStdString();
            return errorsText();
        }
        ADD_FAILURE() << "no EDAOError (expected " << number << ")";
        return QString();
    }

    // Every row of a table-type recordset, walked as the imports walk it.
    QList<QList<Variant>> walk(DAODatabase& db, const QString& table, const QStringList& columns)
    {
        // Type 1 opens a table-type recordset. EOF is checked before each row, so an empty table
        // gives an empty list. Columns are read by name in the order given.
        QList<QList<Variant>> rows;
        auto rs = db.OpenRecordset(table, Variant(1), MissingParam);
        while (!rs->GetEOF()) {
            QList<Variant> row;
            for (const QString& c : columns) row << rs->GetCollect(Variant(c));
            rows << row;
            rs->MoveNext();
        }
        return rows;
    }

    QTemporaryDir dir;
    std::unique_ptr<DAOLocalEngine> engine;
};

// Table1 of testV1997.mdb and testV2000.mdb, column by column.
const QStringList kTable1 = {"A", "B", "C", "D", "E", "F", "G", "H", "I"};

QList<Variant> longRow()
{
    // The row keyed "abcdefg": testV2000 stores it first and testV1997 second. Each value's
    // Variant kind matches the kinds the file's column types should produce.
    return {Variant(QString("abcdefg")), Variant(QString("hijklmnop")), Variant::fromByte(2), Variant::fromSmallint(222),
            Variant(333333333), Variant(444.555), Variant::fromDate(oleDate(1974, 9, 21)), Variant::fromCurrency(3.5),
            Variant(true)};
}

QList<Variant> shortRow()
{
    return {Variant(QString("a")),        Variant(QString("b")), Variant::fromByte(0), Variant::fromSmallint(0),
            Variant(0),                   Variant(0.0),          Variant::fromDate(oleDate(1981, 12, 12)),
            Variant::fromCurrency(0.0),   Variant(false)};
}

// Jet 4 column entries of testV2000's Table1 sit on page 24 from byte 87, 25
// bytes each; Jet 3's of testV1997 on page 29 from byte 59, 18 bytes each.
// Turns column F from Double into Single (type 6, 4 bytes) with `value` in
// the first row that held 444.555.
QByteArray withSingleColumn(const QByteArray& original, bool jet4, float value)
{
    // F is the sixth column, so the entry is column index 5. For Jet 4 this is 24 * 4096 + 87 +
    // 125 = 98516, with the length at 98539. For Jet 3 it is 29 * 2048 + 59 + 90 = 59541, with the
    // length at 59557.
    QByteArray bytes = original;
    const qsizetype entry = jet4 ? 24 * 4096 + 87 + 5 * 25 : 29 * 2048 + 59 + 5 * 18;
    const qsizetype lengthAt = entry + (jet4 ? 23 : 16);
    // Checking the old type and length first makes a different sample layout fail here, instead of
    // silently writing over unrelated bytes.
    EXPECT_EQ(bytes[entry], char(7)) << "column F is no Double";
    EXPECT_EQ(get16(bytes, lengthAt), 8);
    bytes[entry] = char(6);
    put16(bytes, lengthAt, 4);
    // The Single is padded to 8 bytes, so replacing the row's Double keeps the row at its old
    // length.
    QByteArray single(8, '\0');
    std::memcpy(single.data(), &value, 4);
    bytes.replace(findOnce(bytes, doubleBytes(444.555)), 8, single);
    return bytes;
}

}  // namespace

TEST_F(AccessTest, OpensJet3AndJet4FilesByTheirHeaderWhateverTheExtensionAndNeverChangesThem)
{
    const struct {
        const char* sample;
        const char* name;
        QStringList tables;
    } cases[] = {
        {"testV1997.mdb", "books.amb", {"Table1", "Table2", "Table3", "Table4"}},
        {"testV2000.mdb", "library.bkd", {"Table1", "Table2", "Table3", "Table4"}},
        {"test2V1997.mdb", "projects.mdb", {"MSP_PROJECTS"}},
        {"test2V2000.mdb", "projects.dat", {"MSP_PROJECTS"}},
        {"indexTestV2000.mdb", "indexes", {"Table1", "Table2", "Table3"}},
        {"testUnicodeCompV2003.mdb", "unicode.amb", {"Table"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A writable copy, so that a write would not be stopped by the file's mode.
        const QString path = copy(c.sample, c.name);
        const QByteArray before = sha256(readFile(path));
        const QDateTime modified = QFileInfo(path).lastModified();
        {
            auto db = open(path);
            ASSERT_TRUE(db);
            // Every table read whole: each column of each row.
            for (const QString& table : c.tables) {
                auto rs = db->OpenRecordset(table, Variant(1), MissingParam);
                const int columns = rs->GetFields()->GetCount();
                EXPECT_GT(columns, 0) << table.toStdString();
                int rows = 0;
                for (; !rs->GetEOF(); rs->MoveNext(), ++rows)
                    for (int i = 0; i < columns; ++i) rs->GetCollect(Variant(i));
                // Every row was visited, so the count read at EOF must equal the number of rows
                // walked.
                EXPECT_EQ(rows, rs->GetRecordCount()) << table.toStdString();
            }
        }
        EXPECT_EQ(sha256(readFile(path)), before);
        EXPECT_EQ(QFileInfo(path).lastModified(), modified);
        // No lock file or journal beside it: the folder holds the copies alone.
        EXPECT_FALSE(QFileInfo::exists(path + ".ldb"));
        // &c - cases is the case's zero-based index, so after the third case the folder must hold
        // exactly three files.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), qsizetype(&c - cases) + 1);
    }
    // The shared samples themselves are read-only files: they open all the same.
    auto shared = open(samplePath("testV2000.mdb"));
    EXPECT_EQ(walk(*shared, "Table1", kTable1).size(), 2);
}

TEST_F(AccessTest, EveryWriteFailsWithAClearEngineError)
{
    const QString path = copy("testV2000.mdb", "library.bkd");
    const QByteArray before = readFile(path);
    {
        // Every write is tried on the same open database and recordset. Each must throw
        // errReadOnly with a description containing "read-only", the operation's name and the
        // file's path. The four Execute calls all look for "Execute".
        auto db = open(path);
        auto rs = db->OpenRecordset("Table1", Variant(1), MissingParam);
        const struct {
            const char* what;
            std::function<void()> call;
        } writes[] = {
            {"AddNew", [&] { rs->AddNew(); }},
            {"Edit", [&] { rs->Edit(); }},
            {"Execute", [&] { db->Execute("UPDATE Table1 SET B = 'x'", Variant(128)); }},
            {"Execute", [&] { db->Execute("INSERT INTO Table1 (A) VALUES ('new')", Variant(128)); }},
            {"Execute", [&] { db->Execute("DELETE FROM Table1", Variant(128)); }},
            {"Execute", [&] { db->Execute("DELETE FROM Table3", Variant(128)); }},
        };
        for (const auto& w : writes) {
            const QString text = expectDaoError(jet::errReadOnly, w.call);
            EXPECT_TRUE(text.contains("read-only")) << text.toStdString();
            EXPECT_TRUE(text.contains(w.what)) << text.toStdString();
            EXPECT_TRUE(text.contains(path)) << text.toStdString();
        }
        // Nothing changed, not even in the copy the engine reads.
        EXPECT_EQ(walk(*db, "Table1", kTable1), QList<QList<Variant>>({longRow(), shortRow()}));
    }
    EXPECT_EQ(readFile(path), before);
}

TEST_F(AccessTest, TheExclusiveUseHoldsForAccessFilesUntilTheDatabaseIsFreed)
{
    const QString path = copy("testV1997.mdb", "books.amb");
    // While the first database is alive, both another exclusive open and a shared read-only open
    // fail with errFileInUse. Freeing it with reset allows a new open of the same path.
    auto first = open(path);
    const QString text = expectDaoError(jet::errFileInUse, [&] { open(path); });
    EXPECT_TRUE(text.contains("already in use")) << text.toStdString();
    EXPECT_TRUE(text.contains(path)) << text.toStdString();
    expectDaoError(jet::errFileInUse, [&] { engine->OpenDatabase(path, Variant(false), Variant(true), MissingParam); });
    first.reset();
    auto again = open(path);
    EXPECT_EQ(walk(*again, "Table1", kTable1).size(), 2);
}

TEST_F(AccessTest, TableRowsComeInTheFilesOrderWithDaosVariantKinds)
{
    const struct {
        const char* sample;
        QList<QList<Variant>> rows;
    } cases[] = {
        {"testV1997.mdb", {shortRow(), longRow()}},
        {"testV2000.mdb", {longRow(), shortRow()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sample);
        auto db = open(copy(c.sample, "books.amb"));
        // The table name is given in lower case here and in upper case below, and field names are
        // lower case. All of these must resolve to the stored names.
        const auto rows = walk(*db, "table1", kTable1);
        ASSERT_EQ(rows, c.rows);
        for (const auto& row : rows) {
            const VarType kinds[] = {varOleStr, varOleStr, varByte,  varSmallint, varInteger,
                                     varDouble, varDate,   varCurrency, varBoolean};
            for (int i = 0; i < 9; ++i) EXPECT_EQ(row[i].type(), kinds[i]) << kTable1[i].toStdString();
        }
        // Names in any case; MoveFirst goes back to the file's first row.
        auto rs = db->OpenRecordset("TABLE1", Variant(1), MissingParam);
        rs->MoveNext();
        rs->MoveFirst();
        EXPECT_EQ(rs->GetCollect(Variant("a")), c.rows[0][0]);
        EXPECT_EQ(rs->GetCollect(Variant("h")), c.rows[0][7]);
        // Reading at EOF after two MoveNext calls shows the file holds exactly the two rows
        // counted.
        EXPECT_EQ(rs->GetRecordCount(), 2);
        rs->MoveNext();
        rs->MoveNext();
        EXPECT_TRUE(rs->GetEOF());
        // MoveFirst comes first, so the error comes from the unknown column name, not from reading
        // at EOF.
        expectDaoError(jet::errItemNotFound, [&] { rs->MoveFirst(); rs->GetCollect(Variant("NoSuchColumn")); });
        // testV1997 has no Books table, so opening it gives errTableNotFound.
        expectDaoError(jet::errTableNotFound, [&] { db->OpenRecordset("Books", Variant(1), MissingParam); });
    }
}

TEST_F(AccessTest, SingleColumnsReadAsSingle)
{
    for (const bool jet4 : {false, true}) {
        SCOPED_TRACE(jet4 ? "Jet 4" : "Jet 3");
        // Each round builds the altered file in memory from the shared sample, then opens it under
        // one fixed name.
        const QByteArray bytes = withSingleColumn(readFile(samplePath(jet4 ? "testV2000.mdb" : "testV1997.mdb")), jet4, 1.25f);
        auto db = open(write("single.mdb", bytes));
        auto rs = db->OpenRecordset("Table1", Variant(1), MissingParam);
        rs->SetIndex("PrimaryKey");
        rs->Seek("=", {Variant(QString("abcdefg"))});
        ASSERT_FALSE(rs->GetNoMatch());
        EXPECT_EQ(rs->GetCollect(Variant("F")), Variant::fromSingle(1.25f));
        EXPECT_EQ(rs->GetCollect(Variant("E")), Variant(333333333));
        // The stored key is "a", so finding it with "A" shows the seek compares keys without case.
        // That row's F bytes read as a Single 0.
        rs->Seek("=", {Variant(QString("A"))});
        EXPECT_EQ(rs->GetCollect(Variant("F")), Variant::fromSingle(0.0f));
        // Releasing the exclusive database lets the next round overwrite and reopen "single.mdb".
        db.reset();
    }
}

TEST_F(AccessTest, DatesBefore1900AndIn9999ReadAsTheirDates)
{
    const struct {
        const char* sample;
        double from;
        double stored;
        QDateTime expected;
    } cases[] = {
        {"testV2000.mdb", 27293.0, -36522.25, QDateTime(QDate(1800, 1, 1), QTime(6, 0))},
        {"testV2000.mdb", 29932.0, 2958465.0 + 86399.0 / 86400.0, QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59))},
        {"testV1997.mdb", 27293.0, -657434.0, QDateTime(QDate(100, 1, 1), QTime(0, 0))},
        {"testV2000.mdb", 27293.0, -1.5, QDateTime(QDate(1899, 12, 29), QTime(12, 0))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        QByteArray bytes = readFile(samplePath(c.sample));
        bytes.replace(findOnce(bytes, doubleBytes(c.from)), 8, doubleBytes(c.stored));
        auto db = open(write("dates.mdb", bytes));
        auto rs = db->OpenRecordset("Table1", Variant(1), MissingParam);
        rs->SetIndex("PrimaryKey");
        rs->Seek("=", {Variant(QString(c.from == 27293.0 ? "abcdefg" : "a"))});
        const Variant date = rs->GetCollect(Variant("G"));
        EXPECT_EQ(date.type(), varDate);
        // Half a second of tolerance, since 86399/86400 cannot be stored exactly in a double.
        EXPECT_NEAR(date.toOleDate(), c.stored, 0.5 / 86400.0);
        EXPECT_EQ(date.toDateTime(), c.expected);
        db.reset();
    }
}

TEST_F(AccessTest, MemoAndLongBinaryValuesReadWholeAlsoThroughChunks)
{
    // Both the Jet 3 and Jet 4 versions of the same project table must give identical values.
    for (const char* sample : {"test2V1997.mdb", "test2V2000.mdb"}) {
        SCOPED_TRACE(sample);
        auto db = open(copy(sample, "projects.mdb"));
        auto rs = db->OpenRecordset("MSP_PROJECTS", Variant(1), MissingParam);
        ASSERT_FALSE(rs->GetEOF());
        const Variant author = rs->GetCollect(Variant("proj_prop_author"));
        EXPECT_EQ(author.type(), varOleStr);
        // The memo's length and digest cover every character, so any truncation or mis-decoded
        // byte would change one of them.
        EXPECT_EQ(author.toString().size(), 348);
        EXPECT_EQ(sha256(author.toString().toUtf8()), "1b6d3223f06bebfb9183ff14e45e5ed0d0b1662a3209e0635c5b4dd2095cfa89");
        EXPECT_TRUE(rs->GetCollect(Variant("PROJ_PROP_CATEGORY")).isNull()) << "a Null memo stays Null";
        EXPECT_TRUE(rs->GetCollect(Variant("PROJ_TYPE")).isNull()) << "a Null number stays Null";
        EXPECT_EQ(rs->GetCollect(Variant("PROJ_OPT_CURRENCY_SYMBOL")), Variant(QString("£")));
        EXPECT_EQ(rs->GetCollect(Variant("PROJ_OPT_CALC_ACT_COSTS")), Variant(true));

        const Variant binary = rs->GetCollect(Variant("RESERVED_BINARY_DATA"));
        EXPECT_EQ(binary.type(), varByteArray);
        EXPECT_EQ(binary.toByteArray().size(), 22970);
        EXPECT_EQ(sha256(binary.toByteArray()), "4444aa8e05096187493aef56724710e8841de604196e58089d48ab801338ceb0");
        auto field = rs->GetFields()->GetItem(Variant("reserved_binary_data"));
        EXPECT_EQ(field->FieldSize(), 22970);
        QByteArray chunks;
        // Chunks of 4000 bytes taken at 0, 4000 … 20000 give six pieces, the last one 2970 bytes
        // long, and together they rebuild the 22970 bytes. A request for 100 bytes at 22960
        // returns only the 10 bytes that remain.
        for (int at = 0; at < field->FieldSize(); at += 4000) chunks += field->GetChunk(at, 4000).toByteArray();
        EXPECT_EQ(chunks, binary.toByteArray());
        EXPECT_EQ(field->GetChunk(22960, 100).toByteArray(), binary.toByteArray().right(10));
        auto memo = rs->GetFields()->GetItem(Variant("PROJ_PROP_AUTHOR"));
        // A memo's FieldSize is its UTF-8 byte count, not its character count.
        EXPECT_EQ(memo->FieldSize(), author.toString().toUtf8().size());
        EXPECT_EQ(memo->GetChunk(0, 9).toByteArray(), QByteArray("Jon Iles "));
    }
}

TEST_F(AccessTest, MemosBeyondSixteenKibibytesReadWhole)
{
    const QString memo = longMemoText();
    for (const char* sample : {"test2V1997.mdb", "test2V2000.mdb"}) {
        SCOPED_TRACE(sample);
        // withAuthorMemo puts longMemoText into PROJ_PROP_AUTHOR of the sample. The FieldSize
        // check below makes sure the memo really is over 16384 bytes.
        auto db = open(write("long.mdb", withAuthorMemo(sample, memo)));
        auto rs = db->OpenRecordset("MSP_PROJECTS", Variant(1), MissingParam);
        EXPECT_EQ(rs->GetCollect(Variant("PROJ_PROP_AUTHOR")).toString(), memo);
        auto field = rs->GetFields()->GetItem(Variant("PROJ_PROP_AUTHOR"));
        EXPECT_EQ(field->FieldSize(), memo.toUtf8().size());
        EXPECT_GT(field->FieldSize(), 16384);
        db.reset();
    }
}

TEST_F(AccessTest, NullStaysApartFromEmptyText)
{
    QByteArray bytes = readFile(samplePath("testV2000.mdb"));
    // An ASSERT inside a helper returns only from that helper. HasFatalFailure stops the test here
    // when the patching could not be done.
    emptyTextAndNullInSecondRow(bytes);
    if (HasFatalFailure()) return;
    auto db = open(write("empty.bkd", bytes));
    const auto rows = walk(*db, "Table1", {"A", "B", "E"});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1][0], Variant(QString("a")));
    // An empty text keeps the OleStr kind and reads as an empty string, while the emptied number E
    // reads as Null.
    EXPECT_EQ(rows[1][1].type(), varOleStr);
    EXPECT_EQ(rows[1][1].toString(), QString());
    EXPECT_TRUE(rows[1][2].isNull());
    EXPECT_EQ(rows[0][2], Variant(333333333));
}

TEST_F(AccessTest, SeeksOnThePrimaryKeyOfASourceTable)
{
    auto db = open(copy("indexTestV2000.mdb", "indexes.amb"));
    auto rs = db->OpenRecordset("Table1", Variant(1), MissingParam);
    rs->SetIndex("PrimaryKey");
    // std::map iterates in key order, so the seeks go 0, 2, 3, whatever order the initialiser
    // lists.
    for (const auto& [key, data] : std::map<int, QString>{{2, "baz11-2"}, {0, "baz0"}, {3, "baz13"}}) {
        rs->Seek("=", {Variant(key)});
        ASSERT_FALSE(rs->GetNoMatch()) << key;
        EXPECT_EQ(rs->GetCollect(Variant("data")), Variant(data));
        EXPECT_EQ(rs->GetCollect(Variant("ID")), Variant(key));
    }
    rs->Seek("=", {Variant(9)});
    EXPECT_TRUE(rs->GetNoMatch());
    // Neither a missing key nor a Null key matches a row.
    rs->Seek("=", {Variant::null()});
    EXPECT_TRUE(rs->GetNoMatch());
    // The lookup tables of a source are opened and sought the same way.
    auto other = db->OpenRecordset("Table3", Variant(1), MissingParam);
    other->SetIndex("PrimaryKey");
    other->Seek("=", {Variant(12)});
    EXPECT_EQ(other->GetCollect(Variant("data")), Variant(QString("bar12")));
    expectDaoError(jet::errIndexNotFound, [&] { other->SetIndex("NoSuchIndex"); });
}

TEST_F(AccessTest, UnicodeTextReadsExactly)
{
    QString allLatin1;
    // char16_t from 1 to 0xFF gives the 255 characters U+0001 to U+00FF, all of which must survive
    // the round trip in row 8.
    for (char16_t c = 1; c <= 0xFF; ++c) allLatin1 += QChar(c);
    const QList<QList<Variant>> expected = {
        {Variant(1), Variant(QStringLiteral("only ascii chars"))},
        {Variant(2), Variant(QStringLiteral("ääkkösiä"))},
        {Variant(3), Variant(QStringLiteral("Мир"))},
        {Variant(4), Variant(QStringLiteral(u"\u03F0\u03B1\u1F76 \u03C4\u1F79\u03C4' \u1F10\u03B3\u1F7C "
                                            u"\u039A\u1F7B\u03F0\u03BB\u03C9\u03C0\u03B1"))},
        {Variant(5), Variant(QStringLiteral("漢字仮名交じり文"))},
        {Variant(6), Variant(QStringLiteral(u"3L9\u001D52\u0002_AB(\u00A5\u0005!!V"))},
        {Variant(7), Variant(QStringLiteral("ümlaut"))},
        {Variant(8), Variant(allLatin1)},
    };
    auto db = open(copy("testUnicodeCompV2003.mdb", "unicode.amb"));
    EXPECT_EQ(walk(*db, "Table", {"ID", "Unicode"}), expected);
    // Text compares without case across Unicode, as Jet's does.
    auto rs = db->OpenRecordset("SELECT ID FROM [Table] WHERE Unicode = 'МИР'", Variant(4), MissingParam);
    ASSERT_FALSE(rs->GetEOF());
    EXPECT_EQ(rs->GetCollect(Variant("ID")), Variant(3));
}

TEST_F(AccessTest, ATableWithAnAutoNumberKeyIsReadInTheFilesOrderWithoutAnIndex)
{
    // Swap the keys of the first and the seventh row: the file's order is then not the key's.
    QByteArray bytes = readFile(samplePath("testUnicodeCompV2003.mdb"));
    const qsizetype first = findOnce(bytes, QByteArray::fromHex("020001000000fffe") + "only");
    const qsizetype seventh = findOnce(bytes, QByteArray::fromHex("020007000000fffefc") + "mlaut");
    // The 32-bit value at offset 2 of each match is overwritten with 7 and 1, and the walk below
    // reads these as the two rows' IDs.
    put32(bytes, first + 2, 7);
    put32(bytes, seventh + 2, 1);
    auto db = open(write("swapped.amb", bytes));
    // Without an index the walk follows storage, so ID 7 comes first. With PrimaryKey set,
    // MoveFirst reaches ID 1, and Seek 7 finds the row stored first.
    const auto rows = walk(*db, "Table", {"ID", "Unicode"});
    ASSERT_EQ(rows.size(), 8);
    EXPECT_EQ(rows[0], QList<Variant>({Variant(7), Variant(QString("only ascii chars"))}));
    EXPECT_EQ(rows[6], QList<Variant>({Variant(1), Variant(QString("ümlaut"))}));
    auto rs = db->OpenRecordset("Table", Variant(1), MissingParam);
    rs->SetIndex("PrimaryKey");
    rs->MoveFirst();
    EXPECT_EQ(rs->GetCollect(Variant("Unicode")), Variant(QString("ümlaut")));
    rs->Seek("=", {Variant(7)});
    EXPECT_EQ(rs->GetCollect(Variant("Unicode")), Variant(QString("only ascii chars")));
}

TEST_F(AccessTest, TheLinkQueryShapeRunsOverARealFilesTables)
{
    // indexTestV2000: Table1 links (otherfk1) to Table3 (id = otherfk2), as AuthorsLink links a book to Authors.
    auto db = open(copy("indexTestV2000.mdb", "links.amb"));
    // The query cross-joins Table3 and Table1 and adds a LEFT JOIN. Filtering on otherfk1 = 1
    // returns "bar11" twice, so duplicate rows from the join are kept, not merged.
    auto rs = db->OpenRecordset("SELECT Table3.* FROM Table3, Table1, Table3 LEFT JOIN Table1 ON Table3.id = "
                                "Table1.otherfk2 WHERE Table1.otherfk1 = 1",
                                Variant(4), MissingParam);
    QStringList names;
    for (; !rs->GetEOF(); rs->MoveNext()) names << rs->GetCollect(Variant("data")).toString();
    EXPECT_EQ(names, QStringList({"bar11", "bar11"}));
    rs = db->OpenRecordset("SELECT Table3.* FROM Table3, Table1, Table3 LEFT JOIN Table1 ON Table3.id = "
                           "Table1.otherfk2 WHERE Table1.otherfk1 = 7",
                           Variant(4), MissingParam);
    // A filter that matches nothing gives a recordset already at EOF with a count of 0.
    EXPECT_TRUE(rs->GetEOF());
    EXPECT_EQ(rs->GetRecordCount(), 0);

    auto books = open(copy("testV2000.mdb", "books.amb"));
    // C = 2 and I = TRUE hold only for the long row, so exactly one row comes back, with its
    // Currency and Date kinds intact.
    rs = books->OpenRecordset("SELECT * FROM Table1 WHERE C = 2 AND I = TRUE", Variant(4), MissingParam);
    ASSERT_EQ(rs->GetRecordCount(), 1);
    EXPECT_EQ(rs->GetCollect(Variant("A")), Variant(QString("abcdefg")));
    EXPECT_EQ(rs->GetCollect(Variant("I")), Variant(true));
    EXPECT_EQ(rs->GetCollect(Variant("H")), Variant::fromCurrency(3.5));
    EXPECT_EQ(rs->GetCollect(Variant("G")).type(), varDate);
}

namespace {

// A stand-in for the reader with the tables of an All My Books file, made with
// the reader's conventions (Jet types, PRIMARY KEY constraints, "<Table>.<Index>"
// indexes) and rows stored in an order that is not the keys'.
class AllMyBooksSource : public jet::TableSource {
public:
    // Lists the tables in the order of the vector below, with no SQL run.
    QStringList tableNames() const override
    {
        QStringList names;
        for (const auto& [name, sql] : tables()) names << name;
        return names;
    }

    // Runs the CREATE and INSERT script of the table whose name matches case-insensitively,
    // against the sqlite3 handle it is given. The SQLite message is copied before it is freed, and
    // a failing script becomes errCorrupt. Each successful copy is recorded in copied. An unknown
    // name becomes errTableNotFound.
    void copyTable(const QString& table, sqlite3* db) override
    {
        for (const auto& [name, sql] : tables())
            if (name.compare(table, Qt::CaseInsensitive) == 0) {
                char* err = nullptr;
                const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
                const std::string message = err ? err : "";
                sqlite3_free(err);
                if (rc != SQLITE_OK) jet::raise(jet::errCorrupt, QString::fromStdString(message));
                copied << name;
                return;
            }
        jet::raise(jet::errTableNotFound, "no table " + table);
    }

    // Shared by every instance and kept across tests, which is why the test clears it before
    // installing the opener.
    static inline QStringList copied;

private:
    static const std::vector<std::pair<QString, const char*>>& tables()
    {
        // Rows are inserted out of key order. For example, AuthorsLink lists book 1's authors as
        // 3, 1, 4, and Images stores ImageID 2 before ImageID 1, so results that follow storage
        // order can be told apart from results that follow the key.
        static const std::vector<std::pair<QString, const char*>> all = {
            {"Books", R"sql(
                CREATE TABLE "Books" ("BookID" LONG, "title" TEXT(255) COLLATE NOCASE, "BindID" LONG, PRIMARY KEY ("BookID"));
                INSERT INTO Books VALUES (2, 'Nana', 1), (1, 'Ulysses', 9);)sql"},
            {"Bindings", R"sql(
                CREATE TABLE "Bindings" ("BindID" LONG, "BindName" TEXT(50) COLLATE NOCASE, PRIMARY KEY ("BindID"));
                INSERT INTO Bindings VALUES (1, 'Paperback');)sql"},
            {"Authors", R"sql(
                CREATE TABLE "Authors" ("AuthorID" LONG, "Name" TEXT(100) COLLATE NOCASE, PRIMARY KEY ("AuthorID"));
                INSERT INTO Authors VALUES (4, 'Delta'), (1, 'Alpha'), (3, 'Gamma'), (2, 'Beta');)sql"},
            {"AuthorsLink", R"sql(
                CREATE TABLE "AuthorsLink" ("BookID" LONG, "AuthorID" LONG);
                CREATE INDEX "AuthorsLink.BookID" ON "AuthorsLink" ("BookID");
                INSERT INTO AuthorsLink VALUES (1, 3), (2, 2), (1, 1), (1, 4);)sql"},
            {"EditorsLink", R"sql(
                CREATE TABLE "EditorsLink" ("BookID" LONG, "AuthorID" LONG);
                INSERT INTO EditorsLink VALUES (2, 4), (2, 1), (1, 2);)sql"},
            {"TranslatorsLink", R"sql(
                CREATE TABLE "TranslatorsLink" ("BookID" LONG, "AuthorID" LONG);
                CREATE INDEX "TranslatorsLink.AuthorID" ON "TranslatorsLink" ("AuthorID");
                INSERT INTO TranslatorsLink VALUES (1, 2), (1, 3);)sql"},
            {"Subjects", R"sql(
                CREATE TABLE "Subjects" ("SubjID" LONG, "Name" TEXT(50) COLLATE NOCASE, PRIMARY KEY ("SubjID"));
                INSERT INTO Subjects VALUES (1, 'Novel'), (2, 'Irish'), (3, 'French');)sql"},
            {"SubjectsLink", R"sql(
                CREATE TABLE "SubjectsLink" ("BookID" LONG, "SubjID" LONG);
                INSERT INTO SubjectsLink VALUES (1, 2), (1, 1), (2, 3), (2, 1);)sql"},
            {"Images", R"sql(
                CREATE TABLE "Images" ("ImageID" LONG, "BookID" LONG, "Cover" BIT, "image" LONGBINARY, PRIMARY KEY ("ImageID"));
                INSERT INTO Images VALUES (3, 1, 0, x'4241434B'), (2, 1, 1, x'FFD8FF01'), (1, 1, 1, x'FFD8FF02'), (4, 2, 0, x'00');)sql"},
        };
        return all;
    }
};

}  // namespace

TEST_F(AccessTest, TheAllMyBooksQueriesGiveTheirRowsInTheLinkTablesOrder)
{
    AllMyBooksSource::copied.clear();
    // The opener returns a new source for any path. From here on, the opened file's contents come
    // from these tables, not from the copied sample.
    jet::setAccessOpener([](const QString&) { return std::make_unique<AllMyBooksSource>(); });
    auto db = open(copy("testV1997.mdb", "books.amb"));
    EXPECT_TRUE(AllMyBooksSource::copied.isEmpty()) << "no table is copied before it is used";

    const auto names = [&](const QString& sql) {
        QStringList result;
        auto rs = db->OpenRecordset(sql, Variant(4), MissingParam);
        for (; !rs->GetEOF(); rs->MoveNext()) result << rs->GetCollect(Variant("Name")).toString();
        return result;
    };
    const QString authors = "SELECT Authors.* FROM Authors, AuthorsLink, Authors LEFT JOIN AuthorsLink ON "
                            "Authors.AuthorID = AuthorsLink.AuthorID WHERE AuthorsLink.BookID = ";
    const QString editors = "SELECT Authors.* FROM Authors, EditorsLink, Authors LEFT JOIN EditorsLink ON "
                            "Authors.AuthorID = EditorsLink.AuthorID WHERE EditorsLink.BookID = ";
    const QString translators = "SELECT Authors.* FROM Authors, TranslatorsLink, Authors LEFT JOIN TranslatorsLink ON "
                                "Authors.AuthorID = TranslatorsLink.AuthorID WHERE TranslatorsLink.BookID = ";
    const QString subjects = "SELECT Subjects.* FROM Subjects, SubjectsLink, Subjects LEFT JOIN SubjectsLink ON "
                             "Subjects.SubjID = SubjectsLink.SubjID WHERE SubjectsLink.BookID = ";
    // The order follows the link table's rows. Book 1's AuthorsLink rows point at 3, 1 and 4, so
    // the result is Gamma, Alpha, Delta, not the Authors key order. Book 3 has no links and gets
    // no rows.
    EXPECT_EQ(names(authors + "1"), QStringList({"Gamma", "Alpha", "Delta"}));
    EXPECT_EQ(names(authors + "2"), QStringList({"Beta"}));
    EXPECT_EQ(names(authors + "3"), QStringList());
    EXPECT_EQ(names(editors + "2"), QStringList({"Delta", "Alpha"}));
    EXPECT_EQ(names(translators + "1"), QStringList({"Beta", "Gamma"}));
    EXPECT_EQ(names(subjects + "1"), QStringList({"Irish", "Novel"}));
    EXPECT_EQ(names(subjects + "2"), QStringList({"French", "Novel"}));

    // The picture query: the first cover in the file's order.
    auto pictures = db->OpenRecordset("SELECT * FROM Images WHERE BookID = 1 AND Cover = TRUE", Variant(4), MissingParam);
    EXPECT_EQ(pictures->GetRecordCount(), 1);
    EXPECT_EQ(pictures->GetCollect(Variant("image")), Variant(QByteArray::fromHex("FFD8FF01")));
    pictures = db->OpenRecordset("SELECT * FROM Images WHERE BookID = 2 AND Cover = TRUE", Variant(4), MissingParam);
    EXPECT_EQ(pictures->GetRecordCount(), 0);
    EXPECT_TRUE(pictures->GetEOF());

    // Books without an index in the file's order; Bindings sought on its key.
    EXPECT_EQ(walk(*db, "Books", {"BookID"}), QList<QList<Variant>>({{Variant(2)}, {Variant(1)}}));
    auto bindings = db->OpenRecordset("Bindings", Variant(1), MissingParam);
    bindings->SetIndex("PrimaryKey");
    bindings->Seek("=", {Variant(9)});
    EXPECT_TRUE(bindings->GetNoMatch());
    bindings->Seek("=", {Variant(1)});
    EXPECT_EQ(bindings->GetCollect(Variant("BindName")), Variant(QString("Paperback")));

    // Each table was copied once, when first used.
    QStringList once = AllMyBooksSource::copied;
    once.removeDuplicates();
    EXPECT_EQ(once, AllMyBooksSource::copied);
    // The nine tables used above (Authors, the three author links, Subjects, SubjectsLink, Images,
    // Books, Bindings) were each copied exactly once.
    EXPECT_EQ(AllMyBooksSource::copied.size(), 9);
}

TEST_F(AccessTest, DamagedFilesEndInAnEngineErrorNamingTheFileOrReadThrough)
{
    // Opens `bytes` as a source and reads every table whole; an error must be
    // the wrapper's EDAOError with the engine's description naming the file.
    int failures = 0;
    int whole = 0;
    // Each damaged version is written to the same name, and the database lives only inside the try
    // block. It is freed before the next call, so the name can be rewritten. Missing tables are
    // skipped. Any other EDAOError counts as a failure, and it must leave exactly one Errors entry
    // naming the path, with errCorrupt or errUnrecognizedFormat. Exceptions of other types are not
    // caught here.
    const auto readThrough = [&](const QByteArray& bytes, const std::string& what) {
        const QString path = write("damaged.amb", bytes);
        try {
            auto db = open(path);
            for (const char* table : {"Table1", "Table2", "Table3", "Table4", "Table", "MSP_PROJECTS"}) {
                std::unique_ptr<DAORecordset> rs;
                try {
                    rs = db->OpenRecordset(table, Variant(1), MissingParam);
                } catch (const EDAOError& e) {
                    if (e.ErrorCode == jet::hresultOf(jet::errTableNotFound)) continue;
                    throw;
                }
                const int columns = rs->GetFields()->GetCount();
                // The guard stops after 100000 rows, so a damaged row chain cannot keep the loop
                // running forever.
                for (int guard = 0; !rs->GetEOF() && guard < 100000; rs->MoveNext(), ++guard)
                    for (int i = 0; i < columns; ++i) rs->GetCollect(Variant(i));
            }
            ++whole;
        } catch (const EDAOError& e) {
            ++failures;
            const QString text = errorsText();
            EXPECT_EQ(engine->GetErrors()->GetCount(), 1) << what;
            EXPECT_TRUE(text.contains(path)) << what << ": " << text.toStdString();
            EXPECT_TRUE(e.ErrorCode == jet::hresultOf(jet::errCorrupt) || e.ErrorCode == jet::hresultOf(jet::errUnrecognizedFormat))
                << what << ": " << text.toStdString();
        }
    };

    const char* const samples[] = {"testV1997.mdb",  "testV2000.mdb",      "test2V1997.mdb",
                                   "test2V2000.mdb", "indexTestV2000.mdb", "testUnicodeCompV2003.mdb"};
    std::mt19937 random(20240611);
    for (const char* sample : samples) {
        const QByteArray original = readFile(samplePath(sample));
        // A zero byte at offset 0x14 selects 2048-byte pages; any other value selects 4096-byte
        // pages.
        const int pageSize = original[0x14] == 0 ? 2048 : 4096;
        // Cut short: inside the header, after the catalogue, halfway.
        for (const qsizetype length : {qsizetype(40), qsizetype(pageSize), qsizetype(3 * pageSize), original.size() / 2})
            readThrough(original.left(length), std::string(sample) + " cut at " + std::to_string(length));
        // Zero-filled after the header page, and every page of the catalogue and of the tables zeroed in turn.
        readThrough(original.left(pageSize) + QByteArray(original.size() - pageSize, '\0'), std::string(sample) + " zeroed");
        // Pages from 1 up to the 64th page, or the file's last page if that comes first, are
        // zeroed one at a time. Page 0 is always kept.
        for (int page = 1; page < std::min<qsizetype>(original.size() / pageSize, 64); ++page) {
            QByteArray bytes = original;
            bytes.replace(qsizetype(page) * pageSize, pageSize, QByteArray(pageSize, '\0'));
            readThrough(bytes, std::string(sample) + " page " + std::to_string(page) + " zeroed");
        }
        // Bytes flipped at random where the catalogue, definitions and rows lie.
        const qsizetype span = std::min<qsizetype>(original.size(), qsizetype(64) * pageSize);
        // Sixty rounds of 1 to 8 flips. XOR with a value from 1 to 255 always changes the byte,
        // though two flips may land on the same byte. The fixed seed makes every run damage the
        // same bytes.
        for (int round = 0; round < 60; ++round) {
            QByteArray bytes = original;
            const int flips = 1 + int(random() % 8);
            for (int f = 0; f < flips; ++f) {
                const qsizetype at = qsizetype(random() % std::uint32_t(span));
                bytes[at] = char(bytes[at] ^ char(1 + random() % 255));
            }
            readThrough(bytes, std::string(sample) + " round " + std::to_string(round));
        }
    }
    // Both outcomes happen: the loop reaches the reader's checks and reads through where damage is harmless.
    EXPECT_GT(failures, 0);
    EXPECT_GT(whole, 0);
}

TEST_F(AccessTest, OpeningAndScanningATableIsQuick)
{
    QElapsedTimer timer;
    timer.start();
    // Opened in place from the shared sample. The timer runs across both steps, so the scan figure
    // includes the time to open.
    auto db = open(samplePath("testV2000.mdb"));
    const qint64 opened = timer.nsecsElapsed();
    const auto rows = walk(*db, "Table1", kTable1);
    const qint64 scanned = timer.nsecsElapsed();
    EXPECT_EQ(rows.size(), 2);
    // Reported, never asserted: the machine's load is not the engine's.
    RecordProperty("open_us", int(opened / 1000));
    RecordProperty("open_and_scan_us", int(scanned / 1000));
    std::printf("testV2000.mdb: open %.2f ms, open and scan Table1 %.2f ms\n", double(opened) / 1e6, double(scanned) / 1e6);
}
