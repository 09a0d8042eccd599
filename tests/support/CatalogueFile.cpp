/*
 * Makes catalogue files by running the schema script through the SQL file helpers, and gives tests
 * a catalogue in a temporary folder.
 */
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
    ExecuteSqlOnFile(path, sql.toUtf8());
}

// dir_ is declared before path_, so it exists when path_ is taken from it; the file is made only
// once the folder proved valid.
TempCatalogue::TempCatalogue(const QString& fileName)
    : path_(dir_.filePath(fileName))
{
    if (!dir_.isValid())
        throw std::runtime_error("cannot make a temporary folder");
    MakeCatalogueFile(path_);
}
