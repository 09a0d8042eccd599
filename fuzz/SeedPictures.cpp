/*
 * Builds complete BMP, GIF, PNG and JPEG files in memory from palette pictures, including the test
 * card that TestCard draws. BitmapFile, GifFile and PngFile write their headers, palettes and
 * pixel data byte by byte. Small helpers in the anonymous namespace supply little- and big-endian
 * integers, row packing, run-length and LZW coding, and PNG filtering. zlib deflates PNG data and
 * computes chunk CRCs, and libjpeg encodes JPEGs into a memory buffer. Every encoder reads Indexes
 * row-major and looks colours up in the 0xAARRGGBB Palette, so Indexes must hold Width*Height
 * entries that all fall inside the palette. The functions share no state, and each call returns a
 * whole file.
 */
#include "fuzz/SeedPictures.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <utility>

// jpeglib.h uses size_t and FILE without including their headers.
#include <jpeglib.h>
#include <zlib.h>

namespace {

// Appends the low 16 bits least significant byte first, as BMP and GIF store integers; 0x1234
// gives 0x34, 0x12.
void Append16(TBytes& bytes, unsigned value)
{
    bytes.push_back(std::uint8_t(value & 0xFF));
    bytes.push_back(std::uint8_t((value >> 8) & 0xFF));
}

// Two little-endian halves, low half first, so 0x11223344 gives 44 33 22 11.
void Append32(TBytes& bytes, std::uint32_t value)
{
    Append16(bytes, value & 0xFFFF);
    Append16(bytes, value >> 16);
}

// Overwrites four bytes already present at offset at, little-endian, to fill in a value known only
// after later data is built; at+3 must lie inside bytes.
void Put32(TBytes& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + std::size_t(i)] = std::uint8_t((value >> (8 * i)) & 0xFF);
}

// Most significant byte first, as PNG stores lengths, sizes and CRCs.
void AppendBigEndian32(TBytes& bytes, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(std::uint8_t((value >> shift) & 0xFF));
}

int Red(std::uint32_t colour) { return int((colour >> 16) & 0xFF); }
int Green(std::uint32_t colour) { return int((colour >> 8) & 0xFF); }
int Blue(std::uint32_t colour) { return int(colour & 0xFF); }
int Alpha(std::uint32_t colour) { return int(colour >> 24); }
// Integer luminance with weights summing to 256, so the shift divides exactly and white (255, 255,
// 255) stays 255.
int Grey(std::uint32_t colour) { return (Red(colour) * 77 + Green(colour) * 150 + Blue(colour) * 29) >> 8; }

// Row-major lookup at y*Width+x, done in size_t so large pictures do not overflow int; the index
// is then resolved through the palette.
std::uint32_t Pixel(const TIndexedPicture& picture, int x, int y)
{
    return picture.Palette[picture.Indexes[std::size_t(y) * std::size_t(picture.Width) + std::size_t(x)]];
}

std::uint8_t Index(const TIndexedPicture& picture, int x, int y)
{
    return picture.Indexes[std::size_t(y) * std::size_t(picture.Width) + std::size_t(x)];
}

// The bits a table of entries needs: 2^bits >= entries, at least 1.
int TableBits(std::size_t entries)
{
    // Starts at 1 because GIF tables hold at least two entries: 0 or 2 entries give 1 bit, 3 gives
    // 2, 256 gives 8 and 257 gives 9.
    int bits = 1;
    while ((std::size_t(1) << bits) < entries)
        ++bits;
    return bits;
}

// ---- Windows bitmaps

// One row of indexes run-length encoded: runs of one index, and literal
// stretches (absolute mode) where the indexes change.
void AppendRleRow(TBytes& data, const TIndexedPicture& picture, int y, bool fourBit)
{
    // Encoded mode is a count byte and then an index byte. Absolute mode is a 0 byte, a count of
    // at least 3 and the indexes, padded to an even length, because counts 0 to 2 after a 0 byte
    // are escapes. For the row A A B C C C this emits 0 3 A A B 0, then 3 C.
    const int width = picture.Width;
    int x = 0;
    while (x < width) {
        int run = 1;
        // Count bytes stop at 255, so longer runs split into several encoded pairs.
        while (x + run < width && run < 255 && Index(picture, x + run, y) == Index(picture, x, y))
            ++run;
        // Runs of three or more, and the last one or two pixels of a row, always use encoded mode.
        if (run >= 3 || width - x < 3) {
            const std::uint8_t index = Index(picture, x, y);
            data.push_back(std::uint8_t(run));
            data.push_back(fourBit ? std::uint8_t(index << 4 | index) : index);
            x += run;
            continue;
        }
        int literal = 0;
        // Grows the literal stretch until the next three pixels are the same, so that run can be
        // encoded; 254 keeps the count within a byte.
        while (x + literal < width && literal < 254) {
            int ahead = 1;
            while (x + literal + ahead < width && ahead < 3
                   && Index(picture, x + literal + ahead, y) == Index(picture, x + literal, y))
                ++ahead;
            if (ahead >= 3)
                break;
            ++literal;
        }
        // A stretch of one or two pixels cannot use absolute mode, so each of its pixels becomes a
        // run of 1.
        if (literal < 3) {
            for (int i = 0; i < literal; ++i) {
                const std::uint8_t index = Index(picture, x + i, y);
                data.push_back(1);
                // For 4-bit data a run of 1 uses only the high nibble.
                data.push_back(fourBit ? std::uint8_t(index << 4) : index);
            }
            x += literal;
            continue;
        }
        data.push_back(0);
        data.push_back(std::uint8_t(literal));
        const std::size_t start = data.size();
        // Packs two 4-bit indexes per byte, high nibble first; an odd count leaves the last low
        // nibble 0, so 5 indexes take 3 bytes.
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
        // Absolute data must end on a 16-bit boundary, so 3 bytes get one pad byte.
        if ((data.size() - start) % 2 != 0)
            data.push_back(0);
        x += literal;
    }
}

// Returns one stored row: indexes packed most significant bit first for depths up to 8, and
// colours for 16, 24 and 32 bits, padded to a multiple of 4 bytes.
TBytes BitmapRow(const TIndexedPicture& picture, const TBitmapLayout& layout, int y)
{
    TBytes row;
    const int width = picture.Width;
    if (layout.BitCount <= 8) {
        int bits = 0;
        std::uint8_t pending = 0;
        for (int x = 0; x < width; ++x) {
            // BitCount is 1, 4 or 8, which all divide 8, so a byte is always full exactly when
            // bits reaches 8 and the uint8_t cast drops nothing pending.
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
                // BitFields selects 5-6-5, matching the masks BitfieldFile writes into the header;
                // otherwise 5-5-5. Red 255 becomes 31 in the top bits.
                const bool fiveSix = layout.Compression == TBitmapCompression::BitFields;
                const unsigned value = fiveSix ? unsigned((Red(colour) >> 3) << 11 | (Green(colour) >> 2) << 5 | Blue(colour) >> 3)
                                               : unsigned((Red(colour) >> 3) << 10 | (Green(colour) >> 3) << 5 | Blue(colour) >> 3);
                Append16(row, value);
            } else {
                // Channels are stored blue, green, red.
                row.push_back(std::uint8_t(Blue(colour)));
                row.push_back(std::uint8_t(Green(colour)));
                row.push_back(std::uint8_t(Red(colour)));
                if (layout.BitCount == 32)
                    row.push_back(layout.Compression == TBitmapCompression::BitFields ? std::uint8_t(Alpha(colour)) : 0);
            }
        }
    }
    // Every stored row is a multiple of 4 bytes, so 3 pixels at 24 bits take 9 bytes plus 3 of
    // padding.
    while (row.size() % 4 != 0)
        row.push_back(0);
    return row;
}

// ---- GIF

// LZW codes of varying width, least significant bit first, cut into the data
// sub-blocks that follow an image descriptor.
class GifCodeWriter {
public:
    // Packs codes least significant bit first. Fewer than 8 bits stay pending after each call, and
    // codes are at most 12 bits wide, so the 32-bit buffer never overflows.
    void Write(int code, int width)
    {
        buffer_ |= std::uint32_t(code) << bits_;
        bits_ += width;
        for (; bits_ >= 8; bits_ -= 8, buffer_ >>= 8)
            bytes_.push_back(std::uint8_t(buffer_ & 0xFF));
    }
    // Flushes the partial byte, then writes length-prefixed sub-blocks of at most 255 bytes and a
    // 0 terminator: 600 bytes become blocks of 255, 255 and 90. The bit count is not reset, so the
    // method is called once.
    void AppendBlocksTo(TBytes& gif)
    {
        if (bits_ > 0)
            bytes_.push_back(std::uint8_t(buffer_ & 0xFF));
        for (std::size_t at = 0; at < bytes_.size(); at += 255) {
            const std::size_t size = std::min<std::size_t>(255, bytes_.size() - at);
            gif.push_back(std::uint8_t(size));
            gif.insert(gif.end(), bytes_.begin() + std::ptrdiff_t(at), bytes_.begin() + std::ptrdiff_t(at + size));
        }
        gif.push_back(0);
    }

private:
    TBytes bytes_;
    std::uint32_t buffer_ = 0;
    int bits_ = 0;
};

// The frame's indexes compressed as real encoders do: codes widen up to 12
// bits, and the table is cleared when it is full.
void AppendLzw(TBytes& gif, const std::vector<std::uint8_t>& indexes, int minimumCodeSize)
{
    // The minimum code size comes first. Clear is 2^size, end is the next code, and new entries
    // start two codes after clear.
    gif.push_back(std::uint8_t(minimumCodeSize));
    const int clear = 1 << minimumCodeSize;
    const int end = clear + 1;
    GifCodeWriter codes;
    // The code of each (prefix code, index), 0 for none: a flat table, so
    // pictures of many megapixels compress in moments.
    std::vector<std::uint16_t> table(std::size_t(4096) * 256, 0);
    int width = minimumCodeSize + 1;
    int next = clear + 2;
    codes.Write(clear, width);
    // indexes must not be empty, since front() reads its first element.
    int prefix = indexes.front();
    for (std::size_t i = 1; i < indexes.size(); ++i) {
        std::uint16_t& entry = table[std::size_t(prefix) * 256 + indexes[i]];
        // The current string plus this index is already known, so it is extended without output.
        if (entry != 0) {
            prefix = entry;
            continue;
        }
        codes.Write(prefix, width);
        entry = std::uint16_t(next++);
        // A decoder makes each entry one code after the encoder does, so widening waits until next
        // passes 2^width. With minimum size 2, codes are 3 bits until entry 8 is made (next 9),
        // then 4 bits.
        if (next > (1 << width) && width < 12)
            ++width;
        // The table is full once code 4095 is assigned. A clear at the current 12-bit width resets
        // both sides, and coding resumes with the current index as a fresh prefix.
        if (next == 4096) {
            codes.Write(clear, width);
            std::fill(table.begin(), table.end(), 0);
            width = minimumCodeSize + 1;
            next = clear + 2;
        }
        prefix = indexes[i];
    }
    codes.Write(prefix, width);
    // A decoder adds its entry for the last code before it reads the end.
    if (next == (1 << width) && width < 12)
        ++width;
    codes.Write(end, width);
    codes.AppendBlocksTo(gif);
}

// Writes exactly 2^bits RGB triples, filling unused entries with black: 5 colours at 3 bits give 8
// entries, 3 of them zero.
void AppendColourTable(TBytes& gif, const std::vector<std::uint32_t>& palette, int bits)
{
    for (int i = 0; i < (1 << bits); ++i) {
        const std::uint32_t colour = std::size_t(i) < palette.size() ? palette[std::size_t(i)] : 0;
        gif.push_back(std::uint8_t(Red(colour)));
        gif.push_back(std::uint8_t(Green(colour)));
        gif.push_back(std::uint8_t(Blue(colour)));
    }
}

// The rows of an interlaced frame in the order they are stored.
std::vector<int> InterlacedRows(int height)
{
    // The four GIF interlace passes: every 8th row from 0, every 8th from 4, every 4th from 2 and
    // every 2nd from 1. For height 10 this gives 0 8 4 2 6 1 3 5 7 9.
    std::vector<int> rows;
    for (const auto& [start, step] : {std::pair{0, 8}, std::pair{4, 8}, std::pair{2, 4}, std::pair{1, 2}})
        for (int y = start; y < height; y += step)
            rows.push_back(y);
    return rows;
}

// ---- PNG

// The bytes of one row of samples, packed at the layout's depth.
TBytes PngRow(const TIndexedPicture& picture, const TPngLayout& layout, int y, int xStart, int xStep)
{
    // Covers the columns xStart, xStart+xStep and so on, for one Adam7 pass or a whole row when
    // the step is 1.
    TBytes row;
    int bits = 0;
    unsigned pending = 0;
    auto sample = [&](unsigned value) {
        // 16-bit samples are big-endian. Depths below 8 pack most significant bits first, and
        // depths 1, 2 and 4 divide 8 evenly.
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
        // 16 bits repeats the byte (255 becomes 65535); lower depths keep the top bits, so 200 at
        // depth 4 becomes 12.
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
            // Palette pictures store the raw index without scaling, so the bit depth must be wide
            // enough for the largest index.
            sample(Index(picture, x, y));
            break;
        case 4:
            sample(scaled(Grey(colour)));
            sample(scaled(Alpha(colour)));
            break;
        // Colour type 6 and any other value fall here and write RGBA.
        default:
            sample(scaled(Red(colour)));
            sample(scaled(Green(colour)));
            sample(scaled(Blue(colour)));
            sample(scaled(Alpha(colour)));
            break;
        }
    }
    if (bits > 0)
        row.push_back(std::uint8_t(pending << (8 - bits)));
    return row;
}

// Predicts from left (a), above (b) and upper left (c), taking the one nearest a+b-c; ties go to
// a, then b.
int PaethPredictor(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Appends the row filtered with the filter type given (0 to 4).
void AppendFilteredRow(TBytes& out, const TBytes& row, const TBytes& previous, int filter, int pixelBytes)
{
    // The leading byte is the filter type. The byte pixelBytes back is the left neighbour, and an
    // empty previous row (the first row of a pass) reads as zeros; otherwise previous must be as
    // long as row.
    out.push_back(std::uint8_t(filter));
    for (std::size_t i = 0; i < row.size(); ++i) {
        const int a = i >= std::size_t(pixelBytes) ? row[i - std::size_t(pixelBytes)] : 0;
        const int b = previous.empty() ? 0 : previous[i];
        const int c = previous.empty() || i < std::size_t(pixelBytes) ? 0 : previous[i - std::size_t(pixelBytes)];
        // Type 3 floors the average, and types other than 1 to 4 predict 0 and store the row
        // unchanged.
        const int predicted = filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2 : filter == 4 ? PaethPredictor(a, b, c) : 0;
        // Residues wrap modulo 256, so a decoder adding the prediction back recovers the byte.
        out.push_back(std::uint8_t((row[i] - predicted) & 0xFF));
    }
}

int PngChannels(int colourType)
{
    // Greyscale (0) and palette (3) have one sample per pixel.
    return colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
}

// ---- JPEG

void EndJpeg(j_common_ptr info)
{
    // Installed as libjpeg's error_exit: it prints the library's message and ends the process, so
    // JpegFile never returns after a libjpeg failure and needs no longjmp.
    char message[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, message);
    std::fprintf(stderr, "seed_maker: libjpeg: %s\n", message);
    std::exit(1);
}

}  // namespace

TIndexedPicture TestCard(int width, int height, int colours)
{
    TIndexedPicture picture;
    picture.Width = width;
    picture.Height = height;
    for (int i = 0; i < colours; ++i) {
        // Every 7th entry from 3 is half transparent, and every 11th from 5 is fully transparent
        // (unless it is also half), so the palette carries alpha as well as colour.
        const std::uint32_t alpha = i % 7 == 3 ? 0x80 : i % 11 == 5 ? 0 : 0xFF;
        const auto red = std::uint32_t((i * 67 + 20) % 256);
        const auto green = std::uint32_t((i * 151 + 40) % 256);
        const auto blue = std::uint32_t((i * 29 + 90) % 256);
        picture.Palette.push_back(alpha << 24 | red << 16 | green << 8 | blue);
    }
    // The picture splits into 8 columns and 6 rows of bands, at least one pixel each. For 64x48,
    // pixel (10, 20) gets 1 + 3*2 = 7; (x+y)%7 is 2 and x differs from y, so nothing is added.
    const int bandWidth = std::max(1, width / 8);
    const int bandHeight = std::max(1, height / 6);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int index = x / bandWidth + 3 * (y / bandHeight) + ((x + y) % 7 == 0 ? 1 : 0) + (x == y ? 2 : 0);
            // colours must be positive, as it divides the index.
            picture.Indexes.push_back(std::uint8_t(index % colours));
        }
    return picture;
}

TBytes BitmapFile(const TIndexedPicture& picture, const TBitmapLayout& layout)
{
    // A 12-byte core header holds 16-bit sizes and no compression field; every other size starts
    // with the 40-byte header.
    const bool core = layout.InfoSize == 12;
    TBytes info;
    Append32(info, std::uint32_t(layout.InfoSize));
    if (core) {
        Append16(info, unsigned(picture.Width));
        Append16(info, unsigned(picture.Height));
        Append16(info, 1);
        Append16(info, unsigned(layout.BitCount));
    } else {
        Append32(info, std::uint32_t(picture.Width));
        // A negative height marks rows stored top first.
        Append32(info, std::uint32_t(layout.TopDown ? -picture.Height : picture.Height));
        Append16(info, 1);
        Append16(info, unsigned(layout.BitCount));
        Append32(info, std::uint32_t(layout.Compression));
        Append32(info, 0);  // the pixel data's size, filled in below
        // 2835 pixels per metre, about 72 dpi, on both axes.
        Append32(info, 2835);
        Append32(info, 2835);
        // The colours-used count lets the table hold fewer than 2^BitCount entries.
        Append32(info, layout.BitCount <= 8 ? std::uint32_t(picture.Palette.size()) : 0);
        Append32(info, 0);
        // Version 4 and 5 headers always carry four masks, zero without BitFields, then the colour
        // space tag. resize zero-fills the endpoints, gamma and any version 5 fields up to
        // InfoSize.
        if (layout.InfoSize >= 108) {
            const bool fields = layout.Compression == TBitmapCompression::BitFields;
            const bool sixteen = layout.BitCount == 16;
            Append32(info, !fields ? 0 : sixteen ? 0xF800 : 0x00FF0000);
            Append32(info, !fields ? 0 : sixteen ? 0x07E0 : 0x0000FF00);
            Append32(info, !fields ? 0 : sixteen ? 0x001F : 0x000000FF);
            Append32(info, !fields || sixteen ? 0 : 0xFF000000);
            Append32(info, 0x73524742);  // 'sRGB'
            info.resize(std::size_t(layout.InfoSize), 0);
        } else if (layout.Compression == TBitmapCompression::BitFields) {
            const bool sixteen = layout.BitCount == 16;
            Append32(info, sixteen ? 0xF800 : 0x00FF0000);
            Append32(info, sixteen ? 0x07E0 : 0x0000FF00);
            Append32(info, sixteen ? 0x001F : 0x000000FF);
        }
    }

    // A core header has no count of colours: its table holds 2^BitCount.
    std::vector<std::uint32_t> colours = picture.Palette;
    if (core && layout.BitCount <= 8)
        colours.resize(std::size_t(1) << layout.BitCount, 0);
    TBytes palette;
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
        // Without TopDown, the bottom row is stored first.
        const int y = layout.TopDown ? row : picture.Height - 1 - row;
        if (rle) {
            AppendRleRow(pixels, picture, y, layout.Compression == TBitmapCompression::Rle4);
            pixels.push_back(0);
            // A 0 escape then 1 ends the bitmap after its last row; 0 then 0 ends every other row.
            pixels.push_back(row + 1 < picture.Height ? 0 : 1);  // end of line, or of the bitmap
        } else {
            const TBytes bytes = BitmapRow(picture, layout, y);
            pixels.insert(pixels.end(), bytes.begin(), bytes.end());
        }
    }
    // Offset 20 is the image size field: 4 bytes of header size, 8 of dimensions, 4 of planes and
    // depth, 4 of compression.
    if (!core)
        Put32(info, 20, std::uint32_t(pixels.size()));

    TBytes file{'B', 'M'};
    // The pixels start after the 14-byte file header, the info header (with any masks) and the
    // palette. The file size field adds the pixel bytes.
    const auto offset = std::uint32_t(14 + info.size() + palette.size());
    Append32(file, offset + std::uint32_t(pixels.size()));
    Append32(file, 0);
    Append32(file, offset);
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), palette.begin(), palette.end());
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

TBytes GifFile(int screenWidth, int screenHeight, const std::vector<std::uint32_t>& globalTable,
               const std::vector<TGifFrame>& frames)
{
    TBytes gif{'G', 'I', 'F', '8', '9', 'a'};
    Append16(gif, unsigned(screenWidth));
    Append16(gif, unsigned(screenHeight));
    const int globalBits = TableBits(globalTable.size());
    // Set 0x80 marks a global table and 0x70 declares 8-bit colour resolution, and the low bits
    // give the table size as bits-1. The next two bytes are background index 0 and no aspect
    // ratio.
    gif.push_back(!globalTable.empty() ? std::uint8_t(0x80 | 0x70 | (globalBits - 1)) : 0);
    gif.push_back(0);
    gif.push_back(0);
    if (!globalTable.empty())
        AppendColourTable(gif, globalTable, globalBits);
    for (const TGifFrame& frame : frames) {
        // A graphic control extension is written when a frame is transparent or the file has
        // several frames, giving a 10 hundredths of a second delay. Disposal method 1 leaves the
        // frame in place, and bit 0 flags the transparent index, written as 0 when there is none.
        if (frame.Transparent >= 0 || frames.size() > 1) {
            gif.insert(gif.end(), {0x21, 0xF9, 0x04});
            gif.push_back(std::uint8_t(1 << 2 | (frame.Transparent >= 0 ? 1 : 0)));  // keep the frame
            Append16(gif, 10);
            gif.push_back(std::uint8_t(std::max(frame.Transparent, 0)));
            gif.push_back(0);
        }
        const TIndexedPicture& picture = frame.Picture;
        const int bits = TableBits(picture.Palette.size());
        gif.push_back(0x2C);
        Append16(gif, unsigned(frame.Left));
        Append16(gif, unsigned(frame.Top));
        Append16(gif, unsigned(picture.Width));
        Append16(gif, unsigned(picture.Height));
        // Without a local table the frame's indexes refer to the global table. Bit 0x40 marks
        // interlaced row order.
        gif.push_back(std::uint8_t((frame.LocalTable ? 0x80 | (bits - 1) : 0) | (frame.Interlaced ? 0x40 : 0)));
        if (frame.LocalTable)
            AppendColourTable(gif, picture.Palette, bits);
        std::vector<std::uint8_t> indexes;
        std::vector<int> rows;
        if (frame.Interlaced) {
            rows = InterlacedRows(picture.Height);
        } else {
            for (int y = 0; y < picture.Height; ++y)
                rows.push_back(y);
        }
        // Indexes are gathered in storage order, so interlaced frames are compressed with their
        // rows reordered.
        for (const int y : rows)
            for (int x = 0; x < picture.Width; ++x)
                indexes.push_back(Index(picture, x, y));
        // GIF requires a minimum code size of at least 2, even for two-colour palettes.
        AppendLzw(gif, indexes, std::max(2, bits));
    }
    // 0x3B is the trailer after the last frame.
    gif.push_back(0x3B);
    return gif;
}

TBytes PngSignature() { return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}; }

// type must point to four characters. The CRC covers the type and data but not the length, hence
// the 4-byte offset.
TBytes PngChunk(const char* type, const TBytes& data)
{
    TBytes chunk;
    AppendBigEndian32(chunk, std::uint32_t(data.size()));
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    const uLong crc = crc32(0, chunk.data() + 4, uInt(chunk.size() - 4));
    AppendBigEndian32(chunk, std::uint32_t(crc));
    return chunk;
}

TBytes PngFile(const TIndexedPicture& picture, const TPngLayout& layout)
{
    TBytes png = PngSignature();
    TBytes header;
    AppendBigEndian32(header, std::uint32_t(picture.Width));
    AppendBigEndian32(header, std::uint32_t(picture.Height));
    header.push_back(std::uint8_t(layout.BitDepth));
    header.push_back(std::uint8_t(layout.ColourType));
    // Compression and filter method are always 0; the last byte selects Adam7 interlacing.
    header.insert(header.end(), {0, 0, std::uint8_t(layout.Interlaced ? 1 : 0)});
    const TBytes ihdr = PngChunk("IHDR", header);
    png.insert(png.end(), ihdr.begin(), ihdr.end());
    if (layout.ColourType == 3) {
        TBytes entries;
        TBytes alphas;
        for (const std::uint32_t colour : picture.Palette) {
            entries.insert(entries.end(), {std::uint8_t(Red(colour)), std::uint8_t(Green(colour)), std::uint8_t(Blue(colour))});
            alphas.push_back(std::uint8_t(Alpha(colour)));
        }
        const TBytes plte = PngChunk("PLTE", entries);
        png.insert(png.end(), plte.begin(), plte.end());
        // tRNS carries each palette entry's alpha, opaque ones included.
        if (layout.PaletteTransparency) {
            const TBytes trns = PngChunk("tRNS", alphas);
            png.insert(png.end(), trns.begin(), trns.end());
        }
    }

    struct Pass {
        int XStart, YStart, XStep, YStep;
    };
    // The seven Adam7 passes, given as start column and row and their steps; a plain picture is a
    // single pass over every pixel.
    const std::vector<Pass> passes = layout.Interlaced
                                         ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                                             {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                                         : std::vector<Pass>{{0, 0, 1, 1}};
    // Bytes per pixel for the filters' left neighbour, at least 1, since depths below 8 use the
    // previous byte.
    const int pixelBytes = std::max(1, PngChannels(layout.ColourType) * layout.BitDepth / 8);
    TBytes filtered;
    int rowNumber = 0;
    for (const Pass& pass : passes) {
        // A pass with no columns has no rows at all, not even filter bytes, so it is skipped; one
        // with no rows produces nothing in its loop.
        if (pass.XStart >= picture.Width)
            continue;
        // Each pass starts with no previous row, as its rows differ in width from the last pass.
        TBytes previous;
        for (int y = pass.YStart; y < picture.Height; y += pass.YStep) {
            const TBytes row = PngRow(picture, layout, y, pass.XStart, pass.XStep);
            // The filter type cycles 0 to 4 over all rows in order, so every filter appears in
            // each file of five or more rows.
            AppendFilteredRow(filtered, row, previous, rowNumber++ % 5, pixelBytes);
            previous = row;
        }
    }
    // compressBound sizes the buffer for the worst case; compress2 writes a zlib stream at level 9
    // and shrinks compressedSize to the bytes used.
    uLongf compressedSize = compressBound(uLong(filtered.size()));
    TBytes compressed(compressedSize);
    compress2(compressed.data(), &compressedSize, filtered.data(), uLong(filtered.size()), 9);
    compressed.resize(compressedSize);
    // Larger pictures split their data over several chunks, as many encoders do.
    constexpr std::size_t ChunkData = 8192;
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

TBytes JpegFile(const TIndexedPicture& picture, const TJpegLayout& layout)
{
    // libjpeg compresses into a buffer it allocates itself and reports through buffer and size;
    // failures go to EndJpeg, which exits.
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    error.error_exit = EndJpeg;
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(picture.Width);
    info.image_height = JDIMENSION(picture.Height);
    const bool grey = layout.Colours == TJpegColours::Grey;
    const bool inks = layout.Colours == TJpegColours::Cmyk || layout.Colours == TJpegColours::Ycck;
    info.input_components = grey ? 1 : inks ? 4 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : inks ? JCS_CMYK : JCS_RGB;
    // Defaults must come before the colour space, quality and sampling changes, because
    // jpeg_set_defaults overwrites them. For YCCK, the CMYK input is converted when encoded.
    jpeg_set_defaults(&info);
    if (layout.Colours == TJpegColours::Ycck)
        jpeg_set_colorspace(&info, JCS_YCCK);
    // TRUE forces quantisation values to fit baseline 8-bit tables.
    jpeg_set_quality(&info, layout.Quality, TRUE);
    if (!grey) {
        // Only the first component's sampling changes, so the chroma channels stay at 1x1 relative
        // to it.
        info.comp_info[0].h_samp_factor = layout.HorizontalSampling;
        info.comp_info[0].v_samp_factor = layout.VerticalSampling;
    }
    info.restart_in_rows = layout.RestartRows;
    info.arith_code = layout.Arithmetic ? TRUE : FALSE;
    info.optimize_coding = layout.OptimisedHuffman ? TRUE : FALSE;
    std::vector<jpeg_scan_info> script;
    // The script holds a DC scan of all components, then, for each coefficient 1 to 63 and each
    // component in turn, a first AC scan of all but its lowest bit (Al 1). The refinement scans of
    // that bit follow (Ah 1, Al 0). With 3 components the full script has 1 + 2*63*3 = 379 scans,
    // and Scans cuts it to its first entries.
    if (layout.Progressive && layout.Scans > 0) {
        const int components = info.num_components;
        script.push_back({components, {0, 1, 2, 3}, 0, 0, 0, 0});
        for (int bit : {1, 0})
            for (int k = 1; k < 64; ++k)
                for (int c = 0; c < components; ++c)
                    script.push_back({1, {c, 0, 0, 0}, k, k, 1 - bit, bit});
        script.resize(std::size_t(layout.Scans));
        // info points into script, which stays alive until the function returns.
        info.scan_info = script.data();
        info.num_scans = layout.Scans;
    } else if (layout.Progressive) {
        jpeg_simple_progression(&info);
    }
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(std::size_t(picture.Width) * std::size_t(info.input_components));
    for (int y = 0; y < picture.Height; ++y) {
        for (int x = 0; x < picture.Width; ++x) {
            const std::uint32_t colour = Pixel(picture, x, y);
            JSAMPLE* samples = row.data() + std::size_t(x) * std::size_t(info.input_components);
            if (grey) {
                samples[0] = JSAMPLE(Grey(colour));
            } else if (inks) {
                // Inverted inks, as Adobe's programs store them; black takes what the others share.
                const int most = std::max({Red(colour), Green(colour), Blue(colour), 1});
                samples[0] = JSAMPLE(Red(colour) * 255 / most);
                samples[1] = JSAMPLE(Green(colour) * 255 / most);
                samples[2] = JSAMPLE(Blue(colour) * 255 / most);
                samples[3] = JSAMPLE(most);
            } else {
                samples[0] = JSAMPLE(Red(colour));
                samples[1] = JSAMPLE(Green(colour));
                samples[2] = JSAMPLE(Blue(colour));
            }
        }
        JSAMPROW rows[1] = {row.data()};
        // One scanline is written per call, reusing the same row buffer.
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The encoded bytes are copied out, and the buffer libjpeg allocated with malloc is released
    // with std::free.
    TBytes bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}
