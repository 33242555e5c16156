// Time encodings, the minute slot of a time of day, first trading seconds and the trading-time
// test. Stateless; nothing allocates but the one-element list of the single-market test.
#include "quormathbase.h"
#include "sessions.h"

using namespace quormath;

int himmssms_to_timestamp(int v) {
    return v / 100000 * 36000 + (v / 1000) % 100 * 600 + (v / 10) % 100 * 10 + v % 10;
}

int timestamp_to_himmssms(int t) {
    return t / 36000 * 100000 + ((t / 10) % 3600) / 60 * 1000 + (t / 10) % 60 * 10 + t % 10;
}

int himmss_to_timestamp(int v) { return v / 10000 * 3600 + (v / 100) % 100 * 60 + v % 100; }

int timestamp_to_himmss(int s) { return s / 3600 * 10000 + (s % 3600) / 60 * 100 + s % 60; }

int get_minute_index_from_timestamp(bool withAuction, int market, int tenths, int rollSeconds, int, int breakMode) {
    if (market < 0 || market > 6) return -1;
    // A time outside one day has no slot (callers pass times of one day).
    if (tenths < 0 || tenths >= 24 * 36000) return -1;
    const int minute = tenths / 600, second = (tenths / 10) % 60;
    const TradingDay& day = DayOf(market, withAuction);
    // Market 6's day starts with the night session of the evening before (from 20:00 on).
    const int t = (market == 6 && minute < 1200) ? minute + 1440 : minute;
    const Location at = Locate(day, t);
    switch (at.place) {
    case Place::kBefore:
        return breakMode == kBreakLastSlotNoOpen ? -1 : 0;
    case Place::kIn:
        return SlotIn(day.seg[at.seg], t, second, rollSeconds);
    case Place::kBreak: {
        const Segment& next = day.seg[at.seg + 1];
        if (next.breakAhead) return breakMode == kBreakNextSlot ? next.base + 1 : next.base;
        return breakMode == kBreakNextSlot ? next.base : LastSlotOf(day.seg[at.seg]);
    }
    case Place::kAfter:
        return breakMode == kBreakNextSlot ? -1 : day.slots - 1;
    }
    return -1;
}

int get_minute_index_from_himmssms(bool withAuction, int market, int himmssms, int rollSeconds, int reserved,
                                   int breakMode) {
    if (himmssms < 0) return -1;
    return get_minute_index_from_timestamp(withAuction, market, himmssms_to_timestamp(himmssms), rollSeconds,
                                           reserved, breakMode);
}

int get_first_tradetime_from_market(int market) {
    switch (market) {
    case 0: case 1:
        return 33900;   // the 09:25 opening price
    case 2: case 3: case 4: case 5: case 6: case 7: case 8:
        return kSessionTable[market][0] * 60;
    default:
        return 0;
    }
}

namespace {

// The trading-time test over a plain array of market ids.
bool ValidTradeTime(const int* markets, size_t count, int t) {
    bool stock = false, index = false, commodity = false, night = false;
    for (size_t i = 0; i < count; ++i) {
        switch (markets[i]) {
        case 0: case 1: stock = true; break;
        case 2: index = true; break;
        case 3: case 4: case 5: commodity = true; break;
        case 6: night = true; break;
        default: break;
        }
    }
    if (t < 0 || t >= 2400000) return false;
    if (t < 900000 || t > 2099999) {
        if (stock || index || commodity) return false;
        // The night session of market 6 ends at 02:30.
        return !night || t > 2099999 || t <= 230000;
    }
    if (t <= 914999) return !stock && !index;
    if (t <= 929999) return !stock;
    if (t >= 1015001 && t <= 1029999) return !commodity && !night;
    if (t <= 1130000) return true;
    if (t <= 1299999) return false;
    if (t <= 1329999) return !commodity && !night;
    if (t <= 1500000) return true;
    if (t <= 1515000) return !stock && !commodity && !night;
    return false;
}

}  // namespace

bool check_valid_tradetime_from_vector(std::vector<int> markets, int himmssms) {
    return ValidTradeTime(markets.data(), markets.size(), himmssms);
}

bool check_valid_tradetime_from_market(int market, int himmssms) {
    return ValidTradeTime(&market, 1, himmssms);
}
