#pragma once
// MutilListWnd: several window-less List grids stacked in one child window, each with its caption
// bar and header, under one shared vertical (pixels) and one shared horizontal (columns) scroll
// bar. The window owns the Lists given to AddList. It tracks one selected row across the lists,
// sorts a list by a click on its header, and tells its notify window:
//   UWM_PANE_CLICK (posted; wParam window, lParam 0) after every left click the bars do not take;
//   UWM_PANE_DBLCLK (posted; window, x | y << 16 on a double click, 0 for Enter and F5);
//   UWM_LIST_KEY (posted; window, 0) for the Delete key;
//   UWM_LIST_VISIBLE_CHANGED (posted; 0, 0) after a paint that follows a size change, a scroll
//     or the end of wheel scrolling.
// A header click on a sortable column without a comparator posts WM_LIST_SORT_REQUEST (sort id,
// direction) to the parent window. The page: list after list, each a caption of height h (its
// title height), a header band of height h and its visible rows. UI thread only.
#include <vector>

#include "CWnd.h"
#include "List.h"
#include "ScrollBarCtrl.h"
#include "quorPaintBuffer.h"

class QUORWB_API MutilListWnd : public CWnd {
    DECLARE_DYNAMIC(MutilListWnd)
public:
    MutilListWnd();
    ~MutilListWnd() override;

    enum : UINT_PTR { kWheelTimer = 401 };
    enum { kWheelStep = 20 };

    // Ownership passes to the window; null is ignored.
    void AddList(List* list);
    // Hit test in client coordinates against what the last scroll placed at the top. Outputs
    // keep their values when nothing is hit.
    void GetPointposition(int x, int y, int* list, int* row, int* column, int* header) const;
    // Draws one list from y downwards and advances y; stops at the bottom limit.
    void DrawListWnd(HDC dc, List* list, int& y, int bottom, int first, int fill);
    // Draws one row of `list` and advances y.
    void OnDrawItem(HDC dc, int rowIndex, tagListDIndex* row, int rightX, int& y, int& drawnCount, int position,
                    List* list);
    // Cells of row `position` of list `listIndex` whose texts or colours changed (a set of
    // ListColumnBit), painted at once: drawn alone into the picture kept from the last paint and
    // copied to the window, so that no WM_PAINT follows. Where the kept picture cannot stand for
    // the window (no paint yet, a paint owed for a new layout, a window nobody sees), and for
    // rows of merges and rows that grow with their texts, the row is invalidated for the next
    // paint instead. Nothing when no column is given or the last paint did not draw the row.
    void RepaintCells(int listIndex, long position, uint64_t columns);
    // The picture the window is copied from, kept across paints (made again only when the size
    // changes, given back while the window is hidden).
    const quordraw::MemoryPicture& picture() const { return picture_; }

    BOOL PreTranslateMessage(MSG* msg) override;
    bool OnKey(UINT key);

    // Page geometry: the total height of a list, the top of list i, the display positions of a
    // list's visible rows (page rows, then its fixed rows).
    static int ListHeight(const List& list);
    int ListTop(int index) const;
    static std::vector<int> VisibleRows(const List& list);
    int TotalHeight() const;

    std::vector<List*> lists;
    ScrollBarCtrl horzBar;
    ScrollBarCtrl vertBar;
    RECT clientRect = {};
    int clientWidth = 0, clientHeight = 0;
    HWND notifyWnd = nullptr;
    int scrollOffset = 0;
    int topList = 0, topRow = 0;   // topRow: index into the top list's visible rows, -1 none
    int showCaption = 1;
    int headerOnly = 0;
    int lastList = -1, lastRow = -1;
    int currentList = 0, currentRow = -1, currentColumn = -1;
    int horizontalBarShown = 0, verticalBarShown = 0;
    int wheelCountdown = 0;
    int visibleChanged[2] = {1, 0};

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnPaint();
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg LRESULT OnScrollBar(WPARAM horizontal, LPARAM position);
    afx_msg LRESULT OnScrollEnd(WPARAM, LPARAM);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg LRESULT OnKeyForward(WPARAM key, LPARAM);
    afx_msg LRESULT OnPrintClient(WPARAM dc, LPARAM);
    afx_msg LRESULT OnReleasePictures(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    // A row the last paint drew: its list, display position, storage index, place and the band
    // count it was drawn with.
    struct DrawnRow {
        const List* list;
        int position, storage, top, bottom, band;
    };
    void PaintBuffered(HDC target);
    void Paint(HDC dc);
    void Notify(UINT msg, WPARAM wParam, LPARAM lParam) const;
    void ScrollTo(int offset);
    void Changed();
    // The whole window painted again for a new layout (scroll, size, columns, selection, sort):
    // until then the kept picture no longer shows the rows where they will be.
    void Relayout();
    int PageHeight() const;
    void HeaderClick(List& list, int column);
    int ColumnAt(const List& list, int x) const;

    int origin_ = 0;   // page y drawn at the window's top (the top item's top)
    std::vector<DrawnRow> drawn_;   // rows drawn by the last paint
    int rowsRight_ = 0, rowsBottom_ = 0;   // last paint: where rows end left of the bar and above it
    quordraw::MemoryPicture picture_;
    bool pictureValid_ = false;
    bool relayoutOwed_ = false;
};
