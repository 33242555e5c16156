// The main frame as a user sees it: skinned from fskin, its pages and tabs, the status bar, the
// bottom index bar, the notification area, and its teardown; the live session against quotesim.
#include "quorsocketcomm.h"   // WinSock 2 before <windows.h>
#include "quotesim.h"

#include <gtest/gtest.h>
#include <commctrl.h>
#include <tlhelp32.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "CMainFrame.h"
#include "CcorvaneApp.h"
#include "ViewsWiring.h"
#include "LoginWorker.h"
#include "ModuleFactory.h"
#include "ServerExchange.h"
#include "SessionState.h"
#include "SkinHelpers.h"
#include "VersionCache.h"
#include "dialog_driver.h"
#include "login_attempt.h"
#include "quorcommondata.h"
#include "quordatacache.h"
#include "quorLiveBlock.h"
#include "quorfinancedata.h"
#include "resource.h"
#include "shell_home.h"
#include "stand_in_views.h"
#include "dib_surface.h"
#include "testkit.h"
#include "unique_handle.h"

namespace {

// The frame deletes the stores when it goes: each test makes them again.
void MakeStores() {
    if (!_dataQuote) _dataQuote = new quorQuoteData;
    if (!_dataFinance) _dataFinance = new quorFinanceData;
    if (!_commonData) _commonData = new quorCommonData;
}

int ThreadCount() {
    quor::unique_kernel snap(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 t = {sizeof t};
    int count = 0;
    for (BOOL ok = Thread32First(snap.get(), &t); ok; ok = Thread32Next(snap.get(), &t))
        if (t.th32OwnerProcessID == GetCurrentProcessId()) ++count;
    return count;
}

std::wstring TabName(int pageId) { return L"radio_mainframe_left_tabbtns_template_" + std::to_wstring(pageId); }

class MainFrame : public ::testing::Test {
protected:
    void SetUp() override {
        style = LoadStyleW(L"fskin\\config.xml");
        ASSERT_NE(style, nullptr) << SkinGetLastError();
        SetSkinStyle(style);
        registerCorvaneWindowClass(GetModuleHandleW(nullptr));
        registerModuleWindowClasses();
        installStandInViews();
        MakeStores();
        g_visitorLogin = 1;
        g_userLevel = 0;
    }
    void TearDown() override {
        if (frame && IsWindow(hwnd)) frame->DestroyWindow();
        testkit::PumpPending();
        SetSkinStyle(nullptr);
        ReleaseStyle(style);
        DrainQuit();
        MakeStores();
    }
    void Create() {
        frame = new CMainFrame;
        ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
        hwnd = frame->m_hWnd;
        frame->ShowWindow(SW_SHOW);
        frame->UpdateWindow();
        testkit::PumpPending();
    }
    SkinControlInfo Control(const std::wstring& name) const { return Info(hwnd, name.c_str()); }
    HWND Hosted() const { return GetPluginByName(hwnd, L"hwndobj_mainframe_html_view_page")->GetPutWindow(); }
    int CheckedPage() const {
        PageTabBar bar(hwnd);
        return PageTabBar::PageOf(bar.Checked());
    }
    ShellHome home;
    HSKINSTYLE style = nullptr;
    CMainFrame* frame = nullptr;
    HWND hwnd = nullptr;
};

bool DebugPrivilegeEnabled() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    LUID debug = {};
    LookupPrivilegeValueW(nullptr, SE_DEBUG_NAME, &debug);
    DWORD size = 0;
    GetTokenInformation(token, TokenPrivileges, nullptr, 0, &size);
    std::vector<char> buffer(size);
    bool enabled = false;
    if (GetTokenInformation(token, TokenPrivileges, buffer.data(), size, &size)) {
        auto* p = reinterpret_cast<TOKEN_PRIVILEGES*>(buffer.data());
        for (DWORD i = 0; i < p->PrivilegeCount; ++i)
            if (p->Privileges[i].Luid.LowPart == debug.LowPart && p->Privileges[i].Luid.HighPart == debug.HighPart)
                enabled = (p->Privileges[i].Attributes & SE_PRIVILEGE_ENABLED) != 0;
    }
    CloseHandle(token);
    return enabled;
}

DWORD ReadEmulation(HKEY root) {
    DWORD value = 0, size = sizeof value;
    if (RegGetValueW(root, L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION",
                     L"corvane.exe", RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return 0;
    return value;
}

}  // namespace

TEST_F(MainFrame, StartsOnTheMainPageWithoutMachineRightsOrPrivileges) {
    RegDeleteKeyValueW(HKEY_CURRENT_USER,
                       L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION",
                       L"corvane.exe");
    Create();
    EXPECT_EQ(GetPropW(hwnd, kProgramName), reinterpret_cast<HANDLE>(1));
    EXPECT_EQ(g_mainFrameWnd, hwnd);
    EXPECT_EQ(quorGetMainFrameDataCache(), hwnd);
    // The web pages' emulation value is this user's; the process asks for no privilege.
    EXPECT_EQ(ReadEmulation(HKEY_CURRENT_USER), 9999u);
    EXPECT_EQ(ReadEmulation(HKEY_LOCAL_MACHINE), 0u);
    EXPECT_FALSE(DebugPrivilegeEnabled());

    // Page 100 is in the page host with its fixed tab checked; the main view holds a list module.
    ASSERT_NE(frame->MainView(), nullptr);
    EXPECT_EQ(Hosted(), frame->MainView()->m_hWnd);
    EXPECT_EQ(GetDlgCtrlID(Hosted()), kMainPageId);
    EXPECT_EQ(CheckedPage(), kMainPageId);
    EXPECT_EQ(frame->CurrentPageWindow(), frame->MainView()->CurrentModuleWindow());
    EXPECT_NE(dynamic_cast<PlaceholderModule*>(quorModuleWnd::FromHandle(frame->CurrentPageWindow())), nullptr);

    // The title buttons carry their pages.
    struct Button {
        const wchar_t* name;
        int page;
    } buttons[] = {{L"btn_mainframe_title_top_tabbtns_environment_page_create_account", 11},
                   {L"btn_mainframe_title_top_tabbtns_information_page_live", 27},
                   {L"btn_mainframe_title_top_tabbtns_help_page_QA", 54},
                   {L"radio_mainframe_left_tabbtns_index", 100}};
    for (const Button& b : buttons) EXPECT_EQ(GetPluginByName(hwnd, b.name)->GetUserData(), b.page);

    EXPECT_STREQ(Control(L"edit_self_choose_stock").text, L"代码/名称/简称");
    EXPECT_TRUE(Control(L"static_mainframe_top_userinfo_text_visit").visible);
    EXPECT_FALSE(Control(L"static_mainframe_top_userinfo_text").visible);
    // The clock: "YYYY-MM-DD hh:mm:ss", and the process-wide values beside it.
    const std::wstring clock = frame->ClockText();
    ASSERT_EQ(clock.size(), 19u);
    EXPECT_EQ(clock[4], L'-');
    EXPECT_EQ(clock[13], L':');
    EXPECT_EQ(std::wstring(Control(L"static_mainframe_status_bar_clock").text), clock);
    EXPECT_EQ(g_localDate / 10000, _wtoi(clock.substr(0, 4).c_str()));
    EXPECT_EQ(g_minutesOfDay, g_secondsOfDay / 60);
}

TEST_F(MainFrame, AUserSeesTheGreetingAndTheLevelOfTheAccount) {
    g_visitorLogin = 0;
    g_userLevel = 2;
    wcscpy(__user_name__, L"13800000001");
    Create();
    EXPECT_STREQ(Control(L"static_mainframe_top_userinfo_text").text, L"你好,13800000001");
    EXPECT_TRUE(Control(L"static_mainframe_top_userinfo_text").visible);
    EXPECT_TRUE(Control(L"btn_mainframe_top_userinfo_vip").visible);
    EXPECT_STREQ(Control(L"btn_mainframe_top_userinfo_vip").style, L"mainframe_top_userinfo_vip_2");
    EXPECT_FALSE(Control(L"static_mainframe_top_userinfo_text_visit").visible);
    __user_name__[0] = 0;
}

TEST_F(MainFrame, TitleButtonsAndCommandsOpenPagesWithTheirTabs) {
    WritePrivateProfileStringW(L"url", L"title_21", L"http://127.0.0.1:1/calendar.html", __iniHtmlConfig__);
    Create();
    Click(hwnd, L"btn_mainframe_title_top_tabbtns_information_page_economic_calenda");
    auto* web = dynamic_cast<CHtmlView*>(CWnd::FromHandle(frame->PageWindow(21)));
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(std::wstring(web->GetLocationURL()), L"http://127.0.0.1:1/calendar.html") << "the address of urllist.conf";
    EXPECT_TRUE(web->GetSilent());
    SkinControlInfo tab = Control(TabName(21));
    EXPECT_TRUE(tab.visible);
    EXPECT_TRUE(tab.check);
    EXPECT_STREQ(tab.text, L"财经日历");
    EXPECT_EQ(GetDlgCtrlID(Hosted()), 21) << "the web page is in the host";
    EXPECT_FALSE(IsWindowVisible(frame->MainView()->m_hWnd));
    // Again: the same tab, no second one.
    Click(hwnd, L"btn_mainframe_title_top_tabbtns_information_page_economic_calenda");
    int tabs = 0;
    PageTabBar(hwnd).ForEachPageTab([&](SkinPlugin*) { ++tabs; });
    EXPECT_EQ(tabs, 1);

    // The keyboard wizard page and enlarged pages, numbered from 1001.
    SendMessageW(hwnd, WM_MAINFRAME_COMMAND, 2, 0);
    EXPECT_STREQ(Control(TabName(kWizardPageId)).text, L"键盘精灵");
    EXPECT_EQ(GetDlgCtrlID(Hosted()), kWizardPageId);
    SendMessageW(hwnd, WM_MAINFRAME_COMMAND, 4, 0);
    SendMessageW(hwnd, WM_MAINFRAME_COMMAND, 4, 0);
    EXPECT_STREQ(Control(TabName(1001)).text, L"放大窗口");
    EXPECT_TRUE(Control(TabName(1002)).check);
    EXPECT_EQ(frame->CurrentPageId(), 1002);
    EXPECT_EQ(frame->CurrentPageWindow(),
              dynamic_cast<CPageView*>(CWnd::FromHandle(frame->PageWindow(1002)))->CurrentModuleWindow());

    // A web page other than 1 or 2 is not opened by address; 1 is.
    frame->OpenHtmlPage(L"外部", 3, L"about:blank");
    EXPECT_EQ(GetPluginByName(hwnd, TabName(3).c_str()), nullptr);
    frame->OpenHtmlPage(L"外部", 1, L"about:blank");
    EXPECT_TRUE(Control(TabName(1)).check);

    // Choosing the fixed tab shows the main view again; close-all leaves only it.
    Click(hwnd, L"radio_mainframe_left_tabbtns_index");
    EXPECT_EQ(Hosted(), frame->MainView()->m_hWnd);
    Click(hwnd, L"btn_mainframe_title_top_tabbtns_environment_page_close_all");
    tabs = 0;
    PageTabBar(hwnd).ForEachPageTab([&](SkinPlugin*) { ++tabs; });
    EXPECT_EQ(tabs, 0);
    EXPECT_EQ(frame->PageWindow(1001), nullptr);
    EXPECT_EQ(frame->PageWindow(21), nullptr);
    EXPECT_EQ(CheckedPage(), kMainPageId);
    EXPECT_EQ(Hosted(), frame->MainView()->m_hWnd);
}

namespace {
// A market-data view of another library, as the workspace views install theirs.
class InstalledView : public CPageView {
public:
    HWND CurrentModuleWindow() const override { return m_hWnd; }
    void PostNcDestroy() override { delete this; }
};
CPageView* MakeInstalledPage(CWnd* frame, int pageId) {
    auto* view = new InstalledView;
    view->Create(nullptr, L"MarketDataView", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), frame, (UINT)pageId);
    return view;
}
}  // namespace

TEST_F(MainFrame, PagesAreMadeByTheInstalledViewMakers) {
    ViewsWiring wiring = StandInViews();
    wiring.pages.marketPage = &MakeInstalledPage;
    InstallViews(wiring);
    Create();
    const int page = frame->OpenEnlargedPage(L"放大窗口", false, false);
    EXPECT_NE(dynamic_cast<InstalledView*>(CWnd::FromHandle(frame->PageWindow(page))), nullptr);
    EXPECT_EQ(frame->CurrentPageWindow(), frame->PageWindow(page));
    EXPECT_NE(dynamic_cast<CStandInMainView*>(frame->MainView()), nullptr) << "the main view is still the stand-in";
    installStandInViews();
}

TEST_F(MainFrame, TheServiceMenuOpensTheWizardPageAndClosesAllPages) {
    Create();
    auto choose = [&](const wchar_t* item) {
        std::wstring chosen;
        testkit::TimerScript script([&] {
            HWND popup = SkinTest_ActivePopup();
            ASSERT_NE(popup, nullptr);
            SkinPlugin* c = GetPluginByName(popup, item);
            ASSERT_NE(c, nullptr);
            chosen = c->GetText();
            SkinTest_Click(c);
        });
        Click(hwnd, L"btn_mainframe_top_service_center");   // the menu's own loop runs the script
        return chosen;
    };
    EXPECT_EQ(choose(L"menuitem_service_center_popup_menu_1"), L"键盘精灵");
    EXPECT_TRUE(Control(TabName(kWizardPageId)).check);
    EXPECT_EQ(frame->CurrentPageId(), kWizardPageId);
    choose(L"menuitem_service_center_popup_menu_3");
    EXPECT_TRUE(Control(TabName(22)).check) << "the live-news page";
    choose(L"menuitem_service_center_popup_menu_4");
    EXPECT_EQ(GetPluginByName(hwnd, TabName(kWizardPageId).c_str()), nullptr);
    EXPECT_EQ(GetPluginByName(hwnd, TabName(22).c_str()), nullptr);
    EXPECT_EQ(frame->CurrentPageId(), kMainPageId);
}

// A child that paints itself once in a colour of its own and counts its paints.
LRESULT CALLBACK PaintOnceProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        HBRUSH brush = CreateSolidBrush(RGB(255, 0, 255));
        FillRect(dc, &ps.rcPaint, brush);
        DeleteObject(brush);
        EndPaint(w, &ps);
        SetWindowLongPtrW(w, GWLP_USERDATA, GetWindowLongPtrW(w, GWLP_USERDATA) + 1);
        return 0;
    }
    if (msg == WM_ERASEBKGND) return 1;
    return DefWindowProcW(w, msg, wp, lp);
}

TEST_F(MainFrame, RepaintingTheFrameLeavesItsChildWindowsAsTheyDrewThemselves) {
    // A page's window that seldom repaints (the quote panel beside a chart) must not be
    // painted over when the frame's skin repaints the whole client.
    Create();
    WNDCLASSW wc = {};
    wc.lpfnWndProc = PaintOnceProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PaintOnceChild";
    RegisterClassW(&wc);
    RECT client{};
    GetClientRect(hwnd, &client);
    const int x = client.right / 2, y = client.bottom / 2;
    HWND child = CreateWindowExW(0, L"PaintOnceChild", L"", WS_CHILD | WS_VISIBLE, x, y, 40, 40, hwnd, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(child);
    SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    UpdateWindow(child);
    testkit::PumpPending();
    const LONG_PTR paints = GetWindowLongPtrW(child, GWLP_USERDATA);
    ASSERT_GE(paints, 1);
    EXPECT_TRUE(GetWindowLongW(hwnd, GWL_STYLE) & WS_CLIPCHILDREN);
    // The frame's whole client repainted without its children being asked to paint again, as
    // happens in the running program (the panel saw a handful of paints in a minute while the
    // frame's clock went on).
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_NOCHILDREN);
    testkit::PumpPending();
    EXPECT_EQ(GetWindowLongPtrW(child, GWLP_USERDATA), paints) << "the child was not asked to paint again";
    HDC dc = GetDC(child);
    const COLORREF seen = GetPixel(dc, 20, 20);
    ReleaseDC(child, dc);
    EXPECT_EQ(seen, RGB(255, 0, 255)) << "the frame painted over its child";
    DestroyWindow(child);
}

TEST_F(MainFrame, TheTitleRowsFitTheFrameAtItsOpeningWidth) {
    // At 1280 pixels the page buttons and the code search ran 50 pixels past the frame: the
    // search box was cut and the keyboard wizard opened under it lost its last column.
    Create();
    RECT client{};
    GetClientRect(hwnd, &client);
    ASSERT_GE(client.right, 1270);
    for (const wchar_t* row : {L"layout_mainframe_title", L"layout_mainframe_title_top_tabbtns"}) {
        SkinPlugin* layout = GetPluginByName(hwnd, row);
        ASSERT_NE(layout, nullptr) << row;
        for (int i = 0; i < layout->GetChildCount(); ++i) {
            SkinPlugin* item = layout->GetChildAt(i);
            if (!item->IsShown()) continue;
            const RECT r = item->GetRect();
            EXPECT_LE(r.right, client.right) << item->GetName();
            EXPECT_GT(r.right, r.left) << item->GetName();
        }
    }
    const RECT search = GetPluginByName(hwnd, L"edit_self_choose_stock")->GetRect();
    EXPECT_EQ(search.right - search.left, 150);
}

TEST_F(MainFrame, TheTitleAreaMaximisesAndRestores) {
    Create();
    RECT title = GetPluginByName(hwnd, L"static_mainframe_title")->GetRect();
    const LPARAM at = MAKELPARAM(title.right + 40, (title.top + title.bottom) / 2);   // off its controls
    SendMessageW(hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    EXPECT_TRUE(IsZoomed(hwnd));
    EXPECT_EQ(Control(L"chk_mainframe_sysbtns_max_restore").check, 1);
    SendMessageW(hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    EXPECT_FALSE(IsZoomed(hwnd));
    EXPECT_EQ(Control(L"chk_mainframe_sysbtns_max_restore").check, 0);
    Click(hwnd, L"chk_mainframe_sysbtns_max_restore");
    EXPECT_TRUE(IsZoomed(hwnd));
    Click(hwnd, L"chk_mainframe_sysbtns_max_restore");
    EXPECT_FALSE(IsZoomed(hwnd));
}

// The skin repaints the whole frame when the mouse moves onto one of its buttons; the page the
// frame shows must not be painted over by that (it would stay covered until it next draws itself).
TEST_F(MainFrame, AHoverOverTheTitleLeavesTheShownPageAsItWas) {
    Create();
    ASSERT_NE(Hosted(), nullptr);
    // The window the user sees in the middle of the page (the page or one of its children).
    RECT host = {};
    GetClientRect(Hosted(), &host);
    POINT at = {host.right / 2, host.bottom / 2};
    HWND page = Hosted();
    for (HWND child; (child = ChildWindowFromPointEx(page, at, CWP_SKIPINVISIBLE)) && child != page;) {
        MapWindowPoints(page, child, &at, 1);
        page = child;
    }
    // A colour the skin never paints, put there as that window's own picture.
    const COLORREF mark = RGB(7, 99, 201);
    auto pixel = [&] {
        HDC dc = GetDC(page);
        const COLORREF c = GetPixel(dc, at.x, at.y);
        ReleaseDC(page, dc);
        return c;
    };
    HDC dc = GetDC(page);
    HBRUSH brush = CreateSolidBrush(mark);
    RECT spot = {at.x - 5, at.y - 5, at.x + 5, at.y + 5};
    FillRect(dc, &spot, brush);
    DeleteObject(brush);
    ReleaseDC(page, dc);
    ASSERT_EQ(pixel(), mark);

    RECT capture = GetPluginByName(hwnd, L"btn_mainframe_title_top_tabbtns_environment_page_options")->GetRect();
    SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM((capture.left + capture.right) / 2, (capture.top + capture.bottom) / 2));
    UpdateWindow(hwnd);
    EXPECT_EQ(pixel(), mark);
}

// The user's layout: kept in the account's configuration when the frame goes, and the next
// frame comes back there, maximised when it was, on a screen whatever the file says.
TEST_F(MainFrame, TheLayoutComesBackFromTheUsersConfigurationOnAScreen) {
    const std::wstring userConfig = home.File(L"config\\user.conf");
    wcsncpy(__iniUserConfig__, userConfig.c_str(), MAX_PATH - 1);
    struct Forget {
        ~Forget() { __iniUserConfig__[0] = L'\0'; }
    } forget;
    auto close = [&] {
        if (frame && IsWindow(hwnd)) frame->DestroyWindow();
        testkit::PumpPending();
        MakeStores();
    };
    auto open = [&](int* show) {
        frame = new CMainFrame;
        ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
        hwnd = frame->m_hWnd;
        *show = frame->RestorePlacement();
        frame->ShowWindow(*show);
        testkit::PumpPending();
    };
    auto reopen = [&](int* show) {
        close();
        open(show);
    };
    auto key = [&](const wchar_t* name) {
        return GetPrivateProfileIntW(L"mainframe", name, -1, userConfig.c_str());
    };
    const RECT moved = {60, 50, 960, 650};
    int show = 0;
    reopen(&show);
    EXPECT_EQ(show, SW_SHOW) << "nothing saved yet";
    SetWindowPos(hwnd, nullptr, moved.left, moved.top, 900, 600, SWP_NOZORDER);
    reopen(&show);
    EXPECT_EQ(key(L"left"), 60u);
    EXPECT_EQ(key(L"bottom"), 650u);
    EXPECT_EQ(key(L"maximized"), 0u);
    RECT r = {};
    GetWindowRect(hwnd, &r);
    EXPECT_TRUE(EqualRect(&r, &moved)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;

    // Maximised, then hidden in the notification area: still maximised over its normal rectangle.
    Click(hwnd, L"chk_mainframe_sysbtns_max_restore");
    ASSERT_TRUE(IsZoomed(hwnd));
    frame->HideToTray();
    reopen(&show);
    EXPECT_EQ(key(L"maximized"), 1u);
    EXPECT_EQ(key(L"right"), 960u);
    EXPECT_EQ(show, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsZoomed(hwnd));
    EXPECT_EQ(Control(L"chk_mainframe_sysbtns_max_restore").check, 1) << "the button shows the maximised frame";
    Click(hwnd, L"chk_mainframe_sysbtns_max_restore");
    EXPECT_FALSE(IsZoomed(hwnd));
    GetWindowRect(hwnd, &r);
    EXPECT_TRUE(EqualRect(&r, &moved)) << "restoring goes back to the saved rectangle";

    // A rectangle saved on a screen that is gone: the frame comes up whole on this one.
    close();
    WritePrivateProfileStringW(L"mainframe", L"left", L"6000", userConfig.c_str());
    WritePrivateProfileStringW(L"mainframe", L"right", L"6900", userConfig.c_str());
    WritePrivateProfileStringW(L"mainframe", L"top", L"-5000", userConfig.c_str());
    WritePrivateProfileStringW(L"mainframe", L"bottom", L"-4400", userConfig.c_str());
    WritePrivateProfileStringW(L"mainframe", L"maximized", L"0", userConfig.c_str());
    open(&show);
    EXPECT_EQ(show, SW_SHOW);
    GetWindowRect(hwnd, &r);
    MONITORINFO screen = {sizeof screen};
    GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &screen);
    RECT inside = {};
    IntersectRect(&inside, &r, &screen.rcWork);
    EXPECT_TRUE(EqualRect(&inside, &r)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    EXPECT_EQ(r.right - r.left, 900);
    EXPECT_EQ(r.bottom - r.top, 600);
}

TEST_F(MainFrame, TabsThatDoNotFitAreHiddenAndComeBackToTheFront) {
    Create();
    std::vector<int> pages;
    for (int i = 0; i < 9; ++i) pages.push_back(frame->OpenEnlargedPage(L"放大窗口", false, false));
    // Newest first; the oldest tabs no longer fit into the bar.
    std::vector<int> order, shown;
    PageTabBar bar(hwnd);
    bar.ForEachPageTab([&](SkinPlugin* t) {
        order.push_back(PageTabBar::PageOf(t));
        if (t->IsShown()) shown.push_back(PageTabBar::PageOf(t));
    });
    ASSERT_EQ(order.size(), 9u);
    EXPECT_EQ(order.front(), pages.back());
    ASSERT_GT(shown.size(), 1u);
    ASSERT_LT(shown.size(), 9u) << "the bar holds fewer than nine tabs";
    EXPECT_EQ(shown.front(), pages.back());
    RECT barRect = bar.Bar()->GetRect();
    for (int page : shown) EXPECT_LE(bar.TabOf(page)->GetRect().bottom, barRect.bottom) << page;

    // Opening the page of a hidden tab puts that tab first, shown and checked.
    const int hidden = pages.front();
    EXPECT_FALSE(bar.TabOf(hidden)->IsShown());
    frame->OpenPageTab(L"放大窗口", hidden);
    EXPECT_TRUE(bar.TabOf(hidden)->IsShown());
    EXPECT_TRUE(bar.TabOf(hidden)->GetCheck());
    EXPECT_EQ(bar.FixedTab()->GetNextPlugin(), bar.TabOf(hidden));
    EXPECT_EQ(frame->CurrentPageId(), hidden);
}

TEST_F(MainFrame, ClosingATabShowsTheNextTabElseThePrevious) {
    Create();
    const int a = frame->OpenEnlargedPage(L"A", false, false);
    const int b = frame->OpenEnlargedPage(L"B", false, false);
    const int c = frame->OpenEnlargedPage(L"C", false, false);   // bar: fixed, C, B, A
    auto bar = [&] { return PageTabBar(hwnd); };
    auto close = [&](int page) { SkinTest_Click(TabCloseButton(GetPluginByName(hwnd, TabName(page).c_str()))); };

    frame->OpenPageTab(L"B", b);   // a visible tab is only checked: fixed, C, B, A
    EXPECT_EQ(bar().FixedTab()->GetNextPlugin(), GetPluginByName(hwnd, TabName(c).c_str()));
    close(b);
    EXPECT_EQ(GetPluginByName(hwnd, TabName(b).c_str()), nullptr);
    EXPECT_EQ(frame->PageWindow(b), nullptr) << "the page went with its tab";
    EXPECT_EQ(CheckedPage(), a) << "the next tab";
    EXPECT_EQ(frame->CurrentPageId(), a);

    close(a);                      // the last tab: the previous one
    EXPECT_EQ(CheckedPage(), c);
    EXPECT_EQ(GetDlgCtrlID(Hosted()), c);

    close(c);                      // the only page tab: back to page 100
    EXPECT_EQ(CheckedPage(), kMainPageId);
    EXPECT_EQ(Hosted(), frame->MainView()->m_hWnd);

    // Closing a tab that is not in front leaves the page in front alone.
    const int d = frame->OpenEnlargedPage(L"D", false, false);
    const int e = frame->OpenEnlargedPage(L"E", false, false);
    close(d);
    EXPECT_EQ(frame->CurrentPageId(), e);
}

TEST_F(MainFrame, APressOnATabsCloseButtonNeverPicksItForADrag) {
    Create();
    const int page = frame->OpenEnlargedPage(L"放大窗口", false, false);
    SkinPlugin* tab = GetPluginByName(hwnd, TabName(page).c_str());
    RECT body = tab->GetRect(), button = TabCloseButton(tab)->GetRect();
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((body.left + body.right) / 2, body.top + 10));
    EXPECT_EQ(frame->DragCandidate(), tab);
    SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM((body.left + body.right) / 2, body.top + 10));
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((button.left + button.right) / 2, (button.top + button.bottom) / 2));
    EXPECT_EQ(frame->DragCandidate(), nullptr);
    SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM((button.left + button.right) / 2, (button.top + button.bottom) / 2));
}

TEST_F(MainFrame, ListTitlesAreBrokenIntoTheTab) {
    Create();
    const int page = frame->OpenEnlargedPage(L"放大窗口", false, false);
    struct Case {
        const wchar_t *title, *text, *tip;
    } cases[] = {
        {L" 上海黄金现货 ", L"上海\r黄金\r现货", L"上海黄金现货"},
        {L"上海黄金T", L"上海\r黄金T", L"上海黄金T"},
        {L"黄金", L"黄金", L"黄金"},
        {L"*自选股", L"*\r自选股", L"*自选股"},
    };
    for (const Case& c : cases) {
        SendMessageW(hwnd, WM_LIST_TITLE, page, reinterpret_cast<LPARAM>(c.title));
        SkinPlugin* tab = GetPluginByName(hwnd, TabName(page).c_str());
        EXPECT_STREQ(tab->GetText(), c.text);
        EXPECT_STREQ(tab->GetTip(), c.tip);
    }
    // A page without a tab but with a window of its own gets the text as its title.
    HWND own = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    frame->AddIndependentWindow(4242, own);
    SendMessageW(hwnd, WM_LIST_TITLE, 4242, reinterpret_cast<LPARAM>(L"上海黄金现货"));
    wchar_t text[64] = {};
    GetWindowTextW(own, text, 64);
    EXPECT_STREQ(text, L"上海\r黄金\r现货");
    frame->RemoveIndependentWindow(4242);
    DestroyWindow(own);
}

TEST_F(MainFrame, TypingAnywhereStartsTheCodeSearchAndKeysGoToThePage) {
    Create();
    SetForegroundWindow(hwnd);
    SetFocus(hwnd);
    MSG key = {hwnd, WM_KEYDOWN, 'A', 0};
    EXPECT_FALSE(frame->PreTranslateMessage(&key)) << "the key goes on, to the search box";
    SkinPlugin* focus = GetFocusPlugin(hwnd);
    ASSERT_NE(focus, nullptr);
    EXPECT_STREQ(focus->GetName(), L"edit_self_choose_stock");
    EXPECT_STREQ(Control(L"edit_self_choose_stock").text, L"");
    EXPECT_EQ(key.hwnd, GetFocus());
    // A click elsewhere puts the hint back.
    MSG click = {hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(600, 400)};
    frame->PreTranslateMessage(&click);
    EXPECT_STREQ(Control(L"edit_self_choose_stock").text, L"代码/名称/简称");
    EXPECT_STRNE(GetFocusPlugin(hwnd) ? GetFocusPlugin(hwnd)->GetName() : L"", L"edit_self_choose_stock");

    // Navigation keys typed in the frame go to the module of the page in front.
    struct Forwarded {
        std::vector<WPARAM> keys;
    } forwarded;
    const HWND module = frame->CurrentPageWindow();
    ASSERT_NE(module, nullptr);
    SetPropW(module, L"frame_test_forward", &forwarded);
    auto* old = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        module, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_KEY_FORWARD) static_cast<Forwarded*>(GetPropW(h, L"frame_test_forward"))->keys.push_back(w);
            return CallWindowProcW(reinterpret_cast<WNDPROC>(GetPropW(h, L"frame_test_old")), h, m, w, l);
        })));
    SetPropW(module, L"frame_test_old", reinterpret_cast<HANDLE>(old));
    for (UINT vk : {(UINT)VK_DOWN, (UINT)VK_RETURN, (UINT)VK_PRIOR, (UINT)0x51}) SendMessageW(hwnd, WM_KEYDOWN, vk, 0);
    testkit::PumpPending();
    EXPECT_EQ(forwarded.keys, (std::vector<WPARAM>{VK_DOWN, VK_RETURN, VK_PRIOR}));
    SetWindowLongPtrW(module, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
    RemovePropW(module, L"frame_test_forward");
    RemovePropW(module, L"frame_test_old");
}

TEST_F(MainFrame, ClearingTheCacheEmptiesItsFoldersAfterAsking) {
    CreateDirectoryW(home.File(L"data\\SGAUT+D").c_str(), nullptr);
    CreateDirectoryW(home.File(L"data\\SGAUT+D\\daily").c_str(), nullptr);
    ASSERT_TRUE(home.Write(L"data\\SGAUT+D\\daily\\SGAUT+D.quote", "bars"));
    ASSERT_TRUE(home.Write(L"cache\\market\\SG.cache", "snapshots"));
    ASSERT_TRUE(home.Write(L"cache\\minute\\SGAUT+D.quote", "minutes"));
    ASSERT_TRUE(home.Write(L"cache\\codelist.cache", "kept"));
    Create();
    {
        PromptAnswerer no(IDCANCEL);
        Click(hwnd, L"btn_mainframe_title_top_tabbtns_environment_page_paint_tool");
        EXPECT_EQ(no.messages, std::vector<std::wstring>{L" 你确定要清空缓存吗？"});
    }
    EXPECT_EQ(home.Read(L"cache\\minute\\SGAUT+D.quote"), "minutes") << "nothing goes without the user's word";
    {
        PromptAnswerer yes(IDOK);
        Click(hwnd, L"btn_mainframe_title_top_tabbtns_environment_page_paint_tool");
    }
    EXPECT_FALSE(FolderExist(home.File(L"data\\SGAUT+D").c_str()));
    EXPECT_EQ(GetFileAttributesW(home.File(L"cache\\market\\SG.cache").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW(home.File(L"cache\\minute\\SGAUT+D.quote").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(FolderExist(home.File(L"data").c_str()));
    EXPECT_TRUE(FolderExist(home.File(L"cache\\minute").c_str()));
    EXPECT_EQ(home.Read(L"cache\\codelist.cache"), "kept") << "only the three folders";
}

TEST_F(MainFrame, StatusMessagesSetTheConnectionIndicator) {
    Create();
    SendMessageW(hwnd, WM_STATUS_TEXT, QUOR_STATUS_CONNECTION_LOST, reinterpret_cast<LPARAM>(L"连接中断，请检查网络设置！"));
    EXPECT_STREQ(Control(L"mainframe_status_bar_app_state_btn").text, L"连接断开");
    EXPECT_STREQ(Control(L"mainframe_status_bar_app_state_btn").style, L"mainframe_status_bar_app_break");
    // The store's messages carry a slot of its status ring: the slot's text shows in the status
    // bar, whichever of the two codes brought it, and the indicator stays as the link left it.
    const struct {
        WPARAM id;
        const wchar_t* text;
    } notices[] = {
        {QUOR_STATUS_COMMON_DATA, L"[上海]初始化开始..."},
        {QUOR_STATUS_COMMON_DATA, L"复权因子初始化结束:异常"},
        {QUOR_STATUS_STORE_NOTICE, L"初始化失败"},
    };
    for (const auto& n : notices) {
        SendMessageW(hwnd, WM_STATUS_TEXT, QUOR_STATUS_CONNECTION_LOST, reinterpret_cast<LPARAM>(L"连接中断"));
        _commonData->postMainframeStatusMessage(n.id, nullptr, n.text);
        testkit::PumpPending();
        EXPECT_STREQ(Control(L"mainframe_status_bar_app_state_btn").text, L"连接断开");
        EXPECT_STREQ(Control(L"mainframe_status_bar_app_state_btn").style, L"mainframe_status_bar_app_break");
        EXPECT_STREQ(Control(L"static_mainframe_status_bar_message").text, n.text);
        EXPECT_TRUE(Control(L"static_mainframe_status_bar_message").visible);
    }
    // A slot outside the ring, or one without text, leaves the shown text as it is.
    SendMessageW(hwnd, WM_STATUS_TEXT, QUOR_STATUS_COMMON_DATA, 100000);
    _commonData->postMainframeStatusMessage(QUOR_STATUS_COMMON_DATA, nullptr, L"");
    testkit::PumpPending();
    EXPECT_STREQ(Control(L"static_mainframe_status_bar_message").text, L"初始化失败");
    // The store's messages carry a ring slot, not text, and go on while the line is down: they
    // leave the indicator as the communication thread last set it.
    struct Step { WPARAM code; LPARAM text; const wchar_t* shows; const wchar_t* style; };
    const Step steps[] = {
        {QUOR_STATUS_COMMON_DATA, 3, L"连接断开", L"mainframe_status_bar_app_break"},
        {QUOR_STATUS_STORE_NOTICE, 4, L"连接断开", L"mainframe_status_bar_app_break"},
        {QUOR_STATUS_CONNECTION_RESTORED, reinterpret_cast<LPARAM>(L"用户重新登录成功。"), L"连接正常",
         L"mainframe_status_bar_app_text"},
        {QUOR_STATUS_COMMON_DATA, 3, L"连接正常", L"mainframe_status_bar_app_text"},
        {QUOR_STATUS_CONNECTION_LOST, reinterpret_cast<LPARAM>(L" 用户重新登录失败，文件读取失败，请稍候重试！"), L"连接断开",
         L"mainframe_status_bar_app_break"},
        {QUOR_STATUS_STORE_NOTICE, 4, L"连接断开", L"mainframe_status_bar_app_break"},
        {QUOR_STATUS_CONNECTION_RESTORED, reinterpret_cast<LPARAM>(L"用户重新登录成功。"), L"连接正常",
         L"mainframe_status_bar_app_text"},
    };
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
        SCOPED_TRACE(i);
        SendMessageW(hwnd, WM_STATUS_TEXT, steps[i].code, steps[i].text);
        EXPECT_STREQ(Control(L"mainframe_status_bar_app_state_btn").text, steps[i].shows);
        EXPECT_STREQ(Control(L"mainframe_status_bar_app_state_btn").style, steps[i].style);
    }

    // Logged in elsewhere: the user is told, with the warning about the password.
    _mySocket.m_kicked = 1;
    {
        PromptAnswerer answerer(IDCANCEL);
        SendMessageW(hwnd, WM_STATUS_TEXT, QUOR_STATUS_CONNECTION_LOST,
                     reinterpret_cast<LPARAM>(L"您的账户在另一地点登录，您被迫下线！"));
        ASSERT_EQ(answerer.messages.size(), 1u);
        EXPECT_EQ(answerer.messages[0],
                  L"您的账户在另一地点登录，您被迫下线！\r\n如果这不是您本人的操作，那么您的密码可能泄露\r\n");
    }
    // A re-login that refused the account: the user is told why.
    _mySocket.m_kicked = kSessionAccountRefused;
    {
        PromptAnswerer answerer(IDCANCEL);
        SendMessageW(hwnd, WM_STATUS_TEXT, QUOR_STATUS_CONNECTION_LOST,
                     reinterpret_cast<LPARAM>(L" 用户重新登录失败，输入密码错误，请重新输入！"));
        ASSERT_EQ(answerer.messages.size(), 1u);
        EXPECT_EQ(answerer.messages[0], L" 用户重新登录失败，输入密码错误，请重新输入！");
    }
    _mySocket.m_kicked = 0;
}

// 退出 from the tray menu while one of the frame's own prompts is up: the frame stays until the
// prompt has returned (its handler is still running in the frame), then closes.
namespace {
bool g_wizardUp = false;
bool WizardUp(WorkspaceFrame*) { return g_wizardUp; }

// Answers the next prompt after choosing 退出 in the tray menu under it, and notes whether the
// frame was still there when the prompt was answered.
class ExitDuringPrompt {
public:
    explicit ExitDuringPrompt(HWND frame) : m_frame(frame) {
        s_current = this;
        m_timer = SetTimer(nullptr, 0, 10, &ExitDuringPrompt::Tick);
    }
    ~ExitDuringPrompt() {
        KillTimer(nullptr, m_timer);
        s_current = nullptr;
    }
    std::vector<std::wstring> messages;
    bool frameThereWhenAnswered = false;

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        ExitDuringPrompt* self = s_current;
        HWND prompt = self ? OpenPrompt(nullptr) : nullptr;
        if (!prompt || prompt == self->m_answered) return;
        if (self->m_exitSent != prompt) {
            self->m_exitSent = prompt;
            SendMessageW(self->m_frame, WM_COMMAND, kTrayExitCommand, 0);
            return;   // the close it posts is handled before the next tick
        }
        self->m_answered = prompt;
        self->frameThereWhenAnswered = IsWindow(self->m_frame) != 0;
        self->messages.push_back(PromptMessage(prompt));
        Click(prompt, L"btn_system_prompt_dlg_close_window");
    }
    static inline ExitDuringPrompt* s_current = nullptr;
    HWND m_frame;
    UINT_PTR m_timer = 0;
    HWND m_exitSent = nullptr, m_answered = nullptr;
};
}  // namespace

TEST_F(MainFrame, ExitFromTheTrayWaitsForAPromptOfTheFrame) {
    const ViewsWiring saved = InstalledViews();
    ViewsWiring wiring = saved;
    wiring.windows.wizardOpen = &WizardUp;
    InstallViews(wiring);
    const std::wstring upgrade = L"Corvane贵金属终端需要升级。\r\n为了不影响您的正常使用，请关闭软件重新登录。";
    const struct {
        const char* what;
        std::function<void(CMainFrame*, HWND)> prompt;
        std::wstring message;
    } cases[] = {
        {"logged in elsewhere",
         [](CMainFrame*, HWND h) {
             _mySocket.m_kicked = 1;
             SendMessageW(h, WM_STATUS_TEXT, QUOR_STATUS_CONNECTION_LOST, reinterpret_cast<LPARAM>(L"您被迫下线！"));
             _mySocket.m_kicked = 0;
         },
         L"您被迫下线！\r\n如果这不是您本人的操作，那么您的密码可能泄露\r\n"},
        {"the upgrade notice", [&](CMainFrame* f, HWND) { f->ShowUpgradePrompt(upgrade); }, upgrade},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Create();
        {
            ExitDuringPrompt exit(hwnd);
            c.prompt(frame, hwnd);
            ASSERT_EQ(exit.messages.size(), 1u);
            EXPECT_EQ(exit.messages[0], c.message);
            EXPECT_TRUE(exit.frameThereWhenAnswered) << "the frame waited for its prompt";
        }
        EXPECT_TRUE(testkit::PumpUntil([&] { return !IsWindow(hwnd); }, 10000)) << "then it closed";
        frame = nullptr;
        DrainQuit();
    }

    // The upgrade notice waits while the keyboard wizard's popup is up, and comes once it is gone.
    Create();
    g_wizardUp = true;
    {
        PromptAnswerer answerer(IDCANCEL);
        frame->ShowUpgradePrompt(upgrade);
        testkit::PumpUntil([] { return false; }, 1500);   // must not come: only a short look
        EXPECT_TRUE(answerer.messages.empty()) << "not over the wizard's popup";
        g_wizardUp = false;
        EXPECT_TRUE(testkit::PumpUntil([&] { return answerer.messages.size() == 1; }, 10000));
        ASSERT_EQ(answerer.messages.size(), 1u);
        EXPECT_EQ(answerer.messages[0], upgrade);
        testkit::PumpUntil([] { return false; }, 1500);
        EXPECT_EQ(answerer.messages.size(), 1u) << "shown once";
    }
    InstallViews(saved);
}

TEST_F(MainFrame, CloseHidesToTheNotificationAreaOrAsksFirst) {
    Create();
    bremind = 0;
    bTray = 1;
    // A tip that shows when the frame goes (a chart's bar values under the pointer) goes with it.
    HWND tip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP, 10, 10, 100, 100, hwnd, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(tip, nullptr);
    ::ShowWindow(tip, SW_SHOWNOACTIVATE);
    {
        testkit::HideWatch watch(hwnd, tip);
        Click(hwnd, L"btn_mainframe_sysbtns_close");
        EXPECT_TRUE(watch.hidden());
        EXPECT_FALSE(watch.otherShownThen()) << "the frame went while a tip of it still showed";
    }
    EXPECT_TRUE(frame->InTray());
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_FALSE(IsWindowVisible(tip)) << "a tip stays on the desktop";
    SendMessageW(hwnd, WM_TRAY_NOTIFY, 7, WM_LBUTTONDBLCLK);   // another icon: nothing
    EXPECT_FALSE(IsWindowVisible(hwnd));
    SendMessageW(hwnd, WM_TRAY_NOTIFY, kTrayIconId, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_FALSE(frame->InTray());

    frame->HideToTray();
    SendMessageW(hwnd, WM_COMMAND, kTrayOpenCommand, 0);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_FALSE(frame->InTray());

    // Asking first: cancel keeps the window.
    bremind = 1;
    bTray = 0;
    {
        PromptAnswerer answerer(IDCANCEL);
        Click(hwnd, L"btn_mainframe_sysbtns_close");
        EXPECT_EQ(answerer.messages.size(), 1u);
    }
    testkit::PumpPending();
    EXPECT_TRUE(IsWindow(hwnd));

    // The tray menu's exit ends the frame.
    frame->HideToTray();
    SendMessageW(hwnd, WM_COMMAND, kTrayExitCommand, 0);
    EXPECT_FALSE(frame->InTray());
    EXPECT_TRUE(testkit::PumpUntil([&] { return !IsWindow(hwnd); }));
    frame = nullptr;
    bremind = 1;
    bTray = 0;
}

// ---- bottom index bar --------------------------------------------------------------------------

namespace {

tagStockBaseIndex Instrument(int market, int position, const char* code, const wchar_t* name, int decimals) {
    tagStockBaseIndex r = {};
    r.key = (uint64_t)market | (uint64_t)decimals << 16;
    strncpy(r.code, code, sizeof r.code - 1);
    wcsncpy(r.wname, name, 20);
    r.listPos = (uint16_t)position;
    return r;
}

void PutMarket(int market, const std::vector<tagStockBaseIndex>& records, const std::vector<tagMARKETDATABase>& snaps) {
    ASSERT_EQ(_dataQuote->SetStockCodeList(market, records.data(), (int)records.size(), 16), 1);
    ASSERT_EQ(_dataQuote->SetMarketSnapShot(market, snaps.data(), (int)snaps.size(), 16), 1);
}

tagMARKETDATABase Quote(int32_t last, int32_t preClose) {
    tagMARKETDATABase s = {};
    s.last = last;
    s.preClose = preClose;
    return s;
}

// A pushed tick as the decoders leave it: the snapshot in the array and in a ring slot.
long Push(int market, int position, const tagMARKETDATABase& snap) {
    _dataQuote->SetMarketSnapShotByIndex(market, position, snap);
    const tagItemIndex item = (tagItemIndex)market << 14 | (tagItemIndex)position << 19;
    return _dataQuote->cacheMktSnapshot(&item, snap);
}

// The store holds the bar's five instruments and nothing else.
void PutBottomBarMarkets() {
    for (int m = 0; m < kQuorMarketSlots; ++m) _dataQuote->SetStockCodeList(m, nullptr, 0, 0);
    PutMarket(8, {Instrument(8, 0, "XAGUSD", L"伦敦银", 3)}, {Quote(30126, 30000)});
    PutMarket(7, {Instrument(7, 0, "AUT+D", L"黄金延期", 2), Instrument(7, 1, "AGT+D", L"白银延期", 0)},
              {Quote(0, 56000), Quote(7400, 7450)});
    PutMarket(0, {Instrument(0, 0, "000001", L"上证指数", 2)}, {Quote(330000, 330000)});
    PutMarket(1, {Instrument(1, 0, "399300", L"沪深300", 2)}, {Quote(400000, 390000)});
}

}  // namespace

TEST_F(MainFrame, BottomBarShowsItsFourInstrumentsAndFollowsTheirTicks) {
    PutBottomBarMarkets();
    Create();

    struct Column {
        const wchar_t *name, *price, *percent, *change, *style;
    } expected[] = {
        {L"伦敦银", L"30.13", L"+0.42%", L"+0.13", L"minute_chart_frame_wnd_mid_red_style"},
        {L"黄金延期", L"560.00", L"+0.00%", L"0.00", L"minute_chart_frame_wnd_center_text_style"},
        {L"白银延期", L"7400.00", L"-0.67%", L"-50.00", L"minute_chart_frame_wnd_mid_green_style"},
        {L"上证指数", L"3300.00", L"+0.00%", L"0.00", L"minute_chart_frame_wnd_center_text_style"},
    };
    auto cell = [&](const wchar_t* kind, int column, int part) {
        return Control(std::wstring(kind) + L"_bottom_col_" + std::to_wstring(column) + L"_" + std::to_wstring(part));
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_STREQ(cell(L"static", i + 1, 1).text, expected[i].name);
        EXPECT_STREQ(cell(L"static", i + 1, 2).text, expected[i].price);
        EXPECT_STREQ(cell(L"static", i + 1, 3).text, expected[i].percent);
        EXPECT_STREQ(cell(L"button", i + 1, 4).text, expected[i].change);
        EXPECT_STREQ(cell(L"static", i + 1, 2).style, expected[i].style);
        EXPECT_STREQ(cell(L"static", i + 1, 3).style, expected[i].style);
        EXPECT_STREQ(cell(L"button", i + 1, 4).style, expected[i].style);
    }

    // A tick of a column's instrument shows in that column only.
    SendMessageW(hwnd, WM_SUBSCRIBE_DATA_MAINFRAME, 0x20003, Push(7, 0, Quote(56500, 56000)));
    EXPECT_STREQ(cell(L"static", 2, 2).text, L"565.00");
    EXPECT_STREQ(cell(L"button", 2, 4).text, L"+5.00");
    EXPECT_STREQ(cell(L"static", 2, 3).style, L"minute_chart_frame_wnd_mid_red_style");
    // One that no column shows (399300) changes nothing; neither does a slot outside the ring.
    _dataQuote->SetMarketSnapShotByIndex(8, 0, Quote(29000, 30000));
    SendMessageW(hwnd, WM_SUBSCRIBE_DATA_MAINFRAME, 0x20003, Push(1, 0, Quote(410000, 390000)));
    SendMessageW(hwnd, WM_SUBSCRIBE_DATA_MAINFRAME, 0x20003, 70000);
    EXPECT_STREQ(cell(L"static", 1, 2).text, L"30.13");

    // After a market's code list is rebuilt the columns find their instruments again.
    PutMarket(7, {Instrument(7, 0, "AGT+D", L"白银延期", 0), Instrument(7, 1, "AUT+D", L"黄金延期", 2)},
              {Quote(7500, 7450), Quote(57000, 56000)});
    frame->Bottom().RefreshPositions();
    EXPECT_EQ(frame->Bottom().entry(1).position, 1);
    EXPECT_STREQ(cell(L"static", 2, 1).text, L"黄金延期");
    EXPECT_STREQ(cell(L"static", 2, 2).text, L"570.00");
    EXPECT_STREQ(cell(L"static", 3, 1).text, L"白银延期");
    EXPECT_STREQ(cell(L"static", 3, 2).text, L"7500.00");
    // A market that lost the instrument leaves its column as it was.
    PutMarket(0, {Instrument(0, 0, "600000", L"浦发银行", 2)}, {Quote(1000, 1000)});
    frame->Bottom().RefreshPositions();
    EXPECT_EQ(frame->Bottom().entry(3).position, -1);
    EXPECT_STREQ(cell(L"static", 4, 1).text, L"上证指数");
}

// The frame takes the bar's ticks of a fan-out pass as one block: every tick in it shows in its
// column (one that no column shows, or a slot outside the ring, changes nothing), and the block is
// freed.
TEST_F(MainFrame, TheBottomBarTakesTheTicksOfAPassAsOneBlock) {
    PutBottomBarMarkets();
    Create();
    ASSERT_TRUE(liveBlockAccepted(hwnd));
    auto price = [&](int column) { return std::wstring(Control(L"static_bottom_col_" + std::to_wstring(column) + L"_2").text); };
    const size_t outstanding = liveBlocksOutstanding();
    const LiveItem items[] = {{0x20003, (uint32_t)Push(8, 0, Quote(30500, 30000))},
                              {0x20003, (uint32_t)Push(1, 0, Quote(410000, 390000))},
                              {0x20003, 70000},
                              {0x20003, (uint32_t)Push(7, 1, Quote(7300, 7450))}};
    LiveBlock* block = liveBlockNew(this, hwnd, WM_SUBSCRIBE_DATA_MAINFRAME, items, 4);
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(PostMessageW(hwnd, WM_LIVE_BLOCK, block->count, (LPARAM)block));
    EXPECT_TRUE(testkit::PumpUntil([&] { return liveBlocksOutstanding() == outstanding; }, 10000)) << "taken and freed";
    EXPECT_EQ(price(1), L"30.50");
    EXPECT_EQ(price(3), L"7300.00");
    EXPECT_EQ(price(2), L"560.00") << "a column without a tick stays as it was";
}

// Every part of a column follows its ticks block after block: its texts, and the colour of its
// price, percentage and change together (up red, down green, unchanged plain), whichever of them
// a tick moves; its name and the other columns stay as they are.
TEST_F(MainFrame, TheBottomBarColumnFollowsItsTicksBlockAfterBlock) {
    PutBottomBarMarkets();
    Create();
    auto cell = [&](const wchar_t* kind, int column, int part) {
        return Control(std::wstring(kind) + L"_bottom_col_" + std::to_wstring(column) + L"_" + std::to_wstring(part));
    };
    const wchar_t kRed[] = L"minute_chart_frame_wnd_mid_red_style", kGreen[] = L"minute_chart_frame_wnd_mid_green_style",
                  kPlain[] = L"minute_chart_frame_wnd_center_text_style";
    struct Case {
        int64_t last;
        const wchar_t *price, *percent, *change, *style;
    } cases[] = {
        {30500, L"30.50", L"+1.67%", L"+0.50", kRed},
        {29000, L"29.00", L"-3.33%", L"-1.00", kGreen},
        {29000, L"29.00", L"-3.33%", L"-1.00", kGreen},   // the same quote again
        {30000, L"30.00", L"+0.00%", L"0.00", kPlain},
        {29990, L"29.99", L"-0.03%", L"-0.01", kGreen},
        {30010, L"30.01", L"+0.03%", L"+0.01", kRed},
    };
    const size_t outstanding = liveBlocksOutstanding();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        const LiveItem items[] = {{0x20003, (uint32_t)Push(1, 0, Quote(410000, 390000))},
                                  {0x20003, (uint32_t)Push(8, 0, Quote(c.last, 30000))}};
        LiveBlock* block = liveBlockNew(this, hwnd, WM_SUBSCRIBE_DATA_MAINFRAME, items, 2);
        ASSERT_NE(block, nullptr);
        ::SendMessageW(hwnd, WM_LIVE_BLOCK, block->count, (LPARAM)block);
        EXPECT_EQ(liveBlocksOutstanding(), outstanding);
        EXPECT_STREQ(cell(L"static", 1, 1).text, L"伦敦银");
        EXPECT_STREQ(cell(L"static", 1, 2).text, c.price);
        EXPECT_STREQ(cell(L"static", 1, 3).text, c.percent);
        EXPECT_STREQ(cell(L"button", 1, 4).text, c.change);
        EXPECT_STREQ(cell(L"static", 1, 2).style, c.style);
        EXPECT_STREQ(cell(L"static", 1, 3).style, c.style);
        EXPECT_STREQ(cell(L"button", 1, 4).style, c.style);
        EXPECT_STREQ(cell(L"static", 3, 2).text, L"7400.00") << "another column stays as it was";
        EXPECT_STREQ(cell(L"static", 3, 2).style, kGreen);
    }
}

// Most ticks leave every column's texts as they are (a volume moved): the bar is then not painted
// again; a tick that changes a column still is, whether alone or in a block.
TEST_F(MainFrame, TheBottomBarIsRedrawnOnlyWhenAColumnChanged) {
    PutBottomBarMarkets();
    Create();
    testkit::PumpPending();
    SkinControlInfo bar{};
    ASSERT_TRUE(SkinTest_GetInfo(SkinTest_FindControl(hwnd, L"layout_right_view_bottom"), &bar));
    auto barAsked = [&] {
        HRGN update = ::CreateRectRgn(0, 0, 0, 0);
        const bool asked = ::GetUpdateRgn(hwnd, update, FALSE) != NULLREGION && ::RectInRegion(update, &bar.rect);
        ::DeleteObject(update);
        return asked;
    };
    const size_t outstanding = liveBlocksOutstanding();
    auto block = [&](std::vector<LiveItem> items) {
        LiveBlock* b = liveBlockNew(this, hwnd, WM_SUBSCRIBE_DATA_MAINFRAME, items.data(), (uint32_t)items.size());
        ASSERT_NE(b, nullptr);
        ::SendMessageW(hwnd, WM_LIVE_BLOCK, b->count, (LPARAM)b);
        EXPECT_EQ(liveBlocksOutstanding(), outstanding);
    };
    struct Case { const char* what; std::function<void()> send; bool redrawn; const wchar_t* price1; } cases[] = {
        {"the shown quote again", [&] { SendMessageW(hwnd, WM_SUBSCRIBE_DATA_MAINFRAME, 0x20003, Push(8, 0, Quote(30126, 30000))); }, false, L"30.13"},
        {"an instrument no column shows", [&] { SendMessageW(hwnd, WM_SUBSCRIBE_DATA_MAINFRAME, 0x20003, Push(1, 0, Quote(410000, 390000))); }, false, L"30.13"},
        {"a slot outside the ring", [&] { SendMessageW(hwnd, WM_SUBSCRIBE_DATA_MAINFRAME, 0x20003, 70000); }, false, L"30.13"},
        {"a new price", [&] { SendMessageW(hwnd, WM_SUBSCRIBE_DATA_MAINFRAME, 0x20003, Push(8, 0, Quote(30500, 30000))); }, true, L"30.50"},
        {"a block of unchanged quotes", [&] { block({{0x20003, (uint32_t)Push(8, 0, Quote(30500, 30000))}, {0x20003, 70000}, {0x20003, (uint32_t)Push(7, 0, Quote(0, 56000))}}); }, false, L"30.50"},
        {"a block with one new price", [&] { block({{0x20003, (uint32_t)Push(7, 0, Quote(0, 56000))}, {0x20003, (uint32_t)Push(8, 0, Quote(30700, 30000))}}); }, true, L"30.70"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::ValidateRect(hwnd, nullptr);
        c.send();
        EXPECT_EQ(barAsked(), c.redrawn);
        EXPECT_EQ(std::wstring(Control(L"static_bottom_col_1_2").text), c.price1);
    }
}

// A tick asks for the paint of the controls whose text or colour it changed, not of the whole bar,
// and what the bar then shows is what a paint of the whole bar shows.
TEST_F(MainFrame, ATickRepaintsOnlyTheBottomBarControlsItChanged) {
    PutBottomBarMarkets();
    Create();
    ::SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    ::UpdateWindow(hwnd);
    testkit::PumpPending();
    const RECT bar = Control(L"layout_right_view_bottom").rect;
    const int w = bar.right - bar.left, h = bar.bottom - bar.top;
    ASSERT_GT(w, 0);
    auto shoot = [&](testkit::DibSurface& into) {
        HDC dc = ::GetDC(hwnd);
        ::BitBlt(into.dc(), 0, 0, w, h, dc, bar.left, bar.top, SRCCOPY);
        ::ReleaseDC(hwnd, dc);
        ::GdiFlush();
    };
    auto asked = [&](HRGN update, const std::wstring& name) {
        const RECT r = Control(name).rect;
        return ::RectInRegion(update, &r) != FALSE;
    };
    const wchar_t* const kParts[] = {L"static_bottom_col_%d_1", L"static_bottom_col_%d_2", L"static_bottom_col_%d_3",
                                     L"button_bottom_col_%d_4"};
    struct Tick {
        int market, position;
        int32_t last, preClose;
    };
    struct Case {
        const char* what;
        std::vector<Tick> ticks;
        std::set<std::wstring> repainted;   // every other control of the bar is left alone
    } cases[] = {
        {"a new price of the same direction",
         {{8, 0, 30200, 30000}},
         {L"static_bottom_col_1_2", L"static_bottom_col_1_3", L"button_bottom_col_1_4"}},
        {"a turn from up to down",
         {{8, 0, 29800, 30000}},
         {L"static_bottom_col_1_2", L"static_bottom_col_1_3", L"button_bottom_col_1_4"}},
        {"two columns in one block",
         {{7, 1, 7460, 7450}, {0, 0, 331000, 330000}},
         {L"static_bottom_col_3_2", L"static_bottom_col_3_3", L"button_bottom_col_3_4", L"static_bottom_col_4_2",
          L"static_bottom_col_4_3", L"button_bottom_col_4_4"}},
        {"an unchanged quote", {{8, 0, 29800, 30000}}, {}},
    };
    testkit::DibSurface ticked(w, h), whole(w, h);
    ASSERT_TRUE(ticked.valid() && whole.valid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::ValidateRect(hwnd, nullptr);
        std::vector<LiveItem> items;
        for (const Tick& t : c.ticks) items.push_back({0x20003, (uint32_t)Push(t.market, t.position, Quote(t.last, t.preClose))});
        LiveBlock* block = liveBlockNew(this, hwnd, WM_SUBSCRIBE_DATA_MAINFRAME, items.data(), (uint32_t)items.size());
        ASSERT_NE(block, nullptr);
        ::SendMessageW(hwnd, WM_LIVE_BLOCK, block->count, (LPARAM)block);
        quor::unique_hrgn update(::CreateRectRgn(0, 0, 0, 0));
        ::GetUpdateRgn(hwnd, update.get(), FALSE);
        for (int column = 1; column <= 4; ++column) {
            for (const wchar_t* part : kParts) {
                wchar_t name[64];
                swprintf(name, 64, part, column);
                EXPECT_EQ(asked(update.get(), name), c.repainted.count(name) == 1) << std::string(name, name + wcslen(name));
            }
        }
        ::UpdateWindow(hwnd);
        shoot(ticked);
        ::InvalidateRect(hwnd, &bar, FALSE);
        ::UpdateWindow(hwnd);
        shoot(whole);
        EXPECT_EQ(memcmp(ticked.bits(), whole.bits(), sizeof(DWORD) * w * h), 0) << "the bar differs from a whole paint";
    }
}

// ---- teardown ----------------------------------------------------------------------------------

TEST_F(MainFrame, GoesInOrderAndLeavesNothingBehind) {
    // A first frame warms up what the process keeps for good (fonts, classes, the shell's tray).
    Create();
    frame->DestroyWindow();
    testkit::PumpPending();
    MakeStores();
    const int threads = ThreadCount();
    const DWORD gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    const DWORD user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    const long skinObjects = SkinTest_LiveObjects();

    Create();
    Click(hwnd, L"btn_mainframe_title_top_tabbtns_information_page_live_news");
    frame->OpenEnlargedPage(L"放大窗口", false, false);
    frame->HideToTray();
    // The session's threads ask the server for things (blocks of their own in the request queue)
    // whenever they like: with them stopped, every block counted below is the frame's business.
    frame->Live().stopWorkerThreads();
    const long blocks = quor_memory_live_blocks();
    // A re-login reply is the frame's to release once it has been read.
    SendMessageW(hwnd, WM_RELOGIN_REPLY, 0, reinterpret_cast<LPARAM>(quor_memory_malloc(kLoginReplySize)));
    EXPECT_EQ(quor_memory_live_blocks(), blocks);
    // Frames that wait in the queue when the frame goes are released, not left behind.
    ASSERT_TRUE(PostMessageW(hwnd, WM_SOCKET_DATA, cmd_activeping, reinterpret_cast<LPARAM>(quor_memory_malloc(64))));
    ASSERT_TRUE(PostMessageW(hwnd, WM_RELOGIN_REPLY, 0, reinterpret_cast<LPARAM>(quor_memory_malloc(kLoginReplySize))));
    const HWND old = hwnd;
    frame->DestroyWindow();
    frame = nullptr;

    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_SOCKET_DATA, WM_SOCKET_DATA, PM_NOREMOVE));
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_RELOGIN_REPLY, WM_RELOGIN_REPLY, PM_NOREMOVE));
    EXPECT_FALSE(IsWindow(old));
    EXPECT_EQ(_dataQuote, nullptr);
    EXPECT_EQ(_dataFinance, nullptr);
    EXPECT_EQ(_commonData, nullptr);
    EXPECT_EQ(g_mainFrameWnd, nullptr);
    EXPECT_EQ(quorGetMainFrameDataCache(), nullptr);
    EXPECT_TRUE(testkit::PumpUntil([&] { return ThreadCount() <= threads; })) << ThreadCount() << " > " << threads;
    EXPECT_EQ(SkinTest_LiveObjects(), skinObjects);
    EXPECT_EQ(quor_memory_live_blocks(), blocks) << "the queued frames were released";
    EXPECT_LE(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), gdi);
    EXPECT_LE(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), user);
}

// ---- the live session against quotesim ---------------------------------------------------------

namespace {

// Logs in as the visitor on the program's connection, as the login dialog does, and starts the
// communication thread on it.
bool LogInForTheFrame(uint16_t port) {
    g_visitorLogin = 1;
    buildLoginRequest(_mySocket.m_login, kVisitorUser, kVisitorPassword);
    SocketExchange exchange(_mySocket, nullptr);
    QuietHost host;
    LoginProgress progress;
    quor::unique_event cancel(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    LoginJob job;
    job.host = &host;
    job.progress = &progress;
    job.cancelEvent = cancel.get();
    job.request = _mySocket.m_login;
    job.server = &exchange;
    job.connect = [port] {
        tagNetConnInfo info = {};
        strcpy(info.host, "127.0.0.1");
        info.port = port;
        return _mySocket.connect_server(&info) != 0;
    };
    loginSessionRoutine(job);
    return progress.Succeeded() && quorSocketInit(&_mySocket) == 1;
}

class LiveFrame : public MainFrame {
protected:
    void SetUp() override {
        MainFrame::SetUp();
        // The installed program is the one the server runs, whichever test ran before.
        _systemVersion = (long)quotesim::kProgramVersion;
        _updateVersion = (long)quotesim::kUpdaterVersion;
        _cacheVersion = (long)quotesim::kDataVersion;
        ASSERT_TRUE(server.Start());
    }
    void TearDown() override {
        MainFrame::TearDown();
        quorSocketExit();
        _mySocket.close();
    }
    quotesim::Server server;
};

}  // namespace

TEST_F(LiveFrame, LogsInShowsTheMarketsAndFollowsTheConnection) {
    ASSERT_TRUE(LogInForTheFrame(server.port()));
    Create();
    for (int column = 1; column <= 4; ++column) {
        const SkinControlInfo name = Control(L"static_bottom_col_" + std::to_wstring(column) + L"_1");
        const SkinControlInfo price = Control(L"static_bottom_col_" + std::to_wstring(column) + L"_2");
        EXPECT_NE(name.text[0], 0) << column;
        EXPECT_NE(std::wstring(price.text), L"") << column;
    }
    EXPECT_STREQ(Control(L"mainframe_status_bar_app_state_btn").text, L"连接正常");

    // The five instruments of the bar reach the server, and their ticks move the bar.
    const std::set<std::string> bar = {"8_XAGUSD", "7_AUT+D", "7_AGT+D", "0_000001", "1_399300"};
    auto subscribed = [&] {
        const std::set<std::string> keys = server.TickSubscriptions();
        for (const std::string& k : bar)
            if (!keys.count(k)) return false;
        return true;
    };
    ASSERT_TRUE(testkit::PumpUntil(subscribed, 10000));
    std::vector<std::wstring> before;
    for (int column = 1; column <= 4; ++column)
        before.push_back(Control(L"static_bottom_col_" + std::to_wstring(column) + L"_2").text);
    auto moved = [&] {
        server.PublishStep(600);   // a minute of the market
        for (int column = 1; column <= 4; ++column)
            if (before[column - 1] != Control(L"static_bottom_col_" + std::to_wstring(column) + L"_2").text) return true;
        return false;
    };
    EXPECT_TRUE(testkit::PumpUntil(moved, 20000)) << "the bottom bar follows the market";

    Click(hwnd, L"btn_mainframe_title_top_tabbtns_information_page_economic_calenda");
    Click(hwnd, L"radio_mainframe_left_tabbtns_index");
    testkit::SaveDocsScreenshot(hwnd, L"main_frame");

    // The line drops: the indicator says so; the re-login brings it back.
    server.SetRefuseConnections(true);
    server.DropConnections();
    ASSERT_TRUE(testkit::PumpUntil(
        [&] { return std::wstring(Control(L"mainframe_status_bar_app_state_btn").text) == L"连接断开"; }, 15000));
    server.SetRefuseConnections(false);
    ASSERT_TRUE(testkit::PumpUntil(
        [&] { return std::wstring(Control(L"mainframe_status_bar_app_state_btn").text) == L"连接正常"; }, 20000));
}

// A first start on an empty home folder that loses one start-up answer (unanswered until the
// connection gives up, or cut off halfway with the connection closed): every answer after it is
// lost too, yet every market's list, the bottom bar and the indicator fill without a restart,
// from the re-login and the keep-alives that follow.
namespace {

struct LostAnswer {
    const char* what;
    uint32_t command;
    bool cut;         // half the frame, then the connection closes; else no answer at all
    bool listsLost;   // the code lists come after it at start-up
};

class ColdStart : public LiveFrame, public ::testing::WithParamInterface<LostAnswer> {};

}  // namespace

TEST_P(ColdStart, EveryListAndTheBottomBarFillWithoutARestart) {
    const LostAnswer& lost = GetParam();
    if (lost.cut) server.SetMalformed(lost.command, quotesim::Malformed::kHangUp);
    else server.FailCommand(lost.command, true);
    ASSERT_TRUE(LogInForTheFrame(server.port()));
    server.SetMalformed(lost.command, quotesim::Malformed::kNone);
    server.FailCommand(lost.command, false);
    int empty = 0;
    for (int m = 0; m < 10; ++m) empty += _dataQuote->GetStockNumByIndex(m) <= 0;
    EXPECT_EQ(empty > 0, lost.listsLost) << empty << " markets without a list";

    Create();
    // The keep-alive of the next minute.
    uint32_t zero = 0;
    quorSocketRequest(nullptr, cmd_activeping, &zero, 4, 0);
    auto filled = [&] {
        for (int m = 0; m < 10; ++m)
            if (_dataQuote->GetStockNumByIndex(m) <= 0) return false;
        for (int column = 1; column <= 4; ++column) {
            if (!Control(L"static_bottom_col_" + std::to_wstring(column) + L"_1").text[0]) return false;
            if (std::wstring(Control(L"static_bottom_col_" + std::to_wstring(column) + L"_2").text).empty()) return false;
        }
        return true;
    };
    EXPECT_TRUE(testkit::PumpUntil(filled, 60000));
    for (int m = 0; m < 10; ++m) EXPECT_GT(_dataQuote->GetStockNumByIndex(m), 0) << "market " << m;
    EXPECT_TRUE(testkit::PumpUntil([] { return g_referenceMissing == 0; }, 60000)) << "every reference download came";
    EXPECT_GT(home.Read(L"cache\\stockdividend.cache").size(), 4u);
    EXPECT_GT(home.Read(L"cache\\stockseed.cache").size(), 4u);
    EXPECT_NE(_dataFinance->getMasterCode(0, "600000"), nullptr) << "master codes came";
    EXPECT_GT(home.Read(L"cache\\financebase.cache").size(), 8u) << "the finance base came";
    EXPECT_GT(home.Read(L"cache\\component.cache").size(), 4u) << "the index components came";
    EXPECT_TRUE(testkit::PumpUntil(
        [&] { return std::wstring(Control(L"mainframe_status_bar_app_state_btn").text) == L"连接正常"; }));
}

INSTANTIATE_TEST_SUITE_P(
    LostAnswers, ColdStart,
    ::testing::Values(LostAnswer{"master codes unanswered", cmd_mastercode, false, true},
                      LostAnswer{"a code list unanswered", cmd_codelist, false, true},
                      LostAnswer{"connection closed inside a code list", cmd_codelist, true, true},
                      LostAnswer{"dividends cut off", cmd_stockdividend, true, false},
                      LostAnswer{"last market unanswered", cmd_marketall, false, false}),
    [](const ::testing::TestParamInfo<LostAnswer>& info) { return std::to_string(info.index); });
