#include "platform/shell/WindowsPath.h"

#include "platform/rtl/AnsiCodec.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace {

bool isRegularFile(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// Whether the path, every link in it followed, names a file below the folder
// (given with its own links followed). Whoever made the export chose where a
// link inside its folder points, so the link's target must be checked too.
bool isInsideFolder(const QString& path, const QString& realFolder)
{
    const QString real = QFileInfo(path).canonicalFilePath();
    if (real.isEmpty() || realFolder.isEmpty())
        return false;
    return real.startsWith(realFolder.endsWith(u'/') ? realFolder : realFolder + u'/');
}

// The path below the folder whose components are the parts but for letter
// case, or '' when one has no match. Each component reached must be the
// folder or lie inside it (links followed) before the next is looked for in
// it: a match never lists, nor leads to, a folder elsewhere.
QString matchIgnoringCase(const QString& folder, const QStringList& parts, const QString& realFolder,
                          FolderListings& listings)
{
    QString path = folder;
    for (const QString& part : parts) {
        const QString name = listings.NameIgnoringCase(path, part);
        if (name.isEmpty())
            return {};
        path = QDir(path).filePath(name);
        if (QFileInfo(path).canonicalFilePath() != realFolder && !isInsideFolder(path, realFolder))
            return {};
    }
    return path;
}

// A scheme of two or more letters (one letter is a drive) and "://".
bool isUrl(const QString& path)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+://"));
    return scheme.match(path).hasMatch();
}

[[noreturn]] void raiseCannotOpen(const QString& path, const QString& reason)
{
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason));
}

}  // namespace

QString FolderListings::NameIgnoringCase(const QString& folder, const QString& name)
{
    if (QFileInfo::exists(QDir(folder).filePath(name)))
        return name;
    // Kept by the folder's real path: however many ways a source names a
    // folder (through links, say), it is listed and kept once.
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    auto listed = entries_.find(realFolder);
    if (listed == entries_.end()) {
        if (realFolder.isEmpty() || !QFileInfo(realFolder).isDir())
            return {};
        QHash<QString, QString> entries;
        QDirIterator it(realFolder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            const QString entry = it.nextFileInfo().fileName();
            QString& first = entries[entry.toCaseFolded()];
            if (first.isEmpty() || entry < first)
                first = entry;
        }
        listed = entries_.insert(realFolder, std::move(entries));
    }
    return listed->value(name.toCaseFolded());
}

QString LocateWindowsPath(const QString& path, const QString& sourceFolder)
{
    FolderListings listings;
    return LocateWindowsPath(path, sourceFolder, listings);
}

QString LocateWindowsPath(const QString& path, const QString& sourceFolder, FolderListings& listings)
{
    if (path.isEmpty() || isUrl(path))
        return {};
    if (path.startsWith(u'/') && isRegularFile(path))
        return path;
    if (sourceFolder.isEmpty())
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
    const QString realFolder = QFileInfo(sourceFolder).canonicalFilePath();
    for (qsizetype first = firstTail; first < parts.size(); ++first) {
        const QStringList tail = parts.mid(first);
        QString candidate = folder.filePath(tail.join(u'/'));
        if (!QFileInfo::exists(candidate))
            candidate = matchIgnoringCase(sourceFolder, tail, realFolder, listings);
        if (isRegularFile(candidate) && isInsideFolder(candidate, realFolder))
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
