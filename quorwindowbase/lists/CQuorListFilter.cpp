#include "CQuorListFilter.h"

#include "listsResources.h"

BEGIN_MESSAGE_MAP(CQuorListFilter, CDialog)
    ON_NOTIFY(NM_CLICK, IDC_LIST_FILTER_TREE, &CQuorListFilter::OnTreeClick)
END_MESSAGE_MAP()

CQuorListFilter::CQuorListFilter() : CDialog(IDD_LIST_FILTER, nullptr) {}

CQuorListFilter::~CQuorListFilter() = default;

void CQuorListFilter::AddValue(const wchar_t* value) {
    if (!value) value = L"";
    std::wstring folded = value;
    if (!folded.empty()) ::CharUpperBuffW(&folded[0], static_cast<DWORD>(folded.size()));
    if (!folded_.insert(folded).second) return;
    values_.emplace_back(value);
}

BOOL CQuorListFilter::OnInitDialog() {
    CDialog::OnInitDialog();
    m_tree.SubclassDlgItem(IDC_LIST_FILTER_TREE, this);
    HTREEITEM all = m_tree.InsertItem(L"");
    m_tree.SetItemData(all, 0);
    for (size_t i = 0; i < values_.size(); ++i) {
        HTREEITEM item = m_tree.InsertItem(values_[i].c_str());
        m_tree.SetItemData(item, i + 1);
    }
    ::SetWindowPos(m_hWnd, nullptr, position_.x, position_.y, kWidth, kHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    // Keep the tree and the buttons inside the fixed size.
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    const int margin = 8, buttonHeight = 24, buttonWidth = 80;
    const int bottom = client.bottom - margin - buttonHeight;
    ::MoveWindow(m_tree.m_hWnd, margin, margin, client.right - 2 * margin, bottom - 2 * margin, TRUE);
    if (HWND ok = ::GetDlgItem(m_hWnd, IDOK))
        ::MoveWindow(ok, client.right / 2 - buttonWidth - 4, bottom, buttonWidth, buttonHeight, TRUE);
    if (HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL))
        ::MoveWindow(cancel, client.right / 2 + 4, bottom, buttonWidth, buttonHeight, TRUE);
    return TRUE;
}

void CQuorListFilter::OnTreeClick(NMHDR*, LRESULT* result) {
    *result = 0;
    DWORD pos = ::GetMessagePos();
    POINT point = {static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))};
    ::ScreenToClient(m_tree.m_hWnd, &point);
    UINT flags = 0;
    HTREEITEM item = m_tree.HitTest(CPoint(point.x, point.y), &flags);
    if (!item || !(flags & TVHT_ONITEMSTATEICON)) return;
    m_tree.SelectItem(item);
    if (m_tree.GetItemData(item) != 0) return;   // the tree ticks a value item itself
    // The select-all item: every value takes the state the click gives it. The tree toggles the
    // box after this notification, and the keyboard may have toggled it before: its own state
    // says what the click makes of it.
    const BOOL ticked = !m_tree.GetCheck(item);
    for (HTREEITEM v = m_tree.GetNextSiblingItem(item); v; v = m_tree.GetNextSiblingItem(v))
        m_tree.SetCheck(v, ticked);
}

void CQuorListFilter::OnOK() {
    chosen_.clear();
    HTREEITEM all = m_tree.GetRootItem();
    for (HTREEITEM v = all ? m_tree.GetNextSiblingItem(all) : nullptr; v; v = m_tree.GetNextSiblingItem(v))
        if (m_tree.GetCheck(v)) chosen_.emplace_back(static_cast<const wchar_t*>(m_tree.GetItemText(v)));
    EndDialog(IDOK);
}
