// Cost of the indicators over 10,240 daily bars: every built-in indicator at its default
// parameters and with every parameter at 999, the six-pane worst case against a 16 ms frame, and
// the O(count) primitives against the naive O(count * n) forms in the same run.
// Prints: name value unit [reference value unit, ratio].
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "quorcalculation.h"

namespace {

constexpr long kBars = 10240;

// Nanoseconds per call of fn: repeats until at least 200 ms have passed, best of three rounds.
double NsPerCall(const std::function<void()>& fn) {
    double best = 1e300;
    for (int round = 0; round < 3; ++round) {
        long calls = 0;
        auto start = std::chrono::steady_clock::now();
        double elapsed = 0;
        do {
            fn();
            ++calls;
            elapsed = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        } while (elapsed < 200e6);
        best = std::min(best, elapsed / calls);
    }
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

}  // namespace

int main() {
    std::vector<tagHistoryData> bars = MakeBars();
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
    return 0;
}
