// DBEngine and Database: opening files (exclusive use, header checks), the
// schema read once per open, the statement cache, transactions and Execute.
//
// Exclusive use: an in-process registry keyed by device and inode, and a
// flock() lock on the file held for the database's life (LOCK_EX for an
// exclusive open, LOCK_SH for a shared one); a second opener fails at once,
// in this process or another. The registry is checked before the file is
// opened at all, so that no descriptor of ours is ever closed on a file that
// SQLite holds POSIX locks on.
//
// Nothing is created or changed on disk by a failing open: SQLite opens with
// SQLITE_OPEN_READWRITE without CREATE, and only after the header was checked.
#include "platform/jet/AccessTableSource.h"
#include "platform/jet/JetInternal.h"
#include "platform/jet/SqlTranslator.h"

#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

namespace jet {

// The exception's what() text is the description converted to a standard string, and info()
// carries the number, the description and the source "DAO.Engine" for the Errors collection.
JetException::JetException(int number, const QString& description)
    : std::runtime_error(description.toStdString()), info_{number, description, QStringLiteral("DAO.Engine")}
{
}

// Always throws, which is why callers such as DbCore::table and optionTrue can end on a raise with
// no return after it.
void raise(int number, const QString& description) { throw JetException(number, description); }

Object::~Object() = default;
TableSource::~TableSource() = default;

// An omitted argument is a varError variant holding 0x80020004. isMissing checks both the kind and
// the code, so an error variant with any other code is not treated as missing.
Variant missingParam() { return Variant::fromError(std::int32_t(0x80020004u)); }
bool isMissing(const Variant& v) { return v.type() == varError && v.errorCode() == std::int32_t(0x80020004u); }

namespace detail {
// Empty unless a test installs one through setEngineCallHookForTesting; detail::callHook is called
// at the start of OpenDatabase, BeginTrans, CommitTrans and Rollback.
std::function<void(const char*)> engineCallHook;
}

void setEngineCallHookForTesting(std::function<void(const char*)> hook) { detail::engineCallHook = std::move(hook); }

namespace {

// Empty: the Access reader (openAccessTableSource); tests install stand-ins.
AccessOpener& installedAccessOpener()
{
    // A function-local static is built on first use, so setAccessOpener works whenever it is
    // called, without depending on the order in which statics are initialised.
    static AccessOpener opener;
    return opener;
}

std::unique_ptr<TableSource> openAccessSource(const QString& path)
{
    const AccessOpener& opener = installedAccessOpener();
    // An empty std::function tests false, so the libmdb-based openAccessTableSource is used unless
    // a test installed an opener; installing a null opener restores it.
    return opener ? opener(path) : openAccessTableSource(path);
}

// One entry per file this process has open: a count of shared opens and whether an exclusive open
// holds it. ~DbCore erases the entry once neither holds it.
struct OpenEntry {
    int shared = 0;
    bool exclusive = false;
};

// The key is (st_dev, st_ino) from stat, which follows links, so two different paths to one file
// find the same entry.
std::map<std::pair<std::uint64_t, std::uint64_t>, OpenEntry>& openFiles()
{
    static std::map<std::pair<std::uint64_t, std::uint64_t>, OpenEntry> files;
    return files;
}

// Runs f. On a JetException the shared Errors list is replaced by that single entry and the
// exception is rethrown. Other exceptions pass through and leave the list as it was;
// decltype(auto) keeps f's return type, including void.
template <class F>
decltype(auto) recordErrors(const std::shared_ptr<ErrorState>& errors, F&& f)
{
    try {
        return f();
    } catch (const JetException& e) {
        errors->list = {e.info()};
        throw;
    }
}

// Null, empty and missing all mean false. Anything else goes through Variant::toBool, and a
// variant that cannot convert raises errInvalidArgument naming its type.
bool optionTrue(const Variant& v)
{
    if (v.isNullOrEmpty() || isMissing(v)) return false;
    try {
        return v.toBool();
    } catch (const EVariantTypeCastError&) {
        raise(errInvalidArgument, QStringLiteral("Invalid argument: %1 is not a Boolean option.").arg(Variant::typeName(v.type())));
    }
}

}  // namespace

void setAccessOpener(AccessOpener opener) { installedAccessOpener() = std::move(opener); }

// --- Errors ------------------------------------------------------------------------------

int Errors::Count() const { return int(state_->list.size()); }

// A failed conversion leaves i at -1, so it falls into the same range check as a bad number; for
// example, index 1 with one entry gives "error 1 of 1". The returned Error is a copy, so it stays
// valid after a later failure replaces the list.
std::shared_ptr<Error> Errors::Item(const Variant& index) const
{
    int i = -1;
    try {
        i = index.toInt();
    } catch (const EVariantTypeCastError&) {
    }
    if (i < 0 || i >= int(state_->list.size()))
        raise(errItemNotFound, QStringLiteral("Item not found in this collection: error %1 of %2.")
                                   .arg(i)
                                   .arg(state_->list.size()));
    return std::make_shared<Error>(state_->list[std::size_t(i)]);
}

// --- DbCore ------------------------------------------------------------------------------

namespace detail {

// Cached state is dropped before the connection closes. sqlite3_close_v2 keeps the connection
// alive until any statement still held elsewhere is finalised. The lock descriptor is released
// last, after SQLite has let go of the file.
DbCore::~DbCore()
{
    caches.clear();
    if (db) sqlite3_close_v2(db);
    // registered is set only after openFile took the flock, so an open that failed earlier never
    // decrements another opener's count.
    if (registered) {
        auto& files = openFiles();
        auto it = files.find({fileKey[0], fileKey[1]});
        if (it != files.end()) {
            // Mirrors openFile: an exclusive opener clears the flag, a shared one decrements the
            // count.
            if (exclusive) it->second.exclusive = false;
            else --it->second.shared;
            if (!it->second.exclusive && it->second.shared <= 0) files.erase(it);
        }
    }
    if (lockFd >= 0) {
        flock(lockFd, LOCK_UN);
        close(lockFd);
    }
}

void DbCore::raiseSqlite(int rc, const QString& context)
{
    // A pending check error takes precedence over SQLite's own message: it is cleared and thrown
    // as is. Execute clears it before stepping, so a stale one is not reported.
    if (lastCheckError.number != 0) {
        const ErrorInfo e = lastCheckError;
        lastCheckError = ErrorInfo{};
        throw JetException(e.number, e.description);
    }
    const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
    // Extended result codes are on (OpenDatabase), so the low byte gives the primary code:
    // SQLITE_CONSTRAINT_UNIQUE is 2067, and 2067 & 0xff is 19, SQLITE_CONSTRAINT.
    const int primary = rc & 0xff;
    if (primary == SQLITE_CONSTRAINT) {
        const int ext = sqlite3_extended_errcode(db);
        // The text after the first colon names the column or index: "NOT NULL constraint failed:
        // T.Name" gives "T.Name".
        const QString what = msg.section(':', 1).trimmed();
        if (ext == SQLITE_CONSTRAINT_NOTNULL)
            raise(errRequired, QStringLiteral("The field '%1' cannot contain a Null value because its Required "
                                              "property is set to True (%2). Enter a value in this field.")
                                   .arg(what, context));
        if (ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY)
            raise(errDuplicateKey, QStringLiteral("The changes you requested to the table were not successful "
                                                  "because they would create duplicate values in the index, primary "
                                                  "key, or relationship: %1 (%2).")
                                       .arg(what, context));
        // The remaining constraint kinds, such as CHECK or FOREIGN KEY, become errConversion
        // carrying SQLite's whole message.
        raise(errConversion, QStringLiteral("%1 (%2).").arg(msg, context));
    }
    // SQLite's own words say why ("database is locked", "attempt to write a
    // readonly database"), which the user needs to put it right.
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        raise(errFileInUse, QStringLiteral("Could not use '%1'; file already in use (%2): %3.").arg(path, context, msg));
    if (primary == SQLITE_READONLY)
        raise(errReadOnly,
              QStringLiteral("Cannot update. Database or object is read-only: '%1' (%2): %3.").arg(path, context, msg));
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
        raise(errCorrupt, QStringLiteral("Cannot open database '%1'. It may not be a database that your application "
                                         "recognizes, or the file may be corrupt (%2: %3).")
                              .arg(path, context, msg));
    // The cases left can only be told apart by the message text, so they are matched by prefix
    // after all the code-based cases. An unknown column is reported as Jet reports an unknown
    // name, as a missing parameter.
    if (msg.startsWith("no such table"))
        raise(errTableNotFound, QStringLiteral("The database engine cannot find the input table or query '%1' (%2).")
                                    .arg(msg.section(':', 1).trimmed(), context));
    if (msg.startsWith("no such column"))
        raise(errTooFewParameters, QStringLiteral("Too few parameters. Expected 1: unknown name '%1' (%2).")
                                       .arg(msg.section(':', 1).trimmed(), context));
    if (msg.startsWith("no such function"))
        raise(errSyntaxInQuery, QStringLiteral("Undefined function '%1' in expression (%2).")
                                    .arg(msg.section(':', 1).trimmed(), context));
    if (msg.contains("syntax error") || msg.contains("ambiguous") || msg.contains("incomplete input"))
        raise(errSyntaxInQuery, QStringLiteral("Syntax error in query expression: %1 (%2).").arg(msg, context));
    // Anything unrecognised becomes errInvalidArgument: this function never returns.
    raise(errInvalidArgument, QStringLiteral("%1 (%2).").arg(msg, context));
}

sqlite3_stmt* DbCore::prepare(Stmt& slot, const QString& sql)
{
    // The statement is prepared only when the caller's slot is empty and is reused after that, so
    // preparedCount grows once per slot.
    if (!slot) slot = prepareOnce(sql);
    return slot.get();
}

Stmt DbCore::prepareOnce(const QString& sql)
{
    sqlite3_stmt* st = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be kept and reused. The byte
    // length is passed, so the UTF-8 text needs no terminator scan. A failure throws, so only
    // successful preparations are counted.
    const int rc = sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (rc != SQLITE_OK) raiseSqlite(rc, QStringLiteral("in: %1").arg(sql));
    ++preparedCount;
    return Stmt(st);
}

void DbCore::exec(const char* sql)
{
    // Counted before running, so a statement that fails still counts. SQLite's error text is freed
    // unread, because raiseSqlite takes the message from sqlite3_errmsg instead;
    // sqlite3_free(nullptr) does nothing.
    ++writeCount;
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK) raiseSqlite(rc, QString::fromUtf8(sql));
}

TableDef& DbCore::table(const QString& name)
{
    // The schema is checked first. For an Access-backed database the table is then copied into
    // memory on first request and looked up again; anything else raises errTableNotFound.
    if (TableDef* t = schema.find(name)) return *t;
    if (source) {
        ensureSourceTables({name});
        if (TableDef* t = schema.find(name)) return *t;
    }
    raise(errTableNotFound, QStringLiteral("The database engine cannot find the input table or query '%1' in '%2'. "
                                           "Make sure it exists and that its name is spelled correctly.")
                                .arg(name, path));
}

// Names the source does not have, and tables already loaded, are skipped, so each table is copied
// at most once. A JetException from copyTable passes unchanged; other standard exceptions become
// errCorrupt with their text. loadedTables is filled only after a successful copy, so a failed
// table is tried again on the next request.
void DbCore::ensureSourceTables(const QStringList& names)
{
    if (!source) return;
    for (const auto& n : names) {
        const QString key = nameKey(n);
        auto it = sourceTables.constFind(key);
        if (it == sourceTables.constEnd() || loadedTables.contains(key)) continue;
        try {
            source->copyTable(*it, db);
        } catch (const JetException&) {
            throw;
        } catch (const std::exception& e) {
            raise(errCorrupt, QStringLiteral("Cannot read table '%1' of the Access file '%2': %3")
                                  .arg(*it, path, QString::fromUtf8(e.what())));
        }
        loadedTables.insert(key);
        schema.readTable(db, *it);
    }
}

void DbCore::checkWritable(const char* what, const QString& table) const
{
    // readOnly is set by the caller's option or by openFile for every Access file. For example,
    // Execute on path x.db with table T gives "Execute on table 'T' of 'x.db'".
    if (readOnly)
        raise(errReadOnly, QStringLiteral("Cannot update. Database or object is read-only: %1%2 of '%3'%4.")
                               .arg(QString::fromLatin1(what),
                                    table.isEmpty() ? QString() : QStringLiteral(" on table '%1'").arg(table), path,
                                    source ? QStringLiteral(" (an Access file is opened read-only)") : QString()));
}

}  // namespace detail

// --- DBEngine ----------------------------------------------------------------------------

DBEngine::DBEngine() : errors_(std::make_shared<ErrorState>()), errorsObject_(std::make_shared<Errors>(errors_)) {}
DBEngine::~DBEngine() = default;

// A function-local static made on first call that lives for the whole process, so every caller
// shares one Errors state.
std::shared_ptr<DBEngine> DBEngine::shared()
{
    static std::shared_ptr<DBEngine> engine = std::make_shared<DBEngine>();
    return engine;
}

bool DBEngine::initializePlatform() { return sqlite3_initialize() == SQLITE_OK; }

// Always the same object viewing the shared ErrorState, so it shows failures that happen after it
// was fetched.
std::shared_ptr<Errors> DBEngine::GetErrors() { return errorsObject_; }

namespace {

using detail::DbCore;

// SQLite's header stores its integers big-endian.
std::uint32_t be32(const unsigned char* p) { return (std::uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

// The order is: path checks, the registry check, open and flock, registration, then the header.
// After registration, any raise is undone by ~DbCore when OpenDatabase drops the core.
void openFile(DbCore& core, const QString& name)
{
    const QByteArray native = QFile::encodeName(name);
    struct stat st {};
    if (name.isEmpty()) raise(errFileNotFound, QStringLiteral("Could not find file ''. No file name was given."));
    if (::stat(native.constData(), &st) != 0) {
        // errno is copied at once, before the QFileInfo calls can change it. ENOENT with a missing
        // folder gives errInvalidPath, ENOENT alone errFileNotFound, and any other errno
        // errCannotOpen with strerror's text.
        const int err = errno;
        const QFileInfo fi(name);
        if (err == ENOENT && !QFileInfo(fi.absolutePath()).isDir())
            raise(errInvalidPath, QStringLiteral("'%1' is not a valid path. Make sure that the path name is spelled "
                                                 "correctly and that you are connected to the server on which the "
                                                 "file resides (the folder '%2' does not exist).")
                                      .arg(name, fi.absolutePath()));
        if (err == ENOENT) raise(errFileNotFound, QStringLiteral("Could not find file '%1'.").arg(name));
        raise(errCannotOpen, QStringLiteral("The database engine cannot open the file '%1': %2.")
                                 .arg(name, QString::fromLocal8Bit(std::strerror(err))));
    }
    // Folders and other non-regular files (devices, FIFOs) are refused before any lock is taken.
    if (S_ISDIR(st.st_mode))
        raise(errCannotOpen, QStringLiteral("The database engine cannot open the file '%1': it is a folder, not a "
                                            "database file.")
                                 .arg(name));
    if (!S_ISREG(st.st_mode))
        raise(errCannotOpen, QStringLiteral("The database engine cannot open the file '%1': it is not a regular file.")
                                 .arg(name));

    // Stored on the core so that ~DbCore finds the same registry entry.
    core.fileKey[0] = std::uint64_t(st.st_dev);
    core.fileKey[1] = std::uint64_t(st.st_ino);
    auto& files = openFiles();
    const auto key = std::make_pair(core.fileKey[0], core.fileKey[1]);
    auto it = files.find(key);
    // Two shared opens can coexist; a conflict needs an existing entry and an exclusive side. A
    // shared open followed by an exclusive one reports "this program has it open"; the reverse
    // order adds " exclusively".
    if (it != files.end() && (core.exclusive || it->second.exclusive))
        raise(errFileInUse, QStringLiteral("Could not use '%1'; file already in use: this program has it open%2.")
                                .arg(name, it->second.exclusive ? QStringLiteral(" exclusively") : QString()));

    // A read-only descriptor is enough for flock and pread; O_CLOEXEC keeps it out of child
    // processes.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        raise(errCannotOpen, QStringLiteral("The database engine cannot open the file '%1': %2.")
                                 .arg(name, QString::fromLocal8Bit(std::strerror(errno))));
    // LOCK_NB makes a conflicting lock fail at once instead of waiting. The descriptor is closed
    // here because nothing is registered yet to undo it.
    if (flock(fd, (core.exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        close(fd);
        raise(errFileInUse, QStringLiteral("Could not use '%1'; file already in use: another program has it open%2.")
                                .arg(name, core.exclusive ? QString() : QStringLiteral(" exclusively")));
    }
    core.lockFd = fd;
    OpenEntry& entry = files[key];
    if (core.exclusive) entry.exclusive = true;
    else ++entry.shared;
    core.registered = true;

    // The buffer is zero-filled, so bytes a short read did not fill compare as zeros. An empty
    // file is caught first so that it gets its own message.
    unsigned char h[100] = {};
    const ssize_t got = pread(fd, h, sizeof h, 0);
    const qint64 size = qint64(st.st_size);
    if (size == 0)
        raise(errUnrecognizedFormat, QStringLiteral("Unrecognized database format '%1': the file is empty.").arg(name));
    // The Access signature is 15 bytes at offset 4, hence the check for at least 19 bytes read.
    // Access files are always read-only and skip the SQLite header checks.
    if (got >= 19 && (std::memcmp(h + 4, "Standard Jet DB", 15) == 0 || std::memcmp(h + 4, "Standard ACE DB", 15) == 0)) {
        try {
            core.source = openAccessSource(name);
        } catch (const JetException&) {
            throw;
        } catch (const std::exception& e) {
            raise(errUnrecognizedFormat, QStringLiteral("Cannot open the Access database file '%1': %2")
                                             .arg(name, QString::fromUtf8(e.what())));
        }
        core.readOnly = true;
        return;
    }
    // The 16 bytes compared include the literal's terminating NUL, which SQLite's magic string
    // also has.
    if (got < 16 || std::memcmp(h, "SQLite format 3", 16) != 0)
        raise(errUnrecognizedFormat, QStringLiteral("Unrecognized database format '%1': the file is neither a "
                                                    "catalogue database nor an Access database.")
                                         .arg(name));
    if (got < 100)
        raise(errCorrupt, QStringLiteral("Cannot open database '%1'. The file may be corrupt: it is truncated "
                                         "(%2 bytes, shorter than its header).")
                              .arg(name)
                              .arg(size));
    // The page size is big-endian at offset 16, and the stored value 1 stands for 65536. Bytes 10
    // 00 give 4096, which passes as a power of two between 512 and 65536.
    std::uint32_t pageSize = (std::uint32_t(h[16]) << 8) | h[17];
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        raise(errCorrupt, QStringLiteral("Cannot open database '%1'. The file may be corrupt: its page size %2 is "
                                         "not valid.")
                              .arg(name)
                              .arg(pageSize));
    // The page count at offset 28 is trusted only when it is non-zero and the change counter at 24
    // matches the version-valid-for field at 92. For example, page size 4096, 3 pages and 8192
    // bytes is reported as truncated. Without a valid count, a 5000-byte file fails the modulus
    // and is reported as (5000+4095)/4096 = 2 pages.
    const std::uint32_t pages = be32(h + 28);
    const bool pagesValid = pages != 0 && std::memcmp(h + 24, h + 92, 4) == 0;
    if (size % pageSize != 0 || (pagesValid && size < qint64(pages) * pageSize))
        raise(errCorrupt, QStringLiteral("Cannot open database '%1'. The file may be corrupt: it is truncated (%2 "
                                         "bytes where %3 pages of %4 bytes are expected).")
                              .arg(name)
                              .arg(size)
                              .arg(pagesValid ? pages : std::uint32_t((size + pageSize - 1) / pageSize))
                              .arg(pageSize));
}

}  // namespace

std::shared_ptr<Database> DBEngine::OpenDatabase(const QString& name, const Variant& options, const Variant& readOnly,
                                                 const Variant& connect)
{
    return recordErrors(errors_, [&] {
        detail::callHook("OpenDatabase");
        // Only a connect value that converts to a non-empty string is refused; a value that cannot
        // convert leaves c empty and passes.
        if (!connect.isNullOrEmpty() && !isMissing(connect)) {
            QString c;
            try {
                c = connect.toString();
            } catch (const EVariantTypeCastError&) {
            }
            if (!c.isEmpty())
                raise(errInvalidArgument, QStringLiteral("Invalid argument: connect strings are not supported ('%1').").arg(c));
        }
        // The core exists before openFile, so that on any later raise its destructor releases the
        // lock and the registry entry.
        auto core = std::make_shared<DbCore>();
        core->path = name;
        core->exclusive = optionTrue(options);
        core->readOnly = optionTrue(readOnly);
        openFile(*core, name);

        // Every engine call runs on the one GUI thread, so a connection needs no
        // mutex of its own; SQLite's locking costs several percent of an import.
        int rc;
        if (core->source) {
            // An Access file gets an empty in-memory database, into which tables are copied on
            // first use.
            rc = sqlite3_open_v2(":memory:", &core->db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY | SQLITE_OPEN_NOMUTEX, nullptr);
        } else {
            const int flags = (core->readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
            rc = sqlite3_open_v2(QFile::encodeName(name).constData(), &core->db, flags, nullptr);
        }
        if (rc != SQLITE_OK)
            raise(errCannotOpen, QStringLiteral("The database engine cannot open the file '%1': %2.")
                                     .arg(name, core->db ? QString::fromUtf8(sqlite3_errmsg(core->db)) : QString("out of memory")));
        // With SQLITE_OPEN_READWRITE, SQLite falls back to read-only when the file is
        // write-protected. This check turns that fallback into a failed open, rather than a
        // database whose writes fail later.
        if (!core->source && !core->readOnly && sqlite3_db_readonly(core->db, "main") == 1)
            raise(errCannotOpen, QStringLiteral("The database engine cannot open the file '%1' for writing: it is "
                                                "write-protected.")
                                     .arg(name));
        // Extended codes let raiseSqlite tell NOT NULL from UNIQUE failures. A busy timeout of 0
        // makes a locked file fail at once as errFileInUse instead of waiting.
        sqlite3_extended_result_codes(core->db, 1);
        sqlite3_busy_timeout(core->db, 0);
        // A double-quoted name is always a name: an unknown one must fail, not turn into text.
        sqlite3_db_config(core->db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(core->db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        // Receives a raw core pointer; the core outlives the connection, which ~DbCore closes.
        detail::registerFunctions(core->db, core.get());
        int foreignKeys = 0;
        // Passing -1 only queries the foreign-key setting without changing it.
        sqlite3_db_config(core->db, SQLITE_DBCONFIG_ENABLE_FKEY, -1, &foreignKeys);
        core->foreignKeys = foreignKeys != 0;
        // For an exclusive open of a catalogue, SQLite keeps its file lock once taken instead of
        // releasing it after each transaction.
        if (core->exclusive && !core->source) core->exec("PRAGMA locking_mode = EXCLUSIVE");
        // For Access, only the names are registered here; tables are copied lazily by
        // ensureSourceTables. A catalogue's schema is read once, and a failure is reported as
        // errCorrupt with the inner description.
        if (core->source) {
            for (const auto& t : core->source->tableNames()) core->sourceTables.insert(detail::nameKey(t), t);
        } else {
            try {
                core->schema.read(core->db);
            } catch (const JetException& e) {
                raise(errCorrupt, QStringLiteral("Cannot open database '%1'. It may not be a database that your "
                                                 "application recognizes, or the file may be corrupt: %2")
                                      .arg(name, e.description()));
            }
        }
        // The Database constructor is private to DBEngine, so make_shared cannot reach it.
        return std::shared_ptr<Database>(new Database(core, errors_));
    });
}

// --- Database ----------------------------------------------------------------------------

Database::Database(std::shared_ptr<detail::DbCore> core, std::shared_ptr<ErrorState> errors)
    : core_(std::move(core)), errors_(std::move(errors))
{
}

Database::~Database() = default;

template <class F>
decltype(auto) Database::guarded(F&& f)
{
    return recordErrors(errors_, std::forward<F>(f));
}

QString Database::Name() const { return core_->path; }
int Database::TransactionDepth() const { return core_->transactionDepth; }
bool Database::IsReadOnly() const { return core_->readOnly; }
int Database::preparedStatementCount() const { return core_->preparedCount; }

std::int64_t Database::setPageLimitForTesting(std::int64_t maxPages)
{
    return guarded([&] {
        const auto pragma = [&](const QString& sql) {
            detail::Stmt st = core_->prepareOnce(sql);
            if (sqlite3_step(st.get()) != SQLITE_ROW) core_->raiseSqlite(sqlite3_errcode(core_->db), sql);
            return std::int64_t(sqlite3_column_int64(st.get(), 0));
        };
        const std::int64_t before = pragma(QStringLiteral("PRAGMA max_page_count"));
        pragma(QStringLiteral("PRAGMA max_page_count = %1").arg(maxPages));
        return before;
    });
}

QStringList Database::TableNames() const
{
    QStringList names;
    // For Access, this includes tables not yet copied; otherwise names come in the schema's own
    // order.
    if (core_->source) return core_->source->tableNames();
    for (const auto& t : core_->schema.tables) names << t->name;
    return names;
}

void Database::BeginTrans()
{
    guarded([&] {
        detail::callHook("BeginTrans");
        // Depth 0 opens a real transaction; deeper levels are savepoints named by the depth before
        // the increment. Three calls give BEGIN, SAVEPOINT jet_1, SAVEPOINT jet_2, and depth 3.
        // The depth grows only if exec succeeded.
        if (core_->transactionDepth == 0) core_->exec("BEGIN");
        else core_->exec(QStringLiteral("SAVEPOINT jet_%1").arg(core_->transactionDepth).toUtf8().constData());
        ++core_->transactionDepth;
    });
}

void Database::CommitTrans()
{
    guarded([&] {
        detail::callHook("CommitTrans");
        if (core_->transactionDepth == 0)
            raise(errNotInTransaction, QStringLiteral("You tried to commit or roll back a transaction without first "
                                                      "beginning a transaction ('%1').")
                                           .arg(core_->path));
        // RELEASE names the savepoint made at the level being closed: at depth 3 this is jet_2,
        // and depth 1 commits everything.
        if (core_->transactionDepth == 1) core_->exec("COMMIT");
        else core_->exec(QStringLiteral("RELEASE jet_%1").arg(core_->transactionDepth - 1).toUtf8().constData());
        --core_->transactionDepth;
    });
}

void Database::CommitTrans(const Variant& options)
{
    guarded([&] {
        // Accepts missing, null, empty, 0 or 1. Validation is guarded on its own, and CommitTrans
        // then records its own errors.
        if (!isMissing(options) && !options.isNullOrEmpty() && options.toInt() != 0 && options.toInt() != 1)
            raise(errInvalidArgument, QStringLiteral("Invalid argument: CommitTrans option %1.").arg(options.toInt()));
    });
    CommitTrans();
}

void Database::Rollback()
{
    guarded([&] {
        detail::callHook("Rollback");
        if (core_->transactionDepth == 0)
            raise(errNotInTransaction, QStringLiteral("You tried to commit or roll back a transaction without first "
                                                      "beginning a transaction ('%1').")
                                           .arg(core_->path));
        // After some errors (a full disk, no memory) SQLite has already rolled the whole
        // transaction back by itself: nothing is left to undo, and every level is gone.
        if (sqlite3_get_autocommit(core_->db)) {
            // Counted as a write, as an executed ROLLBACK would be.
            ++core_->writeCount;
            core_->transactionDepth = 0;
            return;
        }
        if (core_->transactionDepth == 1) {
            core_->exec("ROLLBACK");
        } else {
            const QByteArray sp = QStringLiteral("jet_%1").arg(core_->transactionDepth - 1).toUtf8();
            // ROLLBACK TO undoes the changes but leaves the savepoint open, so RELEASE follows to
            // remove it: at depth 2, jet_1 is rolled back and released.
            core_->exec(("ROLLBACK TO " + sp).constData());
            core_->exec(("RELEASE " + sp).constData());
        }
        --core_->transactionDepth;
    });
}

void Database::Execute(const QString& query, const Variant& options)
{
    guarded([&] {
        int opts = 0;
        if (!isMissing(options) && !options.isNullOrEmpty()) opts = options.toInt();
        (void)opts;  // dbFailOnError (128): a statement fails as a whole; so does every statement here.
        // Checked before translation, so an Access file refuses any statement, even one that does
        // not parse.
        core_->checkWritable("Execute", QString());
        // The Jet SQL is translated against the schema; a SELECT is refused, since Execute never
        // returns rows.
        const detail::Translation tr = detail::translateJetSql(query, core_->schema);
        if (tr.kind == detail::Translation::Select)
            raise(errCannotExecuteSelect, QStringLiteral("Cannot execute a select query: %1").arg(query));
        // Prepared fresh, not cached, and stepped once: anything but SQLITE_DONE is reported with
        // the caller's own query text.
        detail::Stmt st = core_->prepareOnce(tr.sql);
        core_->lastCheckError = ErrorInfo{};
        ++core_->writeCount;
        const int rc = sqlite3_step(st.get());
        if (rc != SQLITE_DONE) core_->raiseSqlite(rc, QStringLiteral("in: %1").arg(query));
    });
}

std::shared_ptr<Recordset> Database::OpenRecordset(const QString& name, const Variant& type, const Variant& options)
{
    return guarded([&] {
        (void)options;
        // The importer's road: a table-type recordset on a table already known.
        if (isMissing(type) || (type.type() == varInteger && type.toInt() == 1)) {
            if (detail::TableDef* t = core_->schema.find(name))
                return std::shared_ptr<Recordset>(new Recordset(detail::openTableRecordset(core_, *t), errors_));
        }
        const QString trimmed = name.trimmed();
        const bool looksSql = trimmed.startsWith("SELECT", Qt::CaseInsensitive)
                              || trimmed.startsWith("TRANSFORM", Qt::CaseInsensitive)
                              || trimmed.startsWith("PARAMETERS", Qt::CaseInsensitive)
                              || trimmed.startsWith('(');
        int t = 0;
        // Missing, null or empty types are chosen from the text: "Orders" becomes 1, "SELECT ..."
        // becomes 4.
        if (isMissing(type) || type.isNullOrEmpty()) t = looksSql ? 4 : 1;
        else t = type.toInt();
        std::shared_ptr<detail::RecordsetImpl> impl;
        switch (t) {
        case 1:
            if (looksSql)
                raise(errInvalidArgument, QStringLiteral("Invalid argument: a table-type recordset needs a table "
                                                         "name, not SQL text ('%1').")
                                              .arg(name));
            impl = detail::openTableRecordset(core_, core_->table(name));
            break;
        case 2:
        case 4:
        case 8:
            // A bare name is wrapped as a SELECT. Types 4 and 8 both open as 4, so ("Orders", 8)
            // runs "SELECT * FROM [Orders]" as a snapshot; only 2 stays a dynaset.
            impl = detail::openQueryRecordset(core_, looksSql ? name : QStringLiteral("SELECT * FROM [%1]").arg(name),
                                              t == 2 ? 2 : 4);
            break;
        default:
            raise(errInvalidArgument, QStringLiteral("Invalid argument: recordset type %1.").arg(t));
        }
        return std::shared_ptr<Recordset>(new Recordset(impl, errors_));
    });
}

}  // namespace jet
