// Minute series of the day per instrument, and the trade-date calendar per market.
#include <cstdlib>
#include <cstring>
#include <new>

#include "quorcivildate.h"
#include "quordatacache.h"
#include "unique_handle.h"

// ---- minute series ---------------------------------------------------------------------------

int quorQuoteData::UpdateMinuteData(const tagMinuteDataBase* bars, int market, long position, int from, int to) {
    if (!bars || !ValidMinute(market, position)) return -1;
    // Read only after ValidMinute has passed, because the table covers only the markets that have
    // minute series.
    const int bars_per_day = _quorMaxMinuteBars[market];
    if (from < 0 || from > to || to > bars_per_day) return -1;
    quor::scoped_lock lock(Lock(market));
    std::unique_ptr<MinuteSeries>& table = m_minute[market];
    if (!table) {
        table.reset(new (std::nothrow) MinuteSeries());
        if (!table) return -1;
    }
    Block<tagMinuteDataBase>& series = table->bars[position];
    if (!series) {
        series = Calloc<tagMinuteDataBase>((size_t)bars_per_day, 100);
        if (!series) return -1;
        // DeleteMinuteDataByIndex frees the bars but leaves the count, so a fresh zeroed series
        // must restart it at 0; a stale count would hide a gap below.
        table->count[position] = 0;
    }
    if (to > from) memcpy(series.get() + from, bars + from, (size_t)(to - from) * sizeof(tagMinuteDataBase));
    int& count = table->count[position];
    // With count 10, from 12 returns 0 and the count stays 10, while from 11 is still accepted.
    if (from > count + 1) return 0;   // stored, but the series has a gap in front of them
    count = to;
    return 1;
}

int quorQuoteData::GetMinuteDataByIndex(int market, long position, tagMinuteDataBase* out) {
    if (!out || !ValidMinute(market, position)) return -1;
    quor::scoped_lock lock(Lock(market));
    const tagMinuteDataBase* series = m_minute[market] ? m_minute[market]->bars[position].get() : nullptr;
    if (!series) return -1;
    // Copies the full day whatever the count is, so out needs room for all of it; bars never
    // stored read as zeros from Calloc.
    memcpy(out, series, (size_t)_quorMaxMinuteBars[market] * sizeof(tagMinuteDataBase));
    return 1;
}

void quorQuoteData::DeleteMinuteDataByIndex(int market, long position) {
    if (!ValidMinute(market, position)) return;
    Block<tagMinuteDataBase> old;
    {
        quor::scoped_lock lock(Lock(market));
        // The swap leaves a null block in the table, so GetMinuteDataByIndex answers -1 from here
        // on, although GetMinuteNumByStkIndex still reports the old count.
        if (m_minute[market]) old.swap(m_minute[market]->bars[position]);
    }   // freed outside the lock
}

int quorQuoteData::GetMinuteNumByStkIndex(int market, int position) {
    if (!ValidMinute(market, position)) return 0;
    quor::scoped_lock lock(Lock(market));
    return m_minute[market] ? m_minute[market]->count[position] : 0;
}

// ---- calendar --------------------------------------------------------------------------------

void quorQuoteData::AddTradeDate(int market, int count, const long* dates) {
    if (!ValidMarket(market)) return;
    // A null list or negative count empties the calendar instead of keeping the old one.
    if (!dates || count < 0) count = 0;
    if (count > kQuorCalendarDates) count = kQuorCalendarDates;
    // Zero while the vector is replaced: if assign throws, look-ups find an empty calendar rather
    // than a count larger than the data.
    m_calendarCount[market] = 0;
    m_calendar[market].assign(dates, dates + count);   // each date fits an int (yyyymmdd)
    m_calendarCount[market] = count;
}

int quorQuoteData::GetTradeDateCount(int market) { return ValidMarket(market) ? m_calendarCount[market] : 0; }

int quorQuoteData::BinSearch(int market, long date, int mode) {
    if (!ValidMarket(market)) return -1;
    const int* cal = m_calendar[market].data();
    const int n = m_calendarCount[market];
    if (n <= 0) return -1;
    if (date < cal[0] || date > cal[n - 1]) return -2;
    if (date == cal[0]) return 0;
    if (date == cal[n - 1]) return n - 1;
    // Needs ascending dates. A miss ends with low on the first later entry and high on the last
    // earlier one: in 20240105, 20240108, 20240109, the date 20240106 ends with low 1 and high 0.
    int low = 0, high = n - 1;
    while (low <= high) {
        int middle = low + (high - low) / 2;
        if (cal[middle] == date) return middle;
        if (date < cal[middle]) high = middle - 1;
        else low = middle + 1;
    }
    if (mode == 1) return low < n - 1 ? low : n - 1;
    if (mode == 0) return high > 0 ? high : 0;
    return -1;
}

void quorQuoteData::GetPreTradeDate(int market, long date, long& out, int n) {
    if (!ValidMarket(market)) { out = date; return; }
    const int* cal = m_calendar[market].data();
    const int count = m_calendarCount[market];
    if (count <= 0 || n < 0) { out = date; return; }
    // A mode -1 search answers -1 only for a date between entries; adding 1 then makes n = 1 land
    // on the earlier neighbour. In 20240105, 20240108, 20240109, both 20240106 (0 + 1 - 1) and
    // 20240108 (1 + 0 - 1) give place 0.
    int place;
    if (date > cal[count - 1]) place = count - n;           // counting back from beyond the end
    else if (date < cal[0]) { out = date; return; }          // nothing before the start
    else place = BinSearch(market, date, 0) + (BinSearch(market, date, -1) == -1 ? 1 : 0) - n;
    if (place >= count) { out = date; return; }
    // Counting back past the start stops at the first entry, so the first trading date yields
    // itself.
    out = cal[place < 0 ? 0 : place];
}

void quorQuoteData::GetNextTradeDate(int market, long date, long& out, int n) {
    if (!ValidMarket(market)) { out = date; return; }
    const int* cal = m_calendar[market].data();
    const int count = m_calendarCount[market];
    if (count <= 0 || n < 0) { out = date; return; }
    // Mirror of GetPreTradeDate: a date between entries takes the later place less 1, so 20240106
    // with later place 1 and n = 1 gives 1 - 1 + 1 = 1, that later entry.
    int place;
    if (date < cal[0]) place = n - 1;                        // counting on from before the start
    else if (date > cal[count - 1]) { out = date; return; }  // nothing after the end
    else place = BinSearch(market, date, 1) - (BinSearch(market, date, -1) == -1 ? 1 : 0) + n;
    if (place < 0) { out = date; return; }
    out = cal[place > count - 1 ? count - 1 : place];
}

void quorQuoteData::GetTradeDate(int market, long from, long to, long* out, int& count, int inclusive, int capacity) {
    count = 0;
    if (!ValidMarket(market) || !out || capacity <= 0) return;
    const int* cal = m_calendar[market].data();
    const int n = m_calendarCount[market];
    if (n <= 0) return;
    int first = BinSearch(market, from, 1);
    // Turns "outside" into a usable bound: 0 starts at the first entry, n leaves nothing to write.
    if (first == -2) first = from < cal[0] ? 0 : n;
    int last = BinSearch(market, to, 0);
    if (last == -2) last = to > cal[n - 1] ? n - 1 : -1;
    if (first < 0 || last < 0) return;
    for (int i = first; i < last && count < capacity; ++i) out[count++] = cal[i];
    // When both dates fall in the same gap, first is last + 1, and this test keeps the earlier
    // entry out.
    if (inclusive && first <= last && count < capacity) out[count++] = cal[last];
}

int quorQuoteData::GetLatestTradeDate(int market, long date, long& out, int mode) {
    int place = BinSearch(market, date, mode);
    // Covers both -1 and -2; out is left untouched.
    if (place < 0) return 0;
    out = m_calendar[market][place];
    return 1;
}

namespace {

// Plain division truncates toward zero, so negatives are rounded away from it here: with b = 1440,
// -1 and -1440 give -1, and -1441 gives -2. b must be positive.
long long FloorDiv(long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

long quorQuoteData::getPreNaturalDay(long date, int n) {
    if (date == 0) return 19800101;
    // Going through a day number lets the subtraction cross month and year ends.
    long long days = quorcivil::DaysFromDate(date);
    // n minutes before midnight lies on the day floor(-n / 1440) days away.
    return (long)quorcivil::DateFromDays(days + FloorDiv(-(long long)n, 1440));
}
