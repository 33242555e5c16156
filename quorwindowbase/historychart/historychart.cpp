// corvaneHistoryChart: the module object, its messages and its repaints.
#include "quorsocketcomm.h"   // WinSock before <windows.h>

#include <cstring>

#include "corvaneHistoryChart.h"
#include "quorcommands.h"
#include "quordatacache.h"
#include "quormemoryfactory.h"
#include "quormessages.h"
#include "quorChartDrawing.h"

using namespace historychart;

// Sizes the bar buffers once at full capacity, so code that fills or indexes them must hold its
// bar count to kBarCapacity. The record in `current` is zeroed, and an empty code in it means that
// no instrument is shown; the handlers test code[0] for this.
corvaneHistoryChart::corvaneHistoryChart()
    : dailySource(kBarCapacity),
      dailyShown(kBarCapacity),
      minuteSource(kBarCapacity),
      minuteShown(kBarCapacity),
      oneDay_(kDaySlots) {
    current = new tagStockBaseIndex{};
    ResetColor(0, 0);
}

corvaneHistoryChart::~corvaneHistoryChart() {
    // The overlay file is written at each change the user makes; written again here, a chart of
    // another page that changed nothing would put its own list over the one the user changed.
    overlays.clear();
    delete current;
    current = nullptr;
}

void corvaneHistoryChart::OnShowWindow(int show) {
    if (!show) {
        // Hiding the chart drops the marked interval; -1 in both ends means none.
        intervalStart = intervalEnd = -1;
        if (statsWnd) ::ShowWindow(statsWnd, SW_HIDE);
        return;
    }
    // A chart that left its instrument while hidden shows it again.
    if (stopped_ && current && current->code[0])
        ::PostMessageW(hwnd, WM_SHOW_STOCK, reinterpret_cast<WPARAM>(current), 2);
    if (titleBarWnd) ::PostMessageW(titleBarWnd, WM_CHART_PERIOD_CHANGED, (WPARAM)periodValue, 0);
}

LRESULT corvaneHistoryChart::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_SOCKET_DATA:
        return OnSocketData(wParam, lParam);
    case UWM_LIVE_BLOCK_END:
        OnLiveBlockEnd();
        return 0;
    case WM_SHOW_STOCK:
        // The record is only read here and not deleted, in contrast to the two overlay messages,
        // whose handlers take ownership.
        if (wParam) ShowInstrument(*reinterpret_cast<const tagStockBaseIndex*>(wParam), (int)lParam);
        return 0;
    case WM_UPDATE_STK_INDEX:
        if (current && current->code[0]) {
            // Runs before the chart is asked to show its instrument again. That request is posted,
            // so it is handled after this message has finished.
            OnUpdateStkIndex();
            ::PostMessageW(hwnd, WM_SHOW_STOCK, reinterpret_cast<WPARAM>(current), 2);
        }
        return 0;
    case WM_OVERLAY_ADD:
        return OnOverlayAdd(reinterpret_cast<tagStockBaseIndex*>(wParam));
    case WM_OVERLAY_REMOVE:
        return OnOverlayRemove(reinterpret_cast<tagStockBaseIndex*>(wParam));
    case UWM_PANE_MOUSEMOVE:
        // PaneIndex gives -1 for a window that is not one of the chart's panes in use, so the
        // handlers must check the index before using it.
        return OnPaneMouseMove(PaneIndex(reinterpret_cast<HWND>(wParam)), lParam);
    case UWM_PANE_CLICK:
        return OnPaneClick(reinterpret_cast<HWND>(wParam), lParam);
    case UWM_PANE_LBUTTONUP:
        return OnPaneButtonUp();
    case UWM_PANE_DBLCLK:
        return OnPaneDoubleClick(PaneIndex(reinterpret_cast<HWND>(wParam)), lParam);
    case UWM_PANE_RBUTTONDOWN:
        OnRButtonDown(reinterpret_cast<HWND>(wParam), lParam);
        return 0;
    case UWM_PANE_KEY:
    case WM_KEY_FORWARD:
        return OnKey(wParam);
    case UWM_PANE_PAINTED:
        return OnPanePainted(PaneIndex(reinterpret_cast<HWND>(wParam)));
    case UWM_PANE_AFTERDRAW:
        return OnPaneAfterDraw(PaneIndex(reinterpret_cast<HWND>(wParam)), reinterpret_cast<HDC>(lParam));
    case UWM_OVERLAY_LINE_HOVER:
        // A click on an overlay's line highlights it (slot lParam, -1 off every line); that
        // overlay is the one "删除叠加线" removes.
        hoveredOverlay = (int)lParam + 1;
        // The two fields count differently: slot 2 is stored as 3 in hoveredOverlay and 2 in
        // selectedOverlay, and slot -1 becomes 0 and -1.
        selectedOverlay = hoveredOverlay - 1;
        return 0;
    case UWM_DRAW_SELECT:
        selectedDrawing = (int)wParam;
        return 0;
    case WM_DRAW_TOOL_COMMAND:
        ::PostMessageW(hwnd, WM_COMMAND, kCmdDrawingDeleteAll, 0);
        return 0;
    case WM_CLEAR_DRAWINGS:
        return OnClearDrawings();
    case UWM_DRAW_CHANGED:
        writePanitConfig();
        if (const quorChartDrawing* d = quorChartDrawing::Of(&panes[0])) drawingChangesWritten_ = d->ChangesPosted();
        return 0;
    case WM_INTERVAL_STATS_CLOSED:
        // The marked interval is held both in the main pane's drag state and in the chart's own
        // fields, so both are cleared before the redraw.
        panes[0].SetDragState(0, 0, 0, 0);
        intervalStart = intervalEnd = -1;
        DrawAllChart(1);
        return 0;
    case WM_SET_VIEW_RANGE:
        return OnSetViewRange((int)wParam, (int)lParam);
    case WM_KINFO_SHOW:
        return OnKInfoShow(wParam != 0);
    case UWM_PANE_VALUE_QUERY:
        return OnValueQuery(reinterpret_cast<double*>(wParam));
    default:
        return quorModuleWnd::OnMessage(msg, wParam, lParam);
    }
}

LRESULT corvaneHistoryChart::OnSocketData(WPARAM command, LPARAM block) {
    switch (command) {
    case cmd_historydata:
        OnHistoryAnswer(reinterpret_cast<char*>(block));
        return 0;
    case cmd_period_minutedata:
        OnPeriodMinuteAnswer(reinterpret_cast<char*>(block));
        return 0;
    case cmd_minutedata:
        OnTodayMinuteAnswer(reinterpret_cast<char*>(block));
        return 0;
    case cmd_marketsubscribe:
    case cmd_publishmarket:
        OnTick(block);
        return 0;
    default: {
        // An answer this chart does not read is still its to release.
        char* unread = reinterpret_cast<char*>(block);
        if (unread) quor_memory_release(unread);
        return 0;
    }
    }
}

LRESULT corvaneHistoryChart::OnOverlayAdd(tagStockBaseIndex* record) {
    // Subscribing, loading and saving follow only when OverlayStock returns 0; otherwise the
    // record is just deleted.
    if (record && OverlayStock(*record) == 0) {
        QuerySubscribeHQTick(record, 1);
        if (minutePeriod) {
            // The overlay is loaded back to the earliest minute day held for the main instrument,
            // so that both cover the same span. Zero means no day is held, and the trade date is
            // used instead.
            const int from = EarliestMinuteDay(*current) ? EarliestMinuteDay(*current) : tradeDate;
            WalkMinuteDays(*record, (long)LastTradeDate(StockMarket(*record)));
            // Local minute data is inserted at once only when no minute request is outstanding.
            if (from > 0 && pendingMinute_ == 0) insert_local_minutedata(record, from, 1, nullptr);
        } else if (!IsCurrent(*record)) {
            GetHistoryData(record);
        }
        ResetData(1, 1);
        WriteOverlayStock();
    }
    // The record belongs to this handler whatever the outcome, so the sender must create it with
    // `new` and not touch it after posting. Deleting null is harmless.
    delete record;
    return 0;
}

LRESULT corvaneHistoryChart::OnOverlayRemove(tagStockBaseIndex* record) {
    if (record) {
        del_overlay_stock_one(record);
        ResetData(0, 1);
        WriteOverlayStock();
    }
    delete record;
    return 0;
}

LRESULT corvaneHistoryChart::OnPanePainted(int pane) {
    // The pane's flag is cleared before the cross cursor is drawn. An unknown pane (-1) skips the
    // flag, but the cursor is still drawn.
    if (pane >= 0) paneDrawn[pane] = 0;
    DrawAllCorssCursor();
    return 0;
}

LRESULT corvaneHistoryChart::OnPaneAfterDraw(int pane, HDC dc) {
    if (pane >= 0 && current && current->code[0])
        DrawFormulaInfo(dc, pane, paneFormula[pane], pane == 0, cursorPoint[pane]);
    return 0;
}

LRESULT corvaneHistoryChart::OnClearDrawings() {
    for (int i = 0; i < paneCount; ++i)
        if (quorChartDrawing* d = quorChartDrawing::Of(&panes[i])) d->DrawGDI_RemoveAll();
    // Written once after the loop, when the drawings of all panes in use are gone.
    writePanitConfig();
    ResetData(0, 1);
    return 0;
}

LRESULT corvaneHistoryChart::OnSetViewRange(int first, int zoom) {
    firstVisible = first;
    // The level comes from a message, so it is held to the rows of the zoom table.
    zoomLevel = std::max(0, std::min(zoom, kChartZoomRows - 1));
    // Taken after the new zoom level is set and before the rebuild. The last pane's result is the
    // one kept.
    for (int i = 0; i < paneCount; ++i) visibleCapacity = VisibleCapacityOf(i);
    ResetData(0, 1);
    return 0;
}

LRESULT corvaneHistoryChart::OnKInfoShow(bool show) {
    if (!show) {
        panes[0].HideKInfo();
    } else if (crossOn && cursorBar >= 0 && shownCount > 0) {
        // cursorBar counts from the window's left edge, so firstVisible is added to get an index
        // into the shown bars: 100 + 20 is bar 120, held to 114 when only 115 bars exist.
        const int bar = std::min(firstVisible + cursorBar, shownCount - 1);
        panes[0].UpdateKInfo(bar, TooltipText(bar, -1).c_str());
        DrawAllChart(1);
    }
    return 0;
}

LRESULT corvaneHistoryChart::OnValueQuery(double* position) {
    if (position) {
        // The caller's value is corrected in place: with 200 bars -3 becomes 0 and 250 becomes
        // 199. With no bars it ends at 0.
        if (*position < 0) *position = 0;
        if (*position >= shownCount) *position = std::max(0, shownCount - 1);
    }
    return 0;
}
