#pragma once
// CQuorListFilter: the modal dialog (template 6011, "筛选") that a list's header "∨" button opens.
// It lists the distinct texts of one column as check-box items under one select-all item with an
// empty caption, and on OK returns the texts ticked, in list order. An empty choice means none.
//
//   CQuorListFilter dialog;
//   dialog.SetPosition(screenPoint);
//   for (...) dialog.AddValue(text);     // duplicates (case-insensitive) are dropped
//   if (dialog.DoModal() == IDOK && !dialog.Chosen().empty()) ...
#include <string>
#include <unordered_set>
#include <vector>

#include "CDialog.h"
#include "CTreeCtrl.h"
#include "quorwindowbase_api.h"

class QUORWB_API CQuorListFilter : public CDialog {
public:
    CQuorListFilter();
    ~CQuorListFilter() override;

    enum { kWidth = 205, kHeight = 320 };

    void SetPosition(POINT screen) { position_ = screen; }
    void AddValue(const wchar_t* value);
    const std::vector<std::wstring>& Values() const { return values_; }
    const std::vector<std::wstring>& Chosen() const { return chosen_; }

    BOOL OnInitDialog() override;
    void OnOK() override;

    CTreeCtrl m_tree;

protected:
    afx_msg void OnTreeClick(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    std::vector<std::wstring> values_;
    std::unordered_set<std::wstring> folded_;   // the values upper-cased, to drop duplicates
    std::vector<std::wstring> chosen_;
    POINT position_ = {};
};
