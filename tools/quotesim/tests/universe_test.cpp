// The universe and its history: sizes and the instruments the terminal names, names with their
// pinyin, a calendar of several years, daily bars that agree with their minutes and ticks, and
// ex-right days whose seed factors (applied by the store's own interval builder) remove the jump.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "calendar.h"
#include "pricepath.h"
#include "quorfinancedata.h"
#include "universe.h"

using namespace quotesim;

namespace {

// The tests share one cached universe, built on the first call. They reach it through const
// references, so one test cannot disturb the data another reads.
const Universe& U() { return SharedUniverse(); }

// The check has to be the non-fatal kind, because gtest's ASSERT macros only work in functions
// returning void. A missing code is recorded as a failure and instrument 0 is returned instead,
// which keeps the index in range and lets the remaining checks run.
const Instrument& Get(int market, const char* code) {
    const int at = U().Find(market, code);
    EXPECT_GE(at, 0) << market << " " << code;
    return U().at((size_t)(at < 0 ? 0 : at));
}

TEST(Universe, MarketSizesAndTheInstrumentsTheTerminalNames) {
    for (int market : {0, 1}) {
        // The generator's code ranges give 1500 + 450 + 320 = 2270 stocks in market 0 and 900 +
        // 900 + 850 = 2650 in market 1, so both counts lie inside the bounds below.
        const auto& members = U().Market(market);
        const size_t stocks = (size_t)std::count_if(members.begin(), members.end(),
                                                    [](uint32_t i) { return U().at(i).type == kTypeStock; });
        EXPECT_GE(stocks, 2000u) << market;
        EXPECT_LE(stocks, 2800u) << market;
    }
    for (int market = 0; market < kServedMarkets; ++market) {
        const auto& members = U().Market(market);
        ASSERT_FALSE(members.empty()) << market;
        ASSERT_LE(members.size(), (size_t)kMaxPerMarket) << market;
        for (size_t k = 0; k < members.size(); ++k) {
            const Instrument& in = U().at(members[k]);
            // listPos is the place within the instrument's own market, not within the whole
            // universe, so it starts again at 0 for each market.
            ASSERT_EQ(in.listPos, k) << in.code;
            ASSERT_EQ(in.market, market);
            if (k) {
                // Strictly less in strcmp order: equal neighbours fail too, so this one comparison
                // covers both the sorting and the absence of duplicates within a market.
                ASSERT_LT(strcmp(U().at(members[k - 1]).code, in.code), 0) << "ascending, unique codes";
            }
            ASSERT_GT(in.level, 0);
            ASSERT_GT(in.tick, 0);
        }
    }
    // One past the last served market must give an empty list.
    EXPECT_TRUE(U().Market(kServedMarkets).empty());
    // The numeric types step with the market: futures markets 2, 3 and 6 give 5, 6 and 9, metal
    // markets 7 and 8 give 10 and 11. Code 000001 is an index in market 0 and a stock in market 1,
    // since a code is unique only together with its market.
    struct Named { int market; const char* code; int type; };
    const Named named[] = {
        {0, "000001", kTypeIndex}, {1, "399001", kTypeIndex}, {1, "399006", kTypeIndex}, {1, "399300", kTypeIndex},
        {0, "000010", kTypeIndex}, {0, "000016", kTypeIndex}, {0, "000009", kTypeIndex}, {0, "000012", kTypeIndex},
        {0, "000011", kTypeIndex}, {0, "000013", kTypeIndex}, {1, "399002", kTypeIndex}, {1, "399003", kTypeIndex},
        {1, "399106", kTypeIndex}, {1, "399005", kTypeIndex}, {7, "AUT+D", 10}, {7, "AGT+D", 10}, {7, "MAUT+D", 10},
        {7, "Au99.99", 10}, {8, "XAGUSD", 11}, {8, "XAUUSD", 11}, {3, "AU2606", 6}, {2, "IF2606", 5},
        {6, "SC2606", 9}, {0, "600000", kTypeStock}, {1, "000001", kTypeStock},
    };
    for (const Named& n : named) EXPECT_EQ(Get(n.market, n.code).type, n.type) << n.code;
    EXPECT_EQ(U().Find(7, "NOPE"), -1);
    // 399300 is not listed in market 0, so the lookup has to go on to market 1.
    EXPECT_EQ(U().FindIndex("399300"), U().Find(1, "399300"));
}

TEST(Universe, NamesInCodePage936WithThePinyinOfTheirSyllables) {
    size_t st = 0;
    for (const Instrument& in : U().instruments()) {
        ASSERT_LE(strlen(in.nameAnsi), 20u) << in.code;
        // Converting back catches both ways a wire name can lose text: being cut to fit its
        // buffer, and holding a character that code page 936 cannot represent.
        wchar_t back[32] = {};
        ::MultiByteToWideChar(936, 0, in.nameAnsi, -1, back, 32);
        ASSERT_EQ(std::wstring(back), in.name) << in.code << ": the wire name converts back";
        ASSERT_GT(strlen(in.pinyin), 0u) << in.code;
        if (in.type != kTypeStock) continue;
        // One upper-case initial per Chinese character, "ST" kept as it is.
        const bool isSt = in.name.compare(0, 2, L"ST") == 0;
        st += isSt;
        EXPECT_EQ(in.st, isSt);
        // This holds for ST names too, because the two letters stand in both strings: ST and four
        // characters need six letters of pinyin.
        ASSERT_EQ(strlen(in.pinyin), in.name.size()) << in.code;
        for (size_t i = isSt ? 2 : 0; i < in.name.size(); ++i) ASSERT_TRUE(isupper((unsigned char)in.pinyin[i]));
    }
    // One stock in 60 is drawn as ST, so about 82 of the 4920 are expected and the bound is a
    // loose one.
    EXPECT_GT(st, 10u) << "a few ST stocks for the 5 % limit";
    EXPECT_STREQ(Get(0, "000001").pinyin, "SZZS");
    // The same seed builds the same universe; another seed other names and prices.
    Universe again(kDefaultSeed), other(kDefaultSeed + 1);
    // The number of instruments and their codes come from fixed ranges and tables, not from the
    // seed. That is why index i means the same instrument in all three universes.
    ASSERT_EQ(again.instruments().size(), U().instruments().size());
    int differ = 0;
    for (size_t i = 0; i < again.instruments().size(); ++i) {
        ASSERT_EQ(again.at(i).name, U().at(i).name);
        ASSERT_EQ(again.at(i).level, U().at(i).level);
        differ += other.at(i).name != U().at(i).name;
    }
    // Only the stock names are drawn from the seed; index, fund, bond, futures and metal names are
    // fixed, so they add nothing to this count.
    EXPECT_GT(differ, 1000);
}

TEST(Calendar, SeveralYearsOfTradeDates) {
    const auto& calendar = TradingCalendar();
    ASSERT_GT(calendar.size(), 1500u);
    EXPECT_EQ(calendar.front(), 20190102) << "1 January is closed";
    EXPECT_EQ(calendar.back(), kHistoryLastDate);
    for (int32_t closed : {20240101, 20240501, 20241007, 20241005, 20241006})   // holidays and a weekend
        EXPECT_FALSE(IsTradeDate(closed)) << closed;
    EXPECT_EQ(NextTradeDate(20261211), 20261214) << "Friday to Monday";
    EXPECT_EQ(PreviousTradeDate(20261214), 20261211);
    EXPECT_EQ(TradeDateOnOrBefore(20261213), 20261211);
    // The full list of trade dates reaches far beyond the last day with history, which is where
    // TradingCalendar stops.
    EXPECT_GT(TradeDates().back(), 20401200);
}

// Every day's bar is the sum of its minutes, and each minute the sum of its ticks.
TEST(History, DailyBarsAgreeWithTheirMinutesAndTicks) {
    const std::pair<int, const char*> picks[] = {{0, "600000"}, {0, "000001"}, {1, "300001"}, {2, "IF2606"},
                                                 {6, "SC2606"}, {7, "AUT+D"}, {8, "XAGUSD"}};
    const auto& calendar = TradingCalendar();
    for (auto [market, code] : picks) {
        const Instrument& in = Get(market, code);
        const DayLayout& layout = LayoutOf(market);
        for (size_t d = calendar.size() - 10; d < calendar.size(); ++d) {
            SCOPED_TRACE(std::string(code) + " " + std::to_string(calendar[d]));
            const tagHistoryData bar = DailyBar(in, calendar[d]);
            const std::vector<MinuteBar> minutes = DayMinutes(in, calendar[d]);
            // Slots before firstTraded have no minute bar. The first bar carries slot firstTraded
            // and the others follow without a gap up to slots - 1.
            ASSERT_EQ(minutes.size(), (size_t)(layout.slots - layout.firstTraded));
            int64_t volume = 0, amount = 0;
            int32_t high = 0, low = INT32_MAX;
            for (size_t k = 0; k < minutes.size(); ++k) {
                ASSERT_EQ(minutes[k].slot, layout.firstTraded + (int)k);
                ASSERT_LE(minutes[k].low, std::min(minutes[k].open, minutes[k].close));
                ASSERT_GE(minutes[k].high, std::max(minutes[k].open, minutes[k].close));
                // The price path has no jumps inside a day: each minute opens where the one before
                // closed. The first minute is held against the daily open further down.
                if (k) {
                    ASSERT_EQ(minutes[k].open, minutes[k - 1].close);
                }
                volume += minutes[k].volume;
                amount += minutes[k].amount;
                high = std::max(high, minutes[k].high);
                low = std::min(low, minutes[k].low);
            }
            EXPECT_EQ(minutes.front().open, bar.open);
            EXPECT_EQ(minutes.back().close, bar.close);
            EXPECT_EQ(high, bar.high);
            EXPECT_EQ(low, bar.low);
            EXPECT_EQ(volume, bar.volume);
            EXPECT_EQ(amount, bar.amount);
            // On an ex-right day preClose is the reference price after the dividend or share
            // issue, not the close of the day before, so that comparison is left out.
            const bool exRight = std::any_of(in.events.begin(), in.events.end(),
                                             [&](const ExRight& e) { return e.date == calendar[d]; });
            if (d && !exRight) {
                EXPECT_EQ(bar.preClose, DailyBar(in, calendar[d - 1]).close);
            }
            // A limit of 0 means that none applies, as for the index and the spot silver here. The
            // extra tick allows for rounding: with a preClose of 1000, a limit of 0.10 and a tick
            // of 1, the close may lie up to 101 away.
            if (in.limit > 0) {
                EXPECT_LE(std::abs(bar.close - bar.preClose), bar.preClose * in.limit + in.tick);
            }
            // The ticks of a minute in the middle of the day.
            const MinuteBar& m = minutes[minutes.size() / 2];
            Tick ticks[kTicksPerMinute];
            // The open interest passed in is that of the preceding minute, so the minute picked
            // must not be the first of the day.
            const int n = MinuteTicks(in, calendar[d], m, minutes[minutes.size() / 2 - 1].openInterest, ticks);
            ASSERT_EQ(n, kTicksPerMinute);
            int64_t v = 0, a = 0;
            int32_t h = 0, l = INT32_MAX;
            for (int k = 0; k < n; ++k) {
                v += ticks[k].volume, a += ticks[k].amount;
                h = std::max(h, ticks[k].price), l = std::min(l, ticks[k].price);
                ASSERT_LT(ticks[k].offset, 600);
            }
            // The ticks have to reach the minute's high and low, not merely stay between them.
            EXPECT_EQ(ticks[0].price, m.open);
            EXPECT_EQ(ticks[n - 1].price, m.close);
            EXPECT_EQ(h, m.high);
            EXPECT_EQ(l, m.low);
            EXPECT_EQ(v, m.volume);
            EXPECT_EQ(a, m.amount);
        }
    }
}

// Pearson's coefficient from running sums; y must be at least as long as x. For x = 1, 2, 3 and y
// = 2, 4, 6 the spreads are 2 and 8 and the shared part is 28 - 24 = 4, giving 4 / sqrt(16) = 1. A
// constant or empty series gives 0, which fails the callers' bounds instead of dividing by zero.
double Correlation(const std::vector<double>& x, const std::vector<double>& y) {
    const double n = (double)x.size();
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        sx += x[i], sy += y[i];
        sxx += x[i] * x[i], syy += y[i] * y[i], sxy += x[i] * y[i];
    }
    const double vx = sxx - sx * sx / n, vy = syy - sy * sy / n;
    return vx > 0 && vy > 0 ? (sxy - sx * sy / n) / std::sqrt(vx * vy) : 0;
}

// Turnover follows the size of the move, from day to day and from minute to minute, as a
// market's does: a chart's volume pane is no row of equal bars.
TEST(History, VolumeFollowsTheMove) {
    const std::pair<int, const char*> picks[] = {{0, "600000"}, {1, "000001"}, {2, "IF2606"}, {7, "AUT+D"}};
    const auto& calendar = TradingCalendar();
    for (auto [market, code] : picks) {
        SCOPED_TRACE(code);
        const Instrument& in = Get(market, code);
        std::vector<double> range, volume;
        for (size_t d = calendar.size() - 120; d < calendar.size(); ++d) {
            const tagHistoryData bar = DailyBar(in, calendar[d]);
            // The range is taken relative to preClose so that a drift in the price level over the
            // 120 days does not count as a wider move.
            range.push_back((double)(bar.high - bar.low) / bar.preClose);
            volume.push_back((double)bar.volume);
        }
        double mean = 0, spread = 0;
        for (double v : volume) mean += v / (double)volume.size();
        for (double v : volume) spread += (v - mean) * (v - mean) / (double)volume.size();
        // The standard deviation is divided by the mean, so one bound serves instruments whose
        // turnover differs by orders of magnitude.
        EXPECT_GT(std::sqrt(spread) / mean, 0.25) << "daily volumes spread like a market's";
        EXPECT_GT(Correlation(range, volume), 0.5) << "wide days trade more";

        // Minutes of the last days: against the day's usual turnover at that time of day, a
        // minute that moves far trades more.
        std::vector<double> move, traded;
        const DayLayout& layout = LayoutOf(market);
        for (size_t d = calendar.size() - 5; d < calendar.size(); ++d)
            for (const MinuteBar& m : DayMinutes(in, calendar[d])) {
                if (market <= 1 && m.slot == layout.firstTraded) continue;   // the auction match
                // Half the high-low range is added so that a minute that swings and returns to its
                // open still counts as a move.
                move.push_back(std::abs(m.close - m.open) + 0.5 * (m.high - m.low));
                // Dividing by the slot's share of the day's volume shape removes the time-of-day
                // pattern, which would otherwise blur the link with the move.
                traded.push_back((double)m.volume / layout.volumeShape[(size_t)m.slot]);
            }
        EXPECT_GT(Correlation(move, traded), 0.3);
    }
}

// The seeds the store turns into adjustment intervals remove the ex-right jump from the bars.
TEST(History, SeedFactorsRemoveTheExRightJump) {
    const Instrument* cash = nullptr;
    const Instrument* split = nullptr;
    for (const Instrument& in : U().instruments()) {
        // Only the first event is examined, and it must fall inside the history so that bars exist
        // on both sides of it.
        if (in.events.empty() || in.events.front().date > kHistoryLastDate) continue;
        const ExRight& e = in.events.front();
        // A step below 0.98 means a drop of more than 2 %, which leaves a clear margin for the -1
        // % check further down.
        if (!cash && e.cash > 0 && e.bonus == 0 && e.transfer == 0 && e.forwardStep < 0.98) cash = &in;
        if (!split && e.bonus + e.transfer >= 0.3) split = &in;
    }
    ASSERT_TRUE(cash && split);
    for (const Instrument* in : {cash, split}) {
        SCOPED_TRACE(in->code);
        std::vector<tagStockSeedData> seeds;
        for (const ExRight& e : in->events) {
            tagStockSeedData s{};
            s.market = in->market;
            // One byte less than the field is copied, so the zero from the initialiser stays as
            // terminator.
            memcpy(s.code, in->code, sizeof s.code - 1);
            s.date = e.date;
            s.forwardStep = e.forwardStep;
            s.backwardStep = 1.0 / e.forwardStep;
            seeds.push_back(s);
        }
        // N events cut the time line into N + 1 intervals, so the output needs one element more
        // than the input.
        std::vector<tagFuquanIndex> intervals(seeds.size() + 1);
        quorFinanceData::StockSeedDataChange(seeds.data(), intervals.data(), (int)seeds.size());
        // Finds the interval that holds the date, both ends included. A date outside all of them
        // gives 0, which makes the comparisons below fail rather than pass by chance.
        auto forward = [&](int32_t date) {
            for (const tagFuquanIndex& i : intervals)
                if (date >= i.firstDate && date <= i.lastDate) return i.forwardFactor;
            return 0.0;
        };
        const ExRight& e = in->events.front();
        const tagHistoryData before = DailyBar(*in, PreviousTradeDate(e.date)), on = DailyBar(*in, e.date);
        const double raw = (double)on.preClose / before.close - 1.0;
        EXPECT_LT(raw, -0.01) << "unadjusted, the day opens a step lower";
        EXPECT_NEAR(on.preClose / (double)before.close, e.forwardStep, 0.01);
        // Forward-adjusted, the close before and the reference price of the day meet.
        const double adjusted = on.preClose * forward(e.date) / (before.close * forward(before.date)) - 1.0;
        EXPECT_NEAR(adjusted, 0.0, 0.005);
        EXPECT_LT(std::abs(on.close * forward(e.date) / (before.close * forward(before.date)) - 1.0), in->limit);
        // The reference is in yuan and preClose in hundredths of a yuan, hence the division; the
        // tolerance allows one hundredth of rounding.
        EXPECT_NEAR(e.reference, on.preClose / 100.0, 0.011) << "the dividend record's reference price";
    }
}

}  // namespace
