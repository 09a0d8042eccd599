/*
 * Writes PNG files and edits their chunks. PngFile emits the signature, IHDR, and for palette
 * pictures PLTE and optionally tRNS. It then builds each row of each Adam7 pass, or of the single
 * pass, with PngRow and filters it with AppendFilteredRow, cycling through all five filter types.
 * The filtered stream is deflated once, split into IDAT chunks and closed with IEND. PngChunkAt
 * walks a file by its length fields, and PngWithChunksBefore inserts chunks at the offset it
 * returns.
 */
#include "pictures/PngBytes.h"

#include "pictures/PictureChannels.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace {

// The bytes of one row of samples, packed at the layout's depth.
TBytes PngRow(const TIndexedPicture& picture, const TPngLayout& layout, int y, int xStart, int xStep)
{
    TBytes row;
    int bits = 0;
    // Samples below 8 bits collect here, first sample in the highest bits, until a whole byte is
    // ready.
    unsigned pending = 0;
    auto sample = [&](unsigned value) {
        if (layout.BitDepth == 16) {
            row.push_back(std::uint8_t(value >> 8));
            row.push_back(std::uint8_t(value & 0xFF));
        } else if (layout.BitDepth == 8) {
            row.push_back(std::uint8_t(value));
        } else {
            pending = pending << layout.BitDepth | value;
            bits += layout.BitDepth;
            if (bits == 8) {
                row.push_back(std::uint8_t(pending));
                bits = 0;
                pending = 0;
            }
        }
    };
    // An 8-bit value at the layout's depth.
    auto scaled = [&](int value) {
        // 16-bit depth multiplies by 257, so 0xFF becomes 0xFFFF; lower depths keep the top bits,
        // so 200 at depth 4 becomes 12. Palette indexes below are not scaled and must fit the
        // depth.
        return layout.BitDepth == 16 ? unsigned(value) * 257 : unsigned(value) >> (8 - layout.BitDepth);
    };
    for (int x = xStart; x < picture.Width; x += xStep) {
        const std::uint32_t colour = Pixel(picture, x, y);
        switch (layout.ColourType) {
        case 0:
            sample(scaled(Grey(colour)));
            break;
        case 2:
            sample(scaled(Red(colour)));
            sample(scaled(Green(colour)));
            sample(scaled(Blue(colour)));
            break;
        case 3:
            sample(Index(picture, x, y));
            break;
        case 4:
            sample(scaled(Grey(colour)));
            sample(scaled(Alpha(colour)));
            break;
        // Colour type 6, and any type not listed above, writes RGBA.
        default:
            sample(scaled(Red(colour)));
            sample(scaled(Green(colour)));
            sample(scaled(Blue(colour)));
            sample(scaled(Alpha(colour)));
            break;
        }
    }
    // A partial last byte is padded with zero bits on the right: at depth 2, the samples 1, 2, 3
    // give 0b01101100.
    if (bits > 0)
        row.push_back(std::uint8_t(pending << (8 - bits)));
    return row;
}

int PaethPredictor(int a, int b, int c)
{
    // Returns the neighbour closest to a + b - c, preferring a, then b, on ties: for a = 10, b =
    // 20, c = 15, p = 15 and c is chosen.
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Appends the row filtered with the filter type given (0 to 4).
void AppendFilteredRow(TBytes& out, const TBytes& row, const TBytes& previous, int filter, int pixelBytes)
{
    out.push_back(std::uint8_t(filter));
    for (std::size_t i = 0; i < row.size(); ++i) {
        // a is the byte one whole pixel to the left, b the byte above and c the one above-left.
        // Each is zero at the row's first pixel or on a pass's first row, where previous is empty.
        const int a = i >= std::size_t(pixelBytes) ? row[i - std::size_t(pixelBytes)] : 0;
        const int b = previous.empty() ? 0 : previous[i];
        const int c = previous.empty() || i < std::size_t(pixelBytes) ? 0 : previous[i - std::size_t(pixelBytes)];
        // The average filter floors, and type 0 predicts zero, so the row is copied.
        const int predicted = filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2 : filter == 4 ? PaethPredictor(a, b, c) : 0;
        // Differences wrap modulo 256, as the filters define them.
        out.push_back(std::uint8_t((row[i] - predicted) & 0xFF));
    }
}

int PngChannels(int colourType)
{
    return colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
}

}  // namespace

TBytes PngSignature() { return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}; }

TBytes PngChunk(const char* type, const TBytes& data, std::optional<std::uint32_t> length)
{
    TBytes chunk;
    AppendBigEndian32(chunk, length.value_or(std::uint32_t(data.size())));
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    // The CRC covers the type and data but not the length field, so a false length given in place
    // of the real one leaves the CRC computed over the data actually written.
    const uLong crc = crc32(0, chunk.data() + 4, uInt(chunk.size() - 4));
    AppendBigEndian32(chunk, std::uint32_t(crc));
    return chunk;
}

std::ptrdiff_t PngChunkAt(const TBytes& png, const char* type)
{
    // Chunks start after the 8-byte signature, and each takes 12 bytes plus its data (length,
    // type, CRC). The loop stops once fewer than 8 bytes remain for a length and type.
    for (std::size_t at = 8; at + 8 <= png.size();) {
        if (std::equal(type, type + 4, png.begin() + std::ptrdiff_t(at + 4)))
            return std::ptrdiff_t(at);
        const std::size_t length = std::size_t(png[at]) << 24 | std::size_t(png[at + 1]) << 16
                                   | std::size_t(png[at + 2]) << 8 | png[at + 3];
        at += 12 + length;
    }
    return -1;
}

TBytes PngWithChunksBefore(const TBytes& png, const char* type, const TBytes& chunks)
{
    TBytes with = png;
    with.insert(with.begin() + PngChunkAt(png, type), chunks.begin(), chunks.end());
    return with;
}

TBytes PngDeflated(const TBytes& data)
{
    // compressBound sizes the buffer for the worst case; compress2 at level 9 writes the actual
    // size back, and the buffer is cut to it.
    uLongf size = compressBound(uLong(data.size()));
    TBytes compressed(size);
    compress2(compressed.data(), &size, data.data(), uLong(data.size()), 9);
    compressed.resize(size);
    return compressed;
}

TBytes PngCompressedTextChunk(const char* type, std::size_t length)
{
    // The keyword, then for iTXt: compressed, by deflate, no language, no
    // translated keyword; for zTXt: by deflate.
    const std::string_view fields = std::string_view(type) == "iTXt" ? std::string_view("Comment\0\1\0\0\0", 12)
                                                                      : std::string_view("Comment\0\0", 9);
    TBytes data(fields.begin(), fields.end());
    Append(data, PngDeflated(TBytes(length, 'a')));
    return PngChunk(type, data);
}

TBytes PngFile(const TIndexedPicture& picture, const TPngLayout& layout)
{
    TBytes png = PngSignature();
    TBytes header;
    AppendBigEndian32(header, std::uint32_t(picture.Width));
    AppendBigEndian32(header, std::uint32_t(picture.Height));
    header.push_back(std::uint8_t(layout.BitDepth));
    header.push_back(std::uint8_t(layout.ColourType));
    // Compression method 0 and filter method 0; interlace method 1 is Adam7.
    header.insert(header.end(), {0, 0, std::uint8_t(layout.Interlaced ? 1 : 0)});
    const TBytes ihdr = PngChunk("IHDR", header);
    png.insert(png.end(), ihdr.begin(), ihdr.end());
    if (layout.ColourType == 3) {
        TBytes entries;
        TBytes alphas;
        // Alphas follow the palette's order, so the tRNS chunk holds one alpha per PLTE entry.
        for (const std::uint32_t colour : picture.Palette) {
            entries.insert(entries.end(), {std::uint8_t(Red(colour)), std::uint8_t(Green(colour)), std::uint8_t(Blue(colour))});
            alphas.push_back(std::uint8_t(Alpha(colour)));
        }
        const TBytes plte = PngChunk("PLTE", entries);
        png.insert(png.end(), plte.begin(), plte.end());
        if (layout.PaletteTransparency) {
            const TBytes trns = PngChunk("tRNS", alphas);
            png.insert(png.end(), trns.begin(), trns.end());
        }
    }

    struct Pass {
        int XStart, YStart, XStep, YStep;
    };
    const std::vector<Pass> passes = layout.Interlaced
                                         ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                                             {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                                         : std::vector<Pass>{{0, 0, 1, 1}};
    // The filter's left distance is the bytes of one pixel, rounded up to 1 below 8 bits: 16-bit
    // RGBA gives 8, and 4-bit grey gives 1.
    const int pixelBytes = std::max(1, PngChannels(layout.ColourType) * layout.BitDepth / 8);
    TBytes filtered;
    int rowNumber = 0;
    for (const Pass& pass : passes) {
        // A pass starting beyond the width has no pixels in any row, so it writes no rows.
        if (pass.XStart >= picture.Width)
            continue;
        // Reset for each pass, so a pass's first row is filtered as if no row lay above it.
        TBytes previous;
        for (int y = pass.YStart; y < picture.Height; y += pass.YStep) {
            const TBytes row = PngRow(picture, layout, y, pass.XStart, pass.XStep);
            // The row counter runs across passes, so filter types 0 to 4 take turns over the whole
            // image.
            AppendFilteredRow(filtered, row, previous, rowNumber++ % 5, pixelBytes);
            previous = row;
        }
    }
    const TBytes compressed = PngDeflated(filtered);
    // Larger pictures split their data over several chunks, as many encoders do.
    constexpr std::size_t ChunkData = 8192;
    // 8192 bytes to a chunk: 20000 compressed bytes give chunks of 8192, 8192 and 3616.
    for (std::size_t at = 0; at < compressed.size(); at += ChunkData) {
        const TBytes part(compressed.begin() + std::ptrdiff_t(at),
                          compressed.begin() + std::ptrdiff_t(std::min(compressed.size(), at + ChunkData)));
        const TBytes idat = PngChunk("IDAT", part);
        png.insert(png.end(), idat.begin(), idat.end());
    }
    const TBytes iend = PngChunk("IEND", {});
    png.insert(png.end(), iend.begin(), iend.end());
    return png;
}
