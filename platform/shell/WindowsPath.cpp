#include "platform/shell/WindowsPath.h"

#include "platform/rtl/AnsiCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <climits>
#include <cstring>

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

QString join(const QString& folder, const QString& name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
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

[[noreturn]] void raiseCannotOpen(const QString& path, const QString& reason)
{
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason));
}

}  // namespace

FolderListings::Entry FolderListings::Folder(const QString& path)
{
    const QFileInfo info(path);
    const QString realPath = info.canonicalFilePath();
    if (realPath.isEmpty() || !info.isDir())
        return kNone;
    return Add(realPath, true, false, kNone, {});
}

FolderListings::~FolderListings()
{
    for (const auto& [entry, fd] : open_)
        ::close(fd);
}

const FolderListings::Match& FolderListings::Find(Entry folder, const QString& name, bool mayList)
{
    const auto known = entries_[folder].named.constFind(name);
    if (known != entries_[folder].named.cend() && (known->listed || known->asWritten != kNone || !mayList))
        return *known;
    // Child and Reach add entries: what they return is kept before the
    // folder's names are touched again.
    Match match;
    const Listing* listing = mayList ? List(folder) : nullptr;
    if (!listing) {
        match.asWritten = Reach(folder, name);
    } else {
        match.listed = true;
        if (const auto type = listing->types.constFind(name); type != listing->types.cend()) {
            match.asWritten = Child(folder, name, *type);
        } else {
            match.name = listing->folded.value(name.toCaseFolded());
            if (!match.name.isEmpty())
                match.ignoringCase = Child(folder, match.name, listing->types.value(match.name));
        }
    }
    return *entries_[folder].named.insert(name, match);
}

FolderListings::Entry FolderListings::Reach(Entry folder, const QString& name)
{
    if (!entries_[folder].isFolder)
        return kNone;
    const QString path = join(entries_[folder].realPath, name);
    const QByteArray local = QFile::encodeName(path);
    struct stat status;
    if (::lstat(local.constData(), &status) != 0)
        return kNone;
    if (!S_ISLNK(status.st_mode))
        return Add(path, S_ISDIR(status.st_mode), S_ISREG(status.st_mode), folder, name);
    const QString realPath = QFileInfo(path).canonicalFilePath();
    if (realPath.isEmpty() || ::stat(local.constData(), &status) != 0)
        return kNone;
    return Add(realPath, S_ISDIR(status.st_mode), S_ISREG(status.st_mode), folder, name);
}

FolderListings::Entry FolderListings::Child(Entry folder, const QString& name, unsigned char type)
{
    // The folder's real path and a name that is no link make the entry's
    // real path as it stands: only a link (or an entry of a kind the listing
    // does not tell) is asked of the system.
    switch (type) {
    case DT_LNK:
    case DT_UNKNOWN:
        return Reach(folder, name);
    default:
        return Add(join(entries_[folder].realPath, name), type == DT_DIR, type == DT_REG, folder, name);
    }
}

const FolderListings::Listing* FolderListings::List(Entry folder)
{
    if (!entries_[folder].isFolder)
        return nullptr;
    if (!entries_[folder].listed) {
        entries_[folder].listed = true;
        const int fd = OpenFolder(folder);
        const int listed = fd < 0 ? -1 : ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed);
        if (!dir) {
            if (listed >= 0)
                ::close(listed);
            return nullptr;
        }
        Listing listing;
        while (const dirent* entry = ::readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            const QString name = QFile::decodeName(entry->d_name);
            listing.types.insert(name, entry->d_type);
            QString& first = listing.folded[name.toCaseFolded()];
            if (first.isEmpty() || name < first)
                first = name;
        }
        ::closedir(dir);
        entries_[folder].readable = true;
        entries_[folder].listing = std::move(listing);
    }
    return entries_[folder].readable ? &entries_[folder].listing : nullptr;
}

int FolderListings::OpenFolder(Entry folder)
{
    // A walk lists a folder right after its parent, so the last few kept
    // open let each be opened from its parent, whatever its depth.
    constexpr size_t kKeptOpen = 8;
    int parentFd = -1;
    for (const auto& [entry, fd] : open_) {
        if (entry == folder)
            return fd;
        if (entry == entries_[folder].parent)
            parentFd = fd;
    }
    int fd = parentFd < 0 ? -1
                          : ::openat(parentFd, entries_[folder].localName.constData(),
                                     O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        fd = ::open(QFile::encodeName(entries_[folder].realPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (open_.size() == kKeptOpen) {
        ::close(open_.front().second);
        open_.erase(open_.begin());
    }
    open_.emplace_back(folder, fd);
    return fd;
}

bool FolderListings::IsWithin(Entry entry, Entry folder) const
{
    const QString& realPath = entries_[entry].realPath;
    const QString& realFolder = entries_[folder].realPath;
    if (!realPath.startsWith(realFolder))
        return false;
    return realPath.size() == realFolder.size() || realFolder.endsWith(u'/') || realPath[realFolder.size()] == u'/';
}

FolderListings::Entry FolderListings::Add(const QString& realPath, bool isFolder, bool isFile, Entry parent,
                                          const QString& name)
{
    if (const auto known = byRealPath_.constFind(realPath); known != byRealPath_.cend())
        return *known;
    const Entry entry = Entry(entries_.size());
    Reached reached;
    reached.realPath = realPath;
    reached.isFolder = isFolder;
    reached.isFile = isFile;
    reached.parent = parent;
    reached.localName = QFile::encodeName(name);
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
    if (path.isEmpty() || path.size() > kMaxWindowsPath || isUrl(path))
        return {};
    if (path.startsWith(u'/') && isRegularFile(path))
        return path;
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
        // The names as the folders hold them, taken on a second walk: only
        // the tail found needs them.
        QStringList names;
        walkTail(listings, root, parts.cbegin() + first, parts.cend(), &names);
        // The walk resolved one link at a time; the system takes the path
        // whole, and refuses one too long or crossing too many links.
        QString candidate = folder.filePath(names.join(u'/'));
        if (isRegularFile(candidate))
            return candidate;
    }
    return {};
}

QByteArray ReadSourceFile(const QString& path, const QString& sourceFolder)
{
    FolderListings listings;
    return ReadSourceFile(path, sourceFolder, listings);
}

QByteArray ReadSourceFile(const QString& path, const QString& sourceFolder, FolderListings& listings)
{
    const QString found = LocateWindowsPath(path, sourceFolder, listings);
    if (found.isEmpty())
        raiseCannotOpen(path, QStringLiteral("No such file or directory"));
    QFile file(found);
    if (!file.open(QIODevice::ReadOnly))
        raiseCannotOpen(path, file.errorString());
    if (file.size() > kMaxSourceFileSize)
        raiseCannotOpen(path, QStringLiteral("The file is larger than 64 MiB"));
    // At most the size checked above and a byte more, so never past the limit;
    // a buffer as large as the limit would be mapped afresh for every cover.
    QByteArray bytes = file.read(file.size() + 1);
    if (file.error() != QFileDevice::NoError)
        raiseCannotOpen(path, file.errorString());
    if (bytes.size() > kMaxSourceFileSize)
        raiseCannotOpen(path, QStringLiteral("The file is larger than 64 MiB"));
    return bytes;
}
