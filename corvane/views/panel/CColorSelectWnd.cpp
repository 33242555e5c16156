/*
 * Runs the colour picker inside its own creation: CreatePicker leads to OnCreate, which attaches
 * the skin, places the window at m_x and m_y, marks the current colour's button and then stays in
 * the popup loop. While that loop runs, clicks come through OnSkinNotify to OnColour, which writes
 * the colour to the anchor's style, the common data and m_current, then sets m_done to end the
 * loop. Position, owner, anchor and colour must be set before CreatePicker, as they are read
 * during creation.
 */
#include "CColorSelectWnd.h"

#include <cwchar>

#include "SkinHelpers.h"
#include "quorcommondata.h"
#include "quordatacache.h"

// COLORREF keeps red in the low byte, so 0x0000FF at index 11 is pure red and 0xFF0000 at index 17
// pure blue. A colour's place here is the number in its button's name, so reordering the table
// also means reordering the skin's buttons.
const COLORREF CColorSelectWnd::kColourTable[kColours] = {
    0x000000, 0x424242, 0x656565, 0x989898, 0xB6B6B6, 0xCBCBCB, 0xD8D8D8, 0xEEEEEE, 0xF2F2F2, 0xFFFFFF,
    0x000097, 0x0000FF, 0x0098FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xE78549, 0xFF0000, 0xFF0098, 0xFF00FF,
    0xAFB8E6, 0xCCCCF4, 0xCDE5FC, 0xCCF2FF, 0xD3EAD9, 0xE3E0D0, 0xF8DAC9, 0xF3E2CF, 0xE9D2D9, 0xDCD1EA,
    0x6B7EDD, 0x9999EA, 0x9CCBF9, 0x99E5FF, 0xA8D7B6, 0xC9C4A2, 0xF4C2A4, 0xE8C59F, 0xD6A7B4, 0xBDA6D5,
    0x2541CC, 0x6666E0, 0x6BB2F6, 0x66D9FF, 0x7DC493, 0xAFA576, 0xEB9E6D, 0xDCA86F, 0xC37C8E, 0xA07BC2,
    0x001CA6, 0x0000CC, 0x3891E6, 0x32C2F1, 0x4FA86A, 0x8E8145, 0xD8783C, 0xC6853D, 0xA74E67, 0x794DA6,
    0x0C2085, 0x000099, 0x065FB4, 0x0090BF, 0x1D7638, 0x5C4F13, 0xCC5511, 0x94530B, 0x751C35, 0x471B74,
    0x000F5B, 0x000066, 0x043F78, 0x00607F, 0x134E27, 0x3D340C, 0x87451C, 0x633707, 0x4D1220, 0x30114C};

BEGIN_MESSAGE_MAP(CColorSelectWnd, CNoActivePopupWnd)
    ON_WM_CREATE()
    ON_MESSAGE(WM_SKIN_NOTIFY, &CColorSelectWnd::OnSkinNotify)
END_MESSAGE_MAP()

const SkinEventRow<CColorSelectWnd> CColorSelectWnd::kSkinEvents[] = {
    {L"btn_color_*", SKIN_EVENT_CLICK, &CColorSelectWnd::OnColour},
    {nullptr, 0, nullptr}};

int CColorSelectWnd::IndexOf(COLORREF colour) {
    for (int i = 0; i < kColours; ++i)
        if (kColourTable[i] == colour) return i;
    return -1;
}

BOOL CColorSelectWnd::CreatePicker() {
    return CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, nullptr, L"", WS_CHILD, CRect(0, 0, 10, 10),
                    CWnd::GetDesktopWindow(), kPickerId);
}

int CColorSelectWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
    WindowManager_Attach(GetSkinStyle(), m_hWnd, L"color_select_wnd");
    SIZE size = {10, 10};
    WindowManager_GetSkinSize(m_hWnd, &size);
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, m_x, m_y, size.cx, size.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    const int marked = IndexOf(m_current);
    if (marked >= 0) {
        wchar_t name[32];
        swprintf(name, 32, L"btn_color_%d", marked);
        if (SkinPlugin* button = GetPluginByName(m_hWnd, name)) button->SetStyle(L"color_select_wnd_btn_selected_style");
    }
    // Blocks until the popup's window is destroyed, so every step that prepares the window has to
    // stand above this call.
    RunPopupLoop();
    return 0;
}

LRESULT CColorSelectWnd::OnSkinNotify(WPARAM wParam, LPARAM lParam) {
    return DispatchSkinEvent(this, kSkinEvents, wParam, lParam);
}

LRESULT CColorSelectWnd::OnColour(SkinPlugin* button, int, int) {
    const wchar_t* name = button ? button->GetName() : nullptr;
    int index = -1;
    // Catches trailing text: "btn_color_12" fills index alone and swscanf returns 1, while
    // "btn_color_12a" fills tail too, returns 2 and is refused.
    wchar_t tail = 0;
    // Exactly "btn_color_<n>" with n in the table; a renamed or foreign control changes nothing.
    if (!name || swscanf(name, L"btn_color_%d%lc", &index, &tail) != 1 || index < 0 || index >= kColours) return 0;
    const COLORREF colour = kColourTable[index];
    if (m_anchor) {
        if (SkinStyle* style = GetStyleByName(GetSkinStyle(), m_anchor->GetStyleName()))
            for (int state : {1, 3, 5, 7}) style->SetColor(state, colour);
        Plugin_Redraw(m_anchor, 0);
    }
    if (_commonData) _commonData->m_crDrawColor = colour;
    m_current = colour;
    m_done = 1;
    return 0;
}
