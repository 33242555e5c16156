// Lines and price scale of the minute chart from shown series, and the overlay alignment.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "minuteseries.h"

using namespace minutechart;

namespace {

tagMinuteDataBase Slot(int32_t date, int32_t seconds, int32_t price, int32_t reference, uint8_t state = 2) {
    tagMinuteDataBase r{};
    r.state = state;
    r.tradeDate = date;
    r.time = seconds;
    r.close = price;
    r.averagePrice = price * 10 + 5;
    r.volume = 100;
    r.refPrice = reference;
    return r;
}

std::vector<tagMinuteDataBase> Day(int32_t date, int32_t reference, std::vector<int32_t> prices, int32_t from = 34260) {
    std::vector<tagMinuteDataBase> out;
    for (size_t i = 0; i < prices.size(); ++i) out.push_back(Slot(date, from + 60 * (int32_t)i, prices[i], reference));
    return out;
}

// Every line and scale of two built series alike.
void ExpectSameSeries(const PriceSeries& a, const PriceSeries& b) {
    EXPECT_EQ(a.average, b.average);
    EXPECT_EQ(a.price, b.price);
    EXPECT_EQ(a.volume, b.volume);
    EXPECT_EQ(a.openInterest, b.openInterest);
    EXPECT_EQ(a.overlay, b.overlay);
    EXPECT_EQ(a.direction, b.direction);
    for (auto field : {&PriceSeries::reference, &PriceSeries::top, &PriceSeries::bottom, &PriceSeries::middle,
                       &PriceSeries::volumeMax, &PriceSeries::openInterestMax, &PriceSeries::openInterestMin})
        EXPECT_EQ(a.*field, b.*field);
}

TEST(MinuteSeries, ScaleAroundTheReference) {
    struct Case { const char* what; int type; int32_t reference; std::vector<int32_t> prices; double top, bottom; };
    const Case cases[] = {
        // the average 1100.5 reaches furthest: ratio 0.1005 + 0.001, half range floor(101.5 + 0.5)
        {"a stock", 0, 1000, {1000, 1100, 990}, 1102, 898},
        // a flat index still spans 1 % of its reference: 1000, up to 1002 = 6 rows of 167 units
        {"an index", 3, 100000, {100000, 100000}, 101002, 98998},
        // no previous close: centred on the first price, never divided by 0
        {"no reference", 0, 0, {500, 510}, 506, 494},
        // a narrow day: the least 6 units + 0.1 % = 9 units widen to 12, rows of 2 units each,
        // not 1.5 (which gave the labels 29.08, 29.07, 29.05, 29.04...)
        {"a narrow day", 0, 2899, {2899, 2901, 2900}, 2911, 2887},
        // 16.5 units of the average + 0.1 % = 19 widen to 24
        {"rows of four units", 0, 2899, {2899, 2915, 2900}, 2923, 2875},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<tagMinuteDataBase> day = Day(20261211, c.reference, c.prices);
        PriceSeriesInput in;
        in.current = day.data();
        in.bars = (int)day.size();
        in.type = c.type;
        const PriceSeries s = BuildPriceSeries(in);
        EXPECT_DOUBLE_EQ(s.top, c.top);
        EXPECT_DOUBLE_EQ(s.bottom, c.bottom);
        EXPECT_DOUBLE_EQ(s.middle, (c.top + c.bottom) / 2);
    }
}

TEST(MinuteSeries, LinesDirectionsAndOverlaysRescaled) {
    std::vector<tagMinuteDataBase> day = Day(20261211, 1000, {1000, 1010, 1010, 990}, 34200);
    day[2].close = -1;   // no trade yet reads as 0
    const std::vector<tagMinuteDataBase> other = Day(20261211, 2000, {2000, 2200, 0, 2100}, 34200);
    PriceSeriesInput in;
    in.current = day.data();
    in.overlays = {other.data(), nullptr};
    in.bars = 4;
    in.market = 0;
    const PriceSeries s = BuildPriceSeries(in);
    EXPECT_EQ(s.price, (std::vector<double>{1000, 1010, 0, 990}));
    EXPECT_DOUBLE_EQ(s.average[0], 1000) << "the auction minutes show the price as average";
    EXPECT_DOUBLE_EQ(s.average[3], 990.5);
    EXPECT_EQ(s.direction, (std::vector<int>{0, 1, -1, 1}));
    EXPECT_EQ(s.overlay[0], (std::vector<double>{1000, 1100, 0, 1050})) << "+10 % of 2000 is +10 % of 1000";
    EXPECT_EQ(s.overlay[1], (std::vector<double>(4, 0))) << "an overlay without data draws nothing";
    // +10 % of the overlay, +0.1 %: 101 units, up to 102 = 6 rows of 17
    EXPECT_DOUBLE_EQ(s.top, 1102) << "the overlay's range counts too";
}

TEST(MinuteSeries, OverlayAlignedByDateTimeAndSessionPart) {
    std::vector<tagMinuteDataBase> current = Day(20261211, 1000, {1, 2, 3, 4}, 34200);
    std::vector<tagMinuteDataBase> overlay = Day(20261211, 1000, {11, 13, 14}, 34200);
    overlay[1].time = current[2].time;   // the overlay did not trade in the second minute
    overlay[2].time = current[3].time;
    // A night minute of the overlay dated the day before matches by time (kind 3, previous date).
    current.push_back(Slot(20261211, 36000, 5, 1000, 2));
    overlay.push_back(Slot(20261210, 36000, 15, 1000, 3));
    current.push_back(tagMinuteDataBase{});
    overlay.push_back(tagMinuteDataBase{});
    std::vector<tagMinuteDataBase> out(current.size());
    AlignOverlaySeries(current.data(), overlay.data(), (int)current.size(), out.data(),
                       [](long date, int n) { return date + n; });
    EXPECT_EQ(out[0].close, 11);
    EXPECT_EQ(out[1].tradeDate, 0) << "no match stays empty";
    EXPECT_EQ(out[2].close, 13);
    EXPECT_EQ(out[3].close, 14);
    EXPECT_EQ(out[4].close, 15);
}

}  // namespace

namespace {

// Two days of minutes: the first complete, the second `today` minutes long from `start`.
std::vector<tagMinuteDataBase> TwoDays(int today, int32_t start, int32_t price) {
    std::vector<tagMinuteDataBase> out = Day(20261210, 1000, std::vector<int32_t>(6, price));
    for (int i = 0; i < today; ++i) out.push_back(Slot(20261211, start + 60 * i, price + i, 1000));
    return out;
}

}  // namespace

// A walk that goes on from where the last one reached today's minutes aligns as a whole walk
// would, whichever of the two series gained or changed minutes of today.
TEST(MinuteSeries, AnAlignmentGoesOnFromTodayAsAWholeOneWould) {
    struct Case {
        const char* what;
        int currentBefore, overlayBefore, currentAfter, overlayAfter;
        int32_t overlayStart;   // today's first minute of the overlay
        int32_t newPrice;       // the overlay's last minute after the change
        int matched;            // slots that have an overlay minute after the change
    };
    const Case cases[] = {
        {"the current gains a minute", 3, 3, 4, 3, 34260, 0, 9},
        {"the overlay gains a minute", 3, 3, 3, 4, 34260, 0, 9},
        {"the overlay's last minute changes", 3, 3, 3, 3, 34260, 777, 9},
        {"the overlay opens later", 3, 2, 4, 3, 34320, 0, 9},
        {"the overlay has no today yet", 3, 0, 4, 2, 34260, 0, 8},
    };
    const int count = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<tagMinuteDataBase> current = TwoDays(c.currentBefore, 34260, 1000);
        std::vector<tagMinuteDataBase> overlay = TwoDays(c.overlayBefore, c.overlayStart, 2000);
        current.resize(count);
        overlay.resize(count);
        std::vector<tagMinuteDataBase> out(count), whole(count);
        AlignResume resume;
        resume.currentFrom = 6;   // today begins after the six minutes of the day before
        resume.overlayFrom = 6;
        AlignOverlaySeriesFrom(current.data(), overlay.data(), count, out.data(), nullptr, resume);
        ASSERT_TRUE(resume.held);
        // Today's minutes change; the day before stays.
        current = TwoDays(c.currentAfter, 34260, 1000);
        overlay = TwoDays(c.overlayAfter, c.overlayStart, 2000);
        if (c.newPrice) overlay.back().close = c.newPrice;
        current.resize(count);
        overlay.resize(count);
        AlignOverlaySeriesFrom(current.data(), overlay.data(), count, out.data(), nullptr, resume);
        AlignOverlaySeries(current.data(), overlay.data(), count, whole.data(), nullptr);
        EXPECT_EQ(0, memcmp(out.data(), whole.data(), sizeof(tagMinuteDataBase) * count));
        int matched = 0;
        for (const tagMinuteDataBase& r : whole) matched += r.tradeDate != 0;
        EXPECT_EQ(matched, c.matched);
    }
}

// A series built into one that held other lines (more bars, overlays, a futures scale) is the
// one a fresh build gives.
TEST(MinuteSeries, ABuildOverAnEarlierSeriesIsAFreshOne) {
    const std::vector<tagMinuteDataBase> wide = Day(20261211, 1000, {1000, 1100, 990, 1020, 1010});
    const std::vector<tagMinuteDataBase> narrow = Day(20261211, 2899, {2899, 2901});
    PriceSeriesInput before;
    before.current = wide.data();
    before.overlays = {wide.data(), wide.data()};
    before.bars = (int)wide.size();
    before.market = 3;
    before.type = 5;
    PriceSeriesInput after;
    after.current = narrow.data();
    after.bars = (int)narrow.size();
    PriceSeries reused = BuildPriceSeries(before);
    BuildPriceSeries(after, reused);
    ExpectSameSeries(reused, BuildPriceSeries(after));
}

namespace {

// The previous settlement (74) and open interest (86) of futures sit in the record's extension.
void SetExtension(tagMinuteDataBase& r, size_t at, int32_t v) { memcpy(reinterpret_cast<uint8_t*>(&r) + at, &v, 4); }

}  // namespace

// A build that goes on from the start of today (a tick changed today's minutes of one
// instrument) leaves the lines and scales a whole build gives, whatever the change moved.
TEST(MinuteSeries, ABuildFromTodayIsTheWholeBuild) {
    struct Case {
        const char* what;
        int market, type;
        int slot;          // the minute changed (the last of today by default)
        int32_t price;     // its new price (0: unchanged)
        int64_t volume;    // its new volume (0: unchanged)
        int32_t oi;        // its new open interest (0: unchanged)
        int instrument;    // 0 the current, 1 the overlay
        bool newMinute;    // a minute more of today
        int changedFrom;   // first slot the caller says changed
        bool overlayLowBefore;   // the overlay's lowest minute lies before today
        bool overlayBaseToday;   // the overlay's first reference price comes with the change
    };
    const int today = 12;   // today begins here, after two days of six minutes
    const Case cases[] = {
        {"the last price moves within the scale", 0, 0, -1, 1003, 0, 0, 0, false, today, false, false},
        {"a new high widens the scale", 0, 0, -1, 1150, 0, 0, 0, false, today, false, false},
        {"a new volume high", 0, 0, -1, 0, 90000, 0, 0, false, today, false, false},
        {"a new minute", 0, 0, -1, 990, 0, 0, 0, true, today, false, false},
        {"the overlay's new low", 0, 0, -1, 1700, 0, 0, 1, false, today, false, false},
        {"the overlay falls, short of its low", 0, 0, -1, 1750, 0, 0, 1, false, today, true, false},
        {"the overlay's first reference comes today", 0, 0, today, 0, 0, 0, 1, false, today, false, true},
        {"open interest of a futures contract", 3, 5, -1, 0, 0, 9000, 0, false, today, false, false},
        {"a change before today builds whole", 0, 0, 3, 1200, 0, 0, 0, false, 3, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The days before today hold the widest range and the highest volume until a change.
        std::vector<tagMinuteDataBase> current = Day(20261209, 1000, {1000, 1100, 1005, 998, 1001, 1002});
        std::vector<tagMinuteDataBase> overlay = Day(20261209, 2000, {2000, 2030, 1990, 2010, 2005, 2000});
        for (long date : {20261210L, 20261211L}) {
            for (const tagMinuteDataBase& r : Day((int32_t)date, 1000, {1001, 1004, 1000, 999, 1003, 1002}))
                current.push_back(r);
            for (const tagMinuteDataBase& r : Day((int32_t)date, 2000, {2001, 2040, 2000, 1999, 2003, 2002}))
                overlay.push_back(r);
        }
        if (c.overlayLowBefore) overlay[2].close = 1600;
        for (size_t f = 0; f < overlay.size() && c.overlayBaseToday; ++f) overlay[f].refPrice = 0;
        for (size_t f = 0; f < current.size(); ++f) {
            SetExtension(current[f], 74, 1000);   // previous settlement
            SetExtension(overlay[f], 74, 2000);
            SetExtension(current[f], 86, 5000 + (int32_t)f);   // open interest
            current[f].volume = 100 + (int64_t)f;
        }
        current[1].volume = 50000;
        SetExtension(current[today], 86, 0);   // unchanged open interest: the minute's before
        current.resize(current.size() + 1);
        overlay.resize(overlay.size() + 1);
        const int bars = (int)current.size() - 1;
        PriceSeriesInput in;
        in.current = current.data();
        in.overlays = {overlay.data(), nullptr};
        in.bars = bars;
        in.market = c.market;
        in.type = c.type;
        PriceSeries built;
        PriceResume resume;
        BuildPriceSeriesFrom(in, 0, today, built, resume);
        ASSERT_TRUE(resume.held);

        std::vector<tagMinuteDataBase>& changed = c.instrument == 0 ? current : overlay;
        if (c.newMinute) {
            changed[(size_t)bars] = changed[(size_t)bars - 1];
            changed[(size_t)bars].time += 60;
            in.bars = bars + 1;
        }
        tagMinuteDataBase& r = changed[(size_t)(c.slot >= 0 ? c.slot : in.bars - 1)];
        if (c.price) r.close = c.price, r.averagePrice = c.price * 10;
        if (c.volume) r.volume = c.volume;
        if (c.oi) SetExtension(r, 86, c.oi);
        if (c.overlayBaseToday) r.refPrice = 2000;
        BuildPriceSeriesFrom(in, c.changedFrom, today, built, resume);
        ExpectSameSeries(built, BuildPriceSeries(in));
    }
}

// Going on from the place held takes the lines before it as the last build left them: a caller
// that says nothing changed before today gets no walk of the days before.
TEST(MinuteSeries, ABuildFromTodayKeepsTheDaysBefore) {
    std::vector<tagMinuteDataBase> current = Day(20261210, 1000, {1000, 1010, 1005});
    for (const tagMinuteDataBase& r : Day(20261211, 1000, {1001, 1004, 1000})) current.push_back(r);
    PriceSeriesInput in;
    in.current = current.data();
    in.bars = (int)current.size();
    PriceSeries built;
    PriceResume resume;
    BuildPriceSeriesFrom(in, 0, 3, built, resume);
    current[1].close = 1200;
    BuildPriceSeriesFrom(in, 3, 3, built, resume);
    EXPECT_EQ(1010, built.price[1]);
    // Told of the change, it builds whole.
    BuildPriceSeriesFrom(in, 1, 3, built, resume);
    EXPECT_EQ(1200, built.price[1]);
    ExpectSameSeries(built, BuildPriceSeries(in));
}
