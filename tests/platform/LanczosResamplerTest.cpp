// The Lanczos resampler: sizes, exact solid colours, and no shift of the picture.
#include "platform/graphics/Resampler.h"

#include "support/PeakMemory.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

TEST(LanczosResampler, SolidColourStaysExactlyThatColour)
{
    const QSize sizes[][2] = {
        {{1200, 1800}, {100, 150}}, {{3, 5}, {100, 150}}, {{1, 1}, {7, 9}}, {{97, 13}, {96, 1}}};
    for (const auto& s : sizes) {
        QImage source(s[0], QImage::Format_RGB32);
        source.fill(qRgb(17, 200, 99));
        const QImage target = ResampleLanczos3(source, s[1].width(), s[1].height());
        ASSERT_EQ(target.size(), s[1]);
        for (int y = 0; y < target.height(); ++y)
            for (int x = 0; x < target.width(); ++x)
                ASSERT_EQ(target.pixel(x, y), qRgb(17, 200, 99)) << x << "," << y;
    }
}

TEST(LanczosResampler, KeepsAnEdgeWhereItWas)
{
    // left half black, right half white, shrunk by 4: the edge lands between
    // output columns 24 and 25, with the overshoot clamped.
    QImage source(200, 8, QImage::Format_RGB32);
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 8; ++y)
            source.setPixel(x, y, x < 100 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    const QImage target = ResampleLanczos3(source, 50, 2);
    EXPECT_EQ(qGreen(target.pixel(20, 0)), 0);
    EXPECT_EQ(qGreen(target.pixel(29, 1)), 255);
    EXPECT_LT(qGreen(target.pixel(24, 0)), 128);
    EXPECT_GT(qGreen(target.pixel(25, 0)), 128);
    EXPECT_EQ(qGreen(target.pixel(24, 0)) + qGreen(target.pixel(25, 0)), 255);  // symmetric
}

TEST(LanczosResampler, IgnoresAlphaAndOtherFormats)
{
    QImage source(4, 4, QImage::Format_ARGB32);
    source.fill(qRgba(10, 20, 30, 0));
    EXPECT_EQ(ResampleLanczos3(source, 2, 2).pixel(1, 1), qRgb(10, 20, 30));
    QImage grey(4, 4, QImage::Format_Grayscale8);
    grey.fill(77);
    EXPECT_EQ(ResampleLanczos3(grey, 3, 3).pixel(0, 2), qRgb(77, 77, 77));
}

namespace {

// Fine detail in every channel, the same on every run: each pixel takes the next
// value of a linear congruential sequence.
QImage grain(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    std::uint32_t state = std::uint32_t(size.width() * 7919 + size.height());
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            row[x] = qRgb(int(state >> 24), int((state >> 16) & 0xff), int((state >> 8) & 0xff));
        }
    }
    return image;
}

std::string shapes(QSize source, QSize target)
{
    return QStringLiteral("%1 x %2 to %3 x %4")
        .arg(source.width())
        .arg(source.height())
        .arg(target.width())
        .arg(target.height())
        .toStdString();
}

}  // namespace

// Stored thumbnails depend on every bit the resampler gives, so each kind of
// shape keeps the pixels it gave when first made: shrunk and enlarged on either
// axis, a filter that reaches over the whole picture, one row or column, a
// whole-fraction scale whose kernel ends fall on pixels, and axes too long to
// keep their weights. A picture gives them whether it comes whole or a row at
// a time.
TEST(LanczosResampler, GivesTheBitsItGaveBefore)
{
    struct Case {
        QSize source;
        QSize target;
        const char* sha1;
    };
    const Case cases[] = {
        {{1200, 1800}, {100, 150}, "fc0fcbdccb9d6ee0eb69bcdd6348a266a6315c92"},
        {{333, 500}, {99, 150}, "3acc8b098e309ff10856daf69881ded39e51abc2"},
        {{1000, 1000}, {100, 99}, "cd4772552cfddb3ce4240272dc97a79e0e7ed90d"},
        {{120, 160}, {100, 133}, "265f406361e692c491e029aef577fd70296b5edc"},
        {{64, 32}, {100, 50}, "8fbacb9f59d6170ee0c570ad450f0abee5715de7"},
        {{3, 5}, {100, 150}, "fedfcee9e9d26a051d35e80271e404e4a6f1abb2"},
        {{1, 1}, {7, 9}, "0291f32a6b2e5e8466b568835a8cbedb461b8685"},
        {{10, 10}, {100, 150}, "6d5030963c08ac75a48e776c99510b3fc0a300df"},
        {{97, 13}, {96, 1}, "57b4a6bd817cb72524a55a94092ef63bc63df83c"},
        {{2000, 30}, {100, 1}, "7029a3858915d9d5ab81743378c62c512a2c5fba"},
        {{2000, 41}, {100, 2}, "282e2c017ba5d727cdbdc7bbd8b513cd50d5597f"},
        {{600, 2}, {100, 1}, "f348a435e52a57a35d8ebf132480d4004759e777"},
        {{40, 3000}, {2, 150}, "c6507f0b900888813b13e2746452e4e6b851d092"},
        {{2, 600}, {1, 150}, "7ed10507237b3798a95cf0f59ca8d163be57b5a7"},
        {{7, 200}, {5, 150}, "9eca80e96b131516fca4ef4b9fa276e378bfc0d7"},
        {{400, 600}, {100, 150}, "aaf43622ca1e126e7be9de105fa6babd70351985"},
        {{800, 2400}, {50, 150}, "80e36b6d7ce2ace28e2fa021853001052345d965"},
        {{40000, 3}, {100, 1}, "8685ad4dbaef7d632476f18139dc66a28ab2256e"},
        {{20000, 20}, {100, 2}, "7cae0cd4485c80fd80ff739ad604bae2b4a37f94"},
        {{3, 40000}, {1, 150}, "396738e7dd2d937ce5cfa113edfecceffda030d4"},
        {{50, 30000}, {2, 150}, "cc4cc99c5fb229cda8f3ce3474a34ea238328b7d"},
        {{17000, 2}, {17500, 3}, "57483e35fbec3165ee1ccb8950ab7052f54d5b1b"},
        {{300000, 6}, {100, 1}, "95c8b908f2b3462e5493684d9d8de359c26f0f8a"},
        {{3000, 2}, {100, 150}, "dbbaae7808979519c890b673763f2c5022a81d43"},
    };
    const auto digest = [](const QImage& image) {
        const QByteArray bytes(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().toStdString();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(shapes(c.source, c.target));
        const QImage source = grain(c.source);
        const QImage whole = ResampleLanczos3(source, c.target.width(), c.target.height());
        ASSERT_EQ(whole.size(), c.target);
        EXPECT_EQ(digest(whole), c.sha1);

        TLanczos3Resampler resampler;
        resampler.Start(c.source, c.target);
        for (int y = 0; y < source.height(); ++y)
            resampler.AddRow(reinterpret_cast<const QRgb*>(source.constScanLine(y)));
        EXPECT_EQ(digest(resampler.Result()), c.sha1) << "row by row";
    }
}

// A thumbnail a few pixels high takes every row of a tall picture into each of
// its rows, yet the resampler keeps no more than a few rows of the picture,
// whatever its height: the last four source rows and the output rows under
// way, about seven for a kernel of width 3 widened as far as the picture
// shrinks. A picture of a few rows needs only the row at hand.
TEST(LanczosResampler, KeepsAFewRowsHoweverTallThePicture)
{
    struct Case {
        QSize source;
        QSize target;
        int rows;  // the most rows of floats kept
    };
    const Case cases[] = {{{256, 4096}, {1, 1}, 12},    {{256, 4096}, {100, 3}, 12}, {{256, 20000}, {2, 150}, 12},
                          {{256, 3000}, {100, 150}, 12}, {{256, 3}, {100, 1}, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(shapes(c.source, c.target));
        const std::vector<QRgb> row(size_t(c.source.width()), qRgb(17, 200, 99));
        TLanczos3Resampler resampler;
        resampler.Start(c.source, c.target);
        size_t most = resampler.BufferBytes();
        for (int y = 0; y < c.source.height(); ++y) {
            resampler.AddRow(row.data());
            most = std::max(most, resampler.BufferBytes());
        }
        EXPECT_LE(most, size_t(c.rows) * size_t(c.source.width()) * 4 * sizeof(float));
        const QImage target = resampler.Result();
        ASSERT_EQ(target.size(), c.target);
        for (int y = 0; y < target.height(); ++y)
            for (int x = 0; x < target.width(); ++x)
                ASSERT_EQ(target.pixel(x, y), qRgb(17, 200, 99)) << x << "," << y;
    }
}

// A picture of extreme shape costs its own pixels and a few MiB more for its
// thumbnail, however long its rows or its columns: the resampler holds neither
// rows nor weights in proportion to the picture's long side. The pictures are
// held as one bit a pixel, so that the test itself stays small, and are of one
// colour, which must come out exactly.
TEST(LanczosResampler, AddsAFewMiBForPicturesOfExtremeShape)
{
    struct Case {
        QSize source;
        QSize target;
    };
    const Case cases[] = {{{10'000'000, 10}, {100, 1}}, {{1, 4'000'000}, {1, 150}}, {{60'000, 1'000}, {100, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(shapes(c.source, c.target));
        QImage source(c.source, QImage::Format_Mono);
        source.setColorTable({qRgb(0, 0, 0), qRgb(17, 200, 99)});
        source.fill(1);

        const TPeakGrowth growth;
        if (!growth.Measures())
            GTEST_SKIP() << "the peak of resident memory cannot be reset here";
        const QImage target = ResampleLanczos3(source, c.target.width(), c.target.height());
        EXPECT_LE(growth.Bytes(), size_t(4) << 20);
        ASSERT_EQ(target.size(), c.target);
        for (int y = 0; y < target.height(); ++y)
            for (int x = 0; x < target.width(); ++x)
                ASSERT_EQ(target.pixel(x, y), qRgb(17, 200, 99)) << x << "," << y;
    }
}
