// Bytes of a picture file read at offsets, for the parsers that look at a
// file's structure before a decoder is given it.
#pragma once

#include <QByteArray>

// Every read past the end gives 0 and is remembered, so a parser can check
// once whether what it read was there.
class ByteReader {
public:
    explicit ByteReader(const QByteArray& data)
        : bytes_(reinterpret_cast<const uchar*>(data.constData())), size_(data.size())
    {
    }

    qsizetype Size() const { return size_; }
    bool Past() const { return past_; }

    uchar Byte(qsizetype at)
    {
        if (at < 0 || at >= size_) {
            past_ = true;
            return 0;
        }
        return bytes_[at];
    }
    // Little-endian, as bitmaps and GIFs store numbers.
    quint16 Word(qsizetype at) { return quint16(Byte(at) | Byte(at + 1) << 8); }
    quint32 DWord(qsizetype at) { return quint32(Word(at)) | quint32(Word(at + 2)) << 16; }
    // Big-endian, as PNGs store them.
    quint32 BigDWord(qsizetype at)
    {
        return quint32(Byte(at)) << 24 | quint32(Byte(at + 1)) << 16 | quint32(Byte(at + 2)) << 8 | Byte(at + 3);
    }

private:
    const uchar* bytes_;
    qsizetype size_;
    bool past_ = false;
};
