#pragma once
// The base of the small popups that must not take the activation from the window that opened
// them (the colour picker, the keyboard wizard): created as a topmost tool window, the popup runs
// its own message loop inside its creation until it is done, Esc is pressed, a non-client area is
// clicked, the owner stops being the active window, or WM_QUIT arrives (posted again for the outer
// loop). Mouse messages and Up/Down/Enter meant for the popup are redirected to it meanwhile; the
// message that ends the loop is still delivered to its own window.
#include "CWnd.h"
#include "quorguibase.h"

class CNoActivePopupWnd : public CWnd {
public:
    CNoActivePopupWnd() = default;

    int IsDone() const { return m_done; }
    void SetDone(int done) { m_done = done; }
    void SetOwner(HWND owner) { m_owner = owner; }
    void SetAnchor(SkinPlugin* anchor) { m_anchor = anchor; }
    void SetPosition(int x, int y) { m_x = x, m_y = y; }
    HWND Owner() const { return m_owner; }

    // The loop described above; the derived class calls it last in its creation handler. Returns
    // when the popup is closed (its window destroyed).
    void RunPopupLoop();

protected:
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

    int m_done = 0;
    HWND m_owner = nullptr;
    int m_x = 0, m_y = 0;
    SkinPlugin* m_anchor = nullptr;
};
