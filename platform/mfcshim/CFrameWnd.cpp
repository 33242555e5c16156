/*
 * Creates frame windows with their menu, title and icons, and routes their commands. LoadFrame
 * collects what one resource id offers and passes it to Create, which makes the window through
 * CreateEx; PreCreateWindow fills in the window class when none was named. The frame deletes
 * itself in PostNcDestroy, so it has to be made with new and must not be used once its window is
 * gone.
 */
#include "CFrameWnd.h"

#include "CDynLinkLibrary.h"
#include "CView.h"
#include "CWinApp.h"
#include "Internal.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
END_MESSAGE_MAP()

const RECT CFrameWnd::rectDefault = {CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};

CFrameWnd::CFrameWnd() noexcept = default;
CFrameWnd::~CFrameWnd() = default;

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCTW& cs) {
    if (!cs.lpszClass) {
        // A system colour index plus one is the form in which a window class accepts a colour in
        // place of a brush.
        cs.lpszClass = mfcshim::EnsureWndClass(cs.hInstance, AFX_FRAME_CLASS, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                                               reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    }
    return TRUE;
}

BOOL CFrameWnd::Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCWSTR lpszMenuName, DWORD dwExStyle, CCreateContext*) {
    // Windows destroys a menu together with the window it is attached to; one that ends up without
    // a window has to be freed here.
    HMENU menu = nullptr;
    if (lpszMenuName) {
        HINSTANCE h = AfxFindResourceHandle(lpszMenuName, RT_MENU);
        if (h) menu = ::LoadMenuW(h, lpszMenuName);
    }
    // CW_USEDEFAULT is the smallest int, so subtracting it would overflow; the marker is passed on
    // as the size instead.
    int cx = rect.left == CW_USEDEFAULT ? CW_USEDEFAULT : rect.right - rect.left;
    int cy = rect.left == CW_USEDEFAULT ? CW_USEDEFAULT : rect.bottom - rect.top;
    if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, cx, cy,
                  pParentWnd ? pParentWnd->m_hWnd : nullptr, menu, nullptr)) {
        if (menu) ::DestroyMenu(menu);
        return FALSE;
    }
    // PreCreateWindow may have taken the menu away (a frame without menu bar): free it then.
    if (menu && ::GetMenu(m_hWnd) != menu) ::DestroyMenu(menu);
    return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
    m_nIDHelp = nIDResource;
    CString title;
    AfxLoadString(nIDResource, title);
    // "Editor\nDocument" is cut at 6 and gives "Editor". Without a line break Find returns a
    // negative value and the whole string stays.
    int cut = title.Find(L'\n');
    if (cut >= 0) title = title.Left(cut);
    LPCWSTR menuName = AfxFindResourceHandle(MAKEINTRESOURCEW(nIDResource), RT_MENU) ? MAKEINTRESOURCEW(nIDResource) : nullptr;
    if (!Create(nullptr, title, dwDefaultStyle, rectDefault, pParentWnd, menuName, 0, pContext)) return FALSE;
    HINSTANCE iconModule = AfxFindResourceHandle(MAKEINTRESOURCEW(nIDResource), RT_GROUP_ICON);
    if (iconModule) {
        // LR_SHARED leaves the icons to the system, so they must not be destroyed here. Zero sizes
        // with LR_DEFAULTSIZE select the system's standard icon size.
        HICON big = static_cast<HICON>(::LoadImageW(iconModule, MAKEINTRESOURCEW(nIDResource), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
        HICON small = static_cast<HICON>(::LoadImageW(iconModule, MAKEINTRESOURCEW(nIDResource), IMAGE_ICON,
                                                      GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED));
        if (big) SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
        if (small) SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    }
    return TRUE;
}

// The view is not owned: whoever destroys it has to clear or replace this pointer, which OnCmdMsg
// dereferences.
void CFrameWnd::SetActiveView(CView* pViewNew, BOOL) { m_pViewActive = pViewNew; }

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    CView* view = m_pViewActive;
    // A view whose window is not there is passed over, and the command goes straight to the frame.
    if (view && view->m_hWnd && view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CFrameWnd::PostNcDestroy() { delete this; }
