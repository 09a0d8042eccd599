/*
 * Holds the installed catalogue-database object; SetCatalogueDatabase replaces it, and nullptr
 * removes it.
 */
#include "framework/CatalogueDatabase.h"

namespace {
TCatalogueDatabaseServices* installed = nullptr;
}

TCatalogueDatabaseServices* CatalogueDatabase() { return installed; }

void SetCatalogueDatabase(TCatalogueDatabaseServices* database) { installed = database; }
