#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/WinTypes.h"

class BoundedSplashOutputDev;
class GlobalParams;
class PDFDoc;
class RenderWatch;

// Renders pages of one open PDF document into PPM images fitted to a
// rectangle. Owns the document and its raster output device while a
// document is open, and the PDF library's process-wide settings object when
// the process had none of its own.
class PageRasterizer {
public:
    struct ObjectRef {
        int number;
        int generation;
    };

    PageRasterizer();
    ~PageRasterizer();
    PageRasterizer(const PageRasterizer&) = delete;
    PageRasterizer& operator=(const PageRasterizer&) = delete;

    // Opens `path` after releasing what was open. pageCount is written
    // whenever the file is a readable PDF; on false nothing stays open.
    bool Open(const std::string& path, int& pageCount);
    // Renders a page of the open document fitted to drawRect, reporting the
    // work to `watch`. True when the page was drawn to its end or cut off by
    // the watch's budget, and Image() holds it; false when no document is
    // open, the page is not one of its pages or the watch stopped it.
    bool Render(int page, const RECT& drawRect, RenderWatch& watch);
    // The page Render drew last, as a binary PPM ("P6").
    const std::string& Image() const { return m_image; }

    // Open, then render `page` into the file imagePath; pageCount as for
    // Open. On false (not a readable PDF, no such page, the image could not
    // be written) nothing stays open.
    bool OpenAndRender(const std::string& path, int page, const RECT& drawRect, const std::string& imagePath,
                       int& pageCount);
    // Renders a page of the open document into the file imagePath; false
    // when it was not rendered or its file could not be written.
    bool RenderToFile(int page, const RECT& drawRect, const std::string& imagePath);

    bool IsOpen() const { return m_document != nullptr; }
    // The object holding page n of the open document.
    std::optional<ObjectRef> PageReference(int page) const;
    // Releases the document, its output device and, when this rasterizer
    // made it, the settings object; a settings object the process had before
    // stays as it was.
    void ReleaseDocument();

    // The paper size the library assumes, in points.
    static constexpr int kPaperWidth = 612;
    static constexpr int kPaperHeight = 792;

    // Dots per inch at which a page with this media box and rotation fills
    // drawRect on its tighter side with a factor of 90 (about 1.25 times the
    // rectangle): whole dots per inch, or a fraction of one for a page too
    // large for that. Degenerate boxes or rectangles fall back to
    // kFallbackResolution.
    static double FitResolution(double x1, double y1, double x2, double y2, int rotation, const RECT& drawRect);
    static constexpr int kFallbackResolution = 36;

    // tempDir + "ATemp<n>.ppm".
    static std::string PageImagePath(const std::string& tempDir, int page);

private:
    void UseSettings();
    double ResolutionOf(int page, const RECT& drawRect) const;
    void KeepImage();

    GlobalParams* m_ownSettings = nullptr;  // made here; the library's pointer owns it
    std::unique_ptr<PDFDoc> m_document;
    std::unique_ptr<BoundedSplashOutputDev> m_outputDevice;
    std::string m_image;
    bool m_rendering = false;
};
