/*
 * Ties window objects to window handles and routes messages to them. CreateEx sets a thread hook
 * that calls SubclassWindow, which enters the handle in a locked, process-wide map and installs
 * AfxWndProc. That procedure finds the object and calls WindowProc, which tries commands,
 * notifications, owner-draw requests and the message map before the window's previous procedure.
 * Handles without a bound object get temporary wrappers that idle processing frees. On
 * WM_NCDESTROY the object is unbound first and PostNcDestroy runs last, since it may delete the
 * object. Most other methods pass straight to the Win32 call.
 */
#include "CWnd.h"

#include <commctrl.h>

#include <new>
#include <unordered_map>

#include "CDataExchange.h"
#include "CFrameWnd.h"
#include "CWinApp.h"
#include "Internal.h"

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

namespace {

// The process-wide map of bound windows. Windows live on several threads, so it is locked;
// a lookup is one hash probe under a shared lock.
struct HandleMap {
    SRWLOCK lock = SRWLOCK_INIT;
    std::unordered_map<HWND, CWnd*> map;
};

HandleMap& Permanent() {
    // Built on first use, so it is ready whichever caller comes first.
    static HandleMap m;
    return m;
}

bool MapInsert(HWND h, CWnd* p) {
    HandleMap& m = Permanent();
    AcquireSRWLockExclusive(&m.lock);
    bool ok = false;
    try {
        // emplace does not overwrite: a handle already bound keeps its object and the result is
        // false. Exceptions are caught here so that the lock is released on every path.
        ok = m.map.emplace(h, p).second;
    } catch (...) {
    }
    ReleaseSRWLockExclusive(&m.lock);
    return ok;
}

void MapRemove(HWND h, CWnd* p) {
    HandleMap& m = Permanent();
    AcquireSRWLockExclusive(&m.lock);
    auto it = m.map.find(h);
    // The entry goes only if it still belongs to p; another object may be bound to the same handle
    // by now.
    if (it != m.map.end() && it->second == p) m.map.erase(it);
    ReleaseSRWLockExclusive(&m.lock);
}

// Per-thread state: temporary objects, the window being created, the message being handled.
thread_local CWnd* t_pWndInit = nullptr;
thread_local HHOOK t_hHookCbt = nullptr;
thread_local MSG t_lastMsg = {};

LRESULT CALLBACK CbtFilterHook(int code, WPARAM wParam, LPARAM lParam) {
    // At HCBT_CREATEWND the window exists but has had no WM_NCCREATE yet, so an object bound here
    // sees the creation messages from the start.
    if (code == HCBT_CREATEWND && t_pWndInit) {
        CWnd* p = t_pWndInit;
        HWND h = reinterpret_cast<HWND>(wParam);
        // The system may create the thread's input-method window first; it is not ours.
        wchar_t cls[32] = {};
        GetClassNameW(h, cls, 32);
        bool ime = lstrcmpiW(cls, L"IME") == 0 || lstrcmpiW(cls, L"MSCTFIME UI") == 0;
        // Cleared at once, because the hook stays active until CreateWindowExW returns and would
        // otherwise bind this object to a child made in WM_CREATE as well. A failed binding leaves
        // the pointer set, which UnhookWindowCreate reports.
        if (!ime && p->SubclassWindow(h)) t_pWndInit = nullptr;
    }
    return CallNextHookEx(t_hHookCbt, code, wParam, lParam);
}

void FinalNcDestroy(CWnd* p, HWND h, WNDPROC super) {
    // The old procedure is put back only while AfxWndProc is the outermost one. If other code
    // subclassed the window later, writing here would cut that code out.
    if (super && reinterpret_cast<WNDPROC>(GetWindowLongPtrW(h, GWLP_WNDPROC)) == AfxWndProc) {
        SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(super));
    }
    MapRemove(h, p);
    p->m_hWnd = nullptr;
    CWinApp* app = AfxGetApp();
    // The end of the main window ends the program: the pointer is cleared before anyone can use
    // it, and the quit message stops the loop.
    if (app && app->m_pMainWnd == p) {
        app->m_pMainWnd = nullptr;
        PostQuitMessage(0);
    }
}

}  // namespace

namespace mfcshim {

void HookWindowCreate(CWnd* pWnd) {
    // With a null module and the current thread's id, the hook sees windows of this thread alone.
    // A hook left in place by an enclosing creation is used again.
    if (!t_hHookCbt) t_hHookCbt = SetWindowsHookExW(WH_CBT, CbtFilterHook, nullptr, GetCurrentThreadId());
    t_pWndInit = pWnd;
}

bool UnhookWindowCreate() {
    if (t_hHookCbt) {
        UnhookWindowsHookEx(t_hHookCbt);
        t_hHookCbt = nullptr;
    }
    // A nested creation may already have removed the hook. The outer object was bound before that,
    // so t_pWndInit is null and the outer call still reports true.
    bool bound = t_pWndInit == nullptr;
    t_pWndInit = nullptr;
    return bound;
}

LPCWSTR EnsureWndClass(HINSTANCE hInstance, LPCWSTR name, UINT style, HBRUSH background) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    // A class already registered under this name is used as it stands; style and background matter
    // only to the first caller.
    if (GetClassInfoExW(hInstance, name, &wc)) return name;
    wc.style = style;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = hInstance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
    return name;
}

}  // namespace mfcshim

// The procedure of every bound window: the object's WindowProc, with the message kept for
// Default(), and the teardown after WM_NCDESTROY. Nothing user code throws leaves here.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* p = CWnd::FromHandlePermanent(hWnd);
    // Without a bound object there is neither a handler nor a stored previous procedure to call.
    if (!p) return ::DefWindowProcW(hWnd, message, wParam, lParam);
    // Sends can nest: if a WM_SIZE handler sets the window text, WM_SETTEXT passes through here
    // before the handler ends. Restoring the outer message lets a later Default() still forward
    // WM_SIZE.
    MSG saved = t_lastMsg;
    t_lastMsg.hwnd = hWnd;
    t_lastMsg.message = message;
    t_lastMsg.wParam = wParam;
    t_lastMsg.lParam = lParam;
    WNDPROC super = p->m_pfnSuper;
    LRESULT r = 0;
    try {
        r = p->WindowProc(message, wParam, lParam);
    } catch (...) {
        r = 0;
    }
    t_lastMsg = saved;
    // The handler may have detached or deleted the object, so the pointer is only compared with
    // the map, not followed, until the map confirms it.
    if (message == WM_NCDESTROY && CWnd::FromHandlePermanent(hWnd) == p) {
        FinalNcDestroy(p, hWnd, super);
        p->m_pfnSuper = nullptr;
        try {
            // Must stay the last use of p: an override such as CView's deletes the object.
            p->PostNcDestroy();
        } catch (...) {
        }
    }
    return r;
}

CWnd::CWnd() noexcept = default;

// Never bound, so never destroyed: the handles are placement values, not windows.
CWnd::CWnd(HWND hWndPlace) noexcept : m_hWnd(hWndPlace), temporary_(true) {}
// These objects carry the special insertion handles, so SetWindowPos can take them in place of a
// real window.
const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

CWnd::~CWnd() {
    // A temporary wrapper, or an object no longer in the map, has no claim on the window and must
    // not destroy it.
    if (!m_hWnd || temporary_ || FromHandlePermanent(m_hWnd) != this) return;
    // The derived parts are gone by now, so the virtual calls made during teardown reach CWnd's
    // own versions. A derived class that needs its OnDestroy must destroy the window earlier.
    DestroyWindow();   // normally unbinds through WM_NCDESTROY
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
        // The window outlives the object (it belongs to another thread, or is being destroyed
        // already): the dying object must not stay bound to it.
        if (m_pfnSuper && ::IsWindow(m_hWnd) &&
            reinterpret_cast<WNDPROC>(GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC)) == &AfxWndProc) {
            // Left in place, AfxWndProc would find no object and answer with DefWindowProcW, and a
            // control would lose its own behaviour.
            SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        }
        m_pfnSuper = nullptr;
        Detach();
    }
}

BOOL CWnd::Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, CCreateContext*) {
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, nullptr);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
    // The rectangle becomes a position and a size: left 10, top 20, right 110, bottom 70 gives 100
    // by 50 at (10, 20). For a child window the menu argument carries the control id.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle,
                    int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
    // An object holds one window at a time; the existing binding stays untouched.
    if (m_hWnd) return FALSE;
    CREATESTRUCTW cs{};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = dwStyle;
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = lpParam;
    BOOL ready = FALSE;
    try {
        // The override may change any field, the class and the styles included, so the values are
        // taken from cs from here on.
        ready = PreCreateWindow(cs);
    } catch (...) {
        ready = FALSE;
    }
    if (!ready) {
        try {
            // A refused creation ends like a destroyed window, so an object that deletes itself in
            // PostNcDestroy is gone when FALSE is returned. The caller must not use it again.
            PostNcDestroy();
        } catch (...) {
        }
        return FALSE;
    }
    // The fallback class has no background brush, so the system does not erase such a window; the
    // window has to fill its own area.
    if (!cs.lpszClass) cs.lpszClass = mfcshim::EnsureWndClass(cs.hInstance, AFX_WND_CLASS, CS_DBLCLKS, nullptr);
    mfcshim::HookWindowCreate(this);
    HWND h = ::CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, cs.style, cs.x, cs.y, cs.cx, cs.cy,
                               cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    bool bound = mfcshim::UnhookWindowCreate();
    // A failed creation after binding has run WM_NCDESTROY, and PostNcDestroy may have deleted
    // this object: touch nothing then.
    if (!h) return FALSE;
    // Binding late still works, but the creation messages have already gone past the object.
    if (!bound) return SubclassWindow(h);
    return TRUE;
}

BOOL CWnd::DestroyWindow() {
    // Copied because the object may delete itself during ::DestroyWindow. Afterwards only h and
    // the value of the this pointer are used until the map shows that the object is still bound.
    HWND h = m_hWnd;
    if (!h) return FALSE;
    if (temporary_) return ::DestroyWindow(h);
    BOOL ok = ::DestroyWindow(h);
    // Still in the map: the window was attached without subclassing (or lives on another
    // thread), so no WM_NCDESTROY reached us and this object is alive; unbind it here.
    if (FromHandlePermanent(h) == this) {
        // If the call failed, the window still stands and the binding is kept.
        if (!::IsWindow(h)) Detach();
    }
    return ok;
}

BOOL CWnd::Attach(HWND hWndNew) {
    if (!hWndNew || m_hWnd) return FALSE;
    // The map refuses a handle that has an object already, so each handle has at most one. m_hWnd
    // is set only after that, and a failure leaves the object unbound.
    if (!MapInsert(hWndNew, this)) return FALSE;
    m_hWnd = hWndNew;
    return TRUE;
}

HWND CWnd::Detach() {
    HWND h = m_hWnd;
    // Temporary wrappers are not in this map, so they just drop the handle.
    if (h && !temporary_) MapRemove(h, this);
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    // The order matters: the object must be in the map before AfxWndProc is installed, or the
    // first messages would miss it. PreSubclassWindow runs in between, with m_hWnd set and the old
    // procedure still answering.
    if (!Attach(hWnd)) return FALSE;
    PreSubclassWindow();
    WNDPROC old = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    if (!old) {
        Detach();
        return FALSE;
    }
    // If AfxWndProc was installed already, storing it would make DefWindowProc call back into this
    // object without end.
    if (old != &AfxWndProc) m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    if (!pParent || !pParent->m_hWnd) return FALSE;
    HWND h = ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID));
    return h ? SubclassWindow(h) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
    if (!m_hWnd) return nullptr;
    // The control's own procedure returns before the object leaves the map, so no message falls
    // between the two.
    if (m_pfnSuper) SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    if (!hWnd) return nullptr;
    HandleMap& m = Permanent();
    // The lock covers the lookup and not the object's lifetime. The window's own thread may delete
    // the object later, so other threads should reach the window by messages.
    AcquireSRWLockShared(&m.lock);
    auto it = m.map.find(hWnd);
    CWnd* p = it == m.map.end() ? nullptr : it->second;
    ReleaseSRWLockShared(&m.lock);
    return p;
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    if (!hWnd) return nullptr;
    if (CWnd* p = FromHandlePermanent(hWnd)) return p;
    // The wrapper lasts only until the thread's next DeleteTempMap. Callers use it at once and
    // keep the handle, not the pointer.
    return mfcshim::TempFromHandle<CWnd>(hWnd, [](HWND h) {
        CWnd* p = new CWnd;
        p->m_hWnd = h;
        p->temporary_ = true;
        return p;
    });
}

void CWnd::DeleteTempMap() {
    // The wrapper lets go of a handle it does not own.
    mfcshim::DeleteTempObjects<CWnd, HWND>([](CWnd* p) { p->m_hWnd = nullptr; });
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT r = 0;
    if (!OnWndMsg(message, wParam, lParam, &r)) r = DefWindowProc(message, wParam, lParam);
    return r;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // CallWindowProcW is required, since the stored value can be a special handle instead of a
    // plain address when the window's procedure is an ANSI one.
    if (m_pfnSuper) return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    LRESULT r = 0;
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam)) return FALSE;
        *pResult = 0;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        if (!lParam || !OnNotify(wParam, lParam, &r)) return FALSE;
        *pResult = r;
        return TRUE;
    }
    if (CWnd* child = OwnerDrawnChild(message, lParam)) {
        // The system sends owner-draw requests to the parent. The control's object is asked first,
        // and if it declines, the search goes on in this window's own map.
        if (child != this && child->OnChildNotify(message, wParam, lParam, &r)) {
            *pResult = r;
            return TRUE;
        }
    }
    const AFX_MSGMAP_ENTRY* e = AfxFindMessageEntry(GetMessageMap(), message);
    if (!e) return FALSE;
    // The result starts at 0, which is the answer when a handler sets none.
    AFX_MSGCALL call{message, wParam, lParam, 0};
    e->pfn(this, call);
    *pResult = call.result;
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    UINT nID = LOWORD(wParam);
    int nCode = HIWORD(wParam);
    HWND hCtl = reinterpret_cast<HWND>(lParam);
    if (hCtl) {
        CWnd* child = FromHandlePermanent(hCtl);
        LRESULT r = 0;
        // A bound control may take its own notification; otherwise it follows the command route
        // like a menu choice.
        if (child && child != this && child->OnChildNotify(WM_COMMAND, wParam, lParam, &r)) return TRUE;
    } else if (nCode == 1) {
        // For wParam 0x00010065 the id is 101 and the code 1; as code 0 it finds the handler of
        // menu item 101.
        nCode = 0;   // an accelerator is a command like a menu item
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const NMHDR* h = reinterpret_cast<const NMHDR*>(lParam);
    // Searches this window's map alone, by code and control id; unlike OnCommand, it does not
    // offer the notification to the control first.
    const AFX_MSGMAP_ENTRY* e = AfxFindCommandEntry(GetMessageMap(), WM_NOTIFY, h->code, static_cast<UINT>(h->idFrom));
    if (!e) return FALSE;
    AFX_MSGCALL call{WM_NOTIFY, wParam, lParam, 0};
    e->pfn(this, call);
    *pResult = call.result;
    return TRUE;
}

CWnd* CWnd::OwnerDrawnChild(UINT message, LPARAM lParam) const {
    if (!lParam) return nullptr;
    switch (message) {
    case WM_DRAWITEM: {
        const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        // For a menu, hwndItem holds a menu handle and must not be looked up as a window.
        return d->CtlType == ODT_MENU ? nullptr : FromHandlePermanent(d->hwndItem);
    }
    case WM_MEASUREITEM: {
        // The only one of the four without the control's handle: find it by its id. A list box
        // asks while it is being created, and it is bound by then (before WM_NCCREATE).
        const auto* m = reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam);
        return m->CtlType == ODT_MENU ? nullptr : FromHandlePermanent(::GetDlgItem(m_hWnd, static_cast<int>(m->CtlID)));
    }
    case WM_COMPAREITEM:
        return FromHandlePermanent(reinterpret_cast<const COMPAREITEMSTRUCT*>(lParam)->hwndItem);
    case WM_DELETEITEM:
        return FromHandlePermanent(reinterpret_cast<const DELETEITEMSTRUCT*>(lParam)->hwndItem);
    default:
        return nullptr;
    }
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    switch (message) {
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_COMPAREITEM:
    case WM_DELETEITEM: {
        LRESULT r = 0;
        // The shifted number matches no case in OwnerDrawnChild, so this second pass goes to the
        // control's message map and cannot reflect again. FALSE returns the request to the parent.
        if (!CWnd::OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, &r)) return FALSE;
        if (pResult) *pResult = r;
        return TRUE;
    }
    default:
        return FALSE;
    }
}
BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }
BOOL CWnd::PreCreateWindow(CREATESTRUCTW&) { return TRUE; }
void CWnd::PreSubclassWindow() {}
void CWnd::PostNcDestroy() {}

LRESULT CWnd::Default() {
    // Sends on the message as it arrived, so changed handler arguments have no effect here. It is
    // meaningful only while a handler is running.
    return DefWindowProc(t_lastMsg.message, t_lastMsg.wParam, t_lastMsg.lParam);
}

BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
    if (!pMsg) return FALSE;
    try {
        const DWORD thread = ::GetCurrentThreadId();
        for (HWND h = pMsg->hwnd; h; h = ::GetParent(h)) {
            // GetParent climbs from a popup to its owner, which may live on another thread (a
            // worker's modal prompt owned by a UI-thread dialog): that object is not ours to call.
            if (::GetWindowThreadProcessId(h, nullptr) != thread) break;
            CWnd* p = FromHandlePermanent(h);
            // Windows without a bound object are passed over and the climb goes on. An exception
            // ends the walk as "not taken", so the message is still dispatched.
            if (p && p->PreTranslateMessage(pMsg)) return TRUE;
            // Tested after the call, so the stop window itself is offered the message too.
            if (h == hWndStop) break;
        }
    } catch (...) {
    }
    return FALSE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (...) {
        // Whatever DoDataExchange throws ends the exchange at that field and is reported as FALSE;
        // fields handled before it keep their new values.
        dx.m_bFailed = TRUE;
    }
    return !dx.m_bFailed;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}
BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}
void CWnd::MoveWindow(LPCRECT r, BOOL bRepaint) {
    ::MoveWindow(m_hWnd, r->left, r->top, r->right - r->left, r->bottom - r->top, bRepaint);
}
BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    // A null pointer gives HWND_TOP, whose value is zero, unless nFlags has SWP_NOZORDER.
    return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags);
}
void CWnd::GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
void CWnd::GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
void CWnd::ClientToScreen(LPPOINT p) const { ::ClientToScreen(m_hWnd, p); }
// The rectangle is converted as two points, and a null window stands for the screen.
void CWnd::ClientToScreen(LPRECT r) const { ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(r), 2); }
void CWnd::ScreenToClient(LPPOINT p) const { ::ScreenToClient(m_hWnd, p); }
void CWnd::ScreenToClient(LPRECT r) const { ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(r), 2); }
void CWnd::Invalidate(BOOL bErase) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
BOOL CWnd::RedrawWindow(LPCRECT r, HRGN rgn, UINT flags) { return ::RedrawWindow(m_hWnd, r, rgn, flags); }
UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC proc) { return ::SetTimer(m_hWnd, nIDEvent, nElapse, proc); }
BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }
// Returns the window that held the capture before, or null if there was none; the object may be a
// temporary wrapper.
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
void CWnd::SetDlgItemText(int nID, LPCWSTR s) { ::SetDlgItemTextW(m_hWnd, nID, s); }
int CWnd::GetDlgItemText(int nID, CString& rString) const {
    rString.Empty();
    HWND h = ::GetDlgItem(m_hWnd, nID);
    if (h) FromHandle(h)->GetWindowText(rString);
    return rString.GetLength();
}
void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned) { ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned); }
UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const { return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned); }
void CWnd::SetWindowText(LPCWSTR s) { ::SetWindowTextW(m_hWnd, s); }
void CWnd::GetWindowText(CString& rString) const {
    int n = ::GetWindowTextLengthW(m_hWnd);
    LPWSTR buf = rString.GetBufferSetLength(n);
    if (!buf) return;
    // The limit counts the terminator: for "abc" n is 3 and the call may write 4 characters. The
    // reported length can exceed the real one, so ReleaseBuffer gets the number actually copied.
    int got = n > 0 ? ::GetWindowTextW(m_hWnd, buf, n + 1) : 0;
    rString.ReleaseBuffer(got);
}
int CWnd::GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
// Device contexts from GetDC and GetWindowDC must come back through here on the same window.
int CWnd::ReleaseDC(CDC* pDC) { return pDC && pDC->m_hDC ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0; }
CWnd* CWnd::GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }
CWnd* CWnd::SetParent(CWnd* p) { return FromHandle(::SetParent(m_hWnd, p ? p->m_hWnd : nullptr)); }
CWnd* CWnd::GetTopLevelParent() const {
    HWND h = m_hWnd;
    // The climb stops at the first window without WS_CHILD. GetParent would go on from a popup to
    // its owner, and a dialog would then be taken for part of the main window.
    for (HWND up; h && (GetWindowLongW(h, GWL_STYLE) & WS_CHILD) && (up = ::GetParent(h)) != nullptr;) h = up;
    return FromHandle(h);
}
CFrameWnd* CWnd::GetParentFrame() const {
    // Starts at the parent, so a frame does not find itself. Unbound windows on the way are
    // skipped, and the kind check makes the cast valid.
    for (HWND h = m_hWnd ? ::GetParent(m_hWnd) : nullptr; h; h = ::GetParent(h)) {
        CWnd* p = FromHandlePermanent(h);
        if (p && p->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return static_cast<CFrameWnd*>(p);
    }
    return nullptr;
}
DWORD CWnd::GetStyle() const { return static_cast<DWORD>(GetWindowLongW(m_hWnd, GWL_STYLE)); }
DWORD CWnd::GetExStyle() const { return static_cast<DWORD>(GetWindowLongW(m_hWnd, GWL_EXSTYLE)); }
static BOOL ModifyLong(HWND h, int index, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    DWORD old = static_cast<DWORD>(GetWindowLongW(h, index));
    // Removal comes first, so a bit in both masks ends up set: old 5, remove 1, add 2 gives 6.
    // FALSE means that nothing changed.
    DWORD now = (old & ~dwRemove) | dwAdd;
    if (now == old) return FALSE;
    SetWindowLongW(h, index, static_cast<LONG>(now));
    // Position, size and order stay as they are; the call only carries flags such as
    // SWP_FRAMECHANGED, which makes a new border style take effect.
    if (nFlags) ::SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}
BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) { return ModifyLong(m_hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags); }
BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) { return ModifyLong(m_hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags); }
void CWnd::SetFont(HFONT hFont, BOOL bRedraw) { ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), bRedraw); }
void CWnd::CenterWindow(CWnd* pAlternateOwner) {
    // For a popup GetParent gives the owner. Without either, the window is centred in the work
    // area of the primary screen.
    HWND owner = pAlternateOwner ? pAlternateOwner->m_hWnd : ::GetParent(m_hWnd);
    RECT area{}, me{};
    if (owner) ::GetWindowRect(owner, &area);
    else SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    ::GetWindowRect(m_hWnd, &me);
    int w = me.right - me.left, h = me.bottom - me.top;
    // An area from 0 to 800 and a width of 300 give x = 0 + (800 - 300) / 2 = 250.
    POINT p{area.left + (area.right - area.left - w) / 2, area.top + (area.bottom - area.top - h) / 2};
    // A child is placed in its parent's client coordinates, while the sum above is in screen
    // coordinates.
    if (GetStyle() & WS_CHILD) ::ScreenToClient(::GetParent(m_hWnd), &p);
    ::SetWindowPos(m_hWnd, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
void CWnd::BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }
BOOL CWnd::IsZoomed() const { return ::IsZoomed(m_hWnd); }
BOOL CWnd::IsChild(const CWnd* pWnd) const { return pWnd && ::IsChild(m_hWnd, pWnd->m_hWnd); }
HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
    // WM_SETICON answers with the icon used before, which the caller gets back.
    return reinterpret_cast<HICON>(SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}
HICON CWnd::GetIcon(BOOL bBigIcon) const {
    return reinterpret_cast<HICON>(SendMessage(WM_GETICON, bBigIcon ? ICON_BIG : ICON_SMALL, 0));
}

// This and the handlers below ignore their arguments, since Default() forwards the original
// message. An override that calls its base handler thus runs the window's previous procedure.
int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnMouseLeave() { Default(); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return static_cast<int>(Default()); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
BOOL CWnd::OnQueryEndSession() { return static_cast<BOOL>(Default()); }
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT) { Default(); }
void CWnd::OnNcLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcMouseMove(UINT, CPoint) { Default(); }

BOOL AfxPreTranslateMessage(MSG* pMsg) {
    try {
        CWinApp* app = AfxGetApp();
        // Only the application's own thread uses its filter; other threads just walk from the
        // target window to the top.
        if (app && app->m_nThreadID == GetCurrentThreadId()) return app->PreTranslateMessage(pMsg);
        return CWnd::WalkPreTranslateTree(nullptr, pMsg);
    } catch (...) {
        return FALSE;
    }
}

BOOL AfxPumpMessage(MSG* pQuit) {
    MSG msg{};
    BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) {
        // GetMessageW has taken WM_QUIT off the queue, so a nested loop needs this copy to post it
        // again for the loop outside.
        if (pQuit) *pQuit = msg;
        return FALSE;
    }
    if (!AfxPreTranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return TRUE;
}

namespace {
BOOL CALLBACK InitCommonControlsOnce(PINIT_ONCE, PVOID, PVOID*) {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    return TRUE;
}
}  // namespace

void AfxInitCommonControls() {
    static INIT_ONCE once = INIT_ONCE_STATIC_INIT;
    // Threads that arrive during the first call wait for it, and later calls return at once.
    InitOnceExecuteOnce(&once, InitCommonControlsOnce, nullptr, nullptr);
}
