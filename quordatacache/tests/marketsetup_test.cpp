/*
 * Loads one market of a store from a packed code list in a single call and checks what that call
 * sets up. Numbered records are built, packed into a string and handed to mallocCache; the queries
 * that follow read the list, snapshots and money flows it sized. The second test loads a market
 * once, then shows that refused calls leave its record count alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "quordatacache.h"
#include "quorzipunit.h"
#include "store_testing.h"

namespace {

std::vector<tagStockBaseIndex> Instruments(int market, int count) {
    std::vector<tagStockBaseIndex> list(count);
    for (int i = 0; i < count; ++i) {
        char code[16];
        snprintf(code, sizeof code, "%06d", 600000 + i);
        list[i] = storetest::Record(market, code, 1, i);
        snprintf(list[i].name, sizeof list[i].name, "N%d", i);
        list[i].preClose = 1000 + i;
    }
    return list;
}

std::string Packed(const std::vector<tagStockBaseIndex>& list) {
    // Six records get 6 * 400 + 64 = 2464 bytes of room, cut afterwards to the packed length. A
    // result of zero or less fails the test without stopping it, so the caller goes on with an
    // empty string.
    std::string out(list.size() * 400 + 64, '\0');
    int32_t n = zip_codelist_bounded(list.data(), (int32_t)sizeof(tagStockBaseIndex), (int32_t)list.size(),
                                     reinterpret_cast<unsigned char*>(&out[0]), out.size());
    EXPECT_GT(n, 0);
    out.resize(n > 0 ? n : 0);
    return out;
}

TEST(MarketSetUp, FromAPackedCodeList) {
    auto store = std::make_unique<quorQuoteData>();
    auto list = Instruments(0, 6);
    std::string packed = Packed(list);
    ASSERT_EQ(store->mallocCache(0, 6, 10, packed.data(), packed.size()), 1);
    EXPECT_EQ(store->GetStockNumByIndex(0), 6);
    EXPECT_EQ(store->GetStockAllByIndex(0), 10);
    tagStockBaseIndex out{};
    ASSERT_EQ(store->GetIndexAnsi(0, "600003", out), 1);
    EXPECT_EQ(out.listPos, 3);
    EXPECT_EQ(out.preClose, 1003);
    tagMarketMFlowBase flow;
    memset(&flow, 1, sizeof flow);
    EXPECT_EQ(store->GetMarketMoneyflowByIndex(0, 5, flow), 1);
    EXPECT_EQ(flow.raw[0], 0) << "the arrays are re-created empty";
    tagMinuteMFlowBase flows[6];
    EXPECT_EQ(store->GetMinuteMoneyflow(0, flows, 6), 1);
    tagMARKETDATABase snap;
    EXPECT_EQ(store->GetMarketSnapShotByIndex(0, 5, snap), 1);
    // Position 6 lies inside the capacity of 10 but past the six listed records.
    EXPECT_EQ(store->GetMarketSnapShotByIndex(0, 6, snap), -1);
}

TEST(MarketSetUp, RefusesCountsCapacitiesAndShortPayloads) {
    auto store = std::make_unique<quorQuoteData>();
    auto list = Instruments(1, 6);
    std::string packed = Packed(list);
    ASSERT_EQ(store->mallocCache(1, 6, 6, packed.data(), packed.size()), 1);
    // All but the last row change one argument of the load that succeeded; the last raises count
    // and capacity together, so that 7 of 7 passes the capacity rule and only the payload falls
    // short.
    struct Case { const char* what; int market, count, capacity; size_t avail; } cases[] = {
        {"count above capacity", 1, 6, 5, packed.size()},
        {"capacity above 8191", 1, 6, 8192, packed.size()},
        {"negative count", 1, -1, 6, packed.size()},
        {"market 30", 30, 6, 6, packed.size()},
        {"payload cut short", 1, 6, 6, packed.size() / 2},
        {"more records than the payload holds", 1, 7, 7, packed.size()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(store->mallocCache(c.market, c.count, c.capacity, packed.data(), c.avail), -1) << c.what;
        EXPECT_EQ(store->GetStockNumByIndex(1), 6) << c.what << ": the loaded market is untouched";
    }
    EXPECT_EQ(store->mallocCache(1, 0, 100, nullptr, 0), 1) << "an empty list with room";
    EXPECT_EQ(store->GetStockAllByIndex(1), 100);
}

}  // namespace
