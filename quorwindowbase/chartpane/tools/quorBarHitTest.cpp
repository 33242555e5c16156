/*
 * Compares the point remembered from the last call with the pane's newest one and derives the bar
 * index, the capture and cursor changes and the need to repaint. GetBarIndexByPoint copies the
 * pane's layout into a BarHitView and passes a repaint callback; the core works from that view
 * alone, apart from the shared palette rectangle and cursors.
 */
#include "quorBarHitTest.h"

#include <cmath>

#include "quorChartBase.h"
#include "quorShared.h"
#include "unique_handle.h"
#include "quorcommondata.h"
#include "quordatacache.h"

int GetBarIndexByPointCore(const BarHitView& view, POINT* remembered, int* index, int centred, int* repaintRequest,
                           int noClamp, const std::function<void()>& repaint) {
    if (!remembered) return -1;
    POINT screen = *remembered;
    if (view.pane) ::ClientToScreen(view.pane, &screen);
    // Over the drawing palette the palette must get the mouse.
    if (_commonData && ::PtInRect(&_commonData->m_rcToolWindow, screen)) ::ReleaseCapture();
    // The palette test has run by now, so the capture is released over the palette even when the
    // mouse has not moved.
    if (remembered->x == view.lastPoint.x && remembered->y == view.lastPoint.y) return -1;

    const int left = view.marginLeft, top = view.marginTop;
    const int right = view.width - view.marginRight, bottom = view.height - view.marginBottom;
    const POINT now = view.lastPoint, old = *remembered;
    const bool nowInside = now.x >= left && now.x <= right && now.y >= top && now.y <= bottom;
    const bool oldInside = old.x >= left && old.x < right && old.y >= top && old.y < bottom;
    *remembered = now;

    if (index && nowInside) {
        const double pitch = view.barGap + view.barWidth;
        // With left 50, gap 2, width 6 and centring, x = 75 gives (75 - 50 - 1) / 8 = bar 3.
        // Truncation goes toward zero, so the -1 offset at the left edge still gives bar 0.
        const double offset = now.x - left - (centred ? view.barGap / 2 : 0);
        const double bar = pitch > 0 ? std::trunc(offset / pitch) : -1;
        if ((bar < 0 || bar >= view.barCount) && view.barCount != 0 && !noClamp) {
            *index = view.barCount - 1;
        } else {
            // Unclamped (or with no bars) the caller gets the slot under the mouse and bounds it
            // itself: the history chart keeps its cross-hair on right of the last bar.
            *index = static_cast<int>(bar);
        }
    }
    if (oldInside && !nowInside) {
        ::ReleaseCapture();
    } else if (!oldInside && nowInside) {
        ::SetCursor(quorwb::g_cursors.arrow);
    } else if (!oldInside && !nowInside) {
        if (index) *index = -1;
        return 1;
    }
    // A caller that passes repaintRequest takes over the painting, and the callback is then not
    // run.
    if (repaintRequest) *repaintRequest = 1;
    else if (repaint) repaint();
    return 1;
}

int GetBarIndexByPoint(quorChartBase* pane, quorChartBase* repaintPane, POINT* remembered, int* index, int centred,
                       int* repaintRequest, int noClamp) {
    if (!pane) return -1;
    BarHitView view;
    view.pane = pane->m_hWnd;
    view.lastPoint = pane->lastPoint;
    view.width = pane->width;
    view.height = pane->height;
    view.marginLeft = pane->marginLeft;
    view.marginRight = pane->marginRight;
    view.marginTop = pane->marginTop;
    view.marginBottom = pane->marginBottom;
    view.barWidth = pane->barWidth;
    view.barGap = pane->barGap;
    view.barCount = pane->barCount;
    return GetBarIndexByPointCore(view, remembered, index, centred, repaintRequest, noClamp, [repaintPane] {
        if (!repaintPane || !repaintPane->m_hWnd) return;
        quor::unique_window_dc dc(repaintPane->m_hWnd);
        if (dc.get()) repaintPane->DrawChart(dc.get());
    });
}
