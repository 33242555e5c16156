#pragma once
// The built-in indicator callbacks and what they share: a view of daily or minute bars that reads
// prices as doubles, and small series helpers.
#include <cstring>

#include "calc_internal.h"
#include "quorcalculation.h"

namespace quorcalc {

// Daily (kind 0) or minute (kind 1) bars read field by field; the records are packed, so fields
// are copied out rather than referenced.
class Bars {
public:
    Bars(long kind, const void* bars, long decimals);

    bool minute() const { return minute_; }
    double divisor() const { return divisor_; }

    int Open(long i) const { return Int32(i, open_); }
    int High(long i) const { return Int32(i, high_); }
    int Low(long i) const { return Int32(i, low_); }
    int Close(long i) const { return Int32(i, close_); }
    double Volume(long i) const { return (double)Int64(i, volume_); }
    double Amount(long i) const { return (double)Int64(i, amount_); }

    // Stored integer / divisor.
    double Price(int stored) const { return stored / divisor_; }

private:
    int Int32(long i, size_t offset) const {
        int v;
        std::memcpy(&v, base_ + (size_t)i * stride_ + offset, sizeof v);
        return v;
    }
    long long Int64(long i, size_t offset) const {
        long long v;
        std::memcpy(&v, base_ + (size_t)i * stride_ + offset, sizeof v);
        return v;
    }

    const unsigned char* base_;
    size_t stride_, open_, high_, low_, close_, volume_, amount_;
    bool minute_;
    double divisor_;
};

// Price scaling: 10^decimals, the index clamped to the table's eight entries.
double Divisor(long decimals);

#define QUORCALC_CALLBACK(name)                                                                     \
    void name([[maybe_unused]] long kind, [[maybe_unused]] tagQuorCalcFormula* formula,              \
              [[maybe_unused]] long count, [[maybe_unused]] const void* bars,                          \
              [[maybe_unused]] double* const* out, [[maybe_unused]] long decimals,                     \
              [[maybe_unused]] long extra, [[maybe_unused]] QuorCalcAccessor accessor)

// Moving-average family (indicators_average.cpp).
QUORCALC_CALLBACK(CalcNothing);
QUORCALC_CALLBACK(CalcMA);
QUORCALC_CALLBACK(CalcLMA);
QUORCALC_CALLBACK(CalcVMA);
QUORCALC_CALLBACK(CalcEXPMA);
QUORCALC_CALLBACK(CalcBOLLINGER);
QUORCALC_CALLBACK(CalcVOL);
QUORCALC_CALLBACK(CalcAMO);

// Oscillators (indicators_oscillator.cpp).
QUORCALC_CALLBACK(CalcKDJ);
QUORCALC_CALLBACK(CalcMACD);
QUORCALC_CALLBACK(CalcVMACD);
QUORCALC_CALLBACK(CalcBIAS);
QUORCALC_CALLBACK(CalcBIAS36);
QUORCALC_CALLBACK(CalcDMA);
QUORCALC_CALLBACK(CalcOBV);
QUORCALC_CALLBACK(CalcRSI);
QUORCALC_CALLBACK(CalcTRIX);
QUORCALC_CALLBACK(CalcBRAR);
QUORCALC_CALLBACK(CalcCR);
QUORCALC_CALLBACK(CalcVR);
QUORCALC_CALLBACK(CalcWR);
QUORCALC_CALLBACK(CalcEMV);
QUORCALC_CALLBACK(CalcROC);
QUORCALC_CALLBACK(CalcMTM);
QUORCALC_CALLBACK(CalcPSY);
QUORCALC_CALLBACK(CalcUDL);
QUORCALC_CALLBACK(CalcPCNT);
QUORCALC_CALLBACK(CalcCYR);
QUORCALC_CALLBACK(CalcDMI);
QUORCALC_CALLBACK(CalcSTOCH);

// Parameter k's current value.
inline long Param(const tagQuorCalcFormula* f, int k) { return f->params[k].value; }

inline void Copy(double* dst, const double* src, long count) { std::memcpy(dst, src, sizeof(double) * count); }

}  // namespace quorcalc
