/*
 * Checks the minute-bar and daily-bar codecs by packing built records, reading them back and
 * comparing whole records byte for byte. Bar and Day zero a record before filling it, and pick the
 * extension by market for minutes and by instrument type for days. A minute bar travels as one
 * item behind a four-byte header, which these tests take apart as well; daily bars form a run
 * whose type and count the caller must supply to the reader. The last test shows what happens when
 * that type does not match the writer's.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "codec_test_util.h"
#include "quorzipunit.h"

using namespace codectest;

namespace {

constexpr int32_t kDate = 20240614;

tagMinuteDataBase Bar(int market) {
    tagMinuteDataBase b;
    memset(&b, 0, sizeof b);
    b.time = 339599;
    b.snapshotFlag = 1;
    b.refPrice = 10000;
    b.open = 10000;   // equal to the reference: one byte
    b.high = 10020;
    b.low = 9980;
    b.close = 10010;
    // Ten times the reference plus 55, so the average is near the reference on its own scale of
    // tenths but not equal to it.
    b.averagePrice = 100055;
    b.volume = 1200;
    b.amount = 12006600;
    // Both day totals lie beyond 32 bits, so a reader that narrowed them would fail the
    // comparison.
    b.dayVolume = 1LL << 40;
    b.dayAmount = 1LL << 50;
    b.state = 2;
    b.tradeDate = kDate;
    // The market alone decides which part of ext is filled; markets outside 2 to 12 leave it zero.
    if (market >= 2 && market <= 6) {
        b.ext.futures.preSettle = 9990;
        b.ext.futures.settle = 10001;
        b.ext.futures.preOpenInterest = 4800;
        b.ext.futures.openInterest = 5000;
        b.ext.futures.relatedFlag = 1;
        b.ext.futures.futuresByte2 = 7;
        strcpy(b.ext.futures.relatedCode1, "IF2406");
        strcpy(b.ext.futures.relatedCode2, "IF2409");
        b.ext.futures.relatedValue = 10033;
        // Differs from the 2 set above, so a reader that filled in a fixed 2 for this market would
        // fail.
        if (market == 6) b.state = 1;
    } else if (market >= 7 && market <= 9) {
        b.ext.commodity.preSettle = 9990;
        b.ext.commodity.settle = 10001;
        b.ext.commodity.value3 = -3;
        b.state = 3;
    } else if (market >= 10 && market <= 12) {
        b.ext.option.price = 10500;
        b.ext.option.value1 = 1;
        b.ext.option.value2 = -2;
        b.ext.option.value64 = -300000;
        b.ext.option.value4 = 4;
        strcpy(b.ext.option.text, "C2406M");
    }
    return b;
}

TEST(MinuteBar, RoundTripPerMarket) {
    // One market from each extension group, with market 6 for its own state value, type 3 for the
    // index rule and market 20 outside all groups. Market 11 goes with type 0, the same type as
    // the plain stock case, so its option extension has to be chosen by market.
    struct { int market, type; } cases[] = {{0, 0}, {1, 3}, {3, 6}, {6, 6}, {8, 10}, {11, 0}, {20, 0}};
    for (auto c : cases) {
        SCOPED_TRACE(c.market);
        tagMinuteDataBase in = Bar(c.market);
        uint8_t buf[600];
        memset(buf, 0xEE, sizeof buf);
        int n = zip_minutedata_bounded(c.market, c.type, 4000, &in, 17, buf, sizeof buf);
        ASSERT_GT(n, 0);
        // The header is put together low byte first. The top byte is cast before the shift because
        // as an int a value of 128 or more would run into the sign bit.
        uint32_t header = buf[0] | buf[1] << 8 | buf[2] << 16 | (uint32_t)buf[3] << 24;
        EXPECT_EQ(HeaderForm(header), 2u);
        EXPECT_FALSE(HeaderMask32(header));
        EXPECT_EQ(HeaderMarket(header), (unsigned)c.market);
        EXPECT_EQ(HeaderListPos(header), 4000u);
        EXPECT_EQ(zip_item_length(buf, n), n);

        Guarded<tagMinuteDataBase> out;
        int32_t index = -1;
        // The trade date is handed to the reader, and Bar stores the same kDate, so the comparison
        // below covers that field too.
        ASSERT_EQ(unzip_minutedata_bounded(c.market, c.type, out.get(), kDate, &index, buf, n), n);
        EXPECT_TRUE(out.GuardsIntact());
        EXPECT_EQ(index, 17);
        if (c.type == 3) in.averagePrice = 0;   // indexes send no average: the caller's zero stays
        // The hex text covers each byte of the record, any padding included. That is why Bar
        // clears its record with memset instead of only assigning fields.
        EXPECT_EQ(ToHex((uint8_t*)&in, sizeof in), ToHex((uint8_t*)out.get(), sizeof in));
    }
}

TEST(MinuteBar, PricesAtTheReferenceCostOneByteAndEmptyBar) {
    tagMinuteDataBase b;
    memset(&b, 0, sizeof b);
    b.refPrice = 10000;
    b.open = b.high = b.low = b.close = 10000;
    b.averagePrice = 100000;
    uint8_t buf[64];
    // The reference 10000 takes three bytes because two hold at most 8191. The prices equal it and
    // cost one byte each. The average also costs one byte although 100000 packed plainly would
    // take three, since it is exactly ten times the reference. The total is 19.
    int n = zip_minutedata(0, 0, 1, &b, 0, buf);
    // header, index, time, reference (3 bytes), four prices, average, four sums, flag
    EXPECT_EQ(n, 4 + 1 + 1 + 3 + 4 + 1 + 4 + 1);
    // An empty item is the header alone: its full length is 4 while the body length in the header
    // is 0.
    ASSERT_EQ(zip_empty_minutedata(5, 2, buf), 4);
    EXPECT_EQ(zip_item_length(buf, 4), 4);
    uint32_t header = buf[0] | buf[1] << 8 | buf[2] << 16 | (uint32_t)buf[3] << 24;
    EXPECT_EQ(HeaderForm(header), 2u);
    EXPECT_EQ(HeaderBodyLength(header), 0u);
}

// Bar i of a run. Date, close and previous close move with i, so bars that are swapped or repeated
// on reading do not compare equal. The sums include a negative value and one at 2^62 to exercise
// sign and width.
tagHistoryData Day(int i, int type) {
    tagHistoryData d;
    memset(&d, 0, sizeof d);
    d.date = 20240601 + i;
    d.flag = (uint8_t)(i & 1);
    d.close = 10000 + i;
    d.preClose = 9990 + i;
    d.open = 9995;
    d.high = 10100;
    d.low = 9900;
    d.price6 = 10000;
    d.amount = 123456789012345LL;
    d.volume = 1234567890;
    d.sum3 = -1;
    d.sum4 = 1LL << 62;
    d.sum5 = 5;
    if (type == 1 || (type >= 5 && type <= 8)) {
        d.ext1 = 300;
        d.ext2 = 250;
    }
    if (type >= 5 && type <= 8) {
        d.ext3 = 70000;
        d.ext4 = 69000;
        // Only odd bars get the related code and value, so a run mixes bars with and without them
        // and the reader must decide anew for each bar.
        if (i % 2) {
            d.relatedFlag = 1;
            d.futuresByte3 = 9;
            strcpy(d.relatedCode1, "AU2406");
            d.relatedValue = 10007;
        }
    }
    return d;
}

TEST(DailyBar, RoundTripPerType) {
    // Type 1 fills two extension values, type 6 fills these and the futures part, and types 0, 3
    // and 9 fill none.
    for (int type : {0, 1, 3, 6, 9}) {
        SCOPED_TRACE(type);
        std::vector<tagHistoryData> in;
        for (int i = 0; i < 5; ++i) in.push_back(Day(i, type));
        std::vector<uint8_t> buf(5 * 200);
        int n = zip_hisdata_bounded(type, in.data(), 5, buf.data(), buf.size());
        ASSERT_GT(n, 0);
        Bytes exact = Exact(buf.data(), n);
        Guarded<tagHistoryData> out(5, 0x77);   // the decoder clears the records itself
        // The bounded reader returns the bytes used, whereas the unbounded one called after the
        // loop returns the number of bars.
        EXPECT_EQ(unzip_hisdata_bounded(type, out.get(), 5, exact.data(), exact.size()), n);
        EXPECT_TRUE(out.GuardsIntact());
        for (int i = 0; i < 5; ++i) {
            tagHistoryData want = in[i];
            if (type == 9) memset(&want.ext1, 0, offsetof(tagHistoryData, amount) - offsetof(tagHistoryData, ext1));
            EXPECT_EQ(ToHex((uint8_t*)&want, sizeof want), ToHex((uint8_t*)&out[i], sizeof want)) << i;
        }
        EXPECT_EQ(unzip_hisdata(type, out.get(), 5, exact.data()), 5);
    }
}

TEST(DailyBar, CountZeroAndWrongType) {
    uint8_t none[1] = {0xEE};
    tagHistoryData rec;
    memset(&rec, 0x33, sizeof rec);
    EXPECT_EQ(unzip_hisdata(0, &rec, 0, none), 0);
    EXPECT_EQ(rec.date, 0x33333333) << "count 0 touches nothing";
    EXPECT_EQ(zip_hisdata(0, &rec, 0, none), 0);
    EXPECT_EQ(none[0], 0xEE);

    // Futures bars read as stocks go out of step at the first extension: the common head of the
    // first bar is right, then the stock reader takes extension values 1 and 2 (as differences to
    // the close) for amount and volume, and the run no longer ends where it should.
    std::vector<tagHistoryData> in = {Day(0, 6), Day(1, 6)};
    uint8_t buf[400];
    int n = zip_hisdata(6, in.data(), 2, buf);
    tagHistoryData out[2];
    // Any result other than n will do here, be it a failure or a different length; only the fields
    // read before the streams part are then compared for equality.
    EXPECT_NE(unzip_hisdata_bounded(0, out, 2, buf, n), n);
    EXPECT_EQ(out[0].date, in[0].date);
    EXPECT_EQ(out[0].close, in[0].close);
    EXPECT_EQ(out[0].open, in[0].open);
    EXPECT_EQ(out[0].preClose, in[0].preClose);
    // With ext1 300, ext2 250 and close 10000, the misread amount is -9700 and the misread volume
    // is -9750.
    EXPECT_EQ(out[0].amount, in[0].ext1 - in[0].close);
    EXPECT_EQ(out[0].volume, in[0].ext2 - in[0].close);
}

}  // namespace
