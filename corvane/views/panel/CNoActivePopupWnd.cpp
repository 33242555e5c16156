#include "CNoActivePopupWnd.h"

#include <windowsx.h>

BEGIN_MESSAGE_MAP(CNoActivePopupWnd, CWnd)
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

// A click must not activate the popup: nothing to do.
void CNoActivePopupWnd::OnLButtonDown(UINT, CPoint) {}

void CNoActivePopupWnd::RunPopupLoop() {
    HWND self = m_hWnd;
    MSG msg;
    bool quit = false;
    WPARAM quitCode = 0;
    auto ownerActive = [&] { return ::GetActiveWindow() == m_owner; };
    auto deliver = [](MSG* m) {
        ::TranslateMessage(m);
        ::DispatchMessageW(m);
    };
    for (;;) {
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            quit = got == 0;
            quitCode = msg.wParam;
            break;
        }
        // The message that ends the loop belongs to someone else: it is still delivered.
        if (m_done || !ownerActive() || !::IsWindow(self)) {
            deliver(&msg);
            break;
        }
        if (msg.message == WM_KEYDOWN) {
            if (msg.wParam == VK_UP || msg.wParam == VK_DOWN || msg.wParam == VK_RETURN) {
                msg.hwnd = self;
            } else if (msg.wParam == VK_ESCAPE) {
                ::DestroyWindow(self);
                return;
            }
        } else if (msg.message == WM_NCMOUSEMOVE) {
            msg.hwnd = self;
        } else if (msg.message >= WM_NCLBUTTONDOWN && msg.message <= WM_NCMBUTTONDBLCLK) {
            ::DestroyWindow(self);
            // The click was meant for the window under it (a caption, a frame): let it have it.
            deliver(&msg);
            return;
        } else if (msg.message >= WM_MOUSEMOVE && msg.message <= WM_MBUTTONDBLCLK) {
            if (msg.hwnd != self) {
                POINT pt = {GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
                ::MapWindowPoints(msg.hwnd, self, &pt, 1);
                msg.lParam = MAKELPARAM((short)pt.x, (short)pt.y);
                msg.hwnd = self;
            }
        } else if (msg.message == WM_MOUSEWHEEL) {
            msg.hwnd = self;
        }
        deliver(&msg);
        if (m_done || !ownerActive()) break;
    }
    if (::IsWindow(self)) ::DestroyWindow(self);
    if (quit) ::PostQuitMessage((int)quitCode);
}
