/*
 * Keeps a region as a list of rectangles and combines regions with rectangle-list algebra.
 * Subtract cuts each rectangle by every cutter in turn, using SubtractRect. Union adds only the
 * parts of each new rectangle that are not yet covered, so pieces stay disjoint. XOR is the union
 * of the two differences. Coalesce merges neighbours, so that Complexity can report a single
 * rectangle as a simple region.
 */
#include "platform/drawing/CRgn.h"

#include <algorithm>

#include "platform/CRect.h"
#include "platform/GdiDefs.h"

namespace {

// Pieces of a that lie outside b (up to four bands).
void SubtractRect(const RECT& a, const RECT& b, std::vector<RECT>* out) {
    CRect overlap;
    // With no overlap, all of a survives.
    if (!overlap.IntersectRect(a, b)) {
        out->push_back(a);
        return;
    }
    // The top and bottom bands take a's full width, and the side bands take only the overlap's
    // height, so the pieces never overlap. For example, a = {0,0,10,10} minus {3,3,6,6} gives
    // {0,0,10,3}, {0,6,10,10}, {0,3,3,6} and {6,3,10,6}.
    if (a.top < overlap.top) out->push_back(RECT{a.left, a.top, a.right, overlap.top});
    if (overlap.bottom < a.bottom) out->push_back(RECT{a.left, overlap.bottom, a.right, a.bottom});
    if (a.left < overlap.left) out->push_back(RECT{a.left, overlap.top, overlap.left, overlap.bottom});
    if (overlap.right < a.right) out->push_back(RECT{overlap.right, overlap.top, a.right, overlap.bottom});
}

// Joins pieces that share a whole edge, so that a region that is one
// rectangle is held as one (and reported as a simple region).
void Coalesce(std::vector<RECT>* rects) {
    // Each merge ends the current scan and starts a new pass, because it erases an element and may
    // enable further merges; the loop ends after a pass with no merge.
    bool merged = true;
    while (merged) {
        merged = false;
        for (size_t i = 0; i < rects->size() && !merged; ++i)
            for (size_t j = i + 1; j < rects->size() && !merged; ++j) {
                RECT& a = (*rects)[i];
                const RECT& b = (*rects)[j];
                // Side by side with the same top and bottom: the merged piece spans both widths.
                if (a.top == b.top && a.bottom == b.bottom && (a.right == b.left || b.right == a.left)) {
                    a.left = std::min(a.left, b.left);
                    a.right = std::max(a.right, b.right);
                    merged = true;
                } else if (a.left == b.left && a.right == b.right && (a.bottom == b.top || b.bottom == a.top)) {
                    a.top = std::min(a.top, b.top);
                    a.bottom = std::max(a.bottom, b.bottom);
                    merged = true;
                }
                // a has already grown to cover b, so b is removed.
                if (merged) rects->erase(rects->begin() + std::ptrdiff_t(j));
            }
    }
}

}  // namespace

// Each pair's overlap is kept, with no coalescing; an empty input gives an empty result.
std::vector<RECT> CRgn::Intersect(const std::vector<RECT>& a, const std::vector<RECT>& b) {
    std::vector<RECT> out;
    for (const RECT& ra : a)
        for (const RECT& rb : b) {
            CRect r;
            if (r.IntersectRect(ra, rb)) out.push_back(r);
        }
    return out;
}

std::vector<RECT> CRgn::Subtract(const std::vector<RECT>& a, const std::vector<RECT>& b) {
    std::vector<RECT> current = a;
    for (const RECT& cut : b) {
        std::vector<RECT> next;
        for (const RECT& r : current) SubtractRect(r, cut, &next);
        current.swap(next);
    }
    // For example, {0,0,10,10} minus {0,0,5,10} leaves only the right band, {5,0,10,10}.
    Coalesce(&current);
    return current;
}

std::vector<RECT> CRgn::Union(const std::vector<RECT>& a, const std::vector<RECT>& b) {
    std::vector<RECT> out = a;
    for (const RECT& r : b) {
        // Empty rectangles add nothing.
        if (CRect(r).IsRectEmpty()) continue;
        // Each new rectangle is cut by everything gathered so far, including pieces from earlier
        // rectangles of b, so the result stays disjoint.
        std::vector<RECT> pieces = Subtract(std::vector<RECT>{r}, out);
        out.insert(out.end(), pieces.begin(), pieces.end());
    }
    Coalesce(&out);
    return out;
}

bool CRgn::CreateRectRgn(int left, int top, int right, int bottom) {
    // The classic call orders the corners.
    CRect r(left, top, right, bottom);
    // Corners given in either order work; for example, (10,10,0,0) becomes (0,0,10,10).
    r.NormalizeRect();
    m_rects.clear();
    // An empty rectangle gives an empty region.
    if (!r.IsRectEmpty()) m_rects.push_back(r);
    return true;
}

bool CRgn::CreateRectRgnIndirect(const RECT& rect) {
    return CreateRectRgn(rect.left, rect.top, rect.right, rect.bottom);
}

int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode) {
    // b may be null only for RGN_COPY. Errors leave this region unchanged.
    if (!a || (mode != RGN_COPY && !b)) return RGN_ERROR;
    std::vector<RECT> result;
    switch (mode) {
        case RGN_COPY: result = a->m_rects; break;
        case RGN_AND: result = Intersect(a->m_rects, b->m_rects); break;
        case RGN_OR: result = Union(a->m_rects, b->m_rects); break;
        case RGN_DIFF: result = Subtract(a->m_rects, b->m_rects); break;
        case RGN_XOR: result = Union(Subtract(a->m_rects, b->m_rects), Subtract(b->m_rects, a->m_rects)); break;
        default: return RGN_ERROR;
    }
    // The result is built in a local before the swap, so a or b may be this region itself.
    m_rects.swap(result);
    return Complexity();
}

bool CRgn::DeleteObject() {
    m_rects.clear();
    return true;
}

int CRgn::Complexity() const {
    if (m_rects.empty()) return NULLREGION;
    return m_rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int CRgn::GetRgnBox(RECT* box) const {
    // An empty region reports the box {0,0,0,0}.
    RECT b{0, 0, 0, 0};
    for (size_t i = 0; i < m_rects.size(); ++i) {
        const RECT& r = m_rects[i];
        if (i == 0) {
            b = r;
        } else {
            b.left = std::min(b.left, r.left);
            b.top = std::min(b.top, r.top);
            b.right = std::max(b.right, r.right);
            b.bottom = std::max(b.bottom, r.bottom);
        }
    }
    // box may be null; the complexity is still returned.
    if (box) *box = b;
    return Complexity();
}
