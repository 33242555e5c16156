// The multi-list window: the hit-test table at the top and with a scroll offset, keys that move
// the one selection across lists, header clicks, the wheel, and a window with no list at all.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "CWnd.h"
#include "list_test_support.h"
#include "MutilListWnd.h"
#include "quorLibrary.h"
#include "quormessages.h"
#include "testkit.h"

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
