#pragma once
// ParamDlg_5 ("指标参数设置", template 6130): edits up to five integer parameters of an indicator
// formula for the history chart. SetFormula takes the count and the current values; the boxes
// beyond the count are disabled; Enter (even in a box) or "确定" reads the five boxes, puts each
// used value into its entry's range, and ends the dialog with IDOK; Esc cancels. After IDOK,
// GetParams gives the five confirmed values and WriteParams puts them into the formula.
#include "CDialog.h"
#include "quorwindowbase_api.h"

struct tagQuorCalcFormula;

class QUORWB_API ParamDlg_5 : public CDialog {
    DECLARE_DYNAMIC(ParamDlg_5)
public:
    static constexpr int kParams = 5;

    explicit ParamDlg_5(CWnd* pParent = nullptr) noexcept;

    // The count (kept within 0..5: the dialog has five boxes) and the current values, minima
    // and maxima of the formula's first five parameter entries.
    void SetFormula(int count, const tagQuorCalcFormula* formula);
    // The five confirmed values.
    void GetParams(int out[kParams]) const;
    // Writes the confirmed values into the current values of the formula's first `count`
    // entries (never more than five).
    void WriteParams(tagQuorCalcFormula* formula) const;
    int GetCount() const { return m_nCount; }

    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnOK() override;

    int m_nConfirmed[kParams] = {};
    int m_nCount = 0;
    int m_nEdit[kParams] = {};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnConfirm();
    DECLARE_MESSAGE_MAP()

private:
    int m_nMin[kParams] = {};
    int m_nMax[kParams] = {};
};
