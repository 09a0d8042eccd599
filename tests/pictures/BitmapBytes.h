// Windows bitmaps of every header, depth and compression a cover may come in.
#pragma once

#include "pictures/PictureBytes.h"

enum class TBitmapCompression : std::uint32_t { None = 0, Rle8 = 1, Rle4 = 2, BitFields = 3 };

struct TBitmapLayout {
    int InfoSize = 40;  // 12 (core), 40, 108 or 124
    int BitCount = 24;  // 1, 4, 8, 16, 24, 32
    TBitmapCompression Compression = TBitmapCompression::None;
    bool TopDown = false;
};

TBytes BitmapFile(const TIndexedPicture& picture, const TBitmapLayout& layout);
