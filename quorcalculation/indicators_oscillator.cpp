// Oscillators and the other indicators drawn in a pane of their own. Each is composed of the
// primitives; divisions by a range, volume or price that can be zero are guarded so that no line
// ever holds an infinity or NaN.
#include <algorithm>
#include <cmath>

#include "indicators.h"

namespace quorcalc {

namespace {

void LoadClose(double* dst, const Bars& b, long count) {
    for (long i = 0; i < count; ++i) dst[i] = b.Price(b.Close(i));
}

// line = MA(copy of source, n), the companion average most indicators draw as their last line.
void AverageOf(double* line, const double* source, long count, long n) {
    Copy(line, source, count);
    quorCalc_MA(line, count, n);
}

// out = DIV(SUM(a, n), SUM(b, n)) x 100, with two scratch arrays for the sums.
void RatioOfSums(double* out, double* a, double* b, double* sumA, double* sumB, long count, long n) {
    quorCalc_SUM(sumA, a, count, n);
    quorCalc_SUM(sumB, b, count, n);
    quorCalc_DIV(out, sumA, sumB, count);
    quorCalc_MUL2(out, 100, count);
}

// out = (value - reference) / base x 100, with `difference` as scratch: the percentage change
// that BIAS (against its average), ROC (against n bars back) and PCNT (of the last bar) draw.
void PercentChange(double* out, double* value, double* reference, double* base, double* difference, long count) {
    quorCalc_SUB(difference, value, reference, count);
    quorCalc_DIV(out, difference, base, count);
    quorCalc_MUL2(out, 100, count);
}

// DIF, DEA and MACD sticks of a series held in source, in one pass: the two averages, their
// difference and its average are recursions that run side by side. Every position of the three
// lines is written (the source has no leading markers: it comes from the bars).
void Macd(const tagQuorCalcFormula* f, long count, const double* source, double* const* out) {
    // An average of n <= 0 is the series itself.
    auto weights = [](long n) { return n > 0 ? Weights::Ema(n) : Weights{0, 1}; };
    const Weights fast = weights(Param(f, 0)), slow = weights(Param(f, 1)), signal = weights(Param(f, 2));
    double* dif = out[0];
    double* dea = out[1];
    double* sticks = out[2];
    double shortAverage = source[0], longAverage = source[0];
    dif[0] = dea[0] = sticks[0] = 0;
    double average = 0;
    for (long i = 1; i < count; ++i) {
        shortAverage = fast.keep * shortAverage + fast.take * source[i];
        longAverage = slow.keep * longAverage + slow.take * source[i];
        const double difference = shortAverage - longAverage;
        average = signal.keep * average + signal.take * difference;
        dif[i] = difference;
        dea[i] = average;
        sticks[i] = (difference - average) * 2;
    }
}

}  // namespace

QUORCALC_CALLBACK(CalcMACD) {
    Bars b(kind, bars, decimals);
    LoadClose(out[6], b, count);
    Macd(formula, count, out[6], out);
}

QUORCALC_CALLBACK(CalcVMACD) {
    Bars b(kind, bars, decimals);
    for (long i = 0; i < count; ++i) out[6][i] = b.Volume(i);
    Macd(formula, count, out[6], out);
}

// RSI of three periods in one pass: the rises and the moves are smoothed side by side (SMA of
// weight 1), and each line is 100 x rises / moves, the previous value where the moves are
// (nearly) zero. Position 0 has no change and is a marker in every line, as is a line's head
// while its quotient has not yet been a number.
QUORCALC_CALLBACK(CalcRSI) {
    Bars b(kind, bars, decimals);
    double* line[3] = {out[0], out[1], out[2]};
    for (double* l : line) l[0] = Invalid();
    if (count < 2) return;
    Weights w[3];
    for (int k = 0; k < 3; ++k) {
        const long n = Param(formula, k);
        w[k] = n >= 1 ? Weights::Sma(n, 1) : Weights{0, 1};   // n < 1: no smoothing
    }
    // Rises and moves stay in stored price units: the price divisor cancels in their quotient,
    // so only the threshold of a (nearly) zero move is scaled by it.
    const double tiny = 1e-6 * b.divisor();
    double rises[3], moves[3], quotient[3];
    bool valid[3] = {false, false, false};
    // The line's value at i: 100 x rises / moves, or the last such value while the moves are zero.
    auto publish = [&](int k, long i) {
        if (moves[k] >= tiny) {
            quotient[k] = rises[k] / moves[k];
            valid[k] = true;
        }
        line[k][i] = valid[k] ? quotient[k] * 100 : Invalid();
    };
    // Position 1 seeds the smoothings with its own change.
    double previousClose = b.Close(1);
    const double first = previousClose - b.Close(0);
    for (int k = 0; k < 3; ++k) {
        rises[k] = first < 0 ? 0 : first;
        moves[k] = std::fabs(first);
        publish(k, 1);
    }
    for (long i = 2; i < count; ++i) {
        const double close = b.Close(i);
        const double d = close - previousClose;
        previousClose = close;
        const double move = std::fabs(d), rise = d < 0 ? 0 : d;
        for (int k = 0; k < 3; ++k) {
            rises[k] = w[k].keep * rises[k] + w[k].take * rise;
            moves[k] = w[k].keep * moves[k] + w[k].take * move;
            publish(k, i);
        }
    }
}

QUORCALC_CALLBACK(CalcKDJ) {
    long n = Param(formula, 0), m1 = Param(formula, 1), m2 = Param(formula, 2);
    if (n < 2 || m1 < 1 || m2 < 1 || (long long)n > (long long)count + 1) {
        for (int k = 0; k < 3; ++k) Fill(out[k], count);
        return;
    }
    // Highest high and lowest low over the last n bars (a shorter window at the start), RSV and
    // the two smoothings in one pass: K smooths RSV with weight 1/M1, D smooths K with weight 1/M2
    // (1/3 each at the defaults).
    WindowExtreme<true> highest(n);
    WindowExtreme<false> lowest(n);
    if (!highest.ok() || !lowest.ok()) {
        for (int k = 0; k < 3; ++k) Fill(out[k], count);
        return;
    }
    Bars b(kind, bars, decimals);
    double* k = out[0];
    double* d = out[1];
    double* j = out[2];
    const double keepK = 1 - 1.0 / m1, keepD = 1 - 1.0 / m2;
    const double weightK = (double)m1, weightD = (double)m2;
    highest.Take(0, b.Price(b.High(0)));
    lowest.Take(0, b.Price(b.Low(0)));
    double lastK = 50, lastD = 50;
    k[0] = d[0] = j[0] = 50;
    for (long i = 1; i < count; ++i) {
        const double hh = highest.Take(i, b.Price(b.High(i)));
        const double ll = lowest.Take(i, b.Price(b.Low(i)));
        const double close = b.Price(b.Close(i));
        const double rsv = std::fabs(hh - ll) < 1e-6 ? 50 : (close - ll) / std::max(hh - ll, 0.0001) * 100;
        lastK = keepK * lastK + rsv / weightK;
        lastD = keepD * lastD + lastK / weightD;
        k[i] = lastK;
        d[i] = lastD;
        j[i] = 3 * lastK - 2 * lastD;
    }
}

QUORCALC_CALLBACK(CalcBIAS) {
    Bars b(kind, bars, decimals);
    LoadClose(out[9], b, count);
    AverageOf(out[5], out[9], count, Param(formula, 0));
    PercentChange(out[0], out[9], out[5], out[5], out[3], count);
    AverageOf(out[1], out[0], count, Param(formula, 1));
}

QUORCALC_CALLBACK(CalcBIAS36) {
    Bars b(kind, bars, decimals);
    LoadClose(out[9], b, count);
    AverageOf(out[5], out[9], count, 3);
    AverageOf(out[4], out[9], count, 6);
    AverageOf(out[3], out[9], count, 12);
    quorCalc_SUB(out[0], out[5], out[4], count);
    quorCalc_SUB(out[1], out[4], out[3], count);
    AverageOf(out[2], out[0], count, Param(formula, 0));
}

QUORCALC_CALLBACK(CalcDMA) {
    Bars b(kind, bars, decimals);
    LoadClose(out[9], b, count);
    AverageOf(out[4], out[9], count, Param(formula, 0));
    AverageOf(out[5], out[9], count, Param(formula, 1));
    quorCalc_SUB(out[0], out[4], out[5], count);
    AverageOf(out[1], out[0], count, Param(formula, 2));
}

QUORCALC_CALLBACK(CalcOBV) {
    Bars b(kind, bars, decimals);
    double total = 0;
    for (long i = 1; i < count; ++i) {
        int close = b.Close(i), previous = b.Close(i - 1);
        if (close > previous)
            total += b.Volume(i) / 100;
        else if (close < previous)
            total -= b.Volume(i) / 100;
        out[0][i] = total;
    }
    AverageOf(out[1], out[0], count, Param(formula, 0));
}

QUORCALC_CALLBACK(CalcTRIX) {
    Bars b(kind, bars, decimals);
    LoadClose(out[4], b, count);
    for (int pass = 0; pass < 3; ++pass) quorCalc_EMA(out[4], count, Param(formula, 0));
    quorCalc_REF(out[5], out[4], count, 1);
    for (long i = 1; i < count; ++i) {
        if (IsInvalid(out[4][i]) || IsInvalid(out[5][i]) || out[5][i] < 0.0001)
            out[0][i] = out[0][i - 1];
        else
            out[0][i] = (out[4][i] - out[5][i]) / out[5][i] * 100;
    }
    AverageOf(out[1], out[0], count, Param(formula, 1));
}

QUORCALC_CALLBACK(CalcBRAR) {
    Bars b(kind, bars, decimals);
    long n = Param(formula, 0);
    for (long i = 1; i < count; ++i) {
        long long previousClose = b.Close(i - 1);
        out[4][i] = std::max<long long>(0, b.High(i) - previousClose) / b.divisor();
        out[5][i] = std::max<long long>(0, previousClose - b.Low(i)) / b.divisor();
    }
    RatioOfSums(out[0], out[4], out[5], out[6], out[7], count, n);
    for (long i = 0; i < count; ++i) {
        out[4][i] = ((long long)b.High(i) - b.Open(i)) / b.divisor();
        out[5][i] = ((long long)b.Open(i) - b.Low(i)) / b.divisor();
    }
    RatioOfSums(out[1], out[4], out[5], out[6], out[7], count, n);
}

QUORCALC_CALLBACK(CalcCR) {
    Bars b(kind, bars, decimals);
    long n = Param(formula, 0);
    // Prices throughout: the strength above and below the previous bar's midpoint.
    for (long i = 1; i < count; ++i) {
        double mid = ((long long)b.High(i - 1) + b.Low(i - 1)) / b.divisor() / 2;
        out[4][i] = std::max(0.0, b.Price(b.High(i)) - mid);
        out[5][i] = std::max(0.0, mid - b.Price(b.Low(i)));
    }
    RatioOfSums(out[0], out[4], out[5], out[6], out[7], count, n);
    // The averages are drawn shifted back by 2.5 periods plus one bar (66 at the default 26).
    long shift = (long)std::clamp<long long>((long long)n * 10 / 4 + 1, -0x7FFFFFFFLL, 0x7FFFFFFFLL);
    for (int k = 1; k <= 4; ++k) {
        AverageOf(out[6], out[0], count, Param(formula, k));
        quorCalc_REF(out[k], out[6], count, shift);
    }
}

QUORCALC_CALLBACK(CalcVR) {
    Bars b(kind, bars, decimals);
    long n = Param(formula, 0);
    for (long i = 1; i < count; ++i) {
        int close = b.Close(i), previous = b.Close(i - 1);
        double v = b.Volume(i);
        out[0][i] = close > previous ? v : 0;
        out[1][i] = close < previous ? v : 0;
        out[2][i] = close == previous ? v : 0;
    }
    quorCalc_SUM(out[3], out[0], count, n);
    quorCalc_SUM(out[4], out[1], count, n);
    quorCalc_SUM(out[5], out[2], count, n);
    Fill(out[0], count);
    for (long i = 1; i < count; ++i) {
        double up = out[3][i], down = out[4][i], eq = out[5][i];
        if (IsInvalid(up) || IsInvalid(down) || IsInvalid(eq)) continue;
        double below = 2 * down + eq;
        out[0][i] = below < 0.1 ? out[0][i - 1] : (2 * up + eq) * 100 / below;
    }
    AverageOf(out[1], out[0], count, Param(formula, 1));
}

QUORCALC_CALLBACK(CalcWR) {
    Bars b(kind, bars, decimals);
    for (long i = 0; i < count; ++i) {
        out[6][i] = b.Price(b.High(i));
        out[7][i] = b.Price(b.Low(i));
    }
    for (int k = 0; k < 2; ++k) {
        long n = Param(formula, k);
        quorCalc_HHV(out[5], out[6], count, n);
        quorCalc_LLV(out[4], out[7], count, n);
        double* line = out[k];
        for (long i = 0; i < count; ++i) {
            double hh = out[5][i], ll = out[4][i];
            if (IsInvalid(hh) || IsInvalid(ll)) continue;
            if (std::fabs(hh - ll) < 0.0001)
                line[i] = i > 0 ? line[i - 1] : Invalid();
            else
                line[i] = (hh - b.Price(b.Close(i))) * 100 / (hh - ll);
        }
    }
}

QUORCALC_CALLBACK(CalcEMV) {
    Bars b(kind, bars, decimals);
    long n = Param(formula, 0);
    for (long i = 0; i < count; ++i) {
        out[4][i] = ((long long)b.High(i) - b.Low(i)) / b.divisor();
        out[6][i] = b.Volume(i);
        if (i == 0) continue;
        double g = ((long long)b.High(i) + b.Low(i)) / b.divisor();
        double previous = ((long long)b.High(i - 1) + b.Low(i - 1)) / b.divisor();
        out[5][i] = g > 0.0001 ? (g - previous) * 100 : out[5][i - 1];
    }
    AverageOf(out[3], out[6], count, n);
    quorCalc_MA(out[4], count, n);
    quorCalc_DIV(out[2], out[3], out[6], count);
    // Minute bars are half as wide in time as the daily scale assumes.
    double scale = b.minute() ? 0.5 : 1.0;
    double* line = out[0];
    for (long i = 0; i < count; ++i) {
        if (IsInvalid(out[3][i]) || IsInvalid(out[4][i]) || IsInvalid(out[5][i]) || IsInvalid(out[2][i])) continue;
        if (out[4][i] > 0.0001)
            line[i] = out[5][i] * out[2][i] * (((long long)b.High(i) - b.Low(i)) / b.divisor()) / out[4][i] * scale;
        else
            line[i] = i > 0 ? line[i - 1] : Invalid();
    }
    quorCalc_MA(line, count, n);
    AverageOf(out[1], line, count, Param(formula, 1));
}

QUORCALC_CALLBACK(CalcROC) {
    Bars b(kind, bars, decimals);
    LoadClose(out[6], b, count);
    quorCalc_REF(out[5], out[6], count, Param(formula, 0));
    PercentChange(out[0], out[6], out[5], out[5], out[4], count);
    AverageOf(out[1], out[0], count, Param(formula, 1));
}

QUORCALC_CALLBACK(CalcMTM) {
    Bars b(kind, bars, decimals);
    LoadClose(out[6], b, count);
    quorCalc_REF(out[5], out[6], count, Param(formula, 0));
    quorCalc_SUB(out[0], out[6], out[5], count);
    AverageOf(out[1], out[0], count, Param(formula, 1));
}

QUORCALC_CALLBACK(CalcPSY) {
    Bars b(kind, bars, decimals);
    long n = Param(formula, 0);
    out[9][0] = 0;
    for (long i = 1; i < count; ++i) out[9][i] = b.Close(i) > b.Close(i - 1) ? 1 : 0;
    CountFlags(out[0], out[9], count, 1, n);
    quorCalc_MUL2(out[0], 100.0 / (n > 0 ? n : 1), count);
    AverageOf(out[1], out[0], count, Param(formula, 1));
}

QUORCALC_CALLBACK(CalcUDL) {
    Bars b(kind, bars, decimals);
    LoadClose(out[6], b, count);
    for (int k = 0; k < 4; ++k) AverageOf(out[2 + k], out[6], count, Param(formula, k));
    for (long i = 0; i < count; ++i) {
        if (IsInvalid(out[2][i]) || IsInvalid(out[3][i]) || IsInvalid(out[4][i]) || IsInvalid(out[5][i])) continue;
        out[0][i] = (out[2][i] + out[3][i] + out[4][i] + out[5][i]) / 4;
    }
    AverageOf(out[1], out[0], count, Param(formula, 4));
}

QUORCALC_CALLBACK(CalcPCNT) {
    Bars b(kind, bars, decimals);
    LoadClose(out[6], b, count);
    quorCalc_REF(out[5], out[6], count, 1);
    PercentChange(out[0], out[6], out[5], out[6], out[4], count);
    AverageOf(out[1], out[0], count, Param(formula, 0));
}

QUORCALC_CALLBACK(CalcCYR) {
    Bars b(kind, bars, decimals);
    long n = Param(formula, 0);
    for (long i = 0; i < count; ++i) {
        out[4][i] = b.Amount(i);
        out[5][i] = b.Volume(i);
    }
    quorCalc_MA(out[4], count, n);
    quorCalc_MA(out[5], count, n);
    quorCalc_DIV(out[3], out[4], out[5], count);
    // Change of the average price against the previous bar's.
    for (long i = FirstValid(out[3], count) + 1; i < count; ++i) {
        double previous = out[3][i - 1];
        out[0][i] = previous < 0.0001 ? out[0][i - 1] : (out[3][i] / previous - 1) * 100;
    }
    AverageOf(out[1], out[0], count, Param(formula, 1));
}

QUORCALC_CALLBACK(CalcDMI) {
    Bars b(kind, bars, decimals);
    long n = Param(formula, 0), m = Param(formula, 1);
    double* tr = out[5];
    double* dmp = out[4];
    double* dmm = out[3];
    // True range and directional movements, all in price units.
    for (long i = 1; i < count; ++i) {
        long long high = b.High(i), low = b.Low(i), previousClose = b.Close(i - 1);
        long long range = std::max({high - low, std::llabs(high - previousClose), std::llabs(previousClose - low)});
        tr[i] = range / b.divisor();
        double hd = ((long long)b.High(i) - b.High(i - 1)) / b.divisor();
        double ld = ((long long)b.Low(i - 1) - b.Low(i)) / b.divisor();
        dmp[i] = (hd > 0 && hd > ld) ? hd : 0;
        dmm[i] = (ld > 0 && ld > hd) ? ld : 0;
    }
    quorCalc_EXPMEMA(tr, count, n);
    quorCalc_EXPMEMA(dmp, count, n);
    quorCalc_EXPMEMA(dmm, count, n);
    double* pdi = out[0];
    double* mdi = out[1];
    for (long i = 1; i < count; ++i) {
        if (IsInvalid(tr[i]) || IsInvalid(dmp[i]) || IsInvalid(dmm[i])) continue;
        if (std::fabs(tr[i]) < 1e-6) {
            pdi[i] = pdi[i - 1];
            mdi[i] = mdi[i - 1];
        } else {
            pdi[i] = dmp[i] / tr[i] * 100;
            mdi[i] = dmm[i] / tr[i] * 100;
        }
    }
    double* adx = out[2];
    for (long i = 1; i < count; ++i) {
        if (IsInvalid(pdi[i]) || IsInvalid(mdi[i])) continue;
        double s = pdi[i] + mdi[i];
        adx[i] = std::fabs(s) < 1e-6 ? adx[i - 1] : std::fabs(mdi[i] - pdi[i]) / s * 100;
    }
    quorCalc_EXPMEMA(adx, count, m);
    Copy(out[3], adx, count);
    quorCalc_EXPMEMA(out[3], count, m);
}

QUORCALC_CALLBACK(CalcSTOCH) {
    Bars b(kind, bars, decimals);
    for (long i = 0; i < count; ++i) {
        out[7][i] = b.Price(b.Close(i));
        out[9][i] = b.Price(b.High(i));
        out[8][i] = b.Price(b.Low(i));
    }
    quorCalc_HHV(out[4], out[9], count, Param(formula, 1));
    quorCalc_LLV(out[3], out[8], count, Param(formula, 2));
    for (long i = 0; i < count; ++i) {
        double hh = out[4][i], ll = out[3][i];
        bool hhMissing = IsInvalid(hh), llMissing = IsInvalid(ll);
        if (hhMissing != llMissing)
            continue;   // only one extreme known: no value rather than one computed from the marker
        out[0][i] = (hhMissing || hh == ll) ? 0 : (out[7][i] - ll) * 100 / (hh - ll);
    }
    for (long i = 0; i < count; ++i) {
        out[6][i] = out[7][i] - out[8][i];
        out[5][i] = out[9][i] - out[8][i];
    }
    quorCalc_SUM(out[4], out[6], count, Param(formula, 3));
    quorCalc_SUM(out[3], out[5], count, Param(formula, 4));
    for (long i = 0; i < count; ++i)
        out[1][i] = std::fabs(out[3][i]) < 1e-9 ? 0 : out[4][i] / out[3][i] * 100;
    for (int k = 3; k < 10; ++k) Fill(out[k], count);
}

}  // namespace quorcalc
