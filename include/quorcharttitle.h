#pragma once
// The record a chart posts to its title bar with WM_CHART_TITLE_INFO (wParam 1). The chart
// allocates it with new, the title bar deletes it; a chart whose post fails deletes it itself.
#include <cstdint>

#pragma pack(push, 1)
struct tagChartTitleInfo {
    wchar_t name[20];       // the instrument's wide short name, terminated
    wchar_t code[20];       // its wide code, terminated
    int32_t direction;      // 1 last above the previous close, -1 below, 0 equal
    double change;          // the minute chart: the last price; the history chart: last - previous
                            // close; both in price units
    double changeRatio;     // (last - previous close) / previous close; 0 without a previous close
    int32_t noQuote;        // 1: sent on a change of instrument, the numbers above are 0
};
#pragma pack(pop)
static_assert(sizeof(tagChartTitleInfo) == 104, "title record");
