/*
 * Renders PDF pages through the Splash library while holding work and memory within bounds. Each
 * drawing operator charges work units to an optional watch. Once the watch has ended, or while a
 * transparency group is being left out, Drawing() is false and later content is skipped. Images
 * that are small and scaled to about the page go to the library unchanged. Other images are read
 * only over their visible rows and columns into an ImageReducer, then drawn as a reduced RGB
 * picture with alpha. Paths are weighed by the scanline crossings they would make and are dropped,
 * drawn in horizontal bands, or turned into box clips; patterns, meshes, forms and groups are
 * weighed or depth-limited in the same way.
 */
#include "preview/BoundedSplashOutputDev.h"

#include <algorithm>
#include <cmath>

#include <GfxState.h>
#include <Stream.h>
#include <splash/Splash.h>
#include <splash/SplashBitmap.h>

#include "preview/RenderWatch.h"
#include "preview/TilingPatternBox.h"

namespace {

// Work units, about one content operator each.
constexpr uint64_t kRowBytesPerUnit = 64;
// Charged by beginForm for each form and by beginType3Char for each Type 3 glyph; a plain glyph
// costs one unit.
constexpr uint64_t kFormUnits = 20;
constexpr uint64_t kGlyphUnits = 4;
// PlanBands charges one unit for every this many scanline crossings, on top of one unit per
// segment.
constexpr uint64_t kCrossingsPerUnit = 16;
// The rasterizer keeps four scanlines per device row while it smooths edges.
constexpr int kSmoothingRows = 4;

// Bytes in one packed source row, rounded up to whole bytes and computed in 64 bits so the product
// cannot overflow int. For example, width 10, one component and one bit give (10 + 7) / 8 = 2
// bytes.
uint64_t RowBytes(int width, int components, int bits) {
    return (uint64_t(width) * uint64_t(components) * uint64_t(bits) + 7) / 8;
}

// The colours of all samples of a one-component image of up to 8 bits, red,
// green and blue each; empty for other images. A scanned sheet is read
// through this table faster than through the colour map a row at a time.
std::vector<uint8_t> SampleColours(GfxImageColorMap* colorMap) {
    // Only one-component maps of 1 to 8 bits qualify, so the table has at most 256 entries, or 768
    // bytes.
    const int bits = colorMap->getBits();
    if (colorMap->getNumPixelComps() != 1 || bits < 1 || bits > 8) return {};
    const int samples = 1 << bits;
    std::vector<uint8_t> colours(size_t(samples) * 3);
    for (int sample = 0; sample < samples; ++sample) {
        // The colour map is handed each possible sample as a single byte, the form an unpacked
        // image line gives it.
        const unsigned char value = static_cast<unsigned char>(sample);
        GfxRGB colour;
        colorMap->getRGB(&value, &colour);
        colours[size_t(sample) * 3] = colToByte(colour.r);
        colours[size_t(sample) * 3 + 1] = colToByte(colour.g);
        colours[size_t(sample) * 3 + 2] = colToByte(colour.b);
    }
    return colours;
}

// Maps (x, y) through the affine matrix {a, b, c, d, e, f}: x' = a x + c y + e and y' = b x + d y
// + f.
void Apply(const double m[6], double x, double y, double& outX, double& outY) {
    outX = m[0] * x + m[2] * y + m[4];
    outY = m[1] * x + m[3] * y + m[5];
}

// The box around points added one by one; empty (min above max) at first.
struct PointBox {
    // Infinite starting bounds make the first Add set both the minimum and the maximum to that
    // point.
    double xMin = HUGE_VAL, yMin = HUGE_VAL, xMax = -HUGE_VAL, yMax = -HUGE_VAL;

    void Add(double x, double y) {
        xMin = std::min(xMin, x);
        yMin = std::min(yMin, y);
        xMax = std::max(xMax, x);
        yMax = std::max(yMax, y);
    }
    // The point (x, y) through the matrix.
    void Add(const double m[6], double x, double y) {
        double outX, outY;
        Apply(m, x, y, outX, outY);
        Add(outX, outY);
    }
};

// Device pixels of the box around the points, at most the page's.
double BoxPixels(const double* ctm, const double* xs, const double* ys, int count, double pageWidth,
                 double pageHeight) {
    // Each point goes through ctm, and the box is then cut to [0, pageWidth] x [0, pageHeight].
    // One pixel is added to each side to count partly covered pixels: a box from x 10.5 to 20.5
    // and y 0 to 5 gives 11 * 6 = 66. A box that misses the page, or has zero width or height,
    // counts as 0.
    PointBox box;
    for (int i = 0; i < count; ++i) box.Add(ctm, xs[i], ys[i]);
    const double width = std::min(box.xMax, pageWidth) - std::max(box.xMin, 0.0);
    const double height = std::min(box.yMax, pageHeight) - std::max(box.yMin, 0.0);
    return width > 0 && height > 0 ? (width + 1) * (height + 1) : 0;
}

}  // namespace

// With no watch, every charge succeeds. Otherwise the watch's answer is returned, and a false
// answer stops the caller's loop or drawing.
bool BoundedSplashOutputDev::Work(uint64_t units) { return !m_watch || m_watch->Work(units); }

// False once the watch has ended, and also while any transparency group is being left out.
bool BoundedSplashOutputDev::Drawing() const { return !(m_watch && m_watch->Ended()) && m_leftOutGroups == 0; }

void BoundedSplashOutputDev::startPage(int pageNum, GfxState* state, XRef* xref) {
    // The group counters start again at zero for each page, so that counts left from an earlier
    // page cannot leave this page's content out.
    m_groupDepth = 0;
    m_leftOutGroups = 0;
    m_groupLeftOut = false;
    SplashOutputDev::startPage(pageNum, state, xref);
}

// ---- images ----

bool BoundedSplashOutputDev::LibraryDrawsAsIs(const GfxState* state, int width, int height, int components,
                                              int bits) const {
    // The library gets the image as it is only when the pixel count, the samples per row and the
    // bit depth are within the limits and its placement passes ScaledToAboutThePage.
    if (uint64_t(width) * uint64_t(height) > kPlainImagePixels) return false;
    if (uint64_t(width) * uint64_t(components) > kMaxRowSamples || bits > 16) return false;
    return ScaledToAboutThePage(state->getCTM());
}

bool BoundedSplashOutputDev::ScaledToAboutThePage(const double* matrix) const {
    // The library scales an image to its whole picture on the page before
    // it clips: that picture must stay about the page's size.
    const SplashBitmap* bitmap = const_cast<BoundedSplashOutputDev*>(this)->getBitmap();
    // The hypot of each matrix column is the length, in device pixels, of one side of the image's
    // picture. With an 800 x 600 bitmap the limit is 2 * 800 + 16 = 1616 pixels a side.
    const double limit = 2.0 * std::max(bitmap->getWidth(), bitmap->getHeight()) + 16;
    return std::hypot(matrix[0], matrix[1]) <= limit && std::hypot(matrix[2], matrix[3]) <= limit;
}

// Finds the part of the image that can be seen: the clip box cut to the bitmap. If that is empty,
// the result is nullopt and the caller draws nothing.
std::optional<ImageReducer::Part> BoundedSplashOutputDev::PartOf(GfxState* state, int width, int height) {
    const SplashBitmap* bitmap = getBitmap();
    double x0, y0, x1, y1;
    state->getClipBBox(&x0, &y0, &x1, &y1);
    const double visible[4] = {std::max(x0, 0.0), std::max(y0, 0.0), std::min(x1, double(bitmap->getWidth())),
                               std::min(y1, double(bitmap->getHeight()))};
    // The negated comparisons also reject NaN clip coordinates.
    if (!(visible[0] < visible[2]) || !(visible[1] < visible[3])) return std::nullopt;
    // The maxSide passed on is twice the bitmap's larger side plus two.
    const int maxSide = 2 * std::max(bitmap->getWidth(), bitmap->getHeight()) + 2;
    return ImageReducer::PartOf(state->getCTM(), width, height, visible, maxSide);
}

// Streams the image row by row and hands the rows in [first, last) to sink, after SourceRange has
// turned from..to into those source rows. Rows before first are skipped rather than decoded.
void BoundedSplashOutputDev::ReadRows(Stream* str, int width, int height, int components, int bits, double from,
                                      double to, bool inlineImg, const RowSink& sink) {
    int first, last;
    ImageReducer::SourceRange(from, to, height, first, last);
    ImageStream image(str, width, components, bits);
    image.reset();
    // Each row is charged by its packed size: width 1000 with 3 components of 8 bits gives 3000 /
    // 64 + 1 = 47 units a row.
    const uint64_t units = RowBytes(width, components, bits) / kRowBytesPerUnit + 1;
    // The data of an inline image lies inside the page's content, which
    // goes on after it: it is read to its end.
    const int end = inlineImg ? height : last;
    for (int row = 0; row < end; ++row) {
        // Rows past the end of the data are not drawn.
        if (row > 0 && str->lookChar() == EOF) break;
        if (!Work(units)) break;
        if (row < first || row >= last) {
            image.skipLine();
            continue;
        }
        unsigned char* line = image.getLine();
        // A null line from the image stream ends reading; the rows after it stay empty in the
        // reducer.
        if (!line) break;
        sink(row, line);
    }
    image.close();
}

// Reads and discards the bytes an inline image takes up, so that content parsing resumes after its
// data. It reads at most 4096 bytes per pass and charges one unit per pass. It stops early at the
// end of the stream or when the watch refuses.
void BoundedSplashOutputDev::SkipData(Stream* str, int width, int height, int components, int bits) {
    uint64_t left = RowBytes(width, components, bits) * uint64_t(height);
    str->reset();
    unsigned char buffer[4096];
    while (left > 0 && Work(1)) {
        const int read = str->doGetChars(int(std::min<uint64_t>(left, sizeof buffer)), buffer);
        if (read <= 0) break;
        left -= uint64_t(read);
    }
    str->close();
}

// Turns the visible columns [first, last) of each visible row into RGB, by one of three routes.
// One-component images of up to 8 bits use the sample table. Other images use the map's line
// conversion where it offers one, or else convert pixel by pixel. With maskColors, an alpha row is
// added as well.
void BoundedSplashOutputDev::ReadColour(ImageReducer& reducer, Stream* str, int width, int height,
                                        GfxImageColorMap* colorMap, const int* maskColors, bool inlineImg) {
    const ImageReducer::Part& part = reducer.GetPart();
    int first, last;
    ImageReducer::SourceRange(part.u0, part.u1, width, first, last);
    const int count = last - first, components = colorMap->getNumPixelComps();
    // The alpha buffer is allocated only when colour-key masking is in use.
    std::vector<uint8_t> rgb(size_t(count) * 3), alpha(maskColors ? size_t(count) : 0);
    const std::vector<uint8_t> sampleColours = SampleColours(colorMap);
    ReadRows(str, width, height, components, colorMap->getBits(), part.t0, part.t1, inlineImg,
             [&](int row, unsigned char* line) {
                 unsigned char* pixels = line + size_t(first) * size_t(components);
                 if (!sampleColours.empty()) {
                     // The table's entry count goes with it: 256 for an 8-bit image, 2 for a 1-bit
                     // one.
                     reducer.AddSampleRow(row, height, pixels, sampleColours.data(), int(sampleColours.size() / 3),
                                          first, count, width);
                 } else {
                     if (colorMap->useRGBLine()) {
                         colorMap->getRGBLine(pixels, rgb.data(), count);
                     } else {
                         for (int i = 0; i < count; ++i) {
                             GfxRGB colour;
                             colorMap->getRGB(pixels + size_t(i) * size_t(components), &colour);
                             rgb[size_t(i) * 3] = colToByte(colour.r);
                             rgb[size_t(i) * 3 + 1] = colToByte(colour.g);
                             rgb[size_t(i) * 3 + 2] = colToByte(colour.b);
                         }
                     }
                     reducer.AddColourRow(row, height, rgb.data(), first, count, width);
                 }
                 if (!maskColors) return;
                 // Colour key masking: pixels whose every component lies in
                 // its range are not painted.
                 for (int i = 0; i < count; ++i) {
                     bool keyed = true;
                     for (int k = 0; k < components && keyed; ++k) {
                         const int value = pixels[size_t(i) * size_t(components) + size_t(k)];
                         keyed = value >= maskColors[2 * k] && value <= maskColors[2 * k + 1];
                     }
                     alpha[size_t(i)] = keyed ? 0 : 255;
                 }
                 reducer.AddAlphaRow(row, height, alpha.data(), first, count, width);
             });
}

// Reads a one-bit stencil into the reducer as alpha, 255 where the mask paints and 0 elsewhere.
// Each unpacked sample takes a byte, so bit 0 of line[first + i] is the sample.
void BoundedSplashOutputDev::ReadStencil(ImageReducer& reducer, Stream* str, int width, int height, bool invert,
                                         bool inlineImg) {
    const ImageReducer::Part& part = reducer.GetPart();
    int first, last;
    ImageReducer::SourceRange(part.u0, part.u1, width, first, last);
    const int count = last - first;
    // Samples of 0 paint, unless the mask's decoding turns them round.
    const unsigned char paints = invert ? 1 : 0;
    std::vector<uint8_t> alpha(static_cast<size_t>(count));
    ReadRows(str, width, height, 1, 1, part.t0, part.t1, inlineImg, [&](int row, unsigned char* line) {
        for (int i = 0; i < count; ++i) alpha[size_t(i)] = (line[size_t(first + i)] & 1) == paints ? 255 : 0;
        reducer.AddAlphaRow(row, height, alpha.data(), first, count, width);
    });
}

// Reads a soft mask, taking the gray of each sample as its alpha. The part's range is turned into
// columns and rows of the mask's own width and height, which may differ from the image's.
void BoundedSplashOutputDev::ReadSoftMask(ImageReducer& reducer, Stream* str, int width, int height,
                                          GfxImageColorMap* colorMap) {
    const ImageReducer::Part& part = reducer.GetPart();
    int first, last;
    ImageReducer::SourceRange(part.u0, part.u1, width, first, last);
    const int count = last - first, components = colorMap->getNumPixelComps();
    std::vector<uint8_t> alpha(static_cast<size_t>(count));
    ReadRows(str, width, height, components, colorMap->getBits(), part.t0, part.t1, false,
             [&](int row, unsigned char* line) {
                 for (int i = 0; i < count; ++i) {
                     GfxGray gray;
                     colorMap->getGray(line + size_t(first + i) * size_t(components), &gray);
                     alpha[size_t(i)] = colToByte(gray);
                 }
                 reducer.AddAlphaRow(row, height, alpha.data(), first, count, width);
             });
}

// Ends the reducer's input and places the reduced part through PartMatrix. It then draws the part
// either whole or cut to the page.
void BoundedSplashOutputDev::DrawReduced(GfxState* state, const ImageReducer::Part& part, ImageReducer& reducer,
                                         bool interpolate) {
    reducer.Finish();
    const double* ctm = state->getCTM();
    // The CTM is copied by value because DrawPicture's setCTM overwrites the array that ctm points
    // into. The copy restores it at the end.
    const double saved[6] = {ctm[0], ctm[1], ctm[2], ctm[3], ctm[4], ctm[5]};
    double placed[6];
    ImageReducer::PartMatrix(saved, part, placed);
    if (ScaledToAboutThePage(placed)) {
        const std::vector<uint8_t> alpha = reducer.Alpha();
        DrawPicture(state, placed, part.width, part.height, reducer.Colour(), alpha, interpolate);
    } else {
        // A few pixels stretched far past the page: what lies on the page
        // is drawn pixel for pixel.
        double onPage[6];
        const ImageReducer::Picture picture = OnPage(state, reducer, placed, onPage);
        if (picture.width > 0)
            DrawPicture(state, onPage, picture.width, picture.height, picture.colour, picture.alpha, false);
    }
    state->setCTM(saved[0], saved[1], saved[2], saved[3], saved[4], saved[5]);
}

// Rounds the clip box outward to whole pixels inside the bitmap and asks the reducer for the
// picture over that rectangle. It writes a matrix that maps the unit square onto the rectangle,
// with y negated so that picture row 0 lands at the top. For left 10 and bottom 70, a 100 x 50
// picture gives {100, 0, 0, -50, 10, 70}.
ImageReducer::Picture BoundedSplashOutputDev::OnPage(GfxState* state, const ImageReducer& reducer, const double* placed,
                                                     double* matrix) {
    const SplashBitmap* bitmap = getBitmap();
    double x0, y0, x1, y1;
    state->getClipBBox(&x0, &y0, &x1, &y1);
    const int left = int(std::floor(std::max(x0, 0.0))), top = int(std::floor(std::max(y0, 0.0)));
    const int right = int(std::ceil(std::min(x1, double(bitmap->getWidth()))));
    const int bottom = int(std::ceil(std::min(y1, double(bitmap->getHeight()))));
    ImageReducer::Picture picture = reducer.OnDevice(placed, left, top, right, bottom);
    // An empty picture still gets a matrix that can be inverted.
    const double onPage[6] = {
        double(std::max(picture.width, 1)), 0, 0, -double(std::max(picture.height, 1)), double(left), double(bottom)};
    std::copy_n(onPage, 6, matrix);
    return picture;
}

// Draws 8-bit RGB rows with the given matrix as the CTM. Alpha that is all 255, or empty, goes
// through plain drawImage. Any other alpha goes through a soft mask of the same size, read as
// 8-bit gray.
void BoundedSplashOutputDev::DrawPicture(GfxState* state, const double* matrix, int width, int height,
                                         const std::vector<uint8_t>& colour, const std::vector<uint8_t>& alpha,
                                         bool interpolate) {
    state->setCTM(matrix[0], matrix[1], matrix[2], matrix[3], matrix[4], matrix[5]);
    MemStream colourStream(reinterpret_cast<const char*>(colour.data()), 0, Goffset(colour.size()), Object(objNull));
    Object noDecode(objNull), noRef(objNull);
    GfxImageColorMap rgb(8, &noDecode, new GfxDeviceRGBColorSpace());
    if (std::all_of(alpha.begin(), alpha.end(), [](uint8_t a) { return a == 255; })) {
        SplashOutputDev::drawImage(state, &noRef, &colourStream, width, height, &rgb, interpolate, nullptr, false);
        return;
    }
    MemStream alphaStream(reinterpret_cast<const char*>(alpha.data()), 0, Goffset(alpha.size()), Object(objNull));
    GfxImageColorMap gray(8, &noDecode, new GfxDeviceGrayColorSpace());
    SplashOutputDev::drawSoftMaskedImage(state, &noRef, &colourStream, width, height, &rgb, interpolate, &alphaStream,
                                         width, height, &gray, interpolate);
}

void BoundedSplashOutputDev::drawImageMask(GfxState* state, Object* ref, Stream* str, int width, int height,
                                           bool invert, bool interpolate, bool inlineImg) {
    // The fast path charges the whole packed data at once, before the library reads it.
    if (Drawing() && LibraryDrawsAsIs(state, width, height, 1, 1)) {
        Work(RowBytes(width, 1, 1) * uint64_t(height) / kRowBytesPerUnit + 1);
        SplashOutputDev::drawImageMask(state, ref, str, width, height, invert, interpolate, inlineImg);
        return;
    }
    const std::optional<ImageReducer::Part> part = !Drawing() ? std::nullopt : PartOf(state, width, height);
    // When nothing is visible or rows are too wide, inline data is still consumed so the page's
    // content after it parses correctly.
    if (!part || uint64_t(width) > kMaxRowSamples) {
        if (inlineImg) SkipData(str, width, height, 1, 1);
        return;
    }
    ImageReducer reducer(*part);
    GfxRGB fill;
    state->getFillRGB(&fill);
    // The stencil paints in the current fill colour, set on the reducer before any rows arrive.
    reducer.SetColour(colToByte(fill.r), colToByte(fill.g), colToByte(fill.b));
    ReadStencil(reducer, str, width, height, invert, inlineImg);
    DrawReduced(state, *part, reducer, interpolate);
}

void BoundedSplashOutputDev::setSoftMaskFromImageMask(GfxState* state, Object* ref, Stream* str, int width, int height,
                                                      bool invert, bool inlineImg, double* baseMatrix) {
    if (Drawing() && LibraryDrawsAsIs(state, width, height, 1, 1)) {
        Work(RowBytes(width, 1, 1) * uint64_t(height) / kRowBytesPerUnit + 1);
        SplashOutputDev::setSoftMaskFromImageMask(state, ref, str, width, height, invert, inlineImg, baseMatrix);
        return;
    }
    // The pattern is painted through this mask next: a mask that cannot be
    // read must still be set, painting nothing.
    const std::optional<ImageReducer::Part> part = !Drawing() ? std::nullopt : PartOf(state, width, height);
    // By default the mask is one 1 x 1 pixel with its bit clear, so the pattern painted through it
    // shows nothing.
    std::vector<uint8_t> bits(1, 0);
    int maskWidth = 1, maskHeight = 1;
    const double* ctm = state->getCTM();
    const double saved[6] = {ctm[0], ctm[1], ctm[2], ctm[3], ctm[4], ctm[5]};
    if (!part || uint64_t(width) > kMaxRowSamples) {
        if (inlineImg) SkipData(str, width, height, 1, 1);
    } else {
        ImageReducer reducer(*part);
        reducer.SetColour(0, 0, 0);
        ReadStencil(reducer, str, width, height, invert, inlineImg);
        reducer.Finish();
        double matrix[6];
        ImageReducer::PartMatrix(saved, *part, matrix);
        std::vector<uint8_t> alpha;
        if (ScaledToAboutThePage(matrix)) {
            maskWidth = part->width;
            maskHeight = part->height;
            alpha = reducer.Alpha();
        } else {
            // A few pixels stretched far past the page: the mask is what
            // lies on the page, pixel for pixel.
            ImageReducer::Picture picture = OnPage(state, reducer, matrix, matrix);
            maskWidth = std::max(picture.width, 1);
            maskHeight = std::max(picture.height, 1);
            // An empty picture becomes one transparent pixel, matching the 1 x 1 size above.
            alpha = picture.width > 0 ? std::move(picture.alpha) : std::vector<uint8_t>(1, 0);
        }
        // One bit a pixel, rows of whole bytes; set bits paint.
        const size_t rowBytes = (size_t(maskWidth) + 7) / 8;
        // Packs alpha at 128 or more into set bits, most significant bit first. Pixel x = 10 of a
        // row goes to byte 1 as 0x80 >> 2 = 0x20.
        bits.assign(rowBytes * size_t(maskHeight), 0);
        for (size_t y = 0; y < size_t(maskHeight); ++y)
            for (size_t x = 0; x < size_t(maskWidth); ++x)
                if (alpha[y * size_t(maskWidth) + x] >= 128) bits[y * rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8));
        // The CTM is moved to the reduced mask's matrix only on this branch, and is restored after
        // the library has taken the mask.
        state->setCTM(matrix[0], matrix[1], matrix[2], matrix[3], matrix[4], matrix[5]);
    }
    MemStream mask(reinterpret_cast<const char*>(bits.data()), 0, Goffset(bits.size()), Object(objNull));
    SplashOutputDev::setSoftMaskFromImageMask(state, ref, &mask, maskWidth, maskHeight, true, false, baseMatrix);
    state->setCTM(saved[0], saved[1], saved[2], saved[3], saved[4], saved[5]);
}

// Mirrors drawImageMask for colour images, with the row limit applied to samples: width times
// components.
void BoundedSplashOutputDev::drawImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                                       GfxImageColorMap* colorMap, bool interpolate, const int* maskColors,
                                       bool inlineImg) {
    const int components = colorMap->getNumPixelComps(), bits = colorMap->getBits();
    if (Drawing() && LibraryDrawsAsIs(state, width, height, components, bits)) {
        Work(RowBytes(width, components, bits) * uint64_t(height) / kRowBytesPerUnit + 1);
        SplashOutputDev::drawImage(state, ref, str, width, height, colorMap, interpolate, maskColors, inlineImg);
        return;
    }
    const std::optional<ImageReducer::Part> part = !Drawing() ? std::nullopt : PartOf(state, width, height);
    if (!part || uint64_t(width) * uint64_t(components) > kMaxRowSamples) {
        if (inlineImg) SkipData(str, width, height, components, bits);
        return;
    }
    ImageReducer reducer(*part);
    ReadColour(reducer, str, width, height, colorMap, maskColors, inlineImg);
    DrawReduced(state, *part, reducer, interpolate);
}

void BoundedSplashOutputDev::drawMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                                             GfxImageColorMap* colorMap, bool interpolate, Stream* maskStr,
                                             int maskWidth, int maskHeight, bool maskInvert, bool maskInterpolate) {
    const int components = colorMap->getNumPixelComps(), bits = colorMap->getBits();
    // Masked images are never inline, so when not drawing, neither stream needs to be read.
    if (!Drawing()) return;
    // The fast path needs both the image and its mask to pass the library test.
    if (LibraryDrawsAsIs(state, width, height, components, bits) &&
        LibraryDrawsAsIs(state, maskWidth, maskHeight, 1, 1)) {
        Work((RowBytes(width, components, bits) * uint64_t(height) + RowBytes(maskWidth, 1, 1) * uint64_t(maskHeight)) /
                 kRowBytesPerUnit +
             1);
        SplashOutputDev::drawMaskedImage(state, ref, str, width, height, colorMap, interpolate, maskStr, maskWidth,
                                         maskHeight, maskInvert, maskInterpolate);
        return;
    }
    const std::optional<ImageReducer::Part> part = PartOf(state, width, height);
    // A mask with no rows or columns leaves the image out, as do rows too wide in either stream.
    if (!part || uint64_t(width) * uint64_t(components) > kMaxRowSamples || uint64_t(maskWidth) > kMaxRowSamples ||
        maskWidth < 1 || maskHeight < 1)
        return;
    ImageReducer reducer(*part);
    ReadColour(reducer, str, width, height, colorMap, nullptr, false);
    // The stencil mask is read into the same reducer, using its own width and height.
    ReadStencil(reducer, maskStr, maskWidth, maskHeight, maskInvert, false);
    DrawReduced(state, *part, reducer, interpolate);
}

void BoundedSplashOutputDev::drawSoftMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                                                 GfxImageColorMap* colorMap, bool interpolate, Stream* maskStr,
                                                 int maskWidth, int maskHeight, GfxImageColorMap* maskColorMap,
                                                 bool maskInterpolate) {
    const int components = colorMap->getNumPixelComps(), bits = colorMap->getBits();
    const int maskComponents = maskColorMap->getNumPixelComps(), maskBits = maskColorMap->getBits();
    if (!Drawing()) return;
    if (LibraryDrawsAsIs(state, width, height, components, bits) &&
        LibraryDrawsAsIs(state, maskWidth, maskHeight, maskComponents, maskBits)) {
        Work((RowBytes(width, components, bits) * uint64_t(height) +
              RowBytes(maskWidth, maskComponents, maskBits) * uint64_t(maskHeight)) /
                 kRowBytesPerUnit +
             1);
        SplashOutputDev::drawSoftMaskedImage(state, ref, str, width, height, colorMap, interpolate, maskStr, maskWidth,
                                             maskHeight, maskColorMap, maskInterpolate);
        return;
    }
    const std::optional<ImageReducer::Part> part = PartOf(state, width, height);
    if (!part || uint64_t(width) * uint64_t(components) > kMaxRowSamples ||
        uint64_t(maskWidth) * uint64_t(maskComponents) > kMaxRowSamples || maskWidth < 1 || maskHeight < 1)
        return;
    ImageReducer reducer(*part);
    ReadColour(reducer, str, width, height, colorMap, nullptr, false);
    ReadSoftMask(reducer, maskStr, maskWidth, maskHeight, maskColorMap);
    DrawReduced(state, *part, reducer, interpolate);
}

// ---- paths ----

bool BoundedSplashOutputDev::PlanBands(GfxState* state, PathUse use, std::vector<int>& bandEdges) {
    // Weighs a path by its scanline crossings: each segment adds its edges times the rows they
    // span inside the clip. It returns false if the watch refuses or the total passes
    // kMaxPathCrossings. Otherwise bandEdges gets row boundaries, 0 first and the bitmap's height
    // last, so that no band exceeds kCrossingsPerPass. Two entries mean a single band.
    const GfxPath* path = state->getPath();
    const double* ctm = state->getCTM();
    const int rows = getBitmap()->getHeight();
    // Only rows inside the clip keep crossings.
    double clipX0, clipY0, clipX1, clipY1;
    state->getClipBBox(&clipX0, &clipY0, &clipX1, &clipY1);
    // Both ends are clamped to the bitmap, which keeps every row index in [0, rows - 1]. A clip
    // off the bitmap makes low exceed high, so no rows are added.
    const double top = std::max(std::floor(clipY0), 0.0), bottom = std::min(std::ceil(clipY1), double(rows - 1));
    // A stroke's outline has two edges along each segment, widened by half
    // the line on either side; a fill has the segments themselves and
    // closes each subpath. Each edge crosses every scanline of its rows.
    const bool stroke = use == PathUse::Stroke;
    // A stroke 4 device pixels wide widens each segment by 3 rows. A segment from y 10 to 49 then
    // spans rows 7 to 52, which is 46 rows, times 2 edges times 4 with smoothing, for 368
    // crossings.
    const double widen = stroke ? state->getTransformedLineWidth() / 2 + 1 : 0;
    const uint64_t perRow = (stroke ? 2 : 1) * uint64_t(getVectorAntialias() ? kSmoothingRows : 1);
    // Calls rowsOf(first, last) with the rows each segment's edges cross.
    auto forEachSegment = [&](const auto& rowsOf) {
        uint64_t segments = 0;
        for (int s = 0; s < path->getNumSubpaths(); ++s) {
            const GfxSubpath* subpath = path->getSubpath(s);
            const int points = subpath->getNumPoints();
            double x, firstY = 0, lastY = 0;
            auto segment = [&](double ya, double yb) {
                ++segments;
                const double low = std::max(std::min(ya, yb) - widen, top);
                const double high = std::min(std::max(ya, yb) + widen, bottom);
                if (low <= high) rowsOf(size_t(low), size_t(high));
            };
            for (int i = 0; i < points; ++i) {
                double y;
                Apply(ctm, subpath->getX(i), subpath->getY(i), x, y);
                if (i == 0)
                    firstY = y;
                else
                    segment(lastY, y);
                lastY = y;
            }
            // A single-point subpath adds no segment; other subpaths add a closing one when
            // filling, or when stroking a closed subpath.
            if (points > 1 && (!stroke || subpath->isClosed())) segment(lastY, firstY);
        }
        return segments;
    };
    uint64_t total = 0;
    // The first pass only counts segments and crossings, so a path that is too heavy is rejected
    // before any per-row array is allocated.
    const uint64_t segments = forEachSegment([&](size_t first, size_t last) { total += (last - first + 1) * perRow; });
    if (!Work(segments + total / kCrossingsPerUnit) || total > kMaxPathCrossings) return false;
    bandEdges = {0};
    if (total > kCrossingsPerPass) {
        // Crossings per row, from where edges start and end.
        std::vector<int64_t> change(size_t(rows) + 1, 0);
        forEachSegment([&](size_t first, size_t last) {
            change[first] += int64_t(perRow);
            change[last + 1] -= int64_t(perRow);
        });
        uint64_t band = 0;
        int64_t running = 0;
        for (int row = 0; row < rows; ++row) {
            running += change[size_t(row)];
            const uint64_t crossings = uint64_t(std::max<int64_t>(running, 0));
            // A new band starts when this row would push the band past the limit. The row > back()
            // test keeps every band at least one row tall, even if one row alone is over the
            // limit.
            if (band + crossings > kCrossingsPerPass && row > bandEdges.back()) {
                bandEdges.push_back(row);
                band = 0;
            }
            band += crossings;
        }
    }
    bandEdges.push_back(rows);
    return true;
}

// Draws the path only if it is planned. A path that is too heavy, or one seen while not drawing,
// leaves nothing on the page. Multiple bands redraw the whole path once per band, each clipped to
// its rows, with saveState and restoreState so that no band clip outlasts its pass. A refused unit
// ends the loop and leaves the lower bands undrawn.
void BoundedSplashOutputDev::DrawInBands(GfxState* state, PathUse use, const std::function<void()>& draw) {
    std::vector<int> edges;
    if (!Drawing() || !PlanBands(state, use, edges)) return;
    if (edges.size() <= 2) {
        draw();
        return;
    }
    // Each band keeps only its own rows' crossings.
    Splash* splash = getSplash();
    const double width = getBitmap()->getWidth();
    for (size_t k = 0; k + 1 < edges.size() && Work(1); ++k) {
        splash->saveState();
        splash->clipToRect(0, edges[k], width, edges[k + 1]);
        draw();
        splash->restoreState();
    }
}

// A clip that plans to a single band goes to the library. A clip too heavy to plan, or stopped by
// the watch, is replaced by the box around its transformed points. An empty path gives a zero box
// at the origin.
void BoundedSplashOutputDev::ClipBounded(GfxState* state, PathUse use, const std::function<void()>& clip) {
    std::vector<int> edges;
    if (PlanBands(state, use, edges) && edges.size() <= 2) {
        clip();
        return;
    }
    // A clip too dense to keep clips to its bounding box.
    const GfxPath* path = state->getPath();
    const double* ctm = state->getCTM();
    PointBox box;
    for (int s = 0; s < path->getNumSubpaths(); ++s) {
        const GfxSubpath* subpath = path->getSubpath(s);
        for (int i = 0; i < subpath->getNumPoints(); ++i) box.Add(ctm, subpath->getX(i), subpath->getY(i));
    }
    if (!(box.xMin <= box.xMax)) box.xMin = box.yMin = box.xMax = box.yMax = 0;
    getSplash()->clipToRect(box.xMin, box.yMin, box.xMax, box.yMax);
}

// Treats the dash pattern as too fine when one period is under a device pixel, using the square
// root of the CTM's determinant as the scale. It also does so when the estimated dash count passes
// kMaxDashes. Length and period are both in user space: dashes {3, 3} over a length of 600 give
// 600 / 6 * 2 = 200. A NaN estimate also counts as too fine.
bool BoundedSplashOutputDev::DashesTooFine(GfxState* state) const {
    double start;
    const std::vector<double>& dash = state->getLineDash(&start);
    double period = 0;
    for (const double piece : dash) period += std::fabs(piece);
    if (dash.empty() || !(period > 0)) return false;
    const double* ctm = state->getCTM();
    const double scale = std::sqrt(std::fabs(ctm[0] * ctm[3] - ctm[1] * ctm[2]));
    if (!(period * scale >= 1)) return true;
    const GfxPath* path = state->getPath();
    double length = 0;
    for (int s = 0; s < path->getNumSubpaths(); ++s) {
        const GfxSubpath* subpath = path->getSubpath(s);
        for (int i = 1; i < subpath->getNumPoints(); ++i)
            length += std::hypot(subpath->getX(i) - subpath->getX(i - 1), subpath->getY(i) - subpath->getY(i - 1));
    }
    return !(length / period * double(dash.size()) <= kMaxDashes);
}

void BoundedSplashOutputDev::stroke(GfxState* state) {
    if (!DashesTooFine(state)) {
        DrawInBands(state, PathUse::Stroke, [&] { SplashOutputDev::stroke(state); });
        return;
    }
    double start;
    // A stroke with fine dashes is drawn solid. The dash is cleared and pushed to Splash with
    // updateLineDash before drawing, then restored the same way.
    std::vector<double> dash = state->getLineDash(&start);
    state->setLineDash({}, 0);
    updateLineDash(state);
    DrawInBands(state, PathUse::Stroke, [&] { SplashOutputDev::stroke(state); });
    state->setLineDash(std::move(dash), start);
    updateLineDash(state);
}

void BoundedSplashOutputDev::fill(GfxState* state) {
    DrawInBands(state, PathUse::Fill, [&] { SplashOutputDev::fill(state); });
}

void BoundedSplashOutputDev::eoFill(GfxState* state) {
    DrawInBands(state, PathUse::Fill, [&] { SplashOutputDev::eoFill(state); });
}

void BoundedSplashOutputDev::clip(GfxState* state) {
    ClipBounded(state, PathUse::Fill, [&] { SplashOutputDev::clip(state); });
}

void BoundedSplashOutputDev::eoClip(GfxState* state) {
    ClipBounded(state, PathUse::Fill, [&] { SplashOutputDev::eoClip(state); });
}

void BoundedSplashOutputDev::clipToStrokePath(GfxState* state) {
    ClipBounded(state, PathUse::Stroke, [&] { SplashOutputDev::clipToStrokePath(state); });
}

// ---- patterns and shadings ----

bool BoundedSplashOutputDev::functionShadedFill(GfxState* state, GfxFunctionShading* shading) {
    // True with nothing drawn leaves the shading out.
    return !Drawing() || SplashOutputDev::functionShadedFill(state, shading);
}

bool BoundedSplashOutputDev::axialShadedFill(GfxState* state, GfxAxialShading* shading, double tMin, double tMax) {
    // Like functionShadedFill, returning true leaves the shading out.
    return !Drawing() || SplashOutputDev::axialShadedFill(state, shading, tMin, tMax);
}

bool BoundedSplashOutputDev::radialShadedFill(GfxState* state, GfxRadialShading* shading, double sMin, double sMax) {
    return !Drawing() || SplashOutputDev::radialShadedFill(state, shading, sMin, sMax);
}

bool BoundedSplashOutputDev::tilingPatternFill(GfxState* state, Gfx* gfx, Catalog* catalog, GfxTilingPattern* tPat,
                                               const double* mat, int x0, int y0, int x1, int y1, double xStep,
                                               double yStep) {
    // Tiles are charged at 1/64 unit each, capped at 1e15 so the conversion stays in range. A 100
    // x 100 grid costs 10000 / 64 + 1 = 157 units.
    const double tiles = (double(x1) - x0) * (double(y1) - y0);
    if (!Drawing() || !Work(uint64_t(std::min(tiles, 1e15)) / 64 + 1)) return true;
    // More tiles than the page has pixels for: each is a speck. Left out.
    if (!(tiles <= kMaxTiles)) return true;
    // The tile as one picture, in device pixels: its box through the
    // pattern's matrix and the page's.
    double box[4];
    // The tile's box goes through the pattern matrix mat and then the CTM, corner by corner.
    TilingPatternBox(tPat, box);
    const double* ctm = state->getCTM();
    PointBox tile;
    for (const double x : {box[0], box[2]})
        for (const double y : {box[1], box[3]}) {
            double px, py;
            Apply(mat, x, y, px, py);
            tile.Add(ctm, px, py);
        }
    const SplashBitmap* bitmap = getBitmap();
    // With an 800 x 600 bitmap, a tile up to 4 * 480000 = 1920000 pixels, including a two-pixel
    // margin, goes to the library's tiling fill.
    const double pagePixels = double(bitmap->getWidth()) * bitmap->getHeight();
    // Too large a tile is drawn tile by tile by the library instead: only
    // its visible parts take pixels then.
    if (!((tile.xMax - tile.xMin + 2) * (tile.yMax - tile.yMin + 2) <= 4 * pagePixels)) return false;
    return SplashOutputDev::tilingPatternFill(state, gfx, catalog, tPat, mat, x0, y0, x1, y1, xStep, yStep);
}

bool BoundedSplashOutputDev::useShadedFills(int type) {
    // Patch meshes come here first to be weighed; the library draws them.
    return type == 6 || type == 7 || SplashOutputDev::useShadedFills(type);
}

// Charges the mesh's pixels, capped at kMaxShadedPages pages, even when not drawing. It returns
// true only when the charge is accepted and the mesh is small enough to draw.
bool BoundedSplashOutputDev::MeshDrawn(double pixels) {
    const SplashBitmap* bitmap = getBitmap();
    const double page = double(bitmap->getWidth()) * bitmap->getHeight();
    const bool drawn = Drawing() && pixels <= kMaxShadedPages * page;
    return Work(uint64_t(std::min(pixels, kMaxShadedPages * page)) / 64 + 1) && drawn;
}

bool BoundedSplashOutputDev::gouraudTriangleShadedFill(GfxState* state, GfxGouraudTriangleShading* shading) {
    const double* ctm = state->getCTM();
    const double width = getBitmap()->getWidth(), height = getBitmap()->getHeight();
    double pixels = 0;
    // Sums the clipped box pixels of every triangle, so overlapping triangles count more than
    // once. The parameterized and colour forms of getTriangle are both used only to read the
    // coordinates.
    for (int i = 0; i < shading->getNTriangles(); ++i) {
        double xs[3], ys[3];
        if (shading->isParameterized()) {
            double colours[3];
            shading->getTriangle(i, &xs[0], &ys[0], &colours[0], &xs[1], &ys[1], &colours[1], &xs[2], &ys[2],
                                 &colours[2]);
        } else {
            GfxColor colours[3];
            shading->getTriangle(i, &xs[0], &ys[0], &colours[0], &xs[1], &ys[1], &colours[1], &xs[2], &ys[2],
                                 &colours[2]);
        }
        pixels += BoxPixels(ctm, xs, ys, 3, width, height);
    }
    // True with nothing drawn leaves the mesh out.
    if (!MeshDrawn(pixels)) return true;
    return SplashOutputDev::gouraudTriangleShadedFill(state, shading);
}

bool BoundedSplashOutputDev::patchMeshShadedFill(GfxState* state, GfxPatchMeshShading* shading) {
    const double* ctm = state->getCTM();
    const double width = getBitmap()->getWidth(), height = getBitmap()->getHeight();
    double pixels = 0;
    for (int i = 0; i < shading->getNPatches(); ++i) {
        const GfxPatch* patch = shading->getPatch(i);
        // Each patch's 4 x 4 control points, 16 in all, bound its box.
        pixels += BoxPixels(ctm, &patch->x[0][0], &patch->y[0][0], 16, width, height);
    }
    if (!MeshDrawn(pixels)) return true;
    // False: the library subdivides the patches into fills itself.
    return false;
}

// ---- forms, groups and text ----

bool BoundedSplashOutputDev::useDrawForm() {
    // A form asked for here is left out: drawForm draws nothing.
    return !Drawing() || m_groupDepth >= kMaxGroupDepth;
}

// The charge's answer is ignored here; content inside the form still checks Drawing() for itself.
void BoundedSplashOutputDev::beginForm(Ref) { Work(kFormUnits); }

// Each group holds pictures of the page's size. Forms are not drawn deeper
// than kMaxGroupDepth; a soft mask set there is left out with its content.
void BoundedSplashOutputDev::beginTransparencyGroup(GfxState* state, const double* bbox,
                                                    GfxColorSpace* blendingColorSpace, bool isolated, bool knockout,
                                                    bool forSoftMask) {
    // Once one group is left out, every group nested in it is counted too, so each end call undoes
    // exactly one begin. A group just past the limit sets the count to 1, and the group inside it
    // to 2.
    ++m_groupDepth;
    if (m_leftOutGroups > 0 || m_groupDepth > kMaxGroupDepth) {
        ++m_leftOutGroups;
        return;
    }
    SplashOutputDev::beginTransparencyGroup(state, bbox, blendingColorSpace, isolated, knockout, forSoftMask);
}

void BoundedSplashOutputDev::endTransparencyGroup(GfxState* state) {
    --m_groupDepth;
    // Records whether the group just ended was left out. The paintTransparencyGroup or setSoftMask
    // call that follows that end then skips as well.
    m_groupLeftOut = m_leftOutGroups > 0;
    if (m_groupLeftOut) {
        --m_leftOutGroups;
        return;
    }
    SplashOutputDev::endTransparencyGroup(state);
}

void BoundedSplashOutputDev::paintTransparencyGroup(GfxState* state, const double* bbox) {
    if (!m_groupLeftOut) SplashOutputDev::paintTransparencyGroup(state, bbox);
}

void BoundedSplashOutputDev::setSoftMask(GfxState* state, const double* bbox, bool alpha, Function* transferFunc,
                                         GfxColor* backdropColor) {
    if (!m_groupLeftOut) SplashOutputDev::setSoftMask(state, bbox, alpha, transferFunc, backdropColor);
}

void BoundedSplashOutputDev::drawChar(GfxState* state, double x, double y, double dx, double dy, double originX,
                                      double originY, CharCode code, int nBytes, const Unicode* u, int uLen) {
    // Each plain glyph costs one unit and is not drawn once the watch refuses.
    if (Drawing() && Work(1)) SplashOutputDev::drawChar(state, x, y, dx, dy, originX, originY, code, nBytes, u, uLen);
}

bool BoundedSplashOutputDev::beginType3Char(GfxState* state, double x, double y, double dx, double dy, CharCode code,
                                            const Unicode* u, int uLen) {
    // True skips the glyph's own drawing.
    if (!Drawing() || !Work(kGlyphUnits)) return true;
    return SplashOutputDev::beginType3Char(state, x, y, dx, dy, code, u, uLen);
}
