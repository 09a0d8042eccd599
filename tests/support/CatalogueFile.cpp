#include "support/CatalogueFile.h"

#include <QFile>

#include <sqlite3.h>

QString MakeCatalogueFile(const QString& path)
{
    QFile schema(QStringLiteral(VOLARIX_SOURCE_DIR) + "/resources/catalogue.sql");
    if (!schema.open(QIODevice::ReadOnly))
        return "resources/catalogue.sql is missing";
    const QByteArray ddl = schema.readAll();
    sqlite3* raw = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &raw) != SQLITE_OK) {
        sqlite3_close(raw);
        return "cannot create " + path;
    }
    char* err = nullptr;
    const int rc = sqlite3_exec(raw, ddl.constData(), nullptr, nullptr, &err);
    const QString message = err ? QString::fromUtf8(err) : QString();
    sqlite3_free(err);
    sqlite3_close(raw);
    return rc == SQLITE_OK ? QString() : message;
}
