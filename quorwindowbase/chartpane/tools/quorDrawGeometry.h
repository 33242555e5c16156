#pragma once
// The geometry the drawing tools share: what they need to know of their pane (size, margins,
// bar pitch, first shown bar, value range), the conversions between pixels and (bar, price),
// clipping to the plot, extending a line to the plot's edge and the band region along a
// segment. Pure functions over plain values, so the renderers and the input steps agree.
#include <windows.h>

#include "quorwindowbase_api.h"

// A pane as the drawing tools see it; the pane fills one whenever they ask.
struct QUORWB_API DrawPaneView {
    HWND pane = nullptr;        // repainted after changes
    HWND notify = nullptr;      // receives the drawing notifications; nothing is sent while null
    int width = 0;              // client size
    int height = 0;
    int marginLeft = 60;
    int marginRight = 50;
    int marginTop = 6;
    int marginBottom = 14;
    int titleHeight = 0;
    double barWidth = 1.0;
    double barGap = 1.0;
    int firstBar = 0;           // absolute index of the leftmost shown bar
    int paneKind = 200;         // 204: minute pane (bars start at the margin; every period shows)
    int period = 0;             // period given to placed objects, and shown
    int drawingEnabled = 0;     // the pane takes drawings (places, erases and picks objects)
    double valueMin = 0;
    double valueMax = 0;

    // The plot as the tools clip to it: left margin, top margin plus title, width minus right
    // margin, height minus bottom margin.
    RECT PlotRect() const;
    double Pitch() const { return barWidth + barGap; }
    // Pixel x of a bar position (a whole bar index), clamped to what GDI can draw.
    int PosToX(double position) const;
    // Pixel y of a price over the value range, unclamped by the plot (figures may leave it) but
    // bounded for GDI; -1 on a flat range.
    int PriceToY(double price) const;
    // Bar position (rounded half away from zero, plus the first bar) and price of a pixel.
    void PointToPosPrice(POINT pt, double* position, double* price) const;
};

namespace quordrawgeo {

// Pixels computed from doubles stay inside this bound, where GDI draws and integer arithmetic
// on them cannot overflow, whatever positions and prices a file or a far zoom brings.
constexpr int kPixelLimit = 1000000;
QUORWB_API int ClampPixel(double value);

// Cuts a segment to the rectangle (edges included). False when nothing of it lies inside.
QUORWB_API bool ClipSegment(const RECT& r, POINT* a, POINT* b);
// Whether the point lies in the rectangle, edges included.
QUORWB_API bool InsideInclusive(const RECT& r, POINT p);

// The point where the line from `from` through `through` leaves the rectangle beyond
// `through`: found on the right or left edge by proportion and moved to the top or bottom edge
// when the line leaves there first. `from` itself when the two points coincide.
QUORWB_API POINT ForwardExtension(const RECT& r, POINT from, POINT through);
// The same in the opposite direction, from `from` away from `away`.
QUORWB_API POINT BackwardExtension(const RECT& r, POINT from, POINT away);

// The band 10 pixels to each side of segment p-q (a box of 20 x 20 about p when p and q
// coincide). The caller owns the region.
QUORWB_API HRGN BandRegion(POINT p, POINT q);
// Ors `add` into `*target` (taking `*target` when it is null) and deletes `add`.
QUORWB_API void UniteInto(HRGN* target, HRGN add);

}  // namespace quordrawgeo
