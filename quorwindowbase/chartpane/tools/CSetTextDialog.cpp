/*
 * Once the controls exist the edit box is limited to kDrawTextChars characters, and the data
 * exchange carries the text between that box and m_strText in either direction.
 */
#include "CSetTextDialog.h"

#include "CDataExchange.h"
#include "chartToolsResources.h"
#include "tagDrawGDI.h"

IMPLEMENT_DYNAMIC(CSetTextDialog, CDialog)

CSetTextDialog::CSetTextDialog(CWnd* pParent) noexcept : CDialog(IDD_SET_TEXT, pParent) {}

BOOL CSetTextDialog::OnInitDialog() {
    const BOOL result = CDialog::OnInitDialog();
    ::SendDlgItemMessageW(m_hWnd, IDC_SET_TEXT_EDIT, EM_LIMITTEXT, kDrawTextChars, 0);
    return result;
}

void CSetTextDialog::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_SET_TEXT_EDIT, m_strText);
}
