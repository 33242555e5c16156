#pragma once
// Inside the chart pane: the small drawing helpers its painters share. Not exported.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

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

inline HGDIOBJ PenOr(HPEN pen, int stock = WHITE_PEN) { return pen ? static_cast<HGDIOBJ>(pen) : ::GetStockObject(stock); }

inline void Line(HDC dc, int x1, int y1, int x2, int y2) {
    ::MoveToEx(dc, x1, y1, nullptr);
    ::LineTo(dc, x2, y2);
}

}  // namespace chartpane
