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

}  // namespace

QImage ResampleLanczos3(const QImage& source, int width, int height)
{
    const QImage src = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
                           ? source
                           : source.convertToFormat(QImage::Format_RGB32);
    const int sw = src.width();
    const int sh = src.height();
    const Taps down = makeTaps(sh, height);
    const Taps across = makeTaps(sw, width);

    // One output row at a time: first down the columns, then along the row.
    // Source rows are turned into floats once each, into a ring just large enough
    // for the rows one output row reads (the rows read only move downwards), so
    // the column loop runs along memory in floats, which the compiler vectorises.
    // Pixels are carried as four floats, the fourth byte along, and it is dropped.
    const size_t lineLength = size_t(sw) * 4;
    const int ringSize = *std::max_element(down.count.begin(), down.count.end());
    std::vector<float> ring(size_t(ringSize) * lineLength);
    std::vector<int> ringRow(size_t(ringSize), -1);
    auto sourceRow = [&](int y) -> const float* {
        float* slot = ring.data() + size_t(y % ringSize) * lineLength;
        if (ringRow[size_t(y % ringSize)] != y) {
            const std::uint8_t* bytes = src.constScanLine(y);
            for (size_t i = 0; i < lineLength; ++i)
                slot[i] = float(bytes[i]);
            ringRow[size_t(y % ringSize)] = y;
        }
        return slot;
    };

    QImage target(width, height, QImage::Format_RGB32);
    std::vector<float> line(lineLength);
    for (int y = 0; y < height; ++y) {
        std::fill(line.begin(), line.end(), 0.0f);
        const float* wy = weightsOf(down, y);
        for (int k = 0; k < down.count[size_t(y)]; ++k) {
            const float* row = sourceRow(down.first[size_t(y)] + k);
            const float wk = wy[k];
            float* sum = line.data();
            for (size_t i = 0; i < lineLength; ++i)
                sum[i] += wk * row[i];
        }

        auto* out = reinterpret_cast<QRgb*>(target.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const float* wx = weightsOf(across, x);
            const float* p = line.data() + size_t(across.first[size_t(x)]) * 4;
            float pixel[4] = {0, 0, 0, 0};
            for (int k = 0; k < across.count[size_t(x)]; ++k, p += 4)
                for (int c = 0; c < 4; ++c)
                    pixel[c] += wx[k] * p[c];
            out[x] = qRgb(toByte(pixel[RedByte]), toByte(pixel[GreenByte]), toByte(pixel[BlueByte]));
        }
    }
    return target;
}
