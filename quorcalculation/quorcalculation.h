#pragma once
// quorcalculation: series primitives and the table of built-in technical indicators.
//
// A series is a caller-owned array of doubles, one value per bar, oldest first. A value that does
// not exist (the head of a moving average, a bar before the data begins) holds the invalid marker:
// a double whose eight bytes are all 0xF4. Values are tested for it by their bytes, never by
// comparing numbers. The leading invalid run of a series is the positions before its first value
// that is not the marker; below, i0 is that first valid position (count when there is none).
//
// Every function accepts any count and window length: a count of 0 or less, or a null array,
// does nothing. Nothing allocates. Arrays named out and in are distinct unless a function says
// it works in place. All functions are plain C exports with undecorated names in both builds.
#include <cstddef>
#include <cstdint>

#include "quorrecords.h"

#ifdef QUORCALCULATION_EXPORTS
#define QUORCALC_API extern "C" __declspec(dllexport)
#else
#define QUORCALC_API extern "C" __declspec(dllimport)
#endif

// ---- the invalid marker ------------------------------------------------------------------------

// 1 when the eight bytes of x are the marker's, else 0.
QUORCALC_API int quorCalc_invalid(double x);

// Writes the marker into buf[0 .. count-1]; a count of 0 or less writes nothing.
QUORCALC_API void quorCalc_setinvalid(double* buf, long count);

// ---- primitives ----------------------------------------------------------------------------------

// In place: positions from n + i0 - 1 on become the mean of the last n input values; the head
// (positions before n + i0 - 1) becomes the marker. n <= 0, or fewer than n values after the
// leading run: the whole series becomes the marker.
QUORCALC_API void quorCalc_MA(double* v, long count, long n);

// out is all marker; when 0 < n and m < n: out[i0] = in[i0], then
// out[j] = (m * in[j] + (n - m) * out[j-1]) / n.
QUORCALC_API void quorCalc_SMA(double* out, double* in, long count, long n, long m);

// In place: v[j] = (v[j] + (n - 1) * v[j-1]) / n from i0 + 1 on; the leading run stays.
// n < 1 leaves the series unchanged.
QUORCALC_API void quorCalc_SMA2(double* v, long count, long n);

// In place: v[j] = (2 * v[j] + (n - 1) * v[j-1]) / (n + 1) from i0 + 1 on, seeded with the first
// valid element; the leading run stays marked. n <= 0 leaves the series unchanged.
QUORCALC_API void quorCalc_EMA(double* v, long count, long n);

// out is all marker; when n > 0 and there are at least n values after the leading run:
// out[i0] = in[i0], out[j] = (2 * in[j] + (n - 1) * out[j-1]) / (n + 1).
QUORCALC_API void quorCalc_EXPMA(double* out, double* in, long count, long n);

// In place: the n-bar moving average, then the exponential average of n run over it, seeded with
// the first moving-average value. n <= 0 leaves the series unchanged.
QUORCALC_API void quorCalc_EXPMEMA(double* v, long count, long n);

// Element-wise a+b, a-b, a*b from the first position where neither input is the marker; the
// positions before it are the marker.
QUORCALC_API void quorCalc_ADD(double* out, double* a, double* b, long count);
QUORCALC_API void quorCalc_SUB(double* out, double* a, double* b, long count);
QUORCALC_API void quorCalc_MUL(double* out, double* a, double* b, long count);

// In place: v[j] * x from the first valid position on; the leading run stays.
QUORCALC_API void quorCalc_MUL2(double* v, double x, long count);

// As quorCalc_ADD with a/b; where |b| < 1e-6 the previous quotient is repeated (the marker at
// position 0).
QUORCALC_API void quorCalc_DIV(double* out, double* a, double* b, long count);

// out is all marker before `start` (taken as 0 when negative); from start, out[k] counts the
// non-zero flags among the last n positions (fewer at the head: those from start on).
// n < 1 means the whole series.
QUORCALC_API void quorCalc_COUNT(double* out, long* flags, long count, long start, long n);

// out is all marker before i0; from i0, out[j] is the sum of the last n inputs (partial sums at
// the head). n < 1 or n > count means the whole series (the cumulative sum).
QUORCALC_API void quorCalc_SUM(double* out, double* in, long count, long n);

// Highest (lowest) of the last n values. n <= 0 or n >= count: the highest of in[i0 .. k] at every
// position after i0 (i0 itself marker). Otherwise positions i0 .. i0 + max(n, 2) - 2 are marker and
// every later position holds the extreme of in[k-n+1 .. k]. O(count) whatever n is.
QUORCALC_API void quorCalc_HHV(double* out, double* in, long count, long n);
QUORCALC_API void quorCalc_LLV(double* out, double* in, long count, long n);

// The value n bars back: out[i] = in[i-n] from i0 on where i >= n; before that the previous out
// (in[0] at position 0), so a series that starts valid repeats in[0] at the head.
QUORCALC_API void quorCalc_REF(double* out, double* in, long count, long n);

// Population standard deviation (divisor n) of the last n values from i0 + n - 1 on; marker before.
// n < 1 or fewer than n values after the leading run: all marker.
QUORCALC_API void quorCalc_STD(double* out, double* in, long count, long n);

// ---- the indicator table --------------------------------------------------------------------------

struct tagQuorCalcFormula;

// Reads a double series from the caller's own data; passed through to the callbacks, which do
// not use it.
typedef double* (*QuorCalcAccessor)(void* data, long index);

// One indicator's computation. Arguments: data kind (0 daily tagHistoryData bars, 1 minute
// tagMinuteDataBase bars), the record, bar count, the bars, ten output arrays of at least count
// doubles (filled with the marker on entry; line k is array k, the others are scratch), the
// price-decimals index (0-7), and two values passed through from the caller.
typedef void (*QuorCalcCallback)(long kind, tagQuorCalcFormula* formula, long count, const void* bars,
                                 double* const* outputs, long decimals, long extra,
                                 QuorCalcAccessor accessor);

struct tagQuorCalcLine {
    wchar_t name[32];   // label; may hold one %d filled with the matching parameter value
    int32_t style;      // 0 line, 1 volume bars, 2 sticks
};

struct tagQuorCalcParam {
    wchar_t name[32];   // label; may hold %d
    int32_t value;      // current value, edited in place by the chart
    int32_t min;
    int32_t max;
    int32_t defaultValue;
};

// One built-in indicator. The table is process-wide and edited in place by the history chart.
// The chart's parameter dialog reads paramCount at byte 540 and parameter i at 544 + 80 * i.
struct tagQuorCalcFormula {
    wchar_t name[32];          // key of look-up and of the chart's settings
    wchar_t description[32];   // Chinese title
    int32_t lineCount;         // output lines used (0-6)
    tagQuorCalcLine lines[6];
    int32_t paramCount;        // parameters used (0-6)
    tagQuorCalcParam params[6];
    int32_t pane;              // 0 over the price pane, 1 a pane of its own
    int32_t kind;              // value range: 0 plain, 1 volume-like (from 0), 2 oscillator (100 when empty)
    QuorCalcCallback callback; // null where the chart computes the indicator itself
};

static_assert(sizeof(tagQuorCalcLine) == 68 && sizeof(tagQuorCalcParam) == 80, "table entries");
static_assert(offsetof(tagQuorCalcFormula, lineCount) == 128 && offsetof(tagQuorCalcFormula, paramCount) == 540 &&
              offsetof(tagQuorCalcFormula, params) == 544 && offsetof(tagQuorCalcFormula, params[0].value) == 608 &&
              offsetof(tagQuorCalcFormula, pane) == 1024 && offsetof(tagQuorCalcFormula, callback) == 1032,
              "fields the chart's parameter dialog reads by offset");
#if defined(_WIN64)
static_assert(sizeof(tagQuorCalcFormula) == 1040, "formula record, 64-bit callback pointer");
#else
static_assert(sizeof(tagQuorCalcFormula) == 1036, "formula record, 32-bit callback pointer");
#endif

// Sets count to the number of records (31) and returns the first.
QUORCALC_API tagQuorCalcFormula* quorCalc_GetFormulaCount(long& count);

// The first record whose name equals `name` ignoring letter case (lstrcmpiW); null when none does
// or name is null.
QUORCALC_API tagQuorCalcFormula* quorCalc_GetFormula(const wchar_t* name);

// count <= 0 (or a null argument): nothing happens. Else the ten output arrays are filled with
// count markers and the record's callback, when it has one, computes its lines over the daily bars
// (quorCalc_CalcFormula_minute: minute bars). decimals is clamped to 0-7.
QUORCALC_API void quorCalc_CalcFormula(tagQuorCalcFormula* formula, long count, const tagHistoryData* bars,
                                       double* const outputs[10], long decimals, long extra,
                                       QuorCalcAccessor accessor);
QUORCALC_API void quorCalc_CalcFormula_minute(tagQuorCalcFormula* formula, long count,
                                              const tagMinuteDataBase* bars, double* const outputs[10],
                                              long decimals, long extra, QuorCalcAccessor accessor);

// The upper (lower) bound of the visible value range of the record's lines over bars from .. to,
// with a 1% margin. Markers are skipped; with no valid value the maximum is 100 for oscillators and
// 1 otherwise, the minimum 0. Volume-like indicators always start at 0.
QUORCALC_API double quorCalc_CalcMaxdata(tagQuorCalcFormula* formula, long count, double* const outputs[],
                                         long from, long to);
QUORCALC_API double quorCalc_CalcMindata(tagQuorCalcFormula* formula, long count, double* const outputs[],
                                         long from, long to);
