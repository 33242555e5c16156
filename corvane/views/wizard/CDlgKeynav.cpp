/*
 * Shows search results for the text of an anchor control in a popup that never takes activation,
 * and passes the chosen result to the frame window. Open creates the window; OnCreate attaches the
 * skin layout and runs Search, which fills m_results and clones one list row per visible result
 * from a template. Keys reach OnKey and list events reach OnSkinNotify, and both end in Choose
 * followed by Close. m_first, m_shown and m_selected describe the visible slice: m_selected
 * indexes m_results, not the rows on screen, and is -1 without a selection.
 */
#include "CDlgKeynav.h"

#include <cwchar>
#include <string>

#include "SkinHelpers.h"
#include "quormessages.h"

namespace {
const wchar_t kLayout[] = L"self_choose_stock_dlg_popup_wnd";
const wchar_t kList[] = L"listboxex_self_choose_stock_dlg_popup_wnd_list";
const wchar_t kTemplate[] = L"layout_self_choose_stock_dlg_popup_wnd_list_item_template_";
// The subtraction drops the terminating null that sizeof counts, so the prefix comparison in
// RowIndex stops before the digits.
constexpr size_t kTemplateLength = sizeof kTemplate / sizeof kTemplate[0] - 1;

// Result index a row carries at the end of its name; 0 for a name without digits.
int RowIndex(SkinPlugin* row) {
    // A null row or a foreign name also yields 0, the same value as the first result, so callers
    // must rule those out beforehand.
    const wchar_t* name = row ? row->GetName() : nullptr;
    if (!name || wcsncmp(name, kTemplate, kTemplateLength) != 0) return 0;
    return (int)wcstol(name + kTemplateLength, nullptr, 10);
}

// The window class of the program's windows, when the program registered it.
const wchar_t* WindowClass() {
    WNDCLASSEXW wc = {sizeof wc};
    return ::GetClassInfoExW(::GetModuleHandleW(nullptr), L"corvaneWnd", &wc) ? L"corvaneWnd" : nullptr;
}
}  // namespace

BEGIN_MESSAGE_MAP(CDlgKeynav, CWnd)
    ON_WM_CREATE()
    ON_WM_KEYDOWN()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEACTIVATE()
    ON_MESSAGE(WM_SKIN_NOTIFY, &CDlgKeynav::OnSkinNotify)
END_MESSAGE_MAP()

const SkinEventRow<CDlgKeynav> CDlgKeynav::kSkinEvents[] = {
    {kList, SKIN_EVENT_LIST_ACTIVATE, &CDlgKeynav::OnRowActivated},
    {kList, SKIN_EVENT_LIST_SELCHANGE, &CDlgKeynav::OnSelChange},
    {nullptr, 0, nullptr}};

CDlgKeynav::CDlgKeynav() : m_item(new tagStockBaseIndex()) {}

CDlgKeynav::~CDlgKeynav() {
    if (m_hWnd) DestroyWindow();
    // m_item lives as long as the dialog, and Choose reuses it for each choice.
    delete m_item;
}

SkinPlugin* CDlgKeynav::List() const { return m_hWnd ? GetPluginByName(m_hWnd, kList) : nullptr; }
SkinPlugin* CDlgKeynav::Template() const { return m_hWnd ? GetPluginByName(m_hWnd, kTemplate) : nullptr; }

bool CDlgKeynav::Open() {
    if (!m_anchor) return false;
    if (!m_hWnd) {
        // Cleared before CreateEx because Search already runs inside OnCreate and may call Close,
        // which sets it again.
        m_done = false;
        if (!CreateEx(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, WindowClass(), L"", WS_CHILD, 0, 0, 0, 0,
                      ::GetDesktopWindow(), (HMENU)(UINT_PTR)kKeynavControlId)) {
            m_done = true;
            return false;
        }
    }
    if (!m_hWnd || !m_anchor) return false;   // the first search found an empty text and closed
    const RECT box = AnchorScreenRect();
    POINT corners[2] = {{box.left, box.top}, {box.right, box.bottom}};
    // Above the box, its bottom 31 px above the box's bottom, reaching 110 px further left. A box
    // near the top of the screen (the frame's title bar) gets the popup below it instead, so that
    // the rows never stand off the screen.
    int y = corners[1].y - 267;
    MONITORINFO screen = {sizeof screen};
    if (::GetMonitorInfoW(::MonitorFromPoint(corners[0], MONITOR_DEFAULTTONEAREST), &screen) &&
        y < screen.rcWork.top)
        y = corners[1].y + 2;
    // For a box from (300, 700) to (500, 724), y is 457, x is 190 and the width 310, so the popup
    // ends at 693 and its right edge lines up with the box at 500.
    SetWindowPos(nullptr, corners[0].x - 110, y, corners[1].x - corners[0].x + 110, 236,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER);
    m_done = false;
    return true;
}

RECT CDlgKeynav::AnchorScreenRect() const {
    RECT box = m_anchor ? m_anchor->GetRect() : RECT{};
    HWND window = m_anchorWindow ? m_anchorWindow : m_frame;
    // With a count of 2 the rectangle is converted as two corner points, and a null target window
    // means screen coordinates. Without an anchor the rectangle stays empty, so PtInRect never
    // matches it.
    if (m_anchor && window) ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&box), 2);
    return box;
}

void CDlgKeynav::Close() {
    m_done = true;
    // Dropping the anchor means a later Open returns false until an anchor is set again.
    m_anchor = nullptr;
    m_anchorWindow = nullptr;
    if (m_hWnd) DestroyWindow();
}

void CDlgKeynav::PressedAt(POINT screen) {
    if (!IsOpen()) return;
    RECT mine = {};
    ::GetWindowRect(m_hWnd, &mine);
    const RECT box = AnchorScreenRect();
    // A press inside the anchor box keeps the popup open, so the user can go on editing the text.
    if (!PtInRect(&mine, screen) && !PtInRect(&box, screen)) Close();
}

int CDlgKeynav::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    // Must come before Search, which finds the list and the template by name in this window.
    WindowManager_Attach(GetSkinStyle(), m_hWnd, kLayout);
    Search();
    if (SkinPlugin* list = List()) {
        list->SetListKeyboard(TRUE);
    }
    return 0;
}

// The click is still delivered, but the keyboard focus stays in the window where the user is
// typing.
int CDlgKeynav::OnMouseActivate(CWnd*, UINT, UINT) { return MA_NOACTIVATE; }

// Removes whatever follows the template, so the rows have to be its only later siblings. m_first
// is left alone because Scroll computes the next slice from it afterwards.
void CDlgKeynav::DeleteRows() {
    SkinPlugin* templ = Template();
    if (!templ) return;
    while (SkinPlugin* row = templ->GetNextPlugin()) Plugin_Delete(row);
    m_shown = 0;
    m_selected = -1;
}

void CDlgKeynav::Search() {
    DeleteRows();
    if (SkinPlugin* list = List()) Plugin_Redraw(list, 0);
    const wchar_t* typed = m_anchor ? m_anchor->GetText() : nullptr;
    const std::wstring text = KeynavSearchText(typed ? typed : L"");
    if (text.empty()) {
        m_results.clear();
        Close();
        return;
    }
    KeynavSearch(text, m_results);
    // Reset before SelectRow, which sets m_atTop and m_atBottom again when there is a row to
    // select.
    m_edge = m_atTop = m_atBottom = 0;
    ShowRows(0);
    SelectRow(0);
}

void CDlgKeynav::ShowRows(int first) {
    SkinPlugin* list = List();
    SkinPlugin* templ = Template();
    m_first = first;
    m_shown = 0;
    if (!list || !templ) return;
    // Near the end of the results fewer rows remain; a negative count simply skips the loop.
    const int count = std::min<int>((int)m_results.size() - first, kKeynavRows);
    // Each clone is inserted after the previous one, which keeps the rows in result order.
    SkinPlugin* after = templ;
    for (int i = 0; i < count; ++i) {
        const KeynavResult& r = m_results[(size_t)(first + i)];
        SkinPlugin* row = Plugin_Clone(templ, list, after);
        if (!row) break;
        // The name carries the index into m_results, so RowIndex needs no knowledge of m_first.
        row->SetName((std::wstring(kTemplate) + std::to_wstring(first + i)).c_str());
        const wchar_t* texts[3] = {r.code, r.name, r.pinyin};
        for (int c = 0; c < 3 && c < row->GetChildCount(); ++c) row->GetChildAt(c)->SetText(texts[c]);
        row->SetVisible(TRUE);
        after = row;
        // Counts only rows really cloned, so the range checks in SelectRow and Scroll hold even if
        // cloning stops early.
        ++m_shown;
    }
    Plugin_Redraw(list, 0);
}

void CDlgKeynav::SelectRow(int resultIndex) {
    SkinPlugin* list = List();
    SkinPlugin* templ = Template();
    m_selected = -1;
    if (!list || !templ || m_shown == 0) return;
    if (resultIndex < m_first || resultIndex >= m_first + m_shown) return;
    // The template precedes the rows, hence the 1: with m_first 3, result 5 is the third sibling
    // after it.
    SkinPlugin* row = templ->GetNextPlugin(resultIndex - m_first + 1);
    if (!row) return;
    list->SetSel(row);
    m_selected = resultIndex;
    m_atTop = resultIndex == m_first;
    m_atBottom = resultIndex == m_first + m_shown - 1;
    Plugin_Redraw(list, 0);
}

int CDlgKeynav::SelectedResult() const { return m_selected; }

void CDlgKeynav::RecordSelection() {
    SkinPlugin* list = List();
    SkinPlugin* row = list ? list->GetSel() : nullptr;
    SkinPlugin* templ = Template();
    // With no row selected, or the template itself, the previous selection and edge flags stay in
    // force.
    if (!row || !templ || row == templ) return;
    m_selected = RowIndex(row);
    m_atBottom = row == list->GetChildAt(list->GetChildCount() - 1);
    m_atTop = row == templ->GetNextPlugin();
}

LRESULT CDlgKeynav::OnSkinNotify(WPARAM wParam, LPARAM lParam) { return DispatchSkinEvent(this, kSkinEvents, wParam, lParam); }

LRESULT CDlgKeynav::OnSelChange(SkinPlugin*, int, int) {
    RecordSelection();
    return 0;
}

LRESULT CDlgKeynav::OnRowActivated(SkinPlugin*, int, int) {
    // Reads the list's selection again, so the choice does not depend on an earlier selection
    // event.
    RecordSelection();
    const int chosen = m_selected < 0 ? 0 : m_selected;
    Choose(chosen);
    Close();
    return 0;
}

bool CDlgKeynav::Choose(int index) {
    // Also covers an empty result list, where callers still pass 0.
    if (index < 0 || index >= (int)m_results.size()) return false;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    if (!KeynavChoose(m_results[(size_t)index], *m_item, wParam, lParam)) return false;
    // Posted rather than sent, so the popup can close before the frame handles the command.
    if (m_frame) ::PostMessageW(m_frame, WM_MAINFRAME_COMMAND, wParam, lParam);
    return true;
}

void CDlgKeynav::Scroll(bool down) {
    // One press at the edge of the shown rows first only marks the edge, so that a list that
    // has moved its own selection on the same press does not make the rows move twice.
    const int last = m_first + m_shown - 1;
    if (down) {
        if (m_selected < last) {
            m_edge = 0;
            SelectRow(m_selected + 1);
            return;
        }
        // With 12 results, m_first 2 and 10 rows shown, last is 11 and the list stops there.
        if (last >= (int)m_results.size() - 1) return;
        if (!m_edge && !m_atBottom) {
            m_edge = 1;
            return;
        }
        DeleteRows();
        ShowRows(m_first + 1);
        // Uses the values ShowRows has just updated: moving from rows 0 to 9 on to 1 to 10 selects
        // result 10.
        SelectRow(m_first + m_shown - 1);
    } else {
        // Stops at the first result and also when nothing is selected.
        if (m_selected <= 0) return;
        if (m_selected > m_first) {
            m_edge = 0;
            SelectRow(m_selected - 1);
            return;
        }
        if (!m_edge && !m_atTop) {
            m_edge = 1;
            return;
        }
        DeleteRows();
        ShowRows(m_first - 1);
        SelectRow(m_first);
    }
}

bool CDlgKeynav::OnKey(UINT key) {
    if (!m_hWnd) return false;
    switch (key) {
    case VK_RETURN:
        if (!m_anchor) return false;
        // Return without a selection takes the first result. The key counts as handled even when
        // Choose fails, and the popup closes either way.
        Choose(m_selected < 0 ? 0 : m_selected);
        Close();
        return true;
    case VK_UP: Scroll(false); return true;
    case VK_DOWN: Scroll(true); return true;
    case VK_ESCAPE: Close(); return true;
    default: return false;
    }
}

void CDlgKeynav::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    if (!OnKey(key)) CWnd::OnKeyDown(key, repeat, flags);
}

void CDlgKeynav::OnLButtonDown(UINT flags, CPoint point) { CWnd::OnLButtonDown(flags, point); }
