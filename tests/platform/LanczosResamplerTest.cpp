// The Lanczos resampler: sizes, exact solid colours, and no shift of the picture.
#include "platform/graphics/Resampler.h"

#include <gtest/gtest.h>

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
