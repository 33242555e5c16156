#pragma once
// quorChartDrawing: the drawing tools of one chart pane. It keeps the pane's drawn objects
// (tagDrawGDI, owned, in creation order: the order of painting and of hit testing), places new
// ones with the tool chosen in the main program's palette (the shared tool state at the head of
// quorCommonData), selects, reshapes, moves and deletes them under the mouse, paints them with
// their hit regions, and tells the pane's chart module about every change:
//   UWM_DRAW_SELECT  (posted; wParam the hovered or selected object, or -1)
//   UWM_DRAW_CHANGED (posted; objects placed, moved, deleted; the module saves its file)
//   UWM_PANE_VALUE_QUERY (sent; wParam points to a point's bar position, which the module may
//                         clamp in place, before the point is stored)
//
// The pane owns one (quorChartBase::SetDrawing; every pane makes its own when it is
// constructed) and calls it through quorChartDrawingHooks at fixed points of its input and
// paint passes. The chart modules reach it with quorChartDrawing::Of(pane) and call the list
// operations, GetDrawLinePrice and GetChannelPrices (CancelDrawing through the pane).
// UI thread only.
#include <windows.h>

#include "CArray.h"
#include "quorChartBase.h"
#include "quorDrawGeometry.h"
#include "quorGdiShare.h"
#include "quorwindowbase_api.h"
#include "tagDrawGDI.h"
#include "unique_handle.h"

struct quorDrawToolState;

class QUORWB_API quorChartDrawing : public quorChartDrawingHooks {
public:
    // The pane whose geometry, notify window and flags the tools use (null: a default view).
    explicit quorChartDrawing(quorChartBase* pane = nullptr);
    ~quorChartDrawing() override;
    // The drawing component of a pane, or null.
    static quorChartDrawing* Of(const quorChartBase* pane);
    quorChartDrawing(const quorChartDrawing&) = delete;
    quorChartDrawing& operator=(const quorChartDrawing&) = delete;

    // ---- the drawn-object list --------------------------------------------------------------
    // Appends a heap copy of the record (without its regions); the new index.
    int DrawGDI_Add(const tagDrawGDI& record);
    // Deletes the object at index (nothing for an index outside the array). The selection, the
    // hovered, moved and dragged objects are dropped, since their indexes no longer hold.
    void DrawGDI_RemoveAt(int index);
    // Deletes every object (null elements are skipped) and empties the array.
    void DrawGDI_RemoveAll();
    int DrawGDI_GetCount() const { return static_cast<int>(m_DrawGDIArray.GetSize()); }
    // The object at index, or null.
    tagDrawGDI* DrawGDI_GetAt(int index) const;

    // ---- for the chart modules --------------------------------------------------------------
    // Ends any drawing interaction: no object in progress or waiting for its third point, the
    // palette tool and its erase mode disarmed, nothing moved, dragged or selected.
    void CancelDrawing();
    // The same but the palette tool and its erase mode stay as they are.
    void CancelStep();
    // Changes posted to the notify window (UWM_DRAW_CHANGED) so far. A chart that reads its
    // objects again from its file compares it with the count it has written: until the posted
    // change is written, the file lacks the object just placed, moved or erased.
    int ChangesPosted() const { return m_nChangesPosted; }
    // For types 1-4: the price on the object's line at pixel x, or 0. `price` is set to 0 first.
    void GetDrawLinePrice(double x, const tagDrawGDI* object, double* price) const;
    // For type 9: the prices of the line and of its parallel at pixel x, the larger as upper;
    // both 0 for other types and where a line has no price.
    void GetChannelPrices(double x, const tagDrawGDI* object, double* upper, double* lower) const;
    // Pixels of every object from its positions and prices (the third point for channels only).
    void RecalcDrawPixels();

    // ---- for the pane ---------------------------------------------------------------------
    // Paints every object of the pane's period (every object on a minute pane) and rebuilds the
    // hit regions; objects not painted keep none, so nothing invisible can be picked.
    void PaintDrawObjects(HDC dc);
    // The first object whose hit region holds the point (its grab point is set), or -1.
    int HitTestDrawObject(POINT point);
    // 1 start, 2 end, 3 third point (channels) of object `index` under the point, or -1.
    int HitTestDrawHandle(POINT point, int index) const;
    // Moves the object whole by the point's offset from its grab point, from the saved copy.
    void MoveDrawObject(int index, POINT point);

    // ---- the pane's calls (quorChartDrawingHooks) ------------------------------------------
    int FollowMouse(quorChartBase& pane, UINT keyFlags, POINT point, bool buttonHeldOnCloseLine) override;
    int Hover(quorChartBase& pane, POINT point) override;
    int EndStep(quorChartBase& pane, POINT point) override;
    int ClickSteps(quorChartBase& pane, UINT keyFlags, POINT point) override;
    int ToolActive(const quorChartBase& pane) const override;
    int DeleteSelected(quorChartBase& pane) override;
    void Paint(quorChartBase& pane, HDC dc) override;
    void Cancel(quorChartBase& pane, bool keepTool) override;
    void RecalcPositions(quorChartBase& pane) override;

    // The pane's geometry, asked for whenever the tools need it.
    virtual DrawPaneView DrawView() const;
    // The palette state read and cleared by the tools: quorCommonData's when there is one.
    // Tests and embedders may point the tools at another record (null: back to the default).
    void SetDrawToolState(quorDrawToolState* state) { m_pToolState = state; }
    quorDrawToolState* DrawToolState() const;

    // The drawing state (all -1 / 0 when idle).
    CArray<tagDrawGDI*, tagDrawGDI*> m_DrawGDIArray;
    int m_bDrawing = 0;          // a new object or a grabbed handle follows the mouse
    int m_bThirdPoint = 0;       // a channel waits for its third click
    int m_nSelectedDraw = -1;
    int m_nHoverDraw = -1;
    int m_nMovingDraw = -1;      // moved whole
    int m_nDragHandle = -1;      // 1 start, 2 end, 3 third point of the selected object
    tagDrawGDI m_MovingCopy;     // the moved object as it was when the move began

protected:
    // The text of a new text figure: true with `text` filled when the user confirmed a text.
    // The default runs the text dialog (CSetTextDialog) over the pane.
    virtual bool AskDrawText(HWND parent, wchar_t (&text)[kDrawTextChars + 1]);

private:
    void PostDraw(UINT message, WPARAM wParam) const;
    // UWM_DRAW_CHANGED, counted.
    void PostChanged();
    void Repaint() const;
    // Converts the point, lets the module clamp the position, and stores all three.
    void StorePoint(const DrawPaneView& view, POINT pt, POINT* pixel, double* position, double* price) const;
    void DropIndexes();
    // The pane's placing flag mirrors a new object in progress.
    void SyncPane() const;
    void SetColourPens(COLORREF colour);
    void PaintObject(HDC dc, const DrawPaneView& view, tagDrawGDI& object, bool handles, bool selected);

    quorChartBase* m_pPane = nullptr;
    quorDrawToolState* m_pToolState = nullptr;
    int m_nChangesPosted = 0;
    // Shared with every other pane's drawing tools (quorGdiShare.h).
    quorwb::SharedGdiPen m_penSolid;     // 1 px in the object's colour
    quorwb::SharedGdiPen m_penDash;      // 1 px dashed
    quorwb::SharedGdiPen m_penWide;      // 5 px, the end dot
    quorwb::SharedGdiPen m_penHandle;    // 5 px white
    quorwb::SharedGdiFont m_labelFont;   // 宋体 12
    COLORREF m_textColour = 0x00FFFF;
    quorwb::SharedGdiIcon m_icons[4];    // up, up selected, down, down selected
};
