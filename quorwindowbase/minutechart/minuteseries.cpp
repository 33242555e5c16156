// The minute chart's lines and price scale, computed from the shown series.
#include "minuteseries.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace minutechart {

namespace {

// Futures and spot: previous settlement and open interest sit in the record's extension.
int32_t PreSettle(const tagMinuteDataBase& r) {
    int32_t v;
    memcpy(&v, reinterpret_cast<const uint8_t*>(&r) + 74, 4);
    return v;
}
int32_t OpenInterest(const tagMinuteDataBase& r) {
    int32_t v;
    memcpy(&v, reinterpret_cast<const uint8_t*>(&r) + 86, 4);
    return v;
}
bool SettlesDaily(int type) { return type >= 5 && type <= 12; }

// Orders two records on the time line: trade date, then time, then kind byte.
bool Earlier(const tagMinuteDataBase& a, const tagMinuteDataBase& b) {
    if (a.tradeDate != b.tradeDate) return a.tradeDate < b.tradeDate;
    if (a.time != b.time) return a.time < b.time;
    return a.state < b.state;
}

bool Matches(const tagMinuteDataBase& c, const tagMinuteDataBase& o, const NeighbourDate& neighbour) {
    if (c.tradeDate == o.tradeDate && c.time == o.time && c.state == o.state) return true;
    if (c.time != o.time || !neighbour) return false;
    const long prev = neighbour(c.tradeDate, -1), next = neighbour(c.tradeDate, 1);
    return (o.state == 3 && o.tradeDate == prev && c.state != 3) || (o.state == 1 && o.tradeDate == next && c.state != 1) ||
           (c.state == 1 && o.state == 2 && o.tradeDate == prev) || (c.state == 3 && o.state == 2 && o.tradeDate == next);
}

}  // namespace

void AlignOverlaySeries(const tagMinuteDataBase* current, const tagMinuteDataBase* overlay, int count,
                        tagMinuteDataBase* out, const NeighbourDate& neighbour) {
    AlignResume whole;
    AlignOverlaySeriesFrom(current, overlay, count, out, neighbour, whole);
}

void AlignOverlaySeriesFrom(const tagMinuteDataBase* current, const tagMinuteDataBase* overlay, int count,
                            tagMinuteDataBase* out, const NeighbourDate& neighbour, AlignResume& resume) {
    count = std::max(count, 0);
    int i = 0, j = 0;
    if (resume.held && resume.i >= 0 && resume.i <= count && resume.j >= 0 && resume.j <= count) {
        i = resume.i;
        j = resume.j;
    }
    memset(out + i, 0, (size_t)(count - i) * sizeof *out);
    resume.held = false;
    // Each step reads current[i] and overlay[j] only: until i or j reaches the slots that may
    // change, the walk goes the same way.
    auto mark = [&] {
        if (resume.held || (i < resume.currentFrom && j < resume.overlayFrom)) return;
        resume.held = true;
        resume.i = i;
        resume.j = j;
    };
    mark();
    while (i < count && j < count && current[i].tradeDate != 0 && overlay[j].tradeDate != 0) {
        if (Matches(current[i], overlay[j], neighbour)) {
            out[i++] = overlay[j++];
        } else if (Earlier(overlay[j], current[i])) {
            ++j;   // every step moves one of the two on, so the walk ends
        } else {
            ++i;
        }
        mark();
    }
}

PriceSeries BuildPriceSeries(const PriceSeriesInput& in) {
    PriceSeries s;
    BuildPriceSeries(in, s);
    return s;
}

void BuildPriceSeries(const PriceSeriesInput& in, PriceSeries& s) {
    const int bars = in.current ? std::max(in.bars, 0) : 0;
    const bool futuresMarket = in.market >= 2 && in.market <= 6;
    s.average.assign((size_t)bars, 0);
    s.price.assign((size_t)bars, 0);
    s.volume.assign((size_t)bars, 0);
    s.openInterest.assign((size_t)bars, 0);
    s.direction.assign((size_t)bars, 0);
    s.overlay.resize(in.overlays.size());
    for (std::vector<double>& o : s.overlay) o.assign((size_t)bars, 0);
    s.reference = s.top = s.bottom = s.middle = 0;
    s.volumeMax = s.openInterestMax = 0;
    s.openInterestMin = 0;
    bool oiSeen = false;

    double bestRatio = 0;
    const size_t instruments = 1 + in.overlays.size();
    for (size_t e = 0; e < instruments; ++e) {
        const tagMinuteDataBase* series = e == 0 ? in.current : in.overlays[e - 1];
        if (!series) continue;
        double high = 0, low = 0, base = 0;
        int32_t previousOi = 0;
        for (int f = 0; f < bars; ++f) {
            const tagMinuteDataBase& r = series[f];
            if (base == 0) base = SettlesDaily(in.type) ? PreSettle(r) : r.refPrice;
            int32_t oi = OpenInterest(r);
            if (oi == 0) oi = previousOi;
            previousOi = oi;
            int32_t price = r.close, average = r.averagePrice;
            if (price == -1) price = 0, average = 0;
            if (price < 0) continue;
            auto track = [&](double v) {
                if (v == 0) return;
                high = std::max(high, v);
                low = low == 0 ? v : std::min(low, v);
            };
            track(price);
            if (e > 0) {
                s.overlay[e - 1][(size_t)f] = price;
                continue;
            }
            if (in.type != 10 && average != 0) track(average / 10.0);
            s.price[(size_t)f] = price;
            const bool ownAverage = average != 0 && in.type != 3 && in.type != 10;
            const bool auction = (in.market == 0 || in.market == 1) && r.time <= 34259;
            s.average[(size_t)f] = ownAverage && !auction ? average / 10.0 : price;
            s.volume[(size_t)f] = (double)r.volume;
            s.volumeMax = std::max(s.volumeMax, (double)r.volume);
            if (futuresMarket) {
                s.openInterest[(size_t)f] = oi;
                s.openInterestMax = oiSeen ? std::max(s.openInterestMax, (double)oi) : oi;
                s.openInterestMin = oiSeen ? std::min(s.openInterestMin, (double)oi) : oi;
                oiSeen = true;
            }
            if (f > 0) {
                const double before = s.price[(size_t)f - 1];
                s.direction[(size_t)f] = price > before ? 1 : price < before ? -1 : 0;
            }
        }
        if (e == 0) s.reference = bars > 0 ? (SettlesDaily(in.type) ? PreSettle(series[0]) : series[0].refPrice) : 0;
        // An instrument without a reference cannot be set against the others: it adds no range.
        if (base <= 0 || high == 0) continue;
        const double half = std::max({std::fabs(high - base), std::fabs(low - base), (in.priceRows + 1) / 2.0});
        bestRatio = std::max(bestRatio, half / base);
        if (e > 0) {
            for (double& v : s.overlay[e - 1])
                if (v != 0 && s.reference > 0) v = s.reference * (1 + (v - base) / base);
        }
    }
    if (in.leastRange) {
        bestRatio += 0.001;
        if (in.type == 3) bestRatio = std::max(bestRatio, 0.01);
    }
    double reference = s.reference;
    if (reference <= 0) {
        // No previous close: centre on the first price so the line still shows.
        for (int f = 0; f < bars && reference <= 0; ++f) reference = s.price[(size_t)f];
    }
    const double least = (in.priceRows + 1) / 2.0;
    double half = std::max(reference > 0 ? std::floor(reference * bestRatio + 0.5) : 0, least);
    // Each grid row spans a whole number of price units, so that every row's line carries an
    // exact price: with a fractional step the rounded labels fall in close pairs on a narrow
    // day (29.08 right above 29.07, then a gap).
    const int rowsAbove = std::max(1, (in.priceRows + 1) / 2);
    half = std::ceil(half / rowsAbove) * rowsAbove;
    s.top = reference + half;
    s.bottom = reference - half;
    s.middle = (s.top + s.bottom) / 2;
}

}  // namespace minutechart
