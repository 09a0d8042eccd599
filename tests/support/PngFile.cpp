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

QByteArray MakePng(const PngFields& fields, const std::function<QByteArray(int y)>& row)
{
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(fields.width, header.data());
    qToBigEndian<quint32>(fields.height, header.data() + 4);
    header[8] = char(fields.bitDepth);
    header[9] = char(fields.colourType);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png += PngChunk("IHDR", header);
    if (!fields.palette.isEmpty())
        png += PngChunk("PLTE", fields.palette);
    if (!fields.transparency.isEmpty())
        png += PngChunk("tRNS", fields.transparency);

    z_stream stream{};
    deflateInit(&stream, Z_DEFAULT_COMPRESSION);
    QByteArray compressed;
    char out[1 << 16];
    const auto deflateSome = [&](QByteArray input, int flush) {
        stream.next_in = reinterpret_cast<Bytef*>(input.data());
        stream.avail_in = uInt(input.size());
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out);
            stream.avail_out = sizeof out;
            deflate(&stream, flush);
            compressed.append(out, qsizetype(sizeof out - stream.avail_out));
        } while (stream.avail_out == 0);
    };
    for (int y = 0; y < int(fields.height); ++y)
        deflateSome(QByteArray(1, '\0') + row(y), Z_NO_FLUSH);
    deflateSome(QByteArray(), Z_FINISH);
    deflateEnd(&stream);
    return png + PngChunk("IDAT", compressed) + PngChunk("IEND", QByteArray());
}
