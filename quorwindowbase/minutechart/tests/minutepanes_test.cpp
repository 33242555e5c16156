// The minute chart's pane contents from a built series: which minutes draw, the value scales and
// the labels on them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "minutepanes.h"
#include "quorcalculation.h"

using namespace minutechart;

namespace {

// No expected value in these tests is negative, so -1 cannot be mistaken for a real one.
constexpr double X = -1;   // a value that is not drawn

// The values of a line, with X where it holds the invalid marker.
std::vector<double> Shown(const std::vector<double>& line) {
    // Replacing the marker with X lets whole lines be compared with == and written out as plain
    // lists in the cases.
    std::vector<double> out;
    for (double v : line) out.push_back(quorCalc_invalid(v) ? X : v);
    return out;
}

// The parts of a chart label that the tests compare, with its texts as strings so that they
// compare by content.
struct Label {
    double value;
    COLORREF colour;
    std::wstring left, right;
};
std::vector<Label> Labels(const PaneFill& f) {
    std::vector<Label> out;
    for (const tagChartValueLabel& l : f.labels) out.push_back({l.value, l.colour, l.left, l.right});
    return out;
}
void ExpectLabels(const PaneFill& f, const std::vector<Label>& want, const char* what) {
    const std::vector<Label> got = Labels(f);
    // The size check guards the indexing below. As an ASSERT in a helper it leaves just this
    // function, and the calling test goes on to its next case.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t k = 0; k < want.size(); ++k) {
        EXPECT_DOUBLE_EQ(got[k].value, want[k].value) << what << " label " << k;
        EXPECT_EQ(got[k].colour, want[k].colour) << what << " label " << k;
        EXPECT_EQ(got[k].left, want[k].left) << what << " label " << k;
        EXPECT_EQ(got[k].right, want[k].right) << what << " label " << k;
    }
}

tagStockBaseIndex TwoDecimals() {
    tagStockBaseIndex r{};
    // Only the number of decimals is set, which turns a price of 10400 into the label 104.00.
    r.key = 2u << 16;
    return r;
}

// A COLORREF holds blue, green and red from high to low, so kUp is red and kDown is green.
constexpr COLORREF kUp = 0x0000FF, kDown = 0x00FF00, kFlat = 0xFFFFFF;

TEST(MinutePanes, PriceLinesAndLabels) {
    const tagStockBaseIndex instrument = TwoDecimals();
    PriceSeries s;
    // A price of 0 is a minute without a trade. It is not drawn, and neither is the average of
    // that minute, although 9950 is given for it. An overlay has its own gaps: its 0 lies in the
    // first minute.
    s.price = {10000, 0, 10200, 10100};
    s.average = {9900, 9950, 10100, 10050};
    s.overlay = {{0, 9800, 10300, 10400}};
    s.reference = 10000;
    s.top = 10400;
    s.bottom = 9600;
    struct Case {
        const char* what;
        int bars, lineCount, rows, valueHeight;
        std::vector<std::vector<double>> lines;
        std::vector<Label> labels;
    };
    // The lines come out as average, price, an empty one, then the overlay. Three rows cut 9600 to
    // 10400 into four steps of 200, with labels on both ends too. The percentage is the distance
    // from 10000 without a sign, so 9600 and 10400 both read 4.00%. The first case takes 3 of the
    // 4 minutes, so the last is left out.
    const Case cases[] = {
        {"a label on each of three rows, the reference in the middle", 3, 4, 3, 200,
         {{9900, X, 10100}, {10000, X, 10200}, {X, X, X}, {X, 9800, 10300}},
         {{10400, kUp, L"104.00", L"4.00%"}, {10200, kUp, L"102.00", L"2.00%"},
          {10000, kFlat, L"100.00", L"0.00%"}, {9800, kDown, L"98.00", L"2.00%"}, {9600, kDown, L"96.00", L"4.00%"}}},
        {"a short scale labels every second line counted from the reference", 4, 4, 3, 40,
         {{9900, X, 10100, 10050}, {10000, X, 10200, 10100}, {X, X, X, X}, {X, 9800, 10300, 10400}},
         {{10400, kUp, L"104.00", L"4.00%"}, {10000, kFlat, L"100.00", L"0.00%"}, {9600, kDown, L"96.00", L"4.00%"}}},
        {"no bars: the lines are empty, the labels still stand", 0, 4, 3, 200, {{}, {}, {}, {}},
         {{10400, kUp, L"104.00", L"4.00%"}, {10200, kUp, L"102.00", L"2.00%"},
          {10000, kFlat, L"100.00", L"0.00%"}, {9800, kDown, L"98.00", L"2.00%"}, {9600, kDown, L"96.00", L"4.00%"}}},
    };
    for (const Case& c : cases) {
        PaneFill f;
        FillPricePane(s, c.bars, c.lineCount, c.rows, c.valueHeight, &instrument, {kUp, kDown, kFlat}, f);
        ASSERT_EQ(f.lines.size(), c.lines.size()) << c.what;
        for (size_t line = 0; line < c.lines.size(); ++line)
            EXPECT_EQ(Shown(f.lines[line]), c.lines[line]) << c.what << " line " << line;
        EXPECT_EQ(f.valueMax, 10400) << c.what;
        EXPECT_EQ(f.valueMin, 9600) << c.what;
        EXPECT_EQ(f.baseValue, 10000) << c.what;
        ExpectLabels(f, c.labels, c.what);
    }
}

// With a reference of 0 there is nothing to divide by: the outer labels get an empty percentage,
// and the middle one, being the reference itself, still reads 0.00%.
TEST(MinutePanes, PriceWithoutReferenceHasNoPercent) {
    const tagStockBaseIndex instrument = TwoDecimals();
    PriceSeries s;
    s.price = {0};
    s.average = {0};
    PaneFill f;
    FillPricePane(s, 1, 3, 1, 200, &instrument, {kUp, kDown, kFlat}, f);
    ExpectLabels(f, {{0, kDown, L"0.00", L""}, {0, kFlat, L"0.00", L"0.00%"}, {0, kDown, L"0.00", L""}},
                 "a scale of nothing");
}

TEST(MinutePanes, VolumeAndOpenInterest) {
    PriceSeries s;
    s.volume = {300, 0, 900};
    s.openInterest = {5000, 0, 7000};
    s.volumeMax = 900;
    s.openInterestMin = 5000;
    s.openInterestMax = 7000;
    PriceSeries still = s;
    // Least and greatest open interest are now equal, so the range that the values are scaled by
    // is 0.
    still.openInterestMax = 5000;
    still.openInterest = {5000, 0, 5000};
    PriceSeries none;
    none.volume = {0, 0};
    struct Case {
        const char* what;
        const PriceSeries* s;
        int bars, rows;
        bool line, oiLabels;
        std::vector<std::vector<double>> lines;
        double top;
        std::vector<Label> labels;
    };
    // Open interest is stretched over the volume scale: 5000 lands on 0 and 7000 on 900, and a
    // minute holding 0 is not drawn. Two rows put labels at 600 and 300, none at the ends. On the
    // right, 5000 + 2000 * 600 / 900 = 6333.3 reads 6333 and 5666.7 reads 5666, so fractions are
    // dropped. The 7 is the colour handed in.
    const Case cases[] = {
        {"futures: open interest on the volume scale, its labels on the right", &s, 3, 2, true, true,
         {{300, 0, 900}, {0, X, 900}}, 900,
         {{600, 7, L"600", L"6333"}, {300, 7, L"300", L"5666"}}},
        {"open interest that never moved sits in the middle", &still, 3, 2, true, true,
         {{300, 0, 900}, {450, X, 450}}, 900,
         {{600, 7, L"600", L"5000"}, {300, 7, L"300", L"5000"}}},
        {"a stock: volume only, its labels on both sides", &s, 2, 2, false, false, {{300, 0}}, 900,
         {{600, 7, L"600", L"600"}, {300, 7, L"300", L"300"}}},
        {"no volume at all: a scale of one", &none, 2, 1, false, false, {{0, 0}}, 1, {{0.5, 7, L"0", L"0"}}},
    };
    for (const Case& c : cases) {
        PaneFill f;
        FillVolumePane(*c.s, c.bars, c.rows, c.line, c.oiLabels, 7, f);
        ASSERT_EQ(f.lines.size(), c.lines.size()) << c.what;
        for (size_t line = 0; line < c.lines.size(); ++line)
            EXPECT_EQ(Shown(f.lines[line]), c.lines[line]) << c.what << " line " << line;
        EXPECT_EQ(f.valueMax, c.top) << c.what;
        EXPECT_EQ(f.valueMin, 0) << c.what;
        EXPECT_EQ(f.baseValue, 0) << c.what;
        ExpectLabels(f, c.labels, c.what);
    }
}

TEST(MinutePanes, ReusedFillKeepsNothingOfTheLastOne) {
    PriceSeries s;
    s.volume = {1, 2, 3, 4};
    s.openInterest = {1, 2, 3, 4};
    s.volumeMax = 4;
    s.openInterestMax = 4;
    PaneFill f;
    // Leaves two lines of four values and five labels behind, more of everything than the second
    // fill needs, so a leftover would show in the counts.
    FillVolumePane(s, 4, 5, true, true, 7, f);
    FillVolumePane(s, 2, 1, false, false, 7, f);
    ASSERT_EQ(f.lines.size(), 1u);
    EXPECT_EQ(Shown(f.lines[0]), (std::vector<double>{1, 2}));
    EXPECT_EQ(f.labels.size(), 1u);
}

}  // namespace
