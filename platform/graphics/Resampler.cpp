#include "platform/graphics/Resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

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

// The taps of one axis: for each output position, the first source index and its
// weights (consecutive source positions, already clamped to the edges by folding
// the weights of outside positions onto the edge pixel).
struct Taps {
    std::vector<int> first;
    std::vector<int> count;
    std::vector<float> weights;  // count[i] weights for output i, back to back
    std::vector<int> offset;     // where output i's weights start
};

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
        taps.first[size_t(i)] = first;
        taps.count[size_t(i)] = last - first + 1;
        taps.offset[size_t(i)] = int(taps.weights.size());
        for (double w : raw)
            taps.weights.push_back(float(w / sum));
    }
    return taps;
}

const float* weightsOf(const Taps& taps, int i)
{
    return taps.weights.data() + taps.offset[size_t(i)];
}

inline std::uint8_t toByte(float value)
{
    return std::uint8_t(std::clamp(int(std::lround(value)), 0, 255));
}

}  // namespace

QImage ResampleLanczos3(const QImage& source, int width, int height)
{
    const QImage src = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
                           ? source
                           : source.convertToFormat(QImage::Format_RGB32);
    const int sw = src.width();
    const int sh = src.height();

    // Rows first: sh rows of width pixels, three channels as floats.
    const Taps across = makeTaps(sw, width);
    std::vector<float> rows(size_t(sh) * size_t(width) * 3);
    for (int y = 0; y < sh; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        float* out = rows.data() + size_t(y) * size_t(width) * 3;
        for (int x = 0; x < width; ++x) {
            const float* w = weightsOf(across, x);
            const QRgb* p = in + across.first[size_t(x)];
            float r = 0, g = 0, b = 0;
            for (int k = 0; k < across.count[size_t(x)]; ++k) {
                r += w[k] * float(qRed(p[k]));
                g += w[k] * float(qGreen(p[k]));
                b += w[k] * float(qBlue(p[k]));
            }
            out[3 * x] = r;
            out[3 * x + 1] = g;
            out[3 * x + 2] = b;
        }
    }

    // Then columns, a whole output row at a time so the inner loop runs along memory.
    const Taps down = makeTaps(sh, height);
    QImage target(width, height, QImage::Format_RGB32);
    std::vector<float> sum(size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        const float* w = weightsOf(down, y);
        for (int k = 0; k < down.count[size_t(y)]; ++k) {
            const float* row = rows.data() + size_t(down.first[size_t(y)] + k) * size_t(width) * 3;
            const float wk = w[k];
            for (size_t i = 0; i < sum.size(); ++i)
                sum[i] += wk * row[i];
        }
        auto* out = reinterpret_cast<QRgb*>(target.scanLine(y));
        for (int x = 0; x < width; ++x)
            out[x] = qRgb(toByte(sum[3 * size_t(x)]), toByte(sum[3 * size_t(x) + 1]), toByte(sum[3 * size_t(x) + 2]));
    }
    return target;
}
