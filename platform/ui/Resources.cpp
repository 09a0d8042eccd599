/*
 * Loads PNG images from Qt's resource system under the upper-cased name. An empty name or an image
 * that does not load raises EResNotFound. Cursors take their hot spot from the PNG's text fields.
 */
#include "platform/ui/Resources.h"

#include <QPixmap>

EResNotFound::EResNotFound(const QString& message) : std::runtime_error(message.toStdString()) {}

QString EResNotFound::message() const { return QString::fromStdString(what()); }

namespace {

QImage loadResource(const QString& folder, const QString& name)
{
    QImage image;
    if (!name.isEmpty())
        image.load(QStringLiteral(":/%1/%2.png").arg(folder, name.toUpper()), "PNG");
    if (image.isNull())
        throw EResNotFound(QStringLiteral("Resource %1 not found").arg(name));
    return image;
}

}  // namespace

QImage LoadBitmapResource(const QString& name)
{
    return loadResource(QStringLiteral("bitmaps"), name);
}

QCursor LoadCursorResource(const QString& name)
{
    const QImage image = loadResource(QStringLiteral("cursors"), name);
    // A missing or non-numeric hot spot field gives 0 from toInt(), putting the hot spot at the
    // top-left corner.
    return QCursor(QPixmap::fromImage(image), image.text(QStringLiteral("HotSpotX")).toInt(),
                   image.text(QStringLiteral("HotSpotY")).toInt());
}
