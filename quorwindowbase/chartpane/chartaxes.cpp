// The chart pane's grid, time-label and value-label placement, and last-value texts.
#include "chartaxes.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "chartpane_gdi.h"
#include "quorChartBase.h"

using chartpane::Px;

namespace chartaxes {

// Turns a pane's size, margins and scale into pixel positions and texts, and draws nothing itself.
// The placement functions take the plot's frame with their own inputs and return a fresh result,
// so they share no state and can be called in any order. Value labels get their height through a
// callback, which keeps them on the same scale as the pane that supplies it. The text function
// stands apart and needs just a number and its decimals.
std::vector<GridLine> VerticalGrid(const PlotFrame& frame, const VerticalGridInput& in) {
    std::vector<GridLine> out;
    const int W = frame.PlotWidth();
    if (in.useSlots) {
        // A 0 ends the list, so no line can be asked for at slot 0 itself.
        for (size_t k = 0; k < in.slots.size() && (int)k < kChartGridSlotMax && in.slots[k] != 0; ++k) {
            if (in.slotCount <= 0) break;
            out.push_back({Px(frame.marginLeft + static_cast<double>(W) * in.slots[k] / in.slotCount),
                           (int)k < in.fixedCount});
        }
    } else if (in.evenCount > 0) {
        // Scaled over the gaps between slots: with W 400, 241 slots and a split at 120 this gives
        // 200. A single slot has no gap to divide by and puts the split at the left edge.
        const int s = in.slotCount > 1 ? Px(static_cast<double>(W) * in.splitSlot / (in.slotCount - 1)) : 0;
        const int xs = frame.marginLeft + 1 + s;
        out.push_back({xs, true});
        const int n = std::min(in.evenCount, std::max(W, 0));
        // Three lines in the 200 pixels after the split stand at 50, 100 and 150. The product is
        // formed in 64 bits before the division.
        for (int j = 1; j <= n; ++j) out.push_back({xs + static_cast<int>(static_cast<long long>(W - s) * j / (n + 1)), false});
    }
    return out;
}

std::vector<GridLine> HorizontalGrid(const PlotFrame& frame, int rows, double valueMax, double valueMin,
                                     double baseValue) {
    std::vector<GridLine> out;
    const int plotHeight = frame.height - frame.marginTop - frame.marginBottom;
    const int hCount = std::min(rows, std::max(plotHeight, 0));
    if (hCount <= 0) return out;
    // A range of 900 to 1100 about 1000 gives 0 and counts as symmetric; the tolerance absorbs
    // rounding. A flat range would pass that test too, so it is excluded separately.
    const bool symmetric = std::fabs(valueMax + valueMin - 2 * baseValue) < 1 && valueMax != valueMin;
    const int middle = (hCount + 1) / 2;
    for (int k = 1; k <= hCount; ++k)
        out.push_back({frame.marginTop + frame.titleHeight + (plotHeight - frame.titleHeight) * k / (hCount + 1),
                       k == middle && symmetric});
    return out;
}

TimeLabelBox TimeLabelPlace(const PlotFrame& frame, const TimeAxis& axis, double slot) {
    const int W = frame.PlotWidth();
    // Bars count from 1 here: slot 1 lies one gap and half a bar from the margin.
    const int cx = axis.barLabels
                       ? Px(frame.marginLeft + slot * axis.barGap + (slot - 1) * axis.barWidth + axis.barWidth / 2)
                   : axis.slotCount > 0 ? Px(frame.marginLeft + static_cast<double>(W) * slot / axis.slotCount)
                                        : frame.marginLeft;
    TimeLabelBox out;
    out.box = RECT{cx - 30, frame.PlotBottom() + (axis.barLabels ? 2 : 0), cx + 30, frame.height};
    out.format = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX;
    RECT& r = out.box;
    // Both edges move by the same amount, so the box keeps its width: a left edge at -12 moves by
    // 14 to stand at 2.
    auto move = [&](int dx) {
        r.left += dx;
        r.right += dx;
        out.format = DT_LEFT | DT_WORDBREAK | DT_NOPREFIX;
    };
    if (frame.marginBottom < 61) {
        if (axis.clamp && r.left < 0) move(2 - r.left);
        else if (axis.clamp && r.right > frame.width - frame.marginRight) move(frame.width - 2 - r.right);
    } else {
        r.left += 20;
        r.right -= 20;
    }
    out.shown = !(r.bottom <= r.top || r.right <= axis.clipLeft);
    return out;
}

std::vector<ValueLabelPlace> ValueLabelPlaces(const PlotFrame& frame, const std::vector<double>& placed, int spread,
                                              double valueMin, double valueMax, int barCount,
                                              int (*toY)(double value, const void* context), const void* context) {
    std::vector<ValueLabelPlace> out;
    const int plotBottom = frame.PlotBottom();
    const int plotHeight = frame.height - frame.marginTop - frame.marginBottom;
    const bool flat = valueMin == valueMax;
    const int count = std::min((int)placed.size(), kChartValueLabelMax);
    spread = std::max(0, std::min(spread, kChartValueLabelMax));
    if (count > 0 && !flat) {
        for (int k = 0; k < count; ++k) {
            const double v = placed[(size_t)k];
            // The bounds are ordered first, so an upside-down scale still keeps its labels.
            if (v < std::min(valueMin, valueMax) || v > std::max(valueMin, valueMax)) continue;
            // Centred on its value; one at the foot of the scale is lifted so that it stays
            // inside the plot (the last label is not always the lowest value's).
            out.push_back({k, std::min(toY(v, context) - 9, plotBottom - 13), false});
        }
    } else if (count > 0 && flat && barCount > 0) {
        out.push_back({0, plotHeight / 2 - 12, true});
    } else if (spread > 0) {
        for (int k = 0; k < spread; ++k) {
            // The last of several labels is set from the foot directly; a lone label takes the
            // top, with the divisor held at 1.
            const int top = k == spread - 1 && spread > 1
                                ? plotBottom - 13
                                : frame.marginTop + frame.titleHeight +
                                      (plotHeight - frame.titleHeight - 2) * k / std::max(1, spread - 1) - 9;
            out.push_back({k, top, false});
        }
    }
    return out;
}

std::wstring LastValueText(double q, int decimals) {
    wchar_t text[48];
    switch (decimals) {
    // Converting a double beyond the int range is undefined, so the value is bounded before the
    // cast.
    case 0: swprintf(text, 48, L"%d", static_cast<int>(std::max(-2e9, std::min(2e9, q)))); break;
    case 1: swprintf(text, 48, L"%.1f", q); break;
    case 3: swprintf(text, 48, L"%.3f", q); break;
    default: swprintf(text, 48, L"%.2f", q); break;
    }
    return text;
}

}  // namespace chartaxes
