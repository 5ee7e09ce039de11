#include "image/AreaScaler.h"

#include <algorithm>
#include <cstring>

namespace {

using LaneBytes = uint8_t __attribute__((vector_size(8)));

// Two runs of four 16-bit values as the low and high half of eight lanes.
template <class Lanes>
Lanes Join(const uint16_t* low, const uint16_t* high) {
    uint16_t lanes[8];
    std::memcpy(lanes, low, 4 * sizeof(uint16_t));
    std::memcpy(lanes + 4, high, 4 * sizeof(uint16_t));
    Lanes joined;
    std::memcpy(&joined, lanes, sizeof joined);
    return joined;
}

// Weighted sums of a pair of pixels (weights adding up to 256) back to two
// opaque device pixels, rounded; `count` is 1 or 2.
template <class Lanes>
void StorePair(Lanes sum, uint32_t* out, size_t count) {
    const LaneBytes bytes = __builtin_convertvector((sum + 128) >> 8, LaneBytes);
    uint64_t pair;
    std::memcpy(&pair, &bytes, sizeof pair);
    pair |= 0xFF000000'FF000000u;
    std::memcpy(out, &pair, count * sizeof(uint32_t));
}

// The weighted sum of a few rows, rounded, where Rows is the count; the sums
// stay below 65536 as the weights add up to 256.
template <size_t Rows>
void SumRows(const uint8_t* const* rows, const uint16_t* weights, size_t count, uint16_t* __restrict sum) {
    const uint8_t* row[Rows];
    uint16_t weight[Rows];
    for (size_t t = 0; t < Rows; ++t) {
        row[t] = rows[t];
        weight[t] = weights[t];
    }
    for (size_t k = 0; k < count; ++k) {
        uint16_t total = 128;
        for (size_t t = 0; t < Rows; ++t) total = uint16_t(total + weight[t] * row[t][k]);
        sum[k] = uint16_t(total >> 8);
    }
}

void AddWeighted(uint16_t* __restrict sum, const uint8_t* __restrict row, size_t count, uint16_t weight) {
    for (size_t k = 0; k < count; ++k) sum[k] = uint16_t(sum[k] + weight * row[k]);
}

}  // namespace

AreaScaler::AreaScaler(const PackedPixels& source, int64_t cx, int64_t cy, const RECT& box)
    : m_source(source),
      m_columns(Cover(source.width, cx, box.left, box.right)),
      m_rows(Cover(source.height, cy, box.top, box.bottom)) {
    m_columns.first.push_back(m_columns.first.back());
    const size_t taps = size_t(m_columns.taps), columns = m_columns.first.size() - 1;
    m_columns.weights.resize(m_columns.weights.size() + taps);
    m_pairWeights.resize(columns * taps);
    for (size_t i = 0; i < columns; ++i)
        for (size_t t = 0; t < taps; ++t) {
            const uint16_t a = m_columns.weights[i * taps + t], b = m_columns.weights[(i + 1) * taps + t];
            m_pairWeights[i * taps + t] = Lanes{a, a, a, 0, b, b, b, 0};
        }
}

AreaScaler::Axis AreaScaler::Cover(int64_t sourceLength, int64_t deviceLength, int64_t from, int64_t to) {
    // Device pixel i covers the source from i * n / d to (i + 1) * n / d;
    // positions are kept in units of 1 / d source pixel to stay exact.
    const int64_t n = sourceLength, d = deviceLength;
    Axis axis;
    std::vector<uint16_t> runs;  // each device pixel's weights, one after the other
    std::vector<int> counts;
    for (int64_t i = from; i < to; ++i) {
        const int64_t start = i * n, end = start + n;
        int64_t pixel = start / d;
        const int64_t last = (end - 1) / d;
        // Weights are differences of the rounded running coverage, so they
        // add up to exactly kUnit; taps rounded to nothing at either end are
        // left out.
        const size_t at = runs.size();
        int64_t first = pixel, done = 0;
        for (; pixel <= last; ++pixel) {
            const int64_t covered = std::min((pixel + 1) * d, end) - start;
            const int64_t running = (covered * kUnit + n / 2) / n;
            const uint16_t weight = uint16_t(running - done);
            done = running;
            if (weight == 0 && runs.size() == at)
                ++first;
            else
                runs.push_back(weight);
        }
        while (runs.size() > at + 1 && runs.back() == 0) runs.pop_back();
        axis.first.push_back(int(first));
        counts.push_back(int(runs.size() - at));
        axis.taps = std::max(axis.taps, counts.back());
    }
    axis.weights.assign(counts.size() * size_t(axis.taps), 0);
    auto run = runs.begin();
    for (size_t i = 0; i < counts.size(); ++i, run += counts[i - 1])
        std::copy(run, run + counts[i], axis.weights.begin() + ptrdiff_t(i * size_t(axis.taps)));
    return axis;
}

const uint8_t* AreaScaler::ColourRow(int row, int from, int to, size_t slot) {
    const uint8_t* bits = m_source.TopDownRow(row);
    if (m_source.bitCount == 24) return bits + size_t(from) * 3;
    const size_t bytes = size_t(to - from) * 3;
    // Room for every slot at once, so that filling one moves none of the others.
    if (m_expanded.size() < kFewRows * bytes) m_expanded.resize(kFewRows * bytes);
    uint8_t* out = m_expanded.data() + slot * bytes;
    for (int x = from; x < to; ++x, out += 3) {
        const uint32_t pixel = m_source.DevicePixel(bits, size_t(x));
        out[0] = uint8_t(pixel);
        out[1] = uint8_t(pixel >> 8);
        out[2] = uint8_t(pixel >> 16);
    }
    return m_expanded.data() + slot * bytes;
}

void AreaScaler::AverageRows(int j, int from, int to) {
    const size_t bytes = size_t(to - from) * 3, taps = size_t(m_rows.taps);
    // Beyond the averaged pixels, what the columns' empty taps read.
    m_averaged.resize(bytes + size_t(m_columns.taps + 2) * 3);
    uint16_t* sum = m_averaged.data();
    const uint16_t* weights = m_rows.weights.data() + size_t(j) * taps;
    const int first = m_rows.first[size_t(j)];
    if (taps <= kFewRows) {
        // In one pass; an empty tap may lie past the last row and reads the first one instead.
        const uint8_t* rows[kFewRows];
        for (size_t t = 0; t < taps; ++t) rows[t] = ColourRow(weights[t] ? first + int(t) : first, from, to, t);
        switch (taps) {
            case 1: SumRows<1>(rows, weights, bytes, sum); break;
            case 2: SumRows<2>(rows, weights, bytes, sum); break;
            case 3: SumRows<3>(rows, weights, bytes, sum); break;
            default: SumRows<4>(rows, weights, bytes, sum); break;
        }
        return;
    }
    // A large shrink: the rows one after the other.
    std::fill_n(sum, bytes, 0);
    for (size_t t = 0; t < taps; ++t)
        if (weights[t] != 0) AddWeighted(sum, ColourRow(first + int(t), from, to, 0), bytes, weights[t]);
    for (size_t k = 0; k < bytes; ++k) sum[k] = uint16_t(uint16_t(sum[k] + kUnit / 2) / kUnit);
}

void AreaScaler::Write(const RECT& part, uint32_t* pixels, int stride) {
    if (part.right <= part.left || part.bottom <= part.top) return;
    const size_t left = size_t(part.left), right = size_t(part.right), taps = size_t(m_columns.taps);
    const int from = m_columns.first[left];
    const int to = std::min(m_source.width, m_columns.first[right - 1] + m_columns.taps);
    for (int j = part.top; j < part.bottom; ++j) {
        AverageRows(j, from, to);
        uint32_t* out = pixels + size_t(j - part.top) * size_t(stride);
        switch (taps) {
            case 2: WriteRow<2>(from, left, right, out); break;
            case 3: WriteRow<3>(from, left, right, out); break;
            case 4: WriteRow<4>(from, left, right, out); break;
            default: WriteRow<0>(from, left, right, out); break;
        }
    }
}

template <size_t Taps>
void AreaScaler::WriteRow(int from, size_t left, size_t right, uint32_t* out) const {
    const size_t taps = Taps ? Taps : size_t(m_columns.taps);
    const uint16_t* averaged = m_averaged.data();
    const int* firsts = m_columns.first.data();
    const Lanes* weights = m_pairWeights.data();
    // Two device pixels at a time, each tap weighing their three channels
    // at once; the pixel after the last is the spare column.
    for (size_t i = left; i < right; i += 2, out += 2) {
        const uint16_t* first = averaged + size_t(firsts[i] - from) * 3;
        const uint16_t* second = averaged + size_t(firsts[i + 1] - from) * 3;
        const Lanes* weight = weights + i * taps;
        Lanes sum = {};
        for (size_t t = 0; t < taps; ++t) sum += Join<Lanes>(first + 3 * t, second + 3 * t) * weight[t];
        StorePair(sum, out, std::min<size_t>(2, right - i));
    }
}
