#pragma once
// The grid model behind every quote list: one to six header rows of column records, rows of
// cells with text, colours, font, icon and child window, numeric sort keys parsed from the text,
// header and data merges, a one-level parent/child tree, fixed rows pinned at the bottom, column
// filters and the Shell sort. quorListWnd (a window) and List (window-less, stacked by
// MutilListWnd) are the two hosts; both inherit these operations with the same names.
//
// Rows are addressed by display position (through the order array) unless an argument says
// "storage". Bad row, column or header-row indices leave everything as it is (or give 0/null).
// Colour 0 in a setter leaves that colour unchanged. UI thread only.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "ResizeTracker.h"
#include "ScrollBarCtrl.h"
#include "quorwindowbase_api.h"
#include "unique_handle.h"

typedef int (*quorListSortFn)(void*, void*);
typedef int (*quorListChooseFn)(void*);

enum { kListMaxHeaderRows = 6, kListTitleChars = 32, kListFilterEntries = 10, kListFilterChars = 64 };
// Characters (terminator included) that GetAverageColume and GetSumColumn write at most.
enum { kListNumberChars = 32 };

enum {
    __index_type_normal__ = 0,
    __index_type_parent__ = 1,
    __index_type_child__ = 2,
    __index_type_fixed__ = 3,
    __index_type_merged__ = 4,
};

// A set of a row's columns: bit c for column c, the last bit for every column from 63 on.
inline uint64_t ListColumnBit(int col) { return uint64_t{1} << (col < 63 ? (col < 0 ? 0 : col) : 63); }
constexpr uint64_t kAllListColumns = ~uint64_t{0};

// Hidden states of a row.
enum { kRowShown = 0, kRowHidden = 1, kRowCollapsed = 2 };

struct tagListFilterEntry {
    wchar_t text[kListFilterChars];
    quorListChooseFn pred;
};

// One column of one header row.
struct tagListColumn {
    int width;
    wchar_t title[kListTitleChars];   // at most 31 characters
    int titleLength;
    UINT format;                      // 0 left, 1 centre, 2 right
    COLORREF titleColor;
    int nominalWidth;                 // header row 0 only
    int textSize;                     // bytes of one cell text: 2 x maximum characters
    BYTE sortable;                    // last header row only
    BYTE hidden;
    int left, right;                  // after layout; right 0 = not drawn
    int cellOffset;
    int mergeWidth, mergeHeight;      // on a merge head
    int mergedColumnDistance, mergedRowDistance;   // on a covered record
    quorListSortFn sort;
    BYTE sortDirection;               // 1 ascending, 0 descending; flipped by each click
    int sortId;                       // server-side sort id, -1 none
    HFONT font;
    int trend;                        // 1: "↑" "↓" "---" in the texts are drawn as icons
    int filterMask;                   // bit k: filter entry k active
    tagListFilterEntry filters[kListFilterEntries];
    int filterCount;
};

// What few cells carry besides text and colours: a font, a child window, an icon, an export
// text. Kept apart so that the ordinary cell stays small: a list holds a row for every
// instrument of its listing, most never shown.
struct tagListCellExtra {
    HFONT* font = nullptr;            // the caller's font variable, which the caller keeps alive
    HWND hwnd = nullptr;              // stored only
    HICON icon = nullptr;
    int iconWidth = 0;
    std::wstring exportText;
};

// One cell. The sort comparators receive &key (numeric columns) or the text (others).
struct tagListCell {
    COLORREF textColor = 0;           // 0: the column's default
    COLORREF backColor = 0;           // 0: the row's default
    int mergeWidth = 0, mergeHeight = 0;
    int mergedColumnDistance = 0, mergedRowDistance = 0;
    union {
        double d;
        int32_t l;
        int64_t i64;
    } key = {0};
    std::wstring text;

    tagListCell() = default;
    tagListCell(const tagListCell& o) { *this = o; }
    tagListCell(tagListCell&&) noexcept = default;
    tagListCell& operator=(tagListCell&&) noexcept = default;
    tagListCell& operator=(const tagListCell& o) {
        if (this == &o) return *this;
        textColor = o.textColor;
        backColor = o.backColor;
        mergeWidth = o.mergeWidth;
        mergeHeight = o.mergeHeight;
        mergedColumnDistance = o.mergedColumnDistance;
        mergedRowDistance = o.mergedRowDistance;
        key = o.key;
        text = o.text;
        extra_.reset(o.extra_ ? new tagListCellExtra(*o.extra_) : nullptr);
        return *this;
    }

    const wchar_t* Text() const { return text.c_str(); }
    // The rarer attributes: empty ones unless set.
    const tagListCellExtra& Extra() const {
        static const tagListCellExtra none;
        return extra_ ? *extra_ : none;
    }
    // Made on first use; null when memory fails.
    tagListCellExtra* MutableExtra() {
        if (!extra_) extra_.reset(new (std::nothrow) tagListCellExtra());
        return extra_.get();
    }

private:
    std::unique_ptr<tagListCellExtra> extra_;
};

// One row.
struct tagListDIndex {
    int64_t itemData = 0;
    int height = 0;                   // own height; 0 = the grid's data height
    BYTE hidden = kRowShown;
    int top = 0, bottom = 0;          // of the last paint
    BYTE shown = 1;                   // cleared by predicate filters
    BYTE indexType = __index_type_normal__;
    BYTE expanded = 0;                // parents
    int parent = 0;                   // parent storage index (children)
    int index2 = 0, index3 = 0;
    // Cells up to the last one written: a row keeps none past it (most rows of a long listing are
    // never shown and only their first cells are ever set).
    std::vector<tagListCell> cells;

    // Column `col`'s cell; an empty one past the kept cells.
    const tagListCell& Cell(int col) const {
        static const tagListCell empty;
        return col >= 0 && col < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(col)] : empty;
    }
};

// Exported comparators: two sort-key pointers, -1, 0 or 1.
QUORWB_C int quorListWnd_SortByString(void* a, void* b);   // case-insensitive
QUORWB_C int quorListWnd_SortByDouble(void* a, void* b);   // equal below 1e-6
QUORWB_C int quorListWnd_SortByLong(void* a, void* b);     // 32-bit signed
QUORWB_C int quorListWnd_SortByInt64(void* a, void* b);
// True when the cell's text contains "01" or "03".
QUORWB_C int quorListWnd_ChooseSimple(void* cell);

// Process-wide defaults, taken by grids constructed afterwards. The border, separator and font
// defaults replace the objects of the window grids' shared set only.
QUORWB_C void quorListWnd_Default_SetBkColor(COLORREF c1, COLORREF c2);
QUORWB_C void quorListWnd_Default_SetBorderColor(COLORREF c);
QUORWB_C void quorListWnd_Default_SetCutapartColor(COLORREF c);
QUORWB_C void quorListWnd_Default_SetTitleColor(COLORREF c1, COLORREF c2);
QUORWB_C void quorListWnd_Default_SetColumnHeight(int h);
QUORWB_C void quorListWnd_Default_SetDataHeight(int h);
QUORWB_C void quorListWnd_Default_SetTitleFont(const wchar_t* face, int h);
QUORWB_C void quorListWnd_Default_SetFont(const wchar_t* face, int h);

// Reads a cell text as the sort key of a numeric comparator: a decimal number, optionally ending
// in "万" (x 10^4) or "亿" (x 10^8); integer kinds are rounded towards zero and saturate at their
// range. Exported for the tests.
QUORWB_API double quorListParseDouble(const wchar_t* text);
QUORWB_API int64_t quorListParseInt64(const wchar_t* text);
QUORWB_API int32_t quorListParseLong(const wchar_t* text);

// A pen or font a grid draws with: either its own (made by a List_Set... call, freed when replaced
// or with the grid) or borrowed from the process-wide shared set. A shared object the defaults
// replace lives on while a grid made before still borrows it, and is freed with the last one.
template <class T>
class quorListGdi {
public:
    using Owner = quor::unique_handle<quor::gdi_traits<T>>;
    using Shared = std::shared_ptr<const Owner>;

    T get() const { return own_ ? own_.get() : shared_ ? shared_->get() : nullptr; }
    bool owned() const { return own_.valid(); }
    void Own(T object) {
        own_.reset(object);
        shared_.reset();
    }
    void Borrow(Shared shared) {
        own_.reset();
        shared_ = std::move(shared);
    }
    void Reset() { Borrow(nullptr); }

private:
    Owner own_;
    Shared shared_;
};

class QUORWB_API quorListGrid {
public:
    enum Host { kWindowHost = 0, kListHost = 1 };
    explicit quorListGrid(Host host);
    ~quorListGrid();
    quorListGrid(const quorListGrid&) = delete;
    quorListGrid& operator=(const quorListGrid&) = delete;

    // ---- set-up -----------------------------------------------------------------------------
    // Drops rows and columns; headerRows clamped to 0..6 (one column array is kept even for 0).
    // 1, or 0 when memory fails; columns <= 0 only resets.
    int InitInstance(long columns, long headerRows, long initialCapacity, long growth);
    // maxChars below 1 counts as 1 (the column then holds only empty texts).
    void SetColumn(long headerRow, long col, const wchar_t* title, ULONG titleColour, UINT format, long width,
                   long maxChars, int sortable, quorListSortFn sort, int direction, int sortId, HFONT font,
                   int trend);
    void SetColumnSortCallBack(long headerRow, long col, quorListSortFn sort);
    void SetChooseColumn(long headerRow, long col, int entry, const wchar_t* text, quorListChooseFn pred);
    void InsertColumn(long position, long maxChars);
    void DeleteColumn(long col);
    void ShowColumn(long col, int hidden);
    void SetColumnWide(long col, long width, int redraw);
    int ColumnMerge(long headerRow, long col, long width, long height);
    int ColumnUnMerge(long headerRow, long col);
    void ColumnUnMergeAll();
    // Negative or empty spans are refused (0).
    int DataMerge(long row, long col, long width, long height);
    int DataUnMerge(long row, long col);

    // ---- rows ---------------------------------------------------------------------------------
    // The new row goes to display position `position` (clamped to 0.._numRow, and moved past a
    // parent's children or a merged block it would split); its storage slot is always the last.
    int InsertItem(long position, long minimumCapacity);
    // Removes storage row `storageIndex`; order, tree, merges, fixed count and selection follow.
    void DeleteItem(long storageIndex);
    void DeleteAllItems();
    // Whether every row is a plain one: shown, not hidden by a filter, of the grid's own height,
    // not part of a tree, a merge or the fixed rows. Plain rows are nothing but their cells and
    // item data, so a host that can write those again may drop the rows while nobody sees them.
    bool PlainRows() const;
    // Drops every row as DeleteAllItems does and gives their memory back (the row and order
    // arrays too). Where the user was (selection and offsets) is the caller's to keep.
    void ReleaseAllItems();
    // Appends `count` plain rows at the end of the display order in one go (room made once).
    // 1, or 0 when memory fails (then no row is added).
    int AppendItems(long count);
    int SetCurIndex(long position);
    void SetItemData(long row, int64_t data);
    int64_t GetItemData(long row) const;
    void SetItemText(long row, long col, const wchar_t* text);
    void SetItemText(long row, long col, ULONG textColour, const wchar_t* text);
    void SetItemText(long row, long col, ULONG textColour, ULONG backColour, const wchar_t* text);
    void SetItemText(long row, long col, ULONG textColour, const wchar_t* text, double key);
    void SetItemText(long row, long col, ULONG textColour, const wchar_t* text, int64_t key);
    // As SetItemText(row, col, textColour, backColour, text) (a colour of 0 keeps the cell's), but
    // the cell is stored (and its key parsed) only when its text or a colour changes. True when it
    // did: what a live row needs repainted.
    bool UpdateItemText(long row, long col, ULONG textColour, ULONG backColour, const wchar_t* text);
    // printf rules; the text is formatted into room for the column's characters (longer output
    // is cut), then stored as SetItemText does.
    void SetItemFormat(long row, long col, ULONG textColour, ULONG backColour, const wchar_t* format, ...);
    void SetItemExportText(long row, long col, const wchar_t* text);
    const wchar_t* GetItemExportText(long row, long col) const;
    const wchar_t* GetItemText(long row, long col) const;
    void SetItemColor(long row, long col, ULONG textColour, ULONG backColour);
    void ResetItemBackColor(long row, long col, ULONG colour);
    void SetItemFont(long row, long col, HFONT& font);
    void SetItemHWnd(long row, long col, HWND hwnd);
    void SetItemIcon(long row, long col, HICON icon, int width);
    void ShowRow(long row, int hidden);
    int IsShowRow(long row) const;
    int BindParentItem(long position);
    int UnBindParentItem(long storageIndex);
    int BindChildItem(long parentStorage, long childStorage);
    int UnbindChildItem(long storageIndex);
    void SetFixedRowBottom(long count);

    // ---- order, filters, figures --------------------------------------------------------------
    // Parents keep their children and merged rows stay together; fixed rows stay in place; the
    // selected row stays selected.
    void OnSort(long col, long headerRow, quorListSortFn sort, int ascending);
    void OnSort();
    void ResetDrawdata();
    void OnChoose(long col, long headerRow);
    void OnDoChoose(long col, long headerRow, quorListChooseFn pred);
    // Write at most outChars characters (terminator included); nothing for text columns.
    void GetAverageColume(int col, wchar_t* out, size_t outChars);
    void GetSumColumn(int col, wchar_t* out, size_t outChars);
    // The original form: `out` holds kListNumberChars characters.
    void GetAverageColume(int col, wchar_t* out) { GetAverageColume(col, out, kListNumberChars); }
    void GetSumColumn(int col, wchar_t* out) { GetSumColumn(col, out, kListNumberChars); }
    long GetRowOffset(long shownIndex) const;
    long FixRowOffset(long position, short direction) const;
    long GetFixedRowHeight() const;

    // ---- styling (the window's versions also repaint when redraw is set) ---------------------
    void List_SetBkColor(COLORREF c1, COLORREF c2, int redraw = 0);
    void List_SetBorderColor(COLORREF c, int redraw = 0);
    void List_SetCutapartColor(COLORREF c, int redraw = 0);
    void List_SetColumnHeight(int h, int redraw = 0);
    void List_SetDataHeight(int h, int redraw = 0);
    void List_SetTitleColor(COLORREF c1, COLORREF c2, int redraw = 0);
    void List_SetTitleFont(const wchar_t* face, int h, int redraw = 0);
    void List_SetFont(const wchar_t* face, int h, int redraw = 0);
    void List_SetFocusColor(COLORREF c, int redraw = 0);

    // ---- helpers the hosts share --------------------------------------------------------------
    void RecalcLayout();
    // Rebuilds the gradient of the header rows for the current width.
    void RebuildTitleBitmap();
    // Whether storage row s is drawn (shown flag, not hidden, parent expanded).
    bool IsRowShow(int storage) const;
    void RecountShown();
    // Shown, not hidden, not a child of a collapsed parent, not fixed: rows the page counts.
    bool IsPageRow(int storage) const;
    // A parent row at display position p opens or closes; its following children follow.
    void ToggleParent(long position);
    // The distinct texts of column `col` (case-insensitive, in display order).
    std::vector<std::wstring> DistinctColumnTexts(long col) const;
    // Shows the normal rows whose text is one of `values` (case-insensitive) and hides the
    // others; nothing when values is empty. Offsets back to the top.
    void ApplyValueFilter(long col, const std::vector<std::wstring>& values);
    // _rowOffset to a visible row and _cbVertOffset to the visible rows above it.
    void FixOffsets();
    int ColumnCount() const { return columnCount; }
    int HeaderRowCount() const { return headerRowCount; }
    tagListColumn* Column(int headerRow, int col);
    const tagListColumn* Column(int headerRow, int col) const;
    tagListDIndex* RowAt(long position);   // by display position
    const tagListDIndex* RowAt(long position) const;
    int DataHeight() const { return dataHeight; }
    int RowHeight(const tagListDIndex& row) const { return row.height > 0 ? row.height : dataHeight; }
    int CellChars(int col) const;   // maximum characters of a column's cells, terminator included

    // ---- state (public: the owners set several fields directly) -------------------------------
    Host host;
    int columnCount = 0;
    int headerRowCount = 0;
    int fixedLeftColumns = 0;
    int horizontalOffset = 0;
    int titleHeight;
    int dataHeight;
    int rowStride = 37;
    std::vector<std::vector<tagListColumn>> columns;   // [header row][column]
    std::vector<tagListDIndex> rows;                    // storage, size _numRow
    std::vector<int> order;                             // display position -> storage index
    int _numRow = 0;
    int capacity = 0;
    int initialCapacity = 1024;
    int growth = 256;
    int shownRows = 0;
    int _rowOffset = 0;
    int _cbVertOffset = 0;
    int rowsPerPage = 0;
    int currentRow = -1;
    int currentColumn = -1;
    int _rowFixedBottom = 0;
    int lastSortColumn = -1, lastSortHeaderRow = -1, lastSortDirection = -1;
    std::vector<int> sortKeyHeaderRow;                  // per column: header row that defines it
    COLORREF backColor[2];
    COLORREF separatorColor;
    COLORREF titleColor[2];
    COLORREF focusColor = 0x41264A;
    COLORREF parentColor = 0x5C5CCD;
    COLORREF childColor = 0x8F8FBC;
    COLORREF fixedColor = 0x3030FF;
    quorListGdi<HPEN> borderPen;
    quorListGdi<HPEN> separatorPen;
    quorListGdi<HPEN> rowLinePen;
    quorListGdi<HFONT> titleFont;
    quorListGdi<HFONT> dataFont;
    quor::unique_hbitmap titleBitmap;
    int titleBitmapWidth = 0, titleBitmapHeight = 0;
    int titleBitmapBuilds = 0;        // counts the rebuilds: a new bitmap may reuse an old handle
    int columnResizing = 1;
    int rowResizing = 1;
    int disabled = 0;
    int headerBorders = 0;
    int columnLines = 0;
    int rowLines = 1;
    int singleLineRows = 1;
    int focusColorOff = 0;
    int clientWidth = 0, clientHeight = 0;
    RECT clientRect = {};
    int horizontalBarShown = 0, verticalBarShown = 0;
    int serverSortId = -1, serverSortDirection = 1;
    ScrollBarCtrl vertBar;
    ScrollBarCtrl horzBar;
    ResizeTracker tracker;

protected:
    void Reset();
    void RecalcCellOffsets();
    tagListCell* CellAt(long row, long col);
    const tagListCell* CellAt(long row, long col) const;
    void StoreText(tagListCell& cell, int col, const wchar_t* text);
    void ParseKey(tagListCell& cell, int col);
    quorListSortFn KeyComparator(int col) const;
    bool Grow(long minimumCapacity);
    int DisplayOf(int storage) const;
    void ClearDataMerge(int headRow, int col);
    bool RowInOtherMerge(int position) const;
    void SortRange(std::vector<int>& entries, quorListSortFn sort, int col, bool ascending) const;
    bool ColumnNumeric(int col, int* kind) const;
    void SumColumn(int col, double* sum, int64_t* isum, int* count, int* kind) const;
    // Clears `out` and sums the column; false when there is nothing to write.
    bool StartFigure(int col, wchar_t* out, size_t outChars, double* sum, int64_t* isum, int* count, int* kind) const;
    void ReleaseGdi();
    void Restyle(quorListGdi<HFONT>* slot, const wchar_t* face, int h);
};
