#pragma once
// CFrameWnd: a top-level frame. Created from a resource id (LoadFrame: the title is the string
// of that id up to its first '\n', the menu and icon of that id are used when they exist) or
// directly (Create). Commands go to the active view first, then the frame, then the
// application. Frames live on the heap: PostNcDestroy deletes them.
#include "CCreateContext.h"
#include "CWnd.h"

class CView;

#define FWS_ADDTOTITLE 0x00008000L

class MFCSHIM_API CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd() noexcept;
    ~CFrameWnd() override;

    static const RECT rectDefault;   // CW_USEDEFAULT position and size

    BOOL Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCWSTR lpszMenuName = nullptr,
                DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);

    CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
    void PostNcDestroy() override;

protected:
    CView* m_pViewActive = nullptr;
    UINT m_nIDHelp = 0;
    DECLARE_MESSAGE_MAP()
};
