#pragma once
// The trading sessions of every market and the minute slots derived from them. Everything the
// clock, the merge and the period conversion know about trading hours comes from kSessionTable;
// the slot layout of a day is computed from it at compile time.
#include <cstdint>

namespace quormath {

constexpr int kMarketRows = 18;

// Per market id: up to 8 (start, end) pairs in minutes since midnight, inclusive, unused pairs 0.
// A pair starting below the previous end lies after midnight.
constexpr int16_t kSessionTable[kMarketRows][16] = {
    {570, 690, 780, 900},                                    // 0
    {570, 690, 780, 900},                                    // 1
    {555, 690, 780, 915},                                    // 2
    {540, 615, 630, 690, 810, 900},                          // 3
    {540, 615, 630, 690, 810, 900},                          // 4
    {540, 615, 630, 690, 810, 900},                          // 5
    {1260, 1439, 0, 150, 540, 615, 630, 690, 810, 900},      // 6
    {1260, 1439, 0, 150, 540, 690, 810, 930},                // 7
    {360, 1439, 0, 240},                                     // 8
    {360, 1439, 0, 240},                                     // 9
    {555, 690, 780, 900},                                    // 10
    {555, 690, 780, 915},                                    // 11
    {540, 615, 630, 690, 810, 900},                          // 12
    {1140, 1439, 0, 180, 540, 690, 810, 960},                // 13
    {1140, 1439, 0, 180, 540, 690, 810, 960},                // 14
    {1140, 1439, 0, 180, 540, 690, 810, 960},                // 15
    {1140, 1439, 0, 180, 540, 690, 810, 960},                // 16
    {1140, 1439, 0, 180, 540, 690, 810, 960},                // 17
};

// One stretch of consecutive trading minutes on the day's time line: minutes since midnight of
// the day the trading day starts, so that minutes after midnight continue at 1440.
struct Segment {
    int16_t start, end;   // inclusive
    int16_t base;         // slot of `start`
    bool roll;            // a late tick may count for the next minute of this stretch
    bool breakAhead;      // the break before it answers with its first slot and the one after
                          // (market 6 between night and day), not last-before / first-after
};

struct TradingDay {
    Segment seg[9];
    int count;
    int slots;
};

constexpr TradingDay MakeDay(int market, bool auction) {
    TradingDay d{};
    if (market == 0 || market == 1) {
        // The opening auction: 09:25 alone, or 09:15-09:25 with the auction minutes; no roll.
        d.seg[0] = Segment{auction ? int16_t(555) : int16_t(565), 565, 0, false, false};
        d.count = 1;
    }
    int previousEnd = d.count ? d.seg[0].end : -1;
    for (int p = 0; p < 8; ++p) {
        int start = kSessionTable[market][2 * p], end = kSessionTable[market][2 * p + 1];
        if (start == 0 && end == 0) break;
        while (start < previousEnd) { start += 1440; end += 1440; }
        if (d.count && start == previousEnd + 1 && d.seg[d.count - 1].roll) {
            d.seg[d.count - 1].end = int16_t(end);   // joined across midnight
        } else {
            d.seg[d.count] = Segment{int16_t(start), int16_t(end), 0, true, false};
            ++d.count;
        }
        previousEnd = end;
    }
    int base = 0;
    for (int i = 0; i < d.count; ++i) {
        d.seg[i].base = int16_t(base);
        base += d.seg[i].end - d.seg[i].start + 1;
    }
    d.slots = base;
    if (market == 6) d.seg[1].breakAhead = true;
    return d;
}

// Markets 0-12 (the ones with a slot layout); [market][withAuction].
struct DayTable {
    TradingDay day[13][2];
};
constexpr DayTable MakeDayTable() {
    DayTable t{};
    for (int m = 0; m < 13; ++m) {
        t.day[m][0] = MakeDay(m, false);
        t.day[m][1] = MakeDay(m, true);
    }
    return t;
}
constexpr DayTable kDays = MakeDayTable();

static_assert(kDays.day[0][0].slots == 243 && kDays.day[0][1].slots == 253 && kDays.day[2][0].slots == 272 &&
              kDays.day[3][0].slots == 228 && kDays.day[6][0].slots == 559 && kDays.day[7][0].slots == 603 &&
              kDays.day[8][0].slots == 1321 && kDays.day[10][0].slots == 257 && kDays.day[11][0].slots == 272 &&
              kDays.day[12][0].slots == 228,
              "slot counts of the trading days");

inline const TradingDay& DayOf(int market, bool auction) {
    return kDays.day[market][(market <= 1 && auction) ? 1 : 0];
}

// Where a time-line minute lies in a day.
enum class Place { kBefore, kIn, kBreak, kAfter };
struct Location {
    Place place;
    int seg;   // kIn: its segment; kBreak: the segment before the break
};

inline Location Locate(const TradingDay& d, int t) {
    if (t < d.seg[0].start) return {Place::kBefore, 0};
    for (int i = 0; i < d.count; ++i) {
        if (t <= d.seg[i].end) return t >= d.seg[i].start ? Location{Place::kIn, i} : Location{Place::kBreak, i - 1};
    }
    return {Place::kAfter, d.count - 1};
}

inline int LastSlotOf(const Segment& s) { return s.base + s.end - s.start; }

// The slot of minute t in segment s, with the roll of a late tick.
inline int SlotIn(const Segment& s, int t, int second, int rollSeconds) {
    int slot = s.base + t - s.start;
    if (rollSeconds != 0 && second >= rollSeconds && s.roll && t < s.end) ++slot;
    return slot;
}

// Minute of the day (0..1439) of a slot; -1 when the day has no such slot.
inline int MinuteOfSlot(const TradingDay& d, int slot) {
    for (int i = 0; i < d.count; ++i) {
        if (slot >= d.seg[i].base && slot <= LastSlotOf(d.seg[i])) return (d.seg[i].start + slot - d.seg[i].base) % 1440;
    }
    return -1;
}

inline int MinuteLabel(int minuteOfDay) { return minuteOfDay * 600 + 599; }

}  // namespace quormath
