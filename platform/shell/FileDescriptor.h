// Files and folders opened through descriptors, never by a path looked up
// again: a folder is opened from one held open above it, one component at a
// time and never through a link, and a file from its folder's descriptor
// without following a link at the last step. What is opened is then what
// stands there now, whatever was swapped in along the path since it was
// looked at.
#pragma once

#include <QByteArray>

#include <optional>
#include <vector>

#include <sys/stat.h>

// An open file descriptor, closed when dropped; -1 holds none.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // A second descriptor of what this one holds, or none.
    FileDescriptor Duplicate() const;

private:
    int fd_ = -1;
};

// Folders opened by their real path (links followed, the bytes the system
// gives) below folders held open for the opener's life.
class FolderOpener {
public:
    // Holds the folder with this real path open; false when it cannot be.
    bool Hold(const QByteArray& realPath);
    // A descriptor (O_PATH) of the folder with this real path, opened from
    // the nearest held folder above it one component at a time, none of them
    // a link: the folder that stands there now, or none. The last few opened
    // are kept, so that a walk down a tree opens each folder from its parent
    // whatever its depth.
    FileDescriptor Open(const QByteArray& realPath);

private:
    struct Opened {
        QByteArray realPath;
        FileDescriptor fd;
    };
    std::vector<Opened> held_;
    std::vector<Opened> recent_;
};

// What the name is in the folder, a link not followed; none when it is
// nothing.
std::optional<struct stat> StatIn(const FileDescriptor& folder, const QByteArray& name);

// The file of that name in the folder, opened for reading, never through a
// link and never waiting (whatever took the file's place); none with errno
// set.
FileDescriptor OpenFileIn(const FileDescriptor& folder, const QByteArray& name);

// Whether the path is the folder or lies below it, both real paths.
bool IsWithinFolder(const QByteArray& path, const QByteArray& folder);

// Whether the two are the same file (device and inode).
bool IsSameFile(const struct stat& a, const struct stat& b);
