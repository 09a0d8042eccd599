// Files that a source names by a Windows path ("C:\Data\Covers\a.jpg"): the
// exports were made on Windows, and their paths point into the exporting
// machine's folders. We look for such a file where a user who copied the
// export here would have put it.
//
// Candidates, in order: the path as given; with every "\" turned into "/";
// then the path's tail joined to the source file's folder, longest tail first
// (<source folder>/Data/Covers/a.jpg, <source folder>/Covers/a.jpg,
// <source folder>/a.jpg). A drive ("C:") or share prefix is never part of a
// tail. Only regular files count (a link counts by its target).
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
