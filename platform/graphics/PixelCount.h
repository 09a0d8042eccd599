// How many pixels a picture file's data really holds, counted from the
// encoded bytes without decoding them. A header may claim far more pixels
// than follow it (a 90-byte bitmap claiming 100 million); the decoders
// allocate and fill every claimed pixel before they notice, so a picture
// whose data holds fewer than its header claims is refused before decoding.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

// The pixels a picture's header claims (those its decoder allocates) and the
// pixels its data holds.
struct TPixelCount {
    std::int64_t Claimed = 0;
    std::int64_t Held = 0;
};

// A Windows bitmap: for an uncompressed one the pixels of its complete rows
// (the last row may lack its padding), for RLE the pixels its runs set
// within the rows. Empty when the header cannot be read or the compression
// is one this count does not know; the decoder judges such a file itself.
std::optional<TPixelCount> BitmapPixelCount(const QByteArray& data);

// A GIF: the screen it claims (the first picture's size when the screen has
// none), and the pixels the LZW data of its first picture produces, at most
// that picture's width times height. Empty when there is no picture.
std::optional<TPixelCount> GifPixelCount(const QByteArray& data);
