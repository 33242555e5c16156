// Texts of the history chart.
#include "historylabels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>

#include "historydata.h"
#include "quorcalculation.h"
#include "quormathbase.h"

namespace historychart {

namespace {

// Builds the strings and scale positions the history chart shows from bar arrays and formula
// records the caller passes in, and keeps no state between calls. The two time label functions
// walk a window of bars, decide for each bar whether a label is due, and hand it to one helper
// that enforces the cap. The daily and minute titles each pick two comparison prices and leave the
// formatting to one shared template. Bar dates are decimal YYYYMMDD integers and bar times are
// seconds of the day, so both are taken apart by division and remainder.
int MinuteOfBar(const tagMinuteDataBase& b) { return b.time / 60 % 60; }
int HourOfBar(const tagMinuteDataBase& b) { return b.time / 3600; }

// Labels past the limit are left out.
void Add(std::vector<HistoryTimeLabel>& out, size_t limit, int k, const wchar_t* text) {
    // k counts from 0 while slots count from 1. Once the cap is reached, later labels are dropped
    // silently, so the earliest in the window win.
    if (out.size() < limit) out.push_back({k + 1, text});
}

}  // namespace

std::vector<HistoryTimeLabel> DailyTimeLabels(int period, int z, const tagHistoryData* bars, int first, int n) {
    std::vector<HistoryTimeLabel> out;
    const size_t limit = period == 102 ? 64 : 32;
    // Packed as year * 100 + month, for example 202403, and -1 until a label is due. It moves only
    // when one is due, so a change is measured against the last labelled bar, not the bar before.
    int lastValue = -1;   // year or month last labelled
    wchar_t text[32];
    for (int k = 0; k < n; ++k) {
        const int i = first + k;
        const int date = bars[i].date, year = date / 10000, month = date / 100 % 100;
        bool yearChanged = year != lastValue / 100, monthChanged = month != lastValue % 100;
        // With nothing labelled yet both count as changed, but the divisibility tests below still
        // decide whether this bar gets a label.
        if (lastValue < 0) yearChanged = monthChanged = true;
        bool byMonth = false, due = false;
        // A step of 0 or less accepts everything, which also avoids a remainder by zero.
        auto every = [](int v, int n2) { return n2 <= 0 || v % n2 == 0; };
        switch (period) {
        case 104: due = yearChanged && year % 8 == 0; break;
        case 103: due = yearChanged && year % 4 == 0; break;
        case 102: {
            // Zoom 12 gives v = 0 (every 4th month), 14 and 15 give 1 (every 6th), 16 gives 2.
            // From 2 on the labels are years: 2 * 2 - 4 is 0 and is taken as 1, so each year, then
            // every 2nd at zoom 18.
            const int v = std::max(0, (z - 14) / 2 + 1);
            if (v < 2) { byMonth = true; due = monthChanged && every(month, 2 * v + 4); }
            else due = yearChanged && every(year, 2 * v - 4 == 0 ? 1 : 2 * v - 4);
            break;
        }
        case 101: {
            // Up to zoom 14 each month is labelled, then every 2nd, 4th and 6th at 15, 16 and 17.
            // Years follow: each one at zoom 18, every 2nd at 19 and 20, every 4th at 21.
            const int v = std::max(0, z - 14);
            if (v < 4) { byMonth = true; due = monthChanged && every(month, v == 0 ? 1 : 2 * v); }
            else { const int w = (z - 17) / 2; due = yearChanged && every(year, w == 0 ? 1 : 2 * w); }
            break;
        }
        default: {
            // The step widens every two zoom levels: each month up to zoom 16, every 2nd at 17 and
            // 18, every 6th at 21 and 22. At 23, v is 4 and the labels turn to years.
            const int v = std::max(0, (z - 15) / 2);
            if (v < 4) { byMonth = true; due = monthChanged && every(month, v == 0 ? 1 : 2 * v); }
            else due = yearChanged && every(year, 2 * v - 8 == 0 ? 1 : 2 * v - 8);
            break;
        }
        }
        if (due) {
            if (byMonth) swprintf(text, 32, L"%02d", month);
            else swprintf(text, 32, L"%04d", year);
            Add(out, limit, k, text);
            // Both parts are stored whichever was printed, because the next bars compare year and
            // month separately.
            lastValue = year * 100 + month;
        }
    }
    return out;
}

std::vector<HistoryTimeLabel> MinuteTimeLabels(int period, int z, const tagMinuteDataBase* bars, int first, int n) {
    std::vector<HistoryTimeLabel> out;
    const size_t limit = 32;
    wchar_t text[32];
    for (int k = 0; k < n; ++k) {
        const int i = first + k;
        const tagMinuteDataBase& b = bars[i];
        // Uses the index in the whole array, not k, so scrolling the window does not make its
        // first bar look like the start of an hour or day.
        const tagMinuteDataBase* prev = i > 0 ? &bars[i - 1] : nullptr;
        const int hour = HourOfBar(b), minute = MinuteOfBar(b), day = b.tradeDate % 100, month = b.tradeDate / 100 % 100;
        const bool minuteChanged = !prev || MinuteOfBar(*prev) != minute;
        const bool hourChanged = !prev || HourOfBar(*prev) != hour;
        const bool dayChanged = !prev || prev->tradeDate != b.tradeDate;
        bool due = false;
        int clockUpTo = 28;   // zoom up to which labels show the clock
        switch (period) {
        case 1:
            // The rules thin out as the zoom number grows: minutes 8, 16 up to 56, then half
            // hours, full hours, even hours, hours divisible by 5, and finally new days. Rules
            // with minute == 0 need a bar exactly on the hour; the even-hour rule takes the first
            // bar of the hour whatever its minute.
            due = z <= 15 ? minuteChanged && minute % 8 == 0 && minute != 0
                : z == 16 ? minuteChanged && minute % 30 == 0
                : z <= 18 ? hourChanged && minute == 0
                : z <= 20 ? hourChanged && hour % 2 == 0
                : z <= 28 ? hour % 5 == 0 && minute == 0 && hourChanged
                          : dayChanged;
            break;
        case 3:
            clockUpTo = 25;
            due = z <= 15 ? minuteChanged && minute % 8 == 0 && minute != 0
                : z == 16 ? minuteChanged && minute % 30 == 0
                : z <= 18 ? hourChanged && minute == 0
                : z <= 20 ? hourChanged && hour % 2 == 0
                : z <= 25 ? hour % 5 == 0 && minute == 0 && hourChanged
                : z <= 29 ? dayChanged
                          : dayChanged && day % 2 == 0;
            break;
        case 5:
            clockUpTo = 23;
            due = z <= 16 ? minuteChanged && minute == 0
                : z == 17 ? hourChanged && hour % 2 == 0
                : z <= 20 ? hourChanged && hour % 5 == 0
                : z <= 23 ? dayChanged
                : z <= 28 ? dayChanged && day % 3 == 0
                          : dayChanged && day % 5 == 0;
            break;
        case 15:
            clockUpTo = 20;
            // Only calendar days and hours divisible by the step qualify. With a step of 5, a 10th
            // without bars gets no label, and the 11th does not take its place.
            due = z <= 16 ? hourChanged && hour % 2 == 0
                : z <= 18 ? hourChanged && hour % 3 == 0
                : z <= 20 ? hourChanged && hour % 5 == 0
                : z <= 23 ? dayChanged && day % 2 == 0
                : z <= 26 ? dayChanged && day % 5 == 0
                          : dayChanged && day % 10 == 0;
            break;
        case 30:
            clockUpTo = 16;
            due = z <= 16 ? hourChanged && hour % 5 == 0
                : z <= 18 ? dayChanged && day % 2 == 0
                : z <= 21 ? dayChanged && day % 5 == 0
                          : dayChanged && day % 8 == 0;
            break;
        case 60:
            // Below any zoom from 0 up, so this period prints dates only.
            clockUpTo = -1;
            due = z <= 16 ? dayChanged && day % 2 == 0 : z <= 19 ? dayChanged && day % 5 == 0 : dayChanged && day % 8 == 0;
            break;
        default:
            break;   // 2, 3 and 4 hours: no labels but the last bar's
        }
        // Placed after the switch so that it overrides the period's rule; for the longer periods
        // it is the only way a label comes about.
        if (k == n - 1) due = true;
        if (!due) continue;
        if (z <= clockUpTo) swprintf(text, 32, L"%02d:%02d", hour, minute);
        else if (period == 15 || period == 30 || period >= 60) swprintf(text, 32, L"%02d月%02d", month, day);
        else swprintf(text, 32, L"%02d月%02d日", month, day);
        Add(out, limit, k, text);
    }
    return out;
}

const wchar_t* PeriodName(int index) {
    // Positions 5 and 12 are gaps between the daily, minute and hour groups. The order is the
    // period index itself, so an entry cannot be moved without changing what the callers' indexes
    // mean.
    static const wchar_t* const kNames[kPeriodCount] = {L"日线",     L"周线",   L"月线",     L"季线",     L"年线", L"",
                                                        L"一分钟",   L"三分钟", L"五分钟",   L"十五分钟", L"三十分钟",
                                                        L"六十分钟", L"",       L"2小时",    L"3小时",    L"4小时"};
    return index >= 0 && index < kPeriodCount ? kNames[index] : L"";
}

std::wstring PeriodHeading(int periodIndex, int adjustMode) {
    wchar_t text[64];
    swprintf(text, 64, adjustMode == 1 ? L"(%ls-前复权)" : adjustMode == 2 ? L"(%ls-后复权)" : L"(%ls-除权)",
             PeriodName(periodIndex));
    return text;
}

std::wstring PriceScaleText(double v, double divisor, bool overlays, double base, const tagStockBaseIndex* stock) {
    wchar_t text[64] = {};
    // Scales back to the integer price that FormatPrice takes: 35.5 with divisor 100 becomes 3550.
    // Rounding rather than casting keeps a product such as 3549.9999 from losing a unit.
    if (!overlays) FormatPrice(text, (int64_t)std::llround(v * divisor), stock);
    // Percent change against the base value; no base gives "-".
    else if (base != 0) swprintf(text, 64, L"%.02f%%", (v - base) / base * 100);
    else wcscpy(text, L"-");
    return text;
}

ValueScale ScaleLabels(int kind, bool pricePane, int h, double min, double max, double base, bool overlays,
                       double divisor, const tagStockBaseIndex* stock) {
    ValueScale out{min, max, {}};
    // Used by kind 1, plain indicators and the price pane; the fixed scales below ignore the
    // height.
    const int count = h < 200 ? 3 : h < 300 ? 5 : 9;
    wchar_t text[64];
    if (kind == 2 && !pricePane) {
        // Only widens: a minimum of -5 stays -5, while 10 is lowered to 0 so that all five fixed
        // labels lie inside the range.
        out.min = std::min(out.min, 0.0);
        out.max = std::max(out.max, 100.0);
        for (int v : {0, 20, 50, 80, 100}) out.labels.push_back({(double)v, std::to_wstring(v)});
        return out;
    }
    if (kind == 3 && !pricePane) {
        out.min = std::min(out.min, -100.0);
        out.max = std::max(out.max, 100.0);
        for (int v : {-100, 0, 100}) out.labels.push_back({(double)v, std::to_wstring(v)});
        return out;
    }
    if (kind == 4 && !pricePane) {
        // The larger magnitude sets both ends: a range of -7 to 3 becomes -7 to 7, which puts 0 in
        // the middle.
        const double m = std::max(std::fabs(out.max), std::fabs(out.min));
        out.max = m;
        out.min = -m;
        out.labels.push_back({0, L"0"});
        return out;
    }
    if (kind == 1 && !pricePane) {
        out.min = 0;
        for (int j = 0; j < count; ++j) {
            // Runs from the maximum down to one step above 0, so 0 itself gets no label: a maximum
            // of 900 with three labels gives 900, 600 and 300.
            const double v = out.max * (count - j) / count;
            out.labels.push_back({v, quorFormatString2(text, (int64_t)v)});
        }
        return out;
    }
    const double step = (out.max - out.min) / count;
    for (int j = 0; j < count; ++j) {
        // The minimum is likewise left unlabelled: 0 to 30 with three labels gives 30, 20 and 10.
        // With equal ends the step is 0 and all labels carry the same value.
        const double v = out.max - j * step;
        if (pricePane) {
            out.labels.push_back({v, PriceScaleText(v, divisor, overlays, base, stock)});
            continue;
        }
        if (step >= 1) quorFormatString2(text, (int64_t)v);
        else swprintf(text, 64, L"%.2f", v);
        out.labels.push_back({v, text});
    }
    return out;
}

namespace {

// The fields after the date, from a bar's prices, the close coloured against and the change
// taken against `reference`, the prices against `previous`.
template <typename Bar>
std::vector<TitleField> TitleFields(const std::wstring& date, const Bar& b, int32_t previous, int32_t reference,
                                    const tagStockBaseIndex* stock) {
    std::vector<TitleField> out;
    out.push_back({L"", date, 0, 0, 0, 8});
    // One buffer serves all fields, which works because each field keeps its own wstring copy
    // before the next write.
    wchar_t text[64] = {};
    const struct {
        const wchar_t* label;
        int32_t value;
    } prices[4] = {{L"开:", b.open}, {L"高:", b.high}, {L"低:", b.low}, {L"收:", b.close}};
    for (const auto& item : prices) {
        FormatPrice(text, item.value, stock);
        out.push_back({item.label, text, -1, item.value, previous, 6});
    }
    out.push_back({L"量:", quorFormatString2(text, b.volume), 6, 0, 0, 6});
    out.push_back({L"额:", quorFormatString2(text, b.amount), 7, 0, 0, 6});
    // Multiplying by 100.0 makes this floating-point arithmetic: close 1100 against reference 1000
    // prints 10.00%. A zero reference would divide by zero, hence the dash.
    if (reference != 0) swprintf(text, 64, L"%.02f%%", (b.close - reference) * 100.0 / reference);
    else wcscpy(text, L"-");
    out.push_back({L"涨幅:", text, -1, b.close, reference, 0});
    return out;
}

}  // namespace

std::vector<TitleField> DailyTitleFields(const tagHistoryData* bars, int bar, const tagStockBaseIndex* stock) {
    const tagHistoryData& b = bars[bar];
    wchar_t date[64];
    swprintf(date, 64, L"%d-%d-%d", b.date / 10000, b.date / 100 % 100, b.date % 100);
    // The prices are coloured against the bar before, but the change uses the bar's own preClose,
    // so the two can differ. The caller must pass a valid index; it is not checked here.
    return TitleFields(date, b, bar > 0 ? bars[bar - 1].close : b.open, b.preClose, stock);
}

std::vector<TitleField> MinuteTitleFields(const tagMinuteDataBase* bars, int bar, const tagStockBaseIndex* stock) {
    const tagMinuteDataBase& b = bars[bar];
    wchar_t date[64];
    swprintf(date, 64, L"%d-%d-%d %02d:%02d", b.tradeDate / 10000, b.tradeDate / 100 % 100, b.tradeDate % 100,
             b.time / 3600, b.time / 60 % 60);
    // Minute bars take both comparisons from the bar before. The first bar is its own reference,
    // so its change is 0.00% unless its close is 0.
    return TitleFields(date, b, bar > 0 ? bars[bar - 1].close : b.open, bar > 0 ? bars[bar - 1].close : b.close,
                       stock);
}

std::wstring CursorDateText(const tagHistoryData& b) {
    wchar_t text[64];
    swprintf(text, 64, L"%d-%02d-%02d", b.date / 10000, b.date / 100 % 100, b.date % 100);
    return text;
}

std::wstring CursorDateText(const tagMinuteDataBase& b) {
    wchar_t text[64];
    swprintf(text, 64, L"%d-%d %02d:%02d", b.tradeDate / 100 % 100, b.tradeDate % 100, b.time / 3600, b.time / 60 % 60);
    return text;
}

FormulaHeading FormulaHeadingOf(const tagQuorCalcFormula& formula) {
    FormulaHeading out;
    // A single line name with a percent sign is enough to hide the heading, as FormulaLineLabels
    // then puts the parameters into the line labels.
    for (int k = 0; k < formula.lineCount && k < 6; ++k)
        if (wcschr(formula.lines[k].name, L'%')) return out;
    out.shown = true;
    // The length is bounded because a name filling all 32 characters may have no terminator.
    out.name = std::wstring(formula.name, wcsnlen(formula.name, 32));
    if (formula.paramCount > 0) {
        out.params = L"(";
        for (int k = 0; k < formula.paramCount && k < 6; ++k) {
            if (k) out.params += L",";
            out.params += std::to_wstring(formula.params[k].value);
        }
        out.params += L")";
    }
    return out;
}

std::vector<LineLabel> FormulaLineLabels(const tagQuorCalcFormula& formula, const double* const values[6]) {
    std::vector<LineLabel> out;
    int param = 0;
    for (int k = 0; k < formula.lineCount && k < 6; ++k) {
        const tagQuorCalcLine& line = formula.lines[k];
        // Skipped before any parameter is taken, so a nameless line does not shift the parameters
        // of later lines.
        if (!line.name[0]) continue;
        wchar_t label[64];
        if (wcschr(line.name, L'%')) {
            // Parameters are used up in order by the lines that print one: 5, 10 and 20 on three
            // MA%d lines give MA5, MA10 and MA20. When they run out, 0 is printed.
            const int value = param < formula.paramCount ? formula.params[param++].value : 0;
            swprintf(label, 64, line.name, value);
            wcscat(label, L":");
        } else {
            swprintf(label, 64, L"%ls:", line.name);
        }
        if (values[k] && !quorCalc_invalid(*values[k])) {
            wchar_t value[40];
            wcscat(label, quorFormatString3(value, *values[k]));
        }
        // A style 3 line takes field 3 and the line right after it field 4, even if the style 3
        // line was nameless. The rest take 32 plus their position, so skipped lines still use up a
        // number.
        const int colour = line.style == 3 ? 3 : (k > 0 && formula.lines[k - 1].style == 3) ? 4 : 32 + k;
        out.push_back({label, colour});
    }
    return out;
}

}  // namespace historychart
