#pragma once
// quorListWnd: the grid as a child window. It paints itself double-buffered, turns mouse, wheel
// and keys into selection and scrolling, sorts on header clicks (itself when the column has a
// comparator, else by posting WM_LIST_SORT_REQUEST to its parent for a server-side order), opens
// the column value filter from a header's "∨" button, and tells its notify window:
//   UWM_PANE_CLICK (sent; wParam grid, lParam 0) after a left click on a data cell;
//   UWM_PANE_RBUTTONDOWN (posted; grid, y << 16 | x) for the right button on a data row;
//   UWM_PANE_DBLCLK (posted; grid, the point or 0 for Enter and F5);
//   UWM_LIST_KEY (posted; grid, 0) for the Delete key;
//   UWM_LIST_VISIBLE_CHANGED (posted; 0, 0) after the paint that follows the first paint, a
//     resize, a scroll, Page Up/Down, Up/Down, the wheel coming to rest, or the owner setting
//     visibleChanged;
//   UWM_PANE_AFTERDRAW (sent; grid, memory DC) after the grid is drawn, before the copy.
// Keys arrive through PreTranslateMessage (WM_KEYDOWN, WM_KEY_FORWARD) or as WM_KEY_FORWARD sent
// to the window. The owner sets the public fields below directly after construction.
// UI thread only.
#include <vector>

#include "CWnd.h"
#include "quorListGrid.h"
#include "quorPaintBuffer.h"
#include "unique_handle.h"

class QUORWB_API quorListWnd : public CWnd, public quorListGrid {
    DECLARE_DYNAMIC(quorListWnd)
public:
    quorListWnd();
    ~quorListWnd() override;

    enum : UINT_PTR { kWheelTimer = 400 };
    enum : UINT { kFilterCommandFirst = 2000, kFilterCommandLast = 2009 };
    enum { kMinRowHeight = 4, kFilterButtonWidth = 20 };

    // Sets the library's arrow cursor and creates the child window.
    int List_Create(ULONG style, const RECT& rect, CWnd* parent, UINT id);

    // As the grid's, and the scroll bars and tracker report to this window.
    int InitInstance(long columns, long headerRows, long initialCapacity, long growth);
    // As the grid's, and the window repaints.
    int SetCurIndex(long position);
    // Lays out and repaints only when redraw is set.
    void SetColumnWide(long col, long width, int redraw);

    // Styling; each repaints when redraw is set.
    void List_SetBkColor(COLORREF c1, COLORREF c2, int redraw);
    void List_SetBorderColor(COLORREF c, int redraw);
    void List_SetCutapartColor(COLORREF c, int redraw);
    void List_SetColumnHeight(int h, int redraw);
    void List_SetDataHeight(int h, int redraw);
    void List_SetTitleColor(COLORREF c1, COLORREF c2, int redraw);
    void List_SetTitleFont(const wchar_t* face, int h, int redraw);
    void List_SetFont(const wchar_t* face, int h, int redraw);
    void List_SetFocusColor(COLORREF c, int redraw);

    // A row whose cells changed: only its rectangle is invalidated, and the next paint draws only
    // that row into the picture kept from the last paint. A row the last paint did not draw (off
    // the page) needs no paint at all. Rows of merges, and grids whose rows grow with their texts,
    // invalidate the whole window.
    void InvalidateRow(long position);
    // Cells of a row whose texts or colours changed (a set of ListColumnBit), painted at once:
    // drawn alone into the picture kept from the last paint and copied to the window, so that no
    // WM_PAINT follows. Where the kept picture cannot stand for the window (no paint yet, a paint
    // owed for a new layout, a window nobody sees), rows of merges and rows that grow with their
    // texts, the row is invalidated as by InvalidateRow. Nothing when no column is given or the
    // last paint did not draw the row.
    void RepaintCells(long position, uint64_t columns);

    // One row, as the multi-list draws its Lists' rows too.
    void OnDrawItem(HDC dc, int storageIndex, tagListDIndex* row, int rightX, int& y, int& drawnCount,
                    int displayPosition);

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // A handled key: Enter, F5, Page Up/Down, arrows, Delete.
    bool OnKey(UINT key);
    // The display position of the row drawn at y by the last paint, -1 when none.
    int RowAtPoint(int y) const;
    // The column drawn at x, -1 when none.
    int ColumnAtPoint(int x) const;
    int HeaderHeight() const { return headerRowCount * titleHeight; }

    HWND notifyWnd = nullptr;
    int firstPaint = 1;
    int visibleChanged = 0;
    int wheelCountdown = 0;
    int filterMenuColumn = -1;
    int filterMenuHeaderRow = -1;

protected:
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg LRESULT OnTrace(WPARAM id, LPARAM value);
    afx_msg LRESULT OnScrollBar(WPARAM horizontal, LPARAM position);
    afx_msg LRESULT OnScrollEnd(WPARAM, LPARAM);
    afx_msg LRESULT OnKeyForward(WPARAM key, LPARAM);
    afx_msg LRESULT OnPrintClient(WPARAM dc, LPARAM);
    afx_msg LRESULT OnReleasePictures(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    // A row invalidated by InvalidateRow, with where and how the last paint drew it.
    struct DirtyRow {
        int position, storage, top, bottom, band;
        bool fixed;
    };
    // The picture the window is copied from, kept across paints: made again only when the size
    // changes. False when it cannot be made.
    bool EnsurePicture();
    // Whether the update region lies inside the dirty rows and they are still where the last paint
    // drew them, so that drawing them alone brings the picture up to date.
    bool DirtyRowsCover(HRGN update) const;
    RECT DirtyRect(const DirtyRow& row) const;
    static bool Merged(const tagListDIndex& row);
    // Draws the `columns` cells of a dirty row (the band and lines under them too) into dc,
    // clipped to them and to the row's rectangle; *box gets the bounds of that clip. False when
    // nothing of them shows.
    bool DrawDirtyRow(HDC dc, const DirtyRow& d, uint64_t columns, RECT* box);
    void PaintDirtyRows(HDC dc);
    // The header is drawn again only when what it is drawn from changed: HeaderKey says what
    // that is, DrawHeader copies the header kept by the last paint that drew it when that is
    // still the same, else draws it and keeps it.
    std::vector<BYTE> HeaderKey(int width, int height) const;
    void DrawHeader(HDC dc, int width, int height);
    void PaintBuffered(HDC target);
    void Paint(HDC dc);
    void PaintContent(HDC dc);
    void HeaderClick(CPoint point);
    void OpenFilter(int col, CPoint point);
    void Notify(UINT msg, WPARAM wParam, LPARAM lParam, bool send = false) const;
    void MarkVisibleChanged();
    void RecountVertOffset();

    std::vector<int> drawn_;        // display positions drawn by the last paint, in drawing order
    std::vector<int> drawnBands_;   // beside drawn_: the band count each row was drawn with
    int pageRows_ = 0;              // rows of the page drawn by the last paint, fixed rows not counted
    int rowsLimit_ = 0;             // last paint: where page rows end (fixed rows, bar or border)
    int fixedLimit_ = 0;            // last paint: where fixed rows end
    std::vector<DirtyRow> dirty_;
    quordraw::MemoryPicture picture_;
    bool pictureValid_ = false;
    quordraw::MemoryPicture header_;   // the header as last drawn, and what it was drawn from
    std::vector<BYTE> headerKey_;
};
