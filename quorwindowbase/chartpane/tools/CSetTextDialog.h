#pragma once
// CSetTextDialog ("添加文字", template 6009): asks for the text of a text figure. One multi-line
// edit box (Enter starts a new line) and OK; after OK m_strText holds the entry. A figure keeps
// at most 31 characters, so the box takes no more than that.
#include "CDialog.h"
#include "CString.h"
#include "quorwindowbase_api.h"

class QUORWB_API CSetTextDialog : public CDialog {
    DECLARE_DYNAMIC(CSetTextDialog)
public:
    explicit CSetTextDialog(CWnd* pParent = nullptr) noexcept;
    BOOL OnInitDialog() override;

    CString m_strText;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
