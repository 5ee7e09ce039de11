#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <SplashOutputDev.h>

#include "preview/ImageReducer.h"

class RenderWatch;

// The raster output device of the page preview. Whatever numbers a page
// gives, it draws with bounded memory and reports its work to the render's
// watch, which can end the render at any of those points:
// - images are read no larger than the part of them that shows and no
//   finer than the page bitmap holds (a sheet scanned at 600 dpi appears
//   averaged down), and only as far as their data goes;
// - paths whose rasterizing would keep more scanline crossings than a pass
//   may hold are filled band by band, and those denser than the page can
//   show are left out; such clip paths clip to their bounding box;
// - tiling patterns of more tiles than the page has pixels for are left
//   out, and tiles too large to keep as one picture are drawn one by one;
// - transparency groups nest only so deep: deeper forms are left out, and
//   deeper soft masks with all they would draw;
// - mesh shadings whose triangles or patches would cover the page many
//   times over are left out;
// - dashes finer than a pixel, or more of them than a page can show, are
//   drawn as the solid line they look like at this size.
class BoundedSplashOutputDev : public SplashOutputDev {
public:
    using SplashOutputDev::SplashOutputDev;

    // The render the device draws for now reports its work there.
    void SetWatch(RenderWatch* watch) { m_watch = watch; }

    // Images of at most this many pixels, whose picture on the page is not
    // much larger than the page, are drawn by the library as they are.
    static constexpr uint64_t kPlainImagePixels = uint64_t(1) << 24;
    // Rows of more samples than this are not read (a row buffer of that size).
    static constexpr uint64_t kMaxRowSamples = uint64_t(1) << 24;
    // Scanline crossings one fill may make the rasterizer keep (about 18
    // bytes each), and all bands of one path together.
    static constexpr uint64_t kCrossingsPerPass = uint64_t(4) << 20;
    static constexpr uint64_t kMaxPathCrossings = uint64_t(16) << 20;
    static constexpr double kMaxTiles = 1 << 20;
    // Pixels all triangles or patches of one mesh shading may cover
    // together, in pages.
    static constexpr double kMaxShadedPages = 64;
    // Dash pieces one stroke may be cut into.
    static constexpr double kMaxDashes = 1 << 18;
    static constexpr int kMaxGroupDepth = 8;

    void startPage(int pageNum, GfxState* state, XRef* xref) override;

    void drawImageMask(GfxState* state, Object* ref, Stream* str, int width, int height, bool invert, bool interpolate,
                       bool inlineImg) override;
    void setSoftMaskFromImageMask(GfxState* state, Object* ref, Stream* str, int width, int height, bool invert,
                                  bool inlineImg, double* baseMatrix) override;
    void drawImage(GfxState* state, Object* ref, Stream* str, int width, int height, GfxImageColorMap* colorMap,
                   bool interpolate, const int* maskColors, bool inlineImg) override;
    void drawMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height, GfxImageColorMap* colorMap,
                         bool interpolate, Stream* maskStr, int maskWidth, int maskHeight, bool maskInvert,
                         bool maskInterpolate) override;
    void drawSoftMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                             GfxImageColorMap* colorMap, bool interpolate, Stream* maskStr, int maskWidth,
                             int maskHeight, GfxImageColorMap* maskColorMap, bool maskInterpolate) override;

    void stroke(GfxState* state) override;
    void fill(GfxState* state) override;
    void eoFill(GfxState* state) override;
    void clip(GfxState* state) override;
    void eoClip(GfxState* state) override;
    void clipToStrokePath(GfxState* state) override;

    bool tilingPatternFill(GfxState* state, Gfx* gfx, Catalog* catalog, GfxTilingPattern* tPat, const double* mat,
                           int x0, int y0, int x1, int y1, double xStep, double yStep) override;
    bool functionShadedFill(GfxState* state, GfxFunctionShading* shading) override;
    bool axialShadedFill(GfxState* state, GfxAxialShading* shading, double tMin, double tMax) override;
    bool radialShadedFill(GfxState* state, GfxRadialShading* shading, double sMin, double sMax) override;
    bool useShadedFills(int type) override;
    bool gouraudTriangleShadedFill(GfxState* state, GfxGouraudTriangleShading* shading) override;
    bool patchMeshShadedFill(GfxState* state, GfxPatchMeshShading* shading) override;

    bool useDrawForm() override;
    void beginForm(Ref id) override;
    void drawForm(Ref) override {}
    void beginTransparencyGroup(GfxState* state, const double* bbox, GfxColorSpace* blendingColorSpace, bool isolated,
                                bool knockout, bool forSoftMask) override;
    void endTransparencyGroup(GfxState* state) override;
    void paintTransparencyGroup(GfxState* state, const double* bbox) override;
    void setSoftMask(GfxState* state, const double* bbox, bool alpha, Function* transferFunc,
                     GfxColor* backdropColor) override;

    void drawChar(GfxState* state, double x, double y, double dx, double dy, double originX, double originY,
                  CharCode code, int nBytes, const Unicode* u, int uLen) override;
    bool beginType3Char(GfxState* state, double x, double y, double dx, double dy, CharCode code, const Unicode* u,
                        int uLen) override;

private:
    bool Work(uint64_t units);
    // False once the render ended, and inside a group left out.
    bool Drawing() const;

    // Images.
    bool LibraryDrawsAsIs(const GfxState* state, int width, int height, int components, int bits) const;
    std::optional<ImageReducer::Part> PartOf(GfxState* state, int width, int height);
    using RowSink = std::function<void(int row, unsigned char* line)>;
    void ReadRows(Stream* str, int width, int height, int components, int bits, double from, double to, bool inlineImg,
                  const RowSink& sink);
    void SkipData(Stream* str, int width, int height, int components, int bits);
    void ReadColour(ImageReducer& reducer, Stream* str, int width, int height, GfxImageColorMap* colorMap,
                    const int* maskColors, bool inlineImg);
    void ReadStencil(ImageReducer& reducer, Stream* str, int width, int height, bool invert, bool inlineImg);
    void ReadSoftMask(ImageReducer& reducer, Stream* str, int width, int height, GfxImageColorMap* colorMap);
    void DrawReduced(GfxState* state, const ImageReducer::Part& part, ImageReducer& reducer, bool interpolate);
    // Draws a picture of RGB colour and opacity with `matrix` as the CTM.
    void DrawPicture(GfxState* state, const double* matrix, int width, int height, const std::vector<uint8_t>& colour,
                     const std::vector<uint8_t>& alpha, bool interpolate);
    // What of a reduced picture drawn with `placed` lies on the page (inside
    // the clip), pixel for pixel, and the matrix that draws it there.
    ImageReducer::Picture OnPage(GfxState* state, const ImageReducer& reducer, const double* placed, double* matrix);
    // An image drawn with this matrix is scaled to about the page's size.
    bool ScaledToAboutThePage(const double* matrix) const;

    // Paths.
    enum class PathUse { Fill, Stroke };
    // The scanline crossings of the path, counted per device row; false
    // when the path is too dense to draw.
    bool PlanBands(GfxState* state, PathUse use, std::vector<int>& bandEdges);
    void DrawInBands(GfxState* state, PathUse use, const std::function<void()>& draw);
    void ClipBounded(GfxState* state, PathUse use, const std::function<void()>& clip);
    bool DashesTooFine(GfxState* state) const;
    // Whether a mesh covering `pixels` device pixels in all is drawn.
    bool MeshDrawn(double pixels);

    RenderWatch* m_watch = nullptr;
    int m_groupDepth = 0;         // groups begun and not ended
    int m_leftOutGroups = 0;      // the innermost of them that are left out
    bool m_groupLeftOut = false;  // the group that ended last was left out
};
