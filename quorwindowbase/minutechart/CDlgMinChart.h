#pragma once
// CDlgMinChart: a resizable dialog (template IDD_MIN_CHART) that hosts one minute-chart module
// window ("@MinuteChart_corvane", which the program registers) over its whole client area and
// puts it in dialog mode: the chart then stays on its day and ignores the keys that would leave
// it. The library exports it; the program creates none.
#include "CDialog.h"
#include "quorwindowbase_api.h"

class corvaneMinuteChart;

class QUORWB_API CDlgMinChart : public CDialog {
public:
    explicit CDlgMinChart(CWnd* parent = nullptr);

    // The hosted chart window and its module; null before the dialog is created or when the
    // class is not registered.
    HWND chartWnd() const { return chart_; }
    corvaneMinuteChart* chart() const;

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    HWND chart_ = nullptr;
};
