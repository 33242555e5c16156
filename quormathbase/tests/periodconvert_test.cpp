/*
 * Checks how convert_minute_frequency groups minute bars into longer windows and
 * convert_daily_frequency groups days into longer periods. Bars builds one bar per trading minute
 * with a price that rises by one each time, so a window's open price identifies its first bar.
 * Convert runs the minute conversion with a guard record behind the output and returns both of its
 * counts. The tests compare window counts, boundaries and totals for several markets, then cover
 * gaps, capacity, time units and the daily periods.
 */
#include <gtest/gtest.h>

#include <vector>

#include "quormathbase.h"

namespace {

struct Range { int from, to; };   // HHMM, inclusive

// Wraps at midnight, 2359 to 0, so a range such as 2100 to 230 can be walked in one go.
int NextMinute(int hhmm) { return hhmm % 100 == 59 ? (hhmm / 100 + 1) % 24 * 100 : hhmm + 1; }

// One bar per trading minute of the ranges; time in seconds (the minute's last second).
std::vector<tagMinuteDataBase> Bars(const std::vector<Range>& ranges, int date = 20240315, int price = 1000) {
    std::vector<tagMinuteDataBase> bars;
    for (const Range& r : ranges) {
        // The loop ends only on reaching r.to exactly, because a range across midnight has an end
        // smaller than its start. r.to must therefore be a valid HHMM minute.
        for (int hhmm = r.from;; hhmm = NextMinute(hhmm)) {
            tagMinuteDataBase b{};
            b.state = 2;
            b.time = hhmm / 100 * 3600 + hhmm % 100 * 60 + 59;
            b.tradeDate = date;
            // high and low lie two units around this price. A window's expected high is its last
            // price plus 2, and its low is its first price minus 2.
            b.open = b.close = price;
            b.high = price + 2;
            b.low = price - 2;
            // One unit per bar makes a window's volume the number of bars in it.
            b.volume = 1;
            b.amount = 10;
            b.dayVolume = (int64_t)bars.size() + 1;
            bars.push_back(b);
            ++price;
            if (hhmm == r.to) break;
        }
    }
    return bars;
}

// Turns a label in seconds back into HHMM: 33959 gives 9 * 100 + 565 % 60 = 925.
int EndHHMM(const tagMinuteDataBase& bar) { return bar.time / 3600 * 100 + bar.time / 60 % 60; }

// result is the number of complete windows and count the number written. They differ when a window
// has not received its last minute.
struct Converted {
    int result;
    int count;
    std::vector<tagMinuteDataBase> out;
};

Converted Convert(int market, int period, const std::vector<tagMinuteDataBase>& in, int capacity = 0) {
    Converted c;
    // There cannot be more windows than input bars, so in.size() records are enough; the extra one
    // is the guard.
    c.out.assign(in.size() + 1, tagMinuteDataBase{});
    c.out.back().time = 0x5A5A5A5A;   // canary after the caller's room
    // count is both input and output: it carries the caller's capacity in and the number of
    // windows out. 0 going in sets no limit.
    c.count = capacity;
    uint8_t anchor = 1;
    c.result = convert_minute_frequency(market, period, in.data(), (int)in.size(), c.out.data(), &c.count, &anchor, false);
    EXPECT_EQ(c.out.back().time, 0x5A5A5A5A);
    // The anchor starts at 1 and is cleared once a window has been output. Without output it is
    // left for the next call.
    if (c.count > 0) {
        EXPECT_EQ(anchor, 0);
    }
    return c;
}

struct GroupDay {
    int market;
    std::vector<Range> day;
    // Expected counts, in the order of kPeriods.
    int windows[9];
};

const int kPeriods[9] = {3, 5, 10, 15, 30, 60, 120, 180, 240};

// Every trading minute of a day lands in exactly one window, and every group and period has the
// number of windows of its fixed list.
TEST(PeriodConvert, EveryMinuteLandsInOneWindow) {
    const std::vector<Range> commodity = {{900, 1015}, {1030, 1130}, {1330, 1500}};
    // Market 0 at 3 minutes: one window for 09:25, 40 for the morning and 40 for the afternoon
    // make 81. The minutes 09:30 and 13:00 add no window, since they join the first one of their
    // session.
    const GroupDay groups[] = {
        {0, {{925, 925}, {930, 1130}, {1300, 1500}}, {81, 49, 25, 17, 9, 5, 3, 3, 2}},
        {2, {{915, 1130}, {1300, 1515}}, {90, 54, 28, 18, 10, 6, 3, 2, 2}},
        {4, commodity, {75, 45, 23, 15, 8, 4, 2, 2, 1}},
        {6, {{2100, 230}, {900, 1015}, {1030, 1130}, {1330, 1500}}, {185, 111, 56, 37, 19, 10, 5, 4, 3}},
        {7, {{2100, 230}, {900, 1130}, {1330, 1530}}, {200, 120, 60, 40, 20, 11, 6, 4, 4}},
        {8, {{600, 400}}, {440, 264, 132, 88, 44, 22, 11, 8, 6}},
    };
    for (const GroupDay& g : groups) {
        const std::vector<tagMinuteDataBase> bars = Bars(g.day);
        for (int p = 0; p < 9; ++p) {
            SCOPED_TRACE(testing::Message() << "market " << g.market << " period " << kPeriods[p]);
            Converted c = Convert(g.market, kPeriods[p], bars);
            EXPECT_EQ(c.count, g.windows[p]);
            EXPECT_EQ(c.result, g.windows[p]);   // the day's last label closes the last window
            // With a volume of 1 per bar, the sum equals the number of bars only if none is
            // dropped or counted twice.
            int64_t volume = 0;
            for (int i = 0; i < c.count; ++i) volume += c.out[i].volume;
            EXPECT_EQ(volume, (int64_t)bars.size());
            EXPECT_EQ(c.out[c.count - 1].close, bars.back().close);
        }
    }
}

std::vector<int> Ends(const Converted& c) {
    std::vector<int> ends;
    for (int i = 0; i < c.count; ++i) ends.push_back(EndHHMM(c.out[i]));
    return ends;
}

TEST(PeriodConvert, WindowListsInFull) {
    // The single 09:25 bar forms a window of its own, whatever the period.
    Converted stock = Convert(0, 30, Bars({{925, 925}, {930, 1130}, {1300, 1500}}));
    EXPECT_EQ(Ends(stock), (std::vector<int>{925, 1000, 1030, 1100, 1130, 1330, 1400, 1430, 1500}));
    EXPECT_EQ(stock.out[0].volume, 1);
    EXPECT_EQ(stock.out[1].volume, 31);   // 09:30 opens the first window: 31 labels
    EXPECT_EQ(stock.out[5].volume, 31);   // and 13:00 the afternoon's

    // Commodity futures: the window after the 10:15 break opens with 10:30.
    Converted commodity = Convert(3, 30, Bars({{900, 1015}, {1030, 1130}, {1330, 1500}}));
    // The third window is cut at 10:15, after 15 minutes, because windows here end on the half
    // hours and the break comes first.
    EXPECT_EQ(Ends(commodity), (std::vector<int>{930, 1000, 1015, 1100, 1130, 1400, 1430, 1500}));
    EXPECT_EQ(commodity.out[3].volume, 31);
    EXPECT_EQ(commodity.out[3].open, commodity.out[2].close + 1);   // the 10:30 bar's price

    Converted night = Convert(6, 60, Bars({{2100, 230}, {900, 1015}, {1030, 1130}, {1330, 1500}}));
    // The hour starting at 02:01 stops with the night at 02:30. The day session starts a new
    // window, but the lunch break does not: the last half hour before it is joined with the first
    // after it.
    EXPECT_EQ(Ends(night), (std::vector<int>{2200, 2300, 0, 100, 200, 230, 1000, 1100, 1400, 1500}));
    EXPECT_EQ(night.out[2].volume, 60);   // 23:01-00:00
    EXPECT_EQ(night.out[8].volume, 61);   // 11:01-11:30 and 13:30-14:00

    Converted clock = Convert(8, 240, Bars({{600, 400}}));
    EXPECT_EQ(Ends(clock), (std::vector<int>{1000, 1400, 1800, 2200, 200, 400}));

    Converted index = Convert(2, 10, Bars({{915, 1130}, {1300, 1515}}));
    // The first window holds six bars, 09:15 to 09:20, since windows end on full tens.
    EXPECT_EQ(Ends(index).front(), 920);
    EXPECT_EQ(Ends(index).back(), 1515);
    EXPECT_EQ(index.out[index.count - 1].volume, 5);   // 15:11-15:15
}

TEST(PeriodConvert, FormingWindowAndAnchor) {
    // Prices run from 1000 at 09:25 to 1007 at 09:36. The second window covers 09:30 to 09:35,
    // prices 1001 to 1006, hence high 1008 and low 999. 09:36 starts a third window, which is
    // written but not counted as complete.
    Converted c = Convert(0, 5, Bars({{925, 925}, {930, 936}}));
    EXPECT_EQ(c.result, 2);
    EXPECT_EQ(c.count, 3);
    EXPECT_EQ(c.out[1].volume, 6);
    EXPECT_EQ(c.out[1].open, 1001);
    EXPECT_EQ(c.out[1].close, 1006);
    EXPECT_EQ(c.out[1].high, 1008);
    EXPECT_EQ(c.out[1].low, 999);
    // A forming window already carries the label of its end, 09:40, although its only bar is
    // 09:36.
    EXPECT_EQ(EndHHMM(c.out[2]), 940);

    // With the anchor set, output starts at the first bar that opens a window.
    Converted late = Convert(0, 5, Bars({{932, 941}}));
    // 09:32 to 09:35 belong to a window whose start is missing and are dropped. 09:36 opens the
    // first one, which gets five bars; 09:41 starts the next.
    EXPECT_EQ(late.count, 2);
    EXPECT_EQ(EndHHMM(late.out[0]), 940);
    EXPECT_EQ(late.out[0].volume, 5);
    EXPECT_EQ(EndHHMM(late.out[1]), 945);
    // Bars in no window are skipped: the lunch break and after the close.
    Converted breaks = Convert(0, 5, Bars({{1200, 1205}, {1501, 1510}}));
    EXPECT_EQ(breaks.count, 0);
    EXPECT_EQ(breaks.result, 0);
}

// A window counts as complete only when its own last minute arrived; the bars are all reported.
TEST(PeriodConvert, OnlyWindowsWhoseLastMinuteArrivedAreComplete) {
    struct Case {
        const char* what;
        std::vector<Range> day;
        int result, count;
    };
    // In the first case 09:25 is complete, 09:30 to 09:33 lacks its 09:35, and 09:36 opens a
    // window that is still forming: three written, one complete. A later bar does not make an
    // earlier window complete.
    const Case cases[] = {
        {"09:34 and 09:35 missing, 09:36 opens the next", {{925, 925}, {930, 933}, {936, 936}}, 1, 3},
        {"the day's last window without its 15:00", {{925, 925}, {1450, 1459}}, 3, 4},
        {"every window closed by its last minute", {{925, 925}, {930, 940}}, 3, 3},
        {"nothing but a forming window", {{930, 932}}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Converted converted = Convert(0, 5, Bars(c.day));
        EXPECT_EQ(converted.result, c.result);
        EXPECT_EQ(converted.count, c.count);
    }
}

// The start and end of every window, for lists whose windows do not simply run N minutes apart
// (session openings, breaks, midnight, the long periods). The start is the label of the window's
// first bar, found through its open price (every minute of Bars has its own price).
TEST(PeriodConvert, WindowBoundaries) {
    const std::vector<Range> stockDay = {{925, 925}, {930, 1130}, {1300, 1500}};
    const std::vector<Range> indexDay = {{915, 1130}, {1300, 1515}};
    const std::vector<Range> commodityDay = {{900, 1015}, {1030, 1130}, {1330, 1500}};
    const std::vector<Range> nightDay = {{2100, 230}, {900, 1015}, {1030, 1130}, {1330, 1500}};
    const std::vector<Range> metalsDay = {{2100, 230}, {900, 1130}, {1330, 1530}};
    struct Case {
        int market, period;
        // Null stands for the clock day of market 8, from 06:00 to 04:00.
        const std::vector<Range>* day;
        std::vector<Range> windows;   // first and last label of each
    };
    // Long windows count trading minutes across breaks. Market 3 at 120: 09:01 to 10:15 gives 75
    // and 10:31 to 11:15 gives 45, so the first window ends at 11:15. The session openings 09:00
    // and 10:30 are included without being counted.
    const Case cases[] = {
        {0, 30, &stockDay, {{925, 925}, {930, 1000}, {1001, 1030}, {1031, 1100}, {1101, 1130}, {1300, 1330},
                            {1331, 1400}, {1401, 1430}, {1431, 1500}}},
        {1, 120, &stockDay, {{925, 925}, {930, 1130}, {1300, 1500}}},
        {0, 180, &stockDay, {{925, 925}, {930, 1400}, {1401, 1500}}},
        {1, 240, &stockDay, {{925, 925}, {930, 1500}}},
        {2, 60, &indexDay, {{915, 930}, {931, 1030}, {1031, 1130}, {1300, 1400}, {1401, 1500}, {1501, 1515}}},
        {2, 120, &indexDay, {{915, 1115}, {1116, 1445}, {1446, 1515}}},
        {2, 180, &indexDay, {{915, 1345}, {1346, 1515}}},
        {2, 240, &indexDay, {{915, 1445}, {1446, 1515}}},
        // The 10:30 minute that reopens the session is kept in the window after the break.
        {4, 30, &commodityDay, {{900, 930}, {931, 1000}, {1001, 1015}, {1030, 1100}, {1101, 1130}, {1330, 1400},
                                {1401, 1430}, {1431, 1500}}},
        {5, 60, &commodityDay, {{900, 1000}, {1001, 1100}, {1101, 1400}, {1401, 1500}}},
        {3, 120, &commodityDay, {{900, 1115}, {1116, 1500}}},
        {3, 240, &commodityDay, {{900, 1500}}},
        {6, 60, &nightDay, {{2100, 2200}, {2201, 2300}, {2301, 0}, {1, 100}, {101, 200}, {201, 230}, {900, 1000},
                            {1001, 1100}, {1101, 1400}, {1401, 1500}}},
        {6, 180, &nightDay, {{2100, 0}, {1, 230}, {900, 1415}, {1416, 1500}}},
        {6, 240, &nightDay, {{2100, 100}, {101, 230}, {900, 1500}}},
        {7, 120, &metalsDay, {{2100, 2300}, {2301, 100}, {101, 230}, {900, 1115}, {1116, 1515}, {1516, 1530}}},
        {7, 240, &metalsDay, {{2100, 100}, {101, 230}, {900, 1500}, {1501, 1530}}},
        {8, 180, nullptr, {{600, 900}, {901, 1200}, {1201, 1500}, {1501, 1800}, {1801, 2100}, {2101, 0}, {1, 300},
                           {301, 400}}},
    };
    const std::vector<Range> clockDay = {{600, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "market " << c.market << " period " << c.period);
        const std::vector<tagMinuteDataBase> bars = Bars(c.day ? *c.day : clockDay);
        Converted converted = Convert(c.market, c.period, bars);
        std::vector<Range> windows;
        for (int i = 0; i < converted.count; ++i) {
            // Prices rise by one per bar, so the difference between the window's open and the
            // first bar's open is the index of the window's first bar.
            const tagMinuteDataBase& first = bars[converted.out[i].open - bars[0].open];
            windows.push_back({EndHHMM(first), EndHHMM(converted.out[i])});
        }
        // ASSERT stops the test here on a mismatch, which keeps the indexing below in range.
        ASSERT_EQ(windows.size(), c.windows.size());
        for (size_t i = 0; i < windows.size(); ++i) {
            EXPECT_EQ(windows[i].from, c.windows[i].from) << "window " << i;
            EXPECT_EQ(windows[i].to, c.windows[i].to) << "window " << i;
        }
    }
}

// Days follow one another; windows without bars leave no holes; the output never passes the
// caller's capacity.
TEST(PeriodConvert, DaysSparseBarsAndCapacity) {
    std::vector<tagMinuteDataBase> bars = Bars({{925, 925}, {930, 1130}, {1300, 1500}}, 20240314);
    const std::vector<tagMinuteDataBase> second = Bars({{925, 925}, {930, 1000}}, 20240315);
    bars.insert(bars.end(), second.begin(), second.end());
    Converted two = Convert(0, 30, bars);
    // Nine windows for the full first day, then 09:25 and 10:00 of the second. The 10:00 bar
    // arrived, so the last window is complete too.
    EXPECT_EQ(two.count, 11);
    EXPECT_EQ(two.result, 11);
    EXPECT_EQ(two.out[9].tradeDate, 20240315);
    EXPECT_EQ(EndHHMM(two.out[9]), 925);
    EXPECT_EQ(EndHHMM(two.out[10]), 1000);

    const std::vector<tagMinuteDataBase> sparse = Bars({{925, 925}, {1400, 1400}, {1459, 1500}});
    Converted s = Convert(0, 5, sparse);
    // A lone 14:00 bar is enough for a complete window because it is the last minute of its own.
    // 14:59 and 15:00 share the third one.
    EXPECT_EQ(s.count, 3);
    EXPECT_EQ(s.result, 3);
    EXPECT_EQ(EndHHMM(s.out[1]), 1400);
    EXPECT_EQ(s.out[2].volume, 2);

    // The morning would give 41 windows at 3 minutes; the capacity of 4 must stop the output.
    Converted bounded = Convert(0, 3, Bars({{925, 925}, {930, 1130}}), 4);
    EXPECT_EQ(bounded.count, 4);
    EXPECT_EQ(bounded.out[4].time, 0);   // nothing past the capacity

    uint8_t anchor = 1;
    int count = 0;
    // There is no window list for period 7, nor for market 9 below. Both calls return 0 and leave
    // the anchor set.
    EXPECT_EQ(convert_minute_frequency(0, 7, bars.data(), (int)bars.size(), bounded.out.data(), &count, &anchor, false), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(convert_minute_frequency(9, 5, bars.data(), (int)bars.size(), bounded.out.data(), &count, &anchor, false), 0);
    EXPECT_EQ(anchor, 1);
}

TEST(PeriodConvert, TenthsAsTimeUnit) {
    std::vector<tagMinuteDataBase> bars = Bars({{925, 925}, {930, 935}});
    // Turns the label into the last tenth of the same minute: 33959 * 10 + 9 = 339599.
    for (auto& b : bars) b.time = b.time * 10 + 9;
    std::vector<tagMinuteDataBase> out(bars.size());
    int count = 0;
    uint8_t anchor = 1;
    EXPECT_EQ(convert_minute_frequency(1, 5, bars.data(), (int)bars.size(), out.data(), &count, &anchor, true), 2);
    // 342599 is the label of 09:30 in tenths, and five minutes of 600 tenths later is 09:35.
    EXPECT_EQ(out[1].time, 342599 + 5 * 600);
}

// Each price field has its own offset from price, so a merged record shows which day and field a
// value came from.
tagHistoryData Day(int date, int price) {
    tagHistoryData d{};
    d.date = date;
    d.open = price;
    d.close = price + 1;
    d.high = price + 3;
    d.low = price - 3;
    d.preClose = price - 1;
    d.volume = 10;
    d.amount = 100;
    return d;
}

std::vector<int> Dates(int period, const std::vector<tagHistoryData>& days) {
    std::vector<tagHistoryData> out(days.size());
    // Starting at -1 means that a count left unset gives an empty list and fails the comparison,
    // instead of passing as 0 entries.
    int count = -1;
    convert_daily_frequency(period, days.data(), (int)days.size(), out.data(), &count);
    std::vector<int> dates;
    for (int i = 0; i < count; ++i) dates.push_back(out[i].date);
    return dates;
}

TEST(PeriodConvert, DailyPeriods) {
    std::vector<tagHistoryData> january;
    for (int d : {20240101, 20240102, 20240103, 20240104, 20240105, 20240108}) january.push_back(Day(d, 100));
    // 1 January 2024 is a Monday, so the first five days make one week, dated by its last day, and
    // the 8th starts the next.
    EXPECT_EQ(Dates(7, january), (std::vector<int>{20240105, 20240108}));

    std::vector<tagHistoryData> out(6);
    int count = 0;
    // The extremes are put on days inside the week, so taking high and low from only the first or
    // last day would fail.
    january[2].high = 200;
    january[3].low = 50;
    convert_daily_frequency(7, january.data(), 6, out.data(), &count);
    EXPECT_EQ(out[0].open, 100);
    // The previous close comes from the week's first day, 100 - 1, while volume and amount add up
    // over five days.
    EXPECT_EQ(out[0].preClose, 99);
    EXPECT_EQ(out[0].high, 200);
    EXPECT_EQ(out[0].low, 50);
    EXPECT_EQ(out[0].volume, 50);
    EXPECT_EQ(out[0].amount, 500);

    // A week across a month end and one across a year end.
    const std::vector<tagHistoryData> weeks = {Day(20240131, 1), Day(20240201, 1), Day(20240202, 1),
                                               Day(20240205, 1), Day(20241230, 1), Day(20241231, 1), Day(20250102, 1),
                                               Day(20250103, 1), Day(20250106, 1)};
    // The week from 30 December to 3 January stays one record although both month and year change
    // within it.
    EXPECT_EQ(Dates(7, weeks), (std::vector<int>{20240202, 20240205, 20250103, 20250106}));
    // A Saturday belongs to the week of the day before.
    EXPECT_EQ(Dates(7, {Day(20240203, 1), Day(20240205, 1)}), (std::vector<int>{20240203, 20240205}));
    // A period is dated by the last day present, not by the calendar's end: February is
    // represented by the 5th.
    EXPECT_EQ(Dates(30, weeks), (std::vector<int>{20240131, 20240205, 20241231, 20250106}));
    // March and April lie in different quarters, so the change splits them although the dates are
    // a few days apart.
    EXPECT_EQ(Dates(90, {Day(20240328, 1), Day(20240329, 1), Day(20240401, 1)}),
              (std::vector<int>{20240329, 20240401}));
    EXPECT_EQ(Dates(365, weeks), (std::vector<int>{20241231, 20250106}));
    // With period 1 the nine days come out as a single record that carries the last date.
    EXPECT_EQ(Dates(1, weeks), (std::vector<int>{20250106}));
    // Empty days are skipped.
    EXPECT_EQ(Dates(7, {Day(20240101, 1), Day(0, 1), Day(20240108, 1)}), (std::vector<int>{20240101, 20240108}));
}

}  // namespace
