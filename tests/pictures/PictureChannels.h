// The channels of a palette colour (0xAARRGGBB) and a picture's pixels, for
// the encoders of this folder.
#pragma once

#include "pictures/PictureBytes.h"

#include <cstddef>

inline int Red(std::uint32_t colour) { return int((colour >> 16) & 0xFF); }
inline int Green(std::uint32_t colour) { return int((colour >> 8) & 0xFF); }
inline int Blue(std::uint32_t colour) { return int(colour & 0xFF); }
inline int Alpha(std::uint32_t colour) { return int(colour >> 24); }
inline int Grey(std::uint32_t colour) { return (Red(colour) * 77 + Green(colour) * 150 + Blue(colour) * 29) >> 8; }

inline std::uint8_t Index(const TIndexedPicture& picture, int x, int y)
{
    return picture.Indexes[std::size_t(y) * std::size_t(picture.Width) + std::size_t(x)];
}

inline std::uint32_t Pixel(const TIndexedPicture& picture, int x, int y) { return picture.Palette[Index(picture, x, y)]; }
