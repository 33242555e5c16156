/*
 * A layered popup holds the mouse capture during a tab drag and switches between two looks,
 * depending on whether the cursor lies inside the tab bar's rectangle. The look in force when the
 * button is released decides whether the host re-orders its tabs or a new top-level window takes
 * over the page. Both windows load the same skin layout, find its controls by name and keep the
 * page id in the user data of the tab copy. The detached window tells the host at most once per
 * hosted page what becomes of it, because its close, return and destroy paths share one flag.
 */
#include "DragWnd.h"

#include <memory>

#include "SkinHelpers.h"

namespace {
const wchar_t kLayout[] = L"drag_wnd";
const wchar_t kRoot[] = L"drag_wnd";
const wchar_t kTabCopy[] = L"radio_drag_wnd";
const wchar_t kSystemButtons[] = L"drag_wnd_system_btns";
const wchar_t kBottom[] = L"static_drag_wnd";
const wchar_t kPlaceholder[] = L"hwndobj_drag_wnd";
const wchar_t kMaxRestore[] = L"chk_drag_wnd_max_restore";
// The state flag the drag window puts on its controls while it is dragged (the skin draws
// nothing different for it).
constexpr DWORD kDragFlag = 128;

// Gives null when the class is not registered for this module; callers pass the result straight to
// CreateEx.
const wchar_t* WindowClass() {
    WNDCLASSEXW wc = {sizeof wc};
    return ::GetClassInfoExW(::GetModuleHandleW(nullptr), L"corvaneWnd", &wc) ? L"corvaneWnd" : nullptr;
}

// Adds the flag to those already set. Null is accepted, so a failed name lookup can be passed in
// directly.
void Flag(SkinPlugin* control) {
    if (control) control->SetStateFlags(control->GetStateFlags() | kDragFlag);
}
}  // namespace

// ---- the drag window ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDragWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

BOOL CDragWnd::CreateDragWnd(TabDragHost* host, HWND owner) {
    m_host = host;
    // Created empty and without WS_VISIBLE: OnCreate gives it its size, and the start of a drag
    // shows it.
    return CreateEx(WS_EX_TOOLWINDOW, WindowClass(), L"", WS_POPUP, 0, 0, 0, 0, owner, nullptr);
}

BOOL CDragWnd::PreCreateWindow(CREATESTRUCTW& cs) {
    cs.dwExStyle |= WS_EX_LAYERED;
    return CWnd::PreCreateWindow(cs);
}

int CDragWnd::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    WindowManager_Attach(GetSkinStyle(), m_hWnd, kLayout);
    if (SkinPlugin* root = GetPluginByName(m_hWnd, kRoot)) root->ResetStyle();
    // A layered window stays invisible until its attributes or its surface are set, so without a
    // skin style it gets a constant alpha of 255, fully opaque.
    if (!(::GetWindowLongW(m_hWnd, GWL_EXSTYLE) & WS_EX_LAYERED) || !GetSkinStyle())
        ::SetLayeredWindowAttributes(m_hWnd, 0, 255, LWA_ALPHA);
    ShowTabLook();
    SetWindowPos(nullptr, 0, 0, kDetachedWidth, kDetachedHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowTabLook();   // the region follows the tab copy once the layout has its size
    return 0;
}

void CDragWnd::SetTab(int pageId, const std::wstring& caption, bool checked) {
    SkinPlugin* tab = GetPluginByName(m_hWnd, kTabCopy);
    if (!tab) return;
    // One line: the caption arrives broken for the narrow vertical tab.
    std::wstring line;
    // Carriage returns and line feeds are dropped with nothing in their place: "AB\r\nCD" becomes
    // "ABCD".
    for (wchar_t c : caption)
        if (c != L'\r' && c != L'\n') line += c;
    // Detach reads the page id and the caption back from this control, so they must be set before
    // the drop.
    tab->SetUserData(pageId);
    tab->SetText(line.c_str());
    if (checked) tab->SetCheck(1);
    tab->ResetState();
    Plugin_Redraw(tab, 0);
}

void CDragWnd::ShowTabLook() {
    m_tabMode = 1;
    SkinPlugin* tab = GetPluginByName(m_hWnd, kTabCopy);
    Flag(tab);
    Plugin_SetVisible(GetPluginByName(m_hWnd, kSystemButtons), 0);
    if (SkinPlugin* root = GetPluginByName(m_hWnd, kRoot)) root->ResetStyle();
    if (SkinPlugin* bottom = GetPluginByName(m_hWnd, kBottom)) bottom->ResetStyle();
    // Only the tab shows: the window is cut down to the tab copy.
    RECT r = {};
    // The system owns the region once SetWindowRgn succeeds, so it is not deleted here. The popup
    // has no border, so the control's client rectangle also serves as window coordinates.
    if (tab && Plugin_GetRect(tab, &r)) ::SetWindowRgn(m_hWnd, ::CreateRectRgnIndirect(&r), TRUE);
    if (SkinPlugin* root = GetPluginByName(m_hWnd, kRoot)) Plugin_Redraw(root, 0);
}

void CDragWnd::ShowWindowLook() {
    m_tabMode = 0;
    Flag(GetPluginByName(m_hWnd, kTabCopy));
    if (SkinPlugin* buttons = GetPluginByName(m_hWnd, kSystemButtons)) {
        Plugin_SetVisible(buttons, 1);
        // Each button gets the flag itself, not just the group that holds them.
        for (int i = 0; i < buttons->GetChildCount(); ++i) Flag(buttons->GetChildAt(i));
    }
    if (SkinPlugin* bottom = GetPluginByName(m_hWnd, kBottom)) {
        // This style and the root's stay until ShowTabLook resets them.
        bottom->SetStyle(L"drag_wnd_bottom_style");
        Flag(bottom);
    }
    if (SkinPlugin* root = GetPluginByName(m_hWnd, kRoot)) {
        root->SetStyle(L"drag_wnd_back_style");
        Flag(root);
    }
    ::SetWindowRgn(m_hWnd, nullptr, TRUE);
    if (SkinPlugin* root = GetPluginByName(m_hWnd, kRoot)) Plugin_Redraw(root, 0);
}

void CDragWnd::OnMouseMove(UINT flags, CPoint point) {
    // The point is relative to this window, which moves with the cursor, so only its screen
    // position can be compared with the tab bar.
    POINT at = {point.x, point.y};
    ::ClientToScreen(m_hWnd, &at);
    if (PtInRect(&m_tabBar, at)) {
        // The look is rebuilt only when the cursor crosses the bar's edge; moves within one area
        // just reposition the window.
        if (!m_tabMode) {
            ShowTabLook();
            ++m_lookChanges;
            ::InvalidateRect(m_hWnd, nullptr, FALSE);
        }
        // Over the bar only the vertical position follows the mouse: with the bar's left at 0, the
        // cursor at y 300 and a grab offset of 12, the window goes to (3, 288).
        SetWindowPos(nullptr, m_tabBar.left + 3, at.y - m_grabY, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        if (m_tabMode) {
            ShowWindowLook();
            ++m_lookChanges;
            ::InvalidateRect(m_hWnd, nullptr, FALSE);
        }
        // Elsewhere both axes follow: a cursor at (900, 400) with a grab of (20, 12) puts the
        // window at (880, 388).
        SetWindowPos(nullptr, at.x - m_grabX, at.y - m_grabY, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    CWnd::OnMouseMove(flags, point);
}

void CDragWnd::OnLButtonUp(UINT flags, CPoint point) {
    POINT at = {point.x, point.y};
    ::ClientToScreen(m_hWnd, &at);
    // The drop is this button-up's: the capture change that releasing causes must not look
    // like a lost drag.
    m_dropping = true;
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    // Hiding keeps the window's position, which Detach still needs for placing the new window.
    ShowWindow(SW_HIDE);
    m_dropping = false;
    if (m_host) {
        // The mode left by the last mouse move decides, not a fresh test of the release point.
        if (m_tabMode) m_host->DropDraggedTab(at);
        else Detach();
    }
    CWnd::OnLButtonUp(flags, point);
}

void CDragWnd::Detach() {
    RECT mine = {};
    ::GetWindowRect(m_hWnd, &mine);
    SkinPlugin* tab = GetPluginByName(m_hWnd, kTabCopy);
    const int pageId = tab ? (int)tab->GetUserData() : 0;
    const std::wstring caption = tab && tab->GetText() ? tab->GetText() : L"";
    // The host may take the page out of its placeholder while answering, so a failure after this
    // call has to hand the page back through RestorePage.
    HWND page = m_host->GetDraggedPageWindow();
    if (!page) return;   // nothing to carry: the tab stays where it was
    // Until m_ownsSelf is set, PostNcDestroy does not delete the object, so a failed creation
    // leaves this pointer as its only owner.
    std::unique_ptr<CIndependentWnd> made(new CIndependentWnd(m_host));
    if (!made->CreateEx(0, WindowClass(), L"", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, nullptr, nullptr)) {
        // No window: the page goes back to its tab, which never left.
        m_host->RestorePage(pageId, page, caption);
        return;
    }
    CIndependentWnd* window = made.release();
    // Ownership passes from the pointer to the window here; from now on destroying the window
    // deletes the object.
    window->m_ownsSelf = true;
    window->SetCaption(caption);
    window->SetPageId(pageId);
    window->HostPage(page);
    m_host->AddIndependentWindow(pageId, window->m_hWnd);
    m_host->DetachDraggedTab();
    // The window was created with no size. This call gives it one, and the resulting OnSize fits
    // the hosted page.
    window->SetWindowPos(nullptr, mine.left, mine.top, kDetachedWidth, kDetachedHeight, SWP_NOZORDER | SWP_SHOWWINDOW);
}

void CDragWnd::OnCaptureChanged(CWnd* wnd) {
    // Capture lost without a button-up ends the drag: the window disappears and the host is not
    // called.
    if (!m_dropping) ShowWindow(SW_HIDE);
    CWnd::OnCaptureChanged(wnd);
}

// ---- the detached page window ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CIndependentWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_LBUTTONDBLCLK()
    ON_MESSAGE(WM_SKIN_NOTIFY, &CIndependentWnd::OnSkinNotify)
END_MESSAGE_MAP()

const SkinEventRow<CIndependentWnd> CIndependentWnd::kSkinEvents[] = {
    {L"btn_drag_wnd_sysbtns_close", SKIN_EVENT_CLICK, &CIndependentWnd::OnCloseButton},
    {L"btn_drag_wnd_return", SKIN_EVENT_CLICK, &CIndependentWnd::OnReturnButton},
    {kMaxRestore, SKIN_EVENT_CHECK, &CIndependentWnd::OnMaxRestore},
    {nullptr, 0, nullptr}};

int CIndependentWnd::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    WindowManager_Attach(GetSkinStyle(), m_hWnd, kLayout);
    // The tab copy is hidden, not removed, because SetPageId and PageId use it as storage.
    Plugin_SetVisible(GetPluginByName(m_hWnd, kTabCopy), 0);
    return 0;
}

void CIndependentWnd::SetCaption(const std::wstring& text) {
    // OnReturnButton reads the caption back from the root to label the restored tab.
    SetControlText(m_hWnd, kRoot, text, true);
    // The root carries the caption; the caption row shows it.
    SetControlText(m_hWnd, L"static_drag_wnd_caption", text, true);
    ::SetWindowTextW(m_hWnd, text.c_str());
}

void CIndependentWnd::SetPageId(int pageId) {
    if (SkinPlugin* tab = GetPluginByName(m_hWnd, kTabCopy)) tab->SetUserData(pageId);
}

int CIndependentWnd::PageId() const {
    SkinPlugin* tab = GetPluginByName(m_hWnd, kTabCopy);
    return tab ? (int)tab->GetUserData() : 0;
}

void CIndependentWnd::HostPage(HWND page) {
    if (!page) return;
    // From here on the host is owed an answer about this page, and closing the window in any way
    // will give it.
    m_pageSettled = false;
    ::SetParent(page, m_hWnd);
    if (SkinPlugin* slot = GetPluginByName(m_hWnd, kPlaceholder)) slot->PutWindow(page);
    FitPage();
    ::ShowWindow(page, SW_SHOWNA);
}

HWND CIndependentWnd::HostedPage() const {
    SkinPlugin* slot = GetPluginByName(m_hWnd, kPlaceholder);
    return slot ? slot->GetPutWindow() : nullptr;
}

void CIndependentWnd::FitPage() {
    SkinPlugin* slot = GetPluginByName(m_hWnd, kPlaceholder);
    HWND page = slot ? slot->GetPutWindow() : nullptr;
    if (!page) return;
    RECT r = slot->GetRect();
    HDWP moves = ::BeginDeferWindowPos(1);
    // A null handle means the batch failed, and then the page keeps its old size. A slot from (0,
    // 40) to (1225, 657) makes the page 1225 by 617.
    if (moves) moves = ::DeferWindowPos(moves, page, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER);
    if (moves) ::EndDeferWindowPos(moves);
}

void CIndependentWnd::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    // Does nothing for sizes that arrive before a page is hosted.
    FitPage();
}

void CIndependentWnd::OnLButtonDblClk(UINT flags, CPoint point) {
    if (SkinPlugin* root = GetPluginByName(m_hWnd, kRoot)) {
        RECT band = root->GetRect();
        // Only the caption strip reacts: with the top at 0 and a caption height of 30, y from 0 to
        // 29 counts.
        band.bottom = band.top + root->GetCaptionHeight();
        if (PtInRect(&band, POINT{point.x, point.y})) {
            // The button's check stands for the maximized state, so each branch updates it for the
            // next double click.
            if (ControlCheck(m_hWnd, kMaxRestore)) {
                ShowWindow(SW_RESTORE);
                SetControlCheck(m_hWnd, kMaxRestore, 0);
            } else {
                ShowWindow(SW_MAXIMIZE);
                SetControlCheck(m_hWnd, kMaxRestore, 1);
            }
        }
    }
    CWnd::OnLButtonDblClk(flags, point);
}

LRESULT CIndependentWnd::OnSkinNotify(WPARAM wParam, LPARAM lParam) { return DispatchSkinEvent(this, kSkinEvents, wParam, lParam); }

LRESULT CIndependentWnd::OnCloseButton(SkinPlugin*, int, int) {
    ClosePageWithWindow();
    // Posted, so the window outlives this handler. OnClose then calls ClosePageWithWindow again,
    // which returns because the page is settled.
    PostMessage(WM_CLOSE);
    return 0;
}

LRESULT CIndependentWnd::OnReturnButton(SkinPlugin*, int, int) {
    if (m_pageSettled) return 0;
    // Set before anything else, so the WM_CLOSE posted below does not close the page being given
    // back.
    m_pageSettled = true;
    const int pageId = PageId();
    SkinPlugin* slot = GetPluginByName(m_hWnd, kPlaceholder);
    HWND page = slot ? slot->GetPutWindow() : nullptr;
    // The page leaves this window before it closes, so closing never takes the page with it.
    if (slot) slot->PutWindow(nullptr);
    if (m_host) {
        // The page must have its new parent before RestorePage, which shows it in the frame again.
        if (page) ::SetParent(page, m_host->PageHostWindow());
        m_host->RemoveIndependentWindow(pageId);
        m_host->RestorePage(pageId, page, ControlText(m_hWnd, kRoot));
    }
    PostMessage(WM_CLOSE);
    return 0;
}

void CIndependentWnd::ClosePageWithWindow() {
    if (m_pageSettled) return;
    // Raised before the host is called, so re-entry during those calls returns at once.
    m_pageSettled = true;
    const int pageId = PageId();
    if (m_host) {
        m_host->RemoveIndependentWindow(pageId);
        m_host->ClosePage(pageId);
    }
}

// Alt+F4, the taskbar's Close, the system menu: the same as the window's own close button.
void CIndependentWnd::OnClose() {
    // The default close destroys the window and so reaches OnDestroy, where the repeated call has
    // no effect.
    ClosePageWithWindow();
    CWnd::OnClose();
}

// Destroyed without a close (the frame's exit): the page, still a child here, goes with the
// window, so the frame must let go of it first.
void CIndependentWnd::OnDestroy() {
    ClosePageWithWindow();
    CWnd::OnDestroy();
}

LRESULT CIndependentWnd::OnMaxRestore(SkinPlugin*, int checked, int) {
    // The size change that follows runs OnSize, which refits the page.
    ShowWindow(checked ? SW_MAXIMIZE : SW_RESTORE);
    return 0;
}
