#pragma once
// The grid drawing both hosts share: header cells with their sort and filter marks, and one data
// row with its band, selection, merges, tree marks, icons and trend icons. Not exported; UI thread.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "ScrollBarCtrl.h"
#include "quorPaintBuffer.h"
#include "quorListGrid.h"

namespace quorlist {

// The title without its "↑"/"↓" marks; *mark gets the last one found (0 when none).
std::wstring StripSortMarks(const wchar_t* title, wchar_t* mark);
// Appends "↓" (direction 1) or "↑" (0) after taking the old marks off; a title already at 31
// characters loses its last character to make room for the mark.
void MarkSortedTitle(tagListColumn& column, int direction);
// Takes the marks off every title of a header row.
void ClearSortMarks(quorListGrid& grid, int headerRow);

// Header rows at y = top (header row r spans top + r x title height), for columns with a width.
// `drawFilterMarks`: the window grid's "∨" buttons. `grip`: the resize grip at column edges.
void DrawHeaderRows(HDC dc, quorListGrid& grid, int top, int bandHeight, bool grip);

// One data row from y downwards (storage index, display position); advances y and drawnCount.
// rightX is where the selection fill ends. The row's top and bottom are stored in the row.
void DrawRow(HDC dc, quorListGrid& grid, int storage, int position, int rightX, int& y, int& drawnCount);
// As DrawRow, but of the cells only those of `columns` (ListColumnBit): the band, selection and
// line under the row are drawn whole, so the caller clips to the cells' boxes (CellBox), which
// nothing else of the row draws into.
void DrawRowCells(HDC dc, quorListGrid& grid, int storage, int position, int rightX, int& y, int& drawnCount,
                  uint64_t columns);
// Where column c's cell of a drawn row lies; empty when the column is not drawn.
RECT CellBox(const quorListGrid& grid, const tagListDIndex& row, int c);

// The picture a list window is copied from, kept across paints: made again only when the size
// changes, and then holding nothing yet (`valid`, that it holds the window's last full paint, is
// cleared). False when GDI refuses it.
bool EnsureKeptPicture(HWND hwnd, int width, int height, quordraw::MemoryPicture& picture, bool& valid);
// The whole window painted by `paint` into its kept picture, then `area` of that (all when null)
// copied to target; into a picture for this paint alone when none can be kept.
void PaintWholeKept(HDC target, const RECT* area, HWND hwnd, int width, int height, quordraw::MemoryPicture& picture,
                    bool& valid, const std::function<void(HDC)>& paint);

// Whether any cell of the row takes part in a merge.
bool RowHasMerges(const tagListDIndex& row);
// Draws again, alone, the `columns` cells (ListColumnBit; kAllListColumns for the whole row) of a
// row the last full paint drew at its top with `band` rows before it: clipped to `limit` and to
// the cells' boxes, first `under` (what the full paint filled the window with), then the row as
// DrawRowCells draws it up to rightX. Single-line rows without merges only. *box gets the bounds
// of what was drawn; false when nothing of them shows.
bool RedrawRowCells(HDC dc, quorListGrid& grid, int storage, int position, int band, const RECT& limit,
                    COLORREF under, int rightX, uint64_t columns, RECT* box);

// The band colour a row was last drawn with (for the merged rectangles of later rows).
COLORREF RowBand(const quorListGrid& grid, const tagListDIndex& row, int drawnCount);

// Holds the mouse capture while `point` lies in the width x height client area, releases it
// outside.
void CaptureWhileInside(HWND hwnd, POINT point, int width, int height);
// Whether `msg` is a mouse move inside a shown horizontal bar; *point gets its position.
bool MoveOverBar(const MSG& msg, int barShown, const ScrollBarCtrl& bar, POINT* point);

}  // namespace quorlist
