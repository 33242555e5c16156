// The tick and minute decoders on payloads built with the codec's writers: what lands in the
// store and its ring, what is announced to the fan-out, and how damaged payloads are cut short.
#include "live_fixture.h"

#include <gtest/gtest.h>

#include "LiveSubscriptions.h"
#include "PayloadDecoders.h"
#include "unique_handle.h"

using namespace live;

namespace {

// Builds payloads by hand, runs them through the tick and minute decoders and compares three
// results: the counts returned, the items queued for the fan-out, and the records found in the
// store or through an item's ring slot. A payload is copied into a block, decoded under the lock
// of the queue concerned, and the block is released before the test drains the queue. The queues
// keep their items until drained, so a test that decodes twice drains in between to see the second
// result alone.
class Decoders : public ::testing::Test {
protected:
    void SetUp() override {
        ResetQuoteStore();
        // Positions 0 to 2 are valid here and carry the codes C0, C1 and C2, which the tests use
        // to tell the items apart.
        SetUpMarket(kSpot, 3);
        SetUpMarket(8, 2, /*snapshots=*/false);   // a code list but no snapshots yet
        // Both queues are emptied so that the items a test counts come from its own payloads.
        DrainTicks();
        DrainMinutes();
    }
    // The payload in a block, decoded under the queue's lock as the decoder thread does.
    static DecodeResult Decode(DecodeResult (*decode)(uint32_t, const char*, size_t), CRITICAL_SECTION* queueLock,
                               uint32_t command, const std::string& payload) {
        char* block = Block(payload);
        DecodeResult r;
        {
            // The inner scope gives the lock back before the block is released, so the lock covers
            // the decode and nothing else.
            quor::scoped_lock lock(queueLock);
            // The decoder is told the block's real size. The length a payload declares about
            // itself may be larger, and some cases below make it so.
            r = decode(command, block, (size_t)quor_memory_size(block));
        }
        quor_memory_release(block);
        return r;
    }
    // Pairs the decoder with its own queue's lock. The command is passed on as given, so a test
    // can hand a decoder a command meant for the other one.
    DecodeResult Ticks(uint32_t command, const std::string& payload) {
        return Decode(&decodeTickPayload, &quor_hqticksubscribe_cs, command, payload);
    }
    DecodeResult Minutes(uint32_t command, const std::string& payload) {
        return Decode(&decodeMinutePayload, &quor_hqminutesubscribe_cs, command, payload);
    }
};

}  // namespace

TEST_F(Decoders, FullSnapshotsAreStoredRingedAndAnnounced) {
    const DecodeResult r = Ticks(cmd_marketsubscribe, Payload(true, FullItem(kSpot, 1, 10250) + FullItem(kSpot, 2, 9900)));
    EXPECT_EQ(r.announced, 2);
    EXPECT_EQ(r.dropped, 0);
    const auto items = DrainTicks();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_STREQ(items[0].code, "C1");
    EXPECT_EQ(items[0].action, kSubscribeActionVersion);
    EXPECT_EQ(items[0].kind, 1) << "a full record";
    tagMARKETDATABase ringed;
    int market = -1, position = -1;
    // The first item is checked through its ring slot and the second through the store, which
    // covers both places a record goes to.
    ASSERT_TRUE(readTickSlot(items[0].slot, ringed, &market, &position));
    EXPECT_EQ(ringed.last, 10250);
    EXPECT_EQ(market, kSpot);
    EXPECT_EQ(position, 1);
    tagMARKETDATABase stored;
    ASSERT_EQ(_dataQuote->GetMarketSnapShotByIndex(kSpot, 2, stored), 1);
    EXPECT_EQ(stored.last, 9900);
}

TEST_F(Decoders, AZeroLengthFullItemIsAnnouncedWithSlotZero) {
    const DecodeResult r = Ticks(cmd_marketsubscribe, Payload(true, EmptyItem(kSpot, 0) + FullItem(kSpot, 1, 10100)));
    EXPECT_EQ(r.announced, 2);
    const auto items = DrainTicks();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_STREQ(items[0].code, "C0");
    EXPECT_EQ(items[0].kind, 1);
    EXPECT_EQ(items[0].version, 0);
    // Slot 0 stands for "no record": the item is still announced, but reading that slot fails, as
    // the last check shows.
    EXPECT_EQ(items[0].slot, 0u);
    EXPECT_NE(items[1].slot, 0u) << "the walk went on after the empty item";
    tagMARKETDATABase nothing;
    EXPECT_FALSE(readTickSlot(0, nothing));
}

TEST_F(Decoders, IncrementsApplyToTheStoredSnapshot) {
    Ticks(cmd_marketsubscribe, Payload(true, FullItem(kSpot, 0, 10000)));
    DrainTicks();
    // The increment is built against 10000, the price just stored. Applied to that snapshot it
    // must give 10300.
    const DecodeResult r = Ticks(cmd_publishmarket, Payload(false, IncrementItem(kSpot, 0, 10000, 10300)));
    EXPECT_EQ(r.announced, 1);
    const auto items = DrainTicks();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, 0) << "an increment";
    tagMARKETDATABase stored;
    ASSERT_EQ(_dataQuote->GetMarketSnapShotByIndex(kSpot, 0, stored), 1);
    EXPECT_EQ(stored.last, 10300);
    // The announced version is that of the snapshot after the increment.
    EXPECT_EQ(items[0].version, stored.version);
}

// Damaged or foreign items: what is announced and where the walk stops. Each payload ends in a
// good item for position 2 so that a walk that goes on is seen.
TEST_F(Decoders, DamagedPayloadsAreBoundedByTheBlock) {
    const std::string good = FullItem(kSpot, 2, 10500);
    std::string longer = FullItem(kSpot, 0, 10100);   // declares one byte more than the codec reads
    {
        uint32_t word;
        memcpy(&word, longer.data(), 4);
        // The declared length starts at bit 4 of the item's first word, so adding 16 makes it one
        // byte longer.
        word += 1u << 4;
        memcpy(&longer[0], &word, 4);
        // The extra byte makes the item as long as it says, so the good item begins where the
        // declared length ends. The fault is then only that the codec reads less.
        longer += '\0';
    }
    std::string foreignMarket = FullItem(kSpot, 0, 10100);
    {
        uint32_t word;
        memcpy(&word, foreignMarket.data(), 4);
        // 31 is five one bits, so the OR gives 31 whatever kSpot had put there.
        word |= 31u << 14;   // market 31: no such market
        memcpy(&foreignMarket[0], &word, 4);
    }
    const std::string unknownPosition = FullItem(kSpot, 7, 10100);   // the list holds 3
    // Six bytes hold the whole first word and two more, so the length can be read but reaches past
    // the block.
    const std::string cut = FullItem(kSpot, 1, 10100).substr(0, 6);
    struct Case {
        const char* what;
        std::string payload;
        int announced;
        // Skipping an item leaves the good one announced, while dropping the rest loses it. Where
        // the good item comes first, it must be the only one announced.
        bool goodSeen;
    } cases[] = {
        {"unknown market: skipped by its length", Payload(true, foreignMarket + good), 1, true},
        {"position beyond the list: skipped", Payload(true, unknownPosition + good), 1, true},
        {"codec reads less than the item declares: rest dropped", Payload(true, longer + good), 0, false},
        {"item runs past the end of the block", Payload(true, good + cut), 1, true},
        {"L beyond the block: walked to the block's end", Payload(true, good, 100000), 1, true},
        {"L shorter than the items: the rest is not read", Payload(true, good + FullItem(kSpot, 1, 1), (long)good.size()), 1, true},
        {"block shorter than its head", std::string("\x01\x00\x00", 3), 0, false},
    };
    for (const Case& c : cases) {
        // Called again by hand, as the test framework runs it once per test: without it a case
        // would start from the store the previous one left.
        SetUp();
        const DecodeResult r = Ticks(cmd_marketsubscribe, c.payload);
        const auto items = DrainTicks();
        EXPECT_EQ(r.announced, c.announced) << c.what;
        EXPECT_EQ((int)items.size(), c.announced) << c.what;
        // The last item is examined, so a damaged item announced after the good one would be
        // noticed too.
        const bool goodSeen = !items.empty() && strcmp(items.back().code, "C2") == 0;
        EXPECT_EQ(goodSeen, c.goodSeen) << c.what;
    }
}

TEST_F(Decoders, AnIncrementWithoutASnapshotIsSkipped) {
    // Market 8 has codes but no snapshots, so its increment has nothing to apply to and is counted
    // as dropped. The kSpot one, built from price 0, goes through.
    const DecodeResult r =
        Ticks(cmd_publishmarket, Payload(false, IncrementItem(8, 0, 10000, 10100) + IncrementItem(kSpot, 1, 0, 10100)));
    EXPECT_EQ(r.announced, 1);
    EXPECT_EQ(r.dropped, 1);
    const auto items = DrainTicks();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].market, kSpot);
}

TEST_F(Decoders, MinutesCarryTheirIndexAsVersion) {
    // The empty item is announced with version 0 and slot 0, while the other takes its minute
    // index, 42, as its version.
    DecodeResult r = Minutes(cmd_minutesubscribe, Payload(true, EmptyMinuteItem(kSpot, 0) + MinuteItem(kSpot, 1, 42, 10200)));
    EXPECT_EQ(r.announced, 2);
    auto items = DrainMinutes();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].slot, 0u);
    EXPECT_EQ(items[0].version, 0);
    EXPECT_EQ(items[0].kind, 1);
    EXPECT_EQ(items[1].version, 42);
    tagMinuteDataBase bar;
    ASSERT_TRUE(readMinuteSlot(items[1].slot, bar));
    EXPECT_EQ(bar.close, 10200);

    // The same position one minute later, now published: version 43, kind 0, and the store's bar
    // replaced by the new close.
    r = Minutes(cmd_publishminute, Payload(false, MinuteItem(kSpot, 1, 43, 10250)));
    items = DrainMinutes();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, 0);
    EXPECT_EQ(items[0].version, 43);
    tagMinuteDataBase stored;
    ASSERT_EQ(_dataQuote->GetMinuteSnapShotByIndex(kSpot, 1, stored), 1);
    EXPECT_EQ(stored.close, 10250);
}

TEST_F(Decoders, OtherCommandsDecodeNothing) {
    // The payload is sound for cmd_marketsubscribe, so the tick decoder's zero can come only from
    // the command.
    const std::string payload = Payload(true, FullItem(kSpot, 0, 10100));
    EXPECT_EQ(Ticks(cmd_minutesubscribe, payload).announced, 0);
    EXPECT_EQ(Minutes(cmd_marketsubscribe, payload).announced, 0);
    EXPECT_TRUE(DrainTicks().empty());
    EXPECT_TRUE(DrainMinutes().empty());
}
