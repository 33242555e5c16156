// Packed integers, packed symbols and price rounding: the primitives of every stream.
#include <cmath>
#include <cstring>

#include "quorzipunit.h"
#include "zipstream.h"

namespace quorzip {

// Provides the value coding that the record codecs build on: variable-length integers, symbols
// sent as differences to the previous numeric code, related-code blocks, header words and
// rounding. An integer keeps its sign, a continuation bit and 6 value bits in the first byte, then
// 7 bits per byte, so 100 becomes 146, 2 and -100 becomes 147, 2. Symbol reader and writer must
// update the previous code in step, or later numeric codes decode wrongly. The exported functions
// check pointers and hand results back on success.
size_t PackInt(int64_t value, uint8_t* out) {
    // The magnitude in unsigned arithmetic, so -2^63 packs as 2^63 and reads back unchanged.
    uint64_t mag = value < 0 ? 0 - (uint64_t)value : (uint64_t)value;
    uint8_t first = value < 0 ? 1 : 0;
    first |= (uint8_t)((mag & 0x3F) << 2);
    mag >>= 6;
    if (mag == 0) { out[0] = first; return 1; }
    out[0] = first | 2;
    size_t n = 1;
    // Stops with 1 to 127 left, so the closing group is not zero and the form is the shortest. A
    // magnitude of 2^63 takes 10 bytes, the size callers must provide.
    while (mag >= 128) {
        out[n++] = (uint8_t)(((mag & 0x7F) << 1) | 1);
        mag >>= 7;
    }
    out[n++] = (uint8_t)(mag << 1);
    return n;
}

namespace {

// Decimal text of v, zero-padded to `width` digits, into out (room for 24); returns its length.
size_t PrintPadded(int32_t v, int width, char* out) {
    char digits[12];
    size_t nd = 0;
    // Negating as unsigned also works for INT32_MIN, whose magnitude does not fit int32_t.
    uint32_t mag = v < 0 ? 0u - (uint32_t)v : (uint32_t)v;
    do { digits[nd++] = (char)('0' + mag % 10); mag /= 10; } while (mag);
    size_t n = 0;
    if (v < 0) out[n++] = '-';
    // The sign counts towards the width: -5 at width 4 prints as -005.
    for (size_t pad = nd + (v < 0 ? 1 : 0); pad < (size_t)width; ++pad) out[n++] = '0';
    while (nd) out[n++] = digits[--nd];
    return n;
}

}  // namespace

// Returns the bytes used, or 0 for failure, which cannot be mistaken for success because a valid
// integer takes at least one byte. maxBytes must not exceed 10: the tenth byte is shifted by 62,
// and an eleventh would be shifted by 69, past the width of the type.
size_t UnpackCareful(const uint8_t* in, size_t avail, size_t maxBytes, uint64_t* value) {
    if (avail == 0) return 0;
    const uint8_t b = in[0];
    uint64_t mag = (uint64_t)(b >> 2);
    size_t n = 1;
    if (b & 2) {
        unsigned shift = 6;
        for (;;) {
            if (n >= avail || n >= maxBytes) return 0;   // ended early, or longer than the reader allows
            const uint8_t g = in[n++];
            mag += (uint64_t)(g >> 1) << shift;
            shift += 7;
            if (!(g & 1)) break;
        }
    }
    *value = (b & 1) ? 0 - mag : mag;
    return n;
}

void Reader::Symbol(char* field, size_t size, int32_t* previous) {
    uint8_t head = U8();
    if (!ok_) return;
    // The low three bits give the mode; the upper five give a text length, a digit width or a
    // small step, depending on it.
    unsigned mode = head & 7, f = head >> 3;
    char text[24];
    size_t n;
    int32_t value;
    switch (mode) {
    case 0:
        Text(field, size, f);
        return;
    case 1: {
        int32_t delta = I32();
        // Leaves before *previous changes, so a truncated difference does not disturb the
        // numbering.
        if (!ok_) return;
        value = Add32(*previous, delta);
        *previous = value;
        n = f < 10 ? PrintPadded(value, (int)f, text) : 0;   // 10 digits or more stand for no text
        break;
    }
    case 2: case 3: case 4: {
        static const int kWidth[] = {0, 0, 6, 4, 5};
        // Steps are stored less one. After 600001, byte 18 is mode 2 with f = 2, so the code is
        // 600001 + 3 = 600004, printed six digits wide.
        value = Add32(*previous, (int32_t)f + 1);
        *previous = value;
        n = PrintPadded(value, kWidth[mode], text);
        break;
    }
    default:
        return;   // modes 5-7 are never written: the byte is consumed and nothing changes
    }
    CopyText(field, size, text, n);
}

void Writer::Symbol(const char* text, int32_t* previous) {
    size_t len = strlen(text);
    // The length has five bits in the head byte, so 31 is the longest text.
    if (len > (size_t)kZipMaxSymbolText) { Fail(); return; }
    size_t digits = 0;
    while (digits < len && text[digits] >= '0' && text[digits] <= '9') ++digits;
    // Text codes leave *previous alone, here and in the reader, so numeric codes around them still
    // connect.
    if (digits != len || len >= 10) {
        U8((uint8_t)(len << 3));
        Bytes(text, len);
        return;
    }
    int32_t value = 0;
    for (size_t i = 0; i < len; ++i) value = value * 10 + (text[i] - '0');   // at most 9 digits
    int32_t delta = Sub32(value, *previous);
    *previous = value;
    // The one-byte form has no room for a width, so the mode implies 4, 5 or 6 digits; other
    // lengths, repeats and backward steps take the longer form.
    if (delta >= 1 && delta <= 31 && len >= 4 && len <= 6) {
        uint8_t mode = len == 4 ? 3 : len == 5 ? 4 : 2;
        U8((uint8_t)(mode | (delta - 1) << 3));
        return;
    }
    // Sending the length preserves leading zeros: 000001 after 600004 gives head byte 49 and
    // difference -600003, and the reader prints 1 six digits wide.
    U8((uint8_t)(1 | len << 3));
    Int(delta);
}

// Expects the flag inside its record, with the texts 3 and 18 bytes after it and the value 33
// bytes after it.
void WriteRelatedBlock(Writer& out, const uint8_t* flag, int32_t base) {
    if (*flag == 0) return;
    const char* code1 = (const char*)flag + 3;
    const char* code2 = (const char*)flag + 18;
    int32_t value = Get<int32_t>(flag, 33);
    size_t n1 = FieldLength(code1, 15), n2 = FieldLength(code2, 15);
    // Bit 0 announces the first text, bit 1 the second text together with the value. IF2406, IF24
    // and value 123 give t = 3 and n = 6.
    uint8_t t = (n1 ? 1 : 0) | (n2 || value ? 2 : 0);
    size_t n = n1 > n2 ? n1 : n2;   // both texts take the longer length
    out.U8(t);
    out.U8((uint8_t)n);
    if (t & 1) out.Bytes(code1, n);
    if (t & 2) {
        out.Bytes(code2, n);
        out.Int(Sub32(value, base));
    }
}

// Oversized arguments are cut to their bit fields, so callers check body length and market
// beforehand. Form 2, body 20, market 6 and position 9 give 0x498142.
uint32_t MakeHeader(unsigned form, size_t bodyLength, bool mask32, unsigned market, uint32_t listPos) {
    return (form & 0xF) | (uint32_t)(bodyLength & 0x1FF) << 4 | (mask32 ? 1u << 13 : 0u) |
           (market & 0x1F) << 14 | (listPos & 0x1FFF) << 19;
}

}  // namespace quorzip

using namespace quorzip;

extern "C" {

int32_t zip_int2buffer_bounded(int64_t value, unsigned char* out, size_t room) {
    // Packing into a scratch buffer first means a short output is left untouched rather than
    // partly written.
    uint8_t tmp[10];
    size_t n = PackInt(value, tmp);
    if (!out || n > room) return -1;
    memcpy(out, tmp, n);
    return (int32_t)n;
}

int32_t zip_int2buffer(int64_t value, unsigned char* out) { return zip_int2buffer_bounded(value, out, 10); }

int32_t zip_buffer2bigint_bounded(int64_t* out, const unsigned char* in, size_t avail) {
    if (!in || !out) return -1;
    uint64_t v;
    const size_t n = UnpackInt<10>(in, avail, &v);
    if (n == 0) return -1;
    *out = (int64_t)v;
    return (int32_t)n;
}

int32_t zip_buffer2long_bounded(int32_t* out, const unsigned char* in, size_t avail) {
    if (!in || !out) return -1;
    uint64_t v;
    // Five bytes can carry 34 value bits; the cast below keeps the low 32.
    const size_t n = UnpackInt<5>(in, avail, &v);
    if (n == 0) return -1;
    *out = (int32_t)(uint32_t)v;
    return (int32_t)n;
}

int32_t zip_buffer2bigint(int64_t* out, const unsigned char* in) { return zip_buffer2bigint_bounded(out, in, kUnbounded); }
int32_t zip_buffer2long(int32_t* out, const unsigned char* in) { return zip_buffer2long_bounded(out, in, kUnbounded); }

int32_t zip_symbol2buffer_bounded(unsigned char* out, size_t room, const char* symbol, int32_t* previous) {
    if (!out || !symbol || !previous) return -1;
    // Works on a copy, so a failed write leaves the caller's previous code valid for the next
    // symbol.
    int32_t prev = *previous;
    Writer w(out, room);
    w.Symbol(symbol, &prev);
    if (!w.ok()) return -1;
    *previous = prev;
    return (int32_t)w.written();
}

int32_t zip_symbol2buffer(unsigned char* out, const char* symbol, int32_t* previous) {
    return zip_symbol2buffer_bounded(out, 1 + kZipMaxSymbolText, symbol, previous);
}

int32_t zip_buffer2symbol_bounded(const unsigned char* in, size_t avail, char* out, size_t outSize,
                                  int32_t* previous) {
    if (!in || !out || outSize == 0 || !previous) return -1;
    int32_t prev = *previous;
    Reader r(in, avail);
    r.Symbol(out, outSize, &prev);   // writes the output only once the symbol has been read whole
    if (!r.ok()) return -1;
    *previous = prev;
    return (int32_t)r.consumed();
}

int32_t zip_buffer2symbol(const unsigned char* in, char* out, int32_t* previous) {
    return zip_buffer2symbol_bounded(in, kUnbounded, out, 1 + kZipMaxSymbolText, previous);
}

int32_t zip_double2long(double x) {
    double r;
    if (x > 1e-5) r = std::floor(x + 0.5);
    else if (x < -1e-5) r = std::ceil(x - 0.5);
    else return 0;   // also NaN
    // Clamping comes before the cast, because converting an out-of-range double to int32_t is
    // undefined.
    if (r >= 2147483647.0) return INT32_MAX;
    if (r <= -2147483648.0) return INT32_MIN;
    return (int32_t)r;
}

int32_t zip_float2long(float x) {
    // The dead band is the float nearest to 1e-5; comparison and addition in double.
    const double band = (double)1e-5f;
    // Widening first keeps the sum exact enough: 0.49999997f + 0.5 stays below 1 and gives 0,
    // whereas float addition would round it up to 1.
    double d = x, r;
    if (d > band) r = std::floor(d + 0.5);
    else if (d < -band) r = std::ceil(d - 0.5);
    else return 0;
    if (r >= 2147483647.0) return INT32_MAX;
    if (r <= -2147483648.0) return INT32_MIN;
    return (int32_t)r;
}

}  // extern "C"
