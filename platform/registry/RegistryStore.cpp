/*
 * Keeps a tree of named keys in a text file, with keys_ as an in-memory copy of that file indexed
 * by case-folded, normalised path. Every read calls refresh, which compares a stat-based stamp
 * with the one taken at the last read or write and rereads the file when they differ. Every change
 * goes through modify: create the folder, lock it with flock, reread the file, apply a lambda to
 * keys_, then save through QSaveFile; if the save raises, keys_ is rolled back. currentUser hands
 * out one process-wide store that is created on first use.
 */
#include "platform/registry/RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "%" and control characters always, "=" too in names, as %XX.
QString escape(const QString& text, bool isName)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Example: the name "a=b" becomes "a%3Db", while the string value "a=b" stays as it is. A
        // newline becomes "%0A", so every value stays on one line. Escaping "[" in names stops a
        // value line from being taken as a "[key]" header. Every escaped code is below 0x80, so
        // two hex digits always suffice.
        if (u == u'%' || u < 0x20 || u == 0x7F || (isName && (u == u'=' || u == u'[')))
            out += QStringLiteral("%%1").arg(unsigned(u), 2, 16, QChar('0')).toUpper();
        else
            out += c;
    }
    return out;
}

QString unescape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Example: "a%3Db" gives "a=b". A "%" that is not followed by two valid hex digits is
        // copied literally.
        if (text[i] == u'%' && i + 2 < text.size()) {
            bool ok = false;
            const uint v = text.mid(i + 1, 2).toUInt(&ok, 16);
            if (ok) {
                out += QChar(char16_t(v));
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool parseValue(const QString& text, RegistryValue& value)
{
    // A text needs a kind letter and ":". Examples: "i:42" gives the integer 42, and "b:0aff"
    // gives two bytes. A false result makes readFile skip the line.
    if (text.size() < 2 || text[1] != u':')
        return false;
    const QString data = text.mid(2);
    switch (text[0].unicode()) {
    case u's':
        value.data = unescape(data);
        return true;
    case u'i': {
        bool ok = false;
        const int v = data.toInt(&ok);
        if (!ok)
            return false;
        value.data = std::int32_t(v);
        return true;
    }
    case u'b': {
        if (data.size() % 2 != 0)
            return false;
        const QByteArray bytes = QByteArray::fromHex(data.toLatin1());
        // Rejects any text that does not decode to exactly one byte for every two characters.
        if (bytes.size() * 2 != data.size())
            return false;
        value.data = bytes;
        return true;
    }
    default:
        return false;
    }
}

// Produces the inverse of parseValue. Integers need no escaping, and bytes are written as
// lowercase hex.
QString formatValue(const RegistryValue& value)
{
    switch (value.kind()) {
    case RegistryValueKind::String: return "s:" + escape(std::get<QString>(value.data), false);
    case RegistryValueKind::Integer: return "i:" + QString::number(std::get<std::int32_t>(value.data));
    case RegistryValueKind::Binary: return "b:" + QString::fromLatin1(std::get<QByteArray>(value.data).toHex());
    }
    return {};
}

// Holds the advisory lock on a folder while it lives; closing the folder
// releases it. Other stores of this process and of others wait for it.
class FolderLock {
public:
    // Opens the folder itself and blocks until an exclusive flock is granted. An interrupted wait
    // is retried; any other error closes the descriptor, so held() reports false.
    explicit FolderLock(const QString& folder)
        : fd_(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (fd_ < 0)
            return;
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(fd_);
                fd_ = -1;
                return;
            }
        }
    }
    ~FolderLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same descriptor twice and release the lock early.
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool held() const { return fd_ >= 0; }

private:
    int fd_;
};

ERegistryException setDataFailure(const QString& name)
{
    return ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(name));
}

std::unique_ptr<RegistryStore>& currentUserStore()
{
    // A function-local static, so the store is created only when currentUser first asks for it.
    static std::unique_ptr<RegistryStore> store;
    return store;
}

}  // namespace

ERegistryException::ERegistryException(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

QString ERegistryException::message() const { return QString::fromStdString(what()); }

RegistryStore::RegistryStore(const QString& filePath)
    : filePath_(filePath)
{
    // keys_ and stamp_ start out from the file's contents, or empty with the stamp of a missing
    // file.
    readFile();
}

RegistryStore& RegistryStore::currentUser()
{
    auto& store = currentUserStore();
    if (!store)
        store = std::make_unique<RegistryStore>(defaultFilePath());
    return *store;
}

void RegistryStore::setCurrentUserFile(const QString& filePath)
{
    // Building the new store reads its file at once in the constructor.
    currentUserStore() = std::make_unique<RegistryStore>(filePath.isEmpty() ? defaultFilePath() : filePath);
}

QString RegistryStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/volarix/registry.ini");
}

QString RegistryStore::normalize(const QString& key)
{
    // Example: "\Software\\A\" becomes "Software\A". Case is left untouched; fold handles case.
    return key.split(u'\\', Qt::SkipEmptyParts).join(u'\\');
}

const RegistryStore::Key* RegistryStore::findKey(const QString& key) const
{
    // Does not refresh. Public callers call refresh before this.
    const auto it = keys_.find(fold(normalize(key)));
    return it == keys_.end() ? nullptr : &it->second;
}

RegistryStore::Key& RegistryStore::ensureKey(Keys& keys, const QString& key)
{
    // Creates every ancestor as well: "A\B\C" adds "A", "A\B" and "A\B\C". Each new entry records
    // its spelling, and an existing entry keeps its older spelling.
    const QStringList parts = normalize(key).split(u'\\', Qt::SkipEmptyParts);
    QString path;
    Key* last = nullptr;
    for (const QString& part : parts) {
        path = path.isEmpty() ? part : path + u'\\' + part;
        auto [it, added] = keys.try_emplace(fold(path));
        if (added)
            it->second.path = path;
        last = &it->second;
    }
    // An empty path means the root entry, stored under the empty folded path, where values of the
    // root key live.
    if (!last) {
        auto [it, added] = keys.try_emplace(QString());
        last = &it->second;
    }
    return *last;
}

bool RegistryStore::keyExists(const QString& key) const
{
    refresh();
    return findKey(key) != nullptr;
}

bool RegistryStore::valueExists(const QString& key, const QString& name) const
{
    return value(key, name).has_value();
}

std::optional<RegistryValue> RegistryStore::value(const QString& key, const QString& name) const
{
    refresh();
    const Key* k = findKey(key);
    if (!k)
        return std::nullopt;
    // Names are matched case-insensitively. readFile and setValue keep at most one value per
    // folded name, so the first match is the only one.
    const QString folded = fold(name);
    for (const NamedValue& v : k->values)
        if (fold(v.name) == folded)
            return v.value;
    return std::nullopt;
}

QStringList RegistryStore::valueNames(const QString& key) const
{
    refresh();
    QStringList names;
    if (const Key* k = findKey(key))
        for (const NamedValue& v : k->values)
            names << v.name;
    return names;
}

QStringList RegistryStore::subKeyNames(const QString& key) const
{
    refresh();
    // Takes entries whose folded path is the prefix plus a backslash plus exactly one more part,
    // and returns that part as it was first spelled. Example: with prefix "a" and entries "a",
    // "a\b", "a\b\c" and "ab", only "a\b" qualifies. Results come in map order, sorted by folded
    // path.
    const QString prefix = fold(normalize(key));
    QStringList names;
    for (const auto& [folded, k] : keys_) {
        QString rest;
        if (prefix.isEmpty())
            rest = folded;
        else if (folded.size() > prefix.size() && folded.startsWith(prefix) && folded[prefix.size()] == u'\\')
            rest = folded.mid(prefix.size() + 1);
        else
            continue;
        // An empty prefix lists single-part keys; the root entry has an empty rest and is skipped.
        if (!rest.isEmpty() && !rest.contains(u'\\'))
            names << k.path.section(u'\\', -1);
    }
    return names;
}

QString RegistryStore::readString(const QString& key, const QString& name, const QString& defaultValue) const
{
    const auto v = value(key, name);
    if (!v)
        return defaultValue;
    // Unlike value(), the typed reads raise on a value of another kind instead of returning the
    // default.
    if (v->kind() != RegistryValueKind::String)
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
    return std::get<QString>(v->data);
}

std::int32_t RegistryStore::readInteger(const QString& key, const QString& name, std::int32_t defaultValue) const
{
    const auto v = value(key, name);
    if (!v)
        return defaultValue;
    if (v->kind() != RegistryValueKind::Integer)
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
    return std::get<std::int32_t>(v->data);
}

QByteArray RegistryStore::readBinary(const QString& key, const QString& name, const QByteArray& defaultValue) const
{
    const auto v = value(key, name);
    if (!v)
        return defaultValue;
    if (v->kind() != RegistryValueKind::Binary)
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
    return std::get<QByteArray>(v->data);
}

void RegistryStore::writeString(const QString& key, const QString& name, const QString& value)
{
    setValue(key, name, RegistryValue{value});
}

void RegistryStore::writeInteger(const QString& key, const QString& name, std::int32_t value)
{
    setValue(key, name, RegistryValue{value});
}

void RegistryStore::writeBinary(const QString& key, const QString& name, const QByteArray& value)
{
    setValue(key, name, RegistryValue{value});
}

template <class Change>
bool RegistryStore::modify(const QString& nameForErrors, Change change)
{
    // A newly made folder gets mode 0700. An existing folder keeps its mode.
    const QString folder = QFileInfo(filePath_).absolutePath();
    if (!QDir().exists(folder)) {
        if (!QDir().mkpath(folder))
            throw setDataFailure(nameForErrors);
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    }
    const FolderLock lock(folder);
    if (!lock.held())
        throw setDataFailure(nameForErrors);
    // Rereading under the lock makes the change apply to whatever other stores wrote last, so
    // their writes survive.
    readFile();
    // The snapshot lets a failed save restore keys_ to the file's contents, which still match the
    // file in place.
    const Keys before = keys_;
    // A change that reports nothing to do skips the save; keys_ then holds the freshly reread
    // file.
    if (!change())
        return false;
    try {
        save(nameForErrors);
    } catch (...) {
        keys_ = before;
        throw;
    }
    return true;
}

void RegistryStore::setValue(const QString& key, const QString& name, const RegistryValue& value)
{
    // The lambda always returns true, so every setValue rewrites the file, even when the value is
    // the same. An existing name keeps its spelling and position; a new name is appended.
    modify(name, [&] {
        Key& k = ensureKey(keys_, key);
        const QString folded = fold(name);
        for (NamedValue& v : k.values) {
            if (fold(v.name) == folded) {
                v.value = value;
                return true;
            }
        }
        k.values.push_back({name, value});
        return true;
    });
}

void RegistryStore::createKey(const QString& key)
{
    modify(normalize(key), [&] {
        // An existing key gives false, so nothing is saved.
        if (findKey(key))
            return false;
        ensureKey(keys_, key);
        return true;
    });
}

bool RegistryStore::deleteValue(const QString& key, const QString& name)
{
    return modify(name, [&] {
        const auto it = keys_.find(fold(normalize(key)));
        if (it == keys_.end())
            return false;
        const QString folded = fold(name);
        // Returns true only when the key exists and a value matched. The key stays even when it is
        // left empty.
        return std::erase_if(it->second.values, [&](const NamedValue& v) { return fold(v.name) == folded; }) > 0;
    });
}

bool RegistryStore::deleteKey(const QString& key)
{
    const QString prefix = fold(normalize(key));
    // An empty or backslash-only path, which is the root, is refused before any lock is taken.
    if (prefix.isEmpty())
        return false;
    const auto inside = [&](const auto& entry) {
        const QString& folded = entry.first;
        // Matches the key itself or anything below a backslash. Example: deleting "A" removes "a"
        // and "a\b" but leaves "ab".
        return folded == prefix
               || (folded.startsWith(prefix) && folded.size() > prefix.size() && folded[prefix.size()] == u'\\');
    };
    return modify(normalize(key), [&] { return std::erase_if(keys_, inside) > 0; });
}

RegistryStore::FileStamp RegistryStore::currentStamp() const
{
    struct stat st {};
    // A failed stat gives the default stamp with size -1. A missing file therefore compares equal
    // to a missing file, and no reread happens.
    if (::stat(QFile::encodeName(filePath_).constData(), &st) != 0)
        return {};
    return {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), std::int64_t(st.st_size),
            std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

void RegistryStore::refresh() const
{
    if (currentStamp() != stamp_)
        readFile();
}

void RegistryStore::readFile() const
{
    // The stamp is taken before reading: a file replaced while it is read
    // shows as changed at the next refresh.
    const FileStamp stamp = currentStamp();
    QFile file(filePath_);
    // A missing file empties the store, for example after someone else deleted it.
    if (!file.exists()) {
        keys_.clear();
        stamp_ = stamp;
        return;
    }
    // A folder at the path, or an open failure, leaves keys_ and stamp_ as they were, so the next
    // refresh tries again when the stamp still differs.
    if (!QFileInfo(filePath_).isFile() || !file.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromUtf8(file.readAll());
    Keys keys;
    Key* current = nullptr;
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // A repeated header reaches the same entry through ensureKey, so its values merge. The
            // pointer stays valid because std::map insertions move no elements.
            current = &ensureKey(keys, unescape(line.mid(1, line.size() - 2)));
            continue;
        }
        // The first "=" splits name from value, which is why "=" is escaped in names but not in
        // values. Lines before any header, or without "=", are skipped.
        const qsizetype eq = line.indexOf(u'=');
        if (!current || eq < 0)
            continue;
        RegistryValue value;
        if (!parseValue(line.mid(eq + 1), value))
            continue;
        const QString name = unescape(line.left(eq));
        const QString folded = fold(name);
        // A duplicate name keeps the later line, moved to the end of the key's list.
        std::erase_if(current->values, [&](const NamedValue& v) { return fold(v.name) == folded; });
        current->values.push_back({name, value});
    }
    keys_ = std::move(keys);
    stamp_ = stamp;
}

void RegistryStore::save(const QString& nameForErrors)
{
    QString text;
    for (const auto& [folded, key] : keys_) {
        // Every other key is written, even without values, so empty keys survive a reread. The
        // root entry is written as "[]" only when it holds values.
        if (folded.isEmpty() && key.values.empty())
            continue;
        text += u'[' + escape(key.path, false) + QStringLiteral("]\n");
        for (const NamedValue& v : key.values)
            text += escape(v.name, true) + u'=' + formatValue(v.value) + u'\n';
        text += u'\n';
    }

    QSaveFile file(filePath_);
    // QSaveFile writes a temporary file and renames it on commit. A failure before commit leaves
    // the old file in place.
    if (!file.open(QIODevice::WriteOnly)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(text.toUtf8()) < 0 || !file.commit())
        throw setDataFailure(nameForErrors);
    // Still under the lock, so the file in place is the one just written.
    stamp_ = currentStamp();
}
