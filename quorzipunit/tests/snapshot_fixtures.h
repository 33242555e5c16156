/*
 * Builds the instruments and snapshot records that the round-trip tests feed to the codecs.
 * FillCommon clears a record and sets the fields shared by all families; the family builders call
 * it first and then add or override their own. Values are chosen to differ between fields and from
 * zero, so that a lost or swapped field shows in a byte comparison.
 */
#pragma once
// Snapshot records of each family with every transmitted field set, for round trips.
#include <cstring>

#include "quorzipunit.h"

namespace codectest {

inline tagStockBaseIndex InstrumentOf(int market, int type, int decimals, int32_t multiplier = 1,
                                      int32_t preOpenInterest = 0) {
    tagStockBaseIndex s;
    memset(&s, 0, sizeof s);
    // Market in bits 0-7, type from bit 8, decimals from bit 16: market 3, type 6 and 1 decimal
    // give 0x10603.
    s.key = (uint64_t)market | (uint64_t)type << 8 | (uint64_t)decimals << 16;
    s.multiplier = multiplier;
    s.preOpenInterest = preOpenInterest;
    return s;
}

inline void FillCommon(tagMARKETDATABase& r, int market, int levels) {
    // Wipes whatever the caller has set, so fields of a family are assigned after this call.
    memset(&r, 0, sizeof r);
    r.market = (uint8_t)market;
    r.time = 342000 + 12345;
    r.preClose = 10000;
    r.open = 10010;
    r.high = 10100;
    r.low = 9900;
    r.last = 10050;
    for (int k = 0; k < levels; ++k) {
        r.bidPrice[k] = 10049 - k;
        r.askPrice[k] = 10051 + k;
        // Exceeds 32 bits at each level, while the ask volumes stay small.
        r.bidVolume[k] = 100 * (k + 1) + ((int64_t)1 << 40);
        r.askVolume[k] = 200 * (k + 1);
    }
    r.askVolume[1] = 0;   // a zero value inside the depth is not sent
    r.volume = 123456789012LL;
    r.amount = 1234567890123456LL;
    r.tradeSide = 1;
    r.volumeFlag = 1;
    r.lastPriceFlag = 1;
    r.innerVolume = 1000;
    r.outerVolume = 2000;
    r.currentVolume = 30;
    r.version = 77;
    r.state = 2;
}

inline tagMARKETDATABase StockRecord(int levels) {
    tagMARKETDATABase r;
    FillCommon(r, 1, levels);
    r.snapshotFlag = 1;
    r.extra1 = -5;
    r.preSettle = 9990;
    r.settle = 9995;
    r.extra2 = 42;
    r.openInterest = 43;
    r.extra3 = -44;
    r.tradeSide = -3;   // status nibble 13 reads back sign-extended
    return r;
}

inline tagMARKETDATABase FuturesRecord(int market) {
    tagMARKETDATABase r;
    FillCommon(r, market, 5);
    r.snapshotFlag = 1;
    r.preSettle = 9990;
    r.settle = 9995;
    r.extra2 = 4800;
    r.extra1 = 9;
    r.openInterest = 5000;
    r.openInterestChange = -12;
    r.tradeNature = 5;
    r.relatedFlag = 1;
    r.futuresByte2 = 2;
    r.futuresByte3 = 3;
    strcpy(r.relatedCode1, "IF2406");
    // Shorter than the first code, so the two lengths differ when they are packed together.
    strcpy(r.relatedCode2, "IF24");
    r.relatedValue = 12345;
    // Only market 6 transmits its state; the 2 from FillCommon stays for the others because that
    // is what their reader fills in.
    if (market == 6) r.state = 1;
    return r;
}

inline tagMARKETDATABase CommodityRecord(int market) {
    tagMARKETDATABase r;
    FillCommon(r, market, 5);
    r.openInterest = 10040;
    r.preSettle = 9990;
    r.settle = 9995;
    r.extra2 = 31000;
    r.openInterestChange = 8;
    r.tradeNature = 2;
    // Not the usual 2, so the round trip proves that the state was transmitted.
    r.state = 3;
    return r;
}

}  // namespace codectest
