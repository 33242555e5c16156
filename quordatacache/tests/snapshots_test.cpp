#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>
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

// Both rings through one table: write, read back by number, and the write a whole ring later.
struct RingCase {
    const char* name;
    long slots;
    long (*write)(quorQuoteData&, const tagItemIndex&, unsigned char stamp);
    bool (*locate)(quorQuoteData&, unsigned long number, tagItemIndex2* out);
    // The stamp of the copy read back by locator; -1 when the read is refused (nothing written).
    int (*read)(quorQuoteData&, tagItemIndex2 locator);
};

const RingCase kRings[] = {
    {"market ring", kQuorMarketRingSlots,
     [](quorQuoteData& q, const tagItemIndex& item, unsigned char stamp) {
         return q.cacheMktSnapshot(&item, Stamped(stamp, 0, 0));
     },
     [](quorQuoteData& q, unsigned long n, tagItemIndex2* out) { return q.getMktItemPointerByIndex(n, out); },
     [](quorQuoteData& q, tagItemIndex2 locator) {
         Guarded<tagMARKETDATABase> out;
         if (!q.getMktSnapshotFromCache(locator, out.value)) return out.Untouched() ? -1 : -2;
         return out.GuardIntact() ? (int)(unsigned char)out.value.last : -2;
     }},
    {"minute ring", kQuorMinuteRingSlots,
     [](quorQuoteData& q, const tagItemIndex& item, unsigned char stamp) {
         tagMinuteDataBase m;
         memset(&m, stamp, sizeof m);
         return q.cacheMinSnapshot(&item, m);
     },
     [](quorQuoteData& q, unsigned long n, tagItemIndex2* out) { return q.getMinItemPointerByIndex(n, out); },
     [](quorQuoteData& q, tagItemIndex2 locator) {
         Guarded<tagMinuteDataBase> out;
         if (!q.getMinSnapshotFromCache(locator, out.value)) return out.Untouched() ? -1 : -2;
         return out.GuardIntact() ? (int)(unsigned char)out.value.close : -2;
     }},
};

TEST(Ring, WriteNumbersRunOnWhileTheSlotsCycle) {
    for (const RingCase& ring : kRings) {
        SCOPED_TRACE(ring.name);
        auto store = std::make_unique<quorQuoteData>();
        const tagItemIndex item = Item(13, 5000);
        for (long expected = 1; expected <= ring.slots + 2; ++expected) {
            const long number = ring.write(*store, item, (unsigned char)(expected & 0x7F));
            if (number != expected) { ADD_FAILURE() << "write " << expected << " gave number " << number; break; }
        }
        // Writes 1 and 2 have been written over by the writes one ring later (the same instrument).
        for (long number = 1; number <= ring.slots + 2; ++number) {
            tagItemIndex2 loc = 99;
            const bool overwritten = number <= 2;
            ASSERT_EQ(ring.locate(*store, (unsigned long)number, &loc), !overwritten) << "write " << number;
            if (overwritten) {
                EXPECT_EQ(loc, 99u) << "nothing written for a write that is gone";
                continue;
            }
            EXPECT_EQ(ItemIndex2Market(loc), 13);
            EXPECT_EQ(ItemIndex2Position(loc), 5000);
            EXPECT_EQ(ItemIndex2Slot(loc), number);
            ASSERT_EQ(ring.read(*store, loc), (int)(number & 0x7F)) << "write " << number;
        }
        tagItemIndex2 loc = 0;
        EXPECT_FALSE(ring.locate(*store, (unsigned long)ring.slots + 3, &loc)) << "not written yet";
        EXPECT_FALSE(ring.locate(*store, (unsigned long)-1, &loc)) << "a negative number";
        EXPECT_EQ(ring.write(*store, item, 1), ring.slots + 3);
    }
}

// A reader that kept a locator while the ring came round, for its own instrument or another, is
// refused: it never takes the later write for the one it was told about.
TEST(Ring, AReaderARingBehindIsRefused) {
    for (const RingCase& ring : kRings) {
        for (const bool sameInstrument : {true, false}) {
            SCOPED_TRACE(std::string(ring.name) + (sameInstrument ? ", same instrument" : ", another instrument"));
            auto store = std::make_unique<quorQuoteData>();
            const tagItemIndex mine = Item(13, 5000), other = Item(2, 7);
            const long number = ring.write(*store, mine, 0x11);
            tagItemIndex2 loc = 0;
            ASSERT_TRUE(ring.locate(*store, (unsigned long)number, &loc));
            for (long i = 0; i < ring.slots - 1; ++i) ring.write(*store, sameInstrument ? mine : other, 0x22);
            EXPECT_EQ(ring.read(*store, loc), 0x11) << "a ring less one write later the slot still holds it";
            ring.write(*store, sameInstrument ? mine : other, 0x33);
            EXPECT_EQ(ring.read(*store, loc), -1);
            tagItemIndex2 again = 99;
            EXPECT_FALSE(ring.locate(*store, (unsigned long)number, &again));
            EXPECT_EQ(again, 99u);
        }
    }
}

TEST(Ring, LocatorBitsAndBounds) {
    auto store = std::make_unique<quorQuoteData>();
    tagItemIndex item = Item(13, 5000) | 0x3FFFu;   // bits the store does not read
    tagMARKETDATABase s = Stamped(3, 13, 5000);
    long slot = store->cacheMktSnapshot(&item, s);
    tagItemIndex2 loc = 0;
    ASSERT_TRUE(store->getMktItemPointerByIndex(slot, &loc));
    EXPECT_EQ(loc, (tagItemIndex2)13 | ((tagItemIndex2)5000 << 5) | ((tagItemIndex2)slot << 18));
    EXPECT_EQ(store->cacheMktSnapshot(nullptr, s), 0);

    // Number 0 is never handed out: it names no write (locator 0) until the ring reaches its slot.
    tagItemIndex2 zero = 99;
    EXPECT_TRUE(store->getMktItemPointerByIndex(0, &zero));
    EXPECT_EQ(zero, 0u);
    EXPECT_TRUE(store->getMinItemPointerByIndex(0, &zero));
    EXPECT_EQ(zero, 0u);

    // A locator for a write this ring never made, or a slot since taken by another instrument.
    Guarded<tagMinuteDataBase> none;
    EXPECT_FALSE(store->getMinSnapshotFromCache((tagItemIndex2)8 | ((tagItemIndex2)12000 << 18), none.value));
    EXPECT_TRUE(none.Untouched());
    Guarded<tagMARKETDATABase> other;
    tagItemIndex2 stale = (tagItemIndex2)2 | ((tagItemIndex2)7 << 5) | ((tagItemIndex2)slot << 18);
    EXPECT_FALSE(store->getMktSnapshotFromCache(stale, other.value));
    EXPECT_TRUE(other.Untouched());
    Guarded<tagMARKETDATABase> beyond;
    EXPECT_FALSE(store->getMktSnapshotFromCache(loc | ((tagItemIndex2)1 << 63), beyond.value));
    EXPECT_TRUE(beyond.Untouched());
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
                if (s <= 0) continue;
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
