#include "platform/graphics/PixelCount.h"

#include "platform/graphics/ByteReader.h"
#include "platform/graphics/GifFrame.h"
#include "platform/graphics/PngChunks.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

namespace {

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
    qint32 Size = 0;
    std::int64_t Width = 0;
    std::int64_t Height = 0;
    int Planes = 0;
    int BitsPerPixel = 0;
    qint32 Compression = BI_RGB;
    qint32 ColoursUsed = 0;
    qsizetype End = 0;  // where the decoder's read of the header ends
};

std::optional<BitmapHeader> ReadBitmapHeader(ByteReader& file)
{
    BitmapHeader header;
    header.Size = qint32(file.DWord(14));
    const bool core = header.Size != 40 && header.Size != 64 && header.Size != 108 && header.Size != 124;
    if (core) {
        header.Width = qint16(file.Word(18));
        header.Height = qint16(file.Word(20));
        header.Planes = file.Word(22);
        header.BitsPerPixel = file.Word(24);
        header.End = FileHeaderSize + CoreHeaderSize;
    } else {
        header.Width = qint32(file.DWord(18));
        header.Height = qint32(file.DWord(22));
        header.Planes = file.Word(26);
        header.BitsPerPixel = file.Word(28);
        header.Compression = qint32(file.DWord(30));
        header.ColoursUsed = qint32(file.DWord(46));
        header.End = FileHeaderSize + (header.Size >= 108 ? header.Size : 40);
    }
    file.Byte(header.End - 1);  // the decoder fails on a header cut short
    if (file.Past())
        return std::nullopt;
    return header;
}

// Whether the decoder accepts the header.
bool Decodable(const BitmapHeader& header)
{
    const int bits = header.BitsPerPixel;
    const qint32 compression = header.Compression;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    if (header.Planes != 1)
        return false;
    if (!(compression == BI_RGB || (bits == 4 && compression == BI_RLE4) || (bits == 8 && compression == BI_RLE8) ||
          ((bits == 16 || bits == 32) && compression == BI_BITFIELDS)))
        return false;
    if (header.Width <= 0 || header.Height == 0 || header.Height == std::numeric_limits<qint32>::min() ||
        header.Width * std::abs(header.Height) > std::int64_t(16384) * 16384)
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
    qsizetype at = header.End;
    if (const std::int64_t infoEnd = FileHeaderSize + std::int64_t(header.Size); infoEnd >= 0 && infoEnd <= file.Size())
        at = qsizetype(infoEnd);
    if (header.Compression == BI_BITFIELDS && header.Size < 108)
        at += 3 * 4;
    if (header.BitsPerPixel <= 8) {
        const qint32 colours = header.ColoursUsed != 0 ? header.ColoursUsed : 1 << header.BitsPerPixel;
        if (colours < 1 || colours > 256)
            return std::nullopt;
        at += colours * (header.Size == CoreHeaderSize ? 3 : 4);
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

// The string table of Qt's LZW decoder as far as a count needs it: each
// entry's prefix, and the pixels it stands for once the decoder has walked
// it. The decoder appends an entry for every code but the first after a
// clear, its prefix the code read before, whatever that was, even a code past
// the table; it fails the frame on a walk that reaches past the table or goes
// round in a loop. An entry is never changed until the table is cleared, so
// the length of a walk that succeeds holds until then.
class LzwTable {
public:
    static constexpr int MaxCodes = 4096;  // 12-bit codes

    explicit LzwTable(int clear) : firstEntry_(clear + 2), next_(firstEntry_) { length_.fill(0); }

    // The code the next entry takes.
    int Next() const { return next_; }

    void Clear()
    {
        std::fill(length_.begin() + firstEntry_, length_.begin() + next_, 0);
        next_ = firstEntry_;
    }

    // Appends the entry that extends prefix by a pixel; false when the table is full.
    bool Append(int prefix)
    {
        if (next_ == MaxCodes)
            return false;
        prefix_[size_t(next_++)] = prefix;
        return true;
    }

    // The pixels the code stands for; 0 when the decoder fails on it.
    int Length(int code)
    {
        int walked = 0;  // entries whose length is not yet known
        int at = code;
        for (; at >= firstEntry_ && length_[size_t(at)] == 0; at = prefix_[size_t(at)])
            if (at >= next_ || ++walked == MaxCodes)
                return 0;
        const int known = at < firstEntry_ ? 1 : length_[size_t(at)];
        for (int entry = code, length = known + walked; entry != at; entry = prefix_[size_t(entry)])
            length_[size_t(entry)] = length--;
        return known + walked;
    }

private:
    const int firstEntry_;  // after the colour indexes and the clear and end codes
    int next_;
    std::array<int, MaxCodes> prefix_;
    std::array<int, MaxCodes> length_;  // 0 until walked
};

// Where the decoder lays the frame's pixels, in the order its data gives
// them: row by row of the frame's width. It writes none right of the canvas,
// and it lays the frame's rows, interlaced ones too, only over the canvas's
// rows from the frame's top down: so the rows of the data that reach the
// canvas are the first ones, as many as the canvas has from the frame's top
// (all of them, the one an interlaced frame of 3 or 4 rows reads twice
// included, where the frame ends within the canvas).
class GifFrameRaster {
public:
    GifFrameRaster(const TGifFirstFrame& frame, std::int64_t rows)
        : width_(frame.Width),
          columnsOnCanvas_(std::clamp<std::int64_t>(frame.CanvasWidth - frame.Left, 0, frame.Width)),
          rowsOnCanvas_(frame.Top + frame.Height <= frame.CanvasHeight
                            ? rows
                            : std::max<std::int64_t>(frame.CanvasHeight - frame.Top, 0))
    {
    }

    // Whether any of the frame's pixels from `first` up to `end` lands on the canvas.
    bool OnCanvas(std::int64_t first, std::int64_t end) const
    {
        if (columnsOnCanvas_ == 0 || first >= end)
            return false;
        const std::int64_t row = first / width_;
        if (row >= rowsOnCanvas_)
            return false;
        return first % width_ < columnsOnCanvas_ || ((row + 1) * width_ < end && row + 1 < rowsOnCanvas_);
    }

private:
    std::int64_t width_;
    std::int64_t columnsOnCanvas_;
    std::int64_t rowsOnCanvas_;
};

// What Qt's decoder makes of a frame's LZW codes, up to the frame's pixels
// wanted: the pixels it writes, and the bits of the codes that put at least
// one of them on the canvas.
struct LzwRead {
    std::int64_t Pixels = 0;
    std::int64_t PaintingBits = 0;
};

// Codes start at a bit more than the minimum code size and widen by a bit, up
// to 12, whenever the decoder appends an entry and the next entry's code no
// longer fits them. It appends none for the first code after a clear, so with
// a minimum code size of 1 it reads the second code at 2 bits although the
// first entry, 4, needs 3. The first code after a clear is one pixel whatever
// it is; a later code past the table stands for the code before it and one
// more pixel. The end code, the end of the frame's data or a walk the decoder
// fails on ends the frame; the decoder passes over any sub-blocks after the
// end code without decoding them. Clear codes, the end code and the codes
// after the frame's last pixel wanted put no pixel of the frame on the
// canvas, nor do codes whose pixels all fall outside it.
LzwRead ReadLzwCodes(GifCodeReader& codes, int minimumCodeSize, const GifFrameRaster& raster, std::int64_t wanted)
{
    if (minimumCodeSize < 1 || minimumCodeSize > 11)
        return {};
    const int clear = 1 << minimumCodeSize;
    const int end = clear + 1;
    LzwTable table(clear);
    int width = minimumCodeSize + 1;
    bool first = true;
    int previous = 0;
    LzwRead read;
    int code = 0;
    while (read.Pixels < wanted && codes.Next(width, code)) {
        if (code == clear) {
            table.Clear();
            width = minimumCodeSize + 1;
            first = true;
            continue;
        }
        if (code == end)
            break;
        const int codeWidth = width;
        std::int64_t length = 1;
        if (first) {
            first = false;
        } else {
            const bool pastTable = code >= table.Next();
            const int known = table.Length(pastTable ? previous : code);
            if (known == 0)
                break;
            length = known + (pastTable ? 1 : 0);
            if (table.Append(previous) && table.Next() >= (1 << width) && width < 12)
                ++width;
        }
        const std::int64_t written = std::min(read.Pixels + length, wanted);
        if (raster.OnCanvas(read.Pixels, written))
            read.PaintingBits += codeWidth;
        read.Pixels = written;
        previous = code;
    }
    return read;
}

// The most pixels a bit of LZW data can give: a code of 12 bits gives at most
// 4096. A frame smaller than its screen leaves the rest of the canvas to the
// background, which no data pays for, while the decoder allocates and clears
// the whole canvas; so the canvas may hold no more pixels than the codes that
// put the frame's pixels on it could fill at this density. Codes that make
// none (clear codes, the end code, codes after the frame's last pixel, codes
// whose pixels fall outside the canvas), sub-blocks after the end code, later
// frames (only the first is decoded), comments and other extensions pay for
// nothing. A frame that fills its canvas always meets it, whatever the
// screen; a picture on a larger screen meets it but for a screen thousands of
// times its data (480 bytes claiming 100 million).
constexpr std::int64_t MaxGifPixelsPerCode = 4096;
constexpr std::int64_t MaxGifCodeBits = 12;

// The rows of data the decoder needs before it has written every row of the
// frame. An interlaced frame of 3 or 4 rows within the canvas it reads into
// its third row twice, so its second row (of 3) or last (of 4) comes only
// with a row more than the frame has. Where the decoder has no transparent
// index it copies each row of the first pass down over those a later pass
// fills, and leaves no row unwritten.
std::int64_t GifRowsNeeded(const TGifFirstFrame& frame)
{
    const bool rowReadTwice = frame.Interlaced && (frame.Height == 3 || frame.Height == 4) &&
                              frame.Top + frame.Height <= frame.CanvasHeight;
    return frame.Height + (rowReadTwice && frame.HasTransparentIndex ? 1 : 0);
}

// --- PNG -------------------------------------------------------------------------------

constexpr qint64 PngLargestSide = 0x7fffffff;  // the decoder refuses larger sides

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
    const std::int64_t width = header->Width;
    const std::int64_t height = std::abs(header->Height);
    const std::int64_t pixels = width * height;
    std::int64_t held = 0;
    if (header->Compression == BI_RLE8 || header->Compression == BI_RLE4)
        held = RlePixelsHeld(file, *start, width, height, header->BitsPerPixel);
    else
        held = RowPixelsHeld(std::max<std::int64_t>(0, file.Size() - *start), width, height, header->BitsPerPixel);
    return TPixelCount{width, height, pixels, held};
}

std::optional<TPixelCount> GifPixelCount(const QByteArray& data)
{
    const std::optional<TGifFirstFrame> frame = ReadGifFirstFrame(data);
    if (!frame)
        return std::nullopt;
    ByteReader file(data);
    const int minimumCodeSize = file.Byte(frame->CodesAt);
    const std::int64_t rows = GifRowsNeeded(*frame);
    const std::int64_t frameNeeded = frame->Width * rows;
    const std::int64_t canvasPixels = frame->CanvasWidth * frame->CanvasHeight;
    GifCodeReader codes(file, frame->CodesAt + 1);
    const GifFrameRaster raster(*frame, rows);
    const LzwRead read = ReadLzwCodes(codes, minimumCodeSize, raster, frameNeeded);
    const bool fillable = canvasPixels * MaxGifCodeBits <= read.PaintingBits * MaxGifPixelsPerCode;
    // Else the frame must hold the canvas's pixels, and its own: of a frame
    // reaching past the canvas, pixels outside it fill none of the canvas.
    return TPixelCount{frame->CanvasWidth, frame->CanvasHeight,
                       fillable ? frameNeeded : std::max(frameNeeded, canvasPixels), read.Pixels};
}

std::optional<TPixelCount> PngPixelCount(const QByteArray& data)
{
    const std::optional<std::vector<TPngChunk>> chunks = ReadPngChunks(data);
    if (!chunks || chunks->front().Type != "IHDR" || chunks->front().Length != 13)
        return std::nullopt;
    ByteReader file(data);
    const qsizetype fields = chunks->front().At + 8;
    const qint64 width = file.BigDWord(fields);
    const qint64 height = file.BigDWord(fields + 4);
    if (width == 0 || height == 0 || width > PngLargestSide || height > PngLargestSide)
        return std::nullopt;
    return TPixelCount{width, height, 0, 0};
}
