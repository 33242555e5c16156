// The table of built-in indicators, its look-up, the calculation entry points and the value
// range of an indicator's lines.
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <initializer_list>

#include "indicators.h"

using namespace quorcalc;

namespace {

// Both the size of g_formulas and the count handed to callers. A row added to the table needs this
// raised too: more rows than this do not compile, and fewer leave zeroed entries at the end.
constexpr long kFormulaCount = 31;

struct LineDef {
    const wchar_t* name;
    int style;
};
struct ParamDef {
    const wchar_t* name;
    int value, min, max, defaultValue;
};

// wcsncpy adds no terminator when the source has 31 or more characters, so the last element is set
// by hand. Longer names are cut to 31 characters.
void CopyName(wchar_t (&dst)[32], const wchar_t* src) {
    std::wcsncpy(dst, src, 31);
    dst[31] = L'\0';
}

// Builds one table row. The row starts zeroed, so unused line and parameter slots stay zero, and
// both counts come from the lengths of the lists, which must fit the row's arrays.
tagQuorCalcFormula Make(const wchar_t* name, const wchar_t* description, std::initializer_list<LineDef> lines,
                        std::initializer_list<ParamDef> params, int pane, int kind, QuorCalcCallback callback) {
    tagQuorCalcFormula f = {};
    CopyName(f.name, name);
    CopyName(f.description, description);
    for (const LineDef& l : lines) {
        CopyName(f.lines[f.lineCount].name, l.name);
        f.lines[f.lineCount].style = l.style;
        ++f.lineCount;
    }
    for (const ParamDef& p : params) {
        tagQuorCalcParam& e = f.params[f.paramCount++];
        CopyName(e.name, p.name);
        e.value = p.value;
        e.min = p.min;
        e.max = p.max;
        e.defaultValue = p.defaultValue;
    }
    f.pane = pane;
    f.kind = kind;
    f.callback = callback;
    return f;
}

// A parameter in days from 1 to 999 whose starting value is also its default. The %d is stored as
// written; nothing here replaces it with the number.
ParamDef Days(int v) { return {L"%d日均线", v, 1, 999, v}; }
ParamDef P(const wchar_t* name, int v, int min, int max) { return {name, v, min, max, v}; }

// The table lives for the whole process; the history chart edits parameter values in place.
tagQuorCalcFormula g_formulas[kFormulaCount] = {
    Make(L"   ", L"", {}, {}, 0, 0, CalcNothing),
    Make(L"MA", L"收盘价均线", {{L"MA%d", 0}, {L"MA%d", 0}, {L"MA%d", 0}, {L"MA%d", 0}, {L"MA%d", 0}},
         {Days(3), Days(10), Days(20), Days(30), Days(60)}, 0, 0, CalcMA),
    Make(L"LMA", L"低价平均线", {{L"MA%d", 0}, {L"MA%d", 0}, {L"MA%d", 0}, {L"MA%d", 0}, {L"MA%d", 0}},
         {Days(6), Days(12), Days(30), Days(72), Days(144)}, 0, 0, CalcLMA),
    Make(L"VMA", L"变异平均线", {{L"MA%d", 0}, {L"MA%d", 0}, {L"MA%d", 0}, {L"MA%d", 0}, {L"MA%d", 0}},
         {Days(6), Days(12), Days(30), Days(72), Days(144)}, 0, 0, CalcVMA),
    Make(L"EXPMA", L"指数平均线", {{L"EXP%d", 0}, {L"EXP%d", 0}},
         {P(L"%d日", 12, 1, 999), P(L"%d日", 50, 1, 999)}, 0, 0, CalcEXPMA),
    Make(L"BOLLINGER", L"布林线", {{L"", 0}, {L"", 0}, {L"UPPER", 0}, {L"LOWER", 0}, {L"MIDDLE", 0}},
         {P(L"%d日", 20, 1, 999)}, 0, 0, CalcBOLLINGER),
    Make(L"VOL", L"成交量", {{L"MA%d", 0}, {L"MA%d", 0}, {L"VOL", 1}}, {Days(5), Days(10)}, 1, 1, CalcVOL),
    Make(L"AMO", L"成交金额", {{L"MA%d", 0}, {L"MA%d", 0}, {L"AMO", 1}}, {Days(5), Days(10)}, 1, 1, CalcAMO),
    Make(L"KDJ", L"KDJ", {{L"K", 0}, {L"D", 0}, {L"J", 0}},
         {P(L"N", 9, 2, 100), P(L"M1", 3, 2, 100), P(L"M2", 3, 2, 100)}, 1, 2, CalcKDJ),
    Make(L"MACD", L"平滑异同平均", {{L"DIF", 0}, {L"DEA", 0}, {L"MACD", 2}},
         {P(L"SHORT", 12, 2, 100), P(L"LONG", 26, 2, 100), P(L"MID", 9, 2, 100)}, 1, 0, CalcMACD),
    Make(L"VMACD", L"量平滑异同平均", {{L"DIF", 0}, {L"DEA", 0}, {L"MACD", 2}},
         {P(L"SHORT", 12, 2, 100), P(L"LONG", 26, 2, 100), P(L"MID", 9, 2, 100)}, 1, 0, CalcVMACD),
    Make(L"BIAS", L"乖离率", {{L"BIAS", 0}, {L"MABIAS", 0}},
         {P(L"周期参数", 6, 2, 250), P(L"均线参数", 6, 2, 250)}, 1, 0, CalcBIAS),
    Make(L"BIAS36", L"三六乖离率", {{L"BIAS36", 0}, {L"BIAS612", 0}, {L"MABIAS", 0}},
         {P(L"均线参数", 6, 2, 250)}, 1, 0, CalcBIAS36),
    Make(L"DMA", L"平均差", {{L"DMA", 0}, {L"MADMA", 0}},
         {P(L"周期参数1", 10, 2, 250), P(L"周期参数2", 50, 2, 250), P(L"均线参数", 10, 2, 250)}, 1, 0, CalcDMA),
    Make(L"OBV", L"成交量净额法", {{L"OBV", 0}, {L"MAOBV", 0}}, {P(L"均线参数", 30, 2, 250)}, 1, 0, CalcOBV),
    Make(L"RSI", L"相对强弱指标", {{L"RSI1", 0}, {L"RSI2", 0}, {L"RSI3", 0}},
         {P(L"参数1", 6, 2, 120), P(L"参数2", 12, 2, 250), P(L"参数3", 24, 2, 500)}, 1, 2, CalcRSI),
    Make(L"TRIX", L"三重平均线", {{L"TRIX", 0}, {L"MATRIX", 0}},
         {P(L"周期参数1", 12, 2, 60), P(L"周期参数2", 9, 2, 250)}, 1, 0, CalcTRIX),
    Make(L"BRAR", L"情绪指标", {{L"BR", 0}, {L"AR", 0}}, {P(L"周期参数", 26, 2, 120)}, 1, 0, CalcBRAR),
    Make(L"CR", L"带状能量线", {{L"CR", 0}, {L"MA%d", 0}, {L"MA%d", 0}, {L"MA%d", 0}, {L"MA%d", 0}},
         {P(L"周期参数", 26, 2, 120), P(L"均线参数1", 10, 2, 120), P(L"均线参数2", 20, 2, 120),
          P(L"均线参数3", 40, 2, 120), P(L"均线参数4", 62, 2, 120)},
         1, 0, CalcCR),
    Make(L"VR", L"成交量变异率", {{L"VR", 0}, {L"MA", 0}},
         {P(L"周期参数", 26, 2, 120), P(L"均线参数", 6, 2, 120)}, 1, 0, CalcVR),
    Make(L"WR", L"威廉指标", {{L"WR1", 0}, {L"WR2", 0}},
         {P(L"周期参数1", 10, 2, 120), P(L"周期参数2", 6, 2, 120)}, 1, 0, CalcWR),
    // EMV's parameters start at 14 and 9 while "default" restores 20 and 6.
    Make(L"EMV", L"简易波动指标", {{L"EMV", 0}, {L"MA", 0}},
         {{L"周期参数", 14, 2, 250, 20}, {L"均线参数", 9, 2, 250, 6}}, 1, 0, CalcEMV),
    Make(L"ROC", L"变动率指标", {{L"ROC", 0}, {L"MA", 0}},
         {P(L"周期参数", 12, 2, 250), P(L"均线参数", 6, 2, 250)}, 1, 0, CalcROC),
    Make(L"MTM", L"动量指标", {{L"MTM", 0}, {L"MA", 0}},
         {P(L"周期参数", 12, 2, 250), P(L"均线参数", 6, 2, 250)}, 1, 0, CalcMTM),
    Make(L"PSY", L"心理线", {{L"PSY", 0}, {L"MA", 0}},
         {P(L"周期参数", 12, 2, 250), P(L"均线参数", 6, 2, 250)}, 1, 0, CalcPSY),
    Make(L"UDL", L"引力线", {{L"UDL", 0}, {L"MA", 0}},
         {P(L"周期参数1", 3, 2, 250), P(L"周期参数2", 5, 2, 250), P(L"周期参数3", 10, 2, 250),
          P(L"周期参数4", 20, 2, 250), P(L"均线参数", 6, 2, 250)},
         1, 0, CalcUDL),
    Make(L"PCNT", L"幅度比", {{L"PCNT", 0}, {L"MA", 0}}, {P(L"均线参数", 5, 2, 250)}, 1, 0, CalcPCNT),
    Make(L"CYR", L"市场强弱", {{L"CYR", 0}, {L"MA", 0}},
         {P(L"周期参数", 13, 2, 250), P(L"均线参数", 5, 2, 250)}, 1, 0, CalcCYR),
    Make(L"DMI", L"动向指数", {{L"PDI", 0}, {L"MDI", 0}, {L"ADX", 0}, {L"ADXR", 0}},
         {P(L"周期参数", 14, 2, 250), P(L"均线参数", 6, 2, 250)}, 1, 0, CalcDMI),
    // The history chart computes and draws INCOME itself.
    Make(L"INCOME", L"累计收益", {{L"累计收益", 2}}, {P(L"", 5, 2, 250)}, 1, 0, nullptr),
    Make(L"STOCH", L"随机指数(KD)", {{L"K", 0}, {L"D", 0}},
         {P(L"C", 1, 1, 1), P(L"H5", 5, 2, 999), P(L"L5", 5, 2, 999), P(L"H3", 3, 2, 999), P(L"L3", 3, 2, 999)},
         1, 0, CalcSTOCH),
};

// Runs after the table is built, because objects at namespace scope in one source file are
// initialised in order of definition. Index 29 is INCOME's position counted from the blank row at
// 0, so inserting or removing a row above INCOME means changing it. The entry itself stays
// readable in params[0], with value 5 and range 2 to 250.
struct IncomeFixup {
    // INCOME keeps one parameter entry that it does not count.
    IncomeFixup() { g_formulas[29].paramCount = 0; }
} g_incomeFixup;

// Callbacks that need no marker fill before they run.
bool WritesWholeLines(QuorCalcCallback callback) {
    // A callback belongs here only if it sets its own markers, as CalcBOLLINGER does for its five
    // lines; otherwise old buffer contents would show up as values. A null callback matches
    // nothing, so INCOME's arrays still get the fill.
    static const QuorCalcCallback kWhole[] = {CalcMACD, CalcVMACD, CalcRSI, CalcKDJ, CalcBOLLINGER};
    for (QuorCalcCallback c : kWhole)
        if (c == callback) return true;
    return false;
}

// Common body of the daily and minute entry points. The callback receives the bars as an untyped
// pointer, so kind is what tells it the record layout and must agree with Bar.
template <class Bar>
void Calculate(long kind, tagQuorCalcFormula* formula, long count, const Bar* bars, double* const outputs[10],
               long decimals, long extra, QuorCalcAccessor accessor) {
    // Callbacks may rely on at least one bar: Macd, for example, reads source[0] unconditionally.
    // On a rejected call the outputs keep whatever they held.
    if (!formula || count <= 0 || !bars || !outputs) return;
    // All ten arrays are required, each with room for count values, even for an indicator with one
    // line: callbacks use the higher ones as scratch, as CalcMA does with out[9] for the closes.
    for (int k = 0; k < 10; ++k)
        if (!outputs[k]) return;
    // The marker fill costs more than the costliest indicators themselves; those write every
    // position of their lines (a marker where there is no value) and never read a scratch array
    // before writing it, so they go without it.
    if (!WritesWholeLines(formula->callback))
        for (int k = 0; k < 10; ++k) Fill(outputs[k], count);
    decimals = std::clamp<long>(decimals, 0, 7);
    // INCOME has no callback, so for it the call ends with ten arrays of markers.
    if (formula->callback) formula->callback(kind, formula, count, bars, outputs, decimals, extra, accessor);
}

// The extreme of the lines' valid values over from .. to; false when there is none. Markers are
// skipped everywhere in the range (a marker is a huge negative number and would win a minimum).
bool LinesExtreme(const tagQuorCalcFormula* formula, long count, double* const outputs[], long from, long to,
                  bool highest, double* result) {
    if (!formula || !outputs || count <= 0) return false;
    // The range is inclusive and gets widened to two bars when from is not below to, then cut at
    // the last bar. With count 100, 50..50 becomes 50..51 and 99..99 stays one bar, while from =
    // 120 gives 120..99, which is empty and yields false.
    from = std::max<long>(from, 0);
    if (from >= to) to = from + 1;
    if (to >= count) to = count - 1;
    bool found = false;
    int lines = std::clamp<int>(formula->lineCount, 0, 6);
    for (int k = 0; k < lines; ++k) {
        const double* line = outputs[k];
        // A missing line is skipped here, whereas Calculate refuses to run without all ten arrays.
        if (!line) continue;
        for (long i = from; i <= to; ++i) {
            if (IsInvalid(line[i])) continue;
            // The first valid value is taken without comparison, so the caller's initial *result
            // never competes. If nothing valid turns up, *result is left unchanged.
            if (!found || (highest ? line[i] > *result : line[i] < *result)) *result = line[i];
            found = true;
        }
    }
    return found;
}

}  // namespace

extern "C" {

// Returns the live table, not a copy: a parameter value changed through the pointer takes effect
// in the next calculation that uses that row.
tagQuorCalcFormula* quorCalc_GetFormulaCount(long& count) {
    count = kFormulaCount;
    return g_formulas;
}

// The comparison ignores case, so "macd" finds MACD. An unknown or null name gives null, and a hit
// points into the shared table.
tagQuorCalcFormula* quorCalc_GetFormula(const wchar_t* name) {
    if (!name) return nullptr;
    for (tagQuorCalcFormula& f : g_formulas)
        if (::lstrcmpiW(f.name, name) == 0) return &f;
    return nullptr;
}

// Kind 0 makes Bars read the records as tagHistoryData.
void quorCalc_CalcFormula(tagQuorCalcFormula* formula, long count, const tagHistoryData* bars,
                          double* const outputs[10], long decimals, long extra, QuorCalcAccessor accessor) {
    Calculate(0, formula, count, bars, outputs, decimals, extra, accessor);
}

// Kind 1 makes Bars read the records as tagMinuteDataBase.
void quorCalc_CalcFormula_minute(tagQuorCalcFormula* formula, long count, const tagMinuteDataBase* bars,
                                 double* const outputs[10], long decimals, long extra, QuorCalcAccessor accessor) {
    Calculate(1, formula, count, bars, outputs, decimals, extra, accessor);
}

// Top of the value range with a one per cent margin. Without any valid value it falls back to 100
// for kinds 2 and 3, which includes KDJ and RSI, and to 1 for the rest.
double quorCalc_CalcMaxdata(tagQuorCalcFormula* formula, long count, double* const outputs[], long from, long to) {
    double value = 0;
    if (!LinesExtreme(formula, count, outputs, from, to, true, &value))
        return (formula && (formula->kind == 2 || formula->kind == 3)) ? 100 : 1;
    // The factor depends on the sign so that the limit moves upwards either way: 200 becomes 202
    // and -200 becomes -198. Zero stays zero.
    return value > 0 ? value * 1.01 : value * 0.99;
}

double quorCalc_CalcMindata(tagQuorCalcFormula* formula, long count, double* const outputs[], long from, long to) {
    // Kind 1, used by VOL and AMO, starts its range at zero whatever the lines hold.
    if (formula && formula->kind == 1) return 0;
    double value = 0;
    if (!LinesExtreme(formula, count, outputs, from, to, false, &value)) return 0;
    // Mirror image of the maximum, moving the limit downwards: 200 becomes 198 and -200 becomes
    // -202.
    return value > 0 ? value * 0.99 : value * 1.01;
}

}  // extern "C"
