// Decoding the picture kinds Qt reads itself (BMP, GIF, PNG) from bytes that come
// from outside: covers are untrusted, so the kind is the one the caller names (no
// guessing from the content), the size, and whether the data holds as many
// pixels as the header claims, are checked before any pixel is decoded, and
// every failure is an EInvalidGraphic the caller can catch.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <stdexcept>

// No picture larger than this is decoded (width times height).
inline constexpr std::int64_t MaxGraphicPixels = 100'000'000;

// A picture that cannot be read: not of its kind, damaged, cut short, empty or too large.
class EInvalidGraphic : public std::runtime_error {
public:
    explicit EInvalidGraphic(const QString& message);
    QString message() const;
};

// Raises EInvalidGraphic when width x height exceeds MaxGraphicPixels.
void CheckGraphicSize(std::int64_t width, std::int64_t height);

// Decodes data as the named Qt image format ("bmp", "gif", "png"): the first frame,
// in the format the reader decodes it to (1 to 64 bits a pixel), so that a
// picture is held once, at what its own depth costs. kindName is the kind as
// the user reads it ("Bitmap", "GIF", "PNG") in the error message.
QImage ReadGraphic(const QByteArray& data, const char* format, const QString& kindName);

// The picture (or a part of it) as Format_ARGB32 when it has an alpha channel,
// else as Format_RGB32: the form a decoded picture is shown in and its
// thumbnail made from. A picture in one of those two is returned as it is.
// Null when the memory for the converted copy cannot be had.
QImage ConvertedTo32Bit(const QImage& picture);
