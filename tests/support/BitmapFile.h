// Windows bitmaps with header fields a test chooses, for the picture tests
// (Qt writes only the plain 40-byte header, rows bottom-up).
#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

struct BitmapFields {
    // 40, 64, 108 or 124 give the full info header; any other size is read as
    // the 12-byte core header (16-bit width and height, no compression) and
    // written so, the rest of the size in zeros.
    qint32 infoSize = 40;
    qint32 width = 1;
    qint32 height = 1;  // negative: rows top-down
    quint16 bitCount = 24;
    quint32 compression = 0;
    qint32 coloursUsed = 0;
    std::optional<quint32> pixelOffset = std::nullopt;  // by default where the colour table ends
};

// A bitmap of the fields, its colour table (for up to 8 bits: coloursUsed or
// 2^bitCount entries, 0 red, 1 blue, the rest black; 3 bytes each after a
// 12-byte header, 4 after any other) and the pixel data.
QByteArray MakeBitmap(const BitmapFields& fields, const QByteArray& pixels);
