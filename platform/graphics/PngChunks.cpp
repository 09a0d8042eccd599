#include "platform/graphics/PngChunks.h"

#include "platform/graphics/ByteReader.h"

namespace {

constexpr char Signature[] = "\x89PNG\r\n\x1a\n";
constexpr qsizetype SignatureSize = 8;
constexpr qsizetype HeaderSize = 8;  // the data's length and the type
constexpr qsizetype CrcSize = 4;

}  // namespace

std::optional<std::vector<TPngChunk>> ReadPngChunks(const QByteArray& data)
{
    if (!data.startsWith(QByteArrayView(Signature, SignatureSize)))
        return std::nullopt;
    ByteReader file(data);
    std::vector<TPngChunk> chunks;
    for (qsizetype at = SignatureSize;;) {
        if (HeaderSize > file.Size() - at)
            return std::nullopt;
        const qsizetype length = file.BigDWord(at);
        if (length > file.Size() - at - HeaderSize)
            return std::nullopt;
        chunks.push_back(TPngChunk{at, length, data.mid(at + 4, 4)});
        if (chunks.back().Type == "IEND")
            return chunks;
        at += HeaderSize + length + CrcSize;
    }
}

QByteArray WithoutColourKeyQtMisreads(const QByteArray& data, const std::vector<TPngChunk>& chunks)
{
    constexpr qsizetype BitDepth = HeaderSize + 8;
    constexpr qsizetype ColourType = HeaderSize + 9;
    constexpr char Truecolour = 2;
    const TPngChunk& header = chunks.front();
    if (header.Type != "IHDR" || header.Length < 13 || data[header.At + BitDepth] != 16 ||
        data[header.At + ColourType] != Truecolour)
        return data;
    QByteArray readable;
    qsizetype copied = 0;
    for (const TPngChunk& chunk : chunks)
        if (chunk.Type == "tRNS") {
            readable += data.mid(copied, chunk.At - copied);
            copied = chunk.At + HeaderSize + chunk.Length + CrcSize;
        }
    return copied == 0 ? data : readable + data.mid(copied);
}
