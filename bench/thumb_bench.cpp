// Times the thumbnail an import makes for every cover against a plain full-size
// libjpeg decode of the same files, in the same run.
//
// 200 JPEG covers of 1200 x 1800 are made in memory. For each, the thumbnail side
// does what an import does: on the run's one picture control, emptied, ImageType
// JPEG, LoadImageFromStream and MakeThumbnail(100, 150, keeping proportions) on
// the same stream, JPEG written. The baseline only decodes each file at full size
// into RGB.
// Prints both times and thumbnail / baseline (below 1: the thumbnail costs less
// than decoding the cover alone). For reference it also times a plain libjpeg
// decode at the reduced size the thumbnail is made from (1/4 for these covers):
// the entropy decoding in it is the floor no thumbnail can go below.
#include "foundation/LumImage.h"
#include "platform/graphics/Jpeg.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr int Covers = 200;
constexpr int Rounds = 3;

// Something like a cover: a gradient, a few blocks of colour, lines of "text"
// and some grain, different for every cover.
QByteArray makeCover(int seed)
{
    QRandomGenerator random(quint32(seed) + 1);
    QImage image(1200, 1800, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1200, 1800);
    gradient.setColorAt(0, QColor::fromHsv(random.bounded(360), 180, 220));
    gradient.setColorAt(1, QColor::fromHsv(random.bounded(360), 200, 90));
    painter.fillRect(image.rect(), gradient);
    for (int i = 0; i < 12; ++i)
        painter.fillRect(random.bounded(1100), random.bounded(1700), 50 + random.bounded(400), 20 + random.bounded(300),
                         QColor::fromHsv(random.bounded(360), random.bounded(256), random.bounded(256)));
    painter.setPen(Qt::black);
    for (int line = 0; line < 40; ++line)
        for (int x = 100; x < 1100; x += 6 + random.bounded(10))
            painter.drawLine(x, 900 + line * 20, x + 4, 900 + line * 20 + random.bounded(12));
    painter.end();
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grain = int(random.bounded(12)) - 6;  // film or paper grain: brightness only
            row[x] = qRgb(std::clamp(qRed(row[x]) + grain, 0, 255), std::clamp(qGreen(row[x]) + grain, 0, 255),
                          std::clamp(qBlue(row[x]) + grain, 0, 255));
        }
    }
    return EncodeJpeg(image, 85);
}

// The baseline: libjpeg's plain decode of the whole picture into RGB (or, for
// the floor, at 1/denominator of its size).
size_t fullDecode(const QByteArray& jpeg, std::vector<unsigned char>& pixels, int denominator = 1)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpeg.constData()), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    cinfo.scale_num = 1;
    cinfo.scale_denom = static_cast<unsigned int>(denominator);
    jpeg_start_decompress(&cinfo);
    const size_t stride = size_t(cinfo.output_width) * 3;
    pixels.resize(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels.data() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return pixels.size();
}

size_t thumbnail(TLumImage& image, const QByteArray& jpeg)
{
    image.ClearImage();
    image.SetImageType(imtJPEG);
    QBuffer stream;
    stream.setData(jpeg);
    stream.open(QIODevice::ReadWrite);
    image.LoadImageFromStream(stream);
    image.MakeThumbnail(stream, 100, 150, true);
    return size_t(stream.size());
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    std::vector<QByteArray> covers;
    qint64 coverBytes = 0;
    for (int i = 0; i < Covers; ++i) {
        covers.push_back(makeCover(i));
        coverBytes += covers.back().size();
    }
    std::printf("%d JPEG covers of 1200 x 1800, %.0f KiB on average\n", Covers, coverBytes / 1024.0 / Covers);

    std::vector<unsigned char> pixels;
    size_t check = 0;
    double bestRatio = 1e9;
    double bestFloor = 1e9;
    for (int round = 1; round <= Rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (const QByteArray& cover : covers)
            check += fullDecode(cover, pixels);
        const double decodeMs = timer.nsecsElapsed() / 1e6;

        timer.restart();
        TLumImage image;
        for (const QByteArray& cover : covers)
            check += thumbnail(image, cover);
        const double thumbMs = timer.nsecsElapsed() / 1e6;

        timer.restart();
        for (const QByteArray& cover : covers)
            check += fullDecode(cover, pixels, 4);
        const double floorMs = timer.nsecsElapsed() / 1e6;

        const double ratio = thumbMs / decodeMs;
        bestRatio = std::min(bestRatio, ratio);
        bestFloor = std::min(bestFloor, floorMs / decodeMs);
        std::printf("round %d: full decode %.1f ms (%.2f ms a cover), thumbnail %.1f ms (%.2f ms a cover), "
                    "ratio %.3f; decode at 1/4 alone %.3f\n",
                    round, decodeMs, decodeMs / Covers, thumbMs, thumbMs / Covers, ratio, floorMs / decodeMs);
    }
    std::printf("thumbnail / full decode: %.3f (best of %d rounds; decode at 1/4 alone: %.3f)  [check %zu]\n",
                bestRatio, Rounds, bestFloor, check);
    return 0;
}
