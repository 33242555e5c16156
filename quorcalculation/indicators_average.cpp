// Moving-average family: MA, LMA, VMA, EXPMA, BOLLINGER, VOL, AMO; and the bar view they share
// with the oscillators.
#include <algorithm>
#include <cmath>

#include "indicators.h"

namespace quorcalc {

double Divisor(long decimals) {
    static const double kDivisors[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    // With 2 decimals the divisor is 100, so a stored 1234 reads as 12.34.
    return kDivisors[std::clamp<long>(decimals, 0, 7)];
}

// Resolves the record layout once, so the accessors need no branch per bar. Any kind other than 1
// is read as daily. Only the pointer is kept, so the records must outlive the view.
Bars::Bars(long kind, const void* bars, long decimals)
    : base_(static_cast<const unsigned char*>(bars)), minute_(kind == 1), divisor_(Divisor(decimals)) {
    if (minute_) {
        stride_ = sizeof(tagMinuteDataBase);
        open_ = offsetof(tagMinuteDataBase, open);
        high_ = offsetof(tagMinuteDataBase, high);
        low_ = offsetof(tagMinuteDataBase, low);
        close_ = offsetof(tagMinuteDataBase, close);
        volume_ = offsetof(tagMinuteDataBase, volume);
        amount_ = offsetof(tagMinuteDataBase, amount);
    } else {
        stride_ = sizeof(tagHistoryData);
        open_ = offsetof(tagHistoryData, open);
        high_ = offsetof(tagHistoryData, high);
        low_ = offsetof(tagHistoryData, low);
        close_ = offsetof(tagHistoryData, close);
        volume_ = offsetof(tagHistoryData, volume);
        amount_ = offsetof(tagHistoryData, amount);
    }
}

namespace {

// Lines k < min(lineCount, 5): the k-th parameter's moving average of `source`.
void AverageLines(const tagQuorCalcFormula* f, long count, const double* source, double* const* out) {
    int lines = std::clamp<int>(f->lineCount, 0, 5);
    for (int k = 0; k < lines; ++k) {
        // quorCalc_MA works in place, so each line averages its own copy and source stays intact
        // for the next one. That is why callers keep source in out[9], outside the five lines.
        Copy(out[k], source, count);
        quorCalc_MA(out[k], count, Param(f, k));
    }
}

void VolumeLike(const tagQuorCalcFormula* f, long count, double* const* out, double (Bars::*field)(long) const,
                const Bars& b) {
    for (long i = 0; i < count; ++i) out[2][i] = (b.*field)(i);
    for (int k = 0; k < 2; ++k) {
        Copy(out[k], out[2], count);
        quorCalc_MA(out[k], count, Param(f, k));
    }
}

}  // namespace

QUORCALC_CALLBACK(CalcNothing) {}

QUORCALC_CALLBACK(CalcMA) {
    Bars b(kind, bars, decimals);
    for (long i = 0; i < count; ++i) out[9][i] = b.Price(b.Close(i));
    AverageLines(formula, count, out[9], out);
}

QUORCALC_CALLBACK(CalcLMA) {
    Bars b(kind, bars, decimals);
    for (long i = 0; i < count; ++i) out[9][i] = b.Price(b.Low(i));
    AverageLines(formula, count, out[9], out);
}

QUORCALC_CALLBACK(CalcVMA) {
    Bars b(kind, bars, decimals);
    for (long i = 0; i < count; ++i) {
        // Widened before adding, since four int prices can exceed the int range. Stored prices
        // 1010, 990, 1000 and 1000 with divisor 100 give 4000 / 100 / 4 = 10.
        long long sum = (long long)b.High(i) + b.Low(i) + b.Open(i) + b.Close(i);
        out[9][i] = sum / b.divisor() / 4;
    }
    AverageLines(formula, count, out[9], out);
}

QUORCALC_CALLBACK(CalcEXPMA) {
    Bars b(kind, bars, decimals);
    for (long i = 0; i < count; ++i) out[9][i] = b.Price(b.Close(i));
    for (int k = 0; k < 2; ++k) quorCalc_EXPMA(out[k], out[9], count, Param(formula, k));
}

// Middle line: the n-bar mean; upper and lower: two deviations above and below it, from bar
// n - 1 on, all in one pass over the closes. Lines 0 and 1 are unused and stay markers.
QUORCALC_CALLBACK(CalcBOLLINGER) {
    Bars b(kind, bars, decimals);
    const long n = Param(formula, 0);
    for (int k = 0; k < 5; ++k) Fill(out[k], (k < 2 || n < 1 || count < n) ? count : n - 1);
    if (n < 1 || count < n) return;
    double* close = out[9];
    for (long i = 0; i < count; ++i) close[i] = b.Price(b.Close(i));
    const double share = 1.0 / n;
    SlidingDeviation(close, count, 0, n, [out, share](long i, double mean, double m2) {
        // The squared deviations are divided by n, not n - 1. For m2 = 80 and n = 20 the deviation
        // is 2, which puts the bands 4 above and below the mean.
        const double deviation = std::sqrt(m2 * share);
        out[2][i] = mean + 2 * deviation;
        out[3][i] = mean - 2 * deviation;
        out[4][i] = mean;
    });
}

QUORCALC_CALLBACK(CalcVOL) {
    Bars b(kind, bars, decimals);
    VolumeLike(formula, count, out, &Bars::Volume, b);
}

QUORCALC_CALLBACK(CalcAMO) {
    Bars b(kind, bars, decimals);
    VolumeLike(formula, count, out, &Bars::Amount, b);
}

}  // namespace quorcalc
