// UTF-8 as the text-file rule reads it: which bytes form a well-formed
// sequence, and what a sequence decodes to.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// True when the bytes are well-formed UTF-8 (no overlong forms, no encoded
// surrogates, nothing above U+10FFFF). The empty string is valid.
bool isValidUtf8(const QByteArray& bytes);

// The length of the well-formed UTF-8 sequence that starts at s[i] (1 for an
// ASCII byte), or 0 when none starts there: a byte that is no lead byte, a
// sequence cut short, an overlong form, an encoded surrogate or a value above
// U+10FFFF.
int utf8SequenceLength(const unsigned char* s, qsizetype n, qsizetype i);

// The character a well-formed sequence of the given length decodes to.
char32_t utf8CodePoint(const unsigned char* s, int length);

// UTF-8 -> QString, keeping a U+FEFF at the start as the character it is:
// only a file's own byte-order mark is dropped, and a piece of a file (a line,
// a run between stray bytes) has none. A sequence cut short by the end of the
// bytes becomes U+FFFD, as it does amid them.
QString utf8Text(QByteArrayView bytes);
