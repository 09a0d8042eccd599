// The picture classes a rich-text document holds: a graphic keeps its class
// ("TBitmap", "TGIFImage", "TPngImage", "TJPEGImage"), the decoded image it
// shows and the encoded bytes it was read from, so that saving it writes the
// picture in its own format unchanged.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>

class TGraphic {
public:
    explicit TGraphic(const QString& className) : FClassName(className) {}

    QString ClassName() const { return FClassName; }
    const QImage& Image() const { return FImage; }
    const QByteArray& Data() const { return FData; }
    int Width() const { return FImage.width(); }
    int Height() const { return FImage.height(); }
    bool Empty() const { return FImage.isNull(); }

    // Copies the picture of another graphic.
    void Assign(const TGraphic& source);
    void SetPicture(const QImage& image, const QByteArray& data);
    // The picture's bytes in its own format.
    QByteArray EncodedData() const;
    // Writes EncodedData() to the file. Raises std::runtime_error when the
    // file cannot be written.
    void SaveToFile(const QString& fileName) const;

private:
    QString FClassName;
    QImage FImage;
    QByteArray FData;
};

// The picture of a file, its class chosen by the file's extension (.bmp,
// .gif, .png, .jpg, .jpeg). Raises EInvalidGraphic for an unknown extension
// ("Unknown picture file extension (.xyz)") or a picture that cannot be read,
// and std::runtime_error when the file cannot be opened.
std::unique_ptr<TGraphic> LoadGraphicFromFile(const QString& fileName);

// The graphic factory: an empty graphic of the named class; nullptr for a
// class that is not a picture class.
std::unique_ptr<TGraphic> CreateGraphic(const QString& className);
