/*
 * Finds the part of an image that shows on the page and averages it down to about one pixel per
 * device pixel, one row at a time. PartOf maps the visible device rectangle back through the
 * inverse of the CTM, snaps the result to whole source pixels and sizes the reduced picture.
 * Colour and opacity each have a channel. Each source row goes to one target row, and its columns
 * are grouped into one run per target column. Sums build up until the target row changes, then
 * Flush writes their rounded averages. Finish flushes the last rows before Colour, Alpha or
 * OnDevice read the picture.
 */
#include "preview/ImageReducer.h"

#include <algorithm>
#include <cmath>

namespace {

// The negated comparisons send NaN to `low`. A value between the bounds is truncated toward zero,
// which is its floor because it is above `low`.
int Clamp(double value, int low, int high) {
    if (!(value > low)) return low;
    if (!(value < high)) return high;
    return int(value);
}

}  // namespace

std::optional<ImageReducer::Part> ImageReducer::PartOf(const double ctm[6], int width, int height,
                                                       const double visible[4], int maxSide) {
    if (width < 1 || height < 1 || maxSide < 1) return std::nullopt;
    const double a = ctm[0], b = ctm[1], c = ctm[2], d = ctm[3], e = ctm[4], f = ctm[5];
    const double det = a * d - b * c;
    // An image squeezed to a line or a point covers nothing.
    if (!std::isfinite(det) || std::fabs(det) < 1e-9) return std::nullopt;
    // The visible rectangle's corners in image space; v counts upwards.
    double uMin = 1, uMax = 0, vMin = 1, vMax = 0;
    const double xs[2] = {visible[0], visible[2]}, ys[2] = {visible[1], visible[3]};
    for (const double x : xs)
        for (const double y : ys) {
            // Inverts x = a·u + c·v + e, y = b·u + d·v + f with the inverse of the 2×2 matrix,
            // (1/det)·[d −c; −b a].
            const double u = (d * (x - e) - c * (y - f)) / det;
            const double v = (a * (y - f) - b * (x - e)) / det;
            uMin = std::min(uMin, u);
            uMax = std::max(uMax, u);
            vMin = std::min(vMin, v);
            vMax = std::max(vMax, v);
        }
    // Keeps only the part of the bounding box that lies on the image. When nothing overlaps, min
    // stays at or above max and the image is left out.
    uMin = std::max(uMin, 0.0);
    uMax = std::min(uMax, 1.0);
    vMin = std::max(vMin, 0.0);
    vMax = std::min(vMax, 1.0);
    if (!(uMin < uMax) || !(vMin < vMax)) return std::nullopt;
    // Whole pixels of the image, so that the part draws where they lay.
    int firstColumn, lastColumn, firstRow, lastRow;
    SourceRange(uMin, uMax, width, firstColumn, lastColumn);
    // Source rows count down from the top (t = 1 − v), so vMax gives the first row and vMin the
    // last.
    SourceRange(1 - vMax, 1 - vMin, height, firstRow, lastRow);
    Part part;
    // Snapped to pixel edges. For example, width 1000, uMin 0.2503 and uMax 0.5 give columns 250
    // to 500, so u0 = 0.25 and u1 = 0.5.
    part.u0 = double(firstColumn) / width;
    part.u1 = double(lastColumn) / width;
    part.t0 = double(firstRow) / height;
    part.t1 = double(lastRow) / height;
    // About one pixel per device pixel along each of the image's sides.
    const double across = std::hypot(a, b) * (part.u1 - part.u0);
    const double down = std::hypot(c, d) * (part.t1 - part.t0);
    // The min with the source's own size means a part is never enlarged. In the example above, 250
    // source columns give a width of 250, not 500.
    part.width = std::min(lastColumn - firstColumn, Clamp(std::ceil(across), 1, maxSide));
    part.height = std::min(lastRow - firstRow, Clamp(std::ceil(down), 1, maxSide));
    return part;
}

void ImageReducer::SourceRange(double from, double to, int size, int& first, int& last) {
    // `last` is at least `first` + 1, so even a sliver of the image keeps one row or column, and
    // `first` never reaches `size`.
    first = Clamp(std::floor(from * size), 0, size - 1);
    last = Clamp(std::ceil(to * size), first + 1, size);
}

void ImageReducer::PartMatrix(const double ctm[6], const Part& part, double out[6]) {
    // Image space runs upwards (v = 1 - t): the part's unit square maps to
    // u0..u1 and 1 - t1 .. 1 - t0.
    const double width = part.u1 - part.u0, height = part.t1 - part.t0, v0 = 1 - part.t1;
    // Composes the CTM with the map of the unit square onto u0..u1 × v0..v0 + height in image
    // space.
    out[0] = ctm[0] * width;
    out[1] = ctm[1] * width;
    out[2] = ctm[2] * height;
    out[3] = ctm[3] * height;
    out[4] = ctm[4] + ctm[0] * part.u0 + ctm[2] * v0;
    out[5] = ctm[5] + ctm[1] * part.u0 + ctm[3] * v0;
}

ImageReducer::ImageReducer(const Part& part) : m_part(part) {
    Init(m_colour, 3);
    Init(m_alpha, 1);
}

void ImageReducer::Init(Channel& channel, int components) const {
    channel.components = components;
    // Averaging stays correct without overflow, because rowSums are 64-bit and are emptied at each
    // flush.
    channel.result.assign(size_t(m_part.width) * size_t(m_part.height) * size_t(components), 0);
    channel.reached.assign(size_t(m_part.height), false);
    channel.rowSums.assign(size_t(m_part.width) * size_t(components), 0);
    channel.rowCounts.assign(size_t(m_part.width), 0);
}

int ImageReducer::TargetRow(int row, int sourceHeight) const {
    // The source row's centre picks the target row. Take 1000 source rows, t0..t1 = 0..1 and
    // height 100: row 537 gives t = 0.5375, which becomes 53.75 and truncates to target row 53.
    const double t = (row + 0.5) / sourceHeight;
    return Clamp((t - m_part.t0) / (m_part.t1 - m_part.t0) * m_part.height, 0, m_part.height - 1);
}

void ImageReducer::MapColumns(Channel& channel, int firstColumn, int count, int sourceWidth) const {
    // Runs are recomputed only when the column window or source width changes, so the rows of one
    // source share a single mapping.
    if (channel.mappedWidth == sourceWidth && channel.mappedFirst == firstColumn && channel.mappedCount == count)
        return;
    // Neighbouring source columns fall into the same target column: each
    // target column takes one run of them.
    channel.runs.clear();
    for (int i = 0; i < count; ++i) {
        const double u = (firstColumn + i + 0.5) / sourceWidth;
        const int target = Clamp((u - m_part.u0) / (m_part.u1 - m_part.u0) * m_part.width, 0, m_part.width - 1);
        // Target columns never decrease as i grows, so each target column gets exactly one
        // contiguous run.
        if (channel.runs.empty() || channel.runs.back().target != target)
            channel.runs.push_back(ColumnRun{target, i, i + 1});
        else
            channel.runs.back().end = i + 1;
    }
    channel.mappedWidth = sourceWidth;
    channel.mappedFirst = firstColumn;
    channel.mappedCount = count;
}

void ImageReducer::AddColourRow(int row, int sourceHeight, const uint8_t* rgb, int firstColumn, int count,
                                int sourceWidth) {
    AddRow(m_colour, row, sourceHeight, rgb, firstColumn, count, sourceWidth);
}

void ImageReducer::AddAlphaRow(int row, int sourceHeight, const uint8_t* alpha, int firstColumn, int count,
                               int sourceWidth) {
    // Once any opacity row has arrived, Alpha uses the averaged mask instead of full opacity.
    m_hasAlpha = true;
    AddRow(m_alpha, row, sourceHeight, alpha, firstColumn, count, sourceWidth);
}

void ImageReducer::AddSampleRow(int row, int sourceHeight, const uint8_t* samples, const uint8_t* colours,
                                int sampleCount, int firstColumn, int count, int sourceWidth) {
    BeginRow(m_colour, row, sourceHeight, firstColumn, count, sourceWidth);
    for (const ColumnRun& run : m_colour.runs) {
        const uint64_t pixels = uint64_t(run.end - run.begin);
        uint64_t* sums = &m_colour.rowSums[size_t(run.target) * 3];
        // Two samples mean the values are 0 or 1. A run of 4 pixels with one 1 adds 3·colours[k] +
        // 1·colours[3 + k] to each component.
        if (sampleCount == 2) {
            // Samples of one bit, as sheets are scanned: counting the ones
            // is all it takes.
            uint64_t ones = 0;
            for (int i = run.begin; i < run.end; ++i) ones += samples[i];
            for (int k = 0; k < 3; ++k) sums[k] += (pixels - ones) * colours[k] + ones * colours[3 + k];
        } else {
            uint64_t red = 0, green = 0, blue = 0;
            for (int i = run.begin; i < run.end; ++i) {
                // Each sample indexes the colour table directly, so samples must stay below
                // sampleCount.
                const uint8_t* colour = colours + size_t(samples[i]) * 3;
                red += colour[0];
                green += colour[1];
                blue += colour[2];
            }
            sums[0] += red;
            sums[1] += green;
            sums[2] += blue;
        }
        m_colour.rowCounts[size_t(run.target)] += pixels;
    }
}

void ImageReducer::BeginRow(Channel& channel, int row, int sourceHeight, int firstColumn, int count, int sourceWidth) {
    const int target = TargetRow(row, sourceHeight);
    // A target row is written only when a row for another target arrives, so source rows must come
    // top down. Revisiting a flushed target would overwrite its counted columns with the later
    // rows alone.
    if (target != channel.row) {
        Flush(channel);
        channel.row = target;
    }
    MapColumns(channel, firstColumn, count, sourceWidth);
}

void ImageReducer::AddRow(Channel& channel, int row, int sourceHeight, const uint8_t* values, int firstColumn,
                          int count, int sourceWidth) {
    BeginRow(channel, row, sourceHeight, firstColumn, count, sourceWidth);
    // A scanned sheet sends hundreds of millions of values through here: the
    // run of a target column is summed in one go, with the number of
    // components known to the compiler.
    if (channel.components == 3)
        AddRuns<3>(channel, values);
    else
        AddRuns<1>(channel, values);
}

template <int kComponents>
void ImageReducer::AddRuns(Channel& channel, const uint8_t* values) {
    for (const ColumnRun& run : channel.runs) {
        uint64_t sums[kComponents] = {};
        // Runs count from the first column added, so `values` must point at the data of
        // firstColumn.
        const uint8_t* value = values + size_t(run.begin) * kComponents;
        const uint8_t* const end = values + size_t(run.end) * kComponents;
        for (; value < end; value += kComponents)
            for (int k = 0; k < kComponents; ++k) sums[k] += value[k];
        uint64_t* target = &channel.rowSums[size_t(run.target) * kComponents];
        for (int k = 0; k < kComponents; ++k) target[k] += sums[k];
        channel.rowCounts[size_t(run.target)] += uint64_t(run.end - run.begin);
    }
}

void ImageReducer::Flush(Channel& channel) const {
    if (channel.row < 0) return;
    const int components = channel.components;
    // Writes rounded averages, for example (255 + 0 + 0 + 1) / 3 = 85. Columns no source pixel
    // fell in keep their earlier value, which starts at 0.
    uint8_t* out = &channel.result[size_t(channel.row) * size_t(m_part.width) * size_t(components)];
    for (size_t column = 0; column < size_t(m_part.width); ++column) {
        const uint64_t count = channel.rowCounts[column];
        if (!count) continue;
        for (int k = 0; k < components; ++k) {
            uint64_t& sum = channel.rowSums[column * size_t(components) + size_t(k)];
            out[column * size_t(components) + size_t(k)] = uint8_t((sum + count / 2) / count);
            sum = 0;
        }
        channel.rowCounts[column] = 0;
    }
    // Setting row to −1 makes a second Flush, such as the one in Finish after all rows are in, do
    // nothing.
    channel.reached[size_t(channel.row)] = true;
    channel.row = -1;
}

void ImageReducer::SetColour(uint8_t red, uint8_t green, uint8_t blue) {
    for (size_t i = 0; i + 2 < m_colour.result.size(); i += 3) {
        m_colour.result[i] = red;
        m_colour.result[i + 1] = green;
        m_colour.result[i + 2] = blue;
    }
    // Every row counts as reached, so Alpha does not clear the rows of a stencil mask's single
    // colour.
    m_colour.reached.assign(m_colour.reached.size(), true);
}

void ImageReducer::Finish() {
    Flush(m_colour);
    Flush(m_alpha);
}

std::vector<uint8_t> ImageReducer::Alpha() const {
    // Without an opacity source, every pixel starts fully opaque.
    std::vector<uint8_t> alpha = m_hasAlpha ? m_alpha.result : std::vector<uint8_t>(m_alpha.result.size(), 255);
    // Rows no colour reached show nothing, whatever the opacity says.
    for (size_t row = 0; row < size_t(m_part.height); ++row)
        if (!m_colour.reached[row]) std::fill_n(alpha.begin() + long(row * size_t(m_part.width)), m_part.width, 0);
    return alpha;
}

ImageReducer::Picture ImageReducer::OnDevice(const double placed[6], int x0, int y0, int x1, int y1) const {
    Picture picture;
    const double a = placed[0], b = placed[1], c = placed[2], d = placed[3], e = placed[4], f = placed[5];
    const double det = a * d - b * c;
    // A degenerate matrix or an empty rectangle gives an empty 0×0 picture.
    if (x1 <= x0 || y1 <= y0 || !std::isfinite(det) || std::fabs(det) < 1e-12) return picture;
    picture.width = x1 - x0;
    picture.height = y1 - y0;
    const size_t pixels = size_t(picture.width) * size_t(picture.height);
    picture.colour.assign(pixels * 3, 0);
    picture.alpha.assign(pixels, 0);
    const std::vector<uint8_t> alpha = Alpha();
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // The device pixel's centre in the picture's unit square, whose
            // v counts upwards and whose first row is at the top.
            const double dx = x + 0.5 - e, dy = y + 0.5 - f;
            const double u = (d * dx - c * dy) / det, v = (a * dy - b * dx) / det;
            // u is half-open at 1 and v at 0, so (1 − v)·height falls in [0, height). The min
            // below only guards against rounding at the edge.
            if (!(u >= 0 && u < 1 && v > 0 && v <= 1)) continue;
            const size_t column = size_t(std::min(int(u * m_part.width), m_part.width - 1));
            const size_t row = size_t(std::min(int((1 - v) * m_part.height), m_part.height - 1));
            const size_t from = row * size_t(m_part.width) + column;
            const size_t to = size_t(y - y0) * size_t(picture.width) + size_t(x - x0);
            std::copy_n(&m_colour.result[from * 3], 3, &picture.colour[to * 3]);
            picture.alpha[to] = alpha[from];
        }
    return picture;
}
