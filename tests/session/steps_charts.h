// The user's session through the market lists and the charts: the stock list sorted and paged,
// a stock's minute chart and K-line, its periods, an indicator pane with its parameters, the
// watch list gaining the stock, price adjustment, a drawn line and an overlay; and, after the
// restart, what of that the terminal keeps. Each step works on the running terminal of the
// Session, from outside.
#pragma once
#include <functional>
#include <map>

#include "session_kit.h"

void StockListSortedAndPaged(Session& s);
void EnterOpensMinuteChart(Session& s);
// Page Down and Page Up on a market page's chart: the chart and the quote panel go to the list's
// next stock and back.
void PageDownAndUpOnTheChart(Session& s);
void F5SwitchesToKLine(Session& s);
void PeriodsDailyFiveMinuteWeeklyDaily(Session& s);
void IndicatorPaneAndItsParameters(Session& s);
void ForwardAdjustedPrices(Session& s);
void TrendLineDrawn(Session& s);
void OverlayAdded(Session& s);
void WatchListGainsTheStock(Session& s);
void WatchListKeptOverTheRestart(Session& s);
// While the program is closed: three more stocks written into the watch list's file.
void WatchListGrownWhileClosed(Session& s);
// Delete twice on the watch list's second row: the file keeps what the list shows.
void WatchListRowsDeleted(Session& s);
// Page Down and Page Up on the main view's chart: the watch list's highlight follows the chart.
void PageDownOnTheMainViewsChart(Session& s);
void ChartsComeBackAfterRestart(Session& s);

// Every file of the user's own folder of the terminal, by its path inside that folder, with its
// content: what the user would lose if the program damaged it.
std::map<std::wstring, std::string> UsersOwnFiles();

// ---- what the steps of other parts of the session share with the chart steps -------------------

inline constexpr int kWizardPage = 1000;   // the page the keyboard wizard shows its choices on

// The window of the terminal that has the keyboard focus (`fallback` when none does).
HWND Focus(Session& s, HWND fallback);
// Presses a key where the terminal has the keyboard.
void Press(Session& s, UINT key);
// Where a control of a skinned window of this size lies when the window shows some controls its
// layout hides and hides some it shows: the installed skin laid out on a hidden copy with the
// `shown` controls made visible and the `hidden` ones hidden.
bool ControlRectAt(const wchar_t* layout, const wchar_t* control, SIZE size, std::vector<const wchar_t*> shown,
                   std::vector<const wchar_t*> hidden, RECT* out);
// The same at the size of the real window `real`.
bool ControlRectShown(const wchar_t* layout, const wchar_t* control, HWND real, std::vector<const wchar_t*> shown,
                      std::vector<const wchar_t*> hidden, RECT* out);
// The requests of this command the terminal sent so far.
std::vector<quotesim::Frame> Requests(Session& s, uint32_t command);
// The instrument ("market_code") a request of this command names, empty if it names none.
std::string InstrumentOf(uint32_t command, const quotesim::Frame& request);
// The instrument ("market_code") of the newest request of this command after the first `after`.
std::string RequestedInstrument(Session& s, uint32_t command, size_t after);
std::wstring Wide(const std::string& text);
// The keyboard wizard's popup, or null.
HWND WizardPopup(Session& s);
// Clicks into `chart` (a chart pane) and types `text`: the wizard's popup once it has searched
// for the whole text, or null.
HWND TypeIntoWizard(Session& s, HWND chart, const std::string& text);
// Types a stock's code and takes the wizard's first row: the wizard's page with its minute chart.
HWND OpenByCode(Session& s, HWND chart, const std::string& key);
