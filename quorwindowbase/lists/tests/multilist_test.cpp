// The multi-list window: the hit-test table at the top and with a scroll offset, keys that move
// the one selection across lists, header clicks, the wheel, and a window with no list at all.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "CWnd.h"
#include "list_test_support.h"
#include "MutilListWnd.h"
#include "quorLibrary.h"
#include "quormessages.h"
#include "testkit.h"
#include "unique_handle.h"

namespace {

// Caption and header 24 px, rows 22 px; columns 80 px wide.
List* MakeList(const wchar_t* title, int rows) {
    auto* list = new List;
    list->InitInstance(3, 1, 0, 0);
    list->List_SetColumnHeight(24);
    list->List_SetDataHeight(22);
    list->SetListTitle(title);
    list->SetColumn(0, 0, L"名称", 0xE0E0E0, 0, 80, 16, 1, quorListWnd_SortByString, 1, -1, nullptr, 0);
    list->SetColumn(0, 1, L"最新", 0xE0E0E0, 2, 80, 16, 1, nullptr, 1, 12, nullptr, 0);
    list->SetColumn(0, 2, L"备注", 0xE0E0E0, 0, 80, 16, 0, nullptr, 1, -1, nullptr, 0);
    for (int i = 0; i < rows; ++i) {
        list->InsertItem(list->_numRow, 0);
        list->SetItemText(i, 0, (std::wstring(title) + std::to_wstring(rows - i)).c_str());
    }
    return list;
}

class MultiList : public ::testing::Test {
protected:
    static void SetUpTestSuite() { quorui_InitInstance(); }

    void Make(int width, int height, std::vector<int> rows) {
        ::SetWindowPos(parent_.hwnd(), nullptr, 0, 0, width + 40, height + 60, SWP_NOZORDER | SWP_NOACTIVATE);
        ASSERT_TRUE(wnd_.Create(nullptr, nullptr, WS_VISIBLE, RECT{0, 0, width, height}, CWnd::FromHandle(parent_.hwnd()), 7));
        wnd_.notifyWnd = parent_.hwnd();
        const wchar_t* names[] = {L"上海", L"深圳", L"黄金", L"期货"};
        for (size_t i = 0; i < rows.size(); ++i) wnd_.AddList(MakeList(names[i], rows[i]));
        ::SetWindowPos(wnd_.m_hWnd, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
        ::SendMessageW(wnd_.m_hWnd, WM_SIZE, 0, MAKELPARAM(width, height));
    }
    void Paint() { listtest::PaintClient(wnd_.m_hWnd, wnd_.clientWidth, wnd_.clientHeight); }
    bool Key(UINT vk) {
        const bool handled = listtest::PreTranslateKey(wnd_, vk);
        testkit::PumpPending();   // the scroll each key posts to the window itself
        return handled;
    }
    std::vector<testkit::RecordedMessage> Of(UINT msg) { return listtest::MessagesOf(parent_, msg); }
    std::vector<int> Selected() const {
        std::vector<int> out;
        for (List* list : wnd_.lists) out.push_back(list->currentRow);
        return out;
    }

    testkit::RecorderWindow parent_{false};
    MutilListWnd wnd_;
};

struct Hit {
    int x, y;
    int list, row, column, header;
};

void ExpectHits(const MutilListWnd& wnd, const std::vector<Hit>& table, const char* what) {
    for (const Hit& h : table) {
        int list = 99, row = 99, column = 99, header = 99;
        wnd.GetPointposition(h.x, h.y, &list, &row, &column, &header);
        EXPECT_EQ(list, h.list) << what << " at " << h.x << "," << h.y;
        EXPECT_EQ(row, h.row) << what << " at " << h.x << "," << h.y;
        EXPECT_EQ(column, h.column) << what << " at " << h.x << "," << h.y;
        EXPECT_EQ(header, h.header) << what << " at " << h.x << "," << h.y;
    }
}

TEST_F(MultiList, HitTestFollowsTheStackAndTheScrollOffset) {
    // List heights: 48 + 3 x 22 = 114, 48 + 2 x 22 = 92, 48 + 4 x 22 = 136.
    Make(400, 300, {3, 2, 4});
    EXPECT_EQ(wnd_.TotalHeight(), 342);
    ExpectHits(wnd_,
               {
                   {10, 10, 0, -1, -1, 0},      // caption of the first list
                   {10, 24, 0, -1, -1, 0},      // its last pixel row
                   {10, 25, 0, -1, 0, 1},       // header
                   {90, 30, 0, -1, 1, 1},
                   {500, 30, 0, -1, -1, 1},     // header, right of every column
                   {10, 49, 0, 0, 0, 0},        // first row
                   {170, 48 + 2 * 22 + 10, 0, 2, 2, 0},
                   {10, 114 + 10, 1, -1, -1, 0},
                   {90, 114 + 48 + 30, 1, 1, 1, 0},
                   {10, 206 + 48 + 3 * 22 + 1, 2, 3, 0, 0},
                   {10, 342 + 5, 99, 99, 99, 99},   // below everything: untouched
               },
               "top");

    ::SendMessageW(wnd_.m_hWnd, UWM_SCROLLBAR, 0, 114);   // the second list's caption at the top
    EXPECT_EQ(wnd_.topList, 1);
    EXPECT_EQ(wnd_.showCaption, 1);
    ExpectHits(wnd_, {{10, 10, 1, -1, -1, 0}, {10, 30, 1, -1, 0, 1}, {10, 60, 1, 0, 0, 0}, {90, 92 + 10, 2, -1, -1, 0}},
               "scrolled to the second list");

    ::SendMessageW(wnd_.m_hWnd, UWM_SCROLLBAR, 0, 114 + 30);   // inside its header: header on top
    EXPECT_EQ(wnd_.showCaption, 0);
    EXPECT_EQ(wnd_.headerOnly, 1);
    ExpectHits(wnd_, {{10, 10, 1, -1, 0, 1}, {10, 30, 1, 0, 0, 0}}, "header on top");

    ::SendMessageW(wnd_.m_hWnd, UWM_SCROLLBAR, 0, 114 + 48 + 22 + 5);   // second row of the second list
    EXPECT_EQ(wnd_.topRow, 1);
    ExpectHits(wnd_, {{10, 5, 1, 1, 0, 0}, {10, 22 + 5, 2, -1, -1, 0}}, "row on top");

    // What the hit test says matches what the paint drew.
    Paint();
    const tagListDIndex* drawn = wnd_.lists[1]->RowAt(1);
    int list = 0, row = -1, column = -1, header = 0;
    wnd_.GetPointposition(10, drawn->top + 1, &list, &row, &column, &header);
    EXPECT_EQ(list, 1);
    EXPECT_EQ(row, 1);
}

TEST_F(MultiList, KeysMoveOneSelectionAcrossLists) {
    Make(400, 150, {3, 0, 2});   // the middle list is empty
    Paint();
    EXPECT_TRUE(Key(VK_UP));     // nothing selected: the first row, not row -2
    EXPECT_EQ(wnd_.currentList, 0);
    EXPECT_EQ(wnd_.currentRow, 0);
    Key(VK_DOWN);
    Key(VK_DOWN);
    EXPECT_EQ(Selected(), (std::vector<int>{2, -1, -1}));
    Key(VK_DOWN);                // past the empty list
    EXPECT_EQ(wnd_.currentList, 2);
    EXPECT_EQ(Selected(), (std::vector<int>{-1, -1, 0}));
    // The row's bottom is inside the page: 114 + 48 + 48 + 22 = 232 > 150 - the offset follows.
    EXPECT_EQ(wnd_.scrollOffset, 232 - 150);
    Key(VK_DOWN);
    Key(VK_DOWN);                // the last row of the last list stays selected
    EXPECT_EQ(Selected(), (std::vector<int>{-1, -1, 1}));
    Key(VK_UP);
    Key(VK_UP);                  // row 0 of the last list: the offset shows its caption
    EXPECT_EQ(Selected(), (std::vector<int>{2, -1, -1}));
    EXPECT_EQ(wnd_.currentList, 0);
    EXPECT_LE(wnd_.scrollOffset, 48 + 2 * 22);

    Key(VK_NEXT);
    EXPECT_EQ(wnd_.scrollOffset, wnd_.TotalHeight() - 150);
    Key(VK_PRIOR);
    Key(VK_PRIOR);
    EXPECT_EQ(wnd_.scrollOffset, 0);
    EXPECT_TRUE(Key(VK_RETURN));
    EXPECT_TRUE(Key(VK_DELETE));
    EXPECT_FALSE(Key('Q'));
    auto dbl = Of(UWM_PANE_DBLCLK);
    ASSERT_EQ(dbl.size(), 1u);
    EXPECT_EQ(dbl[0].lParam, 0);
    EXPECT_EQ(Of(UWM_LIST_KEY).size(), 1u);
}

TEST_F(MultiList, ClicksSelectSortAndAsk) {
    Make(400, 400, {3, 2});
    Paint();
    ::SendMessageW(wnd_.m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(10, 48 + 22 + 5));
    EXPECT_EQ(Selected(), (std::vector<int>{1, -1}));
    ::SendMessageW(wnd_.m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(10, 114 + 10));   // a caption
    EXPECT_EQ(Selected(), (std::vector<int>{-1, -1}));
    EXPECT_EQ(wnd_.currentRow, -1);

    // The second list's header: a local sort, then a request for the column without comparator.
    List& second = *wnd_.lists[1];
    EXPECT_STREQ(second.GetItemText(0, 0), L"深圳2");
    ::SendMessageW(wnd_.m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(10, 114 + 30));
    EXPECT_STREQ(second.GetItemText(0, 0), L"深圳2");   // descending first: already so
    ::SendMessageW(wnd_.m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(10, 114 + 30));
    EXPECT_STREQ(second.GetItemText(0, 0), L"深圳1");
    EXPECT_STREQ(second.Column(0, 0)->title, L"名称\x2193");
    EXPECT_TRUE(Of(WM_LIST_SORT_REQUEST).empty());
    ::SendMessageW(wnd_.m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(90, 114 + 30));
    auto requests = Of(WM_LIST_SORT_REQUEST);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].wParam, 12u);
    EXPECT_EQ(requests[0].lParam, 0);
    EXPECT_STREQ(second.Column(0, 0)->title, L"名称");
    EXPECT_STREQ(second.Column(0, 1)->title, L"最新\x2191");
    EXPECT_EQ(Of(UWM_PANE_CLICK).size(), 5u);
    ::ReleaseCapture();
}

TEST_F(MultiList, WheelReportsOnceAtRestAndNothingAtTheTop) {
    Make(300, 150, {6, 6});
    ::ShowWindow(parent_.hwnd(), SW_SHOWNOACTIVATE);
    ASSERT_TRUE(parent_.WaitFor(UWM_LIST_VISIBLE_CHANGED, 1));
    parent_.Clear();
    ::SendMessageW(wnd_.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_EQ(wnd_.scrollOffset, 0);
    EXPECT_EQ(wnd_.wheelCountdown, 0);
    for (int notch = 0; notch < 4; ++notch)
        ::SendMessageW(wnd_.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    EXPECT_EQ(wnd_.scrollOffset, 80);
    ASSERT_TRUE(parent_.WaitFor(UWM_LIST_VISIBLE_CHANGED, 1));
    EXPECT_EQ(parent_.Count(UWM_LIST_VISIBLE_CHANGED), 1u);
    EXPECT_EQ(wnd_.wheelCountdown, 0);
    EXPECT_EQ(wnd_.topList, 0);
    EXPECT_EQ(wnd_.topRow, 1);   // 80 = 48 + 22 + 10: the second row, less than two thirds past its top
    ::ShowWindow(parent_.hwnd(), SW_HIDE);
}

// The boxes of a drawn row's cells in `columns`.
std::vector<RECT> CellBoxes(const List& list, const tagListDIndex& row, std::vector<int> columns) {
    std::vector<RECT> boxes;
    for (int c : columns) {
        const tagListColumn* rec = list.Column(0, c);
        if (rec) boxes.push_back(RECT{rec->left, row.top, rec->right, row.bottom});
    }
    return boxes;
}

// Changed cells are painted at once: drawn alone into the kept picture (filled beforehand with a
// colour no list paints) and copied to the window, with nothing left for a WM_PAINT. Exactly the
// changed cells' boxes are drawn, each pixel as a full paint draws it: a plain row, the selected
// row of the second list, a row of the second band, a row at the window's top (under the border)
// after a scroll, column lines, and a row cut by the window's bottom.
TEST_F(MultiList, ChangedCellsRepaintAtOnceExactlyAsTheFullPaint) {
    const int width = 300, height = 290;   // the lists are 360 px tall: the vertical bar shows
    Make(width, height, {6, 6});
    ::ShowWindow(parent_.hwnd(), SW_SHOWNOACTIVATE);
    struct Case {
        const char* name;
        int list, position, selected;
        COLORREF secondBand;
        int columnLines, scroll;
        bool otherPaintOwed;   // a part of the window uncovered, say: the rows stay where they are
    };
    const Case cases[] = {
        {"plain row", 0, 1, -1, 0x010101, 0, 0, false},
        {"selected row", 1, 0, 0, 0x010101, 0, 0, false},
        {"second band", 0, 3, -1, 0x303030, 0, 0, false},
        {"row at the top", 0, 1, -1, 0x303030, 0, 48 + 22, false},
        {"column lines", 0, 2, 2, 0x303030, 1, 0, false},
        {"row cut by the bottom", 1, 2, -1, 0x010101, 0, 0, false},
        {"another paint owed", 0, 4, -1, 0x303030, 0, 0, true},
    };
    const RECT elsewhere = {250, 100, 260, 110};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (List* list : wnd_.lists) {
            list->List_SetBkColor(0x010101, c.secondBand, 0);
            list->columnLines = c.columnLines;
            list->currentRow = -1;
        }
        List& list = *wnd_.lists[static_cast<size_t>(c.list)];
        list.currentRow = c.selected;
        ::SendMessageW(wnd_.m_hWnd, UWM_SCROLLBAR, 0, c.scroll);
        ::RedrawWindow(wnd_.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        ASSERT_TRUE(wnd_.verticalBarShown);
        ASSERT_TRUE(wnd_.picture().valid());
        const tagListDIndex row = *list.RowAt(c.position);
        ASSERT_GT(row.bottom, row.top);
        listtest::FillUntouched(wnd_.picture().dc(), width, height);
        if (c.otherPaintOwed) ::InvalidateRect(wnd_.m_hWnd, &elsewhere, FALSE);

        const std::wstring changed = L"变了" + std::to_wstring(&c - cases);   // new in every case
        EXPECT_TRUE(list.UpdateItemText(c.position, 0, 0x00FF00, 0, changed.c_str()));
        EXPECT_FALSE(list.UpdateItemText(c.position, 1, 0, 0, L""));   // the same text: no change
        EXPECT_TRUE(list.UpdateItemText(c.position, 2, 0x0000FF, 0, changed.c_str()));
        wnd_.RepaintCells(c.list, c.position, ListColumnBit(0) | ListColumnBit(2));
        RECT owed = {};
        EXPECT_EQ(::GetUpdateRect(wnd_.m_hWnd, &owed, FALSE) != FALSE, c.otherPaintOwed) << "nothing left for a paint";
        if (c.otherPaintOwed) {
            EXPECT_TRUE(::EqualRect(&owed, &elsewhere)) << "only what was owed before";
        }
        const std::vector<DWORD> cellsOnly = listtest::PixelsOf(wnd_.picture().dc(), width, height);
        // Inside the border, left of the bar.
        const RECT visible = {1, 1, width - wnd_.vertBar.buttonSize, height - 1};
        listtest::ExpectOnlyBoxesRepainted(cellsOnly, listtest::FullPaint(wnd_.m_hWnd, width, height), width, height,
                                           CellBoxes(list, row, {0, 2}), visible);
    }
    ::ShowWindow(parent_.hwnd(), SW_HIDE);
}

// Where the kept picture cannot stand for the window (a paint owed for a scroll or a new size, a
// hidden window, pictures given back), changed cells draw nothing into it and
// leave their row to the next paint, which draws the whole picture afresh. No column, or a row
// the last paint did not draw, asks for nothing at all.
TEST_F(MultiList, ChangedCellsWithoutAKeptPictureWaitForTheNextPaint) {
    const int width = 300, height = 290;
    Make(width, height, {6, 6});
    ::ShowWindow(parent_.hwnd(), SW_SHOWNOACTIVATE);
    const struct {
        const char* name;
        std::function<void(MutilListWnd&)> before;
        bool updateShown;   // whether the row's rectangle can be read back as owed
    } cases[] = {
        {"scrolled", [](MutilListWnd& w) { ::SendMessageW(w.m_hWnd, UWM_SCROLLBAR, 0, 30); }, true},
        {"a new size owed", [](MutilListWnd& w) { w.visibleChanged[0] = 1; }, true},
        {"hidden", [](MutilListWnd& w) { ::ShowWindow(w.m_hWnd, SW_HIDE); }, false},
        {"pictures given back", [](MutilListWnd& w) { ::SendMessageW(w.m_hWnd, WM_RELEASE_PICTURES, 0, 0); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::SendMessageW(wnd_.m_hWnd, UWM_SCROLLBAR, 0, 0);
        ::RedrawWindow(wnd_.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        ASSERT_TRUE(wnd_.picture().valid());
        listtest::FillUntouched(wnd_.picture().dc(), width, height);
        const tagListDIndex row = *wnd_.lists[0]->RowAt(1);
        ASSERT_GT(row.bottom, row.top);
        c.before(wnd_);
        wnd_.lists[0]->SetItemText(1, 0, (L"变了" + std::to_wstring(&c - cases)).c_str());
        wnd_.RepaintCells(0, 1, ListColumnBit(0));
        if (wnd_.picture().valid()) {
            const std::vector<DWORD> kept = listtest::PixelsOf(wnd_.picture().dc(), width, height);
            EXPECT_EQ(std::count(kept.begin(), kept.end(), 0xFF00FFu), static_cast<long>(kept.size()))
                << "nothing drawn into the kept picture";
        }
        if (c.updateShown) {
            quor::unique_hrgn update(::CreateRectRgn(0, 0, 0, 0));
            ASSERT_NE(::GetUpdateRgn(wnd_.m_hWnd, update.get(), FALSE), NULLREGION);
            const RECT inside = {10, row.top + 1, 11, row.bottom - 1};
            EXPECT_TRUE(::RectInRegion(update.get(), &inside)) << "the row is owed its paint";
        }
        ::ShowWindow(wnd_.m_hWnd, SW_SHOWNOACTIVATE);
        ::UpdateWindow(wnd_.m_hWnd);
        EXPECT_FALSE(::GetUpdateRect(wnd_.m_hWnd, nullptr, FALSE));
        ASSERT_TRUE(wnd_.picture().valid());
        EXPECT_TRUE(listtest::PixelsOf(wnd_.picture().dc(), width, height) ==
                    listtest::FullPaint(wnd_.m_hWnd, width, height));
    }

    // No column, and a row below the page (the second list shows its first three rows).
    ::RedrawWindow(wnd_.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    listtest::FillUntouched(wnd_.picture().dc(), width, height);
    ASSERT_LE(wnd_.lists[1]->RowAt(5)->bottom, wnd_.lists[1]->RowAt(5)->top);
    wnd_.RepaintCells(0, 1, 0);
    wnd_.RepaintCells(1, 5, kAllListColumns);
    wnd_.RepaintCells(2, 0, kAllListColumns);   // no such list
    EXPECT_FALSE(::GetUpdateRect(wnd_.m_hWnd, nullptr, FALSE));
    const std::vector<DWORD> kept = listtest::PixelsOf(wnd_.picture().dc(), width, height);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), 0xFF00FFu), static_cast<long>(kept.size()));
    ::ShowWindow(parent_.hwnd(), SW_HIDE);
}

TEST_F(MultiList, WindowWithoutListsPaintsAndIgnoresKeys) {
    Make(200, 100, {});
    Paint();
    EXPECT_TRUE(Key(VK_UP));
    EXPECT_TRUE(Key(VK_DOWN));
    EXPECT_TRUE(Key(VK_NEXT));
    EXPECT_EQ(wnd_.scrollOffset, 0);
    int list = 0, row = -1, column = -1, header = 0;
    wnd_.GetPointposition(10, 10, &list, &row, &column, &header);
    EXPECT_EQ(list, 0);
    EXPECT_EQ(row, -1);
    ::SendMessageW(wnd_.m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(10, 10));
    ::SendMessageW(wnd_.m_hWnd, UWM_SCROLLBAR, 1, 4);
    ::ReleaseCapture();
}

}  // namespace
