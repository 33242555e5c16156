/*
 * Turns bar positions and prices into pixels and back, and shapes pixel segments for drawing and
 * picking. A renderer usually takes pixels made from an object's position and price, extends them
 * to the plot's edge where the figure is a line or ray, clips the result, and builds a band region
 * along what is left. Both conversion directions share one origin and one bar pitch, so a change
 * to either must be made in both. Nothing here keeps state; the regions handed out belong to the
 * caller.
 */
#include "quorDrawGeometry.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace quordrawgeo {

// The bounds are tested before the cast because converting an out-of-range double to int is
// undefined in C++. Infinities end at the limits, and -2.7 becomes -2.
int ClampPixel(double value) {
    if (!(value == value)) return 0;   // NaN
    if (value > kPixelLimit) return kPixelLimit;
    if (value < -kPixelLimit) return -kPixelLimit;
    return static_cast<int>(value);    // toward zero
}

bool InsideInclusive(const RECT& r, POINT p) {
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

// t0 and t1 bound the part of the segment still inside, as fractions of its length. With a
// rectangle of 0 to 100 both ways, (-50,50) to (150,50) gives t0 = 0.25 and t1 = 0.75, hence
// (0,50) to (100,50). Both points keep their old values when the result is false.
bool ClipSegment(const RECT& r, POINT* a, POINT* b) {
    // Liang-Barsky over doubles; the results round to the nearest pixel.
    const double x0 = a->x, y0 = a->y;
    const double dx = static_cast<double>(b->x) - x0, dy = static_cast<double>(b->y) - y0;
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - r.left, r.right - x0, y0 - r.top, r.bottom - y0};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge: it is either wholly outside it, or the edge sets
        // no limit and the division must be skipped.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) {
            if (t > t1) return false;
            if (t > t0) t0 = t;
        } else {
            if (t < t0) return false;
            if (t < t1) t1 = t;
        }
    }
    const POINT na = {static_cast<LONG>(std::lround(x0 + t0 * dx)), static_cast<LONG>(std::lround(y0 + t0 * dy))};
    const POINT nb = {static_cast<LONG>(std::lround(x0 + t1 * dx)), static_cast<LONG>(std::lround(y0 + t1 * dy))};
    *a = na;
    *b = nb;
    return true;
}

// With a rectangle of 0 to 100, from (20,40) through (40,20) the right edge would be met at y =
// -40, so the top edge is used instead: x = 20 + 20 * (-40) / (-20) = 60, giving (60,0). The
// products are 64-bit so that large pixel values do not overflow.
POINT ForwardExtension(const RECT& r, POINT from, POINT through) {
    const int64_t dx = static_cast<int64_t>(through.x) - from.x;
    const int64_t dy = static_cast<int64_t>(through.y) - from.y;
    if (dx == 0 && dy == 0) return from;
    // A vertical line has no side edge to meet, and dx = 0 would divide by zero below.
    if (dx == 0) return POINT{from.x, dy < 0 ? r.top : r.bottom};
    const int64_t edgeX = dx > 0 ? r.right : r.left;
    int64_t y = from.y + dy * (edgeX - from.x) / dx;
    int64_t x = edgeX;
    if (y < r.top || y > r.bottom) {
        // The line leaves through the top or the bottom before it reaches the side.
        const int64_t edgeY = y < r.top ? r.top : r.bottom;
        if (dy != 0) x = from.x + dx * (edgeY - from.y) / dy;
        y = edgeY;
    }
    return POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
}

// Reflects `away` about `from` and extends towards the mirror image. Coinciding points mirror onto
// themselves, so `from` comes back here too.
POINT BackwardExtension(const RECT& r, POINT from, POINT away) {
    const POINT mirror = {static_cast<LONG>(2 * static_cast<int64_t>(from.x) - away.x),
                          static_cast<LONG>(2 * static_cast<int64_t>(from.y) - away.y)};
    return ForwardExtension(r, from, mirror);
}

HRGN BandRegion(POINT p, POINT q) {
    const int64_t dx = static_cast<int64_t>(q.x) - p.x;
    const int64_t dy = static_cast<int64_t>(q.y) - p.y;
    const int64_t length = static_cast<int64_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
    if (length == 0) return ::CreateRectRgn(p.x - 10, p.y - 10, p.x + 10, p.y + 10);
    // Perpendicular to p-q, 10 pixels long: (-dy, dx) scaled; the signs make it perpendicular.
    LONG ox = static_cast<LONG>(std::llabs(dy) * 10 / length);
    LONG oy = static_cast<LONG>(std::llabs(dx) * 10 / length);
    // For p (0,0) and q (30,40) the length is 50, so ox = 8 and oy = 6. Both deltas are positive,
    // so ox turns to -8, and (-8,6) is perpendicular to (30,40). On a level or upright segment one
    // offset is 0 and no sign is needed.
    if ((dx > 0) == (dy > 0) && dx != 0 && dy != 0) ox = -ox;
    const POINT poly[4] = {{p.x - ox, p.y - oy}, {q.x - ox, q.y - oy}, {q.x + ox, q.y + oy}, {p.x + ox, p.y + oy}};
    return ::CreatePolygonRgn(poly, 4, WINDING);
}

void UniteInto(HRGN* target, HRGN add) {
    // A null region leaves the target as it was.
    if (!add) return;
    if (!*target) {
        *target = add;
        return;
    }
    ::CombineRgn(*target, *target, add, RGN_OR);
    ::DeleteObject(add);
}

}  // namespace quordrawgeo

RECT DrawPaneView::PlotRect() const {
    return RECT{marginLeft, marginTop + titleHeight, width - marginRight, height - marginBottom};
}

int DrawPaneView::PosToX(double position) const {
    // The whole bars from the first shown one; minute panes start at the margin, the others
    // at the middle of the first bar.
    const double bars = std::trunc(position - firstBar);
    // With margin 60, gap 2, bar width 6 and first bar 100, position 103 gives 3 * 8 + 65 = 89,
    // and PointToPosPrice turns pixel 89 back into 103. Positions before the first bar fall left
    // of the origin.
    const double origin = paneKind == 204 ? marginLeft : marginLeft + barGap + barWidth / 2;
    return quordrawgeo::ClampPixel(bars * Pitch() + origin);
}

int DrawPaneView::PriceToY(double price) const {
    // A flat range would divide by zero below.
    if (valueMax == valueMin) return -1;
    const double hv = height - marginTop - titleHeight - marginBottom;
    return quordrawgeo::ClampPixel(height - marginBottom - hv * (price - valueMin) / (valueMax - valueMin));
}

void DrawPaneView::PointToPosPrice(POINT pt, double* position, double* price) const {
    const double hv = height - marginTop - titleHeight - marginBottom;
    *price = hv > 0 ? valueMin + (valueMax - valueMin) / hv * (hv - (pt.y - marginTop - titleHeight)) : valueMin;
    const double origin = paneKind == 204 ? marginLeft : marginLeft + barGap + barWidth / 2;
    const double pitch = Pitch();
    // A pitch of 0 yields the first shown bar rather than a division by zero.
    const double bars = pitch > 0 ? std::round((pt.x - origin) / pitch) : 0;   // half away from zero
    *position = bars + firstBar;
}
