#pragma once
// The minute chart's time axis and pane layout, free of windows: how many slots one to ten days
// take, where the opening line, the day separators and the vertical grid lines fall, which time
// labels stand under a multi-day axis, and how many grid rows a pane of a given height gets.
#include <string>
#include <vector>

#include "quorwindowbase_api.h"

namespace minutechart {

// Slots the x axis is divided into for `days` shown days of a market. Several days of a stock
// exchange leave out each day's call-auction minutes.
QUORWB_API int TotalSlots(int market, int days);

// Vertical grid of the panes.
struct MinuteGrid {
    int openingSlot = 0;          // where the plot colour changes (the last day's start)
    int separators = 0;           // leading entries of `slots` drawn solid: the day boundaries
    std::vector<int> slots;       // at most 20 positions
};
// One day: the market's row (markets 0..8; none for others) with the opening at slot 11 on the
// stock exchanges. Several days: a separator at the start of each day after the first, then the
// market's own lines moved onto the last day.
QUORWB_API MinuteGrid BuildMinuteGrid(int market, int days, int totalSlots);

struct TimeLabel {
    int slot;
    std::wstring text;
};
// The labels under a multi-day axis: the shown dates ("%d/%d/%d") at the start of each day, then
// the market's labels of one day (`dayLabels`, as the pane's session table gives them) moved
// onto the last day, without the first (the first two on the stock exchanges), at most `keep`.
QUORWB_API std::vector<TimeLabel> MultiDayLabels(int market, const std::vector<long>& dates, int totalSlots,
                                                 const std::vector<TimeLabel>& dayLabels, int keep);

// Leaves out the labels after the first `keepFirst` (the dates) whose centre would come closer
// than `minGap` pixels to a label kept before, on an axis of `slots` slots `plotWidth` wide: a
// day of a round-the-clock market squeezed into a tenth of the width would otherwise print its
// hours over one another.
QUORWB_API std::vector<TimeLabel> ThinTimeLabels(const std::vector<TimeLabel>& labels, size_t keepFirst, int slots,
                                                 int plotWidth, int minGap);

// Horizontal grid rows of the price pane (11, 7 or 3) and of the volume and third panes
// (5, 4 or 3) for a pane height.
QUORWB_API int PriceRows(int height);
QUORWB_API int VolumeRows(int height);
// Price labels go on every n-th grid line (counted from the reference's line in the middle) so
// that two labels are at least a label's height apart on a value scale `valueHeight` pixels high
// cut into rows + 1 rows.
QUORWB_API int PriceLabelEvery(int valueHeight, int rows);

// Bar width and gap of `slots` slots spread over a plot `plotWidth` pixels wide.
struct BarGeometry {
    double width;
    double gap;
};
QUORWB_API BarGeometry SlotGeometry(int plotWidth, int slots);

}  // namespace minutechart
