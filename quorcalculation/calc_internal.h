#pragma once
// Helpers shared by the primitives, the table and the indicator callbacks of quorcalculation.
#include <cstring>

namespace quorcalc {

// The marker's bit pattern: eight bytes of 0xF4.
constexpr unsigned long long kInvalidBits = 0xF4F4F4F4F4F4F4F4ull;

inline bool IsInvalid(double x) {
    unsigned long long bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits == kInvalidBits;
}

inline double Invalid() {
    double x;
    std::memcpy(&x, &kInvalidBits, sizeof x);
    return x;
}

inline void Fill(double* v, long count) {
    const double marker = Invalid();
    for (long i = 0; i < count; ++i) v[i] = marker;
}

// First position whose value is not the marker; count when there is none.
inline long FirstValid(const double* v, long count) {
    long i = 0;
    while (i < count && IsInvalid(v[i])) ++i;
    return i;
}

// Rolling extreme over the window in[k-n+1 .. k] for every k >= first + n - 1, written to out[k];
// the short head first .. first + n - 2 gets the extreme of in[first .. k]. Two passes over
// blocks of n (prefix and suffix extremes), so the cost does not depend on n.
// Requires 1 <= n, first < count, out != in.
void RollingExtreme(double* out, const double* in, long count, long first, long n, bool highest);

}  // namespace quorcalc

namespace quorcalc {

// Rolling count of non-zero flags: marker before `start` (0 when negative); from start, the
// number of non-zero flags among flags[max(start, k-n+1) .. k]. n < 1 means the whole series.
template <class Flag>
void CountFlags(double* out, const Flag* flags, long count, long start, long n) {
    if (n < 1) n = count;
    Fill(out, count);
    if (start < 0) start = 0;
    double counted = 0;
    for (long k = start; k < count; ++k) {
        if (flags[k] != 0) counted += 1;
        if ((long long)k - start >= n && flags[k - n] != 0) counted -= 1;
        out[k] = counted;
    }
}

}  // namespace quorcalc
