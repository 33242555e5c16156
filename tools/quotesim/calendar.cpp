/*
 * Builds the list of trade dates once, on first use, and answers date questions by binary search
 * in it. The list is ascending and does not change afterwards, so an index from TradeDayIndex
 * stays good for the whole run.
 */
#include "calendar.h"

#include <algorithm>

#include "quorcivildate.h"

namespace quotesim {

namespace {

// Fixed closing days of every year: New Year, Labour Day week, National Day week.
bool IsHoliday(int m, int d) { return (m == 1 && d == 1) || (m == 5 && d <= 3) || (m == 10 && d <= 7); }

}  // namespace

const std::vector<int32_t>& TradeDates() {
    static const std::vector<int32_t> dates = [] {
        std::vector<int32_t> out;
        const int64_t last = quorcivil::DaysFromCivil(kCalendarLastYear, 12, 31);
        for (int64_t day = quorcivil::DaysFromCivil(kCalendarFirstYear, 1, 1); day <= last; ++day) {
            const int32_t date = (int32_t)quorcivil::DateFromDays(day);
            const int weekday = quorcivil::DayOfWeek(day);
            // Dates are YYYYMMDD numbers: 20261001 / 100 % 100 is month 10 and 20261001 % 100 is
            // day 1, a closing day.
            if (weekday != 0 && weekday != 6 && !IsHoliday(date / 100 % 100, date % 100)) out.push_back(date);
        }
        return out;
    }();
    return dates;
}

int TradeDayIndex(int32_t date) {
    const auto& dates = TradeDates();
    auto it = std::lower_bound(dates.begin(), dates.end(), date);
    return it != dates.end() && *it == date ? (int)(it - dates.begin()) : -1;
}

bool IsTradeDate(int32_t date) { return TradeDayIndex(date) >= 0; }

int32_t NextTradeDate(int32_t date) {
    const auto& dates = TradeDates();
    // Lands past `date` when it is a trade date itself, so the answer is strictly later.
    auto it = std::upper_bound(dates.begin(), dates.end(), date);
    return it == dates.end() ? 0 : *it;
}

int32_t PreviousTradeDate(int32_t date) {
    const auto& dates = TradeDates();
    // Stops at `date` or the first later entry; the element before it is strictly earlier either
    // way.
    auto it = std::lower_bound(dates.begin(), dates.end(), date);
    return it == dates.begin() ? 0 : *(it - 1);
}

int32_t TradeDateOnOrBefore(int32_t date) { return IsTradeDate(date) ? date : PreviousTradeDate(date); }

const std::vector<int32_t>& TradingCalendar() {
    static const std::vector<int32_t> dates = [] {
        const auto& all = TradeDates();
        return std::vector<int32_t>(all.begin(), std::upper_bound(all.begin(), all.end(), kHistoryLastDate));
    }();
    return dates;
}

}  // namespace quotesim
