// The chart pane's grid and labels, placed without a DC: grid lines, time-label boxes, value-label
// heights and last-value texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chartaxes.h"

namespace chartaxes {
// Stands in GridLine's own namespace so that argument-dependent lookup finds it when the EXPECT_EQ
// calls below compare whole vectors of lines. Position and strength must both match.
bool operator==(const GridLine& a, const GridLine& b) { return a.at == b.at && a.strong == b.strong; }
// Lets a failing comparison print readable lines: a strong line at 60 shows as {60,1}. Like the
// comparison, it must stay in this namespace for gtest to find it.
std::ostream& operator<<(std::ostream& o, const GridLine& g) { return o << "{" << g.at << "," << g.strong << "}"; }
}  // namespace chartaxes

using namespace chartaxes;

namespace {

// 200 x 120, plot from x 50 to 160 (110 wide) and y 5 to 100, the title's 15 rows at its top.
const PlotFrame kFrame{200, 120, 50, 40, 5, 20, 15};


TEST(ChartAxes, VerticalGrid) {
    struct Case {
        const char* what;
        VerticalGridInput in;
        std::vector<GridLine> want;
    };
    // In the first case 110 slots span 110 pixels, so slot 10 lands at 50 + 10 = 60, and the 40
    // after the 0 never appears. In the split case the solid line stands at 106 and three dotted
    // ones divide the rest up to 160 into gaps of 13, 14, 14 and 13 pixels.
    const Case cases[] = {
        {"given slots up to the first 0, the leading ones solid", {true, {10, 20, 30, 0, 40}, 1, 110, 0, 0},
         {{60, true}, {70, false}, {80, false}}},
        {"given slots on an axis of no slots: none", {true, {10, 20}, 1, 0, 0, 0}, {}},
        {"even lines after the split, a solid one at it", {false, {}, 0, 11, 3, 5},
         {{106, true}, {119, false}, {133, false}, {147, false}}},
        {"even lines without a split start at the plot's left", {false, {}, 0, 0, 1, 0}, {{51, true}, {106, false}}},
        {"no given slots and no even lines: none", {false, {}, 0, 11, 0, 5}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(VerticalGrid(kFrame, c.in), c.want) << c.what;
}

TEST(ChartAxes, HorizontalGrid) {
    struct Case {
        const char* what;
        PlotFrame frame;
        int rows;
        double max, min, base;
        std::vector<GridLine> want;
    };
    // The lines divide the rows below the title, 20 to 100, so three of them stand 20 apart at 40,
    // 60 and 80. The middle one is strong when the base is the midpoint: (110 + 90) / 2 = 100
    // passes, a base of 95 does not. A pane 27 high leaves 27 - 5 - 20 = 2 plot rows, so five
    // requested lines become two; one 20 high leaves -5 and gives none.
    const Case cases[] = {
        {"a scale symmetric about its base: the middle line strong", kFrame, 3, 110, 90, 100,
         {{40, false}, {60, true}, {80, false}}},
        {"an unbalanced scale: no middle line", kFrame, 3, 110, 90, 95, {{40, false}, {60, false}, {80, false}}},
        {"a flat scale: no middle line", kFrame, 3, 100, 100, 100, {{40, false}, {60, false}, {80, false}}},
        {"no more lines than the plot has pixel rows", {200, 27, 50, 40, 5, 20, 0}, 5, 110, 90, 100,
         {{5, true}, {6, false}}},
        {"no rows", kFrame, 0, 110, 90, 100, {}},
        {"a pane with no plot height", {200, 20, 50, 40, 5, 20, 0}, 3, 110, 90, 100, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(HorizontalGrid(c.frame, c.rows, c.max, c.min, c.base), c.want) << c.what;
}

TEST(ChartAxes, TimeLabelPlace) {
    // Each variant changes only the margins or height that its case depends on: a left margin too
    // small for half a label, a 70-pixel time axis, and no time axis at all.
    const PlotFrame narrow{200, 120, 10, 40, 5, 20, 15};
    const PlotFrame tall{200, 170, 50, 40, 5, 70, 15};
    const PlotFrame noAxis{200, 120, 50, 40, 5, 0, 15};
    const UINT centre = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX, left = DT_LEFT | DT_WORDBREAK | DT_NOPREFIX;
    struct Case {
        const char* what;
        PlotFrame frame;
        TimeAxis axis;
        double slot;
        RECT box;
        UINT format;
        bool shown;
    };
    // An ordinary box is 60 wide: slot 55 is centred at 50 + 55 = 105, giving 75 to 135. At slot
    // 110 the unclamped box is 130 to 190; clamping puts it at 138 to 198, two pixels short of the
    // pane's width. In the last case the box ends at 135, exactly where the clip starts, and that
    // already counts as outside.
    const Case cases[] = {
        {"centred on its slot", kFrame, {false, 1, 0, 110, true, 0}, 55, {75, 100, 135, 120}, centre, true},
        {"centred on its bar, two pixels lower", kFrame, {true, 1, 3, 110, true, 0}, 10, {58, 102, 118, 120}, centre, true},
        {"an axis without slots: at the plot's left", kFrame, {false, 1, 0, 0, true, 0}, 55, {20, 100, 80, 120}, centre, true},
        {"past the left edge: moved inside, left-aligned", narrow, {false, 1, 0, 150, true, 0}, 0, {2, 100, 62, 120}, left, true},
        {"past the plot's right: moved inside, left-aligned", kFrame, {false, 1, 0, 110, true, 0}, 110,
         {138, 100, 198, 120}, left, true},
        {"not clamped: stays where it falls", kFrame, {false, 1, 0, 110, false, 0}, 110, {130, 100, 190, 120}, centre, true},
        {"a tall time axis: narrower boxes, never moved", tall, {false, 1, 0, 110, true, 0}, 55, {95, 100, 115, 170},
         centre, true},
        {"a pane without a time axis: not shown", noAxis, {false, 1, 0, 110, true, 0}, 55, {75, 120, 135, 120}, centre, false},
        {"wholly left of the clip: not shown", kFrame, {false, 1, 0, 110, true, 135}, 55, {75, 100, 135, 120}, centre, false},
    };
    // RECT has no equality operator, so the edges are compared one by one, which also names the
    // edge that differs.
    for (const Case& c : cases) {
        const TimeLabelBox got = TimeLabelPlace(c.frame, c.axis, c.slot);
        EXPECT_EQ(got.box.left, c.box.left) << c.what;
        EXPECT_EQ(got.box.top, c.box.top) << c.what;
        EXPECT_EQ(got.box.right, c.box.right) << c.what;
        EXPECT_EQ(got.box.bottom, c.box.bottom) << c.what;
        EXPECT_EQ(got.format, c.format) << c.what;
        EXPECT_EQ(got.shown, c.shown) << c.what;
    }
}

// The scale 90..110 over the plot's rows 20..100.
int ToY(double v, const void*) { return 100 - static_cast<int>((v - 90) * 4); }

// ToY gives four pixels per unit: 110 maps to 20, 100 to 60 and 90 to 100, while 120 maps to -20,
// above the plot. It ignores its context pointer, so the calls below pass null.
TEST(ChartAxes, ValueLabelPlaces) {
    struct Want { int index, top; bool plain; };
    struct Case {
        const char* what;
        std::vector<double> placed;
        int spread;
        double min, max;
        int bars;
        std::vector<Want> want;
    };
    // A label's top lies nine pixels above its value's row: 20 gives 11 and 60 gives 51. The foot
    // label would start at 91 but is lifted to 87. Where minimum equals maximum, the bar count
    // decides: with bars one plain label is placed, without bars only the spread labels can
    // appear.
    const Case cases[] = {
        {"centred on their values, the foot's lifted, one off the scale left out", {110, 100, 90, 120}, 0, 90, 110, 5,
         {{0, 11, false}, {1, 51, false}, {2, 87, false}}},
        {"a flat scale: the first label alone in the middle, in the text colour", {100, 100}, 0, 100, 100, 5,
         {{0, 35, true}}},
        {"a flat scale without bars: nothing", {100}, 0, 100, 100, 0, {}},
        {"a flat scale without bars falls back to spread labels", {100}, 3, 100, 100, 0,
         {{0, 11, false}, {1, 50, false}, {2, 87, false}}},
        {"spread labels from the plot's top to its foot", {}, 3, 90, 110, 5, {{0, 11, false}, {1, 50, false}, {2, 87, false}}},
        {"one spread label stands at the top", {}, 1, 90, 110, 5, {{0, 11, false}}},
        {"no labels", {}, 0, 90, 110, 5, {}},
    };
    for (const Case& c : cases) {
        const std::vector<ValueLabelPlace> got = ValueLabelPlaces(kFrame, c.placed, c.spread, c.min, c.max, c.bars, ToY, nullptr);
        // Must be an ASSERT: the loop indexes the expected list by the result's size, so a longer
        // result would read past its end. A mismatch ends the whole test, later cases included.
        ASSERT_EQ(got.size(), c.want.size()) << c.what;
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].index, c.want[k].index) << c.what << " " << k;
            EXPECT_EQ(got[k].top, c.want[k].top) << c.what << " " << k;
            EXPECT_EQ(got[k].plain, c.want[k].plain) << c.what << " " << k;
        }
    }
}

TEST(ChartAxes, LastValueText) {
    struct Case { double value; int decimals; const wchar_t* text; };
    // With no decimals the fraction is cut off, so 1234.5678 gives 1234, while the other counts
    // round. 3e9 exceeds the largest 32-bit int, 2147483647, and is held at 2000000000 instead.
    const Case cases[] = {
        {1234.5678, 0, L"1234"}, {1234.5678, 1, L"1234.6"}, {1234.5678, 2, L"1234.57"}, {1234.5678, 3, L"1234.568"},
        {1234.5678, 5, L"1234.57"},   // any other count: two
        {3e9, 0, L"2000000000"},      // a whole number kept within an int
    };
    for (const Case& c : cases) EXPECT_EQ(LastValueText(c.value, c.decimals), c.text) << c.value << "/" << c.decimals;
}

}  // namespace
