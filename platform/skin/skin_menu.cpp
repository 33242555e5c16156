// Skin menus: a popup window skinned with a skin window, shown modally at a screen point. The
// owner fills the menu on event 51, may size it on event 50, and gets the choice as event 49
// while the popup still exists (the item it receives is alive during the handler).
#include "skin_internal.h"

namespace skin {

SkinPtr SkinOf(HSKINSTYLE h);
SkinWindow* AttachWindow(const SkinPtr& s, HWND hwnd, const std::wstring& name);

namespace {

const wchar_t kMenuClass[] = L"quorguibase_menu";
SkinWindow* g_activeMenu = nullptr;

void RegisterMenuClass() {
    static bool registered = false;
    if (registered) return;
    WNDCLASSEXW wc = {sizeof wc};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kMenuClass;
    registered = ::RegisterClassExW(&wc) != 0;
}

bool IsPopupOrChild(HWND popup, HWND h) { return h == popup || ::IsChild(popup, h); }

}  // namespace

SkinWindow* ActiveMenu() { return g_activeMenu; }

}  // namespace skin

using namespace skin;

extern "C" int Plugin_TrackPopupMenu(HWND owner, HSKINSTYLE style, const wchar_t* popup_name,
                                     const wchar_t* menu_name, int x, int y, int /*flags*/) {
    SkinPtr s = SkinOf(style);
    if (!s || !popup_name || !menu_name || !::IsWindow(owner) || !s->windows.count(popup_name)) return -1;
    if (!CalledOnThreadOf(owner, L"Plugin_TrackPopupMenu")) return -1;
    RegisterMenuClass();
    HWND popup = ::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kMenuClass, L"", WS_POPUP, x, y, 100, 100, owner,
                                   nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (!popup) return -1;
    SkinWindow* w = AttachWindow(s, popup, popup_name);
    Node* menu = w ? w->Find(menu_name) : nullptr;
    if (!menu) {
        quor::DestroyWindowSafe(&popup);
        return -1;
    }
    SkinWindow* previous = g_activeMenu;
    g_activeMenu = w;
    int result = 0;
    {
        SkinWindow::Busy busy(w);
        w->isMenu = true;
        w->menu = menu;
        w->notifyTarget = owner;
        w->Notify(menu, SKIN_EVENT_POPUP_SHOW, 0, 0);
        LRESULT size = w->menu ? w->Notify(w->menu, SKIN_EVENT_POPUP_SIZE, 0, 0) : 0;
        if (size && !w->destroyed) {
            ::SetWindowPos(popup, nullptr, 0, 0, LOWORD(size), HIWORD(size), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        } else if (w->menu && !w->destroyed) {
            w->menu->Remeasure();
        }
        if (!w->destroyed) {
            // Keep the menu on the monitor of the point.
            RECT r{};
            ::GetWindowRect(popup, &r);
            MONITORINFO mi = {sizeof mi};
            POINT at = {x, y};
            if (::GetMonitorInfoW(::MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), &mi)) {
                int wdt = r.right - r.left, hgt = r.bottom - r.top;
                if (x + wdt > mi.rcWork.right) x = mi.rcWork.right - wdt;
                if (y + hgt > mi.rcWork.bottom) y = mi.rcWork.bottom - hgt;
                if (x < mi.rcWork.left) x = mi.rcWork.left;
                if (y < mi.rcWork.top) y = mi.rcWork.top;
            }
            ::SetWindowPos(popup, HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        }
        // The modal loop: ends on a choice, Escape, a click outside the menu, the owner going
        // away or WM_QUIT (which is put back for the program's own loop).
        while (!w->destroyed && !w->menuDone && ::IsWindow(owner)) {
            MSG msg;
            BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
            if (got == 0) {
                ::PostQuitMessage((int)msg.wParam);
                break;
            }
            if (got < 0) break;
            if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) break;
            if ((msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN || msg.message == WM_NCLBUTTONDOWN ||
                 msg.message == WM_NCRBUTTONDOWN) &&
                !IsPopupOrChild(popup, msg.hwnd))
                break;   // the click that closes a menu is eaten, as with system menus
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        if (!w->destroyed && w->menuDone && w->menuChoice) {
            Node* item = w->menuChoice;
            int index = item->IndexInParent();
            ::ShowWindow(popup, SW_HIDE);
            w->Notify(item, SKIN_EVENT_MENU_CHOSEN, index, (int)item->userData);
            result = index + 1;
        }
    }
    g_activeMenu = previous;
    if (::IsWindow(popup)) ::DestroyWindow(popup);
    return result;
}
