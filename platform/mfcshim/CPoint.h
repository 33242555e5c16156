/*
 * Offset changes the point in place, while the operators return a new one. No field is added to
 * POINT, so the layout stays the same, and the implicit constructor lets a plain POINT be passed
 * where a CPoint is expected.
 */
#pragma once
// A point that is a POINT, with the arithmetic handlers use.
#include <windows.h>

class CPoint : public POINT {
public:
    CPoint() noexcept { x = 0; y = 0; }
    CPoint(int initX, int initY) noexcept { x = initX; y = initY; }
    CPoint(POINT p) noexcept { x = p.x; y = p.y; }
    void Offset(int dx, int dy) noexcept { x += dx; y += dy; }
    bool operator==(POINT p) const noexcept { return x == p.x && y == p.y; }
    bool operator!=(POINT p) const noexcept { return !(*this == p); }
    CPoint operator+(POINT p) const noexcept { return CPoint(x + p.x, y + p.y); }
    CPoint operator-(POINT p) const noexcept { return CPoint(x - p.x, y - p.y); }
};
