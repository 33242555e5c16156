/*
 * Pins down the clock functions of quormathbase: conversions between clock numbers and counts
 * since midnight, the minute slot of a time in a market, the first trade time and the check for
 * trading hours. Two notations run through the tests: a clock number such as 93000 for 09:30:00,
 * or 930000 with a tenths digit added, and a plain count, 34200 seconds or 342000 tenths. A table
 * of boundaries fixes the slot numbers, a sweep over a whole day looks for gaps, and the last test
 * finds the functions by name in the loaded library.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "quormathbase.h"

namespace {

// The slot functions count in tenths of a second while himmss_to_timestamp answers in seconds:
// 93000 gives 34200, and so 342000 here.
int Tenths(int hhmmss) { return himmss_to_timestamp(hhmmss) * 10; }

TEST(SessionClock, TimeEncodingsRoundTrip) {
    EXPECT_EQ(himmssms_to_timestamp(930000), 342000);
    EXPECT_EQ(timestamp_to_himmssms(342000), 930000);
    EXPECT_EQ(himmss_to_timestamp(150000), 54000);
    EXPECT_EQ(timestamp_to_himmss(54000), 150000);
    EXPECT_EQ(himmssms_to_timestamp(2359599), 863999);
    // A step of 37 tenths shares no factor with the 600 tenths of a minute, so the sweep meets
    // every second and tenths digit instead of landing on round times.
    for (int t = 0; t < 864000; t += 37) ASSERT_EQ(himmssms_to_timestamp(timestamp_to_himmssms(t)), t) << t;
}

// Every session boundary of markets 0-6: the slot with breakMode 0 and with breakMode 1.
// breakMode 2 answers as 0 except before the open (-1).
struct Boundary {
    int market;
    bool auction;
    // Clock number without a tenths digit; a leading zero would turn the literal into an octal
    // one.
    int hhmmss;
    // Second of the minute from which a time counts for the next slot, 0 for no rolling: 09:30:45
    // is in slot 2 with 30 but in slot 1 with 0.
    int roll;
    // In a break within the day slot0 stays on the last slot before it and slot1 is already the
    // first slot after it; after the close slot1 is -1.
    int slot0, slot1;
    // Needed because slot 0 alone cannot tell a time before the open from the opening minute
    // itself.
    bool beforeOpen;
};

// Session ends are inclusive, so 120 minutes take 121 slots: in market 0 the opening price is slot
// 0, 09:30 to 11:30 are 1 to 121 and 13:00 to 15:00 are 122 to 242. The auction puts ten slots in
// front and shifts these by ten. In market 6 the night takes 0 to 330 and the day starts at 331.
const Boundary kBoundaries[] = {
    // Markets 0 and 1 without the auction: 09:25 opening price, 09:30-11:30, 13:00-15:00.
    {0, false, 92459, 0, 0, 0, true},
    {0, false, 92500, 0, 0, 0, false},
    {0, false, 92559, 30, 0, 0, false},      // the opening minute never rolls
    {0, false, 92600, 0, 0, 1, false},
    {0, false, 92959, 0, 0, 1, false},
    {0, false, 93000, 0, 1, 1, false},
    {0, false, 93045, 0, 1, 1, false},
    {0, false, 93045, 30, 2, 2, false},
    {0, false, 113000, 0, 121, 121, false},
    {0, false, 113045, 30, 121, 121, false}, // a late tick never rolls past the session end
    {0, false, 113100, 0, 121, 122, false},
    {0, false, 125959, 0, 121, 122, false},
    {0, false, 130000, 0, 122, 122, false},
    {0, false, 145900, 0, 241, 241, false},
    {0, false, 145945, 30, 242, 242, false},
    {0, false, 150000, 0, 242, 242, false},
    {0, false, 150050, 30, 242, 242, false},
    {0, false, 150100, 0, 242, -1, false},
    {0, false, 160000, 0, 242, -1, false},
    {1, false, 93000, 0, 1, 1, false},
    {1, false, 150100, 0, 242, -1, false},
    // With the opening auction: ten more slots 09:15-09:24.
    {0, true, 91459, 0, 0, 0, true},
    {0, true, 91500, 0, 0, 0, false},
    {0, true, 91545, 30, 0, 0, false},       // auction minutes never roll
    {0, true, 92400, 0, 9, 9, false},
    {0, true, 92500, 0, 10, 10, false},
    {0, true, 92600, 0, 10, 11, false},
    {0, true, 93000, 0, 11, 11, false},
    {0, true, 113000, 0, 131, 131, false},
    {0, true, 113100, 0, 131, 132, false},
    {0, true, 130000, 0, 132, 132, false},
    {0, true, 150000, 0, 252, 252, false},
    {0, true, 160000, 0, 252, -1, false},
    {1, true, 92000, 0, 5, 5, false},
    // Market 2: 09:15-11:30, 13:00-15:15.
    {2, false, 91459, 0, 0, 0, true},
    {2, false, 91500, 0, 0, 0, false},
    {2, false, 91530, 30, 1, 1, false},
    {2, false, 113000, 0, 135, 135, false},
    {2, false, 113100, 0, 135, 136, false},
    {2, false, 130000, 0, 136, 136, false},
    {2, false, 151400, 0, 270, 270, false},
    {2, false, 151440, 30, 271, 271, false},
    {2, false, 151500, 0, 271, 271, false},
    {2, false, 151600, 0, 271, -1, false},
    // Markets 3-5: 09:00-10:15, 10:30-11:30, 13:30-15:00.
    {3, false, 85959, 0, 0, 0, true},
    {3, false, 90000, 0, 0, 0, false},
    {3, false, 101500, 0, 75, 75, false},
    {3, false, 101545, 30, 75, 75, false},
    {3, false, 101600, 0, 75, 76, false},
    {3, false, 102000, 0, 75, 76, false},
    {3, false, 102900, 0, 75, 76, false},
    {4, false, 103000, 0, 76, 76, false},
    {4, false, 113000, 0, 136, 136, false},
    {4, false, 113100, 0, 136, 137, false},
    {5, false, 132900, 0, 136, 137, false},
    {5, false, 133000, 0, 137, 137, false},
    {5, false, 145900, 0, 226, 226, false},
    {5, false, 150000, 0, 227, 227, false},
    {5, false, 150100, 0, 227, -1, false},
    // Market 6: night 21:00-02:30, then as 3-5; the night break answers 331 / 332.
    {6, false, 200000, 0, 0, 0, true},
    {6, false, 205959, 0, 0, 0, true},
    {6, false, 210000, 0, 0, 0, false},
    {6, false, 235900, 0, 179, 179, false},
    {6, false, 235950, 30, 180, 180, false}, // rolls on into the after-midnight part
    {6, false, 0, 0, 180, 180, false},
    {6, false, 23000, 0, 330, 330, false},
    {6, false, 23040, 30, 330, 330, false},
    {6, false, 23100, 0, 331, 332, false},
    {6, false, 85900, 0, 331, 332, false},
    {6, false, 90000, 0, 331, 331, false},
    {6, false, 101500, 0, 406, 406, false},
    {6, false, 101600, 0, 406, 407, false},
    {6, false, 103000, 0, 407, 407, false},
    {6, false, 113000, 0, 467, 467, false},
    {6, false, 113100, 0, 467, 468, false},
    {6, false, 133000, 0, 468, 468, false},
    {6, false, 150000, 0, 558, 558, false},
    {6, false, 150100, 0, 558, -1, false},
    {6, false, 195900, 0, 558, -1, false},
};

TEST(SessionClock, EveryBoundaryInBothBreakModes) {
    for (const Boundary& b : kBoundaries) {
        // Names the row in a failure message, since the expectations below report the same source
        // lines for all rows.
        SCOPED_TRACE(testing::Message() << "market " << b.market << " auction " << b.auction << " at " << b.hhmmss
                                        << " roll " << b.roll);
        const int tenths = Tenths(b.hhmmss);
        EXPECT_EQ(get_minute_index_from_timestamp(b.auction, b.market, tenths, b.roll, 0, 0), b.slot0);
        EXPECT_EQ(get_minute_index_from_timestamp(b.auction, b.market, tenths, b.roll, 0, 1), b.slot1);
        EXPECT_EQ(get_minute_index_from_timestamp(b.auction, b.market, tenths, b.roll, 0, 2),
                  b.beforeOpen ? -1 : b.slot0);
        // This variant takes a clock number with a tenths digit, so 93045 becomes 930450, and must
        // agree with the timestamp variant.
        EXPECT_EQ(get_minute_index_from_himmssms(b.auction, b.market, b.hhmmss * 10, b.roll, 0, 1), b.slot1);
        // Such rows are run again with a roll of 59 and must keep their slot: 09:30:45 stays in
        // slot 1 because second 45 is short of 59, and 09:29:59 stays in the opening slot 0.
        if (b.roll == 0) {   // a roll changes nothing in the first half of a minute
            EXPECT_EQ(get_minute_index_from_timestamp(b.auction, b.market, tenths, 59, 0, 0), b.slot0);
        }
    }
}

TEST(SessionClock, TimesWithoutSlot) {
    for (int mode = 0; mode < 3; ++mode) {
        // Markets 7, 12 and -1 have no slots, so even 09:30 gives -1 in all three modes.
        EXPECT_EQ(get_minute_index_from_timestamp(false, 7, Tenths(93000), 0, 0, mode), -1);
        EXPECT_EQ(get_minute_index_from_timestamp(false, 12, Tenths(93000), 0, 0, mode), -1);
        EXPECT_EQ(get_minute_index_from_timestamp(false, -1, Tenths(93000), 0, 0, mode), -1);
        // Hour 24 or more and negative times belong to no day.
        EXPECT_EQ(get_minute_index_from_timestamp(false, 0, 864000, 0, 0, mode), -1);
        // 900000 tenths are 25:00. Market 6 trades past midnight, so wrapping the time to 01:00
        // would wrongly find a slot.
        EXPECT_EQ(get_minute_index_from_timestamp(false, 6, 900000, 0, 0, mode), -1);
        EXPECT_EQ(get_minute_index_from_timestamp(false, 0, -1, 0, 0, mode), -1);
        EXPECT_EQ(get_minute_index_from_himmssms(false, 6, 2500000, 0, 0, mode), -1);
        EXPECT_EQ(get_minute_index_from_himmssms(false, 0, -10, 0, 0, mode), -1);
    }
}

// Slots of a whole day are consecutive: every slot from 0 to the last is reached once by the
// first second of its minute.
TEST(SessionClock, SlotsCoverTheDayWithoutHoles) {
    // slots is the last slot plus one, and firstMinute is the minute of the day of slot 0: 565 is
    // 09:25, 555 is 09:15, 540 is 09:00 and 1260 is 21:00.
    struct Day { int market; bool auction; int slots; int firstMinute; };
    const Day days[] = {{0, false, 243, 565}, {0, true, 253, 555}, {2, false, 272, 555},
                        {3, false, 228, 540}, {6, false, 559, 1260}};
    for (const Day& d : days) {
        std::vector<int> hits(d.slots, 0);
        for (int i = 0; i < 1440; ++i) {
            // Wrapping at 1440 takes market 6 through midnight in trading order: i = 180 gives
            // (1260 + 180) % 1440 = 0, which is slot 180.
            const int minute = (d.firstMinute + i) % 1440;
            const int slot = get_minute_index_from_timestamp(d.auction, d.market, minute * 600, 0, 0, 1);
            // Outside the sessions modes 1 and 2 disagree: in market 0 they give 0 and -1 before
            // the open, 122 and 121 at 11:31, -1 and 242 after the close. Comparing them filters
            // these minutes out without repeating the session times here.
            const int before = get_minute_index_from_timestamp(d.auction, d.market, minute * 600, 0, 0, 2);
            if (slot >= 0 && slot == before) ++hits[slot];   // in session both modes agree
        }
        // A count of 0 is a hole in the numbering, and 2 or more means that several minutes share
        // a slot.
        for (int s = 0; s < d.slots; ++s) EXPECT_EQ(hits[s], 1) << "market " << d.market << " slot " << s;
    }
}

TEST(SessionClock, FirstTradeTime) {
    // Seconds since midnight: 33900 is 09:25, 33300 is 09:15, 32400 is 09:00, 75600 is 21:00 and
    // 21600 is 06:00. Market 7 has a first trade time although it has no minute slots; markets 9,
    // 12 and -1 give 0, the same number as midnight.
    const int expected[][2] = {{0, 33900}, {1, 33900}, {2, 33300}, {3, 32400}, {4, 32400}, {5, 32400},
                               {6, 75600}, {7, 75600}, {8, 21600}, {9, 0}, {12, 0}, {-1, 0}};
    for (const auto& e : expected) EXPECT_EQ(get_first_tradetime_from_market(e[0]), e[1]) << e[0];
}

TEST(SessionClock, TradingTimeTest) {
    struct Case { std::vector<int> markets; int t; bool valid; };
    // Times carry a tenths digit, and a session ends on the exact tenth: 1500000 is valid for
    // market 0 and 1500001, 15:00:00.1, is not, although the minute index still puts 15:00:50 in
    // slot 242. 2099999 is no real clock time, just the largest number below 21:00:00.0.
    const Case cases[] = {
        {{3}, 1020000, false}, {{0}, 1020000, true}, {{2}, 1510000, true}, {{0}, 1510000, false},
        {{}, 1200000, false}, {{}, 1600000, false}, {{}, 300000, true}, {{9, 12}, 1000000, true},
        {{0}, 850000, false}, {{3}, 905000, true}, {{2}, 905000, false}, {{2}, 920000, true},
        {{0}, 920000, false}, {{0, 3}, 1100000, true}, {{6}, 1300000, false}, {{2}, 1300000, true},
        {{0}, 1500000, true}, {{0}, 1500001, false}, {{2}, 1515000, true}, {{2}, 1515001, false},
        {{6}, 2100000, true}, {{6}, 2099999, false}, {{6}, 10000, true}, {{6}, 230000, true},
        // The night session ends at 02:30: no trading until the day session.
        {{6}, 230001, false}, {{6}, 800000, false}, {{}, 800000, true},
        {{6}, -5, false}, {{6}, 2400000, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(check_valid_tradetime_from_vector(c.markets, c.t), c.valid) << c.t;
        // A list of one market must answer like the single-market function, so these rows serve
        // both.
        if (c.markets.size() == 1) {
            EXPECT_EQ(check_valid_tradetime_from_market(c.markets[0], c.t), c.valid) << c.t;
        }
    }
}

// Every function of the clock is found by its plain name, the one taking a list of markets too
// (its C++ signature would otherwise export only a mangled name), and the plain name reaches the
// same function.
TEST(SessionClock, EveryFunctionIsExportedUndecorated) {
    // Finds only a module that is already loaded and takes no reference to it, so there is nothing
    // to free afterwards.
    HMODULE library = ::GetModuleHandleW(L"quormathbase.dll");
    ASSERT_NE(library, nullptr);
    for (const char* name : {"himmssms_to_timestamp", "timestamp_to_himmssms", "himmss_to_timestamp",
                             "timestamp_to_himmss", "get_minute_index_from_timestamp",
                             "get_minute_index_from_himmssms", "get_first_tradetime_from_market",
                             "check_valid_tradetime_from_market", "check_valid_tradetime_from_vector"}) {
        EXPECT_NE(::GetProcAddress(library, name), nullptr) << name;
    }
    using Check = bool (*)(std::vector<int>, int);
    // The step through void* avoids a compiler warning about casting between unrelated function
    // types. Nothing compares Check with the real signature, so the two must change together; the
    // list goes by value, so both sides must also share one std::vector layout.
    auto plain = reinterpret_cast<Check>(reinterpret_cast<void*>(::GetProcAddress(library, "check_valid_tradetime_from_vector")));
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain({0, 3}, 1100000));
    EXPECT_FALSE(plain({6}, 230001));
}

}  // namespace
