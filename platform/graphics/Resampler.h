// Resampling a picture to another size with a Lanczos kernel of width 3 (a sinc
// windowed by a sinc three times as wide), done separably: first down the
// columns, then along the rows.
//
// When shrinking, the kernel is widened by the reduction factor, so every source
// pixel contributes and fine patterns do not alias. Pixels beyond the edges repeat
// the edge pixel and the weights of each output pixel sum to one, so a picture of
// one colour stays exactly that colour up to its edges.
#pragma once

#include <QImage>

// Resamples the whole of source (not empty; any format; alpha is dropped) to width x height
// pixels, both at least 1. The result is Format_RGB32.
QImage ResampleLanczos3(const QImage& source, int width, int height);
