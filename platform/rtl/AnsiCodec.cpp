/*
 * Converts between QString and single-byte text: bytes 0x80..0x9F map through a 32-entry table,
 * and every other byte maps to the character of its own value. toAnsi inverts this for each UTF-16
 * unit through ansiByte, which binary-searches a sorted copy of the table built on its first call.
 */
#include "platform/rtl/AnsiCodec.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Bytes 0x80..0x9F; the five undefined bytes stand for themselves.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

char16_t ansiCharacter(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighControls[byte - 0x80];
    return byte;
}

int ansiByte(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return int(c);
    // Above 0xFF, only the span that the table's entries reach is searched; this also keeps c
    // within char16_t for the cast below.
    if ((c > 0xFF && c < 0x152) || c > 0x2122)
        return -1;
    // The characters of 0x80..0x9F in order, each with its byte.
    static const std::array<std::pair<char16_t, int>, 32> byCharacter = [] {
        std::array<std::pair<char16_t, int>, 32> pairs;
        for (std::size_t i = 0; i < kHighControls.size(); ++i)
            pairs[i] = {kHighControls[i], int(0x80 + i)};
        std::sort(pairs.begin(), pairs.end());
        return pairs;
    }();
    // Every byte is at least 0x80, so the key with byte 0 sorts first among equal characters and
    // lower_bound lands on it.
    const std::pair<char16_t, int> key{char16_t(c), 0};
    const auto at = std::lower_bound(byCharacter.begin(), byCharacter.end(), key);
    return at != byCharacter.end() && at->first == c ? at->second : -1;
}

QByteArray toAnsi(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A pair's high surrogate lies above every table character, so ansiByte gives -1 and the
        // whole pair yields a single '?'.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;  // one character, one '?'
        const int b = ansiByte(c);
        out.append(b < 0 ? '?' : char(b));
    }
    return out;
}

QString fromAnsi(const QByteArray& bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* p = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        p[i] = QChar(ansiCharacter(static_cast<unsigned char>(bytes[i])));
    return out;
}
