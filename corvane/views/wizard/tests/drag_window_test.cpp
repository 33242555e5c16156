// Dragging a page tab: the layered drag window over and off the tab bar, a drop that re-orders,
// a drop that detaches the page into its own window, and the page returned or closed from there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DragWnd.h"
#include "SkinHelpers.h"
#include "screenshot.h"
#include "testkit.h"

namespace {

// The main frame's side of a drag, recording what it is asked.
class FakeFrame : public TabDragHost {
public:
    // The overrides only record their arguments, so a test can check both which calls were made
    // and which were not. None of them moves or destroys a window.
    void DropDraggedTab(POINT p) override { drops.push_back(p); }
    HWND GetDraggedPageWindow() override { return page; }
    void AddIndependentWindow(int id, HWND w) { detached.push_back({id, w}); }
    void RemoveIndependentWindow(int id) override { removed.push_back(id); }
    void DetachDraggedTab() override { ++tabsDetached; }
    int ClosePage(int id) override {
        closed.push_back(id);
        return 1;
    }
    void RestorePage(int id, HWND w, const std::wstring& caption) override {
        restored.push_back(id);
        restoredWindow = w;
        restoredCaption = caption;
    }
    HWND PageHostWindow() override { return pageHost; }

    HWND page = nullptr, pageHost = nullptr, restoredWindow = nullptr;
    std::vector<POINT> drops;
    std::vector<std::pair<int, HWND>> detached;
    std::vector<int> removed, closed, restored;
    int tabsDetached = 0;
    std::wstring restoredCaption;
};

// Gives each test a loaded skin, a host window with one child page, and a drag window already set
// up for tab 1001. The tests drive it with mouse messages sent directly, so the real cursor plays
// no part.
class DragWindows : public ::testing::Test {
protected:
    void SetUp() override {
        style = LoadStyleW(L"fskin\\config.xml");
        // The drag window and the detached window are both skinned, so a test cannot go on without
        // the style.
        ASSERT_NE(style, nullptr) << SkinGetLastError();
        SetSkinStyle(style);
        frame.pageHost = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 900, 600, nullptr, nullptr, nullptr, nullptr);
        // The page is a real child window, because the tests check how its parent changes when it
        // is detached and returned.
        frame.page = ::CreateWindowExW(0, L"STATIC", L"放大窗口 1001 的内容", WS_CHILD | WS_VISIBLE | SS_CENTER, 0, 0, 400, 300,
                                       frame.pageHost, nullptr, nullptr, nullptr);
        ASSERT_TRUE(drag.CreateDragWnd(&frame, nullptr));
        drag.SetTabBarRect(kBar);
        // The grab offset of 10, 20 explains the positions expected below: the window's corner is
        // the cursor position less this offset, except that x is fixed while over the bar.
        drag.SetGrab(10, 20);
        // The line break in the caption is deliberate: the detached window is later expected to
        // show the caption without it.
        drag.SetTab(1001, L"放大\r窗口", true);
        drag.SetWindowPos(&CWnd::wndTopMost, kBar.left + 3, 200, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    }
    void TearDown() override {
        // Detached windows go first, as a failed test may leave one open. The style is released
        // last, after the windows that use it are gone.
        for (auto& d : frame.detached)
            if (::IsWindow(d.second)) ::DestroyWindow(d.second);
        if (drag.m_hWnd) drag.DestroyWindow();
        ::DestroyWindow(frame.pageHost);
        SetSkinStyle(nullptr);
        ReleaseStyle(style);
    }
    // The mouse at a screen point, as the drag window receives it.
    void MoveTo(int x, int y) {
        // The conversion is repeated for each message because the drag window moves with the
        // mouse, so the same screen point has different client coordinates from one step to the
        // next.
        POINT p = {x, y};
        ::ScreenToClient(drag.m_hWnd, &p);
        drag.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    }
    void ReleaseAt(int x, int y) {
        POINT p = {x, y};
        ::ScreenToClient(drag.m_hWnd, &p);
        drag.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    }
    RECT WindowRect(HWND w) {
        RECT r = {};
        ::GetWindowRect(w, &r);
        return r;
    }

    // In screen coordinates the bar covers x from 20 to 54 and y from 100 to 700. An x of 30 or 45
    // is thus over it, and 300 or more is off it.
    static constexpr RECT kBar = {20, 100, 54, 700};
    HSKINSTYLE style = nullptr;
    FakeFrame frame;
    CDragWnd drag;
};

TEST_F(DragWindows, TheDragWindowSlidesAlongTheBarAndFollowsTheMouseOffIt) {
    EXPECT_TRUE(::GetWindowLongW(drag.m_hWnd, GWL_EXSTYLE) & WS_EX_LAYERED);
    EXPECT_EQ(WindowRect(drag.m_hWnd).right - WindowRect(drag.m_hWnd).left, kDetachedWidth);
    EXPECT_TRUE(drag.TabMode());
    MoveTo(30, 300);
    // Over the bar the left edge stays at 20 + 3 = 23 whatever the cursor's x, and the top is 300
    // - 20 = 280.
    EXPECT_EQ(WindowRect(drag.m_hWnd).left, kBar.left + 3);
    EXPECT_EQ(WindowRect(drag.m_hWnd).top, 300 - 20);
    MoveTo(45, 420);   // still over the bar: only the vertical position follows
    EXPECT_EQ(WindowRect(drag.m_hWnd).left, kBar.left + 3);
    EXPECT_EQ(WindowRect(drag.m_hWnd).top, 420 - 20);
    // The window begins in the tab look, so moving within the bar must not count as a change.
    EXPECT_EQ(drag.LookChanges(), 0);
    EXPECT_TRUE(testkit::SaveDocsScreenshot(drag.m_hWnd, L"drag_tab_look"));

    MoveTo(300, 250);   // off the bar: the window look, the grab point under the cursor
    EXPECT_FALSE(drag.TabMode());
    EXPECT_EQ(WindowRect(drag.m_hWnd).left, 300 - 10);
    EXPECT_EQ(WindowRect(drag.m_hWnd).top, 250 - 20);
    MoveTo(320, 260);
    // The second move off the bar stays on the same side and must not add to the count.
    EXPECT_EQ(drag.LookChanges(), 1) << "one change of look per crossing";
    // Going back over the bar is the second change and leaving it again the third.
    MoveTo(30, 260);
    MoveTo(400, 260);
    EXPECT_EQ(drag.LookChanges(), 3);
}

TEST_F(DragWindows, ADropOnTheBarReordersAndALostCaptureDropsNothing) {
    MoveTo(30, 300);
    // The drop point differs from the last move, which shows that the host receives the release
    // position.
    ReleaseAt(30, 310);
    ASSERT_EQ(frame.drops.size(), 1u);
    EXPECT_EQ(frame.drops[0].x, 30);
    EXPECT_EQ(frame.drops[0].y, 310);
    EXPECT_FALSE(::IsWindowVisible(drag.m_hWnd));
    EXPECT_EQ(frame.tabsDetached, 0);

    // The drop hid the window, so it is shown again to make the hiding on lost capture visible to
    // the test.
    drag.ShowWindow(SW_SHOWNA);
    drag.SendMessage(WM_CAPTURECHANGED, 0, 0);   // Alt+Tab took the mouse
    EXPECT_FALSE(::IsWindowVisible(drag.m_hWnd));
    // Still the one drop from before: losing the capture ends the drag without a drop or a
    // detached page.
    EXPECT_EQ(frame.drops.size(), 1u);
    EXPECT_TRUE(frame.detached.empty());
}

TEST_F(DragWindows, ADropOffTheBarDetachesThePageAndReturnBringsItBack) {
    MoveTo(300, 250);
    EXPECT_TRUE(testkit::SaveDocsScreenshot(drag.m_hWnd, L"drag_window_look"));
    // Taken before the release, since the detached window is expected to open exactly where the
    // drag window stood.
    const RECT before = WindowRect(drag.m_hWnd);
    ReleaseAt(300, 250);
    ASSERT_EQ(frame.detached.size(), 1u);
    EXPECT_EQ(frame.detached[0].first, 1001);
    HWND window = frame.detached[0].second;
    EXPECT_EQ(frame.tabsDetached, 1);
    EXPECT_TRUE(frame.drops.empty());
    const RECT r = WindowRect(window);
    EXPECT_EQ(r.left, before.left);
    EXPECT_EQ(r.top, before.top);
    EXPECT_EQ(r.right - r.left, kDetachedWidth);
    EXPECT_EQ(r.bottom - r.top, kDetachedHeight);
    // The page window itself is moved into the new window, not copied or made again.
    EXPECT_EQ(::GetParent(frame.page), window);
    RECT slot = {};
    ASSERT_TRUE(Plugin_GetRect(GetPluginByName(window, L"hwndobj_drag_wnd"), &slot));
    // WindowRect gives screen coordinates while the slot is relative to its window, so the page's
    // rectangle is mapped before the two are compared.
    RECT pageRect = WindowRect(frame.page);
    ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&pageRect), 2);
    EXPECT_EQ(pageRect.left, slot.left);
    EXPECT_EQ(pageRect.right, slot.right);
    EXPECT_EQ(ControlText(window, L"drag_wnd"), L"放大窗口");
    EXPECT_FALSE(Plugin_IsVisible(GetPluginByName(window, L"radio_drag_wnd")));
    EXPECT_TRUE(testkit::SaveDocsScreenshot(window, L"detached_page"));

    SkinTest_Click(GetPluginByName(window, L"btn_drag_wnd_return"));
    // The window may close through posted messages, so the queue is pumped until it is gone.
    EXPECT_TRUE(testkit::PumpUntil([&] { return !::IsWindow(window); }));
    EXPECT_EQ(::GetParent(frame.page), frame.pageHost);
    // Destroying a window destroys its children too, so the page survives only if it was given
    // back to the host beforehand.
    EXPECT_TRUE(::IsWindow(frame.page)) << "closing the detached window leaves the page alive";
    ASSERT_EQ(frame.restored.size(), 1u);
    EXPECT_EQ(frame.restored[0], 1001);
    EXPECT_EQ(frame.restoredWindow, frame.page);
    EXPECT_EQ(frame.restoredCaption, L"放大窗口");
    EXPECT_EQ(frame.removed, std::vector<int>{1001});
    // Returning a page must not also count as closing it.
    EXPECT_TRUE(frame.closed.empty());
}

TEST_F(DragWindows, ClosingADetachedPageClosesThePage) {
    drag.ShowWindow(SW_SHOWNA);
    MoveTo(300, 250);
    ReleaseAt(300, 250);
    ASSERT_EQ(frame.detached.size(), 1u);
    HWND window = frame.detached[0].second;
    // The same path as the return test up to here, but the close button must lead to ClosePage and
    // not to RestorePage.
    SkinTest_Click(GetPluginByName(window, L"btn_drag_wnd_sysbtns_close"));
    EXPECT_TRUE(testkit::PumpUntil([&] { return !::IsWindow(window); }));
    EXPECT_EQ(frame.closed, std::vector<int>{1001});
    EXPECT_EQ(frame.removed, std::vector<int>{1001});
    EXPECT_TRUE(frame.restored.empty());
}

// The system refuses the detached window (out of window handles, say): the page goes back to its
// tab and nothing is registered.
HHOOK g_refuseHook = nullptr;
// A CBT hook that returns non-zero for HCBT_CREATEWND makes the system refuse the window, so the
// failure can be produced at will.
LRESULT CALLBACK RefuseOverlapped(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        const CREATESTRUCTW* cs = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
        // All the bits of WS_OVERLAPPEDWINDOW must be present, so popups, child controls and
        // windows with only some of these bits are still created.
        if ((cs->style & WS_OVERLAPPEDWINDOW) == WS_OVERLAPPEDWINDOW) return 1;
    }
    return ::CallNextHookEx(g_refuseHook, code, wParam, lParam);
}

TEST_F(DragWindows, ADetachedWindowThatCannotBeMadeGivesThePageBack) {
    MoveTo(300, 250);
    // Installed for this thread only and just around the release, so that the fixture's own
    // windows are not affected.
    g_refuseHook = ::SetWindowsHookExW(WH_CBT, RefuseOverlapped, nullptr, ::GetCurrentThreadId());
    ASSERT_NE(g_refuseHook, nullptr);
    ReleaseAt(300, 250);
    ::UnhookWindowsHookEx(g_refuseHook);
    EXPECT_TRUE(frame.detached.empty());
    // The host must not be told to remove the tab until the detached window exists; otherwise the
    // page would have no tab to go back to.
    EXPECT_EQ(frame.tabsDetached, 0) << "the tab stays";
    EXPECT_EQ(frame.restored, std::vector<int>{1001});
    EXPECT_EQ(frame.restoredWindow, frame.page);
    // The page must end up under its host again, even if it had been moved for the attempt.
    EXPECT_EQ(::GetParent(frame.page), frame.pageHost);
    EXPECT_TRUE(frame.closed.empty());
    EXPECT_TRUE(frame.removed.empty());
}

}  // namespace
