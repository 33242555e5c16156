#pragma once
// CDlgListControl: the strip of category radios at the left of a list page (skin window
// "left_list_control_wnd"). A radio that becomes checked posts WM_MARKET_CATEGORY (category 1..7,
// 0) to the notify window; the view marks the list type it shows with MarkListType.
//   1 precious metals, 2 commodity, 3 forex, 4 futures, 5 stock, 6 index, 7 watch list.
#include <windows.h>

#include "CWnd.h"
#include "quorguibase.h"

class CDlgListControl : public CWnd {
public:
    CDlgListControl() = default;

    // A child window of `parent` with control id `id`, skinned on creation.
    BOOL CreateControl(CWnd* parent, UINT id, const RECT& rect);
    // Checks the radio of list type 0, 1, 4, 12 or 29 (no other type checks anything) and redraws
    // the left part.
    void MarkListType(unsigned listType);

    HWND m_notifyWnd = nullptr;

    // The category a radio reports, 0 for any other control name.
    static int CategoryOfRadio(const wchar_t* name);
    // The radio that shows a list type, null for types without one.
    static const wchar_t* RadioOfListType(unsigned listType);

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg LRESULT OnSkinNotify(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    LRESULT OnRadio(SkinPlugin* control, int checked, int);
    static const SkinEventRow<CDlgListControl> kSkinEvents[];
};
