// Inner pieces of the engine shared by its source files: the schema as read
// back from the DDL, stored values, prepared statements and the database core.
#pragma once

#include "platform/jet/Jet.h"

#include <QHash>
#include <QSet>

#include <sqlite3.h>

#include <optional>
#include <string>
#include <unordered_map>

namespace jet::detail {

// DAO's field type numbers.
enum class JetType : int {
    Boolean = 1, Byte = 2, Integer = 3, Long = 4, Currency = 5, Single = 6, Double = 7,
    Date = 8, Text = 10, LongBinary = 11, Memo = 12,
};

QString jetTypeName(JetType type, int width = 0);  // as the DDL writes it: "LONG", "TEXT(50)"
// Jet type of a declared SQLite column type ("TEXT(50)" → Text, width 50); false when unknown.
bool parseDeclaredType(const QString& declared, JetType& type, int& width);

inline QString nameKey(const QString& name) { return name.toCaseFolded(); }
QString quoteIdent(const QString& name);

// A value as SQLite stores it. Text is kept as its UTF-8 bytes.
struct SqlValue {
    enum Kind : std::uint8_t { Null, Int, Real, Text, Blob } kind = Null;
    std::int64_t i = 0;
    double d = 0;
    QByteArray bytes;

    static SqlValue null() { return {}; }
    static SqlValue integer(std::int64_t v) { SqlValue s; s.kind = Int; s.i = v; return s; }
    static SqlValue real(double v) { SqlValue s; s.kind = Real; s.d = v; return s; }
    static SqlValue text(const QString& v) { SqlValue s; s.kind = Text; s.bytes = v.toUtf8(); return s; }
    static SqlValue blob(QByteArray v) { SqlValue s; s.kind = Blob; s.bytes = std::move(v); return s; }
    static SqlValue fromColumn(sqlite3_stmt* st, int col);
    void bind(sqlite3_stmt* st, int param) const;
    bool isNull() const { return kind == Null; }
};

// SQLite's column affinity, from the declared type by SQLite's own rules.
enum class Affinity : std::uint8_t { Blob, Text, Numeric, Integer, Real };
Affinity affinityOf(const QString& declared);

struct ColumnDef {
    int index = 0;
    QString name;
    JetType type = JetType::Memo;
    int width = 0;             // TEXT(n): n
    bool autoNumber = false;   // INTEGER PRIMARY KEY AUTOINCREMENT
    bool rowidAlias = false;   // INTEGER PRIMARY KEY (with or without AUTOINCREMENT)
    bool notNull = false;
    bool nocase = false;       // declared COLLATE NOCASE
    QString defaultSql;        // DEFAULT clause as written, empty when none
    Affinity affinity = Affinity::Numeric;
    SqlValue fresh;            // the value AddNew starts with: the literal default, else Null
    bool freshAsStored = false; // an INSERT that leaves the column out stores fresh (after affinity)
};

struct IndexDef {
    QString name;              // as DAO sees it: "PrimaryKey", "Publisher"
    QString sqlName;           // SQLite's name: "Publisher.Publisher"; empty for a rowid key
    std::vector<int> columns;
    bool unique = false;
    bool primary = false;
};

struct TableDef {
    int id = 0;
    QString name;
    std::vector<ColumnDef> columns;
    std::vector<IndexDef> indexes;
    QHash<QString, int> columnByKey;
    QHash<QString, int> indexByKey;
    // Rows are stored exactly as the engine binds them (after column affinity): no trigger,
    // generated column, REPLACE conflict clause or STRICT typing can change them on the way in.
    bool storedAsWritten = false;

    const ColumnDef* findColumn(const QString& name) const;
    int findIndex(const QString& name) const;  // -1 when none
    QString where() const { return QStringLiteral("table '%1'").arg(name); }
};

struct Schema {
    std::vector<std::unique_ptr<TableDef>> tables;
    QHash<QString, TableDef*> byKey;

    TableDef* find(const QString& name) const;
    void read(sqlite3* db);                       // every table, once per open
    TableDef* readTable(sqlite3* db, const QString& name);  // one table (copied-in Access tables)
};

// A variant checked and converted for a column as Jet would check it.
// Raises 3163 (too long), 3349 (out of range), 3421 (wrong kind), 3164 (AutoNumber).
SqlValue toStorage(const TableDef& table, const ColumnDef& column, const Variant& value);
// A key for Seek: converted like a stored value, without the width check; 3464 when impossible.
SqlValue toSeekKey(const TableDef& table, const ColumnDef& column, const Variant& value);
// A stored value read back as the column's Jet type.
Variant toVariant(const SqlValue& value, JetType type);
// A result column of a query without a declared Jet type: by storage class.
Variant toVariantUntyped(const SqlValue& value);
// The bytes of a value as chunks see them (blob bytes, UTF-8 of text, nothing for Null).
QByteArray chunkBytes(const SqlValue& value);
// How a Memo stores bytes: text when they are UTF-8 that SQLite would keep as text, else a blob.
SqlValue memoStorage(QByteArray utf8, bool textAffinity);
// A column's DEFAULT clause without its surrounding blanks and brackets.
QString defaultLiteral(const ColumnDef& column);
// The default value of a column during AddNew (literal defaults only), else Null.
SqlValue defaultValue(const ColumnDef& column);

// What a re-read of a value just written to the column gives: the value after the column's
// affinity, as SqlValue::fromColumn would build it. False (v unspecified) where that is not
// certain, e.g. text that SQLite's NUMERIC affinity might turn into a number.
bool toStoredForm(const ColumnDef& column, SqlValue& v);

// Storage form of a date-time: ISO-8601 text.
QString dateToStorage(double oleDate);

class Stmt {
public:
    Stmt() = default;
    explicit Stmt(sqlite3_stmt* s) : s_(s) {}
    Stmt(Stmt&& o) noexcept : s_(o.s_) { o.s_ = nullptr; }
    Stmt& operator=(Stmt&& o) noexcept { std::swap(s_, o.s_); return *this; }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    ~Stmt() { if (s_) sqlite3_finalize(s_); }
    sqlite3_stmt* get() const { return s_; }
    explicit operator bool() const { return s_ != nullptr; }

private:
    sqlite3_stmt* s_ = nullptr;
};

// Resets a statement (and clears its bindings) when the scope ends.
struct StmtUse {
    sqlite3_stmt* s;
    explicit StmtUse(sqlite3_stmt* st) : s(st) {}
    ~StmtUse() { sqlite3_reset(s); sqlite3_clear_bindings(s); }
};

// Statements of one table, prepared once and reused by every recordset.
struct TableCache {
    Stmt rowByRowid;       // SELECT rowid, * FROM t WHERE rowid = ?1
    Stmt count;            // SELECT count(*) FROM t
    std::unordered_map<int, Stmt> seek;         // index, key count, comparison
    std::unordered_map<int, Stmt> first;        // per index (-1: no index)
    std::unordered_map<int, Stmt> order;        // rowids in index order
    std::unordered_map<std::string, Stmt> insert;  // by the set of columns written
    std::unordered_map<std::string, Stmt> update;
    std::uint64_t writes = 0;  // Updates through recordsets on this table (see DbCore::writeCount)
};

struct DbCore {
    ~DbCore();

    sqlite3* db = nullptr;
    QString path;
    bool exclusive = false;
    bool readOnly = false;
    int lockFd = -1;
    std::uint64_t fileKey[2] = {0, 0};  // device and inode, for the in-process registry
    bool registered = false;
    Schema schema;
    std::unordered_map<int, TableCache> caches;  // by TableDef::id
    int transactionDepth = 0;
    int preparedCount = 0;
    std::unique_ptr<TableSource> source;  // Access files: tables copied on first use
    QSet<QString> loadedTables;           // name keys of copied tables
    QHash<QString, QString> sourceTables; // name key → name as the source writes it
    ErrorInfo lastCheckError;             // set by the JET_CHECK SQL function
    // Counts the connection's writes that may touch any table (Execute, BEGIN, COMMIT, ROLLBACK,
    // savepoints; an Update too while foreign keys are enforced, as their actions reach other
    // tables); an Update otherwise counts in its table's TableCache::writes. A row of a table
    // read or written inside a transaction is what the file holds as long as the transaction is
    // open and both counts are the same (no other connection can write meanwhile).
    std::uint64_t writeCount = 0;
    bool foreignKeys = false;  // the connection enforces foreign keys

    TableCache& cache(const TableDef& t) { return caches[t.id]; }
    sqlite3_stmt* prepare(Stmt& slot, const QString& sql);
    Stmt prepareOnce(const QString& sql);
    [[noreturn]] void raiseSqlite(int rc, const QString& context);
    // The table by name, copied in first for an Access source; raises 3078 when missing.
    TableDef& table(const QString& name);
    void ensureSourceTables(const QStringList& names);
    void checkWritable(const char* what, const QString& table) const;
    void exec(const char* sql);
};

// Registers the NOCASE collation, Jet's LIKE and the Jet functions on a connection.
void registerFunctions(sqlite3* db, DbCore* core);
// Jet's LIKE: * ? # [list] [!list], case-insensitive across Unicode.
bool jetLike(const QString& text, const QString& pattern);

// A recordset's inner working; Table and Query recordsets derive from it.
class RecordsetImpl {
public:
    explicit RecordsetImpl(std::shared_ptr<DbCore> core) : core_(std::move(core)) {}
    virtual ~RecordsetImpl();

    virtual int type() const = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual JetType columnType(int column) const = 0;
    virtual int columnWidth(int column) const = 0;
    virtual int findColumn(const Variant& index) const = 0;  // raises 3265

    // The value of a column as GetCollect sees it (pending edit first).
    virtual SqlValue value(int column) = 0;
    virtual void setValue(int column, const Variant& value) = 0;
    virtual void appendChunk(int column, const QByteArray& bytes) = 0;

    virtual void setIndex(const QString&) { notSupported("Index"); }
    virtual QString index() const { return QString(); }
    virtual void seek(const QString&, const std::array<Variant, 13>&) { notSupported("Seek"); }
    virtual bool noMatch() const { return false; }
    virtual bool eof() = 0;
    virtual bool bof() = 0;
    virtual void addNew() { notSupported("AddNew"); }
    virtual void edit() { notSupported("Edit"); }
    virtual void update() { notSupported("Update"); }
    virtual void cancelUpdate() {}
    virtual int editMode() const { return 0; }
    virtual QByteArray lastModified() { notSupported("LastModified"); }
    virtual QByteArray bookmark() = 0;
    virtual void setBookmark(const QByteArray& bookmark) = 0;
    virtual int recordCount() = 0;
    virtual int absolutePosition() = 0;
    virtual void setAbsolutePosition(int position) = 0;
    virtual void moveFirst() = 0;
    virtual void moveNext() = 0;
    virtual void movePrevious() = 0;
    virtual void moveLast() = 0;

    // GetCollect's value: the column's Jet type, or by storage class for an untyped query column.
    virtual Variant collect(int column) { return toVariant(value(column), columnType(column)); }
    DbCore& core() { return *core_; }

protected:
    [[noreturn]] void notSupported(const char* what) const;
    std::shared_ptr<DbCore> core_;
};

std::shared_ptr<RecordsetImpl> openTableRecordset(std::shared_ptr<DbCore> core, TableDef& table);
std::shared_ptr<RecordsetImpl> openQueryRecordset(std::shared_ptr<DbCore> core, const QString& jetSql, int type);

extern std::function<void(const char*)> engineCallHook;
inline void callHook(const char* op)
{
    if (engineCallHook) engineCallHook(op);
}

}  // namespace jet::detail
