#include "CaptureWnd.h"

#include <shellapi.h>

#include "BitmapFile.h"
#include "Geometry.h"
#include "HotKeys.h"
#include "quormessages.h"
#include "resource.h"

namespace {

// The one capture window of the process, for the keyboard hook.
CCaptureWnd* g_captureWnd = nullptr;
// The modifier keys as the hook saw them.
capture::ModifierKeys g_modifiers;

const COLORREF kOutline = RGB(0xC8, 0xC8, 0xC8);

CString LoadText(UINT id) {
    CString s;
    s.LoadString(id);
    return s;
}

bool KeyDown(int vk) { return (::GetAsyncKeyState(vk) & 0x8000) != 0; }

}  // namespace

BEGIN_MESSAGE_MAP(CCaptureWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_KEYUP()
    ON_MESSAGE(WM_GETMINMAXINFO, &CCaptureWnd::OnGetMinMaxInfo)
    ON_MESSAGE(WM_PRINTCLIENT, &CCaptureWnd::OnPrintClient)
    ON_MESSAGE(WM_TRAY_NOTIFY, &CCaptureWnd::OnTrayNotify)
    ON_COMMAND(IDC_BTN_SAVE, &CCaptureWnd::OnSave)
    ON_COMMAND(IDC_BTN_CANCEL, &CCaptureWnd::OnCancelCapture)
    ON_COMMAND(IDC_BTN_FINISH, &CCaptureWnd::OnFinish)
    ON_COMMAND(ID_TRAY_EXIT, &CCaptureWnd::OnTrayExit)
    ON_COMMAND(ID_CAPTURE_START, &CCaptureWnd::OnCaptureStart)
END_MESSAGE_MAP()

CCaptureWnd::CCaptureWnd() = default;

CCaptureWnd::~CCaptureWnd() { DestroyWindow(); }

BOOL CCaptureWnd::CreateCaptureWindow(HINSTANCE instance) {
    const CString className = LoadText(IDC_SCREENCAPTURE);
    const CString title = LoadText(IDS_APP_TITLE);
    WNDCLASSEXW wc{sizeof wc};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = ::DefWindowProcW;   // the framework subclasses the window as it is made
    wc.hInstance = instance;
    wc.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(IDI_SCREENCAPTURE));
    wc.hIconSm = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(IDI_SCREENCAPTURE), IMAGE_ICON,
                                                 ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), 0));
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = className;
    if (!::RegisterClassExW(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return FALSE;
    // Made at the size of the whole screen from the start: a window that only grows to it when
    // maximised is left at its first size by hosts without a window manager.
    return CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, className, title, WS_POPUP, 0, 0,
                    ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr);
}

int CCaptureWnd::OnCreate(LPCREATESTRUCT) {
    g_captureWnd = this;
    if (!hook_) hook_ = ::SetWindowsHookExW(WH_KEYBOARD_LL, &CCaptureWnd::KeyboardProc, ::GetModuleHandleW(nullptr), 0);
    // The photograph is taken before the window is ever shown, so it is not in it.
    return TakeCapture() ? 0 : -1;
}

void CCaptureWnd::OnDestroy() {
    if (hook_) {
        ::UnhookWindowsHookEx(hook_);
        hook_ = nullptr;
    }
    ShowTrayIcon(false);
    DestroyButtons();
    backDc_.reset();
    backBitmap_.reset();
    copies_.Release();
    capturing_ = false;
    if (g_captureWnd == this) g_captureWnd = nullptr;
    ::PostQuitMessage(0);
    CWnd::OnDestroy();
}

bool CCaptureWnd::TakeCapture() {
    backDc_.reset();
    backBitmap_.reset();
    if (!copies_.Take()) return false;
    const SIZE size = copies_.size();
    quor::unique_window_dc screen(nullptr);
    backBitmap_.reset(::CreateCompatibleBitmap(screen.get(), size.cx, size.cy));
    backDc_.reset(::CreateCompatibleDC(screen.get()));
    if (!backBitmap_ || !backDc_) {
        backDc_.reset();
        backBitmap_.reset();
        copies_.Release();
        return false;
    }
    ::SelectObject(backDc_.get(), backBitmap_.get());
    selecting_ = selected_ = false;
    start_ = end_ = POINT{0, 0};
    capturing_ = true;
    return true;
}

void CCaptureWnd::ShowCapture() {
    if (!capturing_) return;
    const SIZE size = copies_.size();
    // Maximised over the whole screen (OnGetMinMaxInfo), so window and screen pixels coincide.
    ShowWindow(SW_SHOWMAXIMIZED);
    SetWindowPos(&CWnd::wndTopMost, 0, 0, size.cx, size.cy, SWP_SHOWWINDOW);
    SetForegroundWindow();
    SetFocus();
    Invalidate(FALSE);
    UpdateWindow();
    // The icon stays while the program runs: it shows that the keys are watched (also while the
    // program waits hidden after a copy by Enter) and offers 退出. Added once the grey screen
    // is up, since the user waits for that.
    ShowTrayIcon(true);
}

void CCaptureWnd::EndCapture() {
    selecting_ = selected_ = false;
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    ShowWindow(SW_HIDE);
    DestroyButtons();
    backDc_.reset();
    backBitmap_.reset();
    copies_.Release();
    capturing_ = false;
}

LRESULT CCaptureWnd::OnGetMinMaxInfo(WPARAM, LPARAM lParam) {
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    const SIZE size = copies_.valid() ? copies_.size()
                                      : SIZE{::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    info->ptMaxPosition = POINT{0, 0};
    info->ptMaxSize = POINT{size.cx, size.cy};
    info->ptMaxTrackSize = POINT{size.cx, size.cy};
    return 0;
}

RECT CCaptureWnd::Selection() const { return capture::NormalisedRect(start_, end_); }

BOOL CCaptureWnd::OnEraseBkgnd(CDC*) { return TRUE; }   // OnPaint covers every pixel

void CCaptureWnd::OnPaint() {
    quor::paint_dc paint(m_hWnd);
    Compose(paint.get(), paint.dirty());
}

LRESULT CCaptureWnd::OnPrintClient(WPARAM wParam, LPARAM) {
    RECT all;
    GetClientRect(&all);
    Compose(reinterpret_cast<HDC>(wParam), all);
    return 0;
}

void CCaptureWnd::Compose(HDC target, const RECT& dirty) {
    const int w = dirty.right - dirty.left;
    const int h = dirty.bottom - dirty.top;
    if (!copies_.valid() || !backDc_) {
        ::FillRect(target, &dirty, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
        return;
    }
    // Composed off-screen and shown in one copy, so the area never flickers grey while dragged.
    HDC back = backDc_.get();
    ::BitBlt(back, dirty.left, dirty.top, w, h, copies_.grey(), dirty.left, dirty.top, SRCCOPY);
    if (selecting_ || selected_) {
        const RECT sel = Selection();
        RECT part;
        if (::IntersectRect(&part, &sel, &dirty)) {
            ::BitBlt(back, part.left, part.top, part.right - part.left, part.bottom - part.top, copies_.colour(),
                     part.left, part.top, SRCCOPY);
        }
        quor::unique_hpen pen(::CreatePen(PS_SOLID, 1, kOutline));
        quor::select_guard usePen(back, pen.get());
        quor::select_guard useBrush(back, ::GetStockObject(HOLLOW_BRUSH));
        ::Rectangle(back, sel.left, sel.top, sel.right, sel.bottom);
    }
    ::BitBlt(target, dirty.left, dirty.top, w, h, back, dirty.left, dirty.top, SRCCOPY);
}

void CCaptureWnd::InvalidateSelection(const RECT& before) {
    RECT both;
    const RECT now = Selection();
    ::UnionRect(&both, &before, &now);
    ::InflateRect(&both, 1, 1);   // the outline
    InvalidateRect(&both, FALSE);
}

void CCaptureWnd::OnLButtonDown(UINT, CPoint point) {
    if (selected_ || !capturing_) return;
    // A capture brought up by the keyboard hook may not have been let into the foreground; the
    // user's click on it entitles it, and Enter must reach it.
    if (::GetForegroundWindow() != m_hWnd) SetForegroundWindow();
    if (::GetFocus() != m_hWnd) SetFocus();
    const RECT before = Selection();
    selecting_ = true;
    start_ = end_ = point;
    SetCapture();
    InvalidateSelection(before);
}

void CCaptureWnd::OnMouseMove(UINT, CPoint point) {
    if (!selecting_ || selected_) return;
    const RECT before = Selection();
    end_ = point;
    InvalidateSelection(before);
}

void CCaptureWnd::OnLButtonUp(UINT, CPoint point) {
    if (!selecting_) return;
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    const RECT before = Selection();
    selecting_ = false;
    end_ = point;
    InvalidateSelection(before);
    // A click without a drag selects nothing: the user can still drag an area.
    if (capture::IsEmptyArea(Selection())) return;
    selected_ = true;
    MakeButtons();
}

void CCaptureWnd::MakeButtons() {
    const capture::ButtonRow row = capture::PlaceButtons(Selection(), copies_.size());
    struct Spec {
        std::unique_ptr<CxSkinButton>* button;
        UINT id;
        const RECT* place;
        UINT tip;
        UINT normal, down, over;
    } specs[] = {
        {&cancel_, IDC_BTN_CANCEL, &row.cancel, IDS_TIP_CANCEL, IDB_CANCEL_NORMAL, IDB_CANCEL_PRESSED, IDB_CANCEL_HOVER},
        {&save_, IDC_BTN_SAVE, &row.save, IDS_TIP_SAVE, IDB_SAVE_NORMAL, IDB_SAVE_PRESSED, IDB_SAVE_HOVER},
        {&finish_, IDC_BTN_FINISH, &row.finish, IDS_TIP_FINISH, IDB_FINISH_NORMAL, IDB_FINISH_PRESSED, IDB_FINISH_HOVER},
    };
    for (const Spec& s : specs) {
        if (*s.button) continue;
        auto button = std::make_unique<CxSkinButton>();
        if (!button->Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, *s.place, this, s.id)) continue;
        button->SetToolTipText(LoadText(s.tip));
        button->SetSkin(s.normal, s.down, s.over);
        button->SizeToNormalBitmap();
        *s.button = std::move(button);
    }
}

void CCaptureWnd::DestroyButtons() {
    cancel_.reset();
    save_.reset();
    finish_.reset();
}

void CCaptureWnd::OnKeyUp(UINT nChar, UINT, UINT) {
    if (nChar == VK_RETURN && selected_) CopyToClipboard();
}

void CCaptureWnd::OnLButtonDblClk(UINT, CPoint) {
    if (!selected_) return;
    CopyToClipboard();
    DestroyWindow();
}

void CCaptureWnd::CopyToClipboard() {
    HBITMAP bitmap = copies_.CopyArea(Selection());
    bool handedOver = false;
    if (bitmap && ::OpenClipboard(m_hWnd)) {
        ::EmptyClipboard();
        handedOver = ::SetClipboardData(CF_BITMAP, bitmap) != nullptr;
        ::CloseClipboard();
    }
    if (bitmap && !handedOver) ::DeleteObject(bitmap);
    EndCapture();
}

template <class Fn>
auto CCaptureWnd::RunModal(Fn fn) -> decltype(fn()) {
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(modal_);
    return fn();
}

void CCaptureWnd::OnSave() {
    if (!selected_) return;
    const CString filter = LoadText(IDS_SAVE_FILTER);
    CFileDialog dialog(FALSE, L"bmp", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter,
                       this);
    if (RunModal([&] { return dialog.DoModal(); }) != IDOK) {
        DestroyWindow();
        return;
    }
    quor::unique_hbitmap bitmap(copies_.CopyArea(Selection()));
    if (bitmap && capture::SaveBitmapFile(bitmap.get(), dialog.GetPathName())) {
        EndCapture();
        DestroyWindow();
        return;
    }
    // Nothing was written: say so and keep the capture, so the user can choose another place.
    const CString text = LoadText(IDS_SAVE_FAILED);
    const CString title = LoadText(IDS_APP_TITLE);
    RunModal([&] { return ::MessageBoxW(m_hWnd, text, title, MB_OK | MB_ICONWARNING); });
}

void CCaptureWnd::OnCancelCapture() {
    EndCapture();
    DestroyWindow();
}

void CCaptureWnd::OnFinish() {
    CopyToClipboard();
    DestroyWindow();
}

void CCaptureWnd::OnTrayExit() { DestroyWindow(); }

void CCaptureWnd::OnCaptureStart() {
    if (capturing_) {
        // Already up (a second start of the program): bring it to the front.
        SetForegroundWindow();
        return;
    }
    if (TakeCapture()) ShowCapture();
}

LRESULT CCaptureWnd::OnTrayNotify(WPARAM, LPARAM lParam) {
    if (lParam != WM_RBUTTONUP && lParam != WM_CONTEXTMENU) return 0;
    CMenu menu;
    if (!menu.LoadMenu(IDR_TRAYMENU)) return 0;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup) return 0;
    POINT pt;
    ::GetCursorPos(&pt);
    // The menu of a hidden window closes when the user clicks elsewhere only if the window is
    // in front first.
    SetForegroundWindow();
    popup->TrackPopupMenu(TPM_RIGHTBUTTON, pt.x, pt.y, this);
    PostMessage(WM_NULL);
    return 0;
}

void CCaptureWnd::ShowTrayIcon(bool show) {
    if (show == trayShown_ || !m_hWnd) return;
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = m_hWnd;
    nid.uID = 1;
    if (show) {
        nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        nid.uCallbackMessage = WM_TRAY_NOTIFY;
        nid.hIcon = static_cast<HICON>(::LoadImageW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(IDI_SCREENCAPTURE),
                                                    IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                                    ::GetSystemMetrics(SM_CYSMICON), LR_SHARED));
        lstrcpynW(nid.szTip, LoadText(IDS_TRAY_TIP), ARRAYSIZE(nid.szTip));
        trayShown_ = ::Shell_NotifyIconW(NIM_ADD, &nid) != FALSE;
    } else {
        ::Shell_NotifyIconW(NIM_DELETE, &nid);
        trayShown_ = false;
    }
}

LRESULT CALLBACK CCaptureWnd::KeyboardProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code != HC_ACTION) return ::CallNextHookEx(nullptr, code, wParam, lParam);
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    const bool up = wParam == WM_KEYUP || wParam == WM_SYSKEYUP;
    g_modifiers.Note(key->vkCode, !up);
    if (up && g_captureWnd) {
        CCaptureWnd* wnd = g_captureWnd;
        const capture::Modifiers held = g_modifiers.Held({KeyDown(VK_CONTROL), KeyDown(VK_SHIFT), KeyDown(VK_MENU)});
        // While a dialog of ours is up the keys are the dialog's: Esc closes it, not the capture.
        const bool capturing = wnd->capturing_ && !wnd->modal_;
        // Posted, not done here: the hook must return quickly, and the window must not go
        // away under a message being handled.
        switch (capture::KeyUpAction(key->vkCode, held, capturing)) {
        case capture::KeyAction::StartCapture:
            if (!wnd->modal_) wnd->PostMessage(WM_COMMAND, ID_CAPTURE_START);
            break;
        case capture::KeyAction::EndCapture:
            wnd->PostMessage(WM_CLOSE);
            break;
        case capture::KeyAction::None:
            break;
        }
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}
