#pragma once
// Resource ids of the minute chart (minutechart.rc).
#define IDD_MIN_CHART 6173   // CDlgMinChart: the dialog that hosts a minute chart
