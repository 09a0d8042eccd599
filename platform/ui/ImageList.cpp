/*
 * Stores images of one fixed size in a list, cutting added bitmaps into cells and keying out a
 * mask colour.
 */
#include "platform/ui/ImageList.h"

#include <algorithm>

TImageList::TImageList(int width, int height) : width_(width), height_(height) {}

int TImageList::AddMasked(const QImage& bitmap, QRgb maskColor)
{
    if (bitmap.isNull())
        return -1;
    const QImage pixels = bitmap.convertToFormat(QImage::Format_ARGB32);
    const int first = Count();
    // The number of whole cells across, at least one. A 48-pixel strip with width 16 gives 3
    // images; a 40-pixel one gives 2 and drops the last 8 columns.
    const int pieces = std::max(1, pixels.width() / width_);
    for (int piece = 0; piece < pieces; ++piece) {
        QImage image(width_, height_, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // Copies at most one cell's width and height; the rest of a smaller bitmap's cell stays
        // transparent from the fill.
        const int w = std::min(width_, pixels.width() - piece * width_);
        const int h = std::min(height_, pixels.height());
        for (int y = 0; y < h; ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(pixels.constScanLine(y)) + piece * width_;
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < w; ++x)
                out[x] = (in[x] | 0xFF000000) == (maskColor | 0xFF000000) ? 0 : in[x];
        }
        images_.append(image);
    }
    return first;
}
