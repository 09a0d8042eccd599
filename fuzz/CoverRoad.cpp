/*
 * Turns a fuzz input into a cover and runs it through a picture control the way an import does.
 * CoverInput splits off the kind byte, RunCover loads the bytes and makes the thumbnail, catching
 * a std::exception as a refusal, and ThumbnailSource rebuilds the pixels the thumbnail came from.
 * StartCoverApplication must run before any control is used.
 */
#include "fuzz/CoverRoad.h"

#include "platform/graphics/Jpeg.h"

#include <QApplication>
#include <QBuffer>

#include <cstdlib>
#include <exception>

namespace {

// The thumbnail box of every cover an import stores.
constexpr int ThumbnailWidth = 100;
constexpr int ThumbnailHeight = 150;
// The picture control decodes a JPEG for its thumbnail at the smallest reduced
// size that holds this many times the thumbnail's pixels in each direction.
constexpr int ReducedDecodeMargin = 2;

}  // namespace

TCoverInput CoverInput(const std::uint8_t* data, std::size_t size)
{
    TCoverInput cover;
    if (size == 0)
        return cover;
    // Only the low two bits choose the kind, so every first byte gives one of the four codes: 7
    // gives 3.
    cover.Kind = TImageType(data[0] & 3);
    cover.Bytes = QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    return cover;
}

TCoverResult RunCover(TLumImage& control, const TCoverInput& cover)
{
    TCoverResult result;
    // The stream is opened ReadWrite because the load reads it and MakeThumbnail then receives it,
    // and the thumbnail is taken from its data.
    QByteArray bytes = cover.Bytes;
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadWrite);
    try {
        control.ClearImage();
        control.SetImageType(cover.Kind);
        control.LoadImageFromStream(stream);
        control.MakeThumbnail(stream, ThumbnailWidth, ThumbnailHeight, true);
        result.Thumbnail = stream.data();
    } catch (const std::exception& error) {
        result.Refused = true;
        result.Message = QString::fromUtf8(error.what());
    }
    return result;
}

QImage ThumbnailSource(TLumImage& control, const TCoverInput& cover)
{
    if (control.IsEmpty())
        return QImage();
    if (cover.Kind != imtJPEG)
        return control.Bitmap();
    const QSize picture = control.PictureSize();
    const QSize thumbnail =
        TLumImage::ThumbnailSize(picture.width(), picture.height(), ThumbnailWidth, ThumbnailHeight, true);
    const int denominator = JpegScaleDenominator(picture, ReducedDecodeMargin * thumbnail.width(),
                                                 ReducedDecodeMargin * thumbnail.height());
    try {
        return DecodeJpeg(cover.Bytes, denominator);
    } catch (const std::exception&) {
        return QImage();
    }
}

void StartCoverApplication()
{
    // The last argument, 0, keeps any platform already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // argc and argv are static because QApplication needs them to stay valid for its whole life.
    static int argc = 1;
    static char name[] = "cover_fuzz";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
}
