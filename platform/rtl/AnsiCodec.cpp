#include "platform/rtl/AnsiCodec.h"

#include <QFile>
#include <QStringDecoder>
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

// The length of the well-formed UTF-8 sequence that starts at s[i] (1 for an
// ASCII byte), or 0 when none starts there: a byte that is no lead byte, a
// sequence cut short, an overlong form, an encoded surrogate or a value above
// U+10FFFF.
int utf8SequenceLength(const unsigned char* s, qsizetype n, qsizetype i)
{
    const unsigned char c = s[i];
    if (c < 0x80)
        return 1;
    int extra;
    char32_t cp;
    char32_t min;
    if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; min = 0x80; }
    else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; min = 0x800; }
    else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; min = 0x10000; }
    else return 0;
    if (i + extra >= n)
        return 0;
    for (int k = 1; k <= extra; ++k) {
        if ((s[i + k] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return extra + 1;
}

// UTF-8 -> QString, keeping a U+FEFF at the start as the character it is:
// only the file's own byte-order mark is dropped, and a piece of the file
// (a line, a run between stray bytes) has none. A sequence cut short by the
// end of the bytes becomes U+FFFD, as it does amid them.
QString utf8Text(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

// UTF-8 in which each byte that starts no well-formed sequence stands for its
// Windows-1252 character.
QString fromUtf8WithAnsiStrays(QByteArrayView bytes)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    QString out;
    out.reserve(n);
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < n;) {
        const int length = utf8SequenceLength(s, n, i);
        if (length > 0) {
            i += length;
            continue;
        }
        out.append(utf8Text(bytes.sliced(runStart, i - runStart)));
        out.append(QChar(byteToChar(s[i])));
        runStart = ++i;
    }
    out.append(utf8Text(bytes.sliced(runStart)));
    return out;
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
        const int length = utf8SequenceLength(s, n, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

namespace {

// Whether a well-formed multi-byte sequence decodes to a character that real
// text holds, a "telling" one: any character of three or four bytes
// (punctuation such as ’ “ – …, CJK), and of the two-byte ones the signs and
// letters of Latin-1 and Latin Extended-A (U+00A0..U+017F), the common
// combining accents of decomposed letters (U+0300..U+033F), and the Greek and
// Cyrillic letters (U+0386..U+045F). The pairs that come about by chance in
// Windows-1252 text mostly decode to what lies between and beyond: IPA letters
// (É» gives ɻ), further combining marks (Í–), rarer Cyrillic letters (Ò…, Ó»),
// Arabic letters (Ù’), C1 controls.
bool isTellingSequence(const unsigned char* s, int length)
{
    if (length > 2)
        return true;
    const char32_t cp = char32_t(s[0] & 0x1F) << 6 | (s[1] & 0x3F);
    return (cp >= 0xA0 && cp <= 0x17F) || (cp >= 0x300 && cp <= 0x33F) || (cp >= 0x386 && cp <= 0x45F);
}

// What a file's bytes tell of their encoding, gathered over the whole file
// before any of it is decoded, so that one rule holds for every line.
//
// A file that is well-formed UTF-8 is UTF-8. A UTF-8 export may also carry
// "stray" bytes (bytes that start no well-formed sequence) copied unconverted
// from elsewhere, such as subjects taken from library records; in a library
// with few accented names they may outnumber its UTF-8 characters several
// times over. In a Windows-1252 file nearly every non-ASCII byte is stray, and
// a well-formed pair comes about only where an accented capital is directly
// followed by a symbol, which seldom gives a telling character. Stray bytes
// read the same either way, so the choice decides only how the sequences
// read: as UTF-8 when there is at least one telling sequence per eight stray
// bytes (words of eight languages in capitals, with a symbol after every
// word, give at most one per 45 in any hundred words, one per 550 over whole
// word lists), or when the sequences of any kind number at least four times
// the stray bytes (which keeps text in other scripts); else as Windows-1252.
class TextFileEvidence {
public:
    // Takes the counts of a part of the file; no well-formed sequence may be
    // cut between two parts (a line break never lies inside one).
    void add(QByteArrayView bytes)
    {
        const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
        const qsizetype n = bytes.size();
        for (qsizetype i = 0; i < n;) {
            if (s[i] < 0x80) {
                ++i;
                continue;
            }
            const int length = utf8SequenceLength(s, n, i);
            if (length == 0) {
                ++FStrayBytes;
                ++i;
            } else {
                ++FMultiByteSequences;
                if (isTellingSequence(s + i, length))
                    ++FTellingSequences;
                i += length;
            }
        }
    }

    // Decodes a part of the file (the whole of it, or one line) by the rule.
    QString decode(QByteArrayView bytes) const
    {
        if (FStrayBytes == 0)
            return utf8Text(bytes);
        if (isUtf8WithStrayBytes())
            return fromUtf8WithAnsiStrays(bytes);
        return fromAnsi(QByteArray::fromRawData(bytes.data(), bytes.size()));
    }

private:
    // How many stray bytes one telling sequence outweighs.
    static constexpr qint64 kStrayBytesPerTellingSequence = 8;
    // How many times the stray bytes the sequences of any kind must number.
    static constexpr qint64 kSequencesPerStrayByte = 4;

    bool isUtf8WithStrayBytes() const
    {
        return FStrayBytes <= kStrayBytesPerTellingSequence * FTellingSequences
            || FMultiByteSequences >= kSequencesPerStrayByte * FStrayBytes;
    }

    qint64 FMultiByteSequences = 0;
    qint64 FTellingSequences = 0;
    qint64 FStrayBytes = 0;
};

}  // namespace

QString decodeTextFileBytes(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return utf8Text(QByteArrayView(bytes).sliced(3));
    if (bytes.startsWith("\xFF\xFE"))
        return fromUtf16Bytes(bytes.constData() + 2, bytes.size() - 2, false);
    if (bytes.startsWith("\xFE\xFF"))
        return fromUtf16Bytes(bytes.constData() + 2, bytes.size() - 2, true);
    TextFileEvidence evidence;
    evidence.add(bytes);
    return evidence.decode(bytes);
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

    // With a UTF-8 byte-order mark the evidence stays empty, which reads as
    // UTF-8.
    const qint64 skip = head.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    TextFileEvidence evidence;
    if (skip == 0)
        forEachLineRun(file, path, 0, [&](QByteArrayView run) { evidence.add(run); });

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
