/*
 * Assembles GIF files from the pictures library's byte builders, in this order: a logical screen
 * with its global table, an optional graphic control, one image descriptor, the LZW data and the
 * trailer. Three entry points fill the image data differently. One writes literal codes for a
 * single colour, one compresses a QImage's own palette indexes, and one writes a layout the test
 * chooses field by field.
 */
#include "support/GifFile.h"

#include "pictures/GifBytes.h"
#include "support/ByteArray.h"

#include <algorithm>

namespace {

std::vector<std::uint32_t> Table(const QList<QRgb>& colours) { return {colours.begin(), colours.end()}; }

// The frame in one colour on the screen, its codes literal: a global table of
// 128 entries, the colour first, the rest black.
QByteArray LiteralGif(QSize screen, QRect frame, QColor colour, int background)
{
    // Every pixel is index 0, the colour. The single-size form uses background 0 and the framed
    // form background 1, a black entry.
    std::vector<std::uint32_t> table(128, 0);
    table[0] = colour.rgb();
    TBytes gif = GifScreen(screen.width(), screen.height(), table, background);
    Append(gif, GifImageDescriptor(frame.x(), frame.y(), frame.width(), frame.height(), {}, false));
    // The pixel count is taken in size_t, so width times height cannot overflow int.
    Append(gif, GifLiteralImageData(std::size_t(frame.width()) * std::size_t(frame.height())));
    gif.push_back(GifTrailer);
    return ByteArrayOf(gif);
}

}  // namespace

QByteArray MakeGif(int width, int height, QColor colour)
{
    return LiteralGif(QSize(width, height), QRect(0, 0, width, height), colour, 0);
}

QByteArray MakeGif(QSize screen, QRect frame, QColor colour)
{
    return LiteralGif(screen, frame, colour, 1);  // the background is entry 1, black
}

QByteArray WithoutColourTable(QByteArray gif)
{
    // Byte 10 holds the screen's flags. Bit 7 says a global table follows the 13 header bytes, and
    // the low three bits n give its size of 3 * 2^(n+1) bytes; n = 6 gives 384 bytes for 128
    // entries.
    const uchar flags = uchar(gif[10]);
    if (flags & 0x80) {
        gif.remove(13, 3 * (2 << (flags & 7)));
        // Clearing bit 7 keeps the flags in step with the removed table.
        gif[10] = char(flags & 0x7F);
    }
    return gif;
}

QByteArray CompressedGif(const QImage& picture)
{
    std::vector<std::uint32_t> palette;
    std::vector<std::uint8_t> indexes;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb colour = picture.pixel(x, y);
            // Colours are numbered in the order first seen; the uint8 index holds only while the
            // picture has at most 256 colours.
            auto found = std::find(palette.begin(), palette.end(), colour);
            if (found == palette.end())
                found = palette.insert(palette.end(), colour);
            indexes.push_back(std::uint8_t(found - palette.begin()));
        }
    // A two-colour picture is padded with black to 4 entries.
    palette.resize(std::max<std::size_t>(palette.size(), 4), 0);  // the least minimum code size, 2
    TBytes gif = GifScreen(picture.width(), picture.height(), palette, 0);
    Append(gif, GifImageDescriptor(0, 0, picture.width(), picture.height(), {}, false));
    Append(gif, GifImageData(indexes, GifTableBits(palette.size())));
    gif.push_back(GifTrailer);
    return ByteArrayOf(gif);
}

QByteArray MakeGif(const GifLayout& layout)
{
    const std::vector<std::uint32_t> global = Table(layout.globalColours);
    const std::vector<std::uint32_t> local = Table(layout.localColours);
    TBytes gif = GifScreen(layout.screen.width(), layout.screen.height(), global, layout.background);
    // A graphic control extension is written only when a transparent index is set.
    if (layout.transparent)
        Append(gif, GifGraphicControl(0, 0, *layout.transparent));
    Append(gif, GifImageDescriptor(layout.frame.x(), layout.frame.y(), layout.frame.width(), layout.frame.height(),
                                   local, false));
    // The code size follows the local table when it has colours, else the global one, and is
    // raised to at least 2.
    const int bits = GifTableBits(local.empty() ? global.size() : local.size());
    Append(gif, GifImageData({layout.pixels.begin(), layout.pixels.end()}, std::max(bits, 2)));
    gif.push_back(GifTrailer);
    return ByteArrayOf(gif);
}
