// The server's daily history: a trading calendar of several years and a seeded random walk of
// daily bars per instrument over it. Deterministic: the same instrument always gets the same bars.
#include <cstring>
#include <map>
#include <mutex>

#include "market.h"

namespace quotesim {

namespace {

bool IsWeekday(int y, int m, int d) {
    // Sakamoto's day of the week: 0 Sunday.
    static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    int yy = m < 3 ? y - 1 : y;
    int dow = (yy + yy / 4 - yy / 100 + yy / 400 + t[m - 1] + d) % 7;
    return dow != 0 && dow != 6;
}

// Fixed closing days of every year: New Year, Labour Day week, National Day week.
bool IsHoliday(int m, int d) { return (m == 1 && d == 1) || (m == 5 && d <= 3) || (m == 10 && d <= 7); }

int DaysIn(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

}  // namespace

const std::vector<int32_t>& TradingCalendar() {
    static const std::vector<int32_t> calendar = [] {
        std::vector<int32_t> dates;
        for (int y = kHistoryFirstYear; y <= kHistoryLastDate / 10000; ++y)
            for (int m = 1; m <= 12; ++m)
                for (int d = 1; d <= DaysIn(y, m); ++d) {
                    int32_t date = y * 10000 + m * 100 + d;
                    if (date > kHistoryLastDate) return dates;
                    if (IsWeekday(y, m, d) && !IsHoliday(m, d)) dates.push_back(date);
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
