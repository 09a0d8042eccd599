#include "platform/graphics/GifFrame.h"

#include "platform/graphics/ByteReader.h"

namespace {

// The decoder's colour for an index past a colour table: white, transparent.
constexpr QRgb PastTheTable = 0x00ffffff;

// The entries of a colour table given by a descriptor's flags (flag 0x80:
// there is one, of 2^(bits 0-2 + 1) entries of 3 bytes); 0 when there is none.
int ColourCount(uchar flags)
{
    return (flags & 0x80) ? 2 << (flags & 7) : 0;
}

QRgb Colour(ByteReader& file, qsizetype table, int count, int index)
{
    if (index >= count)
        return PastTheTable;
    const qsizetype at = table + 3 * qsizetype(index);
    return qRgb(file.Byte(at), file.Byte(at + 1), file.Byte(at + 2));
}

// Where the data sub-blocks that start at `at` end: a length byte, then that
// many bytes, up to an empty block.
qsizetype AfterSubBlocks(ByteReader& file, qsizetype at)
{
    for (uchar length = file.Byte(at++); length != 0 && !file.Past(); length = file.Byte(at++))
        at += length;
    return at;
}

// Where an extension that starts at `at` (after its introducer) ends: its
// label, then data sub-blocks up to an empty one. The decoder takes the first
// sub-block of a graphic control or application extension whole, even an
// empty one, and only then looks for the empty block that ends it.
qsizetype AfterExtension(ByteReader& file, qsizetype at)
{
    const uchar label = file.Byte(at++);
    if (label == 0xF9 || label == 0xFF)
        at += 1 + file.Byte(at);
    return AfterSubBlocks(file, at);
}

// The transparent index a graphic control extension gives the frame after it
// (`at` is its first block's length): -1 for none. Empty when the block is
// too short to hold the index the decoder reads, or its flags.
std::optional<int> TransparentIndex(ByteReader& file, qsizetype at)
{
    const int length = file.Byte(at);
    if (length >= 1 && !(file.Byte(at + 1) & 1))
        return -1;
    if (length < 4)
        return std::nullopt;
    return file.Byte(at + 4);
}

}  // namespace

std::optional<TGifFirstFrame> ReadGifFirstFrame(const QByteArray& data)
{
    ByteReader file(data);
    const std::int64_t screenWidth = file.Word(6);
    const std::int64_t screenHeight = file.Word(8);
    const uchar screenFlags = file.Byte(10);
    const int globalColours = ColourCount(screenFlags);
    constexpr qsizetype GlobalTable = 13;  // after the header and the screen descriptor
    qsizetype at = GlobalTable + 3 * qsizetype(globalColours);
    std::optional<int> transparent = -1;
    while (!file.Past()) {
        const uchar introducer = file.Byte(at++);
        if (introducer == 0x21) {
            if (file.Byte(at) == 0xF9)
                transparent = TransparentIndex(file, at + 1);
            at = AfterExtension(file, at);
        } else if (introducer == 0x2C) {
            TGifFirstFrame frame;
            frame.Left = file.Word(at);
            frame.Top = file.Word(at + 2);
            frame.Width = file.Word(at + 4);
            frame.Height = file.Word(at + 6);
            const uchar flags = file.Byte(at + 8);
            const qsizetype localTable = at + 9;
            const int localColours = ColourCount(flags);
            frame.CodesAt = localTable + 3 * qsizetype(localColours);
            file.Byte(frame.CodesAt);
            if (file.Past())
                return std::nullopt;
            // A side the screen leaves at 0 is the frame's, from the canvas's edge.
            frame.CanvasWidth = screenWidth > 0 ? screenWidth : frame.Left + frame.Width;
            frame.CanvasHeight = screenHeight > 0 ? screenHeight : frame.Top + frame.Height;
            if (frame.CanvasWidth == 0 || frame.CanvasHeight == 0)
                return std::nullopt;
            frame.LocalColours = localColours > 0;
            frame.Interlaced = (flags & 0x40) != 0;
            frame.HasTransparentIndex = !transparent || *transparent >= 0;
            if (globalColours > 0)
                frame.Background = Colour(file, GlobalTable, globalColours, file.Byte(11));
            if (frame.LocalColours && transparent && *transparent >= 0)
                frame.Transparent = Colour(file, localTable, localColours, *transparent) & PastTheTable;
            return frame;
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;
}
