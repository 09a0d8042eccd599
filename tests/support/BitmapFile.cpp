/*
 * Builds a Windows bitmap in memory from the 14-byte file header, an info header sized by
 * infoSize, a colour table for depths up to 8 bits, and the caller's pixel bytes appended
 * unchanged. The total size and pixel offset are worked out from the pieces as they are joined.
 */
#include "support/BitmapFile.h"

#include <QtEndian>

#include <algorithm>

QByteArray MakeBitmap(const BitmapFields& fields, const QByteArray& pixels)
{
    const qint32 size = fields.infoSize;
    const bool full = size == 40 || size == 64 || size == 108 || size == 124;
    // The buffer is never shorter than the fields written into it. A full size of 64 keeps 64
    // bytes, an odd size of 8 grows to 12, and an odd size of 20 keeps 20, zero past the core
    // fields.
    QByteArray info(std::max(size, full ? 40 : 12), '\0');
    qToLittleEndian<qint32>(size, info.data());
    if (full) {
        qToLittleEndian<qint32>(fields.width, info.data() + 4);
        qToLittleEndian<qint32>(fields.height, info.data() + 8);
        qToLittleEndian<quint16>(1, info.data() + 12);
        qToLittleEndian<quint16>(fields.bitCount, info.data() + 14);
        qToLittleEndian<quint32>(fields.compression, info.data() + 16);
        qToLittleEndian<qint32>(fields.coloursUsed, info.data() + 32);
    } else {
        qToLittleEndian<qint16>(qint16(fields.width), info.data() + 4);
        qToLittleEndian<qint16>(qint16(fields.height), info.data() + 6);
        qToLittleEndian<quint16>(1, info.data() + 8);
        qToLittleEndian<quint16>(fields.bitCount, info.data() + 10);
    }

    QByteArray palette;
    // Depths above 8 get no table; otherwise a non-zero coloursUsed wins, else 2^bitCount, so 4
    // bits gives 16 entries.
    const int colours = fields.bitCount > 8 ? 0 : fields.coloursUsed != 0 ? fields.coloursUsed : 1 << fields.bitCount;
    // Only a size of exactly 12 takes 3-byte entries; an odd size such as 20 still takes 4-byte
    // ones, stored blue, green, red.
    const qsizetype entry = size == 12 ? 3 : 4;
    const QByteArray red("\0\0\xff\0", 4);
    const QByteArray blue("\xff\0\0\0", 4);
    const QByteArray black(4, '\0');
    for (int i = 0; i < colours; ++i)
        palette.append((i == 0 ? red : i == 1 ? blue : black).left(entry));

    QByteArray file(14, '\0');
    file[0] = 'B';
    file[1] = 'M';
    // For a 40-byte header with a 2-entry table, headers is 14 + 40 = 54 and the default pixel
    // offset 54 + 8 = 62.
    const auto headers = quint32(file.size() + info.size());
    qToLittleEndian<quint32>(quint32(headers + palette.size() + pixels.size()), file.data() + 2);
    qToLittleEndian<quint32>(fields.pixelOffset.value_or(quint32(headers + palette.size())), file.data() + 10);
    return file + info + palette + pixels;
}
