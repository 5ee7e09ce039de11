/*
 * Keeps a list of equally sized images, each with a colour surface, a mask surface and a flag
 * saying whether the mask applies. Create fixes the cell size. The Add calls append images: from a
 * bitmap cut into cell-wide strips, made transparent by a colour key or a mask bitmap, or from an
 * icon scaled to the cell. DrawEx builds a temporary Icon from one image and hands it to
 * CDC::DrawIconEx. In that Icon, masked pixels become the background colour or stay transparent.
 * ExtractIcon copies an image into a new heap Icon. Under a white (transparent) mask pixel the
 * colour is kept black.
 */
#include "platform/drawing/CImageList.h"

#include <algorithm>

#include "platform/drawing/CDC.h"
#include "platform/drawing/ResourceTable.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

}  // namespace

bool CImageList::Create(int cx, int cy, UINT flags, int initial, int) {
    // A list can be created only once until DeleteImageList; the surface must also accept the
    // size.
    if (m_created || cx <= 0 || cy <= 0 || !Surface::SizeIsAcceptable(cx, cy)) return false;
    m_cx = cx;
    m_cy = cy;
    m_flags = flags;
    m_images.clear();
    // initial only reserves space, clamped to 0..256; grow is not used.
    m_images.reserve(size_t(std::max(0, std::min(initial, 256))));
    m_created = true;
    return true;
}

bool CImageList::Create(UINT bitmapId, int cx, int grow, COLORREF maskColour) {
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(bitmapId)) return false;
    const SIZE size = bitmap.GetSize();
    // The cell height is the bitmap's height. ILC_MASK is set only when a mask colour is given,
    // and Add checks both before masking.
    if (!Create(cx, size.cy, ILC_COLOR32 | (maskColour == CLR_NONE ? 0 : ILC_MASK), 1, grow)) return false;
    if (Add(&bitmap, maskColour) < 0) {
        // Undoes the Create so that a failed load leaves the list uncreated.
        DeleteImageList();
        return false;
    }
    return true;
}

bool CImageList::DeleteImageList() {
    if (!m_created) return false;
    m_images.clear();
    m_created = false;
    m_cx = m_cy = 0;
    return true;
}

int CImageList::Add(const CBitmap* bitmap, COLORREF maskColour) {
    if (!m_created || !bitmap || !bitmap->IsCreated()) return -1;
    // Only the RGB part is compared; the alpha byte of both sides is dropped.
    const uint32_t key = Surface::FromColorRef(maskColour) & 0xFFFFFF;
    const bool masked = maskColour != CLR_NONE && (m_flags & ILC_MASK);
    return AddStrip(bitmap->GetSurface(), masked, [key](int, int, uint32_t p) { return (p & 0xFFFFFF) == key; });
}

int CImageList::Add(const CBitmap* bitmap, const CBitmap* mask) {
    if (!m_created || !bitmap || !bitmap->IsCreated()) return -1;
    const bool masked = mask && mask->IsCreated() && (m_flags & ILC_MASK);
    return AddStrip(bitmap->GetSurface(), masked,
                    [mask](int x, int y, uint32_t) { return (mask->GetSurface().At(x, y) & 0xFFFFFF) != 0; });
}

int CImageList::AddStrip(const Surface& source, bool masked, const TransparentPixel& transparent) {
    // For example, a 70-pixel strip with 16-pixel cells gives 4 images and the last 6 columns are
    // dropped; a strip narrower than one cell adds nothing and fails.
    const int count = source.Width() / m_cx;
    if (count == 0) return -1;
    // The index of the first appended image is returned.
    const int first = GetImageCount();
    for (int n = 0; n < count; ++n) {
        Image image;
        image.colour.Resize(m_cx, m_cy, kBlack);
        image.mask.Resize(m_cx, m_cy, kBlack);
        image.hasMask = masked;
        // Rows below the source's height keep black colour with a black (opaque) mask.
        for (int y = 0; y < m_cy && y < source.Height(); ++y)
            for (int x = 0; x < m_cx; ++x) {
                const int sx = n * m_cx + x;
                // The alpha byte is forced to opaque.
                const uint32_t p = source.Row(y)[sx] | kBlack;
                // Black under the mask, so that AND then XOR leaves the background.
                const bool clear = masked && transparent(sx, y, p);
                image.mask.Row(y)[x] = clear ? kWhite : kBlack;
                image.colour.Row(y)[x] = clear ? kBlack : p;
            }
        m_images.push_back(std::move(image));
    }
    return first;
}

int CImageList::Add(HICON icon) {
    if (!m_created || !icon) return -1;
    Image image;
    image.colour.Resize(m_cx, m_cy, kBlack);
    // The mask starts white (all transparent), so only pixels found opaque below become visible.
    image.mask.Resize(m_cx, m_cy, kWhite);
    image.hasMask = true;
    for (int y = 0; y < m_cy; ++y)
        for (int x = 0; x < m_cx; ++x) {
            // Nearest-pixel scaling: a 32-pixel icon in a 16-pixel cell reads x = 5 from icon
            // column 10. The 64-bit product keeps large sizes from overflowing.
            const int sx = int(int64_t(x) * icon->width / m_cx), sy = int(int64_t(y) * icon->height / m_cy);
            const uint32_t c = icon->colour.At(sx, sy);
            // With alpha, a pixel is opaque when alpha is at least 128; otherwise a black icon
            // mask pixel means opaque.
            const bool opaque = icon->hasAlpha ? (c >> 24) >= 128 : (icon->mask.At(sx, sy) & 0xFFFFFF) == 0;
            if (opaque) {
                image.mask.Row(y)[x] = kBlack;
                image.colour.Row(y)[x] = c | kBlack;
            }
        }
    m_images.push_back(std::move(image));
    return GetImageCount() - 1;
}

bool CImageList::Draw(CDC* dc, int image, POINT pt, UINT style) const {
    // Size 0 means the whole cell, and CLR_DEFAULT means the list's background colour.
    return DrawEx(dc, image, pt, SIZE{0, 0}, CLR_DEFAULT, CLR_DEFAULT, style);
}

bool CImageList::DrawEx(CDC* dc, int image, POINT pt, SIZE size, COLORREF bk, COLORREF, UINT style) const {
    if (!dc || image < 0 || image >= GetImageCount()) return false;
    const Image& img = m_images[size_t(image)];
    // A larger size is clamped to the cell, and a smaller one takes the image's top-left part;
    // nothing is stretched.
    const int w = size.cx > 0 ? std::min<int>(size.cx, m_cx) : m_cx;
    const int h = size.cy > 0 ? std::min<int>(size.cy, m_cy) : m_cy;
    const COLORREF background = bk == CLR_DEFAULT ? m_bkColour : bk;
    // m_bkColour starts as CLR_NONE, so by default masked pixels are drawn transparent even with
    // ILD_NORMAL.
    const bool transparent = img.hasMask && ((style & ILD_TRANSPARENT) || background == CLR_NONE);
    Icon shape;
    shape.width = w;
    shape.height = h;
    shape.colour.Resize(w, h, kBlack);
    shape.mask.Resize(w, h, kBlack);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool clear = img.hasMask && (img.mask.Row(y)[x] & 0xFFFFFF);
            if (clear && transparent) {
                shape.mask.Row(y)[x] = kWhite;
            } else if (clear) {
                // Masked pixels are painted in the background colour, and their mask stays black
                // (opaque).
                shape.colour.Row(y)[x] = Surface::FromColorRef(background);
            } else {
                shape.colour.Row(y)[x] = img.colour.Row(y)[x];
            }
        }
    return dc->DrawIconEx(pt.x, pt.y, &shape, w, h, DI_NORMAL) != FALSE;
}

HICON CImageList::ExtractIcon(int image) const {
    if (image < 0 || image >= GetImageCount()) return nullptr;
    const Image& img = m_images[size_t(image)];
    Icon* icon = new Icon();
    icon->width = m_cx;
    icon->height = m_cy;
    // The hot spot is the cell centre, for example (8, 8) for 16 x 16.
    icon->hotSpot = POINT{m_cx / 2, m_cy / 2};
    icon->colour = img.colour;
    // An image without a mask gets an all-black mask, so it is fully opaque.
    icon->mask = img.hasMask ? img.mask : Surface(m_cx, m_cy, kBlack);
    return icon;
}
