/*
 * Turns palette clicks into shared drawing state: OnTool and OnDeleteCurrent write the armed, type
 * and erase fields of _commonData, and CheckToolButton moves the checked mark by changing the
 * names of button styles. The hooks set up by wireDrawPalette create the dialog and reach it
 * through g_palette, which PostNcDestroy clears before freeing the object. Dragging is done by
 * hand between the back button's down and up events, with m_press as the fixed grip point and
 * m_windowRect as the moving screen rectangle.
 */
#include "CDrawLinePopupDlg.h"

#include <cwchar>
#include <string>

#include "CColorSelectWnd.h"
#include "SkinHelpers.h"
#include "quorcommondata.h"
#include "quordatacache.h"
#include "quormessages.h"

namespace {
// The one palette of the process while its window lives.
CDrawLinePopupDlg* g_palette = nullptr;
constexpr const wchar_t* kPointerButton = L"draw_line_popup_wnd_btn_1";
// Must hold a single underscore, at its start, because Unchecked removes this suffix by cutting at
// the last underscore.
constexpr const wchar_t* kCheckedSuffix = L"_checked";

// Buttons 3..21 and the tool each one arms; tool 8 has no button.
constexpr int kToolOfButton[] = {0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};

// The style name without its last "_..." part: "x_style_checked" -> "x_style".
std::wstring Unchecked(const wchar_t* style) {
    std::wstring s = style ? style : L"";
    // Cuts whatever part comes last, so it may be given checked styles only: a plain "x_style"
    // would come back as "x".
    const size_t cut = s.rfind(L'_');
    return cut == std::wstring::npos ? s : s.substr(0, cut);
}
}  // namespace

BEGIN_MESSAGE_MAP(CDrawLinePopupDlg, CDialog)
    ON_WM_MOUSEMOVE()
    ON_WM_MOVE()
    ON_MESSAGE(WM_SKIN_NOTIFY, &CDrawLinePopupDlg::OnSkinNotify)
END_MESSAGE_MAP()

const SkinEventRow<CDrawLinePopupDlg> CDrawLinePopupDlg::kSkinEvents[] = {
    {L"draw_line_popup_wnd_btn_2", SKIN_EVENT_CLICK, &CDrawLinePopupDlg::OnDeleteAll},
    {L"draw_line_popup_wnd_btn_22", SKIN_EVENT_CLICK, &CDrawLinePopupDlg::OnDeleteCurrent},
    {L"draw_line_popup_wnd_btn_*", SKIN_EVENT_CLICK, &CDrawLinePopupDlg::OnTool},
    {L"draw_line_popup_wnd_color_btn", SKIN_EVENT_CLICK, &CDrawLinePopupDlg::OnColour},
    {L"btn_draw_line_popup_wnd_close", SKIN_EVENT_CLICK, &CDrawLinePopupDlg::OnClose},
    {L"btn_draw_line_popup_wnd_back", SKIN_EVENT_BUTTON_DOWN, &CDrawLinePopupDlg::OnBackDown},
    {L"btn_draw_line_popup_wnd_back", SKIN_EVENT_BUTTON_UP, &CDrawLinePopupDlg::OnBackUp},
    {nullptr, 0, nullptr}};

CDrawLinePopupDlg::CDrawLinePopupDlg() : CDialog(IDD, nullptr) {}

BOOL CDrawLinePopupDlg::CreatePalette() { return Create(IDD, nullptr); }

void CDrawLinePopupDlg::PostNcDestroy() {
    // Cleared before the delete, so that a later checkTool call finds null and not a freed object.
    if (g_palette == this) g_palette = nullptr;
    delete this;
}

void wireDrawPalette(ViewsWiring& wiring) {
    DrawPaletteHooks& hooks = wiring.palette;
    hooks.create = [](HWND frame) -> HWND {
        auto* palette = new CDrawLinePopupDlg;
        if (!palette->CreatePalette()) {
            delete palette;
            return nullptr;
        }
        palette->SetTarget(frame);
        RECT r;
        ::GetWindowRect(palette->m_hWnd, &r);
        // OnMouseMove tests the cursor against this rectangle even when nothing is being dragged,
        // so it needs real screen coordinates from the start.
        palette->SetWindowRect(r);
        // The title bars show the palette at the size kept here.
        if (_commonData) _commonData->m_rcSecond = r;
        g_palette = palette;
        return palette->m_hWnd;
    };
    hooks.checkTool = [] {
        if (g_palette) g_palette->CheckToolButton(nullptr);
    };
}

BOOL CDrawLinePopupDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    WindowManager_Attach(GetSkinStyle(), m_hWnd, L"draw_line_popup_wnd");
    SIZE size = {0, 0};
    WindowManager_GetSkinSize(m_hWnd, &size);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    // FALSE tells the dialog manager not to set the focus to a default control.
    return FALSE;
}

int CDrawLinePopupDlg::ToolOfButton(const wchar_t* name) {
    int n = 0;
    wchar_t tail = 0;
    if (!name || swscanf(name, L"draw_line_popup_wnd_btn_%d%lc", &n, &tail) != 1) return 0;
    // Button 7 gives tool 5 and button 10 gives tool 9, as tool 8 is passed over. Buttons 1, 2 and
    // 22 lie outside the range and give 0.
    return n >= 3 && n <= 21 ? kToolOfButton[n] : 0;
}

LRESULT CDrawLinePopupDlg::OnSkinNotify(WPARAM wParam, LPARAM lParam) {
    return DispatchSkinEvent(this, kSkinEvents, wParam, lParam);
}

LRESULT CDrawLinePopupDlg::OnDeleteAll(SkinPlugin*, int, int) {
    if (m_target) ::PostMessageW(m_target, WM_DRAW_TOOL_COMMAND, 0, 0);
    return 0;
}

LRESULT CDrawLinePopupDlg::OnTool(SkinPlugin* button, int, int) {
    const int tool = ToolOfButton(button ? button->GetName() : nullptr);
    if (!tool) return 0;
    if (_commonData) {
        _commonData->m_bDrawArmed = 1;
        _commonData->m_nDrawType = tool;
        // A tool is armed to draw: an erase chosen before and never used must not turn the next
        // click into a deletion.
        _commonData->m_bDrawErase = 0;
    }
    CheckToolButton(button);
    return 0;
}

LRESULT CDrawLinePopupDlg::OnDeleteCurrent(SkinPlugin* button, int, int) {
    if (_commonData) {
        // Deleting counts as armed too, so CheckToolButton(nullptr) leaves the mark on this button
        // until m_bDrawArmed is 0 again. The tool in m_nDrawType stays as it was.
        _commonData->m_bDrawArmed = 1;
        _commonData->m_bDrawErase = 1;
    }
    CheckToolButton(button);
    return 0;
}

void CDrawLinePopupDlg::CheckToolButton(SkinPlugin* button) {
    if (button) {
        // Pressing the marked button again must not append the suffix a second time; Unchecked
        // would then strip only one of the two.
        if (button == m_checked) return;
        if (m_checked && !m_checked->IsDisabled()) {
            m_checked->SetStyle(Unchecked(m_checked->GetStyleName()).c_str());
            Plugin_Redraw(m_checked, 0);
        }
        const std::wstring checked = std::wstring(button->GetStyleName()) + kCheckedSuffix;
        button->SetStyle(checked.c_str());
        Plugin_Redraw(button, 0);
        m_checked = button;
        return;
    }
    // The timer path: nothing moves while a tool is armed, nor before a button has been marked for
    // the first time.
    if ((_commonData && _commonData->m_bDrawArmed) || !m_checked) return;
    if (m_checked->IsDisabled() || wcscmp(m_checked->GetName(), kPointerButton) == 0) return;
    m_checked->SetStyle(Unchecked(m_checked->GetStyleName()).c_str());
    m_checked->ResetState();
    Plugin_Redraw(m_checked, 0);
    if (SkinPlugin* pointer = m_hWnd ? GetPluginByName(m_hWnd, kPointerButton) : nullptr) {
        pointer->SetStyle(L"draw_line_popup_wnd_btn_1_style_checked");
        Plugin_Redraw(pointer, 0);
        m_checked = pointer;
    }
}

POINT CDrawLinePopupDlg::PickerPosition(const RECT& client) {
    // With the client area's right at 600 and top at 300 this gives (404, 128). With top at 100, y
    // would be -72, so the picker goes to the client area's bottom instead.
    POINT p = {client.right - 196, client.top - 172};
    if (p.y < 0) p.y = client.bottom;
    return p;
}

LRESULT CDrawLinePopupDlg::OnColour(SkinPlugin* button, int, int) {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    const POINT at = PickerPosition(client);
    // Can live on the stack because CreatePicker returns only after the popup loop has ended.
    CColorSelectWnd picker;
    picker.SetPosition(at.x, at.y);
    picker.SetOwner(m_hWnd);
    picker.SetAnchor(button);
    if (SkinStyle* style = button ? GetStyleByName(GetSkinStyle(), button->GetStyleName()) : nullptr) {
        const COLORREF shown = style->GetColor(1);
        // CLR_INVALID means the style gives no colour; the picker then keeps its default and marks
        // that one.
        if (shown != CLR_INVALID) picker.SetCurrentColor(shown);
    }
    picker.CreatePicker();
    if (picker.m_hWnd) picker.DestroyWindow();
    return 0;
}

LRESULT CDrawLinePopupDlg::OnClose(SkinPlugin*, int, int) {
    ShowWindow(SW_HIDE);
    return 0;
}

LRESULT CDrawLinePopupDlg::OnBackDown(SkinPlugin*, int x, int y) {
    m_dragging = 1;
    // Stays unchanged for the whole drag. The window follows the cursor, so after each move the
    // grip point is under it again: pressed at (10, 5), a move to (14, 5) shifts the window by 4,
    // and the next offset is again measured from (10, 5).
    m_press = {x, y};
    ::GetWindowRect(m_hWnd, &m_windowRect);
    ::SetCapture(m_hWnd);
    return 0;
}

LRESULT CDrawLinePopupDlg::OnBackUp(SkinPlugin*, int, int) {
    // The capture is not given up here; OnMouseMove releases it at the first move outside
    // m_windowRect.
    m_dragging = 0;
    return 0;
}

void CDrawLinePopupDlg::OnMouseMove(UINT, CPoint point) {
    if (m_dragging) {
        m_last = {point.x, point.y};
        ::OffsetRect(&m_windowRect, point.x - m_press.x, point.y - m_press.y);
        ::MoveWindow(m_hWnd, m_windowRect.left, m_windowRect.top, m_windowRect.right - m_windowRect.left,
                     m_windowRect.bottom - m_windowRect.top, TRUE);
        return;
    }
    POINT screen = {point.x, point.y};
    ::ClientToScreen(m_hWnd, &screen);
    // Capturing while the cursor is over the palette also brings in the first move outside it,
    // which is what lets the other branch release the capture.
    if (::PtInRect(&m_windowRect, screen)) {
        if (::GetCapture() != m_hWnd) ::SetCapture(m_hWnd);
    } else if (::GetCapture() == m_hWnd) {
        ::ReleaseCapture();
    }
}

void CDrawLinePopupDlg::OnMove(int, int) {
    if (_commonData && m_hWnd) ::GetWindowRect(m_hWnd, &_commonData->m_rcToolWindow);
}
