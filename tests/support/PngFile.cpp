/*
 * Writes a PNG: the signature, IHDR from the fields, optional PLTE and tRNS, then one IDAT and
 * IEND. Rows come from the callback one at a time and go straight into a zlib deflate stream, so
 * only the compressed data builds up.
 */
#include "support/PngFile.h"

#include "pictures/PngBytes.h"
#include "support/ByteArray.h"

#include <zlib.h>

QByteArray MakePng(const PngFields& fields, const std::function<QByteArray(int y)>& row)
{
    TBytes header;
    AppendBigEndian32(header, fields.width);
    AppendBigEndian32(header, fields.height);
    // Compression method, filter method and interlace method are all 0.
    Append(header, {std::uint8_t(fields.bitDepth), std::uint8_t(fields.colourType), 0, 0, 0});
    TBytes png = PngSignature();
    Append(png, PngChunk("IHDR", header));
    if (!fields.palette.isEmpty())
        Append(png, PngChunk("PLTE", BytesOf(fields.palette)));
    if (!fields.transparency.isEmpty())
        Append(png, PngChunk("tRNS", BytesOf(fields.transparency)));

    z_stream stream{};
    deflateInit(&stream, Z_DEFAULT_COMPRESSION);
    QByteArray compressed;
    char out[1 << 16];
    // The input is taken by value, so its bytes stay valid while deflate reads them. The loop
    // repeats while out fills completely, which drains all output pending for this input.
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
        deflateSome(QByteArray(1, '\0') + row(y), Z_NO_FLUSH);  // filter type 0
    // Z_FINISH with no new input flushes what remains and writes the zlib trailer.
    deflateSome(QByteArray(), Z_FINISH);
    deflateEnd(&stream);
    // The whole compressed stream goes into a single IDAT chunk.
    Append(png, PngChunk("IDAT", BytesOf(compressed)));
    Append(png, PngChunk("IEND", {}));
    return ByteArrayOf(png);
}
