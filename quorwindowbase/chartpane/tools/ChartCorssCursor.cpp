/*
 * Draws a cross-hair straight onto a window's DC over a copied picture. The pane form of Redraw
 * hands the pane's window, memory DC and size to the window form, which copies the picture first
 * and then calls Draw. Draw records the segments it drew in m_hSeg and m_vSeg, and a later Draw
 * with redrawOld goes over them again.
 */
#include "ChartCorssCursor.h"

#include <algorithm>

#include "quorChartBase.h"
#include "unique_handle.h"

namespace {
quorwb::SharedGdiPen MakeDotPen() { return quorwb::SharePen(PS_SOLID, 9, 0xDBDBDB); }

// A segment counts as absent when all four numbers are -1, so one that merely starts at x = -1 is
// still drawn.
bool Remembered(const int (&seg)[4]) {
    return !(seg[0] == -1 && seg[1] == -1 && seg[2] == -1 && seg[3] == -1);
}

void DrawSegment(HDC dc, const int (&seg)[4]) {
    ::MoveToEx(dc, seg[0], seg[1], nullptr);
    ::LineTo(dc, seg[2], seg[3]);
}

void Remember(int (&seg)[4], const POINT* a, const POINT* b) {
    if (a && b) {
        seg[0] = a->x, seg[1] = a->y, seg[2] = b->x, seg[3] = b->y;
    } else {
        std::fill(seg, seg + 4, -1);
    }
}
}  // namespace

ChartCorssCursor::ChartCorssCursor() : m_hDotPen(MakeDotPen()) {}

ChartCorssCursor::ChartCorssCursor(const ChartCorssCursor& other)
    : m_hLinePen(other.m_hLinePen), m_hDotPen(MakeDotPen()) {
    std::copy(other.m_hSeg, other.m_hSeg + 4, m_hSeg);
    std::copy(other.m_vSeg, other.m_vSeg + 4, m_vSeg);
}

ChartCorssCursor& ChartCorssCursor::operator=(const ChartCorssCursor& other) {
    if (this != &other) {
        m_hLinePen = other.m_hLinePen;   // the dot pen is the same for every cursor
        std::copy(other.m_hSeg, other.m_hSeg + 4, m_hSeg);
        std::copy(other.m_vSeg, other.m_vSeg + 4, m_vSeg);
    }
    return *this;
}

ChartCorssCursor::~ChartCorssCursor() = default;

void ChartCorssCursor::Draw(HDC dc, const POINT* hStart, const POINT* hEnd, const POINT* vStart, const POINT* vEnd,
                            int redrawOld) {
    if (!m_hLinePen || !dc) return;
    // R2_WHITE ignores the pen's colour, leaving it only the width and style. Drawing a line twice
    // leaves it white, so a second pass does not erase it as XOR would.
    const int oldRop = ::SetROP2(dc, R2_WHITE);
    {
        quor::select_guard pen(dc, m_hLinePen);
        if (redrawOld) {
            if (Remembered(m_hSeg)) DrawSegment(dc, m_hSeg);
            if (Remembered(m_vSeg)) DrawSegment(dc, m_vSeg);
        }
        Remember(m_hSeg, hStart, hEnd);
        if (Remembered(m_hSeg)) DrawSegment(dc, m_hSeg);
        Remember(m_vSeg, vStart, vEnd);
        if (Remembered(m_vSeg)) DrawSegment(dc, m_vSeg);
    }
    ::SetROP2(dc, oldRop);
}

void ChartCorssCursor::Redraw(HWND window, HDC picture, int width, int height, const POINT* hStart,
                              const POINT* hEnd, const POINT* vStart, const POINT* vEnd, int ignored,
                              const POINT* dot) {
    (void)ignored;
    if (!window || !picture) return;
    quor::unique_window_dc dc(window);
    if (!dc.get()) return;
    ::BitBlt(dc.get(), 0, 0, width, height, picture, 0, 0, SRCCOPY);
    // redrawOld is 0 because the copied picture has just covered the earlier lines.
    Draw(dc.get(), hStart, hEnd, vStart, vEnd, 0);
    // The dot is a line one pixel long which the 9-pixel pen widens to a spot. Draw has already
    // restored the raster mode, so the pen's grey shows and not white.
    if (dot && m_hDotPen) {
        quor::select_guard pen(dc.get(), m_hDotPen.get());
        ::MoveToEx(dc.get(), dot->x, dot->y, nullptr);
        ::LineTo(dc.get(), dot->x + 1, dot->y);
    }
}

void ChartCorssCursor::Redraw(quorChartBase* pane, const POINT* hStart, const POINT* hEnd, const POINT* vStart,
                              const POINT* vEnd, int ignored, const POINT* dot) {
    if (!pane) return;
    Redraw(pane->m_hWnd, pane->MemoryDC(), pane->width, pane->height, hStart, hEnd, vStart, vEnd, ignored, dot);
}

void ChartCorssCursor::DrawOnPane(quorChartBase* pane) {
    if (!pane || !pane->m_hWnd) return;
    quor::unique_window_dc dc(pane->m_hWnd);
    (void)dc;
}
