// Small GIF files for picture tests (Qt reads GIF but cannot write it).
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>

#include <optional>
#include <vector>

// A GIF of the size in one colour, its LZW data written without compression
// (8-bit codes, the table cleared before it would grow).
QByteArray MakeGif(int width, int height, QColor colour);

// That GIF of the frame's size, placed at the frame's position on a screen of
// the given size (0 x 0: a screen that gives no size) with a black background.
QByteArray MakeGif(QSize screen, QRect frame, QColor colour);

// The GIF without its global colour table.
QByteArray WithoutColourTable(QByteArray gif);

// A GIF of the picture (at most 256 colours) compressed as real encoders do:
// codes widen up to 12 bits, and the table is cleared when it is full.
QByteArray CompressedGif(const QImage& picture);

// A GIF of one frame laid out as a test chooses. A colour table is written
// when it has colours, padded with black to a power of two.
struct GifLayout {
    QSize screen = {};
    QList<QRgb> globalColours = {};
    int background = 0;
    std::optional<int> transparent = std::nullopt;  // written in a graphic control extension
    QRect frame = {};
    QList<QRgb> localColours = {};
    std::vector<int> pixels = {};  // the frame's colour indexes, row by row in the file's order
    int minimumCodeSize = 0;       // of the LZW codes; 0: the table's depth, at least 2
    bool interlaced = false;       // the frame's flag
};
QByteArray MakeGif(const GifLayout& layout);
