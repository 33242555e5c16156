#pragma once
// What the minute chart's panes draw, computed from the shown series without any window: the
// overlay series aligned to the current one slot by slot, the price, average, volume and
// open-interest lines, volume bar directions, and the price scale centred on the reference price
// that every instrument is rescaled onto.
#include <cstdint>
#include <functional>
#include <vector>

#include "quorrecords.h"
#include "quorwindowbase_api.h"

namespace minutechart {

// Trade dates next to a date: previous (n = -1) and next (n = 1); the date itself when none.
using NeighbourDate = std::function<long(long date, int n)>;

// Copies the overlay record that matches current slot i into out[i] for i < count; slots with no
// match stay zero. A match: same date, time and kind byte; or the same time where one side's
// session part belongs to the neighbouring trade date (a night session dated the day before).
QUORWB_API void AlignOverlaySeries(const tagMinuteDataBase* current, const tagMinuteDataBase* overlay, int count,
                                   tagMinuteDataBase* out, const NeighbourDate& neighbour);

// Where an alignment walk stood when it first reached records that may change before the next
// walk: the current's slots from currentFrom on, the overlay's from overlayFrom on. A later walk
// over the same arrays, unchanged before those slots, goes on from there.
struct AlignResume {
    int currentFrom = 0;
    int overlayFrom = 0;
    bool held = false;   // i and j hold such a place
    int i = 0;
    int j = 0;
};
// AlignOverlaySeries, from `resume`'s place when it holds one (out before resume.i is kept as the
// walk that recorded it left it); records the place for the next walk.
// Returns the first slot of `out` this walk wrote (0 for a whole walk).
QUORWB_API int AlignOverlaySeriesFrom(const tagMinuteDataBase* current, const tagMinuteDataBase* overlay, int count,
                                      tagMinuteDataBase* out, const NeighbourDate& neighbour, AlignResume& resume);

struct PriceSeriesInput {
    const tagMinuteDataBase* current = nullptr;          // the shown series of the instrument
    std::vector<const tagMinuteDataBase*> overlays;      // aligned; null for one without data
    int bars = 0;                                        // slots with data (A)
    int market = 0;
    int type = 0;                                        // instrument type byte
    int priceRows = 11;                                  // grid rows of the price pane
    bool leastRange = true;                              // at least 0.1 % (1 % for an index)
};

struct PriceSeries {
    std::vector<double> average, price, volume, openInterest;
    std::vector<std::vector<double>> overlay;            // rescaled onto the reference price
    std::vector<int> direction;                          // +1 rose, -1 fell, 0 unchanged
    double reference = 0, top = 0, bottom = 0, middle = 0;
    double volumeMax = 0, openInterestMax = 0, openInterestMin = 0;
};

// Lines and scale of the price and volume panes. A reference or base of 0 leaves the scale at
// the reference with the least range and the overlay unscaled, never divided by 0. The half range
// is a whole multiple of the rows above the reference (priceRows + 1) / 2, in price units.
QUORWB_API PriceSeries BuildPriceSeries(const PriceSeriesInput& in);
// The same into `out`, reusing the memory its lines hold (a chart rebuilds them on every tick).
QUORWB_API void BuildPriceSeries(const PriceSeriesInput& in, PriceSeries& out);

// Where a build stood before slot `slot` (each instrument's range and base, the volume and open
// interest scales), with what it was built for: a later build into the same lines goes on from
// there instead of walking every instrument's ten days again.
struct PriceResume {
    struct Instrument {
        bool shown = false;   // has a series
        double high = 0, low = 0, base = 0;
        int32_t previousOi = 0;
        double scaledBy = 0;   // the base an overlay's whole line was rescaled by (0: not rescaled)
    };
    bool held = false;
    int slot = 0;
    int market = 0, type = 0, priceRows = 0;
    bool leastRange = false;
    double volumeMax = 0, openInterestMax = 0, openInterestMin = 0;
    bool oiSeen = false;
    std::vector<Instrument> instruments;
};
// BuildPriceSeries into `out` as the last build with `resume` left it, where the series given
// differ from the ones that build had only from slot `changedFrom` on: it goes on from the place
// `resume` holds when that lies at or before changedFrom, else builds whole. Records the place
// at slot `keepFrom` (before which the next build's series will not change) for the next one.
// `out` ends as a whole build of `in` would leave it.
QUORWB_API void BuildPriceSeriesFrom(const PriceSeriesInput& in, int changedFrom, int keepFrom, PriceSeries& out,
                                     PriceResume& resume);

}  // namespace minutechart
