#pragma once
// Records coded as a fixed sequence of fields (code-list extras, minute bars, daily bars): one
// table per record family drives both the writer and the reader, so the two cannot drift apart.
#include <cstddef>
#include <cstdint>

#include "zipstream.h"

namespace quorzip {

enum class SeqOp : uint8_t {
    I32,      // packed integer, 32-bit reader; sent as value - baseMul x base field
    I64,      // packed integer, 64-bit reader
    I32x64,   // 64-bit field sent with the 32-bit reader, sign-extended
    U8,       // one raw byte
    RawText,  // `len` raw bytes; stored as text of at most len - 1 bytes, terminated
    Symbol,   // packed symbol into a text field of `len` bytes (the stream's previous code)
    Related,  // the related-code block after the flag byte at `off` (value coded against base)
    LenText,  // a length byte and that many bytes into a `len`-byte field cleared first
};

enum class SeqWhen : uint8_t {
    Always,
    Market6,        // only for market 6
    NotIndex,       // left out for indexes (instrument type 3)
    ContractKind,   // only when key word bits 57-58 (at offset 0 of the record) are not 0
};

struct SeqField {
    SeqOp op;
    SeqWhen when;
    uint16_t off;
    uint8_t len;       // field size for the text operations
    int16_t base;      // offset of the int32 field the value is coded against, or -1
    uint8_t baseMul;   // the base counts this many times (the minute average: 10)
};

struct SeqContext {
    int market;
    int type;
    int32_t* previous;   // the stream's previous code (symbols)
};

void ReadSeq(Reader& in, const SeqField* fields, size_t count, void* record, const SeqContext& ctx);
void WriteSeq(Writer& out, const SeqField* fields, size_t count, const void* record, const SeqContext& ctx);

template <size_t N> void ReadSeq(Reader& in, const SeqField (&f)[N], void* rec, const SeqContext& ctx) {
    ReadSeq(in, f, N, rec, ctx);
}
template <size_t N> void WriteSeq(Writer& out, const SeqField (&f)[N], const void* rec, const SeqContext& ctx) {
    WriteSeq(out, f, N, rec, ctx);
}

}  // namespace quorzip
