// The session clock: parsing the clock option, where each market's trading day stands at an
// instant, and a 60-times demo clock (driven by a counter the test advances, never by sleeping)
// carrying the market across a minute, the midday break and the end of the day.
#include <gtest/gtest.h>

#include <memory>

#include "clock.h"
#include "market.h"
#include "quotesim.h"

using namespace quotesim;

namespace {

// Instants count tenths of a second, so an hour is 36000 and a minute 600: 09:25 is 324000 + 15000
// = 339000 tenths into the day.
int64_t At(int32_t date, int hh, int mm, int ss = 0) { return InstantOf(date, hh * 36000 + mm * 600 + ss * 10); }

TEST(Clock, ParsesTheClockOption) {
    struct Case { const char* text; bool ok; int64_t start; };
    // With a Saturday as today, the latest trade date is Friday the 11th, which is where a bare
    // "demo" must start.
    const int32_t saturday = 20261212;
    const Case cases[] = {
        {"demo", true, At(20261211, 9, 25)},   // 09:25 of the latest trade date
        {"demo=20261214T093000", true, At(20261214, 9, 30)},
        {"demo=20261214T093000,x60", true, At(20261214, 9, 30)},
        {"demo,x2", true, At(20261211, 9, 25)},
        {"demo=2026", false, 0},
        {"demo=20261214T253000", false, 0},
        {"demo,x0", false, 0},
        {"demo,60", false, 0},
        {"fast", false, 0},
    };
    for (const Case& c : cases) {
        std::string error;
        std::unique_ptr<Clock> clock = ParseClock(c.text, saturday, &error);
        EXPECT_EQ(clock != nullptr, c.ok) << c.text;
        if (clock) {
            // The clock already runs when it is read, so a little drift is allowed: 50 tenths are
            // five clock seconds, about 83 real milliseconds at x60.
            EXPECT_LE(clock->Now() - c.start, 50) << c.text;
        }
        else EXPECT_FALSE(error.empty()) << c.text;
    }
    std::string error;
    // A live clock has no fixed start to compare with, so only its type is checked.
    EXPECT_NE(dynamic_cast<LiveClock*>(ParseClock("live", saturday, &error).get()), nullptr);
}

TEST(Clock, EachMarketsTradingDayAtAnInstant) {
    // slot numbers the day's minutes from 0, is -1 before the first, and stays on the last one
    // reached through a break. Stocks hold 131 at noon and reach 252 at 15:00, 120 minutes after
    // the 132 of 13:00. The night market counts from 21:00, so 02:00 is 300, and 03:00 still shows
    // 330, the slot of 02:30.
    struct Case { const char* what; int market; int64_t at; int32_t date; bool trading; int slot; };
    // The date is that of the trading day an instant belongs to, not the calendar's: once Friday's
    // session is over, and for the night session that opens on Friday evening, it is Monday the
    // 14th.
    const Case cases[] = {
        {"stocks before the auction", 0, At(20261211, 9, 14), 20261211, false, -1},
        {"stocks at the auction", 0, At(20261211, 9, 25, 1), 20261211, true, 10},
        {"stocks in the midday break", 0, At(20261211, 12, 0), 20261211, false, 131},
        {"stocks' last minute", 1, At(20261211, 15, 0, 30), 20261211, true, 252},
        {"stocks after the close: Monday's", 0, At(20261211, 15, 1), 20261214, false, -1},
        {"night market Friday 21:00: Monday's", 6, At(20261211, 21, 0, 5), 20261214, true, 0},
        {"night market after midnight", 6, At(20261212, 2, 0), 20261214, true, 180 + 120},
        {"night market Saturday 03:00", 6, At(20261212, 3, 0), 20261214, false, 330},
        {"spot before 04:00 Saturday: Friday's", 8, At(20261212, 3, 59), 20261211, true, 1319},
        {"spot's last minute, 04:00 Saturday", 8, At(20261212, 4, 0, 30), 20261211, true, 1320},
        {"spot at 04:01 Saturday: Monday's", 8, At(20261212, 4, 1), 20261214, false, -1},
        {"exchange spot day session", 7, At(20261211, 13, 30, 1), 20261211, true, 331 + 151},
    };
    for (const Case& c : cases) {
        const SessionState s = MarketSession(c.market, c.at);
        EXPECT_EQ(s.tradeDate, c.date) << c.what;
        EXPECT_EQ(s.trading, c.trading) << c.what;
        EXPECT_EQ(s.slot, c.slot) << c.what;
    }
}

// DemoClock reads its counter through a function and a context pointer; here the pointer leads
// back to this object, so time moves only when the test sets ms.
struct FakeTicks {
    uint64_t ms = 0;
    static uint64_t Read(void* self) { return static_cast<FakeTicks*>(self)->ms; }
};

TEST(Clock, DemoClockAt60TimesCarriesTheMarketAcrossMinuteBreakAndDayEnd) {
    FakeTicks counter;
    // Readings fall a tenth before a whole minute, so every tick of the minute before is in.
    auto clock = std::make_shared<DemoClock>(At(20261211, 11, 28, 59) + 9, 60.0, &FakeTicks::Read, &counter);
    Server server;
    server.SetClock(clock);
    const int stock = server.universe().Find(0, "600000");
    // Must stop the test here: the index is cast to uint32_t below, and -1 would become a huge
    // one.
    ASSERT_GE(stock, 0);
    // Copies the record out under the market lock, so a value taken before a Publish stays
    // comparable after it.
    auto snapshot = [&] {
        tagMARKETDATABase s{};
        server.WithMarket([&](const MarketModel& m) { s = m.Day((uint32_t)stock).snapshot(); });
        return s;
    };
    auto minute = [&] {
        tagMinuteDataBase b{};
        server.WithMarket([&](const MarketModel& m) { b = m.Day((uint32_t)stock).minute(); });
        return b;
    };
    const tagMARKETDATABase start = snapshot();
    ASSERT_GT(start.version, 0) << "the morning has traded";

    counter.ms = 1000;   // one second at 60x: 11:29:59.9
    server.Publish();
    // Bar times are tenths since midnight: 11:29 is minute 689, and 599 is the last tenth of that
    // minute.
    EXPECT_EQ(minute().time, 689 * 600 + 599) << "the 11:29 bar is complete";
    // Each tick raises the version by one, so a full minute adds exactly kTicksPerMinute.
    EXPECT_EQ(snapshot().version, start.version + kTicksPerMinute);

    counter.ms = 2000;   // 11:30:59.9: the morning is over
    server.Publish();
    const tagMARKETDATABase atBreak = snapshot();
    // Two minutes on from the start: the minute that begins at 11:30 still trades in full.
    EXPECT_EQ(atBreak.version, start.version + 2 * kTicksPerMinute);
    counter.ms = 90 * 1000;   // 12:58:59.9
    server.Publish();
    EXPECT_EQ(snapshot().version, atBreak.version) << "quiet in the break";
    counter.ms = 91 * 1000 + 100;   // 13:00:05.9
    server.Publish();
    EXPECT_GT(snapshot().version, atBreak.version);
    // Only six seconds into 13:00 (minute 780), the bar already bears the last tenth of its
    // minute.
    EXPECT_EQ(minute().time, 780 * 600 + 599);

    int32_t versionBefore = 0, dateBefore = 0;
    // Taken before the day ends, because the rollover changes both values.
    server.WithMarket([&](const MarketModel& m) { versionBefore = m.MarketVersion(0), dateBefore = m.TradeDate(0); });
    counter.ms = 212000;   // 15:00:59.9: the day's last tick is in
    server.Publish();
    // Has to be read before the next Publish, which replaces this snapshot with the new day's.
    const tagMARKETDATABase close = snapshot();
    counter.ms = 213000;   // 15:01:59.9: the day is over
    server.Publish();
    server.WithMarket([&](const MarketModel& m) {
        EXPECT_EQ(m.TradeDate(0), NextTradeDate(dateBefore));
        EXPECT_NE(m.MarketVersion(0), versionBefore);
        EXPECT_EQ(m.Day((uint32_t)stock).snapshot().preClose, close.last) << "today's close is tomorrow's reference";
        EXPECT_EQ(m.Day((uint32_t)stock).snapshot().volume, 0);
    });
}

}  // namespace
