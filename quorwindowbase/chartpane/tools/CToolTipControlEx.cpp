#include "CToolTipControlEx.h"

#include "quortips.h"

IMPLEMENT_DYNAMIC(CToolTipControlEx, CToolTipCtrl)

BEGIN_MESSAGE_MAP(CToolTipControlEx, CToolTipCtrl)
    ON_WM_CREATE()
END_MESSAGE_MAP()

CToolTipControlEx::CToolTipControlEx() noexcept = default;
CToolTipControlEx::~CToolTipControlEx() = default;

int CToolTipControlEx::SetDelay(int kind, int milliseconds) {
    if (kind < TTDT_RESHOW || kind > TTDT_INITIAL) return -1;
    const int previous = static_cast<int>(SendMessage(TTM_GETDELAYTIME, static_cast<WPARAM>(kind), 0));
    SendMessage(TTM_SETDELAYTIME, static_cast<WPARAM>(kind), MAKELPARAM(milliseconds & 0xFFFF, 0));
    return previous;
}

void CToolTipControlEx::Activate(BOOL active) {
    m_bActive = active;
    SendMessage(TTM_ACTIVATE, static_cast<WPARAM>(active), 0);
}

void CToolTipControlEx::DelTools(CWnd* window, UINT_PTR id, int count) {
    for (int i = 0; i < count; ++i) DelTool(window, id);
}

BOOL CToolTipControlEx::Create(CWnd* pParentWnd, DWORD dwStyle) {
    tool_ = pParentWnd ? pParentWnd->m_hWnd : nullptr;
    return CToolTipCtrl::Create(pParentWnd, dwStyle);
}

// The platform control shows a tip from its own timer, which can fire after the pane under the
// pointer has gone from the screen: such a tip would stand alone on the desktop.
LRESULT CToolTipControlEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_WINDOWPOSCHANGING) quor::TipMayShow(tool_, reinterpret_cast<WINDOWPOS*>(lParam));
    return CToolTipCtrl::WindowProc(message, wParam, lParam);
}

int CToolTipControlEx::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    return CToolTipCtrl::OnCreate(lpCreateStruct) == -1 ? -1 : 0;
}
