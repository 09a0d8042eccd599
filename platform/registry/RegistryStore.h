// The per-user settings store that stands in for the registry.
//
// Keys are the system's own key paths below the current user's root
// ("Software\Lum\Volarix\Config"); a key holds named values and subkeys. Key
// and value names compare without regard to case and keep the spelling they
// were first written with. A value is a string, a 32-bit integer or binary
// bytes; the empty name is the key's default value.
//
// The store lives in one INI-style UTF-8 file: a "[key path]" line opens a key,
// each "name=kind:data" line below it is a value (s: string, i: integer,
// b: hexadecimal bytes); "%", "=" in names and control characters are written
// as %XX. Every change rewrites the file atomically (QSaveFile) with mode 0600,
// its folder made with mode 0700. Unreadable lines of a damaged file are
// skipped.
//
// Everything runs on the GUI thread; the store is not shared between threads.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

// The registry wrapper's exception ("Invalid data type for 'Name'",
// "Failed to set data for 'Name'").
class ERegistryException : public std::runtime_error {
public:
    explicit ERegistryException(const QString& message);
    QString message() const;
};

enum class RegistryValueKind { String, Integer, Binary };

struct RegistryValue {
    std::variant<QString, std::int32_t, QByteArray> data;

    RegistryValueKind kind() const { return RegistryValueKind(data.index()); }
};

class RegistryStore {
public:
    // A store over the given file; the file is read now when it exists.
    explicit RegistryStore(const QString& filePath);

    // The current user's store: at defaultFilePath() unless a test redirected it.
    static RegistryStore& currentUser();
    // Redirects the current user's store to another file (and rereads it); an
    // empty path returns it to defaultFilePath().
    static void setCurrentUserFile(const QString& filePath);
    // <XDG config folder>/volarix/registry.ini (follows QStandardPaths' test mode).
    static QString defaultFilePath();

    QString filePath() const { return filePath_; }

    bool keyExists(const QString& key) const;
    bool valueExists(const QString& key, const QString& name) const;
    std::optional<RegistryValue> value(const QString& key, const QString& name) const;
    // Names as first written, in the order they were added.
    QStringList valueNames(const QString& key) const;
    QStringList subKeyNames(const QString& key) const;

    // Typed reads: the default when the key or value is missing;
    // ERegistryException "Invalid data type for '<name>'" for a value of another kind.
    QString readString(const QString& key, const QString& name, const QString& defaultValue = {}) const;
    std::int32_t readInteger(const QString& key, const QString& name, std::int32_t defaultValue = 0) const;
    QByteArray readBinary(const QString& key, const QString& name, const QByteArray& defaultValue = {}) const;

    // Writes create the key and its parents; a failed save raises
    // ERegistryException "Failed to set data for '<name>'" and leaves the file as it was.
    void writeString(const QString& key, const QString& name, const QString& value);
    void writeInteger(const QString& key, const QString& name, std::int32_t value);
    void writeBinary(const QString& key, const QString& name, const QByteArray& value);
    void setValue(const QString& key, const QString& name, const RegistryValue& value);

    void createKey(const QString& key);
    // True when something was deleted.
    bool deleteValue(const QString& key, const QString& name);
    // Deletes the key with all its subkeys and values.
    bool deleteKey(const QString& key);

    // Rereads the file (a missing file is an empty store).
    void reload();

private:
    struct NamedValue {
        QString name;
        RegistryValue value;
    };
    struct Key {
        QString path;  // as first written
        std::vector<NamedValue> values;
    };

    static QString normalize(const QString& key);
    static QString fold(const QString& text) { return text.toCaseFolded(); }
    const Key* findKey(const QString& key) const;
    Key& ensureKey(const QString& key);
    void save(const QString& nameForErrors);

    QString filePath_;
    std::map<QString, Key> keys_;  // by folded, normalised path
};
