#pragma once
// ChartCorssCursor: the cross-hair of one chart pane, drawn straight onto the pane's window over
// the pane's last picture. Redraw puts the picture back (which removes the previous cursor) and
// draws the two lines in white, and a grey dot where the chart asks for one. The line pen is
// the chart's (SetPen); the dot pen is the cursor's own.
#include <windows.h>

#include "quorGdiShare.h"
#include "quorwindowbase_api.h"

class quorChartBase;

class QUORWB_API ChartCorssCursor {
public:
    ChartCorssCursor();
    // A copy makes its own dot pen and shares the chart's line pen; the segments are copied.
    ChartCorssCursor(const ChartCorssCursor& other);
    ChartCorssCursor& operator=(const ChartCorssCursor& other);
    virtual ~ChartCorssCursor();

    void SetPen(HPEN pen) { m_hLinePen = pen; }

    // Draws on `dc` in R2_WHITE (every pixel of the lines becomes white). Nothing without a line
    // pen. With redrawOld the remembered segments are drawn again first. Then the horizontal
    // segment is drawn and remembered when both its points are given (else forgotten), and the
    // vertical one alike.
    virtual void Draw(HDC dc, const POINT* hStart, const POINT* hEnd, const POINT* vStart, const POINT* vEnd,
                      int redrawOld);
    // Copies the picture (width x height from `picture`) onto the window, draws the two lines and
    // the dot (when given). Without a picture (the pane dropped it at a resize and has not painted
    // since) nothing is drawn: the pane's next paint brings the cursor back.
    virtual void Redraw(HWND window, HDC picture, int width, int height, const POINT* hStart, const POINT* hEnd,
                        const POINT* vStart, const POINT* vEnd, int ignored, const POINT* dot);
    // The charts' form: the pane's window and its last picture (its memory DC, full size).
    virtual void Redraw(quorChartBase* pane, const POINT* hStart, const POINT* hEnd, const POINT* vStart,
                        const POINT* vEnd, int ignored, const POINT* dot);
    // Takes and releases the pane window's DC; draws nothing.
    void DrawOnPane(quorChartBase* pane);

    HPEN m_hLinePen = nullptr;   // the chart's
    quorwb::SharedGdiPen m_hDotPen;   // 9 px, 0xDBDBDB, shared with the other cursors
    int m_hSeg[4] = {-1, -1, -1, -1};   // x1, y1, x2, y2 of the last horizontal line; -1: none
    int m_vSeg[4] = {-1, -1, -1, -1};
};
