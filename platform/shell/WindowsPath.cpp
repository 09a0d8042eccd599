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

// The entry of the folder named `name` but for letter case: the name as
// written when it exists, else the first such entry in code-unit order (so
// that of "ok.jpg" and "OK.JPG" the same is taken on every run), else ''.
// Letter case is Unicode's simple case folding, one code point at a time.
QString nameIgnoringCase(const QString& folder, const QString& name)
{
    if (QFileInfo::exists(QDir(folder).filePath(name)))
        return name;
    const QString folded = name.toCaseFolded();
    QString found;
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        const QString entry = entries.nextFileInfo().fileName();
        if (entry.toCaseFolded() == folded && (found.isEmpty() || entry < found))
            found = entry;
    }
    return found;
}

// The path below the folder whose components are the parts but for letter
// case, or '' when one has no match. Each component reached must lie inside
// the folder (links followed) before the next is looked for in it: a match
// never lists, nor leads to, a folder elsewhere.
QString matchIgnoringCase(const QString& folder, const QStringList& parts, const QString& realFolder)
{
    QString path = folder;
    for (const QString& part : parts) {
        const QString name = nameIgnoringCase(path, part);
        if (name.isEmpty())
            return {};
        path = QDir(path).filePath(name);
        if (!isInsideFolder(path, realFolder))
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

QString LocateWindowsPath(const QString& path, const QString& sourceFolder)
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
    // Only the tails after the last ".." stay inside the source folder.
    const qsizetype firstTail = parts.lastIndexOf(QStringLiteral("..")) + 1;
    const QDir folder(sourceFolder);
    const QString realFolder = QFileInfo(sourceFolder).canonicalFilePath();
    for (qsizetype first = firstTail; first < parts.size(); ++first) {
        const QStringList tail = parts.mid(first);
        QString candidate = folder.filePath(tail.join(u'/'));
        // Windows names compare without regard to letter case, so an export
        // made there may name "IMAGES\OK.JPG" for the file images/ok.jpg.
        if (!QFileInfo::exists(candidate))
            candidate = matchIgnoringCase(sourceFolder, tail, realFolder);
        if (isRegularFile(candidate) && isInsideFolder(candidate, realFolder))
            return candidate;
    }
    return {};
}

QByteArray ReadSourceFile(const QString& path, const QString& sourceFolder)
{
    const QString found = LocateWindowsPath(path, sourceFolder);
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
