// Conversion of 1-minute bars to N-minute bars along fixed windows per market group, and of
// daily bars to weeks, months, quarters and years. The window lists are derived at compile time
// from the trading sessions; only the windows that do not follow the plain rule are listed.
#include <cstring>

#include "quormathbase.h"
#include "quorcivildate.h"
#include "sessions.h"

using namespace quormath;

namespace {

constexpr int kPeriods[9] = {3, 5, 10, 15, 30, 60, 120, 180, 240};
constexpr int kGroups = 6;   // 0/1, 2, 3-5, 6, 7, 8
constexpr int kGroupMarket[kGroups] = {0, 2, 3, 6, 7, 8};
// After a break inside the day a session restarts its windows only for periods up to this many
// minutes; longer windows run on across the break.
constexpr int kRestartLimit[kGroups] = {120, 60, 30, 30, 30, 0};

// Windows that differ from the plain rule: they replace the generated windows they overlap.
struct Special {
    int8_t group;
    int16_t period, start, end;   // HHMM
};
constexpr Special kSpecial[] = {
    {0, 180, 930, 1400}, {0, 180, 1401, 1500}, {0, 240, 930, 1500},
    {1, 120, 915, 1115}, {1, 120, 1116, 1445}, {1, 120, 1446, 1515}, {1, 180, 915, 1345},
    {1, 180, 1346, 1515}, {1, 240, 915, 1445}, {1, 240, 1446, 1515},
    {2, 60, 1101, 1400}, {2, 120, 900, 1115}, {2, 120, 1116, 1500}, {2, 180, 900, 1415},
    {2, 180, 1416, 1500}, {2, 240, 900, 1500},
    {3, 60, 1101, 1400}, {3, 120, 900, 1115}, {3, 120, 1116, 1500}, {3, 180, 900, 1415},
    {3, 180, 1416, 1500}, {3, 240, 900, 1500},
    {4, 60, 1101, 1400}, {4, 120, 900, 1115}, {4, 120, 1116, 1515}, {4, 120, 1516, 1530},
    {4, 180, 900, 1415}, {4, 180, 1416, 1530}, {4, 240, 900, 1500}, {4, 240, 1501, 1530},
};

// Minute of the day to the group's time line: night groups continue after midnight at 1440.
constexpr int TimeLine(int group, int minute) {
    if (group == 3 || group == 4) return minute <= 18 * 60 ? minute + 1440 : minute;
    if (group == 5) return minute <= 5 * 60 ? minute + 1440 : minute;
    return minute;
}
constexpr int TimeLineHHMM(int group, int hhmm) { return TimeLine(group, hhmm / 100 * 60 + hhmm % 100); }

constexpr int kMaxWindows = 2600;
constexpr int kMaxPerList = 440;

struct WindowTable {
    int16_t start[kMaxWindows];   // time-line minutes, inclusive
    int16_t end[kMaxWindows];
    int16_t first[kGroups][9];    // index of the list's first window
    int16_t count[kGroups][9];
};

struct List {
    int16_t s[kMaxPerList + 16], e[kMaxPerList + 16];
    int n;
};

constexpr void Generate(int group, int period, List& out) {
    const TradingDay& day = kDays.day[kGroupMarket[group]][0];
    out.n = 0;
    int i = 0;
    while (i < day.count) {
        // A chain of sessions that share one run of windows.
        const int chainStart = day.seg[i].start;
        int chainEnd = day.seg[i].end;
        int j = i + 1;
        while (j < day.count) {
            const bool acrossNight = day.seg[j - 1].start < 1440 && day.seg[j].start >= 1440;
            const bool afterAuction = group == 0 && j == 1;   // the 09:25 label stays a window of its own
            if (acrossNight || afterAuction || period <= kRestartLimit[group]) break;
            chainEnd = day.seg[j].end;
            ++j;
        }
        // Index futures keep the stock grid (09:30 on) for their 09:15 opening.
        const int anchor = group == 1 && i == 0 ? 570 : chainStart;
        int end = anchor;
        while (end - period > chainStart) end -= period;
        while (end <= chainStart) end += period;
        int start = chainStart;
        while (start <= chainEnd) {
            const int e = end < chainEnd ? end : chainEnd;
            out.s[out.n] = int16_t(start);
            out.e[out.n] = int16_t(e);
            ++out.n;
            start = e + 1;
            end = e + period;
        }
        i = j;
    }
    // Replace what the special windows overlap.
    for (const Special& sp : kSpecial) {
        if (sp.group != group || sp.period != period) continue;
        const int s = TimeLineHHMM(group, sp.start), e = TimeLineHHMM(group, sp.end);
        int kept = 0;
        for (int k = 0; k < out.n; ++k) {
            if (out.e[k] < s || out.s[k] > e) {
                out.s[kept] = out.s[k];
                out.e[kept] = out.e[k];
                ++kept;
            }
        }
        int at = kept;
        while (at > 0 && out.s[at - 1] > s) {
            out.s[at] = out.s[at - 1];
            out.e[at] = out.e[at - 1];
            --at;
        }
        out.s[at] = int16_t(s);
        out.e[at] = int16_t(e);
        out.n = kept + 1;
    }
}

constexpr WindowTable MakeWindowTable() {
    WindowTable t{};
    int at = 0;
    for (int g = 0; g < kGroups; ++g) {
        for (int p = 0; p < 9; ++p) {
            List list{};
            Generate(g, kPeriods[p], list);
            t.first[g][p] = int16_t(at);
            t.count[g][p] = int16_t(list.n);
            for (int k = 0; k < list.n; ++k) {
                t.start[at] = list.s[k];
                t.end[at] = list.e[k];
                ++at;
            }
        }
    }
    return t;
}

constexpr WindowTable kWindows = MakeWindowTable();

constexpr bool CountsAre(int group, const int (&expected)[9]) {
    for (int p = 0; p < 9; ++p)
        if (kWindows.count[group][p] != expected[p]) return false;
    return true;
}
static_assert(CountsAre(0, {81, 49, 25, 17, 9, 5, 3, 3, 2}), "stock windows");
static_assert(CountsAre(1, {90, 54, 28, 18, 10, 6, 3, 2, 2}), "index futures windows");
static_assert(CountsAre(2, {75, 45, 23, 15, 8, 4, 2, 2, 1}), "commodity futures windows");
static_assert(CountsAre(3, {185, 111, 56, 37, 19, 10, 5, 4, 3}), "night futures windows");
static_assert(CountsAre(4, {200, 120, 60, 40, 20, 11, 6, 4, 4}), "night metals windows");
static_assert(CountsAre(5, {440, 264, 132, 88, 44, 22, 11, 8, 6}), "round-the-clock windows");

int GroupOfMarket(int market) {
    switch (market) {
    case 0: case 1: return 0;
    case 2: return 1;
    case 3: case 4: case 5: return 2;
    case 6: return 3;
    case 7: return 4;
    case 8: return 5;
    default: return -1;
    }
}

int PeriodIndex(int period) {
    for (int p = 0; p < 9; ++p)
        if (kPeriods[p] == period) return p;
    return -1;
}

struct Hit {
    int window;   // -1: the bar lies in no window
    bool first, last;
};

// The window of time-line minute t: the first window ending at or after t. A time before that
// window's start lies in a break: skipped, except after midnight in the night groups, where it
// belongs to the window before the break.
Hit FindWindow(int group, int p, int t) {
    const int16_t* starts = kWindows.start + kWindows.first[group][p];
    const int16_t* ends = kWindows.end + kWindows.first[group][p];
    const int n = kWindows.count[group][p];
    int lo = 0, hi = n;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (ends[mid] < t) lo = mid + 1;
        else hi = mid;
    }
    if (lo == n) return {-1, false, false};
    if (t >= starts[lo]) return {lo, t == starts[lo], t == ends[lo]};
    if (group >= 3 && t >= 1440 && lo > 0) return {lo - 1, false, t == ends[lo - 1]};
    return {-1, false, false};
}

void FoldMinute(tagMinuteDataBase& out, const tagMinuteDataBase& bar, int windowEnd) {
    out.state = bar.state;
    if (out.time == 0) out.time = windowEnd;
    if (out.open == 0) out.open = bar.open;
    if (bar.high > out.high) out.high = bar.high;
    if (out.low == 0 || bar.low < out.low) out.low = bar.low;
    out.close = bar.close;
    out.averagePrice = bar.averagePrice;
    out.volume += bar.volume;
    out.amount += bar.amount;
    out.dayHigh = bar.dayHigh;
    out.dayLow = bar.dayLow;
    out.dayVolume = bar.dayVolume;
    out.dayAmount = bar.dayAmount;
    out.tradeDate = bar.tradeDate;
    out.refPrice = bar.refPrice;
    out.snapshotFlag = bar.snapshotFlag;
    std::memcpy(&out.ext, &bar.ext, sizeof out.ext);
}

// The last date (YYYYMMDD) of the period that `date` opens.
int PeriodEnd(int period, int date) {
    const int y = date / 10000, m = date / 100 % 100, d = date % 100;
    switch (period) {
    case 7: {
        const int64_t days = quorcivil::DaysFromCivil(y, m, d);
        const int weekday = quorcivil::DayOfWeek(days);
        return int(quorcivil::DateFromDays(weekday == 6 ? days - 1 : days + (5 - weekday)));
    }
    case 30: return y * 10000 + m * 100 + 31;
    case 90: return y * 10000 + ((m - 1) / 3) * 300 + 331;
    case 365: return y * 10000 + 1231;
    default: return 0x7FFFFFFF;
    }
}

}  // namespace

int convert_minute_frequency(int market, int period, const tagMinuteDataBase* in, int count, tagMinuteDataBase* out,
                             int* outCount, uint8_t* anchor, bool tenths) {
    int capacity = count;
    if (outCount) {
        if (*outCount > 0 && *outCount < capacity) capacity = *outCount;
        *outCount = 0;
    }
    const int group = GroupOfMarket(market), p = PeriodIndex(period);
    if (!in || !out || count <= 0 || group < 0 || p < 0) return 0;

    int written = 0;     // output bars started
    int completed = 0;   // of them, windows whose last label has arrived
    bool lastComplete = false;
    int currentDay = 0, outDay = -1, currentWindow = -1, previousDate = 0;
    bool haveBar = false;
    for (int i = 0; i < count; ++i) {
        const tagMinuteDataBase& bar = in[i];
        if (bar.time <= 0) continue;   // an empty slot of a day array
        if (haveBar && bar.tradeDate != previousDate) ++currentDay;
        previousDate = bar.tradeDate;
        haveBar = true;

        const int seconds = tenths ? bar.time / 10 : bar.time;
        const int minute = seconds / 3600 * 60 + (seconds / 60) % 60;
        const Hit hit = FindWindow(group, p, TimeLine(group, minute));
        if (hit.window < 0) continue;
        if (anchor && *anchor && !hit.first) continue;

        if (written == 0 || currentDay != outDay || hit.window != currentWindow) {
            if (written == capacity) break;
            std::memset(&out[written], 0, sizeof out[written]);
            ++written;
            currentWindow = hit.window;
            outDay = currentDay;
            lastComplete = false;
        }
        const int endMinute = kWindows.end[kWindows.first[group][p] + hit.window] % 1440;
        int windowEnd = endMinute / 60 * 3600 + endMinute % 60 * 60 + 59;
        if (tenths) windowEnd = windowEnd * 10 + 9;
        FoldMinute(out[written - 1], bar, windowEnd);
        if (anchor) *anchor = 0;
        // A window is complete only once its own last label has been folded in: one whose last
        // minute never came stays incomplete although later windows follow it.
        if (hit.last && !lastComplete) {
            lastComplete = true;
            ++completed;
        }
    }
    // Every bar written is reported, the forming one included. When the last window is
    // complete there is no forming bar: counting one more would hand the caller a zeroed
    // record, or one past an output sized one bar per window.
    if (outCount) *outCount = written;
    return completed;
}

void convert_daily_frequency(int period, const tagHistoryData* in, int count, tagHistoryData* out, int* outCount) {
    if (outCount) *outCount = 0;
    if (!in || !out || count <= 0) return;
    int written = 0, periodEnd = 0;
    for (int i = 0; i < count; ++i) {
        const tagHistoryData& bar = in[i];
        if (bar.date == 0) continue;
        if (written == 0 || bar.date > periodEnd) {
            tagHistoryData& fresh = out[written++];
            std::memset(&fresh, 0, sizeof fresh);
            fresh.open = bar.open;
            fresh.preClose = bar.preClose;
            periodEnd = PeriodEnd(period, bar.date);
        }
        tagHistoryData& o = out[written - 1];
        o.date = bar.date;
        if (bar.high > o.high) o.high = bar.high;
        if (o.low == 0 || bar.low < o.low) o.low = bar.low;
        o.close = bar.close;
        o.ext1 = bar.ext1;
        o.ext2 = bar.ext2;
        o.ext3 = bar.ext3;
        o.ext4 = bar.ext4;
        o.amount += bar.amount;
        o.volume += bar.volume;
        o.sum3 += bar.sum3;
        o.sum4 += bar.sum4;
        o.sum5 += bar.sum5;
    }
    if (outCount) *outCount = written;
}
