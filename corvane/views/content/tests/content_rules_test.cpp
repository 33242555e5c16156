// The content views' mappings, tables, layouts and texts, as tables of cases.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "ContentRules.h"

using namespace content;

namespace {
tagStockBaseIndex Stock(int market, int type, const char* code, int listPos = 0) {
    tagStockBaseIndex r{};
    // Market sits in bits 0 to 7, type in bits 8 to 15, and the constant 2 starts at bit 16.
    // Stock(1, 3, ...) therefore gives key 0x20301. Both numbers must stay within 0 to 255, or
    // they spill into the neighbouring field.
    r.key = (uint64_t)market | ((uint64_t)type << 8) | (2ull << 16);
    // The record starts zeroed and the copy stops one short of the field, so even an overlong code
    // stays terminated.
    strncpy(r.code, code, sizeof r.code - 1);
    r.listPos = (uint16_t)listPos;
    return r;
}
}  // namespace

TEST(ContentRules, CategoriesAndTypesPickTheListAndItsTitle) {
    struct Case { int category; int listType; const wchar_t* title; } cases[] = {
        {1, 12, L"贵金属"}, {2, 13, L"商品"}, {3, 14, L"外汇"}, {4, 4, L"期货"},
        {5, 0, L"股票"},    {6, 1, L"指数"},  {7, 29, L"自选"},
    };
    // The fallback 99 is no list type in the table, so a category that fell through to it could
    // not pass for a mapped one.
    for (const Case& c : cases) {
        EXPECT_EQ(ListTypeForCategory(c.category, 99), c.listType) << c.category;
        EXPECT_EQ(CategoryForListType(c.listType), c.category);
        EXPECT_STREQ(ListTitle(c.listType), c.title);
        EXPECT_GE(ListSlot(c.listType), 0);
    }
    // Categories outside 1 to 7 hand back the second argument, so an unknown category leaves the
    // caller's list type as it was.
    for (int other : {0, 8, -1, 100}) EXPECT_EQ(ListTypeForCategory(other, 29), 29) << other;
    // 15 stands for a type without a list: the title is null and the slot is -1, which ListWindow
    // turns into a null window. Callers must check the title before using it.
    EXPECT_EQ(ListTitle(15), nullptr);
    EXPECT_EQ(ListSlot(15), -1);

    // 7 is the fallback here, so types 1, 4 and 12 show that a stock type without its own list
    // returns the caller's value. Types 5 and 9 share list 4, and 10 and 11 share list 12.
    const std::map<int, int> byType = {{0, 0}, {3, 1}, {5, 4}, {9, 4}, {10, 12}, {11, 12}, {1, 7}, {4, 7}, {12, 7}};
    for (const auto& t : byType) EXPECT_EQ(ListTypeForStockType(t.first, 7), t.second) << t.first;
}

TEST(ContentRules, PeriodsGiveTheHistoryCommands) {
    const std::map<int, UINT> periods = {{1, 0xFF0007},    {3, 0xFF0008},    {5, 0xFF0009},   {15, 0xFF000A},
                                         {30, 0xFF000B},   {60, 0xFF000C},   {200, 0xFF000E}, {300, 0xFF000F},
                                         {400, 0xFF0010},  {1000, 0xFF0001}, {2000, 0xFF0002}, {3000, 0xFF0003},
                                         {0, 0},           {2, 0},           {100, 0},        {-1, 0}};
    for (const auto& p : periods) EXPECT_EQ(HistoryCommandForPeriod(p.first), p.second) << p.first;
    // Index order is not period order: indices 0 to 2 give the commands of periods 1000, 2000 and
    // 3000, and 3 to 8 those of 1 to 60. Periods 200, 300 and 400 have no index.
    const UINT byIndex[] = {0xFF0001, 0xFF0002, 0xFF0003, 0xFF0007, 0xFF0008, 0xFF0009, 0xFF000A, 0xFF000B, 0xFF000C};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(HistoryCommandForIndex(i), byIndex[i]) << i;
    EXPECT_EQ(HistoryCommandForIndex(9), 0u);
    EXPECT_EQ(HistoryCommandForIndex(-1), 0u);

    // Chart periods and button numbers are separate scales: chart period 100 lights button 1000,
    // while 1000 as an input is unknown. The miss value is -1 because 0 is a valid result.
    const std::map<int, int> reported = {{0, 0},      {1, 1},      {3, 3},     {5, 5},     {10, 10},
                                         {15, 15},    {30, 30},    {60, 60},   {100, 1000}, {101, 2000},
                                         {102, 3000}, {120, 200},  {180, 300}, {240, 400}, {2, -1},
                                         {103, -1},   {1000, -1}};
    for (const auto& r : reported) EXPECT_EQ(PeriodButtonForChartPeriod(r.first), r.second) << r.first;
}

TEST(ContentRules, LayoutsFollowTheirTables) {
    const BasicLayout b = LayoutBasic(1000, 600, 31);
    EXPECT_EQ(b.categoryBar, (Box{0, 0, 1000, 32}));
    EXPECT_EQ(b.list, (Box{0, 32, 1000, 568}));
    EXPECT_EQ(b.chartBar, (Box{0, 0, 725, 32}));
    EXPECT_EQ(b.minuteChart, (Box{0, 32, 725, 600 - 32 - 31}));
    // The history chart gives up 22 pixels to the line strip: it ends at 32 + 515 = 547, the strip
    // fills 547 to 569, and the news strip follows. The minute chart runs down to 569 itself.
    EXPECT_EQ(b.historyChart, (Box{0, 32, 725, 600 - 32 - 22 - 31}));
    EXPECT_EQ(b.lineStrip, (Box{0, 600 - 22 - 31, 725, 22}));
    EXPECT_EQ(b.rightPanel, (Box{725, 0, 275, 600}));
    EXPECT_EQ(b.newsStrip, (Box{0, 569, 725, 31}));

    // Odd sizes: the quarter and half are whole pixels and the news column takes the rest.
    const MainLayout m = LayoutMain(1001, 537);
    // Multiplying before dividing matters in whole numbers: 500 * 4 / 7 is 285, whereas 4 / 7
    // alone would be 0. The information panel takes the remaining 215, so 37 + 285 + 215 fills the
    // height of 537.
    const int T = (537 - 37) * 4 / 7;
    EXPECT_EQ(m.categoryBar, (Box{0, 0, 250, 32}));
    EXPECT_EQ(m.list, (Box{0, 32, 250, 505}));
    EXPECT_EQ(m.chartBar, (Box{250, 0, 500, 37}));
    EXPECT_EQ(m.chart, (Box{250, 37, 500, T}));
    EXPECT_EQ(m.information, (Box{250, 37 + T, 500, 537 - T - 37}));
    EXPECT_EQ(m.liveNews, (Box{750, 0, 251, 537}));
}

TEST(ContentRules, NeighboursInTheListThenInTheMarket) {
    const std::vector<tagStockBaseIndex> rows = {Stock(1, 0, "600000"), Stock(1, 0, "600004"), Stock(2, 0, "000001")};
    struct Case { const char* code; int market; bool next; int row; bool inList; } cases[] = {
        {"600000", 1, false, -1, true}, {"600000", 1, true, 1, true}, {"600004", 1, false, 0, true},
        {"000001", 2, true, -1, true},  {"000001", 1, true, -1, false},
    };
    // A row of -1 has two meanings that only inList separates: the record is at an end of the
    // list, or it is not there at all. The last case has a listed code but another market, so it
    // must not match.
    for (const Case& c : cases) {
        bool inList = false;
        EXPECT_EQ(NeighbourRow(rows, Stock(c.market, 0, c.code), c.next, inList), c.row) << c.code;
        EXPECT_EQ(inList, c.inList) << c.code;
    }

    // The market's code list: an index (type 3) between stocks; the walk skips other types and
    // stops at the ends.
    const std::vector<tagStockBaseIndex> market = {Stock(1, 0, "600000", 0), Stock(1, 3, "000001", 1),
                                                   Stock(1, 0, "600004", 2), Stock(1, 3, "000300", 3)};
    // Positions outside the list return false and leave the output untouched, which is how the
    // walk learns that it has reached an end.
    auto at = [&market](int pos, tagStockBaseIndex& out) {
        if (pos < 0 || pos >= (int)market.size()) return false;
        out = market[(size_t)pos];
        return true;
    };
    tagStockBaseIndex out{};
    ASSERT_TRUE(NeighbourInMarket(market[0], true, 4, at, out));
    EXPECT_STREQ(out.code, "600004");
    // From position 3 going back, position 2 holds type 0 and is passed over, so the walk lands on
    // the index at position 1.
    ASSERT_TRUE(NeighbourInMarket(market[3], false, 4, at, out));
    EXPECT_STREQ(out.code, "000001");
    // Position 3 follows but is an index, so the walk runs off the end and reports no neighbour
    // instead of a record of the wrong type.
    EXPECT_FALSE(NeighbourInMarket(market[2], true, 4, at, out));
    EXPECT_FALSE(NeighbourInMarket(market[1], false, 4, at, out));
}

TEST(ContentRules, PostedRecordsOutliveTheSendersStorage) {
    StableRecords ring;
    tagStockBaseIndex sender = Stock(1, 0, "600000");
    const tagStockBaseIndex* posted = ring.Keep(sender);
    // The sender re-fills its row (a list's next reply) before the receiver reads the message.
    sender = Stock(2, 0, "000002");
    EXPECT_STREQ(posted->code, "600000");
    // Later posts do not touch it until the ring came round.
    for (int i = 1; i < StableRecords::kSlots; ++i) ring.Keep(sender);
    EXPECT_STREQ(posted->code, "600000");
}

TEST(ContentRules, TitleBarTexts) {
    tagStockBaseIndex full = Stock(1, 0, "");
    // With every byte set, reading the code as an ordinary string would run past the field, so
    // WatchKey has to bound the length itself.
    memset(full.code, '7', sizeof full.code);   // no terminator in the field
    EXPECT_EQ(WatchKey(Stock(1, 0, "600000")), "1_600000_0");
    EXPECT_EQ(WatchKey(full), "1_777777777777777_0");

    // 1.5 without decimals gives 1, so the fraction is cut off and not rounded to 2. Five decimals
    // fall back to two digits.
    struct Case { double change; int decimals; const wchar_t* text; } changes[] = {
        {1.5, 0, L"1"}, {1.25, 1, L"1.2"}, {-0.5, 2, L"-0.50"}, {0.1234, 3, L"0.123"}, {1.23456, 5, L"1.23"},
    };
    for (const Case& c : changes) EXPECT_EQ(FormatChange(c.change, c.decimals), c.text) << c.decimals;
    EXPECT_EQ(FormatRatio(0.0123), L"1.23%");
    EXPECT_EQ(FormatRatio(-0.5), L"-50.00%");
    // A ratio against a previous close of 0 arrives as infinity or NaN: no figure, not "inf%".
    EXPECT_EQ(FormatRatio(1.0 / 0.0), L"-");
    EXPECT_EQ(FormatRatio(0.0 / 0.0), L"-");
}

TEST(ContentRules, CompanionStripTables) {
    // The commands have gaps and the last two lie in another range, so they cannot be computed
    // from the button number. Buttons count from 1, hence the n - 1 below.
    const UINT commands[16] = {0xFF0307, 0xFF0309, 0xFF030A, 0xFF030B, 0xFF030C, 0xFF0310, 0xFF0311, 0xFF0314,
                               0xFF0315, 0xFF0317, 0xFF0318, 0xFF0319, 0xFF031A, 0xFF031F, 0xFF0201, 0xFF0205};
    for (int n = 1; n <= 16; ++n) EXPECT_EQ(LineCommandForButton(n), commands[n - 1]) << n;
    EXPECT_EQ(LineCommandForButton(0), 0u);
    EXPECT_EQ(LineCommandForButton(17), 0u);
    // Button 1 is the answer for formulas without an entry, such as 0, 2 and 31.
    const std::map<int, int> formula = {{1, 15},  {5, 16},  {8, 2},   {9, 3},   {10, 4},  {11, 5}, {15, 6}, {16, 7},
                                        {19, 8},  {20, 9},  {22, 10}, {23, 11}, {24, 12}, {25, 13}, {30, 14},
                                        {0, 1},   {2, 1},   {31, 1}};
    for (const auto& f : formula) EXPECT_EQ(LineButtonForFormula(f.first), f.second) << f.first;

    // The date is packed as year, month, day digits and the time is seconds since midnight: 32700
    // / 3600 is 9, and the remaining 300 seconds are 5 minutes. Month and day lose their leading
    // zero, the time keeps it.
    EXPECT_EQ(FormatStatsMoment(20240305, 9 * 3600 + 5 * 60, false), L"2024/3/5");
    EXPECT_EQ(FormatStatsMoment(20240305, 9 * 3600 + 5 * 60, true), L"2024/3/5 09:05");
    struct Price { double raw; int decimals; bool written; const wchar_t* text; } prices[] = {
        {12345, 0, true, L"12345"}, {12345, 1, true, L"1234.5"}, {12345, 2, true, L"123.45"},
        {12345, 3, true, L"12.345"}, {12345, 4, false, L""},      {12345, -1, false, L""},
    };
    // The raw price is divided by ten to the power of decimals, so 12345 with 2 becomes 123.45.
    // Only 0 to 3 are accepted; otherwise the result is false and the text stays empty, which the
    // fresh string in each pass makes visible.
    for (const Price& p : prices) {
        std::wstring text;
        EXPECT_EQ(FormatStatsPrice(p.raw, p.decimals, text), p.written) << p.decimals;
        EXPECT_EQ(text, p.text) << p.decimals;
    }
}
