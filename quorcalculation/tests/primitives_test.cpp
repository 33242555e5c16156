// The series primitives against straightforward references (naive mean, max, two-pass standard
// deviation, ...) on random series with leading markers and window lengths around the series
// length, plus hand-made cases for the rules at the edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "quorcalculation.h"
#include "series_testing.h"

using calctest::IsM;
using calctest::M;
using calctest::RandomSeries;
using calctest::SameSeries;
using Series = std::vector<double>;

namespace {

// The value has an exact binary form, so plain equality shows whether a function touched it.
constexpr double kGuard = 123456.75;

long FirstValid(const Series& v) {
    // Gives the series length when all elements are markers and 0 for an empty series, so a loop
    // that starts here does nothing in both cases.
    long i = 0;
    while (i < (long)v.size() && IsM(v[i])) ++i;
    return i;
}

// Runs `fn` on a copy of `in` with one guard value behind it and checks the guard stayed.
Series InPlace(const Series& in, const std::function<void(double*, long)>& fn) {
    // The work is done on a copy because callers build the reference from the same input. The
    // function is told the length without the guard, so an element too many lands on the guard and
    // not outside the buffer.
    Series buf = in;
    buf.push_back(kGuard);
    fn(buf.data(), (long)in.size());
    EXPECT_EQ(buf.back(), kGuard) << "wrote past the end";
    buf.pop_back();
    return buf;
}

// Runs `fn` into a fresh output (pre-filled with a value the function must overwrite) with a guard.
Series Into(long count, const std::function<void(double*)>& fn) {
    // An element the function leaves alone keeps -777, which is neither a marker nor a number the
    // tests expect, so a position that was skipped shows up in the comparison.
    Series out(count + 1, -777.0);
    out[count] = kGuard;
    fn(out.data());
    EXPECT_EQ(out[count], kGuard) << "wrote past the end";
    out.pop_back();
    return out;
}

// ---- references, written as the definitions read -------------------------------------------

Series RefMA(const Series& in, long n) {
    long count = in.size(), i0 = FirstValid(in);
    Series out(count, M());
    // The first full window ends at i0 + n - 1, and that position must exist. With {m, 2, 3, 4}
    // and n = 4, i0 is 1 and 4 < 5, so all of the result stays marked although the series has four
    // elements.
    if (n <= 0 || count < n + i0) return out;
    for (long k = n + i0 - 1; k < count; ++k) {
        double sum = 0;
        for (long j = k - n + 1; j <= k; ++j) sum += in[j];
        out[k] = sum / n;
    }
    return out;
}

Series RefExtreme(const Series& in, long n, bool highest) {
    long count = in.size(), i0 = FirstValid(in);
    Series out(count, M());
    // Without a usable window length this is the extreme so far. The loop starts one past the
    // first valid element, so that element's own position stays marked: {1, 3, 2, 5, 4} with n = 0
    // gives {m, 3, 3, 5, 5} for the highest. With markers alone i0 equals count and in[i0] is not
    // read.
    if (n <= 0 || n >= count) {
        for (long k = i0 + 1; k < count; ++k) {
            double best = in[i0];
            for (long j = i0; j <= k; ++j) best = highest ? std::max(best, in[j]) : std::min(best, in[j]);
            out[k] = best;
        }
        return out;
    }
    // At least one position after the leading markers stays marked, even for n = 1, where the
    // window is a single element: {1, 3, 2, 5, 4} gives {m, 3, 2, 5, 4}. For n = 3 the first
    // result is at i0 + 2.
    for (long k = i0 + std::max(n, 2L) - 1; k < count; ++k) {
        double best = in[k];
        for (long j = k - n + 1; j <= k; ++j) best = highest ? std::max(best, in[j]) : std::min(best, in[j]);
        out[k] = best;
    }
    return out;
}

Series RefSTD(const Series& in, long n) {
    long count = in.size(), i0 = FirstValid(in);
    Series out(count, M());
    if (n < 1 || count < n + i0) return out;
    for (long k = i0 + n - 1; k < count; ++k) {
        double mean = 0;
        for (long j = k - n + 1; j <= k; ++j) mean += in[j];
        mean /= n;
        double squares = 0;
        for (long j = k - n + 1; j <= k; ++j) squares += (in[j] - mean) * (in[j] - mean);
        // Divides by n and not by n - 1. For {1, 2, 3, 4} and n = 4 the mean is 2.5, the squares
        // add up to 5, and the result is the root of 1.25.
        out[k] = std::sqrt(squares / n);
    }
    return out;
}

Series RefSUM(const Series& in, long n) {
    long count = in.size(), i0 = FirstValid(in);
    // A length below 1 or beyond the series turns the rolling sum into a sum from the first valid
    // element.
    if (n < 1 || count < n) n = count;
    Series out(count, M());
    for (long k = i0; k < count; ++k) {
        double sum = 0;
        // The window is cut at the first valid element instead of marking a warm-up, so the head
        // holds partial sums: {m, 1, 2, 3, 4} with n = 2 gives {m, 1, 3, 5, 7}.
        for (long j = std::max(i0, k - n + 1); j <= k; ++j) sum += in[j];
        out[k] = sum;
    }
    return out;
}

Series RefCOUNT(const std::vector<long>& flags, long start, long n) {
    long count = flags.size();
    // Lengths above count need no case of their own, because the window below is cut at the start
    // anyway.
    if (n < 1) n = count;
    Series out(count, M());
    for (long k = std::max(start, 0L); k < count; ++k) {
        double c = 0;
        // Any nonzero flag counts as one, whatever its sign or size. Flags before start are
        // ignored even when the window reaches back over them, and a negative start acts as 0.
        for (long j = std::max({start, 0L, k - n + 1}); j <= k; ++j) c += flags[j] != 0;
        out[k] = c;
    }
    return out;
}

Series RefREF(const Series& in, long n) {
    long count = in.size(), i0 = FirstValid(in);
    Series out(count, M());
    // The shift is measured from the start of the series, not from the first valid element. {7, 8,
    // 9} with n = 1 gives {7, 7, 8}, since position 0 has nothing before it and repeats itself;
    // {m, 8, 9} gives {m, m, 8}, because position 1 fetches the marker. Without a positive n the
    // previous output is carried forward all the way.
    for (long i = i0; i < count; ++i) out[i] = (n > 0 && i >= n) ? in[i - n] : (i > 0 ? out[i - 1] : in[0]);
    return out;
}

Series RefEXPMA(const Series& in, long n) {
    long count = in.size(), i0 = FirstValid(in);
    Series out(count, M());
    // The series must hold n valid elements, as for the moving average, but once it does, results
    // begin at i0 with no warm-up. This check also keeps the write to out[i0] inside the series.
    if (n <= 0 || count < n + i0) return out;
    out[i0] = in[i0];
    for (long j = i0 + 1; j < count; ++j) out[j] = (2 * in[j] + (n - 1) * out[j - 1]) / (n + 1);
    return out;
}

Series RefEMA(const Series& in, long n) {
    long count = in.size(), i0 = FirstValid(in);
    // Starting from a copy keeps the leading markers and the seed in place. Unlike RefEXPMA there
    // is no minimum length, and n <= 0 hands the input back unchanged.
    Series out = in;
    if (n <= 0) return out;
    for (long j = i0 + 1; j < count; ++j) out[j] = (2 * in[j] + (n - 1) * out[j - 1]) / (n + 1);
    return out;
}

// The exponential recursion run over the moving average, seeded with its first value.
Series RefEXPMEMA(const Series& in, long n) {
    // Returns the input here, where RefMA alone would give markers throughout.
    if (n <= 0) return in;
    Series ma = RefMA(in, n);
    // Works upwards in place, so ma[j - 1] is already smoothed while ma[j] is still the plain
    // average. If the average is all markers, the start lies past the end and nothing is computed.
    for (long j = FirstValid(ma) + 1; j < (long)ma.size(); ++j) ma[j] = (2 * ma[j] + (n - 1) * ma[j - 1]) / (n + 1);
    return ma;
}

Series RefSMA(const Series& in, long n, long m) {
    long count = in.size(), i0 = FirstValid(in);
    Series out(count, M());
    // A weight m that reaches n gives no result at all, only markers. The test on i0 has to come
    // before the seed is written, since i0 equals count when no element is valid.
    if (m >= n || n <= 0 || i0 >= count) return out;
    out[i0] = in[i0];
    for (long j = i0 + 1; j < count; ++j) out[j] = (m * in[j] + (n - m) * out[j - 1]) / n;
    return out;
}

Series RefSMA2(const Series& in, long n) {
    long count = in.size(), i0 = FirstValid(in);
    Series out = in;
    if (n < 1) return out;
    // The same step as RefSMA with m = 1, but the edge differs: n = 1 returns the input here,
    // while RefSMA(in, 1, 1) is all markers.
    for (long j = i0 + 1; j < count; ++j) out[j] = (in[j] + (n - 1) * out[j - 1]) / n;
    return out;
}

// HHV / LLV as they were computed before the running window: the extreme so far over the whole
// series when n covers it, else prefix extremes of blocks of n combined with suffix extremes, and
// the warm-up marked. Kept as the results the running window must give, to the bit.
Series BlockExtreme(const Series& in, long n, bool highest) {
    auto pick = [highest](double a, double b) { return highest ? std::max(a, b) : std::min(a, b); };
    const long count = in.size(), first = FirstValid(in);
    Series out(count, M());
    if (n <= 0 || n >= count) n = count;
    if (first >= count) return out;
    if (n == count) {
        double best = in[first];
        // out[first] is not written, so the first valid position stays marked, as RefExtreme has
        // it.
        for (long k = first + 1; k < count; ++k) out[k] = best = pick(best, in[k]);
        return out;
    }
    // First pass: blocks of n start at the first valid element, and out[k] becomes the extreme
    // from the start of its block up to k. For the highest of {1, 3, 2, 5, 4} with n = 3 that is
    // {1, 3, 3} and {5, 5}.
    for (long k = first, left = 0; k < count; ++k, --left) {
        if (left == 0) {
            left = n;
            out[k] = in[k];
        } else {
            out[k] = pick(out[k - 1], in[k]);
        }
    }
    // The place of the last element within its block; the loop below keeps r in step with s. For
    // five elements and n = 3 it is 4 % 3 = 1, as the last block is short.
    long r = (count - 1 - first) % n;
    double h = 0;
    for (long s = count - 1; s >= first; --s) {
        // Second pass, backwards: h is the extreme from s to the end of its block. It starts
        // afresh at a block's last element and also at the end of the series, where the block may
        // be incomplete.
        h = (r == n - 1 || s == count - 1) ? in[s] : pick(in[s], h);
        // A window starting at s is the rest of its block, in h, plus the head of the next,
        // already in out at the window's end. In the example s = 1 has h = 3 and out[3] = 5, so
        // the window {3, 2, 5} gives 5.
        if (s + n - 1 <= count - 1) out[s + n - 1] = pick(h, out[s + n - 1]);
        if (--r < 0) r = n - 1;
    }
    // The first pass left extremes of incomplete windows here. For the example {1, 3, 3, 5, 5}
    // becomes {m, m, 3, 5, 5}. The bound by count matters when the warm-up is longer than the
    // valid part.
    for (long k = first; k < std::min(first + std::max(n, 2L) - 1, count); ++k) out[k] = M();
    return out;
}

// ---- random series, window lengths around the length ---------------------------------------

struct RandomCase {
    // The whole length, leading markers included.
    long count;
    // When this equals count, the series holds markers and nothing else.
    long lead;
};

class PrimitiveVsReference : public ::testing::TestWithParam<RandomCase> {
protected:
    std::vector<long> Windows() const {
        long c = GetParam().count;
        // No window, the shortest ones, and lengths just below, at and above the series length,
        // where the rules change. For very short series some of them coincide, which only repeats
        // a check.
        return {-1, 0, 1, 2, 3, 7, c - 1, c, c + 1};
    }
    Series Input() const {
        // The seed depends on the case alone, so repeated calls give the same series and a failure
        // can be reproduced.
        return RandomSeries(GetParam().count, GetParam().lead, 1000u + GetParam().count * 7u + GetParam().lead);
    }
};

TEST_P(PrimitiveVsReference, MovingAverageMatchesNaiveMean) {
    Series in = Input();
    for (long n : Windows())
        EXPECT_TRUE(SameSeries(RefMA(in, n), InPlace(in, [n](double* v, long c) { quorCalc_MA(v, c, n); })))
            << "n=" << n;
}

TEST_P(PrimitiveVsReference, HighestAndLowestMatchNaiveScan) {
    Series in = Input();
    long count = in.size();
    for (long n : Windows()) {
        // The tolerance is 0 because an extreme is one of the input values, not the outcome of
        // arithmetic.
        EXPECT_TRUE(SameSeries(RefExtreme(in, n, true),
                               Into(count, [&](double* o) { quorCalc_HHV(o, in.data(), count, n); }), 0))
            << "HHV n=" << n;
        EXPECT_TRUE(SameSeries(RefExtreme(in, n, false),
                               Into(count, [&](double* o) { quorCalc_LLV(o, in.data(), count, n); }), 0))
            << "LLV n=" << n;
    }
}

// The tolerance is wider than the default. SameSeries scales it by at least 1, so for n = 1, where
// the deviation is 0, it is an absolute 1e-7.
TEST_P(PrimitiveVsReference, DeviationMatchesTwoPassFormula) {
    Series in = Input();
    long count = in.size();
    for (long n : Windows())
        EXPECT_TRUE(SameSeries(RefSTD(in, n), Into(count, [&](double* o) { quorCalc_STD(o, in.data(), count, n); }),
                               1e-7))
            << "n=" << n;
}

TEST_P(PrimitiveVsReference, RollingSumAndShiftMatchNaive) {
    Series in = Input();
    long count = in.size();
    for (long n : Windows()) {
        EXPECT_TRUE(SameSeries(RefSUM(in, n), Into(count, [&](double* o) { quorCalc_SUM(o, in.data(), count, n); })))
            << "SUM n=" << n;
        EXPECT_TRUE(SameSeries(RefREF(in, n), Into(count, [&](double* o) { quorCalc_REF(o, in.data(), count, n); })))
            << "REF n=" << n;
    }
}

TEST_P(PrimitiveVsReference, SmoothingsMatchTheirRecursions) {
    Series in = Input();
    long count = in.size();
    for (long n : Windows()) {
        EXPECT_TRUE(SameSeries(RefEXPMA(in, n), Into(count, [&](double* o) { quorCalc_EXPMA(o, in.data(), count, n); })))
            << "EXPMA n=" << n;
        EXPECT_TRUE(SameSeries(RefEMA(in, n), InPlace(in, [n](double* v, long c) { quorCalc_EMA(v, c, n); })))
            << "EMA n=" << n;
        EXPECT_TRUE(SameSeries(RefSMA2(in, n), InPlace(in, [n](double* v, long c) { quorCalc_SMA2(v, c, n); })))
            << "SMA2 n=" << n;
        EXPECT_TRUE(SameSeries(RefEXPMEMA(in, n), InPlace(in, [n](double* v, long c) { quorCalc_EXPMEMA(v, c, n); })))
            << "EXPMEMA n=" << n;
        // The last value makes m equal to n, the case in which the result must be all markers.
        for (long m : {1L, 2L, n}) {
            EXPECT_TRUE(SameSeries(RefSMA(in, n, m),
                                   Into(count, [&](double* o) { quorCalc_SMA(o, in.data(), count, n, m); })))
                << "SMA n=" << n << " m=" << m;
        }
    }
}

TEST_P(PrimitiveVsReference, CountMatchesNaiveCount) {
    long count = GetParam().count;
    std::vector<long> flags(count);
    // About a third of the flags are set, alternating between 1 and -4, so a function that added
    // the flags up or looked for positive ones would fail.
    for (long i = 0; i < count; ++i) flags[i] = (i * 7 + GetParam().lead) % 3 == 0 ? (i % 2 ? 1 : -4) : 0;
    // Starts before the series, inside it, at its last element and past its end; the last two must
    // leave markers only.
    for (long start : {-5L, 0L, 1L, count / 2, count - 1, count, count + 3}) {
        for (long n : Windows()) {
            EXPECT_TRUE(SameSeries(RefCOUNT(flags, start, n), Into(count, [&](double* o) {
                                       quorCalc_COUNT(o, flags.data(), count, start, n);
                                   })))
                << "start=" << start << " n=" << n;
        }
    }
}

TEST_P(PrimitiveVsReference, ElementWiseStartWhereBothInputsAreValid) {
    Series a = Input();
    // The other lead is chosen so that either input can be the later one: a lead of 0 is paired
    // with 1, and 11 with 6.
    Series b = RandomSeries(GetParam().count, GetParam().lead / 2 + 1, 77);
    long count = a.size();
    Series add(count, M()), sub(count, M()), mul(count, M()), div(count, M());
    long i0 = std::max(FirstValid(a), FirstValid(b));
    for (long j = i0; j < count; ++j) {
        add[j] = a[j] + b[j];
        sub[j] = a[j] - b[j];
        mul[j] = a[j] * b[j];
        // RandomSeries does not go below 1, so no divisor is zero here; that rule has its own case
        // in HandMadeEdgeCases.
        div[j] = a[j] / b[j];
    }
    EXPECT_TRUE(SameSeries(add, Into(count, [&](double* o) { quorCalc_ADD(o, a.data(), b.data(), count); })));
    EXPECT_TRUE(SameSeries(sub, Into(count, [&](double* o) { quorCalc_SUB(o, a.data(), b.data(), count); })));
    EXPECT_TRUE(SameSeries(mul, Into(count, [&](double* o) { quorCalc_MUL(o, a.data(), b.data(), count); })));
    EXPECT_TRUE(SameSeries(div, Into(count, [&](double* o) { quorCalc_DIV(o, a.data(), b.data(), count); })));
}

// Besides ordinary lengths, the cases take in a single element, a series shorter than some of the
// fixed windows, and {6, 6}, which has no valid element.
INSTANTIATE_TEST_SUITE_P(Series, PrimitiveVsReference,
                         ::testing::Values(RandomCase{1, 0}, RandomCase{2, 0}, RandomCase{5, 2}, RandomCase{40, 0},
                                           RandomCase{40, 3}, RandomCase{257, 11}, RandomCase{6, 6}));

// ---- the marker ----------------------------------------------------------------------------------

TEST(InvalidMarker, IsRecognisedByItsBytesOnly) {
    EXPECT_EQ(quorCalc_invalid(M()), 1);
    EXPECT_EQ(quorCalc_invalid(0.0), 0);
    // The factor moves the number by a few units in its last place, so a comparison with any
    // tolerance would take it for the marker.
    EXPECT_EQ(quorCalc_invalid(M() * (1 + 1e-15)), 0) << "a nearby number is a value";
    EXPECT_EQ(quorCalc_invalid(-2.46e255), 0);
    EXPECT_LT(M(), -2e255);
}

TEST(InvalidMarker, SetInvalidWritesExactlyCountElements) {
    struct Case {
        long count;
        // How many of the five elements must end up marked. Negative counts mark none, down to the
        // lowest 32-bit long, which is written as a subtraction because its positive counterpart
        // does not fit that type.
        int marked;
    } cases[] = {{3, 3}, {0, 0}, {-1, 0}, {-2147483647L - 1, 0}};
    for (const Case& c : cases) {
        Series buf(5, 1.5);
        quorCalc_setinvalid(buf.data(), c.count);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(IsM(buf[i]), i < c.marked) << "count " << c.count << " at " << i;
    }
    quorCalc_setinvalid(nullptr, 4);   // nothing to write to: nothing happens
}

// The running window gives exactly what the block method gave: series with ties, with markers in
// the middle (a marker is a very large negative number there), with a warm-up of markers, and
// periods from none through one to longer than the data.
TEST(Primitives, RunningExtremesEqualTheBlockMethodsResults) {
    const double m = M();
    Series walk = RandomSeries(300, 0, 77), walkAfterLead = RandomSeries(300, 17, 78);
    Series ties(200), rising(50), falling(50);
    // Cycles through 0, 2, 1, so windows longer than three hold equal values.
    for (size_t i = 0; i < ties.size(); ++i) ties[i] = (double)((i * 7919) % 3);
    for (size_t i = 0; i < rising.size(); ++i) rising[i] = (double)i, falling[i] = -(double)i;
    Series holes = walk;
    // The holes are 37 apart, so a window of 20 gains and loses a marker as it moves, while the
    // longest windows hold several.
    for (size_t i = 40; i < holes.size(); i += 37) holes[i] = m;
    struct Case {
        const char* name;
        Series in;
    };
    const Case cases[] = {{"random walk", walk},     {"after 17 markers", walkAfterLead}, {"ties", ties},
                          {"rising", rising},        {"falling", falling},               {"markers inside", holes},
                          {"one bar", {4.5}},        {"two bars", {2, 1}},               {"all markers", Series(9, m)}};
    for (const Case& c : cases) {
        const long count = c.in.size();
        for (long n : {-5L, 0L, 1L, 2L, 3L, 9L, 20L, count - 1, count, count + 1, 1000000L}) {
            for (bool highest : {true, false}) {
                Series got = Into(count, [&](double* o) {
                    (highest ? quorCalc_HHV : quorCalc_LLV)(o, const_cast<double*>(c.in.data()), count, n);
                });
                const Series want = BlockExtreme(c.in, n, highest);
                bool same = true;
                // Compares bytes, which is stricter than SameSeries with a tolerance of 0: that
                // would accept 0 for the -0 at the head of the falling series.
                for (long k = 0; k < count; ++k) same = same && std::memcmp(&want[k], &got[k], sizeof(double)) == 0;
                EXPECT_TRUE(same) << c.name << (highest ? " HHV" : " LLV") << " n=" << n << "\n want "
                                  << calctest::Show(want) << "\n got  " << calctest::Show(got);
            }
        }
    }
}

// A NaN from a caller is passed over: the window's extreme is that of the numbers in it, the
// marker while it holds none, wherever the NaN falls.
TEST(Primitives, RunningExtremesPassOverNaN) {
    const double m = M(), nan = std::nan("");
    auto run = [](const Series& in, long n, bool highest) {
        const long count = in.size();
        double* values = const_cast<double*>(in.data());
        return Into(count, [&](double* o) { (highest ? quorCalc_HHV : quorCalc_LLV)(o, values, count, n); });
    };
    // With n = 3 the window ending at position 5 is {2, nan, nan} and gives 2 both ways. The one
    // ending at 6 holds no number and gives the marker, and the next recovers with 0.
    const Series in{5, nan, 1, 2, nan, nan, nan, 0, 8};
    EXPECT_TRUE(SameSeries({m, m, 5, 2, 2, 2, m, 0, 8}, run(in, 3, true)));
    EXPECT_TRUE(SameSeries({m, m, 1, 1, 1, 2, m, 0, 0}, run(in, 3, false)));
    // The same NaN behind a longer stretch of numbers, where a block of n begins elsewhere.
    const Series later{3, 9, 4, 7, nan, 6, 1, 2};
    EXPECT_TRUE(SameSeries({m, m, m, 9, 9, 7, 7, 6}, run(later, 4, true)));
    EXPECT_TRUE(SameSeries({m, m, m, 3, 4, 4, 1, 1}, run(later, 4, false)));
}

// ---- edge rules, hand-made ---------------------------------------------------------------------

TEST(Primitives, HandMadeEdgeCases) {
    const double m = M();
    Series in{1, 3, 2, 5, 4};
    EXPECT_TRUE(SameSeries({m, m, 3, 5, 5}, Into(5, [&](double* o) { quorCalc_HHV(o, in.data(), 5, 3); })));
    EXPECT_TRUE(SameSeries({m, 3, 3, 5, 5}, Into(5, [&](double* o) { quorCalc_HHV(o, in.data(), 5, 0); })));
    EXPECT_TRUE(SameSeries({m, m, 1, 2, 2}, Into(5, [&](double* o) { quorCalc_LLV(o, in.data(), 5, 3); })));
    EXPECT_TRUE(SameSeries({m, 3, 2, 5, 4}, Into(5, [&](double* o) { quorCalc_HHV(o, in.data(), 5, 1); })))
        << "n = 1 marks the first valid position";

    Series ref{7, 8, 9};
    EXPECT_TRUE(SameSeries({7, 7, 8}, Into(3, [&](double* o) { quorCalc_REF(o, ref.data(), 3, 1); })));
    EXPECT_TRUE(SameSeries({7, 7, 7}, Into(3, [&](double* o) { quorCalc_REF(o, ref.data(), 3, 0); })));
    Series ref2{m, 8, 9};
    EXPECT_TRUE(SameSeries({m, m, 8}, Into(3, [&](double* o) { quorCalc_REF(o, ref2.data(), 3, 1); })));

    Series std4{1, 2, 3, 4};
    EXPECT_TRUE(SameSeries({m, m, m, std::sqrt(1.25)}, Into(4, [&](double* o) { quorCalc_STD(o, std4.data(), 4, 4); })));

    EXPECT_TRUE(SameSeries({m, 2, 3, 4}, InPlace({m, 2, 3, 4}, [](double* v, long c) { quorCalc_MA(v, c, 1); })))
        << "MA of 1 copies and marks only the leading run";
    // Four elements but only three valid ones, one short of a window.
    EXPECT_TRUE(SameSeries({m, m, m, m}, InPlace({m, 2, 3, 4}, [](double* v, long c) { quorCalc_MA(v, c, 4); })));

    Series a{6, 8, 9, 10}, b{0, 2, 0, 5};
    // 6 / 0 has no quotient before it and gives the marker, 8 / 2 gives 4, 9 / 0 repeats that 4,
    // and 10 / 5 gives 2.
    EXPECT_TRUE(SameSeries({m, 4, 4, 2}, Into(4, [&](double* o) { quorCalc_DIV(o, a.data(), b.data(), 4); })))
        << "a zero divisor repeats the previous quotient, the marker at position 0";

    Series partial{m, 1, 2, 3, 4};
    EXPECT_TRUE(SameSeries({m, 1, 3, 5, 7}, Into(5, [&](double* o) { quorCalc_SUM(o, partial.data(), 5, 2); })));
    EXPECT_TRUE(SameSeries({m, 1, 3, 6, 10}, Into(5, [&](double* o) { quorCalc_SUM(o, partial.data(), 5, 0); })));
    EXPECT_TRUE(SameSeries({m, 1, 3, 6, 10}, Into(5, [&](double* o) { quorCalc_SUM(o, partial.data(), 5, 5); })))
        << "a head that would run past the count stops at the count";

    EXPECT_TRUE(SameSeries({m, 20, 20}, InPlace({m, 10, 20}, [](double* v, long c) { quorCalc_MUL2(v, 2, c - 1); })))
        << "MUL2 stops at its count";
    EXPECT_TRUE(SameSeries({m, 20, 40}, InPlace({m, 10, 20}, [](double* v, long c) { quorCalc_MUL2(v, 2, c); })));
}

TEST(Primitives, ExponentialAverageSeedsFromTheFirstValidElement) {
    const double m = M();
    // With a marker at the head the average starts at the first value and the head stays marked.
    EXPECT_TRUE(SameSeries({m, 10, (2 * 13.0 + 10) / 3}, InPlace({m, 10, 13}, [](double* v, long c) { quorCalc_EMA(v, c, 2); })));
    // The second value is (26 + 10) / 3 = 12, the same as after a leading marker.
    EXPECT_TRUE(SameSeries({10, (2 * 13.0 + 10) / 3}, InPlace({10, 13}, [](double* v, long c) { quorCalc_EMA(v, c, 2); })));
    EXPECT_TRUE(SameSeries({m, m}, InPlace({m, m}, [](double* v, long c) { quorCalc_EMA(v, c, 2); })));
}

TEST(Primitives, AllMarkerSeriesStayMarker) {
    const long count = 6;
    const Series all(count, M());
    // The length 0 is included because several functions treat it as a case of its own.
    for (long n : {1L, 3L, 0L}) {
        for (auto fn : {quorCalc_MA, quorCalc_SMA2, quorCalc_EMA, quorCalc_EXPMEMA})
            EXPECT_TRUE(SameSeries(all, InPlace(all, [&](double* v, long c) { fn(v, c, n); })));
        for (auto fn : {quorCalc_EXPMA, quorCalc_SUM, quorCalc_HHV, quorCalc_LLV, quorCalc_REF, quorCalc_STD})
            EXPECT_TRUE(SameSeries(all, Into(count, [&](double* o) { fn(o, const_cast<double*>(all.data()), count, n); })));
        // Called apart from the others because it takes a weight as well. With m = 1 below n = 3
        // the markers come from the input and not from the rule for m >= n.
        EXPECT_TRUE(SameSeries(all, Into(count, [&](double* o) { quorCalc_SMA(o, const_cast<double*>(all.data()), count, 3, 1); })));
    }
    Series one(count, 1.0);
    for (auto fn : {quorCalc_ADD, quorCalc_SUB, quorCalc_MUL, quorCalc_DIV}) {
        // The marker series is tried on both sides, since the result may start only where both
        // operands are valid.
        EXPECT_TRUE(SameSeries(all, Into(count, [&](double* o) { fn(o, const_cast<double*>(all.data()), one.data(), count); })));
        EXPECT_TRUE(SameSeries(all, Into(count, [&](double* o) { fn(o, one.data(), const_cast<double*>(all.data()), count); })));
    }
    EXPECT_TRUE(SameSeries(all, InPlace(all, [](double* v, long c) { quorCalc_MUL2(v, 3, c); })));
}

TEST(Primitives, NonPositiveCountsWriteNothing) {
    Series buf(4, 2.5), out(4, -1.0);
    std::vector<long> flags(4, 1);
    for (long count : {0L, -3L}) {
        quorCalc_MA(buf.data(), count, 2);
        quorCalc_EMA(buf.data(), count, 2);
        quorCalc_SUM(out.data(), buf.data(), count, 2);
        quorCalc_HHV(out.data(), buf.data(), count, 2);
        quorCalc_STD(out.data(), buf.data(), count, 2);
        quorCalc_COUNT(out.data(), flags.data(), count, 0, 2);
        quorCalc_ADD(out.data(), buf.data(), buf.data(), count);
    }
    // The buffers are compared for exact equality, as not one element may have been rewritten.
    EXPECT_EQ(buf, Series(4, 2.5));
    EXPECT_EQ(out, Series(4, -1.0));
}

TEST(Primitives, LongSeriesStayAccurate) {
    // Sliding sums over many bars must not drift away from the window's own figures.
    const long count = 20000;
    Series in = RandomSeries(count, 5, 99);
    for (long n : {20L, 999L}) {
        Series ma = InPlace(in, [n](double* v, long c) { quorCalc_MA(v, c, n); });
        Series sd = Into(count, [&](double* o) { quorCalc_STD(o, in.data(), count, n); });
        // The last position has the longest history of additions and removals behind it. The first
        // full window ends at 5 + n - 1, since five markers lead: position 24 for n = 20.
        for (long k : {count - 1, count / 2, 5 + n - 1}) {
            double mean = 0;
            for (long j = k - n + 1; j <= k; ++j) mean += in[j];
            mean /= n;
            double squares = 0;
            for (long j = k - n + 1; j <= k; ++j) squares += (in[j] - mean) * (in[j] - mean);
            // The tolerance is relative to the mean, which is at least 1 because RandomSeries does
            // not go lower.
            EXPECT_NEAR(ma[k], mean, 1e-9 * mean) << "n=" << n << " k=" << k;
            EXPECT_NEAR(sd[k], std::sqrt(squares / n), 1e-7) << "n=" << n << " k=" << k;
        }
    }
}

}  // namespace
