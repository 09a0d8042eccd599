// The database engine that stands where DAO and Jet stood: DBEngine, Database,
// Recordset, Fields/Field and Errors/Error, with the calls, arguments
// (variants) and effects that the system relies on. There is no
// COM: OpDAO3x (foundation) wraps these objects as it wrapped DAO's interfaces.
//
// A catalogue is an SQLite file whose DDL declares Jet types (see Schema.h).
// Every failing call throws JetException, whose code() is the HRESULT-style
// code 0x800A0000 | Jet error number, and fills the engine's Errors collection
// with readable descriptions of what failed and where (table, column, file).
//
// The objects are shared: a Recordset keeps its database's connection alive,
// so freeing them in any order is safe; the caller is still expected to free
// recordsets before their database, as DAO's callers do. The invariants of
// recordsets (bookmarks, the current row, pending edits) are written at the
// top of Recordset.cpp, which keeps them.
#pragma once

#include "platform/rtl/Variant.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

struct sqlite3;

namespace jet {

// Jet's error numbers, as far as this engine raises them.
enum ErrorNumber : int {
    errInvalidArgument = 3001,
    errNoCurrentIndex = 3019,
    errUpdateWithoutEdit = 3020,
    errNoCurrentRecord = 3021,
    errDuplicateKey = 3022,
    errFileNotFound = 3024,
    errNotInTransaction = 3034,
    errInvalidPath = 3044,
    errFileInUse = 3045,
    errCannotOpen = 3051,
    errReadOnly = 3027,
    errCorrupt = 3049,
    errSyntaxInQuery = 3075,
    errSyntaxInFrom = 3131,
    errTooFewParameters = 3061,
    errCannotExecuteSelect = 3065,
    errTableNotFound = 3078,
    errNotSupported = 3251,
    errInvalidFieldType = 3259,
    errItemNotFound = 3265,
    errBookmarkInvalid = 3159,
    errFieldTooSmall = 3163,
    errFieldNotUpdatable = 3164,
    errRecordDeleted = 3167,
    errRequired = 3314,
    errNumericOverflow = 3349,
    errUnrecognizedFormat = 3343,
    errConversion = 3421,
    errTypeMismatchInCriteria = 3464,
    errIndexNotFound = 3800,
};

constexpr std::int32_t hresultOf(int number) { return std::int32_t(0x800A0000u | std::uint32_t(number)); }

// One entry of the Errors collection.
struct ErrorInfo {
    int number = 0;
    QString description;
    QString source = QStringLiteral("DAO.Engine");
};

class JetException : public std::runtime_error {
public:
    JetException(int number, const QString& description);
    int number() const { return info_.number; }
    std::int32_t code() const { return hresultOf(info_.number); }
    QString description() const { return info_.description; }
    const ErrorInfo& info() const { return info_; }

private:
    ErrorInfo info_;
};

[[noreturn]] void raise(int number, const QString& description);

// What the engine's Errors collection holds; shared by an engine and every
// object it made, replaced on each failure (as DAO does).
struct ErrorState {
    std::vector<ErrorInfo> list;
};

// Base of the engine's automation-like objects (OpDAO3x wraps one each); a
// dispatch variant can hold any of them.
class Object : public DispatchObject {
public:
    ~Object() override;
};

class Error : public Object {
public:
    explicit Error(ErrorInfo info) : info_(std::move(info)) {}
    QString Description() const { return info_.description; }
    int Number() const { return info_.number; }
    QString Source() const { return info_.source; }

private:
    ErrorInfo info_;
};

class Errors : public Object {
public:
    explicit Errors(std::shared_ptr<ErrorState> state) : state_(std::move(state)) {}
    int Count() const;
    std::shared_ptr<Error> Item(const Variant& index) const;  // 0-based number

private:
    std::shared_ptr<ErrorState> state_;
};

namespace detail {
struct DbCore;
class RecordsetImpl;
}

// A source of tables copied on first use into an in-memory database: the road
// by which real Access files are opened (AccessTableSource over AccessFile).
// Writes to such a database fail.
class TableSource {
public:
    virtual ~TableSource();
    virtual QStringList tableNames() const = 0;
    // Creates the table in db with the catalogue DDL conventions and copies its rows.
    virtual void copyTable(const QString& table, sqlite3* db) = 0;
};

// Opens a file that carries an Access header. By default the engine reads
// real Access files through libmdb (AccessTableSource); tests install a
// stand-in here, and null restores the default.
using AccessOpener = std::function<std::unique_ptr<TableSource>(const QString& path)>;
void setAccessOpener(AccessOpener opener);

class Recordset;
class Fields;

class Database : public Object {
public:
    ~Database() override;

    // Options: 128 = dbFailOnError (the statement fails as a whole).
    void Execute(const QString& query, const Variant& options);
    // Type 1 table (Name is a table), 4 snapshot, 2 dynaset (Name is a SELECT); missing: 1 for a table name, else 4.
    std::shared_ptr<Recordset> OpenRecordset(const QString& name, const Variant& type, const Variant& options);
    void BeginTrans();
    void CommitTrans();                        // DAO 3.0's form
    void CommitTrans(const Variant& options);  // DAO 3.5 and 3.6
    void Rollback();
    QString Name() const;
    int TransactionDepth() const;
    bool IsReadOnly() const;
    QStringList TableNames() const;

    // Number of statements prepared so far (tests check they are reused).
    int preparedStatementCount() const;
    // Test seam: the file may hold no more than maxPages pages (never fewer
    // than it holds now). A write that needs more fails with the disk-full
    // error, and SQLite ends the transaction as it does on a full disk.
    // Returns the limit it replaced, so that a test can set it back.
    std::int64_t setPageLimitForTesting(std::int64_t maxPages);

private:
    friend class DBEngine;
    Database(std::shared_ptr<detail::DbCore> core, std::shared_ptr<ErrorState> errors);
    template <class F> decltype(auto) guarded(F&& f);
    std::shared_ptr<detail::DbCore> core_;
    std::shared_ptr<ErrorState> errors_;
};

class DBEngine : public Object {
public:
    DBEngine();
    ~DBEngine() override;

    // DAO's shared DBEngine: one per process, made on first request.
    static std::shared_ptr<DBEngine> shared();
    // Whether the platform under the engine (SQLite) can be initialised.
    static bool initializePlatform();

    std::shared_ptr<Errors> GetErrors();
    // Options True: exclusive use. ReadOnly True: read-only. Connect: empty or missing.
    std::shared_ptr<Database> OpenDatabase(const QString& name, const Variant& options, const Variant& readOnly,
                                           const Variant& connect);

private:
    std::shared_ptr<ErrorState> errors_;
    std::shared_ptr<Errors> errorsObject_;
};

class Field : public Object {
public:
    QString Name() const;
    int Type() const;  // DAO field type number (1 Boolean ... 12 Memo)
    int Size() const;  // declared width of a text column, else the value size
    Variant Value() const;
    void AppendChunk(const Variant& value);
    int FieldSize() const;
    Variant GetChunk(int offset, int bytes) const;

private:
    friend class Fields;
    Field(std::shared_ptr<detail::RecordsetImpl> rs, int column, std::shared_ptr<ErrorState> errors);
    template <class F> decltype(auto) guarded(F&& f) const;
    std::shared_ptr<detail::RecordsetImpl> rs_;
    int column_;
    std::shared_ptr<ErrorState> errors_;
};

class Fields : public Object {
public:
    int Count() const;
    std::shared_ptr<Field> Item(const Variant& index) const;

private:
    friend class Recordset;
    Fields(std::shared_ptr<detail::RecordsetImpl> rs, std::shared_ptr<ErrorState> errors);
    std::shared_ptr<detail::RecordsetImpl> rs_;
    std::shared_ptr<ErrorState> errors_;
};

class Recordset : public Object {
public:
    ~Recordset() override;

    int Type() const;  // 1 table, 2 dynaset, 4 snapshot
    std::shared_ptr<Fields> GetFields();
    Variant GetCollect(const Variant& index);
    void SetCollect(const Variant& index, const Variant& value);
    void SetIndex(const QString& name);
    QString GetIndex() const;
    // Comparison "=", "<", "<=", ">", ">="; keys beyond the first MissingParam are not used.
    void Seek(const QString& comparison, const std::array<Variant, 13>& keys);
    bool GetNoMatch() const;
    bool GetEOF();
    bool GetBOF();
    void AddNew();
    void Edit();
    void Update();
    void CancelUpdate();
    int GetEditMode() const;  // 0 none, 1 Edit, 2 AddNew (DAO's dbEditNone/InProgress/Add)
    QByteArray GetLastModified();
    QByteArray GetBookmark();
    void SetBookmark(const QByteArray& bookmark);
    int GetRecordCount();
    int GetAbsolutePosition();
    void SetAbsolutePosition(int position);
    void MoveFirst();
    void MoveNext();
    void MovePrevious();
    void MoveLast();
    void Close();

private:
    friend class Database;
    Recordset(std::shared_ptr<detail::RecordsetImpl> impl, std::shared_ptr<ErrorState> errors);
    template <class F> decltype(auto) guarded(F&& f) const;
    std::shared_ptr<detail::RecordsetImpl> impl_;
    std::shared_ptr<ErrorState> errors_;
    std::shared_ptr<Fields> fields_;
};

// The omitted-argument variant: kind varError holding DISP_E_PARAMNOTFOUND.
Variant missingParam();
bool isMissing(const Variant& v);

// Test seam: called with the operation's name at the start of OpenDatabase,
// BeginTrans, CommitTrans, Rollback and Seek (tests change the floating-point
// environment there, or throw to simulate a failing engine).
void setEngineCallHookForTesting(std::function<void(const char* operation)> hook);

}  // namespace jet
