// The grid model shared by quorListWnd and List: columns, layout, rows, cells, figures and
// styling. Merges are in quorListMerge.cpp, the row tree and fixed rows in quorListTree.cpp, the
// sort in quorListSort.cpp, the filters in quorListFilters.cpp, drawing in quorListDraw.cpp.
//
// The Microsoft conventions of the wide printf family (%s wide) are the contract of
// SetItemFormat, as with CString::Format.
#define __USE_MINGW_ANSI_STDIO 0
#include "quorListGrid.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <new>
#include <stdexcept>

#include "quorDib.h"
#include "quorListShared.h"
#include "quorLook.h"
#include "quormathbase.h"

namespace {

// The terminator needs a place too, so a text of 5 characters does not fit outChars 5 and becomes
// "-". With outChars 1 the terminator overwrites the dash and the result is empty.
void CopyBounded(wchar_t* out, size_t outChars, const wchar_t* text) {
    if (!out || !outChars) return;
    size_t n = std::wcslen(text);
    if (n >= outChars) {
        // A number cut short would lie; say "-" instead, as the formatting library does.
        out[0] = L'-';
        out[outChars > 1 ? 1 : 0] = 0;
        return;
    }
    std::wmemcpy(out, text, n + 1);
}

}  // namespace

// ---- shared pens and fonts -------------------------------------------------------------------------

namespace quorlist {

namespace {
// A positive lfHeight asks for a cell height, not a character height. A face name that is too long
// is cut and still terminated. The result is null when GDI cannot make the font, so callers that
// replace a font test it first.
HFONT MakeFont(const wchar_t* face, int height, int weight) {
    LOGFONTW lf = {};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(lf.lfFaceName, face ? face : L"", LF_FACESIZE);
    return ::CreateFontIndirectW(&lf);
}
}  // namespace

// One set for each kind of host, made on first use. The separator pen takes the look's colour at
// that moment, so a later change of g_quorLook.listSeparator has to replace the pen as well.
SharedSet& Shared(int host) {
    static SharedSet sets[2];
    SharedSet& s = sets[host ? 1 : 0];
    if (!s.made) {
        s.made = true;
        s.borderPen = MakeShared(::CreatePen(PS_SOLID, 1, 0x8C8C8C));
        s.separatorPen = MakeShared(::CreatePen(PS_SOLID, 1, g_quorLook.listSeparator));
        s.rowLinePen = MakeShared(::CreatePen(PS_SOLID, 1, 0x161616));
        s.titleFont = MakeShared(MakeFont(L"宋体", 16, 400));
        s.dataFont = MakeShared(MakeFont(L"System", 14, 700));
    }
    return s;
}

HFONT CreateListFont(const wchar_t* face, int height, int weight) { return MakeFont(face, height, weight); }

}  // namespace quorlist

using quorlist::Shared;

// The constructor copies these colours, so a change here reaches grids made afterwards and leaves
// existing ones as they are.
QUORWB_C void quorListWnd_Default_SetBkColor(COLORREF c1, COLORREF c2) {
    g_quorLook.listBack[0] = c1;
    g_quorLook.listBack[1] = c2;
}

// A replaced shared object stays alive while grids made earlier still borrow it.
QUORWB_C void quorListWnd_Default_SetBorderColor(COLORREF c) {
    // Replaces the pen of set 0; the other host's set keeps its own.
    Shared(0).borderPen = quorlist::MakeShared(::CreatePen(PS_SOLID, 1, c));
}

// The colour and the pen are both replaced because a new grid takes both: the colour goes into the
// title bitmap's lines, the pen is borrowed from the shared set.
QUORWB_C void quorListWnd_Default_SetCutapartColor(COLORREF c) {
    g_quorLook.listSeparator = c;
    Shared(0).separatorPen = quorlist::MakeShared(::CreatePen(PS_SOLID, 1, c));
}

QUORWB_C void quorListWnd_Default_SetTitleColor(COLORREF c1, COLORREF c2) {
    g_quorLook.listTitle[0] = c1;
    g_quorLook.listTitle[1] = c2;
}

QUORWB_C void quorListWnd_Default_SetColumnHeight(int h) {
    if (h > 0) g_quorLook.listTitleHeight = h;
}

QUORWB_C void quorListWnd_Default_SetDataHeight(int h) {
    if (h > 0) g_quorLook.listDataHeight = h;
}

QUORWB_C void quorListWnd_Default_SetTitleFont(const wchar_t* face, int h) {
    // When the font cannot be made, the previous shared font stays in place.
    if (HFONT f = quorlist::CreateListFont(face, h, 400)) Shared(0).titleFont = quorlist::MakeShared(f);
}

QUORWB_C void quorListWnd_Default_SetFont(const wchar_t* face, int h) {
    if (HFONT f = quorlist::CreateListFont(face, h, 400)) Shared(0).dataFont = quorlist::MakeShared(f);
}

// ---- construction ------------------------------------------------------------------------------------

quorListGrid::quorListGrid(Host h)
    : host(h),
      titleHeight(g_quorLook.listTitleHeight),
      dataHeight(std::max(1, g_quorLook.listDataHeight)),
      separatorColor(g_quorLook.listSeparator),
      vertBar(nullptr, 0),
      horzBar(nullptr, 1) {
    backColor[0] = g_quorLook.listBack[0];
    backColor[1] = g_quorLook.listBack[1];
    titleColor[0] = g_quorLook.listTitle[0];
    titleColor[1] = g_quorLook.listTitle[1];
    // Borrowed objects are shared by the grids of a host. A grid that is styled individually later
    // swaps in an object of its own through Own, which leaves the shared one untouched.
    const quorlist::SharedSet& s = Shared(host);
    borderPen.Borrow(s.borderPen);
    separatorPen.Borrow(s.separatorPen);
    rowLinePen.Borrow(s.rowLinePen);
    titleFont.Borrow(s.titleFont);
    dataFont.Borrow(s.dataFont);
}

quorListGrid::~quorListGrid() {
    // With zero columns InitInstance resets the model and returns before it builds a title bitmap,
    // so nothing new is made just ahead of ReleaseGdi.
    InitInstance(0, 0, 0, 0);
    ReleaseGdi();
}

void quorListGrid::ReleaseGdi() {
    borderPen.Reset();
    separatorPen.Reset();
    rowLinePen.Reset();
    titleFont.Reset();
    dataFont.Reset();
    titleBitmap.reset();
}

// Drops rows, columns and scroll state and gives the row memory back. Colours, pens, fonts, title
// and data heights, and the initialCapacity and growth settings survive, so a grid can be set up
// again with its styling.
void quorListGrid::Reset() {
    rows.clear();
    rows.shrink_to_fit();
    order.clear();
    order.shrink_to_fit();
    columns.clear();
    sortKeyHeaderRow.clear();
    _numRow = capacity = 0;
    columnCount = headerRowCount = 0;
    fixedLeftColumns = horizontalOffset = 0;
    shownRows = _rowOffset = _cbVertOffset = rowsPerPage = 0;
    currentRow = currentColumn = -1;
    _rowFixedBottom = 0;
    lastSortColumn = lastSortHeaderRow = lastSortDirection = -1;
    rowStride = 37;
}

// Sets the grid up anew, dropping all rows and columns. Returns 0 only when memory runs out, and
// then leaves an empty grid; cols <= 0 is a valid request for an empty grid and returns 1. Zero or
// negative capacity arguments keep the earlier settings.
int quorListGrid::InitInstance(long cols, long headerRows, long initialCap, long grow) {
    Reset();
    if (initialCap > 0) initialCapacity = static_cast<int>(initialCap);
    if (grow > 0) growth = static_cast<int>(grow);
    if (cols <= 0) return 1;
    headerRowCount = static_cast<int>(std::clamp<long>(headerRows, 0, kListMaxHeaderRows));
    try {
        tagListColumn blank;
        std::memset(&blank, 0, sizeof blank);
        // One row of column records exists even with no header rows, because columns[0] holds the
        // widths and text sizes that layout and cells depend on.
        columns.assign(std::max(1, headerRowCount), std::vector<tagListColumn>(cols, blank));
        sortKeyHeaderRow.assign(cols, 0);
    } catch (const std::bad_alloc&) {
        Reset();
        return 0;
    }
    columnCount = static_cast<int>(cols);
    RebuildTitleBitmap();
    RecalcLayout();
    return 1;
}

// With headerRowCount 0, header row 0 is still valid here, since the test is against the stored
// records and not the header count.
tagListColumn* quorListGrid::Column(int headerRow, int col) {
    if (headerRow < 0 || headerRow >= static_cast<int>(columns.size()) || col < 0 || col >= columnCount) return nullptr;
    return &columns[headerRow][col];
}

const tagListColumn* quorListGrid::Column(int headerRow, int col) const {
    return const_cast<quorListGrid*>(this)->Column(headerRow, col);
}

// textSize is in bytes, two per character, and its count includes the terminator: a textSize of 64
// gives 32, so a cell keeps 31 characters. The minimum of 1 means a column not yet set up stores
// empty texts.
int quorListGrid::CellChars(int col) const {
    const tagListColumn* c = Column(0, col);
    return c ? std::max(1, c->textSize / 2) : 1;
}

// Lays the columns end to end from offset 37. A first column with textSize 64 takes 58 + 4 x 32 =
// 186, so the second starts at 223. The nominal widths are copied down to the lower header rows on
// the way.
void quorListGrid::RecalcCellOffsets() {
    if (columns.empty()) return;
    rowStride = 37;
    for (int c = 0; c < columnCount; ++c) {
        tagListColumn& head = columns[0][c];
        head.cellOffset = rowStride;
        rowStride += 58 + 4 * std::max(1, head.textSize / 2);
        for (size_t r = 1; r < columns.size(); ++r) {
            columns[r][c].cellOffset = head.cellOffset;
            columns[r][c].nominalWidth = head.nominalWidth;
        }
    }
}

// Set header row 0 before the lower rows. They take their width and text size from it, and while
// later calls refresh their nominal width, nothing here refreshes their text size.
void quorListGrid::SetColumn(long headerRow, long col, const wchar_t* title, ULONG titleColour, UINT format,
                             long width, long maxChars, int sortable, quorListSortFn sort, int direction,
                             int sortId, HFONT font, int trend) {
    tagListColumn* c = Column(headerRow, col);
    if (!c) return;
    lstrcpynW(c->title, title ? title : L"", kListTitleChars);
    c->titleLength = lstrlenW(c->title);
    c->format = format;
    c->titleColor = titleColour;
    // The upper clamp keeps the doubled value well inside an int; the lower one leaves room for
    // the terminator.
    c->textSize = 2 * static_cast<int>(std::clamp<long>(maxChars, 1, 1 << 20));
    c->sortDirection = static_cast<BYTE>(direction);
    c->sortId = sortId;
    c->sort = sort;
    // A column without a font of its own holds the handle of the current data font. Restyle
    // recognises such columns by that handle when the data font changes.
    c->font = font ? font : dataFont.get();
    c->trend = trend;
    c->nominalWidth = headerRow == 0 ? static_cast<int>(width) : columns[0][col].nominalWidth;
    // Only the last header row can be sortable; the argument is ignored for the rows above it.
    c->sortable = (headerRow == static_cast<long>(columns.size()) - 1) ? static_cast<BYTE>(sortable != 0) : 0;
    // Every header row shares the first row's cell sizes.
    if (headerRow != 0) c->textSize = columns[0][col].textSize ? columns[0][col].textSize : c->textSize;
    RecalcCellOffsets();
    // This drops a width set through SetColumnWide. For a lower header row, RecalcLayout then
    // overwrites it with the width of row 0.
    c->width = c->nominalWidth;
    RecalcLayout();
}

// Keys already stored in cells are not parsed again, so set the comparator before writing texts
// whose keys it will need.
void quorListGrid::SetColumnSortCallBack(long headerRow, long col, quorListSortFn sort) {
    if (tagListColumn* c = Column(headerRow, col)) c->sort = sort;
}

// Fill the entries in order from 0: the count grows only when entry equals it. An entry written
// past the count is stored but not counted, and OnChoose looks only at counted entries. Writing a
// lower entry replaces it in place.
void quorListGrid::SetChooseColumn(long headerRow, long col, int entry, const wchar_t* text, quorListChooseFn pred) {
    tagListColumn* c = Column(headerRow, col);
    if (!c || entry < 0 || entry >= kListFilterEntries) return;
    lstrcpynW(c->filters[entry].text, text ? text : L"", kListFilterChars);
    c->filters[entry].pred = pred;
    if (entry == c->filterCount) ++c->filterCount;
}

void quorListGrid::InsertColumn(long position, long maxChars) {
    // position may equal columnCount, which appends the column.
    if (columns.empty() || position < 0 || position > columnCount) return;
    try {
        tagListColumn blank;
        std::memset(&blank, 0, sizeof blank);
        for (auto& headerRow : columns) headerRow.insert(headerRow.begin() + position, blank);
        columns[0][position].textSize = 2 * static_cast<int>(std::clamp<long>(maxChars, 1, 1 << 20));
        // Rows hold cells only as far as they were written, so a row that ends at or before
        // position needs no new cell: the missing ones lie beyond its end anyway.
        for (auto& row : rows)
            if (position < static_cast<long>(row.cells.size())) row.cells.insert(row.cells.begin() + position, tagListCell());
        sortKeyHeaderRow.insert(sortKeyHeaderRow.begin() + position, 0);
    } catch (const std::bad_alloc&) {
        return;
    }
    ++columnCount;
    RecalcCellOffsets();
    RecalcLayout();
}

void quorListGrid::DeleteColumn(long col) {
    if (col < 0 || col >= columnCount) return;
    for (auto& headerRow : columns) headerRow.erase(headerRow.begin() + col);
    for (auto& row : rows)
        if (col < static_cast<long>(row.cells.size())) row.cells.erase(row.cells.begin() + col);
    sortKeyHeaderRow.erase(sortKeyHeaderRow.begin() + col);
    --columnCount;
    if (currentColumn >= columnCount) currentColumn = -1;
    if (lastSortColumn == col) lastSortColumn = -1;
    RecalcCellOffsets();
    RecalcLayout();
}

// Sets the flag alone. The column edges follow at the next RecalcLayout, so several columns can be
// switched before one layout pass.
void quorListGrid::ShowColumn(long col, int hidden) {
    if (tagListColumn* c = Column(0, col)) c->hidden = static_cast<BYTE>(hidden != 0);
}

// Changes the width in use and leaves nominalWidth as it was. Under kListHost the layout follows
// at once; otherwise the caller asks for it with redraw or runs it later.
void quorListGrid::SetColumnWide(long col, long width, int redraw) {
    tagListColumn* c = Column(0, col);
    if (!c) return;
    c->width = static_cast<int>(std::max<long>(0, width));
    if (host == kListHost || redraw) RecalcLayout();
}

// ---- layout ------------------------------------------------------------------------------------------

void quorListGrid::RecalcLayout() {
    // A right edge of 0 is the mark for "not drawn" throughout. The passes depend on their order:
    // row 0 gets its edges, the lower rows copy them, merges then change edges record by record,
    // and the sort rows and resize grips are taken from the final result.
    if (columns.empty()) return;
    std::vector<tagListColumn>& top = columns[0];
    int x = 0;
    for (int c = 0; c < columnCount; ++c) {
        tagListColumn& rec = top[c];
        // Fixed columns do not scroll. With fixedLeftColumns 2 and horizontalOffset 3, columns 2,
        // 3 and 4 are out while 0 and 1 stay.
        bool scrolledOut = c >= fixedLeftColumns && c - fixedLeftColumns < horizontalOffset;
        // x moves on only past drawn columns, so the next one closes the gap. Widths 50, 80
        // (hidden) and 60 give edges 0 to 50, none, and 50 to 110.
        rec.left = x;
        if (rec.hidden || scrolledOut) {
            rec.right = 0;
        } else {
            rec.right = x + rec.width;
            x = rec.right;
        }
    }
    for (size_t r = 1; r < columns.size(); ++r) {
        for (int c = 0; c < columnCount; ++c) {
            columns[r][c].left = top[c].left;
            columns[r][c].right = top[c].right;
            columns[r][c].width = top[c].width;
        }
    }
    // Merge heads reach to the last drawn column they span; covered records are not drawn.
    for (size_t r = 0; r < columns.size(); ++r) {
        for (int c = 0; c < columnCount; ++c) {
            tagListColumn& rec = columns[r][c];
            if (rec.mergedColumnDistance > 0 || rec.mergedRowDistance > 0) {
                // In header row 0 a merge head reads the edges of the columns to its right before
                // the loop gets there and clears them, so this pass has to run from left to right.
                rec.right = 0;
            } else if ((rec.mergeWidth > 0 || rec.mergeHeight > 0) && rec.right) {
                for (int k = 1; k <= rec.mergeWidth && c + k < columnCount; ++k)
                    if (top[c + k].right) rec.right = top[c + k].right;
            }
        }
    }
    for (int c = 0; c < columnCount; ++c) {
        // Looks from the bottom header row upwards for the first record that is drawn and heads no
        // merge. When there is none, the bottom row is kept.
        int chosen = static_cast<int>(columns.size()) - 1;
        for (int r = chosen; r >= 0; --r) {
            const tagListColumn& rec = columns[r][c];
            if (rec.right && rec.mergeWidth == 0 && rec.mergeHeight == 0) {
                chosen = r;
                break;
            }
        }
        sortKeyHeaderRow[c] = chosen;
    }
    // The old grips are dropped in any case, so none stays behind at a former edge, even when
    // resizing is off.
    tracker.Reset(vertBar.owner, headerRowCount * columnCount + 256);
    if (!columnResizing || headerRowCount == 0 || titleHeight <= 1) return;
    for (int r = 0; r < headerRowCount; ++r) {
        for (int c = 0; c < columnCount; ++c) {
            const tagListColumn& rec = columns[r][c];
            if (!rec.right) continue;
            // Row and column are packed into one number above 0x10000: with 5 columns, row 1 and
            // column 3 give 0x10000 + 8. With a single header row r is 0 and both forms agree.
            int id = 0x10000 + (headerRowCount == 1 ? c : r * columnCount + c);
            // This top is a pixel position and hides the reference of the same name above. For
            // title height 20, header row 1 has its grip from 21 to 40.
            int top = r * titleHeight + 1;
            tracker.AddVertical(id, rec.right, top, top + titleHeight - 1);
        }
    }
}

// Paints the background of all header rows at the current client width: each band runs from
// titleColor[0] to titleColor[1]. The old bitmap goes first, so after a failure there is none and
// both sizes are 0. Call it after a change of title height, title colours, separator colour or
// client width.
void quorListGrid::RebuildTitleBitmap() {
    ++titleBitmapBuilds;
    titleBitmap.reset();
    titleBitmapWidth = titleBitmapHeight = 0;
    int width = std::max(clientWidth, 1);
    int band = std::max(titleHeight, 1);
    int height = std::max(headerRowCount, 1) * band;
    quordraw::Dib dib(width, height);
    if (!dib.valid()) return;
    for (int y = 0; y < height; ++y) {
        int inBand = y % band;
        COLORREF c;
        if (inBand == band - 1) {
            c = separatorColor;   // the line under each header row
        } else {
            int t = band > 2 ? inBand * 256 / (band - 2) : 0;
            auto mix = [t](int a, int b) { return a + (b - a) * t / 256; };
            c = RGB(mix(GetRValue(titleColor[0]), GetRValue(titleColor[1])),
                    mix(GetGValue(titleColor[0]), GetGValue(titleColor[1])),
                    mix(GetBValue(titleColor[0]), GetBValue(titleColor[1])));
        }
        const DWORD v = quordraw::PixelOf(c);
        DWORD* row = dib.Row(y);
        for (int x = 0; x < width; ++x) row[x] = v;
    }
    // The bitmap passes from dib to titleBitmap, so it outlives the local object.
    titleBitmap.reset(dib.release());
    titleBitmapWidth = width;
    titleBitmapHeight = height;
}

// ---- rows --------------------------------------------------------------------------------------------

bool quorListGrid::Grow(long minimumCapacity) {
    long target = capacity == 0 ? initialCapacity : static_cast<long>(capacity) + growth;
    if (minimumCapacity > 0 && minimumCapacity > target) target = minimumCapacity + growth;
    try {
        rows.reserve(target);
        order.reserve(target);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    capacity = static_cast<int>(target);
    return true;
}

// The reverse of order, found by a linear search. Avoid it inside loops over all rows.
int quorListGrid::DisplayOf(int storage) const {
    for (int p = 0; p < _numRow; ++p)
        if (order[p] == storage) return p;
    return -1;
}

// A new row goes to the end of rows, and only order gets it at the requested position, so existing
// storage indices stay valid. A position out of range appends. Returns 0 with the row lists
// unchanged when memory runs out.
int quorListGrid::InsertItem(long position, long minimumCapacity) {
    if (_numRow >= capacity && !Grow(minimumCapacity)) return 0;
    if (position < 0 || position > _numRow) position = _numRow;
    // A row never lands between a parent and its children or inside a merged block.
    while (position < _numRow) {
        const tagListDIndex& at = rows[order[position]];
        bool covered = false;
        for (const tagListCell& cell : at.cells) covered = covered || cell.mergedRowDistance > 0;
        if (at.indexType != __index_type_child__ && !covered) break;
        ++position;
    }
    const int storage = _numRow;
    try {
        tagListDIndex row;
        // A row starts out pointing at itself in all three links, which leaves it unattached to
        // any other row.
        row.parent = row.index2 = row.index3 = storage;
        rows.push_back(std::move(row));
        order.insert(order.begin() + position, storage);
    } catch (const std::bad_alloc&) {
        // rows may have grown before order failed; both must keep the same length.
        if (static_cast<int>(rows.size()) > _numRow) rows.pop_back();
        return 0;
    }
    ++_numRow;
    // The current row is a display position, so it moves with its row: inserting at 2 turns a
    // current row of 3 into 4. _numRow is already raised here, so the second test excludes a plain
    // append.
    if (currentRow >= position && position < _numRow - 1) ++currentRow;
    RecountShown();
    return 1;
}

// Takes a storage index, unlike RowAt and the cell methods, which take a display position.
void quorListGrid::DeleteItem(long storageIndex) {
    if (storageIndex < 0 || storageIndex >= _numRow) return;
    const int s = static_cast<int>(storageIndex);
    // The display position is needed before anything is erased, because the merge calls below work
    // with positions.
    int d = DisplayOf(s);
    if (d < 0) return;
    // Merges that involve the row are undone first: their other rows would point at a gap.
    for (int c = 0; c < columnCount && c < static_cast<int>(rows[s].cells.size()); ++c) {
        const tagListCell& cell = rows[s].cells[c];
        if (cell.mergeWidth || cell.mergeHeight) ClearDataMerge(d, c);
        else if (cell.mergedColumnDistance || cell.mergedRowDistance)
            ClearDataMerge(d - cell.mergedRowDistance, c - cell.mergedColumnDistance);
    }
    if (rows[s].indexType == __index_type_parent__) UnBindParentItem(s);
    if (currentRow == d) currentRow = -1;
    else if (currentRow > d) --currentRow;
    rows.erase(rows.begin() + s);
    order.erase(order.begin() + d);
    --_numRow;
    // Storage indices above the erased one move down. Deleting storage 2 from order {0, 3, 2, 1}
    // leaves {0, 3, 1} and then {0, 2, 1}.
    for (int& o : order)
        if (o > s) --o;
    // Links between rows are storage indices as well and shift the same way. A link to the deleted
    // row becomes -1, which IsRowShow accepts as "no parent".
    auto remap = [s](int& index) {
        if (index > s) --index;
        else if (index == s) index = -1;
    };
    for (tagListDIndex& row : rows) {
        remap(row.parent);
        remap(row.index2);
        remap(row.index3);
    }
    _rowFixedBottom = 0;
    for (const tagListDIndex& row : rows) _rowFixedBottom += row.indexType == __index_type_fixed__;
    if (_rowOffset >= _numRow) _rowOffset = std::max(0, _numRow - 1);
    RecountShown();
    FixOffsets();
}

// Keeps the columns, the sort state and the reserved memory, so a refill up to capacity needs no
// new allocation for the row lists. ReleaseAllItems also gives that memory up.
void quorListGrid::DeleteAllItems() {
    rows.clear();
    order.clear();
    _numRow = 0;
    shownRows = _rowOffset = _cbVertOffset = 0;
    _rowFixedBottom = 0;
    currentRow = -1;
}

// True when no row is fixed, filtered, hidden, part of a tree, merged or given a height of its
// own; an empty grid without fixed rows qualifies. It may read every stored cell, so its cost
// grows with the whole table.
bool quorListGrid::PlainRows() const {
    if (_rowFixedBottom) return false;
    for (int s = 0; s < _numRow; ++s) {
        const tagListDIndex& r = rows[s];
        if (r.hidden != kRowShown || !r.shown || r.height || r.indexType != __index_type_normal__) return false;
        for (const tagListCell& c : r.cells)
            if (c.mergeWidth || c.mergeHeight || c.mergedColumnDistance || c.mergedRowDistance) return false;
    }
    return true;
}

void quorListGrid::ReleaseAllItems() {
    DeleteAllItems();
    // clear keeps the reserved memory; swapping with an empty vector frees it. With capacity at 0,
    // the next Grow starts from initialCapacity again.
    std::vector<tagListDIndex>().swap(rows);
    std::vector<int>().swap(order);
    capacity = 0;
}

// Adds all rows or none, at the end, where they cannot split a tree or a merge. The shown rows are
// counted once for the whole batch, while InsertItem counts them for every row.
int quorListGrid::AppendItems(long count) {
    if (count <= 0) return 1;
    const long total = static_cast<long>(_numRow) + count;
    if (total > capacity && !Grow(total)) return 0;
    try {
        for (long i = 0; i < count; ++i) {
            const int storage = _numRow + static_cast<int>(i);
            tagListDIndex row;
            row.parent = row.index2 = row.index3 = storage;
            rows.push_back(std::move(row));
            order.push_back(storage);
        }
    } catch (const std::bad_alloc&) {
        // Cuts both lists back to the old count, which _numRow still holds because it is raised
        // after the loop.
        rows.resize(_numRow);
        order.resize(_numRow);
        return 0;
    }
    _numRow = static_cast<int>(total);
    RecountShown();
    return 1;
}

int quorListGrid::SetCurIndex(long p) {
    // An index out of range means the last row. On an empty grid this gives -1, which is also the
    // value for no current row.
    if (p < 0 || p >= _numRow) p = _numRow - 1;
    int height = clientHeight;
    if (horizontalBarShown) height -= horzBar.buttonSize;
    int page = std::max(0, (height - titleHeight) / std::max(1, dataHeight));
    // Places row p at the bottom of the page: with 20 rows to a page and p = 30 the offset is 11,
    // so positions 11 to 30 make up the page. A row within the first page leaves the offset at 0.
    _rowOffset = _cbVertOffset = std::max<int>(0, static_cast<int>(p) - page + 1);
    currentRow = static_cast<int>(p);
    return 1;
}

// Turns a display position into the stored row. Do not keep the pointer across calls that add,
// delete or release rows.
tagListDIndex* quorListGrid::RowAt(long position) {
    if (position < 0 || position >= _numRow) return nullptr;
    return &rows[order[position]];
}

const tagListDIndex* quorListGrid::RowAt(long position) const { return const_cast<quorListGrid*>(this)->RowAt(position); }

// A cell about to be written: the row's cells grow to it.
tagListCell* quorListGrid::CellAt(long row, long col) {
    tagListDIndex* r = RowAt(row);
    if (!r || col < 0 || col >= columnCount) return nullptr;
    if (col >= static_cast<long>(r->cells.size())) {
        try {
            r->cells.resize(static_cast<size_t>(col) + 1);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    return &r->cells[col];
}

// The reading counterpart goes through Cell, so looking at a column the row has not reached does
// not make it grow.
const tagListCell* quorListGrid::CellAt(long row, long col) const {
    const tagListDIndex* r = RowAt(row);
    if (!r || col < 0 || col >= columnCount) return nullptr;
    return &r->Cell(static_cast<int>(col));
}

void quorListGrid::SetItemData(long row, int64_t data) {
    if (tagListDIndex* r = RowAt(row)) r->itemData = data;
}

int64_t quorListGrid::GetItemData(long row) const {
    const tagListDIndex* r = RowAt(row);
    return r ? r->itemData : 0;
}

// The lowest header row with a comparator wins, so one set on an upper row counts only where the
// rows below have none.
quorListSortFn quorListGrid::KeyComparator(int col) const {
    if (col < 0 || col >= columnCount) return nullptr;
    for (int r = static_cast<int>(columns.size()) - 1; r >= 0; --r)
        if (columns[r][col].sort) return columns[r][col].sort;
    return nullptr;
}

// A column is numeric only by its comparator: 1 for double, 2 for long, 3 for int64. One sorted by
// a callback of the caller's own gets 0, so its texts are not parsed into keys and it has no sum
// or average. *kind is written in either case.
bool quorListGrid::ColumnNumeric(int col, int* kind) const {
    quorListSortFn f = KeyComparator(col);
    *kind = f == quorListWnd_SortByDouble ? 1 : f == quorListWnd_SortByLong ? 2 : f == quorListWnd_SortByInt64 ? 3 : 0;
    return *kind != 0;
}

// Reads the text as stored, after it was cut to the column's size, so a column too narrow for its
// numbers also changes their keys. Without header rows no key is parsed.
void quorListGrid::ParseKey(tagListCell& cell, int col) {
    int kind = 0;
    if (headerRowCount < 1 || !ColumnNumeric(col, &kind)) return;
    if (kind == 1) cell.key.d = quorListParseDouble(cell.Text());
    else if (kind == 2) {
        cell.key.i64 = 0;
        cell.key.l = quorListParseLong(cell.Text());
    } else {
        cell.key.i64 = quorListParseInt64(cell.Text());
    }
}

// Keeps one character less than CellChars: 31 for a column of 32. Null counts as empty, and the
// source is read no further than the limit.
void quorListGrid::StoreText(tagListCell& cell, int col, const wchar_t* text) {
    if (!text) text = L"";
    size_t keep = static_cast<size_t>(CellChars(col) - 1);
    size_t n = 0;
    while (n < keep && text[n]) ++n;
    cell.text.assign(text, n);
}

void quorListGrid::SetItemText(long row, long col, const wchar_t* text) {
    tagListCell* cell = CellAt(row, col);
    if (!cell) return;
    StoreText(*cell, static_cast<int>(col), text);
    ParseKey(*cell, static_cast<int>(col));
}

void quorListGrid::SetItemText(long row, long col, ULONG textColour, const wchar_t* text) {
    tagListCell* cell = CellAt(row, col);
    if (!cell) return;
    // Colour 0 means "leave as it is", so black cannot be set through these overloads.
    // ResetItemBackColor is the one that writes 0.
    if (textColour) cell->textColor = textColour;
    SetItemText(row, col, text);
}

void quorListGrid::SetItemText(long row, long col, ULONG textColour, ULONG backColour, const wchar_t* text) {
    tagListCell* cell = CellAt(row, col);
    if (!cell) return;
    if (backColour) cell->backColor = backColour;
    SetItemText(row, col, textColour, text);
}

// The key comes from the caller and the text is not parsed, so the text can be formatted freely.
// The key must fit the column's comparator: sums read key.d for the double one and key.i64 for the
// int64 one.
void quorListGrid::SetItemText(long row, long col, ULONG textColour, const wchar_t* text, double key) {
    tagListCell* cell = CellAt(row, col);
    if (!cell) return;
    if (textColour) cell->textColor = textColour;
    StoreText(*cell, static_cast<int>(col), text);
    cell->key.d = key;
}

void quorListGrid::SetItemText(long row, long col, ULONG textColour, const wchar_t* text, int64_t key) {
    tagListCell* cell = CellAt(row, col);
    if (!cell) return;
    if (textColour) cell->textColor = textColour;
    StoreText(*cell, static_cast<int>(col), text);
    cell->key.i64 = key;
}

// Writes only when something differs, and returns whether it did, so a caller can limit repainting
// to changed cells.
bool quorListGrid::UpdateItemText(long row, long col, ULONG textColour, ULONG backColour, const wchar_t* text) {
    tagListCell* cell = CellAt(row, col);
    if (!cell) return false;
    if (!text) text = L"";
    const size_t keep = static_cast<size_t>(CellChars(static_cast<int>(col)) - 1);
    size_t n = 0;
    while (n < keep && text[n]) ++n;
    // The new text is compared in its cut form, because that is what the cell holds. With
    // CellChars 8, "ABCDEFGHIJ" is compared as "ABCDEFG"; compared in full it would count as a
    // change on each call.
    if ((!textColour || textColour == cell->textColor) && (!backColour || backColour == cell->backColor) &&
        cell->text.compare(0, std::wstring::npos, text, n) == 0)
        return false;
    SetItemText(row, col, textColour, backColour, text);
    return true;
}

void quorListGrid::SetItemFormat(long row, long col, ULONG textColour, ULONG backColour, const wchar_t* format, ...) {
    if (!CellAt(row, col) || !format) return;
    std::vector<wchar_t> text(static_cast<size_t>(CellChars(static_cast<int>(col))), L'\0');
    va_list args;
    va_start(args, format);
    // _vsnwprintf writes no terminator when the text fills the count, so the last element is kept
    // back from it and set to 0 below.
    _vsnwprintf(text.data(), text.size() - 1, format, args);
    va_end(args);
    text.back() = 0;
    SetItemText(row, col, textColour, backColour, text.data());
}

void quorListGrid::SetItemExportText(long row, long col, const wchar_t* text) {
    tagListCell* cell = CellAt(row, col);
    if (!cell) return;
    size_t keep = static_cast<size_t>(CellChars(static_cast<int>(col)) - 1);
    std::wstring value = text ? text : L"";
    if (value.size() > keep) value.resize(keep);
    // Returning here avoids asking for an extra record just to hold nothing. An empty value does
    // go through when there is an export text to remove, and the getter then falls back to the
    // cell text.
    if (value.empty() && cell->Extra().exportText.empty()) return;   // nothing to store
    if (tagListCellExtra* extra = cell->MutableExtra()) extra->exportText = value;
}

const wchar_t* quorListGrid::GetItemExportText(long row, long col) const {
    const tagListCell* cell = CellAt(row, col);
    if (!cell) return nullptr;
    const std::wstring& exportText = cell->Extra().exportText;
    return exportText.empty() ? cell->Text() : exportText.c_str();
}

const wchar_t* quorListGrid::GetItemText(long row, long col) const {
    const tagListCell* cell = CellAt(row, col);
    return cell ? cell->Text() : nullptr;
}

void quorListGrid::SetItemColor(long row, long col, ULONG textColour, ULONG backColour) {
    tagListCell* cell = CellAt(row, col);
    if (!cell) return;
    if (textColour) cell->textColor = textColour;
    if (backColour) cell->backColor = backColour;
}

void quorListGrid::ResetItemBackColor(long row, long col, ULONG colour) {
    if (tagListCell* cell = CellAt(row, col)) cell->backColor = colour;
}

void quorListGrid::SetItemFont(long row, long col, HFONT& font) {
    // The address of the caller's variable is stored, not the handle in it. The variable must live
    // as long as the cell refers to it, and a later change of its value applies to the cell too.
    if (tagListCell* cell = CellAt(row, col))
        if (tagListCellExtra* extra = cell->MutableExtra()) extra->font = &font;
}

void quorListGrid::SetItemHWnd(long row, long col, HWND hwnd) {
    if (tagListCell* cell = CellAt(row, col))
        if (tagListCellExtra* extra = cell->MutableExtra()) extra->hwnd = hwnd;
}

void quorListGrid::SetItemIcon(long row, long col, HICON icon, int width) {
    tagListCell* cell = CellAt(row, col);
    if (!cell) return;
    tagListCellExtra* extra = cell->MutableExtra();
    if (!extra) return;
    extra->icon = icon;
    extra->iconWidth = width;
}

// A nonzero second argument hides the row. It sets the same flag as ApplyValueFilter, which can
// therefore undo it on a normal row.
void quorListGrid::ShowRow(long row, int hidden) {
    tagListDIndex* r = RowAt(row);
    if (!r) return;
    r->hidden = hidden ? kRowHidden : kRowShown;
    RecountShown();
}

// Reports the hidden flag alone, by display position. A row can pass here and still be off screen
// through a predicate filter or a collapsed parent; IsRowShow takes those into account, by storage
// index.
int quorListGrid::IsShowRow(long row) const {
    const tagListDIndex* r = RowAt(row);
    return r && r->hidden != kRowHidden;
}

bool quorListGrid::IsRowShow(int s) const {
    if (s < 0 || s >= _numRow) return false;
    const tagListDIndex& r = rows[s];
    if (!r.shown || r.hidden == kRowHidden) return false;
    if (r.indexType == __index_type_child__) {
        // A child whose parent link leads nowhere is shown, as there is no node left that could
        // expand it.
        if (r.parent < 0 || r.parent >= _numRow) return true;
        return rows[r.parent].expanded != 0;
    }
    return true;
}

// Fixed rows are left out of the shown count, the scroll arithmetic and the column figures, which
// all go through this test.
bool quorListGrid::IsPageRow(int s) const { return IsRowShow(s) && rows[s].indexType != __index_type_fixed__; }

// Run this after changing shown, hidden, expanded or indexType on any row; FixOffsets relies on
// the count.
void quorListGrid::RecountShown() {
    shownRows = 0;
    for (int s = 0; s < _numRow; ++s) shownRows += IsPageRow(s);
}

// Turns a scroll offset counted in page rows into a display position. If position 0 is hidden and
// 1 and 2 are not, k = 1 gives 2. Returns _numRow when there are not that many.
long quorListGrid::GetRowOffset(long k) const {
    long seen = 0;
    for (int p = 0; p < _numRow; ++p) {
        if (!IsPageRow(order[p])) continue;
        if (seen == k) return p;
        ++seen;
    }
    return _numRow;
}

// Finds the nearest page row from p onwards, p included: forward when bit 0x8000 of direction is
// set, otherwise backward. The two failures differ, _numRow forward and -1 backward, and callers
// have to test for the right one.
long quorListGrid::FixRowOffset(long p, short direction) const {
    bool forward = (static_cast<unsigned short>(direction) & 0x8000) != 0;
    if (forward) {
        for (long q = std::max(0L, p); q < _numRow; ++q)
            if (IsPageRow(order[q])) return q;
        return _numRow;
    }
    for (long q = std::min<long>(p, _numRow - 1); q >= 0; --q)
        if (IsPageRow(order[q])) return q;
    return -1;
}

// Brings the two scroll values into agreement: _rowOffset is a display position, _cbVertOffset the
// number of page rows above it. With ten rows, positions 2 and 3 hidden and _rowOffset 5, three
// page rows lie above.
void quorListGrid::FixOffsets() {
    if (_numRow == 0 || shownRows == 0) {
        _rowOffset = _cbVertOffset = 0;
        return;
    }
    long p = FixRowOffset(std::clamp(_rowOffset, 0, _numRow - 1), static_cast<short>(0x8000));
    if (p >= _numRow) p = FixRowOffset(_numRow - 1, 0);
    if (p < 0) p = 0;
    int above = 0;
    for (long q = 0; q < p; ++q) above += IsPageRow(order[q]);
    // The position is kept only if a full page remains from it: 8 shown rows less 3 above fill a
    // page of 5, but not one of 6, and then the view returns to the top.
    if (shownRows - above >= rowsPerPage) {
        _rowOffset = static_cast<int>(p);
        _cbVertOffset = above;
    } else {
        _rowOffset = _cbVertOffset = 0;
    }
}

long quorListGrid::GetFixedRowHeight() const {
    long h = 0;
    for (const tagListDIndex& r : rows)
        if (r.indexType == __index_type_fixed__) h += RowHeight(r);
    return h;
}

// ---- figures -------------------------------------------------------------------------------------

void quorListGrid::SumColumn(int col, double* sum, int64_t* isum, int* count, int* kind) const {
    *sum = 0;
    *isum = 0;
    *count = 0;
    if (!ColumnNumeric(col, kind)) return;
    for (int s = 0; s < _numRow; ++s) {
        // Rows that are filtered out, hidden, collapsed or fixed do not count, so the figures
        // change with the filters. Rows merely scrolled out of view are included.
        if (!IsPageRow(s)) continue;
        const tagListCell& cell = rows[s].Cell(col);
        if (*kind == 1) *sum += cell.key.d;
        else if (*kind == 2) *isum += cell.key.l;
        else *isum += cell.key.i64;   // wraps like the 64-bit sum it is; keys are far smaller
        ++*count;
    }
}

namespace {
// Above the threshold the fraction is dropped and the whole part formatted, so 12345.678 is handed
// on as 12345; other values get four decimals, 2.5 becoming "2.5000".
void WriteFigure(wchar_t* out, size_t outChars, double value) {
    wchar_t text[400];
    if (value > 10000.00001) {
        // Converting a double beyond the int64 range is undefined, so such values are capped
        // first.
        int64_t whole = value >= 9.2e18 ? INT64_MAX : static_cast<int64_t>(value);
        quorFormatString2(text, whole);
    } else {
        _snwprintf(text, 399, L"%0.4f", value);
        text[399] = 0;
    }
    CopyBounded(out, outChars, text);
}
}  // namespace

void quorListGrid::GetAverageColume(int col, wchar_t* out, size_t outChars) {
    double sum;
    int64_t isum;
    int count, kind;
    if (!StartFigure(col, out, outChars, &sum, &isum, &count, &kind)) return;
    // The integer sum is converted before dividing to keep the fraction: 7 over 2 rows gives 3.5.
    // StartFigure has already ruled out a count of 0.
    WriteFigure(out, outChars, kind == 1 ? sum / count : static_cast<double>(isum) / count);
}

void quorListGrid::GetSumColumn(int col, wchar_t* out, size_t outChars) {
    double sum;
    int64_t isum;
    int count, kind;
    if (!StartFigure(col, out, outChars, &sum, &isum, &count, &kind)) return;
    if (kind == 1) {
        WriteFigure(out, outChars, sum);
        return;
    }
    // Integer sums bypass WriteFigure because a double holds whole numbers exactly only up to
    // 2^53.
    wchar_t text[kQuorFormatChars];
    quorFormatString2(text, isum);
    CopyBounded(out, outChars, text);
}

bool quorListGrid::StartFigure(int col, wchar_t* out, size_t outChars, double* sum, int64_t* isum, int* count,
                               int* kind) const {
    // The output is emptied before anything can fail, so a column that is not numeric or has no
    // counted rows yields an empty string rather than old contents.
    if (!out || !outChars) return false;
    out[0] = 0;
    SumColumn(col, sum, isum, count, kind);
    return *kind && *count;
}

// ---- styling -------------------------------------------------------------------------------------

void quorListGrid::List_SetBkColor(COLORREF c1, COLORREF c2, int) {
    if (c1) backColor[0] = c1;
    if (c2) backColor[1] = c2;
}

void quorListGrid::List_SetBorderColor(COLORREF c, int) {
    if (!c) return;
    // The grid owns this pen, so the change stays with this grid; the shared pen serves the others
    // as before.
    borderPen.Own(::CreatePen(PS_SOLID, 1, c));
}

void quorListGrid::List_SetCutapartColor(COLORREF c, int) {
    if (!c) return;
    separatorColor = c;
    separatorPen.Own(::CreatePen(PS_SOLID, 1, c));
    // The separator colour is painted into the title bitmap, so a new pen alone would leave the
    // header lines in the old colour.
    RebuildTitleBitmap();
}

void quorListGrid::List_SetColumnHeight(int h, int) {
    if (h <= 0) return;
    titleHeight = h;
    // The bitmap has the title height built in, and the resize grips are placed by it, so both
    // have to be made again.
    RebuildTitleBitmap();
    RecalcLayout();
}

void quorListGrid::List_SetDataHeight(int h, int) {
    if (h > 0) dataHeight = h;   // the page arithmetic divides by it
}

void quorListGrid::List_SetTitleColor(COLORREF c1, COLORREF c2, int) {
    if (c1) titleColor[0] = c1;
    if (c2) titleColor[1] = c2;
    if (headerRowCount > 0) RebuildTitleBitmap();
}

// Replaces one of the grid's fonts by a font of its own; when the new one cannot be made, nothing
// changes.
void quorListGrid::Restyle(quorListGdi<HFONT>* slot, const wchar_t* face, int h) {
    HFONT font = quorlist::CreateListFont(face, h, 400);
    if (!font) return;
    // The old handle is taken, and the columns are switched over, before Own can free that font;
    // otherwise columns would be left with a dead handle. Columns given a different font keep it.
    const HFONT old = slot->get();
    // Columns that drew in the old data font follow the new one.
    if (slot == &dataFont)
        for (auto& headerRow : columns)
            for (auto& rec : headerRow)
                if (rec.font == old) rec.font = font;
    slot->Own(font);   // frees the old font when it was the grid's own
}

void quorListGrid::List_SetTitleFont(const wchar_t* face, int h, int) { Restyle(&titleFont, face, h); }

void quorListGrid::List_SetFont(const wchar_t* face, int h, int) {
    Restyle(&dataFont, face, h);
    RecalcLayout();
}

void quorListGrid::List_SetFocusColor(COLORREF c, int) {
    if (c) focusColor = c;
}
