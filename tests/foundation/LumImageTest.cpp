// The picture control: loading by the named kind, the thumbnail's size, format
// and pixels, damaged and hostile covers, the hourglass and the layout.
#include "foundation/LumImage.h"

#include "platform/graphics/Graphics.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/Resampler.h"
#include "platform/ui/ScreenCursor.h"
#include "pictures/FaultPictures.h"
#include "pictures/GifBytes.h"
#include "pictures/JpegBytes.h"
#include "pictures/PngBytes.h"
#include "support/BitmapFile.h"
#include "support/ByteArray.h"
#include "support/GifFile.h"
#include "support/PeakMemory.h"
#include "support/PngFile.h"

#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QImageWriter>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

namespace {

// A picture of four coloured quarters, so a thumbnail shows whether the colours
// kept their channels and their places.
QImage quarters(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            image.setPixel(x, y, !bottom ? (right ? qRgb(0, 0, 255) : qRgb(255, 0, 0))
                                         : (right ? qRgb(0, 200, 0) : qRgb(255, 255, 255)));
        }
    return image;
}

QImage solid(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QByteArray saved(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image)) << format;
    return bytes;
}

QByteArray jpegOf(const QImage& image) { return EncodeJpeg(image, 85); }

// 8 x 4 pixels, left half red and right half blue.
const unsigned char TinyGif[] = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x08, 0x00, 0x04, 0x00, 0x81, 0x00, 0x00, 0xff, 0x00,
    0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0x2c, 0x00, 0x00, 0x00, 0x00,
    0x08, 0x00, 0x04, 0x00, 0x00, 0x02, 0x13, 0x04, 0x08, 0x30, 0x61, 0x42, 0x80, 0x00, 0x13,
    0x26, 0x04, 0x08, 0x30, 0x61, 0x42, 0x80, 0x00, 0x13, 0x26, 0x05, 0x00, 0x3b,
};

QByteArray tinyGif() { return QByteArray(reinterpret_cast<const char*>(TinyGif), sizeof TinyGif); }

// What an import does with one cover: load it by its kind, then turn the same
// stream into the thumbnail.
QByteArray thumbnailOf(TImageType type, const QByteArray& cover, int width = 100, int height = 150,
                       bool keepAspect = true)
{
    TLumImage image;
    image.SetImageType(type);
    QBuffer stream;
    stream.setData(cover);
    stream.open(QIODevice::ReadWrite);
    image.LoadImageFromStream(stream);
    image.MakeThumbnail(stream, width, height, keepAspect);
    EXPECT_EQ(stream.pos(), stream.size());
    return stream.data();
}

struct JpegFacts {
    std::vector<int> frameMarkers;              // the SOFn markers met (0xC0 .. 0xCF)
    int width = 0, height = 0, components = 0;
    std::map<int, std::array<int, 64>> tables;  // by table id, in the file's (zigzag) order
    bool endsWithEoi = false;
};

JpegFacts inspect(const QByteArray& jpeg)
{
    JpegFacts facts;
    const auto* p = reinterpret_cast<const unsigned char*>(jpeg.constData());
    const qsizetype n = jpeg.size();
    EXPECT_GE(n, 4);
    EXPECT_TRUE(p[0] == 0xFF && p[1] == 0xD8) << "no SOI";
    facts.endsWithEoi = n >= 2 && p[n - 2] == 0xFF && p[n - 1] == 0xD9;
    qsizetype at = 2;
    while (at + 4 <= n && p[at] == 0xFF) {
        const int marker = p[at + 1];
        const int length = (p[at + 2] << 8) | p[at + 3];
        const unsigned char* body = p + at + 4;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            facts.frameMarkers.push_back(marker);
            facts.height = (body[1] << 8) | body[2];
            facts.width = (body[3] << 8) | body[4];
            facts.components = body[5];
        } else if (marker == 0xDB) {
            for (int i = 0; i + 65 <= length - 2; i += 65) {
                EXPECT_EQ(body[i] >> 4, 0) << "16-bit table";
                std::array<int, 64> table{};
                for (int k = 0; k < 64; ++k)
                    table[size_t(k)] = body[i + 1 + k];
                facts.tables[body[i] & 15] = table;
            }
        } else if (marker == 0xDA) {
            break;
        }
        at += 2 + length;
    }
    return facts;
}

// The example tables of the JPEG standard (natural order), which libjpeg scales
// by quality: quality 90 keeps 20 % of each entry.
constexpr std::array<int, 64> StdLuminance = {
    16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55, 14, 13, 16, 24, 40, 57,
    69, 56, 14, 17, 22, 29, 51, 87, 80, 62, 18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64,
    81, 104, 113, 92, 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr std::array<int, 64> StdChrominance = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
constexpr std::array<int, 64> ZigzagToNatural = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

std::array<int, 64> quality90InFileOrder(const std::array<int, 64>& natural)
{
    std::array<int, 64> table{};
    for (int k = 0; k < 64; ++k) {
        const int scaled = (natural[size_t(ZigzagToNatural[size_t(k)])] * 20 + 50) / 100;
        table[size_t(k)] = std::clamp(scaled, 1, 255);
    }
    return table;
}

void expectBaselineQuality90(const QByteArray& jpeg, int width, int height)
{
    const JpegFacts facts = inspect(jpeg);
    ASSERT_EQ(facts.frameMarkers, std::vector<int>{0xC0}) << "one baseline frame (SOF0)";
    EXPECT_EQ(facts.width, width);
    EXPECT_EQ(facts.height, height);
    EXPECT_EQ(facts.components, 3) << "colour, not grey";
    ASSERT_EQ(facts.tables.size(), 2u);
    EXPECT_EQ(facts.tables.at(0), quality90InFileOrder(StdLuminance));
    EXPECT_EQ(facts.tables.at(1), quality90InFileOrder(StdChrominance));
    EXPECT_TRUE(facts.endsWithEoi);
}

int distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// Colours near the middle of each quarter of a thumbnail.
void expectQuarters(const QImage& thumb)
{
    const int w = thumb.width(), h = thumb.height();
    EXPECT_LE(distance(thumb.pixel(w / 4, h / 4), qRgb(255, 0, 0)), 12);
    EXPECT_LE(distance(thumb.pixel(3 * w / 4, h / 4), qRgb(0, 0, 255)), 12);
    EXPECT_LE(distance(thumb.pixel(w / 4, 3 * h / 4), qRgb(255, 255, 255)), 12);
    EXPECT_LE(distance(thumb.pixel(3 * w / 4, 3 * h / 4), qRgb(0, 200, 0)), 12);
}

}  // namespace

// ---------------------------------------------------------------------------
// Sizes

struct SizeCase {
    int pictureWidth, pictureHeight;
    bool keepAspect;
    int width, height;
};

TEST(LumImageThumbnailSize, FollowsTheBoxRulesInExtendedPrecision)
{
    const SizeCase cases[] = {
        {450, 300, true, 100, 66},
        {640, 480, true, 100, 75},
        {500, 1000, true, 75, 150},
        {64, 32, true, 100, 50},      // enlarged
        {120, 160, true, 100, 133},   // the full height would make it 112 wide
        {1200, 1800, true, 100, 150},
        // A square goes through the second step; 1 - 50/150 rounds just below 2/3.
        {1000, 1000, true, 100, 99},
        {1, 1, true, 100, 99},
        // Where double arithmetic would round the other way.
        {11, 30, true, 55, 150},
        {21, 25, true, 100, 120},
        {11, 15, true, 100, 136},
        // Extremes keep at least one pixel across.
        {10000, 1, true, 100, 1},
        {1, 10000, true, 1, 150},
        // Without KeepAspect the box is the size.
        {450, 300, false, 100, 150},
        {1, 10000, false, 100, 150},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pictureWidth << " x " << c.pictureHeight
                                        << (c.keepAspect ? " keeping aspect" : " stretched"));
        EXPECT_EQ(TLumImage::ThumbnailSize(c.pictureWidth, c.pictureHeight, 100, 150, c.keepAspect),
                  QSize(c.width, c.height));
    }
}

TEST(LumImageThumbnailSize, RealThumbnailsHaveThoseSizes)
{
    const SizeCase cases[] = {
        {450, 300, true, 100, 66}, {640, 480, true, 100, 75}, {500, 1000, true, 75, 150},
        {64, 32, true, 100, 50},   {120, 160, true, 100, 133}, {300, 300, true, 100, 99},
        {2000, 1, true, 100, 1},   {120, 160, false, 100, 150},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pictureWidth << " x " << c.pictureHeight);
        const QByteArray thumb =
            thumbnailOf(imtBMP, saved(quarters(c.pictureWidth, c.pictureHeight), "bmp"), 100, 150, c.keepAspect);
        const JpegFacts facts = inspect(thumb);
        EXPECT_EQ(facts.width, c.width);
        EXPECT_EQ(facts.height, c.height);
    }
}

// ---------------------------------------------------------------------------
// One thumbnail per kind of cover

TEST(LumImageThumbnail, FromJpeg)
{
    const QByteArray thumb = thumbnailOf(imtJPEG, jpegOf(quarters(600, 400)));
    expectBaselineQuality90(thumb, 100, 66);
    expectQuarters(DecodeJpeg(thumb));
}

TEST(LumImageThumbnail, FromPng)
{
    const QByteArray thumb = thumbnailOf(imtPNG, saved(quarters(300, 450), "png"));
    expectBaselineQuality90(thumb, 100, 150);
    expectQuarters(DecodeJpeg(thumb));
}

TEST(LumImageThumbnail, FromBmp)
{
    const QByteArray thumb = thumbnailOf(imtBMP, saved(quarters(64, 32), "bmp"));
    expectBaselineQuality90(thumb, 100, 50);
    expectQuarters(DecodeJpeg(thumb));
}

TEST(LumImageThumbnail, FromGif)
{
    const QByteArray thumb = thumbnailOf(imtGIF, tinyGif());
    expectBaselineQuality90(thumb, 100, 50);
    const QImage pixels = DecodeJpeg(thumb);
    EXPECT_LE(distance(pixels.pixel(10, 25), qRgb(255, 0, 0)), 12);
    EXPECT_LE(distance(pixels.pixel(90, 25), qRgb(0, 0, 255)), 12);
}

// A large JPEG is decoded at a reduced size before resampling; the result must
// look like the one made from the fully decoded picture.
TEST(LumImageThumbnail, LargeJpegMatchesTheFullDecode)
{
    const QByteArray cover = jpegOf(quarters(1200, 1800));
    const QImage reduced = DecodeJpeg(thumbnailOf(imtJPEG, cover));

    TLumImage image;
    image.SetImageType(imtJPEG);
    QBuffer stream;
    stream.setData(cover);
    stream.open(QIODevice::ReadWrite);
    image.LoadImageFromStream(stream);
    ASSERT_EQ(image.Bitmap().size(), QSize(1200, 1800));  // decoded in full, as the view shows it
    image.MakeThumbnail(stream, 100, 150, true);
    const QImage full = DecodeJpeg(stream.data());

    ASSERT_EQ(reduced.size(), QSize(100, 150));
    ASSERT_EQ(full.size(), QSize(100, 150));
    expectQuarters(reduced);
    long long total = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 100; ++x)
            total += distance(reduced.pixel(x, y), full.pixel(x, y));
    EXPECT_LT(double(total) / (100 * 150), 4.0);
}

namespace {

// Something like a cover, made from arithmetic alone so that it is the same on
// every run: a diagonal gradient, blocks of colour, strokes of "text" and grain.
QImage syntheticCover(int width, int height, std::uint32_t seed)
{
    std::uint32_t state = seed;
    auto next = [&state](int below) {
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % std::uint32_t(below));
    };
    const int r0 = next(256), g0 = next(256), b0 = next(256);
    const int r1 = next(256), g1 = next(256), b1 = next(256);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int t = 255 * (x + y) / (width + height);
            row[x] = qRgb((r0 * (255 - t) + r1 * t) / 255, (g0 * (255 - t) + g1 * t) / 255,
                          (b0 * (255 - t) + b1 * t) / 255);
        }
    }
    for (int block = 0; block < 8; ++block) {
        const int left = next(width), top = next(height);
        const int right = std::min(width, left + 1 + next(width / 2 + 1));
        const int bottom = std::min(height, top + 1 + next(height / 3 + 1));
        // Drawn one by one: the order of a call's arguments is the compiler's
        // own, and the pinned thumbnails were made with blue drawn first.
        const int blue = next(256), green = next(256), red = next(256);
        const QRgb colour = qRgb(red, green, blue);
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                image.setPixel(x, y, colour);
    }
    for (int line = height / 2; line + 8 < height; line += 14)
        for (int x = width / 10; x + 4 < width - width / 10; x += 3 + next(8)) {
            const int length = 2 + next(8);
            for (int k = 0; k < length; ++k)
                image.setPixel(x + k % 3, line + k, qRgb(10, 10, 10));
        }
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int grain = next(13) - 6;
            row[x] = qRgb(std::clamp(qRed(row[x]) + grain, 0, 255), std::clamp(qGreen(row[x]) + grain, 0, 255),
                          std::clamp(qBlue(row[x]) + grain, 0, 255));
        }
    }
    return image;
}

QByteArray progressiveJpegOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(92);
    writer.setProgressiveScanWrite(true);
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

// The image encoded by libjpeg in the layout (JpegFile).
QByteArray jpegFileOf(const QImage& image, const TJpegLayout& layout)
{
    return ByteArrayOf(JpegFile(image.width(), image.height(), [&image](int x, int y) { return image.pixel(x, y); },
                                layout));
}

// A CMYK JPEG at quality 90 as print shops deliver covers: the Adobe marker,
// inks stored inverted, the black taking what the three colour inks share.
QByteArray cmykJpegOf(const QImage& image)
{
    TJpegLayout layout;
    layout.Colours = TJpegColours::Cmyk;
    layout.HorizontalSampling = 1;
    layout.VerticalSampling = 1;
    layout.Quality = 90;
    return jpegFileOf(image, layout);
}

}  // namespace

// The thumbnails stored in catalogues so far are the reference: a cover must
// give the very same bytes, whatever is done to make them faster. The digests
// were taken from the thumbnails as they were first made.
TEST(LumImageThumbnail, BytesStayThoseOfEarlierThumbnails)
{
    struct Case {
        const char* name;
        TImageType type;
        QByteArray cover;
        const char* sha1;
    };
    const Case cases[] = {
        {"600 x 900 JPEG", imtJPEG, jpegOf(syntheticCover(600, 900, 1)),
         "dfe865f37988f004c28fbee00487718a89679286"},
        {"1200 x 1800 JPEG", imtJPEG, jpegOf(syntheticCover(1200, 1800, 2)),
         "72b4936bf1d5c5ee85d12bd54635c9e68adfe94e"},
        {"2000 x 1000 JPEG", imtJPEG, jpegOf(syntheticCover(2000, 1000, 3)),
         "1cfea24acfcb0720b7e3e378ecf5f06c8086521d"},
        {"333 x 500 JPEG", imtJPEG, jpegOf(syntheticCover(333, 500, 4)),
         "00a6ae7044a698f70bf7cd0079fd805834d68694"},
        {"64 x 32 JPEG, enlarged", imtJPEG, jpegOf(syntheticCover(64, 32, 5)),
         "11baad49fe6f831c9a1f5dd1c4e3de56b275d7cf"},
        {"progressive 640 x 960 JPEG", imtJPEG, progressiveJpegOf(syntheticCover(640, 960, 6)),
         "fd1486ff9f240c77d2ea2d516449e7a6f045ef6c"},
        {"progressive 2400 x 1600 JPEG", imtJPEG, progressiveJpegOf(syntheticCover(2400, 1600, 16)),
         "c35cd91016d894ce9ee8aa2c191be34f1daf7ab8"},
        {"grey 500 x 750 JPEG", imtJPEG,
         progressiveJpegOf(syntheticCover(500, 750, 7).convertToFormat(QImage::Format_Grayscale8)),
         "78d7aaa81b0d8c79512401d3181526720c0bc22e"},
        {"CMYK 400 x 600 JPEG", imtJPEG, cmykJpegOf(syntheticCover(400, 600, 10)),
         "be3863b11505b8d90b88b6eba13f9aede1681de9"},
        {"450 x 300 PNG", imtPNG, saved(syntheticCover(450, 300, 8), "png"),
         "d5abb41d47dc7fdd866c6057f06a2b5c6aff5d31"},
        {"120 x 160 BMP", imtBMP, saved(syntheticCover(120, 160, 9), "bmp"),
         "45e1347fd2a5a43c0716d76f43b4a02cdfd649a9"},
        {"GIF", imtGIF, tinyGif(), "8abaa4953cd3ee53e4f0edb0028a5b8da74b811d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray thumb = thumbnailOf(c.type, c.cover);
        EXPECT_EQ(QCryptographicHash::hash(thumb, QCryptographicHash::Sha1).toHex().toStdString(), c.sha1);
    }
}

// One control making thumbnails of picture after picture, a damaged one among
// them, gives each the thumbnail a new control would.
TEST(LumImageThumbnail, OneControlForManyPicturesGivesEachItsOwn)
{
    const QByteArray damaged = jpegOf(syntheticCover(600, 900, 11));
    const QByteArray covers[] = {jpegOf(syntheticCover(600, 900, 12)), damaged.left(damaged.size() / 2),
                                 jpegOf(syntheticCover(600, 900, 13)), saved(syntheticCover(300, 200, 14), "png"),
                                 jpegOf(syntheticCover(1200, 1800, 15))};
    const TImageType types[] = {imtJPEG, imtJPEG, imtJPEG, imtPNG, imtJPEG};
    TLumImage image;
    for (int i = 0; i < int(std::size(covers)); ++i) {
        SCOPED_TRACE(i);
        image.ClearImage();
        image.SetImageType(types[i]);
        QBuffer stream;
        stream.setData(covers[i]);
        stream.open(QIODevice::ReadWrite);
        image.LoadImageFromStream(stream);
        if (i == 1) {
            EXPECT_THROW(image.MakeThumbnail(stream, 100, 150, true), EJPEG);
            continue;
        }
        image.MakeThumbnail(stream, 100, 150, true);
        EXPECT_EQ(stream.data(), thumbnailOf(types[i], covers[i]));
    }
}

TEST(LumImageThumbnail, SolidColourStaysSolidToTheEdges)
{
    const QRgb colour = qRgb(40, 170, 90);
    struct Cover {
        TImageType type;
        QByteArray bytes;
    };
    const Cover covers[] = {
        {imtBMP, saved(solid(123, 77, colour), "bmp")},      // enlarged
        {imtPNG, saved(solid(7, 900, colour), "png")},       // narrow
        {imtJPEG, jpegOf(solid(1200, 1800, colour))},        // decoded reduced
    };
    for (const Cover& cover : covers) {
        SCOPED_TRACE(int(cover.type));
        const QImage thumb = DecodeJpeg(thumbnailOf(cover.type, cover.bytes));
        ASSERT_FALSE(thumb.isNull());
        int worst = 0;
        for (int y = 0; y < thumb.height(); ++y)
            for (int x = 0; x < thumb.width(); ++x)
                worst = std::max(worst, distance(thumb.pixel(x, y), colour));
        EXPECT_LE(worst, 3);
    }
}

// A valid bitmap of extreme shape costs its decode and a few MiB more for its
// thumbnail: one a million pixels wide and ten high, one a pixel wide and a
// million high, the longest sides read (one bit a pixel, so that the files
// stay small).
TEST(LumImageThumbnail, AddsAFewMiBToTheDecodeWhateverTheShape)
{
    struct Cover {
        const char* name;
        QByteArray bytes;
        QSize thumbnail;
    };
    QByteArray tallRows;
    for (int y = 0; y < 1'000'000; ++y)
        tallRows.append("\x80\0\0\0", 4);
    const Cover covers[] = {
        {"1,000,000 x 10", MakeBitmap({.width = 1'000'000, .height = 10, .bitCount = 1}, QByteArray(1'250'000, '\xff')),
         {100, 1}},
        {"1 x 1,000,000", MakeBitmap({.width = 1, .height = 1'000'000, .bitCount = 1}, tallRows), {1, 150}},
    };
    for (const Cover& cover : covers) {
        SCOPED_TRACE(cover.name);
        TLumImage image;
        image.SetImageType(imtBMP);
        QBuffer stream;
        stream.setData(cover.bytes);
        stream.open(QIODevice::ReadWrite);
        image.LoadImageFromStream(stream);

        const TPeakGrowth growth;
        if (!growth.Measures())
            GTEST_SKIP() << "the peak of resident memory cannot be reset here";
        image.MakeThumbnail(stream, 100, 150, true);
        EXPECT_LE(growth.Bytes(), size_t(4) << 20);
        const QImage thumb = DecodeJpeg(stream.data());
        ASSERT_EQ(thumb.size(), cover.thumbnail);
        for (int y = 0; y < thumb.height(); ++y)
            for (int x = 0; x < thumb.width(); ++x)
                EXPECT_LE(distance(thumb.pixel(x, y), qRgb(0, 0, 255)), 3) << x << "," << y;
    }
}

// A side longer than a million pixels, the longest PNG's decoder takes, is
// refused before anything is decoded: the thumbnail's weights along it alone
// would cost seconds, however few its rows (392 KB of runs make a bitmap of
// 50,000,000 x 1). A side of a million is read (above).
TEST(LumImageThumbnail, APictureWithASideOverAMillionPixelsIsRefused)
{
    constexpr int Width = 50'000'000;
    const QByteArray runs = QByteArray("\xff\x01", 2).repeated(Width / 255) + char(Width % 255) + QByteArray("\x01\0\1", 3);
    const struct {
        const char* name;
        QByteArray bytes;
    } covers[] = {
        {"RLE8 of 50,000,000 x 1", MakeBitmap({.width = Width, .height = 1, .bitCount = 8, .compression = 1}, runs)},
        {"1,000,001 x 1", MakeBitmap({.width = 1'000'001, .height = 1, .bitCount = 1}, QByteArray(125'004, '\xff'))},
        {"1 x 1,000,001", MakeBitmap({.width = 1, .height = 1'000'001, .bitCount = 1}, QByteArray(4'000'004, '\xff'))},
    };
    for (const auto& cover : covers) {
        SCOPED_TRACE(cover.name);
        try {
            thumbnailOf(imtBMP, cover.bytes);
            ADD_FAILURE() << "no exception";
        } catch (const EInvalidGraphic& e) {
            EXPECT_TRUE(e.message().startsWith("The picture is too large to be shown")) << e.what();
        }
    }
}

TEST(LumImageThumbnail, LeavesTheStreamHoldingOneJpegAtItsEnd)
{
    TLumImage image;
    image.SetImageType(imtPNG);
    QByteArray storage = saved(quarters(40, 60), "png");
    QBuffer stream(&storage);
    stream.open(QIODevice::ReadOnly);  // how the caller opened it does not matter
    image.LoadImageFromStream(stream);
    image.MakeThumbnail(stream, 100, 150, true);
    EXPECT_TRUE(stream.isOpen());
    EXPECT_EQ(stream.pos(), stream.size());
    EXPECT_EQ(storage, stream.data());  // the caller's array holds the thumbnail
    EXPECT_TRUE(storage.startsWith("\xFF\xD8"));
    EXPECT_TRUE(inspect(storage).endsWithEoi);
    EXPECT_EQ(image.PictureSize(), QSize(40, 60));  // the picture itself is unchanged
}

TEST(LumImageThumbnail, UnhandledTypeLeavesTheStreamAsItWas)
{
    for (TImageType type : {imtOther, imtNone}) {
        TLumImage image;
        image.SetImageType(type);
        const QByteArray cover = saved(quarters(50, 30), "bmp");
        QBuffer stream;
        stream.setData(cover);
        stream.open(QIODevice::ReadWrite);
        image.LoadImageFromStream(stream);  // read as a Windows bitmap
        ASSERT_FALSE(image.IsEmpty());
        stream.seek(7);
        image.MakeThumbnail(stream, 100, 150, true);
        EXPECT_EQ(stream.data(), cover);
        EXPECT_EQ(stream.pos(), 7);
    }
}

TEST(LumImageThumbnail, EmptyPicture)
{
    TLumImage image;
    image.SetImageType(imtJPEG);
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    image.LoadImageFromStream(stream);  // 0 bytes: nothing loaded
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_THROW(image.MakeThumbnail(stream, 100, 150, true), std::exception);
    EXPECT_TRUE(stream.data().isEmpty());

    // Without proportions to keep, the box itself is the thumbnail (black).
    image.MakeThumbnail(stream, 100, 150, false);
    expectBaselineQuality90(stream.data(), 100, 150);
}

// ---------------------------------------------------------------------------
// Damaged and hostile covers

namespace {

// The file with its frame header (any SOFn) claiming the size.
QByteArray withJpegSize(const QByteArray& jpeg, int width, int height)
{
    return ByteArrayOf(JpegClaimingSize(BytesOf(jpeg), width, height));
}

QByteArray pngClaiming(quint32 width, quint32 height)
{
    char fields[13] = {};
    qToBigEndian<quint32>(width, fields);
    qToBigEndian<quint32>(height, fields + 4);
    fields[8] = 8;  // bit depth
    fields[9] = 2;  // RGB
    // a first IDAT, so the header is read as a real file's would be: the zlib
    // stream without Qt's length prefix
    TBytes png = PngSignature();
    for (const TBytes& chunk : {PngChunk("IHDR", BytesOf(QByteArray(fields, 13))),
                                PngChunk("IDAT", PngDeflated(TBytes(64, 0))), PngChunk("IEND", {})})
        Append(png, chunk);
    return ByteArrayOf(png);
}

QByteArray bmpClaiming(qint32 width, qint32 height)
{
    QByteArray bmp = saved(solid(4, 4, qRgb(1, 2, 3)), "bmp");
    qToLittleEndian<qint32>(width, bmp.data() + 18);
    qToLittleEndian<qint32>(height, bmp.data() + 22);
    return bmp;
}

QByteArray gifClaiming(quint16 width, quint16 height)
{
    QByteArray gif = tinyGif();
    qToLittleEndian<quint16>(width, gif.data() + 6);
    qToLittleEndian<quint16>(height, gif.data() + 8);
    qToLittleEndian<quint16>(width, gif.data() + 30);
    qToLittleEndian<quint16>(height, gif.data() + 32);
    return gif;
}

constexpr quint32 BI_RLE8 = 1;

QByteArray withGifScreen(QByteArray gif, quint16 width, quint16 height)
{
    qToLittleEndian<quint16>(width, gif.data() + 6);
    qToLittleEndian<quint16>(height, gif.data() + 8);
    return gif;
}

QByteArray randomBytes(int count)
{
    QRandomGenerator random(6);
    QByteArray bytes(count, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// A progressive colour JPEG of the given number of scans (2 to 379): the DC
// coefficients of all three components in the first, then one AC coefficient
// of one component in each of the others (TJpegLayout::Scans).
QByteArray progressiveJpegOfScans(const QImage& image, int scans)
{
    TJpegLayout layout;
    layout.Progressive = true;
    layout.Scans = scans;
    layout.Quality = 90;
    return jpegFileOf(image, layout);
}

// The start-of-scan markers in a JPEG file (0xFF in entropy-coded data is
// always followed by 0x00, so a marker cannot be mistaken).
int scansIn(const QByteArray& jpeg)
{
    int scans = 0;
    for (qsizetype i = 0; i + 1 < jpeg.size(); ++i)
        scans += uchar(jpeg[i]) == 0xFF && uchar(jpeg[i + 1]) == 0xDA;
    return scans;
}

using CraftedScan = TJpegScan;

// A progressive JPEG written byte by byte, as a crafted file is (see
// CraftedProgressiveJpeg).
QByteArray craftedProgressiveJpeg(int width, int height, int components, const std::vector<CraftedScan>& scans,
                                  bool dcBytesCut = false)
{
    return ByteArrayOf(CraftedProgressiveJpeg(width, height, components, scans, dcBytesCut));
}

// The scans of each component in turn: its DC first scan when withDc is set,
// then its AC first scan, then refinements of its AC coefficients until there
// are as many scans as asked.
std::vector<CraftedScan> craftedScript(int components, int scans, bool withDc)
{
    std::vector<CraftedScan> script;
    for (int c = 0; withDc && c < components; ++c)
        script.push_back({c, 0, 0, 0, 0});
    for (int c = 0; c < components; ++c)
        script.push_back({c, 1, 63, 0, 1});
    for (int k = 0; int(script.size()) < scans; ++k)
        script.push_back({k % components, 1, 63, 1, 0});
    script.resize(size_t(scans));
    return script;
}

// The message of the EJPEG that decode raises, or "no exception".
std::string refusal(const std::function<void()>& decode)
{
    try {
        decode();
    } catch (const EJPEG& e) {
        return e.message().toStdString();
    }
    return std::string("no exception");
}

}  // namespace

TEST(LumImageHostileCovers, EachFailsWithAnException)
{
    const QByteArray goodJpeg = jpegOf(quarters(400, 600));
    const QByteArray farFrame = WithoutColourTable(MakeGif(QSize(0, 0), QRect(65000, 1500, 10, 8), Qt::red));
    ASSERT_EQ(farFrame.size(), 109);
    struct Case {
        const char* name;
        TImageType type;
        QByteArray bytes;
        const char* reason = "";  // a part of the message, where it tells the cases apart
    };
    const Case cases[] = {
        {"truncated JPEG", imtJPEG, goodJpeg.left(goodJpeg.size() * 6 / 10), "Premature end"},
        {"JPEG cut inside its header", imtJPEG, goodJpeg.left(100)},
        {"PNG declared as JPEG", imtJPEG, saved(quarters(20, 20), "png"), "Not a JPEG file"},
        {"JPEG declared as PNG", imtPNG, goodJpeg},
        {"GIF declared as BMP", imtBMP, tinyGif()},
        {"random bytes as JPEG", imtJPEG, randomBytes(5000)},
        {"random bytes as PNG", imtPNG, randomBytes(5000)},
        {"random bytes as GIF", imtGIF, randomBytes(5000)},
        {"random bytes as BMP", imtBMP, randomBytes(5000)},
        {"0-byte JPEG", imtJPEG, QByteArray()},
        {"0-byte BMP", imtBMP, QByteArray()},
        {"JPEG claiming 65000 x 65000", imtJPEG, withJpegSize(goodJpeg, 65000, 65000), "too large"},
        {"JPEG claiming 9000 x 9000 with 400 x 600 of data", imtJPEG, withJpegSize(goodJpeg, 9000, 9000), "premature end"},
        {"PNG claiming 65000 x 65000", imtPNG, pngClaiming(65000, 65000), "too large"},
        {"BMP claiming 65000 x 65000", imtBMP, bmpClaiming(65000, 65000)},
        {"BMP claiming 12000 x 9000", imtBMP, bmpClaiming(12000, 9000), "too large"},
        {"GIF claiming 65000 x 65000", imtGIF, gifClaiming(65000, 65000), "too large"},
        // headers claiming far more pixels than the data holds: refused before
        // the decoder allocates and fills them
        {"90-byte BMP claiming 4 x 1,000,000", imtBMP,
         MakeBitmap({.width = 4, .height = 1'000'000}, QByteArray(36, '\x7f')), "fewer pixels"},
        {"BMP cut short", imtBMP, saved(quarters(64, 32), "bmp").left(54 + 64 * 3 * 20), "fewer pixels"},
        {"RLE BMP claiming 10000 x 10000 with one run", imtBMP,
         MakeBitmap({.width = 10000, .height = 10000, .bitCount = 8, .compression = BI_RLE8},
                    QByteArray("\x02\x01\x00\x01", 4)),
         "fewer pixels"},
        {"GIF claiming 10000 x 10000 with 8 x 4 of data", imtGIF, gifClaiming(10000, 10000), "fewer pixels"},
        {"GIF screen of 10000 x 10000 around an 8 x 4 picture", imtGIF, withGifScreen(tinyGif(), 10000, 10000),
         "fewer pixels"},
        {"GIF cut short", imtGIF, MakeGif(40, 60, Qt::red).left(600), "fewer pixels"},
        // every header as the decoder reads it: no pixel it leaves as memory,
        // no canvas far beyond what the data holds
        {"27-byte BMP whose 20-byte info header is read as the core one", imtBMP,
         QByteArray::fromHex("424d3e000000000000001b00000014000000400040000100180000"), "fewer pixels"},
        {"27-byte BMP whose 41-byte info header claims 32767 x 3051", imtBMP,
         QByteArray::fromHex("424d3e00000000000000e6ffffff29000000ff7feb0b0100180000"), "fewer pixels"},
        {"24-bit BMP without the last row's padding", imtBMP, saved(quarters(3, 3), "bmp").chopped(3), "fewer pixels"},
        {"RLE BMP whose literal span runs past the bottom row", imtBMP,
         MakeBitmap({.width = 4, .height = 2, .bitCount = 8, .compression = BI_RLE8},
                    QByteArray("\x00\x06\x01\x02\x03\x04\x00\x01" "\x00\x00" "\x04\x07" "\x00\x01", 14)),
         "fewer pixels"},
        {"109-byte GIF: a 10 x 8 frame at 65000,1500 on a 0 x 0 screen", imtGIF, farFrame, "fewer pixels"},
        {"that GIF with a signature its reader does not know", imtGIF, QByteArray(farFrame).replace(3, 3, "00a"),
         "fewer pixels"},
        {"GIF of a frame of no width at 65000,1500 on a 0 x 0 screen", imtGIF,
         MakeGif(QSize(0, 0), QRect(65000, 1500, 0, 8), Qt::red), "fewer pixels"},
        {"480-byte GIF: a 100 x 1000 frame on a 65535 x 1525 screen", imtGIF,
         MakeGif(GifLayout{.screen = QSize(65535, 1525),
                           .globalColours = {qRgb(10, 20, 30)},
                           .frame = QRect(0, 0, 100, 1000),
                           .pixels = std::vector<int>(100'000, 0)}),
         "fewer pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            thumbnailOf(c.type, c.bytes);
            ADD_FAILURE() << "no exception";
        } catch (const std::exception& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String(c.reason))) << e.what();
        }
        EXPECT_EQ(Screen.Cursor(), crDefault);
    }
}

// Every scan of a progressive file is a pass over the whole picture, so a file
// of many tiny scans costs seconds a cover: up to 100 scans decode, more are
// refused, both at full size and on the way to a thumbnail.
TEST(LumImageHostileCovers, AProgressiveJpegOfMoreThan100ScansIsRefused)
{
    const QByteArray atTheLimit = progressiveJpegOfScans(quarters(64, 96), 100);
    ASSERT_EQ(scansIn(atTheLimit), 100);
    EXPECT_EQ(DecodeJpeg(atTheLimit).size(), QSize(64, 96));
    expectQuarters(DecodeJpeg(thumbnailOf(imtJPEG, atTheLimit)));

    const QByteArray overTheLimit = progressiveJpegOfScans(quarters(64, 96), 101);
    ASSERT_EQ(scansIn(overTheLimit), 101);
    EXPECT_EQ(refusal([&] { DecodeJpeg(overTheLimit); }), "JPEG file has more than 100 scans");
    EXPECT_EQ(refusal([&] { thumbnailOf(imtJPEG, overTheLimit); }), "JPEG file has more than 100 scans");
}

// A progressive picture is decoded through a buffer of all its coefficients,
// 2 bytes a sample, allocated before any scan is read. A file of a few hundred
// bytes claiming 100 megapixels is refused before that buffer is allocated, and
// a file whose scans cannot make a picture (AC coefficients before DC ones) is
// refused whatever its size, both at full size and on the way to a thumbnail.
TEST(LumImageHostileCovers, AProgressiveJpegWhoseDataCannotMakeItsPictureIsRefused)
{
    const std::string tooLittleData = "JPEG file claims a larger picture than its data can hold";
    const std::string noDcFirst = "Inconsistent progression sequence for component 0 coefficient 0";
    struct Case {
        const char* name;
        QByteArray bytes;
        std::string refusal;
    };
    const Case cases[] = {
        {"CMYK 10000 x 10000: four AC-only scans of end-of-block runs",
         craftedProgressiveJpeg(10000, 10000, 4, craftedScript(4, 4, false)), tooLittleData},
        {"colour 10000 x 10000: three such scans", craftedProgressiveJpeg(10000, 10000, 3, craftedScript(3, 3, false)),
         tooLittleData},
        {"CMYK 10000 x 10000: 100 such scans", craftedProgressiveJpeg(10000, 10000, 4, craftedScript(4, 100, false)),
         tooLittleData},
        {"CMYK 10000 x 10000: 101 such scans", craftedProgressiveJpeg(10000, 10000, 4, craftedScript(4, 101, false)),
         tooLittleData},
        {"CMYK 10000 x 10000 whose DC scans hold a byte each",
         craftedProgressiveJpeg(10000, 10000, 4, craftedScript(4, 8, true), true), tooLittleData},
        {"colour 64 x 64: AC-only scans", craftedProgressiveJpeg(64, 64, 3, craftedScript(3, 6, false)), noDcFirst},
        {"colour 64 x 64: a DC refinement before the first DC scan",
         craftedProgressiveJpeg(64, 64, 3, {{0, 0, 0, 1, 0}, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {2, 0, 0, 0, 0}}),
         noDcFirst},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LT(c.bytes.size(), 20000);
        EXPECT_EQ(refusal([&] { thumbnailOf(imtJPEG, c.bytes); }), c.refusal);
        EXPECT_EQ(refusal([&] { DecodeJpeg(c.bytes); }), c.refusal);
    }

    // the same files with their DC scans, at a size whose buffer fits the
    // budget, make a (grey) picture
    const QImage grey = DecodeJpeg(thumbnailOf(imtJPEG, craftedProgressiveJpeg(64, 64, 3, craftedScript(3, 8, true))));
    ASSERT_EQ(grey.size(), QSize(100, 99));
    EXPECT_LE(distance(grey.pixel(50, 50), qRgb(128, 128, 128)), 2);
}

namespace {

// Padding of about a megabyte where the decoder skips it.
QByteArray withAppBlocksAfterSoi(const QByteArray& jpeg) { return ByteArrayOf(JpegWithAppBlocks(BytesOf(jpeg), 1'000'000)); }

QByteArray withCommentBeforeEoi(const QByteArray& jpeg)
{
    return jpeg.chopped(2) + ByteArrayOf(JpegSegment(0xFE, TBytes(65533, 'c'))) + jpeg.right(2);
}

QByteArray withFillBeforeTheFirstScan(const QByteArray& jpeg)
{
    const qsizetype sos = jpeg.indexOf(QByteArray("\xFF\xDA", 2));
    return jpeg.left(sos) + QByteArray(1'000'000, '\xFF') + jpeg.mid(sos);
}

}  // namespace

// The memory a progressive file may claim is paid by the data of its scans:
// padding in APPn or COM blocks, fill bytes or bytes after the end of the
// picture buy none, wherever they lie.
TEST(LumImageHostileCovers, PaddingBuysAJpegNoMemory)
{
    const std::string tooLittleData = "JPEG file claims a larger picture than its data can hold";
    // 750 x 750 blocks, 72 MB of coefficients: a few bytes of scans pay for less
    const QByteArray flatGrey = ByteArrayOf(FlatProgressiveArithmeticJpegClaiming(6000));
    const QByteArray endOfBlockRuns = craftedProgressiveJpeg(10000, 10000, 3, craftedScript(3, 3, false));
    ASSERT_EQ(refusal([&] { DecodeJpeg(flatGrey, 8); }), tooLittleData);
    ASSERT_EQ(refusal([&] { DecodeJpeg(endOfBlockRuns, 8); }), tooLittleData);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"flat grey 6000 x 6000, a megabyte of APP blocks", withAppBlocksAfterSoi(flatGrey)},
        {"flat grey 6000 x 6000, a COM block", withCommentBeforeEoi(flatGrey)},
        {"flat grey 6000 x 6000, a megabyte after its end", flatGrey + QByteArray(1'000'000, 'x')},
        {"flat grey 6000 x 6000, a megabyte of fill", withFillBeforeTheFirstScan(flatGrey)},
        {"end-of-block runs 10000 x 10000, a megabyte of APP blocks", withAppBlocksAfterSoi(endOfBlockRuns)},
        {"end-of-block runs 10000 x 10000, a megabyte after its end", endOfBlockRuns + QByteArray(1'000'000, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusal([&] { thumbnailOf(imtJPEG, c.bytes); }), tooLittleData);
        EXPECT_EQ(refusal([&] { DecodeJpeg(c.bytes); }), tooLittleData);
    }

    // a picture whose data pay for it reads the same with padding as without
    TJpegLayout greyProgressive;
    greyProgressive.Colours = TJpegColours::Grey;
    greyProgressive.Progressive = true;
    greyProgressive.Arithmetic = true;
    const QByteArray photo = jpegFileOf(syntheticCover(600, 400, 9), greyProgressive);
    EXPECT_EQ(thumbnailOf(imtJPEG, withAppBlocksAfterSoi(photo)), thumbnailOf(imtJPEG, photo));
}

// The work of a decode is paid by the data of its scans: files whose few bytes
// would make the decoder pass over tens of millions of blocks, or decode blocks
// full of coefficients from the zeros past their data, are refused on the way,
// Huffman or arithmetic, sequential or progressive; a flat picture of 100
// megapixels in a few bytes, which costs a single cheap pass, is read.
TEST(LumImageHostileCovers, AJpegWhoseDataCannotPayForItsDecodingIsRefused)
{
    const std::string tooMuchWork = "JPEG file claims more decoding than its data can hold";
    const TBytes ycck = YcckArithmeticJpegClaimingMore();
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"arithmetic-coded progressive grey 5600 x 5600 of 99 scans", ByteArrayOf(ManyScanArithmeticJpeg())},
        {"arithmetic-coded sequential YCCK claiming 10000 x 10000", ByteArrayOf(ycck)},
        // a sequential decode makes every coefficient, whatever its scan header says
        {"the same, its scan header's band ending at 0", ByteArrayOf(JpegWithFirstScanBand(ycck, 0, 0, 0, 0))},
        {"the same, its scan header's band from 63 to 63", ByteArrayOf(JpegWithFirstScanBand(ycck, 63, 63, 0, 0))},
        {"the same, its scan header dropping 13 bits", ByteArrayOf(JpegWithFirstScanBand(ycck, 0, 63, 0, 13))},
        {"the same, its scan header a refinement", ByteArrayOf(JpegWithFirstScanBand(ycck, 0, 63, 1, 0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LT(c.bytes.size(), 3000);
        EXPECT_EQ(refusal([&] { thumbnailOf(imtJPEG, c.bytes); }), tooMuchWork);
        EXPECT_EQ(refusal([&] { DecodeJpeg(c.bytes, 8); }), tooMuchWork);
    }

    const QByteArray flat = ByteArrayOf(FlatArithmeticJpeg100Megapixels());
    ASSERT_LT(flat.size(), 200);
    const QImage thumb = DecodeJpeg(thumbnailOf(imtJPEG, flat));
    ASSERT_EQ(thumb.size(), QSize(100, 99));
    for (const QPoint at : {QPoint(0, 0), QPoint(50, 50), QPoint(99, 98)})
        EXPECT_LE(distance(thumb.pixel(at), qRgb(170, 170, 170)), 2);
}

// Bytes a decoder skips between header segments were never counted among
// the scans' data, so they take nothing from the work those pay for: a valid
// file whose decode passes over its blocks many times reads the same with as
// many zeros as it has bytes after its APP0 block.
TEST(LumImageHostileCovers, StrayBytesBetweenJpegSegmentsTakeNoWorkFromItsScans)
{
    const TBytes jpeg = ManyScanGreyJpeg(2400);  // 99 passes over 90,000 blocks
    const QByteArray padded = ByteArrayOf(JpegWithZerosAfterFirstSegment(jpeg, jpeg.size()));
    EXPECT_EQ(refusal([&] { thumbnailOf(imtJPEG, padded); }), "no exception");
    EXPECT_EQ(thumbnailOf(imtJPEG, padded), thumbnailOf(imtJPEG, ByteArrayOf(jpeg)));
}

// The work count sees blocks decoded one MCU at a time; lossless and
// hierarchical files would be decoded another way. The libjpeg the build
// accepts refuses them at their frame header, and the reserved JPG marker
// with them.
TEST(LumImageHostileCovers, AJpegOfACodingProcessItsWorkCountDoesNotSeeIsRefused)
{
    const TBytes jpeg = JpegFile(TestCard(16, 16, 16), TJpegLayout{});
    for (const std::uint8_t marker : {0xC3, 0xC5, 0xC6, 0xC7, 0xC8, 0xCB, 0xCD, 0xCE, 0xCF}) {
        SCOPED_TRACE(int(marker));
        const QByteArray other = ByteArrayOf(JpegWithFrameMarker(jpeg, marker));
        const std::string unsupported = QStringLiteral("Unsupported JPEG process: SOF type 0x%1")
                                            .arg(marker, 2, 16, QLatin1Char('0'))
                                            .toStdString();
        EXPECT_EQ(refusal([&] { ReadJpegSize(other); }), unsupported);
        EXPECT_EQ(refusal([&] { thumbnailOf(imtJPEG, other); }), unsupported);
    }
}

// libjpeg would fill in the AC coefficients a progressive file leaves out by
// smoothing each block against its neighbours, a pass over every block that
// costs as much as the rest of the decode. A file of its DC coefficients
// alone decodes as what they say: blocks of one shade each.
TEST(LumImageThumbnail, AProgressiveJpegOfItsDcCoefficientsAloneDecodesAsFlatBlocks)
{
    const QImage picture = DecodeJpeg(ByteArrayOf(DcOnlyJpeg(64, 48, TJpegColours::Grey)));
    ASSERT_EQ(picture.size(), QSize(64, 48));
    int shades = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            shades += picture.pixel(x, y) != picture.pixel(x / 8 * 8, y / 8 * 8);
    EXPECT_EQ(shades, 0);
}

// A flat picture is the least data a progressive file can hold: one bit for
// each block's DC coefficient, end-of-block runs for the rest. Such a file,
// larger than ordinary pictures, is not taken for a crafted one.
TEST(LumImageThumbnail, FromAFlatProgressiveJpegOfTheLeastData)
{
    const QRgb colour = qRgb(200, 120, 40);
    TJpegLayout layout;
    layout.Colours = TJpegColours::Cmyk;
    layout.HorizontalSampling = 1;
    layout.VerticalSampling = 1;
    layout.Progressive = true;
    layout.Script = {{-1, 0, 0, 0, 0}};
    for (int c = 0; c < 4; ++c)
        layout.Script.push_back({c, 1, 63, 0, 0});
    const QByteArray cover = jpegFileOf(solid(4000, 4000, colour), layout);
    // the coefficient buffer: 4 components x 500 x 500 blocks x 128 bytes
    ASSERT_LT(cover.size(), 4 * 500 * 500 / 8 + 2000);
    const QImage thumb = DecodeJpeg(thumbnailOf(imtJPEG, cover));
    ASSERT_EQ(thumb.size(), QSize(100, 99));
    int worst = 0;
    for (int y = 0; y < thumb.height(); ++y)
        for (int x = 0; x < thumb.width(); ++x)
            worst = std::max(worst, distance(thumb.pixel(x, y), colour));
    EXPECT_LE(worst, 3);
}

TEST(LumImageHostileCovers, AFailedLoadKeepsTheEarlierPicture)
{
    TLumImage image;
    image.SetImageType(imtPNG);
    QBuffer good;
    good.setData(saved(quarters(30, 20), "png"));
    image.LoadImageFromStream(good);
    QBuffer bad;
    bad.setData(randomBytes(300));
    EXPECT_THROW(image.LoadImageFromStream(bad), std::exception);
    EXPECT_EQ(image.PictureSize(), QSize(30, 20));
}

// The pixel data is checked against the header without refusing what
// writers really write: a last row without its padding where the decoder
// reads it straight into the picture, runs of an RLE bitmap, and LZW codes of
// every width up to a full table.
TEST(LumImageHostileCovers, PicturesWhoseDataHoldsEveryPixelLoad)
{
    // bottom row: a run of four blue; top row: red, blue, red, blue as
    // literal pixels; end of bitmap
    const QByteArray runs("\x04\x01\x00\x00" "\x00\x04\x00\x01\x00\x01" "\x00\x01", 12);
    QImage noise(300, 200, QImage::Format_RGB32);
    QRandomGenerator random(3);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, random.bounded(2) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    struct Case {
        const char* name;
        TImageType type;
        QByteArray bytes;
        QSize size;
    } cases[] = {
        {"8-bit BMP without the last row's padding", imtBMP,
         MakeBitmap({.width = 3, .height = 3, .bitCount = 8}, QByteArray("\0\1\0\0" "\1\0\1\0" "\0\1\0", 11)),
         QSize(3, 3)},
        {"RLE BMP", imtBMP, MakeBitmap({.width = 4, .height = 2, .bitCount = 8, .compression = BI_RLE8}, runs),
         QSize(4, 2)},
        {"GIF of literal codes", imtGIF, MakeGif(40, 60, Qt::red), QSize(40, 60)},
        {"GIF whose table fills", imtGIF, CompressedGif(noise), QSize(300, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLumImage image;
        image.SetImageType(c.type);
        QBuffer stream;
        stream.setData(c.bytes);
        image.LoadImageFromStream(stream);
        EXPECT_EQ(image.PictureSize(), c.size);
    }
}

// Pictures as many programs write them keep the thumbnail of what the
// decoder makes of them: a bitmap stored top-down (negative height), and a
// GIF whose frame is smaller than its screen.
TEST(LumImageHostileCovers, TopDownBitmapAndSmallGifFrameKeepTheirThumbnails)
{
    const QByteArray bottomUp = saved(quarters(40, 30), "bmp");
    const qsizetype stride = 40 * 3;
    const qsizetype pixels = qFromLittleEndian<quint32>(bottomUp.constData() + 10);
    QByteArray topDown = bottomUp.left(pixels);
    qToLittleEndian<qint32>(-30, topDown.data() + 22);
    for (qsizetype row = 29; row >= 0; --row)
        topDown.append(bottomUp.mid(pixels + row * stride, stride));
    EXPECT_EQ(thumbnailOf(imtBMP, topDown), thumbnailOf(imtBMP, bottomUp));

    const QByteArray gif = MakeGif(QSize(12, 10), QRect(1, 1, 10, 8), Qt::red);
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(gif, "GIF"));
    ASSERT_EQ(decoded.size(), QSize(12, 10));
    EXPECT_EQ(thumbnailOf(imtGIF, gif), thumbnailOf(imtPNG, saved(decoded, "png")));
}

// A GIF whose first frame puts a pixel or none on a screen of 100 megapixels
// is refused before its canvas is allocated, however many bytes of codes
// that make no pixel of it follow: clear codes, codes past the frame's last
// pixel (which the decoder would write on down the screen), codes of a frame
// right of the screen.
TEST(LumImageHostileCovers, AGifWhoseDataPutNoPixelOnALargeScreenCostsNoCanvas)
{
    TBytes pastTheFrame = GifScreen(10000, 10000, {0xFF0A141E}, 0);
    Append(pastTheFrame, GifImageDescriptor(0, 0, 1, 1, {}, false));
    Append(pastTheFrame, GifLiteralImageData(36'600));
    pastTheFrame.push_back(GifTrailer);
    const struct {
        const char* name;
        QByteArray bytes;
    } covers[] = {
        {"a 1 x 0 frame, then 36,700 clear codes", ByteArrayOf(ClearCodesGif())},
        {"a 1 x 1 frame, then 36,600 codes of a pixel each", ByteArrayOf(pastTheFrame)},
        {"a 200 x 183 frame right of the screen", MakeGif(QSize(10000, 10000), QRect(10000, 0, 200, 183), Qt::red)},
    };
    for (const auto& cover : covers) {
        SCOPED_TRACE(cover.name);
        ASSERT_LT(cover.bytes.size(), 40'000);
        const TPeakGrowth growth;
        if (!growth.Measures())
            GTEST_SKIP() << "the peak of resident memory cannot be reset here";
        try {
            thumbnailOf(imtGIF, cover.bytes);
            ADD_FAILURE() << "no exception";
        } catch (const EInvalidGraphic& e) {
            EXPECT_TRUE(e.message().contains("fewer pixels")) << e.what();
        }
        EXPECT_LE(growth.Bytes(), size_t(4) << 20);
    }
}

// ---------------------------------------------------------------------------
// Pictures at every depth

namespace {

// Bytes of a fixed pseudo-random sequence, different for every seed.
QByteArray noiseBytes(qsizetype count, std::uint32_t seed)
{
    QByteArray bytes(count, Qt::Uninitialized);
    for (char& c : bytes) {
        seed = seed * 1664525u + 1013904223u;
        c = char(seed >> 24);
    }
    return bytes;
}

// A palette of 2^bits entries, and alpha for each entry.
QByteArray paletteOf(int bits) { return noiseBytes(3 << bits, std::uint32_t(bits)); }
QByteArray alphaOf(int bits) { return noiseBytes(1 << bits, std::uint32_t(bits) + 100); }

// A PNG whose rows are noise: a short stretch repeated along each row, so that
// long rows compress fast.
QByteArray noisyPng(const PngFields& fields)
{
    const int channels = std::array{1, 0, 3, 1, 2, 0, 4}[size_t(fields.colourType)];
    const qsizetype rowBytes = (qsizetype(fields.width) * channels * fields.bitDepth + 7) / 8;
    return MakePng(fields, [&](int y) {
        const QByteArray stretch = noiseBytes(std::min<qsizetype>(rowBytes, 4099), std::uint32_t(y) * 31 + 7);
        return stretch.repeated((rowBytes + stretch.size() - 1) / stretch.size()).left(rowBytes);
    });
}

// An 8-bit RLE bitmap of runs of the table's first three colours.
QByteArray rle8Bitmap(int width, int height)
{
    QByteArray runs;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; x += 200)
            runs.append(char(std::min(200, width - x))).append(char((x / 200 + y) % 3));
        runs.append(QByteArray("\0\0", 2));
    }
    runs.append(QByteArray("\0\1", 2));
    return MakeBitmap({.width = width, .height = height, .bitCount = 8, .compression = BI_RLE8}, runs);
}

}  // namespace

// A picture is held at the depth Qt decodes it, and its thumbnail is made a
// few rows at a time from it. Both the thumbnail and the picture the view
// shows are those of the picture converted whole to 32 bits, alpha kept
// apart: pictures of every depth and layout, with and without alpha, small
// and of rows so long that the thumbnail is made a strip at a time.
TEST(LumImageThumbnail, PicturesOfEveryDepthGiveTheThumbnailAndViewOfTheir32BitForm)
{
    struct Case {
        const char* name;
        TImageType type;
        QByteArray bytes;
    };
    std::vector<Case> cases;
    const QByteArray grey16Key("\x12\x34", 2), greyKey("\0\x80", 2), rgbKey("\0\x10\0\x20\0\x30", 6);
    for (int bits : {1, 2, 4, 8, 16})
        cases.push_back({"grey PNG", imtPNG, noisyPng({.width = 37, .height = 23, .bitDepth = bits, .colourType = 0})});
    cases.push_back({"8-bit grey PNG, colour key", imtPNG,
                     noisyPng({.width = 37, .height = 23, .colourType = 0, .transparency = greyKey})});
    cases.push_back({"16-bit grey PNG, colour key", imtPNG,
                     noisyPng({.width = 37, .height = 23, .bitDepth = 16, .colourType = 0, .transparency = grey16Key})});
    for (int bits : {8, 16}) {
        cases.push_back({"truecolour PNG", imtPNG, noisyPng({.width = 37, .height = 23, .bitDepth = bits})});
        cases.push_back({"grey and alpha PNG", imtPNG,
                         noisyPng({.width = 37, .height = 23, .bitDepth = bits, .colourType = 4})});
        cases.push_back({"truecolour and alpha PNG", imtPNG,
                         noisyPng({.width = 37, .height = 23, .bitDepth = bits, .colourType = 6})});
    }
    cases.push_back({"8-bit truecolour PNG, colour key", imtPNG,
                     noisyPng({.width = 37, .height = 23, .transparency = rgbKey})});
    for (int bits : {1, 2, 4, 8}) {
        cases.push_back({"palette PNG", imtPNG,
                         noisyPng({.width = 37, .height = 23, .bitDepth = bits, .colourType = 3,
                                   .palette = paletteOf(bits)})});
        cases.push_back({"palette PNG with alpha", imtPNG,
                         noisyPng({.width = 37, .height = 23, .bitDepth = bits, .colourType = 3,
                                   .palette = paletteOf(bits), .transparency = alphaOf(bits)})});
    }
    cases.push_back({"1-bit PNG of 60,000 x 60", imtPNG, noisyPng({.width = 60000, .height = 60, .bitDepth = 1, .colourType = 0})});
    cases.push_back({"palette PNG with alpha of 60,000 x 60", imtPNG,
                     noisyPng({.width = 60000, .height = 60, .colourType = 3, .palette = paletteOf(8),
                               .transparency = alphaOf(8)})});
    cases.push_back({"16-bit grey and alpha PNG of 60,000 x 60", imtPNG,
                     noisyPng({.width = 60000, .height = 60, .bitDepth = 16, .colourType = 4})});
    QImage colours(37, 23, QImage::Format_ARGB32);
    const QByteArray noise = noiseBytes(37 * 23 * 4, 5);
    std::memcpy(colours.bits(), noise.constData(), size_t(noise.size()));
    for (QImage::Format format : {QImage::Format_Mono, QImage::Format_Indexed8, QImage::Format_RGB32, QImage::Format_ARGB32})
        cases.push_back({"bitmap", imtBMP, saved(colours.convertToFormat(format), "bmp")});
    cases.push_back({"4-bit bitmap", imtBMP, MakeBitmap({.width = 37, .height = 23, .bitCount = 4}, noiseBytes(20 * 23, 6))});
    cases.push_back({"16-bit bitmap", imtBMP, MakeBitmap({.width = 37, .height = 23, .bitCount = 16}, noiseBytes(76 * 23, 7))});
    cases.push_back({"RLE8 bitmap", imtBMP, rle8Bitmap(1037, 23)});
    cases.push_back({"GIF", imtGIF, CompressedGif(colours.convertToFormat(QImage::Format_Indexed8))});

    for (const Case& c : cases) {
        const QImage decoded = QImage::fromData(c.bytes, c.type == imtPNG ? "png" : c.type == imtBMP ? "bmp" : "gif");
        ASSERT_FALSE(decoded.isNull()) << c.name;
        SCOPED_TRACE(QStringLiteral("%1 (%2 x %3, decoded as format %4)")
                         .arg(QLatin1String(c.name))
                         .arg(decoded.width())
                         .arg(decoded.height())
                         .arg(int(decoded.format()))
                         .toStdString());
        const QImage whole = decoded.convertToFormat(decoded.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        const QSize size = TLumImage::ThumbnailSize(whole.width(), whole.height(), 100, 150, true);
        EXPECT_EQ(thumbnailOf(c.type, c.bytes), EncodeJpeg(ResampleLanczos3(whole, size.width(), size.height()), 90));

        TLumImage image;
        image.SetImageType(c.type);
        QBuffer stream;
        stream.setData(c.bytes);
        image.LoadImageFromStream(stream);
        const QImage shown = image.Bitmap();
        EXPECT_EQ(shown.format(), whole.format());
        EXPECT_TRUE(shown == whole);
    }
}

// A thumbnail adds a few MiB to the picture as Qt decodes it, 1 to 64 bits a
// pixel, however few the bits: a picture is never held a second time at 32.
TEST(LumImageThumbnail, AddsAFewMiBToThePictureAtTheDepthItIsDecoded)
{
    struct Cover {
        const char* name;
        TImageType type;
        QByteArray bytes;
        int depth;  // the bits a pixel Qt decodes it to
        QRgb colour;
    };
    const QByteArray grey16(2, '\x80');
    const QByteArray rgba16 = QByteArray::fromHex("40408080c0c0ffff");
    const Cover covers[] = {
        {"1-bit PNG of 10,000 x 10,000", imtPNG,
         MakePng({.width = 10000, .height = 10000, .bitDepth = 1, .colourType = 0},
                 [](int) { return QByteArray(1250, '\xff'); }),
         1, qRgb(255, 255, 255)},
        {"RLE8 bitmap of 6,000 x 6,000", imtBMP,
         MakeBitmap({.width = 6000, .height = 6000, .bitCount = 8, .compression = BI_RLE8},
                    QByteArray("\xf0\x01", 2).repeated(25).append("\0\0", 2).repeated(6000).append("\0\1", 2)),
         8, qRgb(0, 0, 255)},
        {"palette PNG of 6,000 x 6,000", imtPNG,
         MakePng({.width = 6000, .height = 6000, .colourType = 3, .palette = QByteArray::fromHex("0ac81e")},
                 [](int) { return QByteArray(6000, '\0'); }),
         8, qRgb(10, 200, 30)},
        {"16-bit grey PNG of 6,000 x 6,000", imtPNG,
         MakePng({.width = 6000, .height = 6000, .bitDepth = 16, .colourType = 0},
                 [&](int) { return grey16.repeated(6000); }),
         16, qRgb(128, 128, 128)},
        {"16-bit colour and alpha PNG of 4,000 x 3,000", imtPNG,
         MakePng({.width = 4000, .height = 3000, .bitDepth = 16, .colourType = 6},
                 [&](int) { return rgba16.repeated(4000); }),
         64, qRgb(64, 128, 192)},
    };
    for (const Cover& cover : covers) {
        SCOPED_TRACE(cover.name);
        TLumImage image;
        image.SetImageType(cover.type);
        QBuffer stream;
        stream.setData(cover.bytes);
        stream.open(QIODevice::ReadWrite);

        const TPeakGrowth growth;
        if (!growth.Measures())
            GTEST_SKIP() << "the peak of resident memory cannot be reset here";
        image.LoadImageFromStream(stream);
        image.MakeThumbnail(stream, 100, 150, true);
        const QSize picture = image.PictureSize();
        const size_t decoded = size_t((qint64(picture.width()) * cover.depth + 31) / 32 * 4) * size_t(picture.height());
        EXPECT_LE(growth.Bytes(), decoded + (size_t(4) << 20)) << "decoded: " << decoded;
        const QImage thumb = DecodeJpeg(stream.data());
        int worst = 0;
        for (int y = 0; y < thumb.height(); ++y)
            for (int x = 0; x < thumb.width(); ++x)
                worst = std::max(worst, distance(thumb.pixel(x, y), cover.colour));
        EXPECT_LE(worst, 3);
    }
}

// ---------------------------------------------------------------------------
// The hourglass

class LumImageHourglass : public testing::Test {
protected:
    void SetUp() override
    {
        Screen.SetCursorObserver([this](TCursor cursor) { seen.push_back(cursor); });
    }
    void TearDown() override
    {
        Screen.SetCursorObserver({});
        Screen.SetCursor(crDefault);
    }
    void load(const QByteArray& bytes, TImageType type)
    {
        TLumImage image;
        image.SetImageType(type);
        QBuffer stream;
        stream.setData(bytes);
        image.LoadImageFromStream(stream);
    }
    std::vector<TCursor> seen;
};

TEST_F(LumImageHourglass, ShownWhileLoadingAndRestoredAfterSuccess)
{
    load(saved(quarters(20, 20), "png"), imtPNG);
    EXPECT_EQ(seen, (std::vector<TCursor>{crHourGlass, crDefault}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(LumImageHourglass, RestoredAfterFailure)
{
    EXPECT_THROW(load(randomBytes(100), imtJPEG), std::exception);
    EXPECT_THROW(load(randomBytes(100), imtGIF), std::exception);
    EXPECT_EQ(seen, (std::vector<TCursor>{crHourGlass, crDefault, crHourGlass, crDefault}));
    EXPECT_EQ(Screen.Cursor(), crDefault);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(LumImageHourglass, RestoresTheCursorThatWasShownBefore)
{
    Screen.SetCursor(crHandPoint);
    seen.clear();
    EXPECT_THROW(load(randomBytes(100), imtBMP), std::exception);
    EXPECT_EQ(seen, (std::vector<TCursor>{crHourGlass, crHandPoint}));
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
}

TEST_F(LumImageHourglass, NotShownForAnEmptyStream)
{
    load(QByteArray(), imtJPEG);
    EXPECT_TRUE(seen.empty());
}

// ---------------------------------------------------------------------------
// Properties and layout

TEST(LumImageControl, ImageTypeChangeEmptiesThePicture)
{
    TLumImage image;
    EXPECT_EQ(image.ImageType(), imtBMP);
    QBuffer stream;
    stream.setData(saved(quarters(30, 20), "bmp"));
    image.LoadImageFromStream(stream);
    ASSERT_FALSE(image.IsEmpty());

    image.SetImageType(imtBMP);
    EXPECT_FALSE(image.IsEmpty());
    image.SetImageType(imtPNG);
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(image.Image()->size(), QSize(0, 0));
}

TEST(LumImageControl, EmptyStreamKeepsTheEarlierPicture)
{
    TLumImage image;
    image.SetImageType(imtJPEG);
    QBuffer stream;
    stream.setData(jpegOf(quarters(40, 20)));
    image.LoadImageFromStream(stream);
    QBuffer empty;
    image.LoadImageFromStream(empty);
    EXPECT_EQ(image.PictureSize(), QSize(40, 20));
    image.ClearImage();
    EXPECT_TRUE(image.IsEmpty());
}

TEST(LumImageControl, Layout)
{
    TLumImage image;
    image.resize(200, 200);
    const QSize client = image.maximumViewportSize();
    auto show = [&image](int width, int height) {
        QBuffer stream;
        stream.setData(saved(quarters(width, height), "png"));
        image.SetImageType(imtPNG);
        image.LoadImageFromStream(stream);
    };

    show(300, 40);  // wider than the view: scrolls at natural size
    EXPECT_EQ(image.Image()->ScaleMode(), smNormal);
    EXPECT_EQ(image.Image()->size(), QSize(300, 40));

    image.SetCenter(true);
    EXPECT_EQ(image.Image()->BitmapAlign(), baCenter);
    EXPECT_EQ(image.Image()->size(), client);
    image.SetCenter(false);
    EXPECT_EQ(image.Image()->BitmapAlign(), baTopLeft);

    image.SetStretch(true);
    EXPECT_EQ(image.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(image.Image()->ScaleMode(), smStretch);
    EXPECT_EQ(image.Image()->size(), client);
    image.SetMaintainAspectRatio(true);  // takes effect at the next layout
    EXPECT_EQ(image.Image()->ScaleMode(), smStretch);
    image.UpdateLayout();
    EXPECT_EQ(image.Image()->ScaleMode(), smResize);

    show(client.width() - 50, 10);  // smaller than the view in both directions
    EXPECT_EQ(image.Image()->ScaleMode(), smNormal);
    image.SetStretchAlways(true);
    image.UpdateLayout();
    EXPECT_EQ(image.Image()->ScaleMode(), smResize);

    image.SetStretch(false);
    EXPECT_EQ(image.horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(image.Image()->ScaleMode(), smNormal);
    EXPECT_EQ(image.Image()->size(), QSize(client.width() - 50, 10));
}

TEST(LumImageControl, ForwardsTheInnerImageMouseWithTheControlAsSender)
{
    TLumImage image;
    QObject* clicked = nullptr;
    QPoint down;
    image.OnClick = [&](QObject* sender) { clicked = sender; };
    image.OnMouseDown = [&](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) { down = {x, y}; };
    image.Image()->resize(50, 50);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 6), QPointF(5, 6), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 6), QPointF(5, 6), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(image.Image(), &press);
    QApplication::sendEvent(image.Image(), &release);
    EXPECT_EQ(clicked, &image);
    EXPECT_EQ(down, QPoint(5, 6));
}
