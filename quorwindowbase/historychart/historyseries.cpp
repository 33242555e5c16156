// Date search, adjustment, period conversion, overlay alignment and interval statistics of the
// history chart.
#include "historyseries.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "quorcivildate.h"
#include "quorfinancedata.h"
#include "quormathbase.h"

namespace historychart {

namespace {

// Prepares loaded bars for the panes, working on caller buffers and keeping only per-thread
// scratch copies between calls. A binary search by date turns each adjustment interval into a run
// of bars, whose prices are then scaled in place. The Show functions adjust first and convert to
// longer periods afterwards, because an interval may begin in the middle of a week or month.
// Overlays are matched to the main bars by a two-pointer merge, and a separate pass sums up a
// marked range. Search and merge both rely on bars in ascending order.
int32_t DateOf(const void* bars, long i, int minute) {
    return minute ? static_cast<const tagMinuteDataBase*>(bars)[i].tradeDate
                  : static_cast<const tagHistoryData*>(bars)[i].date;
}

// Compares raw bytes, so a record counts as empty only when every field, and any padding, is zero.
bool EmptyRecord(const void* record, size_t size) {
    const uint8_t* b = static_cast<const uint8_t*>(record);
    for (size_t i = 0; i < size; ++i)
        if (b[i]) return false;
    return true;
}

// Calls f(first, last) for each interval's run of bars, positions inclusive.
template <class Bars, class F>
void ForEachInterval(const Bars* bars, int count, const tagFuquanIndex* intervals, int minute, F&& f) {
    // Intervals are handled independently: where two overlap, the shared bars are passed to f
    // twice and so scaled by both factors.
    for (const tagFuquanIndex* node = intervals; node; node = node->next) {
        if (node->lastDate < node->firstDate) continue;
        // The start takes the nearer later bar and the end the nearer earlier one. An interval
        // falling into a gap between two bars therefore gets first > last and is skipped.
        long first = GetIndexFromDate_min(count, node->firstDate, bars, 0, minute);
        long last = GetIndexFromDate_min(count, node->lastDate, bars, 1, minute);
        first = std::max(0L, std::min(first, (long)count - 1));
        // The lower bound is -1 rather than 0 so that an empty run can be expressed. For an
        // interval before all bars, last steps from 0 to -1 below and f is not called.
        last = std::max(-1L, std::min(last, (long)count - 1));
        // The search clamps dates outside the bars to the ends: keep only bars truly inside, and
        // minute bars, which share their date, up to the last bar of the last day.
        while (first < count && DateOf(bars, first, minute) < node->firstDate) ++first;
        while (last >= 0 && DateOf(bars, last, minute) > node->lastDate) --last;
        while (last + 1 < count && DateOf(bars, last + 1, minute) <= node->lastDate) ++last;
        if (first <= last) f(first, last, node);
    }
}

double Factor(const tagFuquanIndex* node, int mode) {
    return mode == kAdjustForward ? node->forwardFactor : node->backwardFactor;
}

}  // namespace

long GetIndexFromDate_min(long count, long date, const void* bars, int nearestHigh, int minute) {
    if (count < 1 || !bars) return 0;
    // Dates outside the array return an end index whatever nearestHigh says, so a caller that
    // needs a real hit has to check the date at the result.
    if (date > DateOf(bars, count - 1, minute)) return count - 1;
    if (date < DateOf(bars, 0, minute)) return 0;
    long low = 0, high = count - 1;
    while (low <= high) {
        const long mid = low + (high - low) / 2;
        const int32_t d = DateOf(bars, mid, minute);
        if (d == date) {
            // Minute bars share a date: the first of the day.
            long at = mid;
            while (minute && at > 0 && DateOf(bars, at - 1, minute) == date) --at;
            return at;
        }
        if (d < date) low = mid + 1;
        else high = mid - 1;
    }
    // high is the nearer earlier bar, low the nearer later one.
    return nearestHigh ? std::max(0L, high) : std::min(low, count - 1);
}

double PriceDivisor(int decimals) {
    static const double kTable[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    // The mask keeps the index inside the table; values outside 0..7 wrap, so 8 gives 1 again.
    return kTable[decimals & 7];
}

int32_t AdjustPrice(int32_t price, double factor) {
    // 1050 times 0.95 is 997.5 and becomes 997. The range tests must come before the cast, since
    // converting an out-of-range double to an integer is undefined in C++.
    const double v = std::trunc((double)price * factor);
    if (!(v == v)) return price;   // NaN factor: leave the price as loaded
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return (int32_t)v;
}

namespace {

// The prices of a bar that an adjustment scales.
void ScalePrices(tagHistoryData& b, double f) {
    // Volume and amount stay as loaded. preClose takes the same factor as the close, so the bar's
    // percent change survives apart from truncation.
    for (int32_t* p : {&b.preClose, &b.open, &b.high, &b.low, &b.close}) *p = AdjustPrice(*p, f);
}
void ScalePrices(tagMinuteDataBase& b, double f) {
    for (int32_t* p : {&b.open, &b.high, &b.low, &b.close, &b.refPrice}) *p = AdjustPrice(*p, f);
}

template <class Bar>
void Adjust(Bar* bars, int count, const tagFuquanIndex* intervals, int mode, int minute) {
    // The empty array is turned away here because ForEachInterval clamps against count - 1. A null
    // interval list needs no test, as its loop simply does not run.
    if (!bars || count < 1 || (mode != kAdjustForward && mode != kAdjustBackward)) return;
    ForEachInterval(bars, count, intervals, minute, [&](long first, long last, const tagFuquanIndex* node) {
        const double f = Factor(node, mode);
        for (long k = first; k <= last; ++k) ScalePrices(bars[k], f);
    });
}

}  // namespace

void AdjustDaily(tagHistoryData* bars, int count, const tagFuquanIndex* intervals, int mode) {
    Adjust(bars, count, intervals, mode, 0);
}

void AdjustMinute(tagMinuteDataBase* bars, int count, const tagFuquanIndex* intervals, int mode) {
    Adjust(bars, count, intervals, mode, 1);
}

namespace {
bool ConvertsDays(int period) { return period > 100 && period <= 104; }
}  // namespace

bool ShowDailyAsIs(int period, const tagFuquanIndex* intervals, int mode) {
    // Has to agree with the branches of ShowDaily: if that one begins to alter bars in another
    // case, callers relying on this answer would show unconverted data.
    return !ConvertsDays(period) && (!intervals || (mode != kAdjustForward && mode != kAdjustBackward));
}

int ShowDaily(const tagHistoryData* in, int count, int period, const tagFuquanIndex* intervals, int mode,
              tagHistoryData* out, int capacity) {
    if (!in || !out || count < 1 || capacity < 1) return 0;
    // With a small output buffer only the first bars are used, so the latest ones are lost rather
    // than the oldest.
    count = std::min(count, capacity);
    // Indexed by period - 100; the 0 for the day period is not reached, since ConvertsDays starts
    // at 101.
    static const int kDays[5] = {0, 7, 30, 90, 365};
    if (ConvertsDays(period)) {
        // Bars with nothing to adjust are converted from where they are; the others from an
        // adjusted copy (one scratch per thread, kept: a rebuild converts several instruments),
        // and so are bars converted in place.
        const tagHistoryData* from = in;
        const bool adjusts = intervals && (mode == kAdjustForward || mode == kAdjustBackward);
        // The second test finds input and output that share memory, where writing converted bars
        // could overwrite daily bars not yet read.
        if (adjusts || (out < in + count && in < out + count)) {
            thread_local std::vector<tagHistoryData> scratch;
            scratch.assign(in, in + count);
            AdjustDaily(scratch.data(), count, intervals, mode);
            from = scratch.data();
        }
        int n = 0;
        // The conversion writes at most one bar per input bar, and out holds `count`.
        convert_daily_frequency(kDays[period - 100], from, count, out, &n);
        return std::max(0, std::min(n, count));
    }
    // memmove rather than memcpy, because the two buffers may partly overlap.
    if (out != in) memmove(out, in, (size_t)count * sizeof(tagHistoryData));
    AdjustDaily(out, count, intervals, mode);
    return count;
}

int ShowMinute(int market, const tagMinuteDataBase* in, int count, int period, const tagFuquanIndex* intervals,
               int mode, tagMinuteDataBase* out, int capacity) {
    if (!in || !out || count < 1 || capacity < 1) return 0;
    count = std::min(count, capacity);
    if (period > 1 && IsMinutePeriod(period)) {
        thread_local std::vector<tagMinuteDataBase> scratch;
        // Copied even with nothing to adjust, so the conversion does not read from out and
        // in-place calls work. Period 1 and values IsMinutePeriod rejects take the plain copy
        // below.
        scratch.assign(in, in + count);
        AdjustMinute(scratch.data(), count, intervals, mode);
        int n = capacity;
        uint8_t anchor = 1;
        convert_minute_frequency(market, period, scratch.data(), count, out, &n, &anchor, false);
        return std::max(0, std::min(n, capacity));
    }
    if (out != in) memmove(out, in, (size_t)count * sizeof(tagMinuteDataBase));
    AdjustMinute(out, count, intervals, mode);
    return count;
}

long getNextpos(const tagHistoryData* main, const tagHistoryData* overlay, long& i, long& j, int mainCount,
                int overlayCount, int) {
    // Does not move when the current pair already matches, so callers must advance both positions
    // after using it. For main dates 1, 2, 4 and overlay 2, 4 it stops at i = 1, j = 0.
    while (i < mainCount && j < overlayCount && main[i].date != overlay[j].date) {
        if (main[i].date < overlay[j].date) ++i;
        else ++j;
    }
    // The result does not tell a match from running out of bars; callers compare i and j with the
    // counts.
    return std::max(i, j);
}

bool SameMinute(const tagMinuteDataBase& m, const tagMinuteDataBase& o) {
    if (m.time != o.time || m.state != o.state) return false;
    if (m.tradeDate == o.tradeDate) return true;
    if (m.state != 1 && m.state != 3) return false;
    // One night is dated by one market with the day it starts on and by another with the trade
    // date it belongs to: at most a weekend and a holiday apart.
    const int64_t apart = quorcivil::DaysFromDate(m.tradeDate) - quorcivil::DaysFromDate(o.tradeDate);
    return apart >= -4 && apart <= 4;
}

namespace {
// Minute order: date, then time.
bool Before(const tagMinuteDataBase& a, const tagMinuteDataBase& b) {
    return a.tradeDate != b.tradeDate ? a.tradeDate < b.tradeDate : a.time < b.time;
}
}  // namespace

long getNextpos(const tagMinuteDataBase* main, const tagMinuteDataBase* overlay, long& i, long& j, int mainCount,
                int overlayCount, int) {
    while (i < mainCount && j < overlayCount && !(main[i].tradeDate == overlay[j].tradeDate &&
                                                  main[i].time == overlay[j].time &&
                                                  main[i].state == overlay[j].state)) {
        // Bars equal in date and time but not in state are not Before each other, so the overlay
        // side advances and the loop still ends.
        if (Before(main[i], overlay[j])) ++i;
        else ++j;
    }
    return std::max(i, j);
}

int AlignDaily(const tagHistoryData* main, int mainCount, const tagHistoryData* overlay, int overlayCount,
               tagHistoryData* out) {
    if (!main || !out || mainCount < 1) return 0;
    if (EmptyRecord(&main[0], sizeof main[0])) {
        memset(out, 0, (size_t)mainCount * sizeof(tagHistoryData));
        return 0;
    }
    // Every bar is written once: the overlay's bar of the same date, or zero where it has none.
    auto zero = [out](long from, long to) {
        if (to > from) memset(out + from, 0, (size_t)(to - from) * sizeof(tagHistoryData));
    };
    long i = 0, j = 0, done = 0;
    while (overlay && i < mainCount && j < overlayCount) {
        getNextpos(main, overlay, i, j, mainCount, overlayCount, 0);
        if (i >= mainCount || j >= overlayCount) break;
        // Clears only the gap since the last match. If just the second of three main bars matches,
        // position 0 is cleared here and position 2 after the loop.
        zero(done, i);
        out[i] = overlay[j];
        ++i;
        ++j;
        done = i;
    }
    zero(done, mainCount);
    return mainCount;
}

int AlignMinute(const tagMinuteDataBase* main, int mainCount, const tagMinuteDataBase* overlay, int overlayCount,
                tagMinuteDataBase* out) {
    if (!main || !out || mainCount < 1) return 0;
    // Runs before main is read, so out must not share memory with main or overlay.
    memset(out, 0, (size_t)mainCount * sizeof(tagMinuteDataBase));
    if (main[0].tradeDate == 0) return 0;
    long i = 0, j = 0;
    while (overlay && i < mainCount && j < overlayCount) {
        if (main[i].tradeDate == 0 || overlay[j].tradeDate == 0) break;
        // A night minute that the two markets date differently still lines up.
        if (main[i].tradeDate != overlay[j].tradeDate && SameMinute(main[i], overlay[j])) {
            out[i++] = overlay[j++];
            continue;
        }
        getNextpos(main, overlay, i, j, mainCount, overlayCount, 0);
        if (i >= mainCount || j >= overlayCount) break;
        out[i++] = overlay[j++];
    }
    return mainCount;
}

namespace {

template <class Bar>
bool Count(const Bar* bars, int count, int first, int last, int decimals, bool minute, tagPreiodCountInfo* info) {
    if (!bars || !info || first < 0 || last < 0 || first == last || count < 1) return false;
    if (first > last) std::swap(first, last);
    if (first >= count) return false;
    last = std::min(last, count - 1);
    if (first == last) return false;
    tagPreiodCountInfo r{};
    r.minuteFlag = minute ? 1 : 0;
    r.barCount = last - first + 1;
    r.decimals = decimals;
    // Bar 0 has no predecessor, so its own close stands in and the change is then measured from
    // there.
    r.previousClose = bars[first > 0 ? first - 1 : first].close;
    r.endClose = bars[last].close;
    r.highest = r.lowest = bars[first].open;
    for (int k = first; k <= last; ++k) {
        const Bar& b = bars[k];
        if (b.high > r.highest) r.highest = b.high;
        // The second condition lets the first non-zero low replace a lowest that started at 0
        // because the opening price was 0.
        if (b.low != 0 && (b.low < r.lowest || r.lowest == 0)) r.lowest = b.low;
        r.volume += b.volume;
        r.amount += b.amount;
    }
    // Scales the average to the integer price unit of the bars: amount 105000 over volume 10000 is
    // 10.5, and with 2 decimals 1050.
    r.averagePrice = r.volume != 0 ? (double)r.amount / (double)r.volume * PriceDivisor(decimals) : 0;
    r.change = r.endClose - r.previousClose;
    r.changeRatio = r.change != 0 && r.previousClose != 0 ? r.change / r.previousClose : 0;
    r.amplitude = r.highest != r.lowest && r.lowest != 0 ? (r.highest - r.lowest) / r.lowest : 0;
    *info = r;
    return true;
}

}  // namespace

bool CountDaily(const tagHistoryData* bars, int count, int first, int last, int decimals, tagPreiodCountInfo* info) {
    if (!Count(bars, count, first, last, decimals, false, info)) return false;
    // Count swaps and clamps its own copies of the positions, so the same ordering and limit are
    // repeated here.
    info->startDate = bars[std::min(first, last)].date;
    info->endDate = bars[std::min(std::max(first, last), count - 1)].date;
    return true;
}

bool CountMinute(const tagMinuteDataBase* bars, int count, int first, int last, int decimals,
                 tagPreiodCountInfo* info) {
    if (!Count(bars, count, first, last, decimals, true, info)) return false;
    const tagMinuteDataBase& a = bars[std::min(first, last)];
    const tagMinuteDataBase& b = bars[std::min(std::max(first, last), count - 1)];
    info->startDate = a.tradeDate;
    info->endDate = b.tradeDate;
    info->startTime = a.time;
    info->endTime = b.time;
    return true;
}

}  // namespace historychart
