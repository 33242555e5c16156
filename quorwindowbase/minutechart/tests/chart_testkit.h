#pragma once
// What the minute-chart tests share: both chart classes registered, the stores they need,
// instrument records of a synthetic market, and the communication library's tick-subscription
// queue that a chart fills through QuerySubscribeHQTick.
#include <cstdio>
#include <cstring>
#include <vector>

#include "corvaneMinuteChart.h"
#include "quorMinuteChart.h"
#include "quorcommondata.h"
#include "quordatacache.h"
#include "quorsocketcomm.h"

namespace charttest {

// The tests create the older chart by a class name of their own.
constexpr wchar_t kOlderClass[] = L"@MinuteChart_older";

inline quorModuleWnd* MakeCurrentChart(const wchar_t*) { return new corvaneMinuteChart(); }
inline quorModuleWnd* MakeOlderChart(const wchar_t*) { return new quorMinuteChart(); }

// The process-wide stores (once) and both chart classes.
inline void RegisterCharts() {
    if (!_dataQuote) _dataQuote = new quorQuoteData();
    if (!_commonData) _commonData = new quorCommonData();
    uwpMyRegister(kMinuteChartClass, MakeCurrentChart, 0, 0);
    uwpMyRegister(kOlderClass, MakeOlderChart, 0, 0);
}

// Stock i of market 0 with two decimals: code "60000i" (i < 10), at list position i.
inline tagStockBaseIndex TestStock(int i, const wchar_t* name = nullptr) {
    tagStockBaseIndex r{};
    r.key = 2ull << 16;
    snprintf(r.code, sizeof r.code, "60000%d", i);
    swprintf(r.wcode, 15, L"60000%d", i);
    if (name) wcsncpy(r.wname, name, 20);
    else swprintf(r.wname, 21, L"股票%d", i);
    r.listPos = (uint16_t)i;
    return r;
}

// The subscriptions queued so far, oldest first; the queue is empty afterwards.
inline std::vector<tagSubscribeItem> DrainSubscriptions() {
    std::vector<tagSubscribeItem> items;
    tagSubscribeItem item;
    while (quor_popSubscribeHQTickData(item)) items.push_back(item);
    return items;
}

// How many of `items` (un)subscribe `code` with `action` (1 subscribe, 0 unsubscribe).
inline int Subscribed(const std::vector<tagSubscribeItem>& items, const char* code, int action) {
    int n = 0;
    for (const tagSubscribeItem& i : items) n += strcmp(i.code, code) == 0 && i.action == action;
    return n;
}

}  // namespace charttest
