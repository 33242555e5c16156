// Texts of the history chart: time labels by period and zoom, the price pane's title fields, the
// scale and cursor boxes, and an indicator pane's heading and line labels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "historylabels.h"
#include "quorcalculation.h"

using namespace historychart;

namespace {

tagHistoryData Day(int32_t date, int32_t close = 1000) {
    tagHistoryData b{};
    b.date = date;
    b.preClose = b.open = b.high = b.low = b.close = close;
    return b;
}

tagMinuteDataBase Minute(int32_t date, int hour, int minute) {
    tagMinuteDataBase b{};
    b.tradeDate = date;
    b.time = hour * 3600 + minute * 60;
    b.open = b.high = b.low = b.close = 1000;
    return b;
}

// Labels as "slot text" pairs, easy to compare and to read in a failure.
std::vector<std::wstring> Flat(const std::vector<HistoryTimeLabel>& labels) {
    std::vector<std::wstring> out;
    for (const auto& l : labels) out.push_back(std::to_wstring(l.slot) + L" " + l.text);
    return out;
}

tagStockBaseIndex Stock(int decimals) {
    tagStockBaseIndex s{};
    s.key = (uint32_t)decimals << 16;
    return s;
}

}  // namespace

TEST(HistoryTimeLabels, DailyPeriodsByZoom) {
    const std::vector<tagHistoryData> days = {Day(20241230), Day(20241231), Day(20250102), Day(20250203),
                                              Day(20250603), Day(20251201), Day(20260105)};
    struct Case {
        int period, zoom;
        std::vector<std::wstring> expect;
    };
    const Case cases[] = {
        // Days, weeks: every month at the closest zooms, years further out (every second year
        // for weeks).
        {100, 15, {L"1 12", L"3 01", L"4 02", L"5 06", L"6 12", L"7 01"}},
        {100, 23, {L"1 2024", L"3 2025", L"7 2026"}},
        {101, 14, {L"1 12", L"3 01", L"4 02", L"5 06", L"6 12", L"7 01"}},
        {101, 20, {L"1 2024", L"7 2026"}},
        // Months: every sixth month close up, every second year further out.
        {102, 15, {L"1 12", L"5 06", L"6 12"}},
        {102, 19, {L"1 2024", L"7 2026"}},
        // Quarters every fourth year, years every eighth.
        {103, 15, {L"1 2024"}},
        {104, 15, {L"1 2024"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Flat(DailyTimeLabels(c.period, c.zoom, days.data(), 0, (int)days.size())), c.expect)
            << c.period << " zoom " << c.zoom;
    // Slots count from the window's first bar.
    EXPECT_EQ(Flat(DailyTimeLabels(100, 23, days.data(), 2, 5)), (std::vector<std::wstring>{L"1 2025", L"5 2026"}));
}

TEST(HistoryTimeLabels, DailyLabelsStopAtTheirLimit) {
    // A bar per month for 25 years: 300 months, 75 of them every fourth.
    std::vector<tagHistoryData> months;
    for (int k = 0; k < 300; ++k) months.push_back(Day((2000 + k / 12) * 10000 + (k % 12 + 1) * 100 + 1));
    struct Case {
        int period, zoom;
        size_t expect;
    };
    const Case cases[] = {{100, 15, 32}, {101, 14, 32}, {102, 12, 64}};
    for (const Case& c : cases)
        EXPECT_EQ(DailyTimeLabels(c.period, c.zoom, months.data(), 0, (int)months.size()).size(), c.expect) << c.period;
}

TEST(HistoryTimeLabels, MinutePeriodsByZoom) {
    std::vector<tagMinuteDataBase> ones;
    for (int m = 30; m <= 41; ++m) ones.push_back(Minute(20260106, 9, m));
    const std::vector<tagMinuteDataBase> hours = {Minute(20260105, 10, 30), Minute(20260105, 11, 30),
                                                  Minute(20260106, 10, 30), Minute(20260106, 11, 30)};
    struct Case {
        const char* name;
        const std::vector<tagMinuteDataBase>* bars;
        int period, zoom, first, n;
        std::vector<std::wstring> expect;
    };
    const Case cases[] = {
        // One minute close up: every eighth minute but the hour's, and always the last bar.
        {"1 min zoom 15", &ones, 1, 15, 0, 12, {L"3 09:32", L"11 09:40", L"12 09:41"}},
        // Beyond the clock's zooms the day is shown, with "日" below 15 minutes.
        {"1 min zoom 29", &ones, 1, 29, 0, 12, {L"1 01月06日", L"12 01月06日"}},
        {"60 min zoom 16", &hours, 60, 16, 0, 4, {L"3 01月06", L"4 01月06"}},
        // The bar before the window decides whether the window's first bar starts a day.
        {"60 min from bar 0", &ones, 60, 16, 0, 3, {L"1 01月06", L"3 01月06"}},
        {"60 min from bar 1", &ones, 60, 16, 1, 3, {L"3 01月06"}},
        {"15 min zoom 21", &hours, 15, 21, 0, 4, {L"3 01月06", L"4 01月06"}},
        {"5 min zoom 23", &hours, 5, 23, 0, 4, {L"1 10:30", L"3 10:30", L"4 11:30"}},
        {"5 min zoom 24", &hours, 5, 24, 0, 4, {L"3 01月06日", L"4 01月06日"}},
        {"5 min zoom 16", &hours, 5, 16, 0, 4, {L"4 11:30"}},
        // Two hours: the last bar's alone.
        {"120 min", &hours, 120, 15, 0, 4, {L"4 11:30"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Flat(MinuteTimeLabels(c.period, c.zoom, c.bars->data(), c.first, c.n)), c.expect) << c.name;
}

TEST(HistoryTimeLabels, MinuteLabelsStopAtTheirLimit) {
    std::vector<tagMinuteDataBase> days;
    for (int d = 1; d <= 40; ++d) days.push_back(Minute(20260100 + d, 10, 0));
    EXPECT_EQ(MinuteTimeLabels(1, 29, days.data(), 0, 40).size(), 32u);
}

TEST(HistoryTitle, HeadingAndScaleTexts) {
    EXPECT_EQ(PeriodHeading(0, 1), L"(日线-前复权)");
    EXPECT_EQ(PeriodHeading(8, 2), L"(五分钟-后复权)");
    EXPECT_EQ(PeriodHeading(15, 0), L"(4小时-除权)");
    EXPECT_EQ(PeriodHeading(5, 1), L"(-前复权)");
    EXPECT_EQ(PeriodHeading(99, 1), L"(-前复权)");
    const tagStockBaseIndex stock = Stock(2);
    struct Case {
        double value;
        bool overlays;
        double base;
        const wchar_t* expect;
    };
    const Case cases[] = {
        {12.346, false, 0, L"12.35"},    // the price, rounded to the instrument's decimals
        {12.344, false, 5, L"12.34"},
        {11.0, true, 10.0, L"10.00%"},   // with overlays: the change against the base
        {9.5, true, 10.0, L"-5.00%"},
        {9.5, true, 0, L"-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PriceScaleText(c.value, 100, c.overlays, c.base, &stock), c.expect) << c.value;
}

TEST(HistoryTitle, FieldsOfADailyAndAMinuteBar) {
    const tagStockBaseIndex stock = Stock(2);
    tagHistoryData days[2] = {Day(20260105, 1000), Day(20260106, 1100)};
    days[1].preClose = 1000;
    days[1].open = 1050;
    days[1].high = 1200;
    days[1].low = 990;
    days[1].volume = 12345;
    days[1].amount = 300;
    struct Field {
        const wchar_t *label, *value;
        int colour, price, reference;
    };
    auto expectFields = [](const std::vector<TitleField>& got, const std::vector<Field>& want, const char* name) {
        ASSERT_EQ(got.size(), want.size()) << name;
        for (size_t k = 0; k < want.size(); ++k) {
            EXPECT_EQ(got[k].label, want[k].label) << name << " " << k;
            EXPECT_EQ(got[k].value, want[k].value) << name << " " << k;
            EXPECT_EQ(got[k].colourField, want[k].colour) << name << " " << k;
            if (want[k].colour < 0) {
                EXPECT_EQ(got[k].price, want[k].price) << name << " " << k;
                EXPECT_EQ(got[k].reference, want[k].reference) << name << " " << k;
            }
        }
    };
    // Prices against the bar before; the change against the previous close.
    expectFields(DailyTitleFields(days, 1, &stock),
                 {{L"", L"2026-1-6", 0},
                  {L"开:", L"10.50", -1, 1050, 1000},
                  {L"高:", L"12.00", -1, 1200, 1000},
                  {L"低:", L"9.90", -1, 990, 1000},
                  {L"收:", L"11.00", -1, 1100, 1000},
                  {L"量:", L"1.23万", 6},
                  {L"额:", L"300", 7},
                  {L"涨幅:", L"10.00%", -1, 1100, 1000}},
                 "daily bar 1");
    // The first bar's prices against its own open; no previous close leaves the change out.
    days[0].preClose = 0;
    days[0].open = 900;
    const std::vector<TitleField> first = DailyTitleFields(days, 0, &stock);
    ASSERT_EQ(first.size(), 8u);
    EXPECT_EQ(first[1].reference, 900);
    EXPECT_EQ(first[7].value, L"-");

    tagMinuteDataBase minutes[2] = {Minute(20260106, 9, 31), Minute(20260106, 9, 32)};
    minutes[0].close = 1000;
    minutes[1].close = 950;
    expectFields(MinuteTitleFields(minutes, 1, &stock),
                 {{L"", L"2026-1-6 09:32", 0},
                  {L"开:", L"10.00", -1, 1000, 1000},
                  {L"高:", L"10.00", -1, 1000, 1000},
                  {L"低:", L"10.00", -1, 1000, 1000},
                  {L"收:", L"9.50", -1, 950, 1000},
                  {L"量:", L"0", 6},
                  {L"额:", L"0", 7},
                  {L"涨幅:", L"-5.00%", -1, 950, 1000}},
                 "minute bar 1");
    // A minute period's first bar: the change against its own close.
    EXPECT_EQ(MinuteTitleFields(minutes, 0, &stock)[7].value, L"0.00%");
    EXPECT_EQ(CursorDateText(days[1]), L"2026-01-06");
    EXPECT_EQ(CursorDateText(minutes[1]), L"1-6 09:32");
}

TEST(HistoryTitle, FormulaHeadingAndLineLabels) {
    tagQuorCalcFormula macd{};
    wcscpy(macd.name, L"MACD");
    macd.lineCount = 3;
    wcscpy(macd.lines[0].name, L"DIFF");
    wcscpy(macd.lines[1].name, L"DEA");
    wcscpy(macd.lines[2].name, L"MACD");
    macd.lines[2].style = 3;
    macd.paramCount = 3;
    macd.params[0].value = 12;
    macd.params[1].value = 26;
    macd.params[2].value = 9;
    tagQuorCalcFormula ma{};
    wcscpy(ma.name, L"MA");
    ma.lineCount = 3;
    wcscpy(ma.lines[0].name, L"MA%d");
    wcscpy(ma.lines[1].name, L"MA%d");
    ma.lines[2].name[0] = 0;   // an unnamed line is left out
    ma.paramCount = 2;
    ma.params[0].value = 5;
    ma.params[1].value = 10;
    tagQuorCalcFormula vol{};
    wcscpy(vol.name, L"VOL");
    vol.lineCount = 2;
    wcscpy(vol.lines[0].name, L"VOLUME");
    vol.lines[0].style = 3;
    wcscpy(vol.lines[1].name, L"MAVOL");

    const FormulaHeading h1 = FormulaHeadingOf(macd), h2 = FormulaHeadingOf(ma), h3 = FormulaHeadingOf(vol);
    EXPECT_TRUE(h1.shown);
    EXPECT_EQ(h1.name + h1.params, L"MACD(12,26,9)");
    EXPECT_FALSE(h2.shown);   // the lines carry the parameters
    EXPECT_TRUE(h3.shown);
    EXPECT_EQ(h3.name, L"VOL");
    EXPECT_EQ(h3.params, L"");

    double invalid = 0;
    quorCalc_setinvalid(&invalid, 1);
    const double diff = 0.1234, dea = -2.5;
    const double* macdValues[6] = {&diff, &dea, nullptr};
    const double* maValues[6] = {&invalid, nullptr};
    struct Case {
        const char* name;
        const tagQuorCalcFormula* formula;
        const double* const* values;
        std::vector<std::wstring> texts;
        std::vector<int> colours;
    };
    const Case cases[] = {
        // A line drawn as sticks takes field 3, the line after it field 4, others 32 + k.
        {"MACD", &macd, macdValues, {L"DIFF:0.12", L"DEA:-2.50", L"MACD:"}, {32, 33, 3}},
        // The parameters fill the names in order; an invalid value is left out.
        {"MA", &ma, maValues, {L"MA5:", L"MA10:"}, {32, 33}},
        {"VOL", &vol, macdValues, {L"VOLUME:0.12", L"MAVOL:-2.50"}, {3, 4}},
    };
    for (const Case& c : cases) {
        std::vector<std::wstring> texts;
        std::vector<int> colours;
        for (const LineLabel& l : FormulaLineLabels(*c.formula, c.values)) {
            texts.push_back(l.text);
            colours.push_back(l.colourField);
        }
        EXPECT_EQ(texts, c.texts) << c.name;
        EXPECT_EQ(colours, c.colours) << c.name;
    }
}

TEST(HistoryTitle, ValueScaleByKindAndHeight) {
    const tagStockBaseIndex stock = Stock(2);
    struct Case {
        const char* name;
        int kind;
        bool pricePane;
        int height;
        double min, max, base;
        bool overlays;
        double wantMin, wantMax;
        std::vector<std::wstring> labels;   // "value text"
    };
    const Case cases[] = {
        // Oscillators take in 0..100 with fixed rows.
        {"kind 2", 2, false, 400, 10, 90, 0, false, 0, 100, {L"0 0", L"20 20", L"50 50", L"80 80", L"100 100"}},
        {"kind 2 wider", 2, false, 100, -5, 120, 0, false, -5, 120, {L"0 0", L"20 20", L"50 50", L"80 80", L"100 100"}},
        {"kind 3", 3, false, 100, -50, 150, 0, false, -100, 150, {L"-100 -100", L"0 0", L"100 100"}},
        // Symmetric about 0.
        {"kind 4", 4, false, 100, -3, 2, 0, false, -3, 3, {L"0 0"}},
        // Volume-like from 0, five rows at 250 pixels, thousands shortened.
        {"kind 1", 1, false, 250, 5, 50000, 0, false, 0, 50000,
         {L"50000 5.00万", L"40000 4.00万", L"30000 3.00万", L"20000 2.00万", L"10000 1.00万"}},
        // Plain indicators: whole values from a step of 1, two decimals below.
        {"plain, step 1", 0, false, 150, 0, 3, 0, false, 0, 3, {L"3 3", L"2 2", L"1 1"}},
        {"plain, step 0.5", 0, false, 150, 0, 1.5, 0, false, 0, 1.5, {L"1.5 1.50", L"1 1.00", L"0.5 0.50"}},
        // The price pane: prices, or the change against the base with overlays; the kind does not count.
        {"prices", 2, true, 150, 9, 12, 0, false, 9, 12, {L"12 12.00", L"11 11.00", L"10 10.00"}},
        {"overlays", 0, true, 150, 9, 12, 10, true, 9, 12, {L"12 20.00%", L"11 10.00%", L"10 0.00%"}},
    };
    for (const Case& c : cases) {
        const ValueScale got = ScaleLabels(c.kind, c.pricePane, c.height, c.min, c.max, c.base, c.overlays, 100, &stock);
        EXPECT_DOUBLE_EQ(got.min, c.wantMin) << c.name;
        EXPECT_DOUBLE_EQ(got.max, c.wantMax) << c.name;
        std::vector<std::wstring> labels;
        for (const ScaleLabel& l : got.labels) {
            wchar_t value[32];
            swprintf(value, 32, L"%g", l.value);
            labels.push_back(std::wstring(value) + L" " + l.text);
        }
        EXPECT_EQ(labels, c.labels) << c.name;
    }
    // Nine rows from 300 pixels on.
    EXPECT_EQ(ScaleLabels(0, true, 300, 10, 19, 0, false, 100, &stock).labels.size(), 9u);
    EXPECT_EQ(ScaleLabels(0, true, 299, 10, 19, 0, false, 100, &stock).labels.size(), 5u);
}
