/*
 * Adds construction, measuring and in-place changes to RECT without adding a field, handing much
 * of the work to the Win32 rectangle functions. The right and bottom edges lie just outside the
 * area, and a rectangle with swapped edges should go through NormalizeRect before it is measured
 * or hit-tested.
 */
#pragma once
// A rectangle that is a RECT, usable wherever LPRECT / LPCRECT is expected.
#include <windows.h>

#include "CPoint.h"
#include "CSize.h"

class CRect : public RECT {
public:
    CRect() noexcept { left = top = right = bottom = 0; }
    CRect(int l, int t, int r, int b) noexcept { left = l; top = t; right = r; bottom = b; }
    CRect(const RECT& r) noexcept { left = r.left; top = r.top; right = r.right; bottom = r.bottom; }
    CRect(POINT topLeft, SIZE size) noexcept {
        // From the point (10, 20) and the size 30 by 40 this gives right 40 and bottom 60.
        left = topLeft.x; top = topLeft.y; right = left + size.cx; bottom = top + size.cy;
    }
    operator LPRECT() noexcept { return this; }
    operator LPCRECT() const noexcept { return this; }
    // Negative while left is greater than right.
    int Width() const noexcept { return right - left; }
    int Height() const noexcept { return bottom - top; }
    CSize Size() const noexcept { return CSize(Width(), Height()); }
    CPoint TopLeft() const noexcept { return CPoint(left, top); }
    CPoint BottomRight() const noexcept { return CPoint(right, bottom); }
    // Integer division drops the half: edges 0 and 5 give 2.
    CPoint CenterPoint() const noexcept { return CPoint((left + right) / 2, (top + bottom) / 2); }
    BOOL IsRectEmpty() const noexcept { return ::IsRectEmpty(this); }
    // Points on the left and top edges count as inside, those on the right and bottom edges do
    // not.
    BOOL PtInRect(POINT p) const noexcept { return ::PtInRect(this, p); }
    void SetRect(int l, int t, int r, int b) noexcept { left = l; top = t; right = r; bottom = b; }
    void SetRectEmpty() noexcept { left = top = right = bottom = 0; }
    void OffsetRect(int dx, int dy) noexcept { ::OffsetRect(this, dx, dy); }
    // Both sides move, so a width of 10 with dx 2 becomes 14.
    void InflateRect(int dx, int dy) noexcept { ::InflateRect(this, dx, dy); }
    void DeflateRect(int dx, int dy) noexcept { ::InflateRect(this, -dx, -dy); }
    void NormalizeRect() noexcept {
        if (left > right) { LONG t = left; left = right; right = t; }
        if (top > bottom) { LONG t = top; top = bottom; bottom = t; }
    }
    // Without an overlap this returns FALSE and leaves the rectangle empty.
    BOOL IntersectRect(LPCRECT a, LPCRECT b) noexcept { return ::IntersectRect(this, a, b); }
    BOOL UnionRect(LPCRECT a, LPCRECT b) noexcept { return ::UnionRect(this, a, b); }
    bool operator==(const RECT& r) const noexcept { return ::EqualRect(this, &r) != FALSE; }
    bool operator!=(const RECT& r) const noexcept { return !(*this == r); }
};
