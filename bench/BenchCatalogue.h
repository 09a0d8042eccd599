// An empty catalogue made from the schema in resources/, for the benches that
// run the page passes on a catalogue of their own.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sqlite3.h>

inline bool makeCatalogue(const QString& path)
{
    QFile schema(QStringLiteral(VOLARIX_SOURCE_DIR "/resources/catalogue.sql"));
    if (!schema.open(QIODevice::ReadOnly))
        return false;
    const QByteArray ddl = schema.readAll();
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        return false;
    const bool ok = sqlite3_exec(db, ddl.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}
