// DrawChart into a memory DC: pixels per pane kind and draw type, regions, the module's
// before/after-draw hooks, and the bounds on counts and indexes that modules set directly.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "quorChartBase.h"
#include "quorcalculation.h"
#include "quormessages.h"
#include "testkit.h"

namespace {

using testkit::DibSurface;

constexpr COLORREF kBack = 0x000000;
constexpr COLORREF kPlot = 0x101010;
constexpr COLORREF kUp = 0x0000FF;
constexpr COLORREF kDown = 0x00FF00;
constexpr COLORREF kFlat = 0x808080;
constexpr COLORREF kLine[4] = {0xFF8000, 0x00FFFF, 0xFF00FF, 0x40C0FF};
constexpr COLORREF kFill[4] = {0x2040A0, 0xA04020, 0x20A040, 0x607080};

double Invalid() {
    double d;
    quorCalc_setinvalid(&d, 1);
    return d;
}
const double X = Invalid();

// A 200 x 150 pane with 10-pixel margins: plot x 10..189, y 10..140. With the value range
// 0..130 a value v lies at y = 140 - v. Bars: width 6, gap 3: bar i spans x 13 + 9i .. 18 + 9i,
// centre 16 + 9i.
struct Pane : quorChartBase {
    Pane() {
        width = 200;
        height = 150;
        marginLeft = marginRight = marginTop = marginBottom = 10;
        hGridCount = 0;
        backColour = kBack;
        plotColour = splitColour = kPlot;
        barLayout = 1;
        barWidth = 6;
        barGap = 3;
        priceDecimals = 0;
        valueMin = 0;
        valueMax = 130;
        SetPen(kPenGridAlt, 0x303030, 1, PS_SOLID);
        SetPen(kPenUp, kUp, 1, PS_SOLID);
        SetPen(kPenDown, kDown, 1, PS_SOLID);
        SetPen(kPenFlat, kFlat, 1, PS_SOLID);
        for (int k = 0; k < 4; ++k) {
            SetPen(kPenLineFirst + k, kLine[k], 1, PS_SOLID);
            SetPen(kPenFillFirst + k, kFill[k], 1, PS_SOLID);
        }
    }
    // The main series from daily bars, all of them shown.
    void Daily(int kind, std::vector<tagHistoryData>& bars) {
        paneKind = kind;
        mainDaily = bars.data();
        ASSERT_EQ(1, AllocBuffers(0, 20, 0, 0));
        barCount = static_cast<int>(bars.size());
    }
    // Lines 0..n-1 of the given types, filled with the given values.
    void Lines(std::vector<int> types, std::vector<std::vector<double>> values) {
        for (size_t m = 0; m < types.size(); ++m) drawTypes[m] = types[m];
        ASSERT_EQ(1, AllocBuffers(static_cast<int>(types.size()), 20, 0, 0));
        for (size_t m = 0; m < values.size(); ++m)
            std::memcpy(ChartOutputLine[m], values[m].data(), values[m].size() * sizeof(double));
        barCount = static_cast<int>(values[0].size());
    }
};

struct Picture {
    DibSurface surface{200, 150};
    explicit Picture(Pane& pane) {
        surface.Fill(0xABCDEF);
        pane.DrawChart(surface.dc());
    }
    COLORREF At(int x, int y) const { return surface.Pixel(x, y); }
};

tagHistoryData Bar(int open, int high, int low, int close) {
    tagHistoryData b = {};
    b.open = open;
    b.high = high;
    b.low = low;
    b.close = close;
    return b;
}

TEST(DrawChart, BackgroundSplitAndFrame) {
    Pane p;
    p.splitColour = 0x202020;
    p.slotCount = 11;
    p.splitSlot = 5;   // s = 180 x 5 / 10 = 90
    Picture pic(p);
    EXPECT_EQ(kBack, pic.At(2, 2));
    EXPECT_EQ(kBack, pic.At(195, 145));
    EXPECT_EQ(0x202020u, pic.At(50, 70));
    EXPECT_EQ(0x202020u, pic.At(99, 70));
    EXPECT_EQ(kPlot, pic.At(100, 70));
    EXPECT_EQ(kPlot, pic.At(188, 70));
    // Frame from (10, 10) to (189, 140), both ends included.
    EXPECT_EQ(0x303030u, pic.At(10, 70));
    EXPECT_EQ(0x303030u, pic.At(189, 70));
    EXPECT_EQ(0x303030u, pic.At(100, 10));
    EXPECT_EQ(0x303030u, pic.At(100, 140));
    EXPECT_NE(nullptr, p.MemoryDC());   // the picture stays for the cross-hair
}

TEST(DrawChart, MiddleGridLineIsSolidWhenTheRangeIsSymmetric) {
    for (bool symmetric : {true, false}) {
        Pane p;
        p.hGridCount = 3;   // lines at y 42, 75, 107
        p.valueMin = symmetric ? -65 : -40;
        p.valueMax = 65;
        Picture pic(p);
        int drawn = 0;
        for (int x = 60; x < 80; ++x) drawn += pic.At(x, 75) == 0x303030u;
        if (symmetric) {
            EXPECT_EQ(20, drawn);
        } else {
            EXPECT_LT(drawn, 20);
            EXPECT_GT(drawn, 0);
        }
        int dotted = 0;
        for (int x = 60; x < 80; ++x) dotted += pic.At(x, 42) == 0x303030u;
        EXPECT_LT(dotted, 20);
        EXPECT_GT(dotted, 0);
    }
}

TEST(DrawChart, CandlesHollowFilledAndUnchanged) {
    Pane p;
    std::vector<tagHistoryData> bars = {
        Bar(20, 80, 10, 60),   // 0 rising: hollow, wicks
        Bar(60, 70, 15, 20),   // 1 falling: filled
        Bar(10, 10, 10, 10),   // 2 unchanged after a higher close: down pen
        Bar(50, 50, 50, 50),   // 3 unchanged after a lower close: up pen
        {},                    // 4 all zero: nothing
    };
    p.Daily(kPaneKindCandles, bars);
    Picture pic(p);
    // Bar 0: x 13..18, centre 16; body y 80..120.
    EXPECT_EQ(kUp, pic.At(13, 100));     // left edge of the hollow body
    EXPECT_EQ(kUp, pic.At(18, 100));     // right edge
    EXPECT_EQ(kPlot, pic.At(15, 100));   // hollow inside
    EXPECT_EQ(kUp, pic.At(16, 70));      // upper wick
    EXPECT_EQ(kUp, pic.At(16, 125));     // lower wick
    EXPECT_EQ(kPlot, pic.At(16, 55));    // above the high
    // Bar 1: x 22..27, body y 80..120 filled green.
    EXPECT_EQ(kDown, pic.At(24, 100));
    EXPECT_EQ(kDown, pic.At(25, 75));    // upper wick to the open
    // Bar 2: a horizontal line at y 130 in the down pen.
    EXPECT_EQ(kDown, pic.At(31, 130));
    EXPECT_EQ(kDown, pic.At(35, 130));
    // Bar 3: at y 90 in the up pen.
    EXPECT_EQ(kUp, pic.At(40, 90));
    // Bar 4: nothing.
    EXPECT_EQ(kPlot, pic.At(52, 139));
}

TEST(DrawChart, NarrowCandlesAreSingleLines) {
    Pane p;
    p.barWidth = 1;
    p.barGap = 4;   // bar i: x 14 + 5i
    std::vector<tagHistoryData> bars = {Bar(20, 80, 10, 60), Bar(60, 70, 15, 20)};
    p.Daily(kPaneKindCandles, bars);
    Picture pic(p);
    EXPECT_EQ(kUp, pic.At(14, 100));
    EXPECT_EQ(kUp, pic.At(14, 70));
    EXPECT_EQ(kPlot, pic.At(15, 100));
    EXPECT_EQ(kDown, pic.At(19, 100));
    EXPECT_EQ(kPlot, pic.At(18, 100));
}

TEST(DrawChart, OhlcBarsTickLeftAndRight) {
    Pane p;
    std::vector<tagHistoryData> bars = {Bar(20, 80, 10, 60)};
    p.Daily(kPaneKindBars, bars);
    Picture pic(p);
    EXPECT_EQ(kUp, pic.At(16, 100));    // high-low
    EXPECT_EQ(kUp, pic.At(14, 80));     // close tick to the left
    EXPECT_EQ(kPlot, pic.At(18, 80));
    EXPECT_EQ(kUp, pic.At(18, 120));    // open tick to the right
    EXPECT_EQ(kPlot, pic.At(14, 120));
}

// Pixel checks per draw type: one line of cases per picture.
TEST(DrawChart, DrawTypes) {
    struct Probe {
        int x, y;
        COLORREF colour;
    };
    struct Case {
        const char* what;
        std::vector<int> types;
        std::vector<std::vector<double>> values;
        double min, max, base;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {"0: polyline in the line pen, bridging a 0",
         {0}, {{10, 20, 0, 30, 40}}, 0, 130, 0,
         {{16, 130, kLine[0]}, {34, 115, kLine[0]}, {43, 110, kLine[0]}, {34, 139, kPlot}}},
        {"0: stops at the first missing value after the first valid one",
         {0}, {{X, 10, 20, X, 60, 60}}, 0, 130, 0,
         {{25, 130, kLine[0]}, {52, 80, kPlot}, {61, 80, kPlot}}},
        {"1: dots at non-zero values",
         {1}, {{50, 0, 50}}, 0, 130, 0,
         {{16, 90, kLine[0]}, {25, 140 - 1, kPlot}, {34, 90, kLine[0]}, {25, 90, kPlot}}},
        {"2: sticks up and down from the base",
         {2}, {{80, 20}}, 0, 130, 50,
         {{16, 75, kUp}, {16, 65, kUp}, {25, 110, kDown}, {25, 85, kPlot}, {16, 50, kPlot}}},
        {"3: bars filled from the base by sign",
         {3}, {{80, 20}}, 0, 130, 50,
         {{15, 70, kUp}, {24, 110, kDown}, {15, 100, kPlot}}},
        {"4: stacked bars, negative parts downwards from the base",
         {4, 4, 4}, {{30}, {-20}, {10}}, -50, 80, 0,
         {{15, 75, kFill[0]}, {15, 100, kFill[1]}, {15, 55, kFill[2]}, {15, 45, kPlot}, {15, 115, kPlot}}},
        {"5: three bars side by side",
         {5, 5, 5}, {{40}, {40}, {40}}, 0, 130, 0,
         {{13, 120, kFill[0]}, {16, 120, kFill[1]}, {19, 120, kFill[2]}}},
        {"6: sticks in the line pen",
         {6}, {{60}}, 0, 130, 0,
         {{16, 100, kLine[0]}, {16, 70, kPlot}}},
        {"11: filled bars by sign",
         {11}, {{80, 20, 0}}, 0, 130, 50,
         {{15, 70, kUp}, {24, 110, kDown}, {33, 95, kPlot}}},
        {"12: filled bars in the colour of line 0",
         {12}, {{80}}, 0, 130, 0,
         {{15, 100, kLine[0]}}},
        {"13: area to the top of the pane, then the line",
         {13}, {{50, 50, 50}}, 0, 130, 0,
         {{20, 50, 0x960096}, {20, 100, kPlot}, {40, 50, kPlot}}},
        {"14: four stacked values",
         {14, 14, 14, 14}, {{10}, {10}, {-10}, {10}}, -50, 80, 0,
         {{15, 85, kFill[0]}, {15, 75, kFill[1]}, {15, 95, kFill[2]}, {15, 65, kFill[3]}}},
        {"16: bar ticks in the pen of the group's first line",
         {16, 16, 16, 16}, {{40}, {60}, {20}, {80}}, 0, 130, 0,
         {{16, 90, kLine[0]}, {14, 100, kLine[0]}, {18, 80, kLine[0]}, {18, 100, kPlot}}},
        {"18: zero line, strokes between the lines, up and down lines",
         {18, 18}, {{80, 80}, {40, 40}}, -10, 120, 0,
         {{25, 65, kUp}, {16, 50, kUp}, {16, 90, kDown}, {100, 130, 0x303030}}},
        {"20: a 0 splits the line in a pane whose line 0 is type 20",
         {20}, {{10, 20, 0, 30, 40}}, 0, 130, 0,
         {{16, 130, kLine[0]}, {34, 115, kPlot}, {43, 110, kLine[0]}}},
        {"single valid point: a 2-pixel stub",
         {0}, {{X, 65}}, 0, 130, 0,
         {{25, 75, kLine[0]}, {26, 75, kLine[0]}, {28, 75, kPlot}}},
        {"8: sticks in the line pen at bar centres",
         {8}, {{60}}, 0, 130, 0,
         {{16, 100, kLine[0]}, {16, 70, kPlot}}},
        {"9: sticks coloured by the third of the range",
         {9}, {{20, 50, 80, 100}}, 0, 90, 0,
         {{16, 135, 0xB2B2B2}, {25, 135, 0x989833}, {34, 135, 0x3333FC}, {43, 135, kPlot}}},
        {"15: four bars side by side",
         {15, 15, 15, 15}, {{40}, {40}, {40}, {40}}, 0, 130, 0,
         {{13, 120, kFill[0]}, {15, 120, kFill[1]}, {17, 120, kFill[2]}, {19, 120, kFill[3]}}},
        {"17: four stacked values (the texts need time labels)",
         {17, 17, 17, 17}, {{10}, {10}, {-10}, {10}}, -50, 80, 0,
         {{15, 85, kFill[0]}, {15, 95, kFill[2]}}},
        {"21: direction sticks from half a pane above the base",
         {21}, {{50, 80, 80, 20}}, 0, 130, 0,
         {{16, 80, 0xB2B2B2}, {25, 40, 0x3333FC}, {34, 62, 0xB2B2B2}, {43, 55, 0x989833}, {43, 30, kPlot}}},
        {"22 and 23 draw nothing",
         {22, 23}, {{50}, {50}}, 0, 130, 0,
         {{16, 90, kPlot}, {15, 100, kPlot}}},
    };
    for (const Case& c : cases) {
        Pane p;
        p.valueMin = c.min;
        p.valueMax = c.max;
        p.baseValue = c.base;
        p.Lines(c.types, c.values);
        Picture pic(p);
        for (const Probe& probe : c.probes)
            EXPECT_EQ(probe.colour, pic.At(probe.x, probe.y)) << c.what << " at " << probe.x << "," << probe.y;
    }
}

TEST(DrawChart, DirectionSticksFollowBarDirection) {
    Pane p;
    p.Lines({7}, {{60, 60, 60}});
    p.barDirection[0] = 1;
    p.barDirection[1] = -1;
    p.barDirection[2] = 0;
    Picture pic(p);
    EXPECT_EQ(0x3333FCu, pic.At(16, 100));
    EXPECT_EQ(0x989833u, pic.At(25, 100));
    EXPECT_EQ(0xB2B2B2u, pic.At(34, 100));
}

TEST(DrawChart, CandleRecordsOfType19) {
    Pane p;
    const tagChartCandle candles[2] = {{20, 80, 10, 60}, {0, 0, 0, 0}};
    p.candleRecords = candles;
    p.Lines({19}, {{1, 1}});
    Picture pic(p);
    EXPECT_EQ(kUp, pic.At(13, 100));
    EXPECT_EQ(kPlot, pic.At(15, 100));
    EXPECT_EQ(kPlot, pic.At(24, 100));
}

TEST(DrawChart, SegmentRecordsOfType24) {
    Pane p;
    tagChartSegment segs[3] = {};
    segs[1].firstPrice = 20;
    segs[1].secondPrice = 80;
    segs[2].firstPrice = 30;
    segs[2].secondPrice = 40;
    segs[2].lineFlags = 1;   // continues bar 1's vertical: bar 1 draws none
    p.segmentRecords = segs;
    p.Lines({24}, {{1, 1, 1}});
    Picture pic(p);
    EXPECT_EQ(kPlot, pic.At(25, 100));
    EXPECT_EQ(0x0000C8u, pic.At(34, 105));
}

TEST(DrawChart, LastValueBoxAndNegativeValue) {
    Pane p;
    p.marginRight = 60;   // plot x 10..139, the box from 140 to 199
    p.Lines({0, 0}, {{40, 65}, {10, -5}});
    p.valueMin = -10;
    p.valueMax = 120;   // y = 130 - v
    p.lineRegions[0].lastValueLabel = 1;
    p.lineRegions[1].lastValueLabel = 1;
    Picture pic(p);
    // Line 0: last value 65 at y 65: the line across the plot and the box beside it.
    EXPECT_EQ(0x909090u, pic.At(60, 65));
    EXPECT_EQ(0x555555u, pic.At(140, 60));   // box frame
    EXPECT_EQ(0x727272u, pic.At(142, 57));   // box fill
    // Line 1: -5 at y 135: the line but no box for a negative value.
    EXPECT_EQ(0x909090u, pic.At(60, 135));
    EXPECT_EQ(kBack, pic.At(145, 133));
}

TEST(DrawChart, LineRegionAroundTheDrawnLineAndEmptyForMissingValues) {
    Pane p;
    p.Lines({0, 0}, {{50, 50, 50, 50}, {X, X, X, X}});
    Picture pic(p);
    EXPECT_TRUE(p.LineRegionContains(0, POINT{30, 95}));
    EXPECT_FALSE(p.LineRegionContains(0, POINT{30, 110}));
    EXPECT_FALSE(p.LineRegionContains(0, POINT{5, 90}));     // left of the first point's band
    EXPECT_EQ(nullptr, p.lineRegions[0].region);             // made only when asked for
    HRGN line = p.LineRegion(0);
    ASSERT_NE(nullptr, line);
    EXPECT_EQ(line, p.lineRegions[0].region);
    EXPECT_TRUE(::PtInRegion(line, 30, 95));    // 5 px below the line at y 90
    EXPECT_TRUE(::PtInRegion(line, 30, 82));
    EXPECT_FALSE(::PtInRegion(line, 30, 110));
    EXPECT_EQ(4, p.lineRegions[0].pointCount);
    EXPECT_EQ(16, p.lineRegions[0].points[0]);
    EXPECT_EQ(90, p.lineRegions[0].points[1]);
    EXPECT_EQ(nullptr, p.LineRegion(1));
    EXPECT_FALSE(p.LineRegionContains(1, POINT{30, 90}));
    EXPECT_EQ(0, p.lineRegions[1].pointCount);
    // Hidden lines draw nothing.
    p.lineRegions[0].shown = 0;
    Picture hidden(p);
    EXPECT_EQ(kPlot, hidden.At(30, 90));
}

TEST(DrawChart, HighlightDotsOnShortAndLongSeries) {
    for (int n : {3, 9, 40}) {
        Pane p;
        std::vector<double> v(n, 50);
        p.Lines({0}, {v});
        p.lineRegions[0].highlighted = 1;
        Picture pic(p);   // fewer than 10 bars: no division by zero
        if (n == 40) {
            EXPECT_EQ(0xFFFFFFu, pic.At(25, 88)) << "dot of point 1";
        }
        EXPECT_EQ(kLine[0], pic.At(16, 90)) << n;
    }
}

TEST(DrawChart, CloseLinePaneNeverWritesPastLine24) {
    Pane p;
    p.paneKind = kPaneKindCloseLine;
    std::vector<tagHistoryData> bars = {Bar(1, 1, 1, 40), Bar(1, 1, 1, 50)};
    p.mainDaily = bars.data();
    ASSERT_EQ(1, p.AllocBuffers(24, 20, 3, 3));
    p.barCount = 2;
    p.SetPen(kPenLineFirst + 5, 0x4080C0, 1, PS_SOLID);
    Picture pic(p);
    EXPECT_EQ(40, p.ChartOutputLine[24][0]);
    EXPECT_EQ(50, p.ChartOutputLine[24][1]);
    EXPECT_EQ(0x4080C0u, pic.At(16, 100));   // the close line from (16, 100) to (25, 90)

    p.lineCount = 25;   // no line left for the close line
    Picture full(p);
    EXPECT_EQ(40, p.ChartOutputLine[24][0]);
}

TEST(DrawChart, CountsBeyondTheTablesAreBounded) {
    Pane p;
    p.Lines({0}, {{50, 50}});
    p.barCount = 1 << 30;   // more bars than the arrays hold
    p.timeLabelCount = 100000;
    p.valueLabelCount = 1000;
    p.evenLabelCount = 1000;
    p.hGridCount = 1 << 30;
    p.evenGridCount = 1 << 30;
    p.useGridSlots = 1;
    for (int& slot : p.gridSlots) slot = 3;   // no terminating 0
    p.fixedGridCount = 100;
    p.priceDecimals = 99;
    p.lineRegions[0].lastValueLabel = 1;
    std::memset(p.timeLabels, 0x41, sizeof p.timeLabels);   // unterminated texts
    std::memset(p.valueLabels, 0x41, sizeof p.valueLabels);
    Picture pic(p);
    EXPECT_EQ(kBack, pic.At(2, 2));
    p.lineCount = 1000;
    p.overlayCount = 99;
    Picture again(p);
    EXPECT_EQ(kBack, again.At(2, 2));
}

TEST(DrawChart, SignalsBoundTextAndIcon) {
    Pane p;
    p.Lines({0}, {{X, X, X, X}});
    // A 12 x 12 icon of one colour stands in for the last signal icon.
    std::vector<DWORD> colour(144, 0xFF00C0FF);
    std::vector<BYTE> mask(2 * 12, 0);
    ICONINFO info = {TRUE, 0, 0, ::CreateBitmap(12, 12, 1, 1, mask.data()), ::CreateBitmap(12, 12, 1, 32, colour.data())};
    p.signalIcons[12] = ::CreateIconIndirect(&info);
    ::DeleteObject(info.hbmMask);
    ::DeleteObject(info.hbmColor);
    ASSERT_NE(nullptr, p.signalIcons[12]);
    tagChartSignalMark s = {};
    std::memset(s.text, 'W', sizeof s.text);   // ten characters, no terminator
    s.icon = 99;
    s.bar = 2;   // centre x 34
    s.value = 50;
    s.placement = 0;
    s.shown = 1;
    p.signalList.push_back(s);
    Picture pic(p);
    // Icon 99 shows the last icon, left edge at x - 6, top at the value's y - 6.
    EXPECT_EQ(0xFFC000u, pic.At(30, 88));
}

TEST(DrawChart, BeforeAndAfterDrawAreSentWithTheMemoryDC) {
    testkit::RecorderWindow module;
    Pane p;
    p.notifyWnd = module.hwnd();
    p.Lines({0}, {{50, 50, 50, 50}});
    std::vector<UINT> order;
    COLORREF underBefore = 1;
    module.onMessage = [&](UINT msg, WPARAM, LPARAM lParam, bool* handled) -> LRESULT {
        HDC dc = reinterpret_cast<HDC>(lParam);
        if (msg == UWM_PANE_BEFOREDRAW) {
            order.push_back(msg);
            underBefore = ::GetPixel(dc, 30, 90);
            RECT r{20, 80, 40, 100};   // under the line
            ::SetBkColor(dc, 0x0000AA);
            ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
        } else if (msg == UWM_PANE_AFTERDRAW) {
            order.push_back(msg);
            ::SetPixel(dc, 30, 90, 0xAA0000);   // over the line
        }
        *handled = false;
        return 0;
    };
    Picture pic(p);
    ASSERT_EQ(2u, order.size());
    EXPECT_EQ(UWM_PANE_BEFOREDRAW, order[0]);
    EXPECT_EQ(UWM_PANE_AFTERDRAW, order[1]);
    EXPECT_EQ(kPlot, underBefore);               // background only, no line yet
    EXPECT_EQ(0x0000AAu, pic.At(25, 95));         // the module's underlay stays under the picture
    EXPECT_EQ(kLine[0], pic.At(22, 90));          // the line is drawn over it
    EXPECT_EQ(0xAA0000u, pic.At(30, 90));         // the module's overlay is on top
}

}  // namespace

namespace {

// A dense line (many bars per pixel column): the pane joins the points of a column, which must
// leave both the drawn pixels and the hit test exactly as every point would give them.
TEST(DrawChart, DenseLineDrawsAndHitTestsLikeEveryPoint) {
    Pane p;
    p.barLayout = 0;
    p.barWidth = 1;
    const int n = 2000;
    std::vector<double> v(n);
    unsigned seed = 7;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        v[i] = 65 + 40 * std::sin(i * 0.01) + static_cast<int>((seed >> 16) % 21) - 10;
    }
    p.drawTypes[0] = 0;
    ASSERT_EQ(1, p.AllocBuffers(1, n, 0, 0));
    std::memcpy(p.ChartOutputLine[0], v.data(), n * sizeof(double));
    p.barCount = n;
    Picture pic(p);
    const tagChartLineRegion& r = p.lineRegions[0];
    ASSERT_EQ(n, r.pointCount);
    std::vector<POINT> all(n);
    for (int i = 0; i < n; ++i) all[i] = POINT{r.points[2 * i], r.points[2 * i + 1]};

    DibSurface every(200, 150);
    every.Fill(kPlot);
    {
        HPEN pen = ::CreatePen(PS_SOLID, 1, kLine[0]);
        HGDIOBJ old = ::SelectObject(every.dc(), pen);
        ::Polyline(every.dc(), all.data(), n);
        ::SelectObject(every.dc(), old);
        ::DeleteObject(pen);
    }
    int differ = 0, drawn = 0;
    for (int y = 11; y < 140; ++y) {
        for (int x = 11; x < 189; ++x) {
            const bool a = pic.At(x, y) == kLine[0], b = every.Pixel(x, y) == kLine[0];
            differ += a != b;
            drawn += a;
        }
    }
    EXPECT_GT(drawn, 500);
    EXPECT_EQ(0, differ);

    int mismatches = 0, inside = 0;
    for (int y = 0; y < 150; y += 3) {
        for (int x = 0; x < 200; x += 3) {
            bool brute = false;
            for (int i = 0; i + 1 < n && !brute; ++i) {
                if (all[i].x == all[i + 1].x && all[i].y == all[i + 1].y) continue;
                brute = quorChartBase::PointInBand(all[i], all[i + 1], POINT{x, y});
            }
            mismatches += brute != p.LineRegionContains(0, POINT{x, y});
            inside += brute;
        }
    }
    EXPECT_GT(inside, 100);
    EXPECT_EQ(0, mismatches);
    // The region made on demand agrees away from its edges.
    HRGN region = p.LineRegion(0);
    ASSERT_NE(nullptr, region);
    EXPECT_TRUE(::PtInRegion(region, all[1000].x, all[1000].y));
    EXPECT_FALSE(::PtInRegion(region, all[1000].x, 2));
}

}  // namespace

namespace {

TEST(DrawChart, OverlayCandlesInTheirSecondPenWithBodyRegion) {
    constexpr COLORREF kSecond = 0xC0C000;
    Pane p;
    p.paneKind = kPaneKindCandles;
    p.SetPen(kPenSecondFirst, kSecond, 1, PS_SOLID);
    ASSERT_EQ(1, p.AllocBuffers(0, 20, 1, 1));
    // Overlay prices carry one more decimal: divided by ten times the divisor.
    p.PaneBarBuffers[0].shownDaily[0] = Bar(200, 800, 100, 600);   // rising: hollow
    p.PaneBarBuffers[0].shownDaily[1] = Bar(600, 700, 150, 200);   // falling: filled
    p.barCount = 2;
    Picture pic(p);
    EXPECT_EQ(kSecond, pic.At(13, 100));
    EXPECT_EQ(kPlot, pic.At(15, 100));
    EXPECT_EQ(kSecond, pic.At(24, 100));
    const int overlay = kChartLineMax;
    EXPECT_TRUE(p.LineRegionContains(overlay, POINT{15, 100}));   // inside a body
    EXPECT_TRUE(p.LineRegionContains(overlay, POINT{24, 90}));
    EXPECT_FALSE(p.LineRegionContains(overlay, POINT{15, 40}));   // on the wick, off the body
    HRGN bodies = p.LineRegion(overlay);
    ASSERT_NE(nullptr, bodies);
    EXPECT_TRUE(::PtInRegion(bodies, 15, 100));
    EXPECT_FALSE(::PtInRegion(bodies, 20, 100));   // between the bars
}

}  // namespace

namespace {

TEST(DrawChart, AreaUnderTheChosenLine) {
    Pane p;
    p.Lines({0, 0}, {{50, 50, 50, 50}, {100, 100, 100, 100}});
    p.fillArea = 1;
    p.fillAreaLine = 0;
    p.areaColour = 0x213736;
    Picture pic(p);
    EXPECT_EQ(0x213736u, pic.At(30, 120));   // under line 0 (y 90) down to the plot bottom
    EXPECT_EQ(0x213736u, pic.At(12, 130));   // from the left edge of the plot
    EXPECT_EQ(kPlot, pic.At(30, 80));
    EXPECT_EQ(kPlot, pic.At(50, 120));       // right of the last point
    p.fillAreaLine = 7;                      // not a line in use: no area
    Picture none(p);
    EXPECT_EQ(kPlot, none.At(30, 120));
}

TEST(DrawChart, SignalMarkersStackByPlacement) {
    Pane p;
    p.Lines({0}, {{X, X, X, X, X}});
    std::vector<DWORD> colour(144, 0xFF00C0FF);
    std::vector<BYTE> mask(2 * 12, 0);
    ICONINFO info = {TRUE, 0, 0, ::CreateBitmap(12, 12, 1, 1, mask.data()), ::CreateBitmap(12, 12, 1, 32, colour.data())};
    for (int k = 0; k < kChartSignalIcons; ++k) p.signalIcons[k] = ::CreateIconIndirect(&info);
    ::DeleteObject(info.hbmMask);
    ::DeleteObject(info.hbmColor);
    auto mark = [](int bar, int placement, int shown) {
        tagChartSignalMark s = {};
        s.bar = bar;
        s.value = 50;   // y 90
        s.placement = placement;
        s.shown = shown;
        return s;
    };
    p.signalList = {mark(2, 1, 1), mark(2, 1, 1), mark(2, 2, 1), mark(3, 2, 1), mark(0, 0, 1), mark(4, 0, 0)};
    Picture pic(p);
    const COLORREF icon = 0xFFC000;
    // Bar 2 (x 34, icons from x 28): down from y 90, then 102; up at 78.
    EXPECT_EQ(icon, pic.At(30, 95));
    EXPECT_EQ(icon, pic.At(30, 107));
    EXPECT_EQ(icon, pic.At(30, 83));
    EXPECT_EQ(kPlot, pic.At(30, 118));
    EXPECT_EQ(kPlot, pic.At(30, 70));
    // Bar 3 (x 43): a new x starts the count again, so the first upward marker sits at 78.
    EXPECT_EQ(icon, pic.At(40, 83));
    EXPECT_EQ(kPlot, pic.At(40, 95));
    // Bar 0 and hidden markers are not drawn.
    EXPECT_EQ(kPlot, pic.At(13, 90));
    EXPECT_EQ(kPlot, pic.At(50, 88));
    p.showTitle = 0;   // markers off
    Picture off(p);
    EXPECT_EQ(kPlot, off.At(30, 95));
}

}  // namespace

namespace {

TEST(DrawChart, Type10BarsTakeTheMainBarsColours) {
    Pane p;
    std::vector<tagHistoryData> bars = {Bar(20, 80, 10, 60), Bar(60, 70, 15, 20), Bar(0, 5, 5, 0)};
    p.mainDaily = bars.data();
    p.Lines({10}, {{60, 60, 60}});
    Picture pic(p);
    EXPECT_EQ(kUp, pic.At(13, 100));     // rising: hollow in the up pen
    EXPECT_EQ(kPlot, pic.At(15, 100));
    EXPECT_EQ(kDown, pic.At(24, 100));   // falling: filled
    EXPECT_EQ(kPlot, pic.At(33, 100));   // open and close 0: skipped
}

TEST(DrawChart, DragBoxWithCornersInAnyOrder) {
    Pane p;
    p.SetPen(kPenSpecial, 0x00AAFF, 1, PS_SOLID);
    p.SetDragState(120, 100, 40, 30);   // right/bottom corner first
    Picture hidden(p);
    EXPECT_EQ(kPlot, hidden.At(40, 60));
    p.dragBoxShown = 1;
    Picture pic(p);
    EXPECT_EQ(0x00AAFFu, pic.At(40, 60));
    EXPECT_EQ(0x00AAFFu, pic.At(80, 30));
    EXPECT_EQ(0x00AAFFu, pic.At(119, 60));
    EXPECT_EQ(kPlot, pic.At(80, 60));   // not filled
}

}  // namespace

namespace {

// barDirection holds 14,400 bars; a pane with more bars colours the rest as unchanged instead
// of reading past the table.
TEST(DrawChart, DirectionSticksBeyondTheDirectionTable) {
    Pane p;
    p.drawTypes[0] = 7;
    ASSERT_EQ(1, p.AllocBuffers(1, 15000, 0, 0));
    for (int i = 0; i < 15000; ++i) p.ChartOutputLine[0][i] = 60;
    p.barCount = 15000;
    p.barLayout = 0;
    p.barWidth = p.barGap = 0.000001;   // every stick in the first columns
    std::fill(std::begin(p.barDirection), std::end(p.barDirection), 1);
    Picture pic(p);
    EXPECT_EQ(0xB2B2B2u, pic.At(10, 100));   // the last sticks drawn, unchanged, over the rising ones
}

}  // namespace

namespace {

// How many pixels of two pictures of the same size differ.
int DifferingPixels(const DibSurface& a, const DibSurface& b) {
    int differ = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) differ += a.bits()[y * a.width() + x] != b.bits()[y * b.width() + x];
    return differ;
}

// A pane with labels, lines of several types and candles: most of what one paint sets in a DC.
void Busy(Pane& p, int shift) {
    p.marginLeft = 40;
    p.hGridCount = 3;
    p.evenGridCount = 2;
    p.barLayout = 1;
    std::vector<std::vector<double>> values(3, std::vector<double>(12));
    for (int i = 0; i < 12; ++i) {
        values[0][i] = 20 + (i * 7 + shift) % 90;
        values[1][i] = 60 + (i * 13 + shift) % 50 - 25;
        values[2][i] = (i * 5 + shift) % 40;
    }
    p.Lines({0, 1, 3}, values);
    p.lineRegions[0].lastValueLabel = 1;
    p.marginRight = 60;
    p.evenLabelCount = 3;
    for (int k = 0; k < 3; ++k) {
        tagChartValueLabel& l = p.valueLabels[k];
        l = tagChartValueLabel{};
        l.colour = 0x00FFFF;
        swprintf(l.left, 32, L"%d", 100 - 40 * k + shift);
        swprintf(l.right, 16, L"%d%%", k + shift);
    }
}

// Panes draw with shared pens, brushes and fonts: a pane that goes (or sets other colours)
// leaves the others' objects alive, and they paint as before.
TEST(DrawChart, APaneThatGoesLeavesTheOthersSharedPensAlive) {
    Pane stays;
    Busy(stays, 5);
    DibSurface before(200, 150);
    stays.DrawChart(before.dc());
    {
        auto goes = std::make_unique<Pane>();
        Busy(*goes, 5);
        EXPECT_EQ(stays.labelPen.get(), goes->labelPen.get()) << "one pen for both panes";
        EXPECT_EQ(stays.barTextFont.get(), goes->barTextFont.get());
        EXPECT_EQ(stays.PenAt(kPenLineFirst), goes->PenAt(kPenLineFirst));
        goes->SetPen(kPenLineFirst, 0x123456, 1, PS_SOLID);   // its own colour: a pen of its own
        EXPECT_NE(stays.PenAt(kPenLineFirst), goes->PenAt(kPenLineFirst));
        DibSurface other(200, 150);
        goes->DrawChart(other.dc());
    }
    for (HGDIOBJ h : {(HGDIOBJ)stays.labelPen.get(), (HGDIOBJ)stays.labelBrush.get(), (HGDIOBJ)stays.highlightPen.get(),
                      (HGDIOBJ)stays.barTextFont.get(), (HGDIOBJ)stays.PenAt(kPenLineFirst), (HGDIOBJ)stays.PenAt(kPenUp)})
        EXPECT_NE(0u, ::GetObjectType(h)) << "still alive after the other pane went";
    DibSurface after(200, 150);
    stays.DrawChart(after.dc());
    EXPECT_EQ(0, DifferingPixels(before, after));
}

// The pane keeps its picture from paint to paint and makes a new one only for a new size; a
// paint into the kept picture shows exactly what a new pane's first paint shows, whatever the
// picture showed before and whatever a module left selected or set in its DC.
TEST(DrawChart, KeptPicturePaintsLikeAFreshOne) {
    Pane kept;
    Busy(kept, 0);
    DibSurface first(200, 150);
    kept.DrawChart(first.dc());
    HDC dc = kept.MemoryDC();
    ASSERT_NE(nullptr, dc);
    const HGDIOBJ bitmap = ::GetCurrentObject(dc, OBJ_BITMAP);
    // What a module's before- or after-draw hook might leave behind.
    ::SetTextColor(dc, 0x0000FF);
    ::SetBkColor(dc, 0xFF0000);
    ::SetBkMode(dc, OPAQUE);
    ::SetTextAlign(dc, TA_BOTTOM | TA_RIGHT);
    ::SetROP2(dc, R2_XORPEN);
    ::SelectObject(dc, ::GetStockObject(BLACK_BRUSH));
    ::SelectObject(dc, ::GetStockObject(SYSTEM_FIXED_FONT));
    HRGN clip = ::CreateRectRgn(0, 0, 20, 20);
    ::SelectClipRgn(dc, clip);
    ::DeleteObject(clip);

    Busy(kept, 17);
    DibSurface again(200, 150);
    kept.DrawChart(again.dc());
    EXPECT_EQ(dc, kept.MemoryDC());
    EXPECT_EQ(bitmap, ::GetCurrentObject(kept.MemoryDC(), OBJ_BITMAP)) << "the picture is made once";

    Pane fresh;
    Busy(fresh, 17);
    DibSurface once(200, 150);
    fresh.DrawChart(once.dc());
    EXPECT_EQ(0, DifferingPixels(again, once));
    EXPECT_GT(DifferingPixels(first, once), 100) << "the two scenes differ";

    // A new size: a new picture of that size.
    kept.width = 180;
    DibSurface narrow(200, 150);
    kept.DrawChart(narrow.dc());
    BITMAP info = {};
    ASSERT_NE(0, ::GetObjectW(::GetCurrentObject(kept.MemoryDC(), OBJ_BITMAP), sizeof info, &info));
    EXPECT_EQ(180, info.bmWidth);
    EXPECT_EQ(150, info.bmHeight);

    // The scratch picture is kept the same way and handed over in a fresh state.
    HDC scratch = kept.ScratchDC(kept.MemoryDC());
    ASSERT_NE(nullptr, scratch);
    const HGDIOBJ scratchBitmap = ::GetCurrentObject(scratch, OBJ_BITMAP);
    ::SetTextColor(scratch, 0x0000FF);
    ::SelectObject(scratch, ::GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(scratch, kept.ScratchDC(kept.MemoryDC()));
    EXPECT_EQ(scratchBitmap, ::GetCurrentObject(scratch, OBJ_BITMAP));
    EXPECT_EQ(0x000000u, ::GetTextColor(scratch));
    EXPECT_EQ(::GetStockObject(WHITE_BRUSH), ::GetCurrentObject(scratch, OBJ_BRUSH));
}

}  // namespace

namespace {

// The candles, bars and sticks as the pane drew them one GDI call at a time, with a brush made
// for every falling body: the pictures the batched renderers must keep showing.
struct OneByOne {
    const Pane& p;
    HDC dc;
    void Pen(HPEN pen) { ::SelectObject(dc, pen ? static_cast<HGDIOBJ>(pen) : ::GetStockObject(WHITE_PEN)); }
    void Line(int x1, int y1, int x2, int y2) {
        ::MoveToEx(dc, x1, y1, nullptr);
        ::LineTo(dc, x2, y2);
    }
    void VLine(int x, int y1, int y2) { Line(x, std::min(y1, y2), x, std::max(y1, y2) + 1); }
    void Box(int l, int t, int r, int b, const COLORREF* fill) {
        HBRUSH brush = fill ? ::CreateSolidBrush(*fill) : nullptr;
        HGDIOBJ old = ::SelectObject(dc, brush ? static_cast<HGDIOBJ>(brush) : ::GetStockObject(NULL_BRUSH));
        ::Rectangle(dc, l, t, r, b);
        ::SelectObject(dc, old);
        if (brush) ::DeleteObject(brush);
    }
    int Y(double v) const { return p.ValueToY(v, 0, 1); }

    // The main series (overlay -1) or an overlay's, as candles.
    void Candles(const tagHistoryData* bars, int count, int overlay) {
        const double div = overlay >= 0 ? 10 : 1;
        HPEN pen = nullptr;
        double prevClose = 0;
        bool havePrev = false;
        const int bw = static_cast<int>(p.barWidth);
        HPEN up = overlay >= 0 ? p.secondPens[overlay].get() : p.upDownPens[0].get();
        HPEN down = overlay >= 0 ? p.secondPens[overlay].get() : p.upDownPens[1].get();
        const COLORREF fill = overlay >= 0 ? p.secondColours[overlay] : p.downColour;
        for (int i = 0; i < count; ++i) {
            const tagHistoryData& r = bars[i];
            if (r.open == 0 && r.high == 0 && r.low == 0 && r.close == 0) continue;
            const double o = r.open / div, h = r.high / div, l = r.low / div, c = r.close / div;
            const int left = p.BarLeftX(i), cx = left + bw / 2;
            const int yo = Y(o), yc = Y(c), yh = Y(h), yl = Y(l);
            int lowerEnd;
            if (c > o) {
                Pen(pen = up);
                if (c < h) VLine(cx, yh, yc);
                if (p.barWidth >= 2) Box(left, yc, left + bw, yo + 1, nullptr);
                else VLine(cx, yc, yo);
                lowerEnd = yo;
            } else if (c < o) {
                Pen(pen = down);
                VLine(cx, yh, yo);
                if (p.barWidth >= 2) Box(left, yo, left + bw, yc + 1, &fill);
                else VLine(cx, yo, yc);
                lowerEnd = yc;
            } else {
                if (overlay >= 0 || (havePrev && prevClose < c)) pen = up;
                else if (havePrev && prevClose > c) pen = down;
                else if (!pen) pen = p.upDownPens[2].get();
                Pen(pen);
                VLine(cx, yh, yo);
                Line(left, yo, left + std::max(bw, 1), yo);
                lowerEnd = yo;
            }
            if (yl > lowerEnd) VLine(cx, lowerEnd, yl);
            prevClose = c;
            havePrev = true;
        }
    }

    // Type 7 sticks in even layout, coloured by barDirection.
    void DirectionColouredSticks(const double* v, int count) {
        const double step = p.barWidth + p.barGap;
        const int baseY = Y(p.baseValue);
        for (int i = 0; i < count; ++i) {
            const int d = p.barDirection[i];
            Pen(p.directionPens[d > 0 ? 0 : d < 0 ? 1 : 2].get());
            VLine(static_cast<int>(p.marginLeft + i * step), baseY, Y(v[i]));
        }
    }
};

// `p` painted whole, and through the kept layer, whose strokes are set in the layer's own pixels:
// `check` sees each picture.
template <class Check>
void WholeAndLayered(Pane& p, Check&& check) {
    for (const int keep : {0, 1}) {
        SCOPED_TRACE(keep ? "kept layer" : "whole");
        p.keepStaticLayer = keep;
        p.InvalidateStaticLayer();
        const Picture picture(p);
        check(picture);
    }
}

// Bars of a random walk; some unchanged, some all zero (not drawn).
std::vector<tagHistoryData> Walk(int n, unsigned seed, int level) {
    std::vector<tagHistoryData> bars(n);
    int price = level;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int r = static_cast<int>((seed >> 16) % 1000);
        if (r % 17 == 0) continue;
        price = std::max(25, std::min(105, price + r % 21 - 10));
        const int close = r % 5 == 0 ? price : price + r % 13 - 6;
        bars[i] = Bar(price, std::max(price, close) + r % 9, std::min(price, close) - r % 7, close);
    }
    return bars;
}

// Candles of the main series and of two overlays, wide and so narrow that several bars share a
// pixel column, drawn by the pane and one call at a time over the same empty pane: the same
// pixels.
TEST(DrawChart, BatchedCandlesMatchTheOneByOnePicture) {
    constexpr COLORREF kSecond[2] = {0xC0C000, 0x8040FF};
    struct Case {
        double barWidth, barGap;
        int bars;
    };
    for (const Case& c : {Case{6, 3, 20}, Case{3, 1, 45}, Case{1, 1, 90}, Case{0.4, 0.3, 260}}) {
        SCOPED_TRACE(c.bars);
        Pane p;
        p.paneKind = kPaneKindCandles;
        p.barWidth = c.barWidth;
        p.barGap = c.barGap;
        p.SetPen(kPenSecondFirst, kSecond[0], 1, PS_SOLID);
        p.SetPen(kPenSecondFirst + 1, kSecond[1], 1, PS_SOLID);
        p.secondColours[0] = kSecond[0];
        p.secondColours[1] = kSecond[1];
        ASSERT_EQ(1, p.AllocBuffers(0, c.bars, 2, 2));
        std::vector<tagHistoryData> main = Walk(c.bars, 11, 60), over[2] = {Walk(c.bars, 5, 40), Walk(c.bars, 9, 90)};
        for (int h = 0; h < 2; ++h) {
            for (tagHistoryData& b : over[h]) b.open *= 10, b.high *= 10, b.low *= 10, b.close *= 10;
            std::copy(over[h].begin(), over[h].end(), p.PaneBarBuffers[h].shownDaily);
        }
        p.overlayCount = 2;
        p.barCount = c.bars;

        p.mainDaily = nullptr;
        p.overlayCount = 0;
        Picture reference(p);   // the empty pane
        OneByOne old{p, reference.surface.dc()};
        {
            HGDIOBJ pen = ::GetCurrentObject(old.dc, OBJ_PEN);
            for (int h = 0; h < 2; ++h) old.Candles(over[h].data(), c.bars, h);
            old.Candles(main.data(), c.bars, -1);
            ::SelectObject(old.dc, pen);
        }
        p.mainDaily = main.data();
        p.overlayCount = 2;
        WholeAndLayered(p, [&](const Picture& batched) {
            EXPECT_EQ(0, DifferingPixels(batched.surface, reference.surface));
            Pane empty;
            Picture blank(empty);
            EXPECT_GT(DifferingPixels(batched.surface, blank.surface), 200) << "candles were drawn";
        });
    }
}

// Volume sticks in even layout, thousands of them over a few hundred columns with the
// direction changing at random: the pixels of one stick at a time.
TEST(DrawChart, BatchedSticksMatchTheOneByOnePicture) {
    const int n = 3000;
    Pane p;
    p.barLayout = 0;
    p.barWidth = 0.03;
    p.barGap = 0.03;
    p.drawTypes[0] = 7;
    ASSERT_EQ(1, p.AllocBuffers(1, n, 0, 0));
    std::vector<double> v(n);
    unsigned seed = 3;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        v[i] = (seed >> 16) % 120;
        p.barDirection[i] = static_cast<int>((seed >> 8) % 3) - 1;
    }
    p.lineCount = 1;
    p.barCount = n;
    quorCalc_setinvalid(p.ChartOutputLine[0], n);
    Picture empty(p);       // nothing drawn for invalid values
    Picture reference(p);
    OneByOne old{p, reference.surface.dc()};
    HGDIOBJ pen = ::GetCurrentObject(old.dc, OBJ_PEN);
    old.DirectionColouredSticks(v.data(), n);
    ::SelectObject(old.dc, pen);
    std::memcpy(p.ChartOutputLine[0], v.data(), n * sizeof(double));
    WholeAndLayered(p, [&](const Picture& batched) {
        EXPECT_EQ(0, DifferingPixels(batched.surface, reference.surface));
        EXPECT_GT(DifferingPixels(batched.surface, empty.surface), 2000) << "sticks were drawn";
    });
}

}  // namespace

namespace {

// Two dense lines with hit regions (the second bridges a run of zeros) over 2,000 bars.
void DenseLines(Pane& p, int step) {
    const int n = 2000;
    p.barLayout = 0;
    p.barWidth = 180.0 / n;   // bars of ten days of minutes: a fraction of a pixel each
    p.barGap = 0;
    p.drawTypes[0] = p.drawTypes[1] = 0;
    if (p.capacity < n) ASSERT_EQ(1, p.AllocBuffers(2, n, 0, 0));
    for (int i = 0; i < n; ++i) {
        p.ChartOutputLine[0][i] = 65 + 40 * std::sin(i * 0.01) + (i * 7919 % 21) - 10;
        p.ChartOutputLine[1][i] = i >= 900 && i < 950 ? 0 : 40 + 30 * std::cos(i * 0.013);
    }
    // Each tick moves the last bars of both lines.
    for (int k = 1; k <= step; ++k) {
        p.ChartOutputLine[0][n - 1] = 10 + 37 * k % 110;
        p.ChartOutputLine[0][n - 2] = 120 - 23 * k % 100;
        p.ChartOutputLine[1][n - 1] = 20 + 41 * k % 100;
    }
    p.barCount = n;
}

}  // namespace

// A tick painted from its first changed bar over the kept picture gives the pixels and the hit
// regions of a whole paint, tick after tick.
TEST(DrawChart, APaintFromALaterBarIsAWholePaint) {
    Pane kept;
    DenseLines(kept, 0);
    DibSurface first(200, 150);
    kept.DrawChart(first.dc());
    // The target shows the last picture, as the pane's window does: the partial paint copies
    // only what it painted again onto it.
    DibSurface shown(200, 150);
    kept.DrawChart(shown.dc());
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        DenseLines(kept, step);
        kept.DrawChartFrom(shown.dc(), 1998);
        DibSurface partial(200, 150);
        ::BitBlt(partial.dc(), 0, 0, 200, 150, kept.MemoryDC(), 0, 0, SRCCOPY);
        ::GdiFlush();

        Pane whole;
        DenseLines(whole, step);
        DibSurface all(200, 150);
        whole.DrawChart(all.dc());
        EXPECT_EQ(0, DifferingPixels(partial, all)) << "the kept picture";
        EXPECT_EQ(0, DifferingPixels(shown, all)) << "the target";
        EXPECT_GT(DifferingPixels(partial, first), 0) << "the tick moved the last bars";
        for (int m = 0; m < 2; ++m) {
            const tagChartLineRegion &a = kept.lineRegions[m], &b = whole.lineRegions[m];
            ASSERT_EQ(b.pointCount, a.pointCount) << "line " << m;
            EXPECT_EQ(0, std::memcmp(a.points, b.points, sizeof(int32_t) * 2 * b.pointCount)) << "line " << m;
            int mismatches = 0, inside = 0;
            for (int y = 0; y < 150; y += 2) {
                for (int x = 0; x < 200; x += 2) {
                    const bool in = whole.LineRegionContains(m, POINT{x, y});
                    mismatches += in != kept.LineRegionContains(m, POINT{x, y});
                    inside += in;
                }
            }
            EXPECT_GT(inside, 100) << "line " << m;
            EXPECT_EQ(0, mismatches) << "line " << m;
            HRGN keptBands = kept.LineRegion(m), wholeBands = whole.LineRegion(m);
            ASSERT_NE(nullptr, wholeBands);
            EXPECT_TRUE(keptBands && ::EqualRgn(keptBands, wholeBands)) << "line " << m << ": the hit region of every band";
        }
    }
}

namespace {

// A pane of candles and a line whose module draws a box over every paint (the titles of a chart)
// and sometimes on the kept picture between paints (the values under the mouse).
struct OverlaidPane {
    testkit::RecorderWindow module;
    Pane p;
    std::vector<tagHistoryData> bars = Walk(12, 21, 60);
    RECT box{};
    explicit OverlaidPane(int keep) {
        p.keepStaticLayer = keep;
        p.notifyWnd = module.hwnd();
        p.Daily(kPaneKindCandles, bars);
        std::vector<double> line(12);
        for (int i = 0; i < 12; ++i) line[i] = 30 + (i * 37) % 70;
        p.Lines({0}, {line});
        p.mainDaily = bars.data();
        module.onMessage = [this](UINT msg, WPARAM, LPARAM lParam, bool* handled) -> LRESULT {
            if (msg == UWM_PANE_AFTERDRAW && !::IsRectEmpty(&box)) {
                HDC dc = reinterpret_cast<HDC>(lParam);
                ::SetBkColor(dc, 0x3366CC);
                ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &box, nullptr, 0, nullptr);
            }
            *handled = false;
            return 0;
        };
    }
    void Tick(int close) {
        tagHistoryData& last = bars.back();
        last.close = std::max(last.low, std::min(last.high, close));
    }
};

}  // namespace

// The kept layer under a module's overlay: before each paint what the last overlay (and anything
// drawn on the picture since) covered is taken off again. Whether the overlay stays where it
// was, moves, grows past the pixels kept under it, goes, or the module draws elsewhere between
// two paints, every picture is the one a whole paint of the same scene gives; a tick redraws
// only the last bar whenever what lay over the layer can be taken off.
TEST(DrawChart, TheOverlayIsTakenOffTheKeptLayerBeforeATick) {
    struct Step {
        const char* name;
        RECT box;
        POINT between;      // a pixel the module sets on the picture before the paint (x < 0: none)
        bool lastBarOnly;   // the paint redraws only the last bar's columns
    };
    const Step steps[] = {
        {"first paint", {0, 0, 200, 12}, {-1, 0}, false},
        // A fresh layer keeps nothing under its first overlay (a copy of it all would cost a
        // whole paint): the next paint is whole, and keeps the rows its titles take.
        {"the same titles, nothing kept under the first", {0, 0, 200, 12}, {-1, 0}, false},
        {"the same titles again", {0, 0, 200, 12}, {-1, 0}, true},
        {"shorter titles", {0, 2, 90, 11}, {-1, 0}, true},
        {"titles grown past what was kept", {0, 0, 150, 40}, {-1, 0}, true},
        {"after them", {0, 0, 150, 40}, {-1, 0}, false},
        {"steady again", {0, 0, 150, 40}, {-1, 0}, true},
        {"a pixel set between paints", {0, 0, 150, 40}, {100, 100}, false},
        {"after it", {0, 0, 150, 40}, {-1, 0}, true},
        {"no overlay", {}, {-1, 0}, true},
        {"the overlay back", {0, 0, 150, 40}, {-1, 0}, true},
        {"after it came back", {0, 0, 150, 40}, {-1, 0}, false},
        {"a box low in the plot", {150, 100, 190, 130}, {-1, 0}, true},
    };
    OverlaidPane layered(1);
    int close = layered.bars.back().close;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        close += 3;
        layered.Tick(close);
        layered.box = s.box;
        if (s.between.x >= 0) ::SetPixel(layered.p.MemoryDC(), s.between.x, s.between.y, 0x00FF00);
        const int before = layered.p.lastBarPaints;
        DibSurface shown(200, 150);
        layered.p.DrawChart(shown.dc());
        EXPECT_EQ(s.lastBarOnly ? before + 1 : before, layered.p.lastBarPaints);

        OverlaidPane whole(0);
        whole.Tick(close);
        whole.box = s.box;
        DibSurface expected(200, 150);
        whole.p.DrawChart(expected.dc());
        EXPECT_EQ(0, DifferingPixels(shown, expected));
        DibSurface kept(200, 150);
        ::BitBlt(kept.dc(), 0, 0, 200, 150, layered.p.MemoryDC(), 0, 0, SRCCOPY);
        EXPECT_EQ(0, DifferingPixels(kept, expected)) << "the picture kept for the cross-hair";
    }
}

// The grid set in the kept layer's own pixels: the dotted lines show the dots the dotted pen
// draws, the solid ones the solid pen's pixels, for every grid the pane can have (even, by slots
// with fixed lines, rows with the middle one solid) in every colour and pen width, at odd and even
// margins, and again when a tick redraws only the last bar's columns.
TEST(DrawChart, GridInTheLayersPixelsMatchesTheGridPens) {
    struct Grid {
        const char* name;
        int rows, even, slots, split, fixed;
        bool bySlots, symmetric;
        int left, top, right, bottom;
    };
    const Grid grids[] = {
        {"rows", 11, 0, 0, 0, 0, false, false, 10, 10, 10, 10},
        {"rows, the middle one solid", 3, 0, 0, 0, 0, false, true, 10, 10, 10, 10},
        {"even columns from the split", 5, 7, 241, 120, 0, false, false, 13, 7, 31, 12},
        {"columns by slots, two fixed", 4, 0, 241, 0, 2, true, false, 11, 9, 12, 21},
        {"rows at odd margins", 6, 3, 100, 0, 0, false, true, 37, 3, 9, 40},
    };
    const COLORREF colours[] = {0x303030, 0x0000FF, kPlot, 0xFFFFFF, 0x000000, PALETTEINDEX(3)};
    for (const Grid& g : grids) {
        for (const COLORREF colour : colours) {
            for (const int penWidth : {1, 2}) {
                SCOPED_TRACE(testing::Message() << g.name << ", colour " << std::hex << colour << std::dec << ", width "
                                                << penWidth);
                Pane p;
                p.SetPen(kPenGridAlt, colour, penWidth, PS_SOLID);
                p.hGridCount = g.rows;
                p.evenGridCount = g.even;
                p.slotCount = g.slots;
                p.splitSlot = g.split;
                p.fixedGridCount = g.fixed;
                p.useGridSlots = g.bySlots;
                for (int k = 0; k < 6; ++k) p.gridSlots[k] = 30 * (k + 1);
                p.marginLeft = g.left;
                p.marginTop = g.top;
                p.marginRight = g.right;
                p.marginBottom = g.bottom;
                p.valueMin = g.symmetric ? -65 : 0;
                p.valueMax = g.symmetric ? 65 : 130;
                std::vector<double> line(12);
                for (int i = 0; i < 12; ++i) line[i] = (i * 29) % 60;
                p.Lines({0}, {line});

                p.keepStaticLayer = 0;
                const Picture gdi(p);
                p.keepStaticLayer = 1;
                p.InvalidateStaticLayer();
                const Picture pixels(p);
                EXPECT_EQ(0, DifferingPixels(pixels.surface, gdi.surface));

                p.ChartOutputLine[0][11] = 55;   // a tick: the last bar's columns only
                const int before = p.lastBarPaints;
                const Picture tick(p);
                EXPECT_EQ(before + 1, p.lastBarPaints);
                p.keepStaticLayer = 0;
                const Picture gdiTick(p);
                EXPECT_EQ(0, DifferingPixels(tick.surface, gdiTick.surface));
                EXPECT_GT(DifferingPixels(tick.surface, gdi.surface), 0) << "the tick moved the line";
            }
        }
    }
}

// What a kept layer follows of the bars: a change of a price of any bar before the last, of the
// main series or of an overlay, in a pane that draws the bars, is drawn (the layer is drawn
// whole); a change of what painting never reads of a record (volume, amount), or of the bars
// under a pane that draws none of them, leaves the layer as it is and a tick redraws only the
// last bar's columns. Either way the picture is the one a whole paint of the same scene gives.
TEST(DrawChart, TheKeptLayerFollowsTheBarPricesItDraws) {
    struct Case {
        const char* name;
        int kind;          // pane kind
        int lineType;      // type of the pane's one line
        int overlay;       // the bar changed is the overlay's (0) or the main series' (-1)
        void (*change)(tagHistoryData&);
        bool layerKept;    // the paint after the change redraws only the last bar's columns
    };
    const Case cases[] = {
        {"candles, open", kPaneKindCandles, 0, -1, [](tagHistoryData& b) { b.open += 7; }, false},
        {"candles, high", kPaneKindCandles, 0, -1, [](tagHistoryData& b) { b.high += 9; }, false},
        {"candles, low", kPaneKindCandles, 0, -1, [](tagHistoryData& b) { b.low -= 9; }, false},
        {"candles, close", kPaneKindCandles, 0, -1, [](tagHistoryData& b) { b.close += 5; }, false},
        {"candles, the overlay's low", kPaneKindCandles, 0, 0, [](tagHistoryData& b) { b.low -= 90; }, false},
        {"bars, high", kPaneKindBars, 0, -1, [](tagHistoryData& b) { b.high += 9; }, false},
        {"close line, close", kPaneKindCloseLine, 0, -1, [](tagHistoryData& b) { b.close += 11; }, false},
        {"main-coloured sticks, open", kPaneKindPlain, 10, -1, [](tagHistoryData& b) { b.open = b.close + 3; }, false},
        {"candles, volume", kPaneKindCandles, 0, -1, [](tagHistoryData& b) { b.volume += 1000; }, true},
        {"candles, the overlay's amount", kPaneKindCandles, 0, 0, [](tagHistoryData& b) { b.amount += 5; }, true},
        {"plain lines, close", kPaneKindPlain, 0, -1, [](tagHistoryData& b) { b.close += 5; }, true},
    };
    constexpr int kBars = 12;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<tagHistoryData> main = Walk(kBars, 31, 60), over = Walk(kBars, 7, 50);
        for (tagHistoryData& b : over) b.open *= 10, b.high *= 10, b.low *= 10, b.close *= 10;
        main[4] = Bar(60, 75, 50, 66);   // the bar changed: rising, drawn
        over[4] = Bar(500, 700, 450, 650);
        auto scene = [&](Pane& p, int keep) {
            p.keepStaticLayer = keep;
            p.paneKind = c.kind;
            p.SetPen(kPenSecondFirst, 0xC0C000, 1, PS_SOLID);
            p.secondColours[0] = 0xC0C000;
            p.drawTypes[0] = c.lineType;
            ASSERT_EQ(1, p.AllocBuffers(c.kind == kPaneKindCloseLine ? 3 : 1, kBars, 1, 1));
            std::copy(over.begin(), over.end(), p.PaneBarBuffers[0].shownDaily);
            for (int i = 0; i < kBars; ++i) p.ChartOutputLine[0][i] = 20 + (i * 17) % 40;
            p.mainDaily = main.data();
            p.lineCount = 1;
            p.overlayCount = 1;
            p.barCount = kBars;
        };
        Pane layered;
        scene(layered, 1);
        const Picture first(layered);
        c.change(c.overlay < 0 ? main[4] : layered.PaneBarBuffers[0].shownDaily[4]);
        if (c.overlay >= 0) c.change(over[4]);
        const int before = layered.lastBarPaints;
        const Picture changed(layered);
        EXPECT_EQ(c.layerKept ? before + 1 : before, layered.lastBarPaints);

        Pane whole;
        scene(whole, 0);
        const Picture expected(whole);
        EXPECT_EQ(0, DifferingPixels(changed.surface, expected.surface));
        if (!c.layerKept) {
            EXPECT_GT(DifferingPixels(changed.surface, first.surface), 0) << "the change shows";
        }
    }
}

// Bodies too thin to have an inside (one row high) are left to GDI even where the strokes go
// into the layer's pixels: GDI then draws them in the series' own pen, whatever pen drew last.
// An overlay whose bodies are filled in another colour than its pen, candles falling and
// rising in turn over a scale of ten prices a row, against one call at a time.
TEST(DrawChart, OneRowBodiesAreDrawnInTheirOwnPen) {
    constexpr COLORREF kPen[2] = {0xC0C000, 0x8040FF}, kFillOf[2] = {0x204060, 0x605040};
    const int bars = 18;
    Pane p;
    p.paneKind = kPaneKindCandles;
    p.valueMax = 1300;
    for (int h = 0; h < 2; ++h) {
        p.SetPen(kPenSecondFirst + h, kPen[h], 1, PS_SOLID);
        p.secondColours[h] = kFillOf[h];
    }
    ASSERT_EQ(1, p.AllocBuffers(0, bars, 2, 2));
    std::vector<tagHistoryData> main(bars), over[2] = {std::vector<tagHistoryData>(bars), std::vector<tagHistoryData>(bars)};
    for (int i = 0; i < bars; ++i) {
        // Open and close a few prices apart within one row (a row spans ten prices, from a
        // multiple of ten down).
        const int level = 300 + 40 * (i % 7);
        main[i] = Bar(level + 902 + (i % 2 ? 4 : 0), level + 960, level + 840, level + 902 + (i % 2 ? 0 : 4));
        for (int h = 0; h < 2; ++h) {
            const int o = level + 300 * h + 2;
            over[h][i] = Bar(10 * (o + (i % 2 ? 0 : 4)), 10 * (o + 50), 10 * (o - 50), 10 * (o + (i % 2 ? 4 : 0)));
            p.PaneBarBuffers[h].shownDaily[i] = over[h][i];
        }
    }
    p.barCount = bars;
    p.mainDaily = nullptr;
    p.overlayCount = 0;
    Picture reference(p);   // the empty pane
    OneByOne old{p, reference.surface.dc()};
    {
        HGDIOBJ pen = ::GetCurrentObject(old.dc, OBJ_PEN);
        for (int h = 0; h < 2; ++h) old.Candles(over[h].data(), bars, h);
        old.Candles(main.data(), bars, -1);
        ::SelectObject(old.dc, pen);
    }
    p.mainDaily = main.data();
    p.overlayCount = 2;
    WholeAndLayered(p, [&](const Picture& batched) {
        EXPECT_EQ(0, DifferingPixels(batched.surface, reference.surface));
    });
}
