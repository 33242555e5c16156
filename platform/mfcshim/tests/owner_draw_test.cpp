/*
 * Checks that item messages Windows sends to a control's parent come back to the control object,
 * and that tooltips take their colours, appear and hide. The test controls count or record what
 * reaches them. Painting is requested with WM_PRINTCLIENT into an off-screen surface, so the
 * drawing checks do not rely on screen repaints. The parent is created before its control, because
 * a list box is already measured during creation. The tooltip test also needs a real desktop,
 * since it moves the cursor.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "CButton.h"
#include "CToolTipCtrl.h"
#include "CWnd.h"
#include "testkit.h"

namespace {

// An owner-drawn list box that does all its item work itself, as reflection lets a control do:
// the parent below has no handler for any of the four messages.
class CSelfDrawnList : public CWnd {
public:
    int draws = 0;
    int measures = 0;
    int compares = 0;
    std::vector<ULONG_PTR> deleted;

    void DrawItem(LPDRAWITEMSTRUCT d) {
        if (d->CtlType == ODT_LISTBOX) ++draws;
    }
    // The height of 23 is later read back from the list box, which shows that the value set here
    // reached it.
    void MeasureItem(LPMEASUREITEMSTRUCT m) {
        ++measures;
        m->itemHeight = 23;
    }
    // Orders items by their data. The values are compared, not subtracted, because a pointer-sized
    // difference need not fit in an int.
    int CompareItem(LPCOMPAREITEMSTRUCT c) {
        ++compares;
        return c->itemData1 < c->itemData2 ? -1 : c->itemData1 > c->itemData2 ? 1 : 0;
    }
    // Keeps the data of each deleted item in order of arrival, so a test can tell which items went
    // and when.
    void DeleteItem(LPDELETEITEMSTRUCT d) { deleted.push_back(d->itemData); }

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSelfDrawnList, CWnd)
    ON_WM_DRAWITEM_REFLECT()
    ON_WM_MEASUREITEM_REFLECT()
    ON_WM_COMPAREITEM_REFLECT()
    ON_WM_DELETEITEM_REFLECT()
END_MESSAGE_MAP()

TEST(OwnerDraw, TheListBoxGetsEveryMessageItsParentReceives) {
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr));
    CSelfDrawnList list;
    // Sorted, owner-drawn, without strings: the list box must ask its owner to compare items.
    ASSERT_TRUE(list.Create(L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_SORT,
                            CRect(0, 0, 150, 150), &parent, 31));
    EXPECT_EQ(list.measures, 1) << "measured while it was being created";
    EXPECT_EQ(list.SendMessage(LB_GETITEMHEIGHT, 0), 23);

    // Without strings, the list box stores the lParam itself as the item's data. Added as 30, 10,
    // 20, the items must end up as 10, 20, 30.
    for (ULONG_PTR data : {30u, 10u, 20u}) list.SendMessage(LB_ADDSTRING, 0, static_cast<LPARAM>(data));
    EXPECT_GT(list.compares, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list.SendMessage(LB_GETITEMDATA, i), static_cast<LRESULT>(10 * (i + 1))) << "sorted by CompareItem";
    }

    testkit::DibSurface surface(150, 150);
    list.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(surface.dc()), PRF_CLIENT);
    EXPECT_GT(list.draws, 0);

    // Index 1 is the item 20 after sorting, so that value must be reported first.
    list.SendMessage(LB_DELETESTRING, 1);
    ASSERT_EQ(list.deleted, (std::vector<ULONG_PTR>{20}));
    list.SendMessage(LB_RESETCONTENT);
    // The order in which a reset deletes the remaining items is left open: everything after the
    // first entry is sorted, turning 10 and 30 in either order into 10, 30.
    std::sort(list.deleted.begin() + 1, list.deleted.end());
    EXPECT_EQ(list.deleted, (std::vector<ULONG_PTR>{20, 10, 30}));
}

TEST(OwnerDraw, MessagesForMenusAndUnknownControlsStayWithTheParent) {
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
    CSelfDrawnList list;
    ASSERT_TRUE(list.Create(L"LISTBOX", L"", WS_CHILD | LBS_OWNERDRAWFIXED, CRect(0, 0, 80, 80), &parent, 32));
    // Creation itself may measure the list, so the count is compared with this starting value and
    // not with zero.
    const int measuredAtCreation = list.measures;

    MEASUREITEMSTRUCT menuItem{};
    menuItem.CtlType = ODT_MENU;
    menuItem.CtlID = 32;   // menu items may carry any id; they are never a control's business
    parent.SendMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&menuItem));
    EXPECT_EQ(list.measures, measuredAtCreation);

    // Created directly through the system, so no control object stands behind the window with id
    // 33.
    HWND plain = ::CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD | LBS_OWNERDRAWFIXED, 0, 0, 50, 50, parent.m_hWnd,
                                   reinterpret_cast<HMENU>(33), nullptr, nullptr);
    ASSERT_NE(plain, nullptr);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_LISTBOX;
    dis.CtlID = 33;
    dis.hwndItem = plain;
    parent.SendMessage(WM_DRAWITEM, 33, reinterpret_cast<LPARAM>(&dis));   // nobody to reflect to: no crash
    EXPECT_EQ(list.draws, 0);
}

class COwnerDrawnButton : public CButton {
public:
    int draws = 0;
    UINT lastState = 0;
    // Keeps the state of the latest drawing, which later shows whether the button was painted as
    // pushed.
    void DrawItem(LPDRAWITEMSTRUCT d) override {
        ++draws;
        lastState = d->itemState;
    }
};

TEST(OwnerDraw, AnOwnerDrawnButtonPaintsThroughDrawItem) {
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
    COwnerDrawnButton button;
    ASSERT_TRUE(button.Create(L"确定", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 80, 24), &parent, 41));
    testkit::DibSurface surface(80, 24);
    button.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(surface.dc()), PRF_CLIENT);
    // The parent is never shown, so no screen repaint adds to the count and the one request gives
    // one drawing.
    EXPECT_EQ(button.draws, 1);
    button.SendMessage(BM_SETSTATE, TRUE);   // pushed: the button repaints itself when visible
    // Painting is requested again because the hidden button does not repaint itself; this drawing
    // must carry the selected state.
    button.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(surface.dc()), PRF_CLIENT);
    EXPECT_TRUE(button.lastState & ODS_SELECTED);
}

TEST(CToolTipCtrl, ColoursAndPop) {
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(WS_EX_TOPMOST, nullptr, L"", WS_POPUP | WS_VISIBLE, 40, 40, 200, 100, nullptr, nullptr));
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&owner));
    // The three components differ, so swapped red and blue would be noticed.
    tip.SetTipBkColor(RGB(0x10, 0x20, 0x30));
    tip.SetTipTextColor(RGB(0xC8, 0x00, 0x00));
    EXPECT_EQ(tip.SendMessage(TTM_GETTIPBKCOLOR), static_cast<LRESULT>(RGB(0x10, 0x20, 0x30)));
    EXPECT_EQ(tip.SendMessage(TTM_GETTIPTEXTCOLOR), static_cast<LRESULT>(RGB(0xC8, 0x00, 0x00)));

    // The tip shows for a mouse move relayed to it, while the cursor really is over the tool.
    ASSERT_TRUE(tip.AddTool(&owner, L"提示文字"));
    tip.SetDelayTime(TTDT_INITIAL, 1);
    // The owner's corner is at (40, 40) and it has no border, so the screen point (90, 90) is (50,
    // 50) in its client area, the position given in the relayed message.
    SetCursorPos(90, 90);
    MSG m{owner.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(50, 50), 0, {90, 90}};
    tip.RelayEvent(&m);
    EXPECT_TRUE(testkit::PumpUntil([&] { return tip.IsWindowVisible() != FALSE; }));

    CRect rc;
    tip.GetClientRect(&rc);
    testkit::DibSurface surface(rc.Width(), rc.Height());
    tip.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(surface.dc()), PRF_CLIENT);
    // Three pixels from the right edge at mid-height lies in the margin beside the text, where the
    // background shows.
    EXPECT_EQ(surface.Pixel(rc.Width() - 3, rc.Height() / 2), RGB(0x10, 0x20, 0x30)) << "painted in the colour set";

    tip.Pop();
    EXPECT_FALSE(tip.IsWindowVisible());
}

}  // namespace
