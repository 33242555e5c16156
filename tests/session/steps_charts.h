// The user's session through the market lists and the charts: the stock list sorted and paged,
// a stock's minute chart and K-line, its periods, and the watch list gaining the stock (kept
// over the restart). Each step works on the running terminal of the Session, from outside.
#pragma once
#include "session_kit.h"

void StockListSortedAndPaged(Session& s);
void EnterOpensMinuteChart(Session& s);
void F5SwitchesToKLine(Session& s);
void PeriodsDailyFiveMinuteWeeklyDaily(Session& s);
void WatchListGainsTheStock(Session& s);
void WatchListKeptOverTheRestart(Session& s);
