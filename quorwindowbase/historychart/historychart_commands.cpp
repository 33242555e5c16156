// corvaneHistoryChart, commands and interaction: the command map, the context menu, the panes'
// mouse and key notifications, zoom and scrolling, and the interval statistics.
#include "quorsocketcomm.h"   // WinSock before <windows.h>

#include <cstdio>
#include <cstring>

#include "CDlgMinChart.h"
#include "CMenu.h"
#include "corvaneHistoryChart.h"
#include "quorBarHitTest.h"
#include "quorChartDrawing.h"
#include "quorMenu.h"
#include "quorcalculation.h"
#include "quorcommondata.h"
#include "quordatacache.h"
#include "minutechartResources.h"
#include "quormessages.h"
#include "uwpEnv.h"

using namespace historychart;

namespace {

// The order is fixed by the command ids: a main-formula command's offset is the index here.
const wchar_t* const kMainFormulas[6] = {L"MA", L"LMA", L"VMA", L"EXPMA", L"BOLLINGER", L"   "};
// The index is both the period index and the offset of its menu command. The null entries at 5 and
// 12 become separators and keep the later periods at their own numbers, so they must not be
// removed.
const wchar_t* const kPeriodMenu[kPeriodCount] = {L"日线",     L"周线",   L"月线", L"季线",     L"年线",     nullptr,
                                                  L"一分钟",   L"三分钟", L"五分钟", L"十五分钟", L"三十分钟",
                                                  L"六十分钟", nullptr,   L"2小时",  L"3小时",    L"4小时"};
const wchar_t* const kPaneMenu[6] = {L"一个窗口", L"二个窗口", L"三个窗口", L"四个窗口", L"五个窗口", L"六个窗口"};
// The position is the value kept in `fuquan`, so the order must not change.
const wchar_t* const kAdjustMenu[3] = {L"不复权", L"前复权", L"后复权"};
// Indicators of their own pane that the switch list leaves out.
const wchar_t* const kHiddenFormulas[] = {L"VDEMF", L"VDDMF", L"AMO", L"BIAS36", L"DMA", L"BRAR", L"CYR",
                                          L"INCOME", L"DMI",  L"OBV", L"EMV",    L"CR",  L"PCNT"};
// Row count - 1 holds the lower edges of the panes in percent, running downwards: three panes at
// 60, 80 and 100 take 60, 20 and 20 percent of the height. Entries past the row's panes are zero.
const int kLayouts[kMaxPanes][kMaxPanes] = {
    {100}, {70, 100}, {60, 80, 100}, {50, 70, 85, 100}, {40, 55, 70, 85, 100}, {35, 50, 64, 78, 90, 100}};

// Reads the environment structure as a plain array of colours, so `k` depends on the order of its
// fields: inserting one shifts the colours after it.
COLORREF EnvField(int k) {
    const COLORREF* f = reinterpret_cast<const COLORREF*>(&uwpEnvCorvane);
    return f[k];
}

// Compares addresses, not names, so only a pointer into the formula table is found; null or
// anything else gives -1.
int FormulaIndex(const tagQuorCalcFormula* formula) {
    long count = 0;
    tagQuorCalcFormula* table = quorCalc_GetFormulaCount(count);
    for (long i = 0; table && i < count; ++i)
        if (&table[i] == formula) return (int)i;
    return -1;
}

}  // namespace

// Only the first paneCount panes are searched, so the window of a pane not in use gives -1 too.
int corvaneHistoryChart::PaneIndex(HWND pane) const {
    for (int i = paneCount - 1; i >= 0; --i)
        if (panes[i].GetSafeHwnd() == pane) return i;
    return -1;
}

// ---- commands -----------------------------------------------------------------------------------------------

void corvaneHistoryChart::ChangePeriod(int index) {
    firstVisible = 0;
    ApplyPeriodIndex(index);
    // Becomes true when data still has to arrive: GetHistoryData returned -1, WalkMinuteDays
    // returned a positive number, or minute requests are pending. The rebuild at the end is then
    // skipped. The |= form evaluates each call, so one request does not suppress the next.
    bool asked = false;
    // All kMaxPanes are set, not just those in use, so a pane added later already has the right
    // data kind and period.
    for (int i = 0; i < kMaxPanes; ++i) {
        panes[i].dataKind = minutePeriod ? kPaneDataMinute : kPaneDataDaily;
        panes[i].period = periodValue;
    }
    // The same value Ctrl+End sets before its rebuild, so a new period does not keep the old
    // scroll position.
    firstVisible = -1;
    if (current && current->code[0]) {
        if (!minutePeriod) {
            if (dailyCount == 0) asked |= GetHistoryData(current) == -1;
            for (auto& [seq, ov] : overlays)
                if (ov.index.barCount == 0 && !IsCurrent(ov.index.record))
                    asked |= GetHistoryData(&ov.index.record) == -1;
        } else if (visibleCapacity >= minuteCount / std::max(1, minutesPerBar)) {
            // Reached only when the minute bars held do not overfill the view: 1200 records at 5
            // minutes per bar make 240 bars, so a capacity of 300 loads older days and one of 100
            // does not.
            const long last = LastTradeDate(StockMarket(*current));
            const int earliest = EarliestMinuteDay(*current);
            // With days already held, loading goes on from the trade date before the earliest one;
            // with none it starts at the last trade date.
            const int from = earliest ? getPreTradeDate(StockMarket(*current), earliest) : (int)last;
            if (from > 0) asked |= WalkMinuteDays(*current, from) > 0;
            for (auto& [seq, ov] : overlays) {
                const int e = EarliestMinuteDay(ov.index.record);
                const int f = e ? getPreTradeDate(StockMarket(ov.index.record), e)
                                : (int)LastTradeDate(StockMarket(ov.index.record));
                // An overlay of the current instrument is skipped, since its days were requested
                // just above.
                if (f > 0 && !IsCurrent(ov.index.record)) asked |= WalkMinuteDays(ov.index.record, f) > 0;
            }
            asked |= pendingMinute_ > 0;
        }
    }
    if (!asked) {
        firstVisible = -1;
        ResetData(kConvertPeriod, 1);
    }
    SaveInt(L"period", index);
    if (titleBarWnd) ::PostMessageW(titleBarWnd, WM_CHART_PERIOD_CHANGED, (WPARAM)periodValue, 0);
}

LRESULT corvaneHistoryChart::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = (UINT)wParam;
    if (id >= kCmdPeriodFirst && id <= kCmdPeriodLast) {
        const int index = (int)(id - kCmdPeriodFirst);
        // Choosing the period already shown changes nothing, but the command still counts as
        // handled.
        if (ValidPeriodIndex(index) && index != periodIndex) ChangePeriod(index);
        return 1;
    }
    if (id >= kCmdStyleFirst && id <= kCmdStyleLast) {
        // The style number is 201 plus the offset, so the fourth style command gives 204.
        mainStyle = 201 + (int)(id - kCmdStyleFirst);
        // 204 is kept as a setting; the pane keeps drawing as it did.
        if (mainStyle != 204) panes[0].paneKind = mainStyle;
        SaveInt(L"maintype", mainStyle);
        ResetData(0, 1);
        return 1;
    }
    if (id >= kCmdMainFormulaFirst && id <= kCmdMainFormulaLast) {
        // A name the library does not know leaves the pane's formula and the saved setting as they
        // were.
        if (tagQuorCalcFormula* f = quorCalc_GetFormula(kMainFormulas[id - kCmdMainFormulaFirst])) {
            paneFormula[0] = f;
            ResetData(0, 1);
            SaveFormula(0);
        }
        return 1;
    }
    if (id >= kCmdFormulaFirst && id <= kCmdFormulaLast) {
        long count = 0;
        tagQuorCalcFormula* table = quorCalc_GetFormulaCount(count);
        const int index = (int)(id - kCmdFormulaFirst);
        // Needs a second pane, because pane 0 takes its formula from the main-formula commands.
        // The index is also held to the table's length.
        if (paneCount >= 2 && table && index < count) {
            // When the main pane, no pane or a pane no longer in use is selected, the last pane
            // takes the formula: with three panes and selection 0 that is pane 2.
            const int pane = selectedPane > 0 && selectedPane < paneCount ? selectedPane : paneCount - 1;
            paneFormula[pane] = &table[index];
            ResetData(0, 1);
            SaveFormula(pane);
            if (formulaBarWnd) ::PostMessageW(formulaBarWnd, WM_PANE_FORMULA_CHANGED, (WPARAM)index, 0);
        }
        return 1;
    }
    if (id >= kCmdPanesFirst && id <= kCmdPanesLast) {
        const int count = (int)(id - 0xFF0700);
        if (count != paneCount) {
            paneCount = count;
            // The bounds must be replaced before OnSize, which is called with the unchanged window
            // size to lay the panes out again.
            for (int i = 0; i < kMaxPanes; ++i) paneBounds[i] = kLayouts[count - 1][i];
            SaveInt(L"numchart", count);
            OnSize(width, height);
        }
        return 1;
    }
    if (id >= kCmdAdjustFirst && id <= kCmdAdjustLast) {
        const int mode = (int)(id - kCmdAdjustFirst);
        if (mode != fuquan) {
            fuquan = mode;
            // The first argument is 1 here, as after an overlay is added, while a change of
            // formula or style passes 0.
            ResetData(1, 1);
            SaveInt(L"fuquan", mode);
        }
        return 1;
    }
    switch (id) {
    case kCmdOverlayPick:
        if (linkedWnd) ::PostMessageW(linkedWnd, WM_OVERLAY_PICK, 4, (LPARAM)listCategory);
        return 1;
    case kCmdOverlayDelete:
    case kCmdOverlayDeleteAll:
        if (id == kCmdOverlayDelete) del_overlay_stock_one(nullptr);
        else del_overlay_stock_all();
        // The highlight goes with the line: an overlay that moves up into its slot is not chosen.
        for (int h = 0; h < kChartOverlayMax; ++h) panes[0].lineRegions[kChartLineMax + h].highlighted = 0;
        // Cleared only after the deletion, because the chosen overlay is what a deletion without a
        // record goes by.
        selectedOverlay = -1;
        hoveredOverlay = 0;
        ResetData(0, 1);
        WriteOverlayStock();
        return 1;
    case kCmdDrawingDelete:
    case kCmdDrawingDeleteAll:
        // Works on the main pane's drawings only, while OnClearDrawings goes through all panes in
        // use.
        if (quorChartDrawing* d = quorChartDrawing::Of(&panes[0])) {
            if (id == kCmdDrawingDeleteAll) d->DrawGDI_RemoveAll();
            else if (selectedDrawing >= 0) d->DrawGDI_RemoveAt(selectedDrawing);
            // The drawing object keeps a selection of its own, so it is reset along with
            // selectedDrawing; otherwise an index could point at a drawing that is gone or has
            // moved up.
            d->m_nSelectedDraw = -1;
        }
        selectedDrawing = -1;
        panes[0].CancelDrawing();
        writePanitConfig();
        ResetData(0, 1);
        return 1;
    case kCmdNothing:
        return 1;
    case kCmdEditParams:
        EditFormulaParams();
        return 1;
    case kCmdWatchAdd:
    case kCmdWatchRemove:
        if (current && current->code[0] && _commonData) {
            char key[48];
            // The key is market, code and type joined by underscores, such as 1_ABC_2. Adding and
            // removing build it the same way, so a removal names the entry that was added.
            snprintf(key, sizeof key, "%d_%s_%d", StockMarket(*current), CodeOf(*current).c_str(), StockType(*current));
            if (id == kCmdWatchAdd) _commonData->AddOptStock(key);
            else _commonData->DelOptStock(key);
        }
        return 1;
    default:
        return quorModuleWnd::OnCommand(wParam, lParam);
    }
}

// ---- context menu ---------------------------------------------------------------------------------------------

HMENU corvaneHistoryChart::GetRightMenu(HWND pane, int&) {
    // The caller must destroy the returned menu. Submenus appended with MF_POPUP go with it, so
    // they are not destroyed separately.
    HMENU menu = ::CreatePopupMenu();
    if (!menu) return nullptr;
    auto check = [](bool on) { return on ? MF_CHECKED : MF_UNCHECKED; };
    if (!singlePane) {
        if (HMENU periods = ::CreatePopupMenu()) {
            for (int i = 0; i < kPeriodCount; ++i) {
                if (!kPeriodMenu[i]) ::AppendMenuW(periods, MF_SEPARATOR, 0, nullptr);
                else ::AppendMenuW(periods, MF_STRING | check(i == periodIndex), kCmdPeriodFirst + i, kPeriodMenu[i]);
            }
            ::AppendMenuW(menu, MF_POPUP, (UINT_PTR)periods, L"分析周期");
        }
        if (HMENU counts = ::CreatePopupMenu()) {
            for (int i = 0; i < 6; ++i)
                ::AppendMenuW(counts, MF_STRING | check(i + 1 == paneCount), kCmdPanesFirst + i, kPaneMenu[i]);
            ::AppendMenuW(menu, MF_POPUP, (UINT_PTR)counts, L"窗口数目");
        }
    }
    if (HMENU adjust = ::CreatePopupMenu()) {
        for (int i = 0; i < 3; ++i)
            ::AppendMenuW(adjust, MF_STRING | check(i == fuquan), kCmdAdjustFirst + i, kAdjustMenu[i]);
        ::AppendMenuW(menu, MF_POPUP, (UINT_PTR)adjust, L"行情复权");
    }
    // Without a pane window the menu is built as for the main pane, which leaves out the indicator
    // entries.
    const int clicked = pane ? PaneIndex(pane) : 0;
    if (clicked != 0 && !incomeFlag) {
        // Set while the menu is built, because the formula commands chosen from it act on
        // selectedPane.
        selectedPane = clicked;
        if (HMENU formulas = ::CreatePopupMenu()) {
            long count = 0;
            tagQuorCalcFormula* table = quorCalc_GetFormulaCount(count);
            for (long i = 0; table && i < count; ++i) {
                // Only entries marked 1 are listed. The command id uses the table index `i` rather
                // than the menu position, so skipped entries leave gaps and OnCommand still finds
                // the right formula.
                if (table[i].pane != 1) continue;
                bool hidden = false;
                for (const wchar_t* h : kHiddenFormulas) hidden |= lstrcmpW(table[i].name, h) == 0;
                if (hidden) continue;
                wchar_t text[80];
                swprintf(text, 80, L"%-8ls %ls", table[i].name, table[i].description);
                ::AppendMenuW(formulas, MF_STRING, kCmdFormulaFirst + (UINT)i, text);
            }
            ::AppendMenuW(menu, MF_POPUP, (UINT_PTR)formulas, L"切换技术指标");
        }
        const tagQuorCalcFormula* shown = paneFormula[clicked];
        // The entry is left out for a formula without parameters.
        if (shown && shown->paramCount > 0) ::AppendMenuW(menu, MF_STRING, kCmdEditParams, L"指标参数设置");
    }
    return menu;
}

void corvaneHistoryChart::OnRButtonDown(HWND pane, LPARAM point) {
    int flags = 0;
    HMENU menu = GetRightMenu(pane, flags);
    if (!menu) return;
    // The casts to short keep negative coordinates, which would otherwise become large positive
    // numbers.
    POINT at{(short)LOWORD(point), (short)HIWORD(point)};
    // Pane coordinates are turned into screen coordinates; without a pane the point is used as it
    // came.
    if (pane) ::ClientToScreen(pane, &at);
    {
        CMenu platform;
        platform.Attach(menu);
        quorMenu popup;
        popup.MapMenuFrom(&platform);
        // The wrapper gives the handle back before it goes out of scope, leaving DestroyMenu below
        // to release the menu.
        platform.Detach();
        popup.TrackPopMenu(at.x, at.y, hwnd, 8);
    }
    ::DestroyMenu(menu);
}

// ---- mouse ------------------------------------------------------------------------------------------------------

namespace {
// The day-minute dialog all history charts share, made at the first double click and kept: closing
// it only hides it. The record it was last sent stays here so the posted message can read it.
CDlgMinChart* g_dayMinuteDialog = nullptr;
tagStockBaseIndex g_dayMinuteRecord = {};
}  // namespace

LRESULT corvaneHistoryChart::OnPaneDoubleClick(int pane, LPARAM lParam) {
    if (pane < 0 || pane >= paneCount || !current || !current->code[0] || shownCount <= 0) return 0;
    const quorChartBase& p = panes[pane];
    const int x = (short)LOWORD(lParam);
    const double pitch = p.barWidth + p.barGap;
    // A zero pitch would divide by zero below, and the margins hold no bars.
    if (pitch <= 0 || x < p.marginLeft || x > p.width - p.marginRight) return 0;
    const int first = std::max(0, firstVisible);
    // With first 100, left margin 50 and pitch 8, a click at x 130 gives 100 + 80 / 8 = bar 110. A
    // click right of the last bar is taken as the last bar.
    const int bar = std::min(first + (int)((x - p.marginLeft) / pitch), shownCount - 1);
    const long date = minutePeriod ? minuteShown[bar].tradeDate : dailyShown[bar].date;
    if (date <= 0) return 0;

    if (!g_dayMinuteDialog) g_dayMinuteDialog = new CDlgMinChart;
    // The shared object can outlive its window, so the window is created again when its handle is
    // no longer valid. The owner is the top-level window rather than this chart.
    if (!g_dayMinuteDialog->m_hWnd || !::IsWindow(g_dayMinuteDialog->m_hWnd)) {
        CWnd* owner = CWnd::FromHandle(::GetAncestor(hwnd, GA_ROOT));
        if (!g_dayMinuteDialog->Create(IDD_MIN_CHART, owner)) return 0;
    }
    wchar_t title[96];
    // The date holds year, month and day as decimal digits, so dividing by 10000 leaves the year
    // and the remainders by 100 give the other two, without leading zeros.
    swprintf(title, 96, L"%ls(%ls) %d-%d-%d", current->wname, current->wcode, (int)(date / 10000),
             (int)(date / 100 % 100), (int)(date % 100));
    ::SetWindowTextW(g_dayMinuteDialog->m_hWnd, title);
    ::ShowWindow(g_dayMinuteDialog->m_hWnd, SW_SHOW);
    g_dayMinuteRecord = *current;
    if (HWND chart = g_dayMinuteDialog->chartWnd())
        ::PostMessageW(chart, WM_CHART_LINKED_SHOW, reinterpret_cast<WPARAM>(&g_dayMinuteRecord), date);
    return 0;
}

CDlgMinChart* corvaneHistoryChart::DayMinuteDialog() { return g_dayMinuteDialog; }

LRESULT corvaneHistoryChart::OnPaneMouseMove(int pane, LPARAM lParam) {
    const POINT point{(short)LOWORD(lParam), (short)HIWORD(lParam)};
    if (pane < 0) return 0;
    quorChartBase& p = panes[pane];
    // Without a drag, or over a pane other than the main one, the mouse only moves the cross
    // cursor.
    if (!dragging || pane != 0) {
        keyboardMode = 0;
        const int before = cursorBar;
        int index = -1;
        POINT remembered = cursorPoint[pane];
        // `remembered` is a copy, so the stored point does not change through this call. A result
        // of -1 leaves the cursor as it is.
        const int taken = GetBarIndexByPoint(&p, nullptr, &remembered, &index, 1, nullptr, 1);
        if (taken == -1) return 0;
        cursorBar = index >= 0 ? std::min(index, visibleCapacity - 1) : -1;
        for (int i = 0; i < paneCount; ++i) {
            cursorPoint[i].x = point.x;
            // All panes share x, so the vertical line runs through them at one place; y is -1 in
            // the panes the mouse is not in.
            cursorPoint[i].y = i == pane ? point.y : -1;
        }
        // Refreshed only when the mouse reaches another bar, not for each pixel within one.
        if (cursorBar != before && cursorBar >= 0) add_tooltip();
        if (cursorBar >= 0) {
            DrawAllFormulaInfo();
            DrawAllCorssCursor();
        } else if (crossOn) {
            // Once the mouse is off the bars the cross is switched off and drawn away a single
            // time; later moves find crossOn at 0 and do nothing.
            crossOn = 0;
            DrawAllChart(0);
        }
        return 0;
    }
    // Dragging in the main pane: scroll, or mark an interval.
    if (point.x < p.marginLeft || point.x > p.width - p.marginRight) return 0;
    // Pressed at x 300 and now at 260 with 8 pixels per bar, the distance is 5: dragging left
    // moves towards later bars. Less than one bar gives 0 and is ignored.
    const int distance = (int)((pressPoint.x - point.x) / (p.barWidth + p.barGap));
    if (distance == 0) return 0;
    if (!intervalStatsFlag) {
        // Measured from the first bar at the time of the press, not from the present one, so
        // repeated moves do not add up.
        const int to = std::max(0, std::min(dragStartFirst + distance, std::max(0, shownCount - 1)));
        // Moves that end on the same first bar skip the rebuild.
        if (to != lastRebuildFirst) {
            firstVisible = to;
            lastRebuildFirst = to;
            ResetData(0, 1);
        }
    } else {
        // Subtracted because the distance is positive to the left: from bar 20, five bars to the
        // left end at 15. The pane is given the smaller bar first, whichever way the mouse went.
        intervalEnd = intervalStart - distance;
        p.SetDragState(std::min(intervalStart, intervalEnd), 0, std::max(intervalStart, intervalEnd), 0);
        ResetData(0, 1);
    }
    return 0;
}

LRESULT corvaneHistoryChart::OnPaneClick(HWND pane, LPARAM lParam) {
    crossOn = 1;
    // Both ends start on the bar under the cursor; a drag then moves only intervalEnd.
    intervalStart = intervalEnd = cursorBar;
    pressPoint = POINT{(short)LOWORD(lParam), (short)HIWORD(lParam)};
    dragging = 1;
    // The drag's starting point: OnPaneMouseMove scrolls from dragStartFirst and compares with
    // lastRebuildFirst.
    dragStartFirst = lastRebuildFirst = firstVisible;
    selectedPane = PaneIndex(pane);
    if (selectedPane >= 0) {
        if (formulaBarWnd)
            ::PostMessageW(formulaBarWnd, WM_PANE_FORMULA_CHANGED, (WPARAM)FormulaIndex(paneFormula[selectedPane]), 0);
        // Starts at pane 1, so the main pane's pen is not touched by the selection.
        for (int i = 1; i < paneCount; ++i) panes[i].SetPen(0, i == selectedPane ? EnvField(0) : EnvField(10), 1, PS_SOLID);
    }
    return 0;
}

LRESULT corvaneHistoryChart::OnPaneButtonUp() {
    dragging = 0;
    // A local is enough because SendMessageW returns only after the statistics window has handled
    // it; with a posted message it would be gone by then.
    tagPreiodCountInfo info{};
    const bool counted = Period_Count(info);
    if (intervalStatsFlag && counted && statsWnd) {
        // Beside the mouse, kept inside the screen.
        POINT at{};
        ::GetCursorPos(&at);
        RECT r{};
        ::GetWindowRect(statsWnd, &r);
        const int w = r.right - r.left, h = r.bottom - r.top;
        const int screenW = ::GetSystemMetrics(SM_CXSCREEN), screenH = ::GetSystemMetrics(SM_CYSCREEN);
        // On a screen 1920 wide, a window 300 wide and a mouse at 1800 give 1620 instead of 1812.
        // The outer max keeps the left edge visible when the window is wider than the screen.
        const int x = std::max(0, std::min((int)at.x + 12, screenW - w));
        const int y = std::max(0, std::min((int)at.y + 12, screenH - h));
        ::SetWindowPos(statsWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ::SendMessageW(statsWnd, WM_INTERVAL_STATS, 0, reinterpret_cast<LPARAM>(&info));
        ::ShowWindow(statsWnd, SW_SHOWNA);
    }
    DrawAllChart(1);
    return 0;
}

// ---- keys ------------------------------------------------------------------------------------------------------

LRESULT corvaneHistoryChart::OnKey(WPARAM key) {
    const bool ctrl = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
    const int step = ctrl ? 10 : 1;
    auto toOwner = [&](LPARAM action) {
        // The message carries the chart's own record, so the receiver reads `current` as it stands
        // when the message is handled.
        if (linkedWnd && current) ::PostMessageW(linkedWnd, WM_SHOW_STOCK, reinterpret_cast<WPARAM>(current), action);
    };
    // Counted from the window's left edge: with room for 100 bars and 60 shown it is 59, and with
    // none it is 0.
    const int lastInWindow = std::max(0, std::min(visibleCapacity, shownCount) - 1);
    switch (key) {
    case VK_BACK:
    case VK_RETURN:
    case VK_F5:
        toOwner(1);
        OnLeaveCurrentWnd();
        return 0;
    case VK_ESCAPE:
        // Escape works in two steps: the first press removes the cross cursor, the next one leaves
        // the chart.
        if (crossOn) {
            crossOn = 0;
            DrawAllCorssCursor();
        } else {
            toOwner(1);
            OnLeaveCurrentWnd();
        }
        return 0;
    case VK_PRIOR:
        toOwner(22);
        return 0;
    case VK_NEXT:
        toOwner(23);
        return 0;
    case VK_END:
        cursorBar = std::max(0, windowCount - 1);
        if (ctrl) {
            firstVisible = -1;
            ResetData(0, 1);
            // Taken again because the rebuild can change how many bars the window holds.
            cursorBar = std::max(0, windowCount - 1);
        }
        keyboardMode = crossOn = 1;
        DrawAllChart(1);
        return 0;
    case VK_HOME:
        cursorBar = 0;
        if (ctrl) {
            firstVisible = 0;
            ResetData(0, 1);
        }
        keyboardMode = crossOn = 1;
        DrawAllChart(1);
        return 0;
    case VK_LEFT:
        crossOn = keyboardMode = 1;
        if (cursorBar < 0) {
            // Without a cursor the left key enters at the right edge of the window.
            cursorBar = lastInWindow;
        } else if (cursorBar < step) {
            // Too close to the left edge for a full step, the window scrolls and the cursor keeps
            // its place: with step 10, first 50 and cursor 3, first becomes 40. At the start of
            // the data the cursor goes to bar 0 instead.
            if (firstVisible > 0) {
                firstVisible = std::max(0, firstVisible - step);
                ResetData(0, 1);
            } else {
                cursorBar = 0;
            }
        } else {
            cursorBar = std::max(0, cursorBar - step);
        }
        DrawAllFormulaInfo();
        DrawAllCorssCursor();
        return 0;
    case VK_RIGHT:
        crossOn = keyboardMode = 1;
        if (cursorBar < 0 || firstVisible + cursorBar >= shownCount - 1) {
            // Without a cursor it starts at bar 1 of the window, or 0 when there is only one. On
            // the last bar of the data it stays where it is if the window reaches the end.
            if (firstVisible + windowCount < shownCount || cursorBar < 0) cursorBar = std::min(1, lastInWindow);
        } else if (cursorBar + step < windowCount) {
            cursorBar += step;
        } else if (windowCount >= visibleCapacity) {
            // Scrolls only a full window and stops when the last bar is at its right edge: 500
            // bars with room for 100 stop at first 400.
            firstVisible = std::min(firstVisible + step, std::max(0, shownCount - visibleCapacity));
            ResetData(0, 1);
            cursorBar = std::min(cursorBar, std::max(0, windowCount - 1));
        }
        DrawAllFormulaInfo();
        DrawAllCorssCursor();
        return 0;
    case VK_UP:
    case VK_DOWN: {
        // Up lowers the zoom level and Down raises it; beyond either end of the table the key does
        // nothing.
        const int level = zoomLevel + (key == VK_UP ? -1 : 1);
        if (level < 0 || level >= kChartZoomRows) return 0;
        // The index of the bar under the cursor in the whole series, taken before the zoom changes
        // so the view can be centred on it. Without a cursor the window's first bar serves.
        const int anchor = std::min(std::max(0, firstVisible + std::max(0, cursorBar)), std::max(0, shownCount - 1));
        const int oldLevel = zoomLevel;
        zoomLevel = level;
        int capacity = visibleCapacity;
        // Asked after zoomLevel is set, and for each pane in turn; the last pane's answer is used.
        for (int i = 0; i < paneCount; ++i) capacity = VisibleCapacityOf(i);
        // Zooming out is refused when the bars would fill less than a third of the view: 150 bars
        // with room for 600 fall short of 200. The old level is put back and the panes are asked
        // again for their capacity.
        if (key == VK_DOWN && shownCount < capacity / 3) {
            zoomLevel = oldLevel;
            for (int i = 0; i < paneCount; ++i) visibleCapacity = VisibleCapacityOf(i);
            return 0;
        }
        visibleCapacity = capacity;
        // Puts the anchor in the middle: bar 500 with room for 200 gives first 400 and cursor 100.
        // Near the start, bar 30 gives first 0 and cursor 30.
        firstVisible = std::max(0, anchor - capacity / 2);
        ResetData(0, 1);
        // Computed after the rebuild from the firstVisible then in force, so the cursor stays on
        // the same bar.
        cursorBar = anchor - firstVisible;
        DrawAllFormulaInfo();
        DrawAllCorssCursor();
        return 0;
    }
    default:
        return 0;
    }
}
