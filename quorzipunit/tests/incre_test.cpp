/*
 * Checks how an incremental snapshot changes a record that already holds the previous state. The
 * first tests build updates byte by byte with Update, pass them through Apply to the bounded
 * stock, futures and commodity decoders, and check the fields the decoder derives itself: flags,
 * trade side, volume split, open interest change and average price. The later round trips let the
 * writers produce the bytes from a before and after pair instead. The record is both input and
 * output, so updates must be applied in sequence, and several tests reuse one record to show what
 * carries over.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "codec_test_util.h"
#include "quorzipunit.h"
#include "snapshot_fixtures.h"

using namespace codectest;

namespace {

// Passed to each decoder as the trading day, and expected in tradeDate after decoding.
constexpr int32_t kDate = 20240614;

// A hand-made update: header word, 32-bit mask, then packed integers and raw bytes.
struct Update {
    Bytes body;
    // Appends one packed integer of variable length and returns the object, so calls chain in
    // stream order. That order is fixed by the decoder, not by the mask, so a test must append
    // fields exactly as they are read.
    Update& Int(int64_t v) {
        uint8_t tmp[10];
        int n = zip_int2buffer(v, tmp);
        body.insert(body.end(), tmp, tmp + n);
        return *this;
    }
    Update& Byte(uint8_t v) { body.push_back(v); return *this; }
    // The declared length counts the 4 mask bytes plus the body but not the header itself, so an
    // update without fields declares 4 and takes 8 bytes. Header and mask are both written low
    // byte first.
    Bytes Wrap(int market, uint32_t mask) const {
        Bytes out(8);
        uint32_t header = 1 | (uint32_t)(4 + body.size()) << 4 | 1u << 13 | (uint32_t)market << 14;
        for (int i = 0; i < 4; ++i) out[i] = (uint8_t)(header >> 8 * i), out[4 + i] = (uint8_t)(mask >> 8 * i);
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }
};

// Returns the decoder's own result, the number of bytes consumed or -1, so callers can check the
// length as well as the record.
int Apply(int (*f)(int32_t, const unsigned char*, size_t, tagMARKETDATABase*, const tagStockBaseIndex*, uint8_t),
          const Bytes& update, tagMARKETDATABase& rec, const tagStockBaseIndex& inst) {
    return f(kDate, update.data(), update.size(), &rec, &inst, 1);
}

TEST(Incremental, StockTimeShorthandChangesOnlyDerivedFields) {
    tagStockBaseIndex inst = InstrumentOf(1, 0, 2);
    tagMARKETDATABase before = StockRecord(5);
    // The decoder stamps the date it is given, so starting from the same date keeps it from
    // showing up as a difference in the full comparison.
    before.tradeDate = kDate;
    tagMARKETDATABase rec = before;
    Bytes update = Update().Wrap(1, 1);   // mask bit 0: time + 3 seconds
    ASSERT_EQ(Apply(unzip_snapshot_incre_bounded, update, rec, inst), 8);
    tagMARKETDATABase expected = before;
    // Time counts tenths of a second, so the 3 second shorthand adds 30.
    expected.time += 30;
    expected.snapshotFlag = 0;    // its mask bit is clear
    expected.lastPriceFlag = 0;   // no last price in the update
    expected.volumeFlag = 0;
    expected.version += 1;
    expected.averagePrice = 10000000;
    // Comparing the whole record as bytes also catches a change to a field that no line above
    // names.
    EXPECT_EQ(ToHex((uint8_t*)&expected, sizeof expected), ToHex((uint8_t*)&rec, sizeof rec));
}

TEST(Incremental, StockLastPriceCountsFromHalfPastNine) {
    tagStockBaseIndex inst = InstrumentOf(0, 0, 2);
    for (int32_t step : {9, 10}) {
        tagMARKETDATABase rec{};
        // Half past nine is 34200 seconds, or 342000 tenths. From 341990 a step of 9 ends at
        // 341999, just too early, while 10 reaches 342000 and sets the flag.
        rec.time = 341990;
        Bytes update = Update().Int(5).Int(step).Wrap(0, 1u << 4);   // last price, then the time difference
        ASSERT_GT(Apply(unzip_snapshot_incre_bounded, update, rec, inst), 0);
        EXPECT_EQ(rec.last, 5);
        EXPECT_EQ(rec.lastPriceFlag, step == 10 ? 1 : 0) << rec.time;
    }
}

TEST(Incremental, VolumeSplitsBySideAndIsRestoredWithoutVolume) {
    tagStockBaseIndex inst = InstrumentOf(0, 0, 2);
    tagMARKETDATABase rec{};
    rec.time = 350000;
    rec.tradeSide = 0;
    // Mask bit 0 is clear, so a time difference must be sent even when it is 0; volume 7 and
    // amount 70 follow it.
    Bytes trade = Update().Int(0).Int(7).Int(70).Wrap(0, 1u << 26);   // no quotes: side 2
    ASSERT_GT(Apply(unzip_snapshot_incre_bounded, trade, rec, inst), 0);
    EXPECT_EQ(rec.tradeSide, 2);
    // Side 2 halves the volume, and the odd unit goes to the inner part: 7 / 2 gives 3 outer,
    // leaving 4 inner.
    EXPECT_EQ(rec.outerVolume, 3);
    EXPECT_EQ(rec.innerVolume, 4);
    EXPECT_EQ(rec.currentVolume, 7);
    EXPECT_EQ(rec.volumeFlag, 1);
    EXPECT_EQ(rec.volume, 7);
    EXPECT_EQ(rec.amount, 70);

    rec.bidPrice[0] = 100;
    rec.askPrice[0] = 102;
    // The mid of 100 and 102 is 101, so a last price of 103 would count as side 0 if the update
    // carried volume. Side 2 must survive because nothing was traded.
    Bytes quiet = Update().Int(103).Int(0).Wrap(0, 1u << 4);   // new last price above the mid, no volume
    ASSERT_GT(Apply(unzip_snapshot_incre_bounded, quiet, rec, inst), 0);
    EXPECT_EQ(rec.tradeSide, 2) << "the side of the previous update comes back";
    EXPECT_EQ(rec.outerVolume, 3);
    EXPECT_EQ(rec.innerVolume, 4);
    EXPECT_EQ(rec.currentVolume, 7);
    EXPECT_EQ(rec.volumeFlag, 0);
}

struct NatureCase {
    int32_t lastDiff;   // from 101 with bid 100 / ask 102: +2 buy, -2 sell, 0 at the mid
    int64_t volume;
    int32_t oiDiff;
    // Separates a field left out of the stream from one sent with the value 0; both must give the
    // same nature.
    bool oiSent;
    int side;
    int nature;
};

// The volume is 10 in every row, so oiDiff decides the group: 5 is a partial rise, 10 and 12 count
// as a full one. The side then picks the code within the partial and unchanged groups, but a full
// rise gives 2 for buy and sell alike.
const NatureCase kNatures[] = {
    {2, 10, 5, true, 0, 0},    // open interest up by less than the volume, buy
    {-2, 10, 5, true, 1, 1},   // ... sell
    {0, 10, 5, true, 2, 1},    // ... at the mid
    {2, 10, 10, true, 0, 2},   // up by the volume
    {-2, 10, 12, true, 1, 2},
    {2, 10, 0, false, 0, 3},   // unchanged, buy
    {2, 10, 0, true, 0, 3},
    {-2, 10, -4, true, 1, 5},  // down by less, sell
    {2, 10, -4, true, 0, 4},   // down by less, buy
    {2, 10, -10, true, 0, 6},  // down by the volume
    {-2, 10, 0, false, 1, 7},  // unchanged, sell
};

TEST(Incremental, FuturesTradeNature) {
    tagStockBaseIndex inst = InstrumentOf(3, 6, 0, 10, 4800);
    for (const NatureCase& c : kNatures) {
        SCOPED_TRACE(::testing::Message() << c.lastDiff << " " << c.oiDiff);
        tagMARKETDATABase rec{};
        rec.last = 101;
        rec.bidPrice[0] = 100;
        rec.askPrice[0] = 102;
        // A nonzero starting value makes the change count from the record and not from the
        // instrument's 4800.
        rec.openInterest = 1000;
        Update u;
        u.Int(c.lastDiff).Int(c.volume).Int(c.volume * 100);
        if (c.oiSent) u.Int(c.oiDiff);
        // Futures use bit 5 for the last price and bit 27 for volume with amount, where the stock
        // mask uses bits 4 and 26.
        uint32_t mask = 1u << 0 | 1u << 5 | 1u << 27 | (c.oiSent ? 1u << 28 : 0);
        ASSERT_GT(Apply(unzip_future_incre_bounded, u.Wrap(3, mask), rec, inst), 0);
        EXPECT_EQ(rec.tradeSide, c.side);
        EXPECT_EQ(rec.tradeNature, c.nature);
        EXPECT_EQ(rec.openInterestChange, c.oiDiff);
        EXPECT_EQ(rec.openInterest, 1000 + c.oiDiff);
        // The clock started at 0, so the half past nine threshold of the stock decoder does not
        // apply here. The flag is set even in the row whose last price difference is 0.
        EXPECT_EQ(rec.lastPriceFlag, 1);
    }
}

TEST(Incremental, FuturesFirstUpdateAndRelatedValue) {
    tagStockBaseIndex inst = InstrumentOf(3, 6, 0, 10, 4800);
    tagMARKETDATABase rec{};
    Bytes first = Update().Int(300).Int(3000000).Int(5000).Wrap(3, 1u << 0 | 1u << 27 | 1u << 28);
    ASSERT_GT(Apply(unzip_future_incre_bounded, first, rec, inst), 0);
    // The record's open interest was still 0, so the change is 5000 - 4800 = 200.
    EXPECT_EQ(rec.openInterestChange, 200) << "against the instrument's previous open interest";
    EXPECT_EQ(rec.openInterest, 5000);
    EXPECT_EQ(rec.averagePrice, 10000) << "3000000 x 10 / (300 x 10)";

    // No second related code: no related value in the stream.
    Bytes bare = Update().Wrap(3, 1);
    ASSERT_EQ(Apply(unzip_future_incre_bounded, bare, rec, inst), 8);
    strcpy(rec.relatedCode2, "IF24");
    rec.relatedValue = 100;
    Bytes withValue = Update().Int(-3).Wrap(3, 1);
    ASSERT_EQ(Apply(unzip_future_incre_bounded, withValue, rec, inst), 9);
    EXPECT_EQ(rec.relatedValue, 97);
    // No mask bit announces the related value; the decoder expects it once the record holds a
    // second related code. The same 8 bytes that decoded before the code was set therefore fail
    // now, so writer and reader must start from equal records.
    EXPECT_EQ(Apply(unzip_future_incre_bounded, bare, rec, inst), -1) << "the related value is missing";
}

TEST(Incremental, Market8KeepsThePreviousLastPrice) {
    tagStockBaseIndex inst = InstrumentOf(8, 10, 2, 1000);
    tagMARKETDATABase rec{};
    // First update of the day: last 0 before, previous close added in the same update.
    Bytes first = Update().Int(5010).Int(5000).Int(5005).Byte(2).Wrap(8, 1u << 0 | 1u << 5 | 1u << 2);
    ASSERT_GT(Apply(unzip_commodity_incre_bounded, first, rec, inst), 0);
    EXPECT_EQ(rec.last, 5010);
    // For market 8 this field takes the last price from before the update. That was 0 here, so the
    // 5000 sent in the same update stands in; the next update yields the real previous price,
    // 5010.
    EXPECT_EQ(rec.openInterest, 5000);
    EXPECT_EQ(rec.averagePrice, 0);
    EXPECT_EQ(rec.state, 2);
    Bytes next = Update().Int(-10).Byte(3).Wrap(8, 1u << 0 | 1u << 5);
    ASSERT_GT(Apply(unzip_commodity_incre_bounded, next, rec, inst), 0);
    EXPECT_EQ(rec.last, 5000);
    EXPECT_EQ(rec.openInterest, 5010);
    EXPECT_EQ(rec.state, 3);
}

// The writer's update takes `before` to `after` in every transmitted field.
using ZipIncr = int32_t (*)(uint32_t, const tagMARKETDATABase*, const tagMARKETDATABase*, unsigned char*, size_t);
using UnzipIncr = int32_t (*)(int32_t, const unsigned char*, size_t, tagMARKETDATABase*, const tagStockBaseIndex*, uint8_t);

// Encodes the step from before to after, decodes it onto a copy of before and expects after. The
// volume must rise between the two, because an update without volume keeps the old currentVolume
// and would fail the check on it.
void ExpectWriterRoundTrip(ZipIncr zip, UnzipIncr unzip, const tagMARKETDATABase& before, tagMARKETDATABase after,
                           const tagStockBaseIndex& inst) {
    uint8_t buf[600];
    memset(buf, 0xEE, sizeof buf);
    int n = zip(55, &before, &after, buf, sizeof buf);
    ASSERT_GT(n, 0);
    EXPECT_EQ(zip_item_length(buf, n), n);
    Guarded<tagMARKETDATABase> rec;
    *rec.get() = before;
    ASSERT_EQ(unzip(kDate, buf, n, rec.get(), &inst, 1), n);
    EXPECT_TRUE(rec.GuardsIntact());
    const tagMARKETDATABase& got = *rec.get();
    // The reader counts the version up from the record; the 55 given to the writer does not come
    // back.
    EXPECT_EQ(got.version, before.version + 1);
    EXPECT_EQ(got.currentVolume, after.volume - before.volume);
    // Derived fields come from the reader; everything else must match.
    after.tradeDate = kDate;
    // Taking these from the result leaves them out of the byte comparison, so only transmitted
    // fields can make it fail.
    after.tradeSide = got.tradeSide;
    after.volumeFlag = got.volumeFlag;
    after.lastPriceFlag = got.lastPriceFlag;
    after.innerVolume = got.innerVolume;
    after.outerVolume = got.outerVolume;
    after.currentVolume = got.currentVolume;
    after.openInterestChange = got.openInterestChange;
    after.tradeNature = got.tradeNature;
    after.averagePrice = got.averagePrice;
    after.version = got.version;
    EXPECT_EQ(ToHex((uint8_t*)&after, sizeof after), ToHex((const uint8_t*)&got, sizeof got));
}

TEST(Incremental, WriterRoundTripPerFamily) {
    {
        tagMARKETDATABase before = StockRecord(5), after = before;
        after.last += 7;
        after.time += 30;
        after.high += 1;
        after.bidPrice[7] = 9000;   // a change in levels 6-10 needs the 64-bit mask
        after.askVolume[1] = 5;
        after.volume += 1000;
        after.amount += 10050000;
        after.extra3 = -100;
        after.snapshotFlag = 0;
        ExpectWriterRoundTrip(zip_snapshot_incre_bounded, unzip_snapshot_incre_bounded, before, after,
                              InstrumentOf(1, 0, 2));
    }
    for (int market : {3, 6}) {
        tagMARKETDATABase before = FuturesRecord(market), after = before;
        after.last -= 3;
        // 17 differs from the shorthand step of 30 used in the stock case, so the time has to
        // travel as an explicit difference.
        after.time += 17;
        after.preSettle += 1;
        after.openInterest += 40;
        after.volume += 50;
        after.amount += 5000000;
        strcpy(after.relatedCode1, "IF2409");
        after.relatedValue = 555;
        after.state = 2;   // market 6 sends it (from 1 to 2), the others read back 2
        ExpectWriterRoundTrip(zip_future_incre_bounded, unzip_future_incre_bounded, before, after,
                              InstrumentOf(market, 6, 1, 10));
    }
    {
        tagMARKETDATABase before = CommodityRecord(7), after = before;
        after.last += 10;
        after.extra2 -= 5;
        after.volume += 8;
        after.amount += 80000;
        after.bidVolume[4] = 1;
        after.state = 1;
        ExpectWriterRoundTrip(zip_commodity_incre_bounded, unzip_commodity_incre_bounded, before, after,
                              InstrumentOf(7, 10, 2, 1000));
    }
}

}  // namespace
