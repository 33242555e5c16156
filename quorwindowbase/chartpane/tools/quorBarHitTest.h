#pragma once
// The mouse-tracking step of the chart modules: turns the pane's last mouse point into a bar
// index, releases the mouse capture when the mouse leaves the plot (or the remembered point
// lies over the drawing palette), sets the arrow cursor when it enters, and repaints the chart
// (or asks the caller to).
#include <windows.h>

#include <functional>

#include "quorwindowbase_api.h"

class quorChartBase;

struct BarHitView {
    HWND pane = nullptr;       // the remembered point is in its client coordinates
    POINT lastPoint = {};      // the point the pane's mouse-move handling stored last
    int width = 0;
    int height = 0;
    int marginLeft = 0;
    int marginRight = 0;
    int marginTop = 0;
    int marginBottom = 0;
    double barWidth = 1.0;
    double barGap = 1.0;
    int barCount = 0;
};

// -1 when the pane's last point is the remembered one (nothing done); else 1. `remembered`
// becomes the last point. With `index` given and the point inside the plot (edges included):
// the bar under it, (x - left margin [- gap / 2 when centred]) / (gap + bar width) truncated;
// outside 0..count-1 it becomes count - 1, or -1 when there are no bars or noClamp is set.
// Both points outside the plot: index -1 and no repaint. Otherwise *repaintRequest is set to 1
// when given, else `repaint` runs.
QUORWB_API int GetBarIndexByPointCore(const BarHitView& view, POINT* remembered, int* index, int centred,
                                      int* repaintRequest, int noClamp, const std::function<void()>& repaint);

// The chart modules' form: the view from `pane` (its last mouse point, margins, bar pitch and
// count); the repaint paints `repaintPane` at once into its window.
QUORWB_API int GetBarIndexByPoint(quorChartBase* pane, quorChartBase* repaintPane, POINT* remembered, int* index,
                                  int centred, int* repaintRequest, int noClamp);
