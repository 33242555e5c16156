#pragma once
// What the history chart's panes are filled with, free of windows: how a formula's line style is
// drawn, an overlay's bars over the price pane rescaled onto the main instrument's close, and the
// value range of the price pane from the window's bars, the indicator lines over it and the
// overlays. The chart (corvaneHistoryChart::BuildPanes) hands the results to its panes.
#include <cstdint>
#include <vector>

#include "quorrecords.h"
#include "quorwindowbase_api.h"

namespace historychart {

// The pane's draw type of a formula line's style: 1 volume bars (10), 2 sticks (2), 3 coloured
// sticks (18), anything else a line (0).
QUORWB_API int LineDrawType(int style);

// An overlay's window of `n` bars from `first`, of which the first `aligned` exist. `source`
// gets the bars as they are, `shown` the bars that have a close with their prices rescaled onto
// `mainClose` (the main instrument's close at the window's first bar) by the overlay's first
// close in the window, in tenths; both (either may be null) are cleared first.
struct OverlayPlacement {
    enum State {
        kEmpty,    // no close in the window: nothing drawn, the slot is taken
        kNoBase,   // no main close to scale onto: nothing drawn, the slot stays free
        kPlaced,
    } state = kEmpty;
    // The highest high and the lowest low (of lows above 0) as ratios to the overlay's base,
    // over the bars drawn; 0 and 100000 when none.
    double high = 0, low = 100000;
};
QUORWB_API OverlayPlacement PlaceOverlay(const tagHistoryData* bars, int aligned, int first, int n, double mainClose,
                                         tagHistoryData* source, tagHistoryData* shown);
QUORWB_API OverlayPlacement PlaceOverlay(const tagMinuteDataBase* bars, int aligned, int first, int n,
                                         double mainClose, tagMinuteDataBase* source, tagMinuteDataBase* shown);

// The highest high and lowest low (above 0) of the window's bars in raw prices, taken together
// with the valid values above 0 of the indicator lines over the price pane (`lines` arrays over
// all shown bars, in prices; times the divisor, cut toward zero) without the window's last bar.
// 0 and 1e11 when nothing counts.
struct RawRange {
    double high = 0, low = 1e11;
};
QUORWB_API RawRange WindowRange(const tagHistoryData* bars, int first, int n, const std::vector<const double*>& lines,
                                double divisor);
QUORWB_API RawRange WindowRange(const tagMinuteDataBase* bars, int first, int n,
                                const std::vector<const double*>& lines, double divisor);

// The price pane's scale from a raw range: with overlays (`firstClose` the main close at the
// window's start, not 0) the range also takes in the overlays' ratios, all as prices relative to
// that close. A tenth of the height is added above and below; a flat range is opened by 2% each
// way. Returns prices (raw / divisor).
struct PriceScale {
    double top, bottom;
};
QUORWB_API PriceScale PricePaneScale(RawRange raw, double firstClose, bool overlays, double overlayHigh,
                                     double overlayLow, double divisor);

}  // namespace historychart
