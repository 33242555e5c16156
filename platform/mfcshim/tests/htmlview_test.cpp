#include <gtest/gtest.h>

#include <vector>

#include "CFrameWnd.h"
#include "test_print.h"
#include "CHtmlView.h"
#include "testkit.h"

namespace {

// The browser pane of the terminal, created by its run-time class.
class CPageView : public CHtmlView {
    DECLARE_DYNCREATE(CPageView)
public:
    CString status;
    void OnStatusTextChange(LPCWSTR text) override { status = text; }
};
IMPLEMENT_DYNCREATE(CPageView, CHtmlView)

BOOL CALLBACK CollectWindow(HWND h, LPARAM p) {
    reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
    return TRUE;
}

std::vector<HWND> TopLevelWindows() {
    std::vector<HWND> out;
    EnumThreadWindows(GetCurrentThreadId(), CollectWindow, reinterpret_cast<LPARAM>(&out));
    return out;
}

TEST(CHtmlView, FallsBackToAnAddressWindowAndKeepsTheLastUrl) {
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, L"host", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
    auto* view = static_cast<CPageView*>(RUNTIME_CLASS(CPageView)->CreateObject());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 300, 200), frame, 100));
    const std::vector<HWND> before = TopLevelWindows();

    // This machine has no browser engine: the view must fall back, not fail.
    EXPECT_FALSE(view->HasBrowser());
    HWND fallback = view->GetFallbackWnd();
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(GetParent(fallback), view->m_hWnd);

    const wchar_t* urls[] = {L"http://127.0.0.1:1/news?id=7", L"about:blank", L"http://127.0.0.1:1/资讯"};
    for (const wchar_t* url : urls) {
        view->Navigate2(url);
        EXPECT_EQ(view->GetLocationURL(), url);
        wchar_t shown[256] = {};
        GetWindowTextW(fallback, shown, 256);
        EXPECT_STREQ(shown, url);
    }
    testkit::PumpPending();
    EXPECT_EQ(TopLevelWindows(), before) << "no other window was opened";

    view->MoveWindow(0, 0, 160, 90);
    RECT rc{};
    GetClientRect(fallback, &rc);
    EXPECT_EQ(rc.right, 160);
    EXPECT_EQ(rc.bottom, 90);

    // Event handlers are plain virtual functions: the terminal's overrides run as written.
    view->OnStatusTextChange(L"http://127.0.0.1/link");
    EXPECT_EQ(view->status, L"http://127.0.0.1/link");
    BOOL cancel = FALSE;
    view->CHtmlView::OnNewWindow2(nullptr, &cancel);
    EXPECT_TRUE(cancel) << "the base view never opens a window of its own";

    // Silent by default; the setting holds while the fallback is shown.
    EXPECT_TRUE(view->GetSilent());
    view->SetSilent(FALSE);
    EXPECT_FALSE(view->GetSilent());
    view->SetSilent(TRUE);
    EXPECT_TRUE(view->GetSilent());

    frame->DestroyWindow();   // destroys the view; both delete themselves
}

}  // namespace
