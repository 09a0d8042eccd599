// Reading the sample Access files (Jet 3 and Jet 4, written by Access) into
// SQLite. The expected values are what mdb-export prints for them, except where
// it is wrong (dates outside 1900..9998, memos beyond its bind size).
#include "platform/jet/AccessFile.h"

#include "tests/platform/jet/JetTestFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace jettest;

namespace {

// Wraps a UTF-8 literal as a QString variant, the form MemoryDb::rows returns for SQLite TEXT, so
// expected rows compare equal to the values read back.
QVariant text(const char* utf8)
{
    return QVariant(QString::fromUtf8(utf8));
}

// Compares whole files and long values by hex digest, so a failure prints two short strings
// instead of kilobytes of data.
QByteArray sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Each test gets a fresh temporary folder for patched copies and a fresh in-memory connection.
// Both are destroyed with the fixture, so nothing written carries over to another test.
class AccessFileTest : public ::testing::Test {
protected:
    // A copy of `bytes` in the test's own folder.
    QString writeCopy(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        // writeFile throws on a failed open or a short write, so the test stops rather than
        // opening a truncated copy.
        writeFile(path, bytes);
        return path;
    }

    QTemporaryDir dir;
    MemoryDb db;
};

TEST_F(AccessFileTest, RecognisesAccessFilesByTheirHeaderWhateverTheExtension)
{
    MemoryDb made;
    // A real SQLite database given an .mdb name: the extension alone must not make a file count as
    // Access.
    const QString sqlitePath = dir.filePath(QStringLiteral("catalogue.mdb"));
    {
        sqlite3* file = nullptr;
        // The inner block closes the handle, so the file is complete on disk before
        // hasAccessHeader reads it.
        sqlite3_open(sqlitePath.toUtf8().constData(), &file);
        sqlite3_exec(file, "CREATE TABLE t(x)", nullptr, nullptr, nullptr);
        sqlite3_close(file);
    }
    // The first 64 bytes of a Jet 3 file. The cases use only its first 18 bytes, so a header cut
    // short must be refused, not read past.
    const QByteArray jetHead = readFile(samplePath(QStringLiteral("testV1997.mdb"))).left(64);
    // Detection goes by content. Jet files under other extensions pass, and so does an ACE
    // signature placed after four zero bytes. A text file that begins with a similar signature
    // fails, and empty, cut-short, missing and folder paths answer false instead of throwing.
    const struct {
        QString path;
        bool access;
    } cases[] = {
        {samplePath(QStringLiteral("testV1997.mdb")), true},
        {samplePath(QStringLiteral("testV2000.mdb")), true},
        {writeCopy(QStringLiteral("books.amb"), readFile(samplePath(QStringLiteral("testV1997.mdb")))), true},
        {writeCopy(QStringLiteral("books.bkd"), readFile(samplePath(QStringLiteral("testV2000.mdb")))), true},
        {writeCopy(QStringLiteral("ace.accdb"), QByteArray(4, '\0') + "Standard ACE DB" + QByteArray(100, '\0')), true},
        {sqlitePath, false},
        {writeCopy(QStringLiteral("notes.txt"), "Standard Jet DB, said the text\n"), false},
        {writeCopy(QStringLiteral("empty.mdb"), QByteArray()), false},
        {writeCopy(QStringLiteral("short.mdb"), jetHead.left(18)), false},
        {dir.filePath(QStringLiteral("missing.mdb")), false},
        {dir.path(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AccessFile::hasAccessHeader(c.path), c.access) << c.path.toStdString();
}

TEST_F(AccessFileTest, RefusesWhatIsNoAccessFileNamingTheFile)
{
    const QString paths[] = {
        dir.filePath(QStringLiteral("missing.amb")),
        writeCopy(QStringLiteral("notes.amb"), "just some text"),
        writeCopy(QStringLiteral("empty.amb"), QByteArray()),
    };
    for (const QString& path : paths) {
        try {
            // Reaching the next line means the constructor accepted the path. ADD_FAILURE records
            // this without stopping, so every path is still tried.
            AccessFile file(path);
            ADD_FAILURE() << "opened " << path.toStdString();
        } catch (const AccessFileError& e) {
            // The message must name the offending path; e.what() is printed when it does not.
            EXPECT_TRUE(e.message().contains(path)) << e.what();
        }
    }
}

// EXPECT_EQ on the lists compares order as well as content. System tables of the catalogue must
// not appear.
TEST_F(AccessFileTest, ListsTheUserTablesOnly)
{
    const struct {
        const char* file;
        QStringList tables;
    } cases[] = {
        {"testV1997.mdb", {"Table1", "Table2", "Table3", "Table4"}},
        {"testV2000.mdb", {"Table1", "Table2", "Table3", "Table4"}},
        {"indexTestV2000.mdb", {"Table1", "Table2", "Table3"}},
        {"test2V1997.mdb", {"MSP_PROJECTS"}},
        {"test2V2000.mdb", {"MSP_PROJECTS"}},
        {"testUnicodeCompV2003.mdb", {"Table"}},
    };
    for (const auto& c : cases) {
        AccessFile file(samplePath(QString::fromLatin1(c.file)));
        EXPECT_EQ(file.tableNames(), c.tables) << c.file;
    }
}

TEST_F(AccessFileTest, NeverChangesTheFile)
{
    for (const char* name : {"testV1997.mdb", "testV2000.mdb", "test2V1997.mdb", "test2V2000.mdb",
                             "indexTestV2000.mdb", "testUnicodeCompV2003.mdb"}) {
        // A writable copy, so that a write would not be stopped by the file's mode.
        const QByteArray original = readFile(samplePath(QString::fromLatin1(name)));
        const QString path = writeCopy(QString::fromLatin1(name), original);
        // The modification time is taken before opening, and after listing and copying every table
        // both it and the content digest must be unchanged.
        const QDateTime modified = QFileInfo(path).lastModified();
        {
            // The inner scope destroys the reader and its target before the checks, so anything
            // done on closing is covered too.
            AccessFile file(path);
            MemoryDb target;
            for (const QString& table : file.tableNames())
                file.copyTable(table, target.handle());
        }
        EXPECT_EQ(sha256(readFile(path)), sha256(original)) << name;
        EXPECT_EQ(QFileInfo(path).lastModified(), modified) << name;
    }
}

TEST_F(AccessFileTest, CopiesEveryScalarTypeInTheFilesRowOrder)
{
    const QVariantList longRow = {text("abcdefg"), text("hijklmnop"), 2LL, 222LL, 333333333LL, 444.555,
                                  text("1974-09-21T00:00:00"), 3.5, 1LL};
    const QVariantList shortRow = {text("a"), text("b"), 0LL, 0LL, 0LL, 0.0, text("1981-12-12T00:00:00"), 0.0, 0LL};
    // The Jet 3 sample stores the short row first and the Jet 4 sample the long one, so ORDER BY
    // rowid shows the rows went in in each file's own order.
    const struct {
        const char* file;
        QList<QVariantList> rows;
    } cases[] = {
        {"testV1997.mdb", {shortRow, longRow}},
        {"testV2000.mdb", {longRow, shortRow}},
    };
    for (const auto& c : cases) {
        MemoryDb target;
        AccessFile file(samplePath(QString::fromLatin1(c.file)));
        file.copyTable(QStringLiteral("Table1"), target.handle());
        // Declared types keep the Access type names, text columns collate NOCASE, and the primary
        // key is a table constraint.
        EXPECT_EQ(target.schema(QStringLiteral("Table1")),
                  QStringLiteral("CREATE TABLE \"Table1\" (\"A\" TEXT(50) COLLATE NOCASE, \"B\" TEXT(100) COLLATE NOCASE, "
                                 "\"C\" BYTE, \"D\" SHORT, \"E\" LONG, \"F\" DOUBLE, \"G\" DATETIME, \"H\" CURRENCY, "
                                 "\"I\" BIT, PRIMARY KEY (\"A\"))"))
            << c.file;
        // A non-key index is named "Table.Column" after its table and column.
        EXPECT_EQ(target.schema(QStringLiteral("Table1.B")),
                  QStringLiteral("CREATE INDEX \"Table1.B\" ON \"Table1\" (\"B\")"))
            << c.file;
        EXPECT_EQ(target.rows(QStringLiteral("SELECT * FROM Table1 ORDER BY rowid")), c.rows) << c.file;
        // BYTE, SHORT, LONG, DATETIME, CURRENCY and BIT contain none of SQLite's affinity
        // keywords, so they get NUMERIC affinity. typeof shows what is actually stored: the date
        // as text, currency as real, byte and bit as integer.
        EXPECT_EQ(target.rows(QStringLiteral("SELECT typeof(A), typeof(C), typeof(F), typeof(G), typeof(H), typeof(I) "
                                             "FROM Table1 WHERE A = 'abcdefg'")),
                  QList<QVariantList>({{text("text"), text("integer"), text("real"), text("text"), text("real"),
                                        text("integer")}}))
            << c.file;
    }
}

TEST_F(AccessFileTest, CopiesMemoAndLongBinaryWholeAndNullsAsNull)
{
    for (const char* name : {"test2V1997.mdb", "test2V2000.mdb"}) {
        MemoryDb target;
        AccessFile file(samplePath(QString::fromLatin1(name)));
        file.copyTable(QStringLiteral("MSP_PROJECTS"), target.handle());
        // value(0) gives an empty list when no row matches, and the ASSERT on its size stops the
        // test before indexing into it.
        const QVariantList row = target.rows(QStringLiteral(
            "SELECT PROJ_ID, PROJ_NAME, PROJ_PROP_AUTHOR, PROJ_PROP_CATEGORY, PROJ_OPT_CURRENCY_SYMBOL, "
            "PROJ_LAST_SAVED, PROJ_OPT_MINUTES_PER_WEEK, PROJ_OPT_DAYS_PER_MONTH, PROJ_OPT_CALC_ACT_COSTS, "
            "PROJ_DATA_SOURCE, RESERVED_BINARY_DATA, PROJ_TYPE FROM MSP_PROJECTS")).value(0);
        ASSERT_EQ(row.size(), 12) << name;
        EXPECT_EQ(row[0], QVariant(1LL));
        EXPECT_EQ(row[1], text("Project1"));
        const QString author = row[2].toString();
        // The long memo is checked by length, opening words and digest rather than spelled out.
        EXPECT_EQ(author.size(), 348);
        EXPECT_TRUE(author.startsWith(QStringLiteral("Jon Iles this is a a vawesrasoih")));
        EXPECT_EQ(sha256(author.toUtf8()), "1b6d3223f06bebfb9183ff14e45e5ed0d0b1662a3209e0635c5b4dd2095cfa89");
        EXPECT_FALSE(row[3].isValid()) << "a Null memo stays Null";
        // A non-ASCII character must decode to the same text from both the Jet 3 and Jet 4
        // formats.
        EXPECT_EQ(row[4], text("£"));
        EXPECT_EQ(row[5], text("2006-02-03T22:11:00"));
        EXPECT_EQ(row[6], QVariant(2400LL));
        EXPECT_EQ(row[7], QVariant(20LL));
        EXPECT_EQ(row[8], QVariant(1LL));
        EXPECT_EQ(row[9], text("Z:\\temp\\Project1.mpd"));
        const QByteArray binary = row[10].toByteArray();
        // Long binary arrives as a blob, not text, and whole: all 22970 bytes.
        EXPECT_EQ(row[10].typeId(), QMetaType::QByteArray);
        EXPECT_EQ(binary.size(), 22970);
        EXPECT_EQ(sha256(binary), "4444aa8e05096187493aef56724710e8841de604196e58089d48ab801338ceb0");
        EXPECT_FALSE(row[11].isValid()) << "a Null number stays Null";
    }
}

TEST_F(AccessFileTest, CopiesMemosBeyondSixteenKibibytesWhole)
{
    // About 24,000 characters, including accented letters, all of which fit both Latin-1 (Jet 3)
    // and UTF-16 (Jet 4) storage.
    const QString memo = longMemoText();
    for (const char* sample : {"test2V1997.mdb", "test2V2000.mdb"}) {
        MemoryDb target;
        // The patched copy holds the memo in long-value pages appended to the file, so the copy
        // must follow the whole page chain.
        AccessFile file(writeCopy(QString::fromLatin1(sample), withAuthorMemo(QString::fromLatin1(sample), memo)));
        file.copyTable(QStringLiteral("MSP_PROJECTS"), target.handle());
        EXPECT_EQ(target.value(QStringLiteral("SELECT PROJ_PROP_AUTHOR FROM MSP_PROJECTS")).toString(), memo) << sample;
        // Guards that the memo really exceeds 16384 UTF-8 bytes, so the test covers the size it
        // names.
        EXPECT_GT(memo.toUtf8().size(), 16384);
    }
}

TEST_F(AccessFileTest, KeepsAMemoThatLooksLikeANumberAsItsText)
{
    // A MEMO column has SQLite's NUMERIC affinity, which would store "0123"
    // as 123: such a memo is kept as the bytes of its text.
    const QString memo = QStringLiteral(" 0123.50");
    AccessFile file(writeCopy(QStringLiteral("number.mdb"), withAuthorMemo(QStringLiteral("test2V2000.mdb"), memo)));
    file.copyTable(QStringLiteral("MSP_PROJECTS"), db.handle());
    // The memo returns as a blob of its UTF-8 bytes, with the leading space and zero intact, while
    // the plain text PROJ_NAME still returns as text.
    EXPECT_EQ(db.rows(QStringLiteral("SELECT PROJ_PROP_AUTHOR, PROJ_NAME FROM MSP_PROJECTS")),
              QList<QVariantList>({{QVariant(memo.toUtf8()), text("Project1")}}));
}

TEST_F(AccessFileTest, DecodesDatesBefore1900AndIn9999)
{
    // Each case replaces the one stored double equal to `from`. 27293.0 is the date of the row
    // with A = 'abcdefg' (1974-09-21 in longRow), and any other `from` is taken to be row 'a'. For
    // example, -36522.25 counts 36522 days back from 1899-12-30 and a quarter day forward, giving
    // 1800-01-01 06:00.
    const struct {
        const char* file;
        double from;
        double to;
        const char* expected;
    } cases[] = {
        {"testV2000.mdb", 27293.0, -36522.25, "1800-01-01T06:00:00"},
        {"testV2000.mdb", 29932.0, 2958465.0 + 86399.0 / 86400.0, "9999-12-31T23:59:59"},
        {"testV1997.mdb", 27293.0, -657434.0, "0100-01-01T00:00:00"},
    };
    for (const auto& c : cases) {
        QByteArray bytes = readFile(samplePath(QString::fromLatin1(c.file)));
        // findOnce fails the test unless the double occurs exactly once, so only that date cell is
        // overwritten.
        bytes.replace(findOnce(bytes, doubleBytes(c.from)), 8, doubleBytes(c.to));
        MemoryDb target;
        AccessFile file(writeCopy(QString::fromLatin1(c.file), bytes));
        file.copyTable(QStringLiteral("Table1"), target.handle());
        const QVariant date = c.from == 27293.0 ? target.value(QStringLiteral("SELECT G FROM Table1 WHERE A = 'abcdefg'"))
                                                : target.value(QStringLiteral("SELECT G FROM Table1 WHERE A = 'a'"));
        EXPECT_EQ(date, text(c.expected)) << c.file << " " << c.to;
    }
}

TEST_F(AccessFileTest, RefusesAStoredDateOutsideJetsRangeNamingTheColumn)
{
    QByteArray bytes = readFile(samplePath(QStringLiteral("testV2000.mdb")));
    // 1e10 days lies far beyond 2958465 (9999-12-31), so the date cannot be decoded and copyTable
    // must throw.
    bytes.replace(findOnce(bytes, doubleBytes(27293.0)), 8, doubleBytes(1e10));
    AccessFile file(writeCopy(QStringLiteral("dates.mdb"), bytes));
    try {
        file.copyTable(QStringLiteral("Table1"), db.handle());
        ADD_FAILURE() << "copied a date of the year 27 million";
    } catch (const AccessFileError& e) {
        // The message names both the table and the column in double quotes.
        EXPECT_TRUE(e.message().contains(QStringLiteral("\"Table1\""))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("\"G\""))) << e.what();
    }
    // The failed copy leaves no Table1 in the connection.
    EXPECT_FALSE(db.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'Table1'")).toBool());
}

TEST_F(AccessFileTest, KeepsEmptyTextApartFromNull)
{
    QByteArray bytes = readFile(samplePath(QStringLiteral("testV2000.mdb")));
    emptyTextAndNullInSecondRow(bytes);
    // If the helper's checks of the row layout failed fatally, the test ends here instead of
    // copying an unpatched file.
    if (HasFatalFailure())
        return;

    AccessFile file(writeCopy(QStringLiteral("empty.mdb"), bytes));
    file.copyTable(QStringLiteral("Table1"), db.handle());
    // B comes back as empty text of type text and E as NULL of type null, while D, left untouched,
    // is still 0.
    EXPECT_EQ(db.rows(QStringLiteral("SELECT B, typeof(B), E, typeof(E), D FROM Table1 WHERE A = 'a'")),
              QList<QVariantList>({{text(""), text("text"), QVariant(), text("null"), 0LL}}));
    // The other row keeps its Long value, so the patch changed only row 'a'.
    EXPECT_EQ(db.value(QStringLiteral("SELECT E FROM Table1 WHERE A = 'abcdefg'")), QVariant(333333333LL));
}

TEST_F(AccessFileTest, MakesThePrimaryKeyAndTheOtherIndexes)
{
    AccessFile indexed(samplePath(QStringLiteral("indexTestV2000.mdb")));
    for (const QString& table : indexed.tableNames())
        indexed.copyTable(table, db.handle());
    EXPECT_EQ(db.schema(QStringLiteral("Table1")),
              QStringLiteral("CREATE TABLE \"Table1\" (\"id\" LONG, \"otherfk1\" LONG, \"otherfk2\" LONG, "
                             "\"data\" TEXT(50) COLLATE NOCASE, \"otherfk3\" LONG, PRIMARY KEY (\"id\"))"));
    // The primary key is the table's own index; "id" is a second, plain one.
    EXPECT_EQ(db.rows(QStringLiteral("SELECT name, \"unique\", origin FROM pragma_index_list('Table1') ORDER BY origin")),
              QList<QVariantList>({{text("Table1.id"), 0LL, text("c")}, {text("sqlite_autoindex_Table1_1"), 1LL, text("pk")}}));
    // Table2's rows come back in the file's order.
    EXPECT_EQ(db.rows(QStringLiteral("SELECT id, data FROM Table2 ORDER BY rowid")),
              QList<QVariantList>({{0LL, text("foo0")}, {1LL, text("foo1")}, {2LL, text("foo2")}}));
    // Table3's key likewise becomes a primary-key constraint, so it has exactly one index of
    // origin pk.
    EXPECT_EQ(db.rows(QStringLiteral("SELECT count(*) FROM pragma_index_list('Table3') WHERE origin = 'pk'")),
              QList<QVariantList>({{1LL}}));
    // No index of a relationship is made.
    EXPECT_EQ(db.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL")),
              QVariant(3LL));

    // An AutoNumber primary key is a table constraint too: the row ids keep the file's order.
    MemoryDb other;
    AccessFile unicode(samplePath(QStringLiteral("testUnicodeCompV2003.mdb")));
    unicode.copyTable(QStringLiteral("Table"), other.handle());
    // "Table" is an SQL keyword, so it is quoted both as the table name and inside the index name.
    EXPECT_EQ(other.schema(QStringLiteral("Table")),
              QStringLiteral("CREATE TABLE \"Table\" (\"ID\" LONG, \"Unicode\" TEXT(255) COLLATE NOCASE, "
                             "PRIMARY KEY (\"ID\"))"));
    EXPECT_EQ(other.schema(QStringLiteral("Table.Unicode")),
              QStringLiteral("CREATE INDEX \"Table.Unicode\" ON \"Table\" (\"Unicode\")"));

    // A unique index stays unique; a Replication ID key is its text.
    MemoryDb third;
    AccessFile project(samplePath(QStringLiteral("test2V2000.mdb")));
    project.copyTable(QStringLiteral("MSP_PROJECTS"), third.handle());
    EXPECT_EQ(third.schema(QStringLiteral("MSP_PROJECTS.I_PROJ_NAME")),
              QStringLiteral("CREATE UNIQUE INDEX \"MSP_PROJECTS.I_PROJ_NAME\" ON \"MSP_PROJECTS\" (\"PROJ_NAME\")"));
    // A table from a second file is copied into the same connection that already holds
    // MSP_PROJECTS.
    AccessFile guid(samplePath(QStringLiteral("testV1997.mdb")));
    guid.copyTable(QStringLiteral("Table4"), third.handle());
    // TEXT(38) is the length of a braced GUID: 32 hex digits, 4 dashes and 2 braces.
    EXPECT_EQ(third.schema(QStringLiteral("Table4")),
              QStringLiteral("CREATE TABLE \"Table4\" (\"name\" TEXT(50) COLLATE NOCASE, \"data\" TEXT(38) COLLATE NOCASE, "
                             "PRIMARY KEY (\"data\"))"));
}

TEST_F(AccessFileTest, ReadsUnicodeTextExactly)
{
    AccessFile file(samplePath(QStringLiteral("testUnicodeCompV2003.mdb")));
    file.copyTable(QStringLiteral("Table"), db.handle());
    // Every code point from 1 to 255 in order, skipping NUL, so row 8 checks that all Latin-1
    // characters, control characters included, round-trip.
    QString allLatin1;
    for (char16_t c = 1; c <= 0xFF; ++c)
        allLatin1 += QChar(c);
    const QList<QVariantList> expected = {
        {1LL, text("only ascii chars")},
        {2LL, text("ääkkösiä")},
        {3LL, text("Мир")},
        {4LL, QVariant(QStringLiteral(u"\u03F0\u03B1\u1F76 \u03C4\u1F79\u03C4' \u1F10\u03B3\u1F7C "
                                      u"\u039A\u1F7B\u03F0\u03BB\u03C9\u03C0\u03B1"))},
        {5LL, text("漢字仮名交じり文")},
        {6LL, QVariant(QStringLiteral(u"3L9\u001D52\u0002_AB(\u00A5\u0005!!V"))},
        {7LL, text("ümlaut")},
        {8LL, QVariant(allLatin1)},
    };
    // The rows cover accented Latin, Cyrillic, polytonic Greek, CJK and control characters,
    // compared exactly.
    EXPECT_EQ(db.rows(QStringLiteral("SELECT ID, Unicode FROM \"Table\" ORDER BY ID")), expected);
}

TEST_F(AccessFileTest, CopiesOnlyTheTableAskedFindingItWithoutCase)
{
    AccessFile file(samplePath(QStringLiteral("testV2000.mdb")));
    // The table asked for as TABLE1 is created under the file's own spelling, Table1, and no other
    // table is copied.
    file.copyTable(QStringLiteral("TABLE1"), db.handle());
    EXPECT_EQ(db.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")),
              QList<QVariantList>({{text("Table1")}}));
    try {
        // For an unknown table, the message must name both the quoted table and the file's path.
        file.copyTable(QStringLiteral("Books"), db.handle());
        ADD_FAILURE() << "copied a table the file lacks";
    } catch (const AccessFileError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("\"Books\""))) << e.what();
        EXPECT_TRUE(e.message().contains(samplePath(QStringLiteral("testV2000.mdb")))) << e.what();
    }
}

TEST_F(AccessFileTest, AFailedCopyLeavesTheConnectionAsItWas)
{
    AccessFile file(samplePath(QStringLiteral("testV2000.mdb")));
    // The index name the copy will want is taken: the copy fails after its rows.
    db.exec(QStringLiteral("CREATE TABLE other(x); CREATE INDEX \"Table1.B\" ON other(x)"));
    // After the throw, no Table1 exists and autocommit is back on, so no transaction is left open
    // on the connection.
    EXPECT_THROW(file.copyTable(QStringLiteral("Table1"), db.handle()), AccessFileError);
    EXPECT_EQ(db.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'Table1'")), QVariant(0LL));
    EXPECT_TRUE(sqlite3_get_autocommit(db.handle()));

    // With the index name freed, the same reader copies the table, so a failed copy leaves the
    // reader usable.
    db.exec(QStringLiteral("DROP INDEX \"Table1.B\""));
    file.copyTable(QStringLiteral("Table1"), db.handle());
    // Copying into a connection that already has Table1 throws, and its two rows are neither
    // doubled nor lost.
    EXPECT_THROW(file.copyTable(QStringLiteral("Table1"), db.handle()), AccessFileError);
    EXPECT_EQ(db.value(QStringLiteral("SELECT count(*) FROM Table1")), QVariant(2LL));
}

TEST_F(AccessFileTest, NamesFromTheFileCannotChangeTheSql)
{
    // Rename Table1 (in the catalogue's data page) and its columns A and B.
    QByteArray bytes = readFile(samplePath(QStringLiteral("testV2000.mdb")));
    // The new name has six UTF-16 units like "Table1" (12 bytes), so the in-place replacement
    // keeps every offset in the file.
    const QString hostile = QStringLiteral("x\"; --");
    const QByteArray oldName(reinterpret_cast<const char*>(u"Table1"), 12);
    const QByteArray newName(reinterpret_cast<const char*>(hostile.utf16()), 12);
    int renamed = 0;
    // Each occurrence is tested by the page it lies on, and only the one on the catalogue's data
    // page is renamed; the ASSERT requires exactly one.
    for (qsizetype at = bytes.indexOf(oldName); at >= 0; at = bytes.indexOf(oldName, at + 1)) {
        const qsizetype page = at / 4096 * 4096;
        if (bytes[page] == 0x01 && get32(bytes, page + 4) == 2) {
            bytes.replace(at, 12, newName);
            ++renamed;
        }
    }
    ASSERT_EQ(renamed, 1);
    // The two writes turn the one-letter column names A and B into a double quote and a single
    // quote, which is how the query below reads them.
    const qsizetype names = findOnce(bytes, QByteArray::fromHex("020041000200420002004300"));
    bytes[names + 2] = '"';
    bytes[names + 6] = '\'';

    // Table t is a bystander: its count staying at 1 shows the quoted names were used only as
    // names.
    db.exec(QStringLiteral("CREATE TABLE t(x); INSERT INTO t VALUES (1)"));
    AccessFile file(writeCopy(QStringLiteral("names.mdb"), bytes));
    EXPECT_TRUE(file.tableNames().contains(hostile));
    file.copyTable(hostile, db.handle());
    // Inside double quotes, a double quote is written twice, as in the table name "x""; --".
    EXPECT_EQ(db.rows(QStringLiteral("SELECT \"\"\"\", \"'\" FROM \"x\"\"; --\" ORDER BY rowid")),
              QList<QVariantList>({{text("abcdefg"), text("hijklmnop")}, {text("a"), text("b")}}));
    EXPECT_EQ(db.schema(QStringLiteral("x\"; --.B")),
              QStringLiteral("CREATE INDEX \"x\"\"; --.B\" ON \"x\"\"; --\" (\"'\")"));
    EXPECT_EQ(db.value(QStringLiteral("SELECT count(*) FROM t")), QVariant(1LL));
}

} // namespace
