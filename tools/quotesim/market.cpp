/*
 * Plays each instrument's trading day as timed ticks and keeps its market snapshot and forming
 * minute current. MarketModel holds a DaySimulator per instrument and moves them forward, tick by
 * tick where somebody watches and by whole minutes where it can otherwise. In a simulator,
 * LoadMinute draws the next bar from the walker, Apply folds a tick into the snapshot and the
 * minute record, and ScheduleNext sets nextAt_, the due time the loops run on. Simulators only go
 * forward; a new trade date replaces them.
 */
#include "market.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace quotesim {

namespace {

constexpr int kBookLevels = 5;

bool IsFutures(int market) { return market >= 2 && market <= 6; }

// Average price in tenths of a price unit, as the terminal's decoders compute it.
int32_t AveragePrice(const Instrument& in, int64_t volume, int64_t amount, int32_t reference) {
    // Zero stands for "no average" here; other instruments without trades get the reference price
    // in tenths, so 1234 becomes 12340.
    if (in.type == kTypeIndex || in.market == 8) return 0;
    if (volume <= 0 || amount <= 0) return reference * 10;
    // Markets 0, 1 and 5 count volume in single units, the others in contracts of `multiplier`
    // units. With 2 decimals, an amount of 2469 over 200 units gives 2469 * 100 * 10 / 200 =
    // 12345, which is 1234.5 price units.
    const double units = in.market <= 1 || in.market == 5 ? (double)volume : (double)volume * in.multiplier;
    return (int32_t)(amount * Pow10(in.decimals) * 10.0 / units + 0.5);
}

}  // namespace

tagMinuteDataBase MinuteRecord(const Instrument& in, const DayAnchors& day, const MinuteBar& bar,
                               const DayTotals& totals) {
    const DayLayout& layout = LayoutOf(in.market);
    tagMinuteDataBase m{};
    m.state = layout.state[(size_t)bar.slot];
    // The stamp is the last tenth of a second of the minute: minute 570 gives 342599. The
    // remainder brings minutes past midnight back into one day, so 1500 counts as 60.
    m.time = (layout.minute[(size_t)bar.slot] % 1440) * 600 + 599;
    m.open = bar.open;
    m.high = bar.high;
    m.low = bar.low;
    m.close = bar.close;
    m.volume = bar.volume;
    m.amount = bar.amount;
    m.dayHigh = totals.high;
    m.dayLow = totals.low;
    m.dayVolume = totals.volume;
    m.dayAmount = totals.amount;
    m.averagePrice = AveragePrice(in, totals.volume, totals.amount, day.preClose);
    m.tradeDate = day.date;
    m.refPrice = day.preClose;
    if (IsFutures(in.market)) {
        m.ext.futures.preSettle = day.preSettle;
        m.ext.futures.preOpenInterest = day.preOpenInterest;
        m.ext.futures.openInterest = bar.openInterest;
    } else if (in.market >= 7) {
        m.ext.commodity.preSettle = day.preSettle;
        m.ext.commodity.value3 = bar.openInterest;
    }
    return m;
}

// Leaves the snapshot as it stands before the first trade: last, open, high and low stay zero,
// which Apply reads as "not set yet".
DaySimulator::DaySimulator(const Instrument& in, int32_t date)
    : in_(&in), date_(date), starts_(SlotStarts(in.market, date)), walker_(in, date) {
    const DayAnchors& day = walker_.day();
    previousOpenInterest_ = day.preOpenInterest;
    snap_.state = 2;
    snap_.preClose = day.preClose;
    snap_.preSettle = day.preSettle;
    snap_.tradeDate = date;
    snap_.market = in.market;
    snap_.tradeSide = 2;
    snap_.averagePrice = AveragePrice(in, 0, 0, IsFutures(in.market) || in.market >= 7 ? day.preSettle : day.preClose);
    if (IsFutures(in.market)) snap_.extra2 = day.preOpenInterest;
    ScheduleNext();
}

bool DaySimulator::LoadMinute(bool ticks) {
    // The finished bar's open interest must be saved before Next overwrites bar_; a zero there
    // keeps the older value.
    if (barSlot_ >= 0) previousOpenInterest_ = bar_.openInterest ? bar_.openInterest : previousOpenInterest_;
    if (!walker_.Next(&bar_)) return false;
    // The first traded slot of markets 0 and 1 counts as a single tick, so a minute passed over
    // whole raises the version by one there.
    const bool auction = in_->market <= 1 && bar_.slot == LayoutOf(in_->market).firstTraded;
    // A minute passed over whole needs only its count of ticks.
    tickCount_ = ticks ? MinuteTicks(*in_, date_, bar_, previousOpenInterest_, ticks_) : auction ? 1 : kTicksPerMinute;
    tickIndex_ = 0;
    barSlot_ = bar_.slot;
    // Zero open and volume tell Apply that the minute has had no tick yet.
    partial_ = MinuteBar{bar_.slot, 0, 0, 0, 0, 0, 0, 0};
    return true;
}

void DaySimulator::ScheduleNext() {
    // While the loaded minute has ticks left, the next one sets the time. Otherwise the time comes
    // from the next slot's start alone, so no bar is drawn before it is due. INT64_MAX marks the
    // end of the day.
    if (barSlot_ >= 0 && tickIndex_ < tickCount_) {
        nextAt_ = (*starts_)[(size_t)barSlot_] + ticks_[tickIndex_].offset;
        return;
    }
    const int slot = walker_.nextSlot();
    nextAt_ = slot < (int)starts_->size() ? (*starts_)[(size_t)slot] + TickPhase(*in_) : INT64_MAX;
}

void DaySimulator::Apply(const Tick& tick, bool lastOfMinute) {
    const Instrument& in = *in_;
    const DayLayout& layout = LayoutOf(in.market);
    tagMARKETDATABase& s = snap_;
    // Must be read before s.last is overwritten, since trade side and market 8 compare with it.
    // The first trade compares with the previous close.
    const int32_t previousLast = s.last ? s.last : s.preClose;
    s.state = layout.state[(size_t)barSlot_];
    s.time = TenthsOfDay((*starts_)[(size_t)barSlot_] + tick.offset);
    if (!s.open) s.open = tick.price;
    s.high = std::max(s.high, tick.price);
    s.low = s.low ? std::min(s.low, tick.price) : tick.price;
    if (in.market == 8) s.openInterest = previousLast;   // market 8 keeps the last price before
    s.last = tick.price;
    s.volume += tick.volume;
    s.amount += tick.amount;
    s.currentVolume = tick.volume;
    // 0 is a rise, 1 a fall, 2 no change. Unchanged trades are halved with the odd unit going to
    // the inner side: 7 splits into 3 outer and 4 inner.
    s.tradeSide = (int8_t)(tick.price > previousLast ? 0 : tick.price < previousLast ? 1 : 2);
    if (s.tradeSide == 0) s.outerVolume += tick.volume;
    else if (s.tradeSide == 1) s.innerVolume += tick.volume;
    else s.outerVolume += tick.volume / 2, s.innerVolume += tick.volume - tick.volume / 2;
    s.volumeFlag = tick.volume ? 1 : 0;
    s.lastPriceFlag = 1;
    if (IsFutures(in.market)) {
        const int32_t before = s.openInterest ? s.openInterest : walker_.day().preOpenInterest;
        s.openInterestChange = tick.openInterest - before;
        s.openInterest = tick.openInterest;
    } else if (in.market == 7) {
        s.openInterestChange = tick.openInterest - (s.extra2 ? s.extra2 : walker_.day().preOpenInterest);
        s.extra2 = tick.openInterest;
    }
    // Raised before the quote is drawn, because the version is part of the random seed below.
    ++s.version;
    s.averagePrice = AveragePrice(in, s.volume, s.amount, IsFutures(in.market) || in.market >= 7 ? s.preSettle : s.preClose);
    if (in.type != kTypeIndex) {
        // A quote around the trade: deterministic from the instrument, the date and the version.
        Random r(Mix(in.seed, 29, (uint64_t)date_, (uint64_t)s.version));
        // The best bid is the trade price or one tick under it, never below one tick. At price
        // 1000, tick 5 and a bid of 1000, the bids run 1000 to 980 and the asks 1005 to 1025.
        const int32_t bid = std::max(in.tick, tick.price - in.tick * (int32_t)r.Below(2));
        const int64_t lot = LotOf(in);
        for (int level = 0; level < kBookLevels; ++level) {
            s.bidPrice[level] = std::max(in.tick, bid - level * in.tick);
            s.askPrice[level] = bid + (level + 1) * in.tick;
            s.bidVolume[level] = lot * (1 + (int64_t)r.Below(300));
            s.askVolume[level] = lot * (1 + (int64_t)r.Below(300));
        }
    }
    // The forming minute as far as it has come.
    if (!partial_.volume && !partial_.open) partial_.open = tick.price, partial_.high = tick.price, partial_.low = tick.price;
    partial_.high = std::max(partial_.high, tick.price);
    partial_.low = std::min(partial_.low, tick.price);
    partial_.close = tick.price;
    partial_.volume += tick.volume;
    partial_.amount += tick.amount;
    partial_.openInterest = tick.openInterest;
    if (lastOfMinute) partial_ = bar_;   // the ticks add up to the minute exactly
    totals_.volume = s.volume;
    totals_.amount = s.amount;
    totals_.high = s.high;
    totals_.low = s.low;
    minute_ = MinuteRecord(in, walker_.day(), partial_, totals_);
}

void DaySimulator::Step() {
    if (nextAt_ == INT64_MAX) return;
    if (barSlot_ < 0 || tickIndex_ >= tickCount_) {
        if (!LoadMinute(true)) {
            nextAt_ = INT64_MAX;
            return;
        }
    }
    // The index moves on before Apply so that the comparison is true for exactly the last tick of
    // the minute.
    const int index = tickIndex_++;
    Apply(ticks_[index], tickIndex_ == tickCount_);
    ScheduleNext();
}

void DaySimulator::AdvanceTo(int64_t instant) {
    while (nextAt_ <= instant) {
        // A whole minute that lies in the past goes at once: the same totals, prices and version
        // as tick by tick; only the split into inner and outer volume is coarser.
        const bool minuteDone = barSlot_ < 0 || tickIndex_ >= tickCount_;
        const int slot = walker_.nextSlot();
        // Times are in tenths of a second, so 600 is one minute. A slot starting at T goes whole
        // from T + 600 on; at T + 599 its due ticks are still played singly.
        if (minuteDone && slot < (int)starts_->size() && (*starts_)[(size_t)slot] + 600 <= instant) {
            if (!LoadMinute(false)) break;
            Tick whole{TickPhase(*in_) + kTickSpacing * (tickCount_ - 1), bar_.close, bar_.volume, bar_.amount,
                       bar_.openInterest};
            const int32_t open = bar_.open;
            // Apply adds the last one, so the version grows by the full tick count.
            snap_.version += tickCount_ - 1;
            // Apply will see only the closing price, so the bar's open, high and low have to enter
            // the day's values first.
            if (!snap_.open) snap_.open = open;
            snap_.high = std::max(snap_.high, bar_.high);
            snap_.low = snap_.low ? std::min(snap_.low, bar_.low) : bar_.low;
            // Marks the minute as used up; ScheduleNext would otherwise read ticks_, which was not
            // filled for this minute.
            tickIndex_ = tickCount_;
            Apply(whole, true);
            // Apply has just stored the whole minute's volume here; the average per tick replaces
            // it.
            snap_.currentVolume = bar_.volume / tickCount_;
            ScheduleNext();
            continue;
        }
        Step();
    }
}

MarketModel::MarketModel(const Universe& universe, int64_t now)
    : universe_(&universe), now_(now), days_(universe.instruments().size()), tradeDates_(kServedMarkets, 0),
      bumps_(kServedMarkets, 0) {
    for (int m = 0; m < kServedMarkets; ++m) StartDay(m, MarketSession(m, now).tradeDate);
}

// Destroys the market's old simulators, so references into them end here. now_ must already hold
// the new time, as the fresh ones catch up to it without reporting ticks.
void MarketModel::StartDay(int market, int32_t date) {
    tradeDates_[(size_t)market] = date;
    for (uint32_t i : universe_->Market(market)) {
        days_[i] = std::make_unique<DaySimulator>(universe_->at(i), date);
        days_[i]->AdvanceTo(now_);
    }
}

void MarketModel::AdvanceTo(int64_t now, const WatchFn& watched, const TickFn& onTick, std::vector<int>* rolled) {
    if (now < now_) return;   // the clock never runs backwards for the market
    now_ = now;
    for (int m = 0; m < kServedMarkets; ++m) {
        const int32_t date = MarketSession(m, now).tradeDate;
        // A zero date leaves the old day in place. On a real change StartDay has already caught
        // up, so the loop over instruments is skipped and the caller learns of it through
        // `rolled`.
        if (date && date != tradeDates_[(size_t)m]) {
            StartDay(m, date);
            if (rolled) rolled->push_back(m);
            continue;
        }
        for (uint32_t i : universe_->Market(m)) {
            DaySimulator& day = *days_[i];
            if (day.NextTickAt() > now) continue;
            if (watched && watched(i)) {
                while (day.NextTickAt() <= now) {
                    // These are copies because Step overwrites the originals; the callback can
                    // compare them with the simulator's new state.
                    const tagMARKETDATABase before = day.snapshot();
                    const tagMinuteDataBase minuteBefore = day.minute();
                    const int slotBefore = day.minuteSlot();
                    day.Step();
                    if (onTick) onTick(i, before, minuteBefore, slotBefore);
                }
            } else {
                day.AdvanceTo(now);
            }
        }
    }
}

int32_t MarketModel::TradeDate(int market) const {
    return market >= 0 && market < kServedMarkets ? tradeDates_[(size_t)market] : 0;
}

int32_t MarketModel::MarketVersion(int market) const {
    if (market < 0 || market >= kServedMarkets || universe_->Market(market).empty()) return 0;
    // The date leads and two digits count the bumps: 20240105 with 3 bumps gives 2024010503. A new
    // day raises the number without resetting the bumps.
    return tradeDates_[(size_t)market] * 100 + bumps_[(size_t)market];
}

void MarketModel::BumpVersion(int market) {
    // Wrapping at 100 keeps the count from spilling into the date digits.
    if (market >= 0 && market < kServedMarkets) bumps_[(size_t)market] = (bumps_[(size_t)market] + 1) % 100;
}

}  // namespace quotesim
