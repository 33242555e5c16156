// quorChartBase: painting. One paint lays the whole picture into a memory DC (background, the
// module's underlay, grid and axes, overlays and main series, output lines by draw type, drawn
// objects, signal markers, drag box, the module's overlay) and copies it with one BitBlt, so
// nothing the module or the cross-hair draws on top ever flickers.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <vector>

#include "chartpane_gdi.h"
#include "quorChartBase.h"
#include "quorShared.h"
#include "quorcalculation.h"
#include "quormessages.h"
#include "uwpEnv.h"

using namespace chartpane;

namespace {

// A vertical stroke that includes both ends.
void VLine(HDC dc, int x, int y1, int y2) {
    if (y1 > y2) std::swap(y1, y2);
    Line(dc, x, y1, x, y2 + 1);
}

// A filled box; both corners are included.
void FillBox(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    RECT r{left, top, right + 1, bottom + 1};
    ::SetBkColor(dc, colour);
    ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

// A highlight dot: a short stroke in the 5-pixel pen.
void Dot(HDC dc, int x, int y) { Line(dc, x, y, x + 1, y); }

// Index step of the highlight dots: barCount / 10, at least 1 so that short series never
// divide by zero.
bool IsDotIndex(int i, int barCount) {
    const int step = barCount / 10;
    return step <= 1 ? i >= 1 : i % step == 1;
}

void ReplaceRegion(tagChartLineRegion& r, HRGN region) {
    if (r.region) ::DeleteObject(r.region);
    r.region = region;
}

// The lines and boxes of one renderer (candles, bars, sticks), drawn in the order given, with
// the pen and brush selected only when they change and each run of lines in one pen sent as
// one PolyPolyline: the same pixels as a MoveToEx/LineTo per line, from a few calls where a
// chart of thousands of bars made tens of thousands. A box in the run's pen with no fill may
// go before lines queued in the same pen (the same colour either way); a filled box draws the
// queued lines first. The destructor draws what is left and puts the DC's objects back.
//
// Into the pane's own DIB section where it allows it (PixelTarget), the lines and boxes of a 1-pixel solid pen
// and a solid brush are set straight in its pixels, as they come; other pens still go to GDI
// (their queue is drawn whenever the pen changes, so the order holds).
//
// Where the DC is clipped on the left (a static layer redrawing the last bar's columns), what
// lies wholly left of the clip is not sent at all: it could not change a pixel.
class Strokes {
public:
    // `pixels`: the pane's top-down DIB section, set in pixels when the DC draws into it.
    Strokes(HDC dc, HBITMAP pixels) : dc_(dc), pixels_(dc, pixels) {
        RECT clip{};
        if (::GetClipBox(dc, &clip) != ERROR && clip.left > 0) skipBefore_ = clip.left - kReach;
    }
    ~Strokes() {
        Flush();
        if (oldPen_) ::SelectObject(dc_, oldPen_);
        if (oldBrush_) ::SelectObject(dc_, oldBrush_);
    }
    Strokes(const Strokes&) = delete;
    Strokes& operator=(const Strokes&) = delete;

    // The pen goes into the DC only once GDI is to draw with it: strokes set in pixels need
    // none, and candles and sticks change pen from bar to bar.
    void Pen(HGDIOBJ pen) {
        if (pen == pen_) return;
        Flush();
        pen_ = pen;
        penSelected_ = false;
        direct_ = false;
        if (pixels_.Usable()) {
            const COLORREF c = pen == knownPen_[0] ? knownColour_[0] : pen == knownPen_[1] ? knownColour_[1] : Learn(pen);
            if (c != CLR_INVALID) penPixel_ = PixelTarget::Pixel(c, direct_);
        }
        if (!direct_) SelectPen();
    }
    void Line(int x1, int y1, int x2, int y2) {
        if (std::max(x1, x2) < skipBefore_) return;
        if (direct_) {
            if (pixels_.Line(x1, y1, x2, y2, penPixel_)) return;
            SelectPen();
            ::MoveToEx(dc_, x1, y1, nullptr);
            ::LineTo(dc_, x2, y2);
            return;
        }
        points_.push_back(POINT{x1, y1});
        points_.push_back(POINT{x2, y2});
    }
    // A vertical stroke that includes both ends.
    void VLine(int x, int y1, int y2) {
        if (y1 > y2) std::swap(y1, y2);
        Line(x, y1, x, y2 + 1);
    }
    // Rectangle in the current pen; `brush` null: the outline only.
    void Box(int left, int top, int right, int bottom, HBRUSH brush) {
        if (std::max(left, right) < skipBefore_) return;
        if (direct_ && BoxPixels(left, top, right, bottom, brush)) return;
        SelectPen();
        if (brush) Flush();
        HGDIOBJ want = brush ? static_cast<HGDIOBJ>(brush) : ::GetStockObject(NULL_BRUSH);
        if (want != brush_) {
            HGDIOBJ old = ::SelectObject(dc_, want);
            if (!oldBrush_) oldBrush_ = old;
            brush_ = want;
        }
        ::Rectangle(dc_, left, top, right, bottom);
    }
    // What Rectangle(left, top, right, bottom) draws with a 1-pixel solid pen and no brush, as
    // four lines of the run: its outline, both far edges included.
    void Frame(int left, int top, int right, int bottom) {
        Line(left, top, right, top);
        Line(left, bottom - 1, right, bottom - 1);
        Line(left, top, left, bottom);
        Line(right - 1, top, right - 1, bottom);
    }
    // What that Rectangle draws with a brush of the pen's own colour, as one column per pixel of
    // the run: the whole box.
    void Solid(int left, int top, int right, int bottom) {
        if (direct_ && right > left && bottom > top && std::max(left, right) >= skipBefore_) {
            pixels_.Fill(left, top, right, bottom, penPixel_);
            return;
        }
        for (int x = left; x < right; ++x) Line(x, top, x, bottom);
    }
    void Flush() {
        if (points_.empty()) return;
        counts_.assign(points_.size() / 2, 2);
        ::PolyPolyline(dc_, points_.data(), counts_.data(), static_cast<DWORD>(counts_.size()));
        points_.clear();
    }

private:
    void SelectPen() {
        if (penSelected_ || !pen_) return;
        HGDIOBJ old = ::SelectObject(dc_, pen_);
        if (!oldPen_) oldPen_ = old;
        penSelected_ = true;
    }
    COLORREF Learn(HGDIOBJ pen) {
        const COLORREF c = ThinSolidColour(pen);
        knownPen_[1] = knownPen_[0];
        knownColour_[1] = knownColour_[0];
        knownPen_[0] = pen;
        knownColour_[0] = c;
        return c;
    }
    // Rectangle with the current (1-pixel solid) pen and a solid brush or none, in pixels: the
    // outline on the box's edge pixels, the brush inside. False where GDI is left to draw it (a
    // box too thin to have an inside, a brush that is not one solid colour).
    bool BoxPixels(int left, int top, int right, int bottom, HBRUSH brush) {
        if (left > right) std::swap(left, right);
        if (top > bottom) std::swap(top, bottom);
        if (right - left < 2 || bottom - top < 2) return false;
        uint32_t inside = 0;
        if (brush) {
            LOGBRUSH lb{};
            bool ok = false;
            if (::GetObjectW(brush, sizeof lb, &lb) != sizeof lb || lb.lbStyle != BS_SOLID) return false;
            inside = PixelTarget::Pixel(lb.lbColor, ok);
            if (!ok) return false;
        }
        pixels_.Fill(left, top, right, top + 1, penPixel_);
        pixels_.Fill(left, bottom - 1, right, bottom, penPixel_);
        pixels_.Fill(left, top + 1, left + 1, bottom - 1, penPixel_);
        pixels_.Fill(right - 1, top + 1, right, bottom - 1, penPixel_);
        if (brush) pixels_.Fill(left + 1, top + 1, right - 1, bottom - 1, inside);
        return true;
    }

    static constexpr int kReach = 8;   // beyond the widest pen's half
    HDC dc_;
    PixelTarget pixels_;
    int skipBefore_ = INT_MIN;
    HGDIOBJ pen_ = nullptr, brush_ = nullptr;
    bool penSelected_ = false;   // pen_ is the DC's pen
    HGDIOBJ oldPen_ = nullptr, oldBrush_ = nullptr;
    bool direct_ = false;        // the current pen's strokes are set in pixels_
    uint32_t penPixel_ = 0;
    HGDIOBJ knownPen_[2] = {};   // the last two pens looked at, and their colours
    COLORREF knownColour_[2] = {CLR_INVALID, CLR_INVALID};
    std::vector<POINT> points_;
    std::vector<DWORD> counts_;
};


}  // namespace

// Everything one paint pass needs beside the pane: the target DC and the per-pass values.
class quorChartPainter {
public:
    quorChartPainter(quorChartBase& pane, HDC dc) : p(pane), dc(dc), rows(pane), cols(pane) {
        bars = std::max(0, std::min(p.barCount, p.capacity));
        W = p.PlotWidth();
        baseY = p.ValueToY(p.baseValue, 0, 1);
        step = p.barWidth + p.barGap;
    }

    quorChartBase& p;
    HDC dc;
    const ValueRows rows;
    const BarColumns cols;
    int bars;
    int W;
    int baseY;
    double step;
    // The first bar whose lines and sticks are drawn (DrawChartFrom clips away what the bars
    // before it drew); polylines still walk from their start, for their hit points and gaps.
    int from = 0;

    int Y(double v) const { return rows(v); }
    int X(int i) const { return cols.Point(i); }
    // x of sticks of types 2 and 3 in even layout.
    int SlotX(int i) const {
        if (p.barLayout) return cols.Centre(i);
        return p.slotCount > 0 ? p.marginLeft + 1 + static_cast<int>(static_cast<long long>(i) * W / p.slotCount)
                               : p.marginLeft + 1;
    }
    // x of sticks of types 6, 9 and 21 in even layout.
    int SpreadX(int i) const {
        if (p.barLayout) return cols.Centre(i);
        return p.slotCount > 1
                   ? p.marginLeft + 1 + static_cast<int>(static_cast<long long>(i) * (W - 2) / (p.slotCount - 1))
                   : p.marginLeft + 1;
    }
    // Bars further right than this are off the picture; renderers stop there.
    bool PastRight(int x) const { return x > p.width + 2; }
    const double* LineValues(int m) const { return (m >= 0 && m < kChartLineMax) ? p.ChartOutputLine[m] : nullptr; }
    int FirstValid(const double* v) const {
        int i = 0;
        while (i < bars && !Valid(v[i])) ++i;
        return i;
    }

    // ---- polyline rule (types 0, 18, 20 and the close lines) ---------------------------------
    // Starts at the first valid value and ends at the first missing one after it. A 0 draws no
    // point: bridged, or (splitAtZero) ending the stroke. One point alone is a 2-pixel stub.
    // With a region, the band region of the drawn line is rebuilt and its points kept.
    void Polyline(const double* v, HPEN pen, bool splitAtZero, tagChartLineRegion* region) {
        std::vector<POINT>* hit = nullptr;
        // Points that fall into one pixel column only move vertically there, so a column keeps
        // its first, lowest, highest and last point: the same pixels, and the same bands for
        // the hit test, from far fewer points when thousands of bars share a few columns.
        // The stroke's points are kept per thread and the hit points build in the line's own
        // vector: a paint of thousands of points makes no allocation once both have grown.
        thread_local ColumnPath stroke;
        stroke.Clear();
        ColumnPath path;
        const bool dots = region && region->highlighted;
        int kept = 0;
        int i = v ? FirstValid(v) : 0;
        // A paint from a later bar takes the hit points before it from the last paint, which
        // walked the same values in the same geometry up to there.
        quorChartBase::HitPathMark* mark =
            region && region - p.lineRegions < kChartLineMax ? &p.hitMarks_[region - p.lineRegions] : nullptr;
        const bool resume = mark && v && mark->held && from > 0 && !dots && mark->paint + 1 == p.linePaints_ &&
                            i <= mark->bar && mark->bar <= from && mark->bar < bars && mark->x == X(mark->bar) &&
                            mark->yTop == Y(p.valueMax) && mark->yBottom == Y(p.valueMin) &&
                            mark->points <= p.hitPoints_[region - p.lineRegions].size() &&
                            mark->kept <= region->pointCount && (mark->kept == 0 || region->points);
        if (region) {
            ReplaceRegion(*region, nullptr);
            hit = &p.hitPoints_[region - p.lineRegions];
            path.points.swap(*hit);
            path.points.resize(resume ? mark->points : 0);
            if (resume) {
                path.open = mark->open;
                path.first = mark->first;
                path.low = mark->low;
                path.high = mark->high;
                path.last = mark->last;
                path.lowAt = mark->lowAt;
                path.highAt = mark->highAt;
                path.at = mark->at;
                kept = mark->kept;
            }
            region->pointCount = 0;
        }
        if (mark) mark->held = false;
        if (!v) return;
        quor::select_guard pen_(dc, PenOr(pen));
        std::vector<POINT> dotPoints;
        int before = -1;   // the stroke's last point before `from`: the segment to it is drawn
        if (resume) {
            // Before the mark only where the stroke to `from` begins is needed.
            for (; i < mark->bar && Valid(v[i]); ++i) {
                if (v[i] != 0) before = i;
                else if (splitAtZero) before = -1;
            }
        }
        // The place the next paint may go on from: a little left of the last bar, so that the
        // columns a change of the last bar reaches lie after it.
        int markAt = -1;
        if (mark && bars > 0) {
            const int edge = X(bars - 1) - kMarkReach;
            markAt = bars - 1;
            while (markAt > 0 && X(markAt - 1) >= edge) --markAt;
        }
        auto flush = [&]() {
            before = -1;
            stroke.Close();
            const std::vector<POINT>& pts = stroke.points;
            if (pts.size() == 1) {
                Line(dc, pts[0].x, pts[0].y, pts[0].x + 2, pts[0].y);
            } else if (pts.size() > 1) {
                ::Polyline(dc, pts.data(), static_cast<int>(pts.size()));
            }
            stroke.Clear();
        };
        for (; i < bars && Valid(v[i]); ++i) {
            if (i == markAt) {
                *mark = quorChartBase::HitPathMark{true, i, kept, path.points.size(), path.open, path.first,
                                                   path.low, path.high, path.last, path.lowAt, path.highAt, path.at,
                                                   X(i), Y(p.valueMax), Y(p.valueMin), p.linePaints_};
            }
            if (v[i] == 0) {
                if (splitAtZero) flush();
                continue;
            }
            if (i < from && !region) {
                before = i;
                continue;
            }
            const POINT pt{X(i), Y(v[i])};
            if (i >= from) {
                if (before >= 0) stroke.Add(POINT{X(before), Y(v[before])});
                before = -1;
                stroke.Add(pt);
            } else {
                before = i;
            }
            if (region) {
                path.Add(pt);
                if (region->points && kept < region->pointCapacity) {
                    region->points[2 * kept] = pt.x;
                    region->points[2 * kept + 1] = pt.y;
                    ++kept;
                }
                if (dots && dotPoints.size() < 11 && i < p.barCount - 11 && IsDotIndex(i, p.barCount))
                    dotPoints.push_back(pt);
            }
            if (p.barLayout && PastRight(pt.x)) break;
        }
        flush();
        if (!region) return;
        region->pointCount = kept;
        path.Close();
        *hit = std::move(path.points);
        if (!dotPoints.empty()) {
            quor::select_guard white(dc, p.highlightPen.get());
            for (const POINT& d : dotPoints) Dot(dc, d.x, d.y);
        }
    }

    static constexpr int kMarkReach = 128;   // pixels left of the last bar a hit path mark sits

    // Builds a polyline column by column (see Polyline). The extremes are kept in the order
    // they came, so the stroke ends the way it would through every point (the last pixel of a
    // polyline is left out, and must stay left out).
    struct ColumnPath {
        std::vector<POINT> points;
        bool open = false;
        POINT first{}, low{}, high{}, last{};
        int lowAt = 0, highAt = 0, at = 0;
        void Add(POINT pt) {
            if (open && pt.x == first.x) {
                ++at;
                if (pt.y < low.y) {
                    low = pt;
                    lowAt = at;
                }
                if (pt.y > high.y) {
                    high = pt;
                    highAt = at;
                }
                last = pt;
                return;
            }
            Close();
            open = true;
            first = low = high = last = pt;
            lowAt = highAt = at = 0;
        }
        void Close() {
            if (!open) return;
            open = false;
            Push(first);
            Push(lowAt < highAt ? low : high);
            Push(lowAt < highAt ? high : low);
            Push(last);
        }
        void Push(POINT pt) {
            if (!points.empty() && points.back().x == pt.x && points.back().y == pt.y) return;
            points.push_back(pt);
        }
        void Clear() {
            points.clear();
            open = false;
        }
    };

    void HighlightDots(const std::vector<POINT>& pts, const std::vector<int>& index) {
        quor::select_guard pen_(dc, p.highlightPen.get());
        int dots = 0;
        for (size_t k = 0; k < pts.size() && dots < 11; ++k) {
            if (index[k] >= p.barCount - 11) break;
            if (!IsDotIndex(index[k], p.barCount)) continue;
            Dot(dc, pts[k].x, pts[k].y);
            ++dots;
        }
    }

    // ---- bar records --------------------------------------------------------------------------
    struct Ohlc {
        double open, high, low, close;
    };
    // Bar i of the main series or of an overlay's shown buffer, in value units; false when the
    // series is missing or the record is all zero.
    bool BarAt(int overlay, int i, Ohlc& out) const {
        const double div = p.PriceDivisor() * (overlay >= 0 ? 10 : 1);
        if (p.dataKind == kPaneDataMinute) {
            const tagMinuteDataBase* s = overlay >= 0 ? p.PaneBarBuffers[overlay].shownMinute : p.mainMinute;
            if (!s) return false;
            const tagMinuteDataBase& b = s[i];
            if (b.open == 0 && b.high == 0 && b.low == 0 && b.close == 0) return false;
            out = {b.open / div, b.high / div, b.low / div, b.close / div};
            return true;
        }
        const tagHistoryData* s = overlay >= 0 ? p.PaneBarBuffers[overlay].shownDaily : p.mainDaily;
        if (!s) return false;
        const tagHistoryData& b = s[i];
        if (b.open == 0 && b.high == 0 && b.low == 0 && b.close == 0) return false;
        out = {b.open / div, b.high / div, b.low / div, b.close / div};
        return true;
    }

    // How one series' candle bodies are drawn: `fill` is the falling body's brush (made once for
    // all the candles); with a 1-pixel solid pen the rising outlines, and the falling bodies when
    // the brush has the pen's colour, go into the pen's run of lines like the wicks.
    struct Bodies {
        HBRUSH fill = nullptr;
        bool framesAsLines = false;
        bool fillsAsLines = false;
    };
    Bodies BodiesOf(int overlay, COLORREF fillColour, HBRUSH fill) const {
        HPEN up = overlay >= 0 ? p.secondPens[overlay].get() : p.upDownPens[0].get();
        HPEN down = overlay >= 0 ? p.secondPens[overlay].get() : p.upDownPens[1].get();
        return Bodies{fill, ThinSolidColour(PenOr(up)) != CLR_INVALID, fill && ThinSolidColour(PenOr(down)) == fillColour};
    }

    // One candle. `pen` carries the unchanged bar's pen from bar to bar.
    void Candle(Strokes& ink, int i, const Ohlc& b, double prevClose, bool havePrev, int overlay, HPEN& pen,
                const Bodies& bodies, RECT* body) {
        const int left = cols.Left(i);
        const int bw = static_cast<int>(p.barWidth);
        const int cx = left + bw / 2;
        const int yo = Y(b.open), yc = Y(b.close), yh = Y(b.high), yl = Y(b.low);
        HPEN up = overlay >= 0 ? p.secondPens[overlay].get() : p.upDownPens[0].get();
        HPEN down = overlay >= 0 ? p.secondPens[overlay].get() : p.upDownPens[1].get();
        int lowerEnd;
        if (b.close > b.open) {
            pen = up;
            ink.Pen(PenOr(pen));
            if (b.close < b.high) ink.VLine(cx, yh, yc);
            if (p.barWidth >= 2 && bodies.framesAsLines) {
                ink.Frame(left, yc, left + bw, yo + 1);
            } else if (p.barWidth >= 2) {
                ink.Box(left, yc, left + bw, yo + 1, nullptr);
            } else {
                ink.VLine(cx, yc, yo);
            }
            lowerEnd = yo;
        } else if (b.close < b.open) {
            pen = down;
            ink.Pen(PenOr(pen));
            ink.VLine(cx, yh, yo);
            if (p.barWidth >= 2 && bodies.fillsAsLines) {
                ink.Solid(left, yo, left + bw, yc + 1);
            } else if (p.barWidth >= 2) {
                ink.Box(left, yo, left + bw, yc + 1, bodies.fill);
            } else {
                ink.VLine(cx, yo, yc);
            }
            lowerEnd = yc;
        } else {
            if (overlay >= 0) {
                pen = up;
            } else if (havePrev && prevClose < b.close) {
                pen = up;
            } else if (havePrev && prevClose > b.close) {
                pen = down;
            } else if (!pen) {
                pen = p.upDownPens[2].get();
            }
            ink.Pen(PenOr(pen));
            ink.VLine(cx, yh, yo);
            ink.Line(left, yo, left + std::max(bw, 1), yo);
            lowerEnd = yo;
        }
        if (yl > lowerEnd) {
            ink.Pen(PenOr(pen));
            ink.VLine(cx, lowerEnd, yl);
        }
        if (body) *body = RECT{left, std::min(yo, yc), left + std::max(bw, 1), std::max(yo, yc) + 1};
    }

    // Open-high-low-close bar: high-low at the centre, close tick left, open tick right.
    void OhlcBar(Strokes& ink, int i, const Ohlc& b, double prevClose, bool havePrev, int overlay, HPEN& pen) {
        const int left = cols.Left(i);
        const int bw = static_cast<int>(p.barWidth);
        const int cx = left + bw / 2;
        if (overlay >= 0) {
            pen = p.secondPens[overlay].get();
        } else if (b.close > b.open) {
            pen = p.upDownPens[0].get();
        } else if (b.close < b.open) {
            pen = p.upDownPens[1].get();
        } else if (havePrev && prevClose < b.close) {
            pen = p.upDownPens[0].get();
        } else if (havePrev && prevClose > b.close) {
            pen = p.upDownPens[1].get();
        } else if (!pen) {
            pen = p.upDownPens[2].get();
        }
        ink.Pen(PenOr(pen));
        ink.VLine(cx, Y(b.high), Y(b.low));
        ink.Line(left, Y(b.close), cx, Y(b.close));
        ink.Line(cx, Y(b.open), left + std::max(bw, 1), Y(b.open));
    }

    // Overlays (h >= 0) and the main series (h = -1) as candles or bars.
    void Series(int h) {
        HPEN pen = nullptr;
        double prevClose = 0;
        bool havePrev = false;
        // The bodies build in the overlay's own hit vector, the centres per thread: no
        // allocation per paint once they have grown.
        std::vector<RECT> bodies;
        if (h >= 0 && p.paneKind == kPaneKindCandles) bodies.swap(p.hitBodies_[h]);
        bodies.clear();
        thread_local std::vector<POINT> centres;
        thread_local std::vector<int> index;
        centres.clear();
        index.clear();
        quor::unique_hbrush fill;   // before ink: ink puts the DC's brush back before it goes
        const COLORREF fillColour = h >= 0 ? p.secondColours[h] : p.downColour;
        if (p.paneKind == kPaneKindCandles && p.barWidth >= 2) fill.reset(::CreateSolidBrush(fillColour));
        const Bodies ways = BodiesOf(h, fillColour, fill.get());
        Strokes ink(dc, p.layer_.PixelBitmap());
        for (int i = 0; i < bars; ++i) {
            Ohlc b;
            if (!BarAt(h, i, b)) continue;
            if (p.paneKind == kPaneKindCandles) {
                RECT body;
                Candle(ink, i, b, prevClose, havePrev, h, pen, ways, &body);
                if (h >= 0) {
                    bodies.push_back(body);
                    centres.push_back(POINT{cols.Left(i) + static_cast<int>(p.barWidth) / 2, (Y(b.high) + Y(b.low)) / 2});
                    index.push_back(i);
                }
            } else {
                OhlcBar(ink, i, b, prevClose, havePrev, h, pen);
            }
            prevClose = b.close;
            havePrev = true;
            if (PastRight(cols.Left(i))) break;
        }
        ink.Flush();
        if (h < 0 || p.paneKind != kPaneKindCandles) return;
        tagChartLineRegion& r = p.lineRegions[kChartLineMax + h];
        ReplaceRegion(r, nullptr);
        p.hitBodies_[h] = std::move(bodies);
        const int keep = std::min<int>(static_cast<int>(centres.size()), r.points ? r.pointCapacity : 0);
        for (int k = 0; k < keep; ++k) {
            r.points[2 * k] = centres[k].x;
            r.points[2 * k + 1] = centres[k].y;
        }
        r.pointCount = keep;
        if (r.highlighted) HighlightDots(centres, index);
    }

    // ---- output lines ------------------------------------------------------------------------
    HPEN LinePen(int m) const { return (m >= 0 && m < kChartLineMax) ? p.linePens[m].get() : nullptr; }

    // Up or down pen by the value against the base; null when equal.
    HPEN SignPen(double v) const {
        if (v > p.baseValue) return p.upDownPens[0].get();
        if (v < p.baseValue) return p.upDownPens[1].get();
        return nullptr;
    }

    void Sticks(const double* v, int m, int type) {
        Strokes ink(dc, p.layer_.PixelBitmap());
        for (int i = std::max(FirstValid(v), from); i < bars; ++i) {
            if (!Valid(v[i])) continue;
            int x;
            HPEN pen;
            double value = v[i];
            switch (type) {
            case 2:
                x = SlotX(i);
                pen = SignPen(value);
                break;
            case 6:
                x = SpreadX(i);
                pen = LinePen(m);
                break;
            case 7:
            case 8:
                x = p.barLayout ? cols.Centre(i)
                                : Px(p.marginLeft + i * step);
                if (type == 8) {
                    pen = LinePen(m);
                } else {
                    const int d = i < kChartDirectionMax ? p.barDirection[i] : 0;
                    pen = p.directionPens[d > 0 ? 0 : d < 0 ? 1 : 2].get();
                }
                break;
            default: {   // 9: coloured by the third of the range the value falls in
                x = SpreadX(i);
                value = std::fabs(value);
                const double third = std::trunc(p.valueMax / 3), twoThirds = std::trunc(p.valueMax * 2 / 3),
                             top = std::trunc(p.valueMax);
                if (value < 0 || value > top) continue;
                pen = p.directionPens[value <= third ? 2 : value <= twoThirds ? 1 : 0].get();
                break;
            }
            }
            if (PastRight(x)) break;
            if (!pen) continue;
            ink.Pen(pen);
            ink.VLine(x, baseY, Y(value));
        }
    }

    // Type 3: bars in bar layout, wide sticks otherwise.
    void Bars3(const double* v) {
        const int half = bars * 6 < p.width ? 2 : 1;
        for (int i = FirstValid(v); i < bars; ++i) {
            if (!Valid(v[i])) continue;
            const int y = Y(v[i]);
            if (p.barLayout) {
                const int left = cols.Left(i);
                if (PastRight(left)) break;
                FillBox(dc, left, baseY, left + std::max(1, static_cast<int>(p.barWidth)) - 1, y,
                        v[i] >= p.baseValue ? p.upColour : p.downColour);
            } else {
                if (v[i] == p.baseValue) continue;
                const int x = SlotX(i);
                FillBox(dc, x - half, baseY, x + half, y, v[i] > p.baseValue ? p.upColour : p.downColour);
            }
        }
    }

    // Types 4, 14, 17: k values stacked per bar, each sign on its own running total.
    void Stacked(int m, int k) {
        const double* lines[4] = {};
        for (int j = 0; j < k; ++j) lines[j] = LineValues(m + j);
        const int bw = std::max(1, static_cast<int>(p.barWidth));
        for (int i = 0; i < bars; ++i) {
            const int left = cols.Left(i);
            if (PastRight(left)) break;
            double up = p.baseValue, down = p.baseValue;
            for (int j = 0; j < k; ++j) {
                if (!lines[j] || !Valid(lines[j][i]) || lines[j][i] == 0) continue;
                const double v = lines[j][i];
                double& total = v > 0 ? up : down;
                FillBox(dc, left, Y(total), left + bw - 1, Y(total + v), p.fillColours[j]);
                total += v;
            }
        }
    }

    // Types 5, 15: k bars side by side in one bar's width.
    void SideBySide(int m, int k) {
        const double* lines[4] = {};
        for (int j = 0; j < k; ++j) lines[j] = LineValues(m + j);
        const int part = std::max(1, static_cast<int>(p.barWidth / k));
        for (int i = 0; i < bars; ++i) {
            const int left = cols.Left(i);
            if (PastRight(left)) break;
            for (int j = 0; j < k; ++j) {
                if (!lines[j] || !Valid(lines[j][i])) continue;
                const int l = left + j * (part + 1);
                FillBox(dc, l, baseY, l + part - 1, Y(lines[j][i]), p.fillColours[j]);
            }
        }
    }

    // Type 10: bars coloured like the main bar at the same index.
    void MainColouredBars(const double* v) {
        HPEN pen = nullptr;
        bool lastRising = true;
        double prevClose = 0;
        bool havePrev = false;
        const int bw = static_cast<int>(p.barWidth);
        quor::unique_hbrush fill;   // before ink: ink puts the DC's brush back before it goes
        if (bw >= 2) fill.reset(::CreateSolidBrush(p.downColour));
        Strokes ink(dc, p.layer_.PixelBitmap());
        for (int i = FirstValid(v); i < bars; ++i) {
            Ohlc b;
            const bool have = BarAt(-1, i, b);
            if (!have || (b.open == 0 && b.close == 0)) continue;
            const int left = cols.Left(i);
            if (PastRight(left)) break;
            bool rising;
            if (b.close != b.open) {
                rising = b.close > b.open;
            } else if (havePrev && prevClose != b.close) {
                rising = prevClose < b.close;
            } else {
                rising = lastRising;   // unchanged: keeps the colour of the bar before
            }
            lastRising = rising;
            prevClose = b.close;
            havePrev = true;
            pen = rising ? p.upDownPens[0].get() : p.upDownPens[1].get();
            if (!Valid(v[i]) || v[i] == 0) continue;
            const int y = Y(v[i]);
            ink.Pen(PenOr(pen));
            if (bw < 2) {
                ink.VLine(left + bw / 2, baseY, y);
            } else {
                ink.Box(left, std::min(y, baseY), left + bw, std::max(y, baseY) + 1, rising ? nullptr : fill.get());
            }
        }
    }

    // Types 11 and 12: filled bars, by sign or all in one colour.
    void FilledBars(const double* v, bool oneColour) {
        const int bw = std::max(1, static_cast<int>(p.barWidth));
        for (int i = FirstValid(v); i < bars; ++i) {
            if (!Valid(v[i]) || v[i] == 0) continue;
            const int left = cols.Left(i);
            if (PastRight(left)) break;
            const COLORREF c = oneColour ? p.lineColours[0] : v[i] >= p.baseValue ? p.upColour : p.downColour;
            FillBox(dc, left, baseY, left + bw - 1, Y(v[i]), c);
        }
    }

    // Type 13: the area between the line and the pane's top, then the line.
    void AreaToTop(const double* v, int m) {
        std::vector<POINT> pts;
        for (int i = FirstValid(v); i < bars && Valid(v[i]); ++i) {
            const int x = p.slotCount > 0
                              ? p.marginLeft + static_cast<int>(static_cast<long long>(W) * i / p.slotCount)
                              : p.marginLeft;
            pts.push_back(POINT{x, Y(v[i])});
        }
        if (pts.empty()) return;
        quor::select_guard pen(dc, PenOr(LinePen(m)));
        if (pts.size() == 1) {
            Line(dc, pts[0].x, pts[0].y, pts[0].x + 2, pts[0].y);
            return;
        }
        std::vector<POINT> area = pts;
        area.push_back(POINT{pts.back().x, p.titleHeight});
        area.push_back(POINT{pts.front().x, p.titleHeight});
        quor::unique_hbrush brush(::CreateSolidBrush(0x960096));
        quor::unique_hpen edge(::CreatePen(PS_SOLID, 1, 0x960096));
        {
            quor::select_guard sb(dc, brush.get());
            quor::select_guard se(dc, edge.get());
            ::Polygon(dc, area.data(), static_cast<int>(area.size()));
        }
        ::Polyline(dc, pts.data(), static_cast<int>(pts.size()));
    }

    // Type 16: bar ticks from four values (open, close, high, low order of the lines).
    void Ticks(int m) {
        const double* a = LineValues(m);
        const double* b = LineValues(m + 1);
        const double* c = LineValues(m + 2);
        const double* d = LineValues(m + 3);
        if (!a || !b || !c || !d) return;
        quor::select_guard pen(dc, PenOr(LinePen(m)));
        const int tick = static_cast<int>(p.barWidth / 2 - 0.5);
        for (int i = 0; i < bars; ++i) {
            if (!Valid(a[i]) || !Valid(b[i]) || !Valid(c[i]) || !Valid(d[i])) continue;
            const int cx = cols.Centre(i);
            if (PastRight(cx)) break;
            VLine(dc, cx, Y(c[i]), Y(d[i]));
            Line(dc, cx - tick, Y(a[i]), cx, Y(a[i]));
            Line(dc, cx, Y(b[i]), cx + tick + 1, Y(b[i]));
        }
    }

    // Type 17's texts: time label i written downwards under bar i.
    void BarTexts(int m) {
        const double* v = LineValues(m);
        if (!v || p.timeLabelCount <= 0 || p.timeLabels[0].label[0] == 0) return;
        quor::select_guard font(dc, p.barTextFont.get());
        ::SetTextColor(dc, 0xFFFF);
        TEXTMETRICW tm = {};
        ::GetTextMetricsW(dc, &tm);
        const int first = FirstValid(v);
        const int last = std::min({first + 64, bars, kChartTimeLabelMax});
        for (int i = first; i < last; ++i) {
            const wchar_t* text = p.timeLabels[i].label;
            const int len = static_cast<int>(wcsnlen(text, 48));
            const int x = cols.Left(i) + static_cast<int>((p.barWidth - tm.tmAveCharWidth) / 2);
            int y = p.height - p.marginBottom;
            for (int k = 0; k < len && y < p.height; ++k) {
                ::TextOutW(dc, x, y, text + k, 1);
                y += tm.tmHeight + 2;
            }
        }
    }

    // Type 18: two lines, vertical strokes between them and the zero line.
    void TwoLines(int m) {
        const double* a = LineValues(m);
        const double* b = LineValues(m + 1);
        if (!a || !b) return;
        {
            quor::select_guard pen(dc, PenOr(p.gridPen.get()));
            const int y0 = Y(0);
            Line(dc, p.marginLeft, y0, p.width - p.marginRight, y0);
        }
        const int first = std::max(FirstValid(a), FirstValid(b));
        for (int i = first + 1; i < bars; ++i) {
            if (!Valid(a[i]) || !Valid(b[i])) continue;
            const int x = X(i);
            if (p.barLayout && PastRight(x)) break;
            quor::select_guard pen(dc, PenOr(a[i] > b[i] ? p.upDownPens[0].get() : p.upDownPens[1].get()));
            VLine(dc, x, Y(a[i]), Y(b[i]));
        }
        Polyline(a, p.upDownPens[0].get(), SplitAtZero(), nullptr);
        Polyline(b, p.upDownPens[1].get(), SplitAtZero(), nullptr);
    }

    // Type 19: candles from the module's candle records.
    void CandleRecords() {
        if (!p.candleRecords) return;
        HPEN pen = nullptr;
        double prevClose = 0;
        bool havePrev = false;
        quor::unique_hbrush fill;   // before ink: ink puts the DC's brush back before it goes
        if (p.barWidth >= 2) fill.reset(::CreateSolidBrush(p.downColour));
        const Bodies bodies = BodiesOf(-1, p.downColour, fill.get());
        Strokes ink(dc, p.layer_.PixelBitmap());
        for (int i = 0; i < bars; ++i) {
            const tagChartCandle& c = p.candleRecords[i];
            if (c.open == 0 && c.high == 0 && c.low == 0 && c.close == 0) continue;
            if (PastRight(cols.Left(i))) break;
            Candle(ink, i, Ohlc{c.open, c.high, c.low, c.close}, prevClose, havePrev, -1, pen, bodies, nullptr);
            prevClose = c.close;
            havePrev = true;
        }
    }

    // Type 21: direction sticks.
    void DirectionSticks(const double* v) {
        const int start = baseY - p.height / 2;
        int prevY = 0;
        bool first = true;
        for (int i = FirstValid(v); i < bars; ++i) {
            if (!Valid(v[i])) continue;
            const int x = SpreadX(i);
            if (PastRight(x)) break;
            const int y = Y(std::fabs(v[i]));
            const int e = first ? y : prevY;
            first = false;
            prevY = y;
            if (y < e) {
                quor::select_guard s(dc, p.directionPens[0].get());
                VLine(dc, x, start, y - p.height / 4);
            } else if (y == e) {
                quor::select_guard s(dc, p.directionPens[2].get());
                VLine(dc, x, start, y);
            } else {
                quor::select_guard s(dc, p.directionPens[1].get());
                VLine(dc, x, start, y - p.height / 2);
            }
        }
    }

    // Type 24: segment records.
    void Segments() {
        if (!p.segmentRecords) return;
        quor::unique_hpen red(::CreatePen(PS_SOLID, 1, 0x0000C8));
        quor::unique_hpen green(::CreatePen(PS_SOLID, 1, 0x00C800));
        quor::unique_hpen grey(::CreatePen(PS_DASH, 1, 0xB4B4B4));
        auto zero = [](const tagChartSegment& s) {
            static const tagChartSegment blank = {};
            return std::memcmp(&s, &blank, sizeof s) == 0;
        };
        for (int i = 0; i < bars; ++i) {
            const tagChartSegment& s = p.segmentRecords[i];
            if (zero(s)) continue;
            const int c = cols.Centre(i);
            if (PastRight(c)) break;
            const bool continued = i + 1 < bars && (p.segmentRecords[i + 1].lineFlags & 1);
            if (!continued) {
                quor::select_guard pen(dc, red.get());
                VLine(dc, c, Y(s.firstPrice), Y(s.secondPrice));
            }
            if ((s.lineFlags & 2) && s.backCount > 0) {
                int n = s.backCount;
                double start = s.backStart;
                if (n > i) {
                    start = s.backEnd - i * (s.backEnd - s.backStart) / n;
                    n = i;
                }
                quor::select_guard pen(dc, green.get());
                Line(dc, Px(c - n * step), Y(start), c, Y(s.backEnd));
            }
            if ((s.boxFlags & 1) && s.boxCount > 0) {
                const int n = std::min(s.boxCount, i);
                const int x0 = Px(c - n * step);
                const int yt = Y(s.boxTop), yb = Y(s.boxBottom);
                Blend(x0, std::min(yt, yb), c, std::max(yt, yb), 0xC8C8C8, 63);
                quor::select_guard pen(dc, grey.get());
                Line(dc, x0, yt, c, yt);
                Line(dc, x0, yb, c, yb);
            }
        }
    }

    // A rectangle of `colour` laid over the picture at constant alpha.
    void Blend(int left, int top, int right, int bottom, COLORREF colour, BYTE alpha) {
        if (right <= left || bottom <= top) return;
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = 1;
        bi.bmiHeader.biHeight = 1;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        quor::unique_hbitmap pixel(::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
        quor::unique_hdc src(::CreateCompatibleDC(dc));
        if (!pixel || !src || !bits) return;
        *static_cast<DWORD*>(bits) = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
        quor::select_guard s(src.get(), pixel.get());
        BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, 0};
        ::AlphaBlend(dc, left, top, right - left, bottom - top, src.get(), 0, 0, 1, 1, blend);
    }

    // Points with value 0 start a new stroke in a pane whose line 0 is type 20 and in a
    // close-line pane; elsewhere the line bridges them.
    bool SplitAtZero() const { return p.drawTypes[0] == 20 || p.paneKind == kPaneKindCloseLine; }

    // Draws line m by its type; returns how many lines the type used.
    int DrawLine(int m) {
        const int type = p.drawTypes[m];
        const double* v = LineValues(m);
        tagChartLineRegion& r = p.lineRegions[m];
        auto group = [&](int k) { return std::min(k, kChartLineMax - m); };
        switch (type) {
        case 0:
        case 20:
            if (r.shown && v) Polyline(v, LinePen(m), SplitAtZero(), r.regionEnabled ? &r : nullptr);
            return 1;
        case 1:
            if (r.shown && v) {
                quor::unique_hpen dots(::CreatePen(PS_DOT, 5, p.lineColours[m]));
                quor::select_guard s(dc, dots.get());
                for (int i = FirstValid(v); i < bars; ++i) {
                    if (!Valid(v[i]) || v[i] == 0) continue;
                    const int x = X(i);
                    if (p.barLayout && PastRight(x)) break;
                    Dot(dc, x, Y(v[i]));
                }
            }
            return 1;
        case 2: case 6: case 7: case 8: case 9:
            if (v) Sticks(v, m, type);
            return 1;
        case 3:
            if (v) Bars3(v);
            return 1;
        case 4:
            Stacked(m, group(3));
            return group(3);
        case 5:
            SideBySide(m, group(3));
            return group(3);
        case 10:
            if (v) MainColouredBars(v);
            return 1;
        case 11: case 12:
            if (v) FilledBars(v, type == 12);
            return 1;
        case 13:
            if (v) AreaToTop(v, m);
            return 1;
        case 14:
            Stacked(m, group(4));
            return group(4);
        case 15:
            SideBySide(m, group(4));
            return group(4);
        case 16:
            Ticks(m);
            return group(4);
        case 17:
            Stacked(m, group(4));
            BarTexts(m);
            return group(4);
        case 18:
            TwoLines(m);
            return group(2);
        case 19:
            if (r.shown) CandleRecords();
            return 1;
        case 21:
            if (v) DirectionSticks(v);
            return 1;
        case 24:
            if (r.shown) Segments();
            return 1;
        default:   // 22, 23 and unknown types draw nothing
            return 1;
        }
    }
};

// ---- DrawChart -------------------------------------------------------------------------------------

void quorChartBase::DrawChart(HDC target) {
    if (!target || width <= 0 || height <= 0) return;
    if (keepStaticLayer) {
        DrawLayered(target);
        return;
    }
    // The picture is kept from paint to paint and made anew only when the size changed: a new
    // full-size bitmap costs more than the whole paint into it. Every paint covers all of it.
    HDC dc = picture_.Get(target, width, height);
    if (!dc) {
        // Nothing to paint into: the pane shows nothing rather than a stale or partial picture.
        DropMemoryDC();
        return;
    }
    PaintLayers(dc, 0);
    ::BitBlt(target, blitX, blitY, width, height, dc, 0, 0, SRCCOPY);
}

void quorChartBase::PaintLayers(HDC dc, int fromBar) {
    if (quorwb::g_defaultGuiFont) ::SelectObject(dc, quorwb::g_defaultGuiFont);

    ::SetBkMode(dc, TRANSPARENT);
    PaintBeneath(dc, fromBar);
    PaintOver(dc);
}

void quorChartBase::PaintBeneath(HDC dc, int fromBar) {
    PaintBackground(dc);
    SendNotify(UWM_PANE_BEFOREDRAW, reinterpret_cast<WPARAM>(m_hWnd), reinterpret_cast<LPARAM>(dc));
    if (paneKind == kPaneKindCloseLine) RebuildCloseLines();
    DrawGridAndAxes(dc);
    PaintSeries(dc);
    PaintLines(dc, fromBar);
}

void quorChartBase::PaintOver(HDC dc) {
    if (drawing_) drawing_->Paint(*this, dc);
    if (showTitle) PaintSignals(dc);
    PaintDragBox(dc);
    SendNotify(UWM_PANE_AFTERDRAW, reinterpret_cast<WPARAM>(m_hWnd), reinterpret_cast<LPARAM>(dc));
}

void quorChartBase::DrawChartFrom(HDC target, int fromBar) {
    if (!target || width <= 0 || height <= 0) return;
    // A pane that keeps a static layer has its own way of painting only what changed.
    bool whole = keepStaticLayer || !picture_.Holds(width, height) || fromBar <= 0 || fillArea;
    // A highlighted line's dots and a last-value line sit where the bar count puts them,
    // anywhere across the plot.
    for (int m = 0; m < kChartRegionCount && !whole; ++m)
        whole = lineRegions[m].highlighted || (m < kChartLineMax && lineRegions[m].lastValueLabel);
    quorChartPainter painter(*this, picture_.dc());
    const int f = std::min(fromBar, painter.bars);
    if (whole || f <= 0) {
        DrawChart(target);
        return;
    }
    // The columns a bar's lines, sticks and boxes can reach, whichever way the pane draws them
    // (each x rule grows with the bar, so the outermost rules bound every renderer).
    auto reach = [&](int i, bool right) {
        const int xs[] = {painter.X(i), painter.SlotX(i), painter.SpreadX(i), BarLeftX(i),
                          BarLeftX(i) + std::max(1, static_cast<int>(barWidth)),
                          barLayout ? BarCenterX(i) : Px(marginLeft + i * painter.step)};
        return right ? *std::max_element(std::begin(xs), std::end(xs)) + 3
                     : *std::min_element(std::begin(xs), std::end(xs)) - 3;
    };
    // Bar f's line begins at bar f - 1's point: the plot is painted again from there, and
    // every bar that reaches that column is drawn again, from the first that does.
    const int column = reach(f - 1, false);
    const int top = marginTop + titleHeight, bottom = height - marginBottom;
    if (column <= marginLeft) {
        DrawChart(target);
        return;
    }
    int first = f - 1;
    while (first > 0 && reach(first, true) >= column) --first;
    HDC dc = picture_.Get(target, width, height);
    if (!dc) {
        DropMemoryDC();
        return;
    }
    // Everything but the plot left of that column: the bars there, and what lies over them,
    // stay as the last paint left them.
    quor::unique_hrgn clip(::CreateRectRgn(0, 0, width, height));
    quor::unique_hrgn kept(::CreateRectRgn(marginLeft, top, column, bottom + 1));
    if (!clip || !kept || ::CombineRgn(clip.get(), clip.get(), kept.get(), RGN_DIFF) == ERROR) {
        DrawChart(target);
        return;
    }
    ::SelectClipRgn(dc, clip.get());
    PaintLayers(dc, first);
    ::SelectClipRgn(dc, nullptr);
    // Only what was painted again goes to the target, which shows the kept part already: the
    // bands around the plot and the plot right of the column (most of the pane stays put).
    const RECT painted[4] = {{0, 0, width, top},
                             {0, bottom + 1, width, height},
                             {0, top, marginLeft, bottom + 1},
                             {column, top, width, bottom + 1}};
    for (const RECT& r : painted)
        if (r.right > r.left && r.bottom > r.top)
            ::BitBlt(target, blitX + r.left, blitY + r.top, r.right - r.left, r.bottom - r.top, dc, r.left, r.top,
                     SRCCOPY);
}

void quorChartBase::PaintBackground(HDC dc) {
    const int top = marginTop, bottom = height - marginBottom - 1, right = width - marginRight - 1;
    // The window colour goes around the plot only: the plot is filled right after.
    if (marginLeft >= right || top >= bottom) {
        FillBox(dc, 0, 0, width - 1, height - 1, backColour);
    } else {
        auto band = [&](int l, int t, int r, int b) {
            if (r >= l && b >= t) FillBox(dc, l, t, r, b, backColour);
        };
        band(0, 0, width - 1, top - 1);
        band(0, bottom + 1, width - 1, height - 1);
        band(0, top, marginLeft - 1, bottom);
        band(right + 1, top, width - 1, bottom);
    }
    if (slotCount > 1) {
        const int s = Px(static_cast<double>(PlotWidth()) * splitSlot / (slotCount - 1));
        if (s > 0) FillBox(dc, marginLeft, top, std::min(marginLeft + s, right + 1) - 1, bottom, splitColour);
        if (marginLeft + s <= right) FillBox(dc, std::max(marginLeft, marginLeft + s), top, right, bottom, plotColour);
    } else {
        FillBox(dc, marginLeft, top, right, bottom, plotColour);
    }
}

void quorChartBase::RebuildCloseLines() {
    const double div = PriceDivisor();
    const int bars = std::max(0, std::min(barCount, capacity));
    // The main close line goes to the line after the last one in use, overlay h's to the one
    // after that plus h; a line past 24 has no array and is not built.
    auto build = [&](int line, int overlay) {
        if (line < 0 || line >= kChartLineMax || !ChartOutputLine[line]) return;
        double* out = ChartOutputLine[line];
        quorCalc_setinvalid(out, capacity);
        const double d = overlay >= 0 ? div * 10 : div;
        for (int i = 0; i < bars; ++i) {
            if (dataKind == kPaneDataMinute) {
                const tagMinuteDataBase* s = overlay >= 0 ? PaneBarBuffers[overlay].shownMinute : mainMinute;
                if (s) out[i] = s[i].close / d;
            } else {
                const tagHistoryData* s = overlay >= 0 ? PaneBarBuffers[overlay].shownDaily : mainDaily;
                if (s) out[i] = s[i].close / d;
            }
        }
    };
    build(lineCount, -1);
    for (int h = 0; h < std::min(overlayCount, kChartOverlayMax); ++h) build(lineCount + 1 + h, h);
}

void quorChartBase::PaintSeries(HDC dc) {
    quorChartPainter painter(*this, dc);
    const int overlays = std::max(0, std::min(overlayCount, kChartOverlayMax));
    if (paneKind == kPaneKindCandles || paneKind == kPaneKindBars) {
        for (int h = 0; h < overlays; ++h) painter.Series(h);
        painter.Series(-1);
    } else if (paneKind == kPaneKindCloseLine) {
        for (int h = 0; h < overlays; ++h) {
            const int line = lineCount + 1 + h;
            if (line < kChartLineMax) painter.Polyline(ChartOutputLine[line], secondPens[h].get(), true, nullptr);
        }
        if (lineCount < kChartLineMax) painter.Polyline(ChartOutputLine[lineCount], linePens[5].get(), true, nullptr);
    }
}

void quorChartBase::PaintLines(HDC dc, int fromBar) {
    ++linePaints_;
    quorChartPainter painter(*this, dc);
    painter.from = fromBar;
    const int lines = std::max(0, std::min(lineCount, kChartLineMax));
    for (int m = 0; m < lines;) m += std::max(1, painter.DrawLine(m));
}

// ---- signals and drag box ------------------------------------------------------------------------

void quorChartBase::PaintSignals(HDC dc) {
    quor::scoped_lock lock(&paneLock);
    if (signalList.empty()) return;
    quor::unique_hfont font(::CreateFontW(iconHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"宋体"));
    quor::select_guard sf(dc, font.get());
    ::SetTextColor(dc, uwpEnv.textColor);
    ::SetBkMode(dc, TRANSPARENT);
    int rowX = INT_MIN, down = 0, up = 0;
    for (const tagChartSignalMark& s : signalList) {
        if (!s.shown || s.bar == 0) continue;
        const int x = LinePointX(s.bar);
        int y = ValueToY(s.value, 0, 1);
        if (x != rowX) {
            rowX = x;
            down = up = 0;
        }
        if (s.placement == 0) {
            y -= iconHeight / 2;
        } else if (s.placement == 1) {
            y += down * iconHeight;
            ++down;
        } else if (s.placement == 2) {
            y -= (up + 1) * iconHeight;
            ++up;
        }
        // Icons 0..12; anything else (negative or too large) shows the last one.
        const int icon = (s.icon >= 0 && s.icon < kChartSignalIcons) ? s.icon : kChartSignalIcons - 1;
        if (signalIcons[icon])
            ::DrawIconEx(dc, x - iconWidth / 2, y, signalIcons[icon], iconWidth, iconHeight, 0, nullptr, DI_NORMAL);
        // The text field holds up to 10 ANSI characters and need not be terminated.
        const int len = static_cast<int>(strnlen(s.text, kChartSignalTextMax));
        if (len > 0) {
            wchar_t wide[kChartSignalTextMax + 1] = {};
            const int n = ::MultiByteToWideChar(CP_ACP, 0, s.text, len, wide, kChartSignalTextMax);
            ::TextOutW(dc, x - iconWidth / 2 + iconWidth, y, wide, n);
        }
    }
}

void quorChartBase::PaintDragBox(HDC dc) {
    if (!dragBoxShown) return;
    quor::select_guard pen(dc, PenOr(specialPen.get()));
    quor::select_guard brush(dc, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(dc, std::min(dragBox.left, dragBox.right), std::min(dragBox.top, dragBox.bottom),
                std::max(dragBox.left, dragBox.right), std::max(dragBox.top, dragBox.bottom));
}
