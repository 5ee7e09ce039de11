/*
 * Opens a PDF through the library, fits each page to a drawing rectangle and rasterizes it into an
 * in-memory PPM that RenderToFile passes to PageImageFile. Open must come first: it makes the
 * settings object when the process has none, then the document and the output device, and
 * ReleaseDocument tears them down in reverse order. Render attaches one RenderWatch to both the
 * library's abort check and the device for a single page, and KeepImage copies the finished bitmap
 * into m_image.
 */
#include "preview/PageRasterizer.h"

#include <algorithm>
#include <cmath>

#include <Catalog.h>
#include <GlobalParams.h>
#include <PDFDoc.h>
#include <Page.h>
#include <Stream.h>
#include <goo/GooString.h>
#include <splash/SplashBitmap.h>

#include "preview/BoundedSplashOutputDev.h"
#include "preview/PageImageFile.h"
#include "preview/RenderWatch.h"

PageRasterizer::PageRasterizer() = default;

PageRasterizer::~PageRasterizer() { ReleaseDocument(); }

void PageRasterizer::UseSettings() {
    // A host that uses the library itself keeps its own settings object.
    if (globalParams) return;
    globalParams = std::make_unique<GlobalParams>();
    globalParams->setupBaseFonts(nullptr);
    m_ownSettings = globalParams.get();
}

void PageRasterizer::ReleaseDocument() {
    m_outputDevice.reset();
    m_document.reset();
    // The device and document go before the settings object they were made under, and the
    // library's pointer is reset only while it still holds the object made here.
    if (m_ownSettings && globalParams.get() == m_ownSettings) globalParams.reset();
    m_ownSettings = nullptr;
}

std::string PageRasterizer::PageImagePath(const std::string& tempDir, int page) {
    // No separator is added, so tempDir must end with one: "/tmp/" and page 3 give
    // "/tmp/ATemp3.ppm".
    return tempDir + "ATemp" + std::to_string(page) + ".ppm";
}

double PageRasterizer::FitResolution(double x1, double y1, double x2, double y2, int rotation, const RECT& drawRect) {
    // Whole points, as the page's box is read.
    double width = std::trunc(x2 - x1);
    double height = std::trunc(y2 - y1);
    const double rectWidth = double(drawRect.right) - drawRect.left;
    const double rectHeight = double(drawRect.bottom) - drawRect.top;
    // Written as negations so that NaN sizes also fall back to 36.
    if (!(width > 0) || !(height > 0) || !(rectWidth > 0) || !(rectHeight > 0)) return kFallbackResolution;
    double aspect = width / height;
    if (rotation == 90 || rotation == 270) {
        aspect = 1 / aspect;
        std::swap(width, height);
    }
    // The tighter side decides: a 612x792 box in a 139x210 rectangle has aspect 0.773 against
    // 0.662, so width rules, giving 612/139 = 4.40 points per pixel and 90/4.40 = 20.4, truncated
    // to 20 dpi.
    const double pointsPerPixel = aspect > rectWidth / rectHeight ? width / rectWidth : height / rectHeight;
    const double dpi = 90 / pointsPerPixel;
    // Only values of one and up are truncated, so a huge page keeps a fraction instead of dropping
    // to 0.
    return dpi >= 1 ? std::trunc(dpi) : dpi;
}

double PageRasterizer::ResolutionOf(int page, const RECT& drawRect) const {
    Page* pdfPage = m_document->getPage(page);
    if (!pdfPage) return kFallbackResolution;
    const PDFRectangle* media = pdfPage->getMediaBox();
    const int rotation = m_document->getPageRotate(page);
    double dpi = FitResolution(media->x1, media->y1, media->x2, media->y2, rotation, drawRect);
    // The page is drawn clipped to its crop box: that, turned, is what must
    // fit, also where the media box gave no fit of its own.
    const PDFRectangle* crop = pdfPage->getCropBox();
    double width = std::fabs(crop->x2 - crop->x1), height = std::fabs(crop->y2 - crop->y1);
    if (rotation == 90 || rotation == 270) std::swap(width, height);
    const double rectWidth = std::max(1.0, double(drawRect.right) - drawRect.left);
    const double rectHeight = std::max(1.0, double(drawRect.bottom) - drawRect.top);
    // These bounds are not truncated: a 612x792 crop box in 139x210 gives 20.44 and 23.86, so the
    // 20 from the media box stands.
    if (width > 0) dpi = std::min(dpi, 90 * rectWidth / width);
    if (height > 0) dpi = std::min(dpi, 90 * rectHeight / height);
    return dpi;
}

bool PageRasterizer::Open(const std::string& path, int& pageCount) {
    ReleaseDocument();
    UseSettings();
    m_document = std::make_unique<PDFDoc>(std::make_unique<GooString>(path));
    if (!m_document->isOk()) {
        ReleaseDocument();
        return false;
    }
    pageCount = m_document->getNumPages();
    SplashColor paper = {255, 255, 255};
    // White paper shows wherever the page paints nothing; startDoc gives the device the document
    // before any page is displayed.
    m_outputDevice = std::make_unique<BoundedSplashOutputDev>(splashModeRGB8, 1, false, paper, true);
    m_outputDevice->startDoc(m_document.get());
    return true;
}

bool PageRasterizer::Render(int page, const RECT& drawRect, RenderWatch& watch) {
    // Cleared first, so every false return leaves Image() empty.
    m_image.clear();
    // One page at a time: the window's turns during a render may ask again.
    if (m_rendering || !m_document || page < 1 || page > m_document->getNumPages()) return false;
    const double dpi = ResolutionOf(page, drawRect);
    m_rendering = true;
    // A negative stream length counts as 0, which leaves the base budget.
    watch.SetBudgetForFile(uint64_t(std::max<Goffset>(m_document->getBaseStream()->getLength(), 0)));
    m_outputDevice->SetWatch(&watch);
    try {
        // Media box off and crop on, so the crop box is drawn; the watch rides along as the abort
        // check's data.
        m_document->displayPage(m_outputDevice.get(), page, dpi, dpi, 0, false, true, false, &RenderWatch::AbortCheck,
                                &watch);
    } catch (...) {
        // The watch belongs to the caller, so the device must not keep it once an exception
        // leaves.
        m_outputDevice->SetWatch(nullptr);
        m_rendering = false;
        throw;
    }
    m_outputDevice->SetWatch(nullptr);
    m_rendering = false;
    // A page cut off by the budget still counts as drawn; only an owner's stop or a missing bitmap
    // fails.
    if (watch.Stopped() || !m_outputDevice->getBitmap()) return false;
    KeepImage();
    return true;
}

void PageRasterizer::KeepImage() {
    const SplashBitmap* bitmap = m_outputDevice->getBitmap();
    const int width = bitmap->getWidth(), height = bitmap->getHeight();
    m_image = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    // A bitmap row may be longer than width*3 bytes, so rows are copied one at a time with
    // getRowSize as the stride: a page 100 pixels wide gives 300 bytes per PPM row.
    const size_t header = m_image.size(), row = size_t(width) * 3;
    m_image.resize(header + row * size_t(height));
    const unsigned char* data = bitmap->getDataPtr();
    for (int y = 0; y < height; ++y)
        std::copy_n(data + size_t(y) * size_t(bitmap->getRowSize()), row, &m_image[header + row * size_t(y)]);
}

bool PageRasterizer::RenderToFile(int page, const RECT& drawRect, const std::string& imagePath) {
    // Made without an owner callback, so only the budget can end this render.
    RenderWatch watch;
    return Render(page, drawRect, watch) && PageImageFile::Write(imagePath, m_image);
}

bool PageRasterizer::OpenAndRender(const std::string& path, int page, const RECT& drawRect,
                                   const std::string& imagePath, int& pageCount) {
    if (!Open(path, pageCount)) return false;
    if (!RenderToFile(page, drawRect, imagePath)) {
        ReleaseDocument();
        return false;
    }
    return true;
}

std::optional<PageRasterizer::ObjectRef> PageRasterizer::PageReference(int page) const {
    if (!m_document || page < 1 || page > m_document->getNumPages()) return std::nullopt;
    const Ref* ref = m_document->getCatalog()->getPageRef(page);
    if (!ref) return std::nullopt;
    return ObjectRef{ref->num, ref->gen};
}
