/*
 * Wraps the four-edge RECT record with geometry helpers: size and centre queries, point hit tests,
 * moving, growing and shrinking, corner normalising, and intersection and union. Intersection,
 * union and moving are also reachable as operators. Every member reads and writes the four public
 * edge fields directly, so a CRect can be passed wherever a RECT is taken, and a RECT becomes a
 * CRect through the copying constructor. Right and bottom lie outside the rectangle, so
 * (0,0,10,10) is 10 wide and holds the points 0 through 9.
 */
#pragma once

#include <algorithm>

#include "platform/CPoint.h"
#include "platform/CSize.h"
#include "platform/WinTypes.h"

// A rectangle with exclusive right and bottom edges, as window and drawing
// code everywhere expects.
class CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& rc) : RECT(rc) {}
    // The size is added to the corner, so (10,20) with a size of 30 by 40 gives (10,20,40,60).
    CRect(POINT topLeft, SIZE size) : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}
    CRect(POINT topLeft, POINT bottomRight) : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    // Not clamped: an inverted rectangle such as left 10, right 4 gives -6, which IsRectEmpty
    // counts as empty.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    // Integer division truncates toward zero, so (0,0,5,5) centres on (2,2) and (-5,-5,0,0) on
    // (-2,-2).
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

    // Zero width or height is already empty, as is any inverted rectangle; (5,5,5,9) is empty but
    // not null.
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // The edges follow the exclusive rule: in (0,0,10,10), (9,9) is inside and (10,5) is not.
    bool PtInRect(POINT pt) const { return pt.x >= left && pt.x < right && pt.y >= top && pt.y < bottom; }

    void SetRect(int l, int t, int r, int b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void OffsetRect(int dx, int dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void OffsetRect(POINT pt) { OffsetRect(pt.x, pt.y); }
    // Each side moves by the amount, so the width grows by twice dx: (10,10,20,20) inflated by
    // (2,3) becomes (8,7,22,23). Negative amounts shrink, which is what DeflateRect passes.
    void InflateRect(int dx, int dy) {
        left -= dx;
        right += dx;
        top -= dy;
        bottom += dy;
    }
    void InflateRect(int l, int t, int r, int b) {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
    void MoveToXY(int x, int y) { OffsetRect(x - left, y - top); }
    // Left above right and top above bottom, whichever way the corners came.
    void NormalizeRect() {
        if (left > right) std::swap(left, right);
        if (top > bottom) std::swap(top, bottom);
    }

    // Intersection of a and b; empty rectangles give (0,0,0,0) and false.
    bool IntersectRect(const RECT& a, const RECT& b) {
        // All four arguments are computed before any edge is written, so this may be a or b
        // itself, as operator&= passes. Disjoint (0,0,5,5) and (10,10,20,20) give (10,10,5,5),
        // which is empty and so is reset.
        SetRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom));
        if (IsRectEmpty()) {
            SetRectEmpty();
            return false;
        }
        return true;
    }
    // Smallest rectangle holding a and b; an empty one adds nothing.
    bool UnionRect(const RECT& a, const RECT& b) {
        // The copies give the empty test to plain RECTs and stay intact when this is a or b, as
        // operator|= passes.
        const CRect ra(a), rb(b);
        if (ra.IsRectEmpty())
            *this = rb;
        else if (rb.IsRectEmpty())
            *this = ra;
        else
            SetRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                    std::max(a.bottom, b.bottom));
        // Reached as empty only when both inputs were empty.
        if (IsRectEmpty()) {
            SetRectEmpty();
            return false;
        }
        return true;
    }

    bool operator==(const RECT& r) const {
        return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
    }
    bool operator!=(const RECT& r) const { return !(*this == r); }
    CRect& operator&=(const RECT& r) {
        IntersectRect(*this, r);
        return *this;
    }
    CRect& operator|=(const RECT& r) {
        UnionRect(*this, r);
        return *this;
    }
    // An empty intersection yields (0,0,0,0), and the result is returned either way.
    CRect operator&(const RECT& r) const {
        CRect c;
        c.IntersectRect(*this, r);
        return c;
    }
    CRect operator|(const RECT& r) const {
        CRect c;
        c.UnionRect(*this, r);
        return c;
    }
    CRect& operator+=(POINT pt) {
        OffsetRect(pt);
        return *this;
    }
    CRect& operator-=(POINT pt) {
        OffsetRect(-pt.x, -pt.y);
        return *this;
    }
    CRect operator+(POINT pt) const {
        CRect c(*this);
        c.OffsetRect(pt);
        return c;
    }
    CRect operator-(POINT pt) const {
        CRect c(*this);
        c.OffsetRect(-pt.x, -pt.y);
        return c;
    }
};
