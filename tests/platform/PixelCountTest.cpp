// The pixel count of bitmaps, GIFs and PNGs: the canvas each header makes
// Qt's decoder allocate, read as the decoder reads it, and the pixels the data
// really fills.
#include "platform/graphics/PixelCount.h"

#include "pictures/FaultPictures.h"
#include "pictures/GifBytes.h"
#include "pictures/PngBytes.h"
#include "support/BitmapFile.h"
#include "support/ByteArray.h"
#include "support/GifFile.h"
#include "support/PngFile.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

void PrintTo(const TPixelCount& count, std::ostream* out)
{
    *out << count.Width << " x " << count.Height << ", needs " << count.Needed << ", holds " << count.Held;
}

namespace {

QByteArray fromHex(const char* hex) { return QByteArray::fromHex(hex); }

// Uncompressed rows of the size, padding included.
QByteArray rows(int width, int height, int bitCount)
{
    return QByteArray((width * bitCount + 31) / 32 * 4 * height, '\x11');
}

struct Case {
    const char* name;
    QByteArray bytes;
    std::optional<TPixelCount> count;
};

void expectCounts(const std::vector<Case>& cases, std::optional<TPixelCount> (*count)(const QByteArray&))
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(count(c.bytes), c.count);
    }
}

}  // namespace

TEST(BitmapPixelCount, ReadsEachInfoHeaderAsTheDecoderDoes)
{
    expectCounts(
        {
            {"40 bytes", MakeBitmap({.infoSize = 40, .width = 4, .height = 3}, rows(4, 3, 24)),
             TPixelCount{4, 3, 12, 12}},
            {"64 bytes", MakeBitmap({.infoSize = 64, .width = 4, .height = 3}, rows(4, 3, 24)),
             TPixelCount{4, 3, 12, 12}},
            {"108 bytes", MakeBitmap({.infoSize = 108, .width = 4, .height = 3}, rows(4, 3, 24)),
             TPixelCount{4, 3, 12, 12}},
            {"124 bytes", MakeBitmap({.infoSize = 124, .width = 4, .height = 3}, rows(4, 3, 24)),
             TPixelCount{4, 3, 12, 12}},
            {"rows top-down", MakeBitmap({.width = 4, .height = -3}, rows(4, 3, 24)), TPixelCount{4, 3, 12, 12}},
            {"the 12-byte core header, its colour table of 3-byte entries",
             MakeBitmap({.infoSize = 12, .width = 4, .height = 3, .bitCount = 8}, rows(4, 3, 8)),
             TPixelCount{4, 3, 12, 12}},
            {"the core header, rows top-down", MakeBitmap({.infoSize = 12, .width = 4, .height = -3}, rows(4, 3, 24)),
             TPixelCount{4, 3, 12, 12}},
            {"200 bytes, read as the core header",
             MakeBitmap({.infoSize = 200, .width = 4, .height = 3}, rows(4, 3, 24)), TPixelCount{4, 3, 12, 12}},
            // 20 bytes: 64 x 64 of 24 bits as the core header, no pixel data
            {"20 bytes, no pixels", fromHex("424d3e000000000000001b00000014000000400040000100180000"),
             TPixelCount{64, 64, 64 * 64, 0}},
            // 41 bytes: 32767 x 3051 of 24 bits, the pixels' offset past the file
            {"41 bytes, no pixels", fromHex("424d3e00000000000000e6ffffff29000000ff7feb0b0100180000"),
             TPixelCount{32767, 3051, 32767 * 3051, 0}},
        },
        BitmapPixelCount);
}

TEST(BitmapPixelCount, CountsThePixelsTheDecoderReads)
{
    const QByteArray indexed = rows(3, 3, 8);
    expectCounts(
        {
            // the decoder reads pixels from after the colour table, whatever
            // the offset says, and seeks only forward and within the file
            {"offset inside the header",
             MakeBitmap({.width = 4, .height = 3, .bitCount = 8, .pixelOffset = 0}, rows(4, 2, 8)),
             TPixelCount{4, 3, 12, 8}},
            {"offset past the file",
             MakeBitmap({.width = 4, .height = 3, .bitCount = 8, .pixelOffset = 100'000}, rows(4, 3, 8)),
             TPixelCount{4, 3, 12, 12}},
            // a row is read whole, padding included; of 8 bits straight
            // into the picture, of 24 into a buffer
            {"24 bits, the last row without its padding",
             MakeBitmap({.width = 3, .height = 3}, rows(3, 3, 24).chopped(3)), TPixelCount{3, 3, 9, 6}},
            {"8 bits, the last row without its padding",
             MakeBitmap({.width = 3, .height = 3, .bitCount = 8}, indexed.chopped(1)), TPixelCount{3, 3, 9, 9}},
        },
        BitmapPixelCount);
}

TEST(BitmapPixelCount, FollowsTheRunLengthDecoder)
{
    constexpr quint32 rle8 = 1;
    constexpr quint32 rle4 = 2;
    const auto runs = [](quint16 bitCount, quint32 compression, const char* hex) {
        return MakeBitmap({.width = 4, .height = 2, .bitCount = bitCount, .compression = compression}, fromHex(hex));
    };
    expectCounts(
        {
            // 4 pixels of one colour, end of line, 3 literal pixels (two
            // bytes), 1 pixel of one colour, end of bitmap
            {"4 bits", runs(4, rle4, "0412" "0000" "00031230" "0105" "0001"), TPixelCount{4, 2, 8, 8}},
            // a literal span of 6 in the bottom row is clipped to 4, and only
            // 4 bytes are read: the span's last two read as the end of bitmap
            {"literal span past the bottom row", runs(8, rle8, "0006010203040001" "0000" "0407" "0001"),
             TPixelCount{4, 2, 8, 4}},
            // the decoder would fill the run from memory
            {"run without its colour", runs(8, rle8, "0407" "0000" "04"), TPixelCount{4, 2, 8, 0}},
            {"jump over pixels", runs(8, rle8, "0407" "00020201" "0001"), TPixelCount{4, 2, 8, 4}},
        },
        BitmapPixelCount);
}

namespace {

// A GIF whose graphic control extension starts with an empty sub-block. The
// decoder takes that block for the extension's first and reads the next byte
// as the length of another, so it skips the 2 x 2 frame that follows within
// those bytes and decodes `gif`'s frame.
QByteArray behindAnEmptyControlBlock(QByteArray gif)
{
    const QByteArray decoy = fromHex("2c" "000000000200020000" "07" "06800000000081" "00");
    const QByteArray hidden = fromHex("21f900") + decoy + QByteArray(44 - (decoy.size() - 1), '\0') + fromHex("00");
    return gif.insert(13 + (uchar(gif[10]) & 0x80 ? 3 * (2 << (uchar(gif[10]) & 7)) : 0), hidden);
}

}  // namespace

TEST(GifPixelCount, TheCanvasTheDecoderAllocatesAgainstTheFrame)
{
    expectCounts(
        {
            {"frame filling its screen", MakeGif(8, 4, Qt::red), TPixelCount{8, 4, 32, 32}},
            {"frame smaller than its screen", MakeGif(QSize(12, 10), QRect(1, 1, 10, 8), Qt::red),
             TPixelCount{12, 10, 80, 80}},
            {"screen of no height", MakeGif(QSize(20, 0), QRect(0, 5, 10, 8), Qt::red), TPixelCount{20, 13, 80, 80}},
            // clear, 100 pixels, clear, 89 pixels, then the file ends
            {"frame cut short", MakeGif(40, 60, Qt::red).left(600), TPixelCount{40, 60, 2400, 189}},
            {"no frame", fromHex("474946383961" "0a000800000000" "3b"), std::nullopt},
            {"no canvas", MakeGif(QSize(0, 0), QRect(0, 0, 0, 0), Qt::red), std::nullopt},
        },
        GifPixelCount);
}

namespace {

// A picture of one colour, as compressed as LZW codes can make it.
QByteArray oneColourGif(QSize screen, QRect frame)
{
    return MakeGif(GifLayout{.screen = screen,
                             .globalColours = {qRgb(10, 20, 30)},
                             .frame = frame,
                             .pixels = std::vector<int>(size_t(frame.width()) * size_t(frame.height()), 0)});
}

}  // namespace

// A frame smaller than its screen leaves the rest of the canvas to the
// background, which no data pays for: the canvas may hold no more pixels than
// the codes that put the frame's pixels on it could fill at LZW's densest
// (4096 pixels a 12-bit code), or it needs all its pixels from the frame.
TEST(GifPixelCount, TheCanvasHoldsNoMoreThanTheFramesDataCouldFill)
{
    const QByteArray far = WithoutColourTable(MakeGif(QSize(0, 0), QRect(65000, 1500, 10, 8), Qt::red));
    const QByteArray bigScreen = oneColourGif(QSize(65535, 1525), QRect(0, 0, 100, 1000));
    ASSERT_EQ(bigScreen.size(), 480);
    // 10,000 codes of 8 bits, each a pixel, could fill 27,306,666 pixels; the
    // 100 clear codes among them fill none
    const QRect literal(0, 0, 100, 100);
    expectCounts(
        {
            {"480 bytes: a 100 x 1000 frame on a 65535 x 1525 screen", bigScreen,
             TPixelCount{65535, 1525, 65535 * 1525, 100'000}},
            {"109 bytes: a 10 x 8 frame at 65000,1500 on a screen of no size", far,
             TPixelCount{65010, 1508, 65010 * 1508, 80}},
            {"that file's frame behind an empty control block", behindAnEmptyControlBlock(far),
             TPixelCount{65010, 1508, 65010 * 1508, 80}},
            {"a frame of no width at 65000,1500", MakeGif(QSize(0, 0), QRect(65000, 1500, 0, 8), Qt::red),
             TPixelCount{65000, 1508, 65000 * 1508, 0}},
            {"10,000 8-bit codes of pixels on a screen of 2730 x 10003", MakeGif(QSize(2730, 10003), literal, Qt::red),
             TPixelCount{2730, 10003, 2730 * 10003, 10'000}},
            // what the frame's codes could fill, the canvas may hold
            {"10,000 8-bit codes of pixels on a screen of 2730 x 10002", MakeGif(QSize(2730, 10002), literal, Qt::red),
             TPixelCount{2730, 10002, 10'000, 10'000}},
            {"a one-colour frame filling a large screen", oneColourGif(QSize(4000, 3000), QRect(0, 0, 4000, 3000)),
             TPixelCount{4000, 3000, 4000 * 3000, 4000 * 3000}},
            {"a picture on a screen 100 times its size", MakeGif(QSize(1000, 800), QRect(450, 360, 100, 80), Qt::red),
             TPixelCount{1000, 800, 8000, 8000}},
        },
        GifPixelCount);
}

// Only the codes that put the first frame's pixels on the canvas pay for it.
// Clear codes and the end code make no pixel; the codes after the frame's
// last pixel make pixels the frame does not have; sub-blocks after the end
// code, which the decoder passes over, and later frames, which it does not
// decode, make none; nor do comments, application blocks and other
// extensions, wherever they lie.
TEST(GifPixelCount, OnlyCodesThatPutTheFramesPixelsOnTheCanvasPayForIt)
{
    const QByteArray dot = oneColourGif(QSize(10000, 10000), QRect(0, 0, 1, 1));
    const qsizetype frameAt = dot.indexOf(',');  // the image descriptor's introducer
    ASSERT_EQ(frameAt, 13 + 2 * 3);
    const auto beforeFrame = [&](const TBytes& blocks) { return QByteArray(dot).insert(frameAt, ByteArrayOf(blocks)); };
    const auto afterFrame = [&](const TBytes& blocks) { return dot.chopped(1) + ByteArrayOf(blocks) + ';'; };
    // the dot's data end with an empty block just before the trailer
    const auto afterEndCode = [&](const TBytes& blocks) { return dot.chopped(2) + ByteArrayOf(blocks) + '\0' + ';'; };
    // 37 KB: enough bytes to fill the canvas at LZW's densest
    const TBytes text(37'000, 'c');
    TBytes application(37'000, 1);
    const std::string_view identifier = "NETSCAPE2.0";
    std::copy(identifier.begin(), identifier.end(), application.begin());
    TBytes blocks;  // a sub-block of 255 bytes of LZW data, 146 times over
    for (int block = 0; block < 146; ++block) {
        blocks.push_back(255);
        blocks.resize(blocks.size() + 255, 0x55);
    }
    TBytes secondFrame = GifImageDescriptor(0, 0, 8, 8, {}, false);
    Append(secondFrame, {2});
    Append(secondFrame, blocks);
    secondFrame.push_back(0);
    // a 1 x 1 frame whose 36,600 8-bit codes of a pixel each go on past its pixel to the end code
    QByteArray longCodes = ByteArrayOf(GifScreen(10000, 10000, {0xFF0A141E}, 0));
    longCodes += ByteArrayOf(GifImageDescriptor(0, 0, 1, 1, {}, false));
    longCodes += ByteArrayOf(GifLiteralImageData(36'600)) + ';';
    // its pixel, then 36,700 clear codes of 8 bits
    std::vector<std::pair<int, int>> clears = {{128, 8}, {0, 8}};
    clears.resize(36'702, {128, 8});
    clears.push_back({129, 8});
    QByteArray clearCodes = ByteArrayOf(GifScreen(10000, 10000, {0xFF0A141E}, 0));
    clearCodes += ByteArrayOf(GifImageDescriptor(0, 0, 1, 1, {}, false));
    clearCodes += ByteArrayOf(GifCodeData(7, clears)) + ';';
    constexpr std::int64_t Canvas = 10000 * 10000;
    constexpr std::int64_t WideCanvas = 65535 * 1525;
    expectCounts(
        {
            {"a 1 x 1 frame on a 10000 x 10000 screen", dot, TPixelCount{10000, 10000, Canvas, 1}},
            {"that with a 37 KB comment before the frame", beforeFrame(GifExtension(0xFE, text)),
             TPixelCount{10000, 10000, Canvas, 1}},
            {"that with a 37 KB comment after the frame", afterFrame(GifExtension(0xFE, text)),
             TPixelCount{10000, 10000, Canvas, 1}},
            {"that with a 37 KB application block", beforeFrame(GifExtension(0xFF, application)),
             TPixelCount{10000, 10000, Canvas, 1}},
            {"that with a 37 KB plain text extension", afterFrame(GifExtension(0x01, text)),
             TPixelCount{10000, 10000, Canvas, 1}},
            {"that with a second frame of 37 KB of data", afterFrame(secondFrame), TPixelCount{10000, 10000, Canvas, 1}},
            {"that with 37 KB of data after its end code", afterEndCode(blocks), TPixelCount{10000, 10000, Canvas, 1}},
            {"a 1 x 1 frame whose 37 KB of codes go on past its pixel to its end code", longCodes,
             TPixelCount{10000, 10000, Canvas, 1}},
            {"that cut short before its end code", longCodes.chopped(4), TPixelCount{10000, 10000, Canvas, 1}},
            {"a 1 x 1 frame whose pixel 37 KB of clear codes follow", clearCodes, TPixelCount{10000, 10000, Canvas, 1}},
            {"a 1 x 0 frame whose 37 KB of data are clear codes", ByteArrayOf(ClearCodesGif()),
             TPixelCount{10000, 10000, Canvas, 0}},
            {"a 1 x 0 frame on a 65535 x 1525 screen, 36.6 KB of data in a second frame",
             ByteArrayOf(ZeroRowFrameAndDataGif(false)), TPixelCount{65535, 1525, WideCanvas, 0}},
            {"the same bytes after the first frame's end code", ByteArrayOf(ZeroRowFrameAndDataGif(true)),
             TPixelCount{65535, 1525, WideCanvas, 0}},
        },
        GifPixelCount);
}

namespace {

// LZW data in one sub-block (and the empty one that ends the data): the codes,
// each of the width given, least significant bit first.
QByteArray lzwData(const std::vector<std::pair<int, int>>& codes)
{
    QByteArray bytes;
    quint32 buffer = 0;
    int bits = 0;
    for (const auto& [code, width] : codes) {
        buffer |= quint32(code) << bits;
        for (bits += width; bits >= 8; bits -= 8, buffer >>= 8)
            bytes.append(char(buffer & 0xFF));
    }
    if (bits > 0)
        bytes.append(char(buffer));
    return char(bytes.size()) + bytes + '\0';
}

// A frame of the size at 0,0 filling its screen, in the colours of a global
// table of 256 entries none of which is black, its LZW data as given.
QByteArray frameFillingItsScreen(QSize size, int minimumCodeSize, const QByteArray& data)
{
    QByteArray gif = fromHex("474946383961") + QByteArray(4, '\0') + fromHex("f70000");
    qToLittleEndian<quint16>(quint16(size.width()), gif.data() + 6);
    qToLittleEndian<quint16>(quint16(size.height()), gif.data() + 8);
    for (int i = 0; i < 256; ++i)
        gif += QByteArray(1, char(i)) + char(255 - i) + char(0x80);
    QByteArray descriptor = fromHex("2c" "00000000" "00000000" "00");
    qToLittleEndian<quint16>(quint16(size.width()), descriptor.data() + 5);
    qToLittleEndian<quint16>(quint16(size.height()), descriptor.data() + 7);
    return gif + descriptor + char(minimumCodeSize) + data + ';';
}

// The pixels of a GIF's canvas Qt's reader writes when no colour it may use
// is black: it clears the canvas to 0 first.
std::int64_t pixelsQtWrites(const QByteArray& gif)
{
    const QImage picture = QImage::fromData(gif, "GIF");
    const QRgb cleared = picture.hasAlphaChannel() ? 0 : qRgb(0, 0, 0);
    std::int64_t written = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            written += picture.pixel(x, y) != cleared;
    return written;
}

struct CodesCase {
    const char* name;
    int minimumCodeSize;
    std::vector<std::pair<int, int>> codes;  // code, width
    std::int64_t held;
};

}  // namespace

// The decoder reads the first codes after a clear at one bit more than the
// minimum code size and widens them by a bit once it has added the entry
// that fills their width; it adds no entry for the first code after a clear,
// takes any code past its table as the code before it and one more pixel,
// and stops the frame at a walk of the table that reaches past it or goes
// round in a loop. Each case on a 10 x 10 frame.
TEST(GifPixelCount, FollowsTheDecodersCodes)
{
    const auto zeros = [](int count, int width) { return std::vector<std::pair<int, int>>(size_t(count), {0, width}); };
    std::vector<std::pair<int, int>> oneBit = {{2, 2}};  // clear, then a pixel a code, the codes widening
    for (const auto& run : {zeros(2, 2), zeros(3, 3), zeros(8, 4), zeros(16, 5), zeros(8, 6)})
        oneBit.insert(oneBit.end(), run.begin(), run.end());
    const std::vector<CodesCase> cases = {
        {"minimum code size 1: 2 bits for two codes, 3 bits from the first entry", 1, oneBit, 37},
        {"a first code past the table", 2, {{4, 3}, {7, 3}, {0, 3}, {5, 3}}, 2},
        {"a code past the next entry", 2, {{4, 3}, {1, 3}, {7, 3}, {0, 3}, {5, 4}}, 4},
        {"an entry whose prefix is past the table", 2, {{4, 3}, {7, 3}, {0, 3}, {6, 3}, {0, 3}, {5, 3}}, 2},
        {"an entry that is its own prefix", 2, {{4, 3}, {6, 3}, {0, 3}, {6, 3}, {0, 3}, {5, 3}}, 2},
        {"a clear before the first pixel", 2, {{4, 3}, {4, 3}, {1, 3}, {6, 3}, {5, 3}}, 3},
        {"codes after the end", 2, {{4, 3}, {1, 3}, {5, 3}, {1, 3}, {1, 3}}, 1},
        {"11: 12-bit codes from the start", 11, {{2048, 12}, {200, 12}, {2050, 12}, {2051, 12}, {2049, 12}}, 6},
    };
    for (const CodesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray gif = frameFillingItsScreen(QSize(10, 10), c.minimumCodeSize, lzwData(c.codes));
        EXPECT_EQ(GifPixelCount(gif), (TPixelCount{10, 10, 100, c.held}));
        EXPECT_EQ(pixelsQtWrites(gif), c.held);
    }
}

// A code pays for the canvas only when it puts a pixel of the frame on it:
// 12 bits for 4096 pixels. A code whose pixels all fall right of the canvas,
// below it or past the frame's last pixel (where Qt's reader writes on down
// the canvas) pays for none. The reader clips an interlaced frame to the
// canvas before it lays out its passes, so the first rows of its data are
// those on the canvas. Where the codes cannot pay, a frame reaching past the
// canvas must hold all its pixels, not merely as many as the canvas has. The
// codes are of 12 bits (minimum code size 11), each pixel not black; the
// 64 x 128 canvas needs two of them on it.
TEST(GifPixelCount, ACodePaysOnlyWhenItPutsAPixelOfTheFrameOnTheCanvas)
{
    using Codes = std::vector<std::pair<int, int>>;
    const auto eachAPixel = [](int pixels) {  // a clear before each, so that each is a pixel
        Codes codes;
        for (int pixel = 0; pixel < pixels; ++pixel) {
            codes.push_back({2048, 12});
            codes.push_back({0, 12});
        }
        return codes;
    };
    Codes runs = {{2048, 12}, {0, 12}};  // a pixel, then runs of 2 to 129 pixels: 8,385 in all
    for (int code = 2050; code < 2050 + 128; ++code)
        runs.push_back({code, 12});
    struct EdgeCase {
        const char* name;
        QRect frame;
        bool interlaced;
        Codes codes;
        std::int64_t written;  // on the canvas, by Qt's reader
        std::int64_t needed;
        std::int64_t held;
    };
    constexpr std::int64_t Canvas = 64 * 128;
    const EdgeCase cases[] = {
        {"two pixels on the canvas", QRect(0, 0, 2, 1), false, eachAPixel(2), 2, 2, 2},
        {"two pixels, the second right of the canvas", QRect(63, 0, 2, 1), false, eachAPixel(2), 1, Canvas, 2},
        {"two rows on the canvas", QRect(0, 126, 1, 2), false, eachAPixel(2), 2, 2, 2},
        {"two rows, the second below the canvas", QRect(0, 127, 1, 2), false, eachAPixel(2), 1, Canvas, 2},
        {"an interlaced frame of 9 rows, two on the canvas", QRect(0, 126, 1, 9), true, eachAPixel(9), 2, 9, 9},
        {"that frame a row lower", QRect(0, 127, 1, 9), true, eachAPixel(9), 1, Canvas, 9},
        {"a frame right of the canvas", QRect(64, 0, 2, 2), false, eachAPixel(4), 0, Canvas, 4},
        {"a pixel, then one past the frame", QRect(0, 0, 1, 1), false, eachAPixel(2), 2, Canvas, 1},
        {"a frame of no rows", QRect(0, 0, 2, 0), false, eachAPixel(2), 2, Canvas, 0},
        {"a pixel, then 8,384 right of the canvas", QRect(63, 127, 10000, 2), false, runs, 1, 20000, 8385},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Codes codes = c.codes;
        codes.push_back({2049, 12});
        TBytes gif = GifScreen(64, 128, {0xFF0A141E, 0xFF000000}, 1);  // a black background
        Append(gif, GifImageDescriptor(c.frame.x(), c.frame.y(), c.frame.width(), c.frame.height(), {}, c.interlaced));
        Append(gif, GifCodeData(11, codes));
        gif.push_back(GifTrailer);
        EXPECT_EQ(GifPixelCount(ByteArrayOf(gif)), (TPixelCount{64, 128, c.needed, c.held}));
        EXPECT_EQ(pixelsQtWrites(ByteArrayOf(gif)), c.written);
    }
}

// For every minimum code size the decoder takes, a picture compressed as
// real encoders do, the same cut short, and copies with a few of its LZW
// bytes changed at random: the pixels counted are those Qt's reader writes.
TEST(GifPixelCount, HoldsThePixelsTheDecoderWritesForEveryMinimumCodeSize)
{
    constexpr int Width = 48;
    constexpr int Height = 32;
    std::mt19937 random(30);
    for (int minimumCodeSize = 1; minimumCodeSize <= 11; ++minimumCodeSize) {
        SCOPED_TRACE(minimumCodeSize);
        const int colours = 1 << std::min(minimumCodeSize, 8);
        QImage picture(Width, Height, QImage::Format_RGB32);
        GifLayout layout{.screen = picture.size(), .frame = picture.rect(), .minimumCodeSize = minimumCodeSize};
        for (int i = 0; i < colours; ++i)
            layout.globalColours << qRgb(i, 255 - i, 0x80);
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                const int index = (x / 3 + y * y / 5 + (x * y) % 7) % colours;
                layout.pixels.push_back(index);
                picture.setPixel(x, y, layout.globalColours[index]);
            }
        const QByteArray gif = MakeGif(layout);
        ASSERT_EQ(QImage::fromData(gif, "GIF").convertToFormat(QImage::Format_RGB32), picture);
        ASSERT_EQ(GifPixelCount(gif), (TPixelCount{Width, Height, Width * Height, Width * Height}));

        const qsizetype codesAt = 13 + 3 * colours + 10;
        ASSERT_EQ(gif[codesAt], char(minimumCodeSize));
        std::vector<QByteArray> variants;
        for (qsizetype end = codesAt + 2; end < gif.size(); end += 11)
            variants.push_back(gif.left(end));
        std::uniform_int_distribution<qsizetype> at(codesAt + 2, gif.size() - 3);
        for (int i = 0; i < 60; ++i) {
            QByteArray changed = gif;
            for (int change = 0; change < 1 + i % 3; ++change)
                changed[at(random)] = char(random());
            variants.push_back(changed);
        }
        for (const QByteArray& variant : variants) {
            const std::optional<TPixelCount> count = GifPixelCount(variant);
            ASSERT_TRUE(count);
            EXPECT_EQ(count->Held, pixelsQtWrites(variant)) << variant.mid(codesAt).toHex().toStdString();
        }
    }
}

// Qt's decoder reads the third row of an interlaced frame of 3 or 4 rows
// twice. Where it has a transparent index, the frame's data must hold a row
// more than the frame has before every row is written; else it copies the
// first row over the others.
TEST(GifPixelCount, AnInterlacedFrameOfThreeOrFourRowsMayNeedARowMore)
{
    const auto interlaced = [](int height, std::optional<int> transparent, int screenHeight, int rows) {
        return MakeGif(GifLayout{.screen = QSize(5, screenHeight),
                                 .globalColours = {qRgb(10, 20, 30), qRgb(40, 50, 60)},
                                 .transparent = transparent,
                                 .frame = QRect(0, 0, 5, height),
                                 .pixels = std::vector<int>(size_t(5 * rows), 1),
                                 .interlaced = true});
    };
    QByteArray plain = interlaced(3, 0, 3, 3);
    plain[13 + 6 + 8 + 9] = 0;
    const std::vector<Case> cases = {
        {"3 rows, a transparent index", interlaced(3, 0, 3, 3), TPixelCount{5, 3, 20, 15}},
        {"3 rows and a row more", interlaced(3, 0, 3, 4), TPixelCount{5, 3, 20, 20}},
        {"4 rows, a transparent index", interlaced(4, 0, 4, 4), TPixelCount{5, 4, 25, 20}},
        {"4 rows and a row more", interlaced(4, 0, 4, 5), TPixelCount{5, 4, 25, 25}},
        {"3 rows, no transparent index", interlaced(3, std::nullopt, 3, 3), TPixelCount{5, 3, 15, 15}},
        {"5 rows, a transparent index", interlaced(5, 0, 5, 5), TPixelCount{5, 5, 25, 25}},
        {"4 rows, 3 of them on the canvas", interlaced(4, 0, 3, 4), TPixelCount{5, 3, 20, 20}},
        {"3 rows, not interlaced", plain, TPixelCount{5, 3, 15, 15}},
    };
    expectCounts(cases, GifPixelCount);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pixelsQtWrites(c.bytes) == c.count->Width * c.count->Height, c.count->Held >= c.count->Needed);
    }
}

// The decoder allocates a chunk's claimed length before it reads the chunk;
// a chunk that passes the end of the data refuses the file before that.
TEST(PngPixelCount, WalksTheChunksUpToIend)
{
    QImage picture(16, 12, QImage::Format_RGB32);
    picture.fill(qRgb(200, 100, 50));
    QByteArray valid;
    QBuffer buffer(&valid);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    const qsizetype idat = PngChunkAt(BytesOf(valid), "IDAT");
    const qsizetype iend = PngChunkAt(BytesOf(valid), "IEND");
    ASSERT_GT(idat, 0);
    ASSERT_EQ(iend, valid.size() - 12);
    const auto inserted = [&](const char* before, const TBytes& chunk) {
        return ByteArrayOf(PngWithChunksBefore(BytesOf(valid), before, chunk));
    };
    const TBytes comment = BytesOf(QByteArray("Comment\0a cover", 15));
    const TPixelCount size{16, 12, 0, 0};
    expectCounts(
        {
            {"as Qt writes it", valid, size},
            {"with a comment before IDAT", inserted("IDAT", PngChunk("tEXt", comment)), size},
            {"with a comment after IDAT", inserted("IEND", PngChunk("tEXt", comment)), size},
            {"without the CRC of IEND", valid.chopped(4), size},
            {"with bytes after IEND", valid + ByteArrayOf(PngChunk("tEXt", {'x'}, 0x7ffffff0)), size},
            // the data end inside a chunk the decoder reads
            {"a chunk before IDAT claiming 0x7ffffff0 bytes", inserted("IDAT", PngChunk("tEXt", {'x'}, 0x7ffffff0)),
             std::nullopt},
            {"a comment after IDAT claiming 1.7 GB", inserted("IEND", PngChunk("tEXt", comment, 1'700'000'000)),
             std::nullopt},
            {"cut inside IDAT", valid.left(idat + 10), std::nullopt},
            {"without IEND", valid.left(iend), std::nullopt},
            // no picture
            {"not a PNG", QByteArray("GIF89a") + valid.mid(6), std::nullopt},
            {"IDAT first", valid.left(8) + valid.mid(idat), std::nullopt},
            {"IHDR cut short", valid.left(8 + 8 + 10), std::nullopt},
            {"IHDR of no width", QByteArray(valid).replace(16, 4, QByteArray(4, '\0')), std::nullopt},
        },
        PngPixelCount);
}
