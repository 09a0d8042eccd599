// What the framework's named lists and template reader ask of the
// catalogue-database object: a table's role fields and the database names of
// its tables. This program never makes that object, so CatalogueDatabase()
// stays empty and every such question finds nothing; the unit that makes
// the object installs it here.
#pragma once

#include "platform/rtl/Variant.h"

#include <QString>

class TLumListItem;

class TCatalogueDatabaseServices {
public:
    virtual ~TCatalogueDatabaseServices() = default;

    // The role field of the table that the key designates (made when needed),
    // the owner field, or nullptr.
    virtual TLumListItem* FindRoleField(const QString& tableName, const QString& key) = 0;
    // The database name of the table that the key finds in the tables list;
    // raises when there is none.
    virtual QString TableNameByKey(const Variant& key) = 0;
};

// The installed catalogue-database object, nullptr when none.
TCatalogueDatabaseServices* CatalogueDatabase();
void SetCatalogueDatabase(TCatalogueDatabaseServices* database);
