// How many pixels a picture file's data really holds, counted from the
// encoded bytes without decoding them, the way Qt's decoder for the kind will
// read them. A header may claim far more pixels than follow it (a 90-byte
// bitmap claiming 100 million); the decoders allocate every claimed pixel
// before they notice, and the bitmap decoder leaves the pixels its data lacks
// as the memory it was given. So a picture is decoded only when its data
// holds the pixels it needs.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

// The canvas a picture's decoder allocates, the pixels its data must hold to
// be decoded, and the pixels it holds.
struct TPixelCount {
    std::int64_t Width = 0;
    std::int64_t Height = 0;
    std::int64_t Needed = 0;
    std::int64_t Held = 0;

    friend bool operator==(const TPixelCount&, const TPixelCount&) = default;
};

// A Windows bitmap. The decoder fills only the pixels its data sets, so every
// pixel of the canvas is needed: an uncompressed bitmap holds the pixels of
// the rows it reads whole, an RLE one those its codes set. Empty for a header
// the decoder refuses.
std::optional<TPixelCount> BitmapPixelCount(const QByteArray& data);

// A GIF's first frame. The decoder clears its canvas, the screen or, where
// the screen has no size, the frame with its position; the frame needs the
// pixels the decoder reads before it has written all its own (a row more
// than it has for some interlaced frames), and a canvas larger than the
// codes that put the frame's pixels on it could fill needs all its own
// pixels, and all the frame's, from the frame (clear codes, the end code,
// codes past the frame's last pixel or outside the canvas, later frames,
// comments and other extensions pay for none of it). Held is what the
// decoder writes from the frame's LZW data, at most what the frame needs.
// Empty when there is no frame or no canvas.
std::optional<TPixelCount> GifPixelCount(const QByteArray& data);

// A PNG, its chunks walked up to IEND: the size from its IHDR chunk. The
// decoder fails at the first row its data lack, so no pixel is counted
// (Needed and Held are 0); but it allocates a chunk's claimed length before
// it reads the chunk, so a file in which a chunk passes the end of the data
// is refused here, as is one that does not start with the signature and a
// whole IHDR, or whose IHDR gives no pixels.
std::optional<TPixelCount> PngPixelCount(const QByteArray& data);
