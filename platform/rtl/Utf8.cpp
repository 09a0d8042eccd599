/*
 * Checks and decodes UTF-8 byte by byte. utf8SequenceLength decides where a well-formed sequence
 * starts and how long it is, and isValidUtf8 walks the bytes with it. utf8Text leaves the whole
 * decoding to Qt's decoder.
 */
#include "platform/rtl/Utf8.h"

#include <QStringDecoder>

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
    // A sequence cut short returns 0. For example, a two-byte lead at the last index n-1 has extra
    // 1, so i + extra equals n.
    if (i + extra >= n)
        return 0;
    for (int k = 1; k <= extra; ++k) {
        if ((s[i + k] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Overlong forms and surrogates are refused: C0 80 decodes to 0, below its minimum of 0x80,
    // and ED A0 80 decodes to 0xD800; both give 0.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return extra + 1;
}

char32_t utf8CodePoint(const unsigned char* s, int length)
{
    // The mask is indexed by sequence length and keeps the lead byte's payload bits: 7 bits for
    // length 1, 5 for 2, 4 for 3, 3 for 4. Index 0 is never used.
    static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t cp = s[0] & kLeadBits[length];
    for (int k = 1; k < length; ++k)
        cp = cp << 6 | (s[k] & 0x3F);
    return cp;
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

QString utf8Text(QByteArrayView bytes)
{
    // The Stateless flag keeps a sequence cut short at the end of one call from being carried into
    // the next. ConvertInitialBom keeps a leading U+FEFF in the text.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}
