#include "platform/shell/WindowsPath.h"

#include "platform/rtl/AnsiCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

bool isRegularFile(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

[[noreturn]] void raiseCannotOpen(const QString& path, const QString& reason)
{
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason));
}

}  // namespace

QString LocateWindowsPath(const QString& path, const QString& sourceFolder)
{
    if (path.isEmpty())
        return {};
    if (isRegularFile(path))
        return path;
    QString slashed = path;
    slashed.replace(u'\\', u'/');
    if (isRegularFile(slashed))
        return slashed;
    if (sourceFolder.isEmpty())
        return {};

    QStringList parts = slashed.split(u'/', Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.first().size() == 2 && parts.first()[1] == u':')
        parts.removeFirst();  // drive letter
    else if (slashed.startsWith(QStringLiteral("//")) && parts.size() > 1)
        parts.remove(0, 2);  // \\server\share
    const QDir folder(sourceFolder);
    for (qsizetype first = 0; first < parts.size(); ++first) {
        const QString candidate = folder.filePath(parts.mid(first).join(u'/'));
        if (isRegularFile(candidate))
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
