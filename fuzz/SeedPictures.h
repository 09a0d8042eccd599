// Valid pictures of every kind and layout a cover may come in, written by our
// own small encoders (and libjpeg), for the fuzz harnesses' seeds: small ones
// whose mutations run fast, medium ones that cross the sizes where the
// decoders and the resampler change course.
#pragma once

#include <cstdint>
#include <vector>

using TBytes = std::vector<std::uint8_t>;

// A picture of palette indexes, the palette 0xAARRGGBB.
struct TIndexedPicture {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Indexes;  // row by row, top first
    std::vector<std::uint32_t> Palette;
};

// A test card of the size in colours colours (2 to 256): bands, blocks and a
// diagonal, so every row differs from the next.
TIndexedPicture TestCard(int width, int height, int colours);

// ---- Windows bitmaps
enum class TBitmapCompression : std::uint32_t { None = 0, Rle8 = 1, Rle4 = 2, BitFields = 3 };

struct TBitmapLayout {
    int InfoSize = 40;  // 12 (core), 40, 108 or 124
    int BitCount = 24;  // 1, 4, 8, 16, 24, 32
    TBitmapCompression Compression = TBitmapCompression::None;
    bool TopDown = false;
};

TBytes BitmapFile(const TIndexedPicture& picture, const TBitmapLayout& layout);

// ---- GIF
struct TGifFrame {
    int Left = 0;
    int Top = 0;
    TIndexedPicture Picture;
    bool LocalTable = false;  // the frame's palette as its own table
    bool Interlaced = false;
    int Transparent = -1;  // a transparent index in a graphic control extension
};

// A GIF89a of the screen size and frames, with a global colour table unless
// globalTable is empty (its background is entry 0).
TBytes GifFile(int screenWidth, int screenHeight, const std::vector<std::uint32_t>& globalTable,
               const std::vector<TGifFrame>& frames);

// ---- PNG
struct TPngLayout {
    int ColourType = 2;  // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    int BitDepth = 8;
    bool Interlaced = false;
    bool PaletteTransparency = false;  // a tRNS chunk for a palette picture
};

TBytes PngFile(const TIndexedPicture& picture, const TPngLayout& layout);

// The chunks of a PNG file: a chunk with its length, type, data and CRC.
TBytes PngChunk(const char* type, const TBytes& data);
TBytes PngSignature();

// ---- JPEG
enum class TJpegColours { Rgb, Grey, Cmyk, Ycck };

struct TJpegLayout {
    TJpegColours Colours = TJpegColours::Rgb;
    bool Progressive = false;
    bool Arithmetic = false;
    bool OptimisedHuffman = false;
    int RestartRows = 0;
    int HorizontalSampling = 2;  // of the luminance; 1 for 4:4:4
    int VerticalSampling = 2;
    int Quality = 75;
    // Progressive only: 0 for libjpeg's own progression, else this many scans:
    // the DC coefficients, then each AC coefficient of each component in a scan
    // of its own but for its last bit, then those last bits.
    int Scans = 0;
};

TBytes JpegFile(const TIndexedPicture& picture, const TJpegLayout& layout);
