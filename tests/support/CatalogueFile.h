// Fresh, empty catalogue files for tests, made from resources/catalogue.sql
// the way the sqlite3 tool would make one (the engine opens catalogues but
// never creates them).
#pragma once

#include <QString>
#include <QTemporaryDir>

// Makes the catalogue file at path (which must not exist yet); raises
// std::runtime_error with SQLite's message when that fails.
void MakeCatalogueFile(const QString& path);

// Runs SQL on a catalogue file that no engine has open (a column a product
// adds, say); raises std::runtime_error with SQLite's message when it fails.
void ExecuteOnCatalogueFile(const QString& path, const QString& sql);

// A catalogue in a private temporary folder, removed with the object.
class TempCatalogue {
public:
    explicit TempCatalogue(const QString& fileName = QStringLiteral("catalogue.mdb"));

    QString path() const { return path_; }
    QString folder() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QString path_;
};
