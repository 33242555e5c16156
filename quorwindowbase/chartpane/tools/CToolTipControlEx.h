#pragma once
// CToolTipControlEx: the tooltip control of the chart panes and of the history chart. Beside
// the platform control it keeps whether it is active and sets its delays by kind.
#include "CToolTipCtrl.h"
#include "quorwindowbase_api.h"

class QUORWB_API CToolTipControlEx : public CToolTipCtrl {
    DECLARE_DYNAMIC(CToolTipControlEx)
public:
    CToolTipControlEx() noexcept;
    ~CToolTipControlEx() override;

    // `pParentWnd` is the window the tips are about: while it is not on screen (its page hidden,
    // its frame gone to the tray) the control does not show, whatever its timers say.
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0) override;

    // Kind 1-3 (TTDT_RESHOW, TTDT_AUTOPOP, TTDT_INITIAL): the previous delay of that kind, and
    // the new one is set from the low 16 bits of `milliseconds`. Other kinds: -1, no change.
    int SetDelay(int kind, int milliseconds);
    void Activate(BOOL active);
    // Removes the tool (window, id) `count` times.
    void DelTools(CWnd* window, UINT_PTR id, int count);

    int m_bActive = 0;

private:
    HWND tool_ = nullptr;   // borrowed: the window the tips are about

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    DECLARE_MESSAGE_MAP()
};
