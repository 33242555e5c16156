// The history chart's panes, computed.
#include "historybuild.h"

#include <algorithm>
#include <cstring>

#include "quorcalculation.h"

namespace historychart {

int LineDrawType(int style) { return style == 1 ? 10 : style == 2 ? 2 : style == 3 ? 18 : 0; }

namespace {

template <typename Bar>
OverlayPlacement Place(const Bar* bars, int aligned, int first, int n, double m, Bar* source, Bar* shown) {
    OverlayPlacement out;
    if (n <= 0) return out;
    // Each bar of the two windows is written once: the overlay's bar (rescaled in `shown`), or
    // zero where the overlay has none or, in `shown`, no close.
    auto zero = [n](Bar* b, int from) {
        if (b && from < n) memset(static_cast<void*>(b + from), 0, sizeof(Bar) * (size_t)(n - from));
    };
    // `aligned` counts from the start of the array, not of the window: with aligned 120, first 100
    // and n 50 the overlay has 20 bars, and the other 30 are zeroed.
    const int have = std::max(0, std::min(n, aligned - first));   // window bars the overlay has
    int lead = 0;
    while (lead < have && bars[first + lead].close == 0) ++lead;
    const double base = lead < have ? bars[first + lead].close : 0;
    // `lead` separates the two failures: no close at all leaves kEmpty, while a close without a
    // usable main close gives kNoBase.
    if (lead >= have || base == 0 || m == 0) {
        zero(source, 0);
        zero(shown, 0);
        if (lead < have) out.state = OverlayPlacement::kNoBase;
        return out;
    }
    out.state = OverlayPlacement::kPlaced;
    auto scale = [&](int32_t v) {
        // With base 50, m 10 and v 55 the result is (10 + 5 / 50 * 10) * 10 = 110, which is 11.0
        // in tenths.
        const double r = (m + (v - base) / base * m) * 10;
        // Clamped while still a double, because converting a value outside the int32 range is
        // undefined.
        return (int32_t)std::max(-2147483648.0, std::min(2147483647.0, r));
    };
    if (source) {
        memcpy(static_cast<void*>(source), bars + first, sizeof(Bar) * (size_t)have);
        zero(source, have);
    }
    for (int k = 0; k < have; ++k) {
        const Bar& src = bars[first + k];
        if (src.close == 0) {
            if (shown) memset(static_cast<void*>(shown + k), 0, sizeof(Bar));
            continue;
        }
        // The high and low ratios are gathered only for a call that passes `shown`.
        if (!shown) continue;
        // The whole bar is copied first, so the fields other than the four prices keep the
        // overlay's own values.
        Bar r = src;
        r.open = scale(src.open);
        r.high = scale(src.high);
        r.low = scale(src.low);
        r.close = scale(src.close);
        shown[k] = r;
        out.high = std::max(out.high, (src.high - base) / base);
        // A low of 0 would give a ratio of -1 and stretch the scale down to nothing.
        if (src.low > 0) out.low = std::min(out.low, (src.low - base) / base);
    }
    zero(shown, have);
    return out;
}

template <typename Bar>
RawRange Range(const Bar* bars, int first, int n, const std::vector<const double*>& lines, double divisor) {
    RawRange out;
    for (const double* line : lines)
        for (int j = 0; line && j + 1 < n; ++j) {
            const double v = line[first + j];
            if (quorCalc_invalid(v) || v <= 0) continue;
            // Lines are in prices and bars in raw units, so a line value of 12.345 with divisor
            // 100 counts as 1234.
            const double raw = (double)(int64_t)(v * divisor);
            out.high = std::max(out.high, raw);
            out.low = std::min(out.low, raw);
        }
    for (int j = 0; j < n; ++j) {
        const double h = bars[first + j].high, l = bars[first + j].low;
        out.high = std::max(out.high, h);
        if (l > 0) out.low = std::min(out.low, l);
    }
    return out;
}

}  // namespace

OverlayPlacement PlaceOverlay(const tagHistoryData* bars, int aligned, int first, int n, double mainClose,
                              tagHistoryData* source, tagHistoryData* shown) {
    return Place(bars, aligned, first, n, mainClose, source, shown);
}

OverlayPlacement PlaceOverlay(const tagMinuteDataBase* bars, int aligned, int first, int n, double mainClose,
                              tagMinuteDataBase* source, tagMinuteDataBase* shown) {
    return Place(bars, aligned, first, n, mainClose, source, shown);
}

RawRange WindowRange(const tagHistoryData* bars, int first, int n, const std::vector<const double*>& lines,
                     double divisor) {
    return Range(bars, first, n, lines, divisor);
}

RawRange WindowRange(const tagMinuteDataBase* bars, int first, int n, const std::vector<const double*>& lines,
                     double divisor) {
    return Range(bars, first, n, lines, divisor);
}

PriceScale PricePaneScale(RawRange raw, double k0, bool overlays, double overlayHigh, double overlayLow,
                          double divisor) {
    double hi = raw.high, lo = raw.low;
    // A zero close cannot be divided by, so the overlays are then ignored. With raw 1100 and 900,
    // k0 1000 and overlay ratios 0.2 and -0.05, the range becomes 1200 and 900.
    if (overlays && k0 != 0) {
        const double rmax = std::max((hi - k0) / k0, overlayHigh);
        const double rmin = std::min((lo - k0) / k0, overlayLow);
        hi = (double)(int64_t)(rmax * k0 + k0);
        lo = (double)(int64_t)(rmin * k0 + k0);
    }
    // With nothing counted the range arrives as 0 and 1e11; this collapses it to 0.
    if (lo > hi) lo = hi;
    // For 1200 and 900 with divisor 100 the margin is 0.3, giving 12.3 and 8.7.
    const double head = (hi - lo) * 0.1 / divisor;
    PriceScale out{hi / divisor + head, lo / divisor - head};
    // A flat range has a zero margin, so both ends are equal here: 10 opens to 9.8 and 10.2.
    if (out.top == out.bottom) {
        out.bottom *= 0.98;
        out.top *= 1.02;
    }
    return out;
}

}  // namespace historychart
