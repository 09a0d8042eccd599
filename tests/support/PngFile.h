// Large PNGs for picture tests, made a row at a time (the chunks they are
// made of, and whole small files, come from pictures/PngBytes.h).
#pragma once

#include <QByteArray>

#include <functional>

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
