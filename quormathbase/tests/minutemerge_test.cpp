/*
 * Feeds snapshots to merge_minute_data_from_market and checks the slot it returns, the session-end
 * byte it sets and the bars it leaves behind. Small helpers build the instrument, the snapshot and
 * the expected minute label. Where a test merges several snapshots, they go into one bar array in
 * order, because gaps are filled and volumes computed from the bars already there. Later tests
 * compare the merge with get_minute_index_from_timestamp and replay whole days over raw bytes,
 * with filler patterns that show a write outside the expected range.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "merge_snapshot.h"
#include "quormathbase.h"

namespace {

// A bar is labelled with the last tenth of a second of its minute, so a label modulo 600 is 599.
// For 935: (9 * 60 + 35) * 600 + 599 = 345599.
int Label(int hhmm) { return (hhmm / 100 * 60 + hhmm % 100) * 600 + 599; }

// The key packs the market into the low bits, 2 decimals at bit 16 and the night-end code at bit
// 55. preSettle is 5000 while the snapshots carry preClose 1000, so the price of slot 0 tells
// which of the two it was taken from.
tagStockBaseIndex Instrument(int market, int nightEnd = 0) {
    tagStockBaseIndex s{};
    s.key = (uint64_t)market | (uint64_t)nightEnd << 55 | 2ull << 16;
    s.preSettle = 5000;
    s.preOpenInterest = 777;
    return s;
}

// hhmmss is a plain decimal number, 93500 for 09:35:00. It is converted to seconds and then to
// tenths, the unit the merge expects. The average price is kept at ten times the last price.
tagMARKETDATABase Snapshot(int phase, int hhmmss, int last, int64_t volume) {
    tagMARKETDATABase s = MergeSnapshot(phase, himmss_to_timestamp(hhmmss) * 10, last, volume);
    s.averagePrice = last * 10;
    s.snapshotFlag = 1;
    return s;
}

// Uses layout 1, the full record. A caller that does not care about the session end still passes a
// valid byte, through the local variable.
int Merge(std::vector<tagMinuteDataBase>& bars, const tagMARKETDATABase& snap, const tagStockBaseIndex& instrument,
          bool auction = false, int roll = 0, uint8_t* end = nullptr) {
    uint8_t ignored = 0;
    return merge_minute_data_from_market(1, auction, bars.data(), &snap, &instrument, roll, 0, end ? end : &ignored);
}

// 08:55 lies before market 3's first minute, 09:00. end starts at 9 so that the expected 0 proves
// the merge wrote it.
TEST(MinuteMerge, BeforeTheOpenNothingIsWritten) {
    std::vector<tagMinuteDataBase> bars(228);
    uint8_t end = 9;
    EXPECT_EQ(Merge(bars, Snapshot(2, 85500, 1010, 10), Instrument(3), false, 0, &end), 0);
    EXPECT_EQ(end, 0);
    const tagMinuteDataBase zero{};
    EXPECT_EQ(std::memcmp(&bars[0], &zero, sizeof zero), 0);
}

// Slot 0 is 09:25 and slot 1 is 09:30, so 09:35 is slot 6. One snapshot has to open slot 0 at the
// previous close, fill slots 1 to 5 flat, and put its whole cumulative volume of 500 into slot 6.
TEST(MinuteMerge, FirstSnapshotOpensAndCarriesTheDay) {
    std::vector<tagMinuteDataBase> bars(243);
    EXPECT_EQ(Merge(bars, Snapshot(2, 93500, 1010, 500), Instrument(0)), 6);
    EXPECT_EQ(bars[0].time, 339599);
    EXPECT_EQ(bars[0].open, 1000);
    EXPECT_EQ(bars[0].close, 1000);
    // The average has the scale of the snapshot's: the previous close 1000 times ten.
    EXPECT_EQ(bars[0].averagePrice, 10000);
    EXPECT_EQ(bars[0].tradeDate, 20240315);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(bars[i].time, Label(930 + i - 1)) << i;
        EXPECT_EQ(bars[i].close, 1000);
        EXPECT_EQ(bars[i].volume, 0);
    }
    EXPECT_EQ(bars[6].time, Label(935));
    EXPECT_EQ(bars[6].open, 1010);
    EXPECT_EQ(bars[6].close, 1010);
    EXPECT_EQ(bars[6].volume, 500);
    EXPECT_EQ(bars[6].dayVolume, 500);
    // The array was zeroed, so a zero label shows that the fill stopped at the returned slot.
    EXPECT_EQ(bars[7].time, 0);
}

TEST(MinuteMerge, BreakFillsToTheSessionEnd) {
    std::vector<tagMinuteDataBase> bars(228);
    Merge(bars, Snapshot(2, 91000, 1010, 100), Instrument(3));   // slot 10
    uint8_t end = 0;
    // 10:20 falls between the sessions that end at 10:15 and start at 10:30. The merge goes to
    // slot 75, 75 minutes after 09:00, and reports the session end; slots 11 to 75 repeat the 1010
    // of slot 10.
    EXPECT_EQ(Merge(bars, Snapshot(2, 102000, 1020, 300), Instrument(3), false, 0, &end), 75);
    EXPECT_EQ(end, 1);
    for (int i = 11; i <= 75; ++i) {
        EXPECT_EQ(bars[i].close, 1010) << i;
        EXPECT_EQ(bars[i].volume, 0) << i;
    }
    EXPECT_EQ(bars[75].time, Label(1015));
    EXPECT_EQ(bars[76].time, 0);
    // The next session continues after the break label.
    EXPECT_EQ(Merge(bars, Snapshot(2, 103100, 1030, 350), Instrument(3)), 77);
    // 10:30 follows 10:15 directly, as slot 76. Slot 77 then gets 350 - 100 = 250; had the break
    // snapshot's 300 counted, only 50 would be left.
    EXPECT_EQ(bars[76].time, Label(1030));
    // Against the carried cumulative volume: the 10:20 snapshot was not folded in.
    EXPECT_EQ(bars[77].volume, 250);
}

// The lunch break has no slots: 11:29 is slot 120, 11:30 is 121 and 13:00 is 122. The jump to
// 13:01 therefore fills just two bars, and slot 123 gets 180 - 100 = 80.
TEST(MinuteMerge, LunchGapJoinsTheSessions) {
    std::vector<tagMinuteDataBase> bars(243);
    Merge(bars, Snapshot(2, 112900, 1010, 100), Instrument(0));
    EXPECT_EQ(Merge(bars, Snapshot(2, 130100, 1020, 180), Instrument(0)), 123);
    EXPECT_EQ(bars[121].time, Label(1130));
    EXPECT_EQ(bars[122].time, 468599);
    EXPECT_EQ(bars[123].volume, 80);
}

// Ten bars are enough here because a refused call must write nothing, which the comparison with a
// zero bar confirms for slot 0. Null pointers give the same -1.
TEST(MinuteMerge, MarketsWithoutSlotsAreRefused) {
    std::vector<tagMinuteDataBase> bars(10);
    const tagMinuteDataBase zero{};
    EXPECT_EQ(Merge(bars, Snapshot(2, 93000, 1010, 1), Instrument(13)), -1);
    tagMARKETDATABase late = Snapshot(2, 93000, 1010, 1);
    // 24 * 36000 = 864000 tenths is 24:00, one past the last valid tenth of the day.
    late.time = 24 * 36000;
    EXPECT_EQ(Merge(bars, late, Instrument(0)), -1);
    EXPECT_EQ(std::memcmp(&bars[0], &zero, sizeof zero), 0);
    EXPECT_EQ(merge_minute_data_from_market(1, false, bars.data(), nullptr, nullptr, 0, 0, nullptr), -1);
}

// A snapshot without a low or last price (0) leaves the bar's prices alone; a cumulative volume
// that falls gives no negative volume.
TEST(MinuteMerge, ZeroPricesAndFallingTotals) {
    std::vector<tagMinuteDataBase> bars(243);
    Merge(bars, Snapshot(2, 93000, 1010, 100), Instrument(0));
    tagMARKETDATABase noPrice = Snapshot(2, 93100, 0, 150);
    noPrice.low = 0;
    noPrice.high = 1015;
    EXPECT_EQ(Merge(bars, noPrice, Instrument(0)), 2);
    // Slot 2 was opened flat at the previous bar's close of 1010, and a last price of 0 must not
    // replace it.
    EXPECT_EQ(bars[2].open, 1010);
    EXPECT_EQ(bars[2].close, 1010);
    EXPECT_EQ(bars[2].low, 1010);
    EXPECT_EQ(bars[1].dayLow, 1005);
    EXPECT_EQ(bars[2].dayLow, 0);   // nothing folded yet: the snapshot gave no low
    tagMARKETDATABase lower = Snapshot(2, 93110, 1008, 90);   // the feed restarted its totals
    // The same minute is merged again, this time with a price. low drops to 1008 and dayLow takes
    // the snapshot's own low, 1008 - 5 = 1003. The total of 90 is below slot 1's 100, so volume
    // and amount stay at 0.
    EXPECT_EQ(Merge(bars, lower, Instrument(0)), 2);
    EXPECT_EQ(bars[2].low, 1008);
    EXPECT_EQ(bars[2].dayLow, 1003);
    EXPECT_EQ(bars[2].volume, 0);
    EXPECT_EQ(bars[2].amount, 0);
}

// A late tick rolled into the next minute is labelled with that minute; at a session's last
// minute it never rolls into the break, and the last slot of the day is never passed.
TEST(MinuteMerge, RollKeepsLabelsAndBounds) {
    std::vector<tagMinuteDataBase> bars(243);
    // With a roll of 30, 09:30:45 goes to the 09:31 slot. Slot 1 is still filled and keeps its own
    // label.
    EXPECT_EQ(Merge(bars, Snapshot(2, 93045, 1010, 100), Instrument(0), false, 30), 2);
    EXPECT_EQ(bars[2].time, Label(931));
    EXPECT_EQ(bars[1].time, Label(930));
    uint8_t end = 0;
    // 11:30:50 would roll as well, but 11:30 ends the session, so the tick stays in slot 121 and
    // the 13:00 slot remains empty.
    EXPECT_EQ(Merge(bars, Snapshot(2, 113050, 1010, 100), Instrument(0), false, 30, &end), 121);
    EXPECT_EQ(end, 1);
    EXPECT_EQ(bars[121].time, Label(1130));
    EXPECT_EQ(bars[122].time, 0);

    // Market 7 has 603 slots and market 8 has 1321. Each array holds one bar more, filled with
    // 0xCC, which must survive a late tick in the day's last minute.
    std::vector<tagMinuteDataBase> metals(604);
    std::memset(&metals[603], 0xCC, sizeof metals[603]);
    EXPECT_EQ(Merge(metals, Snapshot(2, 153050, 5010, 100), Instrument(7), false, 30), 602);
    std::vector<tagMinuteDataBase> clock(1322);
    std::memset(&clock[1321], 0xCC, sizeof clock[1321]);
    EXPECT_EQ(Merge(clock, Snapshot(3, 40050, 5010, 100), Instrument(8), false, 30), 1320);
    for (size_t i = 0; i < sizeof(tagMinuteDataBase); ++i) {
        ASSERT_EQ(reinterpret_cast<uint8_t*>(&metals[603])[i], 0xCC);
        ASSERT_EQ(reinterpret_cast<uint8_t*>(&clock[1321])[i], 0xCC);
    }
}

// Slot, session end and whether the snapshot is folded in, at the edges the merge treats apart
// from the clock: late closing ticks, night-end codes, phases and the night break.
TEST(MinuteMerge, SessionEndsAndOutsideTimes) {
    // folded means that the snapshot's volume reaches the returned slot. A slot can be returned
    // without it: the bar is then only opened or filled.
    struct Case { int market, phase, nightEnd, hhmmss, slot; bool sessionEnd, folded; };
    // For market 6, 01:00 is slot 240, four hours after 21:00. It is a session end with night-end
    // code 1 but not with code 0, where 02:30, slot 330, is the end. At 03:00 market 6 already
    // points to its 09:00 slot, 331, while market 7 stays at 330; neither folds the snapshot in.
    const Case cases[] = {
        {0, 2, 0, 150000, 242, false, true}, {0, 2, 0, 150100, 242, true, true}, {1, 2, 0, 150100, 242, false, true},
        {0, 2, 0, 150300, 242, true, false}, {0, 2, 0, 92700, 0, true, false}, {0, 2, 0, 113000, 121, true, true},
        {3, 2, 0, 101500, 75, true, true}, {3, 2, 0, 150000, 227, true, true}, {2, 2, 0, 151500, 271, true, true},
        {10, 2, 0, 150000, 256, true, true}, {10, 2, 0, 150100, 256, true, false},
        {6, 2, 1, 10000, 240, true, true}, {6, 2, 0, 10000, 240, false, true}, {6, 2, 0, 23000, 330, true, true},
        {6, 2, 1, 23000, 330, false, true}, {6, 2, 0, 30000, 331, false, false}, {7, 2, 0, 30000, 330, false, false},
        {6, 1, 0, 200000, 0, false, false}, {6, 1, 0, 210000, 0, false, true}, {7, 2, 0, 153000, 602, true, true},
        {7, 2, 0, 113100, 481, true, false}, {8, 2, 0, 55900, 0, false, false}, {8, 3, 0, 40000, 1320, false, true},
        {8, 3, 0, 40100, 1320, true, false}, {9, 2, 0, 120000, 0, false, true}, {6, 5, 0, 120000, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "market " << c.market << " phase " << c.phase << " at " << c.hhmmss);
        // 1321 bars cover the largest market in the list, so any slot in the cases is in range.
        std::vector<tagMinuteDataBase> bars(1321);
        uint8_t end = 9;
        const tagMARKETDATABase snap = Snapshot(c.phase, c.hhmmss, 1010, 777);
        EXPECT_EQ(Merge(bars, snap, Instrument(c.market, c.nightEnd), false, 0, &end), c.slot);
        EXPECT_EQ(end, c.sessionEnd ? 1 : 0);
        // The bars start empty, so a folded snapshot leaves its full 777 in the slot whatever the
        // time.
        EXPECT_EQ(bars[c.slot].volume, c.folded ? 777 : 0);
        if (c.folded && c.market != 9) {   // labelled with its slot's minute, not the tick's
            EXPECT_EQ(bars[c.slot].time % 600, 599);
            // Slot 242 also takes the 15:01 tick of market 0, and its label must still say 15:00.
            if (c.market == 0 && c.slot == 242) {
                EXPECT_EQ(bars[c.slot].time, Label(1500));
            }
        }
    }
}

// Slot 0 opened by a later snapshot: prices and tails by market group.
TEST(MinuteMerge, FirstSlotByGroup) {
    // The three candidate prices differ: 4000 in the snapshot's preSettle, 5000 in the
    // instrument's and 1000 as preClose. Each assertion on slot 0 thus identifies the source.
    // 09:05 is slot 5 of market 3, so slots 0 to 4 are filled from reference values and only slot
    // 5 from the snapshot.
    tagMARKETDATABase snap = Snapshot(2, 90500, 1010, 50);
    snap.preSettle = 4000;   // snapshot 285
    snap.extra2 = 293;
    snap.openInterest = 297;
    snap.relatedFlag = 1;
    // Seven bytes include the terminating zero.
    std::memcpy(snap.relatedCode1, "IF2403", 7);

    std::vector<tagMinuteDataBase> futures(228);
    Merge(futures, snap, Instrument(3));
    EXPECT_EQ(futures[0].time, Label(900));
    EXPECT_EQ(futures[0].open, 5000);          // the instrument's reference price
    EXPECT_EQ(futures[0].averagePrice, 50000);
    EXPECT_EQ(futures[0].ext.futures.preSettle, 5000);
    EXPECT_EQ(futures[0].ext.futures.settle, 0);
    EXPECT_EQ(futures[0].ext.futures.preOpenInterest, 777);
    EXPECT_EQ(futures[0].ext.futures.openInterest, 777);
    EXPECT_STREQ(futures[0].ext.futures.relatedCode1, "IF2403");
    EXPECT_EQ(futures[4].ext.futures.openInterest, 777);   // carried
    EXPECT_EQ(futures[5].ext.futures.openInterest, 297);   // folded from the snapshot

    // These two markets open slot 0 from the snapshot's preSettle, not the instrument's. They
    // differ in the average price, which market 8 leaves at 0.
    for (int market : {7, 8}) {
        std::vector<tagMinuteDataBase> commodity(1321);
        tagMARKETDATABase s = snap;
        s.state = market == 7 ? 1 : 2;
        s.time = himmss_to_timestamp(market == 7 ? 210500 : 60500) * 10;
        Merge(commodity, s, Instrument(market));
        EXPECT_EQ(commodity[0].open, 4000) << market;
        EXPECT_EQ(commodity[0].averagePrice, market == 8 ? 0 : 40000);
        EXPECT_EQ(commodity[0].ext.commodity.preSettle, 4000);
        EXPECT_EQ(commodity[0].ext.commodity.value3, 293);
        EXPECT_EQ(commodity[0].state, market == 7 ? 1 : 2);
    }

    // Market 10 starts at 09:15 and opens at the instrument's 5000, like the futures, but keeps
    // its values in a different tail.
    std::vector<tagMinuteDataBase> option(257);
    tagMARKETDATABase s = snap;
    s.time = himmss_to_timestamp(92000) * 10;
    Merge(option, s, Instrument(10));
    EXPECT_EQ(option[0].time, Label(915));
    EXPECT_EQ(option[0].close, 5000);
    EXPECT_EQ(option[0].ext.option.price, 5000);
    EXPECT_EQ(option[0].ext.option.value2, 293);
    EXPECT_STREQ(option[0].ext.option.text, "3");   // the snapshot's text at 309: "IF2403" from 304
}

// For markets 0-6 in session, the merge's slot is the clock's slot.
TEST(MinuteMerge, SlotEqualsTheClockInSession) {
    struct Range { int from, to; };
    struct Market { int id; bool auction; std::vector<Range> sessions; };
    // Ranges include both ends. The night of market 6 is split at midnight because the loop below
    // compares HHMM numbers and cannot pass from 2359 to 0.
    const Market markets[] = {
        {0, false, {{925, 925}, {930, 1130}, {1300, 1500}}},
        {1, true, {{915, 925}, {930, 1130}, {1300, 1500}}},
        {2, false, {{915, 1130}, {1300, 1515}}},
        {3, false, {{900, 1015}, {1030, 1130}, {1330, 1500}}},
        {5, false, {{900, 1015}, {1030, 1130}, {1330, 1500}}},
        {6, false, {{2100, 2359}, {0, 230}, {900, 1015}, {1030, 1130}, {1330, 1500}}},
    };
    for (const Market& m : markets) {
        const tagStockBaseIndex instrument = Instrument(m.id);
        for (const Range& r : m.sessions) {
            // Adding 41 at minute 59 gives the next full hour: 959 + 41 = 1000.
            for (int hhmm = r.from; hhmm <= r.to; hhmm = (hhmm % 100 == 59) ? hhmm + 41 : hhmm + 1) {
                // Second 45 with roll 30 is the combination that moves to the next minute; both
                // functions must agree on that too, including at a session's last minute.
                for (int second : {0, 45}) {
                    for (int roll : {0, 30}) {
                        const int phase = (m.id == 6 && hhmm >= 2100) ? 1 : 2;
                        const tagMARKETDATABase snap = Snapshot(phase, hhmm * 100 + second, 1000, 1);
                        // Without a bar array the call only computes the slot, so no storage is
                        // needed for the sweep.
                        const int merged = merge_minute_data_from_market(7, m.auction, nullptr, &snap, &instrument,
                                                                         roll, 0, nullptr);
                        const int clock = get_minute_index_from_timestamp(m.auction, m.id, snap.time, roll, 0, 0);
                        ASSERT_EQ(merged, clock) << "market " << m.id << " at " << hhmm << " roll " << roll;
                    }
                }
            }
        }
    }
}

// A whole day of snapshots every 3 seconds per market group, in both layouts: every slot ends up
// labelled with its own minute, in order, and nothing past the slots or past a group's tail changes.
struct GroupDay {
    int market;
    int slots;
    // Record size in layout 0. In the groups below it equals tailEnd: the compact record stops
    // where the group's tail ends.
    int compactSize;
    int tailEnd;   // bytes of a 227-byte record the group writes
};

class MergeDay : public testing::TestWithParam<GroupDay> {};

// Markets 6 and 7 have phase 1 from 20:00 to midnight. Market 8 has phase 3 from midnight to 04:59
// and phase 2 otherwise, which keeps the hours after midnight with the day that began before it.
int PhaseOf(int market, int hhmm) {
    if (market == 6 || market == 7) return hhmm >= 2000 ? 1 : 2;
    if (market == 8) return hhmm >= 500 && hhmm < 600 ? 2 : (hhmm < 600 ? 3 : 2);
    return 2;
}

TEST_P(MergeDay, ReplayKeepsEveryByteInItsPlace) {
    const GroupDay g = GetParam();
    const tagStockBaseIndex instrument = Instrument(g.market);
    for (int layout : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "market " << g.market << " layout " << layout);
        const int size = layout == 1 ? (int)sizeof(tagMinuteDataBase) : g.compactSize;
        // One record more than the slots, as a guard behind the last bar.
        std::vector<uint8_t> day((size_t)(g.slots + 1) * size, 0);
        // Layout 1 records are longer than what some groups write. Filling the rest with 0xCC
        // beforehand makes a write beyond tailEnd visible.
        for (int s = 0; layout == 1 && s < g.slots; ++s) std::memset(&day[(size_t)s * size + g.tailEnd], 0xCC, size - g.tailEnd);
        std::memset(&day[(size_t)g.slots * size], 0xCC, size);

        // The trading day starts at 20:00 for the night markets and at 05:00 for market 8.
        const int startSecond = (g.market == 6 || g.market == 7) ? 20 * 3600 : g.market == 8 ? 5 * 3600 : 8 * 3600;
        int64_t volume = 0;
        int lastSlot = -1;
        const bool night = g.market >= 6 && g.market <= 8;
        for (int elapsed = 0; elapsed < (night ? 24 * 3600 : 86400 - startSecond); elapsed += 3) {
            const int sec = (startSecond + elapsed) % 86400;
            const int hhmm = sec / 3600 * 100 + sec / 60 % 60;
            // The volume only grows, and the price stays between 1000 and 1049, so every bar can
            // be expected to have a positive close.
            tagMARKETDATABase snap = Snapshot(PhaseOf(g.market, hhmm), timestamp_to_himmss(sec), 1000 + elapsed % 50, volume += 3);
            std::memset(snap.relatedCode1, 'A', sizeof snap.relatedCode1);   // unterminated texts
            std::memset(snap.relatedCode2, 'B', sizeof snap.relatedCode2);
            snap.relatedValue = 0x11223344;
            const int slot = merge_minute_data_from_market(layout, false, day.data(), &snap, &instrument, 0, 0, nullptr);
            ASSERT_GE(slot, 0);
            ASSERT_LT(slot, g.slots);
            if (g.market != 9) {
                // Time only moves forward in the replay, so a smaller slot would mean that a tick
                // went back into a finished bar.
                ASSERT_GE(slot, lastSlot) << hhmm;
            }
            lastSlot = slot;
        }
        int previous = -1;
        for (int s = 0; s < g.slots; ++s) {
            const uint8_t* bar = &day[(size_t)s * size];
            // The fields sit at odd or unaligned offsets, 1 and 18, in a byte buffer, so they are
            // copied out instead of read through a pointer.
            int32_t label, close;
            std::memcpy(&label, bar + 1, 4);
            std::memcpy(&close, bar + 18, 4);
            ASSERT_NE(label, 0) << "slot " << s;
            ASSERT_EQ(label % 600, 599);
            if (previous >= 0) {
                // Only inequality is tested, since labels fall at midnight, from 23:59 to 00:00,
                // while slots rise.
                ASSERT_NE(label, previous) << s;
            }
            previous = label;
            ASSERT_GT(close, 0);
            // The two codes take bytes 93 to 107 and 108 to 122, and the value takes 123 to 126. A
            // terminator written after a full code would overwrite the first byte of its
            // neighbour.
            if (g.tailEnd == 127) {  // both codes and the value after them intact
                ASSERT_EQ(std::memcmp(bar + 93, std::string(15, 'A').data(), 15), 0);
                ASSERT_EQ(std::memcmp(bar + 108, std::string(15, 'B').data(), 15), 0);
                int32_t value;
                std::memcpy(&value, bar + 123, 4);
                ASSERT_EQ(value, 0x11223344);
            }
            if (g.tailEnd == 110) {
                ASSERT_EQ(std::memcmp(bar + 98, std::string(10, 'A').data(), 10), 0);
            }
            for (int i = g.tailEnd; layout == 1 && i < size; ++i) {
                ASSERT_EQ(bar[i], 0xCC) << "slot " << s << " byte " << i;
            }
        }
        for (int i = 0; i < size; ++i) {
            ASSERT_EQ(day[(size_t)g.slots * size + i], 0xCC) << "after the last slot";
        }
    }
}

// Slot counts follow from the sessions with both ends included. Market 3: 76 minutes from 09:00 to
// 10:15, 61 from 10:30 to 11:30 and 91 from 13:30 to 15:00 make 228.
INSTANTIATE_TEST_SUITE_P(Groups, MergeDay,
                         testing::Values(GroupDay{0, 243, 74, 74}, GroupDay{2, 272, 127, 127},
                                         GroupDay{3, 228, 127, 127}, GroupDay{6, 559, 127, 127},
                                         GroupDay{7, 603, 86, 86}, GroupDay{8, 1321, 86, 86},
                                         GroupDay{9, 1, 86, 86}, GroupDay{10, 257, 110, 110},
                                         GroupDay{11, 272, 110, 110}, GroupDay{12, 228, 110, 110}));

}  // namespace
