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
// may name "IMAGES\OK.JPG" for the file Images/ok.jpg. A candidate that does
// not exist as written is looked for component by component: each component
// as written when it exists, else the entry of its folder that matches it
// case-blind (see FolderListings). Every component so reached must be the
// source folder or lie inside it before the next is looked for in it.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// The folders below a source folder that were listed to match names without
// regard to letter case, each listed once: an export whose thousands of
// covers all lie in one folder under names of another case would otherwise
// list that folder once per cover. Keep one only as long as the folders may
// be taken as unchanged, one import run.
class FolderListings {
public:
    // The entry of the folder that is `name` but for letter case: the name as
    // written when it exists, else the first such entry in code-unit order
    // (the same of "ok.jpg" and "OK.JPG" on every run), else ''. Letter case
    // is Unicode's simple case folding, one code point at a time.
    QString NameIgnoringCase(const QString& folder, const QString& name);

private:
    // Per folder listed, by its real path: each entry's case-folded name to
    // that entry (the first in code-unit order when several fold alike).
    QHash<QString, QHash<QString, QString>> entries_;
};

// The largest file ReadSourceFile reads.
constexpr qint64 kMaxSourceFileSize = qint64(64) << 20;

// The first candidate that is a regular file, or '' when none is. Folders
// listed to match letter case are kept in listings.
QString LocateWindowsPath(const QString& path, const QString& sourceFolder, FolderListings& listings);
QString LocateWindowsPath(const QString& path, const QString& sourceFolder);

// The bytes of the file the path names. Raises EFOpenError
// ("Cannot open file "<path>". <reason>", with the path as the source gave it)
// when no candidate exists, when the file is larger than kMaxSourceFileSize,
// or when it cannot be read.
QByteArray ReadSourceFile(const QString& path, const QString& sourceFolder, FolderListings& listings);
QByteArray ReadSourceFile(const QString& path, const QString& sourceFolder);
