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
// as %XX. Unreadable lines of a damaged file are skipped.
//
// Several running programs (or several stores of one) may share the file, as
// they share the registry. A change therefore takes an advisory lock (flock)
// on the file's folder, rereads the file, makes its one change there and
// replaces the file atomically (QSaveFile) with mode 0600, the folder made
// with mode 0700: what others wrote in the meantime stays. The lock sits on
// the folder because every change puts a new file in place. A read rereads
// the file first when it has changed since the store last read or wrote it.
// A file that is there but cannot be read leaves the store as it was.
//
// Everything runs on the GUI thread; a store is not shared between threads.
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

private:
    struct NamedValue {
        QString name;
        RegistryValue value;
    };
    struct Key {
        QString path;  // as first written
        std::vector<NamedValue> values;
    };
    using Keys = std::map<QString, Key>;  // by folded, normalised path
    // Which file the store read or wrote last: a change of any part means
    // someone else has written since.
    struct FileStamp {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = -1;
        std::int64_t modifiedNs = 0;
        std::int64_t changedNs = 0;
        bool operator==(const FileStamp&) const = default;
    };

    static QString normalize(const QString& key);
    static QString fold(const QString& text) { return text.toCaseFolded(); }
    static Key& ensureKey(Keys& keys, const QString& key);
    const Key* findKey(const QString& key) const;
    FileStamp currentStamp() const;
    void refresh() const;
    void readFile() const;
    // Under the folder's lock: reread, change (false: nothing to change), save.
    template <class Change>
    bool modify(const QString& nameForErrors, Change change);
    void save(const QString& nameForErrors);

    QString filePath_;
    // What the file held when last read or written; reads refresh it.
    mutable Keys keys_;
    mutable FileStamp stamp_;
};
