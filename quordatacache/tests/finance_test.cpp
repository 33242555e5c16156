/*
 * Checks how quorFinanceData turns adjustment seeds into factors and how it stores records under a
 * market prefix joined to a code. setStockSeed builds a linked list of date intervals, while
 * setStockSeed2 fills a map by date that GetRehabilitFactor reads together with the dividends. Bad
 * input has to be skipped without disturbing what is stored, and a failed lookup shows as null, an
 * empty map or 0. Each test creates its own store, so nothing carries over between them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "quorfinancedata.h"

namespace {

// Zeroing the struct and copying one byte less than the array holds keeps the code terminated,
// even when it is too long.
tagStockSeedData Seed(int market, const char* code, int date, double forward, double backward) {
    tagStockSeedData s{};
    s.market = market;
    strncpy(s.code, code, sizeof s.code - 1);
    s.date = date;
    s.forwardStep = forward;
    s.backwardStep = backward;
    return s;
}

// Copies the nodes so they can be indexed; a null head gives an empty vector. The limit of 100
// ends the walk if the list loops back on itself.
std::vector<tagFuquanIndex> Walk(const tagFuquanIndex* head) {
    std::vector<tagFuquanIndex> out;
    for (; head && out.size() < 100; head = head->next) out.push_back(*head);
    return out;
}

// Both dates belong to the interval.
struct Interval { int first, last; double forward, backward; };

TEST(Adjustment, IntervalsFromSeeds) {
    // An interval's forward factor multiplies the steps of all later seeds, and its backward
    // factor those of the seeds up to its start. With two seeds the forward factors are 0.5 * 0.8
    // = 0.4, then 0.8, then 1, and the backward ones 1, then 2, then 2 * 1.25 = 2.5. An interval
    // ends on the calendar day before the next seed, so a seed on 20120301 gives 20120229 in that
    // leap year.
    struct Case { const char* what; std::vector<tagStockSeedData> seeds; std::vector<Interval> want; } cases[] = {
        {"one seed", {Seed(0, "600000", 20100615, 0.5, 2.0)},
         {{19800101, 20100614, 0.5, 1.0}, {20100615, 20991231, 1.0, 2.0}}},
        {"two seeds", {Seed(0, "600000", 20100615, 0.5, 2.0), Seed(0, "600000", 20120301, 0.8, 1.25)},
         {{19800101, 20100614, 0.4, 1.0}, {20100615, 20120229, 0.8, 2.0}, {20120301, 20991231, 1.0, 2.5}}},
        {"zero forward step counts as 1", {Seed(0, "600000", 20100615, 0.0, 0.0), Seed(0, "600000", 20120301, 0.8, 1.25)},
         {{19800101, 20100614, 0.8, 1.0}, {20100615, 20120229, 0.8, 1.0}, {20120301, 20991231, 1.0, 1.25}}},
        {"non-finite steps count as 1",
         {Seed(0, "600000", 20100615, std::numeric_limits<double>::infinity(), std::nan(""))},
         {{19800101, 20100614, 1.0, 1.0}, {20100615, 20991231, 1.0, 1.0}}},
    };
    for (const auto& c : cases) {
        // The cases share one stock, so each needs a new store.
        auto store = std::make_unique<quorFinanceData>();
        store->setStockSeed(c.seeds.data(), (int)c.seeds.size());
        auto got = Walk(store->getStockSeed(0, "600000"));
        // Stops here on a wrong count, because the loop indexes both vectors and back() needs an
        // element.
        ASSERT_EQ(got.size(), c.want.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].firstDate, c.want[i].first) << c.what << " " << i;
            EXPECT_EQ(got[i].lastDate, c.want[i].last) << c.what << " " << i;
            EXPECT_TRUE(std::isfinite(got[i].forwardFactor) && std::isfinite(got[i].backwardFactor)) << c.what;
            EXPECT_NEAR(got[i].forwardFactor, c.want[i].forward, 1e-12) << c.what << " " << i;
            EXPECT_NEAR(got[i].backwardFactor, c.want[i].backward, 1e-12) << c.what << " " << i;
        }
        EXPECT_EQ(got.back().next, nullptr);
    }
}

TEST(Adjustment, EmptyAndBadSeedsLeaveTheListAlone) {
    auto store = std::make_unique<quorFinanceData>();
    tagStockSeedData seed = Seed(1, "000001", 20100615, 0.5, 2.0);
    store->setStockSeed(&seed, 1);
    const tagFuquanIndex* head = store->getStockSeed(1, "000001");
    ASSERT_NE(head, nullptr);
    store->setStockSeed(&seed, 0);
    // Comparing the pointer, not just the contents, shows that the list was not rebuilt.
    EXPECT_EQ(store->getStockSeed(1, "000001"), head);
    tagStockSeedData bad = Seed(18, "000001", 20100615, 0.5, 2.0);   // no prefix
    store->setStockSeed(&bad, 1);
    tagStockSeedData unterminated = Seed(1, "x", 20100615, 0.5, 2.0);
    // Fills the whole array so that no terminator is left; the setter has to reject the code
    // without reading past its end.
    memset(unterminated.code, 'A', sizeof unterminated.code);
    store->setStockSeed(&unterminated, 1);
    EXPECT_EQ(store->getStockSeed(1, "AAAAAAAAAAAAAAA"), nullptr);
    EXPECT_EQ(store->getStockSeed(18, "000001"), nullptr);
    EXPECT_EQ(store->getStockSeed(1, "000001"), head);
}

TEST(Finance, RecordsKeyedByPrefixAndCode) {
    auto store = std::make_unique<quorFinanceData>();
    tagFinanceDataBase first{}, second{};
    first.market = 0;
    strcpy(first.code, "600000");
    first.rest[0] = 1;
    second = first;
    second.rest[0] = 2;
    tagFinanceDataBase bad[2] = {first, first};
    bad[0].market = 40;
    memset(bad[1].code, '9', sizeof bad[1].code);   // unterminated
    store->setFinanceBase(1, &first);
    store->setFinanceBase(1, &second);
    store->setFinanceBase(2, bad);
    ASSERT_NE(store->getFinanceBase("SH600000"), nullptr);
    EXPECT_EQ(store->getFinanceBase("SH600000")->rest[0], 2) << "the second record replaces the first";
    EXPECT_EQ(store->getFinanceBase("SH999999999999999"), nullptr);
    // This overload takes the key from its arguments: the record still says market 0 and 600000,
    // yet it is found under SZ000001.
    store->setFinanceBase(1, "000001", &first);
    EXPECT_NE(store->getFinanceBase("SZ000001"), nullptr);
    store->setFinanceBase(1, "123456789012345678", &first);   // key would pass 19 bytes
    EXPECT_EQ(store->getFinanceBase(nullptr), nullptr);

    tagSecurityMasterCode master{};
    master.raw[126] = 7;
    store->setMasterCode(13, "AG", &master);
    ASSERT_NE(store->getMasterCode(13, "AG"), nullptr);
    EXPECT_EQ(store->getMasterCode(13, "AG")->raw[126], 7);
    EXPECT_EQ(store->getMasterCode(12, "AG"), nullptr);
    EXPECT_TRUE(store->getComponentMember("SH000300").empty());

    std::string key;
    // The third argument is the room for the code with its terminator. 17 characters fit in 18
    // bytes and, with the two prefix letters, give a key of 19. One more character makes 20 and is
    // refused, although the limit of 19 would hold the code.
    EXPECT_TRUE(quorFinanceKey(17, "12345678901234567", 18, key));
    EXPECT_EQ(key, "YM12345678901234567");
    EXPECT_FALSE(quorFinanceKey(17, "123456789012345678", 19, key));
    EXPECT_FALSE(quorFinanceKey(-1, "1", 18, key));
}

TEST(Finance, SeedAndDividendMapsAndFactors) {
    auto store = std::make_unique<quorFinanceData>();
    tagStockSeedData seeds[] = {Seed(0, "600000", 20100615, 0.5, 2.0), Seed(0, "600000", 20120301, 0.8, 1.25),
                                Seed(0, "600000", 20120301, 0.9, 1.1)};
    store->setStockSeed2(seeds, 3);
    auto byDate = store->getStockSeed2(0, "600000");
    ASSERT_EQ(byDate.size(), 2u);
    EXPECT_DOUBLE_EQ(byDate[20120301]->forwardStep, 0.9) << "a later seed of the same date wins";
    EXPECT_TRUE(store->getDividendData(0, "600000").empty());

    tagRehabilitFactor out;
    // The marker value -7 shows which slots the call writes.
    for (double& v : out.value) v = -7;
    // The last argument picks the step: 1 gives the forward 0.5, 0 gives the backward 2.0.
    EXPECT_EQ(store->GetRehabilitFactor(20100615, L"SH600000", out, 1), 1);
    EXPECT_DOUBLE_EQ(out.value[0], 0.5);
    EXPECT_DOUBLE_EQ(out.value[1], -7) << "no dividend: only the step";
    // The date must match a seed exactly; the day after finds nothing.
    EXPECT_EQ(store->GetRehabilitFactor(20100616, L"SH600000", out, 1), 0);
    EXPECT_EQ(store->GetRehabilitFactor(20100615, L"SZ600000", out, 1), 0);

    tagStockDividendData dividend{};
    dividend.market = 0;
    strcpy(dividend.code, "600000");
    dividend.date = 20100615;
    dividend.value[0] = 1;
    dividend.value[3] = 4;
    store->setDividendData(&dividend, 1);
    EXPECT_EQ(store->GetRehabilitFactor(20100615, L"SH600000", out, 0), 1);
    EXPECT_DOUBLE_EQ(out.value[0], 2.0);
    // Slot 0 holds the step, so dividend values sit one place higher: value[3] comes out in slot
    // 4.
    EXPECT_DOUBLE_EQ(out.value[1], 1);
    EXPECT_DOUBLE_EQ(out.value[4], 4);
    EXPECT_EQ(store->GetRehabilitFactor(20100615, L"SH600000600000600000600000", out, 0), 0) << "over 20 bytes";
    EXPECT_EQ(store->GetRehabilitFactor(20100615, nullptr, out, 0), 0);
    EXPECT_EQ(store->getDividendData(0, "600000").size(), 1u);
}

}  // namespace
