// PNG files of every colour type and depth, and the chunks they are made of
// for files a test takes apart.
#pragma once

#include "pictures/PictureBytes.h"

#include <cstddef>
#include <optional>

struct TPngLayout {
    int ColourType = 2;  // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    int BitDepth = 8;
    bool Interlaced = false;
    bool PaletteTransparency = false;  // a tRNS chunk for a palette picture
};

TBytes PngFile(const TIndexedPicture& picture, const TPngLayout& layout);

TBytes PngSignature();

// A chunk of the type (four letters) and data with its CRC; length, when
// given, is written in place of the data's length.
TBytes PngChunk(const char* type, const TBytes& data, std::optional<std::uint32_t> length = std::nullopt);

// Where the first chunk of the type begins (its length field); -1 when the
// file has none.
std::ptrdiff_t PngChunkAt(const TBytes& png, const char* type);

// The PNG with the chunks (one or more, back to back) put before its first
// chunk of the type.
TBytes PngWithChunksBefore(const TBytes& png, const char* type, const TBytes& chunks);

// A chunk of text that libpng inflates, "zTXt" or a compressed "iTXt": length
// bytes of one letter under the keyword Comment, in about a thousandth of that.
TBytes PngCompressedTextChunk(const char* type, std::size_t length);

// Data compressed as PNG compresses them (a zlib stream).
TBytes PngDeflated(const TBytes& data);
