#include "platform/graphics/Resampler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

// Stored thumbnails depend on every rounding below: each product and sum is
// rounded on its own, in the order written. This file is therefore built
// without fused multiply-add (see CMakeLists.txt), and a faster form of a loop
// must keep each output value's operations and their order.

namespace {

constexpr double KernelWidth = 3.0;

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

}  // namespace

// The taps of one axis: for each output position, the first source index and its
// weights (consecutive source positions, already clamped to the edges by folding
// the weights of outside positions onto the edge pixel).
struct TLanczos3Resampler::Taps {
    std::vector<int> first;
    std::vector<int> count;
    std::vector<float> weights;  // count[i] weights for output i, back to back
    std::vector<int> offset;     // where output i's weights start
    // The most outputs under way at once when the source positions come in
    // order and each output is finished as soon as its last one has come.
    int open = 0;
};

namespace {

using Taps = TLanczos3Resampler::Taps;

Taps makeTaps(int sourceLength, int targetLength)
{
    const double scale = double(targetLength) / sourceLength;
    const double filterScale = std::min(scale, 1.0);  // widen the kernel when shrinking
    const double support = KernelWidth / filterScale;

    Taps taps;
    taps.first.resize(size_t(targetLength));
    taps.count.resize(size_t(targetLength));
    taps.offset.resize(size_t(targetLength));
    std::vector<double> raw;
    for (int i = 0; i < targetLength; ++i) {
        const double center = (i + 0.5) / scale - 0.5;  // in source pixel coordinates
        const int left = int(std::ceil(center - support));
        const int right = int(std::floor(center + support));
        const int first = std::clamp(left, 0, sourceLength - 1);
        const int last = std::clamp(right, 0, sourceLength - 1);
        raw.assign(size_t(last - first + 1), 0.0);
        double sum = 0.0;
        for (int j = left; j <= right; ++j) {
            const double w = lanczos3((j - center) * filterScale);
            raw[size_t(std::clamp(j, 0, sourceLength - 1) - first)] += w;
            sum += w;
        }
        // Weights of exactly nothing at either end (the kernel's own ends, met
        // when the scale is a whole fraction) are left out: adding their zero
        // products could change no more than the sign of a zero sum.
        std::vector<float> weights(raw.size());
        for (size_t k = 0; k < raw.size(); ++k)
            weights[k] = float(raw[k] / sum);
        size_t from = 0, to = weights.size();
        while (to - from > 1 && weights[from] == 0.0f)
            ++from;
        while (to - from > 1 && weights[to - 1] == 0.0f)
            --to;
        taps.first[size_t(i)] = first + int(from);
        taps.count[size_t(i)] = int(to - from);
        taps.offset[size_t(i)] = int(taps.weights.size());
        taps.weights.insert(taps.weights.end(), weights.begin() + qsizetype(from), weights.begin() + qsizetype(to));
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

const float* weightsOf(const Taps& taps, int i)
{
    return taps.weights.data() + taps.offset[size_t(i)];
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

// One pixel's four channels in one register: the loop along a row multiplies and
// adds all four at once, each channel exactly as it would alone.
using Pixel = float __attribute__((vector_size(16)));

inline Pixel loadPixel(const float* p)
{
    Pixel v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline QRgb toRgb(Pixel pixel)
{
    return qRgb(toByte(pixel[RedByte]), toByte(pixel[GreenByte]), toByte(pixel[BlueByte]));
}

// One output row from the summed line: Lanes pixels at a time, so that the
// processor adds into several sums at once while each pixel still takes its
// products in order.
VOLARIX_WIDE_LOOP void resampleRow(const Taps& across, const float* line, QRgb* out, int width)
{
    constexpr int Lanes = 4;
    int x = 0;
    for (; x + Lanes <= width; x += Lanes) {
        const float* w[Lanes];
        const float* p[Lanes];
        int common = across.count[size_t(x)];
        for (int j = 0; j < Lanes; ++j) {
            w[j] = weightsOf(across, x + j);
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
        const float* w = weightsOf(across, x);
        const float* p = line + size_t(across.first[size_t(x)]) * 4;
        Pixel sum = w[0] * loadPixel(p);
        for (int k = 1; k < across.count[size_t(x)]; ++k)
            sum += w[k] * loadPixel(p + 4 * k);
        out[x] = toRgb(sum);
    }
}

}  // namespace

TLanczos3Resampler::TLanczos3Resampler() = default;
TLanczos3Resampler::~TLanczos3Resampler() = default;

void TLanczos3Resampler::Start(QSize source, QSize target)
{
    down_ = tapsFor(source.height(), target.height());
    across_ = tapsFor(source.width(), target.width());
    lineLength_ = size_t(source.width()) * 4;
    sumsKept_ = down_->open;
    // Rows are taken four at a time only by an output row that reads more than four.
    rowsKept_ = *std::max_element(down_->count.begin(), down_->count.end()) > 4 ? 4 : 1;
    if (rows_.size() < size_t(rowsKept_) * lineLength_)
        rows_.resize(size_t(rowsKept_) * lineLength_);
    if (sums_.size() < size_t(sumsKept_) * lineLength_)
        sums_.resize(size_t(sumsKept_) * lineLength_);
    target_ = QImage(target, QImage::Format_RGB32);
    rowsAdded_ = 0;
    rowsOpened_ = 0;
    rowsMade_ = 0;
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
    for (int y = rowsMade_; y < rowsOpened_; ++y) {
        const int k = sourceRow - down.first[size_t(y)];
        const int count = down.count[size_t(y)];
        const float* weights = weightsOf(down, y);
        if (k == 0) {
            setWeighted(sums(y), row, weights[0], lineLength_);
        } else if (k <= (count - 1) / 4 * 4) {
            if (k % 4 == 0) {
                const float* four[4] = {rows(sourceRow - 3), rows(sourceRow - 2), rows(sourceRow - 1), row};
                addWeighted4(sums(y), four, weights + k - 3, lineLength_);
            }
        } else if (k < count) {
            addWeighted(sums(y), row, weights[k], lineLength_);
        }
    }
    while (rowsMade_ < rowsOpened_ && down.first[size_t(rowsMade_)] + down.count[size_t(rowsMade_)] <= rowsAdded_)
        makeRow(rowsMade_++);
}

QImage TLanczos3Resampler::Result()
{
    // Buffers grown for a very large picture are given back; the usual ones are
    // kept for the next picture.
    constexpr size_t KeptFloats = size_t(4) << 20;  // 16 MiB
    for (std::vector<float>* buffer : {&rows_, &sums_})
        if (buffer->capacity() > KeptFloats)
            std::vector<float>().swap(*buffer);
    return std::move(target_);
}

size_t TLanczos3Resampler::BufferBytes() const
{
    return (rows_.capacity() + sums_.capacity()) * sizeof(float);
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

void TLanczos3Resampler::makeRow(int y)
{
    resampleRow(*across_, sums(y), reinterpret_cast<QRgb*>(target_.scanLine(y)), target_.width());
}

QImage TLanczos3Resampler::Resample(const QImage& source, QSize target)
{
    const QImage src = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
                           ? source
                           : source.convertToFormat(QImage::Format_RGB32);
    Start(src.size(), target);
    for (int y = 0; y < src.height(); ++y)
        AddRow(reinterpret_cast<const QRgb*>(src.constScanLine(y)));
    return Result();
}

QImage ResampleLanczos3(const QImage& source, int width, int height)
{
    // Its buffers serve every call on the thread.
    thread_local TLanczos3Resampler resampler;
    return resampler.Resample(source, QSize(width, height));
}
