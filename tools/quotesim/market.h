#pragma once
// The live market: for every instrument of the universe the trading day its market is on at the
// clock's instant, stepped tick by tick (or a whole minute at a time where nobody watches), with
// the snapshot and the forming minute bar a terminal would hold.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "clock.h"
#include "pricepath.h"
#include "quorrecords.h"
#include "universe.h"

namespace quotesim {

// The minute record of a slot: its own prices and volume, the day's running values at its end.
struct DayTotals {
    int64_t volume = 0, amount = 0;
    int32_t high = 0, low = 0;
};
tagMinuteDataBase MinuteRecord(const Instrument& in, const DayAnchors& day, const MinuteBar& bar,
                               const DayTotals& totals);

// One instrument on one trade date.
class DaySimulator {
public:
    DaySimulator(const Instrument& in, int32_t date);
    // When the next tick happens; INT64_MAX once the day's ticks are done.
    int64_t NextTickAt() const { return nextAt_; }
    // Applies the next tick.
    void Step();
    // Applies every tick up to and including `instant`; whole minutes nobody watches at once.
    void AdvanceTo(int64_t instant);
    const tagMARKETDATABase& snapshot() const { return snap_; }
    // The minute the last tick fell in (as far as it has come); slot -1 before the first tick.
    const tagMinuteDataBase& minute() const { return minute_; }
    int minuteSlot() const { return barSlot_; }
    int32_t date() const { return date_; }
    const DayAnchors& day() const { return walker_.day(); }

private:
    bool LoadMinute(bool ticks);
    void Apply(const Tick& tick, bool last);
    void ScheduleNext();

    const Instrument* in_;
    int32_t date_;
    std::shared_ptr<const std::vector<int64_t>> starts_;
    MinuteWalker walker_;
    MinuteBar bar_{};
    Tick ticks_[kTicksPerMinute];
    int tickCount_ = 0, tickIndex_ = 0, barSlot_ = -1;
    int32_t previousOpenInterest_;
    int64_t nextAt_ = INT64_MAX;
    DayTotals totals_;
    MinuteBar partial_{};
    tagMARKETDATABase snap_{};
    tagMinuteDataBase minute_{};
};

class MarketModel {
public:
    MarketModel(const Universe& universe, int64_t now);

    using TickFn = std::function<void(uint32_t instrument, const tagMARKETDATABase& before,
                                      const tagMinuteDataBase& minuteBefore, int slotBefore)>;
    using WatchFn = std::function<bool(uint32_t instrument)>;
    // Moves every instrument on to `now`. Instruments `watched` answers yes for go tick by tick
    // and `onTick` sees each tick (the snapshot and minute before it; the ones after are Day(i)'s).
    // Markets whose trade date moved are appended to `rolled`.
    void AdvanceTo(int64_t now, const WatchFn& watched, const TickFn& onTick, std::vector<int>* rolled);
    int64_t now() const { return now_; }
    const Universe& universe() const { return *universe_; }
    const DaySimulator& Day(uint32_t instrument) const { return *days_[instrument]; }
    int32_t TradeDate(int market) const;
    // The code-list version of a market: its trade date x 100 plus the changes a test asked for;
    // 0 for markets without instruments.
    int32_t MarketVersion(int market) const;
    void BumpVersion(int market);

private:
    void StartDay(int market, int32_t date);

    const Universe* universe_;
    int64_t now_;
    std::vector<std::unique_ptr<DaySimulator>> days_;
    std::vector<int32_t> tradeDates_;
    std::vector<int32_t> bumps_;
};

}  // namespace quotesim
