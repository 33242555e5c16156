// The dialog that hosts a minute chart.
#include "CDlgMinChart.h"

#include "corvaneMinuteChart.h"
#include "minutechartResources.h"

// Creates the chart as a child window while the dialog initialises, then refits it to the client
// area as the dialog is resized.
BEGIN_MESSAGE_MAP(CDlgMinChart, CDialog)
    ON_WM_SIZE()
END_MESSAGE_MAP()

CDlgMinChart::CDlgMinChart(CWnd* parent) : CDialog(IDD_MIN_CHART, parent) {}

corvaneMinuteChart* CDlgMinChart::chart() const {
    return chart_ ? dynamic_cast<corvaneMinuteChart*>(quorModuleWnd::FromHandle(chart_)) : nullptr;
}

BOOL CDlgMinChart::OnInitDialog() {
    CDialog::OnInitDialog();
    chart_ = ::CreateWindowExW(0, kMinuteChartClass, L"minute", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m_hWnd, nullptr,
                               nullptr, nullptr);
    // chart() finds the module through the window handle, so the flag can be set only after
    // creation.
    if (corvaneMinuteChart* module = chart()) module->dialogMode = 1;
    if (chart_) {
        RECT client = {};
        ::GetClientRect(m_hWnd, &client);
        ::MoveWindow(chart_, 0, 0, client.right, client.bottom, TRUE);
        ::ShowWindow(chart_, SW_SHOW);
    }
    return TRUE;
}

void CDlgMinChart::OnSize(UINT type, int cx, int cy) {
    CDialog::OnSize(type, cx, cy);
    // A size message that comes before OnInitDialog has created the chart finds chart_ null and
    // moves nothing.
    if (chart_ && ::IsWindow(chart_)) ::MoveWindow(chart_, 0, 0, cx, cy, TRUE);
}
