// The wizard's windows in the real main frame: typing in the code box opens the keyboard wizard
// and Enter opens the wizard's page; a page tab dragged off the bar becomes a window of its own
// and comes back with its tab.
#include "quorsocketcomm.h"   // WinSock 2 before <windows.h>

#include <gtest/gtest.h>

#include <functional>

#include "CDlgKeynav.h"
#include "CMainFrame.h"
#include "CcorvaneApp.h"
#include "ContentViews.h"
#include "FrameWindows.h"
#include "HtmlPanels.h"
#include "ModuleFactory.h"
#include "SessionState.h"
#include "SkinHelpers.h"
#include "WorkspaceViews.h"
#include "keynav_universe.h"
#include "quorcommondata.h"
#include "resource.h"
#include "screenshot.h"
#include "testkit.h"

namespace {

class FrameWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        style = LoadStyleW(L"fskin\\config.xml");
        ASSERT_NE(style, nullptr) << SkinGetLastError();
        SetSkinStyle(style);
        registerCorvaneWindowClass(GetModuleHandleW(nullptr));
        registerModuleWindowClasses();
        InstallViews(WorkspaceViews());
        if (!_commonData) _commonData = new quorCommonData;
        keynavtest::LoadUniverse();   // makes the quote and finance stores too
        g_visitorLogin = 1;
        frame = new CMainFrame;
        ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
        hwnd = frame->m_hWnd;
        frame->SetWindowPos(nullptr, 0, 0, 1280, 760, SWP_NOZORDER);
        frame->ShowWindow(SW_SHOW);
        frame->UpdateWindow();
        testkit::PumpPending();
    }
    void TearDown() override {
        if (frame && ::IsWindow(hwnd)) frame->DestroyWindow();
        testkit::PumpPending();
        SetSkinStyle(nullptr);
        ReleaseStyle(style);
    }
    void Key(UINT key) {
        MSG msg = {::GetFocus() ? ::GetFocus() : hwnd, WM_KEYDOWN, key, 0};
        if (!frame->PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    // The frame's mouse at a client point.
    void FrameMouse(UINT message, POINT at, WPARAM keys) { frame->SendMessage(message, keys, MAKELPARAM(at.x, at.y)); }
    // Types `text` into the code box and chooses the wizard's first row with Enter; true once the
    // frame has shown the choice on the wizard's page.
    bool ChooseInWizard(const wchar_t* text) {
        SkinPlugin* box = GetPluginByName(hwnd, L"edit_self_choose_stock");
        if (!box) return false;
        SetFocusPlugin(hwnd, box);
        box->SetText(text);
        SkinTest_FireEvent(box, SKIN_EVENT_EDIT_CHANGE, 0, 0);
        if (!FrameKeyboardWizard(frame).IsOpen()) return false;
        Key(VK_RETURN);
        const bool shown = testkit::PumpUntil([&] { return frame->PageWindow(kWizardPageId) != nullptr; });
        testkit::PumpPending();
        return shown;
    }
    // Drags the page's tab off the bar and drops it: the window the page now stands in.
    HWND DetachPage(int pageId) {
        PageTabBar bar(hwnd);
        SkinPlugin* tab = bar.TabOf(pageId);
        if (!tab) return nullptr;
        RECT r = tab->GetRect();
        const POINT press = {(r.left + r.right) / 2, r.top + 10};
        FrameMouse(WM_LBUTTONDOWN, press, MK_LBUTTON);
        FrameMouse(WM_MOUSEMOVE, POINT{press.x + 1, press.y + 30}, MK_LBUTTON);
        CDragWnd& drag = FrameDragWindow(frame);
        POINT off = {500, 300};
        ::ClientToScreen(hwnd, &off);
        for (UINT message : {WM_MOUSEMOVE, WM_LBUTTONUP}) {
            POINT inDrag = off;
            ::ScreenToClient(drag.m_hWnd, &inDrag);
            drag.SendMessage(message, message == WM_MOUSEMOVE ? MK_LBUTTON : 0, MAKELPARAM(inDrag.x, inDrag.y));
        }
        HWND page = frame->PageWindow(pageId);
        HWND window = page ? ::GetParent(page) : nullptr;
        return window != hwnd ? window : nullptr;
    }

    testkit::TempHome home;
    HSKINSTYLE style = nullptr;
    CMainFrame* frame = nullptr;
    HWND hwnd = nullptr;
};

TEST_F(FrameWindowsTest, TypingInTheCodeBoxOpensTheWizardAndEnterShowsTheChoice) {
    SkinPlugin* box = GetPluginByName(hwnd, L"edit_self_choose_stock");
    ASSERT_NE(box, nullptr);
    SetFocusPlugin(hwnd, box);
    box->SetText(L"au");
    SkinTest_FireEvent(box, SKIN_EVENT_EDIT_CHANGE, 0, 0);
    CDlgKeynav& wizard = FrameKeyboardWizard(frame);
    ASSERT_TRUE(wizard.IsOpen());
    ASSERT_GE(wizard.Results().size(), 2u);
    // Below the box: the box stands in the frame's title, too near the top for the rows above it.
    RECT popup = {}, boxRect = box->GetRect();
    ::MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&boxRect), 2);
    ::GetWindowRect(wizard.m_hWnd, &popup);
    EXPECT_EQ(popup.top, boxRect.bottom + 2);
    EXPECT_EQ(popup.left, boxRect.left - 110);
    EXPECT_TRUE(testkit::SaveDocsScreenshot(hwnd, L"keynav_in_frame", testkit::ShotArea::kWindow, wizard.m_hWnd));

    Key(VK_DOWN);
    EXPECT_EQ(wizard.SelectedResult(), 1);
    Key(VK_RETURN);
    EXPECT_FALSE(wizard.IsOpen());
    ASSERT_TRUE(testkit::PumpUntil([&] { return frame->PageWindow(kWizardPageId) != nullptr; }));
    EXPECT_EQ(frame->CurrentPageId(), kWizardPageId);
}

TEST_F(FrameWindowsTest, ATabDraggedOffTheBarBecomesAWindowAndComesBack) {
    const int pageId = frame->OpenEnlargedPage(L"放大窗口", false, false);
    ASSERT_GT(pageId, 0);
    HWND page = frame->PageWindow(pageId);
    ASSERT_NE(page, nullptr);
    PageTabBar bar(hwnd);
    SkinPlugin* tab = bar.TabOf(pageId);
    ASSERT_NE(tab, nullptr);
    const std::wstring caption = tab->GetText();
    RECT r = tab->GetRect();
    const POINT press = {(r.left + r.right) / 2, r.top + 10};
    FrameMouse(WM_LBUTTONDOWN, press, MK_LBUTTON);
    FrameMouse(WM_MOUSEMOVE, POINT{press.x + 1, press.y + 30}, MK_LBUTTON);
    CDragWnd& drag = FrameDragWindow(frame);
    ASSERT_NE(drag.m_hWnd, nullptr);
    EXPECT_TRUE(::IsWindowVisible(drag.m_hWnd));
    EXPECT_TRUE(drag.TabMode());

    // Off the bar and dropped: the page in its own window, its tab gone.
    POINT off = {500, 300};
    ::ClientToScreen(hwnd, &off);
    POINT inDrag = off;
    ::ScreenToClient(drag.m_hWnd, &inDrag);
    drag.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(inDrag.x, inDrag.y));
    EXPECT_FALSE(drag.TabMode());
    inDrag = off;
    ::ScreenToClient(drag.m_hWnd, &inDrag);
    drag.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(inDrag.x, inDrag.y));
    HWND detached = ::GetParent(page);
    ASSERT_NE(detached, hwnd);
    EXPECT_EQ(bar.TabOf(pageId), nullptr);
    EXPECT_TRUE(::IsWindowVisible(page));
    EXPECT_EQ(frame->CurrentPageId(), kMainPageId);
    RECT w = {};
    ::GetWindowRect(detached, &w);
    EXPECT_EQ(w.right - w.left, kDetachedWidth);
    testkit::PumpPending();
    EXPECT_TRUE(testkit::SaveDocsScreenshot(detached, L"detached_page_from_frame"));

    SkinTest_Click(GetPluginByName(detached, L"btn_drag_wnd_return"));
    ASSERT_TRUE(testkit::PumpUntil([&] { return !::IsWindow(detached); }));
    EXPECT_EQ(::GetParent(page), hwnd);
    ASSERT_NE(bar.TabOf(pageId), nullptr);
    EXPECT_EQ(std::wstring(bar.TabOf(pageId)->GetText()), caption) << "the tab comes back with its caption";
    EXPECT_EQ(frame->CurrentPageId(), pageId);
    EXPECT_TRUE(::IsWindowVisible(page));
}

// The popup goes whenever the user turns away from it, and only then.
TEST_F(FrameWindowsTest, TheWizardClosesWhenTheUserTurnsAway) {
    SkinPlugin* box = GetPluginByName(hwnd, L"edit_self_choose_stock");
    ASSERT_NE(box, nullptr);
    CDlgKeynav& wizard = FrameKeyboardWizard(frame);
    HWND other = ::CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 1400, 50, 200, 100, nullptr, nullptr,
                                   nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    // A press as the program's loop hands it to the frame first, at a screen point. A press on a
    // caption is not delivered: the system would track the mouse there until its release.
    auto press = [&](HWND target, UINT message, WPARAM wParam, POINT screen) {
        const bool nonClient = message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK;
        POINT client = screen;
        if (!nonClient) ::ScreenToClient(target, &client);
        MSG msg = {target, message, wParam, MAKELPARAM(client.x, client.y), ::GetTickCount(), screen};
        if (!frame->PreTranslateMessage(&msg) && !nonClient) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    };
    auto centre = [](HWND w) {
        RECT r = {};
        ::GetWindowRect(w, &r);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
    auto boxCentre = [&] {
        RECT r = box->GetRect();
        POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ::ClientToScreen(hwnd, &p);
        return p;
    };
    const struct {
        const char* name;
        std::function<void()> act;
        bool closes;
    } cases[] = {
        {"Esc", [&] { Key(VK_ESCAPE); }, true},
        {"frame minimised", [&] { frame->ShowWindow(SW_MINIMIZE); }, true},
        {"another window activated", [&] { ::SetActiveWindow(other); }, true},
        {"press on another window of the program", [&] { press(other, WM_LBUTTONDOWN, MK_LBUTTON, centre(other)); }, true},
        {"press on the frame's caption", [&] { press(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, POINT{300, 5}); }, true},
        {"press in the frame off the box", [&] { press(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, centre(hwnd)); }, true},
        {"press in the box", [&] { press(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, boxCentre()); }, false},
        {"press on the popup", [&] { press(wizard.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, centre(wizard.m_hWnd)); }, false},
        {"Down", [&] { Key(VK_DOWN); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame->ShowWindow(SW_RESTORE);
        ::SetActiveWindow(hwnd);
        ASSERT_EQ(::GetActiveWindow(), hwnd);
        SetFocusPlugin(hwnd, box);
        box->SetText(L"au");
        SkinTest_FireEvent(box, SKIN_EVENT_EDIT_CHANGE, 0, 0);
        ASSERT_TRUE(wizard.IsOpen());
        HWND popup = wizard.m_hWnd;
        c.act();
        testkit::PumpPending();
        EXPECT_EQ(wizard.IsOpen(), !c.closes);
        EXPECT_EQ(::IsWindow(popup) != FALSE, !c.closes) << "a closed popup leaves no window behind";
        wizard.Close();
    }
    ::DestroyWindow(other);
}

// Every way a detached wizard page can end, then a choice in the wizard and the frame's exit:
// the frame must never be left holding the page that went with its window.
struct DetachedEnd {
    const char* name;
    // Ends the detached window (nothing for the frame's exit, which the test does last anyway).
    void (*end)(HWND window);
    bool pageComesBack;   // the page returns to the frame (else it closes with its window)
    bool windowOutlivesChoice;
};

const DetachedEnd kDetachedEnds[] = {
    {"close_button", [](HWND w) { SkinTest_Click(GetPluginByName(w, L"btn_drag_wnd_sysbtns_close")); }, false, false},
    {"return_button", [](HWND w) { SkinTest_Click(GetPluginByName(w, L"btn_drag_wnd_return")); }, true, false},
    {"wm_close", [](HWND w) { ::PostMessageW(w, WM_CLOSE, 0, 0); }, false, false},
    {"sc_close", [](HWND w) { ::PostMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0); }, false, false},
    {"frame_exit", [](HWND) {}, false, true},
};

class DetachedPageEnds : public FrameWindowsTest, public ::testing::WithParamInterface<DetachedEnd> {};

TEST_P(DetachedPageEnds, TheFrameKeepsOnlyPagesItOwns) {
    const DetachedEnd& how = GetParam();
    ASSERT_TRUE(ChooseInWizard(L"au"));
    HWND page = frame->PageWindow(kWizardPageId);
    HWND window = DetachPage(kWizardPageId);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(::GetParent(page), window);

    how.end(window);
    if (!how.windowOutlivesChoice) {
        ASSERT_TRUE(testkit::PumpUntil([&] { return !::IsWindow(window); })) << how.name;
        EXPECT_EQ(::IsWindow(page) != FALSE, how.pageComesBack) << how.name;
    }

    // A choice in the wizard shows the instrument on a live page: in the frame once the window
    // is gone, in the window while it stands.
    ASSERT_TRUE(ChooseInWizard(L"au")) << how.name;
    HWND shown = frame->PageWindow(kWizardPageId);
    ASSERT_TRUE(::IsWindow(shown)) << how.name;
    if (how.windowOutlivesChoice) {
        EXPECT_EQ(shown, page);
        EXPECT_EQ(::GetParent(shown), window);
    } else {
        EXPECT_EQ(::GetParent(shown), hwnd) << how.name;
        EXPECT_TRUE(::IsWindowVisible(shown)) << how.name;
        EXPECT_NE(PageTabBar(hwnd).TabOf(kWizardPageId), nullptr) << how.name;
        EXPECT_EQ(frame->CurrentPageId(), kWizardPageId) << how.name;
    }

    // The exit takes a window still standing with it.
    frame->DestroyWindow();
    testkit::PumpPending();
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_FALSE(::IsWindow(window)) << how.name;
}

INSTANTIATE_TEST_SUITE_P(Ways, DetachedPageEnds, ::testing::ValuesIn(kDetachedEnds),
                         [](const ::testing::TestParamInfo<DetachedEnd>& info) { return std::string(info.param.name); });

}  // namespace
