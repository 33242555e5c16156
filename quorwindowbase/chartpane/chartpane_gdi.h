#pragma once
// Inside the chart pane: the small drawing helpers its painters share. Not exported.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "quorChartBase.h"
#include "quorcalculation.h"
#include "unique_handle.h"

namespace chartpane {

// The invalid marker's bytes, taken once from the indicator library: a value is missing when its
// eight bytes equal them (what quorCalc_invalid answers, without a call per value).
inline uint64_t MarkerBits() {
    double marker;
    quorCalc_setinvalid(&marker, 1);
    uint64_t bits;
    std::memcpy(&bits, &marker, sizeof bits);
    return bits;
}
inline const uint64_t kMarkerBits = MarkerBits();

inline bool Valid(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits != kMarkerBits;
}

// A pixel from any slot or offset a module may set: kept within the pane's pixel range.
inline int Px(double v) {
    if (!(v == v)) return 0;
    return static_cast<int>(std::max<double>(-kChartPixelLimit, std::min<double>(kChartPixelLimit, v)));
}

// What the pane's ToPixel makes of a double: truncated towards zero, within ±kChartPixelLimit,
// 0 for not a number.
inline int PixelOf(double v) {
    if (std::isnan(v)) return 0;
    if (v > kChartPixelLimit) return kChartPixelLimit;
    if (v < -kChartPixelLimit) return -kChartPixelLimit;
    return static_cast<int>(v);
}

// ValueToY(value, 0, 1) of one pane for many values: the pane's scale is taken once, and each
// value goes through the same steps in the same order, so every row is the one ValueToY gives.
// A renderer maps thousands of points; a call per point cost more than drawing them.
class ValueRows {
public:
    explicit ValueRows(const quorChartBase& p)
        : top_(p.marginTop + p.titleHeight),
          bottom_(p.height - p.marginBottom),
          middle_((p.height - p.marginTop - p.marginBottom) / 2),
          hv_(p.ValueHeight()),
          min_(p.valueMin),
          max_(p.valueMax),
          flat_(p.valueMin == p.valueMax || hv_ <= 0) {}
    int operator()(double value) const {
        if (flat_) return middle_;
        const double y = bottom_ - hv_ * (value - min_) / (max_ - min_);
        return std::min(std::max(PixelOf(y), top_ + 1), bottom_ - 1);
    }

private:
    int top_, bottom_, middle_;
    double hv_, min_, max_;
    bool flat_;
};

// BarLeftX, BarCenterX and LinePointX of one pane for many bars, the same way: the layout
// taken once, each bar by the same steps in the same order.
class BarColumns {
public:
    explicit BarColumns(const quorChartBase& p)
        : left_(p.marginLeft + p.barGap),
          centre_(p.marginLeft + p.barGap + p.barWidth / 2),
          step_(p.barGap + p.barWidth),
          barLayout_(p.barLayout != 0),
          single_(p.slotCount <= 1),
          first_(p.marginLeft + 1),
          spread_(static_cast<double>(p.PlotWidth()) - p.barWidth),
          slots_(p.slotCount - 1),
          limit_(PixelOf(p.width - p.marginRight - p.barWidth - 1)) {}
    int Left(int i) const { return PixelOf(left_ + static_cast<double>(i) * step_); }
    int Centre(int i) const { return PixelOf(centre_ + static_cast<double>(i) * step_); }
    int Point(int i) const {
        if (barLayout_) return Centre(i);
        if (single_) return first_;
        return std::min(PixelOf(first_ + spread_ * i / slots_), limit_);
    }

private:
    double left_, centre_, step_;
    bool barLayout_, single_;
    int first_;
    double spread_;
    int slots_;
    int limit_;
};

inline HGDIOBJ PenOr(HPEN pen, int stock = WHITE_PEN) { return pen ? static_cast<HGDIOBJ>(pen) : ::GetStockObject(stock); }

inline void Line(HDC dc, int x1, int y1, int x2, int y2) {
    ::MoveToEx(dc, x1, y1, nullptr);
    ::LineTo(dc, x2, y2);
}

// The colour of a 1-pixel solid pen; CLR_INVALID for any other pen.
inline COLORREF ThinSolidColour(HGDIOBJ pen) {
    LOGPEN lp{};
    if (!pen || ::GetObjectW(pen, sizeof lp, &lp) != sizeof lp) return CLR_INVALID;
    return lp.lopnStyle == PS_SOLID && lp.lopnWidth.x <= 1 ? lp.lopnColor : CLR_INVALID;
}

// The pixels of the top-down 32-bit DIB section `topDown` when a DC draws into it and nothing
// about the DC changes where a pixel lands or what it becomes (text mapping, no origin offsets, no
// mirroring, copy-pen mix, a clip of one rectangle at most): a renderer may then set the pixels
// of its 1-pixel solid strokes and boxes itself. GDI sets a long vertical stroke one pixel at a
// time, and a chart's wicks, bodies and sticks are mostly that. (The bitmap is named by whoever
// made it: what GDI tells of a DIB section does not say which way its rows run.)
class PixelTarget {
public:
    PixelTarget(HDC dc, HBITMAP topDown) {
        DIBSECTION ds{};
        HGDIOBJ bitmap = ::GetCurrentObject(dc, OBJ_BITMAP);
        if (!topDown || bitmap != topDown || ::GetObjectW(bitmap, sizeof ds, &ds) != sizeof ds || !ds.dsBm.bmBits ||
            ds.dsBm.bmBitsPixel != 32 || ds.dsBmih.biCompression != BI_RGB || ds.dsBm.bmWidth <= 0 ||
            ds.dsBm.bmHeight <= 0)
            return;
        POINT viewport{}, window{};
        if (::GetMapMode(dc) != MM_TEXT || ::GetGraphicsMode(dc) != GM_COMPATIBLE || ::GetROP2(dc) != R2_COPYPEN ||
            ::GetLayout(dc) != 0 || !::GetViewportOrgEx(dc, &viewport) || !::GetWindowOrgEx(dc, &window) ||
            viewport.x || viewport.y || window.x || window.y)
            return;
        clip_ = RECT{0, 0, ds.dsBm.bmWidth, ds.dsBm.bmHeight};
        quor::unique_hrgn region(::CreateRectRgn(0, 0, 0, 0));
        const int clipped = region ? ::GetClipRgn(dc, region.get()) : -1;
        if (clipped < 0) return;
        if (clipped == 1) {
            RECT box{};
            // One rectangle or none: anything else is left to GDI.
            const int kind = ::GetRgnBox(region.get(), &box);
            if (kind == NULLREGION) box = RECT{};
            else if (kind != SIMPLEREGION) return;
            if (!::IntersectRect(&clip_, &clip_, &box)) clip_ = RECT{};
        }
        // Whatever GDI still holds for the bitmap is written before its pixels are touched.
        ::GdiFlush();
        top_ = static_cast<uint32_t*>(ds.dsBm.bmBits);
        pitch_ = ds.dsBm.bmWidth;
    }
    bool Usable() const { return top_ != nullptr; }
    // The pixel of a colour; 0 with `ok` false for one that names a palette entry.
    static uint32_t Pixel(COLORREF c, bool& ok) {
        ok = (c >> 24) == 0;
        return (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
    }
    // Pixels [left, right) x [top, bottom), within the clip.
    void Fill(int left, int top, int right, int bottom, uint32_t pixel) {
        left = std::max<int>(left, clip_.left);
        top = std::max<int>(top, clip_.top);
        right = std::min<int>(right, clip_.right);
        bottom = std::min<int>(bottom, clip_.bottom);
        if (left >= right) return;
        for (int y = top; y < bottom; ++y) {
            uint32_t* row = top_ + static_cast<ptrdiff_t>(y) * pitch_;
            std::fill(row + left, row + right, pixel);
        }
    }
    // The pixels of row y from x on (or of column x from y on) whose `on` entry is set: a
    // styled stroke's dots, within the clip.
    void Row(int y, int x, const std::vector<unsigned char>& on, uint32_t pixel) {
        if (y < clip_.top || y >= clip_.bottom) return;
        uint32_t* row = top_ + static_cast<ptrdiff_t>(y) * pitch_;
        const int from = std::max<int>(x, clip_.left), to = std::min<int>(x + static_cast<int>(on.size()), clip_.right);
        for (int k = from; k < to; ++k)
            if (on[static_cast<size_t>(k - x)]) row[k] = pixel;
    }
    void Column(int x, int y, const std::vector<unsigned char>& on, uint32_t pixel) {
        if (x < clip_.left || x >= clip_.right) return;
        const int from = std::max<int>(y, clip_.top), to = std::min<int>(y + static_cast<int>(on.size()), clip_.bottom);
        for (int k = from; k < to; ++k)
            if (on[static_cast<size_t>(k - y)]) top_[static_cast<ptrdiff_t>(k) * pitch_ + x] = pixel;
    }
    // What LineTo sets with a 1-pixel solid pen for a vertical or horizontal line: every pixel
    // from the first point up to, not including, the last. False for any other line.
    bool Line(int x1, int y1, int x2, int y2, uint32_t pixel) {
        if (x1 == x2) {
            if (y1 <= y2) Fill(x1, y1, x1 + 1, y2, pixel);
            else Fill(x1, y2 + 1, x1 + 1, y1 + 1, pixel);
            return true;
        }
        if (y1 == y2) {
            if (x1 <= x2) Fill(x1, y1, x2, y1 + 1, pixel);
            else Fill(x2 + 1, y1, x1 + 1, y1 + 1, pixel);
            return true;
        }
        return false;
    }

private:
    uint32_t* top_ = nullptr;   // row 0
    ptrdiff_t pitch_ = 0;       // from a row to the one below it, in pixels
    RECT clip_{};
};

}  // namespace chartpane
