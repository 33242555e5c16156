// Exported snapshot codecs of stocks, futures and commodities, the short last-market form, the
// empty snapshot and the batch item length.
#include <cstring>
#include <initializer_list>

#include "quorzipunit.h"
#include "snapshot.h"

using namespace quorzip;

namespace {

// FactsOf takes the dereferenced instrument, so a null inst has to end in -1 before the call. The
// pointers in and rec go to ReadFull as they come, and its result is returned unchanged.
int32_t Full(const SnapFamily& fam, int32_t date, const unsigned char* in, size_t avail, tagMARKETDATABase* rec,
             const tagStockBaseIndex* inst) {
    if (!inst) return -1;
    return ReadFull(fam, date, in, avail, rec, FactsOf(*inst));
}

// Same gate as Full for the incremental form; countFlag is handed through to ReadIncr untouched.
int32_t Incr(const SnapFamily& fam, int32_t date, const unsigned char* in, size_t avail, tagMARKETDATABase* rec,
             const tagStockBaseIndex* inst, uint8_t countFlag) {
    if (!inst) return -1;
    return ReadIncr(fam, date, in, avail, rec, FactsOf(*inst), countFlag);
}

// One writer serves both forms: the full exporters pass a null before, the incremental ones pass
// the earlier record. A null after is tested here because WriteSnap gets the dereferenced record.
int32_t Write(const SnapFamily& fam, uint32_t listPos, const tagMARKETDATABase* before,
              const tagMARKETDATABase* after, unsigned char* out, size_t room) {
    if (!after) return -1;
    return WriteSnap(fam, listPos, before, *after, out, room);
}

}  // namespace

extern "C" {

// Tells how far to step to the next item: the 4-byte header plus the body length that
// HeaderBodyLength derives from it. The body itself is not decoded. The result -1 covers a null
// input, fewer than 4 bytes and a body that runs past avail, so a caller cannot tell these cases
// apart.
int32_t zip_item_length(const unsigned char* in, size_t avail) {
    if (!in || avail < 4) return -1;
    // Built lowest byte first, so the value depends neither on the machine's byte order nor on the
    // alignment of in: 01 02 00 00 gives 0x201, which is 513. The casts come before the shifts
    // because a byte of 0x80 or more, shifted by 24 as a signed int, would reach the sign bit.
    uint32_t header = (uint32_t)in[0] | (uint32_t)in[1] << 8 | (uint32_t)in[2] << 16 | (uint32_t)in[3] << 24;
    size_t total = 4 + HeaderBodyLength(header);
    return total <= avail ? (int32_t)total : -1;
}

// avail is the number of bytes readable at in. This decoder and the next two differ in the family
// alone, and an item must be read with the family that wrote it, since row order and bit numbers
// differ between the tables.
int32_t unzip_snapshot_client_bounded(int32_t date, const unsigned char* in, size_t avail, tagMARKETDATABase* rec,
                                      const tagStockBaseIndex* inst) {
    return Full(kStockFamily, date, in, avail, rec, inst);
}
int32_t unzip_future_client_bounded(int32_t date, const unsigned char* in, size_t avail, tagMARKETDATABase* rec,
                                    const tagStockBaseIndex* inst) {
    return Full(kFuturesFamily, date, in, avail, rec, inst);
}
int32_t unzip_commodity_client_bounded(int32_t date, const unsigned char* in, size_t avail, tagMARKETDATABase* rec,
                                       const tagStockBaseIndex* inst) {
    return Full(kCommodityFamily, date, in, avail, rec, inst);
}
// Passes kUnbounded in place of a real size, so the caller must make sure that a complete item
// lies at in.
int32_t unzip_snapshot_client(int32_t date, const unsigned char* in, tagMARKETDATABase* rec,
                              const tagStockBaseIndex* inst) {
    return Full(kStockFamily, date, in, kUnbounded, rec, inst);
}
int32_t unzip_future_client(int32_t date, const unsigned char* in, tagMARKETDATABase* rec,
                            const tagStockBaseIndex* inst) {
    return Full(kFuturesFamily, date, in, kUnbounded, rec, inst);
}
int32_t unzip_commodity_client(int32_t date, const unsigned char* in, tagMARKETDATABase* rec,
                               const tagStockBaseIndex* inst) {
    return Full(kCommodityFamily, date, in, kUnbounded, rec, inst);
}

// The instrument argument is ignored, so null is accepted here although the matching decoder
// answers it with -1.
int32_t zip_snapshot_client_bounded(uint32_t pos, const tagMARKETDATABase* rec, const tagStockBaseIndex*,
                                    unsigned char* out, size_t room) {
    return Write(kStockFamily, pos, nullptr, rec, out, room);
}
int32_t zip_future_client_bounded(uint32_t pos, const tagMARKETDATABase* rec, const tagStockBaseIndex*,
                                  unsigned char* out, size_t room) {
    return Write(kFuturesFamily, pos, nullptr, rec, out, room);
}
int32_t zip_commodity_client_bounded(uint32_t pos, const tagMARKETDATABase* rec, const tagStockBaseIndex*,
                                     unsigned char* out, size_t room) {
    return Write(kCommodityFamily, pos, nullptr, rec, out, room);
}
// No real size reaches the writer, so out must have room for whatever the record encodes to.
int32_t zip_snapshot_client(uint32_t pos, const tagMARKETDATABase* rec, const tagStockBaseIndex* inst,
                            unsigned char* out) {
    return zip_snapshot_client_bounded(pos, rec, inst, out, kUnbounded);
}
int32_t zip_future_client(uint32_t pos, const tagMARKETDATABase* rec, const tagStockBaseIndex* inst,
                          unsigned char* out) {
    return zip_future_client_bounded(pos, rec, inst, out, kUnbounded);
}
int32_t zip_commodity_client(uint32_t pos, const tagMARKETDATABase* rec, const tagStockBaseIndex* inst,
                             unsigned char* out) {
    return zip_commodity_client_bounded(pos, rec, inst, out, kUnbounded);
}

int32_t unzip_snapshot_incre_bounded(int32_t date, const unsigned char* in, size_t avail, tagMARKETDATABase* rec,
                                     const tagStockBaseIndex* inst, uint8_t countFlag) {
    return Incr(kStockFamily, date, in, avail, rec, inst, countFlag);
}
int32_t unzip_future_incre_bounded(int32_t date, const unsigned char* in, size_t avail, tagMARKETDATABase* rec,
                                   const tagStockBaseIndex* inst, uint8_t countFlag) {
    return Incr(kFuturesFamily, date, in, avail, rec, inst, countFlag);
}
int32_t unzip_commodity_incre_bounded(int32_t date, const unsigned char* in, size_t avail, tagMARKETDATABase* rec,
                                      const tagStockBaseIndex* inst, uint8_t countFlag) {
    return Incr(kCommodityFamily, date, in, avail, rec, inst, countFlag);
}
int32_t unzip_snapshot_incre(int32_t date, const unsigned char* in, tagMARKETDATABase* rec,
                             const tagStockBaseIndex* inst, uint8_t countFlag) {
    return Incr(kStockFamily, date, in, kUnbounded, rec, inst, countFlag);
}
int32_t unzip_future_incre(int32_t date, const unsigned char* in, tagMARKETDATABase* rec,
                           const tagStockBaseIndex* inst, uint8_t countFlag) {
    return Incr(kFuturesFamily, date, in, kUnbounded, rec, inst, countFlag);
}
int32_t unzip_commodity_incre(int32_t date, const unsigned char* in, tagMARKETDATABase* rec,
                              const tagStockBaseIndex* inst, uint8_t countFlag) {
    return Incr(kCommodityFamily, date, in, kUnbounded, rec, inst, countFlag);
}

// A null before must be refused here: passed on, it would make the same call as
// zip_snapshot_client_bounded, and the caller would get a full item in place of an incremental
// one. A null after is caught in Write.
int32_t zip_snapshot_incre_bounded(uint32_t pos, const tagMARKETDATABase* before, const tagMARKETDATABase* after,
                                   unsigned char* out, size_t room) {
    return before ? Write(kStockFamily, pos, before, after, out, room) : -1;
}
int32_t zip_future_incre_bounded(uint32_t pos, const tagMARKETDATABase* before, const tagMARKETDATABase* after,
                                 unsigned char* out, size_t room) {
    return before ? Write(kFuturesFamily, pos, before, after, out, room) : -1;
}
int32_t zip_commodity_incre_bounded(uint32_t pos, const tagMARKETDATABase* before, const tagMARKETDATABase* after,
                                    unsigned char* out, size_t room) {
    return before ? Write(kCommodityFamily, pos, before, after, out, room) : -1;
}
int32_t zip_snapshot_incre(uint32_t pos, const tagMARKETDATABase* before, const tagMARKETDATABase* after,
                           unsigned char* out) {
    return zip_snapshot_incre_bounded(pos, before, after, out, kUnbounded);
}
int32_t zip_future_incre(uint32_t pos, const tagMARKETDATABase* before, const tagMARKETDATABase* after,
                         unsigned char* out) {
    return zip_future_incre_bounded(pos, before, after, out, kUnbounded);
}
int32_t zip_commodity_incre(uint32_t pos, const tagMARKETDATABase* before, const tagMARKETDATABase* after,
                            unsigned char* out) {
    return zip_commodity_incre_bounded(pos, before, after, out, kUnbounded);
}

int32_t unzip_mflow_snapshot() { return 0; }

// Reads one flag byte, the previous close, then open, high, low and last as differences from it.
// Returns the bytes used; fields of the record other than these six keep their values.
int32_t unzip_marketdata_spohlc_bounded(const unsigned char* in, size_t avail, tagMARKETDATABase* rec) {
    if (!in || !rec) return -1;
    Reader r(in, avail);
    uint8_t flag = r.U8();
    int32_t pc = r.I32();
    int32_t open = r.I32(), high = r.I32(), low = r.I32(), last = r.I32();
    // Nothing has been stored in rec up to this point, so input that ends early leaves the record
    // as it was.
    if (!r.ok()) return -1;
    rec->snapshotFlag = flag;
    rec->preClose = pc;
    // With a previous close of 1000, a stored 5 gives 1005 and a stored -1000 gives 0, so a price
    // of zero survives the trip.
    rec->open = Add32(pc, open);
    rec->high = Add32(pc, high);
    rec->low = Add32(pc, low);
    rec->last = Add32(pc, last);
    return (int32_t)r.consumed();
}

int32_t unzip_marketdata_spohlc(const unsigned char* in, tagMARKETDATABase* rec) {
    return unzip_marketdata_spohlc_bounded(in, kUnbounded, rec);
}

// Writes in the order unzip_marketdata_spohlc reads, so the two must change together. There is no
// room argument: out must hold one byte and five encoded numbers.
int32_t zip_marketdata_spohlc(unsigned char* out, const tagMARKETDATABase* rec) {
    if (!out || !rec) return -1;
    Writer w(out, kUnbounded);
    w.U8(rec->snapshotFlag);
    w.Int(rec->preClose);
    for (int32_t v : {rec->open, rec->high, rec->low, rec->last}) w.Int(Sub32(v, rec->preClose));
    return (int32_t)w.written();
}

// Writes the header alone, so out needs 4 bytes. The range test comes before the cast to unsigned,
// which would turn a negative market into a large number.
int32_t zip_empty_marketdata(int32_t market, uint32_t listPos, unsigned char* out) {
    if (!out || market < 0 || market > kZipMaxMarket) return -1;
    PutU32(out, MakeHeader(kHeaderFormSnapshot, 0, true, (unsigned)market, listPos));
    return 4;
}

}  // extern "C"
