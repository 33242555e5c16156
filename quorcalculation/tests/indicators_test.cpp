// The built-in indicators on small bar fixtures: hand-computed values and straightforward
// references per family, the edge cases of each formula (KDJ weights, CR and DMI units, STOCH
// where only one extreme exists), daily against minute bars, and no infinity or NaN on
// degenerate bars.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "quorcalculation.h"
#include "series_testing.h"

using calctest::IsM;
using calctest::M;
using calctest::SameSeries;
using Series = std::vector<double>;

namespace {

// Prices are integers in units of the last decimal, so 1000 means 10.00 when Calc is told 2
// decimals and 1.000 when told 3. Fixtures fill the struct by position, so the order open, high,
// low, close, volume, amount must stay.
struct Bar {
    int open, high, low, close;
    long long volume, amount;
};

// Bars with all four prices equal to close.
std::vector<Bar> FromCloses(const std::vector<int>& closes, long long volume = 100) {
    std::vector<Bar> bars;
    // The amount is in stored price units times volume, so a close of 1000 with volume 100 gives
    // 100000. High equals low on each bar, so any formula that divides by a bar's own range meets
    // a zero here.
    for (int c : closes) bars.push_back({c, c, c, c, volume, volume * c});
    return bars;
}

// A random walk that keeps high at or above both open and close, low at or below both, and low at
// least 1. Volume lies between 100 and 500000, so dividing by it is defined. The numbers drawn
// depend on the standard library's distribution, so tests compare with references computed from
// the same bars, not with literals.
std::vector<Bar> RandomBars(size_t count, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> step(-120, 120), spread(0, 90), vol(1, 5000);
    std::vector<Bar> bars;
    int close = 10000;
    for (size_t i = 0; i < count; ++i) {
        // The open is taken from the previous close, so this line must run before close is moved
        // on. Integer division keeps the gap within 30 units either way.
        int open = close + step(rng) / 4;
        close = std::max(100, close + step(rng));
        int high = std::max(open, close) + spread(rng);
        int low = std::max(1, std::min(open, close) - spread(rng));
        long long v = vol(rng) * 100;
        // v is a multiple of 100, so the halving is exact and the amount is volume times the bar's
        // midpoint price.
        bars.push_back({open, high, low, close, v, v * (high + low) / 2});
    }
    return bars;
}

// Ten series, one for each array that Calc hands to the library. They start empty and Calc gives
// them their length.
struct Lines {
    std::vector<Series> line = std::vector<Series>(10);
    const Series& operator[](int k) const { return line[k]; }
};

// Runs the named indicator over the bars as daily (minute = false) or minute bars.
// `prefill`: what the caller's arrays hold before the call.
Lines Calc(const wchar_t* name, const std::vector<Bar>& bars, long decimals = 2, bool minute = false,
           double prefill = -1.0) {
    long count = (long)bars.size();
    Lines out;
    double* arrays[10];
    for (int k = 0; k < 10; ++k) {
        // Each series gets its final length before its data pointer is taken. Resizing it after
        // that and before the library call would leave the pointer dangling.
        out.line[k].assign(count, prefill);
        arrays[k] = out.line[k].data();
    }
    tagQuorCalcFormula* f = quorCalc_GetFormula(name);
    // The check is non-fatal because the ASSERT macros need a function returning void, and this
    // one returns the lines.
    EXPECT_NE(f, nullptr);
    if (minute) {
        std::vector<tagMinuteDataBase> m(count);
        for (long i = 0; i < count; ++i) {
            m[i] = {};
            m[i].open = bars[i].open;
            m[i].high = bars[i].high;
            m[i].low = bars[i].low;
            m[i].close = bars[i].close;
            m[i].volume = bars[i].volume;
            m[i].amount = bars[i].amount;
            m[i].averagePrice = 777;   // fields the indicators must not read
            m[i].dayHigh = 999999;
        }
        quorCalc_CalcFormula_minute(f, count, m.data(), arrays, decimals, 0, nullptr);
    } else {
        std::vector<tagHistoryData> d(count);
        for (long i = 0; i < count; ++i) {
            // Fields not assigned below are zero, so a result cannot depend on leftovers.
            d[i] = {};
            d[i].open = bars[i].open;
            d[i].high = bars[i].high;
            d[i].low = bars[i].low;
            d[i].close = bars[i].close;
            d[i].volume = bars[i].volume;
            d[i].amount = bars[i].amount;
            d[i].preClose = 123456;   // a field the indicators must not read
        }
        quorCalc_CalcFormula(f, count, d.data(), arrays, decimals, 0, nullptr);
    }
    return out;
}

// Sets parameter values of a record for one test and restores them afterwards.
class ParamOverride {
public:
    // Relies on quorCalc_GetFormula returning the shared record, so that a later Calc by the same
    // name sees the new values. All six values are saved, but just the leading ones listed are
    // replaced: {2, 4} changes params 0 and 1 and leaves 2 to 5 at their defaults. The list may
    // hold at most six values.
    ParamOverride(const wchar_t* name, std::initializer_list<int> values) : f_(quorCalc_GetFormula(name)) {
        for (int k = 0; k < 6; ++k) saved_[k] = f_->params[k].value;
        int k = 0;
        for (int v : values) f_->params[k++].value = v;
    }
    // Restoring in the destructor also covers a test that returns early from a failed ASSERT.
    // Without it the edited values would leak into later tests, many of which count on the default
    // periods.
    ~ParamOverride() {
        for (int k = 0; k < 6; ++k) f_->params[k].value = saved_[k];
    }

private:
    tagQuorCalcFormula* f_;
    int saved_[6];
};

// ---- straightforward references over plain series ------------------------------------------------

Series Prices(const std::vector<Bar>& bars, int Bar::*field, double divisor = 100) {
    // The member pointer picks which price to read. The divisor must be ten to the number of
    // decimals given to Calc: 1234 becomes 12.34 with 100.
    Series s;
    for (const Bar& b : bars) s.push_back(b.*field / divisor);
    return s;
}

// Sums each window afresh, so no rounding error builds up as in a running sum. Leading markers are
// skipped and the first average appears n - 1 positions after the first value: with values from
// index 5 and n = 6 it is at index 10. A marker further inside would be added like a number, and a
// series too short for n gives markers throughout.
Series NaiveMA(const Series& in, long n) {
    long i0 = 0;
    while (i0 < (long)in.size() && IsM(in[i0])) ++i0;
    Series out(in.size(), M());
    for (long k = i0 + n - 1; k < (long)in.size(); ++k) {
        double s = 0;
        for (long j = k - n + 1; j <= k; ++j) s += in[j];
        out[k] = s / n;
    }
    return out;
}

// Seeded with the first input through the copy, then weighted 2 / (n + 1) for the new value: for n
// = 12 each step is (2 * in + 11 * previous) / 13. Markers are not handled, so the input must have
// a value at each position.
Series NaiveEMA(const Series& in, long n) {
    Series out = in;
    for (size_t j = 1; j < in.size(); ++j) out[j] = (2 * in[j] + (n - 1) * out[j - 1]) / (n + 1);
    return out;
}

// Looks at all ten arrays, including those an indicator does not fill. They pass because Calc's
// default prefill of -1 is finite, so this finds bad results but not unwritten positions.
bool AllFiniteOrMarker(const Lines& lines) {
    for (const Series& s : lines.line)
        for (double x : s)
            if (!IsM(x) && !std::isfinite(x)) return false;
    return true;
}

// Kept by hand. The tests over daily against minute bars, degenerate bars and written positions
// run over this list, so a new indicator has to be added here to be covered by them. The
// extreme-parameter test walks the library's table instead.
const wchar_t* const kIndicators[] = {L"MA",  L"LMA",  L"VMA",  L"EXPMA", L"BOLLINGER", L"VOL", L"AMO", L"KDJ",
                                      L"MACD", L"VMACD", L"BIAS", L"BIAS36", L"DMA", L"OBV", L"RSI", L"TRIX",
                                      L"BRAR", L"CR",   L"VR",   L"WR",   L"EMV",  L"ROC", L"MTM", L"PSY",
                                      L"UDL", L"PCNT", L"CYR",  L"DMI",  L"STOCH"};

// ---- moving-average family -------------------------------------------------------------------------

TEST(AverageIndicators, LinesAreMovingAveragesOfTheirInput) {
    std::vector<Bar> bars = RandomBars(80, 5);
    Series close = Prices(bars, &Bar::close), low = Prices(bars, &Bar::low);
    Series mixed;
    // VMA is checked against averages of the mean of the four prices, not of volumes.
    for (const Bar& b : bars) mixed.push_back((b.open + b.high + b.low + b.close) / 100.0 / 4);
    Lines ma = Calc(L"MA", bars), lma = Calc(L"LMA", bars), vma = Calc(L"VMA", bars);
    // No override is active, so these are the default periods in the table, and VMA shares those
    // of LMA. With 80 bars the 72-bar line has its first value at index 71.
    const int maDays[] = {3, 10, 20, 30, 60}, lmaDays[] = {6, 12, 30, 72, 144};
    for (int k = 0; k < 5; ++k) {
        EXPECT_TRUE(SameSeries(NaiveMA(close, maDays[k]), ma[k])) << "MA line " << k;
        EXPECT_TRUE(SameSeries(NaiveMA(low, lmaDays[k]), lma[k])) << "LMA line " << k;
        EXPECT_TRUE(SameSeries(NaiveMA(mixed, lmaDays[k]), vma[k])) << "VMA line " << k;
    }
    EXPECT_TRUE(SameSeries(Series(80, M()), lma[4])) << "144 days over 80 bars: nothing to draw";
}

TEST(AverageIndicators, EditedParametersAreUsed) {
    std::vector<Bar> bars = FromCloses({1000, 1100, 1300, 1600});
    ParamOverride p(L"MA", {2, 4});
    Lines ma = Calc(L"MA", bars);
    // Closes are 10, 11, 13 and 16, so the 2-bar averages are 21 / 2, 24 / 2 and 29 / 2, and the
    // 4-bar average is 50 / 4 = 12.5.
    EXPECT_TRUE(SameSeries({M(), 10.5, 12, 14.5}, ma[0]));
    EXPECT_TRUE(SameSeries({M(), M(), M(), 12.5}, ma[1]));
}

TEST(AverageIndicators, ExponentialAverageStartsAtTheFirstClose) {
    std::vector<Bar> bars = RandomBars(60, 6);
    Series close = Prices(bars, &Bar::close);
    Lines e = Calc(L"EXPMA", bars);
    EXPECT_TRUE(SameSeries(NaiveEMA(close, 12), e[0]));
    EXPECT_TRUE(SameSeries(NaiveEMA(close, 50), e[1]));
    // The recursion itself could give values from the first bar, but with 3 bars against a period
    // of 12 the indicator leaves the line as markers.
    Lines shortRun = Calc(L"EXPMA", FromCloses({1000, 1010, 1020}));
    EXPECT_TRUE(SameSeries(Series(3, M()), shortRun[0])) << "fewer bars than the period";
}

TEST(AverageIndicators, BollingerBandsAreTwoDeviationsAroundTheMean) {
    std::vector<Bar> bars = RandomBars(40, 7);
    Series close = Prices(bars, &Bar::close);
    Lines b = Calc(L"BOLLINGER", bars);
    EXPECT_TRUE(SameSeries(Series(40, M()), b[0]));
    EXPECT_TRUE(SameSeries(Series(40, M()), b[1]));
    EXPECT_TRUE(SameSeries(NaiveMA(close, 20), b[4]));
    for (int k = 0; k < 40; ++k) {
        if (k < 19) {
            EXPECT_TRUE(IsM(b[2][k]) && IsM(b[3][k])) << k;
            continue;
        }
        double mean = b[4][k], squares = 0;
        for (int j = k - 19; j <= k; ++j) squares += (close[j] - mean) * (close[j] - mean);
        // The squares are divided by 20, not 19, so this is the population deviation. The bands
        // begin at index 19, the first bar with a full window.
        double sd = std::sqrt(squares / 20);
        EXPECT_NEAR(b[2][k], mean + 2 * sd, 1e-9) << k;
        EXPECT_NEAR(b[3][k], mean - 2 * sd, 1e-9) << k;
    }
}

TEST(AverageIndicators, VolumeAndAmountBarsWithTheirAverages) {
    std::vector<Bar> bars = RandomBars(30, 8);
    Series vol, amo;
    for (const Bar& b : bars) {
        vol.push_back((double)b.volume);
        amo.push_back((double)b.amount);
    }
    Lines v = Calc(L"VOL", bars), a = Calc(L"AMO", bars);
    EXPECT_TRUE(SameSeries(vol, v[2]));
    EXPECT_TRUE(SameSeries(NaiveMA(vol, 5), v[0]));
    EXPECT_TRUE(SameSeries(NaiveMA(vol, 10), v[1]));
    EXPECT_TRUE(SameSeries(amo, a[2]));
    EXPECT_TRUE(SameSeries(NaiveMA(amo, 10), a[1]));
}

// ---- oscillators ----------------------------------------------------------------------------------

TEST(Oscillators, KdjByHandAndWithItsSmoothingWeights) {
    std::vector<Bar> bars = {{1000, 1200, 800, 1000, 1, 1}, {1000, 1400, 900, 1300, 1, 1}, {1300, 1300, 1100, 1100, 1, 1}};
    {
        ParamOverride p(L"KDJ", {3, 3, 3});
        Lines kdj = Calc(L"KDJ", bars);
        // Bar 1 sees just two bars of its 3-bar window: highest 14, lowest 8, close 13, so RSV is
        // 83.33. K is 33.33 + 27.78 = 61.11 and D is 33.33 + 20.37 = 53.70. Bar 0 is set to 50
        // rather than computed.
        double rsv1 = 5.0 / 6 * 100, k1 = 50 * 2.0 / 3 + rsv1 / 3, d1 = 50 * 2.0 / 3 + k1 / 3;
        double rsv2 = (11.0 - 8) / (14 - 8) * 100, k2 = k1 * 2 / 3 + rsv2 / 3, d2 = d1 * 2 / 3 + k2 / 3;
        EXPECT_TRUE(SameSeries({50, k1, k2}, kdj[0]));
        EXPECT_TRUE(SameSeries({50, d1, d2}, kdj[1]));
        EXPECT_TRUE(SameSeries({50, 3 * k1 - 2 * d1, 3 * k2 - 2 * d2}, kdj[2]));
    }
    {
        // M1 weighs RSV into K, M2 weighs K into D.
        ParamOverride p(L"KDJ", {3, 2, 4});
        Lines kdj = Calc(L"KDJ", bars);
        // With M1 = 2 half of RSV enters K, giving 25 + 41.67 = 66.67. With M2 = 4 a quarter of K
        // enters D, giving 37.5 + 16.67 = 54.17. Unequal weights reveal the two being swapped,
        // which 3 and 3 would hide.
        double k1 = 50 * 0.5 + 5.0 / 6 * 100 * 0.5, d1 = 50 * 0.75 + k1 * 0.25;
        EXPECT_NEAR(kdj[0][1], k1, 1e-9);
        EXPECT_NEAR(kdj[1][1], d1, 1e-9);
        EXPECT_NEAR(kdj[2][1], 3 * k1 - 2 * d1, 1e-9);
    }
}

// KDJ as it was computed before the running window: the extremes over the last n bars (a shorter
// window at the start), RSV, then K and D smoothed, each in its own pass, with the same guards.
Lines KdjAsBefore(const std::vector<Bar>& bars, long n, long m1, long m2, double divisor) {
    const long count = (long)bars.size();
    Lines out;
    for (int k = 0; k < 3; ++k) out.line[k].assign(count, M());
    // A window of count + 1 is still accepted and one bar longer leaves the lines as markers. For
    // zero bars the limit is 1, below the least n of 2, so the first elements set further down
    // exist.
    if (n < 2 || m1 < 1 || m2 < 1 || n > count + 1) return out;
    Series high = Prices(bars, &Bar::high, divisor), low = Prices(bars, &Bar::low, divisor);
    Series close = Prices(bars, &Bar::close, divisor), rsv(count);
    for (long i = 0; i < count; ++i) {
        double hh = high[i], ll = low[i];
        // The start is clamped to bar 0, so early bars use the bars there are. For n = 9, bar 3
        // looks at bars 0 to 3.
        for (long j = std::max(0L, i - n + 1); j <= i; ++j) hh = std::max(hh, high[j]), ll = std::min(ll, low[j]);
        // A flat window counts as the middle value 50 instead of dividing by zero. At up to three
        // decimals a range that is not flat is at least about 0.001, so the floor of 0.0001 does
        // not alter the cases tested here.
        rsv[i] = std::fabs(hh - ll) < 1e-6 ? 50 : (close[i] - ll) / std::max(hh - ll, 0.0001) * 100;
    }
    Series& k = out.line[0];
    Series& d = out.line[1];
    Series& j = out.line[2];
    k[0] = d[0] = j[0] = 50;
    for (long i = 1; i < count; ++i) {
        // The form of this expression matters: the test compares bits, and an algebraically equal
        // one such as ((m1 - 1) * k + rsv) / m1 can round differently. With m1 = 1 the old K drops
        // out and K equals RSV.
        k[i] = (1 - 1.0 / m1) * k[i - 1] + rsv[i] / m1;
        d[i] = (1 - 1.0 / m2) * d[i - 1] + k[i] / m2;
        j[i] = 3 * k[i] - 2 * d[i];
    }
    return out;
}

// The one-pass KDJ gives, to the bit where doubles are computed as doubles, what the separate passes gave: windows from the shortest
// through the defaults to longer than the data, other smoothing weights, flat stretches (RSV 50),
// other price scales, daily and minute bars.
TEST(Oscillators, KdjInOnePassEqualsTheSeparatePasses) {
    std::vector<Bar> walk = RandomBars(400, 31), flat = FromCloses(std::vector<int>(30, 4321));
    std::vector<Bar> mixed = RandomBars(60, 32);
    // Thirty flat bars follow the random ones, so a 9-bar window lies wholly inside the flat part
    // from its ninth bar on and RSV turns to 50 in the middle of a series.
    mixed.insert(mixed.end(), flat.begin(), flat.end());
    struct Case {
        const char* name;
        const std::vector<Bar>* bars;
        long n, m1, m2, decimals;
    };
    // With 400 bars, windows of 400 and 401 still give lines while 402 must give markers, which
    // pins the limit on both sides.
    const Case cases[] = {{"defaults", &walk, 9, 3, 3, 2},         {"shortest window", &walk, 2, 3, 3, 2},
                          {"weights 1 and 7", &walk, 9, 1, 7, 2},   {"window 100", &walk, 100, 5, 2, 2},
                          {"window = bars", &walk, 400, 3, 3, 2},   {"window = bars + 1", &walk, 401, 3, 3, 2},
                          {"window past the bars", &walk, 402, 3, 3, 2}, {"flat stretch", &mixed, 9, 3, 3, 2},
                          {"three decimals", &walk, 9, 3, 3, 3},    {"no decimals", &mixed, 5, 4, 4, 0}};
    for (const Case& c : cases) {
        ParamOverride p(L"KDJ", {(int)c.n, (int)c.m1, (int)c.m2});
        const Lines want = KdjAsBefore(*c.bars, c.n, c.m1, c.m2, std::pow(10.0, (double)c.decimals));
        for (bool minute : {false, true}) {
            const Lines got = Calc(L"KDJ", *c.bars, c.decimals, minute);
            for (int k = 0; k < 3; ++k) {
#if FLT_EVAL_METHOD == 0
                // The length is compared first so that the indexing below stays in range.
                // Comparing bytes is stricter than ==, as it also tells 0 from -0.
                bool same = got[k].size() == want[k].size();
                for (size_t i = 0; same && i < got[k].size(); ++i)
                    same = std::memcmp(&got[k][i], &want[k][i], sizeof(double)) == 0;
                EXPECT_TRUE(same) << c.name << (minute ? " minute" : " daily") << " line " << k;
#else
                // The x87 unit (the 32-bit build) keeps intermediates in 80 bits and rounds them
                // where the compiler spills, so two orders of the same sums need not agree in the
                // last bit there: the values agree to rounding.
                EXPECT_TRUE(SameSeries(want[k], got[k], 1e-12)) << c.name << (minute ? " minute" : " daily") << " line " << k;
#endif
            }
        }
    }
}

TEST(Oscillators, KdjOverFlatBarsIsFiftyEverywhere) {
    // RSV is 50 on each bar and both smoothings start at 50, so K, D and J = 3 * 50 - 2 * 50 all
    // stay there.
    Lines kdj = Calc(L"KDJ", FromCloses(std::vector<int>(20, 1234)));
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(SameSeries(Series(20, 50), kdj[k])) << k;
    Lines tooShort = Calc(L"KDJ", FromCloses({1, 2, 3}));   // N = 9 > count + 1
    EXPECT_TRUE(SameSeries(Series(3, M()), tooShort[0]));
}

TEST(Oscillators, MacdIsZeroOnConstantClosesAndFollowsItsAverages) {
    Lines flat = Calc(L"MACD", FromCloses(std::vector<int>(40, 5000)));
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(SameSeries(Series(40, 0), flat[k])) << k;

    std::vector<Bar> bars = RandomBars(60, 9);
    Series close = Prices(bars, &Bar::close);
    Series s = NaiveEMA(close, 12), l = NaiveEMA(close, 26), dif(60), macd(60);
    for (int i = 0; i < 60; ++i) dif[i] = s[i] - l[i];
    // The signal line is the 9-bar exponential average of the difference, seeded with its first
    // value. All three lines therefore have values from bar 0.
    Series dea = NaiveEMA(dif, 9);
    for (int i = 0; i < 60; ++i) macd[i] = (dif[i] - dea[i]) * 2;
    Lines m = Calc(L"MACD", bars);
    EXPECT_TRUE(SameSeries(dif, m[0], 1e-9));
    EXPECT_TRUE(SameSeries(dea, m[1], 1e-9));
    EXPECT_TRUE(SameSeries(macd, m[2], 1e-9));

    // VMACD is the same over volumes.
    std::vector<Bar> volumes = bars;
    // Volume is set to the stored close, and both indicators run with 0 decimals so that prices
    // are divided by 1. Otherwise MACD would work on closes 100 times smaller than the volumes.
    for (Bar& b : volumes) b.volume = b.close;
    Lines v = Calc(L"VMACD", volumes, 0);
    Lines c = Calc(L"MACD", volumes, 0);
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(SameSeries(c[k], v[k])) << k;
}

TEST(Oscillators, BiasFamilyByReference) {
    std::vector<Bar> bars = RandomBars(70, 10);
    Series close = Prices(bars, &Bar::close);
    Series ma6 = NaiveMA(close, 6), bias(70, M());
    // The first 6-bar average is at index 5, so the bias starts there, and its own 6-bar average
    // starts at index 10.
    for (int i = 5; i < 70; ++i) bias[i] = (close[i] - ma6[i]) / ma6[i] * 100;
    Lines b = Calc(L"BIAS", bars);
    EXPECT_TRUE(SameSeries(bias, b[0]));
    EXPECT_TRUE(SameSeries(NaiveMA(bias, 6), b[1]));

    Series ma3 = NaiveMA(close, 3), ma12 = NaiveMA(close, 12), b36(70, M()), b612(70, M());
    // A difference of two averages begins where the longer one does: index 5 for 3 against 6
    // although the 3-bar average exists from index 2, and index 11 for 6 against 12.
    for (int i = 5; i < 70; ++i) b36[i] = ma3[i] - ma6[i];
    for (int i = 11; i < 70; ++i) b612[i] = ma6[i] - ma12[i];
    Lines b3 = Calc(L"BIAS36", bars);
    EXPECT_TRUE(SameSeries(b36, b3[0]));
    EXPECT_TRUE(SameSeries(b612, b3[1]));
    EXPECT_TRUE(SameSeries(NaiveMA(b36, 6), b3[2]));

    Series ma10 = NaiveMA(close, 10), ma50 = NaiveMA(close, 50), dma(70, M());
    // The 50-bar average sets the start at index 49, so the 10-bar average of the difference
    // starts at index 58, which leaves 12 of the 70 bars to compare.
    for (int i = 49; i < 70; ++i) dma[i] = ma10[i] - ma50[i];
    Lines d = Calc(L"DMA", bars);
    EXPECT_TRUE(SameSeries(dma, d[0]));
    EXPECT_TRUE(SameSeries(NaiveMA(dma, 10), d[1]));
}

TEST(Oscillators, ObvAccumulatesSignedVolume) {
    std::vector<Bar> bars = FromCloses({1000, 1100, 1100, 1000, 1200});
    const long long volumes[] = {100, 200, 300, 400, 500};
    for (int i = 0; i < 5; ++i) bars[i].volume = volumes[i];
    ParamOverride p(L"OBV", {2});
    Lines obv = Calc(L"OBV", bars);
    // Signed volumes are +200, 0 for the unchanged close, -400 and +500. The running totals 200,
    // 200, -200 and 300 appear in hundreds. Bar 0 has no earlier close to compare with and gets
    // the marker.
    EXPECT_TRUE(SameSeries({M(), 2, 2, -2, 3}, obv[0]));
    EXPECT_TRUE(SameSeries({M(), M(), 2, 0, 0.5}, obv[1]));
}

TEST(Oscillators, RsiByHandAndOnlyRising) {
    {
        ParamOverride p(L"RSI", {2, 2, 3});
        Lines rsi = Calc(L"RSI", FromCloses({1000, 1200, 1100}));
        // Up moves M, 2, 0 and absolute moves M, 2, 1, each smoothed with weight 1/2.
        EXPECT_TRUE(SameSeries({M(), 100, 1.0 / 1.5 * 100}, rsi[0]));
    }
    // The first override has ended, so this runs with the default periods. When each close rises,
    // the up move equals the absolute move and the quotient is 100 for any period, from bar 1 on.
    Lines rising = Calc(L"RSI", FromCloses({1000, 1010, 1030, 1031, 1100, 1200, 1201, 1300}));
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(IsM(rising[k][0]));
        for (int i = 1; i < 8; ++i) EXPECT_NEAR(rising[k][i], 100, 1e-9) << k << "/" << i;
    }
    Lines flat = Calc(L"RSI", FromCloses({1000, 1000, 1000}));
    EXPECT_TRUE(SameSeries({M(), M(), M()}, flat[0])) << "no movement: no quotient, never NaN";
}

TEST(Oscillators, TrixIsTheChangeOfATripleAverage) {
    std::vector<Bar> bars = RandomBars(50, 11);
    Series e = NaiveEMA(NaiveEMA(NaiveEMA(Prices(bars, &Bar::close), 12), 12), 12), trix(50, M());
    // The change is relative to the previous average, so bar 0 has no value and the 9-bar average
    // of the changes starts at index 9.
    for (int i = 1; i < 50; ++i) trix[i] = (e[i] - e[i - 1]) / e[i - 1] * 100;
    Lines t = Calc(L"TRIX", bars);
    EXPECT_TRUE(SameSeries(trix, t[0], 1e-8));
    EXPECT_TRUE(SameSeries(NaiveMA(trix, 9), t[1], 1e-8));
}

TEST(Oscillators, BrarByHand) {
    // High-previous close / previous close-low for BR, high-open / open-low for AR, summed over 2.
    std::vector<Bar> bars = {{1000, 1100, 900, 1000, 1, 1}, {1000, 1300, 950, 1200, 1, 1}, {1200, 1250, 1050, 1100, 1, 1}};
    ParamOverride p(L"BRAR", {2});
    // BR needs a previous close, so it starts at bar 1 with a window of one bar. AR uses just the
    // bar's own prices and starts at bar 0. Both report partial windows rather than waiting for
    // the full 2 bars.
    Lines b = Calc(L"BRAR", bars);
    // BR: bar 1 up 3, down 0.5; bar 2 up 0.5, down 1.5.
    EXPECT_TRUE(SameSeries({M(), 3 / 0.5 * 100, 3.5 / 2.0 * 100}, b[0]));
    // AR: up 1, 3, 0.5; down 1, 0.5, 1.5.
    EXPECT_TRUE(SameSeries({100, 4 / 1.5 * 100, 3.5 / 2.0 * 100}, b[1]));
}

TEST(Oscillators, CrMeasuresFromThePreviousMidpointInPrices) {
    std::vector<Bar> bars = {{1000, 1200, 800, 1000, 1, 1}, {1000, 1300, 900, 1100, 1, 1}, {1100, 1150, 1050, 1100, 1, 1}};
    ParamOverride p(L"CR", {2, 2, 2, 2, 2});
    Lines cr = Calc(L"CR", bars);
    // Bar 1: midpoint 10, up 3, down 1. Bar 2: midpoint 11, up 0.5, down 0.5.
    EXPECT_TRUE(SameSeries({M(), 300, 3.5 / 1.5 * 100}, cr[0]));
    // The same bars stored with one more decimal give the same lines.
    std::vector<Bar> finer = bars;
    for (Bar& b : finer) b.open *= 10, b.high *= 10, b.low *= 10, b.close *= 10;
    // The extra decimal cancels the factor 10, so prices are the same. Mixing a midpoint in stored
    // units with highs and lows in prices would make the lines depend on the decimals.
    Lines cr2 = Calc(L"CR", finer, 3);
    for (int k = 0; k < 5; ++k) EXPECT_TRUE(SameSeries(cr[k], cr2[k])) << k;
}

TEST(Oscillators, CrAveragesAreShiftedBack) {
    std::vector<Bar> bars = RandomBars(200, 12);
    Lines cr = Calc(L"CR", bars);
    Series ma10 = NaiveMA(cr[0], 10);
    // The division is in integers: 260 / 4 + 1 = 66. The averages are moved towards later bars, so
    // the value at bar 76 is the average of bars 1 to 10.
    const long shift = 26 * 10 / 4 + 1;
    ASSERT_EQ(shift, 66);
    const long firstAverage = 10;   // CR is valid from bar 1 (partial sums), its 10-bar average from bar 10
    for (long i = 0; i < 200; ++i) {
        if (i < firstAverage + shift) {
            EXPECT_TRUE(IsM(cr[1][i])) << i;
        } else {
            EXPECT_NEAR(cr[1][i], ma10[i - shift], 1e-9) << i;
        }
    }
}

TEST(Oscillators, VrRepeatsItsValueWhenNothingFellOrStayed) {
    std::vector<Bar> bars = FromCloses({1000, 900, 1000, 1100, 1200}, 50);
    bars[1].volume = 100;
    ParamOverride p(L"VR", {2, 2});
    Lines vr = Calc(L"VR", bars);
    // Bar 1 falls, so its ratio is 0 / 100. Bar 2 has 50 rising against 100 falling, which is 50.
    // From bar 3 on the 2-bar window holds no falling or unchanged volume, so there is no divisor
    // and the last value 50 is carried on.
    EXPECT_TRUE(SameSeries({M(), 0, 50, 50, 50}, vr[0]));
    EXPECT_TRUE(SameSeries({M(), M(), 25, 50, 50}, vr[1]));
}

TEST(Oscillators, WilliamsRangeByHand) {
    std::vector<Bar> bars = {{0, 1200, 1000, 1100, 1, 1}, {0, 1300, 1100, 1200, 1, 1}, {0, 1250, 1150, 1150, 1, 1}};
    ParamOverride p(L"WR", {2, 3});
    Lines wr = Calc(L"WR", bars);
    // At bar 2 the window covers bars 1 and 2: highest 13, lowest 11, close 11.5, which gives 75.
    // Opens are 0 in this fixture, so a formula that read them would stand out.
    EXPECT_TRUE(SameSeries({M(), (13 - 12.0) * 100 / 3, (13 - 11.5) * 100 / 2}, wr[0]));
    // A window as long as the series takes every bar so far.
    EXPECT_TRUE(SameSeries({M(), (13 - 12.0) * 100 / 3, (13 - 11.5) * 100 / 3}, wr[1]));
    Lines flat = Calc(L"WR", FromCloses(std::vector<int>(12, 1000)));
    EXPECT_TRUE(SameSeries(Series(12, M()), flat[0])) << "a flat range has no value, never a division by zero";
}

TEST(Oscillators, EmvIsHalvedOnMinuteBars) {
    std::vector<Bar> bars = RandomBars(80, 13);
    Lines daily = Calc(L"EMV", bars), minute = Calc(L"EMV", bars, 2, true);
    int values = 0;
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 80; ++i) {
            ASSERT_EQ(IsM(daily[k][i]), IsM(minute[k][i])) << k << "/" << i;
            if (IsM(daily[k][i])) continue;
            // The tolerance grows with the value, since the size of these results follows the
            // random volumes and ranges.
            EXPECT_NEAR(minute[k][i], daily[k][i] / 2, 1e-9 * std::max(1.0, std::fabs(daily[k][i])));
            ++values;
        }
    // More than half of the 160 positions must hold values. Without this the test would pass on
    // lines made of markers alone.
    EXPECT_GT(values, 80);
}

TEST(Oscillators, EmvByReference) {
    std::vector<Bar> bars = RandomBars(60, 14);
    ParamOverride p(L"EMV", {3, 2});
    long n = 3;
    Series vol, range, g;
    for (const Bar& b : bars) {
        vol.push_back((double)b.volume);
        range.push_back((b.high - b.low) / 100.0);
        // High plus low is deliberately not halved: the formula uses the change of the sum, which
        // is twice the move of the midpoint.
        g.push_back((b.high + b.low) / 100.0);
    }
    Series maVol = NaiveMA(vol, n), maRange = NaiveMA(range, n), emv(60, M());
    for (int i = n - 1; i < 60; ++i) emv[i] = (g[i] - g[i - 1]) * 100 * (maVol[i] / vol[i]) * range[i] / maRange[i];
    emv = NaiveMA(emv, n);
    Lines e = Calc(L"EMV", bars);
    EXPECT_TRUE(SameSeries(emv, e[0], 1e-8));
    EXPECT_TRUE(SameSeries(NaiveMA(emv, 2), e[1], 1e-8));
}

TEST(Oscillators, RateOfChangeMomentumAndPercentByHand) {
    std::vector<Bar> bars = FromCloses({1000, 1100, 1210, 1000});
    ParamOverride roc(L"ROC", {2, 2}), mtm(L"MTM", {2, 2}), pcnt(L"PCNT", {2});
    // The shift repeats the first close at the head.
    EXPECT_TRUE(SameSeries({0, 10, 21, (10 - 11.0) / 11 * 100}, Calc(L"ROC", bars)[0]));
    EXPECT_TRUE(SameSeries({0, 1, 2.1, -1}, Calc(L"MTM", bars)[0]));
    EXPECT_TRUE(SameSeries({M(), 0.5, 1.55, 0.55}, Calc(L"MTM", bars)[1]));
    // PCNT divides by the current close, not the earlier one: from 10 to 11 it is 1 / 11. It
    // compares neighbouring bars even though its parameter is 2 here.
    EXPECT_TRUE(SameSeries({0, 1.0 / 11 * 100, 1.1 / 12.1 * 100, -2.1 / 10 * 100}, Calc(L"PCNT", bars)[0]));
}

TEST(Oscillators, PsyCountsRisingBars) {
    ParamOverride p(L"PSY", {2, 2});
    Lines psy = Calc(L"PSY", FromCloses({1000, 1100, 1050, 1060, 1070}));
    // Bar 0 counts as not rising, so bar 1 has one rise in two bars, or 50. Only the last window,
    // bars 3 and 4, holds two rises.
    EXPECT_TRUE(SameSeries({M(), 50, 50, 50, 100}, psy[0]));
    EXPECT_TRUE(SameSeries({M(), M(), 50, 50, 75}, psy[1]));
}

TEST(Oscillators, UdlAveragesFourAverages) {
    std::vector<Bar> bars = RandomBars(40, 15);
    Series close = Prices(bars, &Bar::close);
    Series a = NaiveMA(close, 3), b = NaiveMA(close, 5), c = NaiveMA(close, 10), d = NaiveMA(close, 20), udl(40, M());
    // All four averages must exist, so the line starts with the 20-bar one at index 19.
    for (int i = 19; i < 40; ++i) udl[i] = (a[i] + b[i] + c[i] + d[i]) / 4;
    Lines u = Calc(L"UDL", bars);
    EXPECT_TRUE(SameSeries(udl, u[0]));
    EXPECT_TRUE(SameSeries(NaiveMA(udl, 6), u[1]));
}

TEST(Oscillators, CyrIsTheChangeOfTheAveragePrice) {
    std::vector<Bar> bars = FromCloses({1000, 1000, 1000, 1000});
    // The amounts are set apart from the closes, which stay at 10, so the expected values can come
    // just from amount / volume. Over bars 0 and 1 that is 3000 / 200 = 15.
    const long long amounts[] = {1000, 2000, 3300, 4000};
    for (int i = 0; i < 4; ++i) {
        bars[i].volume = 100;
        bars[i].amount = amounts[i];
    }
    ParamOverride p(L"CYR", {2, 2});
    Lines cyr = Calc(L"CYR", bars);
    // Average prices over 2 bars: -, 15, 26.5, 36.5 (amount / volume).
    EXPECT_TRUE(SameSeries({M(), M(), (26.5 / 15 - 1) * 100, (36.5 / 26.5 - 1) * 100}, cyr[0]));
}

TEST(Oscillators, DmiInOneUnitAsPercentages) {
    // Highs and lows rise by 1 each bar with a range of 2: TR 2, DM+ 1, DM- 0.
    std::vector<Bar> bars;
    for (int i = 0; i < 40; ++i) bars.push_back({1100 + 100 * i, 1200 + 100 * i, 1000 + 100 * i, 1100 + 100 * i, 1, 1});
    Lines dmi = Calc(L"DMI", bars);
    // TR, DM+ and DM- start at bar 1; their 14-bar averages at bar 14.
    for (int i = 0; i < 40; ++i) {
        if (i < 14) {
            for (int k = 0; k < 4; ++k) EXPECT_TRUE(IsM(dmi[k][i])) << k << "/" << i;
            continue;
        }
        EXPECT_NEAR(dmi[0][i], 50, 1e-9) << i;
        EXPECT_NEAR(dmi[1][i], 0, 1e-9) << i;
        if (i >= 14 + 5) {
            EXPECT_NEAR(dmi[2][i], 100, 1e-9) << i;
        }
        if (i >= 14 + 10) {
            EXPECT_NEAR(dmi[3][i], 100, 1e-9) << i;
        }
    }
    // The scale of the stored prices does not change the lines.
    std::vector<Bar> random = RandomBars(80, 16), finer = random;
    for (Bar& b : finer) b.open *= 10, b.high *= 10, b.low *= 10, b.close *= 10;
    Lines a = Calc(L"DMI", random, 2), b = Calc(L"DMI", finer, 3);
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(SameSeries(a[k], b[k], 1e-9)) << k;
        for (double x : a[k])
            if (!IsM(x)) {
                EXPECT_TRUE(x >= 0 && x <= 100) << k << ": " << x;
            }
    }
}

TEST(Oscillators, StochasticByHand) {
    std::vector<Bar> bars = {{0, 1200, 1000, 1100, 1, 1}, {0, 1300, 1100, 1250, 1, 1},
                             {0, 1250, 900, 1000, 1, 1},  {0, 1100, 1000, 1050, 1, 1}};
    {
        ParamOverride p(L"STOCH", {1, 2, 2, 2, 2});
        Lines s = Calc(L"STOCH", bars);
        // Where both extremes are missing K is 0; then (C - LLV) / (HHV - LLV).
        EXPECT_TRUE(SameSeries({0, (12.5 - 10) * 100 / 3, (10 - 9.0) * 100 / 4, (10.5 - 9) * 100 / 3.5}, s[0]));
        // D: sums over 2 of close-low and high-low, partial at the head.
        EXPECT_TRUE(SameSeries({50, 2.5 / 4 * 100, 2.5 / 5.5 * 100, 1.5 / 4.5 * 100}, s[1]));
        // These arrays must come back as markers, with neither the prefill nor intermediate
        // results left in them.
        for (int k = 3; k < 10; ++k) EXPECT_TRUE(SameSeries(Series(4, M()), s[k])) << "scratch " << k;
    }
    {
        // Windows of different length: where only one extreme exists K has no value.
        ParamOverride p(L"STOCH", {1, 2, 3, 2, 2});
        Lines s = Calc(L"STOCH", bars);
        // The second parameter is the window of the highs and the third that of the lows. At bar 1
        // the 2-bar high exists but the 3-bar low does not, hence the marker. At bar 3 the high is
        // 12.5 from two bars, giving a range of 3.5; three bars would give 13.
        EXPECT_TRUE(SameSeries({0, M(), (10 - 9.0) * 100 / 4, (10.5 - 9) * 100 / 3.5}, s[0]));
    }
    // Without a range both lines are 0, unlike KDJ, which gives 50 on flat bars.
    Lines flat = Calc(L"STOCH", FromCloses(std::vector<int>(8, 1000)));
    EXPECT_TRUE(SameSeries(Series(8, 0), flat[0]));
    EXPECT_TRUE(SameSeries(Series(8, 0), flat[1]));
}

// ---- all indicators together ----------------------------------------------------------------------

TEST(AllIndicators, DailyAndMinuteBarsGiveTheSameLinesExceptEmv) {
    std::vector<Bar> bars = RandomBars(150, 17);
    for (const wchar_t* name : kIndicators) {
        // EMV is left out because its minute values are half the daily ones. The name is wrapped
        // in a wstring so that characters are compared, not pointers.
        if (std::wstring(name) == L"EMV") continue;
        Lines daily = Calc(name, bars), minute = Calc(name, bars, 2, true);
        // A tolerance of 0 asks for equal values, in the unused arrays as well.
        for (int k = 0; k < 10; ++k) EXPECT_TRUE(SameSeries(daily[k], minute[k], 0)) << name << " line " << k;
    }
}

TEST(AllIndicators, NoInfinityOrNaNOnDegenerateBars) {
    std::vector<std::vector<Bar>> fixtures = {
        FromCloses(std::vector<int>(30, 0), 0),        // nothing traded at price 0
        FromCloses(std::vector<int>(30, 1500), 0),     // flat, no volume
        FromCloses(std::vector<int>(30, 1500)),        // flat
        RandomBars(1, 18), RandomBars(2, 19), RandomBars(300, 20),
    };
    std::vector<Bar> gaps = RandomBars(60, 21);
    // Ten bars without trading repeat the close of bar 9 with no volume or amount. This puts zero
    // ranges and zero volumes in the middle of a normal series, where short windows hold nothing
    // else.
    for (int i = 10; i < 20; ++i) gaps[i] = {gaps[9].close, gaps[9].close, gaps[9].close, gaps[9].close, 0, 0};
    fixtures.push_back(gaps);
    for (const auto& bars : fixtures)
        for (const wchar_t* name : kIndicators)
            for (bool minute : {false, true}) {
                Lines lines = Calc(name, bars, 2, minute);
                EXPECT_TRUE(AllFiniteOrMarker(lines)) << name << " over " << bars.size() << " bars";
            }
}

TEST(AllIndicators, ExtremeParametersStayBounded) {
    std::vector<Bar> bars = RandomBars(50, 22);
    long count = 0;
    tagQuorCalcFormula* t = quorCalc_GetFormulaCount(count);
    for (long r = 0; r < count; ++r) {
        // Covers the shortest period, one past the 50 bars, zero, a negative one and both ends of
        // int, where n + 1 or n - 1 could overflow. The minimum is written as a subtraction
        // because 2147483648 does not fit an int.
        for (int value : {1, 999, 0, -5, 2147483647, -2147483647 - 1}) {
            int saved[6];
            for (int k = 0; k < 6; ++k) {
                saved[k] = t[r].params[k].value;
                t[r].params[k].value = value;
            }
            Lines lines = Calc(t[r].name, bars);
            EXPECT_TRUE(AllFiniteOrMarker(lines)) << r << " with parameters " << value;
            // The table is shared by the whole process, so each record gets its values back before
            // the next one is tried. The expectation above is non-fatal, so this line is reached
            // after a failure too.
            for (int k = 0; k < 6; ++k) t[r].params[k].value = saved[k];
        }
    }
}

// Every position of every published line is a value or the marker, whatever the caller's arrays
// held before (here NaN): nothing of the caller's is left in a line, also where an indicator
// writes its markers itself rather than relying on the table's fill, and with parameters that
// leave a line empty.
TEST(AllIndicators, EveryPositionOfEveryLineIsWritten) {
    // NaN is neither finite nor an accepted result, so a position the library leaves untouched
    // fails the check. The usual prefill of -1 would pass for a value.
    const double garbage = std::nan("");
    std::vector<Bar> bars = RandomBars(60, 23);
    for (const wchar_t* name : kIndicators) {
        tagQuorCalcFormula* f = quorCalc_GetFormula(name);
        // With 60 bars, 59 and 61 lie just inside and just outside the series length, and 999 is
        // far beyond it.
        for (int value : {0, 1, 3, 59, 61, 999}) {
            int saved[6];
            for (int k = 0; k < 6; ++k) {
                saved[k] = f->params[k].value;
                if (value != 3) f->params[k].value = value;   // 3: the defaults
            }
            for (bool minute : {false, true}) {
                Lines lines = Calc(name, bars, 2, minute, garbage);
                // Only the first lineCount arrays are published lines; the test makes no demand on
                // the rest, which may still hold the NaN.
                for (int k = 0; k < f->lineCount; ++k)
                    for (size_t i = 0; i < bars.size(); ++i)
                        ASSERT_TRUE(IsM(lines[k][i]) || std::isfinite(lines[k][i]))
                            << testing::PrintToString(std::wstring(name)) << " parameters " << value << " line " << k << " at " << i;
            }
            for (int k = 0; k < 6; ++k) f->params[k].value = saved[k];
        }
    }
}

}  // namespace
