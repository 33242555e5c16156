#pragma once
// Packed snapshots (full and incremental) of the four families: stocks, futures, commodities and
// options. Each family is one table of rows; a row is a group of fields behind one presence-mask
// bit (or always present) and says in which forms it travels. The same table drives the full
// writer and reader and the incremental writer and reader.
#include <cstddef>
#include <cstdint>

#include "quorrecords.h"
#include "zipstream.h"

namespace quorzip {

enum class SnapOp : uint8_t {
    I32,       // packed integer, 32-bit reader
    I64,       // packed integer, 64-bit reader
    I32x64,    // 64-bit field carried as a 32-bit value, sign-extended
    U8,        // one raw byte (replaced, also in updates)
    Raw,       // `len` raw bytes (replaced)
    RawText,   // `len` raw bytes of text, stored terminated (replaced)
    SnapFlag,  // no bytes: the snapshot flag is the row's mask bit
    Time,      // full: a number; update: shorthand bits 0/1 or a difference
    Depth,     // the depth block, bits from the family
    Status,    // trade side, volume flag and last-price flag in one byte
    Related,   // the related-code text block after the flag at `off`
    StateM6,   // snapshot state byte, market 6 only
    State,     // snapshot state byte
};

enum SnapForm : uint8_t { kFull = 1, kIncr = 2, kBoth = 3 };

// What an update derives from a row besides adding its differences.
enum class SnapRole : uint8_t {
    Plain,
    Last,              // last price: last-price flag and trade side
    Volume,            // volume then amount: the inner/outer split
    OpenInterestFut,   // futures open interest: change against the instrument's previous one
    OpenInterest,      // open-interest difference is the change itself (commodities, options)
    RelatedValue,      // update only: related value when the record holds a second related code
};

struct SnapItem {
    SnapOp op;
    uint16_t off;
    uint8_t len;
};

struct SnapRow {
    uint8_t forms;
    int8_t bit;     // presence bit with the 32-bit mask, -1 = always present
    int8_t bit64;   // with the 64-bit mask (stocks)
    SnapRole role;
    uint8_t count;
    SnapItem items[5];
};

struct DepthBits {
    int8_t bidPrice, askPrice, bidVolume, askVolume;   // level 1's bit; level k adds k - 1
};

enum class AvgRule : uint8_t {
    StockFull,      // volume 0: previous close x 10; index: 0; else amount / volume
    StockIncr,      // index: 0; volume and amount: amount / volume; else previous close x 10
    FuturesFull,    // volume 0: previous close x 10; market 5: / volume; else / (volume x multiplier)
    FuturesIncr,    // volume or amount 0: previous settlement x 10; then as FuturesFull
    Commodity,      // market 8: 0; volume or amount 0: previous settlement x 10; else / (volume x multiplier)
};

struct SnapFamily {
    const SnapRow* rows;
    size_t rowCount;
    bool stocks;                 // header bit 13 chooses the mask width; 10 levels with 64 bits
    DepthBits depth32, depth64;
    int32_t timeStep0, timeStep1;   // update shorthands of mask bits 0 and 1
    AvgRule fullAverage, incrAverage;
    bool lastFlagNeedsVolume;    // futures, options: a new last price without volume clears the flag
    bool tradeNature;            // futures, commodities, options
    bool market8PreviousLast;    // commodities: market 8 keeps the previous last price in open interest
};


// What the codecs read of the instrument record.
struct InstrumentFacts {
    int type;
    int decimals;
    int32_t multiplier;
    int32_t preOpenInterest;
};
InstrumentFacts FactsOf(const tagStockBaseIndex& instrument);

// Average price by rule, half up, clamped to the int32 range; a multiplier <= 0 takes the
// fallback of a zero volume.
int32_t AveragePrice(const tagMARKETDATABase& r, AvgRule rule, const InstrumentFacts& inst);

// Bounded codecs; results as the exports (bytes, or -1).
int32_t ReadFull(const SnapFamily& fam, int32_t tradeDate, const uint8_t* in, size_t avail,
                 tagMARKETDATABase* record, const InstrumentFacts& inst);
int32_t ReadIncr(const SnapFamily& fam, int32_t tradeDate, const uint8_t* in, size_t avail,
                 tagMARKETDATABase* record, const InstrumentFacts& inst, uint8_t countFlag);
// before == null: the full form of `after`; else the update from before to after.
int32_t WriteSnap(const SnapFamily& fam, uint32_t listPos, const tagMARKETDATABase* before,
                  const tagMARKETDATABase& after, uint8_t* out, size_t room);

}  // namespace quorzip

#include "snapshot_tables.h"
