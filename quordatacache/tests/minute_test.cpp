/*
 * Exercises the minute series kept per instrument and the trading calendar kept per market, plus a
 * few date helpers. A series is written in ranges of bars and keeps a count that moves on only
 * when a range joins up with what is stored. The calendar tests share a fixture with three dates
 * and one missing day, and ask for places, neighbours and ranges around it. Refused calls are
 * checked by their result and, for the series, by what they must not have created.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "quordatacache.h"

namespace {

std::vector<tagMinuteDataBase> Bars(int count) {
    std::vector<tagMinuteDataBase> bars(count);
    for (int i = 0; i < count; ++i) {
        memset(&bars[i], 0, sizeof bars[i]);
        bars[i].time = i * 600 + 599;
        bars[i].close = 1000 + i;
        bars[i].tradeDate = 20240315;
    }
    return bars;
}

TEST(MinuteSeries, GapRules) {
    auto store = std::make_unique<quorQuoteData>();
    auto bars = Bars(253);
    // The end of the range is exclusive: 0 to 10 stores bars 0 to 9 and gives a count of 10.
    EXPECT_EQ(store->UpdateMinuteData(bars.data(), 0, 5, 0, 10), 1);
    EXPECT_EQ(store->GetMinuteNumByStkIndex(0, 5), 10);
    EXPECT_EQ(store->UpdateMinuteData(bars.data(), 0, 5, 12, 15), 0) << "a gap before bar 12";
    EXPECT_EQ(store->GetMinuteNumByStkIndex(0, 5), 10);
    std::vector<tagMinuteDataBase> day(253);
    ASSERT_EQ(store->GetMinuteDataByIndex(0, 5, day.data()), 1);
    // Bars are taken from the source by their own number, not counted from the start of the range:
    // place 13 receives bars[13], whose close is 1000 + 13.
    EXPECT_EQ(day[13].close, 1013) << "the bars behind the gap are stored";
    EXPECT_EQ(day[11].close, 0);
    EXPECT_EQ(store->UpdateMinuteData(bars.data(), 0, 5, 11, 12), 1) << "from = count + 1 is no gap";
    EXPECT_EQ(store->UpdateMinuteData(bars.data(), 0, 5, 10, 15), 1);
    EXPECT_EQ(store->GetMinuteNumByStkIndex(0, 5), 15);
    EXPECT_EQ(store->UpdateMinuteData(bars.data(), 0, 5, 0, 253), 1) << "the whole day";

    store->DeleteMinuteDataByIndex(0, 5);
    EXPECT_EQ(store->GetMinuteDataByIndex(0, 5, day.data()), -1);
    EXPECT_EQ(store->GetMinuteNumByStkIndex(0, 5), 253) << "the count stays until the next update";
    // The old count of 253 does not carry over: the first write after a delete starts the series
    // afresh, so one bar gives a count of 1.
    EXPECT_EQ(store->UpdateMinuteData(bars.data(), 0, 5, 0, 1), 1);
    EXPECT_EQ(store->GetMinuteNumByStkIndex(0, 5), 1);
    EXPECT_EQ(store->GetMinuteTimeFrom(), 0);
    EXPECT_EQ(store->GetMinuteTimeTo(), 59);
}

TEST(MinuteSeries, BoundsAreCheckedBeforeAnyWrite) {
    auto store = std::make_unique<quorQuoteData>();
    auto bars = Bars(1400);
    // Rows fail by market, position or range. The accepted calls below mark the edges: position
    // 5999 against 6000, end 783 against 784 in market 16, and 1321 against 1322 in market 8.
    struct Case { int market; long position; int from, to; } cases[] = {
        {17, 0, 0, 1},     {29, 0, 0, 1},   {-1, 0, 0, 1},    {0, 6000, 0, 1},  {0, -1, 0, 1},
        {0, 0, 0, 254},    {0, 0, -1, 3},   {0, 0, 5, 4},     {16, 0, 0, 784},  {8, 0, 1300, 1322},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(store->UpdateMinuteData(bars.data(), c.market, c.position, c.from, c.to), -1)
            << c.market << "/" << c.position << " " << c.from << ".." << c.to;
    }
    EXPECT_EQ(store->UpdateMinuteData(nullptr, 0, 0, 0, 1), -1);
    // The answer is 0 and not 1 because bars 0 to 1299 were never written, which makes this a gap
    // inside valid bounds.
    EXPECT_EQ(store->UpdateMinuteData(bars.data(), 8, 5999, 1300, 1321), 0) << "the last bar of the longest day";
    EXPECT_EQ(store->UpdateMinuteData(bars.data(), 16, 0, 0, 783), 1);

    // Nothing of the refused calls created a series; the day copy is exactly the market's length.
    std::vector<tagMinuteDataBase> day(783 + 1);
    memset(&day[783], 0xAB, sizeof day[783]);
    EXPECT_EQ(store->GetMinuteDataByIndex(0, 0, day.data()), -1);
    EXPECT_EQ(store->GetMinuteDataByIndex(17, 0, day.data()), -1);
    ASSERT_EQ(store->GetMinuteDataByIndex(16, 0, day.data()), 1);
    EXPECT_EQ(day[782].close, 1782);
    EXPECT_EQ(((unsigned char*)&day[783])[0], 0xAB);
    EXPECT_EQ(store->GetMinuteNumByStkIndex(17, 0), 0);
    store->DeleteMinuteDataByIndex(30, 0);   // ignored
}

class Calendar : public ::testing::Test {
protected:
    void SetUp() override {
        store = std::make_unique<quorQuoteData>();
        long dates[] = {20240102, 20240103, 20240105};
        store->AddTradeDate(3, 3, dates);
    }
    std::unique_ptr<quorQuoteData> store;
};

TEST_F(Calendar, BinSearchPlaces) {
    // 4 January lies between two dates: mode 1 takes the later place 2, mode 0 the earlier place
    // 1, and mode -1 wants an exact match. Dates before the first or after the last give -2 even
    // when the mode points towards the calendar, as 20240101 with mode 1 does.
    struct Case { long date; int mode; int place; } cases[] = {
        {20240104, 1, 2},  {20240104, 0, 1},  {20240104, -1, -1}, {20240104, 7, -1}, {20240101, 1, -2},
        {20240106, 0, -2}, {20240105, -1, 2}, {20240102, 1, 0},   {20240103, 0, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(store->BinSearch(3, c.date, c.mode), c.place) << c.date << " mode " << c.mode;
    EXPECT_EQ(store->BinSearch(4, 20240103, 0), -1) << "empty calendar";
    EXPECT_EQ(store->BinSearch(30, 20240103, 0), -1);
}

TEST_F(Calendar, PreviousAndNextTradingDates) {
    // Inside the calendar the answers are the trading neighbours; outside, "none" reads as the
    // date itself, and the side that has dates answers with the nearest of them.
    struct Case { long date; int n; long pre, next; } cases[] = {
        {20240104, 1, 20240103, 20240105}, {20240103, 1, 20240102, 20240105}, {20240105, 1, 20240103, 20240105},
        {20240102, 1, 20240102, 20240103}, {20240103, 2, 20240102, 20240105}, {20240102, 0, 20240102, 20240102},
        {20240110, 1, 20240105, 20240110}, {20240110, 2, 20240103, 20240110}, {20240110, 9, 20240102, 20240110},
        {20231229, 1, 20231229, 20240102}, {20231229, 2, 20231229, 20240103}, {20231229, 9, 20231229, 20240105},
    };
    // Asking for more steps than exist stops at the end of the calendar: from 20240110, n 1 gives
    // 20240105, n 2 gives 20240103 and n 9 stays at 20240102.
    for (const auto& c : cases) {
        long pre = 0, next = 0;
        store->GetPreTradeDate(3, c.date, pre, c.n);
        store->GetNextTradeDate(3, c.date, next, c.n);
        EXPECT_EQ(pre, c.pre) << c.date << " n " << c.n;
        EXPECT_EQ(next, c.next) << c.date << " n " << c.n;
    }
    long out = 0;
    store->GetPreTradeDate(4, 20240103, out, 1);
    EXPECT_EQ(out, 20240103) << "an empty calendar has no previous date";
    store->GetNextTradeDate(4, 20240103, out, 1);
    EXPECT_EQ(out, 20240103);
}

TEST_F(Calendar, RangesWithCapacityAndLatest) {
    long out[8];
    int count = -1;
    // The inclusive flag governs only the end date; a start date that is listed is returned either
    // way. With capacity 2 the earliest two dates are kept.
    struct Case { long from, to; int inclusive, capacity; std::vector<long> want; } cases[] = {
        {20240102, 20240105, 0, 8, {20240102, 20240103}},
        {20240102, 20240105, 1, 8, {20240102, 20240103, 20240105}},
        {20240104, 20240105, 1, 8, {20240105}},
        {20231201, 20240301, 1, 8, {20240102, 20240103, 20240105}},
        {20231201, 20240301, 1, 2, {20240102, 20240103}},
        {20240201, 20240301, 1, 8, {}},
        {20231201, 20231231, 1, 8, {}},
    };
    for (const auto& c : cases) {
        memset(out, 0x7F, sizeof out);
        store->GetTradeDate(3, c.from, c.to, out, count, c.inclusive, c.capacity);
        ASSERT_EQ(count, (int)c.want.size()) << c.from << ".." << c.to;
        for (int i = 0; i < count; ++i) EXPECT_EQ(out[i], c.want[i]);
        EXPECT_EQ(out[count] & 0xFF, 0x7F) << "nothing past the count";
    }
    store->GetTradeDate(4, 20240102, 20240105, out, count, 1, 8);
    EXPECT_EQ(count, 0);

    long latest = 0;
    EXPECT_EQ(store->GetLatestTradeDate(3, 20240102, latest, 0), 1) << "the first date is found";
    EXPECT_EQ(latest, 20240102);
    EXPECT_EQ(store->GetLatestTradeDate(3, 20240104, latest, 0), 1);
    EXPECT_EQ(latest, 20240103);
    EXPECT_EQ(store->GetLatestTradeDate(3, 20240104, latest, -1), 0);
    EXPECT_EQ(store->GetLatestTradeDate(3, 20250101, latest, 0), 0);
}

TEST(CalendarFill, FullAndOversizedCalendars) {
    auto store = std::make_unique<quorQuoteData>();
    std::vector<long> dates(9500);
    for (int i = 0; i < 9500; ++i) dates[i] = 19900101 + i;   // ascending numbers are enough here
    store->AddTradeDate(1, 9500, dates.data());
    EXPECT_EQ(store->GetTradeDateCount(1), 9000) << "clamped to the table";
    EXPECT_EQ(store->BinSearch(1, dates[8999], -1), 8999);
    // Place 8999 is the last one kept. The next date was cut off by the clamp and counts as
    // outside the calendar, and stepping five dates on from place 8998 stops at 8999.
    EXPECT_EQ(store->BinSearch(1, dates[9000], -1), -2);
    long next = 0;
    store->GetNextTradeDate(1, dates[8998], next, 5);
    EXPECT_EQ(next, dates[8999]);
    store->AddTradeDate(1, -3, dates.data());
    EXPECT_EQ(store->GetTradeDateCount(1), 0);
    store->AddTradeDate(31, 3, dates.data());   // ignored
}

TEST(NaturalDay, PlainCalendarArithmetic) {
    // The rows fit n as minutes taken back from midnight at the start of the date: 1 minute before
    // 15 March is the 14th, 1440 is still the 14th, and 1441 is the 13th. A negative n moves
    // forward, so -1 stays on the 15th and -1440 reaches the 16th.
    struct Case { long date; int n; long want; } cases[] = {
        {20000301, 1, 20000229}, {19990301, 1, 19990228}, {0, 1, 19800101},    {20240101, 1, 20231231},
        {19650301, 1, 19650228}, {19000301, 1, 19000228}, {20240315, 0, 20240315}, {20240315, 1440, 20240314},
        {20240315, 1441, 20240313}, {20240315, -1, 20240315}, {20240315, -1440, 20240316}, {19700101, 1, 19691231},
    };
    for (const auto& c : cases) EXPECT_EQ(quorQuoteData::getPreNaturalDay(c.date, c.n), c.want) << c.date << " " << c.n;
}

TEST(FixedQueries, Constants) {
    // Nothing is loaded, so none of these answers can come from stored dates or prices.
    auto store = std::make_unique<quorQuoteData>();
    char code[] = "SH600000";
    EXPECT_FALSE(store->CheckTradingDate(0, 20240101));
    EXPECT_EQ(store->GetTradeDaysByLongSymbol(code, 1, 2), 100);
    EXPECT_EQ(store->GetFirstDateByLongSymbol(code), 19900102);
    EXPECT_EQ(store->GetLastDateByLongSymbol(code), 20130805);
    EXPECT_DOUBLE_EQ(store->GetPriceReturnByLongSymbol(code, 0), 0.0534);
}

}  // namespace
