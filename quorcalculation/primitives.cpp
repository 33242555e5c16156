// Series primitives: moving averages, smoothings, element-wise arithmetic, rolling sums, counts,
// extremes, shifts and deviation. Each is one pass (or two) over the series, never O(count * n).
#include <algorithm>
#include <cmath>

#include "calc_internal.h"
#include "quorcalculation.h"

using quorcalc::Fill;
using quorcalc::FirstValid;
using quorcalc::Invalid;
using quorcalc::IsInvalid;

extern "C" {

int quorCalc_invalid(double x) { return IsInvalid(x) ? 1 : 0; }

void quorCalc_setinvalid(double* buf, long count) {
    if (!buf || count <= 0) return;
    Fill(buf, count);
}

void quorCalc_MA(double* v, long count, long n) {
    if (!v || count <= 0) return;
    long i0 = FirstValid(v, count);
    if (n <= 0 || (long long)count < (long long)n + i0) {
        Fill(v, count);
        return;
    }
    // From the end backwards with one running window sum: position k is read as input before it
    // is overwritten, and v[k-n] (below k) is still input when the window moves past it. The
    // window moves by one addition of a difference computed beside it, so each position waits
    // for one addition only.
    double sum = 0;
    for (long k = count - n; k < count; ++k) sum += v[k];
    const long last = n + i0 - 1;
    const double share = 1.0 / n;
    for (long k = count - 1; k > last; --k) {
        const double step = v[k - n] - v[k];
        v[k] = sum * share;
        sum += step;
    }
    v[last] = sum * share;
    Fill(v, last);
}

void quorCalc_SMA(double* out, double* in, long count, long n, long m) {
    if (!out || !in || count <= 0) return;
    Fill(out, count);
    if (m >= n || n <= 0) return;
    long i0 = FirstValid(in, count);
    if (i0 >= count) return;
    out[i0] = in[i0];
    quorcalc::Smooth(out + i0, in + i0, count - i0, quorcalc::Weights::Sma(n, m));
}

void quorCalc_SMA2(double* v, long count, long n) {
    if (!v || count <= 0 || n < 1) return;
    long i0 = FirstValid(v, count);
    if (i0 >= count) return;
    quorcalc::Smooth(v + i0, v + i0, count - i0, quorcalc::Weights::Sma(n, 1));
}

void quorCalc_EMA(double* v, long count, long n) {
    if (!v || count <= 0 || n <= 0) return;
    // Seeded with the first valid element: a marker seed would poison every later value.
    long i0 = FirstValid(v, count);
    if (i0 >= count) return;
    quorcalc::Smooth(v + i0, v + i0, count - i0, quorcalc::Weights::Ema(n));
}

void quorCalc_EXPMA(double* out, double* in, long count, long n) {
    if (!out || !in || count <= 0) return;
    long i0 = FirstValid(in, count);
    Fill(out, count);
    if (n <= 0 || (long long)count < (long long)n + i0) return;
    out[i0] = in[i0];
    quorcalc::Smooth(out + i0, in + i0, count - i0, quorcalc::Weights::Ema(n));
}

void quorCalc_EXPMEMA(double* v, long count, long n) {
    if (!v || count <= 0 || n <= 0) return;
    quorCalc_MA(v, count, n);
    long i0 = FirstValid(v, count);
    if (i0 >= count) return;
    quorcalc::Smooth(v + i0, v + i0, count - i0, quorcalc::Weights::Ema(n));
}

}  // extern "C"

namespace {

// First position where neither a nor b is the marker.
long FirstValidPair(const double* a, const double* b, long count) {
    long i = 0;
    while (i < count && (IsInvalid(a[i]) || IsInvalid(b[i]))) ++i;
    return i;
}

// Element-wise op from the first valid pair on; written so that out may be a or b.
template <class Op>
void ElementWise(double* out, const double* a, const double* b, long count, Op op) {
    if (!out || !a || !b || count <= 0) return;
    long i0 = FirstValidPair(a, b, count);
    for (long j = i0; j < count; ++j) out[j] = op(a[j], b[j]);
    Fill(out, i0);
}

}  // namespace

extern "C" {

void quorCalc_ADD(double* out, double* a, double* b, long count) {
    ElementWise(out, a, b, count, [](double x, double y) { return x + y; });
}

void quorCalc_SUB(double* out, double* a, double* b, long count) {
    ElementWise(out, a, b, count, [](double x, double y) { return x - y; });
}

void quorCalc_MUL(double* out, double* a, double* b, long count) {
    ElementWise(out, a, b, count, [](double x, double y) { return x * y; });
}

void quorCalc_MUL2(double* v, double x, long count) {
    if (!v || count <= 0) return;
    for (long j = FirstValid(v, count); j < count; ++j) v[j] *= x;
}

void quorCalc_DIV(double* out, double* a, double* b, long count) {
    if (!out || !a || !b || count <= 0) return;
    long i0 = FirstValidPair(a, b, count);
    Fill(out, i0);
    for (long j = i0; j < count; ++j) {
        if (std::fabs(b[j]) < 1e-6)
            out[j] = j > 0 ? out[j - 1] : Invalid();
        else
            out[j] = a[j] / b[j];
    }
}

void quorCalc_COUNT(double* out, long* flags, long count, long start, long n) {
    if (!out || !flags || count <= 0) return;
    quorcalc::CountFlags(out, flags, count, start, n);
}

void quorCalc_SUM(double* out, double* in, long count, long n) {
    if (!out || !in || count <= 0) return;
    if (n < 1 || count < n) n = count;
    Fill(out, count);
    long i0 = FirstValid(in, count);
    if (i0 >= count) return;
    out[i0] = in[i0];
    // Partial sums for the first n positions from i0 (never past count), then a sliding sum.
    for (long j = i0 + 1; j < count; ++j)
        out[j] = ((long long)j - i0 < n) ? out[j - 1] + in[j] : out[j - 1] + in[j] - in[j - n];
}

}  // extern "C"

namespace {

void Extreme(double* out, const double* in, long count, long n, bool highest) {
    if (!out || !in || count <= 0) return;
    if (n <= 0 || n >= count) n = count;
    long i0 = FirstValid(in, count);
    if (i0 >= count || n == count) {
        Fill(out, std::min(i0 + 1, count));
        // Whole series: the extreme so far, from the bar after the first valid one.
        double best = i0 < count ? in[i0] : 0;
        for (long k = i0 + 1; k < count; ++k) {
            best = highest ? std::max(best, in[k]) : std::min(best, in[k]);
            out[k] = best;
        }
        return;
    }
    const bool made = highest ? quorcalc::RollingExtreme<true>(out, in, count, i0, n)
                              : quorcalc::RollingExtreme<false>(out, in, count, i0, n);
    if (!made) {   // no memory for the window: no position has a value
        Fill(out, count);
        return;
    }
    // The leading markers and the warm-up (at least the first valid position) have no value.
    Fill(out, i0 + std::min<long>(std::max<long>(n, 2) - 1, count - i0));
}

}  // namespace

extern "C" {

void quorCalc_HHV(double* out, double* in, long count, long n) { Extreme(out, in, count, n, true); }

void quorCalc_LLV(double* out, double* in, long count, long n) { Extreme(out, in, count, n, false); }

void quorCalc_REF(double* out, double* in, long count, long n) {
    if (!out || !in || count <= 0) return;
    long i0 = FirstValid(in, count);
    Fill(out, count);
    for (long i = i0; i < count; ++i) {
        if (n > 0 && i >= n)
            out[i] = in[i - n];
        else if (i > 0)
            out[i] = out[i - 1];
        else
            out[0] = in[0];
    }
}

void quorCalc_STD(double* out, double* in, long count, long n) {
    if (!out || !in || count <= 0) return;
    long i0 = FirstValid(in, count);
    Fill(out, count);
    if (n < 1 || (long long)count < (long long)n + i0) return;
    const double share = 1.0 / n;
    quorcalc::SlidingDeviation(in, count, i0, n, [out, share](long i, double, double m2) { out[i] = std::sqrt(m2 * share); });
}

}  // extern "C"
