#pragma once
// CTreeCtrl: the tree-view control, with the check-box items (TVS_CHECKBOXES) the list filter
// uses.
#include "CWnd.h"

#include <commctrl.h>

class MFCSHIM_API CTreeCtrl : public CWnd {
    DECLARE_DYNAMIC(CTreeCtrl)
public:
    CTreeCtrl() noexcept;
    ~CTreeCtrl() override;

    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    HTREEITEM InsertItem(LPCWSTR lpszItem, HTREEITEM hParent = TVI_ROOT, HTREEITEM hInsertAfter = TVI_LAST);
    BOOL DeleteItem(HTREEITEM hItem);
    BOOL DeleteAllItems();
    UINT GetCount() const;
    HTREEITEM GetRootItem() const;
    HTREEITEM GetChildItem(HTREEITEM hItem) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const;
    HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const;
    HTREEITEM GetSelectedItem() const;
    BOOL SelectItem(HTREEITEM hItem);
    CString GetItemText(HTREEITEM hItem) const;
    BOOL SetItemText(HTREEITEM hItem, LPCWSTR lpszItem);
    DWORD_PTR GetItemData(HTREEITEM hItem) const;
    BOOL SetItemData(HTREEITEM hItem, DWORD_PTR dwData);
    // Check boxes: TRUE when ticked.
    BOOL GetCheck(HTREEITEM hItem) const;
    BOOL SetCheck(HTREEITEM hItem, BOOL fCheck = TRUE);
    // The item at a client point; pFlags gets TVHT_* (TVHT_ONITEMSTATEICON: on the check box).
    HTREEITEM HitTest(CPoint pt, UINT* pFlags = nullptr) const;
    BOOL Expand(HTREEITEM hItem, UINT nCode);

protected:
    // A tree made from a dialog template may lack the check-box images although its style asks
    // for them; binding gives it them.
    void PreSubclassWindow() override;

private:
    void EnsureCheckBoxes();
    bool creating_ = false;
};
