#pragma once
// Tooltips are top-level windows of their own, owned by the top-level window their tools lie in.
// Hiding that window does not hide them (only minimising does), and the control's own timers can
// show a tip again later: left alone, a tip would stand on the desktop by itself. Every tip of the
// program keeps to two rules, both here:
// - a window going off screen takes the tips it owns with it, before it goes (TipsGoWith);
// - a tip does not come up while the window its tools lie in is off screen (TipMayShow).
#include <windows.h>
#include <commctrl.h>

#include <cwchar>

namespace quor {

inline bool IsTipWindow(HWND w) {
    wchar_t cls[32] = {};
    return w && ::GetClassNameW(w, cls, 32) && _wcsicmp(cls, TOOLTIPS_CLASSW) == 0;
}

inline BOOL CALLBACK HideTipOwnedBy(HWND w, LPARAM owner) {
    if (::GetWindow(w, GW_OWNER) == reinterpret_cast<HWND>(owner) && ::IsWindowVisible(w) && IsTipWindow(w)) {
        ::SendMessageW(w, TTM_POP, 0, 0);
        ::ShowWindow(w, SW_HIDE);
    }
    return TRUE;
}

// Hides every tip `owner` owns that shows (a chart's bar values, a button's name).
inline void HideTipsOwnedBy(HWND owner) {
    if (owner) ::EnumWindows(&HideTipOwnedBy, reinterpret_cast<LPARAM>(owner));
}

// For a window's WM_WINDOWPOSCHANGING: when the change hides it, its tips go first, so that at no
// moment is the window gone and a tip of it still up.
inline void TipsGoWith(HWND window, const WINDOWPOS* pos) {
    if (pos && (pos->flags & SWP_HIDEWINDOW) && ::IsWindowVisible(window)) HideTipsOwnedBy(window);
}

// For a tip's WM_WINDOWPOSCHANGING: a change that would show the tip while `tool` (the window its
// tools lie in) is off screen moves it but leaves it hidden.
inline void TipMayShow(HWND tool, WINDOWPOS* pos) {
    if (pos && (pos->flags & SWP_SHOWWINDOW) && tool && !::IsWindowVisible(tool)) pos->flags &= ~SWP_SHOWWINDOW;
}

}  // namespace quor
