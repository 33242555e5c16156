// The server's daily history: a trading calendar of several years and a seeded random walk of
// daily bars per instrument over it. Deterministic: the same instrument always gets the same bars.
#include <cstring>
#include <map>
#include <mutex>

#include "market.h"
#include "quorcivildate.h"

namespace quotesim {

namespace {

// Fixed closing days of every year: New Year, Labour Day week, National Day week.
bool IsHoliday(int m, int d) { return (m == 1 && d == 1) || (m == 5 && d <= 3) || (m == 10 && d <= 7); }

}  // namespace

const std::vector<int32_t>& TradingCalendar() {
    static const std::vector<int32_t> calendar = [] {
        std::vector<int32_t> dates;
        const int64_t last = quorcivil::DaysFromDate(kHistoryLastDate);
        for (int64_t day = quorcivil::DaysFromCivil(kHistoryFirstYear, 1, 1); day <= last; ++day) {
            const int32_t date = (int32_t)quorcivil::DateFromDays(day);
            const int weekday = quorcivil::DayOfWeek(day);
            if (weekday != 0 && weekday != 6 && !IsHoliday(date / 100 % 100, date % 100)) dates.push_back(date);
        }
        return dates;
    }();
    return calendar;
}

const std::vector<tagHistoryData>& DailyHistory(size_t instrument) {
    static std::mutex lock;
    static std::map<size_t, std::vector<tagHistoryData>> cache;
    std::lock_guard<std::mutex> guard(lock);
    auto found = cache.find(instrument);
    if (found != cache.end()) return found->second;
    std::vector<tagHistoryData>& bars = cache[instrument];
    if (instrument >= Instruments().size()) return bars;
    const Instrument& in = Instruments()[instrument];
    uint32_t state = 0x9E3779B9u ^ (uint32_t)(instrument * 2654435761u);
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    int32_t close = in.preClose;
    const int32_t step = in.tick > 0 ? in.tick : 1;
    for (int32_t date : TradingCalendar()) {
        tagHistoryData bar;
        memset(&bar, 0, sizeof bar);
        bar.date = date;
        bar.preClose = close;
        bar.open = close + ((int32_t)(next() % 11) - 5) * step;
        int32_t last = bar.open + ((int32_t)(next() % 41) - 20) * step;
        if (last < step * 10) last = step * 10;
        bar.close = last;
        bar.high = (bar.open > last ? bar.open : last) + (int32_t)(next() % 6) * step;
        bar.low = (bar.open < last ? bar.open : last) - (int32_t)(next() % 6) * step;
        if (bar.low < step) bar.low = step;
        bar.ext1 = last + step;        // settlement-like values of futures and spot contracts
        bar.ext2 = last + 2 * step;
        bar.volume = 1000 + next() % 100000;
        bar.amount = bar.volume * last;
        bars.push_back(bar);
        close = last;
    }
    return bars;
}

}  // namespace quotesim
