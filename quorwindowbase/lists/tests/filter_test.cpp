// The column value filter dialog, driven while its modal loop runs: values without case
// duplicates, the select-all item, the chosen values on OK; and the same dialog opened from a
// list header's "∨" button, hiding the rows whose text was not chosen.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "CQuorListFilter.h"
#include "CWnd.h"
#include "listsResources.h"
#include "quorLibrary.h"
#include "quorListWnd.h"
#include "testkit.h"

namespace {

using testkit::TimerScript;

HWND Dialog() { return testkit::FindThreadDialog(::GetCurrentThreadId()); }
HWND Tree() { return ::GetDlgItem(Dialog(), IDC_LIST_FILTER_TREE); }

std::vector<HTREEITEM> Items(HWND tree) {
    std::vector<HTREEITEM> out;
    for (HTREEITEM i = TreeView_GetRoot(tree); i; i = TreeView_GetNextSibling(tree, i)) out.push_back(i);
    return out;
}

bool Ticked(HWND tree, HTREEITEM item) { return ((TreeView_GetItemState(tree, item, TVIS_STATEIMAGEMASK) >> 12) - 1) == 1; }

// The tick of every item of the dialog's tree, top to bottom.
std::vector<bool> TickedStates() {
    std::vector<bool> out;
    HWND tree = Tree();
    for (HTREEITEM i : Items(tree)) out.push_back(Ticked(tree, i));
    return out;
}

std::wstring Text(HWND tree, HTREEITEM item) {
    wchar_t buffer[64] = {};
    TVITEMW tv = {};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = buffer;
    tv.cchTextMax = 64;
    TreeView_GetItem(tree, &tv);
    return buffer;
}

// A click on the item's check box, through the message queue as the mouse would make it.
void ClickCheckBox(HWND tree, HTREEITEM item) {
    RECT text = {};
    TreeView_GetItemRect(tree, item, &text, TRUE);
    POINT p = {text.left - 8, (text.top + text.bottom) / 2};
    POINT screen = p;
    ::ClientToScreen(tree, &screen);
    ::SetCursorPos(screen.x, screen.y);
    ::PostMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    ::PostMessageW(tree, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
}

void PressOk() { ::PostMessageW(Dialog(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }

class ListFilter : public ::testing::Test {
protected:
    static void SetUpTestSuite() { quorui_InitInstance(); }
};

TEST_F(ListFilter, SelectAllTicksEveryValueAndOkReturnsTheTickedOnes) {
    CQuorListFilter dialog;
    for (const wchar_t* v : {L"A", L"a", L"B"}) dialog.AddValue(v);
    EXPECT_EQ(dialog.Values(), (std::vector<std::wstring>{L"A", L"B"}));
    dialog.SetPosition({120, 80});

    struct Seen {
        std::vector<std::wstring> texts;
        std::vector<bool> afterAll, afterNone;
        RECT frame = {};
    } seen;
    TimerScript script({
        [&] {
            HWND tree = Tree();
            ASSERT_NE(tree, nullptr);
            for (HTREEITEM i : Items(tree)) seen.texts.push_back(Text(tree, i));
            ::GetWindowRect(Dialog(), &seen.frame);
            ClickCheckBox(tree, Items(tree)[0]);
        },
        [&] { seen.afterAll = TickedStates(); },
        [&] { ClickCheckBox(Tree(), Items(Tree())[0]); },
        [&] { seen.afterNone = TickedStates(); },
        [&] { ClickCheckBox(Tree(), Items(Tree())[2]); },   // B only
        [&] { PressOk(); },
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(seen.texts, (std::vector<std::wstring>{L"", L"A", L"B"}));
    EXPECT_EQ(seen.afterAll, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(seen.afterNone, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(dialog.Chosen(), (std::vector<std::wstring>{L"B"}));
    EXPECT_EQ(seen.frame.left, 120);
    EXPECT_EQ(seen.frame.top, 80);
    EXPECT_EQ(seen.frame.right - seen.frame.left, CQuorListFilter::kWidth);
    EXPECT_EQ(seen.frame.bottom - seen.frame.top, CQuorListFilter::kHeight);
}

// The space bar ticks the select-all item without touching the values; a click on it then
// unticks it, and every value follows the state it shows.
TEST_F(ListFilter, SelectAllClickFollowsTheStateTheKeyboardGaveIt) {
    CQuorListFilter dialog;
    for (const wchar_t* v : {L"A", L"B"}) dialog.AddValue(v);
    std::vector<bool> afterKey, afterClick;
    TimerScript script({
        [&] {
            HWND tree = Tree();
            ASSERT_NE(tree, nullptr);
            ::SetFocus(tree);
            TreeView_SelectItem(tree, Items(tree)[0]);
            ::PostMessageW(tree, WM_KEYDOWN, VK_SPACE, 0x00390001);
            ::PostMessageW(tree, WM_CHAR, L' ', 0x00390001);
            ::PostMessageW(tree, WM_KEYUP, VK_SPACE, 0xC0390001);
        },
        [&] { afterKey = TickedStates(); },
        [&] { ClickCheckBox(Tree(), Items(Tree())[0]); },
        [&] { afterClick = TickedStates(); },
        [&] { PressOk(); },
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(afterKey, (std::vector<bool>{true, false, false})) << "the keyboard ticks the item alone";
    EXPECT_EQ(afterClick, (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(dialog.Chosen().empty());
}

TEST_F(ListFilter, HeaderButtonOpensItAndTheChoiceHidesOtherRows) {
    testkit::RecorderWindow parent(false);
    quorListWnd grid;
    RECT r = {0, 0, 300, 200};
    ASSERT_EQ(grid.List_Create(WS_CHILD | WS_VISIBLE, r, CWnd::FromHandle(parent.hwnd()), 100), 1);
    ASSERT_EQ(grid.InitInstance(2, 1, 0, 0), 1);
    grid.SetColumn(0, 0, L"品种", 0xE0E0E0, 0, 120, 16, 1, quorListWnd_SortByString, 1, -1, nullptr, 0);
    grid.SetColumn(0, 1, L"价格", 0xE0E0E0, 2, 100, 16, 1, quorListWnd_SortByDouble, 1, -1, nullptr, 0);
    grid.SetChooseColumn(0, 0, 0, L"含01或03", quorListWnd_ChooseSimple);
    for (const wchar_t* v : {L"A", L"a", L"B", L"A"}) {
        grid.InsertItem(grid._numRow, 0);
        grid.SetItemText(grid._numRow - 1, 0, v);
    }
    const LPARAM button = MAKELPARAM(120 - 10, 10);   // inside the 20 px at the right edge

    // Cancel, then OK with nothing ticked: the rows stay as they are.
    std::vector<std::wstring> offered;
    TimerScript cancel({[&] {
                            HWND tree = Tree();
                            for (HTREEITEM i : Items(tree)) offered.push_back(Text(tree, i));
                        },
                        [] { ::PostMessageW(Dialog(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }});
    ::SendMessageW(grid.m_hWnd, WM_LBUTTONDOWN, 0, button);
    EXPECT_EQ(offered, (std::vector<std::wstring>{L"", L"A", L"B"}));
    TimerScript none(TimerScript::Step([] { PressOk(); }));
    ::SendMessageW(grid.m_hWnd, WM_LBUTTONDOWN, 0, button);
    EXPECT_EQ(grid.shownRows, 4);

    TimerScript chooseA({[] { ClickCheckBox(Tree(), Items(Tree())[1]); }, [] { PressOk(); }});
    ::SendMessageW(grid.m_hWnd, WM_LBUTTONDOWN, 0, button);
    EXPECT_EQ(grid.shownRows, 3);
    EXPECT_EQ(grid.RowAt(2)->hidden, kRowHidden);
    EXPECT_EQ(grid.RowAt(1)->hidden, kRowShown);   // "a" is the same value as "A"
    EXPECT_STREQ(grid.Column(0, 0)->title, L"品种");   // no sort happened
    ::ReleaseCapture();
}

}  // namespace
