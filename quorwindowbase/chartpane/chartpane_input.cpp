// quorChartBase: window messages, mouse and keys. The pane decides nothing about data: each
// event becomes a notification to notifyWnd, apart from the pane's own steps (hover and pick of
// drawn objects through the drawing component, line highlights, the Delete key).
#include <algorithm>

#include "CToolTipCtrl.h"
#include "quorChartBase.h"
#include "quorShared.h"
#include "quorcommondata.h"
#include "quordatacache.h"
#include "quormessages.h"
#include "quorPaintBuffer.h"

// Routes the pane's window messages in three streams. Painting messages end in DrawChart, while a
// size change or a release request drops the cached pictures so that a later paint rebuilds them.
// Keys and button presses are seen in PreTranslateMessage before dispatch, which is where the pane
// takes focus and filters keys. Mouse moves and left presses are offered to the drawing component
// first when there is one, and its answer decides how much of the pane's own handling still runs.
// A click finally settles the highlight flags in lineRegions, which are part of the layer key and
// so reach the next paint.
BEGIN_MESSAGE_MAP(quorChartBase, CWnd)
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_ERASEBKGND()
    ON_WM_SETCURSOR()
    ON_MESSAGE(WM_PRINTCLIENT, &quorChartBase::OnPrintClient)
    ON_MESSAGE(WM_RELEASE_PICTURES, &quorChartBase::OnReleasePictures)
END_MESSAGE_MAP()

namespace {

// The WORD casts keep the low 16 bits, so a negative coordinate survives if the receiver reads
// each half as a signed short: x = -3 travels as 0xFFFD.
LPARAM PointParam(POINT p) { return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)); }

void SetCursorIfOther(HCURSOR cursor) {
    if (cursor && ::GetCursor() != cursor) ::SetCursor(cursor);
}

// Middle button and wheel messages are not counted, so they do not move the focus to the pane.
bool IsMouseButtonMessage(UINT msg) {
    switch (msg) {
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK:
        return true;
    default:
        return false;
    }
}

}  // namespace

void quorChartBase::OnPaint() {
    quor::paint_dc dc(m_hWnd);
    if (dc.get()) DrawChart(dc.get());
    PostNotify(UWM_PANE_PAINTED, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

void quorChartBase::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    ::GetClientRect(m_hWnd, &clientRect);
    const int oldWidth = width, oldHeight = height;
    width = clientRect.right - clientRect.left;
    height = clientRect.bottom - clientRect.top;
    // A picture of another size no longer fits; the next paint makes one of the new size.
    if (width != oldWidth || height != oldHeight) DropMemoryDC();
}

// TRUE tells Windows the background is dealt with, so nothing is wiped before the finished picture
// is copied over and the pane does not flicker.
BOOL quorChartBase::OnEraseBkgnd(CDC*) { return TRUE; }

// Hidden, the pane gives its pictures' memory back; shown again, its paint draws them whole.
LRESULT quorChartBase::OnReleasePictures(WPARAM, LPARAM) {
    DropMemoryDC();
    return 0;
}

LRESULT quorChartBase::OnPrintClient(WPARAM wParam, LPARAM) {
    // Drawn like a paint but without the painted notification: nothing reached the screen.
    const int x = blitX, y = blitY;
    // The blit offsets apply to the pane's own paints. They are zeroed so that the picture lands
    // at the origin of the caller's DC, and restored for the next screen paint.
    blitX = blitY = 0;
    DrawChart(reinterpret_cast<HDC>(wParam));
    blitX = x;
    blitY = y;
    return 0;
}

// TRUE stops further cursor processing, so the class cursor is not put back. The arrow set here is
// only a start: the mouse move that follows may change it to the hand.
BOOL quorChartBase::OnSetCursor(CWnd*, UINT, UINT) {
    SetCursorIfOther(quorwb::g_cursors.arrow);
    return TRUE;
}

// ---- keys ----------------------------------------------------------------------------------------

BOOL quorChartBase::PreTranslateMessage(MSG* pMsg) {
    // Thread messages carry a null hwnd; without the second test a pane that has no window yet
    // would take them as its own.
    if (pMsg->hwnd == m_hWnd && m_hWnd) {
        if (pMsg->message == WM_KEYDOWN) {
            if (OnPaneKey(static_cast<UINT>(pMsg->wParam))) return TRUE;
        } else if (IsMouseButtonMessage(pMsg->message)) {
            if (::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
        }
    }
    return CWnd::PreTranslateMessage(pMsg);
}

// A non-zero result makes PreTranslateMessage swallow the key. Zero lets it travel on through
// normal dispatch, even when a notification was posted, as for Delete and the page keys.
int quorChartBase::OnPaneKey(UINT key) {
    if (!notifyWnd) return 0;
    const LPARAM self = reinterpret_cast<LPARAM>(m_hWnd);
    switch (key) {
    case VK_BACK: case VK_RETURN: case VK_ESCAPE: case VK_END: case VK_HOME:
    case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN: case VK_F5:
        PostNotify(UWM_PANE_KEY, key, self);
        return 1;
    case VK_DELETE:
        // With a drawn object selected the key deletes it; otherwise the module gets the key.
        if (drawing_ && drawing_->DeleteSelected(*this)) return 0;
        PostNotify(UWM_PANE_KEY, key, self);
        return 0;
    case VK_PRIOR: case VK_NEXT:
        PostNotify(UWM_PANE_KEY, key, self);
        return 0;
    default:
        return 0;
    }
}

// ---- mouse ---------------------------------------------------------------------------------------

void quorChartBase::RelayToolTips(UINT flags, POINT point) {
    if (!tooltips[0] && !tooltips[1]) return;
    MSG msg = {};
    msg.hwnd = m_hWnd;
    msg.message = WM_MOUSEMOVE;
    // The message is rebuilt as a move whatever the caller was handling, so a button press also
    // reaches the tooltips as a move.
    msg.wParam = flags;
    msg.lParam = PointParam(point);
    for (CToolTipCtrl* tip : tooltips)
        if (tip && tip->m_hWnd) tip->RelayEvent(&msg);
}

void quorChartBase::LineRegionCursorTest(POINT point) {
    for (int i = 0; i < kChartRegionCount; ++i) {
        if (lineRegions[i].shown && LineRegionContains(i, point)) {
            SetCursorIfOther(quorwb::g_cursors.hand);
            return;
        }
    }
    SetCursorIfOther(quorwb::g_cursors.arrow);
}

void quorChartBase::OnMouseMove(UINT nFlags, CPoint point) {
    const POINT pt{point.x, point.y};
    if (::PtInRect(&clientRect, pt)) SetCursorIfOther(quorwb::g_cursors.arrow);
    RelayToolTips(nFlags, pt);

    const bool held = (nFlags & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) != 0;
    const bool closeLineHeld = paneKind == kPaneKindCloseLine && held;
    const int follow =
        drawing_ ? drawing_->FollowMouse(*this, nFlags, pt, closeLineHeld) : quorChartDrawingHooks::kMoveNotTaken;
    // A move taken outright ends here: no notification, and lastPoint keeps the position of the
    // last ordinary move. The branch below also leaves lastPoint alone but does notify.
    if (follow == quorChartDrawingHooks::kMoveTaken) return;
    if (follow == quorChartDrawingHooks::kMoveTakenPost || closeLineHeld) {
        PostNotify(UWM_PANE_MOUSEMOVE, reinterpret_cast<WPARAM>(m_hWnd), PointParam(pt));
        Default();
        return;
    }

    int overObject = 0;
    if (drawing_) {
        overObject = drawing_->Hover(*this, pt);
    } else {
        // No drawn objects: the point never lies on one.
        SetCursorIfOther(quorwb::g_cursors.arrow);
        PostNotify(UWM_DRAW_SELECT, static_cast<WPARAM>(-1), 0);
    }
    lastPoint = pt;
    // The region test always sets either the hand or the arrow, so over an object it would replace
    // whatever cursor Hover chose.
    if (!overObject) LineRegionCursorTest(pt);
    PostNotify(UWM_PANE_MOUSEMOVE, reinterpret_cast<WPARAM>(m_hWnd), PointParam(pt));
}

void quorChartBase::OnLButtonDown(UINT nFlags, CPoint point) {
    const POINT pt{point.x, point.y};
    // A press that ends a drawing step is used up: the selection is not cleared, no line is tested
    // and no click is posted.
    if (drawing_ && drawing_->EndStep(*this, pt)) return;

    RelayToolTips(nFlags, pt);
    // Posted before ClickSteps runs, so that a selection made by this same click is not cleared
    // after it.
    PostNotify(UWM_DRAW_SELECT, static_cast<WPARAM>(-1), 0);
    int step = quorChartDrawingHooks::kClickGoOn;
    if (drawing_) {
        step = drawing_->ClickSteps(*this, nFlags, pt);
    } else if (_commonData && _commonData->m_bDrawArmed && !drawingEnabled) {
        // A tool armed over a pane that takes no drawings is simply dropped.
        _commonData->m_bDrawArmed = 0;
    }
    if (step == quorChartDrawingHooks::kClickDone) return;
    // Default runs only for kClickGoOn. Any other step short of kClickDone skips it but still
    // tests the lines, and kClickPlacedText alone holds back the click notification.
    if (step == quorChartDrawingHooks::kClickGoOn) Default();
    HitTestLines(pt);
    if (step != quorChartDrawingHooks::kClickPlacedText)
        PostNotify(UWM_PANE_CLICK, reinterpret_cast<WPARAM>(m_hWnd), PointParam(pt));
}

void quorChartBase::OnLButtonUp(UINT nFlags, CPoint point) {
    const bool active = drawing_ ? drawing_->ToolActive(*this) != 0
                                 : (placing || (_commonData && _commonData->m_bDrawArmed));
    if (!active) Invalidate(FALSE);
    CWnd::OnLButtonUp(nFlags, point);
    PostNotify(UWM_PANE_LBUTTONUP, reinterpret_cast<WPARAM>(m_hWnd), PointParam(POINT{point.x, point.y}));
}

void quorChartBase::OnLButtonDblClk(UINT nFlags, CPoint point) {
    PostNotify(UWM_PANE_DBLCLK, reinterpret_cast<WPARAM>(m_hWnd), PointParam(POINT{point.x, point.y}));
    CWnd::OnLButtonDblClk(nFlags, point);
}

void quorChartBase::OnRButtonDown(UINT nFlags, CPoint point) {
    PostNotify(UWM_PANE_RBUTTONDOWN, reinterpret_cast<WPARAM>(m_hWnd), PointParam(POINT{point.x, point.y}));
    CWnd::OnRButtonDown(nFlags, point);
}

int quorChartBase::HitTestLines(POINT point) {
    auto hits = [this, &point](const tagChartLineRegion& r) {
        // The index comes from the record's address, so r must refer to an element of lineRegions
        // itself; a copy would give a meaningless index.
        return r.shown && LineRegionContains(static_cast<int>(&r - lineRegions), point);
    };
    const WPARAM self = reinterpret_cast<WPARAM>(m_hWnd);

    int wasLine = -1;
    for (int i = 0; i < kChartLineMax; ++i) {
        if (lineRegions[i].highlighted && wasLine < 0) wasLine = i;
        lineRegions[i].highlighted = 0;
    }
    for (int i = 0; i < kChartLineMax; ++i) {
        if (!hits(lineRegions[i])) continue;
        lineRegions[i].highlighted = 1;
        SetCursorIfOther(quorwb::g_cursors.hand);
        Invalidate(FALSE);
        if (i != wasLine) PostNotify(UWM_LINE_HOVER, self, i);
        return 1;
    }
    if (wasLine >= 0) PostNotify(UWM_LINE_HOVER, self, -1);

    int wasOverlay = -1;
    for (int h = 0; h < kChartOverlayMax; ++h) {
        // Overlay regions follow the lines in the same array, but the notification carries h,
        // counted from 0 within the overlays.
        tagChartLineRegion& r = lineRegions[kChartLineMax + h];
        if (r.highlighted && wasOverlay < 0) wasOverlay = h;
        r.highlighted = 0;
    }
    for (int h = 0; h < kChartOverlayMax; ++h) {
        tagChartLineRegion& r = lineRegions[kChartLineMax + h];
        if (!hits(r)) continue;
        r.highlighted = 1;
        SetCursorIfOther(quorwb::g_cursors.hand);
        Invalidate(FALSE);
        if (h != wasOverlay) PostNotify(UWM_OVERLAY_LINE_HOVER, self, h);
        return 1;
    }
    if (wasOverlay >= 0) PostNotify(UWM_OVERLAY_LINE_HOVER, self, -1);
    Invalidate(FALSE);
    return 0;
}
