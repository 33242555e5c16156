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

// Weights of a first-order smoothing out[j] = keep * out[j-1] + take * in[j]. Written this way the
// recursion waits for one multiplication and one addition per position (take * in[j] is computed
// beside it), where the textbook form (a * in[j] + b * out[j-1]) / c also waits for a division.
struct Weights {
    double keep, take;
    // 2 / (n + 1) of the new value: the exponential average of n.
    static Weights Ema(long n) { return {(double)(n - 1) / ((double)n + 1), 2 / ((double)n + 1)}; }
    // m / n of the new value: the smoothing SMA(x, n, m).
    static Weights Sma(long n, long m) { return {((double)n - m) / n, (double)m / n}; }
};

// out[j] = keep * out[j-1] + take * in[j] for j = 1 .. count-1; out[0] is the seed, already set.
// out may be in.
inline void Smooth(double* out, const double* in, long count, Weights w) {
    double previous = out[0];
    for (long j = 1; j < count; ++j) {
        previous = w.keep * previous + w.take * in[j];
        out[j] = previous;
    }
}

// The mean and the sum of squared deviations (m2) of every window in[i-n+1 .. i], for i from
// first + n - 1 on, handed to visit(i, mean, m2). The update per position is the numerically
// stable one; both are recomputed exactly once every n positions, so rounding cannot accumulate
// over long series (amortised O(1) per position). Requires first + n <= count, n >= 1.
template <class Visit>
void SlidingDeviation(const double* in, long count, long first, long n, Visit visit) {
    double mean = 0, m2 = 0;
    auto recompute = [&](long last) {
        mean = 0;
        for (long k = last - n + 1; k <= last; ++k) mean += in[k];
        mean /= n;
        m2 = 0;
        for (long k = last - n + 1; k <= last; ++k) m2 += (in[k] - mean) * (in[k] - mean);
    };
    const long start = first + n - 1;
    const double share = 1.0 / n;
    for (long i = start, untilExact = 0; i < count; ++i, --untilExact) {
        if (untilExact == 0) {
            recompute(i);
            untilExact = n;
        } else {
            const double enter = in[i], leave = in[i - n];
            const double newMean = mean + (enter - leave) * share;
            m2 += (enter - leave) * (enter - newMean + leave - mean);
            mean = newMean;
            if (m2 < 0) m2 = 0;
        }
        visit(i, mean, m2);
    }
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
