#pragma once
// Prices of the simulated universe as pure functions of (instrument, trade date, minute): daily
// bars, the minute path of a day and the ticks of a minute, so the daily history, the minute
// history, the live market and every answer about the past agree with one another without
// storing anything.
//
// Daily level: the forward-adjusted close of trade day n is a smooth walk (a few slow sine waves
// of the day index plus a small daily noise). The unadjusted close is that value divided by the
// product of the forward steps of the stock's later ex-right events, so an unadjusted chart shows
// the drop on each ex-right day and multiplying by the seed factors removes it. Open, high and
// low follow from the day's seed within the price limit.
// Minute level: a random walk through the day's slots that starts at the open, touches the high
// and the low at chosen minutes and ends at the close; volumes follow a U-shaped profile.
// Tick level: 20 trades per minute 3 seconds apart (one at 09:25 for the stock auction), which
// open, touch the minute's high and low, and close it; their volumes and amounts add up to the
// minute's exactly.
#include <cstdint>
#include <vector>

#include "quorrecords.h"
#include "universe.h"

namespace quotesim {

constexpr int kTicksPerMinute = 20;
constexpr int kTickSpacing = 30;   // tenths of a second between two ticks of an instrument

// The forward-adjusted close of trade day `dayIndex` (an index of TradeDates()), price units.
double SmoothClose(const Instrument& in, int dayIndex);
// Product of the forward steps of the instrument's events dated after `date`.
double ForwardFactorAfter(const Instrument& in, int32_t date);
// Fills each event's forward step and ex-right reference price from the smooth series.
void ResolveExRights(Instrument& in);

struct DayAnchors {
    int32_t date;
    int32_t preClose, open, high, low, close;
    int32_t preSettle, settle;            // futures and precious metals; 0 for the others
    int32_t preOpenInterest, openInterest;   // futures and exchange spot; 0 for the others
};
// The day's fixed points; `date` must be a trade date of the calendar.
DayAnchors Anchors(const Instrument& in, int32_t date);

// The slots of a market's trading day as the terminal numbers them (the stock markets with their
// call-auction minutes), with the minute of the day's time line each slot stands for: minutes
// since midnight of the day the trading day starts, counting on past 1440 after midnight.
struct DayLayout {
    int slots = 0;
    int firstTraded = 0;          // the stock markets trade from the 09:25 auction slot on
    std::vector<int16_t> minute;  // by slot
    std::vector<uint8_t> state;   // by slot: 1 evening part, 2 day part, 3 after midnight (8, 9)
    std::vector<float> volumeShape;   // by slot: more trading at the open and the close of the day
};
const DayLayout& LayoutOf(int market);

struct MinuteBar {
    int slot;
    int32_t open, high, low, close;
    int64_t volume, amount;
    int32_t openInterest;
};

// Walks one instrument's minutes of one trade date in slot order, from the first traded slot.
class MinuteWalker {
public:
    MinuteWalker(const Instrument& in, int32_t date);
    const DayAnchors& day() const { return day_; }
    // The next minute; false past the day's last slot.
    bool Next(MinuteBar* out);
    int nextSlot() const { return slot_; }

private:
    const Instrument* in_;
    DayAnchors day_;
    Random rng_;
    int first_, last_, slot_;
    int anchorSlot_[4];
    double anchorValue_[4];
    int anchor_ = 1;
    double x_ = 0, sigma_ = 0;
    int32_t lastClose_ = 0, lastOpenInterest_ = 0;
    int64_t lot_ = 1;
    double activity_ = 1;   // the day's turnover against a typical day's
};

struct Tick {
    int32_t offset;        // tenths of a second after the start of the minute
    int32_t price;
    int64_t volume, amount;
    int32_t openInterest;
};
// The trades of one minute; returns how many (20, or 1 for the stock auction minute).
// `previousOpenInterest` is the open interest at the end of the minute before.
int MinuteTicks(const Instrument& in, int32_t date, const MinuteBar& bar, int32_t previousOpenInterest,
                Tick out[kTicksPerMinute]);
// Tenths of a second between the start of a minute and an instrument's first tick in it.
inline int32_t TickPhase(const Instrument& in) { return (int32_t)(in.seed % kTickSpacing); }
// Lot size of volumes (shares per lot for stocks and funds).
int64_t LotOf(const Instrument& in);

// The day's bar, aggregated from its minutes: volume and amount are their sums.
tagHistoryData DailyBar(const Instrument& in, int32_t date);
// The bars of every trade date in (after, through], oldest first.
std::vector<tagHistoryData> DailyBars(const Instrument& in, int32_t after, int32_t through);
// The minutes of a whole trade date in slot order.
std::vector<MinuteBar> DayMinutes(const Instrument& in, int32_t date);

// The history tests of the default universe know: Instruments(), FindInstrument() and
// DailyHistory() are the shared default universe, its bars up to kHistoryLastDate.
const std::vector<Instrument>& Instruments();
int FindInstrument(uint8_t market, const char* code);
const std::vector<tagHistoryData>& DailyHistory(size_t instrument);

}  // namespace quotesim
