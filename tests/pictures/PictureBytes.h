// Pictures made byte by byte, for the tests and the fuzz harnesses' seeds:
// valid ones of every kind and layout a cover may come in, written by our own
// small encoders (and libjpeg), and crafted ones no encoder would write. Plain
// C++ without Qt: a file is its bytes.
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

// Fields in the byte orders the formats store them in.
void AppendLittleEndian16(TBytes& bytes, unsigned value);
void AppendLittleEndian32(TBytes& bytes, std::uint32_t value);
void AppendBigEndian16(TBytes& bytes, unsigned value);
void AppendBigEndian32(TBytes& bytes, std::uint32_t value);
void Append(TBytes& bytes, const TBytes& more);
