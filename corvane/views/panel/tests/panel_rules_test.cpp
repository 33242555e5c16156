// The quote panel's rules without a window: layouts by kind, the tick history and breadth answers
// as they come off the network (whole, short, lying, late), and the small texts of the display.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "PanelRules.h"
#include "quorzipunit.h"

namespace {

// Spot, Lookup and Decode share this market and position; the decoder finds the instrument only
// while they agree. The date is what Lookup returns on success, as opposed to its -1.
constexpr int kMarket = 7, kPosition = 3, kDate = 20261211;

// A record of kind 10 with two decimals, whose key comes to 0x20A07. Its code and market match the
// head that Answer writes.
tagStockBaseIndex Spot() {
    tagStockBaseIndex r{};
    r.key = (uint64_t)kMarket | (uint64_t)10 << 8 | (uint64_t)2 << 16;
    strcpy(r.code, "AUT+D");
    r.preClose = 61250;
    r.multiplier = 1000;
    r.listPos = kPosition;
    return r;
}

// High and low start at the open and are stretched to take in the last price: for 61247 the low
// becomes 61247 and the high stays 61250. The amount is computed in 64 bits because the volume is.
tagMARKETDATABase Tick(int32_t time, int32_t last, int64_t volume) {
    tagMARKETDATABase s{};
    s.market = kMarket;
    s.time = time;
    s.preClose = 61250;
    s.open = s.high = s.low = 61250;
    if (last > s.high) s.high = last;
    if (last < s.low) s.low = last;
    s.last = last;
    s.volume = volume;
    s.amount = volume * last;
    return s;
}

// Stands in for the instrument store as the decoder's callback. It fills the record only for the
// one known market and position; otherwise it returns -1 and leaves the record alone.
long Lookup(int market, int position, tagStockBaseIndex& record, void*) {
    if (market != kMarket || position != kPosition) return -1;
    record = Spot();
    return kDate;
}

// Encodes a run of ticks as one full record followed by increments, each carrying the position.
// Tick k has time 340000 + 50k, price 61250 + k and volume 10 + 5k, so a test can work out what
// the decoder must return.
std::string Items(int position, int ticks) {
    std::string out;
    unsigned char item[1024];
    tagMARKETDATABase before = Tick(340000, 61250, 10);
    int32_t n = zip_commodity_client_bounded((uint32_t)position, &before, nullptr, item, sizeof item);
    out.append(reinterpret_cast<char*>(item), (size_t)n);
    for (int k = 1; k < ticks; ++k) {
        const tagMARKETDATABase after = Tick(340000 + 50 * k, 61250 + k, 10 + 5 * k);
        n = zip_commodity_incre_bounded((uint32_t)position, &before, &after, item, sizeof item);
        out.append(reinterpret_cast<char*>(item), (size_t)n);
        // An increment holds the change from the tick just before it, so the base has to move on
        // with each one.
        before = after;
    }
    return out;
}

// Answer head: 16 request bytes, the trailer flag, L; then the items.
std::string Answer(const std::string& items, int32_t declared, uint8_t trailers = 0) {
    // 16 request bytes, one flag and a four-byte length make 21; zero filling also pads the code.
    // The declared length is separate from the real size of the items, which lets a test make the
    // two disagree.
    std::string out(21, '\0');
    out[0] = kMarket;
    memcpy(&out[1], "AUT+D", 5);
    out[16] = (char)trailers;
    // Offset 17 is not aligned for an int32_t, hence the byte copy.
    memcpy(&out[17], &declared, 4);
    return out + items;
}

// The position is that of the instrument on show. Passing another one than the items carry plays
// an answer that comes too late.
panel::TickHistory Decode(const std::string& bytes, int position = kPosition) {
    return panel::DecodeTickHistory(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), kMarket,
                                    position, &Lookup, nullptr);
}

TEST(PanelLayout, KindsMapToLayoutsAndOthersKeepTheirs) {
    const struct { int kind; bool switches; int index; const wchar_t* suffix; } cases[] = {
        {0, true, 0, L"stock"},    {3, true, 1, L"exponent"}, {5, true, 2, L"futures"}, {9, true, 2, L"futures"},
        {10, true, 3, L"futures"}, {11, true, 4, L"corvane"}, {1, false, 0, nullptr},   {2, false, 0, nullptr},
        {4, false, 0, nullptr},    {12, false, 0, nullptr},   {200, false, 0, nullptr}};
    for (const auto& c : cases) {
        // -7 is no layout's index, so finding it afterwards proves that a refused kind wrote
        // nothing.
        int index = -7;
        const wchar_t* suffix = nullptr;
        EXPECT_EQ(panel::LayoutForKind(c.kind, &index, &suffix), c.switches) << c.kind;
        if (c.switches) {
            // Index and suffix are checked separately because layouts 2 and 3 share the suffix
            // "futures".
            EXPECT_EQ(index, c.index) << c.kind;
            EXPECT_STREQ(suffix, c.suffix) << c.kind;
        } else {
            EXPECT_EQ(index, -7) << "untouched for kind " << c.kind;
        }
    }
}

TEST(PanelTickHistory, DecodesTheFullRecordAndItsIncrementsInOrder) {
    const std::string items = Items(kPosition, 5);
    const panel::TickHistory h = Decode(Answer(items, (int32_t)items.size()));
    // The count has to hold before the loop indexes the snapshots.
    ASSERT_TRUE(h.forCurrent);
    ASSERT_EQ(h.snapshots.size(), 5u);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(h.snapshots[(size_t)k].last, 61250 + k) << k;
        EXPECT_EQ(h.snapshots[(size_t)k].time, 340000 + 50 * k) << k;
    }
}

TEST(PanelTickHistory, TrailersAfterIncrementsAreSkipped) {
    // With the flag set every increment is followed by four bytes that are not a record.
    std::string items;
    unsigned char item[1024];
    tagMARKETDATABase before = Tick(340000, 61250, 10);
    int32_t n = zip_commodity_client_bounded(kPosition, &before, nullptr, item, sizeof item);
    items.append(reinterpret_cast<char*>(item), (size_t)n);
    for (int k = 1; k < 4; ++k) {
        const tagMARKETDATABase after = Tick(340000 + 50 * k, 61250 - k, 10 + k);
        n = zip_commodity_incre_bounded(kPosition, &before, &after, item, sizeof item);
        items.append(reinterpret_cast<char*>(item), (size_t)n);
        // The trailer counts towards the declared length, and the full record at the start has
        // none. The explicit 4 gives the number of bytes to append.
        items.append("\xff\xff\xff\xff", 4);
        before = after;
    }
    const panel::TickHistory h = Decode(Answer(items, (int32_t)items.size(), 1));
    ASSERT_EQ(h.snapshots.size(), 4u);
    // Prices fall by one a tick, so the fourth is 61250 - 3. Taking a trailer for a record would
    // spoil this value or the count.
    EXPECT_EQ(h.snapshots.back().last, 61247);
}

TEST(PanelTickHistory, LyingLengthsAndForeignRecordsDecodeNothingBeyondTheTruth) {
    // Four ticks, so cutting two bytes off the end still leaves three whole items: the history
    // keeps those three and is marked damaged as well. A zero or negative length counts as empty,
    // not damaged. For position 9 the items match the instrument asked for, but Lookup does not
    // know it, so nothing is decoded.
    const std::string items = Items(kPosition, 4);
    // damaged: the answer is to be asked again; other: a sound answer for another instrument.
    const struct {
        const char* what;
        std::string bytes;
        int position;
        bool forCurrent;
        size_t count;
        bool damaged;
        bool other;
    } cases[] = {
        {"L beyond the block", Answer(items, (int32_t)items.size() + 1000), kPosition, false, 0, true, false},
        {"L shorter than a record head", Answer(items, 3), kPosition, false, 0, true, false},
        {"negative L", Answer(items, -5), kPosition, false, 0, false, false},
        {"L zero", Answer(items, 0), kPosition, false, 0, false, false},
        {"head only", Answer("", 0).substr(0, 12), kPosition, false, 0, true, false},
        {"L cuts the last item", Answer(items, (int32_t)items.size() - 2), kPosition, true, 3, true, false},
        {"answer for the instrument shown before", Answer(Items(kPosition + 1, 4), (int32_t)items.size()), kPosition,
         false, 0, false, true},
        {"instrument unknown to the store", Answer(Items(9, 2), (int32_t)Items(9, 2).size()), 9, true, 0, false, false},
        {"sound", Answer(items, (int32_t)items.size()), kPosition, true, 4, false, false},
    };
    for (const auto& c : cases) {
        const panel::TickHistory h = Decode(c.bytes, c.position);
        EXPECT_EQ(h.forCurrent, c.forCurrent) << c.what;
        EXPECT_EQ(h.snapshots.size(), c.count) << c.what;
        EXPECT_EQ(h.damaged, c.damaged) << c.what;
        EXPECT_EQ(h.otherInstrument, c.other) << c.what;
    }
}

TEST(PanelTickHistory, AnItemNamingAnotherInstrumentEndsTheHistory) {
    // Both runs lie within the declared length, so it is the other position in the fourth item
    // that stops the decoding after three.
    const std::string items = Items(kPosition, 3) + Items(kPosition + 1, 2);
    const panel::TickHistory h = Decode(Answer(items, (int32_t)items.size()));
    EXPECT_EQ(h.snapshots.size(), 3u);
}

// Builds the 63 bytes of a breadth answer: code at 1, presence flag at 16, bid and ask sums at 35
// and 43, three counts at 51. The code is copied without its terminator and relies on the zero
// filling; it must stay within 15 characters to keep clear of the flag.
std::string BreadthAnswer(const char* code, int32_t present, int64_t bids, int64_t asks) {
    std::string out(63, '\0');
    memcpy(&out[1], code, strlen(code));
    memcpy(&out[16], &present, 4);
    memcpy(&out[35], &bids, 8);
    memcpy(&out[43], &asks, 8);
    // The order is up, down, flat.
    const int32_t counts[3] = {120, 80, 11};
    memcpy(&out[51], counts, 12);
    return out;
}

TEST(PanelBreadth, ReadsAWholeAnswerForTheIndexOnShowOnly) {
    panel::Breadth b;
    // Both sums are beyond 32 bits in at least signed form, so a narrowed read would show in the
    // values below.
    const std::string good = BreadthAnswer("000001", 1, 5000000000LL, 3000000000LL);
    ASSERT_TRUE(panel::ParseBreadth(reinterpret_cast<const unsigned char*>(good.data()), good.size(), "000001", &b));
    EXPECT_EQ(b.bids, 5000000000LL);
    EXPECT_EQ(b.asks, 3000000000LL);
    EXPECT_EQ(b.up, 120);
    EXPECT_EQ(b.down, 80);
    EXPECT_EQ(b.flat, 11);
    // The shortened answers are cut from the good one and keep its code and presence flag, so
    // their length alone must refuse them; 62 bytes is one too few.
    const struct { const char* what; std::string bytes; } refused[] = {
        {"another index", BreadthAnswer("399001", 1, 1, 1)},
        {"no data", BreadthAnswer("000001", 0, 1, 1)},
        {"cut short", good.substr(0, 62)},
        {"head only", good.substr(0, 20)},
    };
    for (const auto& c : refused)
        EXPECT_FALSE(panel::ParseBreadth(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(),
                                         "000001", &b))
            << c.what;
}

TEST(PanelTexts, RatiosTimesNaturesLotsAndLimits) {
    // The ratio is the difference over the sum: (300 - 100) / 400 is +50.00%. With both sides zero
    // there is nothing to divide by, and a dash is shown.
    EXPECT_EQ(panel::BreadthRatioText(300, 100), L"+50.00%");
    EXPECT_EQ(panel::BreadthRatioText(100, 300), L"-50.00%");
    EXPECT_EQ(panel::BreadthRatioText(100, 100), L"0.00%");
    EXPECT_EQ(panel::BreadthRatioText(0, 0), L"-");
    // Sums beyond 32 bits stay exact.
    EXPECT_EQ(panel::BreadthRatioText(6000000000LL, 2000000000LL), L"+50.00%");

    // Times count tenths of a second from midnight: 342153 is 34215.3 seconds, or 09:30:15. The
    // fraction is dropped, so 863999 stays at 23:59:59.
    EXPECT_EQ(panel::TickTimeText(342153), L"09:30:15");
    EXPECT_EQ(panel::TickTimeText(0), L"00:00:00");
    EXPECT_EQ(panel::TickTimeText(863999), L"23:59:59");

    EXPECT_STREQ(panel::NatureText(0), L"多开");
    EXPECT_STREQ(panel::NatureText(7), L"空换");
    // Natures run from 0 to 7; a value outside that range gives null, which a caller must check
    // before using the text.
    EXPECT_EQ(panel::NatureText(8), nullptr);
    EXPECT_EQ(panel::NatureText(255), nullptr);
    EXPECT_EQ(panel::NatureText(-1), nullptr);

    // A lot is 100 shares and a part lot counts as whole, so 101 shares make 2 lots while 0 stays
    // 0.
    const struct { int64_t shares, lots; } lots[] = {{0, 0}, {1, 1}, {100, 1}, {101, 2}, {199, 2}, {10000000000LL, 100000000LL}};
    for (const auto& c : lots) EXPECT_EQ(panel::LotsRoundedUp(c.shares), c.lots) << c.shares;

    // "ST" in the name, also after an asterisk, narrows the limit from 10% to 5%. Halves round up
    // for the lower limit too, which is why 904.5 becomes 905.
    const struct { int32_t reference; const char* name; bool up; int64_t limit; } limits[] = {
        {1000, "PFYH", true, 1100}, {1000, "PFYH", false, 900},  {1000, "*STXY", true, 1050},
        {1000, "STHK", false, 950}, {1005, "PFYH", true, 1106},  // 1105.5 rounds up
        {1005, "PFYH", false, 905}, // 904.5 rounds up
        {1001, "ST", true, 1051},   // 1051.05
    };
    for (const auto& c : limits) EXPECT_EQ(panel::StockLimit(c.reference, c.name, c.up), c.limit) << c.name << c.reference;
}

}  // namespace
