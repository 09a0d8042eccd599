/*
 * Walks a PNG's chunks from after the signature up to IEND, noting each one's start, data length
 * and type, and refuses data where a chunk's data run past the end. PngPictureBytes rebuilds the
 * file from that list, keeping the critical chunks and tRNS, and returns the data untouched when
 * nothing is dropped.
 */
#include "platform/graphics/PngChunks.h"

#include "platform/graphics/ByteReader.h"

#include <algorithm>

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
        // Written as a subtraction so a large offset cannot overflow; once a chunk's CRC runs past
        // the end, the next pass fails here.
        if (HeaderSize > file.Size() - at)
            return std::nullopt;
        const qsizetype length = file.BigDWord(at);
        // The CRC is not counted here, so an IEND without one still passes.
        if (length > file.Size() - at - HeaderSize)
            return std::nullopt;
        chunks.push_back(TPngChunk{at, length, data.mid(at + 4, 4)});
        if (chunks.back().Type == "IEND")
            return chunks;
        at += HeaderSize + length + CrcSize;
    }
}

QByteArray PngPictureBytes(const QByteArray& data, const std::vector<TPngChunk>& chunks)
{
    constexpr qsizetype BitDepth = HeaderSize + 8;
    constexpr qsizetype ColourType = HeaderSize + 9;
    constexpr char Truecolour = 2;
    const TPngChunk& header = chunks.front();
    // IHDR's data follow its 8-byte header: the bit depth is their 9th byte and the colour type
    // their 10th, both inside a length of 13.
    const bool misreadKey = header.Type == "IHDR" && header.Length >= 13 && data[header.At + BitDepth] == 16 &&
                            data[header.At + ColourType] == Truecolour;
    const auto kept = [&](const TPngChunk& chunk) {
        const bool critical = !(chunk.Type[0] & 0x20);  // the type's first letter in upper case
        return critical || (chunk.Type == "tRNS" && !misreadKey);
    };
    if (std::all_of(chunks.begin(), chunks.end(), kept))
        return data;
    QByteArray readable = data.left(SignatureSize);
    for (const TPngChunk& chunk : chunks)
        if (kept(chunk))
            readable += data.mid(chunk.At, HeaderSize + chunk.Length + CrcSize);  // IEND may end without its CRC
    return readable;
}
