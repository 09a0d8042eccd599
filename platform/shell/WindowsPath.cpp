#include "platform/shell/WindowsPath.h"

#include "platform/rtl/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isRegularFile(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// A scheme of two or more letters (one letter is a drive) and "://".
bool isUrl(const QString& path)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+://"));
    return scheme.match(path).hasMatch();
}

QByteArray join(const QByteArray& folder, const QByteArray& name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// The path with every link followed, or '' when it names nothing.
QByteArray realPath(const QByteArray& path)
{
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.constData(), nullptr), &std::free);
    return real ? QByteArray(real.get()) : QByteArray();
}

// The bytes a name of a path stands for, its UTF-8 form; none for a text
// that has no such form (a lone surrogate, a NUL), which names no file.
std::optional<QByteArray> localName(const QString& name)
{
    QByteArray bytes = name.toUtf8();
    if (bytes.contains('\0') || QString::fromUtf8(bytes) != name)
        return std::nullopt;
    return bytes;
}

// A listed name as text when it is UTF-8, read back to the same bytes (a
// decoding replaces what is not UTF-8 and drops a leading byte order mark,
// and so would make two names one).
std::optional<QString> textName(const char* bytes)
{
    const QByteArrayView local(bytes);
    QString name = QString::fromUtf8(local);
    if (name.toUtf8() != local)
        return std::nullopt;
    return name;
}

// A component's name as Windows reads it: without trailing dots and blanks.
QString windowsName(const QString& name)
{
    qsizetype end = name.size();
    while (end > 0 && (name[end - 1] == u'.' || name[end - 1] == u' '))
        --end;
    return name.first(end);
}

// The kernel follows at most this many links while it resolves one path.
constexpr int kLinksFollowed = 40;

// Every tail of a path walked from the source folder, component by
// component: each as written when it exists, else as Windows reads it (see
// FolderListings::Find). A path that exists as written counts by where its
// last component leads (the caller checks that); a walk that had to read a
// name as Windows does must stay inside the source folder at every step, and
// never lists a folder outside it.
//
// A walk's state is the entry it stands at, how far along the path, and
// whether it is still as written and still inside: from one state a walk
// goes on alike whichever tail it began, so each state is walked once and
// what it leads to is kept. Tails meet only where one of them went through a
// link (without links, how deep a folder lies tells how far a tail has come),
// so only what follows a link is kept.
class TailWalks {
public:
    // Where a state leads: the entry at the path's end (kNone for none), the
    // bytes of the names walked from there ("/" and a name for each), and
    // the links among them.
    struct Outcome {
        FolderListings::Entry reached = FolderListings::kNone;
        qsizetype length = 0;
        int links = 0;
    };

    TailWalks(FolderListings& listings, FolderListings::Entry root, const QStringList& parts)
        : listings_(listings), root_(root), parts_(parts)
    {
    }

    // Where the tail that begins with the component `first` leads.
    Outcome Walk(qsizetype first)
    {
        struct Walked {
            quint64 key;
            qsizetype length;
            bool throughLink;
            bool kept;
        };
        std::vector<Walked> walked;
        State state{root_, first, true, true, false};
        Outcome outcome;
        for (;;) {
            const quint64 key = Key(state);
            if (const auto known = kept_.constFind(key); known != kept_.cend()) {
                outcome = *known;
                break;
            }
            if (state.index == parts_.size()) {
                outcome.reached = state.at;
                break;
            }
            const FolderListings::Match* match = Next(state);
            if (!match)
                break;
            walked.push_back({key, 1 + match->nameLength, match->throughLink, state.afterLink});
        }
        for (auto at = walked.crbegin(); at != walked.crend(); ++at) {
            if (outcome.reached != FolderListings::kNone) {
                outcome.length += at->length;
                outcome.links += at->throughLink ? 1 : 0;
            }
            if (at->kept)
                kept_.insert(at->key, outcome);
        }
        return outcome;
    }

    // The names the tail walked, as the folders hold them.
    QStringList Names(qsizetype first)
    {
        QStringList names;
        State state{root_, first, true, true, false};
        while (state.index < parts_.size()) {
            const FolderListings::Match* match = Next(state);
            if (!match)
                break;
            names.append(match->name);
        }
        return names;
    }

private:
    struct State {
        FolderListings::Entry at;
        qsizetype index;  // of the component looked for next
        bool asWritten;   // every component so far exists as written
        bool within;      // every component so far is the folder or lies inside it
        bool afterLink;   // the walk went through a link
    };
    // A state's key: what it leads to does not depend on whether the walk
    // went through a link.
    static quint64 Key(const State& state)
    {
        return quint64(state.at) << 32 | quint64(state.index) << 2 | (state.asWritten ? 2 : 0) | (state.within ? 1 : 0);
    }

    // One step on from the state, taken into it: what its component
    // matched, or null when the walk ends there with nothing.
    const FolderListings::Match* Next(State& state)
    {
        const FolderListings::Match& match = listings_.Find(state.at, parts_[state.index], state.within);
        if (match.entry == FolderListings::kNone || (!match.asWritten && !state.within))
            return nullptr;
        state = {match.entry, state.index + 1, state.asWritten && match.asWritten,
                 state.within && IsInside(match.entry), state.afterLink || match.throughLink};
        return state.within || state.asWritten ? &match : nullptr;
    }

    bool IsInside(FolderListings::Entry entry)
    {
        if (size_t(entry) >= inside_.size())
            inside_.resize(entry + 1, kUnknown);
        if (inside_[entry] == kUnknown)
            inside_[entry] = listings_.IsWithin(entry, root_) ? kYes : kNo;
        return inside_[entry] == kYes;
    }

    static constexpr signed char kUnknown = -1, kNo = 0, kYes = 1;
    FolderListings& listings_;
    const FolderListings::Entry root_;
    const QStringList& parts_;
    QHash<quint64, Outcome> kept_;
    std::vector<signed char> inside_;  // whether each entry lies inside the source folder
};

// A candidate found: its path, and for a tail the file the walk reached in
// the source folder and what it is (the absolute path taken as given has no
// such file).
struct Found {
    QString path;
    FolderListings::Entry file = FolderListings::kNone;
    struct stat status = {};
};

// The components of a Windows path that its tails are made of: no drive or
// share, no component that names the folder it stands in.
QStringList tailComponents(const QString& path)
{
    QString slashed = path;
    slashed.replace(u'\\', u'/');
    QStringList parts = slashed.split(u'/', Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.first().size() == 2 && parts.first()[1] == u':')
        parts.removeFirst();  // drive letter
    else if (slashed.startsWith(QStringLiteral("//")) && parts.size() > 1)
        parts.remove(0, 2);  // \\server\share
    // ".", and what Windows reads as nothing once trailing dots and blanks
    // are dropped.
    parts.removeIf([](const QString& part) { return part != QStringLiteral("..") && windowsName(part).isEmpty(); });
    return parts;
}

Found locate(const QString& path, const QString& sourceFolder, FolderListings& listings)
{
    if (path.isEmpty() || path.size() > kMaxWindowsPath || isUrl(path))
        return {};
    if (path.startsWith(u'/') && isRegularFile(path))
        return {path};
    if (sourceFolder.isEmpty())
        return {};
    const FolderListings::Entry root = listings.Folder(sourceFolder);
    if (root == FolderListings::kNone)
        return {};

    const QStringList parts = tailComponents(path);
    // Only the tails after the last ".." stay inside the source folder.
    const qsizetype firstTail = parts.lastIndexOf(QStringLiteral("..")) + 1;
    const QDir folder(sourceFolder);
    // The bytes of a found path before its tail's names.
    const qsizetype folderLength = QFile::encodeName(folder.filePath(QStringLiteral("x"))).size() - 2;
    // A tail longer than the system opens is no candidate, whatever its
    // names match: it is not walked. Its UTF-16 length is never more than
    // its encoded length.
    qsizetype tailLength = -1;
    qsizetype shortEnough = parts.size();
    while (shortEnough > firstTail && tailLength + 1 + parts[shortEnough - 1].size() < PATH_MAX)
        tailLength += 1 + parts[--shortEnough].size();
    TailWalks walks(listings, root, parts);
    for (qsizetype first = shortEnough; first < parts.size(); ++first) {
        const TailWalks::Outcome outcome = walks.Walk(first);
        const FolderListings::Entry reached = outcome.reached;
        if (reached == FolderListings::kNone || !listings.IsFile(reached) || !listings.IsWithin(reached, root))
            continue;
        // The walk resolved one link at a time; the system takes the path
        // whole, and refuses one too long or crossing too many links. Each
        // link the path names is one the system follows (its target may
        // hold more), so a tail with too many is refused without asking.
        if (folderLength + outcome.length >= PATH_MAX || outcome.links > kLinksFollowed)
            continue;
        // The file as it stands now in its folder, opened through the
        // descriptors of the folders above it.
        QByteArray name;
        const std::optional<struct stat> status = StatIn(listings.OpenFolderOf(reached, name), name);
        if (!status || !S_ISREG(status->st_mode))
            continue;
        // Taken whole, the path with the names as the folders hold them must
        // name the file found (not one a folder listed before was swapped
        // for).
        Found found{folder.filePath(walks.Names(first).join(u'/')), reached, *status};
        struct stat whole;
        if (::stat(QFile::encodeName(found.path).constData(), &whole) == 0 && IsSameFile(whole, found.status))
            return found;
    }
    return {};
}

// A descriptor of the file found for reading, or none with errno set.
FileDescriptor openFound(const Found& found, FolderListings& listings)
{
    if (found.file == FolderListings::kNone)  // an absolute path, as given
        return FileDescriptor(::open(QFile::encodeName(found.path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    QByteArray name;
    return OpenFileIn(listings.OpenFolderOf(found.file, name), name);
}

[[noreturn]] void raiseCannotOpen(const QString& path, const QString& reason)
{
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason));
}

}  // namespace

FolderListings::Entry FolderListings::Folder(const QString& path)
{
    const QByteArray real = realPath(QFile::encodeName(path));
    if (real.isEmpty() || !opener_.Hold(real))
        return kNone;
    return Add(real, true, false);
}

const FolderListings::Match& FolderListings::Find(Entry folder, const QString& name, bool mayList)
{
    const Match* known = entries_[folder].named.value(name);
    if (known && (known->listed || known->asWritten || !mayList))
        return *known;
    // Child and Reach add entries: what they return is kept before the
    // folder's names are touched again.
    const Listing* listing = mayList ? List(folder) : nullptr;
    Match match;
    match.listed = listing != nullptr;
    const std::optional<QByteArray> local = localName(name);  // none: the name names nothing
    Reaching reaching;
    if (local && !listing) {
        reaching = Reach(folder, *local);
        match.asWritten = true;
        match.name = name;
    } else if (local) {
        if (const auto type = listing->types.constFind(name); type != listing->types.cend()) {
            reaching = Child(folder, *local, *type);
            match.asWritten = true;
            match.name = name;
        } else if (const QString windows = windowsName(name); !windows.isEmpty()) {
            match.name = listing->types.contains(windows) ? windows : listing->folded.value(windows.toCaseFolded());
            if (!match.name.isEmpty())
                reaching = Child(folder, match.name.toUtf8(), listing->types.value(match.name));
        }
    }
    match.entry = reaching.entry;
    match.throughLink = reaching.throughLink;
    match.nameLength = match.name.toUtf8().size();
    const Match& made = matches_.emplace_back(std::move(match));
    entries_[folder].named.insert(name, &made);
    return made;
}

FolderListings::Reaching FolderListings::Reach(Entry folder, const QByteArray& name)
{
    if (!entries_[folder].isFolder)
        return {};
    const QByteArray path = join(entries_[folder].realPath, name);
    struct stat status;
    if (::lstat(path.constData(), &status) != 0)
        return {};
    if (!S_ISLNK(status.st_mode))
        return {Add(path, S_ISDIR(status.st_mode), S_ISREG(status.st_mode)), false};
    const QByteArray real = realPath(path);
    if (real.isEmpty() || ::stat(path.constData(), &status) != 0)
        return {};
    return {Add(real, S_ISDIR(status.st_mode), S_ISREG(status.st_mode)), true};
}

FolderListings::Reaching FolderListings::Child(Entry folder, const QByteArray& name, unsigned char type)
{
    // The folder's real path and a name that is no link make the entry's
    // real path as it stands: only a link (or an entry of a kind the listing
    // does not tell) is asked of the system.
    switch (type) {
    case DT_LNK:
    case DT_UNKNOWN:
        return Reach(folder, name);
    default:
        return {Add(join(entries_[folder].realPath, name), type == DT_DIR, type == DT_REG), false};
    }
}

const FolderListings::Listing* FolderListings::List(Entry folder)
{
    if (!entries_[folder].isFolder)
        return nullptr;
    if (!entries_[folder].listed) {
        entries_[folder].listed = true;
        const FileDescriptor at = opener_.Open(entries_[folder].realPath);
        const int listed = at ? ::openat(at.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed);
        if (!dir) {
            if (listed >= 0)
                ::close(listed);
            return nullptr;
        }
        const auto closeDir = [](DIR* open) { ::closedir(open); };
        const std::unique_ptr<DIR, decltype(closeDir)> closer(dir, closeDir);
        struct stat status;
        if (::fstat(listed, &status) != 0)
            return nullptr;
        Listing listing;
        while (const dirent* entry = ::readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            const std::optional<QString> name = textName(entry->d_name);
            if (!name)
                continue;
            listing.types.insert(*name, entry->d_type);
            QString& first = listing.folded[name->toCaseFolded()];
            if (first.isEmpty() || *name < first)
                first = *name;
        }
        Reached& reached = entries_[folder];
        reached.readable = true;
        reached.listing = std::move(listing);
        reached.device = status.st_dev;
        reached.inode = status.st_ino;
    }
    return entries_[folder].readable ? &entries_[folder].listing : nullptr;
}

FileDescriptor FolderListings::OpenFolderOf(Entry entry, QByteArray& name)
{
    const QByteArray& realPath = entries_[entry].realPath;
    const qsizetype slash = realPath.lastIndexOf('/');
    if (slash < 0 || slash + 1 == realPath.size())
        return {};
    name = realPath.sliced(slash + 1);
    const QByteArray folderPath = slash == 0 ? QByteArrayLiteral("/") : realPath.first(slash);
    FileDescriptor folder = opener_.Open(folderPath);
    // A folder whose listing answered is still that folder, not one put in
    // its place since.
    if (const auto known = byRealPath_.constFind(folderPath); folder && known != byRealPath_.cend()
                                                              && entries_[*known].readable) {
        struct stat status;
        if (::fstat(folder.get(), &status) != 0 || status.st_dev != entries_[*known].device
            || status.st_ino != entries_[*known].inode)
            return {};
    }
    return folder;
}

bool FolderListings::IsWithin(Entry entry, Entry folder) const
{
    return IsWithinFolder(entries_[entry].realPath, entries_[folder].realPath);
}

FolderListings::Entry FolderListings::Add(const QByteArray& realPath, bool isFolder, bool isFile)
{
    if (const auto known = byRealPath_.constFind(realPath); known != byRealPath_.cend())
        return *known;
    const Entry entry = Entry(entries_.size());
    Reached reached;
    reached.realPath = realPath;
    reached.isFolder = isFolder;
    reached.isFile = isFile;
    entries_.push_back(std::move(reached));
    byRealPath_.insert(realPath, entry);
    return entry;
}

QString LocateWindowsPath(const QString& path, const QString& sourceFolder)
{
    FolderListings listings;
    return LocateWindowsPath(path, sourceFolder, listings);
}

QString LocateWindowsPath(const QString& path, const QString& sourceFolder, FolderListings& listings)
{
    return locate(path, sourceFolder, listings).path;
}

QByteArray ReadSourceFile(const QString& path, const QString& sourceFolder)
{
    FolderListings listings;
    return ReadSourceFile(path, sourceFolder, listings);
}

QByteArray ReadSourceFile(const QString& path, const QString& sourceFolder, FolderListings& listings)
{
    const Found found = locate(path, sourceFolder, listings);
    if (found.path.isEmpty())
        raiseCannotOpen(path, QStringLiteral("No such file or directory"));
    const FileDescriptor fd = openFound(found, listings);
    if (!fd)
        raiseCannotOpen(path, qt_error_string(errno));
    // What is read is what was checked: a regular file, the one found.
    struct stat status;
    if (::fstat(fd.get(), &status) != 0)
        raiseCannotOpen(path, qt_error_string(errno));
    if (!S_ISREG(status.st_mode) || (found.file != FolderListings::kNone && !IsSameFile(status, found.status)))
        raiseCannotOpen(path, QStringLiteral("No such file or directory"));
    if (status.st_size > kMaxSourceFileSize)
        raiseCannotOpen(path, QStringLiteral("The file is larger than 64 MiB"));
    QFile file;
    if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        raiseCannotOpen(path, file.errorString());
    // At most the size checked above and a byte more, so never past the limit;
    // a buffer as large as the limit would be mapped afresh for every cover.
    QByteArray bytes = file.read(status.st_size + 1);
    if (file.error() != QFileDevice::NoError)
        raiseCannotOpen(path, file.errorString());
    if (bytes.size() > kMaxSourceFileSize)
        raiseCannotOpen(path, QStringLiteral("The file is larger than 64 MiB"));
    return bytes;
}
