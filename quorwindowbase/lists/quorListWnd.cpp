/*
 * Shows the grid in a window, and turns mouse and keys into selection, scrolling, sorting,
 * filtering and notices to notifyWnd. OnPaint redraws either the marked rows or everything into a
 * kept picture and copies that to the screen. PaintContent records which positions it drew and
 * where; hit tests and single-row repaints rely on that record. Scrolling keeps two values in
 * step: _rowOffset, the display position of the first row, and _cbVertOffset, the number of page
 * rows above it. MarkVisibleChanged forces a full paint, which then posts
 * UWM_LIST_VISIBLE_CHANGED.
 */
#include "quorListWnd.h"

#include <algorithm>

#include "CQuorListFilter.h"
#include "quorListDraw.h"
#include "quorShared.h"
#include "quormessages.h"

IMPLEMENT_DYNAMIC(quorListWnd, CWnd)

BEGIN_MESSAGE_MAP(quorListWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_TIMER()
    ON_WM_SETCURSOR()
    ON_WM_ERASEBKGND()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_RBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEWHEEL()
    ON_MESSAGE(UWM_TRACE, &quorListWnd::OnTrace)
    ON_MESSAGE(UWM_SCROLLBAR, &quorListWnd::OnScrollBar)
    ON_MESSAGE(UWM_SCROLL_END, &quorListWnd::OnScrollEnd)
    ON_MESSAGE(UWM_LIST_SUBSCRIBE, &quorListWnd::OnScrollEnd)
    ON_MESSAGE(WM_KEY_FORWARD, &quorListWnd::OnKeyForward)
    ON_MESSAGE(WM_PRINTCLIENT, &quorListWnd::OnPrintClient)
    ON_MESSAGE(WM_RELEASE_PICTURES, &quorListWnd::OnReleasePictures)
END_MESSAGE_MAP()

namespace {
// Passed to FixRowOffset for steps down the list; steps up pass 0.
constexpr short kForward = static_cast<short>(0x8000);
}

quorListWnd::quorListWnd() : quorListGrid(kWindowHost) {}

quorListWnd::~quorListWnd() {
    // The window goes while the object is still a quorListWnd, so messages sent during destruction
    // reach this class's handlers.
    if (m_hWnd) DestroyWindow();
}

int quorListWnd::List_Create(ULONG style, const RECT& rect, CWnd* parent, UINT id) {
    if (quorwb::g_cursors.arrow) ::SetCursor(quorwb::g_cursors.arrow);
    if (!Create(nullptr, nullptr, style, rect, parent, id)) return 0;
    vertBar.owner = horzBar.owner = m_hWnd;
    RecalcLayout();
    return 1;
}

int quorListWnd::InitInstance(long cols, long headerRows, long initialCap, long grow) {
    // Repeats what List_Create does, so that the bars also have their owner when the window was
    // made another way.
    vertBar.owner = horzBar.owner = m_hWnd;
    return quorListGrid::InitInstance(cols, headerRows, initialCap, grow);
}

int quorListWnd::SetCurIndex(long position) {
    int done = quorListGrid::SetCurIndex(position);
    if (m_hWnd) Invalidate(FALSE);
    return done;
}

void quorListWnd::SetColumnWide(long col, long width, int redraw) {
    quorListGrid::SetColumnWide(col, width, redraw);
    if (redraw && m_hWnd) Invalidate(FALSE);
}

// Each setter made here runs the grid's own version and then invalidates. The body uses the name
// redraw, so every parameter list must contain it.
#define QUOR_LIST_STYLE_SETTER(name, params, args)     \
    void quorListWnd::name params {                     \
        quorListGrid::name args;                        \
        if (redraw && m_hWnd) Invalidate(FALSE);        \
    }
QUOR_LIST_STYLE_SETTER(List_SetBkColor, (COLORREF c1, COLORREF c2, int redraw), (c1, c2, redraw))
QUOR_LIST_STYLE_SETTER(List_SetBorderColor, (COLORREF c, int redraw), (c, redraw))
QUOR_LIST_STYLE_SETTER(List_SetCutapartColor, (COLORREF c, int redraw), (c, redraw))
QUOR_LIST_STYLE_SETTER(List_SetColumnHeight, (int h, int redraw), (h, redraw))
QUOR_LIST_STYLE_SETTER(List_SetDataHeight, (int h, int redraw), (h, redraw))
QUOR_LIST_STYLE_SETTER(List_SetTitleColor, (COLORREF c1, COLORREF c2, int redraw), (c1, c2, redraw))
QUOR_LIST_STYLE_SETTER(List_SetTitleFont, (const wchar_t* face, int h, int redraw), (face, h, redraw))
QUOR_LIST_STYLE_SETTER(List_SetFont, (const wchar_t* face, int h, int redraw), (face, h, redraw))
QUOR_LIST_STYLE_SETTER(List_SetFocusColor, (COLORREF c, int redraw), (c, redraw))
#undef QUOR_LIST_STYLE_SETTER

void quorListWnd::Notify(UINT msg, WPARAM wParam, LPARAM lParam, bool send) const {
    if (!notifyWnd) return;
    // A sent notice is handled before this returns, which the after-draw notices need because they
    // hand out a DC in use. A posted one waits in the queue.
    if (send) ::SendMessageW(notifyWnd, msg, wParam, lParam);
    else ::PostMessageW(notifyWnd, msg, wParam, lParam);
}

void quorListWnd::MarkVisibleChanged() {
    // The flag makes DirtyRowsCover refuse a rows-only paint, and makes the next full paint post
    // the notice.
    visibleChanged = 1;
    if (m_hWnd) Invalidate(FALSE);
}

void quorListWnd::RecountVertOffset() {
    int above = 0;
    // Rows that are not page rows do not count: with _rowOffset 5 and two such rows among the
    // first five, the result is 3.
    for (int p = 0; p < _rowOffset && p < _numRow; ++p) above += IsPageRow(order[p]);
    _cbVertOffset = above;
}

// ---- paint -----------------------------------------------------------------------------------------

void quorListWnd::OnDrawItem(HDC dc, int storageIndex, tagListDIndex* row, int rightX, int& y, int& drawnCount,
                             int displayPosition) {
    if (!row) return;
    quorlist::DrawRow(dc, *this, storageIndex, displayPosition, rightX, y, drawnCount);
    // Has to follow DrawRow, because PaintContent sets the row's edges to 0 before drawing. The id
    // carries the storage index, which OnTrace takes out again.
    if (rowResizing) tracker.AddHorizontal(0x20000 + storageIndex, 0, rightX, row->bottom - 1);
}

void quorListWnd::InvalidateRow(long position) {
    if (!m_hWnd || position < 0 || position >= _numRow) return;
    const auto at = std::find(drawn_.begin(), drawn_.end(), static_cast<int>(position));
    if (at == drawn_.end()) return;   // not on the page: nothing on screen shows it
    const int s = order[static_cast<size_t>(position)];
    const tagListDIndex& row = rows[static_cast<size_t>(s)];
    // A row can be redrawn alone only if singleLineRows is set, no merge ties it to other rows and
    // the last paint gave it a place. Otherwise the whole window is invalidated.
    if (!singleLineRows || Merged(row) || row.bottom <= row.top) {
        Invalidate(FALSE);
        return;
    }
    // drawnBands_ runs parallel to drawn_, so the same index gives the band number the row was
    // painted with.
    const DirtyRow dirty = {static_cast<int>(position), s, row.top, row.bottom, drawnBands_[at - drawn_.begin()],
                            row.indexType == __index_type_fixed__};
    const RECT r = DirtyRect(dirty);
    if (r.top >= r.bottom || r.left >= r.right) return;
    // Recorded together with the invalid rectangle: DirtyRowsCover compares the two, and an update
    // area that no entry explains leads to a full paint.
    dirty_.push_back(dirty);
    ::InvalidateRect(m_hWnd, &r, FALSE);
}

bool quorListWnd::Merged(const tagListDIndex& row) { return quorlist::RowHasMerges(row); }

RECT quorListWnd::DirtyRect(const DirtyRow& row) const {
    // Inside the border, left of the vertical bar, above the fixed rows or the horizontal bar: a
    // row repainted alone never draws over what the full paint draws after the rows.
    const int right = verticalBarShown ? clientWidth - vertBar.buttonSize : clientWidth - 1;
    const int limit = std::min(row.fixed ? fixedLimit_ : rowsLimit_, clientHeight - 1);
    return RECT{1, row.top, right, std::min(row.bottom, limit)};
}

bool quorListWnd::EnsurePicture() {
    return quorlist::EnsureKeptPicture(m_hWnd, clientWidth, clientHeight, picture_, pictureValid_);
}

// The rectangles of the marked rows are joined and taken away from the update region; only if
// nothing remains can those rows be painted alone. A corner uncovered by another window leaves a
// rest. Any failure answers false, which costs no more than a full paint.
bool quorListWnd::DirtyRowsCover(HRGN update) const {
    if (!pictureValid_ || dirty_.empty() || firstPaint || visibleChanged) return false;
    quor::unique_hrgn dirty(::CreateRectRgn(0, 0, 0, 0));
    quor::unique_hrgn rest(::CreateRectRgn(0, 0, 0, 0));
    if (!dirty || !rest) return false;
    for (const DirtyRow& d : dirty_) {
        // The row must still be the one drawn there: rows that moved since need the full paint.
        if (d.position >= _numRow || order[static_cast<size_t>(d.position)] != d.storage) return false;
        const tagListDIndex& row = rows[static_cast<size_t>(d.storage)];
        if (row.top != d.top || row.bottom != d.bottom) return false;
        const RECT r = DirtyRect(d);
        quor::unique_hrgn one(::CreateRectRgnIndirect(&r));
        if (!one) return false;
        ::CombineRgn(dirty.get(), dirty.get(), one.get(), RGN_OR);
    }
    return ::CombineRgn(rest.get(), update, dirty.get(), RGN_DIFF) == NULLREGION;
}

bool quorListWnd::DrawDirtyRow(HDC dc, const DirtyRow& d, uint64_t columns, RECT* box) {
    const int saved = currentRow;
    if (d.fixed) currentRow = -1;   // fixed rows are never shown as selected
    const bool drawn = quorlist::RedrawRowCells(dc, *this, d.storage, d.position, d.band, DirtyRect(d), backColor[0],
                                                clientWidth - 1, columns, box);
    currentRow = saved;
    return drawn;
}

void quorListWnd::PaintDirtyRows(HDC dc) {
    std::vector<int> done;
    for (const DirtyRow& d : dirty_) {
        // A row invalidated twice before the paint has two entries but is drawn once.
        if (std::find(done.begin(), done.end(), d.position) != done.end()) continue;
        done.push_back(d.position);
        RECT box;
        DrawDirtyRow(dc, d, kAllListColumns, &box);
    }
    // One notice for all the rows together, after the last of them, so receivers draw over
    // finished rows.
    Notify(UWM_PANE_AFTERDRAW, reinterpret_cast<WPARAM>(m_hWnd), reinterpret_cast<LPARAM>(dc), true);
}

// Draws at once instead of waiting for WM_PAINT: the chosen columns of one row go into the kept
// picture, and only the changed box is copied to the window. An empty column mask does nothing.
void quorListWnd::RepaintCells(long position, uint64_t columns) {
    if (!m_hWnd || !columns || position < 0 || position >= _numRow) return;
    const auto at = std::find(drawn_.begin(), drawn_.end(), static_cast<int>(position));
    if (at == drawn_.end()) return;   // not on the page: nothing on screen shows it
    const int s = order[static_cast<size_t>(position)];
    const tagListDIndex& row = rows[static_cast<size_t>(s)];
    // The kept picture is what the window shows only after a paint that drew the rows where they
    // are now; a paint owed for a new layout, or a window nobody sees, takes the row's paint.
    if (!pictureValid_ || !picture_.valid() || firstPaint || visibleChanged || !singleLineRows || Merged(row) ||
        row.bottom <= row.top || !::IsWindowVisible(m_hWnd)) {
        InvalidateRow(position);
        return;
    }
    const DirtyRow dirty = {static_cast<int>(position), s, row.top, row.bottom, drawnBands_[at - drawn_.begin()],
                            row.indexType == __index_type_fixed__};
    RECT box;
    if (!DrawDirtyRow(picture_.dc(), dirty, columns, &box)) return;
    // Sent before the copy, so that what the receivers draw inside the box reaches the screen with
    // it.
    Notify(UWM_PANE_AFTERDRAW, reinterpret_cast<WPARAM>(m_hWnd), reinterpret_cast<LPARAM>(picture_.dc()), true);
    // Without a window DC the box is only invalidated, and a later WM_PAINT brings it to the
    // screen.
    quor::unique_window_dc screen(m_hWnd);
    if (screen.get()) picture_.CopyTo(screen.get(), box);
    else ::InvalidateRect(m_hWnd, &box, FALSE);
}

void quorListWnd::OnPaint() {
    // The update region before BeginPaint validates it: whether the dirty rows alone cover it.
    quor::unique_hrgn update(::CreateRectRgn(0, 0, 0, 0));
    const bool rowsOnly = update && ::GetUpdateRgn(m_hWnd, update.get(), FALSE) != ERROR && DirtyRowsCover(update.get());
    quor::paint_dc screen(m_hWnd);
    // With no picture to keep, everything is painted for this one time and rowsOnly is ignored, as
    // there are no old rows to build on.
    if (!EnsurePicture()) {
        quordraw::PaintBuffered(screen.get(), clientWidth, clientHeight, [this](HDC dc) { Paint(dc); });
    } else {
        // pictureValid_ is tested again because EnsurePicture is handed the flag after rowsOnly
        // was worked out. A new picture needs every row, not just the marked ones.
        if (rowsOnly && pictureValid_) {
            PaintDirtyRows(picture_.dc());
        } else {
            Paint(picture_.dc());
            pictureValid_ = true;
        }
        picture_.CopyTo(screen.get(), screen.dirty());
    }
    // Cleared on each path, since a full paint has covered the marked rows too.
    dirty_.clear();
}

LRESULT quorListWnd::OnPrintClient(WPARAM dc, LPARAM) {
    PaintBuffered(reinterpret_cast<HDC>(dc));
    return 0;
}

// Hidden, the list gives its picture's memory back; shown again, it is painted whole.
LRESULT quorListWnd::OnReleasePictures(WPARAM, LPARAM) {
    picture_.Reset();
    pictureValid_ = false;
    dirty_.clear();
    return 0;
}

void quorListWnd::PaintBuffered(HDC target) {
    quorlist::PaintWholeKept(target, nullptr, m_hWnd, clientWidth, clientHeight, picture_, pictureValid_,
                             [this](HDC dc) { Paint(dc); });
}

void quorListWnd::Paint(HDC dc) {
    PaintContent(dc);   // every selection is undone before the after-draw handlers get the DC
    Notify(UWM_PANE_AFTERDRAW, reinterpret_cast<WPARAM>(m_hWnd), reinterpret_cast<LPARAM>(dc), true);
}

void quorListWnd::PaintContent(HDC dc) {
    const int w = clientWidth, h = clientHeight;
    RECT all = {0, 0, w, h};
    ::SetBkColor(dc, backColor[0]);
    ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr);
    ::SetBkMode(dc, TRANSPARENT);
    quor::select_guard pen(dc, separatorPen.get());
    quor::select_guard font(dc, titleFont.get());

    const int header = HeaderHeight();
    if (headerRowCount > 0) DrawHeader(dc, w, header);

    // Columns that do not fit make the horizontal bar.
    int totalWidth = 0, fitting = 0, scrollable = 0;
    for (int c = 0; c < columnCount; ++c) {
        const tagListColumn& rec = columns[0][c];
        if (rec.hidden) continue;
        totalWidth += rec.width;
        // Only columns right of the fixed ones scroll. With one fixed column, right edges at 100,
        // 200, 300 and 400 and a width of 250, the bar gets a range of 3 with 1 fitting.
        if (c >= fixedLeftColumns) {
            ++scrollable;
            if (rec.right && rec.right <= w) ++fitting;
        }
    }
    // The bar also stays while the grid is scrolled sideways, even if all columns would now fit,
    // so that the user can get back to the first ones.
    horizontalBarShown = totalWidth > w || horizontalOffset > 0
                             ? horzBar.SetRange(std::max(0, columnCount - fixedLeftColumns), 0, horizontalOffset, fitting)
                             : horzBar.SetRange(0, 0, 0, 0);
    (void)scrollable;
    const int barHeight = horizontalBarShown ? horzBar.buttonSize : 0;
    const int fixedHeight = GetFixedRowHeight();
    const int usable = h - fixedHeight - barHeight;

    tracker.Reset(m_hWnd, headerRowCount * columnCount + 256);
    RecalcLayout();   // puts the column handles back; rows add theirs while drawing
    rowsPerPage = 0;
    drawn_.clear();
    drawnBands_.clear();
    // Kept for DirtyRect, which must cut single rows where this paint does. At height 300, with 40
    // for fixed rows and 16 for the bar, rows end at 244 and fixed rows at 284.
    rowsLimit_ = usable;
    fixedLimit_ = h - barHeight;
    // Only rows drawn by this paint have a place: a merge reaches up to its head only when the
    // head is on the page.
    for (tagListDIndex& row : rows) row.top = row.bottom = 0;
    quor::select_guard rowFont(dc, dataFont.get());
    int y = header, drawnCount = 0;
    const int rightX = w - 1;
    // A row is started if two thirds of the standard height lie above the limit. With dataHeight
    // 20 and usable 244, a row at 230 is drawn (243) and one at 231 is not (244).
    for (int p = std::max(0, _rowOffset); p < _numRow && y + dataHeight * 2 / 3 < usable; ++p) {
        const int s = order[p];
        if (!IsPageRow(s)) continue;
        // Stored before the call, because OnDrawItem takes drawnCount by reference.
        drawnBands_.push_back(drawnCount);
        OnDrawItem(dc, s, &rows[s], rightX, y, drawnCount, p);
        drawn_.push_back(p);
        ++rowsPerPage;
    }
    // Taken before the fixed rows are added to rowsPerPage: scrolling and paging must count only
    // the rows that move.
    pageRows_ = rowsPerPage;
    // Empty bands below the rows.
    for (int band = drawnCount; y + dataHeight <= usable; ++band) {
        // The band number runs on from the last row, so the stripes continue without a break. Even
        // bands already have their colour from the background fill.
        if ((band & 1) && backColor[0] != backColor[1]) {
            RECT r = {1, y, rightX, y + dataHeight};
            ::SetBkColor(dc, backColor[1]);
            ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
        }
        y += dataHeight;
    }
    // Fixed rows at the bottom, never shown as selected.
    int fy = usable;
    const int saved = currentRow;
    currentRow = -1;
    for (int s = 0; s < _numRow; ++s) {
        if (rows[s].indexType != __index_type_fixed__ || !IsRowShow(s)) continue;
        if (fy + dataHeight * 2 / 3 > h - barHeight) break;
        // Fixed rows are walked in storage order, but drawn_ holds display positions, so the
        // position is looked up for later hit tests.
        int position = s;
        for (int p = 0; p < _numRow; ++p)
            if (order[p] == s) position = p;
        drawnBands_.push_back(drawnCount);
        OnDrawItem(dc, s, &rows[s], rightX, fy, drawnCount, position);
        drawn_.push_back(position);
        ++rowsPerPage;
    }
    currentRow = saved;

    // Set only now, because the page size is not known until the rows have been drawn.
    verticalBarShown = vertBar.SetRange(shownRows, 0, _cbVertOffset, pageRows_);
    if (horizontalBarShown)
        horzBar.Draw(dc, 0, h - barHeight, w - (verticalBarShown ? vertBar.buttonSize : 0), barHeight, h - barHeight);
    if (verticalBarShown)
        vertBar.Draw(dc, w - vertBar.buttonSize, header, vertBar.buttonSize, h - header - barHeight, header);

    if (firstPaint || visibleChanged) {
        // The flags are cleared before the notice goes out. It is posted, so the receiver acts
        // after this paint and can ask for another.
        firstPaint = visibleChanged = 0;
        Notify(UWM_LIST_VISIBLE_CHANGED, 0, 0);
    }
    // Drawn last, over whatever rows and bars left at the edge. The hollow brush keeps Rectangle
    // from filling the content.
    quor::select_guard border(dc, borderPen.get());
    quor::select_guard hollow(dc, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(dc, 0, 0, w, h);
}

// Collects as plain bytes what the header's look depends on, so that DrawHeader can compare two
// states at once. Anything new that changes the header must be added here, or an outdated picture
// stays on screen.
std::vector<BYTE> quorListWnd::HeaderKey(int width, int height) const {
    std::vector<BYTE> key;
    auto add = [&key](const void* p, size_t n) {
        const BYTE* b = static_cast<const BYTE*>(p);
        key.insert(key.end(), b, b + n);
    };
    const int numbers[] = {width, height, titleHeight, headerRowCount, columnCount, titleBitmapBuilds,
                           titleBitmapWidth, titleBitmapHeight, headerBorders, columnResizing};
    add(numbers, sizeof numbers);
    add(&backColor[0], sizeof backColor[0]);
    // Fonts and pens by what they draw: one made anew may come back with a deleted one's handle.
    LOGFONTW font = {};
    if (titleFont.get()) ::GetObjectW(titleFont.get(), sizeof font, &font);
    add(&font, sizeof font);
    LOGPEN pen = {};
    if (separatorPen.get()) ::GetObjectW(separatorPen.get(), sizeof pen, &pen);
    add(&pen, sizeof pen);
    // Whole records go in, so a change to any field redraws the header, even if the field does not
    // show there.
    for (int r = 0; r < headerRowCount; ++r)
        for (int c = 0; c < columnCount; ++c)
            if (const tagListColumn* rec = Column(r, c)) add(rec, sizeof *rec);
    return key;
}

void quorListWnd::DrawHeader(HDC dc, int w, int header) {
    std::vector<BYTE> key = HeaderKey(w, header);
    if (header_.valid() && key == headerKey_) {
        ::BitBlt(dc, 0, 0, w, header, header_.dc(), 0, 0, SRCCOPY);
        return;
    }
    if (titleBitmap) {
        quor::unique_hdc source(::CreateCompatibleDC(dc));
        quor::select_guard selected(source.get(), titleBitmap.get());
        ::BitBlt(dc, 0, 0, std::min(w, titleBitmapWidth), std::min(header, titleBitmapHeight), source.get(), 0, 0,
                 SRCCOPY);
    }
    quorlist::DrawHeaderRows(dc, *this, 0, titleHeight, true);
    // Kept for the paints to come.
    headerKey_.clear();
    // The header is already in dc, so a failure costs only the copy. The key was emptied
    // beforehand and stays empty, and the next paint draws the header anew.
    if (!header_.Make(dc, w, header)) return;
    ::BitBlt(header_.dc(), 0, 0, w, header, dc, 0, 0, SRCCOPY);
    headerKey_ = std::move(key);
}

// Claims the background as erased, since PaintContent fills the whole area itself; a separate
// erase would flicker.
BOOL quorListWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void quorListWnd::OnSize(UINT, int cx, int cy) {
    ::GetClientRect(m_hWnd, &clientRect);
    clientWidth = cx;
    clientHeight = cy;
    RebuildTitleBitmap();
    RecalcLayout();
    MarkVisibleChanged();
}

BOOL quorListWnd::OnSetCursor(CWnd*, UINT, UINT) {
    if (tracker.hovering) return TRUE;   // the tracker set its sizing cursor
    if (quorwb::g_cursors.arrow) ::SetCursor(quorwb::g_cursors.arrow);
    return TRUE;
}

// ---- timer, scroll, trace -----------------------------------------------------------------------------

void quorListWnd::OnTimer(UINT_PTR id) {
    // The bars are asked first, as their timers arrive at this window too.
    if (vertBar.OnTimer(id) || horzBar.OnTimer(id)) return;
    if (id != kWheelTimer) return;
    // Each tick takes 100 off the 300 set by the last wheel turn, so the third tick without a new
    // turn stops the timer and reports the new page.
    wheelCountdown -= 100;
    if (wheelCountdown <= 0) {
        wheelCountdown = 0;
        KillTimer(kWheelTimer);
        MarkVisibleChanged();
    }
}

BOOL quorListWnd::OnMouseWheel(UINT, short delta, CPoint) {
    if (disabled) return TRUE;
    // One message moves the page by one row, whatever the size of delta.
    if (delta > 0) {
        if (_rowOffset <= 0 || _cbVertOffset <= 0) return TRUE;
        long p = FixRowOffset(_rowOffset - 1, 0);
        // A negative answer means there is no row to go to. Neither offset has been touched yet,
        // so they stay in step.
        if (p < 0) return TRUE;
        _rowOffset = static_cast<int>(p);
        --_cbVertOffset;
    } else {
        if (_rowOffset + pageRows_ >= _numRow || _cbVertOffset + pageRows_ >= shownRows) return TRUE;
        long p = FixRowOffset(_rowOffset + 1, kForward);
        if (p >= _numRow) return TRUE;
        _rowOffset = static_cast<int>(p);
        ++_cbVertOffset;
    }
    // A running timer is left alone and only its countdown starts over. Until the wheel rests the
    // window is merely invalidated, so a long turn ends in one notice, not one for each step.
    if (wheelCountdown <= 0) SetTimer(kWheelTimer, 100);
    wheelCountdown = 300;
    Invalidate(FALSE);
    return TRUE;
}

LRESULT quorListWnd::OnScrollBar(WPARAM horizontal, LPARAM position) {
    if (horizontal) {
        // At least one scrolling column stays in view: 10 columns with 2 fixed allow offsets 0 to
        // 7.
        const int limit = std::max(0, columnCount - fixedLeftColumns - 1);
        const int value = std::clamp(static_cast<int>(position), 0, limit);
        if (value != horizontalOffset) {
            horizontalOffset = value;
            RecalcLayout();
            Invalidate(FALSE);
        }
        return 0;
    }
    const int value = std::clamp(static_cast<int>(position), 0, std::max(0, shownRows - 1));
    // The bar counts page rows, while painting starts at a display position; GetRowOffset turns
    // the one into the other. An answer past the end falls back to the first row.
    long first = GetRowOffset(value);
    if (first >= _numRow) first = 0;
    if (value != _cbVertOffset || first != _rowOffset) {
        _cbVertOffset = value;
        _rowOffset = static_cast<int>(first);
        Invalidate(FALSE);
    }
    return 0;
}

// Also serves UWM_LIST_SUBSCRIBE, so a new subscriber brings about a full paint and the notice
// that follows it.
LRESULT quorListWnd::OnScrollEnd(WPARAM, LPARAM) {
    MarkVisibleChanged();
    return 0;
}

LRESULT quorListWnd::OnTrace(WPARAM id, LPARAM value) {
    // Ids from 0x10000 belong to column edges and those from 0x20000 to row edges. The remainder
    // drops the header row: with 8 columns, 0x1000B is 11 past the base and means column 3.
    if (id >= 0x10000 && id < 0x20000) {
        if (columnCount <= 0 || columns.empty()) return 0;
        const int col = static_cast<int>((id - 0x10000) % columnCount);
        const int left = columns[0][col].left;
        const int x = static_cast<int>(value);
        // The value is the new right edge. With left at 100, 160 makes the column 60 wide, while
        // 104 or less is ignored.
        if (x <= left + 4) return 0;
        // Every header row gets the width, because each keeps its own record of the column.
        for (auto& headerRow : columns) headerRow[col].width = x - left;
        RecalcLayout();
        Invalidate(FALSE);
    } else if (id >= 0x20000) {
        const size_t s = id - 0x20000;
        // The handle dates from the last paint, and the row may have been removed since.
        if (s >= static_cast<size_t>(_numRow)) return 0;
        const int height = static_cast<int>(value) - rows[s].top;
        if (height < kMinRowHeight) return 0;   // a row never folds to nothing
        rows[s].height = height;
        Invalidate(FALSE);
    }
    return 0;
}

// ---- mouse -----------------------------------------------------------------------------------------

int quorListWnd::RowAtPoint(int y) const {
    // Only rows drawn by the last paint can be hit; a point on the header or in the empty bands
    // gives -1.
    for (int p : drawn_) {
        // Rows removed since the last paint leave positions past the current rows behind.
        if (p < 0 || p >= _numRow || p >= static_cast<int>(order.size())) continue;
        const int s = order[static_cast<size_t>(p)];
        if (s < 0 || s >= static_cast<int>(rows.size())) continue;
        const tagListDIndex& row = rows[static_cast<size_t>(s)];
        if (y >= row.top && y < row.bottom) return p;
    }
    return -1;
}

int quorListWnd::ColumnAtPoint(int x) const {
    for (int c = 0; c < columnCount && c < static_cast<int>(sortKeyHeaderRow.size()); ++c) {
        // Each column is looked up in the header row that sortKeyHeaderRow names for it. A right
        // edge of 0 means the column has no place on screen and cannot be hit.
        const tagListColumn* rec = Column(sortKeyHeaderRow[c], c);
        if (rec && rec->right && x >= rec->left && x < rec->right) return c;
    }
    return -1;
}

void quorListWnd::OnMouseMove(UINT, CPoint point) {
    if (disabled) return;
    // The first part that takes the move ends the chain, so a bar goes before a sizing handle
    // beneath it.
    if (vertBar.OnMouseMove(point) || horzBar.OnMouseMove(point) || tracker.OnMouseMove(point)) return;
    quorlist::CaptureWhileInside(m_hWnd, point, clientWidth, clientHeight);
}

void quorListWnd::OnLButtonUp(UINT, CPoint point) {
    if (disabled) return;
    if (vertBar.OnLButtonUp(point) || horzBar.OnLButtonUp(point)) return;
    tracker.OnLButtonUp(point);
}

void quorListWnd::OnLButtonDown(UINT, CPoint point) {
    if (disabled) return;
    // A press closes the account of an earlier filter menu, so a late menu command finds no column
    // to act on.
    filterMenuColumn = filterMenuHeaderRow = -1;
    SetFocus();
    if (vertBar.OnLButtonDown(point) || horzBar.OnLButtonDown(point) || tracker.OnLButtonDown(point)) return;
    if (point.y < HeaderHeight()) {
        HeaderClick(point);
        return;
    }
    const int p = RowAtPoint(point.y);
    const int c = ColumnAtPoint(point.x);
    if (p < 0 || c < 0) return;
    // Does nothing unless the row is a parent. Opening or closing changes which rows are hidden,
    // not their order, so p still names the same row below.
    ToggleParent(p);
    currentRow = p;
    currentColumn = c;
    // Sent after the selection is set, so the receiver can read the clicked row and column.
    Notify(UWM_PANE_CLICK, reinterpret_cast<WPARAM>(m_hWnd), 0, true);
    Invalidate(FALSE);
}

void quorListWnd::HeaderClick(CPoint point) {
    const int last = static_cast<int>(columns.size()) - 1;
    if (last < 0) return;
    // Only the last header row sorts and filters: the rows above it hold merged group titles.
    if (point.y < last * titleHeight) return;
    int col = -1;
    for (int c = 0; c < columnCount; ++c) {
        const tagListColumn& rec = columns[last][c];
        if (rec.right && point.x >= rec.left && point.x < rec.right) col = c;
    }
    if (col < 0) return;
    tagListColumn& rec = columns[last][col];
    if (rec.filterCount > 0 && point.x >= rec.right - kFilterButtonWidth) {
        OpenFilter(col, point);
        return;
    }
    if (!rec.sortable) return;
    if (rec.sort) {
        // The sort runs in the direction opposite to the stored one, and the stored one follows: a
        // column holding 0 sorts ascending and then holds 1.
        OnSort(col, last, rec.sort, !rec.sortDirection);
        rec.sortDirection = !rec.sortDirection;
    } else {
        rec.sortDirection = !rec.sortDirection;
        // Without a comparator the rows stay as they are; the sort id and direction are kept and
        // posted to the parent window as a request.
        serverSortId = rec.sortId;
        serverSortDirection = rec.sortDirection;
        if (HWND parent = ::GetParent(m_hWnd))
            ::PostMessageW(parent, WM_LIST_SORT_REQUEST, static_cast<WPARAM>(rec.sortId), rec.sortDirection);
    }
    // The old marks go first, or the clearing would take the new one as well.
    quorlist::ClearSortMarks(*this, last);
    quorlist::MarkSortedTitle(rec, rec.sortDirection);
    Invalidate(FALSE);
}

void quorListWnd::OpenFilter(int col, CPoint point) {
    CQuorListFilter dialog;
    POINT screen = point;
    ::ClientToScreen(m_hWnd, &screen);
    dialog.SetPosition(screen);
    for (const std::wstring& value : DistinctColumnTexts(col)) dialog.AddValue(value.c_str());
    // Cancelling or choosing nothing leaves the current rows as they are.
    if (dialog.DoModal() != IDOK || dialog.Chosen().empty()) return;
    ApplyValueFilter(col, dialog.Chosen());
    Invalidate(FALSE);
}

void quorListWnd::OnRButtonDown(UINT flags, CPoint point) {
    // A right click first does all that a left click does, including opening a parent and sending
    // UWM_PANE_CLICK.
    OnLButtonDown(flags, point);
    if (disabled || point.y < HeaderHeight()) return;
    // Looked up again, as the receiver of the click may have changed the rows. A point right of
    // the last column still selects the row here, with currentColumn -1.
    const int p = RowAtPoint(point.y);
    if (p < 0) return;
    currentRow = p;
    currentColumn = ColumnAtPoint(point.x);
    Notify(UWM_PANE_RBUTTONDOWN, reinterpret_cast<WPARAM>(m_hWnd), MAKELPARAM(point.x, point.y));
}

void quorListWnd::OnLButtonDblClk(UINT, CPoint point) {
    if (disabled || point.y < HeaderHeight()) return;
    // A double click below the rows clears the selection with -1 and is still reported.
    currentRow = RowAtPoint(point.y);
    Notify(UWM_PANE_DBLCLK, reinterpret_cast<WPARAM>(m_hWnd), MAKELPARAM(point.x, point.y));
    Invalidate(FALSE);
}

// ---- keys and commands -----------------------------------------------------------------------------

BOOL quorListWnd::PreTranslateMessage(MSG* msg) {
    if (msg->hwnd == m_hWnd) {
        if (msg->message == WM_KEYDOWN || msg->message == WM_KEY_FORWARD) {
            // A disabled grid swallows its keys, so they are not dispatched any further.
            if (disabled) return TRUE;
            if (OnKey(static_cast<UINT>(msg->wParam))) return TRUE;
        } else {
            POINT point;
            if (quorlist::MoveOverBar(*msg, horizontalBarShown, horzBar, &point)) {
                OnMouseMove(static_cast<UINT>(msg->wParam), CPoint(point.x, point.y));
                return TRUE;
            }
        }
    }
    return CWnd::PreTranslateMessage(msg);
}

LRESULT quorListWnd::OnKeyForward(WPARAM key, LPARAM) {
    // Disabled counts as handled, as in PreTranslateMessage.
    if (disabled) return 1;
    return OnKey(static_cast<UINT>(key)) ? 1 : 0;
}

bool quorListWnd::OnKey(UINT key) {
    const WPARAM self = reinterpret_cast<WPARAM>(m_hWnd);
    switch (key) {
    case VK_RETURN:
    case VK_F5:
        // The same notice as a double click, but with 0 where the mouse version gives its point.
        Notify(UWM_PANE_DBLCLK, self, 0);
        return true;
    case VK_DELETE:
        Notify(UWM_LIST_KEY, self, 0);
        return true;
    case VK_PRIOR: {
        if (_rowOffset <= 0 || _cbVertOffset <= 0) return true;
        const int page = std::max(1, pageRows_);
        const int value = std::max(0, _cbVertOffset - page);
        long first = GetRowOffset(value);
        if (first >= _numRow) first = 0;
        // Measured in display positions, hidden rows included, because currentRow is one too. If
        // the first row goes from 40 to 28, a selection at 43 goes to 31 and keeps its place on
        // the page.
        const int moved = _rowOffset - static_cast<int>(first);
        _cbVertOffset = value;
        _rowOffset = static_cast<int>(first);
        if (currentRow >= 0) currentRow = std::max(_rowOffset, currentRow - moved);
        MarkVisibleChanged();
        return true;
    }
    case VK_NEXT: {
        const int page = std::max(1, pageRows_);
        if (_cbVertOffset + page >= shownRows) return true;
        const int value = _cbVertOffset + page;
        const long first = GetRowOffset(value);
        if (first >= _numRow) return true;
        const int moved = static_cast<int>(first) - _rowOffset;
        _cbVertOffset = value;
        _rowOffset = static_cast<int>(first);
        // With no selection the new first row is taken; a selection that would land past the end
        // falls back to it as well.
        currentRow = currentRow < 0 ? _rowOffset : currentRow + moved;
        if (currentRow >= _numRow) currentRow = _rowOffset;
        MarkVisibleChanged();
        return true;
    }
    case VK_UP: {
        if (currentRow <= 0) return true;
        // The selection may lie past the end after rows were removed, so the step starts from
        // _numRow at most.
        const long p = FixRowOffset(std::min(currentRow, _numRow) - 1, 0);
        if (p < 0) return true;
        currentRow = static_cast<int>(p);
        if (currentRow < _rowOffset) {
            _rowOffset = currentRow;
            // The first row may have jumped over rows that are not page rows, so the count above
            // it is made anew instead of being lowered by one.
            RecountVertOffset();
        }
        MarkVisibleChanged();
        return true;
    }
    case VK_DOWN: {
        if (currentRow >= _numRow - 1) return true;
        const long p = FixRowOffset(currentRow + 1, kForward);
        if (p >= _numRow) return true;
        currentRow = static_cast<int>(p);
        const int page = std::max(1, pageRows_);
        // The first row follows until the current row is on the page.
        for (;;) {
            // Counts the page rows from the first to the selected one. With a page of 10, first
            // row 20 and selection 30, all page rows, that is 11, so the first row moves to 21.
            int onPage = 0;
            for (int q = _rowOffset; q <= currentRow; ++q) onPage += IsPageRow(order[q]);
            if (onPage <= page) break;
            const long next = FixRowOffset(_rowOffset + 1, kForward);
            // No later row can be first, so the loop ends here; otherwise it would never stop.
            if (next >= _numRow) break;
            _rowOffset = static_cast<int>(next);
        }
        RecountVertOffset();
        MarkVisibleChanged();
        return true;
    }
    case VK_LEFT:
    case VK_RIGHT: {
        if (!horizontalBarShown) return true;
        const int limit = std::max(0, columnCount - fixedLeftColumns - 1);
        const int value = std::clamp(horizontalOffset + (key == VK_LEFT ? -1 : 1), 0, limit);
        if (value != horizontalOffset) {
            horizontalOffset = value;
            RecalcLayout();
            Invalidate(FALSE);
        }
        return true;
    }
    default:
        return false;
    }
}

BOOL quorListWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    if (id < kFilterCommandFirst || id > kFilterCommandLast) return CWnd::OnCommand(wParam, lParam);
    tagListColumn* rec = Column(filterMenuHeaderRow, filterMenuColumn);
    if (rec) {
        const int entry = static_cast<int>(id - kFilterCommandFirst);
        const int bit = 1 << entry;
        // Each menu entry has one bit, entry 2 being bit value 4. Picking a set entry clears its
        // bit and calls OnChoose; picking a clear one sets it and hands that entry's test to
        // OnDoChoose.
        if (rec->filterMask & bit) {
            rec->filterMask &= ~bit;
            OnChoose(filterMenuColumn, filterMenuHeaderRow);
        } else {
            rec->filterMask |= bit;
            OnDoChoose(filterMenuColumn, filterMenuHeaderRow, rec->filters[entry].pred);
        }
    }
    filterMenuColumn = filterMenuHeaderRow = -1;
    // Filtering changes which rows are shown, so the old offsets no longer fit each other and the
    // page starts at the top.
    _rowOffset = _cbVertOffset = 0;
    Invalidate(FALSE);
    return TRUE;
}
