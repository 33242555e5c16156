/*
 * Paints by handing a paint device context to OnDraw, makes the view its frame's active one on a
 * mouse click, and withdraws it again in OnDestroy, before PostNcDestroy deletes the object, so
 * the frame keeps no pointer to a dead view.
 */
#include "CView.h"

#include "CFrameWnd.h"
#include "CPaintDC.h"
#include "Internal.h"

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_WM_PAINT()
    ON_WM_MOUSEACTIVATE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CView::CView() noexcept = default;
CView::~CView() = default;

BOOL CView::PreCreateWindow(CREATESTRUCTW& cs) {
    if (!cs.lpszClass) {
        // A system colour stands in for a brush as its index plus one.
        cs.lpszClass = mfcshim::EnsureWndClass(cs.hInstance, AFX_FRAME_CLASS, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                                               reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    }
    return TRUE;
}

void CView::PostNcDestroy() { delete this; }

void CView::OnDraw(CDC*) {}

void CView::OnPaint() {
    CPaintDC dc(this);
    OnDraw(&dc);
}

int CView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
    int r = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
    if (CFrameWnd* frame = GetParentFrame()) frame->SetActiveView(this);
    return r;
}

void CView::OnDestroy() {
    if (CFrameWnd* frame = GetParentFrame()) {
        if (frame->GetActiveView() == this) frame->SetActiveView(nullptr);
    }
    CWnd::OnDestroy();
}
