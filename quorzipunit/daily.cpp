// Daily bars: runs of bars without header or count, each coded against its close.
#include <cstring>

#include "fieldseq.h"
#include "quorzipunit.h"

namespace quorzip {
namespace {

// Packs and unpacks runs of daily bars by applying field tables in a fixed order: head, an
// extension chosen by type, then tail. Type and count are not in the stream, so the reader must be
// given the same ones the writer used. The tables keep no state between bars, and the order of
// their entries is the wire format.
constexpr SeqWhen A = SeqWhen::Always;
#define H(field) (uint16_t)offsetof(tagHistoryData, field)
constexpr int16_t K = (int16_t)offsetof(tagHistoryData, close);

// The close precedes the prices coded against it, because the reader needs it to restore them:
// with close 1000, an open of 1005 is sent as 5.
const SeqField kHead[] = {
    {SeqOp::I32, A, H(date), 0, -1, 0},
    {SeqOp::I32, A, H(close), 0, -1, 0},
    {SeqOp::I32, A, H(open), 0, K, 1},
    {SeqOp::I32, A, H(high), 0, K, 1},
    {SeqOp::I32, A, H(low), 0, K, 1},
    {SeqOp::I32, A, H(preClose), 0, K, 1},
    {SeqOp::I32, A, H(price6), 0, K, 1},
};

// ext2 goes first as the base of ext1: 30 and 45 are sent as 30 and 15.
const SeqField kType1Ext[] = {
    {SeqOp::I32, A, H(ext2), 0, -1, 0},
    {SeqOp::I32, A, H(ext1), 0, (int16_t)H(ext2), 1},
};

// The related block works from the flag byte in the record, so relatedFlag must be stored before
// the last entry runs.
const SeqField kFuturesExt[] = {   // types 5-8
    {SeqOp::I32, A, H(ext1), 0, K, 1},
    {SeqOp::I32, A, H(ext2), 0, K, 1},
    {SeqOp::I32, A, H(ext3), 0, -1, 0},
    {SeqOp::I32, A, H(ext4), 0, (int16_t)H(ext3), 1},
    {SeqOp::U8, A, H(relatedFlag), 0, -1, 0},
    {SeqOp::U8, A, H(futuresByte2), 0, -1, 0},
    {SeqOp::U8, A, H(futuresByte3), 0, -1, 0},
    {SeqOp::Related, A, H(relatedFlag), 0, K, 1},
};

const SeqField kTail[] = {
    {SeqOp::I64, A, H(amount), 0, -1, 0},
    {SeqOp::I64, A, H(volume), 0, -1, 0},
    {SeqOp::U8, A, H(flag), 0, -1, 0},
    {SeqOp::I64, A, H(sum3), 0, -1, 0},
    {SeqOp::I64, A, H(sum4), 0, -1, 0},
    {SeqOp::I64, A, H(sum5), 0, -1, 0},
};
#undef H

// Fewest bytes one bar of the type takes.
size_t MinBarBytes(int type) {
    // Seven head integers and six tail fields take at least one byte each, 13 in all. Type 1 adds
    // two; types 5-8 add four integers and three bytes, with the related block counted as nothing.
    size_t n = 7 + 6;
    if (type == 1) n += 2;
    else if (type >= 5 && type <= 8) n += 7;
    return n;
}

}  // namespace
}  // namespace quorzip

using namespace quorzip;

extern "C" {

int32_t unzip_hisdata_bounded(int32_t type, tagHistoryData* records, int32_t count, const unsigned char* packed,
                              size_t avail) {
    if (count == 0) return 0;
    // The count comes with the reply: bound it by what the payload can hold before touching memory.
    if (!records || !packed || count < 0 || (size_t)count > avail / MinBarBytes(type)) return -1;
    // Fields that the type does not send thus read as zero.
    memset(records, 0, (size_t)count * sizeof(tagHistoryData));
    Reader in(packed, avail);
    // The symbol context can be null because none of the daily tables has a Symbol entry.
    SeqContext ctx{0, type, nullptr};
    for (int32_t i = 0; i < count && in.ok(); ++i) {
        tagHistoryData& rec = records[i];
        ReadSeq(in, kHead, &rec, ctx);
        if (type == 1) ReadSeq(in, kType1Ext, &rec, ctx);
        else if (type >= 5 && type <= 8) ReadSeq(in, kFuturesExt, &rec, ctx);
        ReadSeq(in, kTail, &rec, ctx);
    }
    return in.ok() ? (int32_t)in.consumed() : -1;
}

int32_t unzip_hisdata(int32_t type, tagHistoryData* records, int32_t count, const unsigned char* packed) {
    // Unlike the bounded version, success returns the number of bars, not the bytes consumed.
    int32_t used = unzip_hisdata_bounded(type, records, count, packed, kUnbounded);
    return used < 0 ? -1 : count;
}

int32_t zip_hisdata_bounded(int32_t type, const tagHistoryData* records, int32_t count, unsigned char* out,
                            size_t room) {
    // An empty run succeeds with 0 bytes, even with null pointers.
    if (count == 0) return 0;
    if (!records || !out || count < 0) return -1;
    Writer w(out, room);
    SeqContext ctx{0, type, nullptr};
    for (int32_t i = 0; i < count && w.ok(); ++i) {
        WriteSeq(w, kHead, &records[i], ctx);
        if (type == 1) WriteSeq(w, kType1Ext, &records[i], ctx);
        else if (type >= 5 && type <= 8) WriteSeq(w, kFuturesExt, &records[i], ctx);
        WriteSeq(w, kTail, &records[i], ctx);
    }
    return w.ok() ? (int32_t)w.written() : -1;
}

int32_t zip_hisdata(int32_t type, const tagHistoryData* records, int32_t count, unsigned char* out) {
    return zip_hisdata_bounded(type, records, count, out, kUnbounded);
}

}  // extern "C"
