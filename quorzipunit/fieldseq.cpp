/*
 * Interprets the field tables: ReadSeq and WriteSeq walk the same entries in the same order, skip
 * those whose condition fails and switch on the operation. Conditions and bases are taken from the
 * record itself, so whatever they depend on must be decoded earlier. Both stop at the first stream
 * failure, leaving the fields already handled as they are.
 */
#include "fieldseq.h"

#include <cstring>

namespace quorzip {

namespace {

// A skipped field leaves no mark in the stream; reader and writer must reach the same answer from
// the context and the record.
bool Applies(const SeqField& f, const void* rec, const SeqContext& ctx) {
    switch (f.when) {
    case SeqWhen::Always: return true;
    case SeqWhen::Market6: return ctx.market == 6;
    case SeqWhen::NotIndex: return ctx.type != 3;
    case SeqWhen::ContractKind: return ((Get<uint64_t>(rec, 0) >> 57) & 3) != 0;
    }
    return false;
}

int32_t BaseOf(const SeqField& f, const void* rec) {
    // A multiplier of 0 counts as 1. With base 500 and multiplier 10, a value of 5012 is sent as
    // 12.
    return f.base < 0 ? 0 : Mul32(Get<int32_t>(rec, (size_t)f.base), f.baseMul ? f.baseMul : 1);
}

}  // namespace

void ReadSeq(Reader& in, const SeqField* fields, size_t count, void* record, const SeqContext& ctx) {
    uint8_t* rec = (uint8_t*)record;
    for (size_t i = 0; i < count && in.ok(); ++i) {
        const SeqField& f = fields[i];
        if (!Applies(f, rec, ctx)) continue;
        switch (f.op) {
        case SeqOp::I32: {
            int32_t v = in.I32();
            // Stored only after a good read, so a failure does not overwrite the field.
            if (in.ok()) Put<int32_t>(rec, f.off, Add32(v, BaseOf(f, rec)));
            break;
        }
        case SeqOp::I64: {
            int64_t v = in.I64();
            if (in.ok()) Put<int64_t>(rec, f.off, v);
            break;
        }
        case SeqOp::I32x64: {
            int32_t v = in.I32();
            if (in.ok()) Put<int64_t>(rec, f.off, (int64_t)v);
            break;
        }
        case SeqOp::U8: {
            uint8_t v = in.U8();
            if (in.ok()) rec[f.off] = v;
            break;
        }
        case SeqOp::RawText:
            // Consumes the full field width whatever the text length, matching the writer.
            in.Text((char*)rec + f.off, f.len, f.len);
            break;
        case SeqOp::Symbol:
            in.Symbol((char*)rec + f.off, f.len, ctx.previous);
            break;
        case SeqOp::Related:
            ReadRelatedBlock(in, rec + f.off, BaseOf(f, rec));
            break;
        case SeqOp::LenText: {
            uint8_t n = in.U8();
            if (!in.ok()) break;
            // Clears what a longer earlier text would leave behind the new one.
            memset(rec + f.off, 0, f.len);
            in.Text((char*)rec + f.off, f.len, n);
            break;
        }
        }
    }
}

void WriteSeq(Writer& out, const SeqField* fields, size_t count, const void* record, const SeqContext& ctx) {
    const uint8_t* rec = (const uint8_t*)record;
    for (size_t i = 0; i < count && out.ok(); ++i) {
        const SeqField& f = fields[i];
        if (!Applies(f, rec, ctx)) continue;
        switch (f.op) {
        case SeqOp::I32: out.Int(Sub32(Get<int32_t>(rec, f.off), BaseOf(f, rec))); break;
        case SeqOp::I64: out.Int(Get<int64_t>(rec, f.off)); break;
        // Only values within the 32-bit range come back unchanged.
        case SeqOp::I32x64: out.Int((int32_t)Get<int64_t>(rec, f.off)); break;
        case SeqOp::U8: out.U8(rec[f.off]); break;
        case SeqOp::RawText: out.Bytes(rec + f.off, f.len); break;
        case SeqOp::Symbol: {
            // The field may lack a terminator, so the symbol is copied and ended here, cut at 31
            // characters.
            char text[32];
            size_t n = FieldLength((const char*)rec + f.off, f.len);
            if (n > sizeof text - 1) n = sizeof text - 1;
            memcpy(text, rec + f.off, n);
            text[n] = 0;
            out.Symbol(text, ctx.previous);
            break;
        }
        case SeqOp::Related: WriteRelatedBlock(out, rec + f.off, BaseOf(f, rec)); break;
        case SeqOp::LenText: {
            size_t n = FieldLength((const char*)rec + f.off, f.len);
            // The length fits one byte because the field size is itself a uint8_t.
            out.U8((uint8_t)n);
            out.Bytes(rec + f.off, n);
            break;
        }
        }
    }
}

}  // namespace quorzip
