// Minute bars: a header word (form 2), the minute index, then the bar's fields coded against its
// reference price.
#include <cstring>

#include "fieldseq.h"
#include "quormarkets.h"
#include "quorzipunit.h"

namespace quorzip {
namespace {

// Packs and unpacks one minute bar by walking field tables that the reader and writer share, so
// both directions keep the same field order. The common table comes first, then the extension
// table that the market's family selects. The reference price sits near the front because later
// fields are coded against it, including some in the extensions. Decoding works on a private copy
// and publishes it after the whole stream has been read; encoding reserves the header word and
// fills it once the body length is known.
constexpr SeqWhen A = SeqWhen::Always;
// Offset of the base price, named in the rows coded against it. The type is signed because rows
// without a base hold -1.
constexpr int16_t R = (int16_t)offsetof(tagMinuteDataBase, refPrice);
#define M(field) (uint16_t)offsetof(tagMinuteDataBase, field)
// The extension macros add this, so their offsets count from the start of the bar and one record
// pointer serves both tables.
constexpr uint16_t kExt = (uint16_t)offsetof(tagMinuteDataBase, ext);

// Row order is stream order, so moving, adding or dropping a row changes the format. refPrice has
// to stay ahead of the rows that name R.
const SeqField kBar[] = {
    {SeqOp::I32, A, M(time), 0, -1, 0},
    {SeqOp::I32, A, M(refPrice), 0, -1, 0},
    {SeqOp::I32, A, M(open), 0, R, 1},
    {SeqOp::I32, A, M(high), 0, R, 1},
    {SeqOp::I32, A, M(low), 0, R, 1},
    {SeqOp::I32, A, M(close), 0, R, 1},
    {SeqOp::I32, SeqWhen::NotIndex, M(averagePrice), 0, R, 10},
    {SeqOp::I64, A, M(volume), 0, -1, 0},
    {SeqOp::I64, A, M(amount), 0, -1, 0},
    {SeqOp::I64, A, M(dayVolume), 0, -1, 0},
    {SeqOp::I64, A, M(dayAmount), 0, -1, 0},
    {SeqOp::U8, A, M(snapshotFlag), 0, -1, 0},
};

#define FX(field) (uint16_t)(kExt + offsetof(tagMinuteFuturesExt, field))
// The flag precedes its related block because a zero flag means no block follows. The state row
// addresses the common part of the bar, not the extension.
const SeqField kFuturesExt[] = {   // markets 2-6
    {SeqOp::I32, A, FX(preSettle), 0, R, 1},
    {SeqOp::I32, A, FX(settle), 0, -1, 0},
    {SeqOp::I32, A, FX(preOpenInterest), 0, -1, 0},
    {SeqOp::I32, A, FX(openInterest), 0, -1, 0},
    {SeqOp::U8, A, FX(relatedFlag), 0, -1, 0},
    {SeqOp::U8, A, FX(futuresByte2), 0, -1, 0},
    {SeqOp::U8, A, FX(futuresByte3), 0, -1, 0},
    {SeqOp::Related, A, FX(relatedFlag), 0, R, 1},
    {SeqOp::U8, SeqWhen::Market6, M(state), 0, -1, 0},
};

#define CX(field) (uint16_t)(kExt + offsetof(tagMinuteCommodityExt, field))
// State travels in every bar of these markets and replaces the default set by the decoder.
const SeqField kCommodityExt[] = {   // markets 7-9
    {SeqOp::I32, A, CX(preSettle), 0, R, 1},
    {SeqOp::I32, A, CX(settle), 0, -1, 0},
    {SeqOp::I32, A, CX(value3), 0, -1, 0},
    {SeqOp::U8, A, M(state), 0, -1, 0},
};

#define OX(field) (uint16_t)(kExt + offsetof(tagMinuteOptionExt, field))
const SeqField kOptionExt[] = {   // markets 10-12
    {SeqOp::I32, A, OX(price), 0, R, 1},
    {SeqOp::I32, A, OX(value1), 0, -1, 0},
    {SeqOp::I32, A, OX(value2), 0, -1, 0},
    {SeqOp::I32x64, A, OX(value64), 0, -1, 0},
    {SeqOp::I32, A, OX(value4), 0, -1, 0},
    {SeqOp::LenText, A, OX(text), 12, -1, 0},
};
#undef M
#undef FX
#undef CX
#undef OX

void ReadExt(Reader& in, void* rec, const SeqContext& ctx) {
    switch (QuorMarketFamilyOf(ctx.market)) {
    case QuorMarketFamily::kFutures: ReadSeq(in, kFuturesExt, rec, ctx); break;
    case QuorMarketFamily::kCommodity: ReadSeq(in, kCommodityExt, rec, ctx); break;
    case QuorMarketFamily::kOption: ReadSeq(in, kOptionExt, rec, ctx); break;
    default: break;   // stock markets and markets 13 and above carry no extension
    }
}

// Has to choose the same table as ReadExt for each family, or the reader would take one field's
// bytes for another's.
void WriteExt(Writer& out, const void* rec, const SeqContext& ctx) {
    switch (QuorMarketFamilyOf(ctx.market)) {
    case QuorMarketFamily::kFutures: WriteSeq(out, kFuturesExt, rec, ctx); break;
    case QuorMarketFamily::kCommodity: WriteSeq(out, kCommodityExt, rec, ctx); break;
    case QuorMarketFamily::kOption: WriteSeq(out, kOptionExt, rec, ctx); break;
    default: break;
    }
}

}  // namespace
}  // namespace quorzip

using namespace quorzip;

extern "C" {

// Decodes one bar for the market the caller names; the market inside the header word is not
// consulted. The record and the index are assigned after the last check, so a failure leaves both
// as they were.
int32_t unzip_minutedata_bounded(int32_t market, int32_t type, tagMinuteDataBase* record, int32_t tradeDate,
                                 int32_t* minuteIndex, const unsigned char* packed, size_t avail) {
    if (!record || !minuteIndex || !packed || market < 0 || market > kZipMaxMarket) return -1;
    Reader in(packed, avail);
    uint32_t header = in.U32();
    in.Limit(HeaderBodyLength(header));   // never read into the next item
    int32_t index = in.I32();
    tagMinuteDataBase rec;
    // Starting from the caller's bar lets fields absent from the stream keep their values.
    memcpy(&rec, record, sizeof rec);
    SeqContext ctx{market, type, nullptr};
    ReadSeq(in, kBar, &rec, ctx);
    rec.tradeDate = tradeDate;
    // Must come before ReadExt: market 6 and markets 7-9 carry a state of their own, which this
    // default would otherwise overwrite.
    rec.state = 2;
    ReadExt(in, &rec, ctx);
    if (!in.ok()) return -1;
    memcpy(record, &rec, sizeof rec);
    *minuteIndex = index;
    return (int32_t)in.consumed();
}

int32_t unzip_minutedata(int32_t market, int32_t type, tagMinuteDataBase* record, int32_t tradeDate,
                         int32_t* minuteIndex, const unsigned char* packed) {
    return unzip_minutedata_bounded(market, type, record, tradeDate, minuteIndex, packed, kUnbounded);
}

int32_t zip_minutedata_bounded(int32_t market, int32_t type, uint32_t listPos, const tagMinuteDataBase* record,
                               int32_t minuteIndex, unsigned char* out, size_t room) {
    if (!record || !out || market < 0 || market > kZipMaxMarket) return -1;
    Writer w(out, room);
    // The header holds the body length, so its four bytes are set aside now and filled at the end.
    uint8_t* header = w.Reserve(4);
    w.Int(minuteIndex);
    SeqContext ctx{market, type, nullptr};
    WriteSeq(w, kBar, record, ctx);
    WriteExt(w, record, ctx);
    size_t body = w.written() - 4;
    // The length field has nine bits, hence the limit of 511. The check also has to precede
    // PutU32, because with less than four bytes of room there is no header space to write to.
    if (!w.ok() || body > 0x1FF) return -1;
    PutU32(header, MakeHeader(kHeaderFormMinute, body, false, (unsigned)market, listPos));
    return (int32_t)w.written();
}

int32_t zip_minutedata(int32_t market, int32_t type, uint32_t listPos, const tagMinuteDataBase* record,
                       int32_t minuteIndex, unsigned char* out) {
    return zip_minutedata_bounded(market, type, listPos, record, minuteIndex, out, kUnbounded);
}

// Takes no room argument, so the caller must provide four writable bytes.
int32_t zip_empty_minutedata(int32_t market, uint32_t listPos, unsigned char* out) {
    if (!out || market < 0 || market > kZipMaxMarket) return -1;
    PutU32(out, MakeHeader(kHeaderFormMinute, 0, false, (unsigned)market, listPos));
    return 4;
}

}  // extern "C"
