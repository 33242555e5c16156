// Shown bars of the history chart: the date search, price adjustment against factors worked out
// by hand, period conversion, overlay alignment, interval statistics, and the overlay and
// drawings files.
#include <gtest/gtest.h>

#include <windows.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "historyfiles.h"
#include "historyseries.h"
#include "minutefiles.h"
#include "quorIni.h"
#include "quorcommondata.h"
#include "quordatacache.h"
#include "quorfinancedata.h"
#include "testkit.h"

using namespace historychart;

namespace {

// The previous close is the bar's own close, not that of the day before, and the range is the
// close plus and minus 100. The 64-bit volume comes first in the product, so the amount is worked
// out in 64 bits.
tagHistoryData Day(int32_t date, int32_t close, int64_t volume = 100) {
    tagHistoryData b{};
    b.date = date;
    b.preClose = close;
    b.open = close;
    b.high = close + 100;
    b.low = close - 100;
    b.close = close;
    b.volume = volume;
    b.amount = volume * close;
    return b;
}

// Gives every day the same close, for tests in which dates alone decide the result.
std::vector<tagHistoryData> Days(std::initializer_list<int32_t> dates, int32_t close = 1000) {
    std::vector<tagHistoryData> v;
    for (int32_t d : dates) v.push_back(Day(d, close));
    return v;
}

// The last argument is 0 with daily bars and 1 with minute bars. The flag before it settles dates
// that fall between two bars, and dates outside the list go to the nearer end.
TEST(DateSearch, FindsEqualNearestAndEnds) {
    const std::vector<tagHistoryData> bars = Days({20260105, 20260107, 20260109, 20260112});
    struct Case {
        long date;
        int high;
        long expect;
    };
    const Case cases[] = {
        {20260107, 0, 1}, {20260107, 1, 1},   // equal
        {20260108, 1, 1}, {20260108, 0, 2},   // between: earlier with the flag, later without
        {20260101, 1, 0}, {20260101, 0, 0},   // before the first
        {20260120, 1, 3}, {20260120, 0, 3},   // after the last
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetIndexFromDate_min((long)bars.size(), c.date, bars.data(), c.high, 0), c.expect) << c.date << c.high;
    // An empty list gives 0 and not -1, so a caller can't tell from the result alone that there
    // was no bar to find.
    EXPECT_EQ(GetIndexFromDate_min(0, 20260107, bars.data(), 1, 0), 0);
    std::vector<tagMinuteDataBase> minutes(6);
    // The date 20260106 stands at indexes 2, 3 and 4. The search must settle on 2, the first of
    // the equal bars, whichever of them it meets on the way.
    const int32_t mdates[6] = {20260105, 20260105, 20260106, 20260106, 20260106, 20260108};
    for (int i = 0; i < 6; ++i) minutes[(size_t)i].tradeDate = mdates[i];
    EXPECT_EQ(GetIndexFromDate_min(6, 20260106, minutes.data(), 0, 1), 2) << "the first minute of the day";
    // 20260107 falls between index 4 and index 5, and without the flag the later one is taken.
    EXPECT_EQ(GetIndexFromDate_min(6, 20260107, minutes.data(), 0, 1), 5);
}

// Two ex-right events: 2024-06-10 (forward step 0.9, backward 1.1) and 2025-06-10 (0.8, 1.25).
struct Seeds {
    // Two events cut time into three intervals: before, between and after. The nodes are linked by
    // hand after the conversion. The links point into this object's own array, so a copied Seeds
    // would still point at the nodes of the first one; the tests keep it as a local and pass its
    // nodes on.
    Seeds() {
        tagStockSeedData s[2] = {};
        s[0].date = 20240610;
        s[0].forwardStep = 0.9;
        s[0].backwardStep = 1.1;
        s[1].date = 20250610;
        s[1].forwardStep = 0.8;
        s[1].backwardStep = 1.25;
        quorFinanceData::StockSeedDataChange(s, nodes, 2);
        nodes[0].next = &nodes[1];
        nodes[1].next = &nodes[2];
        nodes[2].next = nullptr;
    }
    // One node more than there are events.
    tagFuquanIndex nodes[3];
};

// Days before, between and after the two events.
std::vector<tagHistoryData> AroundTheEvents() {
    // 20250609 is the last day of the middle interval and 20250610 is the day of the second event
    // itself, so the pair checks on which side of the boundary each falls. The event's day already
    // belongs to the interval after it.
    return {Day(20240607, 10000), Day(20240611, 9000), Day(20250609, 9100), Day(20250610, 7300),
            Day(20261211, 7400)};
}

// Runs the same five bars through the three modes, then without a list, then with a single bar.
TEST(Adjustment, ForwardAndBackwardAgainstFactorsWorkedOutByHand) {
    Seeds seeds;
    // Forward: before the first event x 0.72 (0.9 x 0.8), between the events x 0.8, after x 1.
    // Backward: before x 1, between x 1.1, after x 1.375 (1.1 x 1.25).
    const std::vector<tagHistoryData> bars = AroundTheEvents();
    struct Case {
        int mode;
        std::vector<int32_t> closes;
    };
    // Forward, 9100 x 0.8 = 7280, while the event day's 7300 stays as it is. Backward, 7300 x
    // 1.375 = 10037.5 is expected as 10037: the fraction is cut off, not rounded.
    const Case cases[] = {
        {kAdjustNone, {10000, 9000, 9100, 7300, 7400}},
        {kAdjustForward, {7200, 7200, 7280, 7300, 7400}},
        {kAdjustBackward, {10000, 9900, 10010, 10037, 10175}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::vector<tagHistoryData> out(bars.size());
        // The result is the number of bars written. It is asserted because the loop below reads
        // that many.
        ASSERT_EQ(ShowDaily(bars.data(), (int)bars.size(), 100, seeds.nodes, c.mode, out.data(), (int)out.size()), 5);
        for (size_t i = 0; i < bars.size(); ++i) {
            EXPECT_EQ(out[i].close, c.closes[i]) << i;
            EXPECT_EQ(out[i].volume, bars[i].volume) << "volumes are not adjusted";
        }
    }
    // Without an adjustment list every mode shows the bars as loaded.
    std::vector<tagHistoryData> out(bars.size());
    // The output starts out zeroed, so a close of 10000 also shows that the bars are copied when
    // there is nothing to adjust.
    ShowDaily(bars.data(), (int)bars.size(), 100, nullptr, kAdjustForward, out.data(), (int)out.size());
    EXPECT_EQ(out[0].close, 10000);
    // A single bar inside an interval is adjusted as well.
    const std::vector<tagHistoryData> one = {Day(20240611, 9000)};
    // The list has neither a bar before nor one after to mark the interval's ends, and the factor
    // must still apply: 9000 x 0.8 = 7200.
    ShowDaily(one.data(), 1, 100, seeds.nodes, kAdjustForward, out.data(), 1);
    EXPECT_EQ(out[0].close, 7200);
}

// Where ShowDaily is said to give the bars as they are, it does, and only there.
TEST(Adjustment, AsIsOnlyWhereNothingChanges) {
    Seeds seeds;
    const std::vector<tagHistoryData> bars = AroundTheEvents();
    struct Case {
        int period;
        bool seeded;
        int mode;
        bool asIs;
    };
    // Bars stay as they are when the period is days and there is either no list or no adjustment
    // mode. Longer periods change them even without a list: 20250609 and 20250610 share a week and
    // a year, so they merge.
    const Case cases[] = {
        {100, false, kAdjustForward, true},  {100, false, kAdjustBackward, true}, {100, true, kAdjustNone, true},
        {100, true, kAdjustForward, false},  {100, true, kAdjustBackward, false}, {101, false, kAdjustNone, false},
        {104, false, kAdjustForward, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.period << " " << c.seeded << " " << c.mode);
        const tagFuquanIndex* intervals = c.seeded ? seeds.nodes : nullptr;
        EXPECT_EQ(c.asIs, ShowDailyAsIs(c.period, intervals, c.mode));
        std::vector<tagHistoryData> out(bars.size());
        const int n = ShowDaily(bars.data(), (int)bars.size(), c.period, intervals, c.mode, out.data(), (int)out.size());
        // The counts are compared first, so the bytes are looked at only when both sides have the
        // same number of bars. Comparing bytes covers every field, not just the prices.
        const bool same = n == (int)bars.size() && memcmp(out.data(), bars.data(), sizeof bars[0] * bars.size()) == 0;
        // Checked in both directions: a wrong true would show unadjusted bars, a wrong false would
        // cost a needless conversion.
        EXPECT_EQ(c.asIs, same);
    }
}

// Three minutes lie on the last day before the second event and one on the event's day. A minute's
// trade date picks its interval, so all three of the first day take 0.8 and the fourth takes 1.
TEST(Adjustment, MinuteBarsOfOneDayAllTakeTheFactor) {
    Seeds seeds;
    std::vector<tagMinuteDataBase> bars(4);
    const int32_t dates[4] = {20250609, 20250609, 20250609, 20250610};
    for (int i = 0; i < 4; ++i) {
        bars[(size_t)i].tradeDate = dates[i];
        // From 09:31 on, one minute apart, in seconds since midnight.
        bars[(size_t)i].time = 34260 + 60 * i;
        bars[(size_t)i].open = bars[(size_t)i].high = bars[(size_t)i].low = bars[(size_t)i].close = 1000;
        bars[(size_t)i].refPrice = 1000;
    }
    // Works in place, unlike ShowDaily with its separate output. The reference price must be
    // scaled along with the others, or changes measured against it would be wrong.
    AdjustMinute(bars.data(), 4, seeds.nodes, kAdjustForward);
    EXPECT_EQ(bars[0].close, 800);
    EXPECT_EQ(bars[2].close, 800) << "the last minute of the interval's last day";
    EXPECT_EQ(bars[2].refPrice, 800);
    EXPECT_EQ(bars[3].close, 1000);
}

TEST(Adjustment, PricesSaturateInsteadOfWrapping) {
    // 2000000000 x 2 is 4000000000, past the 32-bit maximum of 2147483647. A wrapped result would
    // turn a huge price negative.
    EXPECT_EQ(AdjustPrice(2000000000, 2.0), INT32_MAX);
    EXPECT_EQ(AdjustPrice(-2000000000, 2.0), INT32_MIN);
    EXPECT_EQ(AdjustPrice(1000, 0.5), 500);
    EXPECT_EQ(AdjustPrice(999, 0.5), 499) << "cut toward zero";
}

TEST(Periods, DailyConversions) {
    // Three days of one week, two of the next; months and years from the same bars.
    const std::vector<tagHistoryData> bars =
        Days({20261207, 20261208, 20261209, 20261214, 20261215});
    struct Case {
        int period;
        int bars;
    };
    // 20261207 and 20261214 are both Mondays, which gives two weeks. All five days lie in December
    // 2026, so month, quarter and year each give one bar.
    const Case cases[] = {{100, 5}, {101, 2}, {102, 1}, {103, 1}, {104, 1}};
    for (const Case& c : cases) {
        std::vector<tagHistoryData> out(bars.size());
        EXPECT_EQ(ShowDaily(bars.data(), (int)bars.size(), c.period, nullptr, 0, out.data(), (int)out.size()), c.bars)
            << c.period;
    }
    std::vector<tagHistoryData> out(3);
    EXPECT_EQ(ShowDaily(bars.data(), 3, 101, nullptr, 0, out.data(), 3), 1) << "a weekly period over three days";
    // The volumes add up: 3 x 100.
    EXPECT_EQ(out[0].volume, 300);
    // Converted in place: the bars the conversion writes over are read before it does.
    for (const Case& c : cases) {
        // The separate output serves as the reference; the second run reads from and writes to the
        // same array.
        std::vector<tagHistoryData> apart(bars.size()), in = bars;
        const int n = ShowDaily(bars.data(), (int)bars.size(), c.period, nullptr, 0, apart.data(), (int)apart.size());
        ASSERT_EQ(ShowDaily(in.data(), (int)in.size(), c.period, nullptr, 0, in.data(), (int)in.size()), n) << c.period;
        // Compares the n bars produced and no more, since the array behind them may still hold
        // source days.
        EXPECT_EQ(0, memcmp(in.data(), apart.data(), sizeof(tagHistoryData) * (size_t)n)) << c.period;
    }
}

TEST(Periods, EveryMinutePeriodOfAStockDay) {
    // One stock day as the exchange labels it: 09:25, 09:30..11:30 and 13:01..15:00 (242
    // minutes), times in seconds.
    std::vector<tagMinuteDataBase> day;
    // Both ends are included and are counted in minutes since midnight: 565 is 09:25, 570 to 690
    // is 09:30 to 11:30, 781 to 900 is 13:01 to 15:00. That makes 1 + 121 + 120 = 242 bars.
    auto add = [&](int from, int to) {
        for (int m = from; m <= to; ++m) {
            tagMinuteDataBase b{};
            b.state = 2;
            b.tradeDate = 20261208;
            b.time = m * 60 + 59;   // a minute bar is stamped at its end
            b.open = b.high = b.low = b.close = 1000 + m % 7;
            // With a volume of 1 per minute, the volume of a converted bar is the number of
            // minutes in it.
            b.volume = 1;
            day.push_back(b);
        }
    };
    add(565, 565);
    add(570, 690);
    add(781, 900);
    // Higher than any possible count, so the first period passes the comparison.
    int previous = 100000;
    for (int period : {1, 3, 5, 15, 30, 60, 120, 180, 240}) {
        std::vector<tagMinuteDataBase> out(day.size());
        const int n = ShowMinute(0, day.data(), (int)day.size(), period, nullptr, 0, out.data(), (int)out.size());
        ASSERT_GT(n, 0) << period;
        int64_t volume = 0;
        for (int i = 0; i < n; ++i) volume += out[(size_t)i].volume;
        // A minute lost at a session's edge would make the sum smaller, one counted in two bars
        // would make it larger.
        EXPECT_EQ(volume, 242) << "every minute in exactly one bar, period " << period;
        EXPECT_LE(n, previous) << period;
        // From period 3 on, a longer period may not give more bars than the shorter one before it.
        // Period 1 leaves room for one bar more than its own count.
        previous = period == 1 ? n + 1 : n;
    }
}

TEST(Overlay, DailyAlignmentPlacesBarsByDate) {
    const std::vector<tagHistoryData> main = Days({20260105, 20260106, 20260107, 20260108, 20260109}, 1000);
    struct Case {
        const char* what;
        std::vector<tagHistoryData> overlay;
        std::vector<int32_t> dates;   // of the aligned overlay bars, 0 empty
    };
    // The third case also holds 20260106 twice: the repeat must neither fill the gap at 20260107
    // nor push later bars along. Its 20260110 has no main bar to stand on and is dropped.
    const Case cases[] = {
        {"starts later", Days({20260107, 20260108, 20260109}, 50), {0, 0, 20260107, 20260108, 20260109}},
        {"starts earlier", Days({20251231, 20260105, 20260106}, 50), {20260105, 20260106, 0, 0, 0}},
        {"a day missing, a day extra", Days({20260105, 20260106, 20260106 + 0, 20260108, 20260110}, 50),
         {20260105, 20260106, 0, 20260108, 0}},
        {"none", {}, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The output held other bars before: every bar is written, the empty ones all zero.
        std::vector<tagHistoryData> out(main.size());
        memset(out.data(), 0xAB, out.size() * sizeof out[0]);
        // The result is the main list's length, even when no overlay bar matches or the overlay is
        // empty.
        EXPECT_EQ(AlignDaily(main.data(), (int)main.size(), c.overlay.data(), (int)c.overlay.size(), out.data()), 5);
        std::vector<int32_t> dates;
        for (const tagHistoryData& b : out) dates.push_back(b.date);
        EXPECT_EQ(dates, c.dates);
        // Looks at all the bytes of an empty bar, because a zero date with an old price left
        // behind would pass the date check.
        for (size_t k = 0; k < out.size(); ++k) {
            if (c.dates[k] != 0) continue;
            const tagHistoryData blank{};
            EXPECT_EQ(0, memcmp(&out[k], &blank, sizeof blank)) << "bar " << k;
        }
    }
    std::vector<tagHistoryData> blank(2), out(2);
    memset(out.data(), 0xAB, out.size() * sizeof out[0]);
    // The overlay passed here has real dates, so the empty result comes from the main bars and not
    // from a lack of overlay data.
    EXPECT_EQ(AlignDaily(blank.data(), 2, main.data(), 2, out.data()), 0) << "an empty first main bar clears it";
    EXPECT_EQ(0, out[1].date) << "an empty first main bar clears it";
}

// Zeroes the bar first, so it can be used again on a filled bar without leaving old values. State
// is 1 for the night bars and 2 for the day bars below.
void SetMinute(tagMinuteDataBase* b, int32_t date, int seconds, uint8_t state) {
    memset(b, 0, sizeof *b);
    b->tradeDate = date;
    b->time = seconds;
    b->state = state;
    b->close = 1;
}

TEST(Overlay, MinuteAlignmentAcrossANightDatedDifferently) {
    // The main market dates its night session with the next trade date, the overlay with the day.
    std::vector<tagMinuteDataBase> main(3), overlay(3), out(3);
    // 75660 and 75720 are 21:01 and 21:02, and 34260 is 09:31. The night bars must pair up by time
    // although their dates are a day apart.
    SetMinute(&main[0], 20261209, 75660, 1);
    SetMinute(&main[1], 20261209, 75720, 1);
    SetMinute(&main[2], 20261209, 34260, 2);
    SetMinute(&overlay[0], 20261208, 75660, 1);
    SetMinute(&overlay[1], 20261208, 75720, 1);
    SetMinute(&overlay[2], 20261209, 34260, 2);
    EXPECT_EQ(AlignMinute(main.data(), 3, overlay.data(), 3, out.data()), 3);
    // The aligned bar keeps the overlay's own date rather than taking the main one's.
    EXPECT_EQ(out[0].tradeDate, 20261208);
    EXPECT_EQ(out[1].time, 75720);
    EXPECT_EQ(out[2].tradeDate, 20261209);
    // A day part never lines up with another date.
    SetMinute(&overlay[2], 20261208, 34260, 2);
    EXPECT_EQ(AlignMinute(main.data(), 3, overlay.data(), 3, out.data()), 3);
    // The output still held the match of the first call here, so this also shows that a bar
    // without a partner is cleared.
    EXPECT_EQ(out[2].tradeDate, 0);
}

// The third and fourth arguments are the indexes of the marked bars, both included.
TEST(IntervalStatistics, FromTheMarkedBars) {
    std::vector<tagHistoryData> bars = {Day(20260105, 1000, 10), Day(20260106, 1100, 20), Day(20260107, 900, 30),
                                        Day(20260108, 1200, 0), Day(20260109, 1300, 40)};
    // Its low was 800 and would have been the lowest. With it passed over, bar 0's 1000 - 100 =
    // 900 is.
    bars[2].low = 0;   // a missing low is passed over
    tagPreiodCountInfo info{};
    EXPECT_FALSE(CountDaily(bars.data(), 5, 2, 2, 2, &info)) << "one bar gives no statistics";
    EXPECT_FALSE(CountDaily(bars.data(), 5, -1, 2, 2, &info));
    ASSERT_TRUE(CountDaily(bars.data(), 5, 0, 4, 2, &info));
    EXPECT_EQ(info.previousClose, 1000) << "bar 0's own close";
    EXPECT_EQ(info.endClose, 1300);
    EXPECT_EQ(info.barCount, 5);
    EXPECT_EQ(info.startDate, 20260105);
    EXPECT_EQ(info.endDate, 20260109);
    // Bar 4's close of 1300 plus 100.
    EXPECT_EQ(info.highest, 1400);
    EXPECT_EQ(info.lowest, 900) << "bar 0's low; bar 2's low of 0 passed over";
    EXPECT_EQ(info.volume, 100);
    EXPECT_DOUBLE_EQ(info.change, 300);
    EXPECT_DOUBLE_EQ(info.changeRatio, 0.3);
    // The amounts add up to 10000 + 22000 + 27000 + 0 + 52000 = 111000.
    EXPECT_DOUBLE_EQ(info.averagePrice, (double)info.amount / 100 * 100);
    ASSERT_TRUE(CountDaily(bars.data(), 5, 1, 99, 2, &info));
    EXPECT_EQ(info.previousClose, 1000) << "the bar before the first";
    EXPECT_EQ(info.barCount, 4) << "the later end clamped to the last bar";
    // Nothing divides by zero.
    std::vector<tagHistoryData> flat = {Day(20260105, 0, 0), Day(20260106, 0, 0)};
    // Day gives a close of 0 a high of 100 and a low of -100, so the range has to be cleared by
    // hand.
    for (auto& b : flat) b.high = b.low = 0;
    // Still succeeds: two bars are enough, and the ratios come out as 0 when the volume and the
    // previous close are 0.
    ASSERT_TRUE(CountDaily(flat.data(), 2, 0, 1, 2, &info));
    EXPECT_EQ(info.averagePrice, 0);
    EXPECT_EQ(info.changeRatio, 0);
    EXPECT_EQ(info.amplitude, 0);
}

TEST(OverlayFile, SectionsAndRoundTrip) {
    testkit::TempHome home;
    const std::wstring file = home.path() + L"overlay.ini";
    EXPECT_STREQ(HisOverlaySection(0), L"stock_his");
    EXPECT_STREQ(HisOverlaySection(29), L"selfstock_his");
    // A number without a section gives null, even one lying between valid numbers, so callers have
    // to check the result before using it.
    EXPECT_EQ(HisOverlaySection(17), nullptr);
    EXPECT_EQ(HisOverlaySection(30), nullptr);
    WriteHisOverlayKeys(0, {"0_600000", "1_000001"}, file.c_str());
    EXPECT_EQ(ReadHisOverlayKeys(0, file.c_str()), (std::vector<std::string>{"0_600000", "1_000001"}));
    wchar_t value[32] = L"x";
    // The default "absent" would come back for a missing key, and the "x" would remain if the
    // buffer were not written. An empty string therefore proves that the key is there without a
    // value.
    quorReadString(L"stock_his", L"stock3", L"absent", value, 32, file.c_str());
    EXPECT_STREQ(value, L"") << "stock3 present but empty";
    // The keys written under 0 must not turn up under 1, though both share the file.
    EXPECT_TRUE(ReadHisOverlayKeys(1, file.c_str()).empty());
    EXPECT_EQ(OverlayColour(0), 0x57CDCFu);
    EXPECT_EQ(OverlayColour(4), 0xB454C9u);
}

TEST(DrawingsFile, PricesAboveTenThousandNegativeAndPointsNotFound) {
    testkit::TempHome home;
    const std::wstring file = home.path() + L"0_600000.conf";
    HistoryDrawing line;
    line.type = 1;
    line.period = 100;
    line.colour = 0x00FFFF;
    line.position[0] = 2;
    line.price[0] = 12345.678;   // stored as 12,345,678 thousandths
    line.position[1] = 4;
    line.price[1] = -3.5;
    line.position[2] = 9;        // a bar that will not be shown
    // Stored as 2000000000 thousandths, just under the 2147483647 that a 32-bit long can hold.
    line.price[2] = 2000000.0;
    wcscpy(line.text, L"注释");
    const long dates[5] = {20260105, 20260106, 20260107, 20260108, 20260109};
    // Position 9 gets a date far in the future that matches no shown bar when the file is read
    // back. A time of -1 goes with daily bars.
    auto dateOf = [&](long* date, long* time, long position, long) {
        *date = position >= 0 && position < 5 ? dates[position] : 20991231;
        *time = -1;
    };
    // Three drawings first, then one over them, so that graph_2 and graph_3 have something to
    // leave behind.
    WriteHisDrawings(file, {line, line, line}, dateOf);
    WriteHisDrawings(file, {line}, dateOf);
    // The default of -7 is no value the test writes, so getting it back means the key is gone.
    EXPECT_EQ(quorReadInt(L"graph_2", L"dwType", -7, file.c_str()), -7) << "no stale keys of the earlier drawings";
    EXPECT_EQ(quorReadInt(L"graph_1", L"startPrice", 0, file.c_str()), 12345678);
    EXPECT_EQ(quorReadInt(L"graph_1", L"startTradeTime", 0, file.c_str()), -1);
    // Shown again over bars 20260106..20260108 only.
    auto positionOf = [](long date, long, long) { return date >= 20260106 && date <= 20260108 ? (int)(date - 20260106) : -1; };
    EXPECT_TRUE(ReadHisDrawings(home.path() + L"0_600001.conf", positionOf, 3).empty()) << "no file, no drawings";
    // The 3 is the number of shown bars. A second point that is not found goes to the last of
    // them, 3 - 1 = 2, while the third point goes to 0.
    const std::vector<HistoryDrawing> back = ReadHisDrawings(file, positionOf, 3);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].type, 1);
    EXPECT_EQ(back[0].period, 100);
    EXPECT_DOUBLE_EQ(back[0].price[0], 12345.678);
    EXPECT_DOUBLE_EQ(back[0].price[1], 0) << "a negative price reads as 0";
    EXPECT_DOUBLE_EQ(back[0].price[2], 2000000.0);
    EXPECT_EQ(back[0].position[0], 1) << "20260107 is shown bar 1";
    EXPECT_EQ(back[0].position[1], 2) << "20260109 not shown: the last bar";
    EXPECT_EQ(back[0].position[2], 0);
    EXPECT_STREQ(back[0].text, L"注释");
    // Prices are kept in thousandths and must be rounded: a product such as 12345.678 x 1000 can
    // land just below the whole number, and cutting it would lose a thousandth.
    EXPECT_EQ(StoredHisPrice(12.345), 12345);
    EXPECT_EQ(StoredHisPrice(12345.678), 12345678) << "not one thousandth short";
    // Values beyond the range of a long stop at its ends.
    EXPECT_EQ(StoredHisPrice(1e12), LONG_MAX);
    EXPECT_EQ(StoredHisPrice(-1e12), LONG_MIN);
    DeleteHisDrawings(file);
    EXPECT_EQ(quorReadInt(L"graph_1", L"period", -7, file.c_str()), -7);
}

// ---- saves cut short as by a kill ------------------------------------------------------------------------

// Steps of file writes still allowed; -1 lets every step run. Once a step is refused every later one is
// too, as after a kill.
int g_stepsLeft = -1;
// Tells the loop below whether the save was cut short. It has to be reset before each counted
// save.
bool g_refused = false;
// With 2 steps left, two calls pass and the third is refused. The count stays at 0 from then on,
// which keeps every later step refused.
bool CountedStep() {
    if (g_stepsLeft < 0) return true;
    if (g_stepsLeft == 0) {
        g_refused = true;
        return false;
    }
    --g_stepsLeft;
    return true;
}

// Turns drawings into text so that two lists can be compared at once and read in a failure. The
// drawing's text is written as character codes, which keeps wide characters out of the narrow
// string.
std::string Describe(const std::vector<tagStoredDrawing>& drawings) {
    std::string out;
    for (const tagStoredDrawing& d : drawings) {
        char line[256];
        snprintf(line, sizeof line, "t%d c%lu p%d [%.0f %.3f][%.0f %.3f][%.0f %.3f] ", d.type, (unsigned long)d.colour,
                 d.period, d.position[0], d.price[0], d.position[1], d.price[1], d.position[2], d.price[2]);
        out += line;
        for (const wchar_t* c = d.text; *c; ++c) out += std::to_string((int)*c) + ",";
        out += "\n";
    }
    return out;
}

// Spreads the three points over slot, slot + 1 and slot + 2. With the slots used below the highest
// is 5, within the 10 bars given on reading, so no point gets moved. Prices stay positive because
// negative ones read as 0.
tagStoredDrawing Drawing(int type, int slot, double price, const wchar_t* text) {
    tagStoredDrawing d;
    d.type = type;
    d.colour = 0x102030u + (COLORREF)type;
    d.period = 100;
    for (int p = 0; p < 3; ++p) {
        d.position[p] = slot + p;
        d.price[p] = price + p;
    }
    wcscpy(d.text, text);
    return d;
}

// The old and the new drawings of the cases: the new list is shorter, so a save also empties graphs.
const std::vector<tagStoredDrawing> kOldDrawings = {Drawing(1, 0, 10.5, L"旧"), Drawing(2, 1, 20.25, L""),
                                                    Drawing(3, 2, 30.125, L"old")};
// No type or price occurs in both lists, so a file holding a mixture matches neither description.
const std::vector<tagStoredDrawing> kNewDrawings = {Drawing(4, 3, 40.5, L"新的"), Drawing(5, 1, 50.75, L"x")};

TEST(InterruptedSave, LeavesTheOldOrTheNewFileWhole) {
    testkit::TempHome home;
    const std::wstring file = home.path() + L"1_600000.conf";
    // Simple addition gives real dates here because the positions stay small: 5 becomes 20260110.
    // The function after it is the exact inverse.
    auto hisDateOf = [](long* date, long* time, long position, long) {
        *date = 20260105 + position;
        *time = -1;
    };
    auto hisPositionOf = [](long date, long, long) { return (int)(date - 20260105); };
    // Slot 0 is 09:30 (34200 seconds) and each slot is one minute; the reading side undoes this.
    auto minTimeOf = [](int slot, long* date, long* seconds) {
        *date = 20260105;
        *seconds = 34200 + 60 * slot;
    };
    auto minSlotOf = [](long date, long seconds) { return date == 20260105 ? (int)(seconds - 34200) / 60 : -1; };
    struct Case {
        const char* name;
        std::function<void(bool newer)> save;
        std::function<std::string()> read;
    };
    // Each entry pairs a save with the matching read, so the same kill loop runs over three kinds
    // of file. The lambdas refer to the test's locals and must not outlive it.
    const Case cases[] = {
        {"history drawings",
         [&](bool newer) { WriteHisDrawings(file, newer ? kNewDrawings : kOldDrawings, hisDateOf); },
         [&] { return Describe(ReadHisDrawings(file, hisPositionOf, 10)); }},
        {"minute drawings",
         [&](bool newer) { minutechart::WriteDrawings(file, newer ? kNewDrawings : kOldDrawings, minTimeOf); },
         [&] { return Describe(minutechart::ReadDrawings(file, minSlotOf)); }},
        {"overlay keys",
         [&](bool newer) {
             // One key replaces three, so the save has to clear two old ones as well. Stopping
             // between those steps is where a mixture could appear.
             WriteHisOverlayKeys(0, newer ? std::vector<std::string>{"1_000002"}
                                          : std::vector<std::string>{"0_600000", "1_000001", "0_600036"},
                                 file.c_str());
         },
         [&] {
             std::string out;
             for (const std::string& k : ReadHisOverlayKeys(0, file.c_str())) out += k + ";";
             return out;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::DeleteFileW(file.c_str());
        // Both references come from complete saves into a fresh file, read back the same way as
        // after a kill.
        c.save(true);
        const std::string newer = c.read();
        ::DeleteFileW(file.c_str());
        c.save(false);
        const std::string older = c.read();
        // If the two read the same, the check in the loop could not tell old from new.
        ASSERT_NE(older, newer);
        ASSERT_FALSE(newer.empty());
        bool completed = false;
        // Allows one more step on each pass until a save gets through. If a save takes 7 steps, n
        // from 0 to 6 cuts it at each of them in turn and n = 7 completes it. The upper limit
        // stops a save that would not finish.
        for (int n = 0; !completed && n < 100000; ++n) {
            ::DeleteFileW(file.c_str());
            ::DeleteFileW((file + L".tmp").c_str());
            // Runs without the counter, so each pass starts from a whole old file.
            c.save(false);
            g_stepsLeft = n;
            g_refused = false;
            // Set just around the save under test and removed before reading, so neither the read
            // nor the repeated save is held back.
            quorSetWriteStepSeam(CountedStep);
            c.save(true);
            quorSetWriteStepSeam(nullptr);
            g_stepsLeft = -1;
            completed = !g_refused;
            const std::string back = c.read();
            // Ends the test at the first damaged file, naming the step at which it was cut.
            ASSERT_TRUE(back == older || back == newer) << "killed at write " << n << ":\n" << back;
            if (completed) {
                // A save that was not refused a step may not leave the old drawings behind.
                EXPECT_EQ(back, newer);
            }
            // The next save after a kill, a stale temporary file beside it, stores the new drawings.
            c.save(true);
            EXPECT_EQ(c.read(), newer) << "saved again after the kill at write " << n;
        }
        // Fails if the loop ran into its upper limit, in which case no full save was seen.
        EXPECT_TRUE(completed);
    }
}

}  // namespace
