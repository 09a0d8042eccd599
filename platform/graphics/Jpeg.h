// JPEG through libjpeg: reading the header, decoding (optionally at 1/2, 1/4 or 1/8
// of the size, which libjpeg does far more cheaply than a full decode) and writing
// a baseline JPEG.
//
// libjpeg's default error handler ends the process; here every error unwinds to
// the caller as an EJPEG with libjpeg's own message. Nothing is printed. Data
// that ends before the picture does (a file cut short, a header claiming more
// pixels than the scans hold) is an error too, where libjpeg would only warn and
// pad the picture with grey; so is a progressive file whose scans give a
// component AC coefficients before its DC ones. A large picture decoded through
// a buffer of all its coefficients (progressive, or a scan for each component)
// must come with data enough to code them, at least a bit for each 8 x 8 block,
// or it is refused before that buffer is allocated; and a decode whose work
// (blocks passed over, coefficients decoded) outruns what the data can code is
// refused on the way. Lossless and hierarchical files, whose work could not be
// counted, libjpeg refuses itself. Only the scans' data count, never padding.
// Coefficients a progressive file leaves out stay out: libjpeg's smoothing,
// which would guess them, is off. Other warnings, such as stray bytes between
// segments, which many cameras write, are tolerated silently.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <stdexcept>

class EJPEG : public std::runtime_error {
public:
    explicit EJPEG(const QString& message);
    QString message() const;
};

// The picture's full size from its header. Raises EJPEG for data that is not a
// JPEG file, and EInvalidGraphic (Graphics.h) for a picture over MaxGraphicPixels.
QSize ReadJpegSize(const QByteArray& data);

// Decodes the whole picture, scaled by 1/denominator (1, 2, 4 or 8; each side
// rounded up), into Format_RGB32. Grey and CMYK pictures come out as RGB.
QImage DecodeJpeg(const QByteArray& data, int denominator = 1);
// The same, handing the rows one at a time, top to bottom, to handler instead
// of keeping the picture: size is the scaled size, pixels the y-th row of it in
// Format_RGB32, valid during the call only. A failure after some rows raises
// EJPEG as above.
using JpegRowHandler = std::function<void(QSize size, int y, const QRgb* pixels)>;
void DecodeJpegRows(const QByteArray& data, int denominator, const JpegRowHandler& handler);

// The largest denominator among 8, 4, 2 that still leaves at least minWidth x
// minHeight pixels of a picture of the given size; 1 when none does.
int JpegScaleDenominator(QSize picture, int minWidth, int minHeight);

// One baseline JPEG file (JFIF, colour, standard tables scaled to the quality).
// The alpha channel of the image is ignored.
QByteArray EncodeJpeg(const QImage& image, int quality);
