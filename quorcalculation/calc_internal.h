#pragma once
// Helpers shared by the primitives, the table and the indicator callbacks of quorcalculation.
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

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

// The extreme of a window of the last n positions that slides one position at a time, kept as a
// queue of the positions that no later position in the window outranks (so their values fall,
// strictly, from the head to the tail; the head is the extreme). Each position enters the queue
// once and leaves it once, so a step costs O(1) amortised whatever n is, and nothing is ever
// rescanned. A NaN is passed over: the extreme is that of the numbers in the window (the marker
// when it holds none).
template <bool Highest>
class WindowExtreme {
public:
    // Room for n + 1 entries (the queue holds at most n, plus the one entering before the oldest
    // leaves), in rings whose size is a power of two. Requires n >= 1.
    explicit WindowExtreme(long n) : n_(n) {
        size_t size = 2;
        while (size < (size_t)n + 1) size *= 2;
        mask_ = size - 1;
        values_.reset(new (std::nothrow) double[size]);
        positions_.reset(new (std::nothrow) long[size]);
    }
    // False when there was no memory for the queue (Take must not be called then).
    bool ok() const { return values_ && positions_; }

    // Takes the value at position k (one past the previous call's) and returns the extreme of
    // positions k-n+1 .. k.
    double Take(long k, double value) {
        if (value == value) {
            if (!Outranks(extreme_, value)) {
                // A new extreme (or the queue was empty: extreme_ is NaN then): it alone stays.
                tail_ = head_;
                extreme_ = value;
                expires_ = (long long)k + n_;
            } else {
                // The head outranks the value, so the walk stops at the head at the latest.
                while (!Outranks(values_[(tail_ - 1) & mask_], value)) --tail_;
            }
            values_[tail_ & mask_] = value;
            positions_[tail_ & mask_] = k;
            ++tail_;
        }
        if (k >= expires_) {   // the extreme left the window: the next in the queue takes its place
            if (++head_ != tail_) {
                extreme_ = values_[head_ & mask_];
                expires_ = (long long)positions_[head_ & mask_] + n_;
            } else {
                extreme_ = std::numeric_limits<double>::quiet_NaN();
                expires_ = std::numeric_limits<long long>::max();
            }
        }
        return extreme_ == extreme_ ? extreme_ : Invalid();
    }

private:
    static bool Outranks(double a, double b) { return Highest ? a > b : a < b; }

    long n_;
    size_t mask_ = 0, head_ = 0, tail_ = 0;
    // The head's value and the position where it leaves the window, kept beside the queue.
    double extreme_ = std::numeric_limits<double>::quiet_NaN();
    long long expires_ = std::numeric_limits<long long>::max();
    // Values and positions in rings of their own: the comparisons walk the values alone.
    std::unique_ptr<double[]> values_;
    std::unique_ptr<long[]> positions_;
};

// Rolling extreme over the window in[k-n+1 .. k] for every k >= first + n - 1, written to out[k];
// the short head first .. first + n - 2 gets the extreme of in[first .. k].
// Requires 1 <= n, first < count. Returns false (out untouched) when there was no memory.
template <bool Highest>
bool RollingExtreme(double* out, const double* in, long count, long first, long n) {
    WindowExtreme<Highest> window(n);
    if (!window.ok()) return false;
    for (long k = first; k < count; ++k) out[k] = window.Take(k, in[k]);
    return true;
}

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
