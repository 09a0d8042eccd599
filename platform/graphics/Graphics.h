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
// Nor one with a side longer than this. A thumbnail's resampler computes
// several sines for every pixel of a side it shrinks, which for a side of a
// million pixels is a fraction of a second, however few the rows; PNG's
// decoder refuses longer sides, GIF and JPEG cannot hold them, and only a
// bitmap could claim one (50 million pixels of a single row in a few hundred
// KB of runs).
inline constexpr std::int64_t MaxGraphicSide = 1'000'000;

// A picture that cannot be read: not of its kind, damaged, cut short, empty or too large.
class EInvalidGraphic : public std::runtime_error {
public:
    explicit EInvalidGraphic(const QString& message);
    QString message() const;
};

// Raises EInvalidGraphic when width x height exceeds MaxGraphicPixels or a
// side exceeds MaxGraphicSide.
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
