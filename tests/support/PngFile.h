// PNG chunks for picture tests that take a file Qt wrote apart and put
// chunks of their own into it.
#pragma once

#include <QByteArray>

#include <functional>
#include <optional>

// A chunk of the type and data with its CRC; `length`, when given, is
// written in place of the data's length.
QByteArray PngChunk(const QByteArray& type, const QByteArray& data, std::optional<quint32> length = std::nullopt);

// Where the first chunk of the type begins (its length field); -1 when the
// file has none.
qsizetype PngChunkAt(const QByteArray& png, const QByteArray& type);

// The header of a PNG a test writes: its IHDR fields and the PLTE and tRNS
// chunks, when not empty.
struct PngFields {
    quint32 width = 1;
    quint32 height = 1;
    int bitDepth = 8;
    int colourType = 2;  // 0 grey, 2 truecolour, 3 palette, 4 grey and alpha, 6 truecolour and alpha
    QByteArray palette = {};
    QByteArray transparency = {};
};

// A PNG of the fields whose row y is the bytes row(y) gives (without the
// filter byte), compressed as the rows are made: a picture of hundreds of MiB
// is never held whole.
QByteArray MakePng(const PngFields& fields, const std::function<QByteArray(int y)>& row);
