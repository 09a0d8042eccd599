#include "platform/graphics/Graphics.h"

#include <QBuffer>
#include <QImageReader>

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
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        throw EInvalidGraphic(invalid);
    CheckGraphicSize(size.width(), size.height());

    QImage image;
    if (!reader.read(&image) || image.isNull())
        throw EInvalidGraphic(invalid);
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        throw EInvalidGraphic(invalid);
    return image;
}
