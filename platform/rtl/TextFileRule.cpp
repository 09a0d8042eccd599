#include "platform/rtl/TextFileRule.h"

#include "platform/rtl/AnsiCodec.h"
#include "platform/rtl/Utf8.h"
#include "platform/rtl/WordReading.h"

namespace {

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
        out.append(QChar(ansiCharacter(s[i])));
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


// Calls take(begin, end) for each word of s[0, n) that holds a non-ASCII
// byte.
template <typename Take>
void forEachNonAsciiWord(const unsigned char* s, qsizetype n, Take take)
{
    for (qsizetype i = 0; i < n;) {
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        qsizetype begin = i;
        while (begin > 0 && isWordByte(s[begin - 1]))
            --begin;
        qsizetype end = i;
        while (end < n && isWordByte(s[end]))
            ++end;
        take(begin, end);
        i = end;
    }
}

// Calls take(begin, end, reading) for each word of a field that holds a
// well-formed multi-byte sequence, with the reading its sequences get. The
// quotation marks of the rest of the field are those of its stray bytes and
// of each other word read the way it reads best by itself; those before the
// word, of each word read the way it was read. The field is gone through
// twice, first for its quotation marks, so that nothing is kept per word: a
// field of a million words costs no more memory than a field of one.
template <typename Take>
void forEachJudgedWordOfField(const unsigned char* s, qsizetype n, Take take)
{
    // The marks of a word that holds no sequence: all its non-ASCII bytes
    // are stray bytes.
    const auto strayQuotes = [&](qsizetype begin, qsizetype end) {
        QuoteMarks marks;
        for (qsizetype k = begin; k < end; ++k)
            countQuote(marks, ansiCharacter(s[k]));
        return marks;
    };
    const auto quotesByItself = [](const WordReadings& readings) {
        return readings.quotesUnder(readings.choiceByItself());
    };
    int fieldQuotes = 0;
    forEachNonAsciiWord(s, n, [&](qsizetype begin, qsizetype end) {
        if (holdsSequence(s + begin, end - begin))
            fieldQuotes += quotesByItself(readWord(s + begin, end - begin));
        else
            fieldQuotes += strayQuotes(begin, end).total();
    });
    QuotesBefore before;
    forEachNonAsciiWord(s, n, [&](qsizetype begin, qsizetype end) {
        if (!holdsSequence(s + begin, end - begin)) {
            before.ansi += strayQuotes(begin, end);
            return;
        }
        const WordReadings readings = readWord(s + begin, end - begin);
        const Reading reading = readings.choice(fieldQuotes - quotesByItself(readings), before);
        readings.addTo(before, reading);
        take(begin, end, reading);
    });
}

// Whether a byte ends a field of the exports: a TAB, or the ASCII double
// quotation mark that encloses a field (a quotation in one field says nothing
// of the quotation marks of the next).
bool isFieldBoundary(unsigned char b)
{
    return b == '\t' || b == '"';
}

// forEachJudgedWordOfField for each field of a line.
template <typename Take>
void forEachJudgedWord(const unsigned char* s, qsizetype n, Take take)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && !isFieldBoundary(s[i]))
            continue;
        forEachJudgedWordOfField(s + start, i - start, [&](qsizetype begin, qsizetype end, Reading reading) {
            take(start + begin, start + end, reading);
        });
        start = i + 1;
    }
}

// Calls take(line) for each line of the bytes (split at every CR and LF; the
// parts of a file given to weigh() and decode() hold whole lines).
template <typename Take>
void forEachLine(QByteArrayView bytes, Take take)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i <= n; ++i) {
        if (i == n || s[i] == '\r' || s[i] == '\n') {
            take(s + start, i - start);
            start = i + 1;
        }
    }
}


// How many stray bytes one telling sequence outweighs.
constexpr qint64 kStrayBytesPerTellingSequence = 8;
// How many times the stray bytes the sequences of any kind must number.
constexpr qint64 kSequencesPerStrayByte = 4;

}  // namespace

TextFileEvidence::TextFileEvidence(bool utf8ByteOrderMark)
    : utf8ByteOrderMark_(utf8ByteOrderMark)
{
}

void TextFileEvidence::count(QByteArrayView bytes)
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
            ++strayBytes_;
            ++i;
        } else {
            ++multiByteSequences_;
            if (isTellingSequence(s + i, length))
                ++tellingSequences_;
            i += length;
        }
    }
}

bool TextFileEvidence::needsWords() const
{
    return !utf8ByteOrderMark_ && strayBytes_ > 0;
}

void TextFileEvidence::weigh(QByteArrayView bytes)
{
    forEachLine(bytes, [&](const unsigned char* line, qsizetype size) {
        forEachJudgedWord(line, size, [&](qsizetype, qsizetype, Reading reading) {
            // A tie leans neither way: it follows the lean, it does not make it.
            utf8Words_ += reading == Reading::Utf8;
            ansiWords_ += reading == Reading::Ansi;
        });
    });
}

QString TextFileEvidence::decode(QByteArrayView bytes) const
{
    if (utf8ByteOrderMark_)
        return fromUtf8WithAnsiStrays(bytes);
    if (strayBytes_ == 0)
        return utf8Text(bytes);
    const bool leanUtf8 = leansToUtf8();
    // What lies between the words that hold sequences holds none: it reads
    // the same either way. A run from the first to the last of consecutive
    // words read as UTF-8 is decoded at once.
    const auto ansi = [&](qsizetype from, qsizetype to) {
        return fromAnsi(QByteArray::fromRawData(bytes.data() + from, to - from));
    };
    QString out;
    out.reserve(bytes.size());
    qsizetype done = 0;
    qsizetype utf8From = -1;
    const auto* base = reinterpret_cast<const unsigned char*>(bytes.data());
    forEachLine(bytes, [&](const unsigned char* line, qsizetype size) {
        forEachJudgedWord(line, size, [&](qsizetype begin, qsizetype end, Reading reading) {
            begin += line - base;
            end += line - base;
            if (reading == Reading::Utf8 || (reading == Reading::Either && leanUtf8)) {
                if (utf8From < 0) {
                    out.append(ansi(done, begin));
                    utf8From = begin;
                }
            } else {
                if (utf8From >= 0) {
                    out.append(fromUtf8WithAnsiStrays(bytes.sliced(utf8From, done - utf8From)));
                    utf8From = -1;
                }
                out.append(ansi(done, end));
            }
            done = end;
        });
    });
    if (utf8From >= 0)
        out.append(fromUtf8WithAnsiStrays(bytes.sliced(utf8From, done - utf8From)));
    out.append(ansi(done, bytes.size()));
    return out;
}

bool TextFileEvidence::leansToUtf8() const
{
    if (utf8Words_ != ansiWords_)
        return utf8Words_ > ansiWords_;
    return strayBytes_ <= kStrayBytesPerTellingSequence * tellingSequences_
        || multiByteSequences_ >= kSequencesPerStrayByte * strayBytes_;
}

QString decodeTextFileBytes(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return TextFileEvidence(true).decode(QByteArrayView(bytes).sliced(3));
    if (bytes.startsWith("\xFF\xFE"))
        return fromUtf16Bytes(bytes.constData() + 2, bytes.size() - 2, false);
    if (bytes.startsWith("\xFE\xFF"))
        return fromUtf16Bytes(bytes.constData() + 2, bytes.size() - 2, true);
    TextFileEvidence evidence(false);
    evidence.count(bytes);
    if (evidence.needsWords())
        evidence.weigh(bytes);
    return evidence.decode(bytes);
}
