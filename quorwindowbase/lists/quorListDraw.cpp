#include "quorListDraw.h"

#include <algorithm>
#include <cwchar>

#include "quorResources.h"
#include "quorShared.h"
#include "unique_handle.h"

namespace quorlist {

namespace {

constexpr wchar_t kUp = L'\x2191';     // ↑
constexpr wchar_t kDown = L'\x2193';   // ↓
constexpr wchar_t kFilterMark[] = L"\x2228";   // ∨

// A selection that puts the previous object back.
class Selected {
public:
    Selected(HDC dc, HGDIOBJ object) : dc_(dc), old_(object ? ::SelectObject(dc, object) : nullptr) {}
    ~Selected() {
        if (old_) ::SelectObject(dc_, old_);
    }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

void Fill(HDC dc, const RECT& r, COLORREF c) {
    ::SetBkColor(dc, c);
    ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

void Line(HDC dc, int x1, int y1, int x2, int y2) {
    ::MoveToEx(dc, x1, y1, nullptr);
    ::LineTo(dc, x2, y2);
}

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
        if (memory_ && old_) ::SelectObject(memory_.get(), old_);
    }
    KeyedBitmaps(const KeyedBitmaps&) = delete;
    KeyedBitmaps& operator=(const KeyedBitmaps&) = delete;

    void Draw(HBITMAP bitmap, int x, int y, int w, int h) {
        if (!bitmap) return;
        if (!memory_) memory_.reset(::CreateCompatibleDC(dc_));
        if (!memory_) return;
        if (bitmap != current_) {
            BITMAP info = {};
            ::GetObjectW(bitmap, sizeof info, &info);
            HGDIOBJ previous = ::SelectObject(memory_.get(), bitmap);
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
    if (grid.columns.empty() || c >= static_cast<int>(grid.sortKeyHeaderRow.size())) return nullptr;
    const tagListColumn* rec = grid.Column(grid.sortKeyHeaderRow[c], c);
    return rec && rec->right ? rec : nullptr;
}

COLORREF DefaultTextColour(const quorListGrid& grid, int c) {
    const tagListColumn* rec = grid.Column(static_cast<int>(grid.columns.size()) - 1, c);
    return rec && rec->titleColor ? rec->titleColor : RGB(220, 220, 220);
}

}  // namespace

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
    if (text.size() > kListTitleChars - 2) text.resize(kListTitleChars - 2);
    text += direction ? kDown : kUp;
    lstrcpynW(column.title, text.c_str(), kListTitleChars);
    column.titleLength = lstrlenW(column.title);
}

void ClearSortMarks(quorListGrid& grid, int headerRow) {
    for (int c = 0; c < grid.ColumnCount(); ++c) {
        tagListColumn* rec = grid.Column(headerRow, c);
        if (!rec) continue;
        std::wstring text = StripSortMarks(rec->title, nullptr);
        lstrcpynW(rec->title, text.c_str(), kListTitleChars);
        rec->titleLength = lstrlenW(rec->title);
    }
}

void DrawHeaderRows(HDC dc, quorListGrid& grid, int top, int bandHeight, bool grip) {
    const int rowsCount = grid.HeaderRowCount();
    if (rowsCount <= 0) return;
    Selected font(dc, grid.titleFont);
    Selected pen(dc, grid.separatorPen);
    ::SetBkMode(dc, TRANSPARENT);
    KeyedBitmaps pictures(dc);
    for (int r = 0; r < rowsCount; ++r) {
        for (int c = 0; c < grid.ColumnCount(); ++c) {
            tagListColumn& rec = *grid.Column(r, c);
            if (!rec.right || rec.right <= rec.left) continue;
            RECT cell = {rec.left, top + r * bandHeight, rec.right, top + (r + 1 + rec.mergeHeight) * bandHeight};
            if (grid.headerBorders) {
                Selected brush(dc, ::GetStockObject(NULL_BRUSH));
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
                text.right = cell.right - 20;
            }
            wchar_t mark = 0;
            std::wstring title = StripSortMarks(rec.title, &mark);
            const UINT align = (rec.mergeWidth || rec.mergeHeight) ? DT_CENTER : AlignFlags(rec.format);
            if (mark && rec.sortable) {
                HBITMAP arrow = quorwb::SharedBitmap(mark == kDown ? IDB_SORT_DOWN : IDB_SORT_UP);
                BITMAP info = {9, 12};
                if (arrow) ::GetObjectW(arrow, sizeof info, &info);
                const int w = info.bmWidth, h = info.bmHeight;
                int x;
                if (align == DT_RIGHT) {
                    title += L' ';
                    x = text.right - w;
                    text.right -= w;
                } else {
                    int tw = std::min(TextWidth(dc, title), static_cast<int>(text.right - text.left));
                    x = align == DT_CENTER ? (text.left + text.right) / 2 + tw / 2 + 5 : text.left + tw + 5;
                }
                pictures.Draw(arrow, x, (cell.top + cell.bottom - h) / 2, w, h);
            }
            ::SetTextColor(dc, rec.titleColor);
            ::DrawTextW(dc, title.c_str(), static_cast<int>(title.size()), &text,
                        align | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
            if (grip && grid.columnResizing && bandHeight > 3) {
                const int side = bandHeight / 2;
                pictures.Draw(quorwb::SharedBitmap(IDB_TITLE_GRIP), rec.right - 1, cell.top + bandHeight / 4, 2,
                                side);
            }
        }
    }
}

COLORREF RowBand(const quorListGrid& grid, const tagListDIndex& row, int drawnCount) {
    switch (row.indexType) {
    case __index_type_parent__: return grid.parentColor;
    case __index_type_child__: return grid.childColor;
    case __index_type_fixed__: return grid.fixedColor;
    default: return (drawnCount & 1) && grid.backColor[0] != grid.backColor[1] ? grid.backColor[1] : grid.backColor[0];
    }
}

void DrawRow(HDC dc, quorListGrid& grid, int storage, int position, int rightX, int& y, int& drawnCount) {
    tagListDIndex& row = grid.rows[storage];
    const int columns = grid.ColumnCount();
    row.top = y;
    int height = grid.RowHeight(row);
    HFONT dataFont = grid.dataFont;
    Selected font(dc, dataFont);
    if (!grid.singleLineRows) {
        for (int c = 0; c < columns; ++c) {
            const tagListColumn* rec = CellColumn(grid, c);
            if (!rec) continue;
            RECT measure = {0, 0, std::max(1, rec->right - rec->left - 6), 0};
            const std::wstring& text = row.Cell(c).text;
            ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measure, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
            height = std::max<int>(height, measure.bottom + 6);
        }
    }
    row.bottom = y + height;
    const COLORREF band = RowBand(grid, row, drawnCount);
    const bool fillBand = band != grid.backColor[0] || row.indexType != __index_type_normal__;
    RECT rect = {1, y, rightX, row.bottom};
    if (fillBand) Fill(dc, rect, band);
    if (position == grid.currentRow && !grid.focusColorOff && row.indexType != __index_type_fixed__)
        Fill(dc, rect, grid.focusColor);
    ::SetBkMode(dc, TRANSPARENT);
    if (grid.rowLines) {
        Selected pen(dc, grid.rowLinePen);
        Line(dc, 1, row.bottom - 1, rightX, row.bottom - 1);
    }

    bool first = true;
    // Neighbouring cells mostly share a colour: the DC's text colour is set once per run of them.
    COLORREF textColour = CLR_INVALID;
    for (int c = 0; c < columns; ++c) {
        const tagListColumn* rec = CellColumn(grid, c);
        if (!rec) continue;
        const tagListCell* cell = &row.Cell(c);
        RECT box = {rec->left, row.top, rec->right, row.bottom};
        const bool firstColumn = first;
        first = false;
        if (cell->mergeWidth || cell->mergeHeight) continue;   // drawn by the merge's last cell
        if (cell->mergedColumnDistance || cell->mergedRowDistance) {
            const int headPos = position - cell->mergedRowDistance;
            const int headCol = c - cell->mergedColumnDistance;
            const tagListDIndex* headRow = grid.RowAt(headPos);
            if (!headRow || headCol < 0) continue;
            const tagListCell& head = headRow->Cell(headCol);
            if (cell->mergedColumnDistance != head.mergeWidth || cell->mergedRowDistance != head.mergeHeight) continue;
            const tagListColumn* headRec = CellColumn(grid, headCol);
            box.left = headRec ? headRec->left : box.left;
            if (cell->mergedRowDistance && headRow->bottom > headRow->top && headRow->top < row.top) box.top = headRow->top;
            Fill(dc, {box.left, box.top, box.right, box.bottom - (grid.rowLines ? 1 : 0)},
                 RowBand(grid, *headRow, drawnCount - cell->mergedRowDistance));
            cell = &head;
        }
        if (cell->backColor) Fill(dc, {box.left, box.top, box.right, box.bottom - (grid.rowLines ? 1 : 0)}, cell->backColor);
        if (grid.columnLines) {
            Selected pen(dc, grid.separatorPen);
            Line(dc, box.right - 1, box.top, box.right - 1, box.bottom);
        }
        const COLORREF colour = cell->textColor ? cell->textColor : DefaultTextColour(grid, c);
        if (colour != textColour) ::SetTextColor(dc, textColour = colour);
        RECT text = {box.left + 3, box.top, box.right - 3, box.bottom};
        if (!grid.singleLineRows) {
            text.top += 3;
            text.bottom -= 3;
        }
        std::wstring value = cell->text;

        if (firstColumn && row.indexType == __index_type_parent__) {
            const int mid = (row.top + row.bottom) / 2;
            if (row.expanded) {
                Selected pen(dc, ::GetStockObject(BLACK_PEN));
                Line(dc, box.left + 2, mid, box.left + 12, mid);
                Line(dc, box.left + 2, mid, box.left + 2, row.bottom);
                text.left += 15;
            } else {
                RECT plus = text;
                ::DrawTextW(dc, L"+", 1, &plus, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
                SIZE size = {};
                ::GetTextExtentPoint32W(dc, L"+", 1, &size);
                text.left += size.cx + 2;
            }
        } else if (firstColumn && row.indexType == __index_type_child__) {
            const int mid = (row.top + row.bottom) / 2;
            const tagListDIndex* next = grid.RowAt(position + 1);
            Selected pen(dc, ::GetStockObject(BLACK_PEN));
            Line(dc, box.left + 2, mid, box.left + 12, mid);
            Line(dc, box.left + 2, row.top, box.left + 2,
                 next && next->indexType == __index_type_child__ ? row.bottom : mid);
            text.left += 15;
        }

        const tagListCellExtra& extra = cell->Extra();
        if (extra.icon) {
            text.right -= 18;
            const int iconHeight = 16;
            ::DrawIconEx(dc, box.left + 5, (box.top + box.bottom - iconHeight) / 2, extra.icon, extra.iconWidth,
                         iconHeight, 0, nullptr, DI_NORMAL);
            text.left = std::max<int>(text.left, box.left + 5 + extra.iconWidth + 2);
        }

        HFONT cellFont = extra.font && *extra.font ? *extra.font : (rec->font && rec->font != dataFont ? rec->font : nullptr);
        Selected own(dc, cellFont);
        const UINT align = AlignFlags(rec->format);
        UINT flags = align | DT_NOPREFIX;

        HICON trendIcon = nullptr;
        if (rec->trend) {
            UINT id = 0;
            size_t at;
            if ((at = value.find(L"\x2191")) != std::wstring::npos) {
                id = IDI_TREND_UP;
                value.erase(at, 1);
            } else if ((at = value.find(L"\x2193")) != std::wstring::npos) {
                id = IDI_TREND_DOWN;
                value.erase(at, 1);
            } else if ((at = value.find(L"---")) != std::wstring::npos) {
                id = IDI_TREND_FLAT;
                value.erase(at, 3);
            }
            if (id) trendIcon = quorwb::SharedIcon(id);
            if (trendIcon && align == DT_RIGHT) value += L"    ";
        }

        if (!grid.singleLineRows) {
            RECT measure = {0, 0, std::max<int>(1, text.right - text.left), 0};
            ::DrawTextW(dc, value.c_str(), static_cast<int>(value.size()), &measure, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
            flags |= measure.right <= text.right - text.left ? (DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS) : DT_WORDBREAK;
        } else {
            flags |= DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
        }
        ::DrawTextW(dc, value.c_str(), static_cast<int>(value.size()), &text, flags);

        if (trendIcon) {
            const int tw = std::min<int>(TextWidth(dc, value), text.right - text.left);
            int x = align == DT_RIGHT ? box.right - 10 - 8
                    : align == DT_CENTER ? (text.left + text.right) / 2 + tw / 2 + 2
                                         : text.left + tw + 2;
            ::DrawIconEx(dc, x, row.top + (grid.DataHeight() - 10) / 2, trendIcon, 8, 10, 0, nullptr, DI_NORMAL);
        }
    }
    y = row.bottom;
    ++drawnCount;
}

void PaintBuffered(HDC target, int width, int height, const std::function<void(HDC)>& paint) {
    const int w = std::max(width, 1), h = std::max(height, 1);
    HDC memory = ::CreateCompatibleDC(target);
    HBITMAP bitmap = ::CreateCompatibleBitmap(target, w, h);
    if (memory && bitmap) {
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        paint(memory);
        ::BitBlt(target, 0, 0, w, h, memory, 0, 0, SRCCOPY);
        ::SelectObject(memory, old);
    }
    if (bitmap) ::DeleteObject(bitmap);
    if (memory) ::DeleteDC(memory);
}

void CaptureWhileInside(HWND hwnd, POINT point, int width, int height) {
    const bool inside = point.x >= 0 && point.y >= 0 && point.x < width && point.y < height;
    if (inside && ::GetCapture() != hwnd) ::SetCapture(hwnd);
    else if (!inside && ::GetCapture() == hwnd) ::ReleaseCapture();
}

bool MoveOverBar(const MSG& msg, int barShown, const ScrollBarCtrl& bar, POINT* point) {
    if (msg.message != WM_MOUSEMOVE || !barShown || bar.disabled) return false;
    *point = {static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
    return ::PtInRect(&bar.barRect, *point) != FALSE;
}

}  // namespace quorlist
