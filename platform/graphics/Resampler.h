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
#include <QSize>

#include <cstddef>
#include <memory>
#include <vector>

// Resamples the whole of source (not empty; any format) to width x height pixels,
// both at least 1. The result is Format_RGB32. A picture in another format than
// RGB32 and ARGB32 is read as ConvertedTo32Bit would make it, a few rows at a
// time; alpha is dropped, leaving each pixel's colour as it is without it.
QImage ResampleLanczos3(const QImage& source, int width, int height);

// The same for a picture whose rows come one at a time, top to bottom, as a
// decoder hands them out. Each output row is summed down the columns as its
// source rows arrive, so the resampler holds the last four source rows (one
// when no output row reads more than four) and the output rows under way
// (about seven when shrinking, at most the target's height when enlarging),
// however tall the picture. One resampler serves picture after picture and
// keeps its buffers for the next.
//
// A whole picture at hand goes the same way when those rows and sums take at
// most 4 MiB. Any other, such as one of very long rows, is resampled an output
// row at a time: the source rows that output row reads are summed down a strip
// of columns at a time, and the strip's sums go at once into the output pixels
// that read them. It then holds one strip and one output row, a few hundred
// KiB, whatever the picture's shape. Both ways give the same bits.
//
// The weights of an axis of up to 16384 pixels either side are kept (under half
// a MiB); those of a longer one are computed as each output needs them.
class TLanczos3Resampler {
public:
    TLanczos3Resampler();
    ~TLanczos3Resampler();
    TLanczos3Resampler(const TLanczos3Resampler&) = delete;
    TLanczos3Resampler& operator=(const TLanczos3Resampler&) = delete;

    // Begins a picture of source size (not empty) to be resampled to target size
    // (both sides at least 1).
    void Start(QSize source, QSize target);
    // The picture's next row: source width pixels of Format_RGB32 or ARGB32.
    void AddRow(const QRgb* pixels);
    // The picture as Format_RGB32, once all its rows have been added.
    QImage Result();
    // A whole picture at once (not empty; any format), as ResampleLanczos3 does.
    QImage Resample(const QImage& source, QSize target);
    // What the resampler holds for the rows it works on, in bytes.
    size_t BufferBytes() const;

    struct Taps;  // the weights of one axis

private:
    void begin(QSize source, QSize target);
    void holdRows(int width);
    float* rows(int sourceRow);
    float* sums(int y);
    void makeRow(int y, const float* line, int width);
    void sumColumns(const QImage& source, int y, int left, int width);
    void prepareStrips(int strip);
    void addAcross(const float* line, int left, int width, int& finished);
    void writeRow(int y);

    std::shared_ptr<const Taps> down_;
    std::shared_ptr<const Taps> across_;
    size_t lineLength_ = 0;
    int rowsKept_ = 0;
    int sumsKept_ = 0;
    std::vector<float> rows_;  // the last rowsKept_ source rows, as floats
    std::vector<float> sums_;  // the output rows under way, each summed down the columns so far
    std::vector<float> line_;  // a whole picture's strip of columns, summed down for one output row
    std::vector<float> pixelSums_;  // the output row being made, four floats a pixel
    std::vector<float> weights_;    // weights computed for the outputs at hand, on a long axis
    QImage target_;
    int rowsAdded_ = 0;
    int rowsOpened_ = 0;  // output rows whose first source row has been added
    int rowsMade_ = 0;
};
