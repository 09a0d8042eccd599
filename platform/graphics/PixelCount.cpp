#include "platform/graphics/PixelCount.h"

#include <algorithm>
#include <array>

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

enum BitmapCompression : quint32 {
    BI_RGB = 0,
    BI_RLE8 = 1,
    BI_RLE4 = 2,
    BI_BITFIELDS = 3,
    BI_ALPHABITFIELDS = 6,
};

// The pixels RLE codes from offset `at` set inside a width x height bitmap.
// A run or a literal span sets its pixels up to the row's end; an end of line,
// a jump (delta) or the end of the bitmap leaves the pixels it passes unset.
std::int64_t RlePixelsHeld(ByteReader& file, qsizetype at, std::int64_t width, std::int64_t height, int bitsPerPixel)
{
    std::int64_t held = 0;
    std::int64_t x = 0;
    std::int64_t y = 0;
    const auto set = [&](std::int64_t count) {
        held += std::clamp(width - x, std::int64_t(0), count);
        x += count;
    };
    while (y < height && at + 2 <= file.Size()) {
        const int count = file.Byte(at);
        const int code = file.Byte(at + 1);
        at += 2;
        if (count > 0) {
            set(count);
        } else if (code == 0) {  // end of line
            x = 0;
            ++y;
        } else if (code == 1) {  // end of bitmap
            break;
        } else if (code == 2) {  // delta
            x += file.Byte(at);
            y += file.Byte(at + 1);
            at += 2;
        } else {  // a literal span of `code` pixels, padded to a whole word
            const qsizetype bytes = bitsPerPixel == 8 ? code : (code + 1) / 2;
            if (at + bytes > file.Size())
                break;
            set(code);
            at += (bytes + 1) & ~qsizetype(1);
        }
    }
    return held;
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

}  // namespace

std::optional<TPixelCount> BitmapPixelCount(const QByteArray& data)
{
    ByteReader file(data);
    const quint32 pixelOffset = file.DWord(10);
    const quint32 headerSize = file.DWord(14);
    std::int64_t width = 0;
    std::int64_t height = 0;
    int bitsPerPixel = 0;
    quint32 compression = BI_RGB;
    if (headerSize == 12) {  // the OS/2 core header
        width = file.Word(18);
        height = file.Word(20);
        bitsPerPixel = file.Word(24);
    } else if (headerSize >= 40) {
        width = qint32(file.DWord(18));
        height = std::abs(std::int64_t(qint32(file.DWord(22))));  // negative: rows top-down
        bitsPerPixel = file.Word(28);
        compression = file.DWord(30);
    }
    if (file.Past() || width <= 0 || height <= 0 || bitsPerPixel <= 0 || bitsPerPixel > 32)
        return std::nullopt;
    const std::int64_t pixelBytes = std::max<std::int64_t>(0, data.size() - std::int64_t(pixelOffset));
    const std::int64_t claimed = width * height;

    switch (compression) {
    case BI_RGB:
    case BI_BITFIELDS:
    case BI_ALPHABITFIELDS: {
        const std::int64_t rowBits = width * bitsPerPixel;
        const std::int64_t stride = (rowBits + 31) / 32 * 4;
        const std::int64_t lastRow = (rowBits + 7) / 8;
        if (pixelBytes >= lastRow && (pixelBytes - lastRow) / stride >= height - 1)
            return TPixelCount{claimed, claimed};
        return TPixelCount{claimed, pixelBytes / stride * width};
    }
    case BI_RLE8:
        return TPixelCount{claimed, RlePixelsHeld(file, pixelOffset, width, height, 8)};
    case BI_RLE4:
        return TPixelCount{claimed, RlePixelsHeld(file, pixelOffset, width, height, 4)};
    default:
        return std::nullopt;
    }
}

std::optional<TPixelCount> GifPixelCount(const QByteArray& data)
{
    ByteReader file(data);
    const std::int64_t screen = std::int64_t(file.Word(6)) * file.Word(8);
    qsizetype at = AfterColourTable(13, file.Byte(10));  // after the header and the screen descriptor
    while (!file.Past()) {
        const uchar introducer = file.Byte(at++);
        if (introducer == 0x21) {  // an extension: its label, then sub-blocks
            ++at;
            for (uchar length = file.Byte(at++); length != 0 && !file.Past(); length = file.Byte(at++))
                at += length;
        } else if (introducer == 0x2C) {  // the first picture
            const std::int64_t pixels = std::int64_t(file.Word(at + 4)) * file.Word(at + 6);
            at = AfterColourTable(at + 9, file.Byte(at + 8));
            const int minimumCodeSize = file.Byte(at++);
            if (file.Past())
                return std::nullopt;
            GifCodeReader codes(file, at);
            return TPixelCount{screen > 0 ? screen : pixels, LzwPixelsHeld(codes, minimumCodeSize, pixels)};
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;
}
