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

// Whether the path is the folder or lies below it.
bool isWithin(const QByteArray& path, const QByteArray& folder)
{
    if (!path.startsWith(folder))
        return false;
    return path.size() == folder.size() || folder.endsWith('/') || path[folder.size()] == '/';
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

bool isSameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The tail's components walked from the source folder, each as written when
// it exists, else matched case-blind (the names taken into `names` when
// given): the entry reached, or kNone. A path that exists as written counts by
// where its last component leads (the caller checks that); a walk that had to
// match a name case-blind must stay inside the source folder at every step,
// and never lists a folder outside it.
FolderListings::Entry walkTail(FolderListings& listings, FolderListings::Entry folder,
                               QStringList::const_iterator first, QStringList::const_iterator last,
                               QStringList* names = nullptr)
{
    bool asWritten = true;  // every component so far exists as written
    bool within = true;     // every component so far is the folder or lies inside it
    FolderListings::Entry at = folder;
    for (auto part = first; part != last; ++part) {
        const FolderListings::Match& match = listings.Find(at, *part, within);
        FolderListings::Entry next = match.asWritten;
        if (next == FolderListings::kNone) {
            if (!within)
                return FolderListings::kNone;
            next = match.ignoringCase;
            if (next == FolderListings::kNone)
                return FolderListings::kNone;
            asWritten = false;
        }
        if (names)
            names->append(next == match.asWritten ? *part : match.name);
        within = within && listings.IsWithin(next, folder);
        if (!within && !asWritten)
            return FolderListings::kNone;
        at = next;
    }
    return at;
}

// A candidate found: its path, and for a tail the file the walk reached in
// the source folder and what it is (the absolute path taken as given has no
// such file).
struct Found {
    QString path;
    FolderListings::Entry file = FolderListings::kNone;
    struct stat status = {};
};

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

    QString slashed = path;
    slashed.replace(u'\\', u'/');
    QStringList parts = slashed.split(u'/', Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.first().size() == 2 && parts.first()[1] == u':')
        parts.removeFirst();  // drive letter
    else if (slashed.startsWith(QStringLiteral("//")) && parts.size() > 1)
        parts.remove(0, 2);  // \\server\share
    parts.removeAll(QStringLiteral("."));  // names the folder it stands in
    // Only the tails after the last ".." stay inside the source folder.
    const qsizetype firstTail = parts.lastIndexOf(QStringLiteral("..")) + 1;
    const QDir folder(sourceFolder);
    // A tail longer than the system opens is no candidate, whatever its
    // names match: it is not walked. Its UTF-16 length is never more than
    // its encoded length.
    qsizetype tailLength = -1;
    qsizetype shortEnough = parts.size();
    while (shortEnough > firstTail && tailLength + 1 + parts[shortEnough - 1].size() < PATH_MAX)
        tailLength += 1 + parts[--shortEnough].size();
    for (qsizetype first = shortEnough; first < parts.size(); ++first) {
        const FolderListings::Entry reached = walkTail(listings, root, parts.cbegin() + first, parts.cend());
        if (reached == FolderListings::kNone || !listings.IsFile(reached) || !listings.IsWithin(reached, root))
            continue;
        // The file as it stands now in its folder, opened through the
        // descriptors of the folders above it.
        QByteArray name;
        const int fileFolder = listings.OpenFolderOf(reached, name);
        Found found{{}, reached};
        if (fileFolder < 0 || ::fstatat(fileFolder, name.constData(), &found.status, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISREG(found.status.st_mode))
            continue;
        // The names as the folders hold them, taken on a second walk: only
        // the tail found needs them.
        QStringList names;
        walkTail(listings, root, parts.cbegin() + first, parts.cend(), &names);
        // The walk resolved one link at a time; the system takes the path
        // whole, and refuses one too long or crossing too many links. Taken
        // whole, it must name the file found (not one a folder listed before
        // was swapped for).
        found.path = folder.filePath(names.join(u'/'));
        struct stat whole;
        if (::stat(QFile::encodeName(found.path).constData(), &whole) == 0 && isSameFile(whole, found.status))
            return found;
    }
    return {};
}

// A descriptor of the file found for reading, or -1 with errno set.
FileDescriptor openFound(const Found& found, FolderListings& listings)
{
    if (found.file == FolderListings::kNone)  // an absolute path, as given
        return FileDescriptor(::open(QFile::encodeName(found.path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    QByteArray name;
    const int folder = listings.OpenFolderOf(found.file, name);
    if (folder < 0) {
        errno = ENOENT;
        return {};
    }
    // O_NONBLOCK: whatever took the file's place, opening it never waits.
    return FileDescriptor(::openat(folder, name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
}

[[noreturn]] void raiseCannotOpen(const QString& path, const QString& reason)
{
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason));
}

}  // namespace

FileDescriptor::~FileDescriptor()
{
    if (fd_ >= 0)
        ::close(fd_);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

FolderListings::Entry FolderListings::Folder(const QString& path)
{
    const QByteArray real = realPath(QFile::encodeName(path));
    if (real.isEmpty())
        return kNone;
    const bool held = std::any_of(roots_.cbegin(), roots_.cend(), [&](const auto& root) { return root.first == real; });
    if (!held) {
        FileDescriptor fd(::open(real.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!fd)
            return kNone;
        roots_.emplace_back(real, std::move(fd));
    }
    return Add(real, true, false);
}

const FolderListings::Match& FolderListings::Find(Entry folder, const QString& name, bool mayList)
{
    const auto known = entries_[folder].named.constFind(name);
    if (known != entries_[folder].named.cend() && (known->listed || known->asWritten != kNone || !mayList))
        return *known;
    // Child and Reach add entries: what they return is kept before the
    // folder's names are touched again.
    const Listing* listing = mayList ? List(folder) : nullptr;
    Match match;
    match.listed = listing != nullptr;
    const std::optional<QByteArray> local = localName(name);  // none: the name names nothing
    if (local && !listing) {
        match.asWritten = Reach(folder, *local);
    } else if (local) {
        if (const auto type = listing->types.constFind(name); type != listing->types.cend()) {
            match.asWritten = Child(folder, *local, *type);
        } else {
            match.name = listing->folded.value(name.toCaseFolded());
            if (!match.name.isEmpty())
                match.ignoringCase = Child(folder, match.name.toUtf8(), listing->types.value(match.name));
        }
    }
    return *entries_[folder].named.insert(name, match);
}

FolderListings::Entry FolderListings::Reach(Entry folder, const QByteArray& name)
{
    if (!entries_[folder].isFolder)
        return kNone;
    const QByteArray path = join(entries_[folder].realPath, name);
    struct stat status;
    if (::lstat(path.constData(), &status) != 0)
        return kNone;
    if (!S_ISLNK(status.st_mode))
        return Add(path, S_ISDIR(status.st_mode), S_ISREG(status.st_mode));
    const QByteArray real = realPath(path);
    if (real.isEmpty() || ::stat(path.constData(), &status) != 0)
        return kNone;
    return Add(real, S_ISDIR(status.st_mode), S_ISREG(status.st_mode));
}

FolderListings::Entry FolderListings::Child(Entry folder, const QByteArray& name, unsigned char type)
{
    // The folder's real path and a name that is no link make the entry's
    // real path as it stands: only a link (or an entry of a kind the listing
    // does not tell) is asked of the system.
    switch (type) {
    case DT_LNK:
    case DT_UNKNOWN:
        return Reach(folder, name);
    default:
        return Add(join(entries_[folder].realPath, name), type == DT_DIR, type == DT_REG);
    }
}

const FolderListings::Listing* FolderListings::List(Entry folder)
{
    if (!entries_[folder].isFolder)
        return nullptr;
    if (!entries_[folder].listed) {
        entries_[folder].listed = true;
        const int fd = OpenFolder(entries_[folder].realPath);
        const int listed = fd < 0 ? -1 : ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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

int FolderListings::OpenFolderOf(Entry entry, QByteArray& name)
{
    const QByteArray& realPath = entries_[entry].realPath;
    const qsizetype slash = realPath.lastIndexOf('/');
    if (slash < 0 || slash + 1 == realPath.size())
        return -1;
    name = realPath.sliced(slash + 1);
    return OpenFolder(slash == 0 ? QByteArrayLiteral("/") : realPath.first(slash));
}

int FolderListings::OpenFolder(const QByteArray& realPath)
{
    // A walk lists a folder right after its parent, so the last few kept
    // open let each be opened from its parent, whatever its depth.
    constexpr size_t kKeptOpen = 8;
    const std::pair<QByteArray, FileDescriptor>* from = nullptr;
    for (const auto* held : {&roots_, &open_}) {
        for (const auto& folder : *held) {
            if (isWithin(realPath, folder.first) && (!from || folder.first.size() > from->first.size()))
                from = &folder;
        }
    }
    if (!from)
        return -1;
    if (from->first.size() == realPath.size())
        return from->second.get();
    // One component at a time, none of them a link: each is the folder the
    // real path named when it was found, or nothing.
    FileDescriptor opened;
    int at = from->second.get();
    for (qsizetype start = from->first.size() + (from->first.endsWith('/') ? 0 : 1); start < realPath.size();) {
        qsizetype end = realPath.indexOf('/', start);
        if (end < 0)
            end = realPath.size();
        opened = FileDescriptor(::openat(at, realPath.sliced(start, end - start).constData(),
                                         O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!opened)
            return -1;
        at = opened.get();
        start = end + 1;
    }
    // A folder whose listing answered is still that folder, not one put in
    // its place since.
    if (const auto known = byRealPath_.constFind(realPath); known != byRealPath_.cend() && entries_[*known].readable) {
        struct stat status;
        if (::fstat(at, &status) != 0 || status.st_dev != entries_[*known].device
            || status.st_ino != entries_[*known].inode)
            return -1;
    }
    if (open_.size() == kKeptOpen)
        open_.erase(open_.begin());
    open_.emplace_back(realPath, std::move(opened));
    return open_.back().second.get();
}

bool FolderListings::IsWithin(Entry entry, Entry folder) const
{
    return isWithin(entries_[entry].realPath, entries_[folder].realPath);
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
    if (!S_ISREG(status.st_mode) || (found.file != FolderListings::kNone && !isSameFile(status, found.status)))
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
