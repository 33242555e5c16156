#pragma once
// Dialog data exchange. UpdateData(FALSE) moves member values into the controls, UpdateData(TRUE)
// reads and checks them back. A failed check puts the focus on the offending control and
// sticks: every later DDX call of the same exchange does nothing and UpdateData returns FALSE,
// so members are either all read or the dialog stays open.
#include "CString.h"

class CWnd;

class MFCSHIM_API CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) noexcept;

    BOOL m_bSaveAndValidate;   // TRUE: controls -> members
    CWnd* m_pDlgWnd;
    BOOL m_bFailed = FALSE;

    // The control's window, or null (and the exchange failed) when the dialog has none.
    HWND PrepareCtrl(int nIDC) noexcept;
    HWND PrepareEditCtrl(int nIDC) noexcept { return PrepareCtrl(nIDC); }
    // Marks the exchange failed and puts the focus on the last prepared control.
    void Fail() noexcept;

private:
    HWND lastControl_ = nullptr;
};

MFCSHIM_API void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) noexcept;
// Integers: optional white space and sign, decimal digits, optional white space. Anything else
// or a value outside int shows "请输入一个整数。" in a message box owned by the dialog, then fails
// the exchange with the focus and the selection on the field.
MFCSHIM_API void DDX_Text(CDataExchange* pDX, int nIDC, int& value) noexcept;
// Binds a member control object to the dialog's control (subclassing it) on first exchange.
MFCSHIM_API void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) noexcept;
