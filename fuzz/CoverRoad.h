// What an import does with a cover's bytes, for the fuzz harnesses: the picture
// control loads them as the kind the import stores (its ImageType code) and makes
// the 100 x 150 thumbnail JPEG from them, as TImportRun::MakeThumbnail does.
//
// A harness input is one byte naming the kind (its low two bits are the code:
// 0 BMP, 1 GIF, 2 JPEG, 3 PNG) followed by the cover's bytes, so one corpus
// holds every kind and a mutation may hand a file to the decoder of another
// kind, as a misnamed cover does.
#pragma once

#include "foundation/LumImage.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>

struct TCoverInput {
    TImageType Kind = imtBMP;
    QByteArray Bytes;
};

// Splits a harness input; an empty input has no cover (Bytes empty).
TCoverInput CoverInput(const std::uint8_t* data, std::size_t size);

// What came of a cover: refused with the message the import would show, or
// the thumbnail's bytes.
struct TCoverResult {
    bool Refused = false;
    QString Message;
    QByteArray Thumbnail;
};

// Runs the cover through control, emptied first as the import's one control is
// for each picture. Only a std::exception is a refusal, as for the import; any
// other exception leaves the harness.
TCoverResult RunCover(TLumImage& control, const TCoverInput& cover);

// The pixels the thumbnail of a cover that control has just taken was
// resampled from: the control's picture, or for a JPEG the picture decoded at
// the reduced size the control decodes it at for the thumbnail. Null when
// there are none.
QImage ThumbnailSource(TLumImage& control, const TCoverInput& cover);

// Starts the offscreen application the picture control needs; once per process.
void StartCoverApplication();
