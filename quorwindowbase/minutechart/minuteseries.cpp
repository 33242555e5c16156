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

int AlignOverlaySeriesFrom(const tagMinuteDataBase* current, const tagMinuteDataBase* overlay, int count,
                           tagMinuteDataBase* out, const NeighbourDate& neighbour, AlignResume& resume) {
    count = std::max(count, 0);
    int i = 0, j = 0;
    if (resume.held && resume.i >= 0 && resume.i <= count && resume.j >= 0 && resume.j <= count) {
        i = resume.i;
        j = resume.j;
    }
    const int start = i;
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
    return start;
}

PriceSeries BuildPriceSeries(const PriceSeriesInput& in) {
    PriceSeries s;
    BuildPriceSeries(in, s);
    return s;
}

void BuildPriceSeries(const PriceSeriesInput& in, PriceSeries& s) {
    PriceResume none;
    BuildPriceSeriesFrom(in, 0, 0, s, none);
}

void BuildPriceSeriesFrom(const PriceSeriesInput& in, int changedFrom, int keepFrom, PriceSeries& s,
                          PriceResume& resume) {
    const int bars = in.current ? std::max(in.bars, 0) : 0;
    const bool futuresMarket = in.market >= 2 && in.market <= 6;
    const size_t instruments = 1 + in.overlays.size();
    auto shown = [&](size_t e) { return (e == 0 ? in.current : in.overlays[e - 1]) != nullptr; };
    // Going on needs the same instruments and settings and lines as that build left them.
    bool resumable = resume.held && resume.slot > 0 && resume.slot <= changedFrom && resume.slot <= bars &&
                     resume.market == in.market && resume.type == in.type && resume.priceRows == in.priceRows &&
                     resume.leastRange == in.leastRange && resume.instruments.size() == instruments &&
                     s.overlay.size() == in.overlays.size() && s.price.size() >= (size_t)resume.slot;
    for (size_t e = 0; e < instruments && resumable; ++e) resumable = resume.instruments[e].shown == shown(e);
    const int start = resumable ? resume.slot : 0;
    auto fresh = [&](auto& line) {
        line.resize((size_t)bars);
        std::fill(line.begin() + std::min(start, bars), line.end(), 0);
    };
    fresh(s.average);
    fresh(s.price);
    fresh(s.volume);
    fresh(s.openInterest);
    fresh(s.direction);
    s.overlay.resize(in.overlays.size());
    for (std::vector<double>& o : s.overlay) fresh(o);
    bool oiSeen = false;
    if (start > 0) {
        s.volumeMax = resume.volumeMax;
        s.openInterestMax = resume.openInterestMax;
        s.openInterestMin = resume.openInterestMin;
        oiSeen = resume.oiSeen;
    } else {
        s.reference = 0;
        s.volumeMax = s.openInterestMax = 0;
        s.openInterestMin = 0;
    }
    s.top = s.bottom = s.middle = 0;
    // The place for the next build: before slot `keep`, if this build walks it.
    const int keep = std::min(std::max(keepFrom, 0), bars);
    const bool record = keep > 0 && keep >= start;
    std::vector<PriceResume::Instrument> kept(instruments);

    double bestRatio = 0;
    for (size_t e = 0; e < instruments; ++e) {
        const tagMinuteDataBase* series = e == 0 ? in.current : in.overlays[e - 1];
        kept[e].shown = series != nullptr;
        if (!series) continue;
        double high = 0, low = 0, base = 0;
        int32_t previousOi = 0;
        if (start > 0) {
            high = resume.instruments[e].high;
            low = resume.instruments[e].low;
            base = resume.instruments[e].base;
            previousOi = resume.instruments[e].previousOi;
        }
        auto keepHere = [&] {
            kept[e] = PriceResume::Instrument{true, high, low, base, previousOi};
            if (e != 0) return;
            resume.volumeMax = s.volumeMax;
            resume.openInterestMax = s.openInterestMax;
            resume.openInterestMin = s.openInterestMin;
            resume.oiSeen = oiSeen;
        };
        for (int f = start; f < bars; ++f) {
            if (record && f == keep) keepHere();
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
        if (record && keep == bars) keepHere();
        if (e == 0 && start == 0)
            s.reference = bars > 0 ? (SettlesDaily(in.type) ? PreSettle(series[0]) : series[0].refPrice) : 0;
        // An overlay's values before `start` were rescaled (or not) by the last build: one that
        // now rescales by another base, or no longer, is built whole.
        const double scale = e > 0 && base > 0 && high != 0 && s.reference > 0 ? base : 0;
        if (start > 0 && e > 0 && scale != resume.instruments[e].scaledBy) {
            BuildPriceSeriesFrom(in, 0, keepFrom, s, resume);
            return;
        }
        kept[e].scaledBy = scale;
        // An instrument without a reference cannot be set against the others: it adds no range.
        if (base <= 0 || high == 0) continue;
        const double half = std::max({std::fabs(high - base), std::fabs(low - base), (in.priceRows + 1) / 2.0});
        bestRatio = std::max(bestRatio, half / base);
        if (e > 0) {
            // Before `start` the values are rescaled already.
            std::vector<double>& line = s.overlay[e - 1];
            for (size_t f = (size_t)start; f < line.size(); ++f) {
                double& v = line[f];
                if (v != 0 && s.reference > 0) v = s.reference * (1 + (v - base) / base);
            }
        }
    }
    if (record) {
        resume.held = true;
        resume.slot = keep;
        resume.market = in.market;
        resume.type = in.type;
        resume.priceRows = in.priceRows;
        resume.leastRange = in.leastRange;
        resume.instruments = std::move(kept);
    } else {
        resume.held = false;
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
