/*
 * Keeps a context's state, clip region and pixel access. Logical points become surface pixels by
 * adding the viewport origin and then the window origin. effectiveClip_ holds the rectangles that
 * may be written, and it is rebuilt from the base clip, the surface bounds and the state's clip
 * whenever any of them changes. Every pixel write goes through it. SaveDC copies the whole State,
 * clip included, so RestoreDC must rebuild the clip.
 */
#include "platform/drawing/CDC.h"

#include <algorithm>

#include "platform/CRect.h"
#include "platform/drawing/FontInstance.h"

// Each context owns this 1 x 1 monochrome bitmap, so a memory context always has a bitmap
// selected.
CDC::CDC() { defaultBitmap_.CreateBitmap(1, 1, 1, 1, nullptr); }

CDC::CDC(Surface* surface) : CDC() {
    if (surface) Attach(surface, POINT{0, 0}, RECT{0, 0, surface->Width(), surface->Height()});
}

CDC::~CDC() = default;

// State is left as it is; only the clip is rebuilt against the new surface, origin and base clip.
void CDC::Attach(Surface* surface, POINT windowOrigin, const RECT& baseClip) {
    surface_ = surface;
    windowOrigin_ = windowOrigin;
    baseClip_ = baseClip;
    RecomputeClip();
}

// With no clip rectangles left, every visibility test fails and every fill writes nothing.
void CDC::Detach() {
    surface_ = nullptr;
    effectiveClip_.clear();
}

// The reference context is ignored. State and saved levels are reset, and the default bitmap is
// reselected.
BOOL CDC::CreateCompatibleDC(CDC*) {
    memory_ = true;
    state_ = State();
    saved_.clear();
    bitmap_ = &defaultBitmap_;
    Attach(&defaultBitmap_.GetSurface(), POINT{0, 0}, RECT{0, 0, 1, 1});
    return TRUE;
}

bool CDC::IsMonochrome() const { return memory_ && bitmap_ && bitmap_->IsMonochrome(); }

int CDC::SaveDC() {
    // The first SaveDC returns 1 and the next returns 2.
    saved_.push_back(state_);
    return int(saved_.size());
}

BOOL CDC::RestoreDC(int savedDC) {
    // Example: with three saved levels, -1 gives level 3; restoring 3 copies saved_[2] and leaves
    // two levels.
    const int level = savedDC < 0 ? int(saved_.size()) + savedDC + 1 : savedDC;
    if (level < 1 || level > int(saved_.size())) return FALSE;
    state_ = saved_[size_t(level) - 1];
    saved_.resize(size_t(level) - 1);
    RecomputeClip();
    return TRUE;
}

CPen* CDC::SelectObject(CPen* pen) {
    CPen* old = state_.pen;
    state_.pen = pen;
    // A null previous selection reports the stock object, but state_ itself keeps the null.
    return old ? old : static_cast<CPen*>(GetStockObject(BLACK_PEN));
}

CBrush* CDC::SelectObject(CBrush* brush) {
    CBrush* old = state_.brush;
    state_.brush = brush;
    return old ? old : static_cast<CBrush*>(GetStockObject(WHITE_BRUSH));
}

CFont* CDC::SelectObject(CFont* font) {
    CFont* old = state_.font;
    state_.font = font;
    return old ? old : static_cast<CFont*>(GetStockObject(DEFAULT_GUI_FONT));
}

// Fails on window contexts and uncreated bitmaps. The clip region is dropped because it described
// the previous bitmap, while the viewport origin and other state are kept.
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    if (!memory_ || !bitmap || !bitmap->IsCreated()) return nullptr;
    CBitmap* old = bitmap_;
    bitmap_ = bitmap;
    Surface& s = bitmap->GetSurface();
    state_.hasClip = false;  // a new bitmap starts unclipped
    state_.clip.clear();
    Attach(&s, POINT{0, 0}, RECT{0, 0, s.Width(), s.Height()});
    return old;
}

CGdiObject* CDC::SelectObject(CGdiObject* object) {
    if (!object) return nullptr;
    switch (object->GetKind()) {
        case CGdiObject::Kind::Pen: return SelectObject(static_cast<CPen*>(object));
        case CGdiObject::Kind::Brush: return SelectObject(static_cast<CBrush*>(object));
        case CGdiObject::Kind::Font: return SelectObject(static_cast<CFont*>(object));
        case CGdiObject::Kind::Bitmap: return SelectObject(static_cast<CBitmap*>(object));
    }
    return nullptr;
}

CGdiObject* CDC::SelectStockObject(int index) { return SelectObject(GetStockObject(index)); }

COLORREF CDC::SetTextColor(COLORREF colour) {
    std::swap(state_.textColour, colour);
    // The swap leaves the old value in colour for the return; the stored value keeps only 24 bits.
    state_.textColour &= 0xFFFFFF;
    return colour;
}

COLORREF CDC::SetBkColor(COLORREF colour) {
    std::swap(state_.bkColour, colour);
    state_.bkColour &= 0xFFFFFF;
    return colour;
}

int CDC::SetBkMode(int mode) {
    // An unknown mode returns 0 and leaves the state unchanged.
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    std::swap(state_.bkMode, mode);
    return mode;
}

UINT CDC::SetTextAlign(UINT align) {
    std::swap(state_.textAlign, align);
    return align;
}

int CDC::SetStretchBltMode(int mode) {
    // Any value between BLACKONWHITE and HALFTONE is accepted.
    if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
    std::swap(state_.stretchMode, mode);
    return mode;
}

POINT CDC::SetViewportOrg(int x, int y) {
    POINT old = state_.viewportOrg;
    state_.viewportOrg = POINT{x, y};
    return old;
}

POINT CDC::OffsetViewportOrg(int dx, int dy) {
    POINT old = state_.viewportOrg;
    state_.viewportOrg = POINT{old.x + dx, old.y + dy};
    return old;
}

// --- clipping ---

void CDC::RecomputeClip() {
    // Example: base clip (10,10,60,40) on a 100 x 100 surface with window origin (10,10) and a
    // device clip of (0,0,20,20) leaves the single surface rectangle (10,10,30,30).
    effectiveClip_.clear();
    if (!surface_) return;
    CRect bounds;
    // An empty intersection leaves no rectangles, so nothing can be drawn.
    if (!bounds.IntersectRect(baseClip_, RECT{0, 0, surface_->Width(), surface_->Height()})) return;
    effectiveClip_.push_back(bounds);
    if (state_.hasClip) {
        std::vector<RECT> region = state_.clip;
        for (RECT& r : region) {
            // The clip is stored in device coordinates and is moved to surface pixels here.
            r.left += windowOrigin_.x;
            r.right += windowOrigin_.x;
            r.top += windowOrigin_.y;
            r.bottom += windowOrigin_.y;
        }
        effectiveClip_ = CRgn::Intersect(effectiveClip_, region);
    }
}

RECT CDC::LogicalToSurface(const RECT& r) const {
    const int dx = state_.viewportOrg.x + windowOrigin_.x;
    const int dy = state_.viewportOrg.y + windowOrigin_.y;
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

POINT CDC::LogicalToSurface(POINT p) const {
    return POINT{p.x + state_.viewportOrg.x + windowOrigin_.x, p.y + state_.viewportOrg.y + windowOrigin_.y};
}

int CDC::GetClipBox(RECT* rect) const {
    RECT box{0, 0, 0, 0};
    // The box is the union of all clip rectangles; it is then moved back to logical coordinates by
    // subtracting both origins. An empty region reports (0,0,0,0).
    for (size_t i = 0; i < effectiveClip_.size(); ++i) {
        const RECT& r = effectiveClip_[i];
        if (i == 0) {
            box = r;
            continue;
        }
        box = RECT{std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
                   std::max(box.bottom, r.bottom)};
    }
    if (!effectiveClip_.empty()) {
        const int dx = state_.viewportOrg.x + windowOrigin_.x;
        const int dy = state_.viewportOrg.y + windowOrigin_.y;
        box = RECT{box.left - dx, box.top - dy, box.right - dx, box.bottom - dy};
    }
    if (rect) *rect = box;
    if (effectiveClip_.empty()) return NULLREGION;
    return effectiveClip_.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

namespace {

// The region currently in force, in device coordinates: the explicit clip
// region, or the whole base clip when there is none.
std::vector<RECT> DeviceRegion(bool hasClip, const std::vector<RECT>& clip, const RECT& base, POINT origin) {
    // Without a clip region, the base clip is moved from surface pixels into device coordinates.
    if (hasClip) return clip;
    return std::vector<RECT>{
        RECT{base.left - origin.x, base.top - origin.y, base.right - origin.x, base.bottom - origin.y}};
}

int RegionKind(const std::vector<RECT>& rects) {
    if (rects.empty()) return NULLREGION;
    return rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

int CDC::IntersectClipRect(int left, int top, int right, int bottom) {
    // The rectangle goes from logical to device coordinates and is normalized, so swapped corners
    // still work. An empty rectangle leaves an empty clip region, and nothing is drawn until the
    // clip is reset.
    CRect r(left, top, right, bottom);
    r.OffsetRect(state_.viewportOrg);
    r.NormalizeRect();
    std::vector<RECT> current = DeviceRegion(state_.hasClip, state_.clip, baseClip_, windowOrigin_);
    state_.clip = r.IsRectEmpty() ? std::vector<RECT>() : CRgn::Intersect(current, std::vector<RECT>{r});
    state_.hasClip = true;
    RecomputeClip();
    // The kind returned describes the effective clip, after the base clip and surface bounds are
    // applied.
    return RegionKind(effectiveClip_);
}

int CDC::ExcludeClipRect(int left, int top, int right, int bottom) {
    CRect r(left, top, right, bottom);
    r.OffsetRect(state_.viewportOrg);
    r.NormalizeRect();
    std::vector<RECT> current = DeviceRegion(state_.hasClip, state_.clip, baseClip_, windowOrigin_);
    // With no clip region yet, the rectangle is cut out of the whole base clip.
    state_.clip = CRgn::Subtract(current, std::vector<RECT>{r});
    state_.hasClip = true;
    RecomputeClip();
    return RegionKind(effectiveClip_);
}

int CDC::SelectClipRgn(const CRgn* region, int mode) {
    // Only RGN_COPY with null removes the clip; other modes with null fail and change nothing.
    if (!region) {
        if (mode != RGN_COPY) return RGN_ERROR;
        state_.hasClip = false;
        state_.clip.clear();
        RecomputeClip();
        return RegionKind(effectiveClip_);
    }
    const std::vector<RECT>& rects = region->Rects();
    std::vector<RECT> current = DeviceRegion(state_.hasClip, state_.clip, baseClip_, windowOrigin_);
    switch (mode) {
        case RGN_COPY: state_.clip = rects; break;
        case RGN_AND: state_.clip = CRgn::Intersect(current, rects); break;
        case RGN_OR: state_.clip = CRgn::Union(current, rects); break;
        case RGN_DIFF: state_.clip = CRgn::Subtract(current, rects); break;
        // XOR is built as the parts of each region that the other does not cover.
        case RGN_XOR: state_.clip = CRgn::Union(CRgn::Subtract(current, rects), CRgn::Subtract(rects, current)); break;
        default: return RGN_ERROR;
    }
    state_.hasClip = true;
    RecomputeClip();
    return RegionKind(effectiveClip_);
}

BOOL CDC::RectVisible(const RECT& rect) const {
    CRect logical(rect);
    logical.NormalizeRect();
    const RECT r = LogicalToSurface(logical);
    // A rectangle counts as visible when any part of it overlaps a clip rectangle.
    return CRgn::Intersect(effectiveClip_, std::vector<RECT>{r}).empty() ? FALSE : TRUE;
}

bool CDC::SurfacePointVisible(int x, int y) const {
    for (const RECT& r : effectiveClip_)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

BOOL CDC::PtVisible(int x, int y) const {
    POINT p = LogicalToSurface(POINT{x, y});
    return SurfacePointVisible(p.x, p.y) ? TRUE : FALSE;
}

// --- pixels ---

COLORREF CDC::GetPixel(int x, int y) const {
    POINT p = LogicalToSurface(POINT{x, y});
    if (!surface_ || !SurfacePointVisible(p.x, p.y)) return CLR_INVALID;
    return Surface::ToColorRef(surface_->Row(p.y)[p.x]);
}

COLORREF CDC::SetPixel(int x, int y, COLORREF colour) {
    POINT p = LogicalToSurface(POINT{x, y});
    if (!surface_ || !SurfacePointVisible(p.x, p.y)) return CLR_INVALID;
    // On monochrome targets the returned colour is the black or white actually stored.
    const uint32_t pixel = DevicePixel(colour);
    surface_->Row(p.y)[p.x] = pixel;
    return Surface::ToColorRef(pixel);
}

uint32_t CDC::DevicePixel(COLORREF colour) const {
    if (IsMonochrome()) {
        // Monochrome targets take the nearer of black and white.
        const int luma = (GetRValue(colour) * 30 + GetGValue(colour) * 59 + GetBValue(colour) * 11) / 100;
        return luma >= 128 ? 0xFFFFFFFFu : 0xFF000000u;
    }
    return Surface::FromColorRef(colour);
}

void CDC::FillSurfaceRect(RECT r, uint32_t pixel) {
    if (!surface_) return;
    // Each clip rectangle is intersected with r separately; pixels outside all of them are left
    // alone.
    for (const RECT& c : effectiveClip_) {
        const int left = std::max(r.left, c.left), right = std::min(r.right, c.right);
        const int top = std::max(r.top, c.top), bottom = std::min(r.bottom, c.bottom);
        if (left >= right || top >= bottom) continue;
        for (int y = top; y < bottom; ++y) std::fill_n(surface_->Row(y) + left, right - left, pixel);
    }
}

void CDC::XorSurfaceRect(RECT r, uint32_t mask) {
    if (!surface_) return;
    // This assumes the clip rectangles do not overlap, since a pixel inverted twice returns to its
    // colour. Empty intersections skip through the loop bounds.
    for (const RECT& c : effectiveClip_) {
        const int left = std::max(r.left, c.left), right = std::min(r.right, c.right);
        const int top = std::max(r.top, c.top), bottom = std::min(r.bottom, c.bottom);
        for (int y = top; y < bottom; ++y) {
            uint32_t* row = surface_->Row(y);
            for (int x = left; x < right; ++x) row[x] ^= mask;
        }
    }
}

// x1 is inclusive: FillSpan(2, 5, y) fills the four pixels 2 to 5.
void CDC::FillSpan(int x0, int x1, int y, uint32_t pixel) { FillSurfaceRect(RECT{x0, y, x1 + 1, y + 1}, pixel); }

void CDC::PlotSurface(int x, int y, uint32_t pixel) {
    // Takes surface pixels directly; no origin is added.
    if (surface_ && SurfacePointVisible(x, y)) surface_->Row(y)[x] = pixel;
}
