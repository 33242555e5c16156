#pragma once
// The history chart's texts, free of windows: the time labels under the panes' x axis, the
// price pane's title (instrument, period and adjustment, the bar's date and prices), an
// indicator pane's heading and line values, and the boxes that follow the cross cursor on the
// axes. The chart (corvaneHistoryChart) places and colours them.
#include <cstdint>
#include <string>
#include <vector>

#include "quorrecords.h"
#include "quorwindowbase_api.h"

struct tagQuorCalcFormula;

namespace historychart {

struct HistoryTimeLabel {
    int slot;            // 1-based position in the window of bars
    std::wstring text;
};

// The time labels of the window of `n` bars from `first` in daily periods (100 day, 101 week, 102
// month, 103 quarter, 104 year) at a zoom level: a month ("%02d") or a year ("%04d") where one
// begins, how often chosen by the period and the zoom. At most 64 labels in months, else 32.
QUORWB_API std::vector<HistoryTimeLabel> DailyTimeLabels(int period, int zoom, const tagHistoryData* bars, int first,
                                                         int n);
// The same in minute periods (1, 3, 5, 15, 30, 60; longer ones label only the last bar): the
// clock ("%02d:%02d") up to a zoom that depends on the period, beyond it the day ("%02d月%02d日", or
// "%02d月%02d" from 15 minutes on). `bars` are all shown bars: the bar before `first` decides
// whether the first of the window starts a minute, an hour or a day. The last bar is always
// labelled; at most 32 labels.
QUORWB_API std::vector<HistoryTimeLabel> MinuteTimeLabels(int period, int zoom, const tagMinuteDataBase* bars,
                                                          int first, int n);

// The name of a period index 0..15 ("日线", "五分钟", ...); "" for indexes without a period.
QUORWB_API const wchar_t* PeriodName(int index);
// What follows the instrument's name in the price pane's title: "(日线-前复权)", "(周线-后复权)",
// "(月线-除权)" by adjustment mode 1, 2 or another.
QUORWB_API std::wstring PeriodHeading(int periodIndex, int adjustMode);

// A value of the price pane's scale: the price (`value` x divisor, rounded) without overlays,
// else the percent change against `base` ("%.02f%%"; "-" without a base).
QUORWB_API std::wstring PriceScaleText(double value, double divisor, bool overlays, double base,
                                       const tagStockBaseIndex* stock);

// A pane's value scale: its range, widened or set as the formula's kind wants it, and the labels
// on its axis, top to bottom.
struct ScaleLabel {
    double value;
    std::wstring text;
};
struct ValueScale {
    double min, max;
    std::vector<ScaleLabel> labels;
};
// The price pane (`pricePane`) and plain indicators get 3, 5 or 9 evenly spaced labels by the
// pane's height (prices as PriceScaleText gives them, indicator values whole with thousands
// shortened from a step of 1 on, else with two decimals). An indicator pane of kind 1 (volume-
// like) starts at 0, kind 2 (0..100 oscillators) takes in 0..100 labelled 0/20/50/80/100, kind 3
// -100..100 labelled -100/0/100, kind 4 is made symmetric about 0 labelled "0".
QUORWB_API ValueScale ScaleLabels(int kind, bool pricePane, int height, double min, double max, double base,
                                  bool overlays, double divisor, const tagStockBaseIndex* stock);

// One field of the price pane's title after the heading.
struct TitleField {
    std::wstring label;          // "开:", ...; empty for the date
    std::wstring value;
    int colourField;             // field of the colour record for the value; -1: the colour of
                                 // `price` against `reference` (up, down, flat)
    int32_t price, reference;
    int gap;                     // pixels before the next field
};
// The date (with the time in minute periods), open, high, low and close (coloured against the
// bar before, the first bar against its own open), volume, amount and the change against the
// reference: the daily bar's previous close, a minute bar's previous bar (the first its own
// close). `bars` are all shown bars; `bar` is one of them.
QUORWB_API std::vector<TitleField> DailyTitleFields(const tagHistoryData* bars, int bar,
                                                    const tagStockBaseIndex* stock);
QUORWB_API std::vector<TitleField> MinuteTitleFields(const tagMinuteDataBase* bars, int bar,
                                                     const tagStockBaseIndex* stock);

// The date box under the x axis at the cross cursor: "%d-%02d-%02d", in minute periods
// "%d-%d %02d:%02d" (month, day, clock).
QUORWB_API std::wstring CursorDateText(const tagHistoryData& bar);
QUORWB_API std::wstring CursorDateText(const tagMinuteDataBase& bar);

// An indicator pane's heading: the formula's name and its parameter values ("(12,26,9)", empty
// without parameters); not shown when a line's name carries its parameter ("MA%d").
struct FormulaHeading {
    bool shown = false;
    std::wstring name, params;
};
QUORWB_API FormulaHeading FormulaHeadingOf(const tagQuorCalcFormula& formula);

// The label of each named line of a formula ("MA5:" with its value at the cursor when it has
// one) and the colour record's field it is drawn in. `values[k]` is line k's value at the
// cursor, null where the line has none; invalid values are left out.
struct LineLabel {
    std::wstring text;
    int colourField;
};
QUORWB_API std::vector<LineLabel> FormulaLineLabels(const tagQuorCalcFormula& formula, const double* const values[6]);

}  // namespace historychart
