/*
 * Skinned child window that turns a checked category radio into a message for another window, and
 * checks the radio matching a given list type. Skin notifications pass through kSkinEvents to
 * OnRadio, which maps the control's name to a category and posts it to m_notifyWnd. MarkListType
 * works the other way, and needs the window to exist first.
 */
#include "CDlgListControl.h"

#include <cwchar>

#include "SkinHelpers.h"
#include "quormessages.h"

namespace {
struct CategoryRadio {
    const wchar_t* name;
    int category;
};
// Categories are numbered apart from list types: the stock radio reports category 5 here, but
// RadioOfListType finds it under list type 0.
const CategoryRadio kRadios[] = {
    {L"radio_mainframe_index_page_precious_metal", 1}, {L"radio_mainframe_index_page_product", 2},
    {L"radio_mainframe_index_page_exchange", 3},       {L"radio_mainframe_index_page_futures", 4},
    {L"radio_mainframe_index_page_stock", 5},          {L"radio_mainframe_index_page_index", 6},
    {L"radio_mainframe_index_page_optional", 7},
};
}  // namespace

BEGIN_MESSAGE_MAP(CDlgListControl, CWnd)
    ON_WM_CREATE()
    ON_MESSAGE(WM_SKIN_NOTIFY, &CDlgListControl::OnSkinNotify)
END_MESSAGE_MAP()

const SkinEventRow<CDlgListControl> CDlgListControl::kSkinEvents[] = {
    {L"radio_mainframe_index_page_*", SKIN_EVENT_RADIO, &CDlgListControl::OnRadio},
    {nullptr, 0, nullptr}};

int CDlgListControl::CategoryOfRadio(const wchar_t* name) {
    if (!name) return 0;
    for (const CategoryRadio& r : kRadios)
        if (wcscmp(r.name, name) == 0) return r.category;
    // OnRadio takes 0 as no category, so no row of kRadios may use it.
    return 0;
}

const wchar_t* CDlgListControl::RadioOfListType(unsigned listType) {
    switch (listType) {
    case 0: return L"radio_mainframe_index_page_stock";
    case 1: return L"radio_mainframe_index_page_index";
    case 4: return L"radio_mainframe_index_page_futures";
    case 12: return L"radio_mainframe_index_page_precious_metal";
    case 29: return L"radio_mainframe_index_page_optional";
    default: return nullptr;
    }
}

BOOL CDlgListControl::CreateControl(CWnd* parent, UINT id, const RECT& rect) {
    // Without WS_VISIBLE the window starts hidden, so the caller has to show it.
    return Create(nullptr, L"listcontrol", WS_CHILD, rect, parent, id);
}

int CDlgListControl::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    WindowManager_Attach(GetSkinStyle(), m_hWnd, L"left_list_control_wnd");
    ::SetClassLongPtrW(m_hWnd, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(::LoadCursorW(nullptr, IDC_ARROW)));
    return 0;
}

LRESULT CDlgListControl::OnSkinNotify(WPARAM wParam, LPARAM lParam) {
    return DispatchSkinEvent(this, kSkinEvents, wParam, lParam);
}

LRESULT CDlgListControl::OnRadio(SkinPlugin* control, int checked, int) {
    const int category = CategoryOfRadio(control->GetName());
    // A radio losing its check posts nothing. Posting lets this handler return before the receiver
    // acts.
    if (checked && category && m_notifyWnd) ::PostMessageW(m_notifyWnd, WM_MARKET_CATEGORY, (WPARAM)category, 0);
    return 0;
}

void CDlgListControl::MarkListType(unsigned listType) {
    // A mark made before creation is dropped, not remembered.
    if (!m_hWnd) return;
    // List type 2, for example, has no radio: no check is set, but the redraw still runs.
    if (const wchar_t* radio = RadioOfListType(listType)) SetControlCheck(m_hWnd, radio, 1);
    Plugin_Redraw(GetPluginByName(m_hWnd, L"layout_mainframe_index_page_left_part"), 1);
}
