/*
 * Runs the terminal's main window: it lays page windows into a skin-drawn frame and ends the
 * session when the window goes. Skin events and posted messages come in through the two tables,
 * and handlers pass the work to the live session, the bottom bar, the tab bar or optional view
 * hooks. A page is known by its id, which links its tab, its map entry and its window; SelectPage
 * makes a missing window and puts it in the placeholder. OnCreate attaches the skin before
 * controls are looked up and starts the worker threads late, while TearDownSession stops the
 * threads before it deletes the stores they use.
 */
#include "quorsocketcomm.h"   // WinSock 2 before <windows.h>

#include "CMainFrame.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cstring>
#include <cwchar>

#include "CPromptDlg.h"
#include "CcorvaneApp.h"
#include "LiveCounters.h"
#include "SessionState.h"
#include "SkinHelpers.h"
#include "quorLibrary.h"
#include "quorIni.h"
#include "quorLiveBlock.h"
#include "quorcommondata.h"
#include "quordatacache.h"
#include "quorfinancedata.h"
#include "quortips.h"
#include "resource.h"

// Set in OnCreate and cleared by TearDownSession, there only if it still holds this frame's
// handle, so that a frame going late cannot wipe the handle of a newer one.
HWND g_mainFrameWnd = nullptr;

namespace {
// The views' windows of the frame (ViewsWiring.h), installed before any frame is made.
const FrameWindowHooks& g_frameHooks = InstalledViews().windows;
}  // namespace

// These clock values are written together by RefreshClock, once in OnCreate and then on the
// one-second timer. They are a snapshot of the last tick, so a reader can see a time about a
// second old, and the milliseconds are those of the tick, not of the moment of reading.
long g_secondsOfDay = 0;
long g_localDate = 0;
long g_localTime = 0;
long g_localTimeMs = 0;
long g_minutesOfDay = 0;

namespace {

// The names below must match the controls of the skin. A lookup that finds nothing yields null,
// and the code here then skips the control, so a misspelt name shows up as a control that does
// nothing and not as an error.
const wchar_t kSearchEdit[] = L"edit_self_choose_stock";
// The hint is real text in the box, so it also serves as the mark of an unused box:
// PreTranslateMessage compares the box's text with it and clears it before the first typed key
// arrives.
const wchar_t kSearchHint[] = L"代码/名称/简称";
const wchar_t kStateButton[] = L"mainframe_status_bar_app_state_btn";
const wchar_t kAppTextButton[] = L"mainframe_status_bar_app_text_btn";
const wchar_t kPlaceholder[] = L"hwndobj_mainframe_html_view_page";
const wchar_t kPageHost[] = L"layout_mainframe_html_view_page";
const wchar_t kMaxRestore[] = L"chk_mainframe_sysbtns_max_restore";
const wchar_t kClockControl[] = L"static_mainframe_status_bar_clock";
const wchar_t kStatusMessageControl[] = L"static_mainframe_status_bar_message";
// The quote-list type of the user's watch list (自选).
constexpr int kWatchListType = 29;

// The title buttons that open a page, with the page's id (kept as the control's user data).
struct TitlePage {
    const wchar_t* control;
    int pageId;
};
// OnCreate writes the id into the control's user data and OnTitlePageButton reads it back. The
// live_news button, for example, carries 22; if IsWebPageId accepts that, the page opens under 22
// and its address is read from the key title_22.
const TitlePage kTitlePages[] = {
    {L"btn_mainframe_title_top_tabbtns_environment_page_create_account", 11},
    {L"btn_mainframe_title_top_tabbtns_information_page_economic_calenda", 21},
    {L"btn_mainframe_title_top_tabbtns_information_page_live_news", 22},
    {L"btn_mainframe_title_top_tabbtns_information_page_COLUMNS", 23},
    {L"btn_mainframe_title_top_tabbtns_information_page_Wall_Street_stories", 24},
    {L"btn_mainframe_title_top_tabbtns_information_page_trading_factory", 25},
    {L"btn_mainframe_title_top_tabbtns_information_page_silver_public_class", 26},
    {L"btn_mainframe_title_top_tabbtns_information_page_live", 27},
    {L"btn_mainframe_title_top_tabbtns_education_page_look", 31},
    {L"btn_mainframe_title_top_tabbtns_education_page_learn", 32},
    {L"btn_mainframe_title_top_tabbtns_education_page_trace", 33},
    {L"btn_mainframe_title_top_tabbtns_education_page_apprentice", 34},
    {L"btn_mainframe_title_top_tabbtns_wonderful_page_activities", 41},
    {L"btn_mainframe_title_top_tabbtns_wonderful_page_store", 42},
    {L"btn_mainframe_title_top_tabbtns_help_page_video", 52},
    {L"btn_mainframe_title_top_tabbtns_help_page_QA", 54},
    {L"radio_mainframe_left_tabbtns_index", kMainPageId},
};

// The keys a page's lists and charts move with.
bool IsForwardedKey(UINT key) {
    // OnKeyDown posts these keys to the page in front and stops there; other keys go on to the
    // base class. A key added here is therefore lost to the frame's own default handling.
    switch (key) {
    case VK_BACK: case VK_RETURN: case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME:
    case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN: case VK_DELETE:
        return true;
    default:
        return false;
    }
}

bool StartsSearch(WPARAM key) {
    // Virtual key codes of digits and letters equal their ASCII codes, capitals for letters, so
    // the A key matches whether or not Shift is down. The numeric pad has codes of its own and
    // needs the separate range.
    return (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') || (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) ||
           key == VK_DECIMAL || key == VK_OEM_PERIOD;
}

// The browser-emulation value lets the embedded web pages render as a current browser would.
// It belongs to this user: writing the machine's key would need rights the terminal has no
// reason to ask for.
void SetBrowserEmulation() {
    // OnCreate calls this first, before any web page is made, because a browser control takes its
    // mode from this setting when it starts. A failure is passed over: the pages then open in the
    // control's default mode.
    HKEY key = nullptr;
    const wchar_t path[] = L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    const DWORD value = 9999;
    // The value's name is the program's file name, by which the browser control looks up its
    // setting. If the executable is renamed, this name has to change with it.
    RegSetValueExW(key, L"corvane.exe", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

// Removes everything inside a folder (the folder stays), not following links.
void EmptyFolder(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    // A folder that does not exist ends here, so the caller need not check for it first.
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = found.cFileName;
        // Every listing holds the folder itself and its parent under these names. Without the skip
        // the recursion would enter the same folder without end, or climb out of it.
        if (name == L"." || name == L"..") continue;
        const std::wstring path = folder + L"\\" + name;
        // A link is removed as an entry of its own, by the call that fits its kind, and what it
        // points to stays. This test has to precede the plain directory test, since a directory
        // link carries both attributes and would otherwise be descended into.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveDirectoryW(path.c_str());
            else DeleteFileW(path.c_str());
        } else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // The inner call closes its search handle before it returns, which lets the emptied
            // folder be removed. If a file inside could not be deleted, RemoveDirectoryW fails on
            // the folder that is not empty, and both stay.
            EmptyFolder(path);
            RemoveDirectoryW(path.c_str());
        } else {
            // DeleteFileW refuses a read-only file, so the attributes are reset first. The result
            // is not looked at: a file in use stays and the loop goes on with the next one.
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(path.c_str());
        }
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

// Adding and deleting the tray icon both use this record. The shell knows an icon by the pair of
// window and id, so the two calls must fill hWnd and uID alike.
NOTIFYICONDATAW TrayIcon(HWND frame, HICON icon) {
    NOTIFYICONDATAW data = {};
    data.cbSize = sizeof data;
    data.hWnd = frame;
    data.uID = kTrayIconId;
    data.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
    data.uCallbackMessage = WM_TRAY_NOTIFY;
    data.hIcon = icon;
    // The tip field holds 128 characters. At most 127 are copied and the record was zeroed above,
    // so the text always ends with a null.
    wcsncpy(data.szTip, L"Corvane贵金属", 127);
    return data;
}

}  // namespace

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_CLOSE()
    ON_WM_TIMER()
    ON_WM_SIZE()
    ON_WM_ACTIVATE()
    ON_WM_MOVE()
    ON_WM_KEYDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_MESSAGE(WM_SKIN_NOTIFY, &CMainFrame::OnSkinNotify)
    ON_MESSAGE(WM_SOCKET_DATA, &CMainFrame::OnSocketData)
    ON_MESSAGE(WM_RELOGIN_REPLY, &CMainFrame::OnReloginReply)
    ON_MESSAGE(WM_STATUS_TEXT, &CMainFrame::OnStatusText)
    ON_MESSAGE(WM_MAINFRAME_COMMAND, &CMainFrame::OnMainframeCommand)
    ON_MESSAGE(WM_LIST_TITLE, &CMainFrame::OnListTitle)
    ON_MESSAGE(WM_SUBSCRIBE_DATA_MAINFRAME, &CMainFrame::OnSubscribeDataMainframe)
    ON_MESSAGE(WM_LIVE_BLOCK, &CMainFrame::OnLiveBlock)
    ON_MESSAGE(WM_DRAW_TOOL_COMMAND, &CMainFrame::OnDrawToolCommand)
    ON_MESSAGE(WM_TRAY_NOTIFY, &CMainFrame::OnTrayNotify)
END_MESSAGE_MAP()

const SkinEventRow<CMainFrame> CMainFrame::kSkinEvents[] = {
    {L"btn_mainframe_sysbtns_close", SKIN_EVENT_CLICK, &CMainFrame::OnCloseButton},
    {L"chk_mainframe_sysbtns_max_restore", SKIN_EVENT_CHECK, &CMainFrame::OnMaxRestore},
    {L"btn_mainframe_sysbtns_min", SKIN_EVENT_CLICK, &CMainFrame::OnMinimize},
    {L"btn_mainframe_title_top_tabbtns_environment_page_close_all", SKIN_EVENT_CLICK, &CMainFrame::OnCloseAll},
    {L"btn_mainframe_title_top_tabbtns_environment_page_options", SKIN_EVENT_CLICK, &CMainFrame::OnCapture},
    {L"btn_mainframe_title_top_tabbtns_environment_page_paint_tool", SKIN_EVENT_CLICK, &CMainFrame::OnClearCache},
    {L"btn_mainframe_title_top_tabbtns_help_strategy_central", SKIN_EVENT_CLICK, &CMainFrame::OnNoAction},
    {L"btn_mainframe_title_top_tabbtns_help_page_help_file", SKIN_EVENT_CLICK, &CMainFrame::OnHelpFile},
    {L"btn_mainframe_title_top_tabbtns_help_page_online_service", SKIN_EVENT_CLICK, &CMainFrame::OnOnlineService},
    {L"mainframe_status_bar_app_text_btn", SKIN_EVENT_CLICK, &CMainFrame::OnOnlineService},
    {L"btn_mainframe_title_top_tabbtns_help_page_about", SKIN_EVENT_CLICK, &CMainFrame::OnAbout},
    {L"mainframe_status_bar_hot_key_help_btn", SKIN_EVENT_CLICK, &CMainFrame::OnHotKeyHelp},
    {L"mainframe_status_bar_feedback_btn", SKIN_EVENT_CLICK, &CMainFrame::OnFeedback},
    {L"edit_self_choose_stock", SKIN_EVENT_EDIT_CHANGE, &CMainFrame::OnSearchChanged},
    // The page buttons of the title: every other title button (their page ids are set at creation).
    {L"btn_mainframe_title_top_tabbtns_*", SKIN_EVENT_CLICK, &CMainFrame::OnTitlePageButton},
    {L"radio_mainframe_left_tabbtns_index", SKIN_EVENT_RADIO, &CMainFrame::OnTabChosen},
    {L"radio_mainframe_left_tabbtns_template_*", SKIN_EVENT_RADIO, &CMainFrame::OnTabChosen},
    {L"btn_mainframe_left_tabbtns_template_*", SKIN_EVENT_CLICK, &CMainFrame::OnTabClose},
    {L"btn_mainframe_top_service_center", SKIN_EVENT_CLICK, &CMainFrame::OnServiceCenter},
    {L"menuitem_service_center_popup_menu_*", SKIN_EVENT_MENU_CHOSEN, &CMainFrame::OnServiceMenuItem},
    {nullptr, 0, nullptr}};

CMainFrame::CMainFrame() {
    // bremind makes OnCloseButton ask before closing, and bTray makes it hide the frame in the
    // notification area and not end the program. Without a stored setting the frame asks and then
    // closes.
    bremind = quorReadInt(L"setting", L"bremind", 1);
    bTray = quorReadInt(L"setting", L"bTray", 0);
}

// Does the work only when OnDestroy did not run, for example when the window was never made; after
// a normal close the flag in TearDownSession makes this call return at once.
CMainFrame::~CMainFrame() { TearDownSession(); }

// The base class runs first because it fills in a window class and adds the client edge itself;
// the class name and the edge set here would be overwritten if they came before it. The named
// class must be registered before the frame is created.
BOOL CMainFrame::PreCreateWindow(CREATESTRUCTW& cs) {
    if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
    cs.lpszClass = L"corvaneWnd";
    // Once taken out of the creation data the menu has no window to destroy it, so it is destroyed
    // here.
    if (cs.hMenu) {
        DestroyMenu(cs.hMenu);
        cs.hMenu = nullptr;
    }
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    // The skin repaints the whole frame whenever one of its controls changes (a hover, a press,
    // the clock): without this, that paint covers the page shown in the frame, and a window that
    // seldom draws itself (the quote panel beside a chart) stays a black box.
    cs.style |= WS_CLIPCHILDREN;
    return TRUE;
}

// Returning -1 makes the window's creation fail. The order matters: the skin is attached before
// its controls are looked up, the main view exists before SelectPage shows it, and the live
// session gets its hooks before its threads start.
int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    SetBrowserEmulation();
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;
    SetPropW(m_hWnd, kProgramName, reinterpret_cast<HANDLE>(1));
    // A copy of the handle for TearDownSession, which can also run from the destructor, when
    // m_hWnd is no longer set.
    m_hwndForTeardown = m_hWnd;
    // LR_SHARED leaves the icon with the system, so nothing here destroys it. It is loaded in the
    // small size because the notification area shows it too.
    m_icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON,
                                           GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    if (!m_icon) m_icon = LoadIconW(nullptr, IDI_APPLICATION);

    WindowManager_Attach(GetSkinStyle(), m_hWnd, L"mainframe");
    quorui_InitInstance();
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    ShowUser();

    g_mainFrameWnd = m_hWnd;
    SetMainWorkspaceFrame(this);
    quorMainFrameSocketComm(m_hWnd);
    quorMainFrameDataCache(m_hWnd);

    for (const TitlePage& page : kTitlePages)
        if (SkinPlugin* c = GetPluginByName(m_hWnd, page.control)) c->SetUserData(page.pageId);

    const PageViewMakers& makers = InstalledViews().pages;
    m_mainView = makers.mainView ? makers.mainView(this, kMainPageId) : nullptr;
    // The frame cannot work without its main page, so a missing maker or a failed view ends the
    // creation. The hooks, threads and timers below are not set up yet at this point.
    if (!m_mainView) return -1;

    SelectPage(kMainPageId);
    LiveSessionHooks hooks;
    hooks.refreshBottomBar = [this] { m_bottom.RefreshPositions(); };
    // Lists the main view and the market pages, whether or not they are in front; web pages are
    // left out. The list is built anew on each call, so it follows pages being opened and closed.
    hooks.pageWindows = [this] {
        std::vector<HWND> windows;
        if (m_mainView) windows.push_back(m_mainView->m_hWnd);
        for (const auto& page : m_marketPages) windows.push_back(page.second->m_hWnd);
        return windows;
    };
    hooks.upgradePrompt = [this](const std::wstring& text) { ShowUpgradePrompt(text); };
    m_live.setHooks(std::move(hooks));
    m_live.startWorkerThreads(m_hWnd);
    SetForegroundWindow();
    SetTimer(kClockTimer, 1000);
    SetTimer(kStartupTimer, 5000);
    SetTimer(kPaletteTimer, 500);
    const DrawPaletteHooks& palette = InstalledViews().palette;
    if (_commonData && palette.create) _commonData->m_hToolWindow = palette.create(m_hWnd);
    RefreshClock();

    SetControlText(m_hWnd, kSearchEdit, kSearchHint, false);
    // The bar's ticks come as one block per fan-out pass (before it subscribes: the fan-out asks
    // when the first subscription comes).
    liveBlockAccept(m_hWnd, true);
    m_bottom.Init(m_hWnd);
    if (g_frameHooks.frameMade) g_frameHooks.frameMade(this);
    return 0;
}

// A visitor gets one text control in place of the user's name and level. The level picks the style
// by name: level 3 gives mainframe_top_userinfo_vip_3, so the skin needs a style for each level in
// use.
void CMainFrame::ShowUser() {
    const bool visitor = g_visitorLogin != 0;
    SetControlVisible(m_hWnd, L"static_mainframe_top_userinfo_text", !visitor);
    SetControlVisible(m_hWnd, L"btn_mainframe_top_userinfo_vip", !visitor);
    SetControlVisible(m_hWnd, L"static_mainframe_top_userinfo_text_visit", visitor);
    if (visitor) return;
    SetControlText(m_hWnd, L"static_mainframe_top_userinfo_text", L"你好," + std::wstring(__user_name__), false);
    wchar_t style[64];
    swprintf(style, 64, L"mainframe_top_userinfo_vip_%d", g_userLevel);
    if (SkinPlugin* vip = GetPluginByName(m_hWnd, L"btn_mainframe_top_userinfo_vip")) vip->SetStyle(style);
}

// Undoes OnCreate while the window handle still works, and ends with the base class. The placement
// is written first, before anything is taken apart.
void CMainFrame::OnDestroy() {
    // The layout is the user's: kept in the account's own configuration, once a login named it.
    if (__iniUserConfig__[0]) WriteFramePlacement(__iniUserConfig__, Placement());
    // Detached pages go with the frame, while it can still take their pages back (each window
    // tells the frame as it goes, so the map is walked on a copy).
    const std::map<int, HWND> detached = m_detached;
    for (const auto& d : detached)
        if (::IsWindow(d.second)) ::DestroyWindow(d.second);
    m_detached.clear();
    if (g_frameHooks.frameGone) g_frameHooks.frameGone(this);
    KillTimer(kClockTimer);
    KillTimer(kStartupTimer);
    KillTimer(kPaletteTimer);
    // The palette has no parent: it goes with the frame.
    if (_commonData && _commonData->m_hToolWindow) {
        if (::IsWindow(_commonData->m_hToolWindow)) ::DestroyWindow(_commonData->m_hToolWindow);
        _commonData->m_hToolWindow = nullptr;
    }
    RemoveTrayIcon();
    for (auto& page : m_htmlPages)
        if (::IsWindow(page.second->m_hWnd)) page.second->DestroyWindow();
    m_htmlPages.clear();
    RemovePropW(m_hWnd, kProgramName);
    // The session ends while the window still exists, so that what was posted to it can still be
    // found in the queue and released.
    TearDownSession();
    // New blocks are refused before the queued ones are reclaimed; the other way round, a block
    // posted between the two calls would be left behind.
    liveBlockAccept(m_hWnd, false);
    liveBlockReclaim(m_hWnd);   // blocks still queued die with the queue
    CFrameWnd::OnDestroy();
}

// Reached from OnDestroy and again from the destructor; the flag lets the body run once. Its order
// is the rule to keep: windows first, then the sources of messages, then the threads, then what is
// still queued, and the stores last.
void CMainFrame::TearDownSession() {
    if (m_tornDown) return;
    m_tornDown = true;
    // Pages and views (their windows own their objects; normally they went with the frame).
    for (auto& page : m_marketPages)
        if (::IsWindow(page.second->m_hWnd)) page.second->DestroyWindow();
    m_marketPages.clear();
    if (m_mainView && ::IsWindow(m_mainView->m_hWnd)) m_mainView->DestroyWindow();
    m_mainView = nullptr;
    // Nothing may reach the frame any more: the communication thread first, then the session's
    // threads it feeds.
    if (g_mainFrameWnd == m_hwndForTeardown) g_mainFrameWnd = nullptr;
    if (MainWorkspaceFrame() == this) SetMainWorkspaceFrame(nullptr);
    quorMainFrameSocketComm(nullptr);
    quorMainFrameDataCache(nullptr);
    quorSocketExit();
    m_live.stopWorkerThreads();
    // Comes after the threads have stopped, since a thread still running could post another block
    // behind the sweep.
    ReleaseQueuedFrames(m_hwndForTeardown);
    // Only now, with every thread that writes them stopped, do the stores go.
    delete _dataQuote;
    _dataQuote = nullptr;
    delete _dataFinance;
    _dataFinance = nullptr;
    delete _commonData;   // writes the user's settings as it goes
    _commonData = nullptr;
    g_loginReply.clear();
    quorui_ExitInstance();
}

// Frames posted to the frame that it will never handle now: their blocks are released here,
// so that ending the session leaks none.
void CMainFrame::ReleaseQueuedFrames(HWND frame) {
    // From OnDestroy the window still exists and the sweep works; from the destructor it is
    // usually gone, and so are its queued messages. PeekMessageW sees only the calling thread's
    // queue, so this must run on the thread that made the frame.
    if (!frame || !::IsWindow(frame)) return;
    MSG msg;
    // Each pass uses one message number as both ends of the filter, so other messages stay queued.
    // Both kinds carry an owned block in lParam; a new message that hands a block to the frame in
    // this way belongs in this list.
    for (UINT message : {WM_SOCKET_DATA, WM_RELOGIN_REPLY}) {
        while (PeekMessageW(&msg, frame, message, message, PM_REMOVE)) {
            char* block = reinterpret_cast<char*>(msg.lParam);
            quor_memory_release(block);
        }
    }
}

// ---- pages ----------------------------------------------------------------------------------------

HWND CMainFrame::DrawPaletteWindow() const { return _commonData ? _commonData->m_hToolWindow : nullptr; }

// Null means that the page has no window yet, which SelectPage takes as the sign to make one. The
// id alone decides which map is searched: the main page is tested first, then web pages, and
// everything else counts as a market page.
HWND CMainFrame::PageWindow(int pageId) const {
    if (pageId == kMainPageId) return m_mainView ? m_mainView->m_hWnd : nullptr;
    if (IsWebPageId(pageId)) {
        auto it = m_htmlPages.find(pageId);
        return it != m_htmlPages.end() ? it->second->m_hWnd : nullptr;
    }
    auto it = m_marketPages.find(pageId);
    return it != m_marketPages.end() ? it->second->m_hWnd : nullptr;
}

// Opens a page or brings back the one already open, so an id never gets a second tab. The cases
// are tried in turn: a tab in the bar is checked, a detached window is raised and the frame's own
// page stays as it is, and otherwise a tab is added.
void CMainFrame::OpenPageTab(const std::wstring& title, int pageId) {
    PageTabBar bar(m_hWnd);
    SkinPlugin* tab = bar.TabOf(pageId);
    if (tab) {
        // A tab can exist without being shown in the bar; it is moved to the front first, so that
        // the tab being checked is one the user can see.
        if (!tab->IsShown()) bar.MoveToFront(tab);
        bar.Check(tab);
    } else {
        auto detached = m_detached.find(pageId);
        if (detached != m_detached.end()) {
            ::SetWindowPos(detached->second, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
            return;
        }
        // If the bar takes no further tab, no page is made either, so there is no page window
        // without a tab to close it by.
        if (!bar.AddTab(pageId, title)) return;
    }
    SelectPage(pageId);
    bar.Redraw();
}

// The placeholder holds one window at a time. The old one is hidden and not destroyed, so a page
// keeps its state while another is in front. Null empties the placeholder, which callers do before
// they destroy the page in it.
void CMainFrame::ShowPageInHost(HWND window) {
    SkinPlugin* placeholder = GetPluginByName(m_hWnd, kPlaceholder);
    if (!placeholder) return;
    HWND shown = placeholder->GetPutWindow();
    if (shown && shown != window) ::ShowWindow(shown, SW_HIDE);
    placeholder->PutWindow(window);
    if (window) ::ShowWindow(window, SW_SHOW);
    Plugin_Redraw(placeholder, 1);
}

// Page windows are made on first use. m_currentPage changes only when there is a window to show,
// so if making one fails, the page shown before stays current and goes on receiving keys and
// periods.
void CMainFrame::SelectPage(int pageId) {
    SkinPlugin* placeholder = GetPluginByName(m_hWnd, kPlaceholder);
    if (!placeholder) return;
    HWND window = PageWindow(pageId);
    if (!window && pageId != kMainPageId && (IsWebPageId(pageId) || IsMarketPageId(pageId))) {
        if (CreatePageWindow(placeholder, pageId)) window = PageWindow(pageId);
    }
    if (!window) return;
    m_currentPage = pageId;
    ShowPageInHost(window);
}

// Returns 1 once the page is in its map and 0 when there is no maker, the view fails or the id is
// of neither kind. PageWindow finds the new window through that map entry.
int CMainFrame::CreatePageWindow(SkinPlugin*, int pageId) {
    const PageViewMakers& makers = InstalledViews().pages;
    if (IsWebPageId(pageId)) {
        CHtmlView* view = makers.webPage ? makers.webPage(this, pageId) : nullptr;
        if (!view) return 0;
        wchar_t key[32], address[257] = {};
        // The address comes from the [url] section by page id, so page 22 reads title_22.
        // OpenHtmlPage navigates its two pages a second time, to the address it was given.
        swprintf(key, 32, L"title_%d", pageId);
        quorReadString(L"url", key, L"", address, 257, __iniHtmlConfig__);
        // Set before the first navigation, so that script errors of the page do not bring up
        // dialogs.
        view->SetSilent(TRUE);
        view->Navigate2(address);
        m_htmlPages[pageId] = view;
        return 1;
    }
    if (IsMarketPageId(pageId)) {
        CPageView* view = makers.marketPage ? makers.marketPage(this, pageId) : nullptr;
        if (!view) return 0;
        m_marketPages[pageId] = view;
        return 1;
    }
    return 0;
}

// Ends the page's window only; the tab and the choice of the next page are left to the callers.
// Returns 0 when the page was not open, as for a tab whose page could not be made.
int CMainFrame::ClosePage(int pageId) {
    if (IsWebPageId(pageId)) {
        auto it = m_htmlPages.find(pageId);
        if (it == m_htmlPages.end()) return 0;
        CHtmlView* view = it->second;
        // The entry goes before the window is destroyed: the view deletes itself then, and any
        // lookup made during the destruction must not find the dying pointer.
        m_htmlPages.erase(it);
        view->DestroyWindow();   // the view deletes itself with its window
        return 1;
    }
    if (IsMarketPageId(pageId)) {
        auto it = m_marketPages.find(pageId);
        if (it == m_marketPages.end()) return 0;
        CPageView* view = it->second;
        m_marketPages.erase(it);
        view->DestroyWindow();
        return 1;
    }
    return 0;
}

// The tab is found as the parent of its close button. Id 0 stands for no page here, and the main
// page cannot be closed, so both are turned away.
void CMainFrame::ClosePageTab(SkinPlugin* closeButton) {
    SkinPlugin* tab = closeButton ? closeButton->GetParentPlugin() : nullptr;
    const int pageId = PageTabBar::PageOf(tab);
    if (pageId == 0 || pageId == kMainPageId) return;
    PageTabBar bar(m_hWnd);
    // Remembered now because the neighbour is chosen only when the page in front closes; closing a
    // tab in the background leaves the shown page alone. The placeholder is emptied before the
    // window in it is destroyed.
    const bool shown = m_currentPage == pageId;
    if (shown) ShowPageInHost(nullptr);
    ClosePage(pageId);
    const int next = bar.RemoveTab(pageId);
    if (shown) {
        // RemoveTab names the tab to go to next. With 0 there is none left, and the main page
        // takes the front.
        const int target = next ? next : kMainPageId;
        bar.Check(bar.TabOf(target));
        SelectPage(target);
    }
    bar.Redraw();
}

void CMainFrame::CloseAllPages() {
    PageTabBar bar(m_hWnd);
    // The ids are gathered first and the tabs removed afterwards, because removing a tab while the
    // bar is being walked would change what is walked.
    std::vector<int> pages;
    bar.ForEachPageTab([&pages](SkinPlugin* tab) { pages.push_back(PageTabBar::PageOf(tab)); });
    ShowPageInHost(nullptr);
    for (int pageId : pages) {
        ClosePage(pageId);
        bar.RemoveTab(pageId);
    }
    bar.Check(bar.FixedTab());
    SelectPage(kMainPageId);
    bar.Redraw();
}

// With reuse, the keyboard wizard's single page is used again and again under its fixed id;
// without it a free id is taken. Returns the page id, or 0 when no id is free.
int CMainFrame::OpenEnlargedPage(const std::wstring& title, bool reuse, bool list) {
    int pageId = kWizardPageId;
    if (!reuse) {
        // An id counts as taken while its page is in the frame or in a detached window. Without
        // the second test a new page could get the id of a detached one, and OpenPageTab would
        // only raise that window.
        pageId = TakeEnlargedPageId(m_nextPageId, [this](int id) {
            return m_marketPages.count(id) != 0 || m_detached.count(id) != 0;
        });
        if (pageId == 0) return 0;
    }
    OpenPageTab(title, pageId);
    auto page = m_marketPages.find(pageId);
    if (page != m_marketPages.end() && m_mainView) page->second->FollowView(*m_mainView, list);
    return pageId;
}

void CMainFrame::OpenHtmlPage(const std::wstring& title, int pageId, const std::wstring& address) {
    // Only ids 1 and 2 may be sent to an address chosen by the caller; other web pages keep the
    // one from the configuration.
    if (pageId != 1 && pageId != 2) return;
    OpenPageTab(title, pageId);
    auto it = m_htmlPages.find(pageId);
    if (it != m_htmlPages.end()) it->second->Navigate2(address.c_str());
}

// The window that takes forwarded keys and drawing commands: the inner module of the page in
// front, not the page itself. Web pages are not in the market map and give null, so keys are not
// posted to them from here.
HWND CMainFrame::CurrentPageWindow() const {
    if (m_currentPage == kMainPageId) return m_mainView ? m_mainView->CurrentModuleWindow() : nullptr;
    auto it = m_marketPages.find(m_currentPage);
    if (it == m_marketPages.end() || !::IsWindowVisible(it->second->m_hWnd)) return nullptr;
    return it->second->CurrentModuleWindow();
}

// ---- messages -------------------------------------------------------------------------------------

LRESULT CMainFrame::OnSkinNotify(WPARAM wParam, LPARAM lParam) { return DispatchSkinEvent(this, kSkinEvents, wParam, lParam); }

LRESULT CMainFrame::OnSocketData(WPARAM wParam, LPARAM lParam) { return m_live.onServerResponse(wParam, lParam); }

LRESULT CMainFrame::OnReloginReply(WPARAM, LPARAM lParam) {
    // The reply is a block of its own that the frame releases once the session has read it.
    char* reply = reinterpret_cast<char*>(lParam);
    // The session reads a fixed layout from the block, so a shorter one is not passed on. The
    // block is released on both paths.
    if (reply && quor_memory_size(reply) >= (long)kLoginReplySize) m_live.onReloginReply(lParam);
    quor_memory_release(reply);
    return 0;
}

void CMainFrame::SetConnectionState(bool connected) {
    SkinPlugin* state = GetPluginByName(m_hWnd, kStateButton);
    if (!state) return;
    state->SetStyle(connected ? L"mainframe_status_bar_app_text" : L"mainframe_status_bar_app_break");
    state->SetText(connected ? L"连接正常" : L"连接断开");
    Plugin_Redraw(state, 1);
}

// Counts the prompts that are open, since a prompt runs its own message loop and another can open
// inside it. With two nested, the count goes 1, 2, 1, 0, and a close asked for meanwhile is posted
// again only at 0, when no prompt is on the stack.
int CMainFrame::RunPrompt(const std::wstring& text, bool confirm) {
    ++m_promptDepth;
    const int answer = showPrompt(m_hWnd, text, confirm);
    if (--m_promptDepth == 0 && m_closeDeferred) {
        m_closeDeferred = false;
        PostMessage(WM_CLOSE);
    }
    return answer;
}

void CMainFrame::OnClose() {
    if (m_promptDepth) {
        m_closeDeferred = true;   // the prompt's handler is still on the stack
        return;
    }
    CFrameWnd::OnClose();
}

// An open prompt or the wizard puts the text aside, and a later text replaces the waiting one.
// OnTimer calls again with the kept text until it can be shown.
void CMainFrame::ShowUpgradePrompt(const std::wstring& text) {
    if (m_promptDepth || (g_frameHooks.wizardOpen && g_frameHooks.wizardOpen(this))) {
        m_upgradePending = text;   // the clock timer looks again each second
        return;
    }
    m_upgradePending.clear();
    RunPrompt(text, false);
}

LRESULT CMainFrame::OnStatusText(WPARAM wParam, LPARAM lParam) {
    if (wParam == QUOR_STATUS_CONNECTION_LOST) {
        m_linkLost = true;
        SetConnectionState(false);
        const wchar_t* text = reinterpret_cast<const wchar_t*>(lParam);
        // A null pointer leaves the earlier message in place, so the prompts below still have a
        // text.
        if (text) wcsncpy(m_statusMessage, text, 255);
        if (_mySocket.m_kicked == kSessionAccountRefused) {
            // A re-login refused the account itself: the session is over until the user logs in again.
            showPrompt(m_hWnd, m_statusMessage, false);
        } else if (_mySocket.m_kicked) {
            // The account was logged in elsewhere: say so over every window of the program.
            std::vector<HWND> disabled;
            // EnableWindow returns zero when the window was enabled before. Only those windows are
            // remembered, so a window that was already disabled for another reason is not enabled
            // by mistake afterwards.
            for (const auto& d : m_detached)
                if (::IsWindow(d.second) && ::EnableWindow(d.second, FALSE) == 0) disabled.push_back(d.second);
            std::wstring message = std::wstring(m_statusMessage) +
                                   L"\r\n如果这不是您本人的操作，那么您的密码可能泄露\r\n" + g_serviceContactText;
            RunPrompt(message, false);
            // The prompt ran a message loop, in which a detached window may have been closed, so
            // each handle is checked again.
            for (HWND w : disabled)
                if (::IsWindow(w)) ::EnableWindow(w, TRUE);
        }
    } else if (wParam == QUOR_STATUS_CONNECTION_RESTORED || wParam == QUOR_STATUS_COMMON_DATA ||
               wParam == QUOR_STATUS_STORE_NOTICE) {
        // The store's messages carry a slot of its status ring: its text (a market being
        // reloaded, the seed and dividend refresh and how it ended) goes to the status bar. Only a
        // re-login brings the connection line back: the store speaks also while no session
        // carries data.
        if (wParam == QUOR_STATUS_CONNECTION_RESTORED) m_linkLost = false;
        SetConnectionState(!m_linkLost);
        std::wstring title, text;
        unsigned long id = 0;
        if (wParam != QUOR_STATUS_CONNECTION_RESTORED && _commonData &&
            _commonData->GetStatusSlot((int)lParam, title, text, id) && !text.empty())
            SetControlText(m_hWnd, kStatusMessageControl, text);
        Invalidate(FALSE);
    }
    return 0;
}

// The command number is in wParam: 1 sets a period, 2 shows one instrument, 3 shows the watch list
// and 4 opens an enlarged page. Whatever was chosen, the search box goes back to its hint at the
// end.
LRESULT CMainFrame::OnMainframeCommand(WPARAM wParam, LPARAM lParam) {
    switch (wParam) {
    case 1: {
        // A period of the keyboard wizard: the market-data page in front takes it.
        auto page = m_marketPages.find(m_currentPage);
        if (page != m_marketPages.end()) page->second->SetHistoryPeriod((int)lParam);
        else if (m_currentPage == kMainPageId && m_mainView) m_mainView->SetHistoryPeriod((int)lParam);
        break;
    }
    case 2:
    case 3: {
        // The keyboard wizard's record is read now: it stays valid only until its next choice.
        const auto* chosen = wParam == 2 ? reinterpret_cast<const tagStockBaseIndex*>(lParam) : nullptr;
        // The record is copied before the page is opened, because opening can create windows and
        // run other code while the pointer's content is still needed.
        const tagStockBaseIndex record = chosen ? *chosen : tagStockBaseIndex{};
        const int pageId = OpenEnlargedPage(L"键盘精灵", true, wParam == 3);
        auto page = m_marketPages.find(pageId);
        if (page == m_marketPages.end()) break;
        if (chosen) page->second->ShowInstrument(record, 1);
        else page->second->ShowListOfType(kWatchListType);   // "自选股": the watch list, whatever the main view shows
        break;
    }
    case 4: OpenEnlargedPage(L"放大窗口", false, false); break;
    default: break;
    }
    RestoreSearchHint();
    return 0;
}

// Makes two texts of one title: the tab or detached window gets the broken form, and the tip gets
// the title with all white space taken out. A page without a tab is looked for among the detached
// windows; one found in neither place is passed over.
LRESULT CMainFrame::OnListTitle(WPARAM wParam, LPARAM lParam) {
    const int pageId = (int)wParam;
    const wchar_t* title = reinterpret_cast<const wchar_t*>(lParam);
    if (!title) return 0;
    std::wstring unbroken;
    for (const wchar_t* c = title; *c; ++c)
        if (!iswspace(*c)) unbroken += *c;
    const std::wstring broken = BreakTabTitle(title);
    PageTabBar bar(m_hWnd);
    if (SkinPlugin* tab = pageId != kMainPageId ? bar.TabOf(pageId) : nullptr) {
        tab->SetText(broken.c_str());
        tab->SetTip(unbroken.c_str());
        Plugin_Redraw(tab, 1);
    } else {
        auto detached = m_detached.find(pageId);
        if (detached != m_detached.end()) ::SetWindowTextW(detached->second, broken.c_str());
    }
    return 0;
}

LRESULT CMainFrame::OnSubscribeDataMainframe(WPARAM wParam, LPARAM lParam) {
    return m_bottom.OnSubscribeData(wParam, lParam);
}

// The bar's ticks of one fan-out pass, in order; one redraw for all of them.
LRESULT CMainFrame::OnLiveBlock(WPARAM, LPARAM lParam) {
    // The block's slots are gathered in the order they were packed and handed over in one call.
    // Messages of other kinds in the block are passed over.
    std::vector<LPARAM> slots;
    liveBlockUnpack(m_hWnd, lParam, [&slots](UINT message, WPARAM, LPARAM slot) {
        if (message == WM_SUBSCRIBE_DATA_MAINFRAME) slots.push_back(slot);
        return true;
    });
    m_bottom.OnSubscribeSlots(slots.data(), slots.size());
    return 0;
}

LRESULT CMainFrame::OnDrawToolCommand(WPARAM, LPARAM) {
    if (HWND page = CurrentPageWindow()) ::PostMessageW(page, WM_DRAW_TOOL_COMMAND, 0, 0);
    return 0;
}

void CMainFrame::OnTimer(UINT_PTR id) {
    if (id == kClockTimer) {
        RefreshClock();
        // The text is passed as a copy on purpose. ShowUpgradePrompt takes a reference and clears
        // m_upgradePending before it shows the prompt, so passing the member itself would show an
        // empty text.
        if (!m_upgradePending.empty() && !m_promptDepth) ShowUpgradePrompt(std::wstring(m_upgradePending));
        if (liveCountersOn()) liveCounters().memoryBlocks = quor_memory_live_blocks();
    } else if (id == kStartupTimer) {
        KillTimer(kStartupTimer);
    }
    else if (id == kPaletteTimer && InstalledViews().palette.checkTool) InstalledViews().palette.checkTool();
}

// All values come from one reading of the clock, so they agree with each other even at midnight.
// At 09:05:07.250 the seconds are 32400 + 300 + 7 = 32707, the time is 90507, the time with
// milliseconds is 90507250 and the minutes are 545. The largest, 235959999, fits a 32-bit long.
void CMainFrame::RefreshClock() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    g_secondsOfDay = t.wHour * 3600 + t.wMinute * 60 + t.wSecond;
    g_localDate = t.wYear * 10000 + t.wMonth * 100 + t.wDay;
    g_localTime = t.wHour * 10000 + t.wMinute * 100 + t.wSecond;
    g_localTimeMs = t.wHour * 10000000L + t.wMinute * 100000L + t.wSecond * 1000L + t.wMilliseconds;
    g_minutesOfDay = t.wHour * 60 + t.wMinute;
    wchar_t text[32];
    swprintf(text, 32, L"%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    m_clockText = text;
    SetControlText(m_hWnd, kClockControl, m_clockText);
}

void CMainFrame::OnActivate(UINT state, CWnd* other, BOOL minimized) {
    CFrameWnd::OnActivate(state, other, minimized);
    // The keyboard wizard belongs to the active frame: it never stays alone on the desktop.
    if (state == WA_INACTIVE && g_frameHooks.searchClosed) g_frameHooks.searchClosed(this);
}

void CMainFrame::OnSize(UINT type, int cx, int cy) {
    CFrameWnd::OnSize(type, cx, cy);
    if (type == SIZE_MINIMIZED && g_frameHooks.searchClosed) g_frameHooks.searchClosed(this);
    if (type == SIZE_MAXIMIZED || type == SIZE_RESTORED) {
        // Kept because a minimised frame no longer tells whether it was maximised before;
        // Placement needs this when the frame is closed while minimised.
        m_zoomed = type == SIZE_MAXIMIZED;
        // However the frame got there (its button, the title, a restored layout), the button
        // shows the state, so that its next click does the opposite.
        SetControlCheck(m_hWnd, kMaxRestore, m_zoomed ? 1 : 0);
        if (!m_zoomed) ::GetWindowRect(m_hWnd, &m_normalRect);
    }
    SkinPlugin* host = GetPluginByName(m_hWnd, kPageHost);
    // While the page layout is hidden there is nothing to fit. Otherwise the window in the
    // placeholder is moved by hand, as it is a real window that the skin's layout does not draw.
    if (!host || !Plugin_IsVisible(host)) return;
    SkinPlugin* placeholder = GetPluginByName(m_hWnd, kPlaceholder);
    if (HWND window = placeholder ? placeholder->GetPutWindow() : nullptr) {
        RECT r = placeholder->GetRect();
        ::MoveWindow(window, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }
    PageTabBar bar(m_hWnd);
    bar.ApplyHeightRule();
    bar.Redraw();
}

void CMainFrame::OnMove(int x, int y) {
    CFrameWnd::OnMove(x, y);
    // A maximised or minimised frame also moves, but its rectangle then is not the one to return
    // to, so it is not recorded.
    if (!IsZoomed() && !IsIconic()) ::GetWindowRect(m_hWnd, &m_normalRect);
}

FramePlacement CMainFrame::Placement() const {
    FramePlacement p;
    // IsZoomed is false for a minimised frame, so the remembered state answers there. The
    // rectangle likewise is the current one only in the normal state, and otherwise the last
    // normal one.
    p.maximized = IsIconic() ? m_zoomed : IsZoomed() != FALSE;
    p.normal = m_normalRect;
    if (!IsZoomed() && !IsIconic()) ::GetWindowRect(m_hWnd, &p.normal);
    return p;
}

// Moves the frame to the saved place and returns the command to show it with; the caller does the
// showing. Without a user configuration or a saved layout the frame stays where it is and is shown
// plainly.
int CMainFrame::RestorePlacement() {
    FramePlacement saved;
    if (!__iniUserConfig__[0] || !ReadFramePlacement(__iniUserConfig__, &saved)) return SW_SHOW;
    const RECT r = FitOnWorkAreas(saved.normal, MonitorWorkAreas());
    SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // The fitted rectangle is remembered, not the saved one, so that leaving the maximised state
    // later also lands on the screens present now.
    m_normalRect = r;
    return saved.maximized ? SW_SHOWMAXIMIZED : SW_SHOW;
}

void CMainFrame::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    SkinPlugin* focus = GetFocusPlugin(m_hWnd);
    // With the search box in focus the key ends here: arrows, Delete and the like are for editing
    // the text and must not move a chart at the same time.
    if (focus && focus->GetName() && wcscmp(focus->GetName(), kSearchEdit) == 0) return;
    if (IsForwardedKey(key)) {
        if (HWND page = CurrentPageWindow()) ::PostMessageW(page, WM_KEY_FORWARD, key, 0);
        return;
    }
    CFrameWnd::OnKeyDown(key, repeat, flags);
}

// Sees the thread's messages before they are dispatched. It can consume a key for the open search,
// send a typed character to the search box, or end the search on a press elsewhere; what is left
// goes to the base class.
BOOL CMainFrame::PreTranslateMessage(MSG* pMsg) {
    if (!g_keyboardWizardArmed && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP || pMsg->message == WM_CHAR)) {
        // The first key message only sets the flag and passes on as usual, so that key does not
        // start a search.
        g_keyboardWizardArmed = 1;
        return CFrameWnd::PreTranslateMessage(pMsg);
    }
    // Only key and button presses concern the search box. Every other message of the thread
    // (timers, live blocks, paints: hundreds a second) passes without the search of the skin
    // for the box.
    const bool ncPress = pMsg->message >= WM_NCLBUTTONDOWN && pMsg->message <= WM_NCMBUTTONDBLCLK;
    if (pMsg->message != WM_KEYDOWN && pMsg->message != WM_LBUTTONDOWN && !ncPress)
        return CFrameWnd::PreTranslateMessage(pMsg);
    SkinPlugin* edit = GetPluginByName(m_hWnd, kSearchEdit);
    SkinPlugin* focus = GetFocusPlugin(m_hWnd);
    const bool editFocused = edit && focus == edit;
    // A focused box offers its key to the search first. When the hook answers true the key is used
    // up and does not reach the box.
    if (pMsg->message == WM_KEYDOWN && editFocused && g_frameHooks.searchKey &&
        g_frameHooks.searchKey(this, (UINT)pMsg->wParam))
        return TRUE;
    if (pMsg->message == WM_KEYDOWN && StartsSearch(pMsg->wParam) && edit && !editFocused && IsWindowEnabled() &&
        (::GetFocus() == m_hWnd || ::IsChild(m_hWnd, ::GetFocus()))) {
        // Typing anywhere starts the code search: the key goes on to the search box.
        ::SetActiveWindow(m_hWnd);
        SetFocusPlugin(m_hWnd, edit);
        if (edit->GetText() && wcscmp(edit->GetText(), kSearchHint) == 0) edit->SetText(L"");
        // The message is redirected to the window that has the focus now. Returning FALSE lets it
        // be translated and dispatched there, so the very key that started the search appears as
        // its first character.
        if (HWND box = ::GetFocus()) pMsg->hwnd = box;
        return FALSE;
    }
    const bool inFrame = pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd);
    // Presses on a window border or title, or in a window outside the frame, are reported with
    // their screen position, since the client coordinates below would have no meaning for them.
    if ((ncPress || (pMsg->message == WM_LBUTTONDOWN && !inFrame)) && g_frameHooks.searchPressAt)
        g_frameHooks.searchPressAt(this, pMsg->pt);
    if (pMsg->message == WM_LBUTTONDOWN && edit && inFrame) {
        // The coordinates are signed 16-bit values; without the casts a negative position would
        // become a large positive one. They belong to the window that was pressed and are mapped
        // to the frame, in which the box's rectangle is given.
        POINT at = {(short)LOWORD(pMsg->lParam), (short)HIWORD(pMsg->lParam)};
        ::MapWindowPoints(pMsg->hwnd, m_hWnd, &at, 1);
        RECT box = edit->GetRect();
        if (!PtInRect(&box, at)) {
            if (g_frameHooks.searchClosed) g_frameHooks.searchClosed(this);
            RestoreSearchHint();
            SetFocusPlugin(m_hWnd, GetPluginByName(m_hWnd, kAppTextButton));
        }
    }
    return CFrameWnd::PreTranslateMessage(pMsg);
}

void CMainFrame::RestoreSearchHint() {
    SkinPlugin* edit = GetPluginByName(m_hWnd, kSearchEdit);
    if (!edit) return;
    edit->SetText(kSearchHint);
    Plugin_Redraw(edit, 1);
}

// ---- mouse ----------------------------------------------------------------------------------------

void CMainFrame::OnLButtonDblClk(UINT flags, CPoint point) {
    // A double click in the title area, off its controls, maximises or restores.
    SkinPlugin* title = GetPluginByName(m_hWnd, L"layout_mainframe_title");
    SkinPlugin* tabs = GetPluginByName(m_hWnd, L"layout_mainframe_title_top_tabbtns");
    // A missing skin layout gives an empty rectangle, which contains no point, so the test fails
    // for it without a special case.
    RECT a = title ? title->GetRect() : RECT{}, b = tabs ? tabs->GetRect() : RECT{};
    if (PtInRect(&a, point) || PtInRect(&b, point)) {
        if (IsZoomed()) RestoreFromMaximized();
        else ShowWindow(SW_MAXIMIZE);
        SetControlCheck(m_hWnd, kMaxRestore, IsZoomed() ? 1 : 0);
        return;
    }
    CFrameWnd::OnLButtonDblClk(flags, point);
}

// Only notes a possible drag. The close button is left out so that pressing it cannot start one,
// and the main page's tab cannot be dragged. The press still goes to the base class.
void CMainFrame::OnLButtonDown(UINT flags, CPoint point) {
    PageTabBar bar(m_hWnd);
    m_dragCandidate = nullptr;
    if (SkinPlugin* tab = bar.TabAt(point)) {
        SkinPlugin* close = TabCloseButton(tab);
        RECT r = close ? close->GetRect() : RECT{};
        if ((!close || !PtInRect(&r, point)) && PageTabBar::PageOf(tab) != kMainPageId) {
            m_dragCandidate = tab;
            m_dragFrom = {point.x, point.y};
        }
    }
    CFrameWnd::OnLButtonDown(flags, point);
}

void CMainFrame::OnMouseMove(UINT flags, CPoint point) {
    // A tab pressed here is only remembered as the drag candidate; once the pointer has moved
    // past the drag distance the views' tab-drag window takes the drag over.
    if (!(flags & MK_LBUTTON)) m_dragCandidate = nullptr;
    // A page tab pressed and moved a few pixels starts the tab drag window.
    if (m_dragCandidate && g_frameHooks.beginTabDrag &&
        (abs(point.x - m_dragFrom.x) > ::GetSystemMetrics(SM_CXDRAG) ||
         abs(point.y - m_dragFrom.y) > ::GetSystemMetrics(SM_CYDRAG))) {
        // The candidate is cleared before the hook runs, so that further moves do not start a
        // second drag. The last argument is the grip inside the tab: pressed at x 215 on a tab
        // starting at 200, it is 15.
        SkinPlugin* tab = m_dragCandidate;
        m_dragCandidate = nullptr;
        RECT r = tab->GetRect();
        POINT cursor = {point.x, point.y};
        ::ClientToScreen(m_hWnd, &cursor);
        g_frameHooks.beginTabDrag(this, tab, cursor, POINT{m_dragFrom.x - r.left, m_dragFrom.y - r.top});
        return;
    }
    CFrameWnd::OnMouseMove(flags, point);
}

// ---- skin events ----------------------------------------------------------------------------------

LRESULT CMainFrame::OnCloseButton(SkinPlugin*, int, int) {
    // The question comes before the choice between tray and exit, so with both settings on the
    // user is asked even when the frame only hides. The exit is posted and not called, which lets
    // this handler return before the window is destroyed.
    if (bremind && g_frameHooks.closePrompt) {
        if (g_frameHooks.closePrompt(this) != IDOK) return 0;
    } else if (bremind && showPrompt(m_hWnd, L"您确定要退出Corvane贵金属吗？", true) != IDOK) {
        return 0;
    }
    if (bTray) HideToTray();
    else PostMessage(WM_CLOSE);
    return 0;
}

LRESULT CMainFrame::OnMaxRestore(SkinPlugin*, int checked, int) {
    if (checked) ShowWindow(SW_MAXIMIZE);
    else RestoreFromMaximized();
    return 0;
}

void CMainFrame::RestoreFromMaximized() {
    // The rectangle the user left the frame at, kept here: the window system's own memory of it
    // can be the maximised one when the frame was first shown maximised from a saved layout.
    const RECT normal = m_normalRect;
    ShowWindow(SW_RESTORE);
    if (!::IsRectEmpty(&normal))
        SetWindowPos(nullptr, normal.left, normal.top, normal.right - normal.left, normal.bottom - normal.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CMainFrame::OnMinimize(SkinPlugin*, int, int) {
    ShowWindow(SW_MINIMIZE);
    return 0;
}

LRESULT CMainFrame::OnTitlePageButton(SkinPlugin* button, int, int) {
    const int pageId = (int)button->GetUserData();
    // Title buttons without an entry in kTitlePages can arrive here as well; an id that is not a
    // web page's is ignored.
    if (!IsWebPageId(pageId)) return 0;
    const wchar_t* title = button->GetText();
    OpenPageTab(title ? title : L"", pageId);
    return 0;
}

LRESULT CMainFrame::OnCloseAll(SkinPlugin*, int, int) {
    CloseAllPages();
    return 0;
}

LRESULT CMainFrame::OnCapture(SkinPlugin*, int, int) {
    const std::wstring program = std::wstring(__main_home__) + L"quorScreenCapture.exe";
    ShellExecuteW(m_hWnd, L"open", program.c_str(), nullptr, __main_home__, SW_SHOWNORMAL);
    return 0;
}

LRESULT CMainFrame::OnClearCache(SkinPlugin*, int, int) {
    if (showPrompt(m_hWnd, L" 你确定要清空缓存吗？", true) != IDOK) return 0;
    // The program folder's path must end with a separator, as the names are simply appended. The
    // three folders themselves stay and only their content goes.
    const std::wstring home = __main_home__;
    for (const wchar_t* folder : {L"data", L"cache\\market", L"cache\\minute"}) EmptyFolder(home + folder);
    return 0;
}

LRESULT CMainFrame::OnHelpFile(SkinPlugin*, int, int) {
    const std::wstring file = std::wstring(__main_home__) + L"config\\help.pdf";
    const INT_PTR result = (INT_PTR)ShellExecuteW(m_hWnd, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecuteW reports success with a value above 32; smaller ones are error codes.
    if (result > 32) return 0;
    const wchar_t* message = L"没有相关联的的应用程序打开文件!";
    if (result == 0 || result == SE_ERR_OOM) message = L"内存不足,打开文件失败!";
    else if (result == ERROR_FILE_NOT_FOUND || result == ERROR_PATH_NOT_FOUND || result == SE_ERR_NOASSOC)
        message = L"帮助文件不存在,打开文件失败!";
    showPrompt(m_hWnd, message, false);
    return 0;
}

LRESULT CMainFrame::OnOnlineService(SkinPlugin*, int, int) {
    // The chat page is a deployment value: [setting] servicechat of the system configuration.
    wchar_t address[257] = {};
    quorReadString(L"setting", L"servicechat", L"", address, 257);
    // Without a configured address the button does nothing.
    if (address[0]) ShellExecuteW(m_hWnd, L"open", address, nullptr, nullptr, SW_SHOWNORMAL);
    return 0;
}

LRESULT CMainFrame::OnTabChosen(SkinPlugin* tab, int chosen, int) {
    // The radio event is acted on only when the tab becomes chosen; acting on the tab losing its
    // choice would bring the old page back.
    if (!chosen) return 0;
    PageTabBar bar(m_hWnd);
    bar.Check(tab);
    SelectPage(PageTabBar::PageOf(tab));
    return 0;
}

LRESULT CMainFrame::OnTabClose(SkinPlugin* button, int, int) {
    ClosePageTab(button);
    return 0;
}

LRESULT CMainFrame::OnServiceCenter(SkinPlugin* button, int, int) {
    RECT r = button->GetRect();
    POINT at = {r.left, r.bottom};
    // The menu hangs from the button's lower left corner. That point is in the frame's
    // coordinates, while a popup menu is placed in those of the screen.
    ClientToScreen(&at);
    Plugin_TrackPopupMenu(m_hWnd, GetSkinStyle(), L"service_center_popup_menu_wnd", L"menu_service_center_popup_menu",
                          at.x, at.y, 0);
    return 0;
}

LRESULT CMainFrame::OnServiceMenuItem(SkinPlugin* item, int, int) {
    const wchar_t* name = item->GetName();
    const size_t prefix = wcslen(L"menuitem_service_center_popup_menu_");
    // The number is the end of the item's name: a name ending in popup_menu_3 gives 3. A missing
    // or too short name, or one without digits there, gives 0 and does nothing.
    const int number = name && wcslen(name) > prefix ? _wtoi(name + prefix) : 0;
    switch (number) {
    case 1: OpenEnlargedPage(L"键盘精灵", true, true); break;
    case 2:
        if (SkinPlugin* b = GetPluginByName(m_hWnd, L"btn_mainframe_title_top_tabbtns_information_page_live"))
            OnTitlePageButton(b, 0, 0);
        break;
    case 3:
        if (SkinPlugin* b = GetPluginByName(m_hWnd, L"btn_mainframe_title_top_tabbtns_information_page_live_news"))
            OnTitlePageButton(b, 0, 0);
        break;
    case 4:
    case 5: CloseAllPages(); break;
    case 6: OnAbout(nullptr, 0, 0); break;
    default: break;
    }
    return 0;
}

LRESULT CMainFrame::OnNoAction(SkinPlugin*, int, int) { return 0; }

LRESULT CMainFrame::OnSearchChanged(SkinPlugin* box, int, int) {
    // This handler and the hook handlers after it do nothing when no view has installed the hook.
    if (g_frameHooks.searchChanged) g_frameHooks.searchChanged(this, box);
    return 0;
}

LRESULT CMainFrame::OnAbout(SkinPlugin*, int, int) {
    if (g_frameHooks.about) g_frameHooks.about(this);
    return 0;
}

LRESULT CMainFrame::OnHotKeyHelp(SkinPlugin*, int, int) {
    if (g_frameHooks.hotKeys) g_frameHooks.hotKeys(this);
    return 0;
}

LRESULT CMainFrame::OnFeedback(SkinPlugin*, int, int) {
    if (g_frameHooks.feedback) g_frameHooks.feedback(this);
    return 0;
}

// ---- notification area ----------------------------------------------------------------------------

void CMainFrame::HideToTray() {
    // The flag records that the icon is in the notification area, so hiding a frame already hidden
    // does not add it again, and RemoveTrayIcon deletes only what was added.
    if (!m_inTray) {
        NOTIFYICONDATAW data = TrayIcon(m_hWnd, m_icon);
        m_inTray = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
    }
    // The tips the frame owns (a chart's bar values under the pointer) go first: hidden after the
    // frame, one would stand on the desktop by itself for a moment.
    quor::HideTipsOwnedBy(m_hWnd);
    ShowWindow(SW_HIDE);
}

void CMainFrame::ShowFromTray() {
    ShowWindow(SW_SHOW);
    // The frame may have been minimised when it was hidden; showing it alone would bring back just
    // its taskbar button.
    if (IsIconic()) ShowWindow(SW_RESTORE);
    SetForegroundWindow();
    RemoveTrayIcon();
}

void CMainFrame::RemoveTrayIcon() {
    // Called from several paths, among them OnDestroy after the exit command has already removed
    // the icon, so a second call has to be harmless.
    if (!m_inTray) return;
    NOTIFYICONDATAW data = TrayIcon(m_hWnd, m_icon);
    Shell_NotifyIconW(NIM_DELETE, &data);
    m_inTray = false;
}

LRESULT CMainFrame::OnTrayNotify(WPARAM wParam, LPARAM lParam) {
    if (wParam != kTrayIconId) return 0;
    if (lParam == WM_LBUTTONDBLCLK) {
        ShowFromTray();
    } else if (lParam == WM_RBUTTONUP) {
        HMENU menu = CreatePopupMenu();
        AppendMenuW(menu, MF_STRING, kTrayOpenCommand, L"打开主面板");
        AppendMenuW(menu, MF_STRING, kTrayExitCommand, L"退出");
        POINT at;
        GetCursorPos(&at);
        // Without the frame in the foreground, the menu would stay open when the user clicks
        // somewhere else. The choice is not returned here but arrives as a command in OnCommand.
        SetForegroundWindow();
        TrackPopupMenu(menu, TPM_RIGHTBUTTON, at.x, at.y, 0, m_hWnd, nullptr);
        DestroyMenu(menu);
    }
    return 0;
}

// Takes the two commands of the tray menu and leaves others to the base class. Exit from the tray
// asks no question and ignores the hide setting, as it posts the close itself and does not go
// through OnCloseButton.
BOOL CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    if (id == kTrayOpenCommand) {
        ShowFromTray();
        return TRUE;
    }
    if (id == kTrayExitCommand) {
        RemoveTrayIcon();
        PostMessage(WM_CLOSE);
        return TRUE;
    }
    return CFrameWnd::OnCommand(wParam, lParam);
}
