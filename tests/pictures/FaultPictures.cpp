/*
 * Builds the hostile and extreme covers declared in the header from the bitmap, GIF, PNG and JPEG
 * writers, then patches or pads their bytes. JPEGs get a frame header rewritten to claim a larger
 * size, or APP blocks ahead of it. PNGs get a text chunk whose declared length is huge. GIFs are
 * laid out block by block to hold zero-row frames, stray data or long runs of clear codes.
 * OneColour and Noise supply the pictures; Noise draws from a fixed seed, so every call yields the
 * same bytes.
 */
#include "pictures/FaultPictures.h"

#include "pictures/BitmapBytes.h"
#include "pictures/GifBytes.h"
#include "pictures/PngBytes.h"

#include <algorithm>
#include <cstddef>

namespace {

// The side of the progressive JPEGs that claim 100 megapixels.
constexpr int LargeSide = 10000;

// Every index is 0, so the picture is one colour; the opaque black second entry gives the palette
// two entries.
TIndexedPicture OneColour(int width, int height, std::uint32_t colour)
{
    TIndexedPicture picture;
    picture.Width = width;
    picture.Height = height;
    picture.Indexes.assign(std::size_t(width) * std::size_t(height), 0);
    picture.Palette = {colour, 0xFF000000};
    return picture;
}

// Every pixel a colour of its own, drawn from a fixed sequence.
TIndexedPicture Noise(int width, int height)
{
    TIndexedPicture picture;
    picture.Width = width;
    picture.Height = height;
    // A linear congruential sequence from a fixed seed. Palette colours take its top 24 bits with
    // full alpha, and indexes take its top 8, so any index from 0 to 255 can occur.
    std::uint32_t state = 3;
    auto next = [&state] { return state = state * 1664525u + 1013904223u; };
    for (int i = 0; i < 256; ++i)
        picture.Palette.push_back(0xFF000000 | next() >> 8);
    for (int i = 0; i < width * height; ++i)
        picture.Indexes.push_back(std::uint8_t(next() >> 24));
    return picture;
}

TBytes TextChunkData()
{
    // The body of a tEXt chunk: keyword, a zero separator, then the text. Subtracting one from
    // sizeof drops the literal's terminator but keeps the embedded zero.
    const char text[] = "Comment\0A cover";
    return TBytes(text, text + sizeof text - 1);
}

// A valid 16 x 16 RGB PNG with a text chunk of the length given, before its
// data or after it.
TBytes PngWithTextLength(bool textBeforeData, std::uint32_t length)
{
    TBytes png = PngFile(TestCard(16, 16, 5), TPngLayout{});
    // Inserting at the IDAT or IEND chunk's start puts the text before the data or after it.
    // length is the chunk's declared length, not the short body it carries.
    const std::ptrdiff_t at = PngChunkAt(png, textBeforeData ? "IDAT" : "IEND");
    const TBytes text = PngChunk("tEXt", TextChunkData(), length);
    png.insert(png.begin() + at, text.begin(), text.end());
    return png;
}

// With Progressive set and scans 0, JpegFile uses libjpeg's simple progression; a positive count
// cuts JpegFile's own script to that many scans.
TJpegLayout ArithmeticGrey(bool progressive, int scans)
{
    TJpegLayout layout;
    layout.Colours = TJpegColours::Grey;
    layout.Progressive = progressive;
    layout.Arithmetic = true;
    layout.Scans = scans;
    return layout;
}

}  // namespace

TBytes ManyScanArithmeticJpeg()
{
    // The picture is 64 x 64, but its frame header is rewritten to claim 5600 x 5600.
    return JpegClaimingSize(JpegFile(OneColour(64, 64, 0xFFC87828), ArithmeticGrey(true, 99)), 5600, 5600);
}

TBytes FlatProgressiveArithmeticJpegClaiming(int side)
{
    return JpegClaimingSize(JpegFile(OneColour(64, 64, 0xFFC87828), ArithmeticGrey(true, 0)), side, side);
}

TBytes YcckArithmeticJpegClaimingMore()
{
    TJpegLayout layout;
    layout.Colours = TJpegColours::Ycck;
    layout.Arithmetic = true;
    // The 40 x 40 noise keeps the data small while the frame claims 10000 x 10000.
    return JpegClaimingSize(JpegFile(Noise(40, 40), layout), 10000, 10000);
}

// The 100000 bytes of APP1 segments go straight after the start marker, ahead of the patched frame
// header.
TBytes PaddedArithmeticJpegClaimingMore() { return JpegWithAppBlocks(FlatProgressiveArithmeticJpegClaiming(6000), 100000); }

TBytes FlatArithmeticJpeg100Megapixels()
{
    // Drawn from a colour function rather than an indexed picture, so no 100-megapixel index array
    // is ever held.
    return JpegFile(10000, 10000, [](int, int) { return 0xFFAAAAAAu; }, ArithmeticGrey(false, 0));
}

TBytes ManyScanGreyJpeg(int side)
{
    TJpegLayout layout;
    layout.Colours = TJpegColours::Grey;
    layout.Progressive = true;
    layout.Scans = 99;
    const auto shade = [side](int x, int y) {
        // Shades rise along the diagonal. At x = y = side - 1 the value is 10(side - 1) * 255 /
        // (10 side), just under 255.
        const std::uint32_t grey = std::uint32_t((x * 7 + y * 3) * 255 / (side * 10));
        return 0xFF000000 | grey << 16 | grey << 8 | grey;
    };
    return JpegFile(side, side, shade, layout);
}

TBytes DcOnlyJpeg(int width, int height, TJpegColours colours)
{
    TJpegLayout layout;
    layout.Colours = colours;
    layout.Progressive = true;
    // One scan of every component (Component -1) over band 0 to 0 with no successive
    // approximation, that is, DC only.
    layout.Script = {{-1, 0, 0, 0, 0}};
    return JpegFile(TestCard(width, height, 64), layout);
}

TBytes SmallFrameLocalTableGif(bool transparent)
{
    TGifFrame frame;
    frame.Left = 3;
    frame.Top = 2;
    frame.Picture = TestCard(6, 4, 2);
    frame.Picture.Palette = {0xFF20A040, 0xFFE0E0E0};
    frame.LocalTable = true;
    // -1 leaves the graphic control extension out; 1 makes the local table's second colour
    // transparent.
    frame.Transparent = transparent ? 1 : -1;
    return GifFile(13, 7, {0xFF000080, 0xFFFFFF00}, {frame});
}

TBytes ClearThenZeroBitsGif()
{
    TBytes gif = GifScreen(9, 15, {0xFF204060, 0xFFA0C0E0}, 0);
    std::vector<std::uint32_t> local;
    for (std::uint32_t i = 0; i < 8; ++i)
        local.push_back(0xFF000080 | (i * 32) << 16 | (255 - i * 32) << 8);
    Append(gif, GifImageDescriptor(0, 8, 9, 7, local, false));
    gif.insert(gif.end(), {1, 16, 2});  // minimum code size 1; 16 bytes, the clear code first
    // The byte 2 holds the clear code 2 in its low two bits. Its other six bits and the 15 zero
    // bytes are 126 zero bits: 63 two-bit codes for the 9 x 7 frame, with no end code.
    gif.resize(gif.size() + 15, 0);
    gif.insert(gif.end(), {0, GifTrailer});
    return gif;
}

TBytes InterlacedThreeRowsGif()
{
    TGifFrame frame;
    frame.Left = 2;
    frame.Top = 2;
    // With 3 rows, the interlaced passes store rows 0, 2, 1.
    frame.Picture = TestCard(6, 3, 4);
    frame.LocalTable = true;
    frame.Interlaced = true;
    frame.Transparent = 3;
    return GifFile(10, 8, {0xFF000080, 0xFFFFFF00}, {frame});
}

TBytes GifWithoutSignature(int width, int height)
{
    TGifFrame frame;
    frame.Picture = OneColour(width, height, 0xFF336699);
    TBytes gif = GifFile(width, height, frame.Picture.Palette, {frame});
    // Only the first byte changes; the rest stays a well-formed GIF.
    gif[0] = 'X';
    return gif;
}

TBytes WideScreenSmallFrameGif()
{
    TGifFrame frame;
    frame.Picture = OneColour(100, 1000, 0xFF336699);
    // The screen width is the largest a 16-bit field holds, while the frame covers a small corner
    // of the screen.
    return GifFile(65535, 1525, frame.Picture.Palette, {frame});
}

TBytes ZeroRowFrameAndDataGif(bool afterEndCode)
{
    constexpr std::size_t DataBytes = 36'600;
    TBytes blocks;
    // 36,600 bytes of 0x55 in sub-blocks of at most 255 bytes: 143 full ones and one of 135.
    for (std::size_t left = DataBytes; left > 0; left -= std::min<std::size_t>(left, 255)) {
        const std::size_t length = std::min<std::size_t>(left, 255);
        blocks.push_back(std::uint8_t(length));
        blocks.resize(blocks.size() + length, 0x55);
    }
    TBytes gif = GifScreen(65535, 1525, {0xFF336699, 0xFF000000}, 1);
    Append(gif, GifImageDescriptor(0, 0, 1, 0, {}, false));
    // minimum code size 2: the clear code 4 and the end code 5, 3 bits each
    Append(gif, {2, 1, 4 | 5 << 3});
    // Without afterEndCode, the first frame's data closes here and a second 8 x 8 frame with code
    // size 2 takes the blocks. With afterEndCode, the blocks continue the first frame's data past
    // its end code.
    if (!afterEndCode) {
        gif.push_back(0);
        Append(gif, GifImageDescriptor(0, 0, 8, 8, {}, false));
        gif.push_back(2);
    }
    Append(gif, blocks);
    gif.push_back(0);
    gif.push_back(GifTrailer);
    return gif;
}

TBytes ClearCodesGif()
{
    // minimum code size 7: every code 8 bits, the clear code 128, the end code 129
    std::vector<std::pair<int, int>> codes(36'700, {128, 8});
    codes.push_back({129, 8});
    // The screen claims 10000 x 10000 while the only frame has no rows. The 36,701 one-byte codes
    // fill 144 sub-blocks.
    TBytes gif = GifScreen(10000, 10000, {0xFF336699, 0xFF000000}, 1);
    Append(gif, GifImageDescriptor(0, 0, 1, 0, {}, false));
    Append(gif, GifCodeData(7, codes));
    // GifCodeData already closes the data with an empty sub-block, so the trailer follows
    // directly.
    gif.push_back(GifTrailer);
    return gif;
}

TBytes PngHugeChunkBeforeData() { return PngWithTextLength(true, 0x7FFFFFF0); }

TBytes PngHugeChunkAfterData() { return PngWithTextLength(false, 0x65000000); }

TBytes EndOfBlockRunsJpeg(int components, int scans)
{
    std::vector<TJpegScan> script;
    for (int scan = 0; scan < scans; ++scan)
        script.push_back({scan % components, 1, 63, 0, 0});
    return CraftedProgressiveJpeg(LargeSide, LargeSide, components, script);
}

TBytes LongRunBitmap(int width, int height)
{
    TBytes pixels;
    for (int y = 0; y < height; ++y) {
        // Each row is runs of at most 255 pixels of one index, alternating 0 and 1 by row.
        // Example: width 600 gives runs of 255, 255 and 90.
        for (int left = width; left > 0; left -= std::min(left, 255)) {
            pixels.push_back(std::uint8_t(std::min(left, 255)));
            pixels.push_back(std::uint8_t(y % 2));
        }
        // Escape 0 then 0 ends a row; on the last row, 0 then 1 ends the bitmap.
        pixels.insert(pixels.end(), {0, std::uint8_t(y + 1 < height ? 0 : 1)});
    }
    TBytes file{'B', 'M'};
    // The pixels start after the 14-byte file header, the 40-byte info header and two 4-byte
    // palette entries.
    const std::uint32_t offset = 14 + 40 + 2 * 4;
    AppendLittleEndian32(file, offset + std::uint32_t(pixels.size()));
    AppendLittleEndian32(file, 0);
    AppendLittleEndian32(file, offset);
    for (const std::uint32_t field : {40u, std::uint32_t(width), std::uint32_t(height)})
        AppendLittleEndian32(file, field);
    file.insert(file.end(), {1, 0, 8, 0});  // one plane, 8 bits
    // Compression 1 (RLE8), the image size, the same resolution BitmapFile writes, two colours
    // used and none marked important.
    for (const std::uint32_t field : {1u, std::uint32_t(pixels.size()), 2835u, 2835u, 2u, 0u})
        AppendLittleEndian32(file, field);
    for (const std::uint32_t colour : {0x00336699u, 0x00CC9933u})
        AppendLittleEndian32(file, colour);
    Append(file, pixels);
    return file;
}
