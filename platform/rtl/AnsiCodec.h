// The system's "ANSI" code page, which is Windows-1252 here.
//
// Windows-1252 leaves five bytes undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D); like
// the system's own conversion they map to the C1 control characters of the same
// value, so every byte string survives a round trip through QString.
// A character the code page cannot hold becomes one '?' (a surrogate pair is
// one character and gives one '?').
#pragma once

#include <QByteArray>
#include <QString>

// QString -> Windows-1252 bytes.
QByteArray toAnsi(const QString& text);
// Windows-1252 bytes -> QString; never fails.
QString fromAnsi(const QByteArray& bytes);

// The character one byte stands for.
char16_t ansiCharacter(unsigned char byte);
// The byte that stands for a character, or -1 when the code page has none.
int ansiByte(char32_t character);
