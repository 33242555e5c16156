// The renderers of the drawn objects: each draws its figure in the object's colour and rebuilds
// the object's hit regions from what it drew.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "quorChartDrawing.h"

using quordrawgeo::BandRegion;
using quordrawgeo::ClampPixel;
using quordrawgeo::ClipSegment;
using quordrawgeo::InsideInclusive;
using quordrawgeo::UniteInto;

namespace {

// The level tables, exactly as the tools show them.
constexpr double kGoldenLevels[] = {0, 0.236, 0.382, 0.5, 0.618, 0.8, 1.0, 1.236, 1.382, 1.5, 1.618, 1.8, 2.0};
constexpr double kEighthLevels[] = {0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875, 1.0};
constexpr double kQuarterLevels[] = {0, 0.25, 0.333, 0.5, 1.0};
// A level label's box is 10 pixels high; two labels stand at least this far apart.
constexpr int kLevelLabelPitch = 12;

// Angle lines: ratio, and the labels of the steep and the flat line of each index.
constexpr double kAngleRatios[] = {1.0, 1.0 / 2, 1.0 / 3, 1.0 / 4, 1.0 / 8, 2.0 / 3};
const wchar_t* const kSteepLabels[] = {L"1:1", L"1:2", L"1:3", L"1:4", L"1:8", L"2:3"};
const wchar_t* const kFlatLabels[] = {L"1:1", L"2:1", L"3:1", L"4:1", L"8:1", L"3:2"};

// Each number is both the label of a line and the distance in bars from that line to the next one.
constexpr int kTimeZoneBars[] = {1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233};

// Lives for one PaintObject call and draws one object. Figures either unite bands into the
// object's regions or assign a fresh region outright, so the old regions must already be gone when
// a renderer starts; PaintDrawObjects sees to that. PaintObject fills the fields by position, so
// their order matters.
struct Painter {
    HDC dc;
    const DrawPaneView& view;
    RECT plot;
    HPEN solid, dash, wide, handle;
    tagDrawGDI& o;
    bool showHandles;
    bool selected;

    void Line(POINT a, POINT b, HPEN pen) const {
        quor::select_guard g(dc, pen);
        ::MoveToEx(dc, a.x, a.y, nullptr);
        ::LineTo(dc, b.x, b.y);
    }
    // A segment cut to the plot; the band about what was drawn goes into `region`.
    bool ClippedLine(POINT a, POINT b, HPEN pen, HRGN* region) const {
        // a and b are copies, so clipping does not move the object's own points. The band follows
        // the clipped piece, which keeps parts outside the plot from being picked.
        if (!ClipSegment(plot, &a, &b)) return false;
        Line(a, b, pen);
        if (region) UniteInto(region, BandRegion(a, b));
        return true;
    }
    // One pixel of length is enough: the pens passed here are 5 pixels wide, and the width makes
    // the dot.
    void Dot(POINT p, HPEN pen) const { Line(p, {p.x + 1, p.y}, pen); }
    void Handle(POINT p) const {
        if (showHandles && InsideInclusive(plot, p)) Dot(p, handle);
    }
    // DT_NOCLIP lets a text run past its box, so the boxes given by the callers only align it.
    // DT_NOPREFIX keeps an ampersand from being read as an underline mark.
    void Label(const wchar_t* text, RECT r, UINT format) const {
        ::DrawTextW(dc, text, -1, &r, format | DT_NOPREFIX | DT_NOCLIP);
    }
    // Looks at x alone. A figure with one end scrolled out sideways is still drawn, and one above
    // or below the plot passes here and is left to the clipping.
    bool StartOrEndInPlotWidth() const {
        return (o.ptStart.x >= plot.left && o.ptStart.x <= plot.right) ||
               (o.ptEnd.x >= plot.left && o.ptEnd.x <= plot.right);
    }

    void Segment() {
        ClippedLine(o.ptStart, o.ptEnd, solid, &o.hRgn1);
        // The dot needs its own test, since clipping the line does not stop a dot at an end
        // outside the plot.
        if (o.type == kDrawArrowSegment && InsideInclusive(plot, o.ptEnd)) Dot(o.ptEnd, wide);
        Handle(o.ptStart);
        Handle(o.ptEnd);
    }
    // Both extensions start from ptStart, one away from the end and one through it. When the two
    // points coincide both return the start, and if it lies in the plot the hit region is just the
    // small box BandRegion makes around it.
    void StraightLine() {
        const POINT a = quordrawgeo::BackwardExtension(plot, o.ptStart, o.ptEnd);
        const POINT b = quordrawgeo::ForwardExtension(plot, o.ptStart, o.ptEnd);
        ClippedLine(a, b, solid, &o.hRgn1);
        Handle(o.ptStart);
        Handle(o.ptEnd);
    }
    void Ray() {
        // Only the side beyond the end is extended; the start stays the ray's origin.
        ClippedLine(o.ptStart, quordrawgeo::ForwardExtension(plot, o.ptStart, o.ptEnd), solid, &o.hRgn1);
        Handle(o.ptStart);
        Handle(o.ptEnd);
    }
    void Channel() {
        const POINT s = o.ptStart, e = o.ptEnd;
        ClippedLine(quordrawgeo::BackwardExtension(plot, s, e), quordrawgeo::ForwardExtension(plot, s, e), solid,
                    &o.hRgn1);
        // The offset from the end to the third point shifts the whole line. With start (10,50),
        // end (60,40) and third point (60,70) it is (0,30), so the parallel passes through (10,80)
        // and (60,70). Its band goes into hRgn2, apart from the first line's.
        const LONG ox = o.ptThird.x - e.x, oy = o.ptThird.y - e.y;
        const POINT s2 = {s.x + ox, s.y + oy}, e2 = {e.x + ox, e.y + oy};
        ClippedLine(quordrawgeo::BackwardExtension(plot, s2, e2), quordrawgeo::ForwardExtension(plot, s2, e2), solid,
                    &o.hRgn2);
        Handle(s);
        Handle(e);
        Handle(o.ptThird);
    }
    void Horizontal() {
        ClippedLine({plot.left, o.ptStart.y}, {plot.right, o.ptEnd.y}, solid, &o.hRgn1);
        Handle({plot.left, o.ptStart.y});
        Handle({plot.right, o.ptStart.y});
    }
    void Vertical() {
        // Only the x of the start matters to the line; its y merely places the handle.
        ClippedLine({o.ptStart.x, plot.top}, {o.ptStart.x, plot.bottom}, solid, &o.hRgn1);
        Handle(o.ptStart);
    }

    // The start is level 0 and the end level 1. From 300 up to 200, d is 100 and the level 0.618
    // lands at 238.2, pixel 238. Only the two solid lines get hit regions; the dashed levels pass
    // none. The handle positions at the end are written into the object itself, so ptStart.x and
    // ptEnd.x no longer hold the pixels of its bar positions afterwards.
    void Levels(const double* levels, int count) {
        const int sy = o.ptStart.y, ey = o.ptEnd.y;
        auto across = [&](int y, HPEN pen, HRGN* region) {
            if (y < plot.top || y > plot.bottom) return;
            ClippedLine({plot.left, y}, {plot.right, y}, pen, region);
        };
        across(sy, solid, &o.hRgn1);
        across(ey, solid, &o.hRgn2);
        const long long d = std::llabs(static_cast<long long>(sy) - ey);
        const bool down = ey > sy;
        // `labelled` lets the first label through while lastLabel has no meaning yet. Going up 40
        // pixels from 300, the base is labelled at 300, 23.6% at 290 is only 10 away and goes
        // without, and 38.2% at 284 is 16 away and gets its label.
        int labelled = 0, lastLabel = 0;
        for (int i = 0; i < count; ++i) {
            const int y = ClampPixel(down ? sy + d * levels[i] : sy - d * levels[i]);
            // Stopping at the first level outside relies on the tables being in ascending order:
            // each later level lies farther from the start. Upwards, 10 extra pixels are kept for
            // the label, so with the plot's top at 20 a level at 29 already ends the loop.
            if (down ? y > plot.bottom : y - 10 < plot.top) break;
            across(y, dash, nullptr);
            // Every level keeps its line; its label only when clear of the last one written,
            // so that a figure drawn over a short span does not stack its labels into a smear.
            if (labelled && std::abs(y - lastLabel) < kLevelLabelPitch) continue;
            wchar_t label[32];
            if (levels[i] == 0) wcscpy(label, L"Base");
            else swprintf(label, 32, L"%.2f%%", levels[i] * 100);
            Label(label, {plot.left + 1, y - 12, plot.right, y - 2}, DT_LEFT | DT_TOP | DT_SINGLELINE);
            labelled = 1;
            lastLabel = y;
        }
        // The handles sit in the middle of the two lines.
        o.ptStart.x = o.ptEnd.x = (plot.left + plot.right) / 2;
        Handle(o.ptStart);
        Handle(o.ptEnd);
    }

    void Mark(HICON icon) {
        if (icon) ::DrawIconEx(dc, o.ptStart.x, o.ptStart.y, icon, 16, 16, 0, nullptr, DI_NORMAL);
        // The region is made even when there is no icon to draw, so the mark can still be picked.
        o.hRgn1 = ::CreateRectRgn(o.ptStart.x, o.ptStart.y, o.ptStart.x + 16, o.ptStart.y + 16);
    }

    void Text(HFONT font) {
        // An empty text returns before a region is made, so the object cannot be picked.
        if (!o.text[0]) return;
        quor::select_guard f(dc, font);
        // The text is measured first because its size sets both the drawing box and the hit
        // region; 2 pixels are added each way.
        RECT extent = {0, 0, 0, 0};
        ::DrawTextW(dc, o.text, -1, &extent, DT_CALCRECT | DT_NOPREFIX);
        RECT r = {o.ptStart.x, o.ptStart.y, o.ptStart.x + extent.right + 2, o.ptStart.y + extent.bottom + 2};
        // DT_VCENTER works only together with DT_SINGLELINE, so a text with line breaks is drawn
        // from the top, moved down by 1 pixel.
        if (wcschr(o.text, L'\n')) {
            RECT inner = {r.left, r.top + 1, r.right, r.bottom};
            Label(o.text, inner, DT_CENTER);
        } else {
            Label(o.text, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
        o.hRgn1 = ::CreateRectRgnIndirect(&r);
        // A hovered text gets no outline; only the selected one does.
        if (selected) {
            const POINT outline[5] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom},
                                      {r.left, r.top}};
            quor::select_guard g(dc, solid);
            ::Polyline(dc, outline, 5);
        }
    }

    void Rectangle() {
        const POINT s = o.ptStart, e = o.ptEnd;
        const POINT outline[5] = {s, {e.x, s.y}, e, {s.x, e.y}, s};
        {
            quor::select_guard g(dc, solid);
            ::Polyline(dc, outline, 5);
        }
        const bool straightUp = e.x == s.x && e.y < s.y, straightRight = e.y == s.y && e.x > s.x;
        if (!straightUp && !straightRight) {
            const int l = std::min(s.x, e.x), r = std::max(s.x, e.x), t = std::min(s.y, e.y), b = std::max(s.y, e.y);
            HRGN frame = ::CreateRectRgn(l - 5, t - 5, r + 5, b + 5);
            // Cuts out the middle so that only the border can be picked. Corners (100,100) and
            // (140,130) give an outer box of 95 to 145 by 95 to 135 and a hole of 105 to 135 by
            // 105 to 125. At 10 pixels or less in either direction no hole would remain, and the
            // whole box stays pickable. XOR acts as a subtraction here because the hole lies
            // wholly inside the box.
            if (r - l > 10 && b - t > 10) {
                HRGN inner = ::CreateRectRgn(l + 5, t + 5, r - 5, b - 5);
                ::CombineRgn(frame, frame, inner, RGN_XOR);
                ::DeleteObject(inner);
            }
            o.hRgn1 = frame;
        }
        Handle(s);
        Handle(e);
    }

    void HalfEllipse() {
        const POINT s = o.ptStart, e = o.ptEnd;
        const int a = std::abs(e.x - s.x), b = std::abs(e.y - s.y);
        if (a == 0 || b == 0) return;   // no ellipse through the two points
        // The centre lies level with the end and below or above the start, or level with the start.
        const bool endRightUp = e.x > s.x && e.y < s.y, endLeftDown = e.x < s.x && e.y > s.y;
        // The choice makes a counterclockwise arc from the start pass through the end in all four
        // directions. Start (100,200) and end (160,150) give centre (100,150): the arc runs from
        // the bottom over the rightmost point, which is the end, to the mirror point (100,100) at
        // the top.
        const POINT c = (endRightUp || endLeftDown) ? POINT{s.x, e.y} : POINT{e.x, s.y};
        const RECT box = {c.x - a, c.y - b, c.x + a, c.y + b};
        const POINT mirror = {2 * c.x - s.x, 2 * c.y - s.y};
        {
            quor::select_guard g(dc, solid);
            // The arc direction is a setting of the device context, so the old one is put back
            // after the arc for later drawing.
            const int oldDirection = ::SetArcDirection(dc, AD_COUNTERCLOCKWISE);
            ::Arc(dc, box.left, box.top, box.right, box.bottom, s.x, s.y, mirror.x, mirror.y);
            ::SetArcDirection(dc, oldDirection);
        }
        // The ring about the ellipse, cut to the half that holds the end.
        HRGN ring = ::CreateEllipticRgn(box.left - 5, box.top - 5, box.right + 5, box.bottom + 5);
        // With a half-axis of 5 or less there is no inner ellipse to cut out, and the full outer
        // one is kept.
        if (a > 5 && b > 5) {
            HRGN inner = ::CreateEllipticRgn(box.left + 5, box.top + 5, box.right - 5, box.bottom - 5);
            ::CombineRgn(ring, ring, inner, RGN_DIFF);
            ::DeleteObject(inner);
        }
        RECT half = box;
        // The centre shares either its y or its x with the end, which tells whether to cut left
        // from right or top from bottom. With centre (100,150) and end (160,150), left becomes 100
        // and the right half remains.
        if (e.y == c.y) (e.x > c.x ? half.left : half.right) = c.x;
        else (e.y < c.y ? half.bottom : half.top) = c.y;
        HRGN cut = ::CreateRectRgn(half.left - 5, half.top - 5, half.right + 5, half.bottom + 5);
        ::CombineRgn(ring, ring, cut, RGN_AND);
        ::DeleteObject(cut);
        o.hRgn1 = ring;
        Handle(s);
        Handle(e);
    }

    // The 1:1 family of lines from the start (types 12 and 13); false when the end is not to
    // the right of the start or level with it.
    struct Angle {
        // The end lies above the start, so the lines run to the pane's top instead of its bottom.
        bool up;
        double a;   // x-extent of the 1:1 line at the top (or bottom) of the pane
        double b;   // its rise (or fall) at the right edge
    };
    bool AngleFrom(Angle* out) const {
        const POINT s = o.ptStart, e = o.ptEnd;
        // Both differences are divisors below. On false `out` is left unset, so callers must not
        // use it.
        if (e.x <= s.x || e.y == s.y) return false;
        const double dx = e.x - s.x, width = view.width, height = view.height;
        out->up = e.y < s.y;
        if (out->up) {
            // With start (100,300), end (200,200) and a pane 500 wide, a = 100 * 300 / 100 = 300,
            // so the line meets y = 0 at x = 400, and b = 100 * 400 / 100 = 400 is its rise at x =
            // 500.
            out->a = dx * s.y / (s.y - e.y);
            out->b = (s.y - e.y) * (width - s.x) / dx;
        } else {
            out->a = dx * (height - s.y) / (e.y - s.y);
            out->b = (e.y - s.y) * (width - s.x) / dx;
        }
        return true;
    }
    void Steep(const Angle& g, int i, bool label) {
        const POINT s = o.ptStart, e = o.ptEnd;
        // Taking a fraction of the x-extent over the same height makes the line steeper. With a =
        // 300 from x = 100, ratio 1/2 reaches the top at x = 250. Index 0 is the line through the
        // end point itself and the only solid one.
        const POINT to = {ClampPixel(s.x + g.a * kAngleRatios[i]), g.up ? 0 : view.height};
        ClippedLine(s, to, i == 0 ? solid : dash, &o.hRgn1);
        if (label)
            Label(kSteepLabels[i], {ClampPixel(s.x + (e.x - s.x) * kAngleRatios[i]), e.y - 20, view.width, e.y},
                  DT_LEFT | DT_BOTTOM | DT_SINGLELINE);
    }
    void Flat(const Angle& g, int i, bool label) {
        const POINT s = o.ptStart, e = o.ptEnd;
        // The counterpart of Steep: the full width with a fraction of the rise. With b = 400 from
        // y = 300, ratio 1/2 arrives at the right edge at y = 100.
        const POINT to = {view.width, ClampPixel(g.up ? s.y - g.b * kAngleRatios[i] : s.y + g.b * kAngleRatios[i])};
        ClippedLine(s, to, i == 0 ? solid : dash, &o.hRgn1);
        if (label) {
            // The height of this line at the end's x, so the label sits right on it. The sign of
            // e.y - s.y covers both directions.
            const int y = ClampPixel(s.y + (e.y - s.y) * kAngleRatios[i]);
            Label(kFlatLabels[i], {e.x, y - 20, view.width, y}, DT_LEFT | DT_BOTTOM | DT_SINGLELINE);
        }
    }
    void AngleFan() {
        Angle g;
        if (AngleFrom(&g)) {
            // The upright and the level arm frame the fan. All its lines are united into hRgn1, so
            // any of them picks the object.
            ClippedLine(o.ptStart, {o.ptStart.x, g.up ? 0 : view.height}, solid, &o.hRgn1);
            ClippedLine(o.ptStart, {view.width, o.ptStart.y}, solid, &o.hRgn1);
            // Stops before index 5, the 2:3 ratio, which only SpeedLines draws.
            for (int i = 0; i < 5; ++i) {
                Steep(g, i, true);
                if (i > 0) Flat(g, i, true);   // index 0's flat line is its steep one
            }
        }
        Handle(o.ptStart);
        Handle(o.ptEnd);
    }
    void SpeedLines() {
        Angle g;
        if (AngleFrom(&g)) {
            // The line through the end, then the lines with 1/3 and 2/3 of its rise, at indexes 2
            // and 5 of kAngleRatios.
            Steep(g, 0, false);
            Flat(g, 2, false);
            Flat(g, 5, false);
        }
        Handle(o.ptStart);
        Handle(o.ptEnd);
    }

    // Vertical lines from x0 in steps of `step` while inside the pane; the first lines left of
    // the pane are skipped without drawing.
    void VerticalRun(double x0, double step) {
        // For x0 = -95 and step 10, k is 9 and the run starts at -5, so at most one step lies left
        // of the pane. The step must be positive or the loop would not end; the caller passes at
        // least one bar of at least 1 pixel.
        double k = 0;
        if (x0 < 0) k = std::floor(-x0 / step);
        for (double x = x0 + k * step; x < view.width; x += step)
            ClippedLine({ClampPixel(x), 0}, {ClampPixel(x), view.height}, solid, &o.hRgn1);
    }
    void EqualIntervals() {
        const double pitch = view.Pitch();
        const double d = std::abs(o.ptStart.x - o.ptEnd.x);
        // Points closer than half a bar, or bars under 1 pixel, draw nothing at all, handles and
        // hit region included.
        if (pitch / 2 > d || pitch < 1) return;
        // Whole bars between the points, at least 1. With pitch 8 and points 40 pixels apart n is
        // 5; 6 pixels apart still gives 1.
        const int n = std::max(1, static_cast<int>(d / pitch));
        // The end gets its own line because the run below goes only to the right of the start and
        // would miss an end on its left.
        ClippedLine({o.ptEnd.x, 0}, {o.ptEnd.x, view.height}, solid, &o.hRgn1);
        wchar_t caption[32];
        swprintf(caption, 32, L"间距:%d", n);
        Label(caption, {o.ptStart.x, plot.top + 2, o.ptStart.x + 100, plot.top + 22}, DT_LEFT | DT_TOP | DT_SINGLELINE);
        VerticalRun(o.ptStart.x, n * pitch);
        Handle(o.ptStart);
        Handle(o.ptEnd);
    }
    void TimeZones() {
        const double pitch = view.Pitch();
        if (pitch < 1) return;
        double x = o.ptStart.x;
        // From x = 100 with pitch 8 the lines stand at 100, 108, 124, 148 and 188, each gap being
        // the label of the line before it. The bound 12 is the length of kTimeZoneBars and must
        // follow it.
        for (int i = 0; i < 12 && x < view.width; ++i) {
            const int px = ClampPixel(x);
            ClippedLine({px, 0}, {px, view.height}, solid, &o.hRgn1);
            wchar_t label[16];
            swprintf(label, 16, L"%d", kTimeZoneBars[i]);
            Label(label, {px + 2, plot.top + 2, px + 102, plot.top + 22}, DT_LEFT | DT_TOP | DT_SINGLELINE);
            x += kTimeZoneBars[i] * pitch;
        }
        Handle(o.ptStart);
    }
};

}  // namespace

// Has to run before PaintObject, which takes the pens and the text colour from these members. The
// white handle pen does not depend on the object.
void quorChartDrawing::SetColourPens(COLORREF colour) {
    m_penSolid = quorwb::SharePen(PS_SOLID, 1, colour);
    m_penDash = quorwb::SharePen(PS_DASH, 1, colour);
    m_penWide = quorwb::SharePen(PS_SOLID, 5, colour);
    m_textColour = colour;
}

void quorChartDrawing::PaintDrawObjects(HDC dc) {
    if (!dc) return;
    // Refreshes the pixels before anything is drawn, since the renderers work from ptStart, ptEnd
    // and ptThird alone.
    RecalcDrawPixels();
    const DrawPaneView view = DrawView();
    for (INT_PTR i = 0; i < m_DrawGDIArray.GetSize(); ++i) {
        tagDrawGDI* o = m_DrawGDIArray.GetAt(i);
        if (!o) continue;
        // Comes before the period test so that an object skipped there loses the regions of an
        // earlier paint.
        o->DeleteRegions();
        if (view.paneKind != 204 && o->period != view.period) continue;
        // Colour 0 counts as unset and is replaced by yellow in the object itself, so black cannot
        // be used as an object's colour.
        if (o->colour == 0) o->colour = 0x00FFFF;
        SetColourPens(o->colour);
        const bool selected = i == m_nSelectedDraw;
        // Hovering shows the handles just as selecting does; the selected flag is passed
        // separately for the text outline.
        PaintObject(dc, view, *o, selected || i == m_nHoverDraw, selected);
    }
}

void quorChartDrawing::PaintObject(HDC dc, const DrawPaneView& view, tagDrawGDI& o, bool handles, bool selected) {
    const RECT plot = view.PlotRect();
    Painter p{dc, view, plot, m_penSolid.get(), m_penDash.get(), m_penWide.get(), m_penHandle.get(), o, handles, selected};
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    const COLORREF oldText = ::SetTextColor(dc, m_textColour);
    quor::select_guard font(dc, m_labelFont.get());
    switch (o.type) {
        case kDrawSegment:
        case kDrawArrowSegment:
        case kDrawLine:
        case kDrawRay:
        case kDrawChannel:
        case kDrawHorizontal:
        case kDrawVertical:
            // A line figure with both ends outside the plot's width is skipped whole, so it has
            // neither handles nor a hit region in this paint.
            if (!p.StartOrEndInPlotWidth()) break;
            if (o.type == kDrawLine) p.StraightLine();
            else if (o.type == kDrawRay) p.Ray();
            else if (o.type == kDrawChannel) p.Channel();
            else if (o.type == kDrawHorizontal) p.Horizontal();
            else if (o.type == kDrawVertical) p.Vertical();
            else p.Segment();
            break;
        // The counts are written by hand and must match the lengths of the tables.
        case kDrawGoldenLevels: p.Levels(kGoldenLevels, 13); break;
        case kDrawEighthLevels: p.Levels(kEighthLevels, 9); break;
        case kDrawQuarterLevels: p.Levels(kQuarterLevels, 5); break;
        // The highlighted icon follows `handles`, so it appears for a hovered mark as well as a
        // selected one.
        case kDrawUpMark: p.Mark(m_icons[handles ? 1 : 0].get()); break;
        case kDrawDownMark: p.Mark(m_icons[handles ? 3 : 2].get()); break;
        case kDrawHalfEllipse:
        case kDrawRectangle:
        case kDrawAngleFan:
        case kDrawSpeedLines:
        case kDrawEqualIntervals:
        case kDrawTimeZones:
        case kDrawText: {
            // These figures reach across the pane: they are cut at the plot's edges.
            const int saved = ::SaveDC(dc);
            ::IntersectClipRect(dc, plot.left, plot.top, plot.right, plot.bottom);
            switch (o.type) {
                case kDrawHalfEllipse: p.HalfEllipse(); break;
                case kDrawRectangle: p.Rectangle(); break;
                case kDrawAngleFan: p.AngleFan(); break;
                case kDrawSpeedLines: p.SpeedLines(); break;
                case kDrawEqualIntervals: p.EqualIntervals(); break;
                case kDrawTimeZones: p.TimeZones(); break;
                default: p.Text(m_labelFont.get()); break;
            }
            ::RestoreDC(dc, saved);
            break;
        }
        default: break;   // type 8 and unknown types draw nothing
    }
    ::SetTextColor(dc, oldText);
    ::SetBkMode(dc, oldMode);
}
