// The pictures of the list grids kept in docs/screens (written when scripts/screens runs the
// window tests; an ordinary run only checks that they can be taken): a quote list sorted by a
// header, with a tree, a merged cell and a fixed total row; the column filter dialog; a
// multi-list of three exchanges.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CQuorListFilter.h"
#include "CWnd.h"
#include "MutilListWnd.h"
#include "listsResources.h"
#include "quorLibrary.h"
#include "quorListWnd.h"
#include "testkit.h"

namespace {

constexpr COLORREF kRed = 0x3C3CFF, kGreen = 0x3CC83C, kGrey = 0xC0C0C0, kYellow = 0x33CCFF;

struct Quote {
    const wchar_t* code;
    const wchar_t* name;
    const wchar_t* last;
    const wchar_t* change;
    const wchar_t* percent;
    const wchar_t* volume;
};

const Quote kQuotes[] = {
    {L"AUT+D", L"黄金延期", L"612.35", L"\x2191" L"3.15", L"0.52%", L"4.37万"},
    {L"AGT+D", L"白银延期", L"7688", L"\x2193" L"-42", L"-0.54%", L"312.5万"},
    {L"XAGUSD", L"国际白银", L"30.215", L"\x2191" L"0.112", L"0.37%", L"--"},
    {L"AU9999", L"黄金9999", L"611.80", L"---", L"0.00%", L"1.2万"},
    {L"MAUT+D", L"迷你黄金", L"612.40", L"\x2191" L"2.90", L"0.48%", L"8.06万"},
    {L"PT9995", L"铂金9995", L"228.10", L"\x2193" L"-1.30", L"-0.57%", L"316"},
};

void SetUpQuoteColumns(quorListGrid& grid, int headerRows) {
    struct Col {
        const wchar_t* title;
        UINT format;
        int width;
        quorListSortFn sort;
        int trend;
    } cols[] = {
        {L"代码", 0, 78, quorListWnd_SortByString, 0},   {L"名称", 0, 84, quorListWnd_SortByString, 0},
        {L"最新", 2, 70, quorListWnd_SortByDouble, 0},   {L"涨跌", 2, 74, quorListWnd_SortByDouble, 1},
        {L"涨幅", 2, 64, quorListWnd_SortByDouble, 0},   {L"成交量", 2, 82, quorListWnd_SortByInt64, 0},
    };
    grid.InitInstance(6, headerRows, 0, 0);
    for (int r = 0; r < headerRows; ++r)
        for (int c = 0; c < 6; ++c)
            grid.SetColumn(r, c, r + 1 < headerRows ? (c < 2 ? L"品种" : L"行情") : cols[c].title, 0xD0D0D0,
                           cols[c].format, cols[c].width, 20, 1, cols[c].sort, 1, -1, nullptr, cols[c].trend);
}

void FillQuote(quorListGrid& grid, long p, const Quote& q) {
    const bool up = q.change[0] == L'\x2191', down = q.change[0] == L'\x2193';
    const COLORREF price = up ? kRed : down ? kGreen : kGrey;
    grid.SetItemText(p, 0, kGrey, q.code);
    grid.SetItemText(p, 1, kYellow, q.name);
    grid.SetItemText(p, 2, price, q.last);
    grid.SetItemText(p, 3, price, q.change);
    grid.SetItemText(p, 4, price, q.percent);
    grid.SetItemText(p, 5, 0x66CCCC, q.volume);
}

// A dialog of plain controls as the screen shows it: the plain buttons do not print themselves
// through WM_PRINT here, so the picture is taken from the screen where the dialog stands.
bool SaveFromScreen(HWND hwnd, const wchar_t* name) {
    if (!hwnd) return false;
    ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    RECT r = {};
    ::GetWindowRect(hwnd, &r);
    testkit::DibSurface picture(r.right - r.left, r.bottom - r.top);
    HDC screen = ::GetDC(nullptr);
    const BOOL copied = ::BitBlt(picture.dc(), 0, 0, picture.width(), picture.height(), screen, r.left, r.top, SRCCOPY);
    ::ReleaseDC(nullptr, screen);
    const wchar_t* folder = _wgetenv(L"CORVANE_SCREENS_DIR");
    if (!copied) return false;
    if (!folder || !*folder) return true;
    std::wstring path = folder;
    if (path.back() != L'\\' && path.back() != L'/') path += L'\\';
    return testkit::SavePng(picture, path + name + L".png");
}

class ListScreens : public ::testing::Test {
protected:
    static void SetUpTestSuite() { quorui_InitInstance(); }
    testkit::RecorderWindow parent_{false};
};

TEST_F(ListScreens, QuoteListWithSortedHeaderTreeMergeAndFixedRow) {
    quorListWnd grid;
    ASSERT_EQ(grid.List_Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 520, 300}, CWnd::FromHandle(parent_.hwnd()), 1), 1);
    SetUpQuoteColumns(grid, 2);
    grid.ColumnMerge(0, 0, 1, 0);   // "品种" over code and name
    grid.ColumnMerge(0, 2, 3, 0);   // "行情" over the prices
    for (const Quote& q : kQuotes) {
        grid.InsertItem(grid._numRow, 0);
        FillQuote(grid, grid._numRow - 1, q);
    }
    // A parent with two children, a merged remark and a fixed total row.
    grid.InsertItem(grid._numRow, 0);
    grid.SetItemText(grid._numRow - 1, 0, 0xFFFFFF, L"上海金");
    grid.SetItemText(grid._numRow - 1, 2, 0xFFFFFF, L"612.00");
    grid.InsertItem(grid._numRow, 0);
    grid.SetItemText(grid._numRow - 1, 0, kGrey, L"SHAU");
    grid.SetItemText(grid._numRow - 1, 2, kRed, L"612.10");
    grid.SetItemText(grid._numRow - 1, 3, kYellow, L"早盘");
    grid.InsertItem(grid._numRow, 0);
    grid.SetItemText(grid._numRow - 1, 0, kGrey, L"SHAUP");
    grid.SetItemText(grid._numRow - 1, 2, kGreen, L"611.90");
    grid.SetItemText(grid._numRow - 1, 3, kYellow, L"午盘");
    const int parentRow = grid._numRow - 3;
    const int parentSlot = grid.order[parentRow], first = grid.order[parentRow + 1], second = grid.order[parentRow + 2];
    grid.BindParentItem(parentRow);
    grid.BindChildItem(parentSlot, second);
    grid.BindChildItem(parentSlot, first);
    grid.ToggleParent(parentRow);
    // A merged cell: the trading remark over change and percent of the AU9999 row.
    grid.DataMerge(3, 3, 1, 0);
    grid.SetItemText(3, 3, kYellow, L"暂停交易");
    grid.InsertItem(grid._numRow, 0);
    grid.SetItemText(grid._numRow - 1, 0, 0xFFFFFF, L"合计");
    grid.SetItemText(grid._numRow - 1, 5, 0xFFFFFF, L"337.3万");
    grid.SetFixedRowBottom(1);
    // Sorted by the last price, highest first, as a click on its title leaves it.
    grid.currentRow = 2;
    ::SendMessageW(grid.m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(grid.Column(1, 2)->left + 10, 24 + 5));
    EXPECT_STREQ(grid.Column(1, 2)->title, L"最新\x2191");
    EXPECT_TRUE(testkit::SaveDocsScreenshot(grid.m_hWnd, L"list_window", testkit::ShotArea::kClient));
    ::ReleaseCapture();
}

TEST_F(ListScreens, ColumnFilterDialog) {
    CQuorListFilter dialog;
    for (const Quote& q : kQuotes) dialog.AddValue(q.name);
    dialog.SetPosition({60, 60});
    bool saved = false;
    testkit::TimerScript script({
        [] {
            HWND tree = ::GetDlgItem(testkit::FindThreadDialog(::GetCurrentThreadId()), IDC_LIST_FILTER_TREE);
            int k = 0;
            for (HTREEITEM i = TreeView_GetRoot(tree); i; i = TreeView_GetNextSibling(tree, i), ++k)
                if (k == 1 || k == 3) TreeView_SetCheckState(tree, i, TRUE);
        },
        [&] { saved = SaveFromScreen(testkit::FindThreadDialog(::GetCurrentThreadId()), L"list_filter"); },
        [] { ::PostMessageW(testkit::FindThreadDialog(::GetCurrentThreadId()), WM_COMMAND, IDOK, 0); },
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(saved);
    EXPECT_EQ(dialog.Chosen(), (std::vector<std::wstring>{kQuotes[0].name, kQuotes[2].name}));
}

TEST_F(ListScreens, MultiListOfThreeExchanges) {
    MutilListWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, nullptr, WS_VISIBLE, RECT{0, 0, 520, 360}, CWnd::FromHandle(parent_.hwnd()), 2));
    const wchar_t* titles[] = {L"上海黄金交易所", L"上海期货交易所", L"国际市场"};
    const int counts[] = {3, 2, 3};
    int next = 0;
    for (int i = 0; i < 3; ++i) {
        auto* list = new List;
        SetUpQuoteColumns(*list, 1);
        list->SetListTitle(titles[i]);
        for (int k = 0; k < counts[i]; ++k, ++next) {
            list->InsertItem(list->_numRow, 0);
            FillQuote(*list, list->_numRow - 1, kQuotes[next % 6]);
        }
        wnd.AddList(list);
    }
    ::SendMessageW(wnd.m_hWnd, WM_SIZE, 0, MAKELPARAM(520, 360));
    ::SendMessageW(wnd.m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(30, 24 * 2 + 22 + 5));   // a row of the first list
    ::SendMessageW(wnd.m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(200, 24 + 5));   // sort it by the last price
    EXPECT_TRUE(testkit::SaveDocsScreenshot(wnd.m_hWnd, L"multi_list", testkit::ShotArea::kClient));
    ::ReleaseCapture();
}

}  // namespace
