/*
 * Stacks several lists in one window and scrolls them as a single tall content, item by item: a
 * title, a header or a row sits at the top of the page. Wheel, page, up and down keys change
 * scrollOffset and post UWM_SCROLLBAR; OnScrollBar hands the offset to ScrollTo, which turns it
 * into topList, topRow and origin_. Paint then draws from there and records the rows it drew in
 * drawn_, and GetPointposition adds origin_ to map a click back to a row. RepaintCells updates
 * single cells from that record and the kept picture, or invalidates the row when it cannot.
 */
#include "MutilListWnd.h"

#include <algorithm>

#include "quorListDraw.h"
#include "quorLook.h"
#include "quorPaintBuffer.h"
#include "quorShared.h"
#include "quormessages.h"
#include "unique_handle.h"

IMPLEMENT_DYNAMIC(MutilListWnd, CWnd)

BEGIN_MESSAGE_MAP(MutilListWnd, CWnd)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_MOUSEWHEEL()
    ON_WM_MOUSEMOVE()
    ON_WM_TIMER()
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_MESSAGE(UWM_SCROLLBAR, &MutilListWnd::OnScrollBar)
    ON_MESSAGE(UWM_SCROLL_END, &MutilListWnd::OnScrollEnd)
    ON_MESSAGE(UWM_LIST_SUBSCRIBE, &MutilListWnd::OnScrollEnd)
    ON_WM_LBUTTONDBLCLK()
    ON_MESSAGE(WM_KEY_FORWARD, &MutilListWnd::OnKeyForward)
    ON_MESSAGE(WM_PRINTCLIENT, &MutilListWnd::OnPrintClient)
    ON_MESSAGE(WM_RELEASE_PICTURES, &MutilListWnd::OnReleasePictures)
END_MESSAGE_MAP()

MutilListWnd::MutilListWnd() : horzBar(nullptr, 1), vertBar(nullptr, 0) {}

// The window goes first, while the lists still exist, because messages handled during its
// destruction may still walk them. The lists are owned here and must not be deleted by whoever
// added them.
MutilListWnd::~MutilListWnd() {
    if (m_hWnd) DestroyWindow();
    for (List* list : lists) delete list;
}

// Takes ownership of the list. It gets the present width but is neither laid out nor repainted
// here.
void MutilListWnd::AddList(List* list) {
    if (!list) return;
    list->clientWidth = clientWidth;
    lists.push_back(list);
}

// ---- geometry ---------------------------------------------------------------------------------------

std::vector<int> MutilListWnd::VisibleRows(const List& list) {
    // The result holds display positions, not storage indexes. Page rows come first and shown
    // fixed rows last, whatever their place in the order; DrawListWnd relies on this when its
    // first pass stops at a fixed row.
    std::vector<int> out;
    for (int p = 0; p < list._numRow; ++p)
        if (list.IsPageRow(list.order[p])) out.push_back(p);
    for (int p = 0; p < list._numRow; ++p) {
        const int s = list.order[p];
        if (list.rows[s].indexType == __index_type_fixed__ && list.IsRowShow(s)) out.push_back(p);
    }
    return out;
}

// One title band, one header band and the visible rows: with titleHeight 20, 5 shown rows, 1 shown
// fixed row and a data height of 18 this is 40 + 6 * 18 = 148. GetPointposition derives a row
// count from this height and indexes VisibleRows with it, so the two must count the same rows.
int MutilListWnd::ListHeight(const List& list) {
    int visible = list.shownRows;
    for (int s = 0; s < list._numRow; ++s)
        visible += list.rows[s].indexType == __index_type_fixed__ && list.IsRowShow(s);
    return 2 * list.titleHeight + visible * list.DataHeight();
}

// An index past the end adds up the whole stack, which is how TotalHeight uses it.
int MutilListWnd::ListTop(int index) const {
    int top = 0;
    for (int i = 0; i < index && i < static_cast<int>(lists.size()); ++i) top += ListHeight(*lists[i]);
    return top;
}

int MutilListWnd::TotalHeight() const { return ListTop(static_cast<int>(lists.size())); }

int MutilListWnd::PageHeight() const {
    return std::max(0, clientHeight - (horizontalBarShown ? horzBar.buttonSize : 0));
}

// Both edges are exclusive, so a point exactly on a column border belongs to no column and gives
// -1. Columns whose right edge is 0 are passed over, and where columns overlap the last one wins.
int MutilListWnd::ColumnAt(const List& list, int x) const {
    int found = -1;
    for (int c = 0; c < list.ColumnCount() && c < static_cast<int>(list.sortKeyHeaderRow.size()); ++c) {
        const tagListColumn* rec = list.Column(list.sortKeyHeaderRow[c], c);
        if (rec && rec->right && rec->left < x && x < rec->right) found = c;
    }
    return found;
}

// On a miss the four outputs are left untouched, so the caller must preset them. A hit gives the
// row as a display position, or -1 on a title or header.
void MutilListWnd::GetPointposition(int x, int y, int* outList, int* outRow, int* outColumn, int* outHeader) const {
    // origin_ is the content offset of the item painted at the top of the page. It is used rather
    // than scrollOffset because the page snaps to whole items.
    const int Y = y + origin_;
    int T = 0;
    for (int i = 0; i < static_cast<int>(lists.size()); ++i) {
        const List& list = *lists[i];
        const int h = list.titleHeight, rh = list.DataHeight();
        // Takes the two bands back out of the height to get the number of rows; the lower bound of
        // 1 keeps a zero row height from dividing by zero.
        const int visibleCount = (ListHeight(list) - 2 * h) / std::max(1, rh);
        if (Y > T && Y <= T + h) {
            *outList = i;
            *outRow = -1;
            *outColumn = -1;
            *outHeader = 0;
            return;
        }
        if (Y > T + h && Y <= T + 2 * h) {
            *outList = i;
            *outRow = -1;
            *outHeader = 1;
            *outColumn = ColumnAt(list, x);
            return;
        }
        const int rowsTop = T + 2 * h;
        if (Y > rowsTop && Y <= rowsTop + visibleCount * rh) {
            // The band is open at its top and closed at its bottom, hence the 1 taken off: with
            // rowsTop 40 and rh 18, Y = 58 gives row 0 and Y = 59 gives row 1.
            const int j = (Y - rowsTop - 1) / rh;
            *outList = i;
            *outRow = VisibleRows(list)[j];
            *outHeader = 0;
            *outColumn = ColumnAt(list, x);
            return;
        }
        T += 2 * h + visibleCount * rh;
    }
}

// ---- paint -------------------------------------------------------------------------------------------

BOOL MutilListWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void MutilListWnd::OnPaint() {
    quor::paint_dc screen(m_hWnd);
    quorlist::PaintWholeKept(screen.get(), &screen.dirty(), m_hWnd, clientWidth, clientHeight, picture_, pictureValid_,
                             [this](HDC dc) { Paint(dc); });
}

LRESULT MutilListWnd::OnPrintClient(WPARAM dc, LPARAM) {
    PaintBuffered(reinterpret_cast<HDC>(dc));
    return 0;
}

// Hidden, the window gives its picture's memory back; shown again, it is painted whole.
LRESULT MutilListWnd::OnReleasePictures(WPARAM, LPARAM) {
    picture_.Reset();
    pictureValid_ = false;
    return 0;
}

void MutilListWnd::PaintBuffered(HDC target) {
    quorlist::PaintWholeKept(target, nullptr, m_hWnd, clientWidth, clientHeight, picture_, pictureValid_,
                             [this](HDC dc) { Paint(dc); });
}

// Redraws some cells of one row without a full paint. It depends on drawn_, which the last Paint
// filled, and on the kept picture still matching the window.
void MutilListWnd::RepaintCells(int listIndex, long position, uint64_t columns) {
    if (!m_hWnd || !columns || listIndex < 0 || listIndex >= static_cast<int>(lists.size())) return;
    List& list = *lists[static_cast<size_t>(listIndex)];
    if (position < 0 || position >= list._numRow) return;
    const auto at = std::find_if(drawn_.begin(), drawn_.end(), [&](const DrawnRow& d) {
        return d.list == &list && d.position == static_cast<int>(position);
    });
    if (at == drawn_.end()) return;   // not on the page: nothing on screen shows it
    // A sort can put another row at this position; the storage index is compared with the recorded
    // one below to notice that.
    const int s = list.order[static_cast<size_t>(position)];
    const tagListDIndex& row = list.rows[static_cast<size_t>(s)];
    // Inside the border, left of the vertical bar, above the horizontal one: what the full paint
    // draws after the rows is never drawn over.
    const RECT limit = {1, std::max(at->top, 1), std::min(rowsRight_, clientWidth - 1),
                        std::min({at->bottom, rowsBottom_, clientHeight - 1})};
    if (limit.top >= limit.bottom || limit.left >= limit.right) return;
    // The kept picture is what the window shows only after a paint that drew the rows where they
    // are now, with no paint owed since for a new layout (a scroll, a sort, a new size). A paint
    // owed for anything else leaves the rows where they are: the cells go to the window at once
    // all the same.
    if (!pictureValid_ || !picture_.valid() || visibleChanged[0] || visibleChanged[1] || relayoutOwed_ ||
        !::IsWindowVisible(m_hWnd) || s != at->storage ||
        row.top != at->top || row.bottom != at->bottom || !list.singleLineRows || quorlist::RowHasMerges(row)) {
        ::InvalidateRect(m_hWnd, &limit, FALSE);
        return;
    }
    const List* first = lists.front();
    RECT box;
    // The cells are drawn into the kept picture first and then copied to the window, so both hold
    // the same pixels afterwards.
    if (!quorlist::RedrawRowCells(picture_.dc(), list, s, static_cast<int>(position), at->band, limit,
                                  first->backColor[0], rowsRight_, columns, &box))
        return;
    quor::unique_window_dc screen(m_hWnd);
    if (screen.get()) picture_.CopyTo(screen.get(), box);
    else ::InvalidateRect(m_hWnd, &box, FALSE);
}

void MutilListWnd::Paint(HDC dc) {
    const int w = clientWidth, h = clientHeight;
    // With no list yet the window still paints, in the lists' default colours.
    const List* firstList = lists.empty() ? nullptr : lists.front();
    RECT all = {0, 0, w, h};
    ::SetBkColor(dc, firstList ? firstList->backColor[0] : g_quorLook.listBack[0]);
    ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr);
    ::SetBkMode(dc, TRANSPARENT);

    int range = 0, position = 0, fitting = 0;
    if (firstList) {
        range = firstList->ColumnCount();
        position = firstList->horizontalOffset;
        // Counts the shown columns of the first list's top header row that end inside the window,
        // as the amount of the range that fits the horizontal bar.
        for (int c = 0; c < range; ++c) {
            const tagListColumn& rec = firstList->columns[0][c];
            if (rec.width > 0 && !rec.hidden && rec.right && rec.right <= w) ++fitting;
        }
    }
    // The horizontal bar is settled first because its height shortens the page that the vertical
    // bar is given. Both answers must be known before the lists are drawn, since they bound the
    // rows on the right and at the bottom.
    horizontalBarShown = horzBar.SetRange(range, 0, position, fitting);
    const int barHeight = horizontalBarShown ? horzBar.buttonSize : 0;
    verticalBarShown = vertBar.SetRange(TotalHeight(), 0, scrollOffset, h - barHeight);

    const int bottom = h - barHeight;
    int y = 0;
    // What the previous paint recorded is dropped before drawing, so that lastList, lastRow and
    // drawn_ describe this page alone.
    lastList = lastRow = -1;
    drawn_.clear();
    // From here on the rows are drawn at their new places, so RepaintCells may work from the
    // picture again.
    relayoutOwed_ = false;
    rowsRight_ = w - (verticalBarShown ? vertBar.buttonSize : 0);
    rowsBottom_ = bottom;
    // y runs on from list to list by reference. Only the top list is passed as first, since it
    // alone may have its title or header scrolled away.
    for (int i = std::max(0, topList); i < static_cast<int>(lists.size()); ++i) {
        DrawListWnd(dc, lists[i], y, bottom, i == topList, 0);
        lastList = i;
        // DrawListWnd sets y to bottom when a band no longer fits, which ends the stack here.
        if (y >= bottom) break;
    }

    if (horizontalBarShown)
        horzBar.Draw(dc, 0, h - barHeight, w - (verticalBarShown ? vertBar.buttonSize : 0), barHeight, h - barHeight);
    if (verticalBarShown) vertBar.Draw(dc, w - vertBar.buttonSize, 0, vertBar.buttonSize, h - barHeight, 0);

    // Reported after the drawing, when lastList and lastRow are up to date. Clearing the flags
    // first keeps the next plain repaint from reporting again.
    if (visibleChanged[0] || visibleChanged[1]) {
        visibleChanged[0] = visibleChanged[1] = 0;
        Notify(UWM_LIST_VISIBLE_CHANGED, 0, 0);
    }
    // The border goes on last, over rows and bars; RepaintCells keeps one pixel inside the window
    // so as not to draw over it.
    quor::select_guard pen(dc, firstList ? static_cast<HGDIOBJ>(firstList->borderPen.get()) : ::GetStockObject(WHITE_PEN));
    quor::select_guard hollow(dc, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(dc, 0, 0, w, h);
}

// Draws one list from y downwards and leaves y below what it drew. For the top list, showCaption
// and headerOnly from ScrollTo choose the start: title, header or rows.
void MutilListWnd::DrawListWnd(HDC dc, List* list, int& y, int bottom, int first, int fill) {
    if (!list) return;
    const int h = list->titleHeight;
    const int right = clientWidth - (verticalBarShown ? vertBar.buttonSize : 0);
    auto titleBand = [&](int top, int height) {
        if (!list->titleBitmap) return;
        quor::unique_hdc source(::CreateCompatibleDC(dc));
        quor::select_guard selected(source.get(), list->titleBitmap.get());
        ::StretchBlt(dc, 0, top, right, height, source.get(), 0, 0, list->titleBitmapWidth,
                     std::min(list->titleBitmapHeight, std::max(1, h)), SRCCOPY);
    };
    if (!(first && !showCaption)) {
        // A title or header that does not fit whole is left out, and y moves to bottom so that
        // nothing is drawn below it.
        if (y + h > bottom) {
            y = bottom;
            return;
        }
        titleBand(y, h);
        quor::select_guard font(dc, list->titleFont.get());
        // In the text colour below, the OR with 0x404040 lifts each colour channel to at least 64,
        // so a black title becomes dark grey.
        RECT text = {6, y, right - 3, y + h};
        ::SetTextColor(dc, list->columns.empty() || !list->ColumnCount() ? RGB(230, 230, 230)
                                                                      : list->Column(0, 0)->titleColor | 0x404040);
        const wchar_t* title = list->GetListTitle();
        ::DrawTextW(dc, title, -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
        y += h;
    }
    if (!(first && !showCaption && !headerOnly)) {
        if (y + h > bottom) {
            y = bottom;
            return;
        }
        titleBand(y, h * std::max(1, list->HeaderRowCount()));
        quorlist::DrawHeaderRows(dc, *list, y, h, false);
        y += std::max(1, list->HeaderRowCount()) * h;
    }
    const std::vector<int> visible = VisibleRows(*list);
    const int rh = list->DataHeight();
    // Room for the fixed rows is set aside beforehand, so the page rows stop early enough to leave
    // them space.
    int fixedHeight = 0;
    for (int p : visible)
        if (list->rows[list->order[p]].indexType == __index_type_fixed__) fixedHeight += list->RowHeight(list->rows[list->order[p]]);
    // Rows that are not drawn this time must not keep the place of an earlier paint.
    for (tagListDIndex& row : list->rows) row.top = row.bottom = 0;
    int drawn = 0, count = 0;
    // topRow is -1 while a title or header is at the top, which means starting at the first row.
    const int start = first ? std::max(0, topRow) : 0;
    for (size_t k = start; k < visible.size(); ++k) {
        const int p = visible[k];
        const int s = list->order[p];
        if (list->rows[s].indexType == __index_type_fixed__) break;
        // A row is begun only if more than two thirds of it fits. With rh 18, bottom 100 and
        // fixedHeight 18 the limit is 82: a row at y 69 is drawn (69 + 12 = 81), one at y 70 is
        // not.
        if (y + rh * 2 / 3 >= bottom - fixedHeight) break;
        // Kept before the call because drawn is passed by reference; RepaintCells needs the value
        // this row was drawn with.
        const int band = drawn;
        OnDrawItem(dc, s, &list->rows[s], right, y, drawn, p, list);
        drawn_.push_back({list, p, s, list->rows[s].top, list->rows[s].bottom, band});
        lastRow = p;
        ++count;
    }
    // The fixed rows follow straight after the last page row, held to the full bottom instead of
    // the shortened one.
    for (int p : visible) {
        const int s = list->order[p];
        if (list->rows[s].indexType != __index_type_fixed__) continue;
        if (y + rh * 2 / 3 >= bottom) break;
        const int band = drawn;
        OnDrawItem(dc, s, &list->rows[s], right, y, drawn, p, list);
        drawn_.push_back({list, p, s, list->rows[s].top, list->rows[s].bottom, band});
        ++count;
    }
    (void)fill;   // empty rows down to the bottom are never asked for here
    list->drawnRows = count;
    list->rowsPerPage = count;
}

void MutilListWnd::OnDrawItem(HDC dc, int rowIndex, tagListDIndex* row, int rightX, int& y, int& drawnCount,
                              int position, List* list) {
    if (!row || !list) return;
    // The list's data font is selected for this row alone and released on return. y and drawnCount
    // are handed on by reference, so the loops in DrawListWnd carry on from what DrawRow leaves in
    // them.
    quor::select_guard font(dc, list->dataFont.get());
    quorlist::DrawRow(dc, *list, rowIndex, position, rightX, y, drawnCount);
}

// ---- window events -----------------------------------------------------------------------------------

int MutilListWnd::OnCreate(LPCREATESTRUCT cs) {
    int result = CWnd::OnCreate(cs);
    // The bars are constructed without an owner and get the window here, once its handle exists.
    horzBar.owner = vertBar.owner = m_hWnd;
    return result;
}

void MutilListWnd::OnSize(UINT, int cx, int cy) {
    ::GetClientRect(m_hWnd, &clientRect);
    clientWidth = cx;
    clientHeight = cy;
    // The lists share the first one's two title colours. Width and colours are set before the
    // bitmap and the layout are rebuilt, as both calls come after the values they may depend on.
    for (List* list : lists) {
        list->clientWidth = cx;
        list->titleColor[0] = lists.front()->titleColor[0];
        list->titleColor[1] = lists.front()->titleColor[1];
        list->RebuildTitleBitmap();
        list->RecalcLayout();
    }
    visibleChanged[0] = 1;
    Relayout();
}

BOOL MutilListWnd::OnSetCursor(CWnd*, UINT, UINT) {
    if (quorwb::g_cursors.arrow) ::SetCursor(quorwb::g_cursors.arrow);
    return TRUE;
}

// Use this for a change that moves rows. Until the next Paint clears the flag, RepaintCells
// invalidates instead of drawing at places that no longer hold.
void MutilListWnd::Relayout() {
    relayoutOwed_ = true;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// Posted, not sent: the receiver runs after the current handler has finished. With no notifyWnd
// the message is dropped.
void MutilListWnd::Notify(UINT msg, WPARAM wParam, LPARAM lParam) const {
    if (notifyWnd) ::PostMessageW(notifyWnd, msg, wParam, lParam);
}

// To be called after scrollOffset has been changed. The posted message comes back through
// OnScrollBar, where ScrollTo works out the new top item; the flag makes a following paint report
// the new page.
void MutilListWnd::Changed() {
    ::PostMessageW(m_hWnd, UWM_SCROLLBAR, 0, scrollOffset);
    visibleChanged[0] = 1;
    Relayout();
}

// Chooses the item at the top of the page: one stays there until two thirds of it are scrolled
// past. With titleHeight 30 and row height 18, offsets 0 to 19 show the title, 20 to 49 the
// header, 50 to 71 row 0, and 72 starts row 1 with origin_ 78. scrollOffset itself keeps the
// unsnapped value.
void MutilListWnd::ScrollTo(int offset) {
    scrollOffset = std::max(0, offset);
    int T = 0;
    for (int i = 0; i < static_cast<int>(lists.size()); ++i) {
        const List& list = *lists[i];
        const int h = list.titleHeight, rh = list.DataHeight();
        if (scrollOffset < T + h * 2 / 3) {
            topList = i;
            showCaption = 1;
            headerOnly = 0;
            topRow = -1;
            origin_ = T;
            return;
        }
        if (scrollOffset < T + h + h * 2 / 3) {
            topList = i;
            showCaption = 0;
            headerOnly = 1;
            topRow = -1;
            origin_ = T + h;
            return;
        }
        // The count includes shown fixed rows, so topRow is an index into VisibleRows, not a
        // display position.
        const int rows = static_cast<int>(VisibleRows(list).size());
        for (int j = 0; j < rows; ++j) {
            const int top = T + 2 * h + j * rh;
            if (scrollOffset < top + rh * 2 / 3) {
                topList = i;
                showCaption = headerOnly = 0;
                topRow = j;
                origin_ = top;
                return;
            }
        }
        T += 2 * h + rows * rh;
    }
    // Past every item: the top stays where it was.
}

// A zero wParam means the vertical bar and a pixel offset; otherwise the position is a column
// offset applied to the lists.
LRESULT MutilListWnd::OnScrollBar(WPARAM horizontal, LPARAM position) {
    if (!horizontal) {
        ScrollTo(static_cast<int>(position));
        Relayout();
        return 0;
    }
    for (List* list : lists) {
        // At least one scrollable column stays in view, as in the single list.
        const int limit = std::max(0, list->ColumnCount() - list->fixedLeftColumns - 1);
        // The limit is worked out per list, so one with fewer columns stops earlier than its
        // neighbours: 10 columns with 2 fixed allow offsets 0 to 7.
        const int value = std::clamp(static_cast<int>(position), 0, limit);
        if (value != list->horizontalOffset) {
            list->horizontalOffset = value;
            list->RecalcLayout();
        }
    }
    Relayout();
    return 0;
}

// Sets the second flag so that the next paint posts UWM_LIST_VISIBLE_CHANGED. The message map also
// sends UWM_LIST_SUBSCRIBE here.
LRESULT MutilListWnd::OnScrollEnd(WPARAM, LPARAM) {
    visibleChanged[1] = 1;
    Relayout();
    return 0;
}

// Moves by one fixed step per message, whatever the size of delta, and does nothing at either end
// of the content.
BOOL MutilListWnd::OnMouseWheel(UINT, short delta, CPoint) {
    const int page = PageHeight();
    if (delta < 0 && scrollOffset >= TotalHeight() - page) return TRUE;
    if (delta > 0 && scrollOffset <= 0) return TRUE;
    scrollOffset = std::max(0, scrollOffset + (delta < 0 ? kWheelStep : -kWheelStep));
    ::PostMessageW(m_hWnd, UWM_SCROLLBAR, 0, scrollOffset);
    // The timer is started only when it is not yet running; further turns just refill the
    // countdown. 301 less 100 per tick passes zero on the fourth tick, so the page is reported
    // some 400 ms after the wheel rests rather than at each step.
    if (wheelCountdown <= 0) ::SetTimer(m_hWnd, kWheelTimer, 101, nullptr);
    wheelCountdown = 301;
    return TRUE;
}

void MutilListWnd::OnTimer(UINT_PTR id) {
    // The bars see the timer first, as they run timers on the same window.
    if (vertBar.OnTimer(id) || horzBar.OnTimer(id)) return;
    if (id != kWheelTimer) return;
    wheelCountdown -= 100;
    if (wheelCountdown <= 0) {
        wheelCountdown = 0;
        ::KillTimer(m_hWnd, kWheelTimer);
        visibleChanged[0] = 1;
        Relayout();
    }
}

void MutilListWnd::OnMouseMove(UINT, CPoint point) {
    // A move that a bar takes must not reach the capture handling below.
    if (vertBar.OnMouseMove(point) || horzBar.OnMouseMove(point)) return;
    quorlist::CaptureWhileInside(m_hWnd, point, clientWidth, clientHeight);
}

void MutilListWnd::OnLButtonUp(UINT, CPoint point) {
    if (!vertBar.OnLButtonUp(point)) horzBar.OnLButtonUp(point);
}

void MutilListWnd::OnRButtonDown(UINT, CPoint) {}

// Sorts by a column of the bottom header row. A column with a sort function is sorted here; one
// without it only records the request and asks the parent window to sort.
void MutilListWnd::HeaderClick(List& list, int col) {
    const int last = static_cast<int>(list.columns.size()) - 1;
    tagListColumn* rec = list.Column(last, col);
    if (!rec || !rec->sortable) return;
    if (rec->sort) {
        // The new direction is passed before the stored one is flipped, so both end up the same.
        list.OnSort(col, last, rec->sort, !rec->sortDirection);
        rec->sortDirection = !rec->sortDirection;
    } else {
        rec->sortDirection = !rec->sortDirection;
        list.serverSortId = rec->sortId;
        list.serverSortDirection = rec->sortDirection;
        if (HWND parent = ::GetParent(m_hWnd))
            ::PostMessageW(parent, WM_LIST_SORT_REQUEST, static_cast<WPARAM>(rec->sortId), rec->sortDirection);
    }
    // The old marks are cleared first, otherwise the new one would go with them.
    quorlist::ClearSortMarks(list, last);
    quorlist::MarkSortedTitle(*rec, rec->sortDirection);
}

void MutilListWnd::OnLButtonDown(UINT, CPoint point) {
    if (vertBar.OnLButtonDown(point) || horzBar.OnLButtonDown(point)) return;
    ::SetFocus(m_hWnd);
    // Preset because GetPointposition writes nothing when the click falls below the last list.
    int list = 0, row = -1, column = -1, header = 0;
    GetPointposition(point.x, point.y, &list, &row, &column, &header);
    currentList = list;
    currentRow = row;
    currentColumn = column;
    // The other lists lose their current row. The clicked list changes its own only for a click on
    // a row, so a title or header click leaves it as it was.
    for (int i = 0; i < static_cast<int>(lists.size()); ++i) {
        if (i != list) lists[i]->currentRow = -1;
        else if (row >= 0) lists[i]->currentRow = row;
    }
    if (header && column >= 0 && list < static_cast<int>(lists.size())) HeaderClick(*lists[list], column);
    Notify(UWM_PANE_CLICK, reinterpret_cast<WPARAM>(m_hWnd), 0);
    Relayout();
}

void MutilListWnd::OnLButtonDblClk(UINT, CPoint point) {
    // Carries the click point in lParam; Enter and F5 post the same message with 0 there.
    Notify(UWM_PANE_DBLCLK, reinterpret_cast<WPARAM>(m_hWnd), MAKELPARAM(point.x, point.y));
}

// ---- keys ----------------------------------------------------------------------------------------

BOOL MutilListWnd::PreTranslateMessage(MSG* msg) {
    if (msg->hwnd == m_hWnd) {
        // Keys that OnKey does not use fall through to the base class.
        if (msg->message == WM_KEYDOWN || msg->message == WM_KEY_FORWARD) {
            if (OnKey(static_cast<UINT>(msg->wParam))) return TRUE;
        } else {
            POINT point;
            // A message that MoveOverBar accepts is handled as a mouse move at the point it
            // returns, and goes no further.
            if (quorlist::MoveOverBar(*msg, horizontalBarShown, horzBar, &point)) {
                OnMouseMove(static_cast<UINT>(msg->wParam), CPoint(point.x, point.y));
                return TRUE;
            }
        }
    }
    return CWnd::PreTranslateMessage(msg);
}

// Answers 1 when the key was used, so the sender can tell whether to handle it itself.
LRESULT MutilListWnd::OnKeyForward(WPARAM key, LPARAM) { return OnKey(static_cast<UINT>(key)) ? 1 : 0; }

// Returns true for the keys this window claims, even when there is nothing to move.
bool MutilListWnd::OnKey(UINT key) {
    const WPARAM self = reinterpret_cast<WPARAM>(m_hWnd);
    const int count = static_cast<int>(lists.size());
    const int page = PageHeight();
    switch (key) {
    case VK_RETURN:
    case VK_F5:
        Notify(UWM_PANE_DBLCLK, self, 0);
        return true;
    case VK_DELETE:
        Notify(UWM_LIST_KEY, self, 0);
        return true;
    case VK_PRIOR:
        scrollOffset = std::max(0, scrollOffset - page);
        Changed();
        return true;
    case VK_NEXT:
        // Stops with the last page in view: total 1000, page 300 and offset 800 give 700. Content
        // shorter than a page would give a negative offset, which becomes 0.
        scrollOffset = std::max(0, std::min(scrollOffset + page, TotalHeight() - page));
        Changed();
        return true;
    case VK_LEFT:
    case VK_RIGHT:
        if (!horizontalBarShown) return true;
        // The same column limit as in OnScrollBar, but by one step per list. Lists already at
        // their end are skipped without a new layout.
        for (List* list : lists) {
            if (key == VK_LEFT && list->horizontalOffset > 0) --list->horizontalOffset;
            else if (key == VK_RIGHT && list->horizontalOffset + list->fixedLeftColumns + 1 < list->ColumnCount())
                ++list->horizontalOffset;
            else continue;
            list->RecalcLayout();
        }
        Relayout();
        return true;
    case VK_UP:
    case VK_DOWN: {
        if (count == 0) return true;   // nothing to select
        // currentList may lie outside the lists, so it is brought into range before it is used as
        // an index.
        int li = std::clamp(currentList, 0, count - 1);
        std::vector<int> visible = VisibleRows(*lists[li]);
        // The current row as an index into its list's visible rows; none counts as before the first.
        int k = static_cast<int>(std::find(visible.begin(), visible.end(), currentRow) - visible.begin());
        if (currentRow < 0 || k >= static_cast<int>(visible.size())) k = -1;
        if (key == VK_UP) {
            if (k > 0) {
                --k;
            } else if (k == 0) {
                // Lists without visible rows are jumped over. If none above has a row, the
                // selection stays and nothing is repainted.
                int prev = li - 1;
                while (prev >= 0 && VisibleRows(*lists[prev]).empty()) --prev;
                if (prev < 0) return true;
                li = prev;
                visible = VisibleRows(*lists[li]);
                k = static_cast<int>(visible.size()) - 1;
            } else {
                if (visible.empty()) return true;
                k = 0;   // nothing selected: the first row, never row -2
            }
        } else {
            // With k at -1 this picks the first row; an empty list falls to the search below.
            if (k + 1 < static_cast<int>(visible.size())) {
                ++k;
            } else {
                int next = li + 1;
                while (next < count && VisibleRows(*lists[next]).empty()) ++next;
                if (next >= count) return true;   // the last row of the last list stays selected
                li = next;
                visible = VisibleRows(*lists[li]);
                k = 0;
            }
        }
        currentList = li;
        currentRow = visible[k];
        // Leaves a current row in just one list of the stack.
        for (int i = 0; i < count; ++i) lists[i]->currentRow = i == li ? currentRow : -1;
        const List& list = *lists[li];
        // The same geometry as ListHeight: title, header, then k rows of equal height.
        const int rowTop = ListTop(li) + 2 * list.titleHeight + k * list.DataHeight();
        const int rowBottom = rowTop + list.DataHeight();
        if (key == VK_UP) {
            // Reaching a list's first row scrolls up to its title, so that title and header come
            // into view with it.
            const int top = k == 0 ? ListTop(li) : rowTop;
            if (top < scrollOffset) scrollOffset = top;
        } else if (rowBottom > scrollOffset + page) {
            // Puts the row's lower edge at the page's lower edge: rowBottom 520 with a page of 300
            // gives offset 220.
            scrollOffset = std::max(0, rowBottom - page);
        }
        Changed();
        return true;
    }
    default:
        return false;
    }
}
