/*
 * Pins down the per-market tables, the trading-section rule and the starting values of the
 * program's globals. The tables are indexed by market id, so a changed order or size breaks every
 * lookup that uses the id. The setters write to global arrays, and their results stay in place
 * after the test.
 */
#include <gtest/gtest.h>

#include <cwchar>

#include "quordatacache.h"

namespace {

TEST(Markets, PrefixTablesHoldEachMarketAtThreeTimesItsId) {
    // Each entry takes two letters and a terminator, so id 13 starts at 13 * 3 = 39.
    EXPECT_EQ(std::wstring(_quorMarketPrefixW + 39), L"BH");
    EXPECT_STREQ(_quorMarketPrefixA + 39, "BH");
    const char* expected[] = {"SH", "SZ", "ZJ", "SQ", "DL", "ZZ", "SY", "SG", "TG",
                              "GG", "HO", "JO", "ZO", "BH", "PA", "WX", "DF", "YM"};
    for (int id = 0; id < kQuorNamedMarkets; ++id) {
        EXPECT_STREQ(quorMarketPrefixA(id), expected[id]) << id;
        ASSERT_NE(quorMarketPrefixW(id), nullptr);
        EXPECT_EQ(quorMarketPrefixW(id)[0], (wchar_t)expected[id][0]) << id;
        EXPECT_EQ(quorMarketPrefixW(id)[2], L'\0') << id;
    }
    // Ids 0 to 17 have names, so 18 is the first without one.
    EXPECT_EQ(quorMarketPrefixW(18), nullptr);
    EXPECT_EQ(quorMarketPrefixA(-1), nullptr);
    EXPECT_STREQ(_quorMarketName[13], L"渤海");
    EXPECT_STREQ(_quorMarketName[17], L"易贸");
}

TEST(Markets, CodecKindsAndMinuteBars) {
    for (int id = 0; id < kQuorMarketSlots; ++id) {
        int want = id <= 1 ? kQuorCodecStock : id <= 6 ? kQuorCodecFutures : kQuorCodecCommodity;
        EXPECT_EQ(_quorMarketCodecKind[id], want) << id;
    }
    EXPECT_EQ(_quorMaxMinuteBars[0], 253);
    EXPECT_EQ(_quorMaxMinuteBars[8], 1321);
    EXPECT_EQ(_quorMaxMinuteBars[16], 783);
    // With 17 entries, 16 is the last id that may index this table.
    EXPECT_EQ(sizeof(_quorMaxMinuteBars) / sizeof(_quorMaxMinuteBars[0]), 17u);
}

TEST(Markets, TradingSectionRule) {
    // Time 0 gives section 0 in any market listed. Markets 6 and 7 are in section 2 up to and
    // including 170000 and in 1 after it. Market 8 is in section 3 at 30000 and changes to 2 at
    // 50000.
    struct Case { int market; long himmss; int section; } cases[] = {
        {6, 0, 0},       {0, 0, 0},       {6, 210000, 1},  {6, 90000, 2},   {6, 170000, 2},
        {6, 170001, 1},  {7, 170000, 2},  {7, 233000, 1},  {8, 30000, 3},   {8, 50000, 2},
        {8, 49959, 3},   {8, 210000, 2},  {0, 93000, 2},   {9, 30000, 2},   {29, 10000, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(quorTradeSectionOf(c.market, c.himmss), c.section) << c.market << " " << c.himmss;
}

TEST(Markets, TradeSecondsAreStoredWithTheirSection) {
    quorSetMarketTradeSeconds(6, 21 * 3600);
    EXPECT_EQ(_quorMarketTradeTime[6], 210000);
    EXPECT_EQ(_quorMarketTMSection[6], 1);
    // 10861 seconds is 3 hours, 1 minute and 1 second, stored as 30101, which falls in section 3
    // for market 8.
    quorSetMarketTradeSeconds(8, 3 * 3600 + 61);
    EXPECT_EQ(_quorMarketTradeTime[8], 30101);
    EXPECT_EQ(_quorMarketTMSection[8], 3);
    quorSetMarketTradeSeconds(8, 0);
    EXPECT_EQ(_quorMarketTradeTime[8], 0);
    EXPECT_EQ(_quorMarketTMSection[8], 0);
    quorSetMarketTradeSeconds(30, 3600);   // ignored, nothing outside the table is written
    quorSetMarketTradeSeconds(-1, 3600);

    quorSetServerClock(20240315, 93001);
    EXPECT_EQ(_quorServerDate, 20240315);
    EXPECT_EQ(_quorServerTime, 93001);
}

// Holds only if nothing that ran earlier in the same process has set these globals.
TEST(Markets, PathBuffersAndObjectsStartEmpty) {
    EXPECT_EQ(sizeof(__main_home__), MAX_PATH * sizeof(wchar_t));
    EXPECT_EQ(__customCodeConfig__[0], L'\0');
    EXPECT_EQ(__statusStockConfig__[0], L'\0');
    EXPECT_EQ(__quor_app_type__, enAppTypeTerminal);
    EXPECT_EQ(_commonData, nullptr);
    EXPECT_EQ(_dataFinance, nullptr);
}

}  // namespace
