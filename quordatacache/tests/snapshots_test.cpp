#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "quordatacache.h"
#include "store_testing.h"

namespace {

using storetest::Guarded;
using storetest::StoreWith;

tagItemIndex Item(int market, int position) { return ((uint32_t)market << 14) | ((uint32_t)position << 19) | 1u; }

// A snapshot whose every byte but the market and version carries one value, so that a copy
// mixed from two writes shows; market and version name the instrument it was written for.
tagMARKETDATABase Stamped(unsigned char b, int market, int position) {
    tagMARKETDATABase s;
    memset(&s, b, sizeof s);
    s.market = (uint8_t)market;
    s.version = position;
    return s;
}

bool Whole(const tagMARKETDATABase& s) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&s);
    unsigned char b = p[0];
    for (size_t i = 0; i < sizeof s; ++i) {
        if (i == offsetof(tagMARKETDATABase, market) ||
            (i >= offsetof(tagMARKETDATABase, version) && i < offsetof(tagMARKETDATABase, version) + 4))
            continue;
        if (p[i] != b) return false;
    }
    return true;
}

TEST(Arrays, AfterSetUpEveryArrayReadsZeroRecords) {
    auto store = StoreWith(9, {"A", "B"}, 4);
    store->SetMarketSnapShot(9, nullptr, 0, 4);
    store->SetMinuteSnapShot(9, nullptr, 0, 4);
    store->SetMarketMoneyflow(9, nullptr, 0, 4);
    store->SetMinuteMoneyflow(9, nullptr, 0, 4);
    tagMarketMFlowBase flow;
    memset(&flow, 0x11, sizeof flow);
    EXPECT_EQ(store->GetMarketMoneyflowByIndex(9, 1, flow), 1);
    EXPECT_EQ(flow.raw[0], 0);
    EXPECT_EQ(flow.raw[66], 0);
    tagMinuteMFlowBase flows[2];
    EXPECT_EQ(store->GetMinuteMoneyflow(9, flows), 1);

    tagMARKETDATABase s = Stamped(7, 9, 1);
    EXPECT_EQ(store->SetMarketSnapShotByIndex(9, 1, s), 1);
    tagMARKETDATABase back{};
    EXPECT_EQ(store->GetMarketSnapShotByIndex(9, 1, back), 1);
    EXPECT_EQ(memcmp(&back, &s, sizeof s), 0);
    tagMARKETDATABase all[2];
    EXPECT_EQ(store->GetMarketSnapShot(9, all, 2), 1);
    EXPECT_EQ(memcmp(&all[1], &s, sizeof s), 0);
    Guarded<tagMARKETDATABase[1]> one;
    EXPECT_EQ(store->GetMarketSnapShot(9, one.value, 1), -1) << "two records do not fit in one";
    EXPECT_TRUE(one.Untouched());
}

TEST(Arrays, OutOfRangeMarketsAndPositionsWriteNothing) {
    auto store = StoreWith(4, {"A", "B", "C"}, 8);
    store->SetMarketSnapShot(4, nullptr, 0, 8);
    store->SetMinuteSnapShot(4, nullptr, 0, 8);
    tagMARKETDATABase mark = Stamped(0x5A, 4, 0);
    tagMinuteDataBase minute;
    memset(&minute, 0x5A, sizeof minute);
    // The decoder's header word carries markets up to 31 and positions up to 8191.
    struct Case { int market, position; } cases[] = {
        {4, 3}, {4, 7}, {4, 8}, {4, 8191}, {4, -1}, {30, 0}, {31, 8191}, {-1, 0}, {5, 0},
    };
    for (const auto& c : cases) {
        Guarded<tagMARKETDATABase> s;
        EXPECT_EQ(store->GetMarketSnapShotByIndex(c.market, c.position, s.value), -1) << c.market << "/" << c.position;
        EXPECT_TRUE(s.Untouched());
        Guarded<tagMinuteDataBase> m;
        EXPECT_EQ(store->GetMinuteSnapShotByIndex(c.market, c.position, m.value), -1);
        EXPECT_TRUE(m.Untouched());
        Guarded<tagMarketMFlowBase> f;
        EXPECT_EQ(store->GetMarketMoneyflowByIndex(c.market, c.position, f.value), -1);
        EXPECT_TRUE(f.Untouched());
        EXPECT_EQ(store->SetMarketSnapShotByIndex(c.market, c.position, mark), -1);
        EXPECT_EQ(store->SetMinuteSnapShotByIndex(c.market, c.position, minute), -1);
    }
    // Nothing above landed anywhere in market 4.
    tagMARKETDATABase all[3];
    ASSERT_EQ(store->GetMarketSnapShot(4, all, 3), 1);
    for (const auto& s : all) EXPECT_EQ(s.last, 0);
    tagMarketMFlowBase flow{};
    EXPECT_EQ(store->GetMarketMoneyflowByIndex(4, 0, flow), -1) << "never created";
}

TEST(Arrays, WholeArraySettersRefuseCountsAboveCapacity) {
    auto store = StoreWith(2, {"A"}, 4);
    std::vector<tagMinuteDataBase> in(5);
    EXPECT_EQ(store->SetMinuteSnapShot(2, in.data(), 5, 4), -1);
    EXPECT_EQ(store->SetMinuteSnapShot(2, in.data(), 1, 8192), -1);
    EXPECT_EQ(store->SetMinuteSnapShot(30, in.data(), 1, 4), -1);
    EXPECT_EQ(store->SetMinuteSnapShot(2, in.data(), 1, 4), 1);
    // A code list longer than the array: the read-all refuses rather than reading past it.
    EXPECT_EQ(store->SetMarketSnapShot(2, nullptr, 0, 0), 1);
    tagMARKETDATABase out[2];
    EXPECT_EQ(store->GetMarketSnapShot(2, out, 2), -1);
}

TEST(Ring, SlotsWrapFrom65535ToOne) {
    auto store = std::make_unique<quorQuoteData>();
    tagItemIndex item = Item(13, 5000);
    tagMARKETDATABase s = Stamped(1, 13, 5000);
    EXPECT_EQ(store->cacheMktSnapshot(&item, s), 1);
    for (long expected = 2; expected <= 65535; ++expected) {
        long slot = store->cacheMktSnapshot(&item, s);
        if (slot != expected) { ADD_FAILURE() << "write " << expected << " gave slot " << slot; break; }
    }
    s = Stamped(2, 13, 5000);
    EXPECT_EQ(store->cacheMktSnapshot(&item, s), 1) << "after 65535 the ring starts again at 1";
    tagItemIndex2 loc = 0;
    ASSERT_TRUE(store->getMktItemPointerByIndex(1, &loc));
    tagMARKETDATABase back{};
    ASSERT_TRUE(store->getMktSnapshotFromCache(loc, back));
    EXPECT_EQ(back.last, 0x02020202) << "slot 1 holds the newest write";
    EXPECT_EQ(store->cacheMktSnapshot(nullptr, s), 0);
}

TEST(Ring, LocatorBitsAndSlotBounds) {
    auto store = std::make_unique<quorQuoteData>();
    tagItemIndex item = Item(13, 5000) | 0x3FFFu;   // bits the store does not read
    tagMARKETDATABase s = Stamped(3, 13, 5000);
    long slot = store->cacheMktSnapshot(&item, s);
    tagItemIndex2 loc = 0;
    ASSERT_TRUE(store->getMktItemPointerByIndex(slot, &loc));
    EXPECT_EQ(ItemIndex2Market(loc), 13);
    EXPECT_EQ(ItemIndex2Position(loc), 5000);
    EXPECT_EQ(ItemIndex2Slot(loc), slot);
    EXPECT_EQ(loc >> 34, 0u);
    EXPECT_EQ(loc, (tagItemIndex2)13 | ((tagItemIndex2)5000 << 5) | ((tagItemIndex2)slot << 18));

    tagItemIndex2 zero = 99;
    EXPECT_TRUE(store->getMktItemPointerByIndex(0, &zero));
    EXPECT_EQ(zero, 0u);
    EXPECT_FALSE(store->getMktItemPointerByIndex(65536, &zero));
    EXPECT_TRUE(store->getMinItemPointerByIndex(9999, &zero));
    EXPECT_FALSE(store->getMinItemPointerByIndex(10000, &zero));

    tagMinuteDataBase m;
    memset(&m, 4, sizeof m);
    tagItemIndex minuteItem = Item(8, 1);
    for (long expected = 1; expected <= 9999; ++expected) ASSERT_EQ(store->cacheMinSnapshot(&minuteItem, m), expected);
    EXPECT_EQ(store->cacheMinSnapshot(&minuteItem, m), 1);
    ASSERT_TRUE(store->getMinItemPointerByIndex(9999, &loc));
    Guarded<tagMinuteDataBase> mo;
    EXPECT_TRUE(store->getMinSnapshotFromCache(loc, mo.value));
    EXPECT_EQ(mo.value.close, 0x04040404);
    EXPECT_TRUE(mo.GuardIntact());

    // A locator naming a slot outside the minute ring, or a slot since taken by another instrument.
    Guarded<tagMinuteDataBase> none;
    EXPECT_FALSE(store->getMinSnapshotFromCache((tagItemIndex2)8 | ((tagItemIndex2)12000 << 18), none.value));
    EXPECT_TRUE(none.Untouched());
    Guarded<tagMARKETDATABase> other;
    tagItemIndex2 stale = (tagItemIndex2)2 | ((tagItemIndex2)7 << 5) | ((tagItemIndex2)slot << 18);
    EXPECT_FALSE(store->getMktSnapshotFromCache(stale, other.value));
    EXPECT_TRUE(other.Untouched());
}

TEST(Ring, SectionFromTimestamp) {
    auto store = std::make_unique<quorQuoteData>();
    struct Case { int market; long tenths; int section; } cases[] = {
        {6, 612001, 1}, {6, 612000, 2}, {7, 700000, 2}, {6, 0, 2}, {0, 800000, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(store->getTMSectionFromTimestamp(c.market, c.tenths), c.section);
}

// Two decoder threads store snapshots of their instruments and cache them in the ring while a
// reader copies the slots it is told about, as windows do. Every copy must be one whole write of
// the instrument the locator names.
TEST(Ring, TwoWritersAndAReaderNeverSeeATornOrForeignSlot) {
    auto store = StoreWith(0, {"600000", "600001"}, 2);
    store->SetMarketSnapShot(0, nullptr, 0, 2);
    tagStockBaseIndex sz[] = {storetest::Record(1, "000001")};
    store->SetStockCodeList(1, sz, 1, 1);
    store->SetMarketSnapShot(1, nullptr, 0, 1);

    constexpr int kWrites = 200000;
    std::atomic<long> lastSlot{0};
    std::atomic<bool> done{false};
    std::atomic<int> torn{0}, foreign{0}, reads{0};
    auto writer = [&](int market, int position, unsigned char seed) {
        tagItemIndex item = Item(market, position);
        for (int i = 0; i < kWrites; ++i) {
            tagMARKETDATABase s = Stamped((unsigned char)(seed + i), market, position);
            store->SetMarketSnapShotByIndex(market, position, s);
            lastSlot.store(store->cacheMktSnapshot(&item, s), std::memory_order_relaxed);
        }
    };
    std::thread a(writer, 0, 1, 0), b(writer, 1, 0, 128);
    std::thread reader([&] {
        while (!done.load()) {
            long slot = lastSlot.load(std::memory_order_relaxed);
            // Read a little behind the writers, where slots are rewritten under the reader.
            for (long back = 0; back < 64; ++back) {
                long s = slot - back;
                if (s <= 0) s += 65535;
                tagItemIndex2 loc;
                if (!store->getMktItemPointerByIndex((unsigned long)s, &loc) || loc == 0) continue;
                tagMARKETDATABase out;
                if (!store->getMktSnapshotFromCache(loc, out)) continue;
                reads.fetch_add(1, std::memory_order_relaxed);
                if (!Whole(out)) torn.fetch_add(1);
                if (out.market != ItemIndex2Market(loc) || out.version != ItemIndex2Position(loc)) foreign.fetch_add(1);
            }
            tagMARKETDATABase snap;
            if (store->GetMarketSnapShotByIndex(0, 1, snap) == 1 && !Whole(snap)) torn.fetch_add(1);
        }
    });
    a.join();
    b.join();
    done = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(foreign.load(), 0);
    EXPECT_GT(reads.load(), 0);
}

}  // namespace
