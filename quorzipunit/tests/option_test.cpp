/*
 * Tests the option codec in both its forms: a full snapshot, and an update that is applied to a
 * record the reader already holds. Option values without a named field are reached through byte
 * offsets into the common snapshot record, and the instrument is likewise a plain byte block
 * filled by offset. The full test compares whole records, while the update test checks field by
 * field because the reader derives several fields from the change between the two states.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "codec_test_util.h"
#include "quorzipunit.h"
#include "snapshot_fixtures.h"

using namespace codectest;

namespace {

constexpr int32_t kDate = 20240614;

struct OptionInstrument {
    uint8_t bytes[kZipOptionRecordMinSize];
    OptionInstrument(int market, int decimals, int32_t multiplier) {
        memset(bytes, 0, sizeof bytes);
        uint64_t key = (uint64_t)market | (uint64_t)decimals << 16;
        // memcpy stores the key without assuming that the byte array is aligned for a 64-bit
        // access. The market sits in the low bits and the decimals start at bit 16.
        memcpy(bytes, &key, 8);
        memcpy(bytes + kZipOptionMultiplierOffset, &multiplier, 4);
    }
};

tagMARKETDATABase OptionRecord(int market) {
    tagMARKETDATABase r;
    // Has to come first, since it clears the whole record.
    FillCommon(r, market, 5);
    r.snapshotFlag = 1;
    r.preSettle = 9990;
    r.settle = 9995;
    uint8_t* p = (uint8_t*)&r;
    int32_t v1 = -17, oi = 1000;
    int64_t v2 = (int64_t)1 << 45;
    memcpy(p + kZipOptionValue1Offset, &v1, 4);
    memcpy(p + kZipOptionValue2Offset, &v2, 8);
    memcpy(p + kZipOptionOpenInterestOffset, &oi, 4);
    // The text is exactly 12 characters, so its terminator is not copied.
    memcpy(p + kZipOptionRawOffset, "RAWBLOCK1234", 12);
    r.openInterestChange = 3;
    r.tradeNature = 6;
    return r;
}

int32_t OptionOpenInterest(const tagMARKETDATABase& r) {
    int32_t v;
    memcpy(&v, (const uint8_t*)&r + kZipOptionOpenInterestOffset, 4);
    return v;
}

TEST(Option, FullRoundTrip) {
    OptionInstrument inst(11, 2, 10000);
    // Both markets are read with the instrument built for market 11, so the market in the result
    // has to come from the packed item.
    for (int market : {11, 6}) {
        SCOPED_TRACE(market);
        tagMARKETDATABase in = OptionRecord(market);
        if (market == 6) in.state = 1;
        uint8_t buf[600];
        int n = zip_option_client(77, &in, inst.bytes, buf);
        ASSERT_GT(n, 0);
        Guarded<tagMARKETDATABase> out;
        ASSERT_EQ(unzip_option_client_bounded(kDate, buf, n, out.get(), inst.bytes), n);
        EXPECT_TRUE(out.GuardsIntact());
        in.tradeDate = kDate;
        // 1234567890123456 x 100 x 10 / (123456789012 x 10000) = 1000.00007...
        in.averagePrice = 1000;
        EXPECT_EQ(ToHex((uint8_t*)&in, sizeof in), ToHex((uint8_t*)out.get(), sizeof in));
    }
}

TEST(Option, UpdateRoundTripAndTradeNature) {
    OptionInstrument inst(11, 2, 10000);
    tagMARKETDATABase before = OptionRecord(11);
    before.tradeDate = kDate;
    tagMARKETDATABase after = before;
    // The best bid is 10049 and the best ask 10051, so the mid is 10050 and this price is 10059.
    after.last = before.bidPrice[0] + 10;   // above the mid: a buy
    after.volume += 10;
    after.amount += 100000;
    int32_t oi = OptionOpenInterest(before) + 10;
    memcpy((uint8_t*)&after + kZipOptionOpenInterestOffset, &oi, 4);
    memcpy((uint8_t*)&after + kZipOptionRawOffset, "NEWRAWBLOCK!", 12);
    after.time += 10;
    uint8_t buf[600];
    int n = zip_option_incre(77, &before, &after, buf);
    ASSERT_GT(n, 0);
    // The update is applied in place, so the reader must start from the same state the writer
    // compared against.
    tagMARKETDATABase rec = before;
    ASSERT_EQ(unzip_option_incre_bounded(kDate, buf, n, &rec, inst.bytes, 1), n);
    EXPECT_EQ(rec.last, after.last);
    EXPECT_EQ(rec.time, after.time);
    EXPECT_EQ(OptionOpenInterest(rec), oi);
    EXPECT_EQ(memcmp((uint8_t*)&rec + kZipOptionRawOffset, "NEWRAWBLOCK!", 12), 0);
    EXPECT_EQ(rec.tradeSide, 0);
    // The new open interest minus the old, 1010 - 1000; the 3 held in the record is replaced.
    EXPECT_EQ(rec.openInterestChange, 10);
    EXPECT_EQ(rec.tradeNature, 2) << "open interest up by the volume";
    EXPECT_EQ(rec.currentVolume, 10);
    EXPECT_EQ(rec.outerVolume, before.outerVolume + 10);
    EXPECT_EQ(rec.lastPriceFlag, 1);
    // The writer's two records both carry version 77, so the 78 expected here is the reader's own
    // increment.
    EXPECT_EQ(rec.version, before.version + 1);
    EXPECT_EQ(rec.state, 2);
}

}  // namespace
