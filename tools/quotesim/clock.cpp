/*
 * Turns clock readings into instants and works out which trade date and minute slot a market is in
 * at an instant. ParseClock picks the clock from a text; MarketSession steps through trade dates
 * and compares the instant with the minute starts that SlotStarts caches per market and date. The
 * clocks know nothing of markets, so MarketSession can be asked about an instant from whichever
 * clock. ManualClock guards its value with a mutex, and SlotStarts its cache with another.
 */
#include "clock.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "calendar.h"
#include "pricepath.h"
#include "quorcivildate.h"

namespace quotesim {

int64_t InstantOf(int32_t date, int32_t tenthsOfDay) {
    return quorcivil::DaysFromDate(date) * kTenthsPerDay + tenthsOfDay;
}

int32_t DateOf(int64_t instant) {
    // Rounds towards minus infinity, where plain division would round towards zero: instant -1
    // gives day -1, 31 December 1969, not day 0.
    int64_t days = instant >= 0 ? instant / kTenthsPerDay : -((-instant + kTenthsPerDay - 1) / kTenthsPerDay);
    return (int32_t)quorcivil::DateFromDays(days);
}

int32_t TenthsOfDay(int64_t instant) {
    const int64_t r = instant % kTenthsPerDay;
    return (int32_t)(r < 0 ? r + kTenthsPerDay : r);
}

int64_t LiveClock::Now() {
    FILETIME ft;
    ::GetSystemTimeAsFileTime(&ft);
    const uint64_t hundredNs = ((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
    // A million steps of 100 ns make one tenth of a second.
    const int64_t unixTenths = (int64_t)(hundredNs / 1000000) - 116444736000LL;   // 1601 -> 1970
    return unixTenths + 8 * 36000;   // UTC+8
}

DemoClock::DemoClock(int64_t start, double speed, Milliseconds source, void* context)
    : start_(start), speed_(speed > 0 ? speed : 1.0), source_(source), context_(context), startTicks_(0) {
    startTicks_ = Elapsed();
}

uint64_t DemoClock::Elapsed() const { return source_ ? source_(context_) : ::GetTickCount64(); }

int64_t DemoClock::Now() {
    const uint64_t elapsedMs = Elapsed() - startTicks_;
    // 100 ms are one tenth: 500 ms at speed 60 add 5 * 60 = 300 tenths, half a minute.
    return start_ + (int64_t)((double)elapsedMs / 100.0 * speed_);
}

int64_t ManualClock::Now() {
    std::lock_guard<std::mutex> guard(lock_);
    return now_;
}

void ManualClock::Set(int64_t instant) {
    std::lock_guard<std::mutex> guard(lock_);
    now_ = instant;
}

void ManualClock::Advance(int64_t tenths) {
    std::lock_guard<std::mutex> guard(lock_);
    now_ += tenths;
}

int64_t OpeningAuction(int32_t tradeDate) { return InstantOf(tradeDate, 9 * 36000 + 25 * 600); }

std::unique_ptr<Clock> ParseClock(const std::string& text, int32_t today, std::string* error) {
    if (text == "live") return std::make_unique<LiveClock>();
    if (text.compare(0, 4, "demo") != 0) {
        *error = "unknown clock '" + text + "' (live or demo[=YYYYMMDDTHHMMSS][,xN])";
        return nullptr;
    }
    std::string rest = text.substr(4);
    int64_t start = OpeningAuction(TradeDateOnOrBefore(today));
    double speed = 1.0;
    if (!rest.empty() && rest[0] == '=') {
        const size_t comma = rest.find(',');
        // The count leaves out the '=': in "=20261211T092500,x10" the comma is at 16, so 15
        // characters are taken.
        const std::string when = rest.substr(1, comma == std::string::npos ? std::string::npos : comma - 1);
        int date = 0, hh = 0, mm = 0, ss = 0;
        char t = 0;
        if (sscanf(when.c_str(), "%8d%c%2d%2d%2d", &date, &t, &hh, &mm, &ss) != 5 || (t != 'T' && t != 't') ||
            date < 19700101 || hh > 23 || mm > 59 || ss > 59) {
            *error = "demo start '" + when + "' is not YYYYMMDDTHHMMSS";
            return nullptr;
        }
        start = InstantOf(date, hh * 36000 + mm * 600 + ss * 10);
        rest = comma == std::string::npos ? std::string() : rest.substr(comma);
    }
    if (!rest.empty()) {
        char* end = nullptr;
        if (rest.size() < 3 || rest[0] != ',' || (rest[1] != 'x' && rest[1] != 'X') ||
            (speed = strtod(rest.c_str() + 2, &end)) <= 0 || *end) {
            *error = "demo speed '" + rest + "' is not ,xN with N above 0";
            return nullptr;
        }
    }
    return std::make_unique<DemoClock>(start, speed);
}

namespace {

bool EveningStart(int market) { return LayoutOf(market).slots && LayoutOf(market).minute[0] >= 18 * 60; }

// Instant at which time-line minute `minute` of trade date `date` begins.
int64_t MinuteInstant(int market, int32_t date, int minute) {
    if (EveningStart(market)) {
        // The night part belongs to the evening of the trade date before; the day part to the date.
        const int64_t previous = quorcivil::DaysFromDate(PreviousTradeDate(date));
        // Minutes run on past midnight. For Monday 20261214 the date before is Friday 20261211:
        // minute 1260 is Friday 21:00, minute 1500 is Saturday 01:00, and minute 1980, beyond the
        // 05:00 limit, is Monday 09:00.
        if (minute < 1440) return previous * kTenthsPerDay + minute * 600LL;
        if (minute < 1440 + 300) return (previous + 1) * kTenthsPerDay + (minute - 1440) * 600LL;
        return quorcivil::DaysFromDate(date) * kTenthsPerDay + (minute - 1440) * 600LL;
    }
    return quorcivil::DaysFromDate(date) * kTenthsPerDay + minute * 600LL;
}

}  // namespace

std::shared_ptr<const std::vector<int64_t>> SlotStarts(int market, int32_t tradeDate) {
    static std::mutex lock;
    static std::map<std::pair<int, int32_t>, std::shared_ptr<const std::vector<int64_t>>> cache;
    std::lock_guard<std::mutex> guard(lock);
    auto& slot = cache[{market, tradeDate}];
    if (!slot) {
        auto starts = std::make_shared<std::vector<int64_t>>();
        for (int16_t minute : LayoutOf(market).minute) starts->push_back(MinuteInstant(market, tradeDate, minute));
        slot = starts;
        if (cache.size() > 256) {   // a long run: keep the recent dates only
            auto keep = slot;
            cache.clear();
            cache[{market, tradeDate}] = keep;
        }
    }
    return slot;
}

SessionState MarketSession(int market, int64_t instant) {
    SessionState state{0, 0, false, -1};
    if (!LayoutOf(market).slots) return state;
    // The day that owns the instant is the first whose last minute has not ended yet; the
    // after-midnight part of a long day may belong to the date before.
    int32_t date = PreviousTradeDate(TradeDateOnOrBefore(DateOf(instant)));
    for (int i = 0; i < 6 && date; ++i, date = NextTradeDate(date)) {
        auto starts = SlotStarts(market, date);
        if (instant >= starts->back() + 600) continue;
        state.tradeDate = date;
        state.slotsStarted = (int)(std::upper_bound(starts->begin(), starts->end(), instant) - starts->begin());
        state.slot = state.slotsStarted - 1;
        // In a break the last begun slot stays in `slot`, but its 600 tenths are over, so
        // `trading` is false.
        state.trading = state.slot >= 0 && instant < (*starts)[(size_t)state.slot] + 600;
        return state;
    }
    return state;
}

}  // namespace quotesim
