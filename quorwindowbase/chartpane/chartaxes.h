#pragma once
// Where the chart pane's grid, scales and labels go, free of windows and DCs: the vertical and
// horizontal grid lines, the box and alignment of each time label, the height of each value
// label, and the text of a last-value label. The pane draws what these give.
#include <windows.h>

#include <string>
#include <vector>

#include "quorwindowbase_api.h"

namespace chartaxes {

// The pane's size and margins around the plot; the title takes the plot's first rows.
struct PlotFrame {
    int width = 0, height = 0;
    int marginLeft = 0, marginRight = 0, marginTop = 0, marginBottom = 0;
    int titleHeight = 0;
    int PlotWidth() const { return width - marginLeft - marginRight; }
    int PlotBottom() const { return height - marginBottom; }
};

struct GridLine {
    int at;        // x of a vertical line, y of a horizontal one
    bool strong;   // vertical: drawn in the solid grid pen; horizontal: the reference's middle line
};

struct VerticalGridInput {
    bool useSlots = false;
    std::vector<int> slots;   // with useSlots: lines at these slots, up to the first 0
    int fixedCount = 0;       // leading slots drawn solid (day boundaries)
    int slotCount = 0;
    int evenCount = 0;        // else: this many dotted lines spread evenly after the split
    int splitSlot = 0;        // the slot where the plot's colour changes; a solid line there
};
// Vertical grid lines, each from marginTop + 1 to PlotBottom() - 1.
QUORWB_API std::vector<GridLine> VerticalGrid(const PlotFrame& frame, const VerticalGridInput& in);

// `rows` horizontal lines across the plot below the title, evenly spaced (never more than the
// plot's pixel rows); the middle one is `strong` when the scale is symmetric about baseValue.
QUORWB_API std::vector<GridLine> HorizontalGrid(const PlotFrame& frame, int rows, double valueMax, double valueMin,
                                                double baseValue);

struct TimeAxis {
    bool barLabels = false;   // centred on bars (bar geometry) rather than on slots
    double barGap = 1, barWidth = 0;
    int slotCount = 0;
    bool clamp = true;        // labels at the ends are moved inside the pane, left-aligned
    int clipLeft = 0;         // the DC's clip: a label wholly left of it is not drawn
};
struct TimeLabelBox {
    RECT box;
    UINT format;   // DrawText format
    bool shown;    // false: no height (a pane without a time axis) or wholly outside the clip
};
// The box under the plot of a time label at `slot`: 60 pixels wide centred on its slot or bar
// (40 on a tall time axis), word-wrapped.
QUORWB_API TimeLabelBox TimeLabelPlace(const PlotFrame& frame, const TimeAxis& axis, double slot);

struct ValueLabelPlace {
    int index;     // into the pane's value labels
    int top;       // of its text box
    bool plain;    // drawn in the text colour rather than its own
};
// Where the value labels stand. Placed labels (`placed`, their values) sit centred on their
// value, by `toY`, one at the foot lifted inside the plot; a label outside the scale is left out.
// A flat scale shows the first label alone in the middle, and only with bars. Without placed
// labels, `spread` labels are spread evenly from the top of the plot to its foot.
QUORWB_API std::vector<ValueLabelPlace> ValueLabelPlaces(const PlotFrame& frame, const std::vector<double>& placed,
                                                         int spread, double valueMin, double valueMax, int barCount,
                                                         int (*toY)(double value, const void* context),
                                                         const void* context);

// The text of a last-value label: the value with the pane's price decimals (0, 1, 3; 2 for any
// other), a whole number kept within +-2e9.
QUORWB_API std::wstring LastValueText(double value, int decimals);

}  // namespace chartaxes
