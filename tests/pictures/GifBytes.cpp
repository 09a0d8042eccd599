/*
 * Writes GIF89a files and the pieces they are made of. GifScreen opens a file; each frame adds an
 * optional graphic control extension, an image descriptor and LZW image data; GifTrailer ends the
 * file. GifImageData compresses indexes through a flat code table. GifCodeWriter packs codes least
 * significant bit first, and AppendSubBlocks cuts its bytes into sub-blocks closed by an empty
 * one. GifLiteralImageData and GifCodeData emit codes as given, and GifFile reorders an interlaced
 * frame's rows before compressing them.
 */
#include "pictures/GifBytes.h"

#include "pictures/PictureChannels.h"

#include <algorithm>
#include <utility>

namespace {

// Data cut into the sub-blocks of at most 255 bytes that follow an image
// descriptor, ended by an empty one.
void AppendSubBlocks(TBytes& gif, const TBytes& data)
{
    // Empty data yields only the closing zero. Example: 300 bytes become a block of 255 and one of
    // 45.
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t size = std::min<std::size_t>(255, data.size() - at);
        gif.push_back(std::uint8_t(size));
        gif.insert(gif.end(), data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + size));
    }
    gif.push_back(0);
}

// LZW codes of varying width, least significant bit first.
class GifCodeWriter {
public:
    // The code goes in above the pending bits, and whole bytes leave from the bottom. Example:
    // code 4 at 3 bits, then 5 at 3 bits, leaves 44 pending in 6 bits. With widths up to 12 and at
    // most 7 bits pending, the buffer never passes 19 bits.
    void Write(int code, int width)
    {
        buffer_ |= std::uint32_t(code) << bits_;
        bits_ += width;
        for (; bits_ >= 8; bits_ -= 8, buffer_ >>= 8)
            bytes_.push_back(std::uint8_t(buffer_ & 0xFF));
    }
    // Flushes a partial byte with its high bits zero, so it belongs after the last Write.
    void AppendBlocksTo(TBytes& gif)
    {
        if (bits_ > 0)
            bytes_.push_back(std::uint8_t(buffer_ & 0xFF));
        AppendSubBlocks(gif, bytes_);
    }

private:
    TBytes bytes_;
    std::uint32_t buffer_ = 0;
    int bits_ = 0;
};

void AppendColourTable(TBytes& gif, const std::vector<std::uint32_t>& palette, int bits)
{
    // The packed size field can only state powers of two, so 2^bits entries are written, and
    // missing ones are black.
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
    std::vector<int> rows;
    // Example: height 10 is stored as rows 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    for (const auto& [start, step] : {std::pair{0, 8}, std::pair{4, 8}, std::pair{2, 4}, std::pair{1, 2}})
        for (int y = start; y < height; y += step)
            rows.push_back(y);
    return rows;
}

}  // namespace

int GifTableBits(std::size_t entries)
{
    // 0, 1 or 2 entries give 1; 3 give 2; 256 give 8.
    int bits = 1;
    while ((std::size_t(1) << bits) < entries)
        ++bits;
    return bits;
}

TBytes GifScreen(int width, int height, const std::vector<std::uint32_t>& globalTable, int background)
{
    TBytes gif{'G', 'I', 'F', '8', '9', 'a'};
    AppendLittleEndian16(gif, unsigned(width));
    AppendLittleEndian16(gif, unsigned(height));
    const int bits = GifTableBits(globalTable.size());
    // The packed field holds the global table flag, a colour resolution of 7 and the table size as
    // bits - 1.
    gif.push_back(!globalTable.empty() ? std::uint8_t(0x80 | 0x70 | (bits - 1)) : 0);
    gif.push_back(std::uint8_t(background));
    gif.push_back(0);
    if (!globalTable.empty())
        AppendColourTable(gif, globalTable, bits);
    return gif;
}

TBytes GifGraphicControl(int disposal, int delay, int transparent)
{
    TBytes control{0x21, 0xF9, 0x04};
    // Disposal goes in bits 2 to 4 and the transparency flag in bit 0. A negative index still
    // writes a 0 byte.
    control.push_back(std::uint8_t(disposal << 2 | (transparent >= 0 ? 1 : 0)));
    AppendLittleEndian16(control, unsigned(delay));
    control.push_back(std::uint8_t(std::max(transparent, 0)));
    control.push_back(0);
    return control;
}

TBytes GifExtension(std::uint8_t label, const TBytes& data)
{
    TBytes extension{0x21, label};
    AppendSubBlocks(extension, data);
    return extension;
}

TBytes GifImageDescriptor(int left, int top, int width, int height, const std::vector<std::uint32_t>& localTable,
                          bool interlaced)
{
    TBytes descriptor{0x2C};
    AppendLittleEndian16(descriptor, unsigned(left));
    AppendLittleEndian16(descriptor, unsigned(top));
    AppendLittleEndian16(descriptor, unsigned(width));
    AppendLittleEndian16(descriptor, unsigned(height));
    const int bits = GifTableBits(localTable.size());
    // The local table flag (0x80) with bits - 1 in the low three bits, and the interlace flag
    // (0x40).
    descriptor.push_back(std::uint8_t((!localTable.empty() ? 0x80 | (bits - 1) : 0) | (interlaced ? 0x40 : 0)));
    if (!localTable.empty())
        AppendColourTable(descriptor, localTable, bits);
    return descriptor;
}

TBytes GifImageData(const std::vector<std::uint8_t>& indexes, int minimumCodeSize)
{
    TBytes data{std::uint8_t(minimumCodeSize)};
    const int clear = 1 << minimumCodeSize;
    const int end = clear + 1;
    GifCodeWriter codes;
    // The code of each (prefix code, index), 0 for none: a flat table, so
    // pictures of many megapixels compress in moments.
    std::vector<std::uint16_t> table(std::size_t(4096) * 256, 0);
    int width = minimumCodeSize + 1;
    int next = clear + 2;
    codes.Write(clear, width);
    int sinceClear = 0;  // codes written since the clear
    // indexes must not be empty; front on an empty vector is undefined.
    int prefix = indexes.front();
    for (std::size_t i = 1; i < indexes.size(); ++i) {
        std::uint16_t& entry = table[std::size_t(prefix) * 256 + indexes[i]];
        // At minimum code size 1, the second code after a clear is written even when it extends a
        // known string, so it stands for one pixel as the header describes.
        if (entry != 0 && !(minimumCodeSize == 1 && sinceClear == 1)) {
            prefix = entry;
            continue;
        }
        codes.Write(prefix, width);
        // An entry that already exists, which happens only in that forced case, keeps its code,
        // but next still advances as a decoder's would.
        if (entry == 0)
            entry = std::uint16_t(next);
        ++next;
        // Width grows once next passes 2^width, except after the first code following a clear, for
        // which a decoder adds no entry. Example at code size 2: the first three codes after a
        // clear are 3 bits and the fourth is 4 bits.
        if (++sinceClear > 1 && next > (1 << width) && width < 12)
            ++width;
        // A full table of 4096 codes gets a clear at the current width, and every state resets.
        if (next == 4096) {
            codes.Write(clear, width);
            std::fill(table.begin(), table.end(), 0);
            width = minimumCodeSize + 1;
            next = clear + 2;
            sinceClear = 0;
        }
        prefix = indexes[i];
    }
    codes.Write(prefix, width);
    // A decoder adds its entry for the last code before it reads the end.
    if (sinceClear > 0 && next >= (1 << width) && width < 12)
        ++width;
    codes.Write(end, width);
    codes.AppendBlocksTo(data);
    return data;
}

TBytes GifLiteralImageData(std::size_t pixels)
{
    // With clear 128 and end 129, the 100 codes between clears add 99 entries, taking next to 229
    // at most, below 256, so every code stays 8 bits.
    constexpr std::uint8_t Clear = 128;
    constexpr std::uint8_t End = 129;
    TBytes codes;
    for (std::size_t pixel = 0; pixel < pixels; ++pixel) {
        if (pixel % 100 == 0)
            codes.push_back(Clear);
        codes.push_back(0);
    }
    codes.push_back(End);
    TBytes data{7};
    AppendSubBlocks(data, codes);
    return data;
}

TBytes GifCodeData(int minimumCodeSize, const std::vector<std::pair<int, int>>& codes)
{
    GifCodeWriter writer;
    for (const auto& [code, width] : codes)
        writer.Write(code, width);
    TBytes data{std::uint8_t(minimumCodeSize)};
    writer.AppendBlocksTo(data);
    return data;
}

TBytes GifFile(int screenWidth, int screenHeight, const std::vector<std::uint32_t>& globalTable,
               const std::vector<TGifFrame>& frames)
{
    TBytes gif = GifScreen(screenWidth, screenHeight, globalTable, 0);
    for (const TGifFrame& frame : frames) {
        // A graphic control extension precedes a frame with a transparent index and every frame of
        // a multi-frame file.
        if (frame.Transparent >= 0 || frames.size() > 1)
            Append(gif, GifGraphicControl(1, 10, frame.Transparent));  // keep the frame, a tenth of a second
        const TIndexedPicture& picture = frame.Picture;
        Append(gif, GifImageDescriptor(frame.Left, frame.Top, picture.Width, picture.Height,
                                       frame.LocalTable ? picture.Palette : std::vector<std::uint32_t>{},
                                       frame.Interlaced));
        std::vector<int> rows;
        if (frame.Interlaced) {
            rows = InterlacedRows(picture.Height);
        } else {
            for (int y = 0; y < picture.Height; ++y)
                rows.push_back(y);
        }
        std::vector<std::uint8_t> indexes;
        for (const int y : rows)
            for (int x = 0; x < picture.Width; ++x)
                indexes.push_back(Index(picture, x, y));
        // Example: two colours give code size 2 and 200 colours give 8, unless the frame sets its
        // own MinimumCodeSize.
        const int depth = std::max(2, GifTableBits(picture.Palette.size()));
        Append(gif, GifImageData(indexes, frame.MinimumCodeSize > 0 ? frame.MinimumCodeSize : depth));
    }
    gif.push_back(GifTrailer);
    return gif;
}
