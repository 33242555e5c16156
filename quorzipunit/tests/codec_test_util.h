#pragma once
// Helpers of the codec tests: byte vectors from hex, records fenced by guard bytes.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace codectest {

using Bytes = std::vector<uint8_t>;

inline Bytes Hex(const char* text) {
    Bytes out;
    int hi = -1;
    for (const char* p = text; *p; ++p) {
        int v = (*p >= '0' && *p <= '9') ? *p - '0' : (*p >= 'a' && *p <= 'f') ? *p - 'a' + 10
              : (*p >= 'A' && *p <= 'F') ? *p - 'A' + 10 : -1;
        if (v < 0) continue;
        if (hi < 0) hi = v; else { out.push_back((uint8_t)(hi << 4 | v)); hi = -1; }
    }
    return out;
}

inline std::string ToHex(const uint8_t* p, size_t n) {
    static const char* d = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < n; ++i) { if (i) s += ' '; s += d[p[i] >> 4]; s += d[p[i] & 15]; }
    return s;
}
inline std::string ToHex(const Bytes& b) { return ToHex(b.data(), b.size()); }

constexpr uint8_t kGuard = 0xA5;
constexpr size_t kGuardSize = 64;

// `count` records of T between two runs of guard bytes; the records start as `fill`.
template <class T> class Guarded {
public:
    explicit Guarded(size_t count = 1, uint8_t fill = 0) : count_(count), bytes_(2 * kGuardSize + count * sizeof(T), kGuard) {
        memset(bytes_.data() + kGuardSize, fill, count * sizeof(T));
    }
    T* get() { return (T*)(bytes_.data() + kGuardSize); }
    T& operator[](size_t i) { return get()[i]; }
    bool GuardsIntact() const {
        for (size_t i = 0; i < kGuardSize; ++i)
            if (bytes_[i] != kGuard || bytes_[bytes_.size() - 1 - i] != kGuard) return false;
        return true;
    }
    Bytes Image() const { return Bytes(bytes_.begin() + kGuardSize, bytes_.end() - kGuardSize); }
private:
    size_t count_;
    Bytes bytes_;
};

// Input copied to an exact-size heap block, so reading past its end is a fault the tools see.
inline Bytes Exact(const uint8_t* p, size_t n) { return Bytes(p, p + n); }

}  // namespace codectest
