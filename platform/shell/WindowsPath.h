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
#pragma once

#include <QByteArray>
#include <QString>

// The largest file ReadSourceFile reads.
constexpr qint64 kMaxSourceFileSize = qint64(64) << 20;

// The first candidate that is a regular file, or '' when none is.
QString LocateWindowsPath(const QString& path, const QString& sourceFolder);

// The bytes of the file the path names. Raises EFOpenError
// ("Cannot open file "<path>". <reason>", with the path as the source gave it)
// when no candidate exists, when the file is larger than kMaxSourceFileSize,
// or when it cannot be read.
QByteArray ReadSourceFile(const QString& path, const QString& sourceFolder);
