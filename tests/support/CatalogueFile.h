// An empty catalogue made from resources/catalogue.sql, for tests that need
// a real catalogue database.
#pragma once

#include <QString>

// Creates the catalogue file at path (which must not exist yet); returns an
// empty text on success, else what failed.
QString MakeCatalogueFile(const QString& path);
