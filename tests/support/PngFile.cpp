#include "support/PngFile.h"

#include <QtEndian>

#include <zlib.h>

QByteArray PngChunk(const QByteArray& type, const QByteArray& data, std::optional<quint32> length)
{
    char number[4];
    qToBigEndian<quint32>(length.value_or(quint32(data.size())), number);
    QByteArray chunk(number, 4);
    chunk.append(type).append(data);
    const QByteArray checked = type + data;
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef*>(checked.constData()), uInt(checked.size()))),
                          number);
    return chunk.append(number, 4);
}

qsizetype PngChunkAt(const QByteArray& png, const QByteArray& type)
{
    for (qsizetype at = 8; at + 8 <= png.size(); at += 12 + qsizetype(qFromBigEndian<quint32>(png.constData() + at)))
        if (png.mid(at + 4, 4) == type)
            return at;
    return -1;
}
