/*
 * Wraps the tooltip window class by turning each call into a TTM_ message. Create has to succeed
 * first, since the messages go to the control's window. Calls that concern one tool build their
 * record through ToolFor, so that a tool is named the same way when it is added, changed, read or
 * deleted; the remaining calls pass their arguments almost directly.
 */
#include "CToolTipCtrl.h"

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

namespace {
// The tool record every comctl32 version accepts (without the newer trailing fields).
TTTOOLINFOW ToolFor(HWND hwnd, UINT_PTR id, LPCWSTR text, LPCRECT rect) {
    TTTOOLINFOW ti{};
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    ti.hwnd = hwnd;
    ti.uId = id;
    ti.lpszText = const_cast<LPWSTR>(text);
    // With neither rectangle nor id, the tool is the whole window and is identified by its handle.
    // AddTool(w, text) therefore registers the handle of w as uId, and DelTool(w) builds the same
    // uId to find it.
    if (rect) ti.rect = *rect;
    else if (id == 0) {
        ti.uFlags |= TTF_IDISHWND;
        ti.uId = reinterpret_cast<UINT_PTR>(hwnd);
    }
    return ti;
}
}  // namespace

CToolTipCtrl::CToolTipCtrl() noexcept = default;
CToolTipCtrl::~CToolTipCtrl() = default;

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle) {
    // The tooltip class must be registered before a window of it can be created.
    AfxInitCommonControls();
    return CreateEx(WS_EX_TOOLWINDOW, TOOLTIPS_CLASSW, nullptr, WS_POPUP | dwStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                    CW_USEDEFAULT, CW_USEDEFAULT, pParentWnd ? pParentWnd->m_hWnd : nullptr, nullptr, nullptr);
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCWSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
    if (!pWnd) return FALSE;
    // Without a text, the control asks the tool's window for it by notification each time it needs
    // one.
    TTTOOLINFOW ti = ToolFor(pWnd->m_hWnd, nIDTool, lpszText ? lpszText : LPSTR_TEXTCALLBACKW, lpRectTool);
    // Lets the control watch the tool window's mouse messages itself, so they need not be passed
    // on through RelayEvent.
    ti.uFlags |= TTF_SUBCLASS;
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool) {
    if (!pWnd) return;
    TTTOOLINFOW ti = ToolFor(pWnd->m_hWnd, nIDTool, nullptr, nullptr);
    SendMessage(TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::UpdateTipText(LPCWSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool) {
    if (!pWnd) return;
    TTTOOLINFOW ti = ToolFor(pWnd->m_hWnd, nIDTool, lpszText, nullptr);
    SendMessage(TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
}

CString CToolTipCtrl::GetText(CWnd* pWnd, UINT_PTR nIDTool) const {
    if (!pWnd) return CString();
    // TTM_GETTEXT has no size argument; the control copies at most 80 characters.
    wchar_t buf[256] = {};
    // The buffer starts zeroed, so an unknown tool yields an empty string.
    TTTOOLINFOW ti = ToolFor(pWnd->m_hWnd, nIDTool, buf, nullptr);
    SendMessage(TTM_GETTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
    buf[255] = 0;
    return CString(ti.lpszText ? ti.lpszText : buf);
}

int CToolTipCtrl::GetToolCount() const { return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT)); }
void CToolTipCtrl::Activate(BOOL bActivate) { SendMessage(TTM_ACTIVATE, bActivate); }
// The time is in milliseconds and travels in the low word, so only 16 bits of it arrive.
void CToolTipCtrl::SetDelayTime(DWORD dwDuration, int iTime) { SendMessage(TTM_SETDELAYTIME, dwDuration, MAKELPARAM(iTime, 0)); }
int CToolTipCtrl::GetDelayTime(DWORD dwDuration) const { return static_cast<int>(SendMessage(TTM_GETDELAYTIME, dwDuration)); }
// Returns the previous width. Setting a width also lets long tips wrap onto several lines.
int CToolTipCtrl::SetMaxTipWidth(int iWidth) { return static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, iWidth)); }
int CToolTipCtrl::GetMaxTipWidth() const { return static_cast<int>(SendMessage(TTM_GETMAXTIPWIDTH)); }
void CToolTipCtrl::RelayEvent(LPMSG lpMsg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(lpMsg)); }
void CToolTipCtrl::SetTipBkColor(COLORREF clr) { SendMessage(TTM_SETTIPBKCOLOR, clr); }
void CToolTipCtrl::SetTipTextColor(COLORREF clr) { SendMessage(TTM_SETTIPTEXTCOLOR, clr); }
void CToolTipCtrl::Pop() { SendMessage(TTM_POP); }
