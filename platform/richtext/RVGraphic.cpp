/*
 * Turns picture files into TGraphic objects and writes them back out. LoadGraphicFromFile picks
 * the class from the file extension, decodes the bytes into an image for display and keeps the
 * original bytes with it. EncodedData returns those stored bytes when there are any, and otherwise
 * re-encodes the image according to the class. CreateGraphic makes empty graphics for the four
 * picture classes it knows.
 */
#include "platform/richtext/RVGraphic.h"

#include "platform/graphics/Graphics.h"
#include "platform/graphics/Jpeg.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace {

// A BMP, GIF or PNG picture as the 32-bit picture a document shows.
QImage shownPicture(const QByteArray& data, const char* format, const QString& kindName)
{
    // A null result raises EInvalidGraphic, for example "PNG image is not valid.".
    const QImage image = ConvertedTo32Bit(ReadGraphic(data, format, kindName));
    if (image.isNull())
        throw EInvalidGraphic(QStringLiteral("%1 image is not valid.").arg(kindName));
    return image;
}

}  // namespace

void TGraphic::Assign(const TGraphic& source)
{
    // The class name stays as it was, so EncodedData then returns the source's bytes unchanged.
    FImage = source.FImage;
    FData = source.FData;
}

void TGraphic::SetPicture(const QImage& image, const QByteArray& data)
{
    FImage = image;
    FData = data;
}

QByteArray TGraphic::EncodedData() const
{
    // Stored bytes win, and an empty graphic gives empty bytes. Only an image set without bytes is
    // encoded: as JPEG with 90 passed to EncodeJpeg, as BMP for TBitmap, and as PNG for every
    // other class, TGIFImage included.
    if (!FData.isEmpty() || FImage.isNull())
        return FData;
    if (FClassName == QLatin1String("TJPEGImage"))
        return EncodeJpeg(FImage, 90);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    FImage.save(&buffer, FClassName == QLatin1String("TBitmap") ? "BMP" : "PNG");
    return bytes;
}

void TGraphic::SaveToFile(const QString& fileName) const
{
    const QByteArray bytes = EncodedData();
    QFile file(fileName);
    // A short write counts as a failure too.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error(
            QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()).toStdString());
}

std::unique_ptr<TGraphic> CreateGraphic(const QString& className)
{
    // Names are compared exactly, so case matters.
    if (className == QLatin1String("TBitmap") || className == QLatin1String("TGIFImage") ||
        className == QLatin1String("TPngImage") || className == QLatin1String("TJPEGImage"))
        return std::make_unique<TGraphic>(className);
    return nullptr;
}

std::unique_ptr<TGraphic> LoadGraphicFromFile(const QString& fileName)
{
    // The suffix is lowercased, so "a.JPEG" maps to TJPEGImage. Only the last suffix counts.
    const QString extension = QFileInfo(fileName).suffix().toLower();
    QString className;
    if (extension == QLatin1String("bmp"))
        className = QStringLiteral("TBitmap");
    else if (extension == QLatin1String("gif"))
        className = QStringLiteral("TGIFImage");
    else if (extension == QLatin1String("png"))
        className = QStringLiteral("TPngImage");
    else if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        className = QStringLiteral("TJPEGImage");
    else
        throw EInvalidGraphic(QStringLiteral("Unknown picture file extension (.%1)").arg(extension));

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()).toStdString());
    const QByteArray data = file.readAll();

    QImage image;
    if (className == QLatin1String("TBitmap"))
        image = shownPicture(data, "bmp", QStringLiteral("Bitmap"));
    else if (className == QLatin1String("TGIFImage"))
        image = shownPicture(data, "gif", QStringLiteral("GIF"));
    else if (className == QLatin1String("TPngImage"))
        image = shownPicture(data, "png", QStringLiteral("PNG"));
    else
        image = DecodeJpeg(data);

    auto graphic = std::make_unique<TGraphic>(className);
    // Keeps the file's bytes, so SaveToFile writes them back byte for byte.
    graphic->SetPicture(image, data);
    return graphic;
}
