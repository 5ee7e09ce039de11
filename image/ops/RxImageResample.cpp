/*
 * Scales an RxImage to a new size. Resample builds a blank result with the same depth and palette,
 * then precomputes per-column and per-row sampling (Axis, Taps or cover shares) once. It then runs
 * one row loop: nearest neighbour, cubic B-spline, area averaging or bilinear. Each loop reads
 * through SourceView and writes raw bytes or through Store, calling nextRow before each row. The
 * alpha plane is scaled by nearest neighbour afterwards, and AdoptResult places the result in this
 * image or in the destination.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "image/RxImage.h"
#include "image/ops/PixelRow.h"
#include "image/ops/ResampleMode.h"

namespace {

// The pixels of the picture being resampled.
struct SourceView {
    const BYTE* bits;
    size_t stride;
    LONG width, height;
    WORD bpp;
    const RGBQUAD* palette;

    const BYTE* Row(LONG y) const { return bits + size_t(y) * stride; }

    // Indexed pixels are looked up in the palette. True-colour pixels are read as blue, green and
    // red bytes.
    RGBQUAD Color(const BYTE* row, LONG x) const {
        if (palette) return palette[PixelRow::GetIndex(row, x, bpp)];
        const BYTE* p = row + 3 * size_t(x);
        return RGBQUAD{p[0], p[1], p[2], 0};
    }
};

// Where each new row or column samples the old ones.
struct Axis {
    std::vector<LONG> nearest;  // (int)(i x scale), kept inside the picture
    std::vector<LONG> low, high;
    std::vector<uint32_t> fraction;  // of the way from low to high, in 1/2048
};

constexpr int kFractionBits = 11;
constexpr uint32_t kOne = 1u << kFractionBits;

// For example, doubling 4 columns to 8 gives a scale of 0.5. Column 3 sits at 1.5, so low is 1,
// high is 2 and the fraction is 1024. Column 7 sits at 3.5, so high is clamped to 3, the last
// column.
Axis MakeAxis(LONG newSize, LONG oldSize, float scale) {
    Axis axis;
    axis.nearest.resize(size_t(newSize));
    axis.low.resize(size_t(newSize));
    axis.high.resize(size_t(newSize));
    axis.fraction.resize(size_t(newSize));
    for (LONG i = 0; i < newSize; ++i) {
        const float at = float(i) * scale;
        // Single precision may round the last position up to the edge.
        const LONG whole = std::min<LONG>(LONG(at), oldSize - 1);
        const float part = std::clamp(at - float(whole), 0.0f, 1.0f);
        axis.nearest[size_t(i)] = whole;
        axis.low[size_t(i)] = whole;
        axis.high[size_t(i)] = std::min(whole + 1, oldSize - 1);
        axis.fraction[size_t(i)] = std::min<uint32_t>(uint32_t(part * float(kOne)), kOne);
    }
    return axis;
}

// Stores a computed colour: directly for true colour, as the nearest
// palette index otherwise.
void Store(RxImage& target, BYTE* row, LONG x, RGBQUAD c) {
    if (target.IsIndexed()) {
        PixelRow::SetIndex(row, x, target.GetBpp(), target.GetNearestIndex(c));
    } else {
        BYTE* p = row + 3 * size_t(x);
        p[0] = c.rgbBlue;
        p[1] = c.rgbGreen;
        p[2] = c.rgbRed;
    }
}

// One old pixel's share of a new one along an axis, in thousandths.
struct Share {
    LONG index;
    uint32_t weight;
};

// The old pixels that new pixel i covers along an axis, with the covered
// fraction of each.
std::vector<std::vector<Share>> CoverShares(LONG newSize, LONG oldSize) {
    // For example, with 3 old pixels into 2, new pixel 0 spans 0 to 1.5 and takes 1000 of pixel 0
    // and 500 of pixel 1. New pixel 1 takes 500 of pixel 1 and 1000 of pixel 2. Shares that round
    // to zero are dropped.
    std::vector<std::vector<Share>> shares(static_cast<size_t>(newSize));
    for (LONG i = 0; i < newSize; ++i) {
        const double from = double(i) * oldSize / newSize;
        const double to = double(i + 1) * oldSize / newSize;
        for (LONG k = LONG(from); k < oldSize && double(k) < to; ++k) {
            const double covered = std::min(to, double(k + 1)) - std::max(from, double(k));
            const uint32_t weight = uint32_t(std::lround(covered * 1000.0));
            if (weight) shares[size_t(i)].push_back(Share{k, weight});
        }
    }
    return shares;
}

// One resampling pass: the old picture, the new one of the same depth and
// palette, and the check between rows for progress and cancelling.
struct Resampling {
    SourceView source;
    RxImage& target;
    LONG newWidth, newHeight;
    // Called with the new row index before each row. A false result stops the loop and leaves
    // later rows as CreateLike cleared them.
    std::function<bool(LONG)> nextRow;

    BYTE* TargetRow(LONG y) const { return target.GetBits() + size_t(y) * target.GetEffWidth(); }
};

void ResampleNearest(const Resampling& job, const Axis& columns, const Axis& rows) {
    const WORD bpp = job.source.bpp;
    for (LONG y = 0; y < job.newHeight && job.nextRow(y); ++y) {
        const BYTE* from = job.source.Row(rows.nearest[size_t(y)]);
        BYTE* to = job.TargetRow(y);
        // Source and target share a depth, so bytes and indices copy unchanged. 24 and 8 bits take
        // direct paths, and other depths go through CopyPixel.
        if (bpp == 24) {
            for (LONG x = 0; x < job.newWidth; ++x) {
                const BYTE* p = from + 3 * size_t(columns.nearest[size_t(x)]);
                to[0] = p[0];
                to[1] = p[1];
                to[2] = p[2];
                to += 3;
            }
        } else if (bpp == 8) {
            for (LONG x = 0; x < job.newWidth; ++x) to[x] = from[columns.nearest[size_t(x)]];
        } else {
            for (LONG x = 0; x < job.newWidth; ++x) PixelRow::CopyPixel(from, columns.nearest[size_t(x)], to, x, bpp);
        }
    }
}

// The four old pixels around a new position along an axis, with the cubic
// B-spline weight of each; they depend only on the column (or row).
struct Taps {
    LONG index[4];
    float weight[4];
};

std::vector<Taps> MakeTaps(LONG newSize, LONG oldSize, float scale, const std::function<float(float)>& kernel) {
    std::vector<Taps> taps(static_cast<size_t>(newSize));
    for (LONG i = 0; i < newSize; ++i) {
        const float at = float(i) * scale;
        const float whole = std::floor(at);
        const float part = at - whole;
        for (int k = 0; k < 4; ++k) {
            // The taps run from one pixel before the base to two after it. They are clamped at the
            // edges, so border pixels repeat.
            taps[size_t(i)].index[k] = std::clamp<LONG>(LONG(whole) + k - 1, 0, oldSize - 1);
            // At part 0 the weights are b3spline of -1, 0, 1 and 2, which gives 1/6, 2/3, 1/6 and
            // 0, summing to one.
            taps[size_t(i)].weight[k] = kernel(float(k - 1) - part);
        }
    }
    return taps;
}

void ResampleBSpline(const Resampling& job, const std::vector<Taps>& across, const std::vector<Taps>& down) {
    for (LONG y = 0; y < job.newHeight && job.nextRow(y); ++y) {
        const Taps& ty = down[size_t(y)];
        const BYTE* tapRows[4] = {job.source.Row(ty.index[0]), job.source.Row(ty.index[1]), job.source.Row(ty.index[2]),
                                  job.source.Row(ty.index[3])};
        BYTE* to = job.TargetRow(y);
        for (LONG x = 0; x < job.newWidth; ++x) {
            const Taps& tx = across[size_t(x)];
            float sum[3] = {0, 0, 0};
            for (int m = 0; m < 4; ++m) {
                for (int n = 0; n < 4; ++n) {
                    // Colours come through SourceView, so an indexed source is blended as palette
                    // colours and mapped back to an index by Store.
                    const float w = ty.weight[m] * tx.weight[n];
                    const RGBQUAD c = job.source.Color(tapRows[m], tx.index[n]);
                    sum[0] += w * c.rgbBlue;
                    sum[1] += w * c.rgbGreen;
                    sum[2] += w * c.rgbRed;
                }
            }
            // The weights add up to one only within rounding: a flat area
            // must keep its value, and nothing may wrap past 255.
            auto channel = [](float v) { return BYTE(std::clamp(int(v + 1e-3f), 0, 255)); };
            Store(job.target, to, x, RGBQUAD{channel(sum[0]), channel(sum[1]), channel(sum[2]), 0});
        }
    }
}

// True colour only: the channels of each new pixel are summed over the old
// pixels it covers.
void ResampleAreaAverage(const Resampling& job) {
    const LONG newWidth = job.newWidth;
    const auto across = CoverShares(newWidth, job.source.width);
    const auto down = CoverShares(job.newHeight, job.source.height);
    // The sums are 64-bit because one channel can gather 255 x 1000 x 1000 per covered old pixel.
    std::vector<uint64_t> sums(size_t(newWidth) * 3);
    std::vector<uint64_t> columnWeights(static_cast<size_t>(newWidth));
    // Column weights are summed once, since they are the same for every row.
    for (LONG x = 0; x < newWidth; ++x)
        for (const Share& s : across[size_t(x)]) columnWeights[size_t(x)] += s.weight;
    for (LONG y = 0; y < job.newHeight && job.nextRow(y); ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        uint64_t rowWeight = 0;
        for (const Share& r : down[size_t(y)]) {
            rowWeight += r.weight;
            const BYTE* from = job.source.Row(r.index);
            for (LONG x = 0; x < newWidth; ++x) {
                uint64_t b = 0, g = 0, red = 0;
                for (const Share& s : across[size_t(x)]) {
                    const BYTE* p = from + 3 * size_t(s.index);
                    b += uint64_t(p[0]) * s.weight;
                    g += uint64_t(p[1]) * s.weight;
                    red += uint64_t(p[2]) * s.weight;
                }
                sums[3 * size_t(x)] += b * r.weight;
                sums[3 * size_t(x) + 1] += g * r.weight;
                sums[3 * size_t(x) + 2] += red * r.weight;
            }
        }
        BYTE* to = job.TargetRow(y);
        for (LONG x = 0; x < newWidth; ++x) {
            // Divided by the weight actually gathered, so that rounded
            // shares cannot push a channel past 255.
            const uint64_t total = std::max<uint64_t>(rowWeight * columnWeights[size_t(x)], 1);
            for (int k = 0; k < 3; ++k) to[3 * size_t(x) + size_t(k)] = BYTE(sums[3 * size_t(x) + size_t(k)] / total);
        }
    }
}

void ResampleBilinear(const Resampling& job, const Axis& columns, const Axis& rows) {
    for (LONG y = 0; y < job.newHeight && job.nextRow(y); ++y) {
        const BYTE* low = job.source.Row(rows.low[size_t(y)]);
        const BYTE* high = job.source.Row(rows.high[size_t(y)]);
        // Fractions are in 1/2048, so products reach 255 x 2048 x 2048, which stays within 32
        // bits, and the shift by 22 divides out both. With u = v = 1024, left pixels 0 and right
        // pixels 255, the result is 127.
        const uint32_t v = rows.fraction[size_t(y)], notV = kOne - v;
        BYTE* to = job.TargetRow(y);
        for (LONG x = 0; x < job.newWidth; ++x) {
            const LONG sx = columns.low[size_t(x)], sx1 = columns.high[size_t(x)];
            const uint32_t u = columns.fraction[size_t(x)], notU = kOne - u;
            auto mix = [&](uint32_t c00, uint32_t c01, uint32_t c10, uint32_t c11) {
                return BYTE(((c00 * notV + c01 * v) * notU + (c10 * notV + c11 * v) * u) >> (2 * kFractionBits));
            };
            if (job.source.bpp == 24) {
                const BYTE* p00 = low + 3 * size_t(sx);
                const BYTE* p10 = low + 3 * size_t(sx1);
                const BYTE* p01 = high + 3 * size_t(sx);
                const BYTE* p11 = high + 3 * size_t(sx1);
                to[3 * size_t(x)] = mix(p00[0], p01[0], p10[0], p11[0]);
                to[3 * size_t(x) + 1] = mix(p00[1], p01[1], p10[1], p11[1]);
                to[3 * size_t(x) + 2] = mix(p00[2], p01[2], p10[2], p11[2]);
            } else {
                const RGBQUAD c00 = job.source.Color(low, sx), c10 = job.source.Color(low, sx1);
                const RGBQUAD c01 = job.source.Color(high, sx), c11 = job.source.Color(high, sx1);
                Store(job.target, to, x,
                      RGBQUAD{mix(c00.rgbBlue, c01.rgbBlue, c10.rgbBlue, c11.rgbBlue),
                              mix(c00.rgbGreen, c01.rgbGreen, c10.rgbGreen, c11.rgbGreen),
                              mix(c00.rgbRed, c01.rgbRed, c10.rgbRed, c11.rgbRed), 0});
            }
        }
    }
}

// An alpha plane (one byte per pixel, no padding) by nearest neighbour.
void ResamplePlane(const BYTE* from, LONG width, BYTE* to, LONG newWidth, LONG newHeight, const Axis& columns,
                   const Axis& rows) {
    // This loop runs without nextRow, so the alpha plane is finished even when the colour rows
    // stopped early.
    for (LONG y = 0; y < newHeight; ++y) {
        const BYTE* row = from + size_t(rows.nearest[size_t(y)]) * size_t(width);
        BYTE* target = to + size_t(y) * size_t(newWidth);
        for (LONG x = 0; x < newWidth; ++x) target[x] = row[columns.nearest[size_t(x)]];
    }
}

}  // namespace

// A cubic B-spline built from truncated cubes. It is zero outside -2 to 2, 2/3 at 0 and 1/6 at
// plus or minus 1.
float RxImage::b3spline(float x) {
    auto cubePlus = [](float t) { return t > 0.0f ? t * t * t : 0.0f; };
    return (cubePlus(x + 2.0f) - 4.0f * cubePlus(x + 1.0f) + 6.0f * cubePlus(x) - 4.0f * cubePlus(x - 1.0f)) / 6.0f;
}

// `mode` is a ResampleMode (image/ops/ResampleMode.h).
bool RxImage::Resample(LONG newWidth, LONG newHeight, int mode, RxImage* destination) {
    if (!dib || newWidth <= 0 || newHeight <= 0) return false;
    const LONG width = header.biWidth, height = header.biHeight;
    // At the same size there is nothing to do in place, and a plain Copy otherwise.
    if (newWidth == width && newHeight == height) {
        if (!destination || destination == this) return true;
        destination->Copy(*this);
        return destination->IsValid();
    }
    // An empty picture has nothing to sample from.
    if (width == 0 || height == 0) return false;
    const WORD bpp = header.biBitCount;
    // Each scale is old size over new size, so one new pixel steps scale old pixels.
    const float xScale = float(width) / float(newWidth);
    const float yScale = float(height) / float(newHeight);

    RxImage scaled;
    if (!CreateLike(scaled, DWORD(newWidth), DWORD(newHeight), bpp)) return false;
    // The shared palette lets indices copy straight through, and Store maps blended colours back
    // into it.
    scaled.SetPalette(GetPalette(), header.biClrUsed);
    scaled.ClearSelectionBox();
    if (alpha && !scaled.AlphaCreate()) return false;

    try {
        const Resampling job{SourceView{info.bits, info.effWidth, width, height, bpp, GetPalette()}, scaled, newWidth,
                             newHeight, [this, newHeight](LONG y) { return NextRow(y, newHeight); }};
        const Axis columns = MakeAxis(newWidth, width, xScale);
        const Axis rows = MakeAxis(newHeight, height, yScale);
        switch (mode) {
            case kResampleNearest: ResampleNearest(job, columns, rows); break;
            case kResampleBSpline: {
                auto kernel = [this](float x) { return b3spline(x); };
                ResampleBSpline(job, MakeTaps(newWidth, width, xScale, kernel),
                                MakeTaps(newHeight, height, yScale, kernel));
                break;
            }
            default:
                // The default mode averages areas only when shrinking both ways at 24 bits.
                // Otherwise it interpolates bilinearly.
                if (newWidth < width && newHeight < height && bpp == 24)
                    ResampleAreaAverage(job);
                else
                    ResampleBilinear(job, columns, rows);
        }
        if (alpha) ResamplePlane(alpha, width, scaled.alpha, newWidth, newHeight, columns, rows);
        AdoptResult(scaled, destination);
        return true;
    } catch (const std::bad_alloc&) {
        // An allocation failure above drops scaled before AdoptResult, so this image and any
        // destination stay as they were.
        return false;
    }
}
