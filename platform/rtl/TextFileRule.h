// The text-file rule: how the bytes of a text file read as text.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// A byte-order mark selects UTF-8, UTF-16LE or UTF-16BE (and is dropped; a
// U+FEFF after it is text). Without one the bytes are UTF-8 when they are
// valid UTF-8, else each stray byte (a byte that starts no well-formed
// sequence) reads as its Windows-1252 character, and each word that holds a
// well-formed multi-byte sequence reads as UTF-8 or as Windows-1252,
// whichever it reads as more plausibly beside its neighbours (Lévi rather
// than LÃ©vi, "amitié »" rather than "amiti頻"). A word that reads as well
// either way follows the words of the file that tell, and where they do not,
// the counts: UTF-8 when the file holds at least one telling multi-byte
// sequence (one that decodes to a character real text holds: a Latin-1 or
// Latin Extended-A letter, a Greek or Cyrillic letter, ’, CJK, ...) per eight
// stray bytes, or multi-byte sequences of any kind at least four times its
// stray bytes. After a UTF-8 byte-order mark every sequence is UTF-8 and each
// stray byte its Windows-1252 character.
QString decodeTextFileBytes(const QByteArray& bytes);

// What a file's bytes tell of their encoding, gathered over the whole file
// before any of it is decoded, so that the same rule holds for every line.
//
// A file that is well-formed UTF-8 is UTF-8. A UTF-8 export may also carry
// "stray" bytes (bytes that start no well-formed sequence) copied unconverted
// from elsewhere, such as subjects taken from library records or comments
// typed on Windows; they may outnumber its UTF-8 characters several times
// over. In a Windows-1252 file nearly every non-ASCII byte is stray, and a
// well-formed sequence comes about where an accented letter is directly
// followed by a sign: a capital before a closing quotation mark (AMANHÃ»),
// a letter before a no-break space and a guillemet (amitié »). Stray bytes
// read as their Windows-1252 characters either way; what is to be chosen is
// how each well-formed sequence reads. Counts alone cannot tell: a small
// UTF-8 library may hold nine stray bytes per UTF-8 character, a short
// Windows-1252 file one chance sequence per two stray bytes. So each word
// that holds a sequence is judged by what it becomes under each reading
// (readWord): LÃ©vi against Lévi, amiti頻 against amitié ». Double
// quotation marks left unpaired in the word's field (its line between TABs
// or ASCII double quotes) count against a reading. A word that reads as well
// either way by itself is settled by them only where a quotation closes
// within the field: a mark the word makes under one reading alone closes a
// quotation of its kind that marks typed in the same encoding opened before
// it ("“A IRMÃ”" and "« Et voilà »" typed on Windows). A mark it would leave
// unpaired, or pair with a mark after it, of another kind or encoding, or of
// another field or line, is weak (a quotation left open, an inch mark, one
// that runs over two lines) and decides nothing. A word that reads as well
// (or as badly) either way and is not so settled follows the words the file
// has judged, and adds to neither side; where they are as many each way
// (mostly none), it follows the counts: UTF-8 when there is at least one
// telling sequence per eight stray bytes, or when the sequences of any kind
// number at least four times the stray bytes.
//
// A file is given to it in parts, each part holding whole lines: first all of
// it to count(), then (when needsWords()) all of it to weigh(), then any part
// to decode(). The bytes after a byte-order mark are given, without it.
class TextFileEvidence {
public:
    // After a UTF-8 byte-order mark every sequence reads as UTF-8 (and every
    // stray byte as its Windows-1252 character).
    explicit TextFileEvidence(bool utf8ByteOrderMark);

    // Counts the sequences and stray bytes of a part of the file; no
    // sequence may be cut between two parts.
    void count(QByteArrayView bytes);

    // Whether the words must be weighed: only a file with stray bytes has
    // sequences to choose a reading for.
    bool needsWords() const;

    // Weighs the words of a part of the file, after count() has seen all of
    // it: whole lines.
    void weigh(QByteArrayView bytes);

    // Decodes a part of the file (the whole of it, or whole lines) by the
    // rule.
    QString decode(QByteArrayView bytes) const;

private:
    bool leansToUtf8() const;

    bool utf8ByteOrderMark_;
    qint64 multiByteSequences_ = 0;
    qint64 tellingSequences_ = 0;
    qint64 strayBytes_ = 0;
    qint64 utf8Words_ = 0;
    qint64 ansiWords_ = 0;
};
