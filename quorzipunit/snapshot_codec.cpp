// The walkers over the snapshot tables: full reader and writer, update reader and writer, and
// what an update derives.
#include <cmath>
#include <cstring>
#include <type_traits>

#include "quorzipunit.h"
#include "snapshot.h"

namespace quorzip {

// Resolves type and decimals once through StockType and StockPriceDecimals, so the averaging and
// the update reader work from four plain numbers.
InstrumentFacts FactsOf(const tagStockBaseIndex& inst) {
    return {StockType(inst), StockPriceDecimals(inst), inst.multiplier, inst.preOpenInterest};
}

namespace {

// Both range tests come before the cast, because casting a double that does not fit an int32 is
// undefined. Inside the range the fraction is dropped towards zero; NaN gives 0.
int32_t Clamp32(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return (int32_t)v;
}

// Multiplies in double so that a large price saturates instead of overflowing: 214748365 x 10 is
// 2147483650, which Clamp32 turns into INT32_MAX.
int32_t Times10(int32_t price) { return Clamp32((double)price * 10.0); }

// floor(amount x 10^decimals x 10 / divisor + 0.5) in double: the product overflows 64 bits for
// large amounts. The floor is taken by hand inside the int32 range (the library call costs as
// much as the rest of the average); beyond it Clamp32 decides alone.
int32_t Divide(int64_t amount, int decimals, double divisor) {
    // The index is masked with 7 to stay inside these eight entries, so a decimals value of 8
    // would wrap round to a factor of 1.
    static const double kPow10[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7};
    // The added 0.5 followed by a floor rounds half up. Amount 1, decimals 0 and divisor 4 give
    // 2.5 + 0.5 = 3, so the result is 3.
    const double x = (double)amount * kPow10[decimals & 7] * 10.0 / divisor + 0.5;
    if (!(x >= -2147483648.0 && x < 2147483648.0)) return Clamp32(x);   // also NaN
    double whole = (double)(int64_t)x;   // towards zero
    // The cast truncates, which for a negative fraction lands one above the floor: x = -2.25 gives
    // -2 and is corrected to -3.
    if (whole > x) whole -= 1;
    return (int32_t)whole;
}

}  // namespace

// The result is ten times finer than the record's prices, hence Times10 on each fallback price.
// Volume, amount, market and the previous prices are taken from the record, so both readers call
// this after all of those have been decoded.
int32_t AveragePrice(const tagMARKETDATABase& r, AvgRule rule, const InstrumentFacts& inst) {
    const bool market5 = r.market == 5;
    // volume x multiplier; a multiplier that is not positive cannot divide: take the fallback.
    auto byLot = [&](int32_t fallback) {
        // Tested before the multiplier, so market 5 gets a real average even when the instrument's
        // multiplier is 0.
        if (market5) return Divide(r.amount, inst.decimals, (double)r.volume);
        if (inst.multiplier <= 0) return fallback;
        return Divide(r.amount, inst.decimals, (double)r.volume * inst.multiplier);
    };
    switch (rule) {
    case AvgRule::StockFull:
        // Volume is tested before the type, so an index without volume gets the previous close x
        // 10 and gets 0 once it has volume.
        if (r.volume == 0) return Times10(r.preClose);
        if (inst.type == 3) return 0;
        return Divide(r.amount, inst.decimals, (double)r.volume);
    case AvgRule::StockIncr:
        // Here the type comes first, the reverse of StockFull: an index gives 0 whether or not it
        // has volume.
        if (inst.type == 3) return 0;
        if (r.volume != 0 && r.amount != 0) return Divide(r.amount, inst.decimals, (double)r.volume);
        return Times10(r.preClose);
    case AvgRule::FuturesFull:
        if (r.volume == 0) return Times10(r.preClose);
        return byLot(Times10(r.preClose));
    case AvgRule::FuturesIncr:
        // An amount of 0 with some volume takes the fallback here, whereas FuturesFull would carry
        // on and divide it to 0.
        if (r.volume == 0 || r.amount == 0) return Times10(r.preSettle);
        return byLot(Times10(r.preSettle));
    case AvgRule::Commodity:
        if (r.market == 8) return 0;
        if (r.volume == 0 || r.amount == 0) return Times10(r.preSettle);
        // Written out instead of calling byLot, because this rule has no exception for market 5.
        if (inst.multiplier <= 0) return Times10(r.preSettle);
        return Divide(r.amount, inst.decimals, (double)r.volume * inst.multiplier);
    }
    return 0;
}

namespace {

// Byte offsets of level 1 in the four depth columns. Level k + 1 lies 4 x k bytes further for
// prices and 8 x k for volumes, so the columns must stay plain arrays of int32 and int64.
constexpr size_t kBidPrice = offsetof(tagMARKETDATABase, bidPrice);
constexpr size_t kAskPrice = offsetof(tagMARKETDATABase, askPrice);
constexpr size_t kBidVolume = offsetof(tagMARKETDATABase, bidVolume);
constexpr size_t kAskVolume = offsetof(tagMARKETDATABase, askVolume);

// The sign test must come first, since shifting by a negative count is undefined. A bit of -1
// gives false here; callers that take -1 as "always present" test for it themselves.
bool Has(uint64_t mask, int bit) { return bit >= 0 && ((mask >> bit) & 1) != 0; }

// Returns 0 for a last price above the middle of the quotes, 1 for below and 2 for undecided. A
// quote of 0 or less counts as missing: with no bid the answer is 0, with no ask 1, with neither
// 2. The update reader books side 0 to outer volume and side 1 to inner volume.
int8_t TradeSide(int32_t last, int32_t bid, int32_t ask) {
    if (bid <= 0 && ask <= 0) return 2;
    if (bid <= 0) return 0;
    if (ask <= 0) return 1;
    // Summing in double avoids int overflow and keeps the half: bid 100 and ask 103 give 101.5, so
    // 102 is side 0 and 101 is side 1.
    double mid = ((double)bid + (double)ask) / 2;
    return last > mid ? 0 : last < mid ? 1 : 2;
}

// Classifies a trade by how the open-interest change compares with its volume. With volume 5, a
// change of 5 gives 2, a change of 3 gives 0 or 1 by side, and a change of -5 gives 6. The
// undecided side 2 is treated like side 1 throughout.
uint8_t TradeNature(int64_t change, int64_t volume, int side) {
    if (change > 0) return change >= volume ? 2 : side == 0 ? 0 : 1;
    if (change == 0) return side == 0 ? 3 : 7;
    return -change >= volume ? 6 : side == 0 ? 4 : 5;
}

// Reads one number or byte item; `add`: the value is a difference to add.
QUORZIP_INLINE void ReadValue(BodyReader& in, const SnapItem& it, uint8_t* rec, bool add) {
    // Byte and raw items ignore `add`: they replace the field in an update too, which is why
    // WriteValue sends them whole.
    switch (it.op) {
    case SnapOp::I32: {
        int32_t v = in.I32();
        Put<int32_t>(rec, it.off, add ? Add32(Get<int32_t>(rec, it.off), v) : v);
        break;
    }
    case SnapOp::I64: {
        int64_t v = in.I64();
        Put<int64_t>(rec, it.off, add ? Add64(Get<int64_t>(rec, it.off), v) : v);
        break;
    }
    case SnapOp::I32x64: {
        // The 32-bit value is widened with its sign before the addition, so a negative difference
        // lowers the whole 64-bit field.
        int64_t v = in.I32();
        Put<int64_t>(rec, it.off, add ? Add64(Get<int64_t>(rec, it.off), v) : v);
        break;
    }
    case SnapOp::U8: rec[it.off] = in.U8(); break;
    case SnapOp::Raw: in.Bytes(rec + it.off, it.len); break;
    case SnapOp::RawText: in.Text((char*)rec + it.off, it.len, it.len); break;
    default: break;
    }
}

// Whether a value item is worth sending: non-zero (full form) or changed (update).
bool ValueSent(const SnapItem& it, const uint8_t* before, const uint8_t* after) {
    size_t n = 0;
    switch (it.op) {
    case SnapOp::I32: n = 4; break;
    case SnapOp::I64: n = 8; break;
    // Taking the first four bytes as the low half relies on little-endian storage.
    case SnapOp::I32x64: n = 4; break;   // only the low 32 bits travel
    case SnapOp::U8: n = 1; break;
    case SnapOp::Raw: case SnapOp::RawText: n = it.len; break;
    // Flag, time, depth, status, related and state ops end here, so they cannot by themselves mark
    // a row as present. WriteSnap handles the snapshot flag separately; the others need a row that
    // is present for another reason, such as bit -1.
    default: return false;
    }
    if (before) return memcmp(before + it.off, after + it.off, n) != 0;
    for (size_t i = 0; i < n; ++i) if (after[it.off + i]) return true;
    return false;
}

// The counterpart of ReadValue: both must treat each op alike, or every later field in the body is
// read from the wrong place. Numbers go out as after minus before, so 100 to 130 sends 30.
void WriteValue(Writer& out, const SnapItem& it, const uint8_t* before, const uint8_t* after) {
    switch (it.op) {
    case SnapOp::I32: {
        int32_t v = Get<int32_t>(after, it.off);
        out.Int(before ? Sub32(v, Get<int32_t>(before, it.off)) : v);
        break;
    }
    case SnapOp::I64: {
        int64_t v = Get<int64_t>(after, it.off);
        out.Int(before ? Sub64(v, Get<int64_t>(before, it.off)) : v);
        break;
    }
    case SnapOp::I32x64: {
        // Narrowed before the subtraction, so the difference also fits the 32-bit reader.
        int32_t v = (int32_t)Get<int64_t>(after, it.off);
        out.Int(before ? Sub32(v, (int32_t)Get<int64_t>(before, it.off)) : v);
        break;
    }
    case SnapOp::U8: out.U8(after[it.off]); break;
    case SnapOp::Raw: case SnapOp::RawText: out.Bytes(after + it.off, it.len); break;
    default: break;
    }
}

int DepthLevels(const SnapFamily& fam, bool wide) { return fam.stocks && wide ? 10 : 5; }

template <class T> QUORZIP_INLINE void Store(uint8_t* rec, size_t off, T v, bool add) {
    // The sum is formed in the unsigned type because it wraps there, while signed overflow would
    // be undefined.
    if (add) v = (T)((std::make_unsigned_t<T>)Get<T>(rec, off) + (std::make_unsigned_t<T>)v);
    Put<T>(rec, off, v);
}

// The depth block: per level, bid price, ask price, bid volume, ask volume, each when its bit is
// set. Instantiated per level count and form, so the levels unroll into straight code.
template <int levels, bool add>
QUORZIP_INLINE void ReadDepthOf(BodyReader& in, const DepthBits& bits, uint64_t mask, uint8_t* rec) {
    // The mask shifted so that bit k stands for level k + 1 of each of the four columns.
    const uint64_t bidPrices = mask >> bits.bidPrice, askPrices = mask >> bits.askPrice;
    const uint64_t bidVolumes = mask >> bits.bidVolume, askVolumes = mask >> bits.askVolume;
#pragma GCC unroll 10
    for (int k = 0; k < levels; ++k) {
        // The order of these four reads within a level, and level by level, is the order in which
        // WriteDepth emits them. Changing one side alone breaks the format.
        if ((bidPrices >> k) & 1) Store<int32_t>(rec, kBidPrice + 4 * k, in.I32(), add);
        if ((askPrices >> k) & 1) Store<int32_t>(rec, kAskPrice + 4 * k, in.I32(), add);
        if ((bidVolumes >> k) & 1) Store<int64_t>(rec, kBidVolume + 8 * k, in.I64(), add);
        if ((askVolumes >> k) & 1) Store<int64_t>(rec, kAskVolume + 8 * k, in.I64(), add);
    }
}

// Turns the two run-time choices into template arguments. A level count other than 10 is handled
// as 5, which matches the two results of DepthLevels.
QUORZIP_INLINE void ReadDepth(BodyReader& in, const DepthBits& bits, int levels, uint64_t mask, uint8_t* rec, bool add) {
    if (levels == 10) {
        if (add) ReadDepthOf<10, true>(in, bits, mask, rec);
        else ReadDepthOf<10, false>(in, bits, mask, rec);
    } else {
        if (add) ReadDepthOf<5, true>(in, bits, mask, rec);
        else ReadDepthOf<5, false>(in, bits, mask, rec);
    }
}

// Writes the cells and sets their mask bits in the same pass, so the mask is complete only after
// this returns. WriteSnap therefore stores the mask at the very end.
void WriteDepth(Writer& out, const DepthBits& bits, int levels, uint64_t* mask, const uint8_t* before,
                const uint8_t* after) {
    for (int k = 0; k < levels; ++k) {
        const SnapItem items[4] = {{SnapOp::I32, (uint16_t)(kBidPrice + 4 * k), 0},
                                   {SnapOp::I32, (uint16_t)(kAskPrice + 4 * k), 0},
                                   {SnapOp::I64, (uint16_t)(kBidVolume + 8 * k), 0},
                                   {SnapOp::I64, (uint16_t)(kAskVolume + 8 * k), 0}};
        const int8_t first[4] = {bits.bidPrice, bits.askPrice, bits.bidVolume, bits.askVolume};
        for (int f = 0; f < 4; ++f) {
            // Each cell is judged on its own: an update that changes just the ask volume of level
            // 3 costs one mask bit and one number.
            if (!ValueSent(items[f], before, after)) continue;
            *mask |= (uint64_t)1 << (first[f] + k);
            WriteValue(out, items[f], before, after);
        }
    }
}

// Whether levels 6-10 hold anything (full) or changed (update): stocks then need the 64-bit mask.
bool NeedsWideMask(const uint8_t* before, const uint8_t* after) {
    // Starts at level 6 (k = 5), because the 32-bit mask already covers levels 1 to 5.
    for (int k = 5; k < 10; ++k) {
        const SnapItem items[4] = {{SnapOp::I32, (uint16_t)(kBidPrice + 4 * k), 0},
                                   {SnapOp::I32, (uint16_t)(kAskPrice + 4 * k), 0},
                                   {SnapOp::I64, (uint16_t)(kBidVolume + 8 * k), 0},
                                   {SnapOp::I64, (uint16_t)(kAskVolume + 8 * k), 0}};
        for (const SnapItem& it : items) if (ValueSent(it, before, after)) return true;
    }
    return false;
}

uint8_t StatusByte(const tagMARKETDATABase& r) {
    // Side 1 with both flags at 1 packs to 16 + 4 + 1 = 21. A side of -1 is stored as the nibble
    // 15, which the full reader turns back into -1.
    return (uint8_t)((r.tradeSide & 0xF) << 4 | (r.volumeFlag & 3) << 2 | (r.lastPriceFlag & 3));
}

// A copy of a record in eight-byte words. The compiler's own copy of a 492-byte struct is a
// string move whose start-up alone costs more than decoding several fields; word moves pipeline.
QUORZIP_INLINE void CopyRecord(tagMARKETDATABase* to, const tagMARKETDATABase* from) {
    // For 492 bytes this is 61 words and a tail of 4 bytes.
    constexpr size_t kWords = sizeof(tagMARKETDATABase) / 8, kTail = sizeof(tagMARKETDATABase) % 8;
    uint8_t* out = reinterpret_cast<uint8_t*>(to);
    const uint8_t* in = reinterpret_cast<const uint8_t*>(from);
#pragma GCC unroll 64
    for (size_t i = 0; i < kWords; ++i) {
        // Going through a local with memcpy keeps the access legal whatever the alignment or the
        // types of the fields.
        uint64_t word;
        memcpy(&word, in + 8 * i, 8);
        memcpy(out + 8 * i, &word, 8);
    }
#pragma GCC unroll 8
    for (size_t i = 8 * kWords; i < 8 * kWords + kTail; ++i) out[i] = in[i];
}

// Opens a packed snapshot: the header word, the body copied with its padding (never read into
// the next item of a batch), the market id and the mask.
struct Opened {
    unsigned market;
    bool wide;
    // Not set by Open: the reader fills it in as the first item of the body, 8 bytes when `wide`
    // and 4 otherwise.
    uint64_t mask;
};

template <const SnapFamily& fam>
QUORZIP_INLINE bool Open(const uint8_t* data, size_t avail, PaddedBody* body, size_t* bodyLength, Opened* o) {
    if (avail < 4) return false;
    const uint32_t header = Load32(data);
    const size_t n = HeaderBodyLength(header);
    // The subtraction cannot wrap, since fewer than 4 bytes were refused above.
    if (n > avail - 4) return false;
    body->Fill(data + 4, n);
    *bodyLength = n;
    o->market = HeaderMarket(header);
    // Only stocks look at the header's width bit; the other families read a 32-bit mask whatever
    // it says.
    o->wide = fam.stocks && !HeaderMask32(header);
    return o->market <= (unsigned)kZipMaxMarket;
}

// Instantiated per family: the table is a compile-time constant, so the walk over its rows
// unrolls into straight code.
template <const SnapFamily& fam>
int32_t ReadFullOf(int32_t tradeDate, const uint8_t* data, size_t avail, tagMARKETDATABase* record,
                   const InstrumentFacts& inst) {
    PaddedBody body;
    size_t bodyLength;
    Opened o;
    if (!Open<fam>(data, avail, &body, &bodyLength, &o)) return -1;
    BodyReader in(body.bytes, bodyLength);
    o.mask = o.wide ? in.U64() : in.U32();
    // The record has not been touched yet, so there is nothing to restore.
    if (!in.ok()) return -1;
    // Decoded in place; a failed decode puts the caller's record back.
    tagMARKETDATABase backup;
    CopyRecord(&backup, record);
    tagMARKETDATABase& r = *record;
    uint8_t* rec = (uint8_t*)record;
    r.tradeDate = tradeDate;
    r.market = (uint8_t)o.market;
    // The default state, which a state row later in the walk may overwrite.
    r.state = 2;
#pragma GCC unroll 32
    // The order of rows in the table is the order of fields in the body, so moving a row changes
    // the format for reader and writer alike.
    for (size_t i = 0; i < fam.rowCount; ++i) {
        const SnapRow& row = fam.rows[i];
        if (!(row.forms & kFull)) continue;
        int bit = o.wide ? row.bit64 : row.bit;
        // An absent value row leaves its fields as the caller passed them, and the writer omits
        // zero values from the full form. The record has to arrive cleared for those fields to
        // read as zero.
        bool present = bit < 0 || Has(o.mask, bit);
#pragma GCC unroll 8
        for (int k = 0; k < row.count; ++k) {
            const SnapItem& it = row.items[k];
            switch (it.op) {
            case SnapOp::SnapFlag: r.snapshotFlag = present ? 1 : 0; break;
            // Time, depth, status, related and state items are read without asking `present`,
            // while WriteSnap skips a whole row that is absent. They therefore belong in rows with
            // bit -1.
            case SnapOp::Time: r.time = in.I32(); break;
            case SnapOp::Depth:
                ReadDepth(in, o.wide ? fam.depth64 : fam.depth32, DepthLevels(fam, o.wide), o.mask, rec, false);
                break;
            case SnapOp::Status: {
                uint8_t s = in.U8();
                int side = s >> 4;
                // Sign-extends the nibble: 15 becomes -1, 7 stays 7.
                r.tradeSide = (int8_t)(side >= 8 ? side - 16 : side);
                r.volumeFlag = (s >> 2) & 3;
                r.lastPriceFlag = s & 3;
                break;
            }
            case SnapOp::Related: ReadRelatedBlock(in, rec + it.off, 0); break;
            case SnapOp::StateM6: if (o.market == 6) r.state = in.U8(); break;
            case SnapOp::State: r.state = in.U8(); break;
            default: if (present) ReadValue(in, it, rec, false); break;
            }
        }
    }
    // The reads in the walk are not checked one by one; this single test decides whether all of
    // them stand.
    if (!in.ok()) {
        CopyRecord(record, &backup);
        return -1;
    }
    // Comes last because it needs the volume, amount and previous prices this body may have just
    // set.
    r.averagePrice = AveragePrice(r, fam.fullAverage, inst);
    return (int32_t)(4 + in.consumed());
}

}  // namespace

int32_t ReadFull(const SnapFamily& fam, int32_t tradeDate, const uint8_t* data, size_t avail,
                 tagMARKETDATABase* record, const InstrumentFacts& inst) {
    if (!data || !record) return -1;
    // The family is recognised by the address of its table, not by its content, so a copy of a
    // table would end up in the option reader below.
    if (&fam == &kStockFamily) return ReadFullOf<kStockFamily>(tradeDate, data, avail, record, inst);
    if (&fam == &kFuturesFamily) return ReadFullOf<kFuturesFamily>(tradeDate, data, avail, record, inst);
    if (&fam == &kCommodityFamily) return ReadFullOf<kCommodityFamily>(tradeDate, data, avail, record, inst);
    return ReadFullOf<kOptionFamily>(tradeDate, data, avail, record, inst);
}

namespace {

template <const SnapFamily& fam>
int32_t ReadIncrOf(int32_t tradeDate, const uint8_t* data, size_t avail, tagMARKETDATABase* record,
                   const InstrumentFacts& inst, uint8_t countFlag) {
    PaddedBody body;
    size_t bodyLength;
    Opened o;
    if (!Open<fam>(data, avail, &body, &bodyLength, &o)) return -1;
    BodyReader in(body.bytes, bodyLength);
    o.mask = o.wide ? in.U64() : in.U32();
    if (!in.ok()) return -1;
    tagMARKETDATABase entry;   // also what a failed update puts back
    // Besides the rollback, this copy supplies the old quotes, last price, open interest and trade
    // side that the derivations below compare against.
    CopyRecord(&entry, record);
    tagMARKETDATABase& r = *record;
    uint8_t* rec = (uint8_t*)record;
    r.tradeDate = tradeDate;
    r.market = (uint8_t)o.market;
    r.state = 2;
    bool lastSent = false, volumeSent = false, oiSent = false;
    int64_t volumeDiff = 0, oiDiff = 0;
    SnapRole oiRole = SnapRole::Plain;
#pragma GCC unroll 32
    for (size_t i = 0; i < fam.rowCount; ++i) {
        const SnapRow& row = fam.rows[i];
        if (!(row.forms & kIncr)) continue;
        int bit = o.wide ? row.bit64 : row.bit;
        bool present = bit < 0 || Has(o.mask, bit);
        // This row's presence is not in the mask. The reader takes it from the record being
        // updated and the writer from `after`, so both must hold the same second related code or
        // the body is misread.
        if (row.role == SnapRole::RelatedValue) present = FieldLength(r.relatedCode2, sizeof r.relatedCode2) != 0;
#pragma GCC unroll 8
        for (int k = 0; k < row.count; ++k) {
            const SnapItem& it = row.items[k];
            switch (it.op) {
            case SnapOp::SnapFlag: r.snapshotFlag = present ? 1 : 0; break;
            case SnapOp::Time:
                // In an update, mask bits 0 and 1 stand for the two common time steps and no time
                // bytes follow. With both set, bit 0 wins.
                if (Has(o.mask, 0)) r.time = Add32(r.time, fam.timeStep0);
                else if (Has(o.mask, 1)) r.time = Add32(r.time, fam.timeStep1);
                else r.time = Add32(r.time, in.I32());
                break;
            case SnapOp::Depth:
                ReadDepth(in, o.wide ? fam.depth64 : fam.depth32, DepthLevels(fam, o.wide), o.mask, rec, true);
                break;
            case SnapOp::StateM6: if (o.market == 6) r.state = in.U8(); break;
            case SnapOp::State: r.state = in.U8(); break;
            default:
                if (!present) break;
                // The volume must be the row's first item: it is read as 64-bit here, whatever its
                // op, to keep the difference for the split below. The amount after it goes through
                // ReadValue.
                if (row.role == SnapRole::Volume && k == 0) {
                    volumeDiff = in.I64();
                    r.volume = Add64(r.volume, volumeDiff);
                } else if (row.role == SnapRole::OpenInterestFut || row.role == SnapRole::OpenInterest) {
                    int32_t d = in.I32();
                    oiDiff = d;
                    Put<int32_t>(rec, it.off, Add32(Get<int32_t>(rec, it.off), d));
                } else {
                    ReadValue(in, it, rec, true);
                }
                break;
            }
        }
        // Runs after the row's items, so r.last is already the new price, and runs even when the
        // row is absent.
        if (row.role == SnapRole::Last) {
            lastSent = present;
            r.lastPriceFlag = present ? 1 : 0;
            // Against the best quotes held before this update's depth changes.
            r.tradeSide = TradeSide(r.last, entry.bidPrice[0], entry.askPrice[0]);
        } else if (row.role == SnapRole::Volume) {
            volumeSent = present;
        } else if (row.role == SnapRole::OpenInterestFut || row.role == SnapRole::OpenInterest) {
            oiSent = present;
            oiRole = row.role;
        }
    }
    if (!in.ok()) {
        CopyRecord(record, &entry);
        return -1;
    }

    // Time counts tenths of a second: 9.5 hours are 34200 seconds, hence 342000.
    if (fam.stocks && r.time < 342000) r.lastPriceFlag = 0;   // before 09:30:00.0 no trade counts as last
    if (volumeSent) {
        const int64_t v = volumeDiff;
        if (r.tradeSide == 0) r.outerVolume = Add64(r.outerVolume, v);
        else if (r.tradeSide == 1) r.innerVolume = Add64(r.innerVolume, v);
        else {
            r.outerVolume = Add64(r.outerVolume, v / 2);
            // Taking the remainder instead of a second half keeps the sum exact: a volume of 7
            // adds 3 to outer and 4 to inner.
            r.innerVolume = Add64(r.innerVolume, Sub64(v, v / 2));
        }
        r.currentVolume = v;
        r.volumeFlag = 1;
        if (fam.tradeNature) {
            int64_t change = 0;
            if (oiSent) {
                change = oiDiff;
                // With no open interest held before, the difference is the whole figure, so the
                // instrument's previous one is subtracted. A difference of 1200 against 1150 gives
                // a change of 50.
                if (oiRole == SnapRole::OpenInterestFut && entry.openInterest == 0) change -= inst.preOpenInterest;
            }
            r.openInterestChange = (int32_t)(uint32_t)(uint64_t)change;
            r.tradeNature = TradeNature(change, v, r.tradeSide);
        }
    } else {
        // Without new volume there was no trade to classify, so the side worked out during the
        // walk is dropped for the earlier one.
        r.tradeSide = entry.tradeSide;
        r.tradeNature = entry.tradeNature;
        r.volumeFlag = 0;
    }
    if (fam.lastFlagNeedsVolume && r.lastPriceFlag == 1 && r.volumeFlag == 0) r.lastPriceFlag = 0;
    // Must use the entry copy, as r.last already holds the new price. It runs after the walk and
    // so replaces whatever that left in open interest.
    if (fam.market8PreviousLast && o.market == 8 && lastSent)
        r.openInterest = entry.last != 0 ? entry.last : r.preClose;
    r.averagePrice = AveragePrice(r, fam.incrAverage, inst);
    // Reached only after a successful decode, so a failed update does not count.
    if (countFlag) r.version = Add32(r.version, 1);
    return (int32_t)(4 + in.consumed());
}

}  // namespace

int32_t ReadIncr(const SnapFamily& fam, int32_t tradeDate, const uint8_t* data, size_t avail,
                 tagMARKETDATABase* record, const InstrumentFacts& inst, uint8_t countFlag) {
    if (!data || !record) return -1;
    if (&fam == &kStockFamily) return ReadIncrOf<kStockFamily>(tradeDate, data, avail, record, inst, countFlag);
    if (&fam == &kFuturesFamily) return ReadIncrOf<kFuturesFamily>(tradeDate, data, avail, record, inst, countFlag);
    if (&fam == &kCommodityFamily)
        return ReadIncrOf<kCommodityFamily>(tradeDate, data, avail, record, inst, countFlag);
    return ReadIncrOf<kOptionFamily>(tradeDate, data, avail, record, inst, countFlag);
}

int32_t WriteSnap(const SnapFamily& fam, uint32_t listPos, const tagMARKETDATABase* before,
                  const tagMARKETDATABase& after, uint8_t* out, size_t room) {
    if (!out || after.market > kZipMaxMarket) return -1;
    const uint8_t* b = (const uint8_t*)before;
    const uint8_t* a = (const uint8_t*)&after;
    const uint8_t form = before ? kIncr : kFull;
    // The width has to be settled before anything is written, because the mask sits ahead of the
    // fields and its size fixes where they start.
    const bool wide = fam.stocks && NeedsWideMask(b, a);
    Writer w(out, room);
    // Header and mask are reserved now and filled at the end, once the body length and the mask
    // bits are known. Neither pointer is written through until ok() has been tested.
    uint8_t* header = w.Reserve(4);
    uint8_t* maskAt = w.Reserve(wide ? 8 : 4);
    uint64_t mask = 0;
    for (size_t i = 0; i < fam.rowCount && w.ok(); ++i) {
        const SnapRow& row = fam.rows[i];
        if (!(row.forms & form)) continue;
        int bit = wide ? row.bit64 : row.bit;
        bool present = bit < 0;
        if (!present) {
            for (int k = 0; k < row.count; ++k) {
                const SnapItem& it = row.items[k];
                // One item worth sending brings in the whole row, so its unchanged numbers travel
                // as differences of 0.
                if (it.op == SnapOp::SnapFlag ? after.snapshotFlag != 0 : ValueSent(it, b, a)) present = true;
            }
            // The update reader sets the last-price flag from this row's presence, so a trade at
            // an unchanged price must still send the row, with a difference of 0.
            if (row.role == SnapRole::Last && before && after.lastPriceFlag) present = true;
        }
        if (row.role == SnapRole::RelatedValue) present = FieldLength(after.relatedCode2, sizeof after.relatedCode2) != 0;
        if (!present) continue;
        if (bit >= 0) mask |= (uint64_t)1 << bit;
        for (int k = 0; k < row.count; ++k) {
            const SnapItem& it = row.items[k];
            switch (it.op) {
            case SnapOp::SnapFlag: break;
            case SnapOp::Time:
                if (!before) {
                    w.Int(after.time);
                } else {
                    // Only an update may use bits 0 and 1 this way; the full form writes the time
                    // as a number every time.
                    int32_t d = Sub32(after.time, before->time);
                    if (d == fam.timeStep0) mask |= 1;
                    else if (d == fam.timeStep1) mask |= 2;
                    else w.Int(d);
                }
                break;
            case SnapOp::Depth:
                WriteDepth(w, wide ? fam.depth64 : fam.depth32, DepthLevels(fam, wide), &mask, b, a);
                break;
            case SnapOp::Status: w.U8(StatusByte(after)); break;
            case SnapOp::Related: WriteRelatedBlock(w, a + it.off, 0); break;
            case SnapOp::StateM6: if (after.market == 6) w.U8(after.state); break;
            case SnapOp::State: w.U8(after.state); break;
            default: WriteValue(w, it, b, a); break;
            }
        }
    }
    // The length counts the mask but not the header: 18 bytes written make a body of 14.
    size_t body = w.written() - 4;
    if (!w.ok() || body > 0x1FF) return -1;   // the header word has 9 bits for the body length
    PutU32(header, MakeHeader(kHeaderFormSnapshot, body, !wide, after.market, listPos));
    // The low half goes first, so a wide mask lies in the body as one little-endian 64-bit value.
    PutU32(maskAt, (uint32_t)mask);
    if (wide) PutU32(maskAt + 4, (uint32_t)(mask >> 32));
    return (int32_t)w.written();
}

}  // namespace quorzip
