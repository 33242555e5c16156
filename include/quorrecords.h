#pragma once
// The four market-data records every module shares. They travel in server payloads, live in
// cache and quote files and pass between modules unchanged, so their layouts are fixed: packed,
// little-endian, the same in the 32-bit and the 64-bit build. Prices are whole numbers in units
// of 10^-decimals of the instrument (see StockPriceDecimals); volumes and amounts are 64-bit.
#include <cstddef>
#include <cstdint>
#include <cstring>

#pragma pack(push, 1)

// One instrument of a market's code list (172 bytes).
struct tagStockBaseIndex {
    uint64_t key;               // bit fields: see the Stock* accessors below
    char code[15];              // NUL-terminated
    char code2[15];             // second code of a contract
    char name[21];              // code page 936 text, at most 20 bytes, last byte 0
    wchar_t wcode[15];          // code as UTF-16
    wchar_t wname[21];          // name as UTF-16
    int32_t preClose;           // previous close
    uint8_t customFlag;         // 1 marks a user-defined symbol
    char productCode[10];       // futures product (variety) code
    int32_t preSettle;          // previous settlement (futures)
    int32_t preOpenInterest;    // previous open interest (futures)
    int32_t limitUp;
    int32_t limitDown;
    int32_t multiplier;         // units per lot
    int32_t futuresValue6;      // carried through, read by nobody
    uint16_t listPos;           // position in the market's code list and snapshot array
};

// The real-time snapshot of one instrument (492 bytes).
struct tagMARKETDATABase {
    uint8_t state;              // trading phase: 1 evening part, 2 day part, 3 after midnight (market 8)
    int32_t time;               // tenths of a second since midnight
    int32_t preClose;
    int32_t open;
    int32_t high;
    int32_t low;
    int32_t last;
    int64_t bidVolume[10];      // level 1 first
    int32_t bidPrice[10];
    int64_t askVolume[10];
    int32_t askPrice[10];
    int32_t extra1;             // carried through
    int64_t volume;             // cumulative volume of the day
    int64_t amount;             // cumulative amount of the day
    int32_t preSettle;
    int32_t settle;
    int32_t extra2;             // commodities: open interest; futures: previous open interest for minute bars
    int32_t openInterest;       // market 8 commodities: last price before the latest change
    uint8_t relatedFlag;        // not 0: related codes may follow
    uint8_t futuresByte2;
    uint8_t futuresByte3;
    char relatedCode1[15];
    char relatedCode2[15];
    int32_t relatedValue;
    int64_t extra3;             // stocks: carried as a 32-bit value, sign-extended
    int32_t tradeDate;          // YYYYMMDD
    uint8_t market;             // market id
    int8_t tradeSide;           // 0 buy, 1 sell, 2 neither
    uint8_t tradeNature;        // 0-7
    uint8_t snapshotFlag;
    uint8_t volumeFlag;         // 1 when the latest update carried volume
    int64_t innerVolume;
    int64_t outerVolume;
    int64_t currentVolume;      // size of the last trade
    int32_t openInterestChange;
    int32_t averagePrice;       // tenths of a price unit
    uint8_t lastPriceFlag;      // 1 when the latest update carried a new last price
    uint8_t reserved[100];      // never written by the codecs
    int32_t version;            // snapshot version; sent back by tick subscriptions
};

// Extension of a minute bar by market: futures exchanges (markets 2-6).
struct tagMinuteFuturesExt {
    int32_t preSettle;
    int32_t settle;
    int32_t preOpenInterest;
    int32_t openInterest;
    uint8_t relatedFlag;
    uint8_t futuresByte2;
    uint8_t futuresByte3;
    char relatedCode1[15];
    char relatedCode2[15];
    int32_t relatedValue;       // a price
};

// Markets 7-9.
struct tagMinuteCommodityExt {
    int32_t preSettle;
    int32_t settle;
    int32_t value3;
    uint8_t unused[41];
};

// Option exchanges, markets 10-12.
struct tagMinuteOptionExt {
    int32_t price;
    int32_t value1;
    int32_t value2;
    int64_t value64;
    int32_t value4;
    char text[12];
    uint8_t unused[17];
};

// One minute bar or minute snapshot (227 bytes); also the raw record of minute day files.
struct tagMinuteDataBase {
    uint8_t state;              // trading phase, as tagMARKETDATABase::state
    int32_t time;               // end of the minute in tenths of a second (09:25 bar: 339599)
    uint8_t snapshotFlag;
    int32_t open;
    int32_t high;
    int32_t low;
    int32_t close;
    int32_t averagePrice;       // tenths of a price unit
    int64_t volume;             // this minute
    int64_t amount;             // this minute
    int32_t dayHigh;            // filled by the minute merge
    int32_t dayLow;
    int64_t dayVolume;          // cumulative at the end of the minute
    int64_t dayAmount;
    int32_t tradeDate;          // YYYYMMDD; 0 marks an empty slot
    int32_t refPrice;           // previous close; the stream codes other prices against it
    union {
        tagMinuteFuturesExt futures;
        tagMinuteCommodityExt commodity;
        tagMinuteOptionExt option;
        uint8_t raw[53];
    } ext;
    uint8_t reserved[100];      // never written by the codecs
};

// One daily bar (122 bytes); the daily .quote files are plain arrays of these.
struct tagHistoryData {
    int32_t date;               // YYYYMMDD
    uint8_t flag;               // non-zero: the bar is skipped when a daily file is loaded
    int32_t preClose;
    int32_t open;
    int32_t high;
    int32_t low;
    int32_t close;
    int32_t price6;             // carried through
    int32_t ext1;               // instrument types 1 and 5-8
    int32_t ext2;               // instrument types 1 and 5-8
    int32_t ext3;               // instrument types 5-8
    int32_t ext4;               // instrument types 5-8
    uint8_t relatedFlag;
    uint8_t futuresByte2;
    uint8_t futuresByte3;
    char relatedCode1[15];
    char relatedCode2[15];
    int32_t relatedValue;
    int64_t amount;
    int64_t volume;
    int64_t sum3;               // carried through
    int64_t sum4;
    int64_t sum5;
};

#pragma pack(pop)

static_assert(sizeof(wchar_t) == 2, "records hold UTF-16 text");
static_assert(sizeof(tagStockBaseIndex) == 172, "instrument record");
static_assert(offsetof(tagStockBaseIndex, code2) == 23 && offsetof(tagStockBaseIndex, name) == 38 &&
              offsetof(tagStockBaseIndex, wcode) == 59 && offsetof(tagStockBaseIndex, wname) == 89 &&
              offsetof(tagStockBaseIndex, preClose) == 131 && offsetof(tagStockBaseIndex, customFlag) == 135 &&
              offsetof(tagStockBaseIndex, productCode) == 136 && offsetof(tagStockBaseIndex, preSettle) == 146 &&
              offsetof(tagStockBaseIndex, limitUp) == 154 && offsetof(tagStockBaseIndex, multiplier) == 162 &&
              offsetof(tagStockBaseIndex, listPos) == 170, "instrument record offsets");

static_assert(sizeof(tagMARKETDATABase) == 492, "snapshot record");
static_assert(offsetof(tagMARKETDATABase, time) == 1 && offsetof(tagMARKETDATABase, last) == 21 &&
              offsetof(tagMARKETDATABase, bidVolume) == 25 && offsetof(tagMARKETDATABase, bidPrice) == 105 &&
              offsetof(tagMARKETDATABase, askVolume) == 145 && offsetof(tagMARKETDATABase, askPrice) == 225 &&
              offsetof(tagMARKETDATABase, extra1) == 265 && offsetof(tagMARKETDATABase, volume) == 269 &&
              offsetof(tagMARKETDATABase, amount) == 277 && offsetof(tagMARKETDATABase, preSettle) == 285 &&
              offsetof(tagMARKETDATABase, settle) == 289 && offsetof(tagMARKETDATABase, extra2) == 293 &&
              offsetof(tagMARKETDATABase, openInterest) == 297 && offsetof(tagMARKETDATABase, relatedFlag) == 301 &&
              offsetof(tagMARKETDATABase, relatedCode1) == 304 && offsetof(tagMARKETDATABase, relatedCode2) == 319 &&
              offsetof(tagMARKETDATABase, relatedValue) == 334 && offsetof(tagMARKETDATABase, extra3) == 338 &&
              offsetof(tagMARKETDATABase, tradeDate) == 346 && offsetof(tagMARKETDATABase, market) == 350 &&
              offsetof(tagMARKETDATABase, tradeSide) == 351 && offsetof(tagMARKETDATABase, tradeNature) == 352 &&
              offsetof(tagMARKETDATABase, snapshotFlag) == 353 && offsetof(tagMARKETDATABase, volumeFlag) == 354 &&
              offsetof(tagMARKETDATABase, innerVolume) == 355 && offsetof(tagMARKETDATABase, outerVolume) == 363 &&
              offsetof(tagMARKETDATABase, currentVolume) == 371 &&
              offsetof(tagMARKETDATABase, openInterestChange) == 379 &&
              offsetof(tagMARKETDATABase, averagePrice) == 383 && offsetof(tagMARKETDATABase, lastPriceFlag) == 387 &&
              offsetof(tagMARKETDATABase, version) == 488, "snapshot record offsets");

static_assert(sizeof(tagMinuteFuturesExt) == 53 && sizeof(tagMinuteCommodityExt) == 53 &&
              sizeof(tagMinuteOptionExt) == 53, "minute extensions");
static_assert(offsetof(tagMinuteOptionExt, value64) == 12 && offsetof(tagMinuteOptionExt, value4) == 20 &&
              offsetof(tagMinuteOptionExt, text) == 24, "option extension offsets (86, 94, 98 in the bar)");
static_assert(sizeof(tagMinuteDataBase) == 227, "minute record");
static_assert(offsetof(tagMinuteDataBase, time) == 1 && offsetof(tagMinuteDataBase, snapshotFlag) == 5 &&
              offsetof(tagMinuteDataBase, open) == 6 && offsetof(tagMinuteDataBase, close) == 18 &&
              offsetof(tagMinuteDataBase, averagePrice) == 22 && offsetof(tagMinuteDataBase, volume) == 26 &&
              offsetof(tagMinuteDataBase, amount) == 34 && offsetof(tagMinuteDataBase, dayHigh) == 42 &&
              offsetof(tagMinuteDataBase, dayVolume) == 50 && offsetof(tagMinuteDataBase, dayAmount) == 58 &&
              offsetof(tagMinuteDataBase, tradeDate) == 66 && offsetof(tagMinuteDataBase, refPrice) == 70 &&
              offsetof(tagMinuteDataBase, ext) == 74 && offsetof(tagMinuteDataBase, reserved) == 127,
              "minute record offsets");

static_assert(sizeof(tagHistoryData) == 122, "daily record");
static_assert(offsetof(tagHistoryData, flag) == 4 && offsetof(tagHistoryData, preClose) == 5 &&
              offsetof(tagHistoryData, close) == 21 && offsetof(tagHistoryData, ext1) == 29 &&
              offsetof(tagHistoryData, relatedFlag) == 45 && offsetof(tagHistoryData, relatedCode1) == 48 &&
              offsetof(tagHistoryData, relatedValue) == 78 && offsetof(tagHistoryData, amount) == 82 &&
              offsetof(tagHistoryData, volume) == 90 && offsetof(tagHistoryData, sum5) == 114,
              "daily record offsets");

// ---- the instrument key word ----------------------------------------------------------------
inline int StockMarket(const tagStockBaseIndex& s) { return (int)(s.key & 0xFF); }
inline int StockType(const tagStockBaseIndex& s) { return (int)((s.key >> 8) & 0xFF); }
inline int StockPriceDecimals(const tagStockBaseIndex& s) { return (int)((s.key >> 16) & 0x7); }
inline bool StockFlag23(const tagStockBaseIndex& s) { return ((s.key >> 23) & 1) != 0; }
inline bool StockFlag25(const tagStockBaseIndex& s) { return ((s.key >> 25) & 1) != 0; }
inline int StockNightEndCode(const tagStockBaseIndex& s) { return (int)((s.key >> 55) & 0x3); }
inline int StockContractKind(const tagStockBaseIndex& s) { return (int)((s.key >> 57) & 0x3); }

// Two records name the same instrument: same market and code.
inline bool SameInstrument(const tagStockBaseIndex& a, const tagStockBaseIndex& b) {
    return StockMarket(a) == StockMarket(b) && strncmp(a.code, b.code, sizeof a.code) == 0;
}

// The scale of a price with `decimals` decimals (see StockPriceDecimals): 10^decimals, 1 for 0
// or fewer.
inline double Pow10(int decimals) {
    double p = 1;
    while (decimals-- > 0) p *= 10;
    return p;
}

// ---- the header word ahead of packed snapshots and minute bars --------------------------------
enum { kHeaderFormSnapshot = 1, kHeaderFormMinute = 2 };
inline unsigned HeaderForm(uint32_t w) { return w & 0xF; }
inline unsigned HeaderBodyLength(uint32_t w) { return (w >> 4) & 0x1FF; }
inline bool HeaderMask32(uint32_t w) { return ((w >> 13) & 1) != 0; }
inline unsigned HeaderMarket(uint32_t w) { return (w >> 14) & 0x1F; }
inline unsigned HeaderListPos(uint32_t w) { return w >> 19; }
