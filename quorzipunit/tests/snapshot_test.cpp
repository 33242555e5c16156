/*
 * Tests full snapshots of stocks, futures and commodities through one set of helpers, with Family
 * pairing the writer and reader of each. Pack turns a record into an item of exact length, and
 * RoundTrip checks its header, reads it back between guard bytes and compares all bytes. The
 * reader computes some fields itself, so expected values for these are put into the input before
 * comparing. Further tests cover the average price rules, fields left out of the stream, the
 * header-only item and the short form.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "codec_test_util.h"
#include "quorzipunit.h"
#include "snapshot_fixtures.h"

using namespace codectest;

namespace {

constexpr int32_t kDate = 20240614;

using Zip = int32_t (*)(uint32_t, const tagMARKETDATABase*, const tagStockBaseIndex*, unsigned char*, size_t);
using Unzip = int32_t (*)(int32_t, const unsigned char*, size_t, tagMARKETDATABase*, const tagStockBaseIndex*);

struct Family {
    const char* name;
    Zip zip;
    Unzip unzip;
};
const Family kStocks{"stocks", zip_snapshot_client_bounded, unzip_snapshot_client_bounded};
const Family kFutures{"futures", zip_future_client_bounded, unzip_future_client_bounded};
const Family kCommodities{"commodities", zip_commodity_client_bounded, unzip_commodity_client_bounded};

// Returns an item cut to its written length, or an empty vector when the writer fails. The check
// is an EXPECT because ASSERT macros can only be used in functions that return void.
std::vector<uint8_t> Pack(const Family& f, const tagMARKETDATABase& r, const tagStockBaseIndex& inst, uint32_t pos) {
    std::vector<uint8_t> out(600, 0xEE);
    int n = f.zip(pos, &r, &inst, out.data(), out.size());
    EXPECT_GT(n, 0);
    out.resize(n > 0 ? n : 0);
    return out;
}

// Writes `in`, reads it into a zeroed record and expects the same bytes, with the reader's own
// fields (trade date, average price) set in `in` beforehand.
void RoundTrip(const Family& f, tagMARKETDATABase in, const tagStockBaseIndex& inst, int32_t average) {
    SCOPED_TRACE(f.name);
    // The record was passed by value, so the caller's copy stays as it was. The date reaches the
    // reader as an argument and the average is worked out from amount and volume.
    in.tradeDate = kDate;
    in.averagePrice = average;
    std::vector<uint8_t> packed = Pack(f, in, inst, 4321);
    uint32_t header = packed[0] | packed[1] << 8 | packed[2] << 16 | (uint32_t)packed[3] << 24;
    EXPECT_EQ(HeaderForm(header), 1u);
    // The body length leaves out the four header bytes, while zip_item_length below counts them.
    EXPECT_EQ(HeaderBodyLength(header), packed.size() - 4);
    EXPECT_EQ(HeaderMarket(header), in.market);
    EXPECT_EQ(HeaderListPos(header), 4321u);
    EXPECT_EQ(zip_item_length(packed.data(), packed.size()), (int)packed.size());

    Guarded<tagMARKETDATABase> out;
    // On failure this leaves only RoundTrip; the calling test goes on with its next case.
    ASSERT_EQ(f.unzip(kDate, packed.data(), packed.size(), out.get(), &inst), (int)packed.size());
    EXPECT_TRUE(out.GuardsIntact());
    EXPECT_EQ(ToHex((const uint8_t*)&in, sizeof in), ToHex((const uint8_t*)out.get(), sizeof in));
}

TEST(FullSnapshot, StocksRoundTripWithFiveAndTenLevels) {
    tagStockBaseIndex inst = InstrumentOf(1, 0, 2);
    // amount x 10^2 x 10 / volume = 1234567890123456 x 1000 / 123456789012 = 10000000.0729...
    RoundTrip(kStocks, StockRecord(5), inst, 10000000);
    RoundTrip(kStocks, StockRecord(10), inst, 10000000);

    std::vector<uint8_t> five = Pack(kStocks, StockRecord(5), inst, 1);
    std::vector<uint8_t> ten = Pack(kStocks, StockRecord(10), inst, 1);
    // Bit 5 of the second byte is bit 13 of the header, the flag for a 32-bit mask.
    EXPECT_TRUE(five[1] & 0x20) << "five levels: 32-bit mask";
    EXPECT_FALSE(ten[1] & 0x20) << "levels 6-10: 64-bit mask";
    // Mask bits of five levels: bid prices 10-14, ask volume of level 2 (bit 16) not sent.
    uint32_t mask = five[4] | five[5] << 8 | five[6] << 16 | (uint32_t)five[7] << 24;
    // Five bits from bit 10 on, one for each bid price. Ask volumes start at bit 15, which puts
    // level 2 at bit 16.
    EXPECT_EQ(mask & (0x1Fu << 10), 0x1Fu << 10);
    EXPECT_EQ(mask & (1u << 16), 0u);
    EXPECT_EQ(mask & (1u << 31), 1u << 31) << "snapshot flag";
}

TEST(FullSnapshot, FuturesRoundTripAndState) {
    tagStockBaseIndex inst = InstrumentOf(3, 6, 1, 10);
    // 1234567890123456 x 10 x 10 / (123456789012 x 10) = 100000.0007...
    RoundTrip(kFutures, FuturesRecord(3), inst, 100000);
    RoundTrip(kFutures, FuturesRecord(6), InstrumentOf(6, 6, 1, 10), 100000);   // state 1 travels
    // Market 4 is used with a state that its stream cannot carry, to show that the reader supplies
    // 2 instead of leaving the zero in out.
    tagMARKETDATABase m4 = FuturesRecord(4);
    m4.state = 1;   // markets 2-5 carry no state: read back as 2
    std::vector<uint8_t> packed = Pack(kFutures, m4, inst, 0);
    tagMARKETDATABase out{};
    ASSERT_GT(unzip_future_client_bounded(kDate, packed.data(), packed.size(), &out, &inst), 0);
    EXPECT_EQ(out.state, 2);
}

TEST(FullSnapshot, FuturesRelatedCodesTakeTheLongerLength) {
    tagMARKETDATABase r = FuturesRecord(3);
    tagStockBaseIndex inst = InstrumentOf(3, 6, 1, 10);
    std::vector<uint8_t> packed = Pack(kFutures, r, inst, 0);
    // ... trade nature 05, flag 01, bytes 02 03, T = 3, N = 6, "IF2406", "IF24\0\0", value, state? no, version
    const uint8_t tail[] = {5, 1, 2, 3, 3, 6, 'I', 'F', '2', '4', '0', '6', 'I', 'F', '2', '4', 0, 0};
    // The bytes are searched for because the packed integers in front of them vary in length, so
    // the block has no fixed offset.
    auto at = std::search(packed.begin(), packed.end(), std::begin(tail), std::end(tail));
    EXPECT_NE(at, packed.end()) << ToHex(packed);
}

TEST(FullSnapshot, CommoditiesRoundTrip) {
    // 1234567890123456 x 100 x 10 / (123456789012 x 1000) = 10000.0007...
    RoundTrip(kCommodities, CommodityRecord(7), InstrumentOf(7, 10, 2, 1000), 10000);
    RoundTrip(kCommodities, CommodityRecord(8), InstrumentOf(8, 10, 2, 1000), 0);   // market 8: no average
}

// One row of the average price table: the inputs the reader's formula depends on and the result in
// tenths of a price unit.
struct AverageCase {
    const char* what;
    const Family* family;
    int market, type, decimals;
    int32_t multiplier;
    int64_t volume, amount;
    int32_t expected;
};

// The general rule is amount x 10^decimals x 10 / volume, with the multiplier as a further divisor
// for futures and commodities, except futures market 5. So 1000000 x 10 / (20 x 10) gives 50000,
// but 500000 for market 5. Results are rounded: 1234567.8 becomes 1234568 and 411522.33 becomes
// 411522. When the formula cannot be used, stocks and futures fall back to the previous close and
// commodities to the previous settlement, each times 10. Indexes and market 8 expect 0.
const AverageCase kAverages[] = {
    {"stock without volume: previous close x 10", &kStocks, 0, 0, 2, 1, 0, 0, 100000},
    {"index with trades", &kStocks, 0, 3, 2, 1, 1000, 5000000, 0},
    {"stock, half up", &kStocks, 0, 0, 2, 1, 10000, 12345678, 1234568},
    {"futures by lot", &kFutures, 3, 6, 0, 10, 20, 1000000, 50000},
    {"futures market 5 by volume", &kFutures, 5, 6, 0, 10, 20, 1000000, 500000},
    {"futures, multiplier 0: fallback", &kFutures, 3, 6, 0, 0, 20, 1000000, 100000},
    {"futures, negative multiplier: fallback", &kFutures, 3, 6, 0, -5, 20, 1000000, 100000},
    {"futures without volume", &kFutures, 3, 6, 0, 10, 0, 1000000, 100000},
    {"commodity market 8", &kCommodities, 8, 10, 2, 1000, 3, 1234567, 0},
    {"commodity without amount: previous settlement x 10", &kCommodities, 7, 10, 2, 1000, 3, 0, 99900},
    {"commodity by lot", &kCommodities, 7, 10, 2, 1000, 3, 1234567, 411522},
    {"commodity, multiplier 0: fallback", &kCommodities, 7, 10, 2, 0, 3, 1234567, 99900},
    {"amount x 10^d x 10 beyond 64 bits: clamped", &kStocks, 0, 0, 5, 1, 1, INT64_MAX / 2, INT32_MAX},
};

TEST(FullSnapshot, AveragePriceRules) {
    for (const AverageCase& c : kAverages) {
        SCOPED_TRACE(c.what);
        tagMARKETDATABase r{};
        r.market = (uint8_t)c.market;
        // The two fallback prices differ, so the result shows which one was taken: 100000 from the
        // close or 99900 from the settlement.
        r.preClose = 10000;
        r.preSettle = 9990;
        r.volume = c.volume;
        r.amount = c.amount;
        tagStockBaseIndex inst = InstrumentOf(c.market, c.type, c.decimals, c.multiplier);
        std::vector<uint8_t> packed = Pack(*c.family, r, inst, 0);
        // Starts at zero, so an expected 0 also holds where the reader leaves the average alone.
        tagMARKETDATABase out{};
        ASSERT_GT(c.family->unzip(kDate, packed.data(), packed.size(), &out, &inst), 0);
        EXPECT_EQ(out.averagePrice, c.expected);
    }
}

TEST(FullSnapshot, ZeroFieldsAreNotSentAndKeepTheCallersValue) {
    tagMARKETDATABase r{};
    r.market = 0;
    r.time = 340000;
    tagStockBaseIndex inst = InstrumentOf(0, 0, 2);
    std::vector<uint8_t> packed = Pack(kStocks, r, inst, 9);
    // header, mask 0, time (3 bytes), status, three volumes, version
    EXPECT_EQ(packed.size(), 4u + 4 + 3 + 1 + 3 + 1);
    tagMARKETDATABase out;
    memset(&out, 0, sizeof out);
    // The reader writes only what the stream holds or what it derives, so a caller that wants
    // absent fields to read as zero must clear the record first.
    out.high = 777;   // absent from the stream: stays
    out.reserved[5] = 9;
    ASSERT_EQ(unzip_snapshot_client_bounded(kDate, packed.data(), packed.size(), &out, &inst), (int)packed.size());
    EXPECT_EQ(out.high, 777);
    EXPECT_EQ(out.reserved[5], 9);
    EXPECT_EQ(out.time, 340000);
}

TEST(FullSnapshot, EmptySnapshotAndShortForm) {
    uint8_t buf[8];
    memset(buf, 0xEE, sizeof buf);
    // 8191 is 2^13 - 1, the largest list position that fits in the 13 header bits from bit 19 up.
    ASSERT_EQ(zip_empty_marketdata(7, 8191, buf), 4);
    uint32_t header = buf[0] | buf[1] << 8 | buf[2] << 16 | (uint32_t)buf[3] << 24;
    EXPECT_EQ(HeaderForm(header), 1u);
    EXPECT_EQ(HeaderBodyLength(header), 0u);
    EXPECT_TRUE(HeaderMask32(header));
    EXPECT_EQ(HeaderMarket(header), 7u);
    EXPECT_EQ(HeaderListPos(header), 8191u);
    EXPECT_EQ(zip_item_length(buf, 4), 4);
    tagMARKETDATABase none{};
    tagStockBaseIndex inst = InstrumentOf(0, 0, 0);
    // The item has a valid length of 4, so a caller walking a buffer can step over it even though
    // reading it as a snapshot gives -1.
    EXPECT_EQ(unzip_snapshot_client_bounded(kDate, buf, 4, &none, &inst), -1) << "yields no record";

    tagMARKETDATABase r = StockRecord(5);
    uint8_t shortForm[64];
    int n = zip_marketdata_spohlc(shortForm, &r);
    ASSERT_GT(n, 0);
    tagMARKETDATABase out{};
    // A marker in a field the short form does not carry, to show that reading it leaves the rest
    // of the record alone.
    out.volume = 5;
    EXPECT_EQ(unzip_marketdata_spohlc_bounded(shortForm, n, &out), n);
    EXPECT_EQ(out.snapshotFlag, r.snapshotFlag);
    EXPECT_EQ(out.preClose, r.preClose);
    EXPECT_EQ(out.open, r.open);
    EXPECT_EQ(out.high, r.high);
    EXPECT_EQ(out.low, r.low);
    EXPECT_EQ(out.last, r.last);
    EXPECT_EQ(out.volume, 5) << "nothing else touched";
    // One byte short must be reported as a failure, not read as a shorter value.
    EXPECT_EQ(unzip_marketdata_spohlc_bounded(shortForm, n - 1, &out), -1);
}

}  // namespace
