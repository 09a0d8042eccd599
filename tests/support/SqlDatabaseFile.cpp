#include "support/SqlDatabaseFile.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <stdexcept>
#include <string>

void MakeDatabaseFromSql(const QString& path, const QByteArray& sql)
{
    if (QFileInfo::exists(path))
        throw std::runtime_error("database file exists already: " + path.toStdString());
    sqlite3* db = nullptr;
    const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::string failure;
    if (opened != SQLITE_OK) {
        failure = db ? sqlite3_errmsg(db) : "out of memory";
    } else {
        char* message = nullptr;
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message) != SQLITE_OK)
            failure = message ? message : "unknown error";
        sqlite3_free(message);
    }
    sqlite3_close(db);
    if (!failure.empty()) {
        QFile::remove(path);
        throw std::runtime_error("cannot make database " + path.toStdString() + ": " + failure);
    }
}
