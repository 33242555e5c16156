#pragma once
// What the minute chart's panes are filled with, computed from the built series without any
// window: each pane's lines, value scale and value labels. The chart copies them into its panes.
#include <windows.h>

#include <vector>

#include "minuteseries.h"
#include "quorChartBase.h"
#include "quorrecords.h"
#include "quorwindowbase_api.h"

namespace minutechart {

// One pane's picture of the series: `lines` values per bar (the invalid marker where a line
// draws nothing), its value scale and the labels on it.
struct PaneFill {
    std::vector<std::vector<double>> lines;
    double valueMax = 0, valueMin = 0, baseValue = 0;
    std::vector<tagChartValueLabel> labels;
};

struct PriceLabelColours {
    COLORREF up = 0, down = 0, flat = 0;
};

// The price pane of `bars` bars with `lineCount` lines: average (0), price (1), an unused line
// (2) and the overlays (3 on). A minute without a price, and an overlay's minute without one,
// draw nothing. Labels: the reference in the middle with "0.00%", rising above, falling below,
// one on each grid line of `rows` rows, or on every second (third...) line counted from the
// reference when the value scale (`valueHeight` pixels) is too short for one per line. Prices
// are formatted as `instrument`'s.
QUORWB_API void FillPricePane(const PriceSeries& s, int bars, int lineCount, int rows, int valueHeight,
                              const tagStockBaseIndex* instrument, const PriceLabelColours& colours, PaneFill& out);

// The volume pane (or the money-flow pane) of `bars` bars: volume sticks on a scale from 0 to the
// highest volume, and with `openInterestLine` the open interest mapped onto that scale (the
// middle when it never changed; nothing where it is 0). Labels on each of `rows` grid lines in
// `labelColour`: the volume on the left; on the right the open interest at that height with
// `openInterestLabels`, else the volume again.
QUORWB_API void FillVolumePane(const PriceSeries& s, int bars, int rows, bool openInterestLine,
                               bool openInterestLabels, COLORREF labelColour, PaneFill& out);

}  // namespace minutechart
