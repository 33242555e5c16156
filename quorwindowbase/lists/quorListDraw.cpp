/*
 * Draws the header and rows of a list grid with GDI, keeps the sort mark inside the column titles,
 * and maintains a picture that a window can be copied from. DrawRowCells does the work for a row:
 * it places it at y, paints its back, then sends each wanted cell through the merge check to
 * DrawCell. It stores top and bottom in the row, and CellBox, RedrawRowCells and the merge code
 * read them later, so a row must have been drawn once before it can be partly redrawn.
 * PaintWholeKept fills the kept picture, and RedrawRowCells paints changed cells on a DC under a
 * clip region. The caller carries y and the drawn count from row to row, and the count picks the
 * alternating band colour.
 */
#include "quorListDraw.h"

#include <algorithm>
#include <cwchar>

#include "quorIconStamp.h"
#include "quorResources.h"
#include "quorShared.h"
#include "unique_handle.h"

namespace quorlist {

namespace {

// The sort direction lives in the title text as one of these characters: MarkSortedTitle appends
// it, and DrawHeaderRows takes it out again and draws an arrow picture in its place.
constexpr wchar_t kUp = L'\x2191';     // ↑
constexpr wchar_t kDown = L'\x2193';   // ↓
constexpr wchar_t kFilterMark[] = L"\x2228";   // ∨

// An opaque ExtTextOutW without text fills the rectangle with the background colour, so no brush
// has to be made. The DC keeps c as its background colour afterwards.
void Fill(HDC dc, const RECT& r, COLORREF c) {
    ::SetBkColor(dc, c);
    ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

void Line(HDC dc, int x1, int y1, int x2, int y2) {
    ::MoveToEx(dc, x1, y1, nullptr);
    ::LineTo(dc, x2, y2);
}

// 1 centres and 2 aligns right; every other value falls back to left.
UINT AlignFlags(UINT format) { return format == 1 ? DT_CENTER : format == 2 ? DT_RIGHT : DT_LEFT; }

int TextWidth(HDC dc, const std::wstring& text) {
    SIZE size = {};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

// The header's small pictures (sort arrows, the resize grip) drawn with black as the see-through
// colour, from one memory DC for the whole header: a DC per picture cost more than the pictures.
class KeyedBitmaps {
public:
    explicit KeyedBitmaps(HDC dc) : dc_(dc) {}
    ~KeyedBitmaps() {
        // Runs before the members are destroyed, so the DC has its first bitmap back, and the
        // shared picture is released from it, by the time memory_ lets the DC go.
        if (memory_ && old_) ::SelectObject(memory_.get(), old_);
    }
    KeyedBitmaps(const KeyedBitmaps&) = delete;
    KeyedBitmaps& operator=(const KeyedBitmaps&) = delete;

    void Draw(HBITMAP bitmap, int x, int y, int w, int h) {
        if (!bitmap) return;
        // The memory DC is made on the first picture, so a header without arrows or grips costs
        // none.
        if (!memory_) memory_.reset(::CreateCompatibleDC(dc_));
        if (!memory_) return;
        // Selecting and measuring are skipped while the same bitmap is drawn again, as happens
        // with the grip from column to column.
        if (bitmap != current_) {
            BITMAP info = {};
            ::GetObjectW(bitmap, sizeof info, &info);
            HGDIOBJ previous = ::SelectObject(memory_.get(), bitmap);
            // Just the first replaced object is the DC's own; later ones are pictures selected
            // here and must not overwrite it.
            if (!old_) old_ = previous;
            current_ = bitmap;
            size_ = {info.bmWidth, info.bmHeight};
        }
        ::TransparentBlt(dc_, x, y, w, h, memory_.get(), 0, 0, size_.cx, size_.cy, RGB(0, 0, 0));
    }

private:
    HDC dc_;
    quor::unique_hdc memory_;
    HGDIOBJ old_ = nullptr;
    HBITMAP current_ = nullptr;
    SIZE size_ = {};
};

// The column record whose left/right place a data cell.
const tagListColumn* CellColumn(const quorListGrid& grid, int c) {
    // sortKeyHeaderRow names, for each column, the header row whose record gives its left and
    // right. A column beyond that list, or whose record has right 0, has no place, and callers
    // skip it.
    if (grid.columns.empty() || c >= static_cast<int>(grid.sortKeyHeaderRow.size())) return nullptr;
    const tagListColumn* rec = grid.Column(grid.sortKeyHeaderRow[c], c);
    return rec && rec->right ? rec : nullptr;
}

COLORREF DefaultTextColour(const quorListGrid& grid, int c) {
    // The colour comes from the lowest header row. A titleColor of 0 counts as not set, so black
    // titles give light grey data text.
    const tagListColumn* rec = grid.Column(static_cast<int>(grid.columns.size()) - 1, c);
    return rec && rec->titleColor ? rec->titleColor : RGB(220, 220, 220);
}

}  // namespace

// Returns the title without any arrow characters; a null title gives an empty string. *mark, when
// asked for, receives the last arrow found, or 0 if there was none.
std::wstring StripSortMarks(const wchar_t* title, wchar_t* mark) {
    std::wstring out;
    if (mark) *mark = 0;
    for (const wchar_t* p = title; p && *p; ++p) {
        if (*p == kUp || *p == kDown) {
            if (mark) *mark = *p;
        } else {
            out += *p;
        }
    }
    return out;
}

void MarkSortedTitle(tagListColumn& column, int direction) {
    std::wstring text = StripSortMarks(column.title, nullptr);
    // Two places are kept free, one for the arrow and one for the terminating zero. Without the
    // cut, lstrcpynW would drop the arrow from a title that fills the buffer.
    if (text.size() > kListTitleChars - 2) text.resize(kListTitleChars - 2);
    // The old mark was stripped above, so repeated sorting replaces the arrow instead of adding
    // more. Any non-zero direction shows as down.
    text += direction ? kDown : kUp;
    lstrcpynW(column.title, text.c_str(), kListTitleChars);
    column.titleLength = lstrlenW(column.title);
}

void ClearSortMarks(quorListGrid& grid, int headerRow) {
    for (int c = 0; c < grid.ColumnCount(); ++c) {
        tagListColumn* rec = grid.Column(headerRow, c);
        if (!rec) continue;
        // Titles without a mark are written back unchanged, so the whole header row can be cleared
        // without knowing which column was sorted.
        std::wstring text = StripSortMarks(rec->title, nullptr);
        lstrcpynW(rec->title, text.c_str(), kListTitleChars);
        rec->titleLength = lstrlenW(rec->title);
    }
}

void DrawHeaderRows(HDC dc, quorListGrid& grid, int top, int bandHeight, bool grip) {
    const int rowsCount = grid.HeaderRowCount();
    if (rowsCount <= 0) return;
    quor::select_guard font(dc, grid.titleFont.get());
    quor::select_guard pen(dc, grid.separatorPen.get());
    ::SetBkMode(dc, TRANSPARENT);
    KeyedBitmaps pictures(dc);
    for (int r = 0; r < rowsCount; ++r) {
        for (int c = 0; c < grid.ColumnCount(); ++c) {
            tagListColumn& rec = *grid.Column(r, c);
            // A record without a positive width draws nothing.
            if (!rec.right || rec.right <= rec.left) continue;
            // mergeHeight counts the extra rows below the first. With top 0 and bands of 20, a
            // cell in row 0 with mergeHeight 1 runs from 0 to 40.
            RECT cell = {rec.left, top + r * bandHeight, rec.right, top + (r + 1 + rec.mergeHeight) * bandHeight};
            if (grid.headerBorders) {
                quor::select_guard brush(dc, ::GetStockObject(NULL_BRUSH));
                // Rectangle leaves out its right and bottom edge, so the added 1 puts the border
                // on the neighbour's first pixel and both share one line. Cells that reach the
                // last header row take one pixel off, which keeps their lower border inside the
                // header.
                int bottom = cell.bottom - (r + rec.mergeHeight == rowsCount - 1 ? 1 : 0);
                ::Rectangle(dc, cell.left, cell.top, cell.right + 1, bottom + 1);
            }
            RECT text = cell;
            text.left += 3;
            text.right -= 3;
            if (rec.filterCount > 0) {
                RECT mark = {cell.right - 20, cell.top, cell.right - 3, cell.bottom};
                ::SetTextColor(dc, rec.titleColor);
                ::DrawTextW(dc, kFilterMark, 1, &mark, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
                // The title ends where the filter mark begins, so a long title gets its ellipsis
                // before the mark.
                text.right = cell.right - 20;
            }
            wchar_t mark = 0;
            std::wstring title = StripSortMarks(rec.title, &mark);
            // A title that spans several columns or rows is centred whatever its own format says.
            const UINT align = (rec.mergeWidth || rec.mergeHeight) ? DT_CENTER : AlignFlags(rec.format);
            // The arrow character has already been taken out of the title, so on a column that is
            // not sortable the mark simply does not show.
            if (mark && rec.sortable) {
                HBITMAP arrow = quorwb::SharedBitmap(mark == kDown ? IDB_SORT_DOWN : IDB_SORT_UP);
                BITMAP info = {9, 12};
                if (arrow) ::GetObjectW(arrow, sizeof info, &info);
                const int w = info.bmWidth, h = info.bmHeight;
                int x;
                if (align == DT_RIGHT) {
                    // The space keeps a gap between the title and the arrow, which takes the right
                    // edge; the text area then shrinks by the arrow's width.
                    title += L' ';
                    x = text.right - w;
                    text.right -= w;
                } else {
                    // The width is capped because a title too long for the cell is cut with an
                    // ellipsis. With a text area of 3 to 97 and a title 40 wide, the arrow starts
                    // at 50 + 20 + 5 = 75 when centred and at 3 + 40 + 5 = 48 when left-aligned.
                    int tw = std::min(TextWidth(dc, title), static_cast<int>(text.right - text.left));
                    x = align == DT_CENTER ? (text.left + text.right) / 2 + tw / 2 + 5 : text.left + tw + 5;
                }
                pictures.Draw(arrow, x, (cell.top + cell.bottom - h) / 2, w, h);
            }
            ::SetTextColor(dc, rec.titleColor);
            ::DrawTextW(dc, title.c_str(), static_cast<int>(title.size()), &text,
                        align | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
            if (grip && grid.columnResizing && bandHeight > 3) {
                // The grip is half a band high and starts a quarter down, so a band of 20 gives 10
                // pixels from 5 below the top. It straddles the column's right edge by one pixel
                // on each side.
                const int side = bandHeight / 2;
                pictures.Draw(quorwb::SharedBitmap(IDB_TITLE_GRIP), rec.right - 1, cell.top + bandHeight / 4, 2,
                                side);
            }
        }
    }
}

// Parent, child and fixed rows have their own colour whatever the count. Normal rows alternate: an
// even drawnCount takes backColor[0], an odd one backColor[1].
COLORREF RowBand(const quorListGrid& grid, const tagListDIndex& row, int drawnCount) {
    switch (row.indexType) {
    case __index_type_parent__: return grid.parentColor;
    case __index_type_child__: return grid.childColor;
    case __index_type_fixed__: return grid.fixedColor;
    default: return (drawnCount & 1) && grid.backColor[0] != grid.backColor[1] ? grid.backColor[1] : grid.backColor[0];
    }
}

namespace {

// The row's height: its own or the grid's, or as tall as its tallest wrapped text when rows may
// take several lines.
int MeasureRowHeight(HDC dc, const quorListGrid& grid, const tagListDIndex& row) {
    int height = grid.RowHeight(row);
    // Texts are measured in the font selected in the DC, so DrawRowCells selects the data font
    // before it calls this.
    if (grid.singleLineRows) return height;
    for (int c = 0; c < grid.ColumnCount(); ++c) {
        const tagListColumn* rec = CellColumn(grid, c);
        if (!rec) continue;
        // The 6 is the margin of 3 on each side that DrawCell leaves around the text; the minimum
        // of 1 keeps the width positive in very narrow columns.
        RECT measure = {0, 0, std::max(1, rec->right - rec->left - 6), 0};
        const std::wstring& text = row.Cell(c).text;
        ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measure, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        // DrawCell also takes 3 off above and below, so a wrapped text 30 high needs a row of 36.
        height = std::max<int>(height, measure.bottom + 6);
    }
    return height;
}

// The band, the selection and the line under the row.
void DrawRowBack(HDC dc, const quorListGrid& grid, const tagListDIndex& row, int position, int rightX, int drawnCount) {
    const COLORREF band = RowBand(grid, row, drawnCount);
    // A normal row in the first back colour is not filled, so that ground must already be on the
    // DC; RedrawRowCells lays it down itself for this reason.
    const bool fillBand = band != grid.backColor[0] || row.indexType != __index_type_normal__;
    RECT rect = {1, row.top, rightX, row.bottom};
    if (fillBand) Fill(dc, rect, band);
    // The selection is painted over the band and under the cells, so a cell's own back colour
    // still covers it. Fixed rows never show it.
    if (position == grid.currentRow && !grid.focusColorOff && row.indexType != __index_type_fixed__)
        Fill(dc, rect, grid.focusColor);
    ::SetBkMode(dc, TRANSPARENT);
    if (grid.rowLines) {
        quor::select_guard pen(dc, grid.rowLinePen.get());
        Line(dc, 1, row.bottom - 1, rightX, row.bottom - 1);
    }
}

// A cell a merge covers: the merge is drawn by its last cell, over the whole merged box (*box
// grows to it) with the head's text. The head cell, or null when this cell draws nothing.
const tagListCell* MergeHeadToDraw(HDC dc, const quorListGrid& grid, const tagListDIndex& row, int position, int c,
                                   int drawnCount, RECT* box) {
    const tagListCell* cell = &row.Cell(c);
    // A covered cell stores how far it lies from the head, so subtracting both distances leads
    // back to it.
    const int headPos = position - cell->mergedRowDistance;
    const int headCol = c - cell->mergedColumnDistance;
    const tagListDIndex* headRow = grid.RowAt(headPos);
    if (!headRow || headCol < 0) return nullptr;
    const tagListCell& head = headRow->Cell(headCol);
    // Both distances match the head's extent just in the bottom right cell. For a head at position
    // 4, column 1 with mergeWidth 2 and mergeHeight 1, that is position 5, column 3; column 2 of
    // that row has distance 1 and draws nothing.
    if (cell->mergedColumnDistance != head.mergeWidth || cell->mergedRowDistance != head.mergeHeight) return nullptr;
    const tagListColumn* headRec = CellColumn(grid, headCol);
    box->left = headRec ? headRec->left : box->left;
    // The head row's top was stored when that row was drawn, so rows must be drawn from the top
    // down. If it has no height or does not lie above this row, the box keeps this row's top.
    if (cell->mergedRowDistance && headRow->bottom > headRow->top && headRow->top < row.top) box->top = headRow->top;
    // The fill wipes the bands and lines that the covered rows have already painted inside the
    // box. The count is taken back by the row distance, so the box gets the head row's band and
    // not this row's.
    Fill(dc, {box->left, box->top, box->right, box->bottom - (grid.rowLines ? 1 : 0)},
         RowBand(grid, *headRow, drawnCount - cell->mergedRowDistance));
    return &head;
}

// The tree mark in a parent's or child's first column ("+" closed, lines open); moves the text's
// left edge past it.
void DrawTreeMark(HDC dc, const quorListGrid& grid, const tagListDIndex& row, int position, const RECT& box, RECT* text) {
    const int mid = (row.top + row.bottom) / 2;
    if (row.indexType == __index_type_parent__) {
        if (row.expanded) {
            quor::select_guard pen(dc, ::GetStockObject(BLACK_PEN));
            Line(dc, box.left + 2, mid, box.left + 12, mid);
            // The line runs to the row's bottom, where the first child's line takes it up from its
            // own top.
            Line(dc, box.left + 2, mid, box.left + 2, row.bottom);
            text->left += 15;
        } else {
            RECT plus = *text;
            ::DrawTextW(dc, L"+", 1, &plus, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            SIZE size = {};
            ::GetTextExtentPoint32W(dc, L"+", 1, &size);
            text->left += size.cx + 2;
        }
    } else if (row.indexType == __index_type_child__) {
        const tagListDIndex* next = grid.RowAt(position + 1);
        quor::select_guard pen(dc, ::GetStockObject(BLACK_PEN));
        Line(dc, box.left + 2, mid, box.left + 12, mid);
        // The line passes through to the next row while another child follows; at the last child
        // it stops at the middle and forms a corner. RowAt may give null after the last row, which
        // also ends it.
        Line(dc, box.left + 2, row.top, box.left + 2, next && next->indexType == __index_type_child__ ? row.bottom : mid);
        text->left += 15;
    }
}

// In a trend column "↑", "↓" or "---" in the text becomes an icon: takes the mark out of *value
// and gives the icon (null when none).
HICON TakeTrendIcon(std::wstring* value, UINT align) {
    UINT id = 0;
    size_t at;
    // The up arrow is looked for first, then the down arrow, then the dashes, and one occurrence
    // is removed: "1.5↑" becomes "1.5" with the up icon.
    if ((at = value->find(L"\x2191")) != std::wstring::npos) {
        id = IDI_TREND_UP;
        value->erase(at, 1);
    } else if ((at = value->find(L"\x2193")) != std::wstring::npos) {
        id = IDI_TREND_DOWN;
        value->erase(at, 1);
    } else if ((at = value->find(L"---")) != std::wstring::npos) {
        id = IDI_TREND_FLAT;
        value->erase(at, 3);
    }
    HICON icon = id ? quorwb::SharedIcon(id) : nullptr;
    // The trailing spaces push right-aligned text to the left and leave room for the icon that
    // DrawTrendIcon puts near the right edge.
    if (icon && align == DT_RIGHT) *value += L"    ";
    return icon;
}

// One line when it fits (or rows are single-line), wrapped otherwise.
UINT TextFlags(HDC dc, const quorListGrid& grid, const std::wstring& value, const RECT& text, UINT align) {
    UINT flags = align | DT_NOPREFIX;
    // DT_VCENTER and the ellipsis go together with DT_SINGLELINE, because DrawText centres
    // vertically just for single lines; wrapped text starts at the top of its box.
    if (grid.singleLineRows) return flags | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
    RECT measure = {0, 0, std::max<int>(1, text.right - text.left), 0};
    ::DrawTextW(dc, value.c_str(), static_cast<int>(value.size()), &measure, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    return flags | (measure.right <= text.right - text.left ? (DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS) : DT_WORDBREAK);
}

void DrawTrendIcon(HDC dc, const quorListGrid& grid, const tagListDIndex& row, HICON icon, const std::wstring& value,
                   const RECT& box, const RECT& text, UINT align) {
    // Right-aligned cells have the icon 8 wide with 10 pixels left beside it, over the spaces
    // added by TakeTrendIcon. In other cells it follows 2 pixels after the text, whose width is
    // capped at the text area.
    int x = box.right - 10 - 8;
    if (align != DT_RIGHT) {
        const int tw = std::min<int>(TextWidth(dc, value), text.right - text.left);
        x = align == DT_CENTER ? (text.left + text.right) / 2 + tw / 2 + 2 : text.left + tw + 2;
    }
    // The icon is centred on the grid's data height, not the row's real height, so it stays near
    // the top in a row that grew with wrapped text.
    const int y = row.top + (grid.DataHeight() - 10) / 2;
    quordraw::DrawIconStamped(dc, icon, x, y, 8, 10);
}

// One cell's content in `box`: background, column line, tree mark, icon, text and trend icon.
// `firstColumn`: the row's first drawn column, which carries the tree mark.
void DrawCell(HDC dc, const quorListGrid& grid, const tagListDIndex& row, int position, int c,
              const tagListColumn& rec, const tagListCell& cell, RECT box, bool firstColumn, COLORREF* textColour) {
    // A colour of 0 means no own background. The fill stops one pixel early when row lines are on,
    // since DrawRowBack has already drawn the line there.
    if (cell.backColor) Fill(dc, {box.left, box.top, box.right, box.bottom - (grid.rowLines ? 1 : 0)}, cell.backColor);
    if (grid.columnLines) {
        quor::select_guard pen(dc, grid.separatorPen.get());
        Line(dc, box.right - 1, box.top, box.right - 1, box.bottom);
    }
    const COLORREF colour = cell.textColor ? cell.textColor : DefaultTextColour(grid, c);
    // *textColour mirrors what the DC holds and lasts for the whole row, so code that changes the
    // DC's text colour between cells must update it too.
    if (colour != *textColour) ::SetTextColor(dc, *textColour = colour);
    RECT text = {box.left + 3, box.top, box.right - 3, box.bottom};
    if (!grid.singleLineRows) {
        text.top += 3;
        text.bottom -= 3;
    }
    // A copy, because TakeTrendIcon edits the text and the stored cell must keep its mark for the
    // next paint.
    std::wstring value = cell.text;
    if (firstColumn) DrawTreeMark(dc, grid, row, position, box, &text);

    const tagListCellExtra& extra = cell.Extra();
    if (extra.icon) {
        text.right -= 18;
        const int iconHeight = 16;
        ::DrawIconEx(dc, box.left + 5, (box.top + box.bottom - iconHeight) / 2, extra.icon, extra.iconWidth,
                     iconHeight, 0, nullptr, DI_NORMAL);
        // The larger value wins, so a tree mark that has already moved the text further right is
        // respected.
        text.left = std::max<int>(text.left, box.left + 5 + extra.iconWidth + 2);
    }

    HFONT dataFont = grid.dataFont.get();
    // The cell's font goes before the column's. A column font equal to the data font counts as
    // none, as DrawRowCells has that one selected already.
    HFONT cellFont = extra.font && *extra.font ? *extra.font : (rec.font && rec.font != dataFont ? rec.font : nullptr);
    quor::select_guard own(dc, cellFont);
    const UINT align = AlignFlags(rec.format);
    // The mark must be taken out before the text is measured and drawn, and DrawTrendIcon needs
    // the same shortened text to find its end.
    HICON trendIcon = rec.trend ? TakeTrendIcon(&value, align) : nullptr;
    ::DrawTextW(dc, value.c_str(), static_cast<int>(value.size()), &text, TextFlags(dc, grid, value, text, align));
    if (trendIcon) DrawTrendIcon(dc, grid, row, trendIcon, value, box, text, align);
}

}  // namespace

void DrawRow(HDC dc, quorListGrid& grid, int storage, int position, int rightX, int& y, int& drawnCount) {
    DrawRowCells(dc, grid, storage, position, rightX, y, drawnCount, kAllListColumns);
}

// Uses the top and bottom from the row's last drawing and ignores merges. A column without a place
// gives an empty rectangle, which drops out when intersected.
RECT CellBox(const quorListGrid& grid, const tagListDIndex& row, int c) {
    const tagListColumn* rec = CellColumn(grid, c);
    return rec ? RECT{rec->left, row.top, rec->right, row.bottom} : RECT{};
}

bool EnsureKeptPicture(HWND hwnd, int width, int height, quordraw::MemoryPicture& picture, bool& valid) {
    // At least one pixel each way, so a window of size zero still asks for a usable bitmap.
    const int w = std::max(width, 1), h = std::max(height, 1);
    if (picture.valid() && w == picture.width() && h == picture.height()) return true;
    // Cleared before Make, so a failed attempt also leaves the picture marked as not showing the
    // window. When the size already fits, valid is left as it was.
    valid = false;
    quor::unique_window_dc screen(hwnd);
    return picture.Make(screen.get(), w, h);
}

void PaintWholeKept(HDC target, const RECT* area, HWND hwnd, int width, int height, quordraw::MemoryPicture& picture,
                    bool& valid, const std::function<void(HDC)>& paint) {
    if (!EnsureKeptPicture(hwnd, width, height, picture, valid)) {
        // Without a kept picture the paint still reaches the target; valid stays false, so later
        // partial redraws cannot rely on the picture.
        quordraw::PaintBuffered(target, width, height, paint);
        return;
    }
    paint(picture.dc());
    valid = true;
    if (area) picture.CopyTo(target, *area);
    else picture.CopyTo(target);
}

// True for heads as well as covered cells. A merge is drawn by its last cell over a box that can
// span other cells and rows, so clipping to single cell boxes does not suit such a row.
bool RowHasMerges(const tagListDIndex& row) {
    for (const tagListCell& cell : row.cells)
        if (cell.mergeWidth || cell.mergeHeight || cell.mergedColumnDistance || cell.mergedRowDistance) return true;
    return false;
}

bool RedrawRowCells(HDC dc, quorListGrid& grid, int storage, int position, int band, const RECT& limit,
                    COLORREF under, int rightX, uint64_t columns, RECT* box) {
    const tagListDIndex& row = grid.rows[static_cast<size_t>(storage)];
    // Starts as the whole limit, which is what a redraw of all columns uses; for single columns it
    // is emptied and built up from their boxes.
    quor::unique_hrgn only(::CreateRectRgnIndirect(&limit));
    if (!only) return false;
    if (columns != kAllListColumns) {
        // The changed cells' boxes: nothing else of the row draws into them.
        ::SetRectRgn(only.get(), 0, 0, 0, 0);
        for (int c = 0; c < grid.columnCount; ++c) {
            RECT cell = CellBox(grid, row, c);
            if (!(columns & ListColumnBit(c)) || !::IntersectRect(&cell, &cell, &limit)) continue;
            quor::unique_hrgn one(::CreateRectRgnIndirect(&cell));
            if (one) ::CombineRgn(only.get(), only.get(), one.get(), RGN_OR);
        }
    }
    // Nothing is drawn when no wanted cell lies inside the limit. Otherwise *box receives the
    // bounds of the region, the area that can have changed.
    if (::GetRgnBox(only.get(), box) == NULLREGION) return false;
    ::SelectClipRgn(dc, only.get());   // the picture's DC has no clip of its own
    ::SetBkColor(dc, under);
    ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &limit, nullptr, 0, nullptr);
    ::SetBkMode(dc, TRANSPARENT);
    // Starting at the stored top redraws the row in place. y and band are local copies, so the
    // advance made by DrawRowCells does not reach the caller.
    int y = row.top;
    DrawRowCells(dc, grid, storage, position, rightX, y, band, columns);
    ::SelectClipRgn(dc, nullptr);
    return true;
}

void DrawRowCells(HDC dc, quorListGrid& grid, int storage, int position, int rightX, int& y, int& drawnCount,
                  uint64_t columns) {
    tagListDIndex& row = grid.rows[storage];
    quor::select_guard font(dc, grid.dataFont.get());
    row.top = y;
    // Every column is measured even when few are drawn, so a partial redraw arrives at the same
    // height as a full one with the same texts.
    row.bottom = y + MeasureRowHeight(dc, grid, row);
    DrawRowBack(dc, grid, row, position, rightX, drawnCount);

    bool first = true;
    // Neighbouring cells mostly share a colour: the DC's text colour is set once per run of them.
    COLORREF textColour = CLR_INVALID;
    for (int c = 0; c < grid.ColumnCount(); ++c) {
        const tagListColumn* rec = CellColumn(grid, c);
        if (!rec) continue;
        const tagListCell* cell = &row.Cell(c);
        RECT box = {rec->left, row.top, rec->right, row.bottom};
        const bool firstColumn = first;
        // Used up by the first placed column before the column filter below. Redrawing column 2
        // alone therefore does not make it the first column and give it the tree mark.
        first = false;
        if (!(columns & ListColumnBit(c))) continue;
        if (cell->mergeWidth || cell->mergeHeight) continue;   // drawn by the merge's last cell
        if (cell->mergedColumnDistance || cell->mergedRowDistance) {
            // From here cell is the merge's head and box the merged area, while position and c
            // still belong to the covering cell.
            cell = MergeHeadToDraw(dc, grid, row, position, c, drawnCount, &box);
            if (!cell) continue;
        }
        DrawCell(dc, grid, row, position, c, *rec, *cell, box, firstColumn, &textColour);
    }
    y = row.bottom;
    ++drawnCount;
}

// With the capture held, the window still gets the move that leaves it, and that move releases the
// capture. The right and bottom edges count as outside.
void CaptureWhileInside(HWND hwnd, POINT point, int width, int height) {
    const bool inside = point.x >= 0 && point.y >= 0 && point.x < width && point.y < height;
    if (inside && ::GetCapture() != hwnd) ::SetCapture(hwnd);
    else if (!inside && ::GetCapture() == hwnd) ::ReleaseCapture();
}

// False without touching *point for other messages and for a hidden or disabled bar. Otherwise
// *point is set even when the mouse is beside the bar; the casts to short keep negative
// coordinates, which occur under capture.
bool MoveOverBar(const MSG& msg, int barShown, const ScrollBarCtrl& bar, POINT* point) {
    if (msg.message != WM_MOUSEMOVE || !barShown || bar.disabled) return false;
    *point = {static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
    return ::PtInRect(&bar.barRect, *point) != FALSE;
}

}  // namespace quorlist
