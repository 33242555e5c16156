// The user's session through the market lists and the charts: the stock list sorted and paged,
// a stock's minute chart and K-line, its periods, an indicator pane with its parameters, the
// watch list gaining the stock, price adjustment, a drawn line and an overlay; and, after the
// restart, what of that the terminal keeps. Each step works on the running terminal of the
// Session, from outside.
#pragma once
#include <map>

#include "session_kit.h"

void StockListSortedAndPaged(Session& s);
void EnterOpensMinuteChart(Session& s);
void F5SwitchesToKLine(Session& s);
void PeriodsDailyFiveMinuteWeeklyDaily(Session& s);
void IndicatorPaneAndItsParameters(Session& s);
void ForwardAdjustedPrices(Session& s);
void TrendLineDrawn(Session& s);
void OverlayAdded(Session& s);
void WatchListGainsTheStock(Session& s);
void WatchListKeptOverTheRestart(Session& s);
void ChartsComeBackAfterRestart(Session& s);

// Every file of the user's own folder of the terminal, by its path inside that folder, with its
// content: what the user would lose if the program damaged it.
std::map<std::wstring, std::string> UsersOwnFiles();
