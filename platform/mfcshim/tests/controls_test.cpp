/*
 * Runs the menu, button, window, tree, tooltip and array classes against live Win32 objects and
 * reads the results back through the wrappers or the plain API. The control tests build a hidden
 * popup first and hang the control on it; since locals die in reverse order, the control's object
 * goes before its parent's. Temporary wrappers belong to the thread rather than to a test, so the
 * tests that call FromHandle empty the map themselves. ASSERT guards the steps that later lines
 * depend on, while EXPECT lets a test go on and report further mismatches.
 */
#include <gtest/gtest.h>

#include "CArray.h"
#include "test_print.h"
#include "CButton.h"
#include "CMenu.h"
#include "CToolTipCtrl.h"
#include "CTreeCtrl.h"
#include "test_resource.h"
#include "testkit.h"

namespace {

TEST(CMenu, LoadsAndAnswersItemQueries) {
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_MAINFRAME));
    CMenu* file = menu.GetSubMenu(0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(menu.GetSubMenu(0), file) << "one object per sub-menu";
    EXPECT_EQ(menu.GetSubMenu(5), nullptr);
    ASSERT_EQ(file->GetMenuItemCount(), 4);
    // The expected ids cover the special items too: the separator at position 1 has id 0 and no
    // text, and the popup at position 2 has no command id, so it yields -1 as a UINT.
    struct Case {
        int pos;
        UINT id;
        const wchar_t* text;
    } cases[] = {
        {0, ID_CMD_ONE, L"打开主面板"}, {1, 0, L""}, {2, static_cast<UINT>(-1), L"More"}, {3, ID_CMD_TWO, L"退出"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(file->GetMenuItemID(c.pos), c.id) << c.pos;
        CString text;
        file->GetMenuString(c.pos, text, MF_BYPOSITION);
        EXPECT_EQ(text, c.text) << c.pos;
    }
    EXPECT_TRUE(file->GetMenuState(ID_CMD_TWO, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_EQ(file->GetSubMenu(2)->GetMenuItemID(0), static_cast<UINT>(ID_CMD_NESTED));
    HMENU handle = menu.Detach();
    EXPECT_EQ(menu.m_hMenu, nullptr);
    EXPECT_TRUE(DestroyMenu(handle)) << "after Detach the caller owns the menu";
}

TEST(CMenu, FromHandleWrapsAMenuWithoutOwningIt) {
    HMENU raw = CreatePopupMenu();
    ASSERT_NE(raw, nullptr);
    AppendMenuW(raw, MF_STRING, ID_CMD_ONE, L"打开主面板");
    EXPECT_EQ(CMenu::FromHandle(nullptr), nullptr);
    CMenu* temp = CMenu::FromHandle(raw);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->m_hMenu, raw);
    EXPECT_EQ(CMenu::FromHandle(raw), temp) << "one temporary object per menu";
    EXPECT_TRUE(temp->AppendMenu(MF_STRING, ID_CMD_TWO, L"退出"));
    EXPECT_EQ(GetMenuItemCount(raw), 2);
    // This deletes the object behind temp, so from here on only the raw handle may be used.
    CMenu::DeleteTempMap();
    EXPECT_TRUE(IsMenu(raw)) << "freeing the wrapper leaves the menu alone";
    // A wrapper made after the map was freed is a new one for the same menu.
    EXPECT_EQ(CMenu::FromHandle(raw)->GetMenuItemCount(), 2);
    CMenu::DeleteTempMap();
    EXPECT_TRUE(DestroyMenu(raw));
}

// Runs from the menu's own message loop, which dispatches the timer. The timer has no window, so
// it is killed by the id passed in, and EndMenu then closes this thread's active menu.
void CALLBACK DismissMenu(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    EndMenu();
}

TEST(CMenu, TrackPopupMenuReturnsWhenTheMenuIsDismissed) {
    testkit::RecorderWindow owner(false);
    CWnd* wnd = CWnd::FromHandle(owner.hwnd());
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, ID_CMD_ONE, L"一");
    // The menu runs its own loop; a timer dismisses it as a click elsewhere would.
    UINT_PTR timer = SetTimer(nullptr, 0, 50, DismissMenu);
    // With TPM_RETURNCMD the result is the chosen command's id, so 0 means that nothing was
    // chosen.
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, 10, 10, wnd), 0);
    // Covers a menu that returned before the timer fired; otherwise DismissMenu could still run
    // during a later test.
    KillTimer(nullptr, timer);
    CWnd::DeleteTempMap();
}

// Counts draw calls instead of painting, which shows whether the parent's message reached the
// control.
class COwnerDrawnButton : public CButton {
public:
    int draws = 0;
    void DrawItem(LPDRAWITEMSTRUCT) override { ++draws; }
};

TEST(CButton, CheckStateAndOwnerDrawing) {
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
    CButton check;
    ASSERT_TRUE(check.Create(L"选择", WS_CHILD | BS_AUTOCHECKBOX, CRect(0, 0, 80, 20), &parent, 11));
    EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);
    check.SetCheck(BST_CHECKED);
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
    EXPECT_EQ(check.GetButtonStyle() & BS_TYPEMASK, static_cast<UINT>(BS_AUTOCHECKBOX));

    COwnerDrawnButton drawn;
    ASSERT_TRUE(drawn.Create(L"", WS_CHILD | BS_OWNERDRAW, CRect(0, 30, 80, 50), &parent, 12));
    // The message is made up by hand, so the test need not wait for a paint. The device context
    // stays null, which works because DrawItem here only counts.
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = 12;
    dis.hwndItem = drawn.m_hWnd;
    EXPECT_EQ(parent.SendMessage(WM_DRAWITEM, 12, reinterpret_cast<LPARAM>(&dis)), TRUE);
    EXPECT_EQ(drawn.draws, 1) << "the button draws itself for its parent";
}

TEST(CWnd, ZOrderPlacesAndIcons) {
    CWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    // SWP_NOMOVE and SWP_NOSIZE make the four zeros ignored, so only the z-order changes. The
    // system keeps WS_EX_TOPMOST in step with it, which is what the test reads.
    w.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_TRUE(w.GetExStyle() & WS_EX_TOPMOST);
    w.SetWindowPos(&CWnd::wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_FALSE(w.GetExStyle() & WS_EX_TOPMOST);
    HICON icon = LoadIconW(nullptr, IDI_APPLICATION);
    w.SetIcon(icon, TRUE);
    EXPECT_EQ(w.GetIcon(TRUE), icon);
    EXPECT_EQ(CWnd::FromHandlePermanent(HWND_TOPMOST), nullptr) << "the places are not windows";
}

TEST(CTreeCtrl, CreatedWithCheckBoxes) {
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr));
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_CHECKBOXES, CRect(0, 0, 150, 150), &parent, 6004));
    // The tree shows check marks as state images, so a missing list would leave the boxes without
    // pictures.
    EXPECT_NE(tree.SendMessage(TVM_GETIMAGELIST, TVSIL_STATE), 0) << "check-box images";
    HTREEITEM item = tree.InsertItem(L"黄金");
    EXPECT_FALSE(tree.GetCheck(item));
    tree.SetCheck(item);
    EXPECT_TRUE(tree.GetCheck(item));
    EXPECT_TRUE(tree.SelectItem(item));
    EXPECT_EQ(tree.GetSelectedItem(), item);
    EXPECT_TRUE(tree.DeleteAllItems());
    EXPECT_EQ(tree.GetCount(), 0u);
}

TEST(CToolTipCtrl, ToolsDelaysAndWidth) {
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&owner));
    EXPECT_TRUE(tip.AddTool(&owner, L"提示"));
    EXPECT_EQ(tip.GetToolCount(), 1);
    EXPECT_EQ(tip.GetText(&owner), L"提示");
    // The owner window identifies the tool, so the text of the one added above is replaced.
    tip.UpdateTipText(L"新的提示", &owner);
    EXPECT_EQ(tip.GetText(&owner), L"新的提示");
    tip.SetMaxTipWidth(600);
    EXPECT_EQ(tip.GetMaxTipWidth(), 600);
    tip.SetDelayTime(TTDT_INITIAL, 10);
    EXPECT_EQ(tip.GetDelayTime(TTDT_INITIAL), 10);
    tip.Activate(FALSE);
    tip.DelTool(&owner);
    EXPECT_EQ(tip.GetToolCount(), 0);
}

TEST(CArray, IndexesAreChecked) {
    CArray<int, int> a;
    for (int i = 0; i < 5; ++i) a.Add(i * 10);   // 0 10 20 30 40
    a.InsertAt(1, 5);                          // 0 5 10 20 30 40
    // Only two elements remain from index 4, so the count of 99 is cut to 2.
    a.RemoveAt(4, 99);                         // 0 5 10 20
    // The array holds 4 elements, so indexes 4 and 5 are filled with zeros before 7 lands at 6,
    // giving a size of 7.
    a.InsertAt(6, 7);                          // 0 5 10 20 0 0 7
    // Index 8 lies past the size of 7, so the array grows to 9 and index 7 becomes zero.
    a.SetAtGrow(8, 9);                         // ... 7 0 9
    const int want[] = {0, 5, 10, 20, 0, 0, 7, 0, 9};
    ASSERT_EQ(a.GetSize(), 9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(a[i], want[i]) << i;
    EXPECT_EQ(a.GetAt(9), 0) << "outside: a default value";
    EXPECT_EQ(a.GetAt(-1), 0);
    a.SetAt(20, 1);
    a.RemoveAt(-1);
    a.RemoveAt(50);
    EXPECT_EQ(a.GetSize(), 9) << "writes outside are ignored";
    EXPECT_EQ(a.GetUpperBound(), 8);
    a.RemoveAll();
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(a.GetData(), nullptr);
}

}  // namespace
