// Cost of the indicators over 10,240 daily bars: every built-in indicator at its default
// parameters and with every parameter at 999, the six-pane worst case against a 16 ms frame, the
// O(count) primitives against the naive O(count * n) forms, and the primitives and the costliest
// indicators against their straightforward recursive forms (one running sum, one recursion per
// line, a rescan when an extreme leaves the window), and, when the benchmark was built with
// TA-Lib's C sources (scripts/bench fetches them), each indicator against TA-Lib's, all in the
// same run.
// Prints: name value unit [reference value unit, ratio].
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "quorcalculation.h"

#ifdef CORVANE_HAVE_TALIB
#include "ta_libc.h"
#endif

namespace {

constexpr long kBars = 10240;

// Nanoseconds per call of fn over one round of calls that lasts at least `ns`.
double Round(const std::function<void()>& fn, double ns) {
    long calls = 0;
    auto start = std::chrono::steady_clock::now();
    double elapsed = 0;
    do {
        fn();
        ++calls;
        elapsed = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    } while (elapsed < ns);
    return elapsed / calls;
}

// Nanoseconds per call of fn: the best of three rounds of at least 200 ms.
double NsPerCall(const std::function<void()>& fn) {
    double best = 1e300;
    for (int round = 0; round < 3; ++round) best = std::min(best, Round(fn, 200e6));
    return best;
}

std::vector<tagHistoryData> MakeBars() {
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> step(-120, 120), spread(0, 90), vol(1, 5000);
    std::vector<tagHistoryData> bars(kBars);
    int close = 10000;
    for (tagHistoryData& b : bars) {
        b = {};
        b.open = close + step(rng) / 4;
        close = std::max(100, close + step(rng));
        b.close = close;
        b.high = std::max(b.open, close) + spread(rng);
        b.low = std::max(1, std::min(b.open, close) - spread(rng));
        b.volume = vol(rng) * 100LL;
        b.amount = b.volume * (b.high + b.low) / 2;
    }
    return bars;
}

volatile double g_sink;

// ---- naive forms, as a textbook writes them ------------------------------------------------------
void NaiveMA(double* out, const double* in, long count, long n) {
    for (long k = n - 1; k < count; ++k) {
        double s = 0;
        for (long j = k - n + 1; j <= k; ++j) s += in[j];
        out[k] = s / n;
    }
}
void NaiveEMA(double* out, const double* in, long count, long n) {
    out[0] = in[0];
    for (long j = 1; j < count; ++j) out[j] = (2 * in[j] + (n - 1) * out[j - 1]) / (n + 1);
}
void NaiveSTD(double* out, const double* in, long count, long n) {
    for (long k = n - 1; k < count; ++k) {
        double mean = 0;
        for (long j = k - n + 1; j <= k; ++j) mean += in[j];
        mean /= n;
        double sq = 0;
        for (long j = k - n + 1; j <= k; ++j) sq += (in[j] - mean) * (in[j] - mean);
        out[k] = std::sqrt(sq / n);
    }
}
void NaiveHHV(double* out, const double* in, long count, long n) {
    for (long k = n - 1; k < count; ++k) {
        double best = in[k];
        for (long j = k - n + 1; j < k; ++j) best = std::max(best, in[j]);
        out[k] = best;
    }
}


// ---- straightforward recursive forms -------------------------------------------------------------
// What a plain C indicator library does: one pass per line over caller arrays, a running sum for
// averages and deviations, k = 2 / (n + 1) recursions, and a rolling extreme that rescans its
// window when the extreme leaves it. Each starts from the bars, as the table's indicators do.
struct Recursive {
    std::vector<double> close, high, low, a, b, c;
    explicit Recursive(long count) : close(count), high(count), low(count), a(count), b(count), c(count) {}

    void LoadCloses(const tagHistoryData* bars, long count) {
        for (long i = 0; i < count; ++i) close[i] = bars[i].close / 100.0;
    }
    static void MA(double* out, const double* in, long count, long n) {
        double sum = 0;
        for (long i = 0; i < count; ++i) {
            sum += in[i];
            if (i >= n) sum -= in[i - n];
            if (i >= n - 1) out[i] = sum / n;
        }
    }
    static void EMA(double* out, const double* in, long count, long n) {
        const double k = 2.0 / (n + 1);
        out[0] = in[0];
        for (long i = 1; i < count; ++i) out[i] = out[i - 1] + k * (in[i] - out[i - 1]);
    }
    static void Extreme(double* out, const double* in, long count, long n, bool highest) {
        long at = -1;
        double best = 0;
        for (long i = 0; i < count; ++i) {
            const long from = i - n + 1 < 0 ? 0 : i - n + 1;
            if (at < from) {   // the extreme left the window: look again
                at = from;
                best = in[from];
                for (long j = from + 1; j <= i; ++j)
                    if (highest ? in[j] >= best : in[j] <= best) best = in[at = j];
            } else if (highest ? in[i] >= best : in[i] <= best) {
                best = in[at = i];
            }
            out[i] = best;
        }
    }
    static void STD(double* out, const double* in, long count, long n) {
        double sum = 0, squares = 0;
        for (long i = 0; i < count; ++i) {
            sum += in[i];
            squares += in[i] * in[i];
            if (i >= n) {
                sum -= in[i - n];
                squares -= in[i - n] * in[i - n];
            }
            if (i >= n - 1) {
                const double mean = sum / n, variance = squares / n - mean * mean;
                out[i] = std::sqrt(variance > 0 ? variance : 0);
            }
        }
    }
    void MACD(const tagHistoryData* bars, long count, double* const* out) {
        LoadCloses(bars, count);
        EMA(a.data(), close.data(), count, 12);
        EMA(b.data(), close.data(), count, 26);
        for (long i = 0; i < count; ++i) out[0][i] = a[i] - b[i];
        EMA(out[1], out[0], count, 9);
        for (long i = 0; i < count; ++i) out[2][i] = (out[0][i] - out[1][i]) * 2;
    }
    void RSI(const tagHistoryData* bars, long count, double* const* out) {
        LoadCloses(bars, count);
        const long periods[3] = {6, 12, 24};
        for (int line = 0; line < 3; ++line) {
            const double k = 1.0 / periods[line];
            double up = 0, moved = 0;
            for (long i = 1; i < count; ++i) {
                const double d = close[i] - close[i - 1];
                if (i == 1) {
                    up = d > 0 ? d : 0;
                    moved = std::fabs(d);
                } else {
                    up += k * ((d > 0 ? d : 0) - up);
                    moved += k * (std::fabs(d) - moved);
                }
                out[line][i] = moved < 1e-6 ? out[line][i - 1] : up / moved * 100;
            }
        }
    }
    void BOLL(const tagHistoryData* bars, long count, double* const* out) {
        LoadCloses(bars, count);
        MA(out[4], close.data(), count, 20);
        STD(a.data(), close.data(), count, 20);
        for (long i = 19; i < count; ++i) {
            out[2][i] = out[4][i] + 2 * a[i];
            out[3][i] = out[4][i] - 2 * a[i];
        }
    }
    void KDJ(const tagHistoryData* bars, long count, double* const* out) {
        for (long i = 0; i < count; ++i) {
            close[i] = bars[i].close / 100.0;
            high[i] = bars[i].high / 100.0;
            low[i] = bars[i].low / 100.0;
        }
        Extreme(a.data(), high.data(), count, 9, true);
        Extreme(b.data(), low.data(), count, 9, false);
        double k = 50, d = 50;
        out[0][0] = out[1][0] = out[2][0] = 50;
        for (long i = 1; i < count; ++i) {
            const double range = a[i] - b[i];
            const double rsv = std::fabs(range) < 1e-6 ? 50 : (close[i] - b[i]) / range * 100;
            k += (rsv - k) / 3;
            d += (k - d) / 3;
            out[0][i] = k;
            out[1][i] = d;
            out[2][i] = 3 * k - 2 * d;
        }
    }
};

// Largest relative difference between two lines where both hold a number, from bar `from` on.
double Differs(const double* ours, const double* reference, long from, long count) {
    double worst = 0;
    for (long i = from; i < count; ++i) {
        if (quorCalc_invalid(ours[i])) continue;
        worst = std::max(worst, std::fabs(ours[i] - reference[i]) / std::max(1.0, std::fabs(reference[i])));
    }
    return worst;
}

#ifdef CORVANE_HAVE_TALIB
// Nanoseconds per call of each of two functions measured in turns (so that a change of the
// machine's load falls on both): nine rounds of at least 50 ms each, the best round of each.
std::pair<double, double> NsPerCallPaired(const std::function<void()>& first, const std::function<void()>& second) {
    double a = 1e300, b = 1e300;
    for (int r = 0; r < 9; ++r) {
        a = std::min(a, Round(first, 50e6));
        b = std::min(b, Round(second, 50e6));
    }
    return {a, b};
}

// Our indicators against TA-Lib's over the same 10,240 bars, in the same process: each line is
// `indicator_ratio_<name> ours ns/bar reference talib ns/bar ratio ours/talib`. Where both start
// from the bars (MACD, RSI, BOLL, KDJ) TA-Lib's time includes loading the bars into the double
// arrays it takes, as our table's indicators load them. "differs" is the largest relative
// difference of the values where the definitions agree, from bar 1000 on (by then the different
// seeds of the recursions have faded below rounding); "exact" lines must not differ at all.
class TaLibComparison {
public:
    explicit TaLibComparison(const std::vector<tagHistoryData>& bars)
        : bars_(bars), count_((long)bars.size()), close_(count_), high_(count_), low_(count_) {
        for (auto* v : {&ours_, &theirs_})
            for (auto& line : *v) line.assign(count_, 0);
        for (int k = 0; k < 10; ++k) oursOut_[k] = ours_[k].data();
    }

    void Run() {
        LoadBars();
        Primitive("ma", 20, [](double* out, const double* in, long count, long n) {
            std::copy(in, in + count, out);
            quorCalc_MA(out, count, n);
        }, [](const double* in, long count, long n, int* begin, int* made, double* out) {
            return TA_SMA(0, count - 1, in, n, begin, made, out);
        });
        Primitive("ema", 20, [](double* out, const double* in, long count, long n) {
            std::copy(in, in + count, out);
            quorCalc_EMA(out, count, n);
        }, [](const double* in, long count, long n, int* begin, int* made, double* out) {
            return TA_EMA(0, count - 1, in, n, begin, made, out);
        });
        Primitive("std", 20, [](double* out, const double* in, long count, long n) {
            quorCalc_STD(out, const_cast<double*>(in), count, n);
        }, [](const double* in, long count, long n, int* begin, int* made, double* out) {
            return TA_STDDEV(0, count - 1, in, n, 1.0, begin, made, out);
        });
        for (long n : {20L, 250L}) {
            Primitive(n == 20 ? "hhv" : "hhv_n250", n, [](double* out, const double* in, long count, long n) {
                quorCalc_HHV(out, const_cast<double*>(in), count, n);
            }, [](const double* in, long count, long n, int* begin, int* made, double* out) {
                return TA_MAX(0, count - 1, in, n, begin, made, out);
            }, true);
            Primitive(n == 20 ? "llv" : "llv_n250", n, [](double* out, const double* in, long count, long n) {
                quorCalc_LLV(out, const_cast<double*>(in), count, n);
            }, [](const double* in, long count, long n, int* begin, int* made, double* out) {
                return TA_MIN(0, count - 1, in, n, begin, made, out);
            }, true);
        }
        // MACD 12/26/9: DIF and DEA against MACD and its signal (our sticks are twice the histogram).
        Indicator("macd", L"MACD", {0, 1}, [this] {
            LoadCloses();
            int begin = 0, made = 0;
            TA_MACD(0, count_ - 1, close_.data(), 12, 26, 9, &begin, &made, work_[0].data(), work_[1].data(),
                    work_[2].data());
            Place(0, work_[0].data(), begin, made);
            Place(1, work_[1].data(), begin, made);
        });
        // RSI 6/12/24: three lines, Wilder's smoothing (weight 1/n) in both.
        Indicator("rsi", L"RSI", {0, 1, 2}, [this] {
            LoadCloses();
            const int periods[3] = {6, 12, 24};
            for (int k = 0; k < 3; ++k) {
                int begin = 0, made = 0;
                TA_RSI(0, count_ - 1, close_.data(), periods[k], &begin, &made, work_[k].data());
                Place(k, work_[k].data(), begin, made);
            }
        });
        // Bollinger 20, two deviations: upper, lower and middle.
        Indicator("boll", L"BOLLINGER", {2, 3, 4}, [this] {
            LoadCloses();
            int begin = 0, made = 0;
            TA_BBANDS(0, count_ - 1, close_.data(), 20, 2.0, 2.0, TA_MAType_SMA, &begin, &made, work_[0].data(),
                      work_[1].data(), work_[2].data());
            Place(2, work_[0].data(), begin, made);
            Place(3, work_[2].data(), begin, made);
            Place(4, work_[1].data(), begin, made);
        });
        // KDJ 9/3/3: the stochastic over 9 bars with K and D smoothed by weight 1/3 (an exponential
        // average of 5), and J = 3K - 2D computed beside it.
        Indicator("kdj", L"KDJ", {0, 1, 2}, [this] {
            LoadBars();
            int begin = 0, made = 0;
            TA_STOCH(0, count_ - 1, high_.data(), low_.data(), close_.data(), 9, 5, TA_MAType_EMA, 5, TA_MAType_EMA,
                     &begin, &made, work_[0].data(), work_[1].data());
            for (int i = 0; i < made; ++i) work_[2][i] = 3 * work_[0][i] - 2 * work_[1][i];
            for (int k = 0; k < 3; ++k) Place(k, work_[k].data(), begin, made);
        });
    }

private:
    using Ours = void (*)(double* out, const double* in, long count, long n);
    using Theirs = TA_RetCode (*)(const double* in, long count, long n, int* begin, int* made, double* out);

    void LoadCloses() {
        for (long i = 0; i < count_; ++i) close_[i] = bars_[i].close / 100.0;
    }
    void LoadBars() {
        for (long i = 0; i < count_; ++i) {
            close_[i] = bars_[i].close / 100.0;
            high_[i] = bars_[i].high / 100.0;
            low_[i] = bars_[i].low / 100.0;
        }
    }
    // TA-Lib writes `made` values for bars begin .. begin + made - 1 from the array's start; lay
    // them out by bar in theirs_[line], NaN where it has none.
    void Place(int line, const double* values, int begin, int made) {
        std::fill(theirs_[line].begin(), theirs_[line].end(), std::nan(""));
        for (int i = 0; i < made && begin + i < count_; ++i) theirs_[line][begin + i] = values[i];
    }
    double Differs(int line, int theirLine, long from) const {
        double worst = 0;
        for (long i = from; i < count_; ++i) {
            const double o = ours_[line][i], t = theirs_[theirLine][i];
            if (quorCalc_invalid(o) || std::isnan(t)) continue;
            worst = std::max(worst, std::fabs(o - t) / std::max(1.0, std::fabs(t)));
        }
        return worst;
    }
    void Print(const char* name, double ours, double theirs, double differs, bool exact) {
        std::printf("indicator_ratio_%s %.2f ns/bar reference talib %.2f ns/bar ratio %.2f differs %.1e%s\n", name,
                    ours / count_, theirs / count_, ours / theirs, differs, exact ? " (exact)" : "");
    }
    template <class O, class T>
    void Primitive(const char* name, long n, O ours, T theirs, bool exact = false) {
        int begin = 0, made = 0;
        const auto [oursNs, theirsNs] =
            NsPerCallPaired([&] { ours(ours_[0].data(), close_.data(), count_, n); },
                            [&] { theirs(close_.data(), count_, n, &begin, &made, work_[0].data()); });
        Place(0, work_[0].data(), begin, made);
        Print(name, oursNs, theirsNs, Differs(0, 0, exact ? 0 : 1000), exact);
    }
    template <class T>
    void Indicator(const char* name, const wchar_t* formula, std::initializer_list<int> lines, T theirs) {
        tagQuorCalcFormula* f = quorCalc_GetFormula(formula);
        const auto [oursNs, theirsNs] = NsPerCallPaired(
            [&] { quorCalc_CalcFormula(f, count_, bars_.data(), oursOut_, 2, 0, nullptr); }, theirs);
        double differs = 0;
        for (int line : lines) differs = std::max(differs, Differs(line, line, 1000));
        Print(name, oursNs, theirsNs, differs, false);
    }

    const std::vector<tagHistoryData>& bars_;
    const long count_;
    std::vector<double> close_, high_, low_;
    std::vector<double> ours_[10], theirs_[10];
    std::vector<double> work_[3] = {std::vector<double>(kBars), std::vector<double>(kBars), std::vector<double>(kBars)};
    double* oursOut_[10];
};
#endif

// The indicator_ratio_ lines, or the one line that says why there are none.
int CompareWithTaLib(const std::vector<tagHistoryData>& bars) {
#ifdef CORVANE_HAVE_TALIB
    if (TA_Initialize() != TA_SUCCESS) {
        std::printf("indicator_ratio: TA-Lib did not initialise, no ratios\n");
        return 1;
    }
    TaLibComparison(bars).Run();
    TA_Shutdown();
#else
    (void)bars;
    std::printf("indicator_ratio: not measured, %s\n", CORVANE_TALIB_MISSING);
#endif
    return 0;
}

}  // namespace

// With the argument "talib" only the comparison with TA-Lib runs.
int main(int argc, char** argv) {
    std::vector<tagHistoryData> bars = MakeBars();
    if (argc > 1 && std::strcmp(argv[1], "talib") == 0) return CompareWithTaLib(bars);
    std::vector<std::vector<double>> store(10, std::vector<double>(kBars));
    double* out[10];
    for (int k = 0; k < 10; ++k) out[k] = store[k].data();

    long count = 0;
    tagQuorCalcFormula* table = quorCalc_GetFormulaCount(count);
    std::vector<std::pair<double, long>> costs;   // ns per call at defaults, record index
    for (long r = 1; r < count; ++r) {
        tagQuorCalcFormula& f = table[r];
        if (!f.callback) continue;
        double atDefault = NsPerCall([&] { quorCalc_CalcFormula(&f, kBars, bars.data(), out, 2, 0, nullptr); });
        int saved[6];
        for (int k = 0; k < 6; ++k) {
            saved[k] = f.params[k].value;
            f.params[k].value = 999;
        }
        double atLargest = NsPerCall([&] { quorCalc_CalcFormula(&f, kBars, bars.data(), out, 2, 0, nullptr); });
        for (int k = 0; k < 6; ++k) f.params[k].value = saved[k];
        std::printf("indicator_%ls_default %.2f ns/bar parameters_999 %.2f ns/bar\n", f.name, atDefault / kBars,
                    atLargest / kBars);
        costs.emplace_back(atDefault, r);
    }

    // Six panes recomputed together: the six costliest indicators at their defaults.
    std::sort(costs.rbegin(), costs.rend());
    std::vector<tagQuorCalcFormula*> six;
    for (size_t i = 0; i < 6 && i < costs.size(); ++i) six.push_back(&table[costs[i].second]);
    double sixPanes = NsPerCall([&] {
        for (tagQuorCalcFormula* f : six) quorCalc_CalcFormula(f, kBars, bars.data(), out, 2, 0, nullptr);
    });
    std::printf("six_panes_worst_case %.3f ms frame 16 ms share %.1f %% (", sixPanes / 1e6, sixPanes / 16e6 * 100);
    for (tagQuorCalcFormula* f : six) std::printf(" %ls", f->name);
    std::printf(" )\n");

    // Primitives against the naive forms over the same 10,240 closes.
    std::vector<double> closes(kBars), a(kBars), b(kBars);
    for (long i = 0; i < kBars; ++i) closes[i] = bars[i].close / 100.0;
    for (long n : {20L, 250L, 999L}) {
        double ma = NsPerCall([&] {
            std::copy(closes.begin(), closes.end(), a.begin());
            quorCalc_MA(a.data(), kBars, n);
            g_sink = a[kBars - 1];
        });
        double naiveMa = NsPerCall([&] { NaiveMA(b.data(), closes.data(), kBars, n); g_sink = b[kBars - 1]; });
        double ema = NsPerCall([&] {
            std::copy(closes.begin(), closes.end(), a.begin());
            quorCalc_EMA(a.data(), kBars, n);
            g_sink = a[kBars - 1];
        });
        double naiveEma = NsPerCall([&] { NaiveEMA(b.data(), closes.data(), kBars, n); g_sink = b[kBars - 1]; });
        double sd = NsPerCall([&] { quorCalc_STD(a.data(), closes.data(), kBars, n); g_sink = a[kBars - 1]; });
        double naiveSd = NsPerCall([&] { NaiveSTD(b.data(), closes.data(), kBars, n); g_sink = b[kBars - 1]; });
        double hhv = NsPerCall([&] { quorCalc_HHV(a.data(), closes.data(), kBars, n); g_sink = a[kBars - 1]; });
        double naiveHhv = NsPerCall([&] { NaiveHHV(b.data(), closes.data(), kBars, n); g_sink = b[kBars - 1]; });
        auto line = [n](const char* name, double ours, double naive) {
            std::printf("%s_n%ld %.2f ns/bar reference naive %.2f ns/bar ratio %.1f\n", name, n, ours / kBars,
                        naive / kBars, naive / ours);
        };
        line("MA", ma, naiveMa);
        line("EMA", ema, naiveEma);
        line("STD", sd, naiveSd);
        line("HHV", hhv, naiveHhv);
    }
    // Against the straightforward recursive forms: the primitives over the closes, the indicators
    // through the table from the bars (ratio below 1: ours is faster). "differs" is the largest
    // relative difference of the values from bar 100 on.
    Recursive ref(kBars);
    std::vector<std::vector<double>> refStore(10, std::vector<double>(kBars));
    double* refOut[10];
    for (int k = 0; k < 10; ++k) refOut[k] = refStore[k].data();
    auto compare = [](const char* name, double ours, double reference, double differs) {
        std::printf("recursive_%s %.2f ns/bar reference %.2f ns/bar ratio %.2f differs %.1e\n", name, ours / kBars,
                    reference / kBars, ours / reference, differs);
    };
    {
        const long n = 20;
        double ours = NsPerCall([&] {
            std::copy(closes.begin(), closes.end(), a.begin());
            quorCalc_MA(a.data(), kBars, n);
        });
        double theirs = NsPerCall([&] { Recursive::MA(b.data(), closes.data(), kBars, n); });
        compare("MA_n20", ours, theirs, Differs(a.data(), b.data(), 100, kBars));
        ours = NsPerCall([&] {
            std::copy(closes.begin(), closes.end(), a.begin());
            quorCalc_EMA(a.data(), kBars, n);
        });
        theirs = NsPerCall([&] { Recursive::EMA(b.data(), closes.data(), kBars, n); });
        compare("EMA_n20", ours, theirs, Differs(a.data(), b.data(), 100, kBars));
        ours = NsPerCall([&] { quorCalc_HHV(a.data(), closes.data(), kBars, n); });
        theirs = NsPerCall([&] { Recursive::Extreme(b.data(), closes.data(), kBars, n, true); });
        compare("HHV_n20", ours, theirs, Differs(a.data(), b.data(), 100, kBars));
        ours = NsPerCall([&] { quorCalc_LLV(a.data(), closes.data(), kBars, n); });
        theirs = NsPerCall([&] { Recursive::Extreme(b.data(), closes.data(), kBars, n, false); });
        compare("LLV_n20", ours, theirs, Differs(a.data(), b.data(), 100, kBars));
        ours = NsPerCall([&] { quorCalc_STD(a.data(), closes.data(), kBars, n); });
        theirs = NsPerCall([&] { Recursive::STD(b.data(), closes.data(), kBars, n); });
        compare("STD_n20", ours, theirs, Differs(a.data(), b.data(), 100, kBars));
    }
    struct Indicator {
        const wchar_t* name;
        void (Recursive::*reference)(const tagHistoryData*, long, double* const*);
        int lines[3];
    };
    const Indicator indicators[] = {{L"MACD", &Recursive::MACD, {0, 1, 2}},
                                    {L"RSI", &Recursive::RSI, {0, 1, 2}},
                                    {L"BOLLINGER", &Recursive::BOLL, {2, 3, 4}},
                                    {L"KDJ", &Recursive::KDJ, {0, 1, 2}}};
    for (const Indicator& ind : indicators) {
        tagQuorCalcFormula* f = quorCalc_GetFormula(ind.name);
        double ours = NsPerCall([&] { quorCalc_CalcFormula(f, kBars, bars.data(), out, 2, 0, nullptr); });
        double theirs = NsPerCall([&] { (ref.*ind.reference)(bars.data(), kBars, refOut); });
        double differs = 0;
        for (int line : ind.lines) differs = std::max(differs, Differs(out[line], refOut[line], 100, kBars));
        char name[32];
        std::snprintf(name, sizeof name, "%ls", ind.name);
        compare(name, ours, theirs, differs);
    }
    return CompareWithTaLib(bars);
}
