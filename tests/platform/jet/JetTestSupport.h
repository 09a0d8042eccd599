// Helpers for the engine's tests: a private folder, catalogue files made from DDL
// with SQLite directly (as the sqlite3 tool would), and engine shortcuts.
#pragma once

#include "support/SetupFailure.h"
#include "platform/jet/Jet.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>

namespace jettest {

// The schema most engine tests use: the catalogue's DDL conventions.
inline const char* kSchema = R"sql(
CREATE TABLE Publisher (
    PublisherID INTEGER PRIMARY KEY AUTOINCREMENT,
    Publisher TEXT(50) COLLATE NOCASE,
    SortBy TEXT(52) COLLATE NOCASE
);
CREATE INDEX "Publisher.Publisher" ON Publisher (Publisher);
CREATE INDEX "Publisher.PublisherID" ON Publisher (PublisherID);
CREATE TABLE Kinds (
    KindsID INTEGER PRIMARY KEY AUTOINCREMENT,
    Flag BIT NOT NULL DEFAULT 0,
    Small BYTE,
    Short SHORT,
    Whole LONG,
    Money CURRENCY,
    Single SINGLE,
    Real DOUBLE,
    Stamp DATETIME,
    Name TEXT(50) COLLATE NOCASE,
    Notes MEMO COLLATE NOCASE,
    Picture LONGBINARY,
    LongText LONGTEXT COLLATE NOCASE,
    Required TEXT(10) COLLATE NOCASE NOT NULL DEFAULT 'x'
);
CREATE INDEX "Kinds.Whole" ON Kinds (Whole);
CREATE TABLE Wide (
    K1 LONG, K2 LONG, K3 LONG, K4 LONG, K5 LONG, K6 LONG, K7 LONG,
    K8 LONG, K9 LONG, K10 LONG, K11 LONG, K12 TEXT(20) COLLATE NOCASE, K13 LONG,
    Val TEXT(20) COLLATE NOCASE,
    PRIMARY KEY (K1, K2, K3, K4, K5, K6, K7, K8, K9, K10, K11, K12, K13)
);
CREATE INDEX "Wide.Pair" ON Wide (K1, K12);
CREATE TABLE Books (
    BookID INTEGER PRIMARY KEY AUTOINCREMENT,
    Title TEXT(150) COLLATE NOCASE,
    PublisherID LONG,
    Pages LONG,
    Price DOUBLE,
    Added DATETIME
);
CREATE INDEX "Books.Title" ON Books (Title);
CREATE UNIQUE INDEX "Books.PublisherTitle" ON Books (PublisherID, Title);
CREATE TABLE Authors (
    AuthorID INTEGER PRIMARY KEY AUTOINCREMENT,
    Name TEXT(100) COLLATE NOCASE
);
CREATE TABLE AuthorsLink (BookID LONG, AuthorID LONG);
CREATE TABLE Images (
    ImageID INTEGER PRIMARY KEY AUTOINCREMENT,
    BookID LONG,
    Cover BIT,
    image LONGBINARY
);
)sql";

// Runs a whole DDL or SQL script against the file at path through SQLite directly, creating the
// file if it does not exist, so tests can build catalogues without going through the engine.
inline void execSql(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    Require(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) == SQLITE_OK,
            "cannot open " + path.toStdString());
    // The error text is copied into a QString before sqlite3_free releases it, and the connection
    // is closed before Require checks the result, so a failing script still leaves the file closed
    // and reports SQLite's own message.
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    const QString message = err ? QString::fromUtf8(err) : QString();
    sqlite3_free(err);
    sqlite3_close(db);
    Require(rc == SQLITE_OK, message.toStdString());
}

// A file that cannot be opened reads as an empty QByteArray, the same as an empty file.
inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}

// Truncate replaces any earlier contents, so afterwards the file holds exactly bytes.
inline void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    Require(f.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write " + path.toStdString());
    f.write(bytes);
}

// Builds the 13-slot key array Seek takes: the given values fill the first slots in order and
// every remaining slot is missingParam, so keys({Variant(2)}) gives 2 followed by twelve missing
// values; given must hold at most 13 values.
inline std::array<Variant, 13> keys(std::initializer_list<Variant> given)
{
    std::array<Variant, 13> k;
    std::size_t i = 0;
    for (const auto& v : given) k[i++] = v;
    for (; i < 13; ++i) k[i] = jet::missingParam();
    return k;
}

// The Errors collection's descriptions, joined by " | ".
inline QString errorsText(jet::DBEngine& engine)
{
    QStringList parts;
    auto errors = engine.GetErrors();
    // The collection is indexed by position, from 0 to Count() - 1.
    for (int i = 0; i < errors->Count(); ++i) parts << errors->Item(Variant(i))->Description();
    return parts.join(" | ");
}

// Runs f, expects a JetException with the given number, returns its description.
template <class F>
QString expectJetError(int number, F&& f)
{
    // Only JetException is caught, so any other exception passes through to the test; when f
    // returns normally the test is marked failed and an empty QString comes back.
    try {
        f();
    } catch (const jet::JetException& e) {
        EXPECT_EQ(e.number(), number) << e.description().toStdString();
        // The exception's code must be the HRESULT derived from the same number, so both ways of
        // reporting the error agree.
        EXPECT_EQ(e.code(), jet::hresultOf(number));
        return e.description();
    }
    ADD_FAILURE() << "no JetException (expected " << number << ")";
    return QString();
}

class JetTest : public ::testing::Test {
protected:
    // Each test gets its own temporary folder and a new catalogue built from kSchema by SQLite
    // before the engine opens it, so AutoNumber columns start at 1 in every test.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("catalogue.mdb");
        execSql(path, kSchema);
        engine = std::make_shared<jet::DBEngine>();
        db = engine->OpenDatabase(path, Variant(true), Variant(false), jet::missingParam());
    }

    std::shared_ptr<jet::Recordset> table(const QString& name)
    {
        return db->OpenRecordset(name, Variant(1), jet::missingParam());
    }

    std::shared_ptr<jet::Recordset> query(const QString& sql, int type = 4)
    {
        return db->OpenRecordset(sql, Variant(type), jet::missingParam());
    }

    // Adds a row through the engine, returns its AutoNumber (column idColumn) or 0.
    int add(const QString& tableName, std::initializer_list<std::pair<const char*, Variant>> values,
            const char* idColumn = nullptr)
    {
        // A new recordset is opened for every call; without idColumn nothing is read back after
        // Update and 0 is returned.
        auto rs = table(tableName);
        rs->AddNew();
        for (const auto& [c, v] : values) rs->SetCollect(Variant(c), v);
        rs->Update();
        if (!idColumn) return 0;
        // The LastModified bookmark makes the written row current, so the AutoNumber comes from
        // the stored row; on a fresh file the first add to Publisher returns 1.
        rs->SetBookmark(rs->GetLastModified());
        return rs->GetCollect(Variant(idColumn)).toInt();
    }

    // QTemporaryDir removes the folder when the fixture is destroyed; path, engine and db are set
    // in SetUp and shared by every helper.
    QTemporaryDir dir;
    QString path;
    std::shared_ptr<jet::DBEngine> engine;
    std::shared_ptr<jet::Database> db;
};

}  // namespace jettest
