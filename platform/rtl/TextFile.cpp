#include "platform/rtl/TextFile.h"

#include "platform/rtl/TextFileRule.h"

#include <QFile>

#include <algorithm>

EFOpenError::EFOpenError(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

QString EFOpenError::message() const { return QString::fromStdString(what()); }

QString readTextFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    return decodeTextFileBytes(bytes);
}

QStringList textToLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

namespace {

constexpr qint64 kReadPiece = 1 << 20;
constexpr qint64 kEndProbe = 4096;

// How much to ask of the file next. A read allocates all it asks for, so a
// small file must cost no more than its size: what is left of the file, up
// to a whole piece. Where its size tells of nothing left (at its end, or a
// file that grows or is no regular file), a small read tells.
qint64 nextPieceSize(const QFile& file)
{
    const qint64 left = file.size() - file.pos();
    return left > 0 ? std::min(left, kReadPiece) : kEndProbe;
}

[[noreturn]] void raiseCannotOpen(const QString& path, const QFile& file)
{
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
}

// Calls take(bytes) for every run of the file's bytes that ends right after a
// line break (the last run ends at the end of the file), so that no line and
// no UTF-8 sequence is cut between two calls. A CR at the end of a piece waits
// for the next piece, which may begin with its LF.
template <typename Take>
void forEachLineRun(QFile& file, const QString& path, qint64 skip, Take take)
{
    if (!file.seek(skip))
        raiseCannotOpen(path, file);
    QByteArray pending;
    for (;;) {
        const QByteArray piece = file.read(nextPieceSize(file));
        if (file.error() != QFileDevice::NoError)
            raiseCannotOpen(path, file);
        if (piece.isEmpty())
            break;
        // What is held holds no line break but for a CR at its end: only the
        // new piece and that CR are searched, so a long line is searched once.
        const qsizetype floor = std::max<qsizetype>(pending.size() - 1, 0);
        pending.append(piece);
        qsizetype end = pending.size();
        if (pending.endsWith('\r'))
            --end;  // its LF may come with the next piece
        while (end > floor && pending[end - 1] != '\n' && pending[end - 1] != '\r')
            --end;
        if (end > floor) {
            take(QByteArrayView(pending.constData(), end));
            pending.remove(0, end);
        }
    }
    if (!pending.isEmpty())
        take(QByteArrayView(pending));
}

}  // namespace

QStringList readTextFileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        raiseCannotOpen(path, file);
    const QByteArray head = file.read(3);
    if (file.error() != QFileDevice::NoError)
        raiseCannotOpen(path, file);
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF"))
        return textToLines(readTextFile(path));

    const bool utf8ByteOrderMark = head.startsWith("\xEF\xBB\xBF");
    const qint64 skip = utf8ByteOrderMark ? 3 : 0;
    TextFileEvidence evidence(utf8ByteOrderMark);
    if (!utf8ByteOrderMark)
        forEachLineRun(file, path, 0, [&](QByteArrayView run) { evidence.count(run); });
    if (evidence.needsWords())
        forEachLineRun(file, path, 0, [&](QByteArrayView run) { evidence.weigh(run); });

    QStringList lines;
    forEachLineRun(file, path, skip, [&](QByteArrayView run) {
        const char* s = run.data();
        const qsizetype n = run.size();
        qsizetype start = 0;
        for (qsizetype i = 0; i < n; ++i) {
            if (s[i] != '\r' && s[i] != '\n')
                continue;
            lines.append(evidence.decode(QByteArrayView(s + start, i - start)));
            if (s[i] == '\r' && i + 1 < n && s[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
        if (start < n) {
            lines.append(evidence.decode(QByteArrayView(s + start, n - start)));
        }
    });
    return lines;
}
