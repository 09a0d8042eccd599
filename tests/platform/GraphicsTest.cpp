// Pictures read through Qt's readers: the canvas around a GIF's first frame
// holds the file's colours whatever memory the reader was given.
#include "platform/graphics/Graphics.h"

#include "pictures/FaultPictures.h"
#include "pictures/PngBytes.h"
#include "support/ByteArray.h"
#include "support/GifFile.h"
#include "support/PeakMemory.h"
#include "support/PngFile.h"

#include <QBuffer>
#include <QColorSpace>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

const QList<QRgb> GlobalColours = {qRgb(0, 0, 255), qRgb(0, 160, 0), qRgb(90, 90, 90), qRgb(30, 30, 30)};
const QList<QRgb> LocalColours = {qRgb(255, 0, 0), qRgb(255, 255, 0), qRgb(0, 255, 255), qRgb(255, 0, 255)};

// A 6 x 4 frame at 3,2 on a 13 x 7 screen whose background is entry 1, the
// layout of an animation whose first frame shows only what changes.
GifLayout smallFrame(QList<QRgb> global, QList<QRgb> local, std::optional<int> transparent)
{
    std::vector<int> pixels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            pixels.push_back((x + y) % 4);
    return GifLayout{.screen = QSize(13, 7),
                     .globalColours = global,
                     .background = 1,
                     .transparent = transparent,
                     .frame = QRect(3, 2, 6, 4),
                     .localColours = local,
                     .pixels = pixels};
}

struct CanvasCase {
    const char* name;
    GifLayout layout;
    QRgb around;  // the colour of the canvas around the frame
};

const std::vector<CanvasCase>& canvasCases()
{
    static const std::vector<CanvasCase> cases = {
        // the format's background is the global table's
        {"colours of its own", smallFrame(GlobalColours, LocalColours, std::nullopt), GlobalColours[1]},
        {"colours of its own, transparent index", smallFrame(GlobalColours, LocalColours, 2),
         LocalColours[2] & 0x00ffffff},
        {"colours of its own, transparent index past its table", smallFrame(GlobalColours, LocalColours, 9),
         0x00ffffff},
        {"colours of its own, no global table", smallFrame({}, LocalColours, std::nullopt), 0},
        // as the reader paints them
        {"the global colours", smallFrame(GlobalColours, {}, std::nullopt), GlobalColours[1]},
        {"the global colours, transparent index", smallFrame(GlobalColours, {}, 2), GlobalColours[2] & 0x00ffffff},
    };
    return cases;
}

// GIFs whose frame Qt's reader may not fill, each with what reading it gives
// under any fill of fresh memory: the pixels, or the refusal.
struct UnwrittenCase {
    const char* name;
    QByteArray gif;
};

const std::vector<UnwrittenCase>& unwrittenCases()
{
    static const std::vector<UnwrittenCase> cases = {
        // its data the clear code and then zero bits, which Qt reads as 29
        // pixels, widening its codes after the first
        {"minimum code size 1", ByteArrayOf(ClearThenZeroBitsGif())},
        {"interlaced, three rows", ByteArrayOf(InterlacedThreeRowsGif())},
    };
    return cases;
}

QStringList pixels(const QImage& picture)
{
    QStringList rows;
    for (int y = 0; y < picture.height(); ++y) {
        QStringList row;
        for (int x = 0; x < picture.width(); ++x)
            row << QString::number(picture.pixel(x, y), 16).rightJustified(8, u'0');
        rows << row.join(u' ');
    }
    return rows;
}

// The picture a case stands for: the frame in its table's colours (its
// transparent index transparent) on the colour around it.
QImage expectedPicture(const CanvasCase& c)
{
    const GifLayout& layout = c.layout;
    const QList<QRgb>& table = layout.localColours.isEmpty() ? layout.globalColours : layout.localColours;
    const bool transparent = layout.transparent.has_value();
    QImage picture(layout.screen, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    picture.fill(c.around);
    for (int i = 0; i < int(layout.pixels.size()); ++i) {
        const int index = layout.pixels[size_t(i)];
        const QRgb colour = table[index];
        picture.setPixel(layout.frame.x() + i % layout.frame.width(), layout.frame.y() + i / layout.frame.width(),
                         transparent && index == *layout.transparent ? colour & 0x00ffffff : colour);
    }
    return picture;
}

}  // namespace

// Not a test of its own (so disabled): reads each case's GIF in a process
// started with the memory it is given filled in a chosen way, and writes the
// pixels to the file the environment names.
TEST(GifCanvasProcess, DISABLED_Run)
{
    const QString path = qEnvironmentVariable("VOLARIX_GIF_CANVAS_OUT");
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the reading process";
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    std::vector<QByteArray> gifs;
    for (const CanvasCase& c : canvasCases())
        gifs.push_back(MakeGif(c.layout));
    for (const UnwrittenCase& c : unwrittenCases())
        gifs.push_back(c.gif);
    for (const QByteArray& gif : gifs) {
        QStringList rows;
        try {
            rows = pixels(ReadGraphic(gif, "gif", "GIF"));
        } catch (const EInvalidGraphic& e) {
            rows = {e.message()};
        }
        out.write(rows.join(u'\n').toUtf8() + "\n\n");
    }
}

namespace {

// What the reading process writes of every case, run with fresh memory
// filled with the byte given (glibc's MALLOC_PERTURB_, its per-thread cache
// off so that every block is filled): the canvas cases, then the others.
QStringList readUnderFill(const char* fill)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pixels"));
    QProcess reader;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VOLARIX_GIF_CANVAS_OUT", path);
    env.insert("MALLOC_PERTURB_", fill);
    env.insert("GLIBC_TUNABLES", "glibc.malloc.tcache_count=0");
    reader.setProcessEnvironment(env);
    reader.start(QCoreApplication::applicationFilePath(),
                 {"--gtest_filter=GifCanvasProcess.DISABLED_Run", "--gtest_also_run_disabled_tests"});
    if (!reader.waitForFinished(-1) || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
        ADD_FAILURE() << "the reading process failed: " << reader.readAllStandardOutput().toStdString();
        return {};
    }
    QFile out(path);
    if (!out.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no output from the reading process";
        return {};
    }
    return QString::fromUtf8(out.readAll()).split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
}

}  // namespace

// Qt's reader clears the canvas around a first frame smaller than its screen
// before it has read the frame's own colour table. Read with fresh memory
// filled two ways (glibc's MALLOC_PERTURB_, its per-thread cache off so that
// every block is filled), each picture is the frame on the colour the format
// gives the canvas around it.
TEST(ReadGraphic, TheCanvasAroundASmallGifFrameHoldsTheFileColoursOnly)
{
    QStringList expected;
    for (const CanvasCase& c : canvasCases())
        expected << pixels(expectedPicture(c)).join(u'\n');

    for (const char* fill : {"17", "238"}) {
        SCOPED_TRACE(fill);
        const QStringList read = readUnderFill(fill);
        ASSERT_EQ(read.size(), expected.size() + qsizetype(unwrittenCases().size()));
        for (qsizetype i = 0; i < expected.size(); ++i)
            EXPECT_EQ(read[i].toStdString(), expected[i].toStdString()) << canvasCases()[size_t(i)].name;
    }
}

// A frame whose data give fewer pixels than it has, as Qt's reader takes
// them, leaves the memory it was given in the picture: such a file is
// refused, the same under any fill.
TEST(ReadGraphic, AGifFrameQtDoesNotFillIsRefusedUnderAnyMemoryFill)
{
    const QStringList first = readUnderFill("85");
    const QStringList second = readUnderFill("170");
    const qsizetype offset = qsizetype(canvasCases().size());
    ASSERT_EQ(first.size(), offset + qsizetype(unwrittenCases().size()));
    ASSERT_EQ(second.size(), first.size());
    for (size_t i = 0; i < unwrittenCases().size(); ++i) {
        SCOPED_TRACE(unwrittenCases()[i].name);
        EXPECT_EQ(first[offset + qsizetype(i)].toStdString(),
                  "GIF image is not valid: its data holds fewer pixels than its header claims.");
        EXPECT_EQ(second[offset + qsizetype(i)].toStdString(), first[offset + qsizetype(i)].toStdString());
    }
}

// A graphic control block too short to hold the transparent index: the
// reader takes the index an earlier block left behind, and clears the canvas
// in the colour of that entry of a table it has not read. Such a file is
// refused rather than guessed at.
TEST(ReadGraphic, ASmallGifFrameWhoseTransparentIndexIsNotInItsBlockIsRefused)
{
    QByteArray gif = MakeGif(smallFrame(GlobalColours, LocalColours, 2));
    const qsizetype control = gif.indexOf("\x21\xf9\x04");
    ASSERT_GT(control, 0);
    gif.insert(control + 8, QByteArray("\x21\xf9\x01\x01\x00", 5));  // a second block, of the flags alone
    try {
        ReadGraphic(gif, "gif", "GIF");
        ADD_FAILURE() << "no exception";
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.message(), "GIF image is not valid.");
    }
}

// Qt's reader makes a 16-bit truecolour PNG with a colour key into a picture
// of four channels from rows of three. Its colours are read as they are, and
// the key, which a thumbnail could not show, is left out.
TEST(ReadGraphic, A16BitTruecolourPngWithAColourKeyKeepsItsColours)
{
    QImage picture(3, 2, QImage::Format_RGBX64);
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 128, 0), qRgb(0, 0, 255),
                            qRgb(250, 250, 250), qRgb(10, 20, 30), qRgb(200, 100, 0)};
    for (int i = 0; i < 6; ++i)
        picture.setPixel(i % 3, i / 3, colours[i]);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    ASSERT_EQ(png[8 + 8 + 8], 16);  // bit depth
    ASSERT_EQ(png[8 + 8 + 9], 2);   // truecolour
    const QByteArray keyed = ByteArrayOf(PngWithChunksBefore(BytesOf(png), "IDAT", PngChunk("tRNS", {10, 10, 20, 20, 30, 30})));

    EXPECT_EQ(pixels(ReadGraphic(keyed, "png", "PNG")).join(u'\n').toStdString(),
              pixels(picture.convertToFormat(QImage::Format_RGB32)).join(u'\n').toStdString());
}

// Qt decodes a 16-bit PNG at 8 bytes a pixel, twice what an 8-bit one takes,
// and refuses to allocate beyond the limit it is given. A valid picture
// within the pixel cap is read whatever its depth: 56 megapixels of 16-bit
// colour and alpha take 429 MiB.
TEST(ReadGraphic, AValid16BitPngWithinThePixelCapIsRead)
{
    constexpr int Side = 7500;
    // 16-bit samples, big-endian: the top row red, the bottom one blue, the
    // rest grey half transparent.
    const auto pixelRow = [](quint16 red, quint16 green, quint16 blue, quint16 alpha) {
        const char pixel[8] = {char(red >> 8),  char(red),  char(green >> 8), char(green),
                               char(blue >> 8), char(blue), char(alpha >> 8), char(alpha)};
        QByteArray row;
        row.reserve(Side * 8);
        for (int x = 0; x < Side; ++x)
            row.append(pixel, 8);
        return row;
    };
    const QByteArray top = pixelRow(0xffff, 0, 0, 0xffff);
    const QByteArray middle = pixelRow(0x8080, 0x8080, 0x8080, 0x8080);
    const QByteArray bottom = pixelRow(0, 0, 0xffff, 0xffff);
    const QByteArray png = MakePng({.width = Side, .height = Side, .bitDepth = 16, .colourType = 6},
                                   [&](int y) { return y == 0 ? top : y == Side - 1 ? bottom : middle; });

    QImage picture;
    try {
        picture = ReadGraphic(png, "png", "PNG");
    } catch (const EInvalidGraphic& e) {
        FAIL() << e.what();
    }
    ASSERT_EQ(picture.size(), QSize(Side, Side));
    EXPECT_EQ(picture.pixel(0, 0), qRgba(255, 0, 0, 255));
    EXPECT_EQ(picture.pixel(Side - 1, Side / 2), qRgba(128, 128, 128, 128));
    EXPECT_EQ(picture.pixel(Side / 2, Side - 1), qRgba(0, 0, 255, 255));
}

// Qt's reader keeps a PNG's text as the picture's, inflating each compressed
// chunk (libpng allows 8 MB a chunk); none of it makes a pixel. A picture
// costs what its pixels cost, whatever text it carries before its data or
// after them, and reads as it does without it.
TEST(ReadGraphic, APngCostsWhatItsPictureCostsWhateverTextItCarries)
{
    const TBytes png = PngFile(TestCard(10, 10, 5), TPngLayout{});
    const QStringList plain = pixels(ReadGraphic(ByteArrayOf(png), "png", "PNG"));
    struct Case {
        const char* type;
        const char* before;
    };
    const Case cases[] = {{"zTXt", "IDAT"}, {"iTXt", "IDAT"}, {"zTXt", "IEND"}, {"iTXt", "IEND"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " before " + c.before);
        // ten chunks of 8 KB, each inflating to 7.9 MB
        const TBytes chunk = PngCompressedTextChunk(c.type, 7'900'000);
        TBytes chunks;
        for (int i = 0; i < 10; ++i)
            Append(chunks, chunk);
        const QByteArray texts = ByteArrayOf(PngWithChunksBefore(png, c.before, chunks));
        ASSERT_LT(texts.size(), 100'000);

        const TPeakGrowth growth;
        if (!growth.Measures())
            GTEST_SKIP() << "the peak of resident memory cannot be reset here";
        QImage picture;
        try {
            picture = ReadGraphic(texts, "png", "PNG");
        } catch (const EInvalidGraphic& e) {
            FAIL() << e.what();
        }
        EXPECT_LE(growth.Bytes(), size_t(4) << 20);
        EXPECT_EQ(pixels(picture), plain);
    }
}

// Of a PNG's ancillary chunks, Qt's reader makes its pixels from tRNS alone:
// a gamma, chromaticities, an sRGB intent, a colour profile, significant
// bits, a background, a pixel size, a time or text leave a picture's pixels
// as Qt reads them from the whole file, in every colour type.
TEST(ReadGraphic, APngReadsAsQtReadsItWhateverNotesItCarries)
{
    const QByteArray profile = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    ASSERT_FALSE(profile.isEmpty());
    const TBytes compressedProfile = PngDeflated(BytesOf(profile));
    struct Layout {
        const char* name;
        TPngLayout layout;
        TBytes significantBits;
        TBytes background;
    };
    const Layout layouts[] = {
        {"8-bit truecolour", {2, 8, false, false}, {5, 6, 5}, {0, 10, 0, 20, 0, 30}},
        {"palette with alpha", {3, 8, false, true}, {4, 4, 4}, {1}},
        {"16-bit grey and alpha, interlaced", {4, 16, true, false}, {12, 16}, {0x12, 0x34}},
    };
    for (const Layout& l : layouts) {
        const TBytes png = PngFile(TestCard(23, 17, 40), l.layout);
        // colour notes go before the palette, the rest before the data
        const char* colours = l.layout.ColourType == 3 ? "PLTE" : "IDAT";
        TBytes profileData = {'P', '3', 0, 0};
        Append(profileData, compressedProfile);
        const auto both = [](TBytes first, const TBytes& second) {
            Append(first, second);
            return first;
        };
        const struct {
            const char* name;
            const char* before;
            TBytes chunk;
        } notes[] = {
            {"gamma 1/2.2", colours, PngChunk("gAMA", {0, 0, 0xB1, 0x8F})},
            {"gamma 1", colours, PngChunk("gAMA", {0, 1, 0x86, 0xA0})},
            {"gamma 1/2.2 and chromaticities", colours,
             both(PngChunk("gAMA", {0, 0, 0xB1, 0x8F}),
                  PngChunk("cHRM", {0, 0, 0x7A, 0x26, 0, 0, 0x80, 0x84, 0, 0, 0xFA, 0, 0, 0, 0x80, 0xE8,
                                    0, 0, 0x75, 0x30, 0, 0, 0xEA, 0x60, 0, 0, 0x3A, 0x98, 0, 0, 0x17, 0x70}))},
            {"sRGB", colours, PngChunk("sRGB", {0})},
            {"a colour profile", colours, PngChunk("iCCP", profileData)},
            {"significant bits", colours, PngChunk("sBIT", l.significantBits)},
            {"a background", "IDAT", PngChunk("bKGD", l.background)},
            {"a pixel size", "IDAT", PngChunk("pHYs", {0, 0, 0x0B, 0x13, 0, 0, 0x0B, 0x13, 1})},
            {"a time", "IEND", PngChunk("tIME", {0x07, 0xEA, 12, 13, 7, 30, 0})},
            {"text", "IDAT", both(PngChunk("tEXt", {'T', 'i', 't', 'l', 'e', 0, 'A'}), PngCompressedTextChunk("zTXt", 100))},
        };
        for (const auto& note : notes) {
            SCOPED_TRACE(std::string(l.name) + ", " + note.name);
            const QByteArray file = ByteArrayOf(PngWithChunksBefore(png, note.before, note.chunk));
            const QImage qt = QImage::fromData(file, "png");
            ASSERT_FALSE(qt.isNull());
            EXPECT_EQ(pixels(ReadGraphic(file, "png", "PNG")), pixels(qt));
        }
    }
}

namespace {

// Tests that set Qt's process-wide allocation ceiling: it is put back as the
// test found it, so that it changes nothing for the tests after it.
class ReadGraphicUnderACeiling : public ::testing::Test {
protected:
    void TearDown() override { QImageReader::setAllocationLimit(found_); }

private:
    const int found_ = QImageReader::allocationLimit();
};

// A PNG whose pixel data Qt's reader fails on: a byte of its IDAT chunk's
// compressed data changed, so its checksum no longer holds.
QByteArray pngQtFailsOn()
{
    TBytes png = PngFile(TestCard(10, 10, 5), TPngLayout{});
    png[std::size_t(PngChunkAt(png, "IDAT") + 10)] ^= 0x5A;
    return ByteArrayOf(png);
}

}  // namespace

// Qt's ceiling on what its readers allocate is one for the whole process, and
// its GIF reader decodes the first frame of data without a GIF signature to
// tell whether it can read it. Whatever ceiling an earlier reader left, such
// a picture reads the same.
TEST_F(ReadGraphicUnderACeiling, AGifReadsTheSameWhateverWasReadBefore)
{
    const QByteArray gif = ByteArrayOf(GifWithoutSignature(1000, 1000));
    for (const int leftBefore : {1, 128, 0}) {  // MB: small, Qt's default, none
        SCOPED_TRACE(leftBefore);
        QImageReader::setAllocationLimit(leftBefore);
        QImage picture;
        try {
            picture = ReadGraphic(gif, "gif", "GIF");
        } catch (const EInvalidGraphic& e) {
            FAIL() << e.what();
        }
        ASSERT_EQ(picture.size(), QSize(1000, 1000));
        EXPECT_EQ(picture.pixel(999, 999), qRgb(0x33, 0x66, 0x99));
    }
}

// The ceiling a cover's decode needs is its own: once the picture is read,
// or refused by Qt's reader, the process's ceiling is what it was before.
TEST_F(ReadGraphicUnderACeiling, LeavesQtsAllocationCeilingAsItFoundIt)
{
    struct Cover {
        const char* name;
        QByteArray bytes;
        const char* format;
        bool read;
    };
    const std::vector<Cover> covers = {
        {"a GIF", MakeGif(40, 30, Qt::red), "gif", true},
        {"a GIF without its signature", ByteArrayOf(GifWithoutSignature(300, 200)), "gif", true},
        {"a PNG", ByteArrayOf(PngFile(TestCard(10, 10, 5), TPngLayout{})), "png", true},
        {"a PNG whose data Qt's reader fails on", pngQtFailsOn(), "png", false},
    };
    for (const Cover& cover : covers) {
        for (const int before : {1, 128, 0, 5000}) {  // MB: small, Qt's default, none, large
            SCOPED_TRACE(std::string(cover.name) + ", " + std::to_string(before));
            QImageReader::setAllocationLimit(before);
            bool read = true;
            try {
                ReadGraphic(cover.bytes, cover.format, "Cover");
            } catch (const EInvalidGraphic&) {
                read = false;
            }
            EXPECT_EQ(read, cover.read);
            EXPECT_EQ(QImageReader::allocationLimit(), before);
        }
    }
}
