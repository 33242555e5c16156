// The popup menu driven as a user would, from timer scripts running inside its modal loops:
// keys and clicks posted to the popup windows, the chosen command arriving at the owner.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "CMenu.h"
#include "quorLibrary.h"
#include "quorMenu.h"
#include "quorResources.h"
#include "testkit.h"

namespace {

using testkit::TimerScript;
using Steps = std::vector<TimerScript::Step>;

// The key is posted, not sent, so the call returns at once and the menu's loop handles the key
// after the script step has ended. That is why the effect of a key is checked in a later step.
void Key(HWND window, UINT key) { ::PostMessageW(window, WM_KEYDOWN, key, 0); }

// The item rectangles are in the popup's client coordinates, the same system that client mouse
// messages use, so the centre needs no conversion before it is posted.
POINT ItemCentre(const quorMenu& menu, int index) {
    const RECT& r = menu.items[static_cast<size_t>(index)].rect;
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// MAKELPARAM keeps 16 bits of each coordinate: -20 travels as 0xFFEC and is -20 again only when
// the receiver reads it as a signed word. The zero wParam says that no button or modifier key is
// held.
void Mouse(HWND window, UINT msg, POINT p) { ::PostMessageW(window, msg, 0, MAKELPARAM(p.x, p.y)); }

// Every test starts with the same four items: 0 is command 101, 1 a separator, 2 command 0xFF0002,
// 3 grayed. Popups appended by a test therefore land at index 4 and then 5, and the steps and
// expectations below count on those positions.
class Menu : public ::testing::Test {
protected:
    static void SetUpTestSuite() { quorui_InitInstance(); }
    static void TearDownTestSuite() { quorui_ExitInstance(); }

    void SetUp() override {
        menu_.AppendMenuW(L"分时图", 101, 0, 0);
        menu_.AppendMenuW(nullptr, 0, 0, quorMenu::kSeparator);
        // This id does not fit in 16 bits. Cut to its low word it would arrive as 2, so the tests
        // that expect 0xFF0002 in wParam also prove that the id is passed on whole.
        menu_.AppendMenuW(L"日线图", 0xFF0002, IDI_MENU_CHECK, 0);
        menu_.AppendMenuW(L"不可用", 103, 0, quorMenu::kGrayed);
    }
    // The commands that reached the owner, with the activation notices, in order.
    std::vector<testkit::RecordedMessage> OwnerMessages() {
        // Posted messages are not recorded until they are dispatched, so the queue is drained
        // before the record is read.
        testkit::PumpPending();
        std::vector<testkit::RecordedMessage> out;
        for (const auto& m : owner_.messages()) {
            // The recorder also sees ordinary window traffic, which is dropped here. Among
            // WM_ACTIVATE messages only a click activation with a zero lParam counts as the menu's
            // notice.
            if (m.msg == WM_COMMAND || (m.msg == WM_ACTIVATE && m.wParam == WA_CLICKACTIVE && m.lParam == 0)) {
                out.push_back(m);
            }
        }
        return out;
    }

    // Members are destroyed in reverse order, so the menu goes before the window it names as
    // owner. Keep this order.
    testkit::RecorderWindow owner_{false};
    quorMenu menu_;
};

TEST_F(Menu, DownDownEnterChoosesAndPostsTheFullId) {
    // The script has to exist before TrackPopMenu, which does not return until the menu closes.
    // The steps capture by reference and read the window handle when they run, inside that call.
    TimerScript script(Steps{[&] { Key(menu_.window, VK_DOWN); },   // the first item
                        [&] { Key(menu_.window, VK_DOWN); },   // over the separator to the second
                        [&] { Key(menu_.window, VK_RETURN); }});
    EXPECT_EQ(menu_.TrackPopMenu(200, 150, owner_.hwnd(), 8), 0xFF0002u);
    EXPECT_EQ(menu_.window, nullptr);
    auto messages = OwnerMessages();
    // One message means that a choice made with the keyboard brings the command without the
    // activation notice; the mouse test below gets both.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].msg, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(messages[0].wParam, 0xFF0002u);
    EXPECT_EQ(messages[0].lParam, 0);
}

// A highlight alone is not a choice: zero is the result for a menu closed with nothing chosen, and
// the owner hears nothing.
TEST_F(Menu, EscapeAfterAHighlightReturnsNothing) {
    TimerScript script(Steps{[&] { Key(menu_.window, VK_DOWN); }, [&] { Key(menu_.window, VK_ESCAPE); }});
    EXPECT_EQ(menu_.TrackPopMenu(200, 150, owner_.hwnd(), 8), 0u);
    EXPECT_TRUE(OwnerMessages().empty());
}

// Up and Down skip separators but do stop on grayed items. From no selection Up goes to index 3,
// Enter leaves the menu open there, Down wraps to index 0, and Space chooses it just as Enter
// would, giving 101.
TEST_F(Menu, UpWrapsAndDisabledItemsAreNotChosen) {
    TimerScript script(Steps{[&] { Key(menu_.window, VK_UP); },       // from nothing: the last item
                        [&] { Key(menu_.window, VK_RETURN); },   // grayed: nothing happens
                        [&] { EXPECT_EQ(menu_.selectedItem, 3); },
                        [&] { Key(menu_.window, VK_DOWN); },     // wraps to the first
                        [&] { Key(menu_.window, VK_SPACE); }});
    EXPECT_EQ(menu_.TrackPopMenu(200, 150, owner_.hwnd(), 8), 101u);
}

TEST_F(Menu, MouseChoosesTheSameCommandAsTheKeyboard) {
    TimerScript script(Steps{[&] { Mouse(menu_.window, WM_MOUSEMOVE, ItemCentre(menu_, 2)); },
                        [&] { Mouse(menu_.window, WM_LBUTTONUP, ItemCentre(menu_, 2)); }});
    EXPECT_EQ(menu_.TrackPopMenu(200, 150, owner_.hwnd(), 8), 0xFF0002u);
    auto messages = OwnerMessages();
    // The order matters as well as the count: the owner gets the activation notice first and the
    // command after it.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].msg, static_cast<UINT>(WM_ACTIVATE));
    EXPECT_EQ(messages[1].msg, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(messages[1].wParam, 0xFF0002u);
}

// The point is outside the popup's client area although the message goes to the popup's own
// window. Unlike Esc, closing this way still sends the owner the activation notice.
TEST_F(Menu, ClickOutsideClosesWithoutACommand) {
    TimerScript script(Steps{[&] { Mouse(menu_.window, WM_LBUTTONDOWN, {-20, -20}); }});
    EXPECT_EQ(menu_.TrackPopMenu(200, 150, owner_.hwnd(), 8), 0u);
    auto messages = OwnerMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].msg, static_cast<UINT>(WM_ACTIVATE));
}

TEST_F(Menu, SubMenuOpensChoosesAndClosesTheChain) {
    // Once attached, the sub-menu belongs to its parent, so the test does not delete it. The raw
    // pointer stays usable for as long as menu_ holds the item.
    auto* sub = new quorMenu;
    sub->AppendMenuW(L"五分钟", 0xFF0105, 0, 0);
    sub->AppendMenuW(L"十五分钟", 0xFF0115, 0, 0);
    ASSERT_EQ(menu_.AppendPopup(L"周期", sub, 0, 0, 0), 1);
    // Filled in while both popups are open, because the window handles are null again when
    // TrackPopMenu returns.
    RECT parentRect = {}, subRect = {};
    TimerScript script(Steps{
        [&] { Key(menu_.window, VK_UP); },      // the popup item, last
        [&] { Key(menu_.window, VK_RIGHT); },   // opens it: the next steps run in its loop
        [&] {
            ::GetWindowRect(menu_.window, &parentRect);
            ::GetWindowRect(sub->window, &subRect);
            EXPECT_NE(menu_.state & quorMenu::kSubMenuOpen, 0u);
            EXPECT_EQ(menu_.openItem, 4);
            Key(sub->window, VK_DOWN);
        },
        [&] { Key(sub->window, VK_DOWN); },
        [&] { Key(sub->window, VK_RETURN); },
    });
    // The two Downs move from nothing to index 0 and then to index 1 of the sub-menu, so Enter
    // gives 0xFF0115. The choice made in the inner loop comes back through the outer call and
    // closes both windows.
    EXPECT_EQ(menu_.TrackPopMenu(200, 150, owner_.hwnd(), 8), 0xFF0115u);
    EXPECT_EQ(sub->window, nullptr);
    EXPECT_EQ(menu_.window, nullptr);
    // The windows overlap by one pixel: a parent whose right edge is 350 puts the sub-menu's left
    // edge at 349.
    EXPECT_EQ(subRect.left, parentRect.right - 1);   // beside its item
    // The item's top is relative to the parent, so the parent's screen top is added. With a parent
    // at 150 and an item at 80 the sub-menu starts at 229.
    EXPECT_EQ(subRect.top, parentRect.top + menu_.items[4].rect.top - 1);
    auto messages = OwnerMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].wParam, 0xFF0115u);
}

TEST_F(Menu, EscapeInASubMenuClosesOnlyIt) {
    auto* sub = new quorMenu;
    sub->AppendMenuW(L"子项", 201, 0, 0);
    menu_.AppendPopup(L"更多", sub, 0, 0, 0);
    TimerScript script(Steps{
        [&] { Key(menu_.window, VK_UP); },
        // The open timer as the highlight would fire it.
        [&] { ::SendMessageW(menu_.window, WM_TIMER, 1, 0); },
        [&] { Key(sub->window, VK_LEFT); },   // as Esc in a sub-menu
        [&] {
            // By this step the Left key has closed the inner popup. The parent must still be open
            // with its open flag cleared, or it would go on treating the sub-menu as shown.
            EXPECT_EQ(sub->window, nullptr);
            EXPECT_NE(menu_.window, nullptr);
            EXPECT_EQ(menu_.state & quorMenu::kSubMenuOpen, 0u);
            Key(menu_.window, VK_LEFT);       // does nothing at the top
        },
        [&] { Key(menu_.window, VK_ESCAPE); },
    });
    EXPECT_EQ(menu_.TrackPopMenu(200, 150, owner_.hwnd(), 8), 0u);
    EXPECT_TRUE(OwnerMessages().empty());
}

// Opened by the Right key while the highlight's open timer is still pending; closed with Esc it
// must stay closed, and closing the top level while it is open ends both loops.
TEST_F(Menu, ClosedSubMenusStayClosedAndNeverOutliveTheirParent) {
    auto* sub = new quorMenu;
    sub->AppendMenuW(L"子项", 201, 0, 0);
    menu_.AppendPopup(L"更多", sub, 0, 0, 0);
    // Counted over three separate steps, to give a late open timer several chances to bring the
    // sub-menu back.
    int reopened = 0;
    TimerScript script(Steps{
        [&] {
            // Both keys are posted in one step because Windows delivers WM_TIMER only when no
            // posted message is waiting, so the open timer cannot get in between them.
            Key(menu_.window, VK_UP);
            Key(menu_.window, VK_RIGHT);   // right after the highlight, before its timer
        },
        [&] { Key(sub->window, VK_ESCAPE); },
        [&] { reopened += sub->window != nullptr; },
        [&] { reopened += sub->window != nullptr; },
        [&] { reopened += sub->window != nullptr; },
        [&] { Key(menu_.window, VK_RIGHT); },
        [&] { Key(menu_.window, VK_ESCAPE); },   // to the top level, the sub-menu still open
    });
    EXPECT_EQ(menu_.TrackPopMenu(200, 150, owner_.hwnd(), 8), 0u);
    EXPECT_EQ(reopened, 0);
    EXPECT_EQ(sub->window, nullptr);
    // All seven steps must have started. Had the menu closed early, the checks for a reopened
    // sub-menu would not have run and the zero count would prove nothing.
    EXPECT_EQ(script.started(), 7u);
}

// The highlight leaves an open sub-menu and Right opens the next one before the timers run (keys
// typed faster than the sub-menu delay): the old one closes, the new one stays open through the
// close that was pending, and its item is chosen.
TEST_F(Menu, RightBeforeThePendingCloseOpensOnlyTheNewSubMenu) {
    auto* more = new quorMenu;
    more->AppendMenuW(L"子项", 201, 0, 0);
    auto* period = new quorMenu;
    period->AppendMenuW(L"五分钟", 0xFF0105, 0, 0);
    menu_.AppendPopup(L"更多", more, 0, 0, 0);
    menu_.AppendPopup(L"周期", period, 0, 0, 0);
    TimerScript script(Steps{
        [&] {
            // Up goes from nothing to index 5, the last item, and the second Up to index 4.
            Key(menu_.window, VK_UP);
            Key(menu_.window, VK_UP);   // 更多
        },
        [&] { ::SendMessageW(menu_.window, WM_TIMER, 1, 0); },   // its open timer: 更多 opens
        [&] {
            // A failed ASSERT inside a step leaves that step's lambda, not the test, so the later
            // steps still run.
            ASSERT_NE(more->window, nullptr);
            Key(menu_.window, VK_DOWN);    // 周期: the close of 更多 is now pending
            Key(menu_.window, VK_RIGHT);   // and 周期 opens before it runs
        },
        [&] { ::SendMessageW(menu_.window, WM_TIMER, 2, 0); },   // the close, had it been queued
        [&] {
            // The close timer was meant for the old sub-menu. It must not take down the one opened
            // since, so index 5 has to be the open item still.
            EXPECT_EQ(more->window, nullptr);
            EXPECT_NE(period->window, nullptr);
            EXPECT_EQ(menu_.openItem, 5);
            if (period->window) Key(period->window, VK_DOWN);
        },
        [&] {
            // Normally Enter chooses the item here. If the expected sub-menu is not open, Esc
            // closes whatever is, so that TrackPopMenu returns and the test fails instead of
            // hanging.
            if (period->window) {
                Key(period->window, VK_RETURN);
                return;
            }
            if (more->window) Key(more->window, VK_ESCAPE);
            Key(menu_.window, VK_ESCAPE);
        },
    });
    EXPECT_EQ(menu_.TrackPopMenu(200, 150, owner_.hwnd(), 8), 0xFF0105u);
    EXPECT_EQ(more->window, nullptr);
    EXPECT_EQ(period->window, nullptr);
    EXPECT_EQ(menu_.window, nullptr);
}

TEST_F(Menu, PlacedInsideTheWorkArea) {
    // GetMonitorInfoW needs cbSize filled in before the call; the remaining fields start at zero.
    MONITORINFO info = {sizeof info};
    ::GetMonitorInfoW(::MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
    const RECT work = info.rcWork;
    RECT shown = {};
    TimerScript script(Steps{[&] {
        ::GetWindowRect(menu_.window, &shown);
        Key(menu_.window, VK_ESCAPE);
    }});
    // The point is five pixels in from the bottom right corner, too close for the menu to fit
    // below or to the right of it.
    menu_.TrackPopMenu(work.right - 5, work.bottom - 5, owner_.hwnd(), 8);
    EXPECT_LE(shown.right, work.right);
    EXPECT_LE(shown.bottom, work.bottom);
    EXPECT_EQ(shown.bottom, work.bottom - 5);   // opened upwards from the point
    // Right edges are exclusive. With a work area ending at 1920 the point is at 1915 and the edge
    // at 1916, so the menu's last column is the point's own.
    EXPECT_EQ(shown.right, work.right - 4);
}

// The requested top is above the primary screen, so the menu is moved down and may lie under the
// pointer when the opening click is released. That first release must not choose; the second one
// does, giving 101.
TEST_F(Menu, PushedToTheTopTheFirstReleaseIsIgnored) {
    TimerScript script(Steps{[&] { Mouse(menu_.window, WM_MOUSEMOVE, ItemCentre(menu_, 0)); },
                        [&] { Mouse(menu_.window, WM_LBUTTONUP, ItemCentre(menu_, 0)); },   // the opening click's
                        [&] { EXPECT_NE(menu_.window, nullptr); },
                        [&] { Mouse(menu_.window, WM_LBUTTONUP, ItemCentre(menu_, 0)); }});
    EXPECT_EQ(menu_.TrackPopMenu(300, -40, owner_.hwnd(), 8), 101u);
}

TEST_F(Menu, PaintedInTheMenuTheme) {
    testkit::DibSurface* picture = nullptr;
    // The picture is taken inside the loop and kept here, because the window is gone by the time
    // the pixels are compared.
    std::unique_ptr<testkit::DibSurface> shot;
    TimerScript script(Steps{[&] { Key(menu_.window, VK_DOWN); },
                        [&] {
                            shot = testkit::CaptureWindow(menu_.window, testkit::ShotArea::kClient);
                            Key(menu_.window, VK_ESCAPE);
                        }});
    menu_.TrackPopMenu(200, 150, owner_.hwnd(), 8);
    ASSERT_TRUE(shot);
    picture = shot.get();
    // The item rectangles remain readable after the menu has closed, and they match the picture
    // because it was taken of the client area.
    const RECT& first = menu_.items[0].rect;
    const RECT& second = menu_.items[2].rect;
    EXPECT_EQ(picture->Pixel(0, 0), 0x8A8A8Au);                                  // frame
    EXPECT_EQ(picture->Pixel(10, second.top + 2), 0xC4CAD5u);                     // left strip
    EXPECT_EQ(picture->Pixel(menu_.width - 6, second.top + 3), 0xE0E0E0u);        // plain item
    // The single Down highlighted item 0, so this row has the highlight colour while item 2 above
    // shows the plain one.
    EXPECT_EQ(picture->Pixel(menu_.width - 8, (first.top + first.bottom) / 2), 0x9FB5DEu);   // highlighted
    const RECT& separator = menu_.items[1].rect;
    EXPECT_EQ(picture->Pixel(menu_.width / 2, separator.top + 2), 0xB7BECBu);
}

TEST(MenuCopy, MapFromAPlatformMenu) {
    CMenu platform;
    ASSERT_TRUE(platform.CreatePopupMenu());
    CMenu periods;
    ASSERT_TRUE(periods.CreatePopupMenu());
    periods.AppendMenu(MF_STRING, 0xFF0201, L"日线");
    periods.AppendMenu(MF_STRING | MF_CHECKED, 0xFF0202, L"周线");
    platform.AppendMenu(MF_STRING, 11, L"打开\tCtrl+O");
    platform.AppendMenu(MF_STRING, 12, L"0123456789abcdefghij\tF5");   // tab at 20
    platform.AppendMenu(MF_SEPARATOR);
    platform.AppendMenu(MF_STRING | MF_GRAYED, 13, L"灰色");
    // Detach gives the handle up, so the wrapper's destructor leaves it alone. It now belongs to
    // the platform menu, which destroys its sub-menus along with itself.
    platform.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(periods.Detach()), L"周期");
    platform.AppendMenu(MF_STRING, 14, std::wstring(100, L'长').c_str());

    quorMenu menu;
    // Mapping replaces what the menu held: this item must be gone, leaving six and not seven.
    menu.AppendMenuW(L"旧的", 1, 0, 0);
    menu.MapMenuFrom(&platform);
    ASSERT_EQ(menu.ItemCount(), 6);
    // A tab is padded with spaces to the next multiple of 16 characters: two characters get 14
    // spaces here, and the 20 of the next item get 12, to reach 32.
    EXPECT_STREQ(menu.items[0].text, (L"打开" + std::wstring(14, L' ') + L"Ctrl+O").c_str());
    EXPECT_STREQ(menu.items[1].text, (L"0123456789abcdefghij" + std::wstring(12, L' ') + L"F5").c_str());
    EXPECT_EQ(menu.items[2].flags & quorMenu::kSeparator, quorMenu::kSeparator);
    EXPECT_EQ(menu.items[3].flags & quorMenu::kGrayed, quorMenu::kGrayed);
    EXPECT_EQ(menu.items[3].id, 13u);
    // The 100 characters are cut to 63, and the text still ends in a terminator.
    EXPECT_EQ(wcslen(menu.items[5].text), 63u);
    quorMenu* sub = menu.items[4].subMenu;
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->parent, &menu);
    ASSERT_EQ(sub->ItemCount(), 2);
    EXPECT_EQ(sub->items[0].id, 0xFF0201u);
    EXPECT_EQ(sub->items[0].icon, nullptr);
    EXPECT_NE(sub->items[1].icon, nullptr);   // checked: the check icon
    // Mapping from null is allowed and empties the menu.
    menu.MapMenuFrom(nullptr);
    EXPECT_EQ(menu.ItemCount(), 0);
}

TEST(MenuCopy, CopiesAreDeep) {
    quorMenu original;
    auto* sub = new quorMenu;
    sub->AppendMenuW(L"子", 7, IDI_MENU_CHECK, 0);
    original.AppendPopup(L"父", sub, 0, IDI_MENU_CHECK, 0);
    // Held on the heap so that the copy can be destroyed halfway through the test, while the
    // original and the assigned menu live on.
    auto copy = std::make_unique<quorMenu>(original);
    quorMenu* copiedSub = copy->items[0].subMenu;
    ASSERT_NE(copiedSub, nullptr);
    EXPECT_NE(copiedSub, sub);
    EXPECT_EQ(copiedSub->parent, copy.get());
    EXPECT_NE(copy->items[0].icon, original.items[0].icon);
    EXPECT_NE(copiedSub->items[0].icon, sub->items[0].icon);
    quorMenu assigned;
    assigned.AppendMenuW(L"x", 1, 0, 0);
    // Assigning over a menu that has items replaces them, so index 0 is now the popup and no
    // longer the plain item.
    assigned = *copy;
    EXPECT_NE(assigned.items[0].subMenu, copiedSub);
    copy.reset();   // the others keep their own icons and sub-menus
    ICONINFO info = {};
    // GetIconInfo fails on a destroyed icon, so success shows that the handle was not shared with
    // the copy just deleted. It also creates two bitmaps that the caller has to delete.
    ASSERT_TRUE(::GetIconInfo(original.items[0].icon, &info));
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
    ASSERT_TRUE(::GetIconInfo(assigned.items[0].subMenu->items[0].icon, &info));
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
    EXPECT_EQ(sub->items[0].id, 7u);
}

TEST(MenuCopy, SubMenusHaveOneParent) {
    quorMenu a, b;
    auto* sub = new quorMenu;
    EXPECT_EQ(a.AppendPopup(L"s", sub, 0, 0, 0), 1);
    EXPECT_EQ(b.AppendPopup(L"s", sub, 0, 0, 0), 0);   // attached already
    // The sub-menu already hangs under this menu, so accepting it would make a cycle. The refusal
    // covers menus further up, not just a second parent.
    EXPECT_EQ(sub->AppendPopup(L"loop", &a, 0, 0, 0), 0);   // a menu above it
    EXPECT_EQ(a.AppendPopup(L"self", &a, 0, 0, 0), 0);
    // A refused append adds no item at all, not even one without a sub-menu.
    EXPECT_EQ(b.ItemCount(), 0);
    b.AppendMenuW(L"plain", 5, 0, 0);
    b.AppendMenuW(L"", 0, 0, quorMenu::kSeparator);
    EXPECT_EQ(b.SetSubMenu(1, nullptr, quorMenu::kByPosition), 0);   // a separator
    EXPECT_EQ(b.SetSubMenu(9, nullptr, quorMenu::kByPosition), 0);   // no such item
    auto* other = new quorMenu;
    // Without kByPosition the first argument is an id: 5 names the item at position 0.
    EXPECT_EQ(b.SetSubMenu(5, other, 0), 1);                          // by id
    EXPECT_EQ(b.items[0].flags & quorMenu::kPopup, quorMenu::kPopup);
    // Detaching clears the link and the popup flag but does not delete the sub-menu. Ownership
    // returns to the caller, hence the delete below.
    EXPECT_EQ(b.SetSubMenu(5, nullptr, 0), 1);                        // detached: back to us
    EXPECT_EQ(other->parent, nullptr);
    EXPECT_EQ(b.items[0].flags & quorMenu::kPopup, 0u);
    delete other;

    ULONG_PTR data = 0;
    EXPECT_EQ(b.SetMenuData(0, 0x1234, quorMenu::kByPosition), 1);
    // Written by position 0 and read back by id 5: both ways of addressing reach the same item. An
    // unknown id returns zero.
    EXPECT_EQ(b.GetMenuData(5, &data, 0), 1);
    EXPECT_EQ(data, 0x1234u);
    EXPECT_EQ(b.GetMenuData(77, &data, 0), 0);
    EXPECT_EQ(b.SetMenuIcon(0, IDI_MENU_CHECK, quorMenu::kByPosition), 1);
    EXPECT_NE(b.items[0].icon, nullptr);
    EXPECT_EQ(b.items[0].data, 0x1234u);   // the icon does not take the caller's value's place
}

}  // namespace
