#pragma once
// CView: a child window that draws its content in OnDraw and becomes its frame's active view
// when clicked. Views live on the heap: PostNcDestroy deletes them.
#include "CWnd.h"

class MFCSHIM_API CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView() noexcept;
    ~CView() override;
    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
    void PostNcDestroy() override;
    virtual void OnDraw(CDC* pDC);

protected:
    afx_msg void OnPaint();
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
};
