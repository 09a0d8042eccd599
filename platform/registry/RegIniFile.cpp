/*
 * Maps section and identifier reads and writes onto a RegistryStore. Each call first turns the
 * section into a full key path with SectionKey and then makes a single store call. Reads work on
 * the raw value: a string is taken as it is or parsed, an integer is used or formatted, and binary
 * data gives the default. Reads never raise the store's "Invalid data type" exception. Integers
 * and Booleans are written as decimal text.
 */
#include "platform/registry/RegIniFile.h"

TRegIniFile::TRegIniFile(const QString& keyPath, RegistryStore& store) : FKeyPath(keyPath), FStore(store) {}

QString TRegIniFile::SectionKey(const QString& section) const
{
    // Example: key path "Software\A" with section "Cfg" gives "Software\A\Cfg". The store
    // normalises stray or doubled backslashes when it looks the key up.
    return section.isEmpty() ? FKeyPath : FKeyPath + u'\\' + section;
}

bool TRegIniFile::SectionExists(const QString& section) const
{
    return FStore.keyExists(SectionKey(section));
}

bool TRegIniFile::ValueExists(const QString& section, const QString& ident) const
{
    return FStore.valueExists(SectionKey(section), ident);
}

QString TRegIniFile::ReadString(const QString& section, const QString& ident, const QString& defaultValue) const
{
    const std::optional<RegistryValue> value = FStore.value(SectionKey(section), ident);
    if (!value)
        return defaultValue;
    // An integer value reads as its decimal text, for example 7 gives "7". A binary value falls
    // through to the default.
    switch (value->kind()) {
    case RegistryValueKind::String: return std::get<QString>(value->data);
    case RegistryValueKind::Integer: return QString::number(std::get<std::int32_t>(value->data));
    case RegistryValueKind::Binary: break;
    }
    return defaultValue;
}

int TRegIniFile::ReadInteger(const QString& section, const QString& ident, int defaultValue) const
{
    const std::optional<RegistryValue> value = FStore.value(SectionKey(section), ident);
    if (!value)
        return defaultValue;
    switch (value->kind()) {
    case RegistryValueKind::String: {
        bool ok = false;
        // The text is trimmed, so " 12 " reads as 12. Text such as "12a" fails toInt and gives the
        // default.
        const int number = std::get<QString>(value->data).trimmed().toInt(&ok);
        return ok ? number : defaultValue;
    }
    case RegistryValueKind::Integer: return std::get<std::int32_t>(value->data);
    case RegistryValueKind::Binary: break;
    }
    return defaultValue;
}

bool TRegIniFile::ReadBool(const QString& section, const QString& ident, bool defaultValue) const
{
    // Any nonzero number reads as true, for example "2". Missing, non-numeric or binary values
    // give the default through its 1 or 0.
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TRegIniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    FStore.writeString(SectionKey(section), ident, value);
}

void TRegIniFile::WriteInteger(const QString& section, const QString& ident, int value)
{
    // The number is stored as a string value, so 42 appears in the file as "s:42" and ReadInteger
    // parses it back.
    FStore.writeString(SectionKey(section), ident, QString::number(value));
}

void TRegIniFile::WriteBool(const QString& section, const QString& ident, bool value)
{
    WriteInteger(section, ident, value ? 1 : 0);
}

void TRegIniFile::DeleteKey(const QString& section, const QString& ident)
{
    // Removes only the named value; the section's key stays even when it becomes empty. The
    // store's result is discarded.
    FStore.deleteValue(SectionKey(section), ident);
}
