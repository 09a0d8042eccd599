#include "platform/rtl/AnsiCodec.h"

#include <QFile>
#include <QStringList>

#include <array>

namespace {

// Bytes 0x80..0x9F; the five undefined bytes stand for themselves.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t byteToChar(unsigned char b)
{
    if (b >= 0x80 && b <= 0x9F)
        return kHighControls[b - 0x80];
    return b;
}

// -1 when the character has no byte in the code page.
int charToByte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == c)
            return int(0x80 + i);
    return -1;
}

QString fromUtf16Bytes(const char* data, qsizetype size, bool bigEndian)
{
    QString out;
    out.reserve(size / 2);
    for (qsizetype i = 0; i + 1 < size; i += 2) {
        const auto a = static_cast<unsigned char>(data[i]);
        const auto b = static_cast<unsigned char>(data[i + 1]);
        out.append(QChar(bigEndian ? char16_t(a << 8 | b) : char16_t(b << 8 | a)));
    }
    return out;
}

}  // namespace

QByteArray toAnsi(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;  // one character, one '?'
        const int b = charToByte(c);
        out.append(b < 0 ? '?' : char(b));
    }
    return out;
}

QString fromAnsi(const QByteArray& bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* p = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        p[i] = QChar(byteToChar(static_cast<unsigned char>(bytes[i])));
    return out;
}

bool isValidUtf8(const QByteArray& bytes)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        char32_t cp;
        char32_t min;
        if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; min = 0x80; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; min = 0x800; }
        else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; min = 0x10000; }
        else return false;
        if (i + extra >= n)
            return false;
        for (int k = 1; k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

QString decodeTextFileBytes(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (bytes.startsWith("\xFF\xFE"))
        return fromUtf16Bytes(bytes.constData() + 2, bytes.size() - 2, false);
    if (bytes.startsWith("\xFE\xFF"))
        return fromUtf16Bytes(bytes.constData() + 2, bytes.size() - 2, true);
    if (isValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    return fromAnsi(bytes);
}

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
        const QByteArray piece = file.read(kReadPiece);
        if (file.error() != QFileDevice::NoError)
            raiseCannotOpen(path, file);
        if (piece.isEmpty())
            break;
        pending.append(piece);
        qsizetype end = pending.size();
        if (pending.endsWith('\r'))
            --end;  // its LF may come with the next piece
        while (end > 0 && pending[end - 1] != '\n' && pending[end - 1] != '\r')
            --end;
        if (end > 0) {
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

    const qint64 skip = head.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    bool utf8 = skip == 3;
    if (!utf8) {
        utf8 = true;
        forEachLineRun(file, path, 0, [&](QByteArrayView run) {
            if (utf8)
                utf8 = isValidUtf8(QByteArray::fromRawData(run.data(), run.size()));
        });
    }

    QStringList lines;
    forEachLineRun(file, path, skip, [&](QByteArrayView run) {
        const char* s = run.data();
        const qsizetype n = run.size();
        qsizetype start = 0;
        for (qsizetype i = 0; i < n; ++i) {
            if (s[i] != '\r' && s[i] != '\n')
                continue;
            const QByteArray line = QByteArray::fromRawData(s + start, i - start);
            lines.append(utf8 ? QString::fromUtf8(line) : fromAnsi(line));
            if (s[i] == '\r' && i + 1 < n && s[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
        if (start < n) {
            const QByteArray line = QByteArray::fromRawData(s + start, n - start);
            lines.append(utf8 ? QString::fromUtf8(line) : fromAnsi(line));
        }
    });
    return lines;
}
