/*
 * Creates or changes SQLite files for tests through one helper that opens, executes and closes.
 * Failures come back from it as text, which the public functions turn into std::runtime_error.
 */
#include "support/SqlDatabaseFile.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace {

// Runs the SQL on the file opened with the flags; an empty text on success,
// else SQLite's message.
std::string RunSql(const QString& path, const QByteArray& sql, int flags)
{
    sqlite3* db = nullptr;
    std::string failure;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 usually returns a handle even on failure, and the message is read from
        // that handle. A null handle means allocation failed.
        failure = db ? sqlite3_errmsg(db) : "out of memory";
    } else {
        char* message = nullptr;
        // sqlite3_exec runs the statements in order and stops at the first error.
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message) != SQLITE_OK)
            failure = message ? message : "unknown error";
        sqlite3_free(message);
    }
    // The handle is closed even after a failed open. Closing a null handle does nothing.
    sqlite3_close(db);
    return failure;
}

}  // namespace

void MakeDatabaseFromSql(const QString& path, const QByteArray& sql)
{
    // An existing file is refused, so the SQL never runs on top of an older database.
    if (QFileInfo::exists(path))
        throw std::runtime_error("database file exists already: " + path.toStdString());
    const std::string failure = RunSql(path, sql, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!failure.empty()) {
        // Removes the partly made file, so a later attempt does not meet the check above.
        QFile::remove(path);
        throw std::runtime_error("cannot make database " + path.toStdString() + ": " + failure);
    }
}

void ExecuteSqlOnFile(const QString& path, const QByteArray& sql)
{
    // Without SQLITE_OPEN_CREATE, a missing file is an error instead of a new empty database.
    const std::string failure = RunSql(path, sql, SQLITE_OPEN_READWRITE);
    if (!failure.empty())
        throw std::runtime_error("cannot change database " + path.toStdString() + ": " + failure);
}
