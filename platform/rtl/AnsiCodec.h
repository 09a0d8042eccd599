// The system's "ANSI" code page, which is Windows-1252 here, and the one rule
// by which text files are read.
//
// Windows-1252 leaves five bytes undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D); like
// the system's own conversion they map to the C1 control characters of the same
// value, so every byte string survives a round trip through QString.
// A character the code page cannot hold becomes one '?' (a surrogate pair is
// one character and gives one '?').
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <stdexcept>

// QString -> Windows-1252 bytes.
QByteArray toAnsi(const QString& text);
// Windows-1252 bytes -> QString; never fails.
QString fromAnsi(const QByteArray& bytes);

// True when the bytes are well-formed UTF-8 (no overlong forms, no encoded
// surrogates, nothing above U+10FFFF). The empty string is valid.
bool isValidUtf8(const QByteArray& bytes);

// The text-file rule: a byte-order mark selects UTF-8, UTF-16LE or UTF-16BE
// (and is dropped; a U+FEFF after it is text). Without one the bytes are UTF-8
// when they are valid UTF-8, else each stray byte (a byte that starts no
// well-formed sequence) reads as its Windows-1252 character, and each word
// that holds a well-formed multi-byte sequence reads as UTF-8 or as
// Windows-1252, whichever it reads as more plausibly beside its neighbours
// (Lévi rather than LÃ©vi, "amitié »" rather than "amiti頻"). A word that
// reads as well either way follows the words of the file that tell, and
// where they do not, the counts: UTF-8 when the file holds at least one
// telling multi-byte sequence (one that decodes to a character real text
// holds: a Latin-1 or Latin Extended-A letter, a Greek or Cyrillic letter, ’,
// CJK, ...) per eight stray bytes, or multi-byte sequences of any kind at
// least four times its stray bytes. After a UTF-8 byte-order mark every
// sequence is UTF-8 and each stray byte its Windows-1252 character.
QString decodeTextFileBytes(const QByteArray& bytes);

// The runtime's exception for a file that cannot be opened.
class EFOpenError : public std::runtime_error {
public:
    explicit EFOpenError(const QString& message);
    QString message() const;
};

// Reads a whole text file by the text-file rule. Raises EFOpenError
// ("Cannot open file "<path>". <reason>") when the file cannot be read.
QString readTextFile(const QString& path);

// Splits text into lines the way a string list loads it: CR LF, LF and CR each
// end a line, and a final line break adds no empty line.
QStringList textToLines(const QString& text);

// textToLines(readTextFile(path)), without ever holding the file's bytes and
// its whole text at once: the file is read in pieces, first to count its
// bytes by the text-file rule, then (when it holds stray bytes) to weigh its
// words, then to decode it line by line. So a large export costs about twice
// its size in memory, not five times. (A file with a
// UTF-16 byte-order mark is decoded whole.) Raises EFOpenError as readTextFile
// does.
QStringList readTextFileLines(const QString& path);
