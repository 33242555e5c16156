#pragma once
// The trading calendar every market of quotesim shares: weekdays without the fixed closing days
// (1 January, 1-3 May, 1-7 October), from the first trading day of 2019 to the end of 2040.
#include <cstdint>
#include <vector>

namespace quotesim {

constexpr int kCalendarFirstYear = 2019;
constexpr int kCalendarLastYear = 2040;

// Every trade date of the calendar, ascending.
const std::vector<int32_t>& TradeDates();
bool IsTradeDate(int32_t date);
// Index of a trade date in TradeDates(), or -1.
int TradeDayIndex(int32_t date);
// The first trade date after `date` (0 past the calendar's end) and the last one before it (0
// before its start); `date` itself need not be a trade date.
int32_t NextTradeDate(int32_t date);
int32_t PreviousTradeDate(int32_t date);
// The latest trade date on or before `date`.
int32_t TradeDateOnOrBefore(int32_t date);

// The calendar of the default universe's history as tests know it: the trade dates from 2019 up
// to kHistoryLastDate, the day before the default clock's trade date kDefaultTradeDate.
constexpr int32_t kDefaultTradeDate = 20261211;
constexpr int32_t kHistoryLastDate = 20261210;
constexpr int kHistoryFirstYear = kCalendarFirstYear;
const std::vector<int32_t>& TradingCalendar();

}  // namespace quotesim
