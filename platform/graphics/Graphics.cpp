#include "platform/graphics/Graphics.h"

#include "platform/graphics/PixelCount.h"

#include <QBuffer>
#include <QImageReader>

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

}  // namespace

EInvalidGraphic::EInvalidGraphic(const QString& message) : std::runtime_error(message.toStdString()) {}

QString EInvalidGraphic::message() const { return QString::fromStdString(what()); }

void CheckGraphicSize(std::int64_t width, std::int64_t height)
{
    if (width > 0 && height > 0 && width * height > MaxGraphicPixels)
        throw EInvalidGraphic(QStringLiteral("The picture is too large to be shown (%1 x %2 pixels).")
                                  .arg(width)
                                  .arg(height));
}

QImage ReadGraphic(const QByteArray& data, const char* format, const QString& kindName)
{
    // The decoders of bitmaps and GIFs fill in what their data lacks; PNG's
    // fails at the first row its data lacks. They are counted before the
    // reader sees the data: to tell whether it can read a file, Qt's GIF reader
    // may decode its first frame.
    const bool bitmap = qstrcmp(format, "bmp") == 0;
    const bool gif = qstrcmp(format, "gif") == 0;
    if (bitmap || gif)
        CheckPixelCount(bitmap ? BitmapPixelCount(data) : GifPixelCount(data), kindName);

    QByteArray bytes(data);  // shared, not copied; QBuffer wants a non-const array
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);

    QImageReader reader(&device, format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    // Qt's own ceiling (256 MiB by default) would refuse pictures our limit admits.
    reader.setAllocationLimit(int(MaxGraphicPixels * 4 / (1024 * 1024)) + 1);

    const QString invalid = QStringLiteral("%1 image is not valid.").arg(kindName);
    if (!reader.canRead())
        throw EInvalidGraphic(invalid);
    if (!bitmap && !gif) {
        const QSize size = reader.size();
        if (!size.isValid() || size.isEmpty())
            throw EInvalidGraphic(invalid);
        CheckGraphicSize(size.width(), size.height());
    }

    QImage image;
    if (!reader.read(&image) || image.isNull())
        throw EInvalidGraphic(invalid);
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        throw EInvalidGraphic(invalid);
    return image;
}
