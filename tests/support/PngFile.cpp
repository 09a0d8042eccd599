#include "support/PngFile.h"

#include "pictures/PngBytes.h"
#include "support/ByteArray.h"

QByteArray PngChunk(const QByteArray& type, const QByteArray& data, std::optional<quint32> length)
{
    return ByteArrayOf(PngChunk(type.constData(), BytesOf(data), length));
}

qsizetype PngChunkAt(const QByteArray& png, const QByteArray& type)
{
    return qsizetype(PngChunkAt(BytesOf(png), type.constData()));
}
