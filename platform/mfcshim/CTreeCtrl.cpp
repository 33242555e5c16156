/*
 * Drives a tree-view control by TVM_ messages; items are handles owned by the control, and no copy
 * of the tree is kept here. Text, data and check state travel in a TVITEMW whose mask names the
 * fields that count. Check boxes need extra care: their images must exist before SetCheck can show
 * anything, so EnsureCheckBoxes runs after Create or, for a window that already exists, when it is
 * attached.
 */
#include "CTreeCtrl.h"

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

CTreeCtrl::CTreeCtrl() noexcept = default;
CTreeCtrl::~CTreeCtrl() = default;

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    AfxInitCommonControls();
    creating_ = true;   // bound before the control exists: no check-box repair yet
    BOOL ok = CWnd::Create(WC_TREEVIEWW, nullptr, dwStyle, rect, pParentWnd, nID);
    creating_ = false;
    // Runs only after success, because it needs a valid window handle.
    if (ok) EnsureCheckBoxes();
    return ok;
}

void CTreeCtrl::PreSubclassWindow() {
    CWnd::PreSubclassWindow();
    // Covers controls made elsewhere, such as by a dialog template; during Create the repair waits
    // until the window is complete.
    if (!creating_) EnsureCheckBoxes();
}

void CTreeCtrl::EnsureCheckBoxes() {
    DWORD style = GetStyle();
    // An existing state image list means the boxes are already there, or the program set its own,
    // and is left alone.
    if ((style & TVS_CHECKBOXES) && !SendMessage(TVM_GETIMAGELIST, TVSIL_STATE)) {
        // The control builds its check-box images when it sees the style being added.
        SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(style & ~TVS_CHECKBOXES));
        // This second call is the one that matters: the control now sees the bit go from clear to
        // set.
        SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(style));
    }
}

HTREEITEM CTreeCtrl::InsertItem(LPCWSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter) {
    TVINSERTSTRUCTW tvi{};
    tvi.hParent = hParent;
    tvi.hInsertAfter = hInsertAfter;
    tvi.item.mask = TVIF_TEXT;
    // The control only reads the text on insertion, which makes the cast acceptable; null becomes
    // an empty label.
    tvi.item.pszText = const_cast<LPWSTR>(lpszItem ? lpszItem : L"");
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&tvi)));
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM hItem) { return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(hItem))); }
// TVI_ROOT stands for the invisible root, so deleting it removes the whole tree.
BOOL CTreeCtrl::DeleteAllItems() { return DeleteItem(TVI_ROOT); }
UINT CTreeCtrl::GetCount() const { return static_cast<UINT>(SendMessage(TVM_GETCOUNT)); }
HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const {
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, nCode, reinterpret_cast<LPARAM>(hItem)));
}
// The root and the selection belong to the whole tree, so no starting item is needed, unlike for
// children and siblings.
HTREEITEM CTreeCtrl::GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_CHILD); }
HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXT); }
HTREEITEM CTreeCtrl::GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
BOOL CTreeCtrl::SelectItem(HTREEITEM hItem) {
    return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(hItem)));
}

CString CTreeCtrl::GetItemText(HTREEITEM hItem) const {
    // Item texts are short labels; a fixed buffer bounds what the control may write.
    wchar_t buf[1024] = {};
    TVITEMW item{};
    item.mask = TVIF_TEXT;
    item.hItem = hItem;
    item.pszText = buf;
    // The limit is in characters, 1024 here, not in bytes.
    item.cchTextMax = static_cast<int>(sizeof(buf) / sizeof(buf[0]));
    if (!SendMessage(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return CString();
    buf[1023] = 0;
    // The control may point pszText at text of its own instead of filling buf, so the returned
    // pointer is read first.
    return CString(item.pszText ? item.pszText : buf);
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCWSTR lpszItem) {
    TVITEMW item{};
    item.mask = TVIF_TEXT;
    item.hItem = hItem;
    item.pszText = const_cast<LPWSTR>(lpszItem ? lpszItem : L"");
    return static_cast<BOOL>(SendMessage(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const {
    TVITEMW item{};
    item.mask = TVIF_PARAM;
    item.hItem = hItem;
    // A failed query and a stored value of 0 look the same to the caller.
    if (!SendMessage(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return 0;
    return static_cast<DWORD_PTR>(item.lParam);
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData) {
    TVITEMW item{};
    item.mask = TVIF_PARAM;
    item.hItem = hItem;
    item.lParam = static_cast<LPARAM>(dwData);
    return static_cast<BOOL>(SendMessage(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

BOOL CTreeCtrl::GetCheck(HTREEITEM hItem) const {
    // The state image index sits in bits 12 to 15: 0x2000 shifted by 12 is 2, ticked. An item
    // without a state image gives 0 and counts as unticked.
    UINT state = static_cast<UINT>(SendMessage(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(hItem), TVIS_STATEIMAGEMASK));
    return (state >> 12) == 2;   // state image 1 unticked, 2 ticked
}

BOOL CTreeCtrl::SetCheck(HTREEITEM hItem, BOOL fCheck) {
    TVITEMW item{};
    item.mask = TVIF_HANDLE | TVIF_STATE;
    item.hItem = hItem;
    // Limits the change to the state image, so selection and expansion stay as they are. Ticking
    // writes index 2, which is 0x2000.
    item.stateMask = TVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(fCheck ? 2 : 1);
    return static_cast<BOOL>(SendMessage(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const {
    TVHITTESTINFO info{};
    // The point is in the control's client coordinates. The result is null when no item is there,
    // and the flags tell which part was hit.
    info.pt = pt;
    HTREEITEM h = reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
    if (pFlags) *pFlags = info.flags;
    return h;
}

BOOL CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode) {
    return static_cast<BOOL>(SendMessage(TVM_EXPAND, nCode, reinterpret_cast<LPARAM>(hItem)));
}
