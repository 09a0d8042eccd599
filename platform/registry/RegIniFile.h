// The INI-style view of the current user's settings store: a TRegIniFile is
// opened on a key path, its sections are subkeys of that key and its
// identifiers are value names. Integers and Booleans are stored as decimal
// text values ("1" and "0" for Booleans), as the registry wrapper stores them;
// a value that is missing or cannot be read as the asked kind reads as the
// default.
#pragma once

#include "platform/registry/RegistryStore.h"

#include <QString>

class TRegIniFile {
public:
    // keyPath below the current user's root, such as "Software\Lum\Volarix".
    explicit TRegIniFile(const QString& keyPath, RegistryStore& store = RegistryStore::currentUser());
    virtual ~TRegIniFile() = default;

    QString FileName() const { return FKeyPath; }
    // The full key path of a section ("" is the key itself).
    QString SectionKey(const QString& section) const;

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& ident) const;

    QString ReadString(const QString& section, const QString& ident, const QString& defaultValue) const;
    int ReadInteger(const QString& section, const QString& ident, int defaultValue) const;
    bool ReadBool(const QString& section, const QString& ident, bool defaultValue) const;
    void WriteString(const QString& section, const QString& ident, const QString& value);
    void WriteInteger(const QString& section, const QString& ident, int value);
    void WriteBool(const QString& section, const QString& ident, bool value);
    // Deletes one value of the section.
    void DeleteKey(const QString& section, const QString& ident);

protected:
    RegistryStore& Store() const { return FStore; }

private:
    QString FKeyPath;
    RegistryStore& FStore;
};
