/*
 * Derives prices from an instrument's seed: each question builds its own Random from the seed, a
 * purpose number and the day or minute, so an answer does not depend on what was asked before.
 * SmoothClose gives the long-run level, Basic turns it into a day's open, high, low and close,
 * MinuteWalker runs a path through those points, and MinuteTicks splits one bar into trades.
 * Within a generator the order of draws is part of the result: adding, dropping or swapping one
 * changes the values after it. ResolveExRights has to run before unadjusted prices are asked for,
 * because Basic divides by the steps it fills in.
 */
#include "pricepath.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "calendar.h"
#include "sessions.h"

namespace quotesim {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Wave lengths in trade days, paired by index with kAmplitudes. SmoothClose loops over this
// array's length, so both arrays need the same number of entries.
constexpr double kPeriods[] = {9.7, 31.0, 87.0, 233.0, 610.0, 1597.0};
// Wave sizes in log price at swing 1, before each instrument's own draw scales them. The slowest
// wave is the largest.
constexpr double kAmplitudes[] = {0.004, 0.010, 0.030, 0.060, 0.110, 0.180};

// Rounds to the nearest multiple of the tick, but never below one tick, so no price becomes zero
// or negative. With tick 5, 1237 is 247.4 steps and gives 1235, while 1 rounds to 0 steps and
// gives 5.
int32_t RoundTick(const Instrument& in, double x) {
    const double steps = std::llround(x / in.tick);
    return (int32_t)std::max<double>(in.tick, steps * in.tick);
}

bool HasSettlement(const Instrument& in) { return in.market >= 2 && in.market <= 9; }
// Markets 8 and 9 have a settlement but no open interest, so both open interest fields stay 0 for
// them.
bool HasOpenInterest(const Instrument& in) { return (in.market >= 2 && in.market <= 6) || in.market == 7; }

// A 45-day wave of a quarter around the instrument's base, plus a little noise. It depends on the
// day index alone, so one day's previous open interest equals the open interest of the day before.
int32_t OpenInterestOn(const Instrument& in, int dayIndex) {
    if (!HasOpenInterest(in) || in.openInterest <= 0) return 0;
    Random r(Mix(in.seed, 23, (uint64_t)(int64_t)dayIndex));
    const double phase = (double)(in.seed % 628) / 100.0;
    return (int32_t)(in.openInterest * (1.0 + 0.25 * std::sin(2 * kPi * dayIndex / 45.0 + phase) + 0.05 * r.Symmetric()));
}

// Everything of a day's anchors but the previous settlement.
DayAnchors Basic(const Instrument& in, int dayIndex) {
    const auto& dates = TradeDates();
    DayAnchors a{};
    // An index outside the calendar gets date 0. That happens when Anchors asks for the day before
    // the first trade date; ForwardFactorAfter then takes the steps of all later events, and
    // SmoothClose accepts a negative index.
    a.date = dayIndex >= 0 && dayIndex < (int)dates.size() ? dates[(size_t)dayIndex] : 0;
    const double factor = ForwardFactorAfter(in, a.date);
    a.close = RoundTick(in, SmoothClose(in, dayIndex) / factor);
    // Divided by the factor of this day, not of the day before, so on an ex-right day this is the
    // reference price. With a step of 0.5, a stock that closed at 2000 has a previous close of
    // 1000 the next morning.
    a.preClose = RoundTick(in, SmoothClose(in, dayIndex - 1) / factor);
    Random r(Mix(in.seed, 13, (uint64_t)(int64_t)dayIndex));
    const double e = 0.012 * in.swing;
    a.open = RoundTick(in, a.preClose * (1.0 + 0.6 * e * r.Symmetric()));
    int32_t high = RoundTick(in, std::max(a.open, a.close) * (1.0 + e * (0.2 + r.Uniform())));
    int32_t low = RoundTick(in, std::min(a.open, a.close) * (1.0 - e * (0.2 + r.Uniform())));
    if (in.limit > 0) {
        // The limits are rounded inwards to the tick, so neither lies beyond the allowed move.
        // With a previous close of 1003, limit 0.1 and tick 1, they are 1103 and 903.
        const int32_t upper = (int32_t)(std::floor(a.preClose * (1.0 + in.limit) / in.tick) * in.tick);
        const int32_t lower = (int32_t)(std::ceil(a.preClose * (1.0 - in.limit) / in.tick) * in.tick);
        // The close comes from the smooth series and is not clamped, so the bounds are widened to
        // take it in. This also keeps the lower bound at or below the upper one, which std::clamp
        // requires.
        a.open = std::clamp(a.open, std::min(lower, a.close), std::max(upper, a.close));
        high = std::min(high, upper);
        low = std::max(low, lower);
    }
    // Widened again after the limits, so that low <= open, close <= high holds. MinuteWalker
    // clamps its path with these values and relies on that order.
    a.high = std::max({high, a.open, a.close});
    a.low = std::max<int32_t>(in.tick, std::min({low, a.open, a.close}));
    // The close counts twice: high 110, low 90 and close 104 give (200 + 208) / 4 = 102.
    if (HasSettlement(in)) a.settle = RoundTick(in, (a.high + a.low + 2.0 * a.close) / 4.0);
    a.openInterest = OpenInterestOn(in, dayIndex);
    a.preOpenInterest = OpenInterestOn(in, dayIndex - 1);
    return a;
}

// Expands the market's session segments, both ends included, into one entry per slot. The volume
// shape takes its length from the slot count, so the segment lengths have to add up to it.
DayLayout MakeLayout(int market) {
    const quormath::TradingDay& d = quormath::DayOf(market, market <= 1);
    DayLayout layout;
    layout.slots = d.slots;
    for (int s = 0; s < d.count; ++s)
        for (int t = d.seg[s].start; t <= d.seg[s].end; ++t) {
            layout.minute.push_back((int16_t)t);
            uint8_t state = 2;
            if ((market == 6 || market == 7) && t < 1440) state = 1;
            if ((market == 8 || market == 9) && t >= 1440) state = 3;
            layout.state.push_back(state);
        }
    // 565 is 9 x 60 + 25. If the first segment starts at minute 555, the auction is slot 10.
    layout.firstTraded = market <= 1 ? 565 - d.seg[0].start : 0;   // the 09:25 auction
    const int first = layout.firstTraded, last = layout.slots - 1;
    for (int slot = 0; slot < layout.slots; ++slot) {
        // Runs from 0 at the first traded slot to 1 at the last. The weight is then about 1.9 at
        // the open, 0.74 in the middle and 1.5 at the close. Earlier slots get a negative t, but
        // MinuteWalker starts after them.
        const double t = last > first ? (double)(slot - first) / (last - first) : 0.0;
        const bool auction = market <= 1 && slot == first;
        layout.volumeShape.push_back(
            (float)(auction ? 5.0 : 0.7 + 1.2 * std::exp(-t * 8.0) + 0.8 * std::exp(-(1.0 - t) * 8.0)));
    }
    return layout;
}

}  // namespace

// The waves are drawn from the seed alone and are the same for each day; only the noise generator
// takes the day index. The exponential keeps the level positive however the waves add up.
double SmoothClose(const Instrument& in, int dayIndex) {
    Random shape(Mix(in.seed, 11));
    double g = 0;
    for (size_t k = 0; k < sizeof kPeriods / sizeof kPeriods[0]; ++k) {
        const double amplitude = in.swing * kAmplitudes[k] * (0.6 + 0.8 * shape.Uniform());
        const double phase = 2 * kPi * shape.Uniform();
        g += amplitude * std::sin(2 * kPi * dayIndex / kPeriods[k] + phase);
    }
    Random noise(Mix(in.seed, 12, (uint64_t)(int64_t)dayIndex));
    return in.level * std::exp(g) * (1.0 + 0.012 * in.swing * noise.Symmetric());
}

// An event dated on the day itself no longer counts, which puts the price drop on the ex-right
// day. Events without a positive step are passed over, and no events give 1.
double ForwardFactorAfter(const Instrument& in, int32_t date) {
    double factor = 1.0;
    for (const ExRight& e : in.events)
        if (e.date > date && e.forwardStep > 0) factor *= e.forwardStep;
    return factor;
}

// Latest event first, since an event's step depends on the prices after it: with K the
// exchange's reference price (forward-adjusted close of the day before over the later steps), the
// close of the day before is (1 + bonus + transfer) K + cash, and the step is their ratio.
void ResolveExRights(Instrument& in) {
    double after = 1.0;
    // Walks backwards, so the events must be stored oldest first.
    for (auto it = in.events.rbegin(); it != in.events.rend(); ++it) {
        const int day = TradeDayIndex(it->date);
        const double k = SmoothClose(in, day - 1) / after;
        const double before = (1.0 + it->bonus + it->transfer) * k + it->cash * Pow10(in.decimals);
        // Cash is in currency and is scaled to price units. With k 1000, bonus 0.5 and cash 1.00
        // at two decimals, the close before is 1500 + 100 = 1600 and the step is 0.625.
        it->forwardStep = k / before;
        it->reference = std::round(k) / Pow10(in.decimals);
        after *= it->forwardStep;
    }
}

DayAnchors Anchors(const Instrument& in, int32_t date) {
    const int day = TradeDayIndex(date);
    DayAnchors a = Basic(in, day);
    // Taken from a second Basic call for the day before. Basic leaves this field at 0, otherwise
    // it would have to call itself back through the whole calendar.
    if (HasSettlement(in)) a.preSettle = Basic(in, day - 1).settle;
    return a;
}

// The table is built once, on the first call, and the returned reference stays valid. A market
// outside the served range gets an empty layout with 0 slots, so check before indexing by slot.
const DayLayout& LayoutOf(int market) {
    static const std::vector<DayLayout> layouts = [] {
        std::vector<DayLayout> all;
        for (int m = 0; m < kServedMarkets; ++m) all.push_back(MakeLayout(m));
        return all;
    }();
    static const DayLayout none;
    return market >= 0 && market < kServedMarkets ? layouts[(size_t)market] : none;
}

int64_t LotOf(const Instrument& in) {
    if (in.market <= 1) return in.type == kTypeBond ? 10 : 100;
    return 1;
}

MinuteWalker::MinuteWalker(const Instrument& in, int32_t date)
    : in_(&in), day_(Anchors(in, date)), rng_(Mix(in.seed, 17, (uint64_t)date)) {
    const DayLayout& layout = LayoutOf(in.market);
    first_ = layout.firstTraded;
    last_ = layout.slots - 1;
    slot_ = first_;
    lot_ = LotOf(in);
    // The path starts at the open, touches the high and the low at two minutes of the day and
    // ends at the close. The stock auction minute stands alone at the open.
    const int from = in.market <= 1 ? first_ + 1 : first_;
    // Leaves the slots strictly between the start and the last one. With from 11 and last 250 the
    // span is 238, and the extremes fall on slots 12 to 249.
    const int span = std::max(1, last_ - from - 1);
    int high = from + 1 + (int)rng_.Below((uint32_t)span), low = from + 1 + (int)rng_.Below((uint32_t)span);
    // The high and the low need a minute each, so on a tie the low moves to a neighbouring slot.
    if (low == high) low = high > from + 1 ? high - 1 : high + 1;
    high = std::min(high, last_ - 1);
    low = std::min(low, last_ - 1);
    anchorSlot_[0] = from;
    anchorValue_[0] = day_.open;
    // Next walks the anchors by index, so they have to be stored in slot order whichever extreme
    // comes first.
    const bool highFirst = high < low;
    anchorSlot_[1] = highFirst ? high : low;
    anchorValue_[1] = highFirst ? day_.high : day_.low;
    anchorSlot_[2] = highFirst ? low : high;
    anchorValue_[2] = highFirst ? day_.low : day_.high;
    anchorSlot_[3] = last_;
    anchorValue_[3] = day_.close;
    x_ = day_.open;
    // A random walk spreads with the square root of its steps: a range of 150 over 225 minutes
    // gives 150 / 15 x 0.8 = 8. The floor of one tick keeps Next from dividing by zero on a flat
    // day.
    sigma_ = std::max<double>(in.tick, (day_.high - day_.low) / std::sqrt((double)(last_ - first_ + 1)) * 0.8);
    // Turnover follows the move: a day whose range is wide against the instrument's usual one
    // trades more, a quiet day less, with a spread of its own on top (a draw of its own, so that
    // the prices stay as they are).
    const double usualRange = 1.9 * 0.012 * std::max(in.swing, 0.05) * std::max<int32_t>(day_.preClose, in.tick);
    const double range = (double)(day_.high - day_.low) / usualRange;
    Random activity(Mix(in.seed, 31, (uint64_t)date));
    // Before the day's own spread, a usual range gives 1, twice the usual 2.95 and half of it
    // about 0.51.
    activity_ = std::clamp((0.35 + 0.65 * range * range) * std::exp(0.35 * activity.Symmetric()), 0.2, 5.0);
    lastClose_ = day_.open;
    lastOpenInterest_ = day_.preOpenInterest;
}

bool MinuteWalker::Next(MinuteBar* out) {
    if (slot_ > last_) return false;
    const Instrument& in = *in_;
    // All four are drawn for each minute, even for the auction, which uses only the last. Drawing
    // them inside the branches would shift the rest of the day's path.
    const double z = rng_.Symmetric() * 1.7, up = rng_.Uniform(), down = rng_.Uniform(), u = rng_.Uniform();
    MinuteBar bar{};
    bar.slot = slot_;
    bar.open = lastClose_;
    const bool auction = in.market <= 1 && slot_ == first_;
    if (auction || slot_ == anchorSlot_[0]) {
        x_ = day_.open;
    } else {
        while (anchor_ < 3 && anchorSlot_[anchor_] < slot_) ++anchor_;
        const int target = anchorSlot_[anchor_];
        // Counts this minute too. With 5 left, x at 100 and the anchor at 110, the pull is 2 and
        // the noise is scaled by sqrt(4/5). With 1 left, the pull covers the whole gap and the
        // noise is 0.
        const double remaining = target - slot_ + 1;
        x_ += (anchorValue_[anchor_] - x_) / remaining + sigma_ * z * std::sqrt((remaining - 1) / remaining);
        if (slot_ == target) x_ = anchorValue_[anchor_];
        // The noise may overshoot between anchors; this keeps the minutes within the high and low
        // that the daily bar reports.
        x_ = std::clamp(x_, (double)day_.low, (double)day_.high);
    }
    bar.close = std::clamp(RoundTick(in, x_), day_.low, day_.high);
    if (slot_ == anchorSlot_[0] || auction) bar.open = day_.open;
    const double wick = sigma_ * 0.5;
    bar.high = std::clamp(RoundTick(in, std::max(bar.open, bar.close) + wick * up), std::max(bar.open, bar.close), day_.high);
    bar.low = std::clamp(RoundTick(in, std::min(bar.open, bar.close) - wick * down), day_.low, std::min(bar.open, bar.close));
    if (auction) bar.high = bar.low = bar.close = bar.open;
    // A minute that moves far trades more than one that stands still: its body and range
    // against the day's typical minute step (about 1.5 sigma together).
    const double move = (std::abs(bar.close - bar.open) + 0.5 * (bar.high - bar.low)) / (1.5 * sigma_);
    const double shape = LayoutOf(in.market).volumeShape[(size_t)slot_] * activity_ * (0.3 + 0.7 * std::min(move, 4.0));
    // At least 20 lots, one per tick on average, even in the quietest minute.
    const int64_t lots = std::max<int64_t>(kTicksPerMinute, std::llround(in.minuteVolume * shape * (0.6 + 0.8 * u) / lot_));
    bar.volume = lots * lot_;
    const double mid = (bar.open + bar.high + bar.low + bar.close) / 4.0;
    bar.amount = std::llround((double)bar.volume * mid * in.multiplier / Pow10(in.decimals));
    if (day_.openInterest) {
        const double share = last_ > first_ ? (double)(slot_ - first_ + 1) / (last_ - first_ + 1) : 1.0;
        bar.openInterest = slot_ == last_ ? day_.openInterest
                                          : (int32_t)std::llround(day_.preOpenInterest +
                                                                  (day_.openInterest - day_.preOpenInterest) * share);
    }
    lastClose_ = bar.close;
    lastOpenInterest_ = bar.openInterest;
    ++slot_;
    *out = bar;
    return true;
}

// Each minute has its own generator, so its ticks can be rebuilt without walking the minutes
// before it.
int MinuteTicks(const Instrument& in, int32_t date, const MinuteBar& bar, int32_t previousOpenInterest,
                Tick out[kTicksPerMinute]) {
    const int32_t phase = TickPhase(in);
    if (in.market <= 1 && bar.slot == LayoutOf(in.market).firstTraded) {
        out[0] = Tick{phase, bar.open, bar.volume, bar.amount, bar.openInterest};
        return 1;
    }
    Random r(Mix(in.seed, 19, (uint64_t)date, (uint64_t)bar.slot));
    // The first and last ticks are reserved for the open and the close, so the extremes fall on
    // ticks 1 to 18, and on a tie the low moves aside.
    int kHigh = 1 + (int)r.Below(kTicksPerMinute - 2), kLow = 1 + (int)r.Below(kTicksPerMinute - 2);
    if (kLow == kHigh) kLow = kHigh == 1 ? 2 : kHigh - 1;
    const double spread = std::max<double>(in.tick, (bar.high - bar.low) / 3.0);
    double weight[kTicksPerMinute], total = 0;
    for (int k = 0; k < kTicksPerMinute; ++k) {
        int32_t price;
        if (k == 0) price = bar.open;
        else if (k == kTicksPerMinute - 1) price = bar.close;
        else if (k == kHigh) price = bar.high;
        else if (k == kLow) price = bar.low;
        else {
            const double line = bar.open + (bar.close - bar.open) * k / (double)(kTicksPerMinute - 1);
            price = std::clamp(RoundTick(in, line + spread * r.Symmetric()), bar.low, bar.high);
        }
        if (k != 0 && k != kTicksPerMinute - 1 && k != kHigh && k != kLow) (void)0;
        // The phase is 0 to 29 tenths, so the last tick falls at 570 to 599 tenths, still inside
        // the minute.
        out[k].offset = phase + kTickSpacing * k;
        out[k].price = price;
        weight[k] = 0.3 + r.Uniform();
        total += weight[k];
    }
    // Volumes in whole lots and amounts by volume times price, each adding up to the minute's.
    const int64_t lot = LotOf(in), lots = bar.volume / lot;
    double cumulative = 0;
    int64_t given = 0;
    for (int k = 0; k < kTicksPerMinute; ++k) {
        cumulative += weight[k];
        // Rounding the running total, not each share, makes the parts add up. For 10 lots with
        // running shares 0.25, 0.5 and 1, the totals 2, 5 and 10 give 2, 3 and 5.
        const int64_t upTo = k == kTicksPerMinute - 1 ? lots : (int64_t)std::floor(lots * cumulative / total);
        out[k].volume = (upTo - given) * lot;
        given = upTo;
    }
    out[kTicksPerMinute - 1].volume += bar.volume - lots * lot;
    double valueTotal = 0;
    for (int k = 0; k < kTicksPerMinute; ++k) valueTotal += (double)out[k].volume * out[k].price;
    double value = 0;
    int64_t paid = 0;
    for (int k = 0; k < kTicksPerMinute; ++k) {
        value += (double)out[k].volume * out[k].price;
        // The same running-total method by traded value. The last tick takes whatever is left,
        // which is the whole amount if the value total is 0.
        const int64_t upTo = k == kTicksPerMinute - 1 || valueTotal <= 0
                                 ? (k == kTicksPerMinute - 1 ? bar.amount : 0)
                                 : (int64_t)std::floor(bar.amount * (value / valueTotal));
        out[k].amount = upTo - paid;
        paid = upTo;
        // Reaches the bar's value exactly at the last tick. From 1000 to 1010, the first tick
        // stays at 1000, the second shows 1001 and the last 1010.
        out[k].openInterest = (int32_t)(previousOpenInterest +
                                        (int64_t)(bar.openInterest - previousOpenInterest) * (k + 1) / kTicksPerMinute);
    }
    return kTicksPerMinute;
}

std::vector<MinuteBar> DayMinutes(const Instrument& in, int32_t date) {
    std::vector<MinuteBar> bars;
    MinuteWalker walker(in, date);
    MinuteBar bar;
    while (walker.Next(&bar)) bars.push_back(bar);
    return bars;
}

// Prices come straight from the anchors; only volume and amount need the walk through the whole
// day, which is the costly part.
tagHistoryData DailyBar(const Instrument& in, int32_t date) {
    MinuteWalker walker(in, date);
    const DayAnchors& a = walker.day();
    tagHistoryData bar{};
    bar.date = date;
    bar.preClose = a.preClose;
    bar.open = a.open;
    bar.high = a.high;
    bar.low = a.low;
    bar.close = a.close;
    MinuteBar minute;
    while (walker.Next(&minute)) {
        bar.volume += minute.volume;
        bar.amount += minute.amount;
    }
    if (in.type >= 5 && in.type <= 9) {   // the daily codec carries these for types 5-8
        bar.ext1 = a.preSettle;
        bar.ext2 = a.settle;
        bar.ext3 = a.openInterest;
        bar.ext4 = a.preOpenInterest;
    }
    return bar;
}

std::vector<tagHistoryData> DailyBars(const Instrument& in, int32_t after, int32_t through) {
    const auto& dates = TradeDates();
    std::vector<tagHistoryData> bars;
    // upper_bound skips `after` itself and needs the calendar in ascending order. With `after` 0
    // the bars start at the first trade date.
    for (auto it = std::upper_bound(dates.begin(), dates.end(), after); it != dates.end() && *it <= through; ++it)
        bars.push_back(DailyBar(in, *it));
    return bars;
}

const std::vector<Instrument>& Instruments() { return SharedUniverse().instruments(); }

int FindInstrument(uint8_t market, const char* code) { return SharedUniverse().Find(market, code); }

// The lock is held while the bars are computed, so a second caller waits and does not repeat the
// work. References stay valid because map nodes do not move and nothing is erased; an index past
// the universe gets an empty list.
const std::vector<tagHistoryData>& DailyHistory(size_t instrument) {
    static std::mutex lock;
    static std::map<size_t, std::vector<tagHistoryData>> cache;
    std::lock_guard<std::mutex> guard(lock);
    auto found = cache.find(instrument);
    if (found != cache.end()) return found->second;
    std::vector<tagHistoryData>& bars = cache[instrument];
    if (instrument < Instruments().size()) bars = DailyBars(Instruments()[instrument], 0, kHistoryLastDate);
    return bars;
}

}  // namespace quotesim
