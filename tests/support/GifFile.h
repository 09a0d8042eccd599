// Small GIF files for picture tests (Qt reads GIF but cannot write it).
#pragma once

#include <QByteArray>
#include <QColor>

// A GIF of the size in one colour, its LZW data written without compression
// (8-bit codes, the table cleared before it would grow).
QByteArray MakeGif(int width, int height, QColor colour);
