#pragma once
// The decisions of the content views, the chart title bar and the chart companion strips that do
// not need a window: category and type mappings, period command tables, layouts, the neighbour
// search, the texts the bars show. The windows call these; the tests check them as tables.
#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "quorrecords.h"

struct tagPreiodCountInfo;

namespace content {

// ---- lists and categories ----

// Category button 1..7 of the category bar -> quote-list type (12 precious metals, 13 commodity,
// 14 forex, 4 futures, 0 stock, 1 index, 29 watch list); any other value keeps `current`.
int ListTypeForCategory(int category, int current);
// The category button of a list type (the inverse of the above), 0 for none.
int CategoryForListType(int listType);
// The list type an instrument belongs to by its type byte (0 stock, 3 index, 5..9 futures, 10 and
// 11 precious metals); any other type byte keeps `current`.
int ListTypeForStockType(int typeByte, int current);
// The list slot of a list type: stock 0, index 1, futures 2, commodity 3, forex 4, watch list 5,
// precious metals 6; -1 for any other type.
int ListSlot(int listType);
constexpr int kListSlots = 7;
// The page title of a list type ("股票", "指数", ...), null for a type that has none.
const wchar_t* ListTitle(int listType);

// ---- history periods ----

// A period button's value (1, 3, 5, 15, 30, 60, 200, 300, 400, 1000, 2000, 3000) -> the history
// chart's period command; 0 for any other value.
UINT HistoryCommandForPeriod(int period);
// The wizard page's period index 0..8 (day, week, month, 1, 3, 5, 15, 30, 60 minutes) -> command;
// 0 outside.
UINT HistoryCommandForIndex(int index);
// The period value a chart reports (0 minute chart, 1..60 minutes, 100..102 day/week/month,
// 120/180/240 hours) -> the title bar's button number (0 for the minute chart); -1: ignore it.
int PeriodButtonForChartPeriod(int value);

// ---- layouts ----

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Box& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};
struct BasicLayout {
    Box categoryBar, list, chartBar, minuteChart, historyChart, lineStrip, rightPanel, newsStrip;
};
struct MainLayout {
    Box categoryBar, list, chartBar, chart, information, liveNews;
};
constexpr int kBasicCategoryBar = 32, kBasicChartBar = 32, kBasicRightPanel = 275, kBasicLineStrip = 22;
constexpr int kMainCategoryBar = 32, kMainChartBar = 37;
// A market page of client size w x h with a news strip `news` high.
BasicLayout LayoutBasic(int w, int h, int news);
// The main view of client size w x h: list, chart over panels, live news in three columns.
MainLayout LayoutMain(int w, int h);

// ---- previous and next instrument ----

// Same instrument: market, type and code (the rest of a record is quote data that changes).
bool SameInstrument(const tagStockBaseIndex& a, const tagStockBaseIndex& b);
// The row before (`next` false) or after the row holding `record` in `rows`: its index, -1 when the
// record is not there or has no such neighbour. `inList` tells whether the record was found.
int NeighbourRow(const std::vector<tagStockBaseIndex>& rows, const tagStockBaseIndex& record, bool next,
                 bool& inList);
// Walks the market's code list from the record's list position - 1 down to 0 (or + 1 up to
// `count` - 1) and takes the first instrument of the same type byte. `at` copies the record at a
// position (false: none there). True with `out` set when one was found.
bool NeighbourInMarket(const tagStockBaseIndex& record, bool next, int count,
                       const std::function<bool(int, tagStockBaseIndex&)>& at, tagStockBaseIndex& out);

// ---- records handed on ----

// Copies of the records a view posts on. A receiver reads a record when the message arrives,
// possibly after the sender's own storage changed (a list re-fills its rows on every reply), so
// what goes into a posted message is a copy kept here, in a ring far longer than any queue of
// posts between two views; nobody frees it.
class StableRecords {
public:
    const tagStockBaseIndex* Keep(const tagStockBaseIndex& record);
    static constexpr int kSlots = 64;

private:
    std::array<tagStockBaseIndex, kSlots> slots_{};
    int next_ = 0;
};

// ---- chart title bar ----

// The watch-list key of an instrument: "market_code_type".
std::string WatchKey(const tagStockBaseIndex& record);
// The change by the instrument's price decimals (0 "%d", 1..3 that many places, more "%.2f").
std::wstring FormatChange(double change, int decimals);
// A ratio (0.01 = 1 %) as a percentage "%.2f%%"; "-" for a value that is not a number.
std::wstring FormatRatio(double ratio);

// ---- companion strips ----

// Line strip button 1..16 -> the history chart's indicator command; 0 for any other button.
UINT LineCommandForButton(int button);
// The indicator number of a pane -> the line strip's button (1 for an indicator without one).
int LineButtonForFormula(int indicator);
// A moment of the interval statistics: "y/m/d" or, for minute periods, "y/m/d hh:mm".
std::wstring FormatStatsMoment(int date, int seconds, bool minutes);
// A raw price of the statistics in units of 10^-decimals: decimals 0..3 give the text; other
// decimals give false (the field keeps what it showed).
bool FormatStatsPrice(double raw, int decimals, std::wstring& out);

}  // namespace content
