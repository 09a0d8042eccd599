#include "support/CatalogueFile.h"

#include "support/SqlDatabaseFile.h"

#include <QFile>

#include <stdexcept>

void MakeCatalogueFile(const QString& path)
{
    QFile schemaFile(QStringLiteral(VOLARIX_SOURCE_DIR "/resources/catalogue.sql"));
    if (!schemaFile.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read resources/catalogue.sql");
    MakeDatabaseFromSql(path, schemaFile.readAll());
}

void ExecuteOnCatalogueFile(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    std::string failure;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        failure = db ? sqlite3_errmsg(db) : "out of memory";
    } else {
        char* message = nullptr;
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK)
            failure = message ? message : "unknown error";
        sqlite3_free(message);
    }
    sqlite3_close(db);
    if (!failure.empty())
        throw std::runtime_error("cannot change catalogue " + path.toStdString() + ": " + failure);
}

TempCatalogue::TempCatalogue(const QString& fileName)
    : path_(dir_.filePath(fileName))
{
    if (!dir_.isValid())
        throw std::runtime_error("cannot make a temporary folder");
    MakeCatalogueFile(path_);
}
