// The wizard's windows in the real main frame: typing in the code box opens the keyboard wizard
// and Enter opens the wizard's page; a page tab dragged off the bar becomes a window of its own
// and comes back with its tab.
#include "quorsocketcomm.h"   // WinSock 2 before <windows.h>

#include <gtest/gtest.h>

#include "CDlgKeynav.h"
#include "CMainFrame.h"
#include "CcorvaneApp.h"
#include "FrameWindows.h"
#include "HtmlPanels.h"
#include "ModuleFactory.h"
#include "SessionState.h"
#include "SkinHelpers.h"
#include "keynav_universe.h"
#include "quorcommondata.h"
#include "resource.h"
#include "screenshot.h"
#include "testkit.h"

namespace {

// Runs the real main frame and drives it with the messages a keyboard and mouse would send, then
// checks which windows, tabs and pages result. SetUp loads the skin, registers the window classes
// and views and fills the stores before it creates the frame, and TearDown destroys the frame
// before it releases the style. Key offers a message to the frame's PreTranslateMessage first, as
// a message loop would, while FrameMouse sends straight to the frame. Both tests fetch the popup
// they watch from the frame instead of making one.
class FrameWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        style = LoadStyleW(L"fskin\\config.xml");
        ASSERT_NE(style, nullptr) << SkinGetLastError();
        SetSkinStyle(style);
        registerCorvaneWindowClass(GetModuleHandleW(nullptr));
        registerModuleWindowClasses();
        registerWizardViews();
        // Made once and kept: TearDown does not free it, so the next test in the process finds it
        // set and uses it again.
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
        // gtest runs TearDown even after a failed assertion in SetUp, so the frame may still be
        // null here. The window test uses the handle saved in SetUp, not the frame's own member.
        if (frame && ::IsWindow(hwnd)) frame->DestroyWindow();
        testkit::PumpPending();
        SetSkinStyle(nullptr);
        ReleaseStyle(style);
    }
    void Key(UINT key) {
        // The key goes to the window with the focus, or to the frame when no window of this thread
        // has it.
        MSG msg = {::GetFocus() ? ::GetFocus() : hwnd, WM_KEYDOWN, key, 0};
        if (!frame->PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    // The frame's mouse at a client point.
    void FrameMouse(UINT message, POINT at, WPARAM keys) { frame->SendMessage(message, keys, MAKELPARAM(at.x, at.y)); }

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
    // Two rows are the least the test needs: the Down key below moves the selection from result 0
    // to result 1.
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
    // The choice reaches the frame as a message, so the page appears only once messages are
    // pumped.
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
    // The button stays down and the point moves 30 px below the press; this move alone must bring
    // up the drag window.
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
    // Converted again from the same screen point, because the drag window may have moved during
    // the WM_MOUSEMOVE and the old client point would then be off.
    inDrag = off;
    ::ScreenToClient(drag.m_hWnd, &inDrag);
    drag.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(inDrag.x, inDrag.y));
    // A new parent is the sign of the detaching: the page keeps its own window handle throughout.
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
    // Looked up afresh: TabOf gave null while the page was detached, so the pointer taken before
    // the drag says nothing about this tab.
    ASSERT_NE(bar.TabOf(pageId), nullptr);
    EXPECT_EQ(std::wstring(bar.TabOf(pageId)->GetText()), caption) << "the tab comes back with its caption";
    EXPECT_EQ(frame->CurrentPageId(), pageId);
    EXPECT_TRUE(::IsWindowVisible(page));
}

}  // namespace
