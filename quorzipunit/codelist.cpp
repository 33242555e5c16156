// The code list: a market's instrument records packed one after another.
#include <cstring>

#include "ansi_text.h"
#include "fieldseq.h"
#include "quormarkets.h"
#include "quorzipunit.h"

namespace quorzip {
namespace {

// Packs and unpacks a code list record by record: a flag byte, the code, a key when it changes,
// the name, two integers and then extra fields that depend on the market. Each code is coded
// against the one before it and the key carries over, so a list is read from its start in the
// order written. The market is not in the stream: the reader takes it as an argument, so one list
// must hold records of one market.
constexpr SeqWhen A = SeqWhen::Always;

// Extra fields of futures exchanges (markets 2-6).
const SeqField kFuturesExtra[] = {
    {SeqOp::I32, A, offsetof(tagStockBaseIndex, preSettle), 0, -1, 0},
    {SeqOp::I32, A, offsetof(tagStockBaseIndex, preOpenInterest), 0, -1, 0},
    {SeqOp::I32, A, offsetof(tagStockBaseIndex, limitUp), 0, -1, 0},
    {SeqOp::I32, A, offsetof(tagStockBaseIndex, limitDown), 0, -1, 0},
    {SeqOp::I32, A, offsetof(tagStockBaseIndex, multiplier), 0, -1, 0},
    {SeqOp::I32, A, offsetof(tagStockBaseIndex, futuresValue6), 0, -1, 0},
    {SeqOp::Symbol, SeqWhen::ContractKind, offsetof(tagStockBaseIndex, code2), 15, -1, 0},
    {SeqOp::Symbol, A, offsetof(tagStockBaseIndex, productCode), 10, -1, 0},
};

// Extra fields of markets 7-9.
const SeqField kCommodityExtra[] = {
    {SeqOp::I32, A, offsetof(tagStockBaseIndex, multiplier), 0, -1, 0},
    {SeqOp::RawText, A, offsetof(tagStockBaseIndex, code2), 15, -1, 0},
    {SeqOp::RawText, A, offsetof(tagStockBaseIndex, productCode), 10, -1, 0},
};

// Fewest bytes one record of the market takes: flag, code, previous close, position, extras.
size_t MinRecordBytes(int market) {
    // Futures count six integers and the product code at one byte each, without code2, which only
    // some contracts send: 4 + 6 + 1 = 11. Commodities have one integer and two fixed raw fields:
    // 4 + 1 + 15 + 10 = 30. Too high a figure would make the reader refuse valid lists.
    switch (QuorMarketFamilyOf(market)) {
    case QuorMarketFamily::kFutures: return 4 + 6 + 1;
    case QuorMarketFamily::kCommodity: return 4 + 1 + 15 + 10;
    default: return 4;
    }
}

}  // namespace
}  // namespace quorzip

using namespace quorzip;

extern "C" {

// Returns the packed bytes consumed, or -1. Records decoded before a failure stay written in the
// caller's array.
int32_t unzip_codelist_bounded(int32_t market, tagStockBaseIndex* records, int32_t recordSize, int32_t count,
                               const unsigned char* packed, size_t avail) {
    if (!records || recordSize < (int32_t)sizeof(tagStockBaseIndex) || market < 0 || market > kZipMaxMarket ||
        count < 0 || count > kZipMaxCodeListCount)
        return -1;
    if (count == 0) return 0;
    // Dividing avoids an overflowing product: 110 bytes admit at most 10 futures records of 11
    // bytes.
    if (!packed || (size_t)count > avail / MinRecordBytes(market)) return -1;

    Reader in(packed, avail);
    int32_t previous = 0;
    uint64_t key = 0;
    SeqContext ctx{market, 0, &previous};
    for (int32_t i = 0; i < count; ++i) {
        tagStockBaseIndex* out = (tagStockBaseIndex*)((uint8_t*)records + (size_t)i * (size_t)recordSize);
        tagStockBaseIndex rec;
        // Decoding starts from a copy of the caller's record, so fields the stream does not carry
        // keep their values, and a record that fails is not copied back.
        memcpy(&rec, out, sizeof rec);
        uint8_t flag = in.U8();
        in.Symbol(rec.code, sizeof rec.code, &previous);
        // Bit 0 announces a new key, sent without its low byte, which is filled with the market:
        // 0x1203 travels as 0x12 and returns as 0x1200 | 3. The key must be in place before the
        // extras, because ContractKind tests its bits.
        if (flag & 1) key = (uint64_t)in.I64() << 8;
        rec.key = (key & ~(uint64_t)0xFF) | (uint64_t)market;
        in.Text(rec.name, sizeof rec.name, flag >> 1);
        rec.preClose = in.I32();
        int32_t pos = in.I32();
        if (pos < 0 || pos >= count) in.Fail();   // a position outside the list would index past the arrays
        rec.listPos = (uint16_t)pos;
        switch (QuorMarketFamilyOf(market)) {
        case QuorMarketFamily::kFutures: ReadSeq(in, kFuturesExtra, &rec, ctx); break;
        case QuorMarketFamily::kCommodity: ReadSeq(in, kCommodityExtra, &rec, ctx); break;
        case QuorMarketFamily::kStock:
            rec.multiplier = 1;
            rec.futuresValue6 = 1;
            break;
        default: break;   // options and markets 13 and above carry no extra fields here
        }
        // One check covers all reads of the record, including the position test above.
        if (!in.ok()) return -1;
        // The wide fields sit at odd offsets: address them as bytes, never as wchar_t*.
        uint8_t* bytes = (uint8_t*)&rec;
        AnsiToWide(rec.code, FieldLength(rec.code, sizeof rec.code), bytes + offsetof(tagStockBaseIndex, wcode), 15);
        AnsiToWide(rec.name, FieldLength(rec.name, sizeof rec.name), bytes + offsetof(tagStockBaseIndex, wname), 21);
        memcpy(out, &rec, sizeof rec);
    }
    return (int32_t)in.consumed();
}

int32_t unzip_codelist(int32_t market, tagStockBaseIndex* records, int32_t recordSize, int32_t count,
                       const unsigned char* packed) {
    return unzip_codelist_bounded(market, records, recordSize, count, packed, kUnbounded);
}

int32_t zip_codelist_bounded(const tagStockBaseIndex* records, int32_t recordSize, int32_t count,
                             unsigned char* out, size_t room) {
    if (!records || !out || recordSize < (int32_t)sizeof(tagStockBaseIndex) || count < 0 ||
        count > kZipMaxCodeListCount)
        return -1;
    Writer w(out, room);
    int32_t previous = 0;
    uint64_t lastKey = 0;
    for (int32_t i = 0; i < count && w.ok(); ++i) {
        const tagStockBaseIndex& rec =
            *(const tagStockBaseIndex*)((const uint8_t*)records + (size_t)i * (size_t)recordSize);
        // Taken from each record, since the writer has no market argument; it selects the extras
        // the reader must expect.
        int market = StockMarket(rec);
        SeqContext ctx{market, 0, &previous};
        // The flag comes first in the stream, but its value is known only after the key and name
        // are handled, so its byte is held and filled last.
        uint8_t* flag = w.Reserve(1);
        // The extra zeroed byte terminates a code that fills its whole field.
        char code[sizeof rec.code + 1] = {};
        memcpy(code, rec.code, FieldLength(rec.code, sizeof rec.code));
        w.Symbol(code, &previous);
        uint8_t flagValue = 0;
        if (rec.key != lastKey) {
            flagValue |= 1;
            w.Int((int64_t)(rec.key >> 8));
            lastKey = rec.key;
        }
        size_t n = FieldLength(rec.name, sizeof rec.name);
        // A full field is cut by one byte to leave the reader room for the terminator.
        if (n > sizeof rec.name - 1) n = sizeof rec.name - 1;
        flagValue |= (uint8_t)(n << 1);
        w.Bytes(rec.name, n);
        w.Int(rec.preClose);
        w.Int(rec.listPos);
        if (QuorIsFuturesMarket(market)) WriteSeq(w, kFuturesExtra, &rec, ctx);
        else if (QuorIsCommodityMarket(market)) WriteSeq(w, kCommodityExtra, &rec, ctx);
        if (flag) *flag = flagValue;
    }
    return w.ok() ? (int32_t)w.written() : -1;
}

int32_t zip_codelist(const tagStockBaseIndex* records, int32_t recordSize, int32_t count, unsigned char* out) {
    return zip_codelist_bounded(records, recordSize, count, out, kUnbounded);
}

}  // extern "C"
