// engine_bench: the importer's lookup road through OpDAO3x against raw prepared SQLite.
//
// 100,000 lookup cycles as TfrmMain.FindOrCreateLookup performs them:
// open a table-type recordset on a Publisher-like table, set the index, seek "=";
// on a miss (one cycle in ten) AddNew, SetCollect, Update and make the new row
// current through its LastModified bookmark; read the ID; free the recordset. All
// in one transaction. The baseline does the same work with one prepared SELECT and
// one prepared INSERT on a second file, in the same run. Prints both times and the
// ratio (goal: at most 3).
#include "foundation/OpDAO3x.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

const char* kDdl = R"sql(
CREATE TABLE Publisher (
    PublisherID INTEGER PRIMARY KEY AUTOINCREMENT,
    Publisher TEXT(50) COLLATE NOCASE,
    SortBy TEXT(52) COLLATE NOCASE
);
CREATE INDEX "Publisher.PublisherID" ON Publisher (PublisherID);
CREATE INDEX "Publisher.Publisher" ON Publisher (Publisher);
)sql";

constexpr int kCycles = 100000;

bool makeFile(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) return false;
    const bool ok = sqlite3_exec(db, kDdl, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// The values looked up: every tenth cycle a new publisher, the others one seen before
// (spelt in another case now and then, which the engine's comparison ignores).
std::vector<QString> lookupValues()
{
    std::vector<QString> values;
    values.reserve(kCycles);
    std::uint32_t seed = 12345;
    int added = 0;
    for (int i = 0; i < kCycles; ++i) {
        if (i % 10 == 0) {
            values.push_back(QStringLiteral("Publisher house %1").arg(added++));
        } else {
            seed = seed * 1664525u + 1013904223u;
            const int pick = int(seed % std::uint32_t(added));
            QString v = QStringLiteral("Publisher house %1").arg(pick);
            if (seed & 0x100) v = v.toUpper();
            values.push_back(v);
        }
    }
    return values;
}

double viaOpDAO3x(const QString& path, const std::vector<QString>& values, long long& checksum)
{
    auto engine = CreateDefaultDAOEngine();
    auto db = engine->OpenDatabase(path, Variant(true), Variant(false), MissingParam);
    const auto start = std::chrono::steady_clock::now();
    db->BeginTrans();
    for (const QString& value : values) {
        auto rs = db->OpenRecordset("Publisher", Variant(1), MissingParam);
        rs->SetIndex("Publisher");
        rs->Seek("=", {Variant(value)});
        if (rs->GetNoMatch()) {
            rs->AddNew();
            rs->SetCollect(Variant("Publisher"), Variant(value));
            rs->SetCollect(Variant("SortBy"), Variant(value));
            rs->Update();
            rs->SetBookmark(rs->GetLastModified());
        }
        checksum += rs->GetCollect(Variant("PublisherID")).toInt();
    }
    db->CommitTrans();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double viaRawSqlite(const QString& path, const std::vector<QString>& values, long long& checksum)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
    sqlite3_stmt* find = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "SELECT PublisherID FROM Publisher WHERE Publisher = ?1 LIMIT 1", -1, &find, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO Publisher (Publisher, SortBy) VALUES (?1, ?2)", -1, &insert, nullptr);
    const auto start = std::chrono::steady_clock::now();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const QString& value : values) {
        const QByteArray utf8 = value.toUtf8();
        sqlite3_bind_text(find, 1, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
        long long id;
        if (sqlite3_step(find) == SQLITE_ROW) {
            id = sqlite3_column_int64(find, 0);
        } else {
            sqlite3_bind_text(insert, 1, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, 2, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
            id = sqlite3_last_insert_rowid(db);
        }
        sqlite3_reset(find);
        checksum += id;
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sqlite3_finalize(find);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return seconds;
}

}  // namespace

int main()
{
    OpDAO3xInitialization();
    QTemporaryDir dir;
    const QString daoPath = dir.filePath("dao.mdb"), rawPath = dir.filePath("raw.mdb");
    if (!dir.isValid() || !makeFile(daoPath) || !makeFile(rawPath)) {
        std::fprintf(stderr, "engine_bench: cannot make the test files\n");
        return 1;
    }
    const std::vector<QString> values = lookupValues();
    long long daoSum = 0, rawSum = 0;
    double dao = 0, raw = 0;
    try {
        dao = viaOpDAO3x(daoPath, values, daoSum);
    } catch (const EDAOError& e) {
        std::fprintf(stderr, "engine_bench: %s\n", e.what());
        return 1;
    }
    raw = viaRawSqlite(rawPath, values, rawSum);
    std::printf("engine_bench: %d lookup cycles (%d adds), one transaction\n", kCycles, kCycles / 10);
    std::printf("  OpDAO3x table-type road: %8.3f s  (%.2f us per cycle)\n", dao, dao * 1e6 / kCycles);
    std::printf("  raw prepared SQLite:     %8.3f s  (%.2f us per cycle)\n", raw, raw * 1e6 / kCycles);
    std::printf("  ratio: %.2fx (goal: at most 3x)\n", dao / raw);
    if (daoSum != rawSum) {
        std::fprintf(stderr, "engine_bench: the two roads found different IDs (%lld, %lld)\n", daoSum, rawSum);
        return 1;
    }
    return 0;
}
