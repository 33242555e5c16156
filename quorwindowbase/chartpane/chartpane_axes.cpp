// quorChartBase: the grid and axes under the series: the area under a line, the vertical and
// horizontal grid, the time and value labels, the last-value lines and the plot frame. Where each
// goes comes from chartaxes.cpp; this draws it.
#include <algorithm>
#include <string>
#include <vector>

#include "chartaxes.h"
#include "chartpane_gdi.h"
#include "quorChartBase.h"
#include "unique_handle.h"
#include "uwpEnv.h"

using namespace chartpane;

namespace {

int PaneValueToY(double value, const void* pane) {
    return static_cast<const quorChartBase*>(pane)->ValueToY(value, 0, 1);
}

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
    for (const chartaxes::GridLine& g : chartaxes::VerticalGrid(frame, grid)) {
        quor::select_guard pen(dc, g.strong ? PenOr(gridPen.get()) : PenOr(gridDotPen.get()));
        Line(dc, g.at, marginTop + 1, g.at, plotBottom - 1);
    }
    for (const chartaxes::GridLine& g : chartaxes::HorizontalGrid(frame, hGridCount, valueMax, valueMin, baseValue)) {
        quor::select_guard pen(dc, g.strong ? PenOr(middlePen.get()) : PenOr(gridDotPen.get()));
        Line(dc, marginLeft, g.at, width - marginRight, g.at);
    }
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
