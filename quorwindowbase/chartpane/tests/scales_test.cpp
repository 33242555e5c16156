// The pane's model without a window: scales, zoom, buffers, value range, time axis.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "chartpane_gdi.h"
#include "quorChartBase.h"
#include "quorcalculation.h"
#include "quorcommondata.h"
#include "quordatacache.h"

namespace {

// A 400 x 300 pane: plot x 60..350, value scale y 6..286 (280 pixels high).
struct Pane : quorChartBase {
    // The numbers are chosen for easy sums: 300 less margins of 6 and 14 leaves 280 rows, and a
    // range of 10 makes 28 pixels per unit. A change to any of these moves the expected pixels in
    // most of the tables below.
    Pane() {
        width = 400;
        height = 300;
        clientRect = RECT{0, 0, 400, 300};
        valueMin = 10;
        valueMax = 20;
    }
};

// The marker is obtained from quorCalc_setinvalid, so the tests hold no copy of its bit pattern
// and follow the library if it changes.
double Invalid() {
    double d;
    quorCalc_setinvalid(&d, 1);
    return d;
}

TEST(ValueToY, Table) {
    struct Case {
        double min, max, base, value;
        int percent, clamp, expected;
        const char* what;
    };
    // Converting NaN to an int is undefined in C++, so the mapping has to give it a fixed result
    // before any cast; the last row expects 0.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Unclamped rows follow 6 + 280 * (max - value) / (max - min): 15 gives 6 + 140 = 146 and 25
    // gives 6 - 140 = -134. Percent rows first turn the value into base * (1 + value / 100), so
    // -20 on a base of 10 is 8, below 9. The clamps differ at the top: a plain value stops at 7, a
    // percent value at 6. The fallback of 140 is half the height without the top margin.
    const Case cases[] = {
        {10, 20, 0, 15, 0, 1, 146, "middle of the range"},
        {10, 20, 0, 20, 0, 1, 7, "top clamps one below the scale top"},
        {10, 20, 0, 10, 0, 1, 285, "bottom clamps one above the plot bottom"},
        {10, 20, 0, 25, 0, 0, -134, "unclamped above the plot"},
        {10, 20, 0, 5, 0, 0, 426, "unclamped below the plot"},
        {10, 10, 0, 10, 0, 1, 140, "flat range, clamped: middle"},
        {10, 10, 0, 99, 0, 0, -1, "flat range, unclamped: -1"},
        {9, 11, 10, 0, 1, 1, 146, "percent: 0 % in the middle"},
        {9, 11, 10, -20, 1, 1, 285, "percent: below the range"},
        {9, 11, 10, 20, 1, 1, 6, "percent: above the range"},
        {9, 11, 0, 5, 1, 1, 140, "percent with a base of 0: middle, no division"},
        {10, 10, 10, 5, 1, 1, 140, "percent over a flat range: middle"},
        {10, 20, 0, 1e300, 0, 0, -kChartPixelLimit, "huge value stays a pixel"},
        {10, 20, 0, -1e300, 0, 0, kChartPixelLimit, "huge negative value stays a pixel"},
        {10, 20, 0, 1e300, 0, 1, 7, "huge value clamped"},
        {10, 20, 0, nan, 0, 0, 0, "not a number"},
    };
    for (const Case& c : cases) {
        // A new pane for each row keeps the range and base of one case from leaking into the next.
        Pane p;
        p.valueMin = c.min;
        p.valueMax = c.max;
        p.baseValue = c.base;
        EXPECT_EQ(c.expected, p.ValueToY(c.value, c.percent, c.clamp)) << c.what;
    }
}

// With a height of zero the results are those of a flat range: half of nothing, 0, when clamped
// and -1 when not.
TEST(ValueToY, NoValueHeightDividesNothing) {
    Pane p;
    p.height = 20;   // margins 6 + 14 leave no scale
    EXPECT_EQ(0, p.ValueHeight());
    EXPECT_EQ(0, p.ValueToY(15, 0, 1));
    EXPECT_EQ(-1, p.ValueToY(15, 0, 0));
    // The base is set so that the percent call gets past the check for a base of 0 and meets the
    // missing height instead.
    p.baseValue = 10;
    EXPECT_EQ(0, p.ValueToY(1, 1, 1));
    // Top and bottom of the scale are both row 6 here, so 10 counts as below it and gives the
    // bottom bound, while 3 counts as above it and gives the top bound.
    EXPECT_EQ(10.0, p.YToValue(10, 20, 10));
    EXPECT_EQ(20.0, p.YToValue(3, 20, 10));
}

// The painters map their points with the pane's scale taken once: every row is the one
// ValueToY gives, over every kind of scale and value.
TEST(ValueToY, RowsOfManyValuesMatchOneByOne) {
    struct Scale {
        const char* what;
        double min, max;
        int height, marginTop, titleHeight;
    };
    // Besides ordinary ranges, the list has an inverted and a flat one and a pane of height 20,
    // whose 6 + 14 of margins use up every row. ValueRows must take the same fallbacks as ValueToY
    // there.
    const Scale scales[] = {
        {"plain", 10, 20, 300, 0, 0},           {"with a title row", 10, 20, 300, 30, 16},
        {"fractional", 0.013, 0.019, 157, 3, 0}, {"inverted", 20, 10, 300, 0, 0},
        {"flat", 15, 15, 300, 0, 0},            {"no value height", 10, 20, 20, 0, 0},
        {"huge", -1e9, 3e9, 1080, 30, 0},       {"negative", -250, -3, 211, 0, 16},
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Values that ordinary arithmetic does not order or that overflow an int come first; both
    // signs of zero are included because they compare equal but differ in their bits.
    std::vector<double> values = {std::numeric_limits<double>::quiet_NaN(), inf, -inf, 1e300, -1e300, 0, -0.0};
    // These run from -44.8 to 64.8, well past both ends of the 10 to 20 scales.
    for (int k = -4000; k <= 4000; ++k) values.push_back(k * 0.0137 + 10);
    // These reach 3.9e9 either way and so cover the scale from -1e9 to 3e9, which the finer steps
    // above would barely touch.
    for (int k = -300; k <= 300; ++k) values.push_back(k * 1.3e7);
    for (const Scale& s : scales) {
        SCOPED_TRACE(s.what);
        Pane p;
        p.valueMin = s.min;
        p.valueMax = s.max;
        p.height = s.height;
        p.marginTop = s.marginTop;
        p.titleHeight = s.titleHeight;
        // And the values that fall on a row's edge, where the last bit of the steps decides.
        std::vector<double> edges = values;
        // The floor of 1 keeps the division by hv below defined for the pane with no value height.
        const int hv = std::max(1, p.ValueHeight());
        // Since k / hv runs from -2 to 3, the edges extend two whole ranges beyond each end of the
        // scale and test the clamped rows too.
        for (int k = -2 * hv; k <= 3 * hv; ++k) {
            const double v = s.min + (s.max - s.min) * k / hv;
            // The two neighbouring doubles are one representable step away, so a formula that is
            // equal on paper but rounds differently shows up as a row that is off by one.
            edges.insert(edges.end(), {v, std::nextafter(v, -inf), std::nextafter(v, inf)});
        }
        // The scale is read when the object is built, so it has to come after every field of the
        // pane is set; a later change to the pane would not reach it.
        const chartpane::ValueRows rows(p);
        // Counting the differences gives one failure per scale, named by the trace, instead of one
        // message for each of thousands of values.
        int mismatches = 0;
        for (const double v : edges) mismatches += rows(v) != p.ValueToY(v, 0, 1);
        EXPECT_EQ(0, mismatches);
    }
}

// The same for the columns of the bars: every one is the one BarLeftX, BarCenterX and LinePointX
// give, in bar layout at every zoom and spread evenly over any number of slots.
TEST(BarCenterX, ColumnsOfManyBarsMatchOneByOne) {
    struct Layout {
        const char* what;
        int barLayout;
        double barWidth, barGap;
        int slotCount, width, marginLeft, marginRight;
    };
    // The second column picks the layout: 1 steps by barWidth + barGap, 0 spreads the slots over
    // the plot. One slot and no slots would make the divisor slotCount - 1 zero or negative, and
    // the last row has a plot of 90 - 60 - 50 = -20 pixels.
    const Layout layouts[] = {
        {"wide bars", 1, 6, 3, 0, 400, 60, 50},        {"narrow bars", 1, 0.4, 0.3, 0, 1920, 2, 60},
        {"odd fractions", 1, 1.7, 0.9, 0, 777, 13, 41}, {"spread over 241 slots", 0, 1, 0, 241, 400, 60, 50},
        {"spread, wide", 0, 6, 3, 30, 1000, 3, 70},    {"one slot", 0, 1, 0, 1, 400, 60, 50},
        {"no slots", 0, 1, 0, 0, 400, 60, 50},         {"spread past the plot", 0, 0.5, 0, 7, 90, 60, 50},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.what);
        Pane p;
        p.barLayout = l.barLayout;
        p.barWidth = l.barWidth;
        p.barGap = l.barGap;
        p.slotCount = l.slotCount;
        p.width = l.width;
        p.marginLeft = l.marginLeft;
        p.marginRight = l.marginRight;
        // Like the rows, the columns take the pane's layout once, so all the fields above must be
        // in place first.
        const chartpane::BarColumns cols(p);
        int mismatches = 0;
        std::vector<int> bars;
        for (int i = -50; i <= 20000; ++i) bars.push_back(i);
        // Indexes near the limits of int would overflow if multiplied as integers, so both ways of
        // computing a column must bound them alike.
        for (const int i : {1 << 20, 1 << 28, -(1 << 28), 2147483647, -2147483647}) bars.push_back(i);
        for (const int i : bars) {
            mismatches += cols.Left(i) != p.BarLeftX(i);
            mismatches += cols.Centre(i) != p.BarCenterX(i);
            mismatches += cols.Point(i) != p.LinePointX(i);
        }
        EXPECT_EQ(0, mismatches);
    }
}

TEST(YToValue, Table) {
    struct Case {
        int y;
        double top, bottom;
        double min, max;
        double expected;
        const char* what;
    };
    // Inside the scale the value is bottom + (top - bottom) * (286 - y) / 280, so y 146 gives 10 +
    // 10 * 140 / 280 = 15. Outside it the nearer bound is returned, not an extrapolated value.
    const Case cases[] = {
        {146, 20, 10, 0, 0, 15, "middle"},
        {286, 20, 10, 0, 0, 10, "plot bottom gives the bottom bound"},
        {400, 20, 10, 0, 0, 10, "below the plot"},
        {5, 20, 10, 0, 0, 20, "above the scale"},
        {6, 20, 10, 0, 0, 20, "scale top"},
        {146, 5, 5.0005, 100, 200, 150, "bounds closer than 0.001 use the pane's range"},
        {146, 5, 5, 300, 200, 0, "and 0 when that range is inverted"},
    };
    for (const Case& c : cases) {
        Pane p;
        p.valueMin = c.min;
        p.valueMax = c.max;
        EXPECT_DOUBLE_EQ(c.expected, p.YToValue(c.y, c.top, c.bottom)) << c.what;
    }
}

// Every bar offset that BarOffsetToX places comes back from PointToBarValue, at every zoom
// level whose bars are at least two pixels apart, on daily and minute panes, scrolled or not.
TEST(PointToBarValue, InvertsBarOffsetToX) {
    for (int kind : {kPaneKindCandles, kPaneKindMinute}) {
        for (int first : {0, 37}) {
            // Level 20 has a step of 1.3 + 1.0 = 2.3 pixels, so neighbouring bars still differ in
            // whole pixels. With steps under one pixel several bars share an x and no inverse
            // could tell them apart.
            for (int level = 0; level <= 20; ++level) {
                Pane p;
                p.paneKind = kind;
                p.firstBar = first;
                p.SetZoomLevel(400, level);
                // Starting three bars before the first visible one gives x positions left of the
                // first bar and, when first is 0, negative offsets. Rounding toward zero instead
                // of down would return the wrong bar there.
                for (int k = first - 3; k < first + 60; ++k) {
                    const int x = p.BarOffsetToX(k);
                    double bar = -1, value = 0;
                    ASSERT_EQ(1, p.PointToBarValue(POINT{x, 100}, &bar, &value));
                    EXPECT_EQ(k, bar) << "kind " << kind << " level " << level << " first " << first;
                }
            }
        }
    }
}

TEST(PointToBarValue, ValueInvertsValueToY) {
    Pane p;
    for (double v = 10; v <= 20; v += 0.37) {
        double bar = 0, value = 0;
        p.PointToBarValue(POINT{100, p.ValueToY(v, 0, 0)}, &bar, &value);
        // ValueToY gives a whole row, so the way back may be off by one row's worth of value: 10 /
        // 280, about 0.036. The unclamped call keeps the end values from being moved in by a
        // further pixel.
        EXPECT_NEAR(v, value, (p.valueMax - p.valueMin) / p.ValueHeight()) << v;
    }
}

// Each missing scale has its own fallback: without a bar step the bar is firstBar, and without a
// height the value is valueMin. The call still returns 1.
TEST(PointToBarValue, DegenerateScalesDivideNothing) {
    Pane p;
    p.height = 10;   // no value height
    p.barWidth = 0;
    p.barGap = 0;    // no bar step
    p.firstBar = 5;
    // Both results start at -1, which is neither expected answer, so an output left unwritten
    // would fail.
    double bar = -1, value = -1;
    EXPECT_EQ(1, p.PointToBarValue(POINT{200, 5}, &bar, &value));
    EXPECT_EQ(5, bar);
    EXPECT_EQ(10, value);
}

TEST(BarOffsetToX, Table) {
    struct Case {
        int kind;
        double width, gap, offset;
        int first, expected;
        const char* what;
    };
    // A candle pane gives 60 + 3 + 6 / 2 = 66 for the first bar and adds 9 for each further one,
    // so offset 10 lands on 156; scrolled by four it is 66 + 6 * 9 = 120. A minute pane leaves out
    // the gap and the half bar: 60 + 90 = 150. Huge offsets must be limited before the cast to
    // int.
    const Case cases[] = {
        {kPaneKindCandles, 6, 3, 0, 0, 66, "first bar: left margin + gap + half a bar"},
        {kPaneKindCandles, 6, 3, 10, 0, 156, "ten bars on"},
        {kPaneKindCandles, 6, 3, 10.9, 0, 156, "offsets truncate"},
        {kPaneKindCandles, 6, 3, 10, 4, 120, "scrolled by four"},
        {kPaneKindMinute, 6, 3, 10, 0, 150, "minute pane: from the left margin"},
        {kPaneKindCandles, 6, 3, 1e300, 0, kChartPixelLimit, "huge offset"},
        {kPaneKindCandles, 6, 3, -1e300, 0, -kChartPixelLimit, "huge negative offset"},
        {kPaneKindCandles, 6, 3, std::numeric_limits<double>::quiet_NaN(), 0, 0, "not a number"},
    };
    for (const Case& c : cases) {
        Pane p;
        p.paneKind = c.kind;
        p.barWidth = c.width;
        p.barGap = c.gap;
        p.firstBar = c.first;
        EXPECT_EQ(c.expected, p.BarOffsetToX(c.offset)) << c.what;
    }
}

TEST(LinePointX, EvenLayoutSpreadsSlotsAndGuardsOneSlot) {
    Pane p;
    p.barWidth = 1;
    p.slotCount = 241;
    EXPECT_EQ(61, p.LinePointX(0));
    // The spread covers 400 - 60 - 50 - 1 = 289 pixels over 240 intervals, not 241 slots. Integer
    // division makes this 61 + 144 = 205.
    EXPECT_EQ(61 + 289 * 120 / 240, p.LinePointX(120));
    // The plain formula would give 61 + 289 = 350 for the last slot; the limit is 400 - 50 - 1 - 1
    // = 348.
    EXPECT_EQ(348, p.LinePointX(240));   // never right of width - marginRight - barWidth - 1
    // One slot has no intervals, so the division by slotCount - 1 has to be skipped; the point
    // then falls on the first column.
    p.slotCount = 1;
    EXPECT_EQ(61, p.LinePointX(0));
    p.slotCount = 0;
    EXPECT_EQ(61, p.LinePointX(5));
}

// Beyond the table the result depends on the width and level the pane already holds, not just on
// the argument. The calls therefore form one sequence, and moving or dropping one changes the
// numbers after it.
TEST(SetZoomLevel, TableRowsAndLevelsBeyond) {
    Pane p;
    // Level 0: 49 + 10 per bar; (1000 - 60 - 50 - 10 - 2) / 59 = 14.88.
    EXPECT_EQ(14, p.SetZoomLevel(1000, 0));
    EXPECT_EQ(49, p.barWidth);
    EXPECT_EQ(10, p.barGap);
    EXPECT_EQ(0, p.zoomLevel);

    // Level 45 is still a table row and sets the starting width that the doublings below build on.
    p.SetZoomLevel(1000, 45);
    EXPECT_DOUBLE_EQ(0.00008, p.barWidth);
    EXPECT_DOUBLE_EQ(0.00006, p.barGap);
    p.SetZoomLevel(1000, 46);   // beyond the table after 45: doubled
    EXPECT_DOUBLE_EQ(0.00016, p.barWidth);
    EXPECT_DOUBLE_EQ(0.00012, p.barGap);
    p.SetZoomLevel(1000, 46);   // equal, not lower: doubled again
    EXPECT_DOUBLE_EQ(0.00032, p.barWidth);
    // A rise from 46 to 47 doubles once more, from 0.00032 to 0.00064, just as the repeated 46
    // did.
    p.SetZoomLevel(1000, 47);
    EXPECT_DOUBLE_EQ(0.00064, p.barWidth);
    p.SetZoomLevel(1000, 46);   // lower than the last level: halved
    EXPECT_DOUBLE_EQ(0.00032, p.barWidth);
    EXPECT_DOUBLE_EQ(0.00024, p.barGap);
    p.SetZoomLevel(1000, 45);   // back in the table: the row itself
    EXPECT_DOUBLE_EQ(0.00008, p.barWidth);
    EXPECT_EQ(45, p.zoomLevel);

    // A jump inside the table reads its row directly, whatever level came before.
    p.SetZoomLevel(1000, 20);
    EXPECT_DOUBLE_EQ(1.3, p.barWidth);
    EXPECT_DOUBLE_EQ(1.0, p.barGap);
}

TEST(SetZoomLevel, ClampsNegativeLevelsAndEndlessDoubling) {
    Pane p;
    p.SetZoomLevel(1000, -7);
    EXPECT_EQ(49, p.barWidth);
    EXPECT_EQ(0, p.zoomLevel);

    p.SetZoomLevel(1000, 45);
    // Unbounded, 200 doublings of 0.00008 would pass 1e56.
    for (int i = 0; i < 200; ++i) p.SetZoomLevel(1000, 46 + i);
    EXPECT_LE(p.barWidth, 49);
    // The lower bound proves that doubling took place: 19 doublings give about 41.9, and one more
    // would exceed 49.
    EXPECT_GT(p.barWidth, 24);
    EXPECT_TRUE(std::isfinite(p.barGap));

    for (int i = 0; i < 400; ++i) p.SetZoomLevel(1000, 46);   // 46 after 46: doubling, still bounded
    EXPECT_LE(p.barWidth, 49);
    // The first call goes up from 46 to 1000; the 399 after it each go down by one level. So many
    // halvings still leave a double above zero.
    for (int i = 0; i < 400; ++i) p.SetZoomLevel(1000, 1000 - i);   // always lower: halving
    EXPECT_GT(p.barWidth, 0);
    // The fit is a pixel count divided by the bar step, and with a step this small the quotient is
    // far beyond int. It must be bounded before the cast, or the count could turn negative.
    const int fit = p.SetZoomLevel(1920, 100);
    EXPECT_GT(fit, 0);   // bars that fit stay a positive int however narrow the bar
}

TEST(AllocBuffers, GrowsInStepsKeepsLargerAndRefills) {
    Pane p;
    // The draw types are set before the call because AllocBuffers looks at them to decide which
    // lines get a region.
    p.drawTypes[0] = 0;
    p.drawTypes[1] = 3;
    // Capacity is rounded up to a multiple of 512, so 513 bars take 1024 slots while slotCount
    // keeps the 513 asked for.
    ASSERT_EQ(1, p.AllocBuffers(2, 513, 1, 2));
    EXPECT_EQ(1024, p.capacity);
    EXPECT_EQ(2, p.lineCount);
    EXPECT_EQ(513, p.slotCount);
    EXPECT_EQ(1, p.overlayCount);
    EXPECT_EQ(2, p.overlayBufferCount);
    // Every line gets an array, though two are in use, so code that indexes an unused line finds
    // memory and not a null pointer.
    for (int i = 0; i < kChartLineMax; ++i) ASSERT_NE(nullptr, p.ChartOutputLine[i]) << i;
    EXPECT_TRUE(quorCalc_invalid(p.ChartOutputLine[0][1023]));
    EXPECT_TRUE(quorCalc_invalid(p.ChartOutputLine[1][0]));
    EXPECT_EQ(0.0, p.ChartOutputLine[2][0]);   // unused lines are zero-filled
    EXPECT_NE(nullptr, p.PaneBarBuffers[1].shownMinute);
    EXPECT_EQ(nullptr, p.PaneBarBuffers[2].shownMinute);
    // Regions: line 0 (type 0) and overlay 0, not line 1 (type 3).
    EXPECT_EQ(1, p.lineRegions[0].regionEnabled);
    EXPECT_NE(nullptr, p.lineRegions[0].points);
    EXPECT_EQ(0, p.lineRegions[1].regionEnabled);
    // Overlay regions sit in the same array after those of the lines, so overlay 0 is at
    // kChartLineMax.
    EXPECT_EQ(1, p.lineRegions[kChartLineMax].regionEnabled);

    // The pointer and the values written next tell apart two things: the memory is reused, yet its
    // contents are wiped. Callers must fill their lines after AllocBuffers, never before.
    double* const line0 = p.ChartOutputLine[0];
    line0[5] = 42;
    p.PaneBarBuffers[0].shownDaily[3].close = 7;
    ASSERT_EQ(1, p.AllocBuffers(2, 100, 1, 2));
    EXPECT_EQ(1024, p.capacity);             // kept
    EXPECT_EQ(line0, p.ChartOutputLine[0]);  // not reallocated
    EXPECT_TRUE(quorCalc_invalid(line0[5])); // refilled
    EXPECT_EQ(0, p.PaneBarBuffers[0].shownDaily[3].close);
    EXPECT_EQ(100, p.slotCount);

    // 1025 is one more than the 1024 held, so the arrays have to grow, to 3 * 512.
    ASSERT_EQ(1, p.AllocBuffers(1, 1025, 0, 2));
    EXPECT_EQ(1536, p.capacity);
}

TEST(AllocBuffers, RefusesArgumentsOutOfRangeAndChangesNothing) {
    struct Case {
        int lines, bars, overlays, buffers;
        const char* what;
    };
    // Each row breaks one limit. The last needs the range check to come before the rounding, since
    // adding 511 to the largest int overflows.
    const Case cases[] = {
        {1, 0, 0, 0, "no bars"},
        {1, -5, 0, 0, "negative bars"},
        {26, 100, 0, 0, "more than 25 lines"},
        {-1, 100, 0, 0, "negative lines"},
        {1, 100, 6, 0, "more than 5 overlays"},
        {1, 100, 0, 6, "more than 5 overlay buffers"},
        {1, 100, -1, 0, "negative overlays"},
        {1, kChartCapacityMax + 1, 0, 0, "more bars than a pane holds"},
        {1, 0x7FFFFFFF, 0, 0, "bars whose rounding would overflow"},
    };
    for (const Case& c : cases) {
        Pane p;
        // A successful call first gives the pane a known state, 300 bars in 512 slots, so the
        // checks after the refused call can show that nothing was touched.
        ASSERT_EQ(1, p.AllocBuffers(3, 300, 2, 2));
        double* const line0 = p.ChartOutputLine[0];
        EXPECT_EQ(0, p.AllocBuffers(c.lines, c.bars, c.overlays, c.buffers)) << c.what;
        EXPECT_EQ(512, p.capacity) << c.what;
        EXPECT_EQ(3, p.lineCount) << c.what;
        EXPECT_EQ(300, p.slotCount) << c.what;
        EXPECT_EQ(2, p.overlayCount) << c.what;
        EXPECT_EQ(line0, p.ChartOutputLine[0]) << c.what;
    }
}

TEST(AllocBuffers, LimitsBarCountToTheNewCapacity) {
    Pane p;
    ASSERT_EQ(1, p.AllocBuffers(1, 100, 0, 0));
    p.barCount = 5000;   // set by a module beyond what the arrays hold
    ASSERT_EQ(1, p.AllocBuffers(1, 100, 0, 0));
    // The limit is the capacity, 100 rounded up to 512, not the 100 slots requested.
    EXPECT_EQ(512, p.barCount);
}

TEST(MergeLineRange, Table) {
    const double X = Invalid();
    struct Case {
        std::vector<double> values;
        int widen, zeroGaps, keepGaps;
        double min, max;
        std::vector<double> after;   // X checks for the marker
        const char* what;
    };
    // A gap before the first valid value stays a marker, as there is nothing to carry forward. In
    // the zeroGaps row the minimum stays 1: the 0 written into the gap does not count towards the
    // range.
    const Case cases[] = {
        {{X, X, 3, 5, X, 4}, 1, 0, 0, 3, 5, {X, X, 3, 5, 5, 4}, "gap takes the last valid value"},
        {{X, 3, X, 1}, 1, 1, 0, 1, 3, {X, 3, 0, 1}, "gap becomes 0 with zeroGaps"},
        {{X, 3, X, 1}, 1, 0, 1, 1, 3, {X, 3, X, 1}, "keepGaps leaves the marker"},
        {{X, X, X}, 1, 0, 0, 1e9, 0, {X, X, X}, "only invalid values: range unchanged"},
        {{7, 2}, 0, 0, 0, 1e9, 0, {7, 2}, "without widen the range stays"},
        {{-4, 12, 6}, 1, 0, 0, -4, 12, {-4, 12, 6}, "negative values widen downwards"},
    };
    for (const Case& c : cases) {
        Pane p;
        // This is the empty range that ResetValueRange also leaves: a minimum so high that the
        // first ordinary value replaces it.
        p.valueMin = 1e9;
        p.valueMax = 0;
        ASSERT_EQ(1, p.AllocBuffers(1, 10, 0, 0));
        // The arrays exist once AllocBuffers has run, and copying bytes carries the marker over
        // unchanged.
        std::memcpy(p.ChartOutputLine[0], c.values.data(), c.values.size() * sizeof(double));
        p.MergeLineRange(0, static_cast<int>(c.values.size()), c.widen, c.zeroGaps, c.keepGaps);
        EXPECT_EQ(static_cast<int>(c.values.size()), p.barCount) << c.what;
        EXPECT_EQ(c.min, p.valueMin) << c.what;
        EXPECT_EQ(c.max, p.valueMax) << c.what;
        for (size_t i = 0; i < c.after.size(); ++i) {
            // Markers are recognised by quorCalc_invalid on both sides, so the test does not
            // depend on how the marker compares with ==.
            if (quorCalc_invalid(c.after[i]))
                EXPECT_TRUE(quorCalc_invalid(p.ChartOutputLine[0][i])) << c.what << " at " << i;
            else
                EXPECT_EQ(c.after[i], p.ChartOutputLine[0][i]) << c.what << " at " << i;
        }
    }
}

TEST(MergeLineRange, CountAndLineAreBounded) {
    Pane p;
    ASSERT_EQ(1, p.AllocBuffers(1, 10, 0, 0));
    p.MergeLineRange(0, 1000000, 1, 0, 0);   // would scan past the array
    EXPECT_EQ(512, p.barCount);
    // The line index is refused but the count is still taken: barCount goes from 512 to 5.
    p.MergeLineRange(25, 5, 1, 0, 0);        // no such line
    p.MergeLineRange(-1, 5, 1, 0, 0);
    EXPECT_EQ(5, p.barCount);
    p.MergeLineRange(3, -2, 1, 0, 0);
    EXPECT_EQ(0, p.barCount);
}

// Every field starts away from its reset value so that each assignment is seen. As lineCount goes
// to 0 too, a caller has to set it again after the reset before its lines can be drawn.
TEST(ResetValueRange, ClearsRangeCountsSignalsAndMark) {
    Pane p;
    p.valueMax = 5;
    p.valueMin = 1;
    p.baseValue = 3;
    p.barCount = 7;
    p.lineCount = 2;
    p.markIndex = 4;
    p.signalList.push_back(tagChartSignalMark{});
    p.ResetValueRange();
    EXPECT_EQ(0, p.valueMax);
    EXPECT_EQ(1e9, p.valueMin);
    EXPECT_EQ(0, p.baseValue);
    EXPECT_EQ(0, p.barCount);
    EXPECT_EQ(0, p.lineCount);
    EXPECT_EQ(-1, p.markIndex);
    EXPECT_TRUE(p.signalList.empty());
}

TEST(SetTimeAxis, Groups) {
    struct Case {
        int session, count;
        const wchar_t* first;
        int firstSlot;
        const wchar_t* last;
        int lastSlot;
    };
    // Each row gives the number of labels, then the text and slot of the first and the last.
    // Session 2 starts at slot 15, so the first label need not be at the left end.
    const Case cases[] = {
        {0, 6, L"9:15", 0, L"15:00", 252},   {1, 6, L"9:15", 0, L"15:00", 252},
        {2, 6, L"9:30", 15, L"15:00", 256},  {5, 6, L"9:00", 0, L"15:00", 227},
        {6, 11, L"21:00", 0, L"15:00", 558}, {7, 11, L"21:00", 0, L"15:30", 602},
        {8, 12, L"6:00", 0, L"04:00", 1320},
    };
    for (const Case& c : cases) {
        Pane p;
        p.SetTimeAxis(c.session, 0x123456);
        ASSERT_EQ(c.count, p.timeLabelCount) << c.session;
        EXPECT_STREQ(c.first, p.timeLabels[0].label);
        EXPECT_EQ(c.firstSlot, p.timeLabels[0].slot);
        EXPECT_STREQ(c.last, p.timeLabels[c.count - 1].label);
        EXPECT_EQ(c.lastSlot, p.timeLabels[c.count - 1].slot);
        EXPECT_EQ(0x123456u, p.timeLabels[c.count - 1].colour);
        // An empty label follows the last one, so the array needs room for one entry more than the
        // longest list here, 12.
        EXPECT_EQ(0, p.timeLabels[c.count].label[0]);
    }
    for (int session : {9, 30, -1}) {
        Pane p;
        // A valid axis is set first, so an unknown session must remove the old labels rather than
        // leave them standing.
        p.SetTimeAxis(0, 1);
        p.SetTimeAxis(session, 1);
        EXPECT_EQ(0, p.timeLabelCount) << session;
        EXPECT_EQ(0, p.timeLabels[0].label[0]) << session;
    }
}

TEST(SetPen, IndexesAndColours) {
    Pane p;
    // A pen never set reports all bits on. COLORREF values made of red, green and blue have a zero
    // top byte, so no real colour can be mistaken for it.
    EXPECT_EQ(static_cast<COLORREF>(-1), p.GetLineColor(6));
    p.SetPen(6, 0x112233, 1, PS_SOLID);
    p.SetPen(30, 0x445566, 2, PS_DOT);
    p.SetPen(56, 0x778899, 1, PS_SOLID);
    // Index 31 goes to the fill colours as entry 0, while 30 and 56 on either side of that block
    // are pens. Index 2 does both jobs: it makes a pen and stores downColour.
    p.SetPen(31, 0xAABBCC, 1, PS_SOLID);
    p.SetPen(2, 0x00FF00, 1, PS_SOLID);
    p.SetPen(81, 0xFFFFFF, 1, PS_SOLID);   // no such pen: nothing
    p.SetPen(-1, 0xFFFFFF, 1, PS_SOLID);
    EXPECT_EQ(0x112233u, p.GetLineColor(6));
    EXPECT_EQ(0x445566u, p.GetLineColor(30));
    EXPECT_EQ(0x778899u, p.GetLineColor(56));
    EXPECT_EQ(static_cast<COLORREF>(-1), p.GetLineColor(57));
    EXPECT_EQ(static_cast<COLORREF>(-1), p.GetLineColor(31));   // fill colours have no pen
    EXPECT_EQ(0xAABBCCu, p.fillColours[0]);
    EXPECT_EQ(0x00FF00u, p.downColour);
    EXPECT_NE(nullptr, p.PenAt(2));
}

TEST(LineHighlights, IndexesBeyondTheTablesAreIgnored) {
    Pane p;
    p.lineRegions[24].highlighted = 1;
    p.lineRegions[kChartLineMax + 4].highlighted = 1;
    p.ClearLineHighlight(25, false);
    p.ClearLineHighlight(5, true);
    p.SetLineRegionEnabled(25, 1, false);
    p.SetLineRegionEnabled(5, 1, true);
    p.SetLineRegionEnabled(-1, 1, true);
    EXPECT_EQ(1, p.lineRegions[24].highlighted);
    EXPECT_EQ(1, p.lineRegions[kChartLineMax + 4].highlighted);
    p.ClearLineHighlight(24, false);
    p.ClearLineHighlight(4, true);
    EXPECT_EQ(0, p.lineRegions[24].highlighted);
    EXPECT_EQ(0, p.lineRegions[kChartLineMax + 4].highlighted);
}

TEST(CancelDrawing, ClearsArmedAndEraseFlags) {
    // The store's object saves user files when deleted; the test keeps it for the process.
    static quorCommonData* common = new quorCommonData;
    // CancelDrawing reaches the shared flags through this global, so it must be set before the
    // call; it is put back to null at the end so that later tests do not see this object.
    _commonData = common;
    common->m_bDrawArmed = 1;
    common->m_bDrawErase = 1;
    Pane p;
    p.placing = 1;
    p.CancelDrawing();
    EXPECT_EQ(0, p.placing);
    EXPECT_EQ(0, common->m_bDrawArmed);
    EXPECT_EQ(0, common->m_bDrawErase);   // else the next click would delete an object
    _commonData = nullptr;
}

TEST(Geometry, ExtendThroughAndBack) {
    Pane p;   // plot x 60..350, y 6..286
    struct Case {
        POINT p, q;
        bool back, clamp;
        POINT expected;
        const char* what;
    };
    // The ray runs from p through q to a side of the plot. From (100,100) through (110,90) it
    // would reach x 350 at y -150, so the clamp stops it at y 6, where x is 194. The vertical case
    // takes dx as 1: 94 rows at 50 per pixel is 1.88, cut to 1, hence x 101.
    const Case cases[] = {
        {{100, 100}, {110, 100}, false, true, {350, 100}, "horizontal to the right edge"},
        {{100, 100}, {90, 100}, false, true, {60, 100}, "to the left edge"},
        {{100, 100}, {110, 110}, false, false, {350, 350}, "unclamped leaves through the bottom"},
        {{100, 100}, {110, 110}, false, true, {286, 286}, "clamped stops at the bottom"},
        {{100, 100}, {110, 90}, false, true, {194, 6}, "clamped stops at the top"},
        {{100, 100}, {110, 100}, true, true, {60, 100}, "back: away from q"},
        {{100, 100}, {100, 50}, false, true, {101, 6}, "vertical counts one pixel across"},
    };
    for (const Case& c : cases) {
        const POINT r = c.back ? p.ExtendBack(c.p, c.q, c.clamp) : p.ExtendThrough(c.p, c.q, c.clamp);
        EXPECT_EQ(c.expected.x, r.x) << c.what;
        EXPECT_EQ(c.expected.y, r.y) << c.what;
    }
    POINT a{0, 100}, b{400, 100};
    // ClipSegment changes both points in place; this segment sticks out on either side and is cut
    // to 60 and 350.
    p.ClipSegment(a, b);
    EXPECT_EQ(60, a.x);
    EXPECT_EQ(350, b.x);
    POINT c{100, 100}, d{200, 150};
    p.ClipSegment(c, d);   // inside: unchanged
    EXPECT_EQ(100, c.x);
    EXPECT_EQ(150, d.y);
}

TEST(Geometry, SegmentBandIsTenPixelsEachSide) {
    struct Case {
        POINT p, q;
        POINT inside[2];
        POINT outside[2];
    };
    // The distance is measured at right angles to the segment: for a diagonal, (50,40) is about
    // 7.1 pixels away and inside, (50,30) about 14.1 and outside. No point lies exactly 10 away,
    // as GDI regions leave out their right and bottom edges.
    const Case cases[] = {
        {{0, 50}, {100, 50}, {{50, 41}, {50, 59}}, {{50, 39}, {50, 62}}},
        {{50, 0}, {50, 100}, {{41, 50}, {59, 50}}, {{38, 50}, {62, 50}}},
        {{0, 0}, {100, 100}, {{50, 40}, {40, 50}}, {{50, 30}, {30, 50}}},
        {{0, 100}, {100, 0}, {{50, 60}, {60, 50}}, {{50, 70}, {70, 50}}},
    };
    for (const Case& c : cases) {
        // The function hands over a new region handle, and the wrapper deletes it at the end of
        // each round.
        quor::unique_hrgn band(quorChartBase::SegmentBandRegion(c.p, c.q));
        ASSERT_TRUE(band);
        for (POINT in : c.inside) EXPECT_TRUE(::PtInRegion(band.get(), in.x, in.y)) << in.x << "," << in.y;
        for (POINT out : c.outside) EXPECT_FALSE(::PtInRegion(band.get(), out.x, out.y)) << out.x << "," << out.y;
    }
    // Equal end points have no direction and a length of 0, which the offset to each side must not
    // be divided by.
    quor::unique_hrgn dot(quorChartBase::SegmentBandRegion(POINT{10, 10}, POINT{10, 10}));
    EXPECT_TRUE(dot);   // a zero-length segment still gives a region
}

}  // namespace
