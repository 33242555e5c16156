// The hit region of a drawn line: the union of the 10-pixel bands around its segments. A dense
// line has thousands of segments, and handing them to the system as polygons costs far more
// than a frame, so the union is scan-converted here: each band gives one span per pixel row,
// the spans of a row are merged, equal rows are stacked into one rectangle, and the region is
// made from those rectangles in one call.
#include "chartpane_region.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "quorChartBase.h"

namespace {

struct Span {
    int y, left, right;   // pixels left .. right - 1 of row y
};

// Spans of the convex band polygon `c` in rows top .. bottom - 1: a pixel belongs to it when
// its centre lies inside.
void BandSpans(const POINT c[4], int top, int bottom, std::vector<Span>& out) {
    double minY = c[0].y, maxY = c[0].y;
    for (int k = 1; k < 4; ++k) {
        minY = std::min<double>(minY, c[k].y);
        maxY = std::max<double>(maxY, c[k].y);
    }
    const int y0 = std::max(top, static_cast<int>(std::floor(minY)));
    const int y1 = std::min(bottom, static_cast<int>(std::ceil(maxY)) + 1);
    for (int y = y0; y < y1; ++y) {
        const double yc = y + 0.5;
        double xl = 1e18, xr = -1e18;
        for (int k = 0; k < 4; ++k) {
            const POINT& a = c[k];
            const POINT& b = c[(k + 1) & 3];
            if (a.y == b.y) {
                if (yc == a.y) {
                    xl = std::min<double>({xl, static_cast<double>(a.x), static_cast<double>(b.x)});
                    xr = std::max<double>({xr, static_cast<double>(a.x), static_cast<double>(b.x)});
                }
                continue;
            }
            const double lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
            if (yc < lo || yc > hi) continue;
            const double x = a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y);
            xl = std::min(xl, x);
            xr = std::max(xr, x);
        }
        if (xl > xr) continue;
        const int left = static_cast<int>(std::ceil(xl - 0.5));
        const int right = static_cast<int>(std::floor(xr - 0.5)) + 1;
        if (right > left) out.push_back(Span{y, left, right});
    }
}

}  // namespace

HRGN ChartBandUnionRegion(const POINT* pts, size_t count, int clipTop, int clipBottom) {
    if (!pts || count == 0 || clipBottom <= clipTop) return nullptr;

    // Segments. Points of one pixel column are joined by vertical segments, whose bands are
    // the column's y range widened by 10 pixels each side: so a column's points reduce to its
    // lowest and highest y, linked to the neighbouring columns by their first and last points.
    std::vector<Span> spans;
    spans.reserve(count * 24);
    POINT band[4];
    auto addSegment = [&](POINT a, POINT b) {
        quorChartBase::SegmentBandCorners(a, b, band);
        BandSpans(band, clipTop, clipBottom, spans);
    };
    if (count == 1) {
        addSegment(pts[0], POINT{pts[0].x + 5, pts[0].y + 5});
    } else {
        size_t i = 0;
        POINT prevLast{};
        bool havePrev = false;
        while (i < count) {
            size_t j = i;
            LONG lo = pts[i].y, hi = pts[i].y;
            while (j + 1 < count && pts[j + 1].x == pts[i].x) {
                ++j;
                lo = std::min(lo, pts[j].y);
                hi = std::max(hi, pts[j].y);
            }
            if (havePrev) addSegment(prevLast, pts[i]);
            if (lo < hi) addSegment(POINT{pts[i].x, lo}, POINT{pts[i].x, hi});
            prevLast = pts[j];
            havePrev = true;
            i = j + 1;
        }
        if (spans.empty() && count > 0) {
            // Every point on the same pixel: the band of the first point's stub.
            addSegment(pts[0], POINT{pts[0].x + 5, pts[0].y + 5});
        }
    }
    if (spans.empty()) return nullptr;

    // Bucket the spans by row, then merge each row's spans.
    const int rows = clipBottom - clipTop;
    std::vector<int> start(static_cast<size_t>(rows) + 1, 0);
    for (const Span& s : spans) ++start[s.y - clipTop + 1];
    for (int r = 0; r < rows; ++r) start[r + 1] += start[r];
    std::vector<Span> sorted(spans.size());
    {
        std::vector<int> fill(start.begin(), start.end() - 1);
        for (const Span& s : spans) sorted[fill[s.y - clipTop]++] = s;
    }

    std::vector<RECT> rects;
    std::vector<size_t> prevRow;   // rects of the row above, to stack equal rows
    std::vector<std::pair<int, int>> merged, prevMerged;
    for (int r = 0; r < rows; ++r) {
        auto first = sorted.begin() + start[r], last = sorted.begin() + start[r + 1];
        std::sort(first, last, [](const Span& a, const Span& b) { return a.left < b.left; });
        merged.clear();
        for (auto it = first; it != last; ++it) {
            if (!merged.empty() && it->left <= merged.back().second) {
                merged.back().second = std::max(merged.back().second, it->right);
            } else {
                merged.push_back({it->left, it->right});
            }
        }
        const int y = clipTop + r;
        if (!merged.empty() && merged == prevMerged) {
            for (size_t k : prevRow) rects[k].bottom = y + 1;
        } else {
            prevRow.clear();
            for (const auto& m : merged) {
                prevRow.push_back(rects.size());
                rects.push_back(RECT{m.first, y, m.second, y + 1});
            }
        }
        std::swap(prevMerged, merged);
        if (prevMerged.empty()) prevRow.clear();
    }
    if (rects.empty()) return nullptr;

    std::vector<char> buffer(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    data->rdh.dwSize = sizeof(RGNDATAHEADER);
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = static_cast<DWORD>(rects.size());
    data->rdh.nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
    RECT bound{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
    for (const RECT& rc : rects) {
        bound.left = std::min(bound.left, rc.left);
        bound.top = std::min(bound.top, rc.top);
        bound.right = std::max(bound.right, rc.right);
        bound.bottom = std::max(bound.bottom, rc.bottom);
    }
    data->rdh.rcBound = bound;
    std::memcpy(data->Buffer, rects.data(), rects.size() * sizeof(RECT));
    return ::ExtCreateRegion(nullptr, static_cast<DWORD>(buffer.size()), data);
}

bool quorChartBase::PointInBand(POINT p, POINT q, POINT point) {
    POINT c[4];
    SegmentBandCorners(p, q, c);
    // Inside a convex polygon: on the same side of every edge.
    int sign = 0;
    for (int k = 0; k < 4; ++k) {
        const POINT& a = c[k];
        const POINT& b = c[(k + 1) & 3];
        const long long cross = static_cast<long long>(b.x - a.x) * (point.y - a.y) -
                                static_cast<long long>(b.y - a.y) * (point.x - a.x);
        if (cross == 0) continue;
        const int s = cross > 0 ? 1 : -1;
        if (sign == 0) sign = s;
        else if (s != sign) return false;
    }
    return true;
}

bool quorChartBase::LineRegionContains(int index, POINT point) const {
    if (index < 0 || index >= kChartRegionCount) return false;
    const tagChartLineRegion& r = lineRegions[index];
    if (r.region) return ::PtInRegion(r.region, point.x, point.y) != FALSE;
    if (index >= kChartLineMax) {
        for (const RECT& body : hitBodies_[index - kChartLineMax])
            if (::PtInRect(&body, point)) return true;
        return false;
    }
    const std::vector<POINT>& pts = hitPoints_[index];
    if (pts.empty()) return false;
    if (pts.size() == 1) return PointInBand(pts[0], POINT{pts[0].x + 5, pts[0].y + 5}, point);
    // Points run left to right, so only the segments within a band's reach of x can hold the
    // point: at most 10 pixels beside the segment, plus one for rounding.
    const LONG reach = 11;
    auto first = std::lower_bound(pts.begin(), pts.end(), point.x - reach,
                                  [](const POINT& a, LONG x) { return a.x < x; });
    size_t k = first == pts.begin() ? 0 : static_cast<size_t>(first - pts.begin()) - 1;
    for (; k + 1 < pts.size(); ++k) {
        if (pts[k].x > point.x + reach) break;
        if (pts[k].x == pts[k + 1].x && pts[k].y == pts[k + 1].y) continue;
        if (PointInBand(pts[k], pts[k + 1], point)) return true;
    }
    return false;
}

HRGN quorChartBase::LineRegion(int index) {
    if (index < 0 || index >= kChartRegionCount) return nullptr;
    tagChartLineRegion& r = lineRegions[index];
    if (r.region) return r.region;
    if (index < kChartLineMax) {
        const std::vector<POINT>& pts = hitPoints_[index];
        r.region = ChartBandUnionRegion(pts.data(), pts.size(), 0, std::max(height, 1));
    } else {
        const std::vector<RECT>& bodies = hitBodies_[index - kChartLineMax];
        HRGN all = nullptr;
        for (const RECT& body : bodies) {
            HRGN one = ::CreateRectRgnIndirect(&body);
            if (!all) {
                all = one;
            } else {
                ::CombineRgn(all, all, one, RGN_OR);
                ::DeleteObject(one);
            }
        }
        r.region = all;
    }
    return r.region;
}
