/*
 * Builds whole Windows bitmap files from an indexed picture and a layout. BitmapFile writes the
 * info header at the chosen size, then a colour table for depths up to 8 bits, then the pixel rows
 * bottom first unless TopDown is set. Each row comes either from BitmapRow, which packs indexes or
 * colours and pads to four bytes, or from AppendRleRow followed by an escape. The pixel data's
 * size is patched into the info header only after all rows exist. The file header's offset counts
 * the 14-byte file header, the info header and the palette.
 */
#include "pictures/BitmapBytes.h"

#include "pictures/PictureChannels.h"

#include <cstddef>

namespace {

// Overwrites four bytes that must already exist, least significant first, so a field appended as a
// placeholder can be filled in later.
void Put32(TBytes& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + std::size_t(i)] = std::uint8_t((value >> (8 * i)) & 0xFF);
}

// One row of indexes run-length encoded: runs of one index, and literal
// stretches (absolute mode) where the indexes change.
void AppendRleRow(TBytes& data, const TIndexedPicture& picture, int y, bool fourBit)
{
    const int width = picture.Width;
    int x = 0;
    while (x < width) {
        int run = 1;
        // Counts how many following pixels repeat the index at x, capped at 255 because a run's
        // count is one byte.
        while (x + run < width && run < 255 && Index(picture, x + run, y) == Index(picture, x, y))
            ++run;
        // Runs of three or more, and whatever is left in a row's last two pixels, go out as an
        // encoded run of count then index. For 4 bits the index fills both nibbles so every pixel
        // of the run gets it. Example: indexes 5 5 5 7 give run 3 at x = 0, written as 3 then 5
        // (or 0x55).
        if (run >= 3 || width - x < 3) {
            const std::uint8_t index = Index(picture, x, y);
            data.push_back(std::uint8_t(run));
            data.push_back(fourBit ? std::uint8_t(index << 4 | index) : index);
            x += run;
            continue;
        }
        // Otherwise gathers a literal stretch that stops where three equal indexes begin, capped
        // at 254 pixels.
        int literal = 0;
        while (x + literal < width && literal < 254) {
            int ahead = 1;
            while (x + literal + ahead < width && ahead < 3
                   && Index(picture, x + literal + ahead, y) == Index(picture, x + literal, y))
                ++ahead;
            if (ahead >= 3)
                break;
            ++literal;
        }
        // After the zero escape, a count of 0, 1 or 2 means end of line, end of bitmap or delta,
        // so absolute mode needs at least three pixels. Shorter stretches become one-pixel runs,
        // with the index in the high nibble for 4 bits.
        if (literal < 3) {
            for (int i = 0; i < literal; ++i) {
                const std::uint8_t index = Index(picture, x + i, y);
                data.push_back(1);
                data.push_back(fourBit ? std::uint8_t(index << 4) : index);
            }
            x += literal;
            continue;
        }
        // Escape 0 then the count starts absolute mode. For 4 bits, two indexes share a byte, high
        // nibble first, and the last low nibble is zero when the count is odd.
        data.push_back(0);
        data.push_back(std::uint8_t(literal));
        const std::size_t start = data.size();
        if (fourBit) {
            for (int i = 0; i < literal; i += 2) {
                const int high = Index(picture, x + i, y);
                const int low = i + 1 < literal ? Index(picture, x + i + 1, y) : 0;
                data.push_back(std::uint8_t(high << 4 | low));
            }
        } else {
            for (int i = 0; i < literal; ++i)
                data.push_back(Index(picture, x + i, y));
        }
        // Absolute data must end on a 16-bit boundary. Example: 5 four-bit pixels take 3 bytes,
        // plus one zero.
        if ((data.size() - start) % 2 != 0)
            data.push_back(0);
        x += literal;
    }
}

// Packs one row at layout.BitCount and pads it with zeros to a multiple of 4 bytes, the stride
// every bitmap row has.
TBytes BitmapRow(const TIndexedPicture& picture, const TBitmapLayout& layout, int y)
{
    TBytes row;
    const int width = picture.Width;
    if (layout.BitCount <= 8) {
        int bits = 0;
        std::uint8_t pending = 0;
        for (int x = 0; x < width; ++x) {
            // Indexes of 1, 4 or 8 bits shift in leftmost first, and a byte is flushed once it
            // holds 8 bits. A partial last byte is shifted up so its pixels sit in the high bits.
            // Example: 4-bit indexes 1, 2, 3 give 0x12 then 0x30.
            pending = std::uint8_t(pending << layout.BitCount | Index(picture, x, y));
            bits += layout.BitCount;
            if (bits == 8) {
                row.push_back(pending);
                bits = 0;
                pending = 0;
            }
        }
        if (bits > 0)
            row.push_back(std::uint8_t(pending << (8 - bits)));
    } else {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t colour = Pixel(picture, x, y);
            if (layout.BitCount == 16) {
                // Under BitFields, 16-bit pixels are 5-6-5, matching the masks 0xF800, 0x07E0 and
                // 0x001F the header writes. Otherwise they are 5-5-5 with the top bit zero.
                const bool fiveSix = layout.Compression == TBitmapCompression::BitFields;
                const unsigned value = fiveSix ? unsigned((Red(colour) >> 3) << 11 | (Green(colour) >> 2) << 5 | Blue(colour) >> 3)
                                               : unsigned((Red(colour) >> 3) << 10 | (Green(colour) >> 3) << 5 | Blue(colour) >> 3);
                AppendLittleEndian16(row, value);
            } else {
                row.push_back(std::uint8_t(Blue(colour)));
                row.push_back(std::uint8_t(Green(colour)));
                row.push_back(std::uint8_t(Red(colour)));
                // The fourth byte of a 32-bit pixel holds alpha only under BitFields; otherwise it
                // is zero.
                if (layout.BitCount == 32)
                    row.push_back(layout.Compression == TBitmapCompression::BitFields ? std::uint8_t(Alpha(colour)) : 0);
            }
        }
    }
    // Example: a 3-pixel 24-bit row is 9 bytes, padded to 12.
    while (row.size() % 4 != 0)
        row.push_back(0);
    return row;
}

}  // namespace

TBytes BitmapFile(const TIndexedPicture& picture, const TBitmapLayout& layout)
{
    // An info size of 12 selects the core header: 16-bit width and height, and no compression,
    // size or colour-count fields.
    const bool core = layout.InfoSize == 12;
    TBytes info;
    AppendLittleEndian32(info, std::uint32_t(layout.InfoSize));
    if (core) {
        AppendLittleEndian16(info, unsigned(picture.Width));
        AppendLittleEndian16(info, unsigned(picture.Height));
        AppendLittleEndian16(info, 1);
        AppendLittleEndian16(info, unsigned(layout.BitCount));
    } else {
        AppendLittleEndian32(info, std::uint32_t(picture.Width));
        // A negative height marks rows stored top first, the same flag that orders the rows below.
        AppendLittleEndian32(info, std::uint32_t(layout.TopDown ? -picture.Height : picture.Height));
        AppendLittleEndian16(info, 1);
        AppendLittleEndian16(info, unsigned(layout.BitCount));
        AppendLittleEndian32(info, std::uint32_t(layout.Compression));
        AppendLittleEndian32(info, 0);  // the pixel data's size, filled in below
        AppendLittleEndian32(info, 2835);
        AppendLittleEndian32(info, 2835);
        // Colours used: the palette's size at indexed depths, 0 otherwise.
        AppendLittleEndian32(info, layout.BitCount <= 8 ? std::uint32_t(picture.Palette.size()) : 0);
        AppendLittleEndian32(info, 0);
        // 108- and 124-byte headers hold four masks, nonzero only under BitFields, and a colour
        // space type. resize then zero-fills the remaining fields up to the exact size.
        if (layout.InfoSize >= 108) {
            const bool fields = layout.Compression == TBitmapCompression::BitFields;
            const bool sixteen = layout.BitCount == 16;
            AppendLittleEndian32(info, !fields ? 0 : sixteen ? 0xF800 : 0x00FF0000);
            AppendLittleEndian32(info, !fields ? 0 : sixteen ? 0x07E0 : 0x0000FF00);
            AppendLittleEndian32(info, !fields ? 0 : sixteen ? 0x001F : 0x000000FF);
            AppendLittleEndian32(info, !fields || sixteen ? 0 : 0xFF000000);
            AppendLittleEndian32(info, 0x73524742);  // 'sRGB'
            info.resize(std::size_t(layout.InfoSize), 0);
        } else if (layout.Compression == TBitmapCompression::BitFields) {
            const bool sixteen = layout.BitCount == 16;
            AppendLittleEndian32(info, sixteen ? 0xF800 : 0x00FF0000);
            AppendLittleEndian32(info, sixteen ? 0x07E0 : 0x0000FF00);
            AppendLittleEndian32(info, sixteen ? 0x001F : 0x000000FF);
        }
    }

    // A core header has no count of colours: its table holds 2^BitCount.
    std::vector<std::uint32_t> colours = picture.Palette;
    if (core && layout.BitCount <= 8)
        colours.resize(std::size_t(1) << layout.BitCount, 0);
    TBytes palette;
    // Entries are stored blue, green, red, plus a zero fourth byte except in the core header's
    // three-byte entries.
    if (layout.BitCount <= 8)
        for (const std::uint32_t colour : colours) {
            palette.push_back(std::uint8_t(Blue(colour)));
            palette.push_back(std::uint8_t(Green(colour)));
            palette.push_back(std::uint8_t(Red(colour)));
            if (!core)
                palette.push_back(0);
        }

    TBytes pixels;
    const bool rle = layout.Compression == TBitmapCompression::Rle8 || layout.Compression == TBitmapCompression::Rle4;
    for (int row = 0; row < picture.Height; ++row) {
        // The file's first row is the picture's bottom one unless TopDown is set.
        const int y = layout.TopDown ? row : picture.Height - 1 - row;
        if (rle) {
            AppendRleRow(pixels, picture, y, layout.Compression == TBitmapCompression::Rle4);
            // Escape 0 opens the row's closing code; the last row gets end of bitmap alone, with
            // no end of line before it.
            pixels.push_back(0);
            pixels.push_back(row + 1 < picture.Height ? 0 : 1);  // end of line, or of the bitmap
        } else {
            const TBytes bytes = BitmapRow(picture, layout, y);
            pixels.insert(pixels.end(), bytes.begin(), bytes.end());
        }
    }
    // Offset 20 of the info header is the size placeholder appended above; the core header has no
    // such field.
    if (!core)
        Put32(info, 20, std::uint32_t(pixels.size()));

    TBytes file{'B', 'M'};
    // The file size field adds the pixel bytes to this offset.
    const auto offset = std::uint32_t(14 + info.size() + palette.size());
    AppendLittleEndian32(file, offset + std::uint32_t(pixels.size()));
    AppendLittleEndian32(file, 0);
    AppendLittleEndian32(file, offset);
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), palette.begin(), palette.end());
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}
