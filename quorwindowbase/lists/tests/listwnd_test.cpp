// The list window with a recording parent (also its notify window): header clicks that sort
// locally or ask the parent, the visible-rows notification after the first paint and after the
// wheel comes to rest, the focus and fixed rows seen through the after-draw notification, rows
// that would show less than two thirds left out, keys, clicks, scroll messages and resizing.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "CWnd.h"
#include "list_test_support.h"
#include "quorLibrary.h"
#include "quorListWnd.h"
#include "quorPaintBuffer.h"
#include "quormessages.h"
#include "testkit.h"

namespace {

class ListWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { quorui_InitInstance(); }

    void Make(int width, int height, int columns = 3) {
        ::SetWindowPos(parent_.hwnd(), nullptr, 0, 0, width + 40, height + 60, SWP_NOZORDER | SWP_NOACTIVATE);
        RECT r = {0, 0, width, height};
        ASSERT_TRUE(::IsWindow(parent_.hwnd()));
        ASSERT_EQ(grid_.List_Create(WS_CHILD | WS_VISIBLE, r, CWnd::FromHandle(parent_.hwnd()), 100), 1) << ::GetLastError();
        grid_.notifyWnd = parent_.hwnd();
        ASSERT_EQ(grid_.InitInstance(columns, 1, 0, 0), 1);
        grid_.SetColumn(0, 0, L"名称", 0xE0E0E0, 0, 80, 16, 1, quorListWnd_SortByString, 1, -1, nullptr, 0);
        if (columns > 1) grid_.SetColumn(0, 1, L"代码", 0xE0E0E0, 0, 80, 16, 1, nullptr, 1, 7, nullptr, 0);
        if (columns > 2) grid_.SetColumn(0, 2, L"备注", 0xE0E0E0, 0, 60, 16, 0, nullptr, 1, -1, nullptr, 0);
        grid_.List_SetBkColor(0x010101, 0x010101, 0);
    }
    void AddRows(int count) {
        for (int i = 0; i < count; ++i) {
            grid_.InsertItem(grid_._numRow, 0);
            grid_.SetItemData(grid_._numRow - 1, i);
            grid_.SetItemText(grid_._numRow - 1, 0, (L"行" + std::to_wstring(i)).c_str());
        }
    }
    // Twenty rows, four on the page, shown and painted.
    void ShowFourRowsOfTwenty() {
        Make(300, 24 + 22 * 4);
        AddRows(20);
        ::ShowWindow(parent_.hwnd(), SW_SHOWNOACTIVATE);
        ::RedrawWindow(grid_.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    // A full paint into a surface, as WM_PRINT makes it.
    void Paint() { listtest::PaintClient(grid_.m_hWnd, grid_.clientWidth, grid_.clientHeight); }
    void Click(UINT msg, int x, int y) { ::SendMessageW(grid_.m_hWnd, msg, 0, MAKELPARAM(x, y)); }
    bool Key(UINT vk) { return listtest::PreTranslateKey(grid_, vk); }
    size_t Count(UINT msg) {
        testkit::PumpPending();
        return parent_.Count(msg);
    }
    std::vector<testkit::RecordedMessage> Of(UINT msg) { return listtest::MessagesOf(parent_, msg); }
    WPARAM Self() const { return reinterpret_cast<WPARAM>(grid_.m_hWnd); }
    // Every after-draw is copied into `into` and counted; while `mark` is set, a header pixel
    // (kMarked) is first marked in the list's kept picture, so only a paint that keeps it shows it.
    static constexpr POINT kMarked = {3, 3};
    void RecordDraws(testkit::DibSurface& into, const bool& mark, int& draws) {
        parent_.onMessage = [&into, &mark, &draws](UINT msg, WPARAM, LPARAM lParam, bool* handled) -> LRESULT {
            if (msg != UWM_PANE_AFTERDRAW) return 0;
            *handled = true;
            HDC dc = reinterpret_cast<HDC>(lParam);
            if (mark) ::SetPixel(dc, kMarked.x, kMarked.y, RGB(255, 0, 255));
            ::BitBlt(into.dc(), 0, 0, into.width(), into.height(), dc, 0, 0, SRCCOPY);
            ++draws;
            return 0;
        };
    }

    testkit::RecorderWindow parent_{false};
    quorListWnd grid_;
};

TEST_F(ListWindow, HeaderClickSortsLocallyOrAsksTheParent) {
    Make(400, 200);
    const wchar_t* names[] = {L"c", L"a", L"b"};
    for (const wchar_t* name : names) {
        grid_.InsertItem(grid_._numRow, 0);
        grid_.SetItemText(grid_._numRow - 1, 0, name);
        grid_.SetItemText(grid_._numRow - 1, 1, name);
    }
    Paint();
    parent_.Clear();
    auto column0 = [&] {
        std::wstring out;
        for (long p = 0; p < grid_._numRow; ++p) out += grid_.GetItemText(p, 0);
        return out;
    };
    Click(WM_LBUTTONDOWN, 10, 5);   // direction byte 1: this click sorts descending
    EXPECT_EQ(column0(), L"cba");
    EXPECT_STREQ(grid_.Column(0, 0)->title, L"名称\x2191");
    Click(WM_LBUTTONDOWN, 10, 5);
    EXPECT_EQ(column0(), L"abc");
    EXPECT_STREQ(grid_.Column(0, 0)->title, L"名称\x2193");
    EXPECT_EQ(Count(WM_LIST_SORT_REQUEST), 0u);

    Click(WM_LBUTTONDOWN, 90, 5);   // no comparator: the parent is asked
    auto requests = Of(WM_LIST_SORT_REQUEST);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].wParam, 7u);
    EXPECT_EQ(requests[0].lParam, 0);
    EXPECT_EQ(column0(), L"abc");   // the rows wait for the server's order
    EXPECT_STREQ(grid_.Column(0, 1)->title, L"代码\x2191");
    EXPECT_STREQ(grid_.Column(0, 0)->title, L"名称");
    EXPECT_EQ(grid_.serverSortId, 7);

    Click(WM_LBUTTONDOWN, 170, 5);  // not sortable
    Click(WM_LBUTTONDOWN, 390, 5);  // beyond every column
    EXPECT_EQ(Count(WM_LIST_SORT_REQUEST), 1u);
    EXPECT_STREQ(grid_.Column(0, 2)->title, L"备注");
    EXPECT_EQ(Count(UWM_PANE_CLICK), 0u);
}

TEST_F(ListWindow, VisibleRowsReportedAfterFirstPaintAndOnceAfterTheWheelRests) {
    Make(300, 200);
    AddRows(50);
    ::ShowWindow(parent_.hwnd(), SW_SHOWNOACTIVATE);
    ASSERT_TRUE(parent_.WaitFor(UWM_LIST_VISIBLE_CHANGED, 1));
    Paint();
    EXPECT_EQ(Count(UWM_LIST_VISIBLE_CHANGED), 1u);
    parent_.Clear();

    POINT centre = {150, 100};
    ::ClientToScreen(grid_.m_hWnd, &centre);
    const LPARAM at = MAKELPARAM(centre.x, centre.y);
    ::SendMessageW(grid_.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), at);   // up at the top
    EXPECT_EQ(grid_._rowOffset, 0);
    EXPECT_EQ(grid_.wheelCountdown, 0);
    for (int notch = 0; notch < 3; ++notch) {
        ::SendMessageW(grid_.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), at);
        Paint();
    }
    EXPECT_EQ(grid_._rowOffset, 3);
    EXPECT_EQ(grid_._cbVertOffset, 3);
    EXPECT_EQ(Count(UWM_LIST_VISIBLE_CHANGED), 0u);   // not for every notch
    ASSERT_TRUE(parent_.WaitFor(UWM_LIST_VISIBLE_CHANGED, 1));
    EXPECT_EQ(grid_.wheelCountdown, 0);
    EXPECT_EQ(parent_.Count(UWM_LIST_VISIBLE_CHANGED), 1u);
    ::ShowWindow(parent_.hwnd(), SW_HIDE);
}

TEST_F(ListWindow, AfterDrawShowsFocusAndFixedRowsAndLeavesOutPartRows) {
    // Header 24, rows 22: four rows fit above the fixed row; a fifth would show only 10 px.
    const int height = 24 + 22 * 4 + 10 + 22;
    Make(300, height);
    AddRows(20);
    grid_.SetFixedRowBottom(1);
    grid_.currentRow = 2;
    struct Seen {
        WPARAM grid = 0;
        COLORREF focus = 0, normal = 0, partial = 0, fixed = 0;
        int calls = 0;
    } seen;
    const int x = 280;   // right of every column: only the row bands are there
    parent_.onMessage = [&](UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) -> LRESULT {
        if (msg != UWM_PANE_AFTERDRAW) return 0;
        *handled = true;
        HDC dc = reinterpret_cast<HDC>(lParam);
        seen.grid = wParam;
        seen.focus = ::GetPixel(dc, x, 24 + 2 * 22 + 8);
        seen.normal = ::GetPixel(dc, x, 24 + 1 * 22 + 8);
        seen.partial = ::GetPixel(dc, x, 24 + 4 * 22 + 5);
        seen.fixed = ::GetPixel(dc, x, height - 22 + 8);
        ++seen.calls;
        return 0;
    };
    Paint();
    ASSERT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.grid, Self());
    EXPECT_EQ(seen.focus, grid_.focusColor);
    EXPECT_EQ(seen.normal, 0x010101u);
    EXPECT_EQ(seen.partial, 0x010101u);
    EXPECT_EQ(seen.fixed, grid_.fixedColor);
    EXPECT_EQ(grid_.rowsPerPage, 5);   // four page rows and the fixed row
    EXPECT_EQ(grid_.RowAt(4)->bottom - grid_.RowAt(4)->top, 0);   // never drawn

    // The fixed row is never shown as selected; with the focus colour off nothing is.
    grid_.currentRow = 19;
    grid_.focusColorOff = 0;
    Paint();
    EXPECT_EQ(seen.fixed, grid_.fixedColor);
    grid_.currentRow = 2;
    grid_.focusColorOff = 1;
    Paint();
    EXPECT_EQ(seen.focus, 0x010101u);
    parent_.onMessage = nullptr;
}

TEST_F(ListWindow, KeysNotifyAndMoveTheSelection) {
    Make(300, 24 + 22 * 5);
    EXPECT_TRUE(Key(VK_RETURN));   // even with no rows
    EXPECT_TRUE(Key(VK_F5));
    EXPECT_TRUE(Key(VK_DELETE));
    EXPECT_FALSE(Key('A'));
    auto dbl = Of(UWM_PANE_DBLCLK);
    ASSERT_EQ(dbl.size(), 2u);
    EXPECT_EQ(dbl[0].wParam, Self());
    EXPECT_EQ(dbl[0].lParam, 0);
    ASSERT_EQ(Of(UWM_LIST_KEY).size(), 1u);
    EXPECT_EQ(Of(UWM_LIST_KEY)[0].wParam, Self());

    AddRows(30);
    grid_.ShowRow(1, 1);
    Paint();
    EXPECT_EQ(grid_.rowsPerPage, 5);
    grid_.currentRow = 0;
    Key(VK_DOWN);
    EXPECT_EQ(grid_.currentRow, 2);   // the hidden row is skipped
    Key(VK_UP);
    EXPECT_EQ(grid_.currentRow, 0);
    Key(VK_UP);
    EXPECT_EQ(grid_.currentRow, 0);
    // Skipping a hidden row leaves the page keys working.
    Key(VK_NEXT);
    EXPECT_EQ(grid_._cbVertOffset, 5);
    EXPECT_EQ(grid_._rowOffset, 6);
    EXPECT_EQ(grid_.currentRow, 6);
    Paint();
    Key(VK_PRIOR);
    EXPECT_EQ(grid_._cbVertOffset, 0);
    EXPECT_EQ(grid_._rowOffset, 0);
    EXPECT_EQ(grid_.currentRow, 0);
    for (int i = 0; i < 6; ++i) Key(VK_DOWN);
    EXPECT_EQ(grid_.currentRow, 7);
    EXPECT_EQ(grid_._rowOffset, 3);   // rows 3..7 on the page (row 1 hidden)
    grid_.currentRow = 29;
    Key(VK_DOWN);
    EXPECT_EQ(grid_.currentRow, 29);

    // Forwarded keys take the same road.
    parent_.Clear();
    EXPECT_EQ(::SendMessageW(grid_.m_hWnd, WM_KEY_FORWARD, VK_RETURN, 0), 1);
    EXPECT_EQ(Count(UWM_PANE_DBLCLK), 1u);
    grid_.disabled = 1;
    EXPECT_TRUE(Key(VK_RETURN));   // swallowed
    EXPECT_EQ(Count(UWM_PANE_DBLCLK), 1u);
}

TEST_F(ListWindow, ClicksSelectNotifyAndOpenParents) {
    Make(300, 200);
    AddRows(4);
    ASSERT_EQ(grid_.BindParentItem(0), 1);
    ASSERT_EQ(grid_.BindChildItem(0, 1), 1);
    Paint();
    parent_.Clear();
    EXPECT_EQ(grid_.shownRows, 3);
    Click(WM_LBUTTONDOWN, 20, 24 + 5);   // the parent opens
    EXPECT_EQ(grid_.currentRow, 0);
    EXPECT_EQ(grid_.currentColumn, 0);
    EXPECT_EQ(grid_.RowAt(0)->expanded, 1);
    EXPECT_EQ(grid_.shownRows, 4);
    auto clicks = Of(UWM_PANE_CLICK);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].wParam, Self());
    Paint();
    Click(WM_LBUTTONDOWN, 100, 24 + 22 + 5);   // the child, now shown
    EXPECT_EQ(grid_.currentRow, 1);
    EXPECT_EQ(grid_.currentColumn, 1);
    Click(WM_RBUTTONDOWN, 30, 24 + 2 * 22 + 5);
    auto right = Of(UWM_PANE_RBUTTONDOWN);
    ASSERT_EQ(right.size(), 1u);
    EXPECT_EQ(right[0].lParam, MAKELPARAM(30, 24 + 2 * 22 + 5));
    EXPECT_EQ(grid_.currentRow, 2);
    EXPECT_EQ(Count(UWM_PANE_CLICK), 3u);   // the right button clicks first
    Click(WM_LBUTTONDBLCLK, 30, 190);        // below the rows
    auto dbl = Of(UWM_PANE_DBLCLK);
    ASSERT_EQ(dbl.size(), 1u);
    EXPECT_EQ(dbl[0].lParam, MAKELPARAM(30, 190));
    EXPECT_EQ(grid_.currentRow, -1);
    ::ReleaseCapture();
}

// A click between a row's removal and the next paint finds no row where the removed ones were
// drawn: the selection never goes past the last row.
TEST_F(ListWindow, ClickAfterRowsWentAwayBeforeThePaintSelectsNothingPastTheEnd) {
    Make(300, 200);
    AddRows(4);
    Paint();
    grid_.DeleteItem(3);
    grid_.DeleteItem(2);
    parent_.Clear();
    for (int drawnRow : {2, 3}) {
        Click(WM_LBUTTONDOWN, 20, 24 + drawnRow * 22 + 5);
        EXPECT_LT(grid_.currentRow, grid_._numRow) << drawnRow;
        Click(WM_RBUTTONDOWN, 20, 24 + drawnRow * 22 + 5);
        EXPECT_LT(grid_.currentRow, grid_._numRow) << drawnRow;
    }
    EXPECT_EQ(Count(UWM_PANE_CLICK), 0u);
    EXPECT_EQ(Count(UWM_PANE_RBUTTONDOWN), 0u);
    Click(WM_LBUTTONDOWN, 20, 24 + 1 * 22 + 5);   // a row still there
    EXPECT_EQ(grid_.currentRow, 1);
    ::ReleaseCapture();
}

// With two header rows the upper one holds a merged group title: only the last row's titles sort.
TEST_F(ListWindow, OnlyTheLastHeaderRowSorts) {
    RECT r = {0, 0, 300, 200};
    ASSERT_EQ(grid_.List_Create(WS_CHILD | WS_VISIBLE, r, CWnd::FromHandle(parent_.hwnd()), 100), 1);
    grid_.notifyWnd = parent_.hwnd();
    ASSERT_EQ(grid_.InitInstance(2, 2, 0, 0), 1);
    grid_.SetColumn(0, 0, L"行情", 0xE0E0E0, 0, 80, 16, 1, quorListWnd_SortByString, 1, -1, nullptr, 0);
    grid_.SetColumn(0, 1, L"", 0xE0E0E0, 0, 80, 16, 1, nullptr, 1, 7, nullptr, 0);
    ASSERT_EQ(grid_.ColumnMerge(0, 0, 1, 0), 1);   // one more column, no more rows
    grid_.SetColumn(1, 0, L"名称", 0xE0E0E0, 0, 80, 16, 1, quorListWnd_SortByString, 1, -1, nullptr, 0);
    grid_.SetColumn(1, 1, L"代码", 0xE0E0E0, 0, 80, 16, 1, nullptr, 1, 7, nullptr, 0);
    for (const wchar_t* name : {L"b", L"c", L"a"}) {
        grid_.InsertItem(grid_._numRow, 0);
        grid_.SetItemText(grid_._numRow - 1, 0, name);
    }
    Paint();
    parent_.Clear();
    const int title = grid_.titleHeight;
    ASSERT_GT(title, 0);
    auto column0 = [&] {
        std::wstring out;
        for (long p = 0; p < grid_._numRow; ++p) out += grid_.GetItemText(p, 0);
        return out;
    };
    for (int x : {10, 90}) Click(WM_LBUTTONDOWN, x, title / 2);   // the merged group title
    EXPECT_EQ(column0(), L"bca");
    EXPECT_STREQ(grid_.Column(1, 0)->title, L"名称");
    EXPECT_EQ(Count(WM_LIST_SORT_REQUEST), 0u);
    Click(WM_LBUTTONDOWN, 10, title + title / 2);
    EXPECT_EQ(column0(), L"cba");
    EXPECT_STREQ(grid_.Column(1, 0)->title, L"名称\x2191");
    Click(WM_LBUTTONDOWN, 90, title + title / 2);
    EXPECT_EQ(Count(WM_LIST_SORT_REQUEST), 1u);
    ::ReleaseCapture();
}

TEST_F(ListWindow, ScrollMessagesClampAndResizeHandlesKeepMinimums) {
    Make(300, 200, 2);
    // Nothing to scroll: offsets stay at 0, never -1.
    ::SendMessageW(grid_.m_hWnd, UWM_SCROLLBAR, 0, 5);
    EXPECT_EQ(grid_._cbVertOffset, 0);
    grid_.fixedLeftColumns = 2;
    ::SendMessageW(grid_.m_hWnd, UWM_SCROLLBAR, 1, 3);
    EXPECT_EQ(grid_.horizontalOffset, 0);
    grid_.fixedLeftColumns = 0;
    ::SendMessageW(grid_.m_hWnd, UWM_SCROLLBAR, 1, 3);
    EXPECT_EQ(grid_.horizontalOffset, 1);   // one scrollable column stays visible
    ::SendMessageW(grid_.m_hWnd, UWM_SCROLLBAR, 1, 0);

    AddRows(20);
    Paint();
    ::SendMessageW(grid_.m_hWnd, UWM_SCROLLBAR, 0, 4);
    EXPECT_EQ(grid_._cbVertOffset, 4);
    EXPECT_EQ(grid_._rowOffset, 4);
    ::SendMessageW(grid_.m_hWnd, UWM_SCROLLBAR, 0, 0);
    Paint();

    const tagListDIndex* row = grid_.RowAt(0);
    const int top = row->top;
    ::SendMessageW(grid_.m_hWnd, UWM_TRACE, 0x20000 + 0, top + 2);   // would fold the row
    EXPECT_EQ(grid_.RowAt(0)->height, 0);
    ::SendMessageW(grid_.m_hWnd, UWM_TRACE, 0x20000 + 0, top + 30);
    EXPECT_EQ(grid_.RowAt(0)->height, 30);
    ::SendMessageW(grid_.m_hWnd, UWM_TRACE, 0x20000 + 99, top + 30);  // no such row
    ::SendMessageW(grid_.m_hWnd, UWM_TRACE, 0x10000 + 1, 80 + 3);     // too narrow
    EXPECT_EQ(grid_.Column(0, 1)->width, 80);
    ::SendMessageW(grid_.m_hWnd, UWM_TRACE, 0x10000 + 1, 80 + 120);
    EXPECT_EQ(grid_.Column(0, 1)->width, 120);
    EXPECT_EQ(grid_.Column(0, 1)->right, 200);
}

TEST_F(ListWindow, FilterCommandsToggleTheEntriesOfTheTargetColumn) {
    Make(300, 200, 1);
    const wchar_t* codes[] = {L"SH600101", L"SH600200", L"SZ000003", L"SZ000004"};
    for (const wchar_t* code : codes) {
        grid_.InsertItem(grid_._numRow, 0);
        grid_.SetItemText(grid_._numRow - 1, 0, code);
    }
    grid_.SetChooseColumn(0, 0, 0, L"含01或03", quorListWnd_ChooseSimple);
    grid_.filterMenuColumn = 0;
    grid_.filterMenuHeaderRow = 0;
    ::SendMessageW(grid_.m_hWnd, WM_COMMAND, quorListWnd::kFilterCommandFirst, 0);
    EXPECT_EQ(grid_.Column(0, 0)->filterMask, 1);
    EXPECT_EQ(grid_.shownRows, 2);
    EXPECT_EQ(grid_.filterMenuColumn, -1);   // the target is used once
    ::SendMessageW(grid_.m_hWnd, WM_COMMAND, quorListWnd::kFilterCommandFirst, 0);   // no target now
    EXPECT_EQ(grid_.Column(0, 0)->filterMask, 1);
    grid_.filterMenuColumn = 0;
    grid_.filterMenuHeaderRow = 0;
    ::SendMessageW(grid_.m_hWnd, WM_COMMAND, quorListWnd::kFilterCommandFirst, 0);
    EXPECT_EQ(grid_.Column(0, 0)->filterMask, 0);
    EXPECT_EQ(grid_.shownRows, 4);
}

}  // namespace

// A row whose cells changed is invalidated alone, the paint that follows draws only that row into
// the kept picture, and the picture is then the one a full paint draws: for a plain row, the
// selected row, a row of the second band and a fixed row, beside a vertical bar.
TEST_F(ListWindow, ChangedRowRepaintsAloneToTheFullPaintsPicture) {
    const int width = 300, height = 24 + 22 * 6 + 22;
    Make(width, height);
    AddRows(20);
    grid_.SetFixedRowBottom(1);
    ::ShowWindow(parent_.hwnd(), SW_SHOWNOACTIVATE);
    testkit::DibSurface picture(width, height);
    int draws = 0;
    bool mark = false;   // a pixel of the header marked in the kept picture: a row-only paint keeps it
    const POINT marked = kMarked;
    RecordDraws(picture, mark, draws);
    auto pixels = [&] {
        ::GdiFlush();
        return std::vector<DWORD>(picture.bits(), picture.bits() + width * height);
    };
    struct Case {
        const char* name;
        int position;   // display position of the row that changes
        int selected;
        COLORREF secondBand;
    };
    const Case cases[] = {
        {"plain row", 1, -1, 0x010101},
        {"selected row", 2, 2, 0x010101},
        {"second band", 3, 0, 0x303030},
        {"fixed row", 19, 4, 0x303030},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid_.List_SetBkColor(0x010101, c.secondBand, 0);
        grid_.currentRow = c.selected;
        mark = true;
        ::RedrawWindow(grid_.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        mark = false;
        ASSERT_TRUE(grid_.verticalBarShown);
        const tagListDIndex& row = *grid_.RowAt(c.position);
        ASSERT_GT(row.bottom, row.top);

        grid_.SetItemText(c.position, 0, 0x00FF00, L"变了");
        grid_.SetItemText(c.position, 2, 0x0000FF, L"新");
        grid_.InvalidateRow(c.position);
        RECT update = {};
        ASSERT_TRUE(::GetUpdateRect(grid_.m_hWnd, &update, FALSE));
        EXPECT_EQ(update.top, row.top);
        EXPECT_LE(update.bottom, row.bottom);
        EXPECT_GT(update.bottom, update.top);
        EXPECT_LE(update.right, width - grid_.vertBar.buttonSize);   // the bar is left alone

        draws = 0;
        ::UpdateWindow(grid_.m_hWnd);
        ASSERT_EQ(draws, 1);
        std::vector<DWORD> rowOnly = pixels();
        DWORD& markedPixel = rowOnly[static_cast<size_t>(marked.y * width + marked.x)];
        EXPECT_EQ(markedPixel & 0xFFFFFF, 0xFF00FFu);   // the header was not painted again
        Paint();
        ASSERT_EQ(draws, 2);
        const std::vector<DWORD> whole = pixels();
        markedPixel = whole[static_cast<size_t>(marked.y * width + marked.x)];
        EXPECT_TRUE(rowOnly == whole);
    }
    parent_.onMessage = nullptr;
}

// Changed cells are painted at once: drawn alone into the kept picture and copied to the window,
// with nothing left for a WM_PAINT; the picture is then the one a full paint draws, while a mark
// in an unchanged cell of the same row and one in the header stay (nothing else was drawn). For
// a plain row, the selected row, a row of the second band, a fixed row, and with column lines.
TEST_F(ListWindow, ChangedCellsRepaintAtOnceToTheFullPaintsPicture) {
    const int width = 300, height = 24 + 22 * 6 + 22;
    Make(width, height);
    AddRows(20);
    for (int p = 0; p < 20; ++p) grid_.SetItemText(p, 1, L"旧");
    grid_.SetFixedRowBottom(1);
    ::ShowWindow(parent_.hwnd(), SW_SHOWNOACTIVATE);
    testkit::DibSurface picture(width, height);
    int draws = 0;
    bool mark = false;   // marks put into the kept picture by the full paint's after-draw
    auto pixels = [&] {
        ::GdiFlush();
        return std::vector<DWORD>(picture.bits(), picture.bits() + width * height);
    };
    struct Case {
        const char* name;
        int position;   // display position of the row whose cells change
        int selected;
        COLORREF secondBand;
        int columnLines;
    };
    const Case cases[] = {
        {"plain row", 1, -1, 0x010101, 0},
        {"selected row", 2, 2, 0x010101, 0},
        {"second band", 3, 0, 0x303030, 0},
        {"fixed row", 19, 4, 0x303030, 0},
        {"column lines", 1, 1, 0x303030, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid_.List_SetBkColor(0x010101, c.secondBand, 0);
        grid_.columnLines = c.columnLines;
        grid_.currentRow = c.selected;
        ::RedrawWindow(grid_.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        ASSERT_TRUE(grid_.verticalBarShown);
        const tagListDIndex& row = *grid_.RowAt(c.position);
        ASSERT_GT(row.bottom, row.top);
        // Marks in the kept picture where nothing changes: the header and the row's middle cell.
        const POINT header = kMarked, unchanged = {80 + 40, (row.top + row.bottom) / 2};
        auto marked = [&](const std::vector<DWORD>& p, POINT at) {
            return (p[static_cast<size_t>(at.y * width + at.x)] & 0xFFFFFF) == 0xFF00FFu;
        };
        parent_.onMessage = [&](UINT msg, WPARAM, LPARAM lParam, bool* handled) -> LRESULT {
            if (msg != UWM_PANE_AFTERDRAW) return 0;
            *handled = true;
            HDC dc = reinterpret_cast<HDC>(lParam);
            if (mark) {
                ::SetPixel(dc, header.x, header.y, RGB(255, 0, 255));
                ::SetPixel(dc, unchanged.x, unchanged.y, RGB(255, 0, 255));
            }
            ::BitBlt(picture.dc(), 0, 0, width, height, dc, 0, 0, SRCCOPY);
            ++draws;
            return 0;
        };
        mark = true;
        ::RedrawWindow(grid_.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        mark = false;

        const std::wstring changed = L"变了" + std::to_wstring(&c - cases);   // new in every case
        EXPECT_TRUE(grid_.UpdateItemText(c.position, 0, 0x00FF00, 0, changed.c_str()));
        EXPECT_FALSE(grid_.UpdateItemText(c.position, 1, 0, 0, L"旧"));   // the same text: no change
        EXPECT_TRUE(grid_.UpdateItemText(c.position, 2, 0x0000FF, 0, changed.c_str()));
        draws = 0;
        grid_.RepaintCells(c.position, ListColumnBit(0) | ListColumnBit(2));
        ASSERT_EQ(draws, 1);
        EXPECT_FALSE(::GetUpdateRect(grid_.m_hWnd, nullptr, FALSE)) << "nothing left for a paint";
        std::vector<DWORD> cellsOnly = pixels();
        EXPECT_TRUE(marked(cellsOnly, header));
        EXPECT_TRUE(marked(cellsOnly, unchanged));
        cellsOnly[static_cast<size_t>(header.y * width + header.x)] = 0;
        cellsOnly[static_cast<size_t>(unchanged.y * width + unchanged.x)] = 0;
        Paint();
        ASSERT_EQ(draws, 2);
        std::vector<DWORD> whole = pixels();
        whole[static_cast<size_t>(header.y * width + header.x)] = 0;
        whole[static_cast<size_t>(unchanged.y * width + unchanged.x)] = 0;
        EXPECT_TRUE(cellsOnly == whole);
    }
    grid_.columnLines = 0;
    parent_.onMessage = nullptr;
}

// Where the kept picture cannot stand for the window, changed cells invalidate their row for the
// next paint instead; no column, or a row off the page, asks for nothing.
TEST_F(ListWindow, ChangedCellsWithoutAKeptPictureInvalidateTheirRow) {
    ShowFourRowsOfTwenty();
    grid_.RepaintCells(1, 0);
    grid_.RepaintCells(15, kAllListColumns);
    EXPECT_FALSE(::GetUpdateRect(grid_.m_hWnd, nullptr, FALSE));
    ::SendMessageW(grid_.m_hWnd, WM_RELEASE_PICTURES, 0, 0);
    grid_.SetItemText(1, 0, L"变了");
    grid_.RepaintCells(1, ListColumnBit(0));
    RECT update = {};
    ASSERT_TRUE(::GetUpdateRect(grid_.m_hWnd, &update, FALSE));
    EXPECT_EQ(update.top, grid_.RowAt(1)->top);
    EXPECT_LE(update.bottom, grid_.RowAt(1)->bottom);
}

// Hidden, the list frees its kept picture (its module sends the message): the next paint, even one
// for a changed row alone, draws the whole list afresh, the same pixels as a full paint.
TEST_F(ListWindow, ReleasedPictureMakesTheNextPaintWhole) {
    const int width = 300, height = 24 + 22 * 6 + 22;
    Make(width, height);
    AddRows(20);
    ::ShowWindow(parent_.hwnd(), SW_SHOWNOACTIVATE);
    testkit::DibSurface picture(width, height);
    int draws = 0;
    bool mark = false;   // a header pixel marked in the kept picture: only a paint that keeps it shows it
    const POINT marked = kMarked;
    RecordDraws(picture, mark, draws);
    auto pixels = [&] {
        ::GdiFlush();
        return std::vector<DWORD>(picture.bits(), picture.bits() + width * height);
    };
    mark = true;
    ::RedrawWindow(grid_.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    mark = false;
    ::SendMessageW(grid_.m_hWnd, WM_RELEASE_PICTURES, 0, 0);
    grid_.SetItemText(1, 0, 0x00FF00, L"变了");
    grid_.InvalidateRow(1);
    draws = 0;
    ::UpdateWindow(grid_.m_hWnd);
    ASSERT_EQ(draws, 1);
    const std::vector<DWORD> after = pixels();
    EXPECT_NE(after[static_cast<size_t>(marked.y * width + marked.x)] & 0xFFFFFF, 0xFF00FFu) << "the header drawn again";
    Paint();
    EXPECT_TRUE(after == pixels());
    parent_.onMessage = nullptr;
}

// The header a full paint shows is kept and drawn again only when what it shows changed: after
// each change (and with none) a full paint shows what the list draws afresh at that size.
TEST_F(ListWindow, FullPaintsShowTheHeaderAsDrawnAfreshAfterEachChange) {
    const int width = 300, height = 24 + 22 * 6 + 22;
    Make(width, height);
    AddRows(20);
    testkit::DibSurface picture(width, height);
    parent_.onMessage = [&](UINT msg, WPARAM, LPARAM lParam, bool* handled) -> LRESULT {
        if (msg != UWM_PANE_AFTERDRAW) return 0;
        *handled = true;
        ::BitBlt(picture.dc(), 0, 0, width, height, reinterpret_cast<HDC>(lParam), 0, 0, SRCCOPY);
        return 0;
    };
    auto paint = [&] {
        Paint();
        ::GdiFlush();
        return std::vector<DWORD>(picture.bits(), picture.bits() + width * height);
    };
    // Drawn afresh: a change of size makes a new header, then the size comes back.
    auto afresh = [&] {
        ::SetWindowPos(grid_.m_hWnd, nullptr, 0, 0, width + 1, height, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
        Paint();
        ::SetWindowPos(grid_.m_hWnd, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
        return paint();
    };
    const struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"nothing", [] {}},
        {"title", [&] { grid_.SetColumn(0, 0, L"名称A", 0xE0E0E0, 0, 80, 16, 1, quorListWnd_SortByString, 1, -1, nullptr, 0); }},
        {"title colour", [&] { grid_.SetColumn(0, 1, L"代码", 0x00FFFF, 0, 80, 16, 1, nullptr, 1, 7, nullptr, 0); }},
        {"width", [&] { grid_.SetColumn(0, 0, L"名称A", 0xE0E0E0, 0, 110, 16, 1, quorListWnd_SortByString, 1, -1, nullptr, 0); }},
        {"sort mark", [&] { Click(WM_LBUTTONDOWN, 20, 10); Click(WM_LBUTTONUP, 20, 10); }},
        {"background", [&] { grid_.List_SetBkColor(0x203040, 0x203040, 0); }},
    };
    std::vector<DWORD> last = paint();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        const std::vector<DWORD> shown = paint();
        EXPECT_TRUE(shown == afresh());
        if (std::string(c.name) != "nothing") {
            EXPECT_FALSE(shown == last) << "the change shows";
        }
        last = shown;
    }
    parent_.onMessage = nullptr;
}

// A row the last paint did not draw needs no paint.
TEST_F(ListWindow, ChangedRowOffThePageInvalidatesNothing) {
    ShowFourRowsOfTwenty();
    grid_.SetItemText(15, 0, L"变了");
    grid_.InvalidateRow(15);
    EXPECT_FALSE(::GetUpdateRect(grid_.m_hWnd, nullptr, FALSE));
    grid_.InvalidateRow(1);
    EXPECT_TRUE(::GetUpdateRect(grid_.m_hWnd, nullptr, FALSE));
}
