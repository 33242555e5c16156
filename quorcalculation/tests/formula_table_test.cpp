// The indicator table: its layout as the chart's parameter dialog reads it, its contents, the
// look-up by name, the calculation entry points and the value range of the lines.
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "quorcalculation.h"
#include "series_testing.h"

using calctest::IsM;
using calctest::M;

namespace {

// Returns the record array itself, so the tests index it directly. The count starts at -1, so a
// call that never wrote its reference argument would show up as a wrong count.
tagQuorCalcFormula* Table(long* count = nullptr) {
    long n = -1;
    tagQuorCalcFormula* t = quorCalc_GetFormulaCount(n);
    if (count) *count = n;
    return t;
}

// Reads a field by raw byte offset, without going through the struct's member names, so a moved
// field is caught even though code using the names would still compile. The offset is in bytes
// because the record is viewed as char, and memcpy avoids reading memory through a pointer of
// another type.
template <class T>
T At(const void* record, size_t offset) {
    T v;
    std::memcpy(&v, static_cast<const char*>(record) + offset, sizeof v);
    return v;
}

TEST(FormulaTable, HoldsThirtyOneRecordsInOrder) {
    long count = 0;
    tagQuorCalcFormula* t = Table(&count);
    // Fatal on purpose: the loop below indexes 31 records and would run past a shorter table.
    ASSERT_EQ(count, 31);
    const wchar_t* names[] = {L"   ",  L"MA",   L"LMA",  L"VMA",  L"EXPMA", L"BOLLINGER", L"VOL", L"AMO",
                              L"KDJ",  L"MACD", L"VMACD", L"BIAS", L"BIAS36", L"DMA",     L"OBV", L"RSI",
                              L"TRIX", L"BRAR", L"CR",   L"VR",   L"WR",    L"EMV",       L"ROC", L"MTM",
                              L"PSY",  L"UDL",  L"PCNT", L"CYR",  L"DMI",   L"INCOME",    L"STOCH"};
    for (int i = 0; i < 31; ++i) {
        EXPECT_STREQ(t[i].name, names[i]) << i;
        // Comparing two booleans checks both directions: record 29 must have a null callback, and
        // every other record must have one.
        EXPECT_EQ(t[i].callback == nullptr, i == 29) << "only INCOME is drawn by the chart itself: " << i;
        EXPECT_GE(t[i].lineCount, 0);
        EXPECT_LE(t[i].lineCount, 6);
        // Only the parameters in use have to keep min <= value <= max; slots from paramCount on
        // are not looked at.
        for (int p = 0; p < t[i].paramCount; ++p) {
            EXPECT_LE(t[i].params[p].min, t[i].params[p].value) << i << "/" << p;
            EXPECT_LE(t[i].params[p].value, t[i].params[p].max) << i << "/" << p;
        }
    }
}

TEST(FormulaTable, RecordsCarryTheirLinesParametersAndRanges) {
    tagQuorCalcFormula* t = Table();
    // One row per sampled record, looking at its first line and first parameter. The INCOME row
    // expects paramCount 0 and still checks params[0], so the contents of an unused slot are
    // pinned too.
    struct Case {
        int index;
        const wchar_t* description;
        int lineCount, paramCount, pane, kind;
        const wchar_t* firstLine;
        int firstStyle;
        const wchar_t* firstParam;
        int value, min, max, defaultValue;
    } cases[] = {
        {1, L"收盘价均线", 5, 5, 0, 0, L"MA%d", 0, L"%d日均线", 3, 1, 999, 3},
        {5, L"布林线", 5, 1, 0, 0, L"", 0, L"%d日", 20, 1, 999, 20},
        {6, L"成交量", 3, 2, 1, 1, L"MA%d", 0, L"%d日均线", 5, 1, 999, 5},
        {8, L"KDJ", 3, 3, 1, 2, L"K", 0, L"N", 9, 2, 100, 9},
        {15, L"相对强弱指标", 3, 3, 1, 2, L"RSI1", 0, L"参数1", 6, 2, 120, 6},
        {21, L"简易波动指标", 2, 2, 1, 0, L"EMV", 0, L"周期参数", 14, 2, 250, 20},
        {29, L"累计收益", 1, 0, 1, 0, L"累计收益", 2, L"", 5, 2, 250, 5},
        {30, L"随机指数(KD)", 2, 5, 1, 0, L"K", 0, L"C", 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        const tagQuorCalcFormula& f = t[c.index];
        EXPECT_STREQ(f.description, c.description) << c.index;
        EXPECT_EQ(f.lineCount, c.lineCount) << c.index;
        EXPECT_EQ(f.paramCount, c.paramCount) << c.index;
        EXPECT_EQ(f.pane, c.pane) << c.index;
        EXPECT_EQ(f.kind, c.kind) << c.index;
        EXPECT_STREQ(f.lines[0].name, c.firstLine) << c.index;
        EXPECT_EQ(f.lines[0].style, c.firstStyle) << c.index;
        EXPECT_STREQ(f.params[0].name, c.firstParam) << c.index;
        EXPECT_EQ(f.params[0].value, c.value) << c.index;
        EXPECT_EQ(f.params[0].min, c.min) << c.index;
        EXPECT_EQ(f.params[0].max, c.max) << c.index;
        EXPECT_EQ(f.params[0].defaultValue, c.defaultValue) << c.index;
    }
    // EMV's current values differ from its defaults, 14 against 20 and 9 against 6, so a table
    // that filled one field from the other would fail here.
    EXPECT_EQ(t[21].params[1].value, 9);
    EXPECT_EQ(t[21].params[1].defaultValue, 6) << "restoring EMV's defaults changes both parameters";
    // The rows above reach only lines[0] and params[0]. These checks go further in: the third line
    // of VOL is volume bars, the third line of MACD is sticks, and CR has a fifth parameter.
    EXPECT_EQ(t[6].lines[2].style, 1);
    EXPECT_EQ(t[9].lines[2].style, 2);
    EXPECT_STREQ(t[18].params[4].name, L"均线参数4");
    EXPECT_EQ(t[18].params[4].value, 62);
}

TEST(FormulaTable, DialogFieldsSitAtTheirByteOffsets) {
    tagQuorCalcFormula* macd = quorCalc_GetFormula(L"MACD");
    // Stops the test on a failed look-up, since the reads below would go through the null pointer.
    ASSERT_NE(macd, nullptr);
    EXPECT_EQ(At<int32_t>(macd, 540), 3);
    const int values[] = {12, 26, 9};
    for (int i = 0; i < 3; ++i) {
        // Parameter i starts at 544 + 80 * i with a name of 32 two-byte characters, so its value
        // sits 64 bytes in, at 608. Minimum, maximum and default follow at 4-byte steps. For i = 2
        // the value is at 768.
        EXPECT_EQ(At<int32_t>(macd, 608 + 80 * i), values[i]) << i;
        EXPECT_EQ(At<int32_t>(macd, 612 + 80 * i), 2) << "minimum " << i;
        EXPECT_EQ(At<int32_t>(macd, 616 + 80 * i), 100) << "maximum " << i;
        EXPECT_EQ(At<int32_t>(macd, 620 + 80 * i), values[i]) << "default " << i;
    }
    // Byte 624 is where the second parameter begins, and its name is the first field. Wrapping it
    // in a wstring compares the characters and not the addresses.
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(reinterpret_cast<const char*>(macd) + 544 + 80)), L"LONG");
    long count = 0;
    tagQuorCalcFormula* t = quorCalc_GetFormulaCount(count);
    EXPECT_EQ(reinterpret_cast<const char*>(&t[1]) - reinterpret_cast<const char*>(&t[0]),
              (ptrdiff_t)sizeof(tagQuorCalcFormula));
}

TEST(FormulaTable, LookUpIgnoresCaseAndFindsTheFirstMatch) {
    tagQuorCalcFormula* t = Table();
    struct Case {
        const wchar_t* name;
        // The whole name has to match: MA finds record 1 and not MACD, BIAS stops at 11 while
        // Bias36 gives 12, and three spaces find record 0 but two find nothing. A description is
        // not a key.
        int index;   // -1: not found
    } cases[] = {{L"MACD", 9}, {L"macd", 9}, {L"mAcD", 9}, {L"   ", 0}, {L"stoch", 30}, {L"Bias36", 12},
                 {L"BIAS", 11}, {L"MA", 1}, {L"MACDX", -1}, {L"", -1}, {L"  ", -1}, {L"收盘价均线", -1}};
    for (const Case& c : cases) {
        tagQuorCalcFormula* f = quorCalc_GetFormula(c.name);
        // Addresses are compared, not contents: the look-up must hand out the table's own record,
        // because parameter edits are made in place.
        if (c.index < 0)
            EXPECT_EQ(f, nullptr) << "'" << std::wstring(c.name).size() << "'";
        else
            EXPECT_EQ(f, &t[c.index]) << c.index;
    }
    EXPECT_EQ(quorCalc_GetFormula(nullptr), nullptr);
}

TEST(FormulaTable, CalcFormulaFillsMarkersAndCallsTheCallback) {
    std::vector<tagHistoryData> bars(4);
    std::vector<tagMinuteDataBase> minutes(4);
    for (int i = 0; i < 4; ++i) {
        bars[i] = {};
        minutes[i] = {};
        bars[i].close = minutes[i].close = 1000 + i;
    }
    // Each array has five elements while the calls pass a count of at most 4, so the last one
    // shows a write past the end. 42.0 is not the marker, which makes an untouched element
    // distinguishable from a filled one.
    std::vector<std::vector<double>> store(10, std::vector<double>(5, 42.0));
    double* out[10];
    for (int k = 0; k < 10; ++k) out[k] = store[k].data();

    // A count of 0 or less touches nothing.
    quorCalc_CalcFormula(quorCalc_GetFormula(L"MA"), 0, bars.data(), out, 2, 0, nullptr);
    quorCalc_CalcFormula_minute(quorCalc_GetFormula(L"MA"), -1, minutes.data(), out, 2, 0, nullptr);
    for (auto& s : store) EXPECT_EQ(s, std::vector<double>(5, 42.0));

    // INCOME has no callback: all ten arrays become markers over count, and not beyond.
    quorCalc_CalcFormula(quorCalc_GetFormula(L"INCOME"), 4, bars.data(), out, 2, 0, nullptr);
    for (auto& s : store) {
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(IsM(s[i]));
        EXPECT_EQ(s[4], 42.0);
    }

    // MA of 3 over closes 10.00 .. 10.03 with two decimals; an out-of-range decimals index is clamped.
    tagQuorCalcFormula* ma = quorCalc_GetFormula(L"MA");
    // The window of 3 is the record's first parameter. Position 2 is the first with three closes
    // behind it, (10.00 + 10.01 + 10.02) / 3 = 10.01, so position 1 stays a marker.
    quorCalc_CalcFormula_minute(ma, 4, minutes.data(), out, 2, 0, nullptr);
    EXPECT_TRUE(IsM(out[0][1]));
    EXPECT_DOUBLE_EQ(out[0][2], 10.01);
    EXPECT_DOUBLE_EQ(out[0][3], 10.02);
    // The mean of the raw closes 1001 to 1003 is 1002. Index 99 becomes 7, dividing by 1e7; -5
    // becomes 0, which leaves 1002 unscaled.
    quorCalc_CalcFormula(ma, 4, bars.data(), out, 99, 0, nullptr);
    EXPECT_DOUBLE_EQ(out[0][3], 1002.0 / 1e7);
    quorCalc_CalcFormula(ma, 4, bars.data(), out, -5, 0, nullptr);
    EXPECT_DOUBLE_EQ(out[0][3], 1002.0);

    // Null arguments are refused rather than followed.
    quorCalc_CalcFormula(nullptr, 4, bars.data(), out, 2, 0, nullptr);
    quorCalc_CalcFormula(ma, 4, nullptr, out, 2, 0, nullptr);
    // These three calls carry no expectation; returning normally is what passes.
    quorCalc_CalcFormula(ma, 4, bars.data(), nullptr, 2, 0, nullptr);
}

// One input for the value range. Arrays that a case does not list stay all marker, so a case may
// give fewer lines than its record has.
struct RangeCase {
    const char* what;
    const wchar_t* formula;
    std::vector<std::vector<double>> lines;
    long count, from, to;
    // Expected bounds, margin included. The margin is 1% of the bound itself, moved outward, and
    // not 1% of the span: 10 gives 10.1 and 5 gives 4.95, while for negative values -5 gives -4.95
    // and -7 gives -7.07.
    double max, min;
};

TEST(FormulaTable, RangeOfTheLines) {
    // Read as a number the marker is a huge negative value, so a minimum taken without skipping it
    // would always pick it.
    const double m = M();
    const RangeCase cases[] = {
        {"empty oscillator", L"KDJ", {{m, m}, {m, m}, {m, m}}, 2, 0, 1, 100, 0},
        {"empty RSI", L"RSI", {{m, m}}, 2, 0, 1, 100, 0},
        {"empty volume", L"VOL", {{m, m}}, 2, 0, 1, 1, 0},
        {"empty plain", L"MACD", {{m, m}}, 2, 0, 1, 1, 0},
        {"both signs", L"MACD", {{-10, 3}, {10, m}}, 2, 0, 1, 10.1, -10.1},
        {"positive", L"MACD", {{5, 7}, {10, 6}}, 2, 0, 1, 10.1, 4.95},
        {"all negative", L"MACD", {{-5, -7}}, 2, 0, 1, -4.95, -7.07},
        {"volume starts at 0", L"VOL", {{5, 7}, {8, 6}, {20, 30}}, 2, 0, 1, 30.3, 0},
        {"marker inside the range does not win the minimum", L"MACD", {{m, 5, m, 8, m}}, 5, 0, 4, 8.08, 4.95},
        {"range clamps to the count", L"MACD", {{1, 2, 3}}, 3, -4, 50, 3.03, 0.99},
        {"from at or past to looks at one more bar", L"MACD", {{1, 2, 9, 4}}, 4, 1, 1, 9.09, 1.98},
        {"only the record's lines count", L"BIAS", {{1, 1}, {2, 2}, {50, 50}}, 2, 0, 1, 2.02, 0.99},
        {"count 0", L"MACD", {{1, 2}}, 0, 0, 1, 1, 0},
        {"from past the end", L"KDJ", {{1, 2}}, 2, 5, 9, 100, 0},
    };
    for (const RangeCase& c : cases) {
        // Eight extra markers follow the counted bars. They also leave room for the count 0 case,
        // which still stores two values, and for the from 5 to 9 case over two bars, whose last
        // index is 9.
        std::vector<std::vector<double>> store(10, std::vector<double>(std::max<long>(c.count, 1) + 8, m));
        for (size_t k = 0; k < c.lines.size(); ++k)
            for (size_t i = 0; i < c.lines[k].size(); ++i) store[k][i] = c.lines[k][i];
        double* out[10];
        for (int k = 0; k < 10; ++k) out[k] = store[k].data();
        tagQuorCalcFormula* f = quorCalc_GetFormula(c.formula);
        // A tolerance is used because scaling by the margin rounds. In the case with from and to
        // both 1, bars 1 and 2 are read, giving 9.09 and 1.98; bar 3 is not.
        EXPECT_NEAR(quorCalc_CalcMaxdata(f, c.count, out, c.from, c.to), c.max, 1e-9) << c.what;
        EXPECT_NEAR(quorCalc_CalcMindata(f, c.count, out, c.from, c.to), c.min, 1e-9) << c.what;
    }
}

}  // namespace
