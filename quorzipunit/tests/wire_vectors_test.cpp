// Byte vectors built by hand from the wire layouts, field by field, independent of the codec's
// tables: a swapped field, a wrong mask bit or a missed extension shows here even where a round
// trip through the same table would pass. Each vector is decoded and checked field by field, and
// the writer must produce the same bytes from the decoded record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "quorzipunit.h"
#include "snapshot_fixtures.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Appends a packed integer: sign in bit 0 and a continuation flag in bit 1 of the first byte with
// the low six bits of the magnitude above them; then seven bits a byte, continuation in bit 0.
void Int(Bytes& b, int64_t v) {
    uint64_t mag = v < 0 ? 0 - (uint64_t)v : (uint64_t)v;
    uint8_t first = (uint8_t)((v < 0 ? 1 : 0) | (mag & 0x3F) << 2);
    mag >>= 6;
    if (!mag) {
        b.push_back(first);
        return;
    }
    b.push_back(first | 2);
    while (mag >= 128) {
        b.push_back((uint8_t)((mag & 0x7F) << 1 | 1));
        mag >>= 7;
    }
    b.push_back((uint8_t)(mag << 1));
}
void U32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back((uint8_t)(v >> 8 * i));
}
void Raw(Bytes& b, const std::string& text) { b.insert(b.end(), text.begin(), text.end()); }

// Header word (form 1) and 32-bit mask in front of a body; the body length counts the mask.
Bytes Snapshot(unsigned market, uint32_t listPos, uint32_t mask, const Bytes& fields) {
    Bytes out;
    const uint32_t bodyLength = 4 + (uint32_t)fields.size();
    U32(out, 1u | bodyLength << 4 | 1u << 13 | market << 14 | listPos << 19);
    U32(out, mask);
    out.insert(out.end(), fields.begin(), fields.end());
    return out;
}

TEST(WireVectors, PackedIntegersByHand) {
    struct Case { int64_t value; Bytes bytes; };
    const Case cases[] = {
        {0, {0x00}}, {5, {0x14}}, {-5, {0x15}}, {63, {0xFC}}, {64, {0x02, 0x02}},
        {-100, {0x93, 0x02}}, {8191, {0xFE, 0xFE}}, {8192, {0x02, 0x01, 0x02}},
    };
    for (const Case& c : cases) {
        Bytes b;
        Int(b, c.value);
        EXPECT_EQ(b, c.bytes) << c.value;   // the test's own packer agrees with the hand bytes
        int64_t got = 0;
        EXPECT_EQ(zip_buffer2bigint_bounded(&got, c.bytes.data(), c.bytes.size()), (int32_t)c.bytes.size());
        EXPECT_EQ(got, c.value);
    }
}

// Stocks: last (bit 4), previous close and open (2), high and low (3), time, depth level 1 (bid
// price 10, ask price 20, bid volume 5, ask volume 15), volume and amount (26), open interest
// (29), then the status byte, the three volumes and the version.
TEST(WireVectors, StockFullSnapshot) {
    Bytes f;
    Int(f, 1234);                                         // last
    Int(f, 1200), Int(f, 1210);                           // previous close, open
    Int(f, 1250), Int(f, 1190);                           // high, low
    Int(f, 342000);                                       // time
    Int(f, 1233), Int(f, 1235), Int(f, 500), Int(f, 700); // bid, ask price; bid, ask volume
    Int(f, 1000000), Int(f, 12340000);                    // volume, amount (yuan)
    Int(f, 77);                                           // open interest
    f.push_back(0x16);                                    // side 1, volume flag 1, last flag 2
    Int(f, 400000), Int(f, 600000), Int(f, 300);          // inner, outer, current volume
    Int(f, 9);                                            // version
    const uint32_t mask = 1u << 4 | 1u << 2 | 1u << 3 | 1u << 10 | 1u << 20 | 1u << 5 | 1u << 15 | 1u << 26 | 1u << 29;
    const Bytes packed = Snapshot(1, 321, mask, f);

    tagStockBaseIndex inst = codectest::InstrumentOf(1, 1, 2);
    tagMARKETDATABase r;
    memset(&r, 0, sizeof r);
    ASSERT_EQ(unzip_snapshot_client_bounded(20240614, packed.data(), packed.size(), &r, &inst), (int32_t)packed.size());
    EXPECT_EQ(r.last, 1234);
    EXPECT_EQ(r.preClose, 1200);
    EXPECT_EQ(r.open, 1210);
    EXPECT_EQ(r.high, 1250);
    EXPECT_EQ(r.low, 1190);
    EXPECT_EQ(r.time, 342000);
    EXPECT_EQ(r.bidPrice[0], 1233);
    EXPECT_EQ(r.askPrice[0], 1235);
    EXPECT_EQ(r.bidVolume[0], 500);
    EXPECT_EQ(r.askVolume[0], 700);
    EXPECT_EQ(r.bidPrice[1], 0);
    EXPECT_EQ(r.volume, 1000000);
    EXPECT_EQ(r.amount, 12340000);
    EXPECT_EQ(r.openInterest, 77);
    EXPECT_EQ(r.extra2, 0);
    EXPECT_EQ(r.tradeSide, 1);
    EXPECT_EQ(r.volumeFlag, 1);
    EXPECT_EQ(r.lastPriceFlag, 2);
    EXPECT_EQ(r.innerVolume, 400000);
    EXPECT_EQ(r.outerVolume, 600000);
    EXPECT_EQ(r.currentVolume, 300);
    EXPECT_EQ(r.version, 9);
    EXPECT_EQ(r.market, 1);
    EXPECT_EQ(r.tradeDate, 20240614);
    EXPECT_EQ(r.state, 2);
    EXPECT_EQ(r.averagePrice, 12340);   // amount x 10^2 x 10 / volume: tenths of a price unit

    Bytes again(600, 0);
    ASSERT_EQ(zip_snapshot_client_bounded(321, &r, &inst, again.data(), again.size()), (int32_t)packed.size());
    again.resize(packed.size());
    EXPECT_EQ(again, packed);
}

// Futures of market 6: last (bit 5), previous close and open (2), previous settlement,
// settlement and extra value 2 (3), high and low (4), time, depth level 1 (bid price 11, ask
// price 21, bid volume 6, ask volume 16), volume and amount (27), open interest (28); always the
// status byte, three volumes, open-interest change, four raw bytes, the related block, the state
// byte of market 6 and the version.
TEST(WireVectors, FuturesFullSnapshotOfMarketSix) {
    Bytes f;
    Int(f, 3500);                                         // last
    Int(f, 3400), Int(f, 3450);                           // previous close, open
    Int(f, 3410), Int(f, 3490), Int(f, 12);               // previous settlement, settlement, extra 2
    Int(f, 3520), Int(f, 3390);                           // high, low
    Int(f, 756000);                                       // time 21:00:00.0
    Int(f, 3499), Int(f, 3501), Int(f, 20), Int(f, 30);   // depth level 1
    Int(f, 5000), Int(f, 175000000);                      // volume, amount
    Int(f, 88000);                                        // open interest
    f.push_back(0x05);                                    // side 0, volume flag 1, last flag 1
    Int(f, 2000), Int(f, 3000), Int(f, 4);                // inner, outer, current volume
    Int(f, -15);                                          // open-interest change
    f.push_back(6), f.push_back(1), f.push_back(0xAB), f.push_back(0xCD);   // nature, related flag, bytes 2-3
    f.push_back(3), f.push_back(6);                       // both texts, six bytes each
    Raw(f, "rb2410"), Raw(f, std::string("rb24\0x", 6));  // the shorter text brings its terminator
    Int(f, -25);                                          // related value
    f.push_back(1);                                       // state: evening part of the night session
    Int(f, 44);                                           // version
    const uint32_t mask = 1u << 5 | 1u << 2 | 1u << 3 | 1u << 4 | 1u << 11 | 1u << 21 | 1u << 6 | 1u << 16 |
                          1u << 27 | 1u << 28;
    const Bytes packed = Snapshot(6, 17, mask, f);

    tagStockBaseIndex inst = codectest::InstrumentOf(6, 5, 0, 10);
    tagMARKETDATABase r;
    memset(&r, 0, sizeof r);
    ASSERT_EQ(unzip_future_client_bounded(20240614, packed.data(), packed.size(), &r, &inst), (int32_t)packed.size());
    EXPECT_EQ(r.last, 3500);
    EXPECT_EQ(r.preClose, 3400);
    EXPECT_EQ(r.open, 3450);
    EXPECT_EQ(r.preSettle, 3410);
    EXPECT_EQ(r.settle, 3490);
    EXPECT_EQ(r.extra2, 12);
    EXPECT_EQ(r.high, 3520);
    EXPECT_EQ(r.low, 3390);
    EXPECT_EQ(r.time, 756000);
    EXPECT_EQ(r.bidPrice[0], 3499);
    EXPECT_EQ(r.askPrice[0], 3501);
    EXPECT_EQ(r.bidVolume[0], 20);
    EXPECT_EQ(r.askVolume[0], 30);
    EXPECT_EQ(r.volume, 5000);
    EXPECT_EQ(r.amount, 175000000);
    EXPECT_EQ(r.openInterest, 88000);
    EXPECT_EQ(r.tradeSide, 0);
    EXPECT_EQ(r.innerVolume, 2000);
    EXPECT_EQ(r.outerVolume, 3000);
    EXPECT_EQ(r.currentVolume, 4);
    EXPECT_EQ(r.openInterestChange, -15);
    EXPECT_EQ(r.tradeNature, 6);
    EXPECT_EQ(r.relatedFlag, 1);
    EXPECT_EQ(r.futuresByte2, 0xAB);
    EXPECT_EQ(r.futuresByte3, 0xCD);
    EXPECT_STREQ(r.relatedCode1, "rb2410");
    EXPECT_STREQ(r.relatedCode2, "rb24");
    EXPECT_EQ(r.relatedValue, -25);
    EXPECT_EQ(r.state, 1);
    EXPECT_EQ(r.version, 44);
    EXPECT_EQ(r.averagePrice, 35000);   // amount x 10 / (volume x multiplier 10)

    Bytes again(600, 0);
    ASSERT_EQ(zip_future_client_bounded(17, &r, &inst, again.data(), again.size()), (int32_t)packed.size());
    again.resize(packed.size());
    EXPECT_EQ(again, packed);
}

// Commodities (market 7): last and open interest (bit 5), previous close and open (2), previous
// settlement and settlement (3), high and low (4), time, depth level 1, volume and amount (26),
// extra value 2 (27); always the status byte, three volumes, open-interest change, trade nature,
// state and version.
TEST(WireVectors, CommodityFullSnapshot) {
    Bytes f;
    Int(f, 560000), Int(f, 9100);                         // last, open interest
    Int(f, 558000), Int(f, 559000);                       // previous close, open
    Int(f, 557500), Int(f, 561000);                       // previous settlement, settlement
    Int(f, 562000), Int(f, 556000);                       // high, low
    Int(f, 330000);                                       // time
    Int(f, 559900), Int(f, 560100), Int(f, 7), Int(f, 9); // depth level 1
    Int(f, 120), Int(f, 67200000000LL);                   // volume, amount
    Int(f, 42000);                                        // extra value 2
    f.push_back(0x25);                                    // side 2, volume flag 1, last flag 1
    Int(f, 60), Int(f, 50), Int(f, 10);                   // inner, outer, current volume
    Int(f, 3);                                            // open-interest change
    f.push_back(2), f.push_back(2);                       // trade nature, state
    Int(f, 5);                                            // version
    const uint32_t mask = 1u << 5 | 1u << 2 | 1u << 3 | 1u << 4 | 1u << 11 | 1u << 21 | 1u << 6 | 1u << 16 |
                          1u << 26 | 1u << 27;
    const Bytes packed = Snapshot(7, 2, mask, f);

    tagStockBaseIndex inst = codectest::InstrumentOf(7, 9, 0, 1000);
    tagMARKETDATABase r;
    memset(&r, 0, sizeof r);
    ASSERT_EQ(unzip_commodity_client_bounded(20240614, packed.data(), packed.size(), &r, &inst),
              (int32_t)packed.size());
    EXPECT_EQ(r.last, 560000);
    EXPECT_EQ(r.openInterest, 9100);
    EXPECT_EQ(r.preClose, 558000);
    EXPECT_EQ(r.open, 559000);
    EXPECT_EQ(r.preSettle, 557500);
    EXPECT_EQ(r.settle, 561000);
    EXPECT_EQ(r.high, 562000);
    EXPECT_EQ(r.low, 556000);
    EXPECT_EQ(r.time, 330000);
    EXPECT_EQ(r.bidPrice[0], 559900);
    EXPECT_EQ(r.askPrice[0], 560100);
    EXPECT_EQ(r.bidVolume[0], 7);
    EXPECT_EQ(r.askVolume[0], 9);
    EXPECT_EQ(r.volume, 120);
    EXPECT_EQ(r.amount, 67200000000LL);
    EXPECT_EQ(r.extra2, 42000);
    EXPECT_EQ(r.tradeSide, 2);
    EXPECT_EQ(r.innerVolume, 60);
    EXPECT_EQ(r.outerVolume, 50);
    EXPECT_EQ(r.currentVolume, 10);
    EXPECT_EQ(r.openInterestChange, 3);
    EXPECT_EQ(r.tradeNature, 2);
    EXPECT_EQ(r.state, 2);
    EXPECT_EQ(r.version, 5);
    EXPECT_EQ(r.averagePrice, 5600000);   // amount x 10 / (volume x multiplier 1000)

    Bytes again(600, 0);
    ASSERT_EQ(zip_commodity_client_bounded(2, &r, &inst, again.data(), again.size()), (int32_t)packed.size());
    again.resize(packed.size());
    EXPECT_EQ(again, packed);
}

// Daily bars: date, close K, open/high/low/previous close/sixth price as differences to K, the
// extension of the instrument type, amount and volume, the bar flag, sums 3-5.
TEST(WireVectors, DailyBarsPerInstrumentType) {
    struct Case {
        const char* what;
        int type;
        bool typeOneExtension, futuresExtension;
    };
    const Case cases[] = {
        {"stock (no extension)", 0, false, false},
        {"index (type 1)", 1, true, false},
        {"futures (type 5)", 5, false, true},
        {"type 9 (no extension)", 9, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b;
        Int(b, 20240614);                                   // date
        Int(b, 1500);                                       // close
        Int(b, -20), Int(b, 30), Int(b, -40), Int(b, -10), Int(b, 0);   // open, high, low, previous close, sixth
        if (c.typeOneExtension) Int(b, 700), Int(b, 50);    // extension 2, extension 1 - extension 2
        if (c.futuresExtension) {
            Int(b, 5), Int(b, -5);                          // extension 1 - K, extension 2 - K
            Int(b, 900), Int(b, 100);                       // extension 3, extension 4 - extension 3
            b.push_back(1), b.push_back(7), b.push_back(8); // related flag, futures bytes 2 and 3
            b.push_back(1), b.push_back(4);                 // first text only, four bytes
            Raw(b, "ag12");
        }
        Int(b, 99000000), Int(b, 66000);                    // amount, volume
        b.push_back(0x5A);                                  // bar flag
        Int(b, 1), Int(b, 2), Int(b, 3);                    // sums 3-5

        tagHistoryData d;
        memset(&d, 0xEE, sizeof d);   // the decoder clears the record first
        ASSERT_EQ(unzip_hisdata_bounded(c.type, &d, 1, b.data(), b.size()), (int32_t)b.size());
        EXPECT_EQ(d.date, 20240614);
        EXPECT_EQ(d.close, 1500);
        EXPECT_EQ(d.open, 1480);
        EXPECT_EQ(d.high, 1530);
        EXPECT_EQ(d.low, 1460);
        EXPECT_EQ(d.preClose, 1490);
        EXPECT_EQ(d.price6, 1500);
        EXPECT_EQ(d.ext2, c.typeOneExtension ? 700 : c.futuresExtension ? 1495 : 0);
        EXPECT_EQ(d.ext1, c.typeOneExtension ? 750 : c.futuresExtension ? 1505 : 0);
        EXPECT_EQ(d.ext3, c.futuresExtension ? 900 : 0);
        EXPECT_EQ(d.ext4, c.futuresExtension ? 1000 : 0);
        EXPECT_EQ(d.relatedFlag, c.futuresExtension ? 1 : 0);
        EXPECT_STREQ(d.relatedCode1, c.futuresExtension ? "ag12" : "");
        EXPECT_EQ(d.amount, 99000000);
        EXPECT_EQ(d.volume, 66000);
        EXPECT_EQ(d.flag, 0x5A);
        EXPECT_EQ(d.sum3, 1);
        EXPECT_EQ(d.sum4, 2);
        EXPECT_EQ(d.sum5, 3);

        Bytes again(200, 0);
        ASSERT_EQ(zip_hisdata_bounded(c.type, &d, 1, again.data(), again.size()), (int32_t)b.size());
        again.resize(b.size());
        EXPECT_EQ(again, b);
    }
}

}  // namespace
