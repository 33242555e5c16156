// The HTML view and the panels that use it, with pages of our own served by the HTTP fixture and
// addresses from urllist.conf. There is no browser engine here: the views show their fallback,
// and the browser's events are driven through the view's handlers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HtmlPanels.h"
#include "SkinHelpers.h"
#include "WorkspaceFrame.h"
#include "http_fixture.h"
#include "quordatacache.h"
#include "screenshot.h"
#include "testkit.h"
#include "timer_script.h"

namespace {

// Checks the HTML view, the two panels and the feedback dialog that embed it, all on a bare popup
// host. Browser events are imitated by direct calls in a fixed order: OnStatusTextChange stores
// the link, then OnNewWindow2 decides what to do with it. A view either navigates itself or hands
// the address to the s_openTab hook, which SetUp points at RecordTab, so g_opened shows what would
// have opened as a tab. Page addresses are read by number from an ini file that SetUp writes into
// the temporary home.
struct OpenedTab {
    std::wstring title;
    int kind;
    std::wstring address;
};
// Global because the hook is a plain function pointer and cannot carry the fixture with it. It has
// to be cleared before each check, or tabs from an earlier case would be counted.
std::vector<OpenedTab> g_opened;
void RecordTab(const std::wstring& title, int kind, const std::wstring& address) { g_opened.push_back({title, kind, address}); }

// Gives an empty string for a null view or one without a fallback window, and cuts the text at
// 2047 characters to leave room for the terminator.
std::wstring FallbackText(CMainHtmlView* view) {
    wchar_t text[2048] = {};
    if (view && view->GetFallbackWnd()) ::GetWindowTextW(view->GetFallbackWnd(), text, 2048);
    return text;
}

class HtmlViews : public ::testing::Test {
protected:
    void SetUp() override {
        style = LoadStyleW(L"fskin\\config.xml");
        ASSERT_NE(style, nullptr) << SkinGetLastError();
        SetSkinStyle(style);
        // The format puts nothing between directory and file name, so the path has to bring its
        // own separator for the file to land inside the temporary home.
        swprintf(__iniHtmlConfig__, MAX_PATH, L"%lsurllist.conf", home.path().c_str());
        const std::string page = "<html><body><h1>corvane</h1><p>page</p></body></html>";
        for (const wchar_t* name : {L"special.html", L"events.html", L"news.html", L"feedback.html"}) {
            ASSERT_TRUE(testkit::WriteHttpFile(name, page));
        }
        // Only pages 1, 2 and 61 get an entry. news.html is served as well, but the tests reach it
        // by its full URL and not by a number.
        Url(1, L"special.html");
        Url(2, L"events.html");
        Url(61, L"feedback.html");
        CMainHtmlView::s_openTab = &RecordTab;
        g_opened.clear();
        ASSERT_TRUE(host.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 900, 500, nullptr, nullptr));
    }
    void TearDown() override {
        // The host goes before the style is released, and Windows destroys the child views along
        // with it.
        if (host.m_hWnd) host.DestroyWindow();
        SetSkinStyle(nullptr);
        ReleaseStyle(style);
        // Both globals outlive the fixture: the path would point into a temporary home that is
        // gone, and the typing test changes the armed flag.
        __iniHtmlConfig__[0] = 0;
        g_keyboardWizardArmed = 1;
    }
    void Url(int page, const wchar_t* file) {
        wchar_t key[32];
        // Page 61 becomes the key title_61. Despite the key's name, the value stored under it is
        // the page's address.
        swprintf(key, 32, L"title_%d", page);
        ::WritePrivateProfileStringW(L"url", key, testkit::HttpUrl(file).c_str(), __iniHtmlConfig__);
    }

    testkit::TempHome home;
    HSKINSTYLE style = nullptr;
    CWnd host;
};

TEST_F(HtmlViews, WithoutABrowserEngineTheViewFallsBackShowingItsAddress) {
    CMainHtmlView* view = CreateHtmlView(&host, 21, UrlListAddress(1));
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->HasBrowser());
    ASSERT_NE(view->GetFallbackWnd(), nullptr);
    EXPECT_TRUE(view->GetSilent());
    EXPECT_EQ(std::wstring(view->GetLocationURL()), testkit::HttpUrl(L"special.html"));
    // A search and not a comparison, since the fallback text may hold other words around the
    // address.
    EXPECT_NE(FallbackText(view).find(testkit::HttpUrl(L"special.html")), std::wstring::npos);
    EXPECT_EQ(::GetDlgCtrlID(view->m_hWnd), 21);
    view->MoveWindow(0, 0, 600, 300);
    // The text stands off the view's edges in the interface's font, not the static's system one.
    RECT text{};
    ::GetWindowRect(view->GetFallbackWnd(), &text);
    ::MapWindowPoints(nullptr, view->m_hWnd, reinterpret_cast<POINT*>(&text), 2);
    EXPECT_EQ(text.left, kFallbackInset);
    EXPECT_EQ(text.top, kFallbackInset);
    // The view is 600 by 300, so the right and bottom edges are measured back from those numbers.
    EXPECT_EQ(text.right, 600 - kFallbackInset);
    EXPECT_EQ(text.bottom, 300 - kFallbackInset);
    // WM_GETFONT answers 0 while a static still draws in the system font, so any other value
    // proves that a font was set.
    EXPECT_NE(::SendMessageW(view->GetFallbackWnd(), WM_GETFONT, 0, 0), 0);
    EXPECT_TRUE(testkit::SaveDocsScreenshot(view->m_hWnd, L"html_view_fallback"));
}

// The status text is the address a new window would open: it is kept whole at any length.
TEST_F(HtmlViews, StatusTextsOfEveryLengthAreKeptWholeAndTerminated) {
    CMainHtmlView* view = CreateHtmlView(&host, 21, L"");
    ASSERT_NE(view, nullptr);
    // The lengths step across 1000 and then jump to 3000. The short 40 comes last, so that a
    // missing terminator would show as a tail of the longer text before it.
    for (size_t length : {0u, 5u, 999u, 1000u, 1001u, 3000u, 40u}) {
        SCOPED_TRACE(length);
        std::wstring text = L"http://127.0.0.1/";
        // The base address has 17 characters. Longer lengths are padded with 'a', shorter ones are
        // cut by the next line: 5 leaves "http:" and 0 leaves nothing.
        text.resize(std::max(length, text.size()), L'a');
        text.resize(length);
        view->OnStatusTextChange(text.c_str());
        // Strictly greater, because the terminator needs a place as well.
        EXPECT_GT(view->LinkCapacity(), (int)length);
        EXPECT_EQ(std::wstring(view->LinkAddress()), text);
    }
    // The last text had 40 characters, yet the room made for the one of 3000 must still be there.
    EXPECT_GE(view->LinkCapacity(), 3010) << "the buffer only grows";
}

TEST_F(HtmlViews, NewWindowsOpenOnlyWebAddressesAndNeverABrowserWindow) {
    // More than 1200 characters, so that a long link is followed through the new-window event too
    // and not just stored.
    const std::wstring longLink = testkit::HttpUrl(L"special.html?") + std::wstring(1200, L'x');
    struct Case {
        int openInTab, kind;
        std::wstring status;
        bool opens;
        const wchar_t* title;
    };
    const Case cases[] = {
        {0, 0, testkit::HttpUrl(L"news.html"), true, nullptr},
        {0, 0, longLink, true, nullptr},
        {0, 0, L"", false, nullptr},
        {0, 0, L"正在下载图片...", false, nullptr},
        {0, 0, L"javascript:void(0)", false, nullptr},
        {0, 0, L"file:///C:/windows/win.ini", false, nullptr},
        {0, 0, L"http://", false, nullptr},
        {1, 1, L"HTTPS://127.0.0.1/a", true, L"专题资讯"},
        {1, 2, testkit::HttpUrl(L"events.html"), true, L"精彩活动"},
        {1, 3, testkit::HttpUrl(L"events.html"), false, nullptr},
        {1, 1, L"mailto:someone@example.invalid", false, nullptr},
    };
    for (const Case& c : cases) {
        // Cut to 60 characters to keep the long link from flooding the failure output.
        SCOPED_TRACE(c.status.substr(0, 60));
        CMainHtmlView* view = CreateHtmlView(&host, 30, L"", c.openInTab, c.kind);
        ASSERT_NE(view, nullptr);
        g_opened.clear();
        view->OnStatusTextChange(c.status.c_str());
        // Starts as FALSE, so the TRUE expected below can only come from the handler. It is
        // expected for refused addresses too, since no case may end in a separate browser window.
        BOOL cancel = FALSE;
        view->OnNewWindow2(nullptr, &cancel);
        EXPECT_TRUE(cancel);
        if (c.openInTab) {
            EXPECT_EQ(g_opened.size(), c.opens ? 1u : 0u);
            if (c.opens && !g_opened.empty()) {
                EXPECT_EQ(g_opened[0].title, c.title);
                EXPECT_EQ(g_opened[0].kind, c.kind);
                EXPECT_EQ(g_opened[0].address, c.status);
            }
            EXPECT_EQ(std::wstring(view->GetLocationURL()), L"") << "a panel never navigates itself";
        } else {
            EXPECT_TRUE(g_opened.empty());
            // The view was created with an empty address, so a refused link must leave it empty.
            EXPECT_EQ(std::wstring(view->GetLocationURL()), c.opens ? c.status : L"");
        }
        view->DestroyWindow();
    }
}

TEST_F(HtmlViews, TypingInAPageDoesNotStartTheKeyboardWizard) {
    CMainHtmlView* page = CreateHtmlView(&host, 21, L"");
    CMainHtmlView* panel = CreateHtmlView(&host, 1, L"", 1, 1);
    ASSERT_TRUE(page && panel);
    for (UINT message : {WM_KEYDOWN, WM_KEYUP, WM_CHAR}) {
        // Armed again for each message, because the page's half of the loop leaves the flag at 0.
        g_keyboardWizardArmed = 1;
        MSG msg = {page->m_hWnd, message, 'A', 0};
        // FALSE means the key is not swallowed: the page still receives it, and only the wizard is
        // kept out.
        EXPECT_FALSE(page->PreTranslateMessage(&msg));
        EXPECT_EQ(g_keyboardWizardArmed, 0);
        g_keyboardWizardArmed = 1;
        msg.hwnd = panel->m_hWnd;
        panel->PreTranslateMessage(&msg);
        EXPECT_EQ(g_keyboardWizardArmed, 1) << "a panel leaves the wizard armed";
    }
}

TEST_F(HtmlViews, PanelsMakeTheirViewsAtTheFirstTickInTheirPlaceholders) {
    CDlgInformation info;
    ASSERT_TRUE(info.CreatePanel(&host, 501));
    info.MoveWindow(0, 280, 900, 220);
    CDlgLiveNews news;   // urllist.conf has no page 3: an empty address
    ASSERT_TRUE(news.CreatePanel(&host, 502));
    news.MoveWindow(600, 0, 300, 280);
    EXPECT_EQ(info.FirstView(), nullptr) << "nothing before the timer";
    // Each panel makes its views by itself, so the wait covers both before any view pointer is
    // used.
    ASSERT_TRUE(testkit::PumpUntil([&] { return info.SecondView() && news.View(); }));
    struct Expect { CMainHtmlView* view; int id; int kind; std::wstring url; const wchar_t* slot; HWND panel; };
    // Built only after the wait, because it copies the view pointers, and these are null until the
    // timer has run.
    const Expect expects[] = {
        {info.FirstView(), 1, 1, testkit::HttpUrl(L"special.html"), L"hwndobj_consult_special_page_1", info.m_hWnd},
        {info.SecondView(), 2, 2, testkit::HttpUrl(L"events.html"), L"hwndobj_consult_special_page_2", info.m_hWnd},
        {news.View(), 3, 0, L"", L"hwndobj_consult_right_part", news.m_hWnd},
    };
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.id);
        EXPECT_EQ(::GetDlgCtrlID(e.view->m_hWnd), e.id);
        EXPECT_EQ(e.view->m_openInTab, e.kind ? 1 : 0);
        EXPECT_EQ(e.view->m_tabKind, e.kind);
        EXPECT_EQ(e.view->m_owner, e.panel);
        EXPECT_EQ(std::wstring(e.view->GetLocationURL()), e.url);
        EXPECT_TRUE(e.view->GetSilent());
        SkinPlugin* slot = GetPluginByName(e.panel, e.slot);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->GetPutWindow(), e.view->m_hWnd);
        // The slot's rectangle is in the panel's client coordinates and the window's is on the
        // screen, so the latter is mapped into the panel before the two are compared.
        RECT r = slot->GetRect(), w = {};
        ::GetWindowRect(e.view->m_hWnd, &w);
        ::MapWindowPoints(nullptr, e.panel, reinterpret_cast<POINT*>(&w), 2);
        EXPECT_EQ(w.left, r.left);
        EXPECT_EQ(w.right, r.right);
    }
    // The panels follow their size.
    info.MoveWindow(0, 300, 800, 200);
    // The second pane is the one measured after the panel shrinks from 900 to 800 px wide, and its
    // view must end where the slot now ends.
    RECT r = GetPluginByName(info.m_hWnd, L"hwndobj_consult_special_page_2")->GetRect(), w = {};
    ::GetWindowRect(info.SecondView()->m_hWnd, &w);
    ::MapWindowPoints(nullptr, info.m_hWnd, reinterpret_cast<POINT*>(&w), 2);
    EXPECT_EQ(w.right, r.right);
    // Each pane as it stands without a browser engine (a pane's own picture: the kit draws a
    // static inside a nested view without its colours).
    EXPECT_TRUE(testkit::SaveDocsScreenshot(info.FirstView()->m_hWnd, L"html_information_pane_fallback"));
    EXPECT_TRUE(testkit::SaveDocsScreenshot(news.View()->m_hWnd, L"html_live_news_fallback"));
}

TEST_F(HtmlViews, FeedbackDialogShowsItsPageAndOnlyEscapeClosesIt) {
    struct Case { int page; const char* address; std::wstring url; };
    // Page 61 with an empty address is looked up in urllist.conf; page -1 takes the address set on
    // the dialog itself.
    const Case cases[] = {{61, "", testkit::HttpUrl(L"feedback.html")},
                          {-1, "http://127.0.0.1:1/own.html", L"http://127.0.0.1:1/own.html"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        CDlgHtmlMessage dialog(&host);
        dialog.m_page = c.page;
        strcpy(dialog.m_address, c.address);
        std::wstring url, title;
        bool openAfterEnter = false;
        int id = 0;
        // DoModal blocks until the dialog ends, so the steps run from timers inside it. They copy
        // what they see into locals, as the dialog's windows are gone when DoModal returns. Enter
        // and the check after it are separate steps, which gives a close set off by Enter time to
        // take effect before the second step looks.
        testkit::TimerScript script({[&] {
                                         url = dialog.m_view ? std::wstring(dialog.m_view->GetLocationURL()) : L"";
                                         id = dialog.m_view ? ::GetDlgCtrlID(dialog.m_view->m_hWnd) : 0;
                                         title = ControlText(dialog.m_hWnd, L"dlg_feedback_message");
                                         if (c.page == 61) testkit::SaveDocsScreenshot(dialog.m_hWnd, L"feedback_dialog");
                                         MSG enter = {dialog.m_hWnd, WM_KEYDOWN, VK_RETURN, 0};
                                         dialog.PreTranslateMessage(&enter);
                                     },
                                     [&] {
                                         openAfterEnter = ::IsWindow(dialog.m_hWnd) && ::IsWindowVisible(dialog.m_hWnd);
                                         MSG escape = {dialog.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0};
                                         dialog.PreTranslateMessage(&escape);
                                     }});
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(url, c.url);
        // The view's control id is the page number, -1 included.
        EXPECT_EQ(id, c.page);
        EXPECT_EQ(title, L"反馈留言");
        EXPECT_TRUE(openAfterEnter) << "Enter is not the dialog's OK";
    }
}

}  // namespace
