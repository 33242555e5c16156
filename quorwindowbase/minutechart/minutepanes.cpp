// The minute chart's pane contents from the built series: lines, value scales and labels.
#include "minutepanes.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "minuteaxis.h"
#include "quorcalculation.h"
#include "quormathbase.h"

namespace minutechart {

namespace {

// `count` lines of `bars` values, all missing; the memory the lines held is reused.
void Blank(std::vector<std::vector<double>>& lines, int count, int bars) {
    // Negative sizes count as zero, since a cast to size_t would turn them into huge ones.
    lines.resize((size_t)std::max(count, 0));
    for (std::vector<double>& line : lines) {
        line.resize((size_t)std::max(bars, 0));
        if (!line.empty()) quorCalc_setinvalid(line.data(), (int)line.size());
    }
}

}  // namespace

void FillPricePane(const PriceSeries& s, int bars, int lineCount, int rows, int valueHeight,
                   const tagStockBaseIndex* instrument, const PriceLabelColours& colours, PaneFill& out) {
    // The shortest of the three lengths bounds the loops, so price and average can be indexed
    // without further checks.
    const int A = std::max(0, std::min({bars, (int)s.price.size(), (int)s.average.size()}));
    Blank(out.lines, lineCount, A);
    for (int f = 0; f < A && lineCount >= 2; ++f) {
        if (s.price[(size_t)f] <= 0) continue;   // a minute without a price draws nothing
        out.lines[0][(size_t)f] = s.average[(size_t)f];
        out.lines[1][(size_t)f] = s.price[(size_t)f];
    }
    for (size_t k = 0; k < s.overlay.size() && 3 + (int)k < lineCount; ++k)
        for (int f = 0; f < A && f < (int)s.overlay[k].size(); ++f)
            if (s.overlay[k][(size_t)f] > 0) out.lines[3 + k][(size_t)f] = s.overlay[k][(size_t)f];
    out.valueMax = s.top;
    out.valueMin = s.bottom;
    out.baseValue = s.reference;

    // Each grid line is a whole price (see BuildPriceSeries); the labels stay evenly spaced and
    // never overlap.
    const double step = (s.top - s.bottom) / (rows + 1);
    const double R = s.reference;
    const int every = PriceLabelEvery(valueHeight, rows);
    out.labels.clear();
    // k runs from the top edge to the bottom edge. For top 2920, bottom 2880 and 3 rows the step
    // is 10 and the labels are 2920, 2910, 2900, 2890 and 2880; when every is 2, only k = 0, 2 and
    // 4 stay.
    for (int k = 0; k <= rows + 1 && (int)out.labels.size() < kChartValueLabelMax; ++k) {
        if ((k - (rows + 1) / 2) % every != 0) continue;
        out.labels.push_back(tagChartValueLabel{});
        tagChartValueLabel& l = out.labels.back();
        wchar_t text[kQuorFormatChars] = L"-";
        if (k == (rows + 1) / 2) {
            l.value = R;
            l.colour = colours.flat;
            FormatPrice(text, (int64_t)std::llround(R), instrument);
            wcsncpy(l.left, text, 31);
            wcscpy(l.right, L"0.00%");
            continue;
        }
        // Rounding removes the floating-point residue of k * step, which the integer cast below
        // could otherwise turn into a price one unit too low.
        l.value = std::round(s.top - k * step);
        l.colour = l.value > R ? colours.up : colours.down;
        FormatPrice(text, (int64_t)l.value, instrument);
        wcsncpy(l.left, text, 31);
        // The percentage has no sign; the colour tells the direction. 2910 against 2900 gives
        // 0.34%. Without a positive reference the right side stays empty, which also avoids
        // dividing by zero.
        if (R > 0) swprintf(l.right, 16, L"%.02f%%", std::fabs(l.value - R) * 100 / R);
    }
}

void FillVolumePane(const PriceSeries& s, int bars, int rows, bool openInterestLine, bool openInterestLabels,
                    COLORREF labelColour, PaneFill& out) {
    const int A = std::max(0, std::min(bars, (int)s.volume.size()));
    Blank(out.lines, openInterestLine ? 2 : 1, A);
    // A series without volume still gets a scale of height 1, so the division by top further down
    // is defined.
    const double top = s.volumeMax > 0 ? s.volumeMax : 1;
    const double oiSpan = s.openInterestMax - s.openInterestMin;
    for (int f = 0; f < A; ++f) {
        out.lines[0][(size_t)f] = s.volume[(size_t)f];
        // With open interest from 1000 to 3000 and a top of 500, a value of 2500 lands at 375.
        // Zeros stay missing rather than falling below the scale.
        if (openInterestLine && f < (int)s.openInterest.size() && s.openInterest[(size_t)f] != 0)
            out.lines[1][(size_t)f] = oiSpan > 0 ? (s.openInterest[(size_t)f] - s.openInterestMin) / oiSpan * top : top / 2;
    }
    out.valueMax = top;
    out.valueMin = 0;
    out.baseValue = 0;
    out.labels.clear();
    // Only the inner grid lines get labels: a top of 400 with 3 rows gives 300, 200 and 100.
    for (int k = 1; k <= rows && (int)out.labels.size() < kChartValueLabelMax; ++k) {
        out.labels.push_back(tagChartValueLabel{});
        tagChartValueLabel& l = out.labels.back();
        l.value = top - k * (top / (rows + 1));
        l.colour = labelColour;
        wchar_t text[kQuorFormatChars];
        quorFormatString2(text, (int64_t)l.value);
        wcsncpy(l.left, text, 31);
        // This reverses the mapping of the line above, so height 375 of 500 reads 2500 again. It
        // overwrites text only after the left label has been copied; otherwise the volume is still
        // there for the right side.
        if (openInterestLabels && oiSpan >= 0)
            quorFormatString2(text, (int64_t)(s.openInterestMin + l.value / top * oiSpan));
        wcsncpy(l.right, text, 15);
    }
}

}  // namespace minutechart
