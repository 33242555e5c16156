// What the history chart's panes are filled with: line draw types, an overlay's bars rescaled over
// the price pane, and the price pane's value range.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "historybuild.h"
#include "quorcalculation.h"

using namespace historychart;

namespace {

tagHistoryData Day(int32_t close) {
    tagHistoryData b{};
    b.date = 20260105;
    b.close = b.open = close;
    b.high = close ? close + 10 : 0;
    b.low = close ? close - 10 : 0;
    return b;
}

double Invalid() {
    double v = 0;
    quorCalc_setinvalid(&v, 1);
    return v;
}

}  // namespace

TEST(HistoryBuild, LineDrawTypes) {
    const int cases[][2] = {{0, 0}, {1, 10}, {2, 2}, {3, 18}, {4, 0}, {-1, 0}};
    for (const auto& c : cases) EXPECT_EQ(LineDrawType(c[0]), c[1]) << c[0];
}

TEST(HistoryBuild, OverlaysAreRescaledOntoTheMainClose) {
    // A leading bar without a close, a bar without a close inside, and a bar past the aligned ones.
    const std::vector<tagHistoryData> bars = {Day(0), Day(500), Day(550), Day(0), Day(600)};
    struct Case {
        const char* name;
        int aligned, first, n;
        double mainClose;
        OverlayPlacement::State state;
        std::vector<int32_t> shownCloses, sourceCloses;
        double high, low;
    };
    const Case cases[] = {
        // Based on the first close (500) in the window: 550 is 10% up, 10% over 1000 in tenths.
        {"whole", 4, 0, 5, 1000, OverlayPlacement::kPlaced, {0, 10000, 11000, 0, 0}, {0, 500, 550, 0, 0}, 0.12, -0.02},
        {"from bar 2", 4, 2, 2, 1000, OverlayPlacement::kPlaced, {10000, 0}, {550, 0}, 10.0 / 550, -10.0 / 550},
        {"no close", 4, 3, 1, 1000, OverlayPlacement::kEmpty, {0}, {0}, 0, 100000},
        {"past the aligned bars", 1, 1, 3, 1000, OverlayPlacement::kEmpty, {0, 0, 0}, {0, 0, 0}, 0, 100000},
        {"no main close", 4, 0, 5, 0, OverlayPlacement::kNoBase, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 0, 100000},
    };
    for (const Case& c : cases) {
        // Whatever the buffers held before is cleared.
        std::vector<tagHistoryData> source(c.n, Day(77)), shown(c.n, Day(77));
        const OverlayPlacement got = PlaceOverlay(bars.data(), c.aligned, c.first, c.n, c.mainClose, source.data(),
                                                  shown.data());
        EXPECT_EQ(got.state, c.state) << c.name;
        const tagHistoryData none{};
        for (int k = 0; k < c.n; ++k) {
            EXPECT_EQ(shown[k].close, c.shownCloses[k]) << c.name << " " << k;
            EXPECT_EQ(source[k].close, c.sourceCloses[k]) << c.name << " " << k;
            // Nothing is left of what the buffers held: a bar not drawn is zero throughout, and the
            // window's source bars are the overlay's own, whole.
            if (c.shownCloses[k] == 0) EXPECT_EQ(memcmp(&shown[k], &none, sizeof none), 0) << c.name << " " << k;
            const bool has = c.state == OverlayPlacement::kPlaced && c.first + k < c.aligned;
            EXPECT_EQ(memcmp(&source[k], has ? &bars[c.first + k] : &none, sizeof none), 0) << c.name << " " << k;
        }
        EXPECT_DOUBLE_EQ(got.high, c.high) << c.name;
        EXPECT_DOUBLE_EQ(got.low, c.low) << c.name;
    }
    // All four prices are rescaled; the rest of the bar is kept.
    std::vector<tagHistoryData> shown(2);
    PlaceOverlay(bars.data(), 4, 1, 2, 1000, nullptr, shown.data());
    EXPECT_EQ(shown[1].open, 11000);
    EXPECT_EQ(shown[1].high, 11200);
    EXPECT_EQ(shown[1].low, 10800);
    EXPECT_EQ(shown[1].date, 20260105);
    // A rescaled price beyond the 32-bit range is held at its end.
    const std::vector<tagHistoryData> steep = {Day(1), Day(1000000)};
    PlaceOverlay(steep.data(), 2, 0, 2, 1000, nullptr, shown.data());
    EXPECT_EQ(shown[1].close, INT32_MAX);
}

TEST(HistoryBuild, MinuteOverlaysAsDailyOnes) {
    tagMinuteDataBase bars[2] = {};
    bars[0].close = bars[0].high = bars[0].low = bars[0].open = 200;
    bars[1].close = bars[1].high = bars[1].low = bars[1].open = 300;
    tagMinuteDataBase shown[2] = {};
    const OverlayPlacement got = PlaceOverlay(bars, 2, 0, 2, 50, nullptr, shown);
    EXPECT_EQ(got.state, OverlayPlacement::kPlaced);
    EXPECT_EQ(shown[0].close, 500);
    EXPECT_EQ(shown[1].close, 750);
    EXPECT_DOUBLE_EQ(got.high, 0.5);
}

TEST(HistoryBuild, WindowRangeOfBarsAndIndicatorLines) {
    std::vector<tagHistoryData> bars = {Day(1000), Day(1100), Day(1200)};
    bars[1].low = 0;   // a low of 0 does not count
    const double invalid = Invalid();
    // Line values are prices; the window's last bar is left out of them.
    const std::vector<double> inside = {10.559, invalid, 99.0};
    const std::vector<double> high = {15.0, -1.0, 0};
    const std::vector<double> low = {0, 8.0, 1.0};
    struct Case {
        const char* name;
        int first, n;
        std::vector<const double*> lines;
        double high, low;
    };
    const Case cases[] = {
        {"bars alone", 0, 3, {}, 1210, 990},
        {"a line inside, cut toward zero", 0, 3, {inside.data()}, 1210, 990},
        {"a line above", 0, 3, {high.data(), nullptr}, 1500, 990},
        {"a line below", 0, 3, {low.data()}, 1210, 800},
        {"from bar 1", 1, 2, {inside.data(), high.data()}, 1210, 1190},
        {"no bars", 0, 0, {high.data()}, 0, 1e11},
    };
    for (const Case& c : cases) {
        const RawRange got = WindowRange(bars.data(), c.first, c.n, c.lines, 100);
        EXPECT_DOUBLE_EQ(got.high, c.high) << c.name;
        EXPECT_DOUBLE_EQ(got.low, c.low) << c.name;
    }
    const std::vector<double> cut = {10.559, 0};
    EXPECT_DOUBLE_EQ(WindowRange(bars.data(), 0, 2, {cut.data()}, 1000).high, 10559);
    EXPECT_DOUBLE_EQ(WindowRange(bars.data(), 0, 2, {cut.data()}, 100).low, 990);
    EXPECT_DOUBLE_EQ(WindowRange(bars.data(), 0, 2, {cut.data()}, 1).low, 10);
}

TEST(HistoryBuild, PricePaneScale) {
    struct Case {
        const char* name;
        RawRange raw;
        double firstClose;
        bool overlays;
        double overlayHigh, overlayLow, divisor;
        double top, bottom;
    };
    const Case cases[] = {
        // A tenth of the height above and below.
        {"plain", {1200, 800}, 1000, false, 9, -9, 100, 12.4, 7.6},
        // A flat range opens by 2% each way.
        {"flat", {1000, 1000}, 1000, false, 0, 0, 100, 10.2, 9.8},
        {"nothing", {0, 1e11}, 0, false, 0, 0, 100, 0, 0},
        // Overlays widen the range by their ratios to the first close.
        {"overlays above", {1280, 768}, 1024, true, 0.5, -0.125, 128, 12.6, 5.4},
        {"overlays below", {1280, 768}, 1024, true, 0.125, -0.5, 128, 10.6, 3.4},
        {"overlays without a first close", {1200, 800}, 0, true, 9, -9, 100, 12.4, 7.6},
    };
    for (const Case& c : cases) {
        const PriceScale got = PricePaneScale(c.raw, c.firstClose, c.overlays, c.overlayHigh, c.overlayLow, c.divisor);
        EXPECT_DOUBLE_EQ(got.top, c.top) << c.name;
        EXPECT_DOUBLE_EQ(got.bottom, c.bottom) << c.name;
    }
}
