#pragma once
// The bounded reader and writer every codec of this library is built on. Both carry a sticky
// "ok": after the first failure (input ended, room ran out, an impossible value) every further
// read returns 0 and writes nothing, so a codec reads or writes a whole record and checks once.
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__GNUC__)
#define QUORZIP_INLINE inline __attribute__((always_inline))
#else
#define QUORZIP_INLINE inline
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

// Packs `value` (shortest form) into out[0..9]; returns the byte count.
size_t PackInt(int64_t value, uint8_t* out);
// A packed integer of one to four bytes (prices, times, volumes, most amounts) from p, which
// must have four readable bytes: its length, or 0 when it runs longer. Without a loop, so the
// common lengths cost a few predictable branches.
QUORZIP_INLINE size_t UnpackShort(const uint8_t* p, uint64_t* value) {
    const uint8_t b = p[0];
    uint64_t mag = (uint64_t)(b >> 2);
    size_t n = 1;
    if (b & 2) {
        const uint8_t g1 = p[1];
        mag += (uint64_t)(g1 >> 1) << 6;
        n = 2;
        if (g1 & 1) {
            const uint8_t g2 = p[2];
            mag += (uint64_t)(g2 >> 1) << 13;
            n = 3;
            if (g2 & 1) {
                const uint8_t g3 = p[3];
                if (g3 & 1) return 0;
                mag += (uint64_t)(g3 >> 1) << 20;
                n = 4;
            }
        }
    }
    *value = (b & 1) ? 0 - mag : mag;
    return n;
}

// Reads a packed integer of at most `maxBytes` bytes; returns the bytes used, 0 when the input
// ends first or the integer runs longer. The value is the magnitude negated modulo 2^64.
// Inline: the exported readers call it once per field.
QUORZIP_INLINE size_t UnpackInt(const uint8_t* in, size_t avail, size_t maxBytes, uint64_t* value) {
    // Room for the longest integer allowed: the short ones need no bounds check at all.
    if (avail >= maxBytes && maxBytes >= 4) {
        const size_t n = UnpackShort(in, value);
        if (n != 0) return n;
    }
    if (avail == 0) return 0;
    uint8_t b = in[0];
    uint64_t mag = (uint64_t)(b >> 2);
    size_t n = 1;
    if (b & 2) {
        unsigned shift = 6;
        for (;;) {
            if (n >= avail || n >= maxBytes) return 0;   // ended early, or longer than the reader allows
            uint8_t g = in[n++];
            mag += (uint64_t)(g >> 1) << shift;
            shift += 7;
            if (!(g & 1)) break;
        }
    }
    *value = (b & 1) ? 0 - mag : mag;
    return n;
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
        uint32_t v = (uint32_t)p_[0] | (uint32_t)p_[1] << 8 | (uint32_t)p_[2] << 16 | (uint32_t)p_[3] << 24;
        p_ += 4; left_ -= 4;
        return v;
    }
    uint64_t U64() { uint64_t lo = U32(); return lo | (uint64_t)U32() << 32; }
    QUORZIP_INLINE int64_t I64() { return (int64_t)Packed(10); }
    QUORZIP_INLINE int32_t I32() { return (int32_t)(uint32_t)Packed(5); }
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
    // Inlined fast path: an integer of up to four bytes with room for the longest one the reader
    // takes; anything else (longer, near the end of the input, malformed) goes the careful way.
    QUORZIP_INLINE uint64_t Packed(size_t maxBytes) {
        if (left_ >= maxBytes) {
            uint64_t v;
            const size_t n = UnpackShort(p_, &v);
            if (n != 0) {
                p_ += n;
                left_ -= n;
                return v;
            }
        }
        return PackedSlow(maxBytes);
    }
    uint64_t PackedSlow(size_t maxBytes);
    const uint8_t* begin_;
    const uint8_t* p_;
    size_t left_;
    bool ok_ = true;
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

inline void PutU32(uint8_t* at, uint32_t v) {
    at[0] = (uint8_t)v; at[1] = (uint8_t)(v >> 8); at[2] = (uint8_t)(v >> 16); at[3] = (uint8_t)(v >> 24);
}

// The related-code text block shared by snapshots, minute and daily bars: after the related-code
// flag, when it is not 0, a text-flag byte T and a length N, then N bytes of the first code (T
// bit 0) and N bytes of the second code followed by the related value minus `base` (T bit 1).
// `flag` points at the flag byte; the two 15-byte codes and the int32 value follow it at +3,
// +18 and +33 in every record that has them.
void ReadRelatedBlock(Reader& in, uint8_t* flag, int32_t base);
void WriteRelatedBlock(Writer& out, const uint8_t* flag, int32_t base);

// Header word of packed snapshots and minute bars.
uint32_t MakeHeader(unsigned form, size_t bodyLength, bool mask32, unsigned market, uint32_t listPos);

// Record fields by offset; the records are packed, so every access is a byte copy.
template <class T> inline T Get(const void* rec, size_t off) {
    T v; memcpy(&v, (const uint8_t*)rec + off, sizeof v); return v;
}
template <class T> inline void Put(void* rec, size_t off, T v) { memcpy((uint8_t*)rec + off, &v, sizeof v); }

}  // namespace quorzip
