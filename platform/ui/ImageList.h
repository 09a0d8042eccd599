// An image list: small pictures of one size, kept in order and drawn by index,
// as toolbars and buttons use them. A bitmap added with a mask colour has the
// pixels of that colour made transparent; a bitmap wider than the list's images
// is cut into as many images as fit side by side.
#pragma once

#include <QImage>
#include <QList>
#include <QRgb>

inline constexpr QRgb clFuchsia = 0xFFFF00FF;

class TImageList {
public:
    explicit TImageList(int width = 16, int height = 16);
    virtual ~TImageList() = default;

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Count() const { return int(images_.size()); }
    QImage Image(int index) const { return images_.at(index); }

    // Adds the bitmap's images with maskColor transparent; returns the index of the
    // first one added, or -1 when the bitmap is empty.
    int AddMasked(const QImage& bitmap, QRgb maskColor);
    void Clear() { images_.clear(); }

private:
    int width_;
    int height_;
    QList<QImage> images_;
};
