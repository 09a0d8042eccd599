/*
 * ShellExecute goes to the installed handler if there is one, otherwise to realShellExecute. That
 * function rejects operations other than open and strips surrounding quotes. It sends links to the
 * desktop handler and finds bare names on PATH, or failing that resolves relative paths against
 * the directory. Executable files are started detached, and anything else that exists is opened by
 * the desktop handler.
 */
#include "platform/shell/ShellExecute.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

ShellExecuteHandler& handler()
{
    // A function-local static, so every caller shares one handler, created on first use.
    static ShellExecuteHandler h;
    return h;
}

QString unquoted(QString text)
{
    text = text.trimmed();
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
        text = text.mid(1, text.size() - 2);
    return text;
}

bool isLink(const QString& file)
{
    const QString lower = file.toLower();
    if (lower.startsWith(QStringLiteral("www.")) || lower.startsWith(QStringLiteral("ftp.")))
        return true;
    // A scheme of two letters or more ("C:" is a drive, not a scheme).
    const qsizetype colon = file.indexOf(u':');
    // This rejects a missing colon (-1), a leading colon, and a one-letter drive such as "C:".
    if (colon < 2)
        return false;
    for (qsizetype i = 0; i < colon; ++i) {
        const QChar c = file[i];
        // The first character must be an ASCII letter, and later ones may also be digits, '+', '-'
        // or '.': "mailto:x" passes, "1a:x" does not.
        const bool ok = c.isLetter() ? c.unicode() < 128
                                     : (i > 0 && (c.isDigit() || c == u'+' || c == u'-' || c == u'.'));
        if (!ok)
            return false;
    }
    return true;
}

int openWithDesktop(const QUrl& url)
{
    return QDesktopServices::openUrl(url) ? SHELL_EXECUTE_SUCCESS : SE_ERR_NOASSOC;
}

int realShellExecute(const ShellExecuteRequest& request)
{
    // An empty operation counts as "open".
    if (!request.operation.isEmpty() && request.operation.compare(QStringLiteral("open"), Qt::CaseInsensitive) != 0)
        return SE_ERR_NOASSOC;
    const QString file = unquoted(request.file);
    if (file.isEmpty())
        return SE_ERR_FNF;
    if (isLink(file))
        return openWithDesktop(QUrl::fromUserInput(file));

    QString path = file;
    // Only names without '/' are looked up on PATH. If none is found, the name stays as given and
    // is resolved against the directory next.
    if (!file.contains(u'/')) {
        const QString onPath = QStandardPaths::findExecutable(file);
        if (!onPath.isEmpty())
            path = onPath;
    }
    if (QDir::isRelativePath(path) && !request.directory.isEmpty())
        path = QDir(request.directory).filePath(path);
    const QFileInfo info(path);
    // When "dir/x" is missing but "dir" exists the result is SE_ERR_FNF, and when "dir" is missing
    // too it is SE_ERR_PNF.
    if (!info.exists())
        return info.dir().exists() ? SE_ERR_FNF : SE_ERR_PNF;
    if (info.isFile() && info.isExecutable()) {
        const bool started = QProcess::startDetached(info.absoluteFilePath(), QProcess::splitCommand(request.parameters),
                                                     request.directory);
        return started ? SHELL_EXECUTE_SUCCESS : SE_ERR_ACCESSDENIED;
    }
    // Files that are not executable, and folders, go to the desktop's handler.
    return openWithDesktop(QUrl::fromLocalFile(info.absoluteFilePath()));
}

}  // namespace

ShellExecuteHandler setShellExecuteHandler(ShellExecuteHandler h)
{
    // The old handler is moved out first so it can be returned after the new one takes its place.
    ShellExecuteHandler previous = std::move(handler());
    handler() = std::move(h);
    return previous;
}

int ShellExecute(const QString& operation, const QString& file, const QString& parameters, const QString& directory,
                 int showCommand)
{
    const ShellExecuteRequest request{operation, file, parameters, directory, showCommand};
    // An empty std::function tests false, so the real implementation runs.
    if (handler())
        return handler()(request);
    return realShellExecute(request);
}
