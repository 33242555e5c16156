#include "ParamDlg_5.h"

#include <algorithm>

#include "CDataExchange.h"
#include "chartToolsResources.h"
#include "quorcalculation.h"

IMPLEMENT_DYNAMIC(ParamDlg_5, CDialog)

BEGIN_MESSAGE_MAP(ParamDlg_5, CDialog)
    ON_WM_SHOWWINDOW()
    ON_BN_CLICKED(IDC_PARAM_CONFIRM, &ParamDlg_5::OnConfirm)
END_MESSAGE_MAP()

ParamDlg_5::ParamDlg_5(CWnd* pParent) noexcept : CDialog(IDD_PARAM_DLG_5, pParent) {}

void ParamDlg_5::SetFormula(int count, const tagQuorCalcFormula* formula) {
    m_nCount = std::clamp(count, 0, kParams);
    for (int i = 0; i < kParams; ++i) {
        const tagQuorCalcParam* p = formula ? &formula->params[i] : nullptr;
        m_nEdit[i] = p ? p->value : 0;
        m_nMin[i] = p ? p->min : 0;
        m_nMax[i] = p ? p->max : 0;
    }
}

void ParamDlg_5::GetParams(int out[kParams]) const {
    if (!out) return;
    std::copy(m_nConfirmed, m_nConfirmed + kParams, out);
}

void ParamDlg_5::WriteParams(tagQuorCalcFormula* formula) const {
    if (!formula) return;
    for (int i = 0; i < m_nCount; ++i) formula->params[i].value = m_nConfirmed[i];
}

void ParamDlg_5::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    for (int i = 0; i < kParams; ++i) DDX_Text(pDX, IDC_PARAM_P1 + i, m_nEdit[i]);
}

void ParamDlg_5::OnShowWindow(BOOL bShow, UINT nStatus) {
    CDialog::OnShowWindow(bShow, nStatus);
    for (int i = 1; i < kParams; ++i) {
        if (HWND box = ::GetDlgItem(m_hWnd, IDC_PARAM_P1 + i)) ::EnableWindow(box, m_nCount > i);
    }
}

void ParamDlg_5::OnConfirm() {
    if (!UpdateData(TRUE)) return;   // the data exchange has said what is wrong
    // An indicator computed with a value outside its range (a period of 0 or of a million bars)
    // gives nothing useful or takes forever: used values are put into their entries' ranges.
    for (int i = 0; i < m_nCount; ++i) {
        if (m_nMin[i] <= m_nMax[i]) m_nEdit[i] = std::clamp(m_nEdit[i], m_nMin[i], m_nMax[i]);
    }
    std::copy(m_nEdit, m_nEdit + kParams, m_nConfirmed);
    UpdateData(FALSE);
    EndDialog(IDOK);
}

void ParamDlg_5::OnOK() { OnConfirm(); }

BOOL ParamDlg_5::PreTranslateMessage(MSG* pMsg) {
    // Enter confirms wherever the focus is, before the dialog's own key handling sees it.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && m_hWnd &&
        (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd))) {
        OnConfirm();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}
