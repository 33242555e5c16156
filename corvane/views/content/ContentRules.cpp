/*
 * Holds the content views' decisions as plain functions over tables, sizes and records, without
 * creating or touching a window. Fixed tables translate between category buttons, list types, list
 * slots, periods and chart commands, with a set fallback for values they do not know. Two layout
 * functions divide a client area into boxes, and a pair of searches finds the previous or next
 * instrument, first in given rows and then in a market's code list. The formatters make texts from
 * prices, ratios and moments. Apart from the ring in StableRecords nothing here keeps state
 * between calls.
 */
#include "ContentRules.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "quormathbase.h"

namespace content {

namespace {
// Category button n (1-based) shows this list type.
constexpr int kCategoryTypes[7] = {12, 13, 14, 4, 0, 1, 29};

// One row of the period table: the value of a period button and the command the history chart
// takes for it.
struct PeriodCommand {
    int period;
    UINT command;
};
constexpr PeriodCommand kPeriodCommands[] = {
    {1, 0xFF0007},    {3, 0xFF0008},    {5, 0xFF0009},    {15, 0xFF000A},
    {30, 0xFF000B},   {60, 0xFF000C},   {200, 0xFF000E},  {300, 0xFF000F},
    {400, 0xFF0010},  {1000, 0xFF0001}, {2000, 0xFF0002}, {3000, 0xFF0003},
};
// Indexed by position, so the order is the contract: index 3 gives 0xFF0007, the same command that
// period value 1 has in kPeriodCommands. The two tables must stay in step.
constexpr UINT kIndexCommands[9] = {0xFF0001, 0xFF0002, 0xFF0003, 0xFF0007, 0xFF0008,
                                    0xFF0009, 0xFF000A, 0xFF000B, 0xFF000C};
// Button n takes entry n - 1. The commands are not consecutive, so they cannot be computed from
// the button number.
constexpr UINT kLineCommands[16] = {0xFF0307, 0xFF0309, 0xFF030A, 0xFF030B, 0xFF030C, 0xFF0310,
                                    0xFF0311, 0xFF0314, 0xFF0315, 0xFF0317, 0xFF0318, 0xFF0319,
                                    0xFF031A, 0xFF031F, 0xFF0201, 0xFF0205};
}  // namespace

// Button 4 gives type 4 and button 5 gives type 0. A number outside 1..7 leaves the caller's type
// alone.
int ListTypeForCategory(int category, int current) {
    return category >= 1 && category <= 7 ? kCategoryTypes[category - 1] : current;
}

// Searching the same table keeps this the exact inverse, as no type occurs in it twice.
int CategoryForListType(int listType) {
    for (int i = 0; i < 7; ++i)
        if (kCategoryTypes[i] == listType) return i + 1;
    return 0;
}

// Type byte 7 gives list 4 and 11 gives list 12. Bytes without a list of their own, such as 1, 2
// or 4, keep `current`, so the view does not jump to an unrelated list.
int ListTypeForStockType(int typeByte, int current) {
    if (typeByte == 0) return 0;
    if (typeByte == 3) return 1;
    if (typeByte >= 5 && typeByte <= 9) return 4;
    if (typeByte == 10 || typeByte == 11) return 12;
    return current;
}

// Slot order differs from button order: button 1 shows type 12, which sits in slot 6. Titles are
// looked up by slot, so a change here must be made in kTitles too.
int ListSlot(int listType) {
    switch (listType) {
    case 0: return 0;
    case 1: return 1;
    case 4: return 2;
    case 13: return 3;
    case 14: return 4;
    case 29: return 5;
    case 12: return 6;
    default: return -1;
    }
}

const wchar_t* ListTitle(int listType) {
    static const wchar_t* const kTitles[kListSlots] = {L"股票", L"指数", L"期货", L"商品", L"外汇", L"自选", L"贵金属"};
    const int slot = ListSlot(listType);
    // The slot is checked before it is used as an index, because -1 stands for a type without a
    // slot.
    return slot < 0 ? nullptr : kTitles[slot];
}

UINT HistoryCommandForPeriod(int period) {
    for (const PeriodCommand& p : kPeriodCommands)
        if (p.period == period) return p.command;
    return 0;
}

UINT HistoryCommandForIndex(int index) { return index >= 0 && index < 9 ? kIndexCommands[index] : 0; }

// Maps what a chart reports to button numbers: minute values pass unchanged, 101 becomes 2000 and
// 240 becomes 400. The result for hours, days, weeks and months is a value HistoryCommandForPeriod
// understands.
int PeriodButtonForChartPeriod(int value) {
    switch (value) {
    case 0: case 1: case 3: case 5: case 10: case 15: case 30: case 60: return value;
    case 100: return 1000;
    case 101: return 2000;
    case 102: return 3000;
    case 120: return 200;
    case 180: return 300;
    case 240: return 400;
    default: return -1;
    }
}

// Lists and charts overlap on purpose, as a page shows one or the other. With w = 1275, h = 800
// and news = 228 the list is 1275 x 768, the minute chart 1000 x 540 and the history chart 1000 x
// 518; the line strip then starts at y = 550 and the news strip at 572.
BasicLayout LayoutBasic(int w, int h, int news) {
    const int K = kBasicCategoryBar, B = kBasicChartBar, R = kBasicRightPanel, L = kBasicLineStrip, N = news;
    BasicLayout l;
    l.categoryBar = {0, 0, w, K};
    l.list = {0, K, w, h - K};
    l.chartBar = {0, 0, w - R, B};
    l.minuteChart = {0, B, w - R, h - B - N};
    // Shorter than the minute chart by L, because the line strip appears with the history chart
    // alone.
    l.historyChart = {0, B, w - R, h - B - L - N};
    l.lineStrip = {0, h - L - N, w - R, L};
    l.rightPanel = {w - R, 0, R, h};
    l.newsStrip = {0, h - N, w - R, N};
    return l;
}

// Quarter, half, quarter. For w = 1402 and h = 737, Q is 350, F is 701 and T is 400, so the
// information panel gets 300 and live news 351.
MainLayout LayoutMain(int w, int h) {
    const int Q = w / 4, F = w / 2, K = kMainCategoryBar, B = kMainChartBar;
    // Multiplying before dividing keeps the precision of the integer division.
    const int T = (h - B) * 4 / 7;
    MainLayout l;
    l.categoryBar = {0, 0, Q, K};
    l.list = {0, K, Q, h - K};
    l.chartBar = {Q, 0, F, B};
    l.chart = {Q, B, F, T};
    l.information = {Q, B + T, F, h - T - B};
    // The last column takes what is left, so pixels lost by rounding Q and F down leave no gap at
    // the right edge.
    l.liveNews = {Q + F, 0, w - Q - F, h};
    return l;
}

bool SameInstrument(const tagStockBaseIndex& a, const tagStockBaseIndex& b) {
    // The leading :: is essential: without it the name would find this very function and recurse
    // without end.
    return ::SameInstrument(a, b) && StockType(a) == StockType(b);
}

int NeighbourRow(const std::vector<tagStockBaseIndex>& rows, const tagStockBaseIndex& record, bool next,
                 bool& inList) {
    inList = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        // The qualification picks the version that also compares the type; the plain name would
        // bring in the global function too, through the argument's type.
        if (!content::SameInstrument(rows[i], record)) continue;
        inList = true;
        // The first match decides. In the last row the result is -1 with `inList` true, which
        // FindNeighbour tells apart from a record that was not found.
        if (next) return i + 1 < rows.size() ? (int)(i + 1) : -1;
        return i > 0 ? (int)(i - 1) : -1;
    }
    return -1;
}

// `out` is written only on success, so a failed search leaves the caller's record as it was.
bool NeighbourInMarket(const tagStockBaseIndex& record, bool next, int count,
                       const std::function<bool(int, tagStockBaseIndex&)>& at, tagStockBaseIndex& out) {
    if (!at) return false;
    const int type = StockType(record);
    const int from = (int)record.listPos;
    tagStockBaseIndex candidate{};
    if (next) {
        // Positions for which `at` returns false, blank codes and other types are skipped, not
        // treated as the end of the list.
        for (int pos = from + 1; pos < count; ++pos)
            if (at(pos, candidate) && candidate.code[0] && StockType(candidate) == type) return out = candidate, true;
    } else {
        // The start is limited to the end of the list: with listPos = 250 and count = 100 the walk
        // begins at 99.
        for (int pos = (from < count ? from : count) - 1; pos >= 0; --pos)
            if (at(pos, candidate) && candidate.code[0] && StockType(candidate) == type) return out = candidate, true;
    }
    return false;
}

// Returns a pointer into the ring, valid until 64 further calls come round to the same slot. The
// object must outlive the messages that carry its pointers.
const tagStockBaseIndex* StableRecords::Keep(const tagStockBaseIndex& record) {
    tagStockBaseIndex& slot = slots_[next_];
    next_ = (next_ + 1) % kSlots;
    // A caller may pass on a record that already lives in this very slot; then there is nothing to
    // copy.
    if (&slot != &record) slot = record;
    return &slot;
}

std::string WatchKey(const tagStockBaseIndex& record) {
    // One byte longer than the field and zeroed, so that the copy is terminated even when the code
    // fills the field.
    char code[sizeof record.code + 1] = {};
    memcpy(code, record.code, sizeof record.code);   // a full field has no terminator of its own
    char key[64];
    snprintf(key, sizeof key, "%d_%s_%d", StockMarket(record), code, StockType(record));
    return key;
}

std::wstring FormatChange(double change, int decimals) {
    // Must come before the switch, since converting an infinite or NaN value to int is undefined.
    if (!std::isfinite(change)) return L"-";
    wchar_t text[64];
    switch (decimals) {
    // The cast cuts toward zero instead of rounding: 2.9 gives "2" and -2.9 gives "-2".
    case 0: swprintf(text, 64, L"%d", (int)change); break;
    case 1: swprintf(text, 64, L"%.1f", change); break;
    case 3: swprintf(text, 64, L"%.3f", change); break;
    default: swprintf(text, 64, L"%.2f", change); break;
    }
    return text;
}

// The ratio is scaled here, so callers pass the fraction: 0.0123 gives "1.23%".
std::wstring FormatRatio(double ratio) {
    if (!std::isfinite(ratio)) return L"-";
    wchar_t text[64];
    swprintf(text, 64, L"%.2f%%", ratio * 100.0);
    return text;
}

UINT LineCommandForButton(int button) { return button >= 1 && button <= 16 ? kLineCommands[button - 1] : 0; }

// Returns a button, not a command. Buttons 2 to 14 follow rising indicator numbers, while
// indicators 1 and 5 belong to the last two, 15 and 16.
int LineButtonForFormula(int indicator) {
    static constexpr int kPairs[][2] = {{1, 15}, {5, 16},  {8, 2},   {9, 3},   {10, 4},  {11, 5},  {15, 6}, {16, 7},
                                        {19, 8}, {20, 9},  {22, 10}, {23, 11}, {24, 12}, {25, 13}, {30, 14}};
    for (const auto& p : kPairs)
        if (p[0] == indicator) return p[1];
    return 1;
}

std::wstring FormatStatsMoment(int date, int seconds, bool minutes) {
    wchar_t text[64];
    // The date is packed as year * 10000 + month * 100 + day, so division and remainder take it
    // apart.
    const int y = date / 10000, m = date / 100 % 100, d = date % 100;
    if (minutes) {
        const int hms = timestamp_to_himmss(seconds);
        // hms is split as hhmmss: 93005 gives 09:30, and the seconds are dropped.
        swprintf(text, 64, L"%d/%d/%d %02d:%02d", y, m, d, hms / 10000, hms / 100 % 100);
    } else {
        swprintf(text, 64, L"%d/%d/%d", y, m, d);
    }
    return text;
}

bool FormatStatsPrice(double raw, int decimals, std::wstring& out) {
    // Checked before `out` is touched, so the caller's text survives a false result.
    if (decimals < 0 || decimals > 3) return false;
    // Raw 12345 with 2 decimals becomes 123.45.
    const double value = raw / std::pow(10.0, decimals);
    // The comma returns true: "-" is a text to show, unlike the false above, which means leave the
    // field alone.
    if (!std::isfinite(value)) return out = L"-", true;
    wchar_t text[64];
    switch (decimals) {
    case 0: swprintf(text, 64, L"%d", (int)value); break;
    case 1: swprintf(text, 64, L"%.1f", value); break;
    case 2: swprintf(text, 64, L"%.2f", value); break;
    default: swprintf(text, 64, L"%.3f", value); break;
    }
    out = text;
    return true;
}

}  // namespace content
