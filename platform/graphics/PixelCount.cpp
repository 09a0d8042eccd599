#include "platform/graphics/PixelCount.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

namespace {

// Bytes of a file read at offsets; every read past the end gives 0 and is
// remembered, so a parser can check once whether what it read was there.
class ByteReader {
public:
    explicit ByteReader(const QByteArray& data)
        : bytes_(reinterpret_cast<const uchar*>(data.constData())), size_(data.size())
    {
    }

    qsizetype Size() const { return size_; }
    bool Past() const { return past_; }

    uchar Byte(qsizetype at)
    {
        if (at < 0 || at >= size_) {
            past_ = true;
            return 0;
        }
        return bytes_[at];
    }
    quint16 Word(qsizetype at) { return quint16(Byte(at) | Byte(at + 1) << 8); }
    quint32 DWord(qsizetype at) { return quint32(Word(at)) | quint32(Word(at + 2)) << 16; }

private:
    const uchar* bytes_;
    qsizetype size_;
    bool past_ = false;
};

// --- Windows bitmaps ---------------------------------------------------------------------

enum BitmapCompression : qint32 {
    BI_RGB = 0,
    BI_RLE8 = 1,
    BI_RLE4 = 2,
    BI_BITFIELDS = 3,
};

constexpr qsizetype FileHeaderSize = 14;
constexpr qint32 CoreHeaderSize = 12;

// The info header as the decoder reads it. It knows the sizes 40, 64, 108 and
// 124 and reads every other size as the old core header, of 16-bit width and
// height and no compression. A negative height means rows stored top-down.
struct BitmapHeader {
    qint32 size = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    int planes = 0;
    int bitsPerPixel = 0;
    qint32 compression = BI_RGB;
    qint32 coloursUsed = 0;
    qsizetype end = 0;  // where the decoder's read of the header ends
};

std::optional<BitmapHeader> ReadBitmapHeader(ByteReader& file)
{
    BitmapHeader header;
    header.size = qint32(file.DWord(14));
    const bool core = header.size != 40 && header.size != 64 && header.size != 108 && header.size != 124;
    if (core) {
        header.width = qint16(file.Word(18));
        header.height = qint16(file.Word(20));
        header.planes = file.Word(22);
        header.bitsPerPixel = file.Word(24);
        header.end = FileHeaderSize + CoreHeaderSize;
    } else {
        header.width = qint32(file.DWord(18));
        header.height = qint32(file.DWord(22));
        header.planes = file.Word(26);
        header.bitsPerPixel = file.Word(28);
        header.compression = qint32(file.DWord(30));
        header.coloursUsed = qint32(file.DWord(46));
        header.end = FileHeaderSize + (header.size >= 108 ? header.size : 40);
    }
    file.Byte(header.end - 1);  // the decoder fails on a header cut short
    if (file.Past())
        return std::nullopt;
    return header;
}

// Whether the decoder accepts the header.
bool Decodable(const BitmapHeader& header)
{
    const int bits = header.bitsPerPixel;
    const qint32 compression = header.compression;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    if (header.planes != 1)
        return false;
    if (!(compression == BI_RGB || (bits == 4 && compression == BI_RLE4) || (bits == 8 && compression == BI_RLE8) ||
          ((bits == 16 || bits == 32) && compression == BI_BITFIELDS)))
        return false;
    if (header.width <= 0 || header.height == 0 || header.height == std::numeric_limits<qint32>::min() ||
        header.width * std::abs(header.height) > std::int64_t(16384) * 16384)
        return false;
    return true;
}

// Where the decoder starts reading pixels: where the info header's size says
// it ends (if the file reaches that far; else where its read ended), after
// the colour masks of a bit-field bitmap whose header has none and the colour
// table of one of 8 bits or fewer; further on only where the file header's
// offset points further into the file. Empty when the colour table's size is
// one the decoder refuses.
std::optional<qsizetype> BitmapPixelsStart(ByteReader& file, const BitmapHeader& header)
{
    qsizetype at = header.end;
    if (const std::int64_t infoEnd = FileHeaderSize + std::int64_t(header.size); infoEnd >= 0 && infoEnd <= file.Size())
        at = qsizetype(infoEnd);
    if (header.compression == BI_BITFIELDS && header.size < 108)
        at += 3 * 4;
    if (header.bitsPerPixel <= 8) {
        const qint32 colours = header.coloursUsed != 0 ? header.coloursUsed : 1 << header.bitsPerPixel;
        if (colours < 1 || colours > 256)
            return std::nullopt;
        at += colours * (header.size == CoreHeaderSize ? 3 : 4);
    }
    if (const qint32 offset = qint32(file.DWord(10)); offset > at && offset <= file.Size())
        at = offset;
    return at;
}

// The pixels the decoder fills from the RLE codes at `at` in a width x height
// bitmap. Runs and literal spans set their pixels; an end of line, a jump
// (delta) or the end of the bitmap leaves the pixels they pass unset. The
// decoder keeps x, the offset of its next pixel from the start of row y, and
// clips a run or span only where it would pass the end of the bottom row's
// memory; a clipped literal span is read only as far as it was clipped, so
// its other bytes are read as codes. In a higher row a run spills over the
// row's end into the rows decoded before; only pixels within the row count.
// Nothing counts when a code is cut short: the decoder would fill its pixels
// from memory.
std::int64_t RlePixelsHeld(ByteReader& file, qsizetype at, std::int64_t width, std::int64_t height,
                           int bitsPerPixel)
{
    const std::int64_t stride = (width + 3) & ~std::int64_t(3);  // the decoded rows, a byte a pixel
    std::int64_t held = 0;
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t rowHeld = 0;  // row y's pixels counted so far are those left of this
    const auto clipped = [&](int count) { return std::min<std::int64_t>(count, y * stride + width - x); };
    const auto set = [&](std::int64_t count) {
        const std::int64_t from = std::max(x, rowHeld);
        const std::int64_t to = std::min(x + count, width);
        if (to > from) {
            held += to - from;
            rowHeld = to;
        }
        x += count;
    };
    while (y < height && at < file.Size()) {
        const int count = file.Byte(at++);
        if (count > 0) {  // a run of one colour
            if (at >= file.Size())
                return 0;
            ++at;
            set(clipped(count));
            continue;
        }
        if (at >= file.Size())
            break;
        const int code = file.Byte(at++);
        if (code == 0) {  // end of line
            x = 0;
            ++y;
            rowHeld = 0;
        } else if (code == 1) {  // end of bitmap
            break;
        } else if (code == 2) {  // delta; cut short, nothing follows it
            if (at + 2 > file.Size())
                break;
            const std::int64_t row = std::min(y + file.Byte(at + 1), height - 1);
            x = std::min(x + file.Byte(at), width - 1);
            if (row != y)
                rowHeld = 0;
            y = row;
            at += 2;
        } else {  // a literal span of `code` pixels, padded to a whole word
            const std::int64_t pixels = clipped(code);
            const std::int64_t bytes = bitsPerPixel == 8 ? pixels : (pixels + 1) / 2;
            if (at + bytes > file.Size())
                return 0;
            set(pixels);
            at += bytes + (bytes & 1);
        }
    }
    return held;
}

// The pixels the decoder fills from the uncompressed rows in `bytes` bytes: it
// reads each row whole, padding included, and stops at the first it cannot;
// of 1 or 8 bits a pixel it reads straight into the picture, so a last row
// cut short still sets the pixels it holds.
std::int64_t RowPixelsHeld(std::int64_t bytes, std::int64_t width, std::int64_t height, int bitsPerPixel)
{
    const std::int64_t stride = (width * bitsPerPixel + 31) / 32 * 4;
    const std::int64_t rows = bytes / stride;
    if (rows >= height)
        return width * height;
    const bool direct = bitsPerPixel == 1 || bitsPerPixel == 8;
    return rows * width + (direct ? std::min(width, bytes % stride * 8 / bitsPerPixel) : 0);
}

// --- GIF -------------------------------------------------------------------------------

// The bits of the LZW codes that follow a GIF image descriptor, spread over
// data sub-blocks (a length byte, then that many bytes; length 0 ends them).
class GifCodeReader {
public:
    GifCodeReader(ByteReader& file, qsizetype at) : file_(file), at_(at) {}

    // The next code of `width` bits; false when the data ends first.
    bool Next(int width, int& code)
    {
        while (bits_ < width) {
            if (blockLeft_ == 0) {
                blockLeft_ = file_.Byte(at_++);
                if (blockLeft_ == 0 || file_.Past())
                    return false;
            }
            const uchar byte = file_.Byte(at_++);
            if (file_.Past())
                return false;
            buffer_ |= quint32(byte) << bits_;
            bits_ += 8;
            --blockLeft_;
        }
        code = int(buffer_ & ((1u << width) - 1));
        buffer_ >>= width;
        bits_ -= width;
        return true;
    }

private:
    ByteReader& file_;
    qsizetype at_;
    int blockLeft_ = 0;
    quint32 buffer_ = 0;
    int bits_ = 0;
};

// The pixels the LZW codes produce, up to `wanted`. Only the length of each
// table entry is kept: an entry is one pixel longer than the one it extends.
std::int64_t LzwPixelsHeld(GifCodeReader& codes, int minimumCodeSize, std::int64_t wanted)
{
    constexpr int MaxCodes = 4096;  // 12-bit codes
    if (minimumCodeSize < 1 || minimumCodeSize > 11)
        return 0;
    const int clear = 1 << minimumCodeSize;
    const int end = clear + 1;
    std::array<int, MaxCodes> length;
    length.fill(1);
    int width = minimumCodeSize + 1;
    int next = clear + 2;
    int previous = -1;
    std::int64_t held = 0;
    int code = 0;
    while (held < wanted && codes.Next(width, code)) {
        if (code == clear) {
            width = minimumCodeSize + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (code == end)
            break;
        if (previous < 0) {
            if (code > clear)
                break;
            held += 1;
            previous = code;
            continue;
        }
        if (code > next)
            break;
        const std::int64_t produced = code < next ? length[size_t(code)] : length[size_t(previous)] + 1;
        held += produced;
        if (next < MaxCodes) {
            length[size_t(next)] = length[size_t(previous)] + 1;
            ++next;
            if (next == (1 << width) && width < 12)
                ++width;
        }
        previous = code;
    }
    return std::min(held, wanted);
}

// Where a colour table given by a descriptor's flags ends (flag 0x80: there
// is one, of 2^(bits 0-2 + 1) entries of 3 bytes).
qsizetype AfterColourTable(qsizetype at, uchar flags)
{
    return (flags & 0x80) ? at + 3 * (qsizetype(2) << (flags & 7)) : at;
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
    for (uchar length = file.Byte(at++); length != 0 && !file.Past(); length = file.Byte(at++))
        at += length;
    return at;
}

// How much larger than its first frame a GIF's canvas may be. Real GIFs meet
// it: a first frame smaller than its screen is a picture on a background or an
// animation's frame cropped to what it shows, and covers a fair part of the
// screen. A frame of less than a thousandth of its canvas shows next to
// nothing, while the decoder allocates and clears the whole canvas for it
// (98 million pixels for the 80 of a 109-byte file).
constexpr std::int64_t MaxCanvasPerFramePixel = 1000;

}  // namespace

std::optional<TPixelCount> BitmapPixelCount(const QByteArray& data)
{
    ByteReader file(data);
    if (file.Byte(0) != 'B' || file.Byte(1) != 'M')
        return std::nullopt;
    const std::optional<BitmapHeader> header = ReadBitmapHeader(file);
    if (!header || !Decodable(*header))
        return std::nullopt;
    const std::optional<qsizetype> start = BitmapPixelsStart(file, *header);
    if (!start)
        return std::nullopt;
    const std::int64_t width = header->width;
    const std::int64_t height = std::abs(header->height);
    const std::int64_t pixels = width * height;
    std::int64_t held = 0;
    if (header->compression == BI_RLE8 || header->compression == BI_RLE4)
        held = RlePixelsHeld(file, *start, width, height, header->bitsPerPixel);
    else
        held = RowPixelsHeld(std::max<std::int64_t>(0, file.Size() - *start), width, height, header->bitsPerPixel);
    return TPixelCount{width, height, pixels, held};
}

std::optional<TPixelCount> GifPixelCount(const QByteArray& data)
{
    ByteReader file(data);
    const std::int64_t screenWidth = file.Word(6);
    const std::int64_t screenHeight = file.Word(8);
    qsizetype at = AfterColourTable(13, file.Byte(10));  // after the header and the screen descriptor
    while (!file.Past()) {
        const uchar introducer = file.Byte(at++);
        if (introducer == 0x21) {
            at = AfterExtension(file, at);
        } else if (introducer == 0x2C) {  // the first frame
            const std::int64_t left = file.Word(at);
            const std::int64_t top = file.Word(at + 2);
            const std::int64_t frameWidth = file.Word(at + 4);
            const std::int64_t frameHeight = file.Word(at + 6);
            at = AfterColourTable(at + 9, file.Byte(at + 8));
            const int minimumCodeSize = file.Byte(at++);
            if (file.Past())
                return std::nullopt;
            // A side the screen leaves at 0 is the frame's, from the canvas's edge.
            const std::int64_t width = screenWidth > 0 ? screenWidth : left + frameWidth;
            const std::int64_t height = screenHeight > 0 ? screenHeight : top + frameHeight;
            if (width == 0 || height == 0)
                return std::nullopt;
            const std::int64_t framePixels = frameWidth * frameHeight;
            const std::int64_t canvasShare = (width * height + MaxCanvasPerFramePixel - 1) / MaxCanvasPerFramePixel;
            GifCodeReader codes(file, at);
            return TPixelCount{width, height, std::max(framePixels, canvasShare),
                               LzwPixelsHeld(codes, minimumCodeSize, framePixels)};
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;
}
