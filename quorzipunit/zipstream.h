#pragma once
// The bounded reader and writer every codec of this library is built on. Both carry a sticky
// "ok": after the first failure (input ended, room ran out, an impossible value) every further
// read returns 0 and writes nothing, so a codec reads or writes a whole record and checks once.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "quorbytes.h"

#if defined(__GNUC__)
#define QUORZIP_INLINE inline __attribute__((always_inline))
#define QUORZIP_RARE(x) __builtin_expect(!!(x), 0)
#else
#define QUORZIP_INLINE inline
#define QUORZIP_RARE(x) (x)
#endif

namespace quorzip {

// Stands for "no bound" in the unbounded exports; never added to a pointer.
constexpr size_t kUnbounded = (size_t)1 << (sizeof(size_t) * 8 - 2);

// Wrapping 32-bit arithmetic: the stream codes prices as differences modulo 2^32.
inline int32_t Add32(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }
inline int32_t Sub32(int32_t a, int32_t b) { return (int32_t)((uint32_t)a - (uint32_t)b); }
inline int32_t Mul32(int32_t a, int32_t b) { return (int32_t)((uint32_t)a * (uint32_t)b); }
inline int64_t Add64(int64_t a, int64_t b) { return (int64_t)((uint64_t)a + (uint64_t)b); }
inline int64_t Sub64(int64_t a, int64_t b) { return (int64_t)((uint64_t)a - (uint64_t)b); }

// Record fields by offset; the records are packed, so every access is a byte copy.
template <class T> inline T Get(const void* rec, size_t off) {
    T v; memcpy(&v, (const uint8_t*)rec + off, sizeof v); return v;
}
template <class T> inline void Put(void* rec, size_t off, T v) { memcpy((uint8_t*)rec + off, &v, sizeof v); }

// Packs `value` (shortest form) into out[0..9]; returns the byte count.
size_t PackInt(int64_t value, uint8_t* out);

inline uint32_t Load32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// Bytes 5 to maxBytes of a packed integer whose first four bytes gave `mag` and all asked for
// more: its length, or 0 when it runs longer than maxBytes.
template <size_t maxBytes>
QUORZIP_INLINE size_t UnpackRest(const uint8_t* p, uint64_t mag, uint64_t* value) {
    unsigned shift = 27;
#pragma GCC unroll 6
    for (size_t n = 4; n < maxBytes; ++n) {
        const uint8_t g = p[n];
        mag += (uint64_t)(g >> 1) << shift;
        shift += 7;
        if (!(g & 1)) {
            *value = (p[0] & 1) ? 0 - mag : mag;
            return n + 1;
        }
    }
    return 0;
}

// A packed integer from p, which must have maxBytes readable bytes: its length, or 0 when it
// runs longer than maxBytes. The value is the magnitude negated modulo 2^64 when the sign bit is
// set. The first four bytes come from one load and decode in 32-bit arithmetic (also cheap on
// 32-bit code) with one well-predicted branch per byte; longer ones take the unrolled rest.
template <size_t maxBytes>
QUORZIP_INLINE size_t UnpackAt(const uint8_t* p, uint64_t* value) {
    static_assert(maxBytes >= 5 && maxBytes <= 10, "a reader takes 5 to 10 bytes");
    const uint32_t w = Load32(p);
    uint32_t mag = (w >> 2) & 0x3F;             // byte 0: sign bit 0, more bit 1, 6 bits
    size_t n = 1;
    if (w & 0x2) {
        mag |= (w >> 3) & 0x1FC0;               // byte 1: more bit 8, 7 bits
        n = 2;
        if (w & 0x100) {
            mag |= (w >> 4) & 0xFE000;          // byte 2
            n = 3;
            if (w & 0x10000) {
                mag |= (w >> 5) & 0x7F00000;    // byte 3
                n = 4;
                if (QUORZIP_RARE(w & 0x1000000)) return UnpackRest<maxBytes>(p, mag, value);
            }
        }
    }
    *value = (w & 1) ? 0 - (uint64_t)mag : (uint64_t)mag;
    return n;
}

// The same with only `avail` bytes readable, byte by byte (the end of an input).
size_t UnpackCareful(const uint8_t* in, size_t avail, size_t maxBytes, uint64_t* value);

// Reads a packed integer of at most `maxBytes` bytes; returns the bytes used, 0 when the input
// ends first or the integer runs longer.
template <size_t maxBytes>
QUORZIP_INLINE size_t UnpackInt(const uint8_t* in, size_t avail, uint64_t* value) {
    if (avail >= maxBytes) return UnpackAt<maxBytes>(in, value);
    return UnpackCareful(in, avail, maxBytes, value);
}

// Copies up to `n` bytes of text into a field of `size` bytes: at most size - 1 bytes and a
// terminator; the field is otherwise left as it was.
inline void CopyText(char* field, size_t size, const void* text, size_t n) {
    if (n > size - 1) n = size - 1;
    memcpy(field, text, n);
    field[n] = 0;
}
// Length of a fixed text field that may lack its terminator.
inline size_t FieldLength(const char* field, size_t size) {
    const void* nul = memchr(field, 0, size);
    return nul ? (size_t)((const char*)nul - field) : size;
}

class Reader {
public:
    Reader(const uint8_t* in, size_t avail) : begin_(in), p_(in), left_(avail) {}

    bool ok() const { return ok_; }
    void Fail() { ok_ = false; left_ = 0; }
    size_t consumed() const { return (size_t)(p_ - begin_); }
    size_t left() const { return left_; }
    const uint8_t* position() const { return p_; }
    // Narrows the readable range to the next `n` bytes (fails when fewer remain).
    void Limit(size_t n) { if (n > left_) Fail(); else left_ = n; }

    uint8_t U8() {
        if (left_ < 1) { Fail(); return 0; }
        --left_;
        return *p_++;
    }
    uint32_t U32() {
        if (left_ < 4) { Fail(); return 0; }
        uint32_t v = Load32(p_);
        p_ += 4; left_ -= 4;
        return v;
    }
    uint64_t U64() { uint64_t lo = U32(); return lo | (uint64_t)U32() << 32; }
    QUORZIP_INLINE int64_t I64() { return (int64_t)Packed<10>(); }
    QUORZIP_INLINE int32_t I32() { return (int32_t)(uint32_t)Packed<5>(); }
    void Bytes(void* out, size_t n) {
        if (n > left_) { Fail(); return; }
        memcpy(out, p_, n);
        p_ += n; left_ -= n;
    }
    void Skip(size_t n) { if (n > left_) Fail(); else { p_ += n; left_ -= n; } }
    // n bytes of stream text into a field of `size` bytes (terminated, the rest skipped).
    void Text(char* field, size_t size, size_t n) {
        if (n > left_) { Fail(); return; }
        CopyText(field, size, p_, n);
        p_ += n; left_ -= n;
    }
    // A packed symbol into a field of `size` bytes.
    void Symbol(char* field, size_t size, int32_t* previous);

private:
    // Room for the longest integer the reader takes: no check per byte. Near the end of the input
    // the careful way (out of line, so the reader's state can stay in registers).
    template <size_t maxBytes> QUORZIP_INLINE uint64_t Packed() {
        uint64_t v = 0;
        const size_t n = UnpackInt<maxBytes>(p_, left_, &v);
        if (n == 0) {
            Fail();
            return 0;
        }
        p_ += n;
        left_ -= n;
        return v;
    }
    const uint8_t* begin_;
    const uint8_t* p_;
    size_t left_;
    bool ok_ = true;
};

// Reads one record body that lies in a buffer with kBodyPad readable bytes after its end (see
// PaddedBody). A packed integer then needs one check, that it starts inside the body, and none
// per byte; one that runs past the end leaves the position beyond it, which every later read and
// ok() refuse. Every other read checks its whole length against the end, as Reader does.
class BodyReader {
public:
    BodyReader(const uint8_t* body, size_t n) : begin_(body), p_(body), end_(body + n) {}

    bool ok() const { return ok_ && p_ <= end_; }
    void Fail() { ok_ = false; p_ = end_; }
    size_t consumed() const { return (size_t)(p_ - begin_); }

    uint8_t U8() {
        if (p_ >= end_) { Fail(); return 0; }
        return *p_++;
    }
    uint32_t U32() {
        if (!Has(4)) { Fail(); return 0; }
        const uint32_t v = Load32(p_);
        p_ += 4;
        return v;
    }
    uint64_t U64() { uint64_t lo = U32(); return lo | (uint64_t)U32() << 32; }
    QUORZIP_INLINE int64_t I64() { return (int64_t)Packed<10>(); }
    QUORZIP_INLINE int32_t I32() { return (int32_t)(uint32_t)Packed<5>(); }
    void Bytes(void* out, size_t n) {
        if (!Has(n)) { Fail(); return; }
        memcpy(out, p_, n);
        p_ += n;
    }
    void Text(char* field, size_t size, size_t n) {
        if (!Has(n)) { Fail(); return; }
        CopyText(field, size, p_, n);
        p_ += n;
    }

private:
    // Whether n bytes remain (false also once a packed integer has run past the end).
    bool Has(size_t n) const { return end_ - p_ >= (ptrdiff_t)n; }
    template <size_t maxBytes> QUORZIP_INLINE uint64_t Packed() {
        uint64_t v = 0;
        if (QUORZIP_RARE(p_ >= end_)) { Fail(); return 0; }
        const size_t n = UnpackAt<maxBytes>(p_, &v);   // within the body and its padding
        if (QUORZIP_RARE(n == 0)) { Fail(); return 0; }
        p_ += n;
        return v;
    }
    const uint8_t* begin_;
    const uint8_t* p_;
    const uint8_t* end_;
    bool ok_ = true;
};

// A copy of one record body (at most 511 bytes, the header's limit) followed by kBodyPad zero
// bytes, for BodyReader: the longest packed integer is 10 bytes, so one that starts inside the
// body ends inside the padding.
constexpr size_t kBodyPad = 16;
constexpr size_t kMaxBody = 0x1FF;
struct PaddedBody {
    alignas(16) uint8_t bytes[kMaxBody + kBodyPad];

    // `n` (at most kMaxBody) bytes from `from`, which must all be readable; read exactly once,
    // in 16-byte pieces where the body is long enough.
    QUORZIP_INLINE void Fill(const uint8_t* from, size_t n) {
        uint8_t* to = bytes;
        if (n >= 16) {
            size_t i = 0;
            for (; i + 16 <= n; i += 16) memcpy(to + i, from + i, 16);
            memcpy(to + n - 16, from + n - 16, 16);   // the last piece overlaps the one before
        } else if (n >= 8) {
            memcpy(to, from, 8);
            memcpy(to + n - 8, from + n - 8, 8);
        } else {
            for (size_t i = 0; i < n; ++i) to[i] = from[i];
        }
        memset(to + n, 0, kBodyPad);
    }
};

class Writer {
public:
    Writer(uint8_t* out, size_t room) : begin_(out), p_(out), left_(room) {}

    bool ok() const { return ok_; }
    void Fail() { ok_ = false; left_ = 0; }
    size_t written() const { return (size_t)(p_ - begin_); }
    uint8_t* begin() const { return begin_; }

    // Reserves n bytes to be filled later; null after a failure.
    uint8_t* Reserve(size_t n) {
        if (n > left_) { Fail(); return nullptr; }
        uint8_t* at = p_;
        memset(at, 0, n);
        p_ += n; left_ -= n;
        return at;
    }
    void U8(uint8_t v) { if (uint8_t* at = Reserve(1)) *at = v; }
    void Int(int64_t v) {
        uint8_t tmp[10];
        size_t n = PackInt(v, tmp);
        Bytes(tmp, n);
    }
    void Bytes(const void* data, size_t n) { if (uint8_t* at = Reserve(n)) memcpy(at, data, n); }
    void Symbol(const char* text, int32_t* previous);

private:
    uint8_t* begin_;
    uint8_t* p_;
    size_t left_;
    bool ok_ = true;
};

using quor::PutU32;

// The related-code text block shared by snapshots, minute and daily bars: after the related-code
// flag, when it is not 0, a text-flag byte T and a length N, then N bytes of the first code (T
// bit 0) and N bytes of the second code followed by the related value minus `base` (T bit 1).
// `flag` points at the flag byte; the two 15-byte codes and the int32 value follow it at +3,
// +18 and +33 in every record that has them.
template <class In> QUORZIP_INLINE void ReadRelatedBlock(In& in, uint8_t* flag, int32_t base) {
    if (*flag == 0) return;
    uint8_t t = in.U8();
    uint8_t n = in.U8();
    char* code1 = (char*)flag + 3;
    char* code2 = (char*)flag + 18;
    if (t & 1) in.Text(code1, 15, n);
    if (t & 2) {
        in.Text(code2, 15, n);
        int32_t v = in.I32();
        if (in.ok()) Put<int32_t>(flag, 33, Add32(v, base));
    }
}
void WriteRelatedBlock(Writer& out, const uint8_t* flag, int32_t base);

// Header word of packed snapshots and minute bars.
uint32_t MakeHeader(unsigned form, size_t bodyLength, bool mask32, unsigned market, uint32_t listPos);


}  // namespace quorzip
