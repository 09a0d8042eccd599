#include "platform/graphics/Graphics.h"

#include "platform/graphics/GifFrame.h"
#include "platform/graphics/PixelCount.h"
#include "platform/graphics/PngChunks.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace {

// Raises EInvalidGraphic unless a picture's data holds the pixels its decoder
// needs, on a canvas within the size limit.
void CheckPixelCount(const std::optional<TPixelCount>& count, const QString& kindName)
{
    if (!count)
        throw EInvalidGraphic(QStringLiteral("%1 image is not valid.").arg(kindName));
    CheckGraphicSize(count->Width, count->Height);
    if (count->Held < count->Needed)
        throw EInvalidGraphic(
            QStringLiteral("%1 image is not valid: its data holds fewer pixels than its header claims.").arg(kindName));
}

std::optional<TPixelCount> PixelCount(const QByteArray& data, const char* format)
{
    if (qstrcmp(format, "bmp") == 0)
        return BitmapPixelCount(data);
    if (qstrcmp(format, "gif") == 0)
        return GifPixelCount(data);
    if (qstrcmp(format, "png") == 0)
        return PngPixelCount(data);
    return std::nullopt;
}

// The most a reader may allocate, in Qt's MiB, for pictures of the pixel cap.
int AllocationLimit(std::int64_t pixelBytes) { return int(MaxGraphicPixels * pixelBytes / (1024 * 1024)) + 1; }

// Qt's ceiling on what a reader allocates (128 MB by default) would refuse
// pictures our limit admits. It is one for the whole process, whatever
// reader sets it: so it is set for one decode and put back as it was found
// when the decode ends, however it ends, and no other image load in the
// process runs under the ceiling of a cover.
class AllocationLimitDuringDecode {
public:
    AllocationLimitDuringDecode() : found_(QImageReader::allocationLimit()) {}
    ~AllocationLimitDuringDecode() { QImageReader::setAllocationLimit(found_); }
    AllocationLimitDuringDecode(const AllocationLimitDuringDecode&) = delete;
    AllocationLimitDuringDecode& operator=(const AllocationLimitDuringDecode&) = delete;

    // Room for pictures of the pixel cap, pixelBytes bytes a pixel.
    void Allow(std::int64_t pixelBytes) { QImageReader::setAllocationLimit(AllocationLimit(pixelBytes)); }

private:
    const int found_;
};

// The first picture Qt's reader makes of the data. The reader is gone when
// this returns, so the picture's pixels are the caller's alone.
QImage Decode(const QByteArray& data, const char* format, const QString& invalid)
{
    QByteArray bytes(data);  // shared, not copied; QBuffer wants a non-const array
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);

    QImageReader reader(&device, format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    // Qt's GIF reader may decode a first frame to tell whether it can read
    // the data: so the ceiling is set before the reader looks at the data,
    // for the 32-bit pictures such a frame makes, and then for the format the
    // reader decodes to: 8 bytes a pixel for a 16-bit PNG, and at least the
    // 4 of the 32-bit pictures a reader that does not tell its format
    // beforehand (GIF's) makes.
    AllocationLimitDuringDecode limit;
    limit.Allow(4);
    if (!reader.canRead())
        throw EInvalidGraphic(invalid);
    const int pixelBits = QImage::toPixelFormat(reader.imageFormat()).bitsPerPixel();
    limit.Allow(std::max(4, (pixelBits + 7) / 8));

    QImage image;
    if (!reader.read(&image) || image.isNull())
        throw EInvalidGraphic(invalid);
    return image;
}

// Qt's GIF reader clears the canvas around a first frame smaller than its
// screen in a colour it looks up in the frame's own colour table before it
// has read that table: whatever the memory given to the table held. Around
// such a frame the canvas is painted here instead, as the format defines it:
// transparent in the colour of the frame's transparent index where the
// reader made the picture transparent, else the background colour of the
// global table. A frame that uses the global table keeps the reader's canvas.
void PaintAroundGifFrame(QImage& canvas, const TGifFirstFrame& frame, const QString& invalid)
{
    if (!frame.LocalColours)
        return;
    QRgb around = frame.Background;
    if (canvas.hasAlphaChannel()) {  // the reader takes a transparent index from the frame's control extension
        if (!frame.Transparent)
            throw EInvalidGraphic(invalid);
        around = *frame.Transparent;
    }
    const int width = canvas.width();
    const int height = canvas.height();
    const int left = int(std::clamp<std::int64_t>(frame.Left, 0, width));
    const int right = int(std::clamp<std::int64_t>(frame.Left + frame.Width, left, width));
    const int top = int(std::clamp<std::int64_t>(frame.Top, 0, height));
    const int bottom = int(std::clamp<std::int64_t>(frame.Top + frame.Height, top, height));
    for (int y = 0; y < height; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(canvas.scanLine(y));
        if (y < top || y >= bottom) {
            std::fill(row, row + width, around);
        } else {
            std::fill(row, row + left, around);
            std::fill(row + right, row + width, around);
        }
    }
}

}  // namespace

EInvalidGraphic::EInvalidGraphic(const QString& message) : std::runtime_error(message.toStdString()) {}

QString EInvalidGraphic::message() const { return QString::fromStdString(what()); }

void CheckGraphicSize(std::int64_t width, std::int64_t height)
{
    if (width > MaxGraphicSide || height > MaxGraphicSide || (width > 0 && height > 0 && width * height > MaxGraphicPixels))
        throw EInvalidGraphic(QStringLiteral("The picture is too large to be shown (%1 x %2 pixels).")
                                  .arg(width)
                                  .arg(height));
}

QImage ReadGraphic(const QByteArray& data, const char* format, const QString& kindName)
{
    // Every kind is counted before the reader sees the data: the decoders of
    // bitmaps and GIFs fill in what their data lack, PNG's allocates what a
    // chunk claims before it reads it, and to tell whether it can read a file
    // Qt's GIF reader may decode its first frame.
    CheckPixelCount(PixelCount(data, format), kindName);

    const QString invalid = QStringLiteral("%1 image is not valid.").arg(kindName);
    QByteArray readable = data;
    if (qstrcmp(format, "png") == 0)
        if (const std::optional<std::vector<TPngChunk>> chunks = ReadPngChunks(data))
            readable = PngPictureBytes(data, *chunks);
    QImage image = Decode(readable, format, invalid);
    if (qstrcmp(format, "gif") == 0) {
        const std::optional<TGifFirstFrame> frame = ReadGifFirstFrame(data);
        if (!frame)
            throw EInvalidGraphic(invalid);
        PaintAroundGifFrame(image, *frame, invalid);
    }
    return image;
}

QImage ConvertedTo32Bit(const QImage& picture)
{
    if (picture.format() == QImage::Format_ARGB32 || picture.format() == QImage::Format_RGB32)
        return picture;
    return picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}
