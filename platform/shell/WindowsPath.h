// Files that a source names by a Windows path ("C:\Data\Covers\a.jpg"): the
// exports were made on Windows, and their paths point into the exporting
// machine's folders. We look for such a file where a user who copied the
// export here would have put it, and nowhere else: a source is a file from
// elsewhere, and what it names must not reach the user's other files.
//
// Candidates, in order: an absolute POSIX path ("/home/...") as given; then
// the path, with every "\" turned into "/", joined to the source file's folder
// tail by tail, longest first (<source folder>/Data/Covers/a.jpg,
// <source folder>/Covers/a.jpg, <source folder>/a.jpg). A relative path is
// thus its own longest tail. A drive ("C:") or share ("\\server\share")
// prefix is never part of a tail, so such a path is never taken as given, and
// a tail holding a ".." component is no candidate, nor is one whose real path
// (links followed) lies outside the source folder's real path. A URL
// ("http://...") names no local file. Only regular files count (a link counts
// by its target).
//
// Windows names compare without regard to letter case, so an export made there
// may name "IMAGES\OK.JPG" for the file Images/ok.jpg; and Windows drops
// trailing dots and blanks from every component's name, so it opens x.jpg for
// "x.jpg." or "x.jpg " (and a folder for "Images."). A candidate that does not
// exist as written is looked for component by component: each component as
// written when it exists, else the entry Windows would open for it, its name
// without trailing dots and blanks as it stands, else the entry of its folder
// that matches that name case-blind (see FolderListings). Every component so
// reached must be the source folder or lie inside it before the next is
// looked for in it. A component of dots and blanks alone, but for "..", names
// the folder it stands in, as "." does.
//
// File names here are bytes. A path's name stands for the bytes of its UTF-8
// form and for no other: a listed name that is not UTF-8 is never matched
// (no path names it), so it never stands for another entry of its folder.
//
// The file a tail found is then checked and read through descriptors (see
// FileDescriptor): its folder is opened from the source folder's descriptor
// one component of its real path at a time, never through a link, and the
// file is looked at and opened in that folder without following a link at
// the last step. The candidate's own path must name that very file (device
// and inode), so a folder swapped for a link or for another folder after it
// was listed is never read through.
//
// A path longer than Windows' own limit (32,767 characters) names no file,
// nor does a candidate this system cannot open (too long, or through too
// many links), and a tail too long to open is not walked. Each entry of a
// folder is looked up once (see FolderListings). Tails that reach the same
// folder at the same component go on alike, and that is walked once: a link
// back to a folder the path passed through (a folder's link to itself) costs
// one step per component, not one walk per tail. Without such meetings each
// tail walks only as deep as the source folder's own folders go.
#pragma once

#include "platform/shell/FileDescriptor.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <deque>
#include <vector>

#include <sys/types.h>

// The files and folders below a source folder that paths reached, each looked
// up once: an export whose thousands of covers all lie in one folder under
// names of another case would otherwise list that folder once per cover, and
// a long path walks the same folders tail after tail. Every entry is known by
// its real path (links followed, the bytes the system gives), found from its
// folder's without resolving the folders above it again. Keep one only as
// long as the folders may be taken as unchanged, one import run: a folder
// that changes after it was listed answers as listed, and what is read is
// checked afresh (see OpenFolderOf).
class FolderListings {
public:
    // A file or folder reached; kNone for none.
    using Entry = int;
    static constexpr Entry kNone = -1;

    // What a name reaches in a folder.
    struct Match {
        // The entry reached, links followed, or kNone.
        Entry entry = kNone;
        // Whether the name as written reached it; else the name as Windows
        // reads it did (see Find).
        bool asWritten = false;
        // Whether the name is a link, which the system follows on the way.
        bool throughLink = false;
        // Whether the folder's listing answered; else only the name as
        // written was looked for.
        bool listed = false;
        // The entry's name as its folder holds it, and its length in bytes.
        QString name;
        qsizetype nameLength = 0;
    };

    FolderListings() = default;
    FolderListings(const FolderListings&) = delete;
    FolderListings& operator=(const FolderListings&) = delete;

    // The folder the path names, or kNone when there is none. Its descriptor
    // is kept: what lies inside it is opened from there.
    Entry Folder(const QString& path);
    // What the name reaches in the folder: the name as written when it
    // exists. Else, with `mayList`, what Windows would open for it: the name
    // without trailing dots and blanks when it exists, else the entry that is
    // that name but for letter case, the first such entry in code-unit order
    // (the same of "ok.jpg" and "OK.JPG" on every run). Letter case is
    // Unicode's simple case folding, one code point at a time. With `mayList`
    // the folder is listed once, and its listing answers for every name;
    // without it the folder is never listed. The match stays as it is for as
    // long as the listings live, whatever is looked for after it.
    const Match& Find(Entry folder, const QString& name, bool mayList);

    // Whether the entry is the folder or lies below it (real paths compared).
    bool IsWithin(Entry entry, Entry folder) const;
    bool IsFile(Entry entry) const { return entries_[entry].isFile; }

    // A descriptor of the folder that holds the entry, the caller's own,
    // opened from that of a folder given to Folder() that it lies in, one
    // component of its real path at a time and never through a link; a
    // folder listed before must still be the one listed (device and inode).
    // The entry's name in it goes into `name`. None when there is no such
    // folder.
    FileDescriptor OpenFolderOf(Entry entry, QByteArray& name);

private:
    struct Listing {
        // Each entry's name to its kind (d_type). Only names that are UTF-8
        // are kept: no path names another.
        QHash<QString, unsigned char> types;
        QHash<QString, QString> folded;  // case-folded name to the first such entry
    };
    struct Reached {
        QByteArray realPath;
        bool isFolder = false;
        bool isFile = false;
        // Each name looked for in the folder, to its match.
        QHash<QString, const Match*> named;
        bool listed = false;          // once listed: whether it could be read,
        bool readable = false;        // what it holds, and the folder it was
        Listing listing;              // (device and inode)
        dev_t device = 0;
        ino_t inode = 0;
    };
    // An entry reached by a name, and whether the name is a link.
    struct Reaching {
        Entry entry = kNone;
        bool throughLink = false;
    };
    // What the name reaches in the folder, asked of the system.
    Reaching Reach(Entry folder, const QByteArray& name);
    // What an entry of the folder's listing of the given kind reaches.
    Reaching Child(Entry folder, const QByteArray& name, unsigned char type);
    // The entry with this real path, added when new.
    Entry Add(const QByteArray& realPath, bool isFolder, bool isFile);
    // The folder's listing, or null when it cannot be read.
    const Listing* List(Entry folder);

    std::vector<Reached> entries_;
    // Every match made. A deque keeps each where it is as it grows, and a
    // match made again (once the folder is listed) is added, not written
    // over, so what Find handed out stays.
    std::deque<Match> matches_;
    QHash<QByteArray, Entry> byRealPath_;
    FolderOpener opener_;  // holds the folders given to Folder()
};

// The longest path (in UTF-16 code units) that Windows accepts.
constexpr qsizetype kMaxWindowsPath = 32767;

// The largest file ReadSourceFile reads.
constexpr qint64 kMaxSourceFileSize = qint64(64) << 20;

// The first candidate that is a regular file, or '' when none is. Folders
// listed to match letter case are kept in listings.
QString LocateWindowsPath(const QString& path, const QString& sourceFolder, FolderListings& listings);
QString LocateWindowsPath(const QString& path, const QString& sourceFolder);

// The bytes of the file the path names: the file LocateWindowsPath checked,
// read from the descriptor it is opened by. Raises EFOpenError
// ("Cannot open file "<path>". <reason>", with the path as the source gave it)
// when no candidate exists, when the file is larger than kMaxSourceFileSize,
// or when it cannot be read.
QByteArray ReadSourceFile(const QString& path, const QString& sourceFolder, FolderListings& listings);
QByteArray ReadSourceFile(const QString& path, const QString& sourceFolder);
