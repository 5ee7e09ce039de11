#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// Reads no more of an image than the page shows, and no finer than the page
// bitmap can hold: the part of the image inside the visible area is averaged
// down, box by box, to about one pixel per device pixel. Colour and opacity
// are averaged apart, each from sources of their own size (an image and its
// mask need not match), so that a scanned sheet of a hundred million pixels
// becomes a picture of the preview's size and its one-pixel lines stay
// visible as grey.
class ImageReducer {
public:
    // The visible part of an image in image space (u to the right, t
    // downwards, both 0 to 1) and the size it is reduced to.
    struct Part {
        double u0 = 0, u1 = 1, t0 = 0, t1 = 1;
        int width = 0, height = 0;
    };

    // What shows of an image of width x height pixels drawn with `ctm`
    // (image space to device pixels, the library's convention: the unit
    // square, first row at the top) inside the device rectangle `visible`
    // (x0, y0, x1, y1); none when nothing does. The part is aligned to whole
    // pixels of the image; its size is at most `maxSide` a side.
    static std::optional<Part> PartOf(const double ctm[6], int width, int height, const double visible[4], int maxSide);
    // The matrix that draws a picture of the part's size where the part lies.
    static void PartMatrix(const double ctm[6], const Part& part, double out[6]);

    explicit ImageReducer(const Part& part);
    const Part& GetPart() const { return m_part; }

    // The rows and columns of a source of that size that fall in the part:
    // [first, last).
    static void SourceRange(double from, double to, int size, int& first, int& last);

    // Adds one row (0-based, of `sourceHeight` rows) of a colour source: RGB
    // bytes of the columns [firstColumn, firstColumn + count) of a source of
    // `sourceWidth` columns.
    void AddColourRow(int row, int sourceHeight, const uint8_t* rgb, int firstColumn, int count, int sourceWidth);
    // The same for samples of one byte each below `sampleCount`, whose
    // colours `colours` gives (red, green and blue of sample 0, then of
    // sample 1, ...).
    void AddSampleRow(int row, int sourceHeight, const uint8_t* samples, const uint8_t* colours, int sampleCount,
                      int firstColumn, int count, int sourceWidth);
    // The same for opacity, one byte a pixel (255 opaque).
    void AddAlphaRow(int row, int sourceHeight, const uint8_t* alpha, int firstColumn, int count, int sourceWidth);

    // One colour for the whole picture (a stencil mask paints in the fill
    // colour), instead of colour rows.
    void SetColour(uint8_t red, uint8_t green, uint8_t blue);

    // Ends the rows added last; call before reading the picture.
    void Finish();
    // The reduced picture, rows top down: RGB, and opacity, which is 0 where
    // no source row reached (its data ended early). Without an opacity
    // source the picture is opaque where colour arrived.
    const std::vector<uint8_t>& Colour() const { return m_colour.result; }
    std::vector<uint8_t> Alpha() const;

    // The reduced picture as it shows in the device pixels x0 <= x < x1,
    // y0 <= y < y1 when drawn with `placed` (PartMatrix): one pixel per
    // device pixel, each the picture's pixel under its centre, clear outside
    // the picture. For a picture whose few pixels stretch far past the page,
    // which the library would scale to its whole stretch before clipping.
    struct Picture {
        int width = 0, height = 0;
        std::vector<uint8_t> colour, alpha;
    };
    Picture OnDevice(const double placed[6], int x0, int y0, int x1, int y1) const;

private:
    // Source columns [begin, end) of a row, counted from its first column
    // added, that make up target column `target`.
    struct ColumnRun {
        int target, begin, end;
    };
    // One kind of value (colour or opacity), averaged one target row at a
    // time as its source's rows arrive in order.
    struct Channel {
        int components = 0;
        std::vector<uint8_t> result;    // the reduced picture
        std::vector<bool> reached;      // per target row
        std::vector<uint64_t> rowSums;  // of the target row under way, per pixel and component
        std::vector<uint64_t> rowCounts;
        int row = -1;                 // the target row under way
        std::vector<ColumnRun> runs;  // of the columns of the rows added
        int mappedWidth = -1, mappedFirst = -1, mappedCount = -1;
    };
    void Init(Channel& channel, int components) const;
    // Starts the target row of a source row and maps its columns.
    void BeginRow(Channel& channel, int row, int sourceHeight, int firstColumn, int count, int sourceWidth);
    void AddRow(Channel& channel, int row, int sourceHeight, const uint8_t* values, int firstColumn, int count,
                int sourceWidth);
    void MapColumns(Channel& channel, int firstColumn, int count, int sourceWidth) const;
    template <int kComponents>
    static void AddRuns(Channel& channel, const uint8_t* values);
    void Flush(Channel& channel) const;
    int TargetRow(int row, int sourceHeight) const;

    Part m_part;
    Channel m_colour, m_alpha;
    bool m_hasAlpha = false;
};
