/*
 * Open picks the longest held or recently opened folder that contains the path. It then walks down
 * the remaining components with openat, never following a link, and each new descriptor replaces
 * the one before it. A duplicate of the result goes into a list of recent folders capped at eight.
 * StatIn and OpenFileIn then work relative to a descriptor opened this way.
 */
#include "platform/shell/FileDescriptor.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

bool IsWithinFolder(const QByteArray& path, const QByteArray& folder)
{
    if (!path.startsWith(folder))
        return false;
    // A prefix alone is not enough: "/a/bc" starts with "/a/b" but is not within it. The next byte
    // must be '/', or the folder must already end in '/' (as "/" does), or the two must be equal.
    return path.size() == folder.size() || folder.endsWith('/') || path[folder.size()] == '/';
}

FileDescriptor::~FileDescriptor()
{
    if (fd_ >= 0)
        ::close(fd_);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    // Without this check, self-assignment would close the descriptor and then leave this object
    // holding -1.
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

FileDescriptor FileDescriptor::Duplicate() const
{
    // fcntl returns -1 on failure, so a failed duplicate holds none.
    return FileDescriptor(fd_ < 0 ? -1 : ::fcntl(fd_, F_DUPFD_CLOEXEC, 0));
}

bool FolderOpener::Hold(const QByteArray& realPath)
{
    // A folder that is already held is not opened a second time.
    for (const Opened& folder : held_) {
        if (folder.realPath == realPath)
            return true;
    }
    FileDescriptor fd(::open(realPath.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!fd)
        return false;
    held_.push_back({realPath, std::move(fd)});
    return true;
}

FileDescriptor FolderOpener::Open(const QByteArray& realPath)
{
    constexpr size_t kKeptOpen = 8;
    const Opened* from = nullptr;
    for (const auto* opened : {&held_, &recent_}) {
        for (const Opened& folder : *opened) {
            // The longest containing path wins, and with strict > a later entry of equal length
            // does not replace an earlier one. With "/home" held and "/home/u/docs" recent,
            // "/home/u/docs/x" is opened from the recent one.
            if (IsWithinFolder(realPath, folder.realPath) && (!from || folder.realPath.size() > from->realPath.size()))
                from = &folder;
        }
    }
    if (!from)
        return {};
    // The folder is duplicated so the caller owns a descriptor of its own and the list keeps its
    // own.
    if (from->realPath.size() == realPath.size())
        return from->fd.Duplicate();
    FileDescriptor opened;
    int at = from->fd.get();
    // This skips the separator: from "/home" (size 5), walking starts at index 6, and from "/" it
    // starts at 1.
    const qsizetype fromEnd = from->realPath.size() + (from->realPath.endsWith('/') ? 0 : 1);
    for (qsizetype start = fromEnd; start < realPath.size();) {
        qsizetype end = realPath.indexOf('/', start);
        if (end < 0)
            end = realPath.size();
        // openat runs before the assignment, so the previous intermediate descriptor is closed
        // only after it has been used.
        opened = FileDescriptor(::openat(at, realPath.sliced(start, end - start).constData(),
                                         O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!opened)
            return {};
        at = opened.get();
        start = end + 1;
    }
    // The list owns a separate duplicate, and once it holds eight the oldest entry is dropped.
    FileDescriptor kept = opened.Duplicate();
    if (kept) {
        if (recent_.size() == kKeptOpen)
            recent_.erase(recent_.begin());
        recent_.push_back({realPath, std::move(kept)});
    }
    return opened;
}

std::optional<struct stat> StatIn(const FileDescriptor& folder, const QByteArray& name)
{
    struct stat status;
    // AT_SYMLINK_NOFOLLOW makes fstatat describe a link itself rather than its target.
    if (!folder || ::fstatat(folder.get(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return status;
}

FileDescriptor OpenFileIn(const FileDescriptor& folder, const QByteArray& name)
{
    if (!folder) {
        // errno is set so a caller reading it gets a reason even when there was no folder.
        errno = ENOENT;
        return {};
    }
    // O_NONBLOCK keeps opening a FIFO put in the file's place from waiting.
    return FileDescriptor(::openat(folder.get(), name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
}

bool IsSameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
