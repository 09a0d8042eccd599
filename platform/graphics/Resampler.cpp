#include "platform/graphics/Resampler.h"

#include "platform/graphics/Graphics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

// Stored thumbnails depend on every rounding below: each product and sum is
// rounded on its own, in the order written. This file is therefore built
// without fused multiply-add (see CMakeLists.txt), and a faster form of a loop
// must keep each output value's operations and their order.

namespace {

constexpr double KernelWidth = 3.0;

// The longest axis, source or target, whose weights are kept: about six
// weights a source pixel when shrinking, so under half a MiB for one axis and
// a few MiB for all the sets kept. A longer axis computes each output's
// weights when it needs them; a few sines a weight cost less than a weight
// per source pixel held for the whole picture.
constexpr int MaxKeptLength = 16384;

double sinc(double x)
{
    if (x == 0.0)
        return 1.0;
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

double lanczos3(double x)
{
    return std::abs(x) < KernelWidth ? sinc(x) * sinc(x / KernelWidth) : 0.0;
}

// Qt's own vector code may return with the upper halves of the AVX registers
// still in use; the scalar code that computes weights then runs several times
// slower until they are cleared.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx"))) void clearUpperHalves()
{
    _mm256_zeroupper();
}

void clearVectorState()
{
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx)
        clearUpperHalves();
}
#else
void clearVectorState() {}
#endif

}  // namespace

// The taps of one axis: for each output position, the first source index and the
// number of its weights (consecutive source positions, already clamped to the
// edges by folding the weights of outside positions onto the edge pixel). The
// weights themselves are kept for a short axis and computed from the same
// sums for a long one, so both give the same floats.
struct TLanczos3Resampler::Taps {
    int sourceLength = 0;
    double scale = 0.0;
    double filterScale = 0.0;  // below 1 when shrinking: the kernel is widened
    double support = 0.0;      // how far from an output's centre its kernel reaches, in source pixels
    std::vector<int> first;
    std::vector<int> count;
    std::vector<double> sum;     // the kernel's values over output i's positions, added up
    std::vector<float> weights;  // count[i] weights for output i, back to back, when kept
    std::vector<int> offset;     // where output i's weights start, when kept
    // The most outputs under way at once when the source positions come in
    // order and each output is finished as soon as its last one has come.
    int open = 0;

    bool KeepsWeights() const { return !offset.empty(); }
    // Output i's weights, when they are kept.
    const float* Kept(int i) const { return weights.data() + offset[size_t(i)]; }
    // Weights from .. from + n - 1 of output i: the kept ones, or computed into
    // scratch (n floats).
    const float* Weights(int i, int from, int n, float* scratch) const
    {
        return KeepsWeights() ? Kept(i) + from : compute(i, from, n, scratch);
    }

private:
    const float* compute(int i, int from, int n, float* scratch) const;
};

namespace {

using Taps = TLanczos3Resampler::Taps;

// Where output i's kernel lies: its centre in source pixel coordinates, the
// positions [left, right] it covers, and the part [first, last] of them inside
// the source. Positions outside fold onto the edge pixel.
struct Window {
    double center = 0.0;
    int left = 0;
    int right = 0;
    int first = 0;
    int last = 0;
};

Window windowOf(const Taps& taps, int i)
{
    Window w;
    w.center = (i + 0.5) / taps.scale - 0.5;
    w.left = int(std::ceil(w.center - taps.support));
    w.right = int(std::floor(w.center + taps.support));
    w.first = std::clamp(w.left, 0, taps.sourceLength - 1);
    w.last = std::clamp(w.right, 0, taps.sourceLength - 1);
    return w;
}

double kernelAt(const Taps& taps, const Window& w, int j)
{
    return lanczos3((j - w.center) * taps.filterScale);
}

double kernelSum(const Taps& taps, const Window& w)
{
    double sum = 0.0;
    for (int j = w.left; j <= w.right; ++j)
        sum += kernelAt(taps, w, j);
    return sum;
}

// The weight of source position p of window w: the kernel's value there, with
// those of the outside positions folded onto it added in their order.
float weightAt(const Taps& taps, const Window& w, double sum, int p)
{
    const int from = p == w.first ? w.left : p;
    const int to = p == w.last ? w.right : p;
    double raw = 0.0;
    for (int j = from; j <= to; ++j)
        raw += kernelAt(taps, w, j);
    return float(raw / sum);
}

Taps makeTaps(int sourceLength, int targetLength)
{
    clearVectorState();
    Taps taps;
    taps.sourceLength = sourceLength;
    taps.scale = double(targetLength) / sourceLength;
    taps.filterScale = std::min(taps.scale, 1.0);  // widen the kernel when shrinking
    taps.support = KernelWidth / taps.filterScale;
    const bool keep = std::max(sourceLength, targetLength) <= MaxKeptLength;
    taps.first.resize(size_t(targetLength));
    taps.count.resize(size_t(targetLength));
    taps.sum.resize(size_t(targetLength));
    if (keep)
        taps.offset.resize(size_t(targetLength));
    for (int i = 0; i < targetLength; ++i) {
        const Window w = windowOf(taps, i);
        const double sum = kernelSum(taps, w);
        // Weights of exactly nothing at either end (the kernel's own ends, met
        // when the scale is a whole fraction) are left out: adding their zero
        // products could change no more than the sign of a zero sum.
        int from = w.first, to = w.last;
        while (to > from && weightAt(taps, w, sum, from) == 0.0f)
            ++from;
        while (to > from && weightAt(taps, w, sum, to) == 0.0f)
            --to;
        taps.first[size_t(i)] = from;
        taps.count[size_t(i)] = to - from + 1;
        taps.sum[size_t(i)] = sum;
        if (keep) {
            taps.offset[size_t(i)] = int(taps.weights.size());
            for (int p = from; p <= to; ++p)
                taps.weights.push_back(weightAt(taps, w, sum, p));
        }
    }
    // The first positions only move on as i grows, so when source position
    // first[i] comes, the outputs under way are those from the first one not
    // finished before it up to i.
    for (int i = 0, done = 0; i < targetLength; ++i) {
        while (taps.first[size_t(done)] + taps.count[size_t(done)] <= taps.first[size_t(i)])
            ++done;
        taps.open = std::max(taps.open, i - done + 1);
    }
    return taps;
}

}  // namespace

const float* TLanczos3Resampler::Taps::compute(int i, int from, int n, float* scratch) const
{
    clearVectorState();
    const Window w = windowOf(*this, i);
    for (int k = 0; k < n; ++k)
        scratch[k] = weightAt(*this, w, sum[size_t(i)], first[size_t(i)] + from + k);
    return scratch;
}

namespace {

// Covers mostly come in a few sizes and always go to the same box, so the taps
// of the last few size pairs are kept: a sine per tap per picture would cost
// more than the filtering itself. One set per thread, as the pictures are made
// on one.
std::shared_ptr<const Taps> tapsFor(int sourceLength, int targetLength)
{
    struct Entry {
        int sourceLength = 0;
        int targetLength = 0;
        std::shared_ptr<const Taps> taps;
    };
    constexpr size_t Kept = 8;
    thread_local std::array<Entry, Kept> kept;
    thread_local size_t next = 0;
    for (const Entry& e : kept)
        if (e.taps && e.sourceLength == sourceLength && e.targetLength == targetLength)
            return e.taps;
    Entry& e = kept[next];
    next = (next + 1) % Kept;
    e = {sourceLength, targetLength, std::make_shared<const Taps>(makeTaps(sourceLength, targetLength))};
    return e.taps;
}

inline int toByte(float value)
{
    return std::clamp(int(value + 0.5f), 0, 255);
}

// Where red, green and blue sit among the four bytes of a Format_RGB32 pixel
// (the word 0xffRRGGBB): B G R A on a little-endian machine, A R G B otherwise.
constexpr bool LittleEndian = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
constexpr int RedByte = LittleEndian ? 2 : 1;
constexpr int GreenByte = LittleEndian ? 1 : 2;
constexpr int BlueByte = LittleEndian ? 0 : 3;

// The loops that take the time are built twice: for any x86-64 and for one
// with AVX2, twice as wide, chosen when the program loads. Both do the same
// operations on every element, so they give the same bits.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VOLARIX_WIDE_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define VOLARIX_WIDE_LOOP
#endif

VOLARIX_WIDE_LOOP void toFloats(const std::uint8_t* bytes, float* out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = float(bytes[i]);
}

// An output row's first source row starts its sums: adding its products to zero
// would change nothing but the sign of a zero, which no pixel shows.
VOLARIX_WIDE_LOOP void setWeighted(float* sum, const float* row, float weight, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        sum[i] = weight * row[i];
}

VOLARIX_WIDE_LOOP void addWeighted(float* sum, const float* row, float weight, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        sum[i] += weight * row[i];
}

// Four rows in one pass over the sums, added in their order.
VOLARIX_WIDE_LOOP void addWeighted4(float* sum, const float* const* rows, const float* weights, size_t n)
{
    const float* a = rows[0];
    const float* b = rows[1];
    const float* c = rows[2];
    const float* d = rows[3];
    const float wa = weights[0], wb = weights[1], wc = weights[2], wd = weights[3];
    for (size_t i = 0; i < n; ++i)
        sum[i] = (((sum[i] + wa * a[i]) + wb * b[i]) + wc * c[i]) + wd * d[i];
}

// The same three straight from a picture's bytes: a byte's float is exact, so
// each product is the one the float row would give.
VOLARIX_WIDE_LOOP void setWeightedBytes(float* sum, const std::uint8_t* row, float weight, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        sum[i] = weight * float(row[i]);
}

VOLARIX_WIDE_LOOP void addWeightedBytes(float* sum, const std::uint8_t* row, float weight, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        sum[i] += weight * float(row[i]);
}

VOLARIX_WIDE_LOOP void addWeighted4Bytes(float* sum, const std::uint8_t* const* rows, const float* weights, size_t n)
{
    const std::uint8_t* a = rows[0];
    const std::uint8_t* b = rows[1];
    const std::uint8_t* c = rows[2];
    const std::uint8_t* d = rows[3];
    const float wa = weights[0], wb = weights[1], wc = weights[2], wd = weights[3];
    for (size_t i = 0; i < n; ++i)
        sum[i] = (((sum[i] + wa * float(a[i])) + wb * float(b[i])) + wc * float(c[i])) + wd * float(d[i]);
}

// One pixel's four channels in one register: the loop along a row multiplies and
// adds all four at once, each channel exactly as it would alone.
using Pixel = float __attribute__((vector_size(16)));

inline Pixel loadPixel(const float* p)
{
    Pixel v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void storePixel(float* p, Pixel v)
{
    std::memcpy(p, &v, sizeof v);
}

inline QRgb toRgb(Pixel pixel)
{
    return qRgb(toByte(pixel[RedByte]), toByte(pixel[GreenByte]), toByte(pixel[BlueByte]));
}

constexpr int Lanes = 4;

// Rows are taken four at a time only by an output row that reads more than four.
int rowsToKeep(const Taps& down)
{
    return *std::max_element(down.count.begin(), down.count.end()) > 4 ? 4 : 1;
}

// One output row from the summed line: Lanes pixels at a time, so that the
// processor adds into several sums at once while each pixel still takes its
// products in order.
VOLARIX_WIDE_LOOP void resampleRow(const Taps& across, const float* line, QRgb* out, int width)
{
    int x = 0;
    for (; x + Lanes <= width; x += Lanes) {
        const float* w[Lanes];
        const float* p[Lanes];
        int common = across.count[size_t(x)];
        for (int j = 0; j < Lanes; ++j) {
            w[j] = across.Kept(x + j);
            p[j] = line + size_t(across.first[size_t(x + j)]) * 4;
            common = std::min(common, across.count[size_t(x + j)]);
        }
        Pixel sum[Lanes];
        for (int j = 0; j < Lanes; ++j)
            sum[j] = w[j][0] * loadPixel(p[j]);
        for (int k = 1; k < common; ++k)
            for (int j = 0; j < Lanes; ++j)
                sum[j] += w[j][k] * loadPixel(p[j] + 4 * k);
        for (int j = 0; j < Lanes; ++j) {
            for (int k = common; k < across.count[size_t(x + j)]; ++k)
                sum[j] += w[j][k] * loadPixel(p[j] + 4 * k);
            out[x + j] = toRgb(sum[j]);
        }
    }
    for (; x < width; ++x) {
        const float* w = across.Kept(x);
        const float* p = line + size_t(across.first[size_t(x)]) * 4;
        Pixel sum = w[0] * loadPixel(p);
        for (int k = 1; k < across.count[size_t(x)]; ++k)
            sum += w[k] * loadPixel(p + 4 * k);
        out[x] = toRgb(sum);
    }
}

// An output row is summed along a strip of at most this many source columns
// at a time, and a whole picture's rows are read this many at a time.
constexpr int StripWidth = 2048;
constexpr int StripRows = 64;
// A picture in another format is converted about this many pixels at a time.
constexpr int BandPixels = 1 << 16;
// A whole picture goes row by row when the rows and sums that takes are at
// most this many bytes.
constexpr size_t MaxRowBytes = size_t(4) << 20;

// Adds to the sums of outputs [from, to) the products of their weights with the
// column sums of source columns [left, left + width), which line holds: Lanes
// outputs at a time, so that the processor adds into several sums at once while
// each output still takes its products in the order of its columns. scratch
// holds Lanes * width floats for weights computed on a long axis.
VOLARIX_WIDE_LOOP void addAcrossStrip(const Taps& across, int from, int to, int left, int width, const float* line,
                                      float* pixelSums, float* scratch)
{
    for (int x = from; x < to; x += Lanes) {
        const int lanes = std::min(Lanes, to - x);
        const float* w[Lanes] = {};
        const float* p[Lanes] = {};
        int n[Lanes] = {};
        Pixel sum[Lanes];
        for (int j = 0; j < lanes; ++j) {
            const int first = across.first[size_t(x + j)];
            const int begin = std::max(first, left);
            const int end = std::min(first + across.count[size_t(x + j)], left + width);
            sum[j] = loadPixel(pixelSums + size_t(x + j) * 4);
            if (end > begin) {
                n[j] = end - begin;
                w[j] = across.Weights(x + j, begin - first, n[j], scratch + size_t(j) * size_t(width));
                p[j] = line + size_t(begin - left) * 4;
            }
        }
        const int common = lanes == Lanes ? std::min({n[0], n[1], n[2], n[3]}) : 0;
        for (int k = 0; k < common; ++k)
            for (int j = 0; j < Lanes; ++j)
                sum[j] += w[j][k] * loadPixel(p[j] + 4 * k);
        for (int j = 0; j < lanes; ++j) {
            for (int k = common; k < n[j]; ++k)
                sum[j] += w[j][k] * loadPixel(p[j] + 4 * k);
            storePixel(pixelSums + size_t(x + j) * 4, sum[j]);
        }
    }
}

}  // namespace

TLanczos3Resampler::TLanczos3Resampler() = default;
TLanczos3Resampler::~TLanczos3Resampler() = default;

void TLanczos3Resampler::begin(QSize source, QSize target)
{
    down_ = tapsFor(source.height(), target.height());
    across_ = tapsFor(source.width(), target.width());
    target_ = QImage(target, QImage::Format_RGB32);
    rowsAdded_ = 0;
    rowsOpened_ = 0;
    rowsMade_ = 0;
}

void TLanczos3Resampler::Start(QSize source, QSize target)
{
    begin(source, target);
    holdRows(source.width());
}

void TLanczos3Resampler::holdRows(int width)
{
    lineLength_ = size_t(width) * 4;
    sumsKept_ = down_->open;
    rowsKept_ = rowsToKeep(*down_);
    if (rows_.size() < size_t(rowsKept_) * lineLength_)
        rows_.resize(size_t(rowsKept_) * lineLength_);
    if (sums_.size() < size_t(sumsKept_) * lineLength_)
        sums_.resize(size_t(sumsKept_) * lineLength_);
}

void TLanczos3Resampler::AddRow(const QRgb* pixels)
{
    // The row's products go into the sums of every output row that reads it, and
    // rows come in order, so each output pixel still adds its products top to
    // bottom, as a sum over kept rows would. An output row takes its first source
    // row alone, then the next ones four at a time, once the fourth has come, and
    // the last few one by one: one pass over its sums for four rows. Pixels are
    // carried as four floats, the fourth byte along, and it is dropped.
    const int sourceRow = rowsAdded_++;
    float* row = rows(sourceRow);
    toFloats(reinterpret_cast<const std::uint8_t*>(pixels), row, lineLength_);
    const Taps& down = *down_;
    const int height = target_.height();
    while (rowsOpened_ < height && down.first[size_t(rowsOpened_)] <= sourceRow)
        ++rowsOpened_;
    float scratch[4];
    for (int y = rowsMade_; y < rowsOpened_; ++y) {
        const int k = sourceRow - down.first[size_t(y)];
        const int count = down.count[size_t(y)];
        if (k == 0) {
            setWeighted(sums(y), row, *down.Weights(y, 0, 1, scratch), lineLength_);
        } else if (k <= (count - 1) / 4 * 4) {
            if (k % 4 == 0) {
                const float* four[4] = {rows(sourceRow - 3), rows(sourceRow - 2), rows(sourceRow - 1), row};
                addWeighted4(sums(y), four, down.Weights(y, k - 3, 4, scratch), lineLength_);
            }
        } else if (k < count) {
            addWeighted(sums(y), row, *down.Weights(y, k, 1, scratch), lineLength_);
        }
    }
    while (rowsMade_ < rowsOpened_ && down.first[size_t(rowsMade_)] + down.count[size_t(rowsMade_)] <= rowsAdded_) {
        makeRow(rowsMade_, sums(rowsMade_), int(lineLength_ / 4));
        ++rowsMade_;
    }
}

QImage TLanczos3Resampler::Result()
{
    // Buffers grown for a very large picture are given back; the usual ones are
    // kept for the next picture.
    constexpr size_t KeptFloats = size_t(4) << 20;  // 16 MiB
    for (std::vector<float>* buffer : {&rows_, &sums_, &pixelSums_})
        if (buffer->capacity() > KeptFloats)
            std::vector<float>().swap(*buffer);
    return std::move(target_);
}

size_t TLanczos3Resampler::BufferBytes() const
{
    return (rows_.capacity() + sums_.capacity() + line_.capacity() + pixelSums_.capacity() + weights_.capacity())
           * sizeof(float);
}

float* TLanczos3Resampler::rows(int sourceRow)
{
    return rows_.data() + size_t(sourceRow % rowsKept_) * lineLength_;
}

float* TLanczos3Resampler::sums(int y)
{
    // Output rows are finished in order and at most sumsKept_ are under way.
    return sums_.data() + size_t(y % sumsKept_) * lineLength_;
}

void TLanczos3Resampler::makeRow(int y, const float* line, int width)
{
    if (across_->KeepsWeights()) {
        resampleRow(*across_, line, reinterpret_cast<QRgb*>(target_.scanLine(y)), target_.width());
        return;
    }
    // A long axis's weights are computed a strip of the row at a time.
    prepareStrips(std::min(width, StripWidth));
    std::fill_n(pixelSums_.begin(), size_t(target_.width()) * 4, 0.0f);
    int finished = 0;
    for (int left = 0; left < width; left += StripWidth)
        addAcross(line + size_t(left) * 4, left, std::min(StripWidth, width - left), finished);
    writeRow(y);
}

void TLanczos3Resampler::prepareStrips(int strip)
{
    if (pixelSums_.size() < size_t(target_.width()) * 4)
        pixelSums_.resize(size_t(target_.width()) * 4);
    if (weights_.size() < size_t(Lanes) * size_t(strip))
        weights_.resize(size_t(Lanes) * size_t(strip));
}

void TLanczos3Resampler::addAcross(const float* line, int left, int width, int& finished)
{
    // Outputs finished before this strip stay so; the next ones up to the first
    // that starts past the strip read it.
    const Taps& across = *across_;
    const int outputs = target_.width();
    while (finished < outputs && across.first[size_t(finished)] + across.count[size_t(finished)] <= left)
        ++finished;
    int reading = finished;
    while (reading < outputs && across.first[size_t(reading)] < left + width)
        ++reading;
    addAcrossStrip(across, finished, reading, left, width, line, pixelSums_.data(), weights_.data());
}

void TLanczos3Resampler::writeRow(int y)
{
    auto* out = reinterpret_cast<QRgb*>(target_.scanLine(y));
    const int width = target_.width();
    for (int x = 0; x < width; ++x)
        out[x] = toRgb(loadPixel(pixelSums_.data() + size_t(x) * 4));
}

void TLanczos3Resampler::sumColumns(const QImage& source, int y, int left, int width)
{
    // The output row's source rows, StripRows at a time: straight from the
    // picture's bytes when they are Format_RGB32 or ARGB32, else from a copy of
    // just those rows of the strip converted as the whole picture would be.
    const bool direct = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32;
    const Taps& down = *down_;
    const int first = down.first[size_t(y)];
    const int count = down.count[size_t(y)];
    const size_t n = size_t(width) * 4;
    float* line = line_.data();
    float scratch[StripRows];
    const std::uint8_t* rows[StripRows];
    QImage converted;
    for (int from = 0; from < count; from += StripRows) {
        const int m = std::min(StripRows, count - from);
        const float* weights = down.Weights(y, from, m, scratch);
        if (direct) {
            for (int r = 0; r < m; ++r)
                rows[r] = source.constScanLine(first + from + r) + size_t(left) * 4;
        } else {
            converted = ConvertedTo32Bit(source.copy(left, first + from, width, m));
            for (int r = 0; r < m; ++r)
                rows[r] = converted.constScanLine(r);
        }
        int r = 0;
        if (from == 0)
            setWeightedBytes(line, rows[r++], weights[0], n);
        for (; r + 4 <= m; r += 4)
            addWeighted4Bytes(line, rows + r, weights + r, n);
        for (; r < m; ++r)
            addWeightedBytes(line, rows[r], weights[r], n);
    }
}

QImage TLanczos3Resampler::Resample(const QImage& source, QSize target)
{
    begin(source.size(), target);
    const size_t rowBytes = size_t(rowsToKeep(*down_) + down_->open) * size_t(source.width()) * 4 * sizeof(float);
    if (rowBytes <= MaxRowBytes) {
        // Rows that are cheap to hold a few of go one by one, as a decoder's
        // would; those of a format other than RGB32 and ARGB32 are converted a
        // band at a time, each band as the whole picture would be, so the
        // picture is never held twice.
        holdRows(source.width());
        const bool direct = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32;
        const int band = std::max(1, BandPixels / source.width());
        for (int top = 0; top < source.height(); top += band) {
            const int rows = std::min(band, source.height() - top);
            const QImage part = direct ? source : ConvertedTo32Bit(source.copy(0, top, source.width(), rows));
            for (int y = 0; y < rows; ++y)
                AddRow(reinterpret_cast<const QRgb*>(part.constScanLine(direct ? top + y : y)));
        }
        return Result();
    }
    // Other pictures go an output row at a time: its source rows summed down one
    // strip of columns, and the strip's sums added at once into the output
    // pixels that read them, strip after strip from the left. Each output pixel
    // so takes the same products in the same order as when the rows come one
    // by one.
    const int strip = std::min(source.width(), StripWidth);
    if (line_.size() < size_t(strip) * 4)
        line_.resize(size_t(strip) * 4);
    prepareStrips(strip);
    for (int y = 0; y < target.height(); ++y) {
        std::fill_n(pixelSums_.begin(), size_t(target.width()) * 4, 0.0f);
        int finished = 0;
        for (int left = 0; left < source.width(); left += strip) {
            const int width = std::min(strip, source.width() - left);
            sumColumns(source, y, left, width);
            addAcross(line_.data(), left, width, finished);
        }
        writeRow(y);
    }
    return Result();
}

QImage ResampleLanczos3(const QImage& source, int width, int height)
{
    // Its buffers serve every call on the thread.
    thread_local TLanczos3Resampler resampler;
    return resampler.Resample(source, QSize(width, height));
}
