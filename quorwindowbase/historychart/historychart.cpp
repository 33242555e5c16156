// corvaneHistoryChart: the module object, its messages and its repaints.
#include "quorsocketcomm.h"   // WinSock before <windows.h>

#include <cstring>

#include "corvaneHistoryChart.h"
#include "quorcommands.h"
#include "quordatacache.h"
#include "quormemoryfactory.h"
#include "quormessages.h"

using namespace historychart;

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
    if (current && current->code[0]) WriteOverlayStock();
    overlays.clear();
    delete current;
    current = nullptr;
}

void corvaneHistoryChart::OnCreate() {}

void corvaneHistoryChart::OnShowWindow(int show) {
    if (!show) return;
    GetDelayMinuteData();
    if (titleBarWnd) ::PostMessageW(titleBarWnd, WM_CHART_PERIOD_CHANGED, (WPARAM)periodValue, 0);
}

void corvaneHistoryChart::PaintPanes(int repaint) {
    if (repaint) ++repaints;
}

LRESULT corvaneHistoryChart::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_SOCKET_DATA:
        switch (wParam) {
        case cmd_historydata:
            OnHistoryAnswer(reinterpret_cast<char*>(lParam));
            return 0;
        case cmd_period_minutedata:
            OnPeriodMinuteAnswer(reinterpret_cast<char*>(lParam));
            return 0;
        case cmd_marketsubscribe:
        case cmd_publishmarket:
            OnTick(lParam);
            return 0;
        default: {
            // An answer this chart does not read is still its to release.
            char* block = reinterpret_cast<char*>(lParam);
            if (block) quor_memory_release(block);
            return 0;
        }
        }
    case WM_SHOW_STOCK:
        if (wParam) ShowInstrument(*reinterpret_cast<const tagStockBaseIndex*>(wParam), (int)lParam);
        return 0;
    case WM_UPDATE_STK_INDEX:
        if (current && current->code[0]) {
            OnUpdateStkIndex();
            ::PostMessageW(hwnd, WM_SHOW_STOCK, reinterpret_cast<WPARAM>(current), 2);
        }
        return 0;
    case WM_OVERLAY_ADD: {
        tagStockBaseIndex* record = reinterpret_cast<tagStockBaseIndex*>(wParam);
        if (record && OverlayStock(*record) == 0) {
            QuerySubscribeHQTick(record, 1);
            if (minutePeriod) {
                const int from = EarliestMinuteDay(*current) ? EarliestMinuteDay(*current) : tradeDate;
                WalkMinuteDays(*record, (long)LastTradeDate(StockMarket(*record)));
                if (from > 0 && pendingMinute_ == 0) insert_local_minutedata(record, from, 1, nullptr);
            } else if (!IsCurrent(*record)) {
                GetHistoryData(record);
            }
            ResetData(1, 1);
            WriteOverlayStock();
        }
        delete record;
        return 0;
    }
    case WM_OVERLAY_REMOVE: {
        tagStockBaseIndex* record = reinterpret_cast<tagStockBaseIndex*>(wParam);
        if (record) {
            del_overlay_stock_one(record);
            ResetData(0, 1);
            WriteOverlayStock();
        }
        delete record;
        return 0;
    }
    case UWM_PANE_VALUE_QUERY:
        if (wParam) {
            double* position = reinterpret_cast<double*>(wParam);
            if (*position < 0) *position = 0;
            if (*position >= shownCount) *position = std::max(0, shownCount - 1);
        }
        return 0;
    default:
        return quorModuleWnd::OnMessage(msg, wParam, lParam);
    }
}
