/*
 * Builds test pictures and appends integer fields to byte buffers. TestCard fills a palette whose
 * alphas mix opaque, half and fully transparent entries, then lays indexes in bands and blocks
 * broken by two diagonal patterns. The 32-bit appenders split the value into 16-bit halves and
 * pass them to the 16-bit appenders: low half first for little-endian, high half first for
 * big-endian.
 */
#include "pictures/PictureBytes.h"

#include <algorithm>
#include <cstddef>

TIndexedPicture TestCard(int width, int height, int colours)
{
    TIndexedPicture picture;
    picture.Width = width;
    picture.Height = height;
    for (int i = 0; i < colours; ++i) {
        // Half alpha wins over full transparency when both rules hold: i = 3 gives 0x80 and i = 5
        // gives 0, while i = 38 (38 % 7 == 3 and 38 % 11 == 5) gives 0x80.
        const std::uint32_t alpha = i % 7 == 3 ? 0x80 : i % 11 == 5 ? 0 : 0xFF;
        const auto red = std::uint32_t((i * 67 + 20) % 256);
        const auto green = std::uint32_t((i * 151 + 40) % 256);
        const auto blue = std::uint32_t((i * 29 + 90) % 256);
        picture.Palette.push_back(alpha << 24 | red << 16 | green << 8 | blue);
    }
    // Bands are at least one pixel, so pictures narrower than 8 or shorter than 6 do not divide by
    // zero.
    const int bandWidth = std::max(1, width / 8);
    const int bandHeight = std::max(1, height / 6);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Band column, plus three per band row, plus one where x + y is a multiple of 7, plus
            // two on the main diagonal. For an 80 by 60 card (bands of 10), x = 10, y = 3 gives 1;
            // the modulo keeps the index inside the palette.
            const int index = x / bandWidth + 3 * (y / bandHeight) + ((x + y) % 7 == 0 ? 1 : 0) + (x == y ? 2 : 0);
            picture.Indexes.push_back(std::uint8_t(index % colours));
        }
    return picture;
}

void AppendLittleEndian16(TBytes& bytes, unsigned value)
{
    bytes.push_back(std::uint8_t(value & 0xFF));
    bytes.push_back(std::uint8_t((value >> 8) & 0xFF));
}

void AppendLittleEndian32(TBytes& bytes, std::uint32_t value)
{
    AppendLittleEndian16(bytes, value & 0xFFFF);
    AppendLittleEndian16(bytes, value >> 16);
}

void AppendBigEndian16(TBytes& bytes, unsigned value)
{
    bytes.push_back(std::uint8_t((value >> 8) & 0xFF));
    bytes.push_back(std::uint8_t(value & 0xFF));
}

void AppendBigEndian32(TBytes& bytes, std::uint32_t value)
{
    AppendBigEndian16(bytes, value >> 16);
    AppendBigEndian16(bytes, value & 0xFFFF);
}

void Append(TBytes& bytes, const TBytes& more) { bytes.insert(bytes.end(), more.begin(), more.end()); }
