// quorChartBase: the grid and axes under the series: the area under a line, the vertical and
// horizontal grid, the time and value labels, the last-value lines and the plot frame. Where each
// goes comes from chartaxes.cpp; this draws it.
#include <algorithm>
#include <string>
#include <vector>

#include "chartaxes.h"
#include "chartpane_gdi.h"
#include "quorDib.h"
#include "quorChartBase.h"
#include "unique_handle.h"
#include "uwpEnv.h"

using namespace chartpane;

namespace {

int PaneValueToY(double value, const void* pane) {
    return static_cast<const quorChartBase*>(pane)->ValueToY(value, 0, 1);
}

// Which pixels a 1-pixel pen sets on a horizontal or vertical line from `from` to `to` (MoveToEx,
// LineTo), learned from GDI itself by drawing that line once into a bitmap of its own: the dots of
// a dotted grid line are then set straight in the picture's pixels, the ones GDI would set.
struct StrokeMask {
    LOGPEN pen{};
    bool vertical = false;
    int from = 0, to = 0;
    bool usable = false;
    std::vector<unsigned char> on;   // per pixel from `from`
};

bool SamePen(const LOGPEN& a, const LOGPEN& b) {
    return a.lopnStyle == b.lopnStyle && a.lopnWidth.x == b.lopnWidth.x && a.lopnColor == b.lopnColor;
}

// The mask of `pen` (a 1-pixel pen of colour `pixel`, drawn with a transparent background) for
// the line; null when GDI is left to draw it. Kept per thread: the panes of a chart share
// their pens and their lines' lengths, so a paint learns nothing new.
const StrokeMask* MaskOf(const LOGPEN& pen, uint32_t pixel, bool vertical, int from, int to) {
    thread_local std::vector<StrokeMask> known;
    for (const StrokeMask& m : known)
        if (m.vertical == vertical && m.from == from && m.to == to && SamePen(m.pen, pen)) return m.usable ? &m : nullptr;
    if (from < 0 || to <= from || to > kChartPixelLimit) return nullptr;
    if (known.size() >= 16) known.erase(known.begin());
    known.push_back(StrokeMask{pen, vertical, from, to, false, {}});
    StrokeMask& m = known.back();
    quordraw::Dib line(vertical ? 1 : to + 1, vertical ? to + 1 : 1);
    quor::unique_hpen gdiPen(::CreatePenIndirect(&pen));
    if (!line.valid() || !gdiPen) return nullptr;
    const uint32_t blank = pixel ^ 0xFFFFFFu;
    for (int k = 0; k <= to; ++k) line.bits()[k] = blank;
    {
        quor::select_guard s(line.dc(), gdiPen.get());
        ::SetBkMode(line.dc(), TRANSPARENT);
        Line(line.dc(), vertical ? 0 : from, vertical ? from : 0, vertical ? 0 : to, vertical ? to : 0);
    }
    ::GdiFlush();
    m.on.assign(static_cast<size_t>(to - from), 0);
    for (int k = 0; k <= to; ++k) {
        const uint32_t got = line.bits()[k];
        if (got == blank) continue;
        // A pixel of another colour, or outside the line's run: not a stroke the mask can give.
        if (got != pixel || k < from || k >= to) return nullptr;
        m.on[static_cast<size_t>(k - from)] = 1;
    }
    m.usable = true;
    return &m;
}

// The grid's lines in the order given, in the pane's own pixels where the DC draws straight
// into them (PixelTarget) and the pen is 1 pixel wide with a transparent background; by GDI
// otherwise.
class GridInk {
public:
    GridInk(HDC dc, HBITMAP pixels) : dc_(dc), pixels_(dc, pixels) {
        usable_ = pixels_.Usable() && ::GetBkMode(dc) == TRANSPARENT;
    }
    void Line(HGDIOBJ pen, int x1, int y1, int x2, int y2) {
        if (usable_ && (x1 == x2 || y1 == y2) && Pixels(pen, x1, y1, x2, y2)) return;
        quor::select_guard s(dc_, pen);
        chartpane::Line(dc_, x1, y1, x2, y2);
        if (usable_) ::GdiFlush();   // before the next line sets pixels over it
    }

private:
    bool Pixels(HGDIOBJ pen, int x1, int y1, int x2, int y2) {
        LOGPEN lp{};
        if (!pen || ::GetObjectW(pen, sizeof lp, &lp) != sizeof lp || lp.lopnWidth.x > 1) return false;
        bool ok = false;
        const uint32_t pixel = PixelTarget::Pixel(lp.lopnColor, ok);
        if (!ok || lp.lopnStyle == PS_NULL) return false;
        if (lp.lopnStyle == PS_SOLID) return pixels_.Line(x1, y1, x2, y2, pixel);
        const bool vertical = x1 == x2;
        const StrokeMask* mask = MaskOf(lp, pixel, vertical, vertical ? y1 : x1, vertical ? y2 : x2);
        if (!mask) return false;
        if (vertical) pixels_.Column(x1, y1, mask->on, pixel);
        else pixels_.Row(y1, x1, mask->on, pixel);
        return true;
    }

    HDC dc_;
    PixelTarget pixels_;
    bool usable_ = false;
};

}  // namespace

void quorChartBase::DrawGridAndAxes(HDC dc) {
    const chartaxes::PlotFrame frame{width, height, marginLeft, marginRight, marginTop, marginBottom, titleHeight};
    quor::select_guard dotted(dc, PenOr(gridDotPen.get()));
    ::SetBkMode(dc, TRANSPARENT);
    PaintArea(dc);
    PaintGrid(dc, frame);
    PaintTimeLabels(dc, frame);
    PaintValueLabels(dc, frame);
    PaintLastValues(dc);

    // Plot frame, both far edges included.
    quor::select_guard frameLine(dc, PenOr(gridPen.get()));
    const int plotBottom = height - marginBottom;
    const POINT box[5] = {{marginLeft, marginTop},
                          {width - marginRight - 1, marginTop},
                          {width - marginRight - 1, plotBottom},
                          {marginLeft, plotBottom},
                          {marginLeft, marginTop}};
    ::Polyline(dc, box, 5);
}

// The area under a line.
void quorChartBase::PaintArea(HDC dc) {
    if (!fillArea) return;
    const int bars = std::max(0, std::min(barCount, capacity));
    const int plotBottom = height - marginBottom;
    const int line = paneKind == kPaneKindCloseLine ? lineCount : fillAreaLine;
    const double* v = (line >= 0 && line < kChartLineMax && (paneKind == kPaneKindCloseLine || line < lineCount))
                          ? ChartOutputLine[line] : nullptr;
    if (!v) return;
    int first = 0;
    while (first < bars && !Valid(v[first])) ++first;
    std::vector<POINT> pts;
    for (int i = first; i < bars && Valid(v[i]); ++i) pts.push_back(POINT{LinePointX(i), ValueToY(v[i], 0, 1)});
    if (pts.empty()) return;
    std::vector<POINT> area;
    area.push_back(POINT{marginLeft, pts.front().y + 1});
    area.insert(area.end(), pts.begin(), pts.end());
    area.push_back(POINT{pts.back().x, plotBottom});
    area.push_back(POINT{marginLeft, plotBottom});
    quor::unique_hbrush brush(::CreateSolidBrush(areaColour));
    quor::unique_hpen pen(::CreatePen(PS_SOLID, 1, areaColour));
    quor::select_guard sb(dc, brush.get());
    quor::select_guard sp(dc, pen.get());
    ::Polygon(dc, area.data(), static_cast<int>(area.size()));
}

void quorChartBase::PaintGrid(HDC dc, const chartaxes::PlotFrame& frame) {
    const int plotBottom = height - marginBottom;
    chartaxes::VerticalGridInput grid;
    grid.useSlots = useGridSlots != 0;
    grid.slots.assign(gridSlots, gridSlots + kChartGridSlotMax);
    grid.fixedCount = fixedGridCount;
    grid.slotCount = slotCount;
    grid.evenCount = evenGridCount;
    grid.splitSlot = splitSlot;
    GridInk ink(dc, layer_.PixelBitmap());
    for (const chartaxes::GridLine& g : chartaxes::VerticalGrid(frame, grid))
        ink.Line(g.strong ? PenOr(gridPen.get()) : PenOr(gridDotPen.get()), g.at, marginTop + 1, g.at, plotBottom - 1);
    for (const chartaxes::GridLine& g : chartaxes::HorizontalGrid(frame, hGridCount, valueMax, valueMin, baseValue))
        ink.Line(g.strong ? PenOr(middlePen.get()) : PenOr(gridDotPen.get()), marginLeft, g.at, width - marginRight, g.at);
}

void quorChartBase::PaintTimeLabels(HDC dc, const chartaxes::PlotFrame& frame) {
    const int lines = std::max(0, std::min(lineCount, kChartLineMax));
    chartaxes::TimeAxis axis;
    axis.barLabels = barLayout != 0;
    for (int m = 0; m < lines; ++m) axis.barLabels = axis.barLabels || drawTypes[m] == 4 || drawTypes[m] == 5;
    axis.barGap = barGap;
    axis.barWidth = barWidth;
    axis.slotCount = slotCount;
    axis.clamp = clampTimeLabels != 0;
    RECT clip{};
    axis.clipLeft = ::GetClipBox(dc, &clip) != ERROR ? static_cast<int>(clip.left) : 0;
    const int labels = std::max(0, std::min(timeLabelCount, kChartTimeLabelMax));
    for (int k = 0; k < labels; ++k) {
        const tagChartTimeLabel& t = timeLabels[k];
        chartaxes::TimeLabelBox place = chartaxes::TimeLabelPlace(frame, axis, t.slot);
        ::SetTextColor(dc, t.colour);
        if (!place.shown) continue;
        ::DrawTextW(dc, t.label, static_cast<int>(wcsnlen(t.label, 48)), &place.box, place.format);
    }
}

void quorChartBase::PaintValueLabels(HDC dc, const chartaxes::PlotFrame& frame) {
    std::vector<double> placed;
    for (int k = 0; k < std::max(0, std::min(valueLabelCount, kChartValueLabelMax)); ++k)
        placed.push_back(valueLabels[k].value);
    const UINT single = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
    for (const chartaxes::ValueLabelPlace& v : chartaxes::ValueLabelPlaces(frame, placed, evenLabelCount, valueMin,
                                                                             valueMax, barCount, PaneValueToY, this)) {
        const tagChartValueLabel& l = valueLabels[v.index];
        ::SetTextColor(dc, v.plain ? uwpEnv.textColor : l.colour);
        const int leftLen = static_cast<int>(wcsnlen(l.left, 32));
        if (marginLeft > 10 && leftLen > 0) {
            RECT r{2, v.top, marginLeft - 3, v.top + kChartValueLabelHeight};
            ::DrawTextW(dc, l.left, leftLen, &r, single | DT_RIGHT);
        }
        if (marginRight > 10) {
            RECT r{width - marginRight + 3, v.top, width - 3, v.top + kChartValueLabelHeight};
            ::DrawTextW(dc, l.right, static_cast<int>(wcsnlen(l.right, 16)), &r, single | DT_LEFT);
        }
    }
}

// The last value of each line that asks for it: a line across the plot and its value in a box
// in the right margin.
void quorChartBase::PaintLastValues(HDC dc) {
    if (barCount <= 0) return;
    const int lines = std::max(0, std::min(lineCount, kChartLineMax));
    const int last = std::min(barCount, capacity) - 1;
    for (int m = 0; m < lines; ++m) {
        if ((drawTypes[m] != 0 && drawTypes[m] != 20) || !lineRegions[m].lastValueLabel) continue;
        const double* v = ChartOutputLine[m];
        if (!v || last < 0 || !Valid(v[last])) continue;
        const int y = ValueToY(v[last], 0, 1);
        {
            quor::select_guard pen(dc, PenOr(lastValuePen.get()));
            Line(dc, marginLeft, y, width - marginRight, y);
        }
        const double q = v[last] / PriceDivisor();
        if (q < 0) continue;
        const std::wstring text = chartaxes::LastValueText(q, priceDecimals);
        {
            quor::select_guard pen(dc, PenOr(labelPen.get()));
            quor::select_guard brush(dc, labelBrush.get());
            ::Rectangle(dc, width - marginRight, y - 10, width - 1, y + 10);
        }
        RECT box{width - marginRight, y - 10, width - 1, y + 10};
        ::SetTextColor(dc, 0x70CFF9);
        ::DrawTextW(dc, text.c_str(), -1, &box, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
}
