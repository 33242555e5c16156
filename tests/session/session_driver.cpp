// The terminal as a user lives it, one step after another on one running terminal: installed
// with corvane_setup.exe, started from its shortcut, logged in as the visitor against a quotesim
// on its demo clock at high speed, the connection dropped and the session kicked by the server,
// and the program closed with its files intact.
//
// Everything is done from outside the program: posted mouse clicks and keys on its windows, and
// looks at the screen. The terminal's windows are skinned and live in another process, so the
// skin's test API cannot reach them: the driver lays out the same skin on a hidden window of
// its own of the same size, reads where a control lies there, and clicks or looks at the real
// window at that place. Every wait is on a condition, with generous limits for a loaded machine.
//
// Usage: session_tests.exe <corvane_setup.exe> <folder with config\corvane.conf, update\version.cache>
#include "session_kit.h"
#include "steps_charts.h"
#include "steps_tools.h"
#include "steps_install.h"

Session* g_session = nullptr;

namespace {

std::wstring g_setupProgram, g_homeTemplate;

class UserSession : public ::testing::Test {
protected:
    Session& s = *g_session;
};

TEST_F(UserSession, Step01_InstallWithOneKey) {
    Handle setup;
    setup.h = Start(L"\"" + g_setupProgram + L"\"");
    ASSERT_TRUE(setup.h && Ended(setup.h));
    HWND wizard = nullptr;
    ASSERT_TRUE(testkit::PumpUntil([&] { return (wizard = FindTopLevel(0, [](HWND w) {
        wchar_t cls[64] = {};
        ::GetClassNameW(w, cls, 64);
        return wcscmp(cls, kInstallWindowClass) == 0;
    })) != nullptr; }, kLong));
    DWORD pid = 0;
    ::GetWindowThreadProcessId(wizard, &pid);
    Handle wizardProcess;
    wizardProcess.h = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
    // The install wizard has a skin of its own, unpacked by the setup with the install kit; its
    // first page shown on a hidden window of the wizard's class tells where the button lies.
    wchar_t appData[MAX_PATH] = {};
    ::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData);
    HSKINSTYLE skin = LoadStyleW(Join(appData, L"corvane\\corvane_install_skin\\config.xml").c_str());
    ASSERT_NE(nullptr, skin);
    RegisterInstallWindowClass(::GetModuleHandleW(nullptr));
    HWND probe = ::CreateWindowExW(0, kInstallWindowClass, L"mirror", WS_POPUP, 0, 0, 620, 420, nullptr, nullptr,
                                   nullptr, nullptr);
    WindowManager_Attach(skin, probe, kInstallSkinWindow);
    for (int i = 0; i < PAGE_COUNT; ++i) Plugin_SetVisible(GetPluginByName(probe, kPageLayouts[i]), i == PAGE_FIRST);
    SkinPlugin* button = SkinTest_FindControl(probe, L"btn_install_one_key_install");
    SkinControlInfo info{};
    const bool found = button && SkinTest_GetInfo(button, &info);
    ::DestroyWindow(probe);
    ReleaseStyle(skin);
    ASSERT_TRUE(found);
    const LPARAM at = MAKELPARAM((info.rect.left + info.rect.right) / 2, (info.rect.top + info.rect.bottom) / 2);
    ::PostMessageW(wizard, WM_MOUSEMOVE, 0, at);
    ::PostMessageW(wizard, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(wizard, WM_LBUTTONUP, 0, at);
    ASSERT_TRUE(Ended(wizardProcess.h));

    // What the user finds on the machine: the program, its skin, the list of what was put there.
    EXPECT_TRUE(Exists(Join(kInstall, L"corvane.exe")));
    EXPECT_TRUE(Exists(Join(kInstall, L"fskin\\config.xml")));
    s.manifest = ReadFile(Join(kInstall, L"installed_files.txt"));
    EXPECT_NE("<missing>", s.manifest);
    EXPECT_NE(std::string::npos, s.manifest.find("corvane.exe"));

    // The wizard's last page starts the terminal; it is closed at its login dialog and started
    // again below like from the shortcut.
    ASSERT_NO_FATAL_FAILURE(CloseTheTerminalTheInstallerStarted());

    // The terminal's home points at the quote server as `scripts/run` prepares it: the
    // configuration of the home template with quotesim's port.
    ASSERT_TRUE(::CreateDirectoryW(Join(kInstall, L"config").c_str(), nullptr) ||
                ::GetLastError() == ERROR_ALREADY_EXISTS);
    ::CreateDirectoryW(Join(kInstall, L"update").c_str(), nullptr);
    ASSERT_TRUE(::CopyFileW(Join(g_homeTemplate, L"config\\corvane.conf").c_str(),
                            Join(kInstall, L"config\\corvane.conf").c_str(), FALSE));
    ASSERT_TRUE(::CopyFileW(Join(g_homeTemplate, L"update\\version.cache").c_str(),
                            Join(kInstall, L"update\\version.cache").c_str(), FALSE));
    const std::wstring conf = Join(kInstall, L"config\\corvane.conf");
    ASSERT_TRUE(::WritePrivateProfileStringW(L"remote", L"port", std::to_wstring(s.server.port()).c_str(), conf.c_str()));
    ASSERT_TRUE(::WritePrivateProfileStringW(L"remote", L"url", L"127.0.0.1", conf.c_str()));
    // The user keeps the terminal in the notification area when its window is closed.
    ASSERT_TRUE(::WritePrivateProfileStringW(L"setting", L"bTray", L"1", conf.c_str()));
}

TEST_F(UserSession, Step02_StartAndLogInAsVisitor) { StartAndLogIn(s); }

TEST_F(UserSession, Step03_MainFrameIsLive) {
    ASSERT_NE(nullptr, s.frame);
    ASSERT_TRUE(ControlRect(L"mainframe", L"mainframe_status_bar_app_state_btn", ClientSize(s.frame), &s.state));
    ASSERT_TRUE(ControlRect(L"mainframe", L"layout_right_view_bottom", ClientSize(s.frame), &s.bottom));
    ::SetForegroundWindow(s.frame);
    // The status says the line is up (text on the bar, not an empty bar); remembered as the
    // picture of 连接正常 for the steps that break the line.
    ASSERT_TRUE(testkit::PumpUntil([&] { return !Plain(Look(s.frame, s.state)); }, kLong));
    ASSERT_TRUE(testkit::PumpUntil([&] { return s.server.OpenSessions() >= 1 && !s.server.TickSubscriptions().empty(); }, kLong));
    s.connectedState = Look(s.frame, s.state);
    EXPECT_TRUE(BottomBarMoves(s)) << "the bottom bar's indices do not move";
}

TEST_F(UserSession, Step03a_StockListSortedByChangeAndPaged) { StockListSortedAndPaged(s); }
TEST_F(UserSession, Step03b_EnterOpensTheRowsMinuteChart) { EnterOpensMinuteChart(s); }
TEST_F(UserSession, Step03b2_PageDownAndUpOnTheChartMoveThePanelToo) { PageDownAndUpOnTheChart(s); }
TEST_F(UserSession, Step03c_F5SwitchesToTheKLine) { F5SwitchesToKLine(s); }
TEST_F(UserSession, Step03d_PeriodsDailyFiveMinuteWeeklyDaily) { PeriodsDailyFiveMinuteWeeklyDaily(s); }
TEST_F(UserSession, Step03e_IndicatorPaneAddedAndItsParametersChanged) { IndicatorPaneAndItsParameters(s); }
TEST_F(UserSession, Step03f_WatchListGainsTheStock) { WatchListGainsTheStock(s); }
TEST_F(UserSession, Step03g_ForwardAdjustedPricesOfAStockWithADividend) { ForwardAdjustedPrices(s); }
TEST_F(UserSession, Step03h_TrendLineDrawn) { TrendLineDrawn(s); }
TEST_F(UserSession, Step03i_OverlayAdded) { OverlayAdded(s); }
TEST_F(UserSession, Step03j_WizardFindsByAbbreviationAndCode) { WizardFindsByAbbreviationAndCode(s); }
TEST_F(UserSession, Step03j2_WizardClosedByEscClickOutsideAndMinimise) { WizardClosedByEscClickOutsideAndMinimise(s); }
TEST_F(UserSession, Step03k_PreciousMetalPanelShowsTicks) { PreciousMetalPanelShowsTicks(s); }
TEST_F(UserSession, Step03l_PageDraggedOutAndBack) { PageDraggedOutAndBack(s); }
TEST_F(UserSession, Step03l2_DetachedPageMaximisedClosedWithAltF4AndTabMoved) { DetachedPageMaximisedClosedAndTabMoved(s); }
TEST_F(UserSession, Step03m_ScreenCapturedToAFile) { ScreenCapturedToAFile(s); }
TEST_F(UserSession, Step03m2_CaptureSaveCancelled) { CaptureSaveCancelled(s); }

TEST_F(UserSession, Step04_CloseToTrayAndBack) {
    ASSERT_NE(nullptr, s.frame);
    ASSERT_EQ(1, Setting(L"bTray"));
    // The close prompt asks first, drawn as its skin lays it out: the tray chosen, as the
    // settings say, and "不再提醒" not checked.
    HWND prompt = ClosePrompt(s);
    ASSERT_NE(nullptr, prompt) << "closing does not ask first";
    EXPECT_EQ(ClientSize(prompt).cx, kClosePromptWidth) << "not the close prompt";
    EXPECT_TRUE(ClosePromptShows(prompt, kCloseToTrayRadio, false)) << "the prompt does not offer the tray";
    Snap(L"04_close_prompt");
    // 退出程序 takes the choice; 取消 leaves the frame and the setting as they were.
    ASSERT_TRUE(ClickControl(prompt, kClosePrompt, kCloseExitRadio));
    EXPECT_TRUE(ClosePromptShows(prompt, kCloseExitRadio, false)) << "退出程序 is not marked";
    ASSERT_TRUE(ClickControl(prompt, kClosePrompt, L"btn_close_tip_dlg_cancel"));
    ASSERT_TRUE(testkit::PumpUntil([&] { return !::IsWindow(prompt) || !::IsWindowVisible(prompt); }, kLong))
        << "取消 leaves the prompt";
    EXPECT_TRUE(::IsWindowVisible(s.frame)) << "取消 closed the frame";
    EXPECT_EQ(1, Setting(L"bTray")) << "取消 kept 退出程序";
    // Asked again: the tray is the choice again; with "不再提醒" checked, 确定 puts the frame in
    // the tray and keeps both answers.
    prompt = ClosePrompt(s);
    ASSERT_NE(nullptr, prompt) << "closing does not ask the second time";
    EXPECT_TRUE(ClosePromptShows(prompt, kCloseToTrayRadio, false)) << "取消 kept 退出程序 on screen";
    ASSERT_TRUE(ClickControl(prompt, kClosePrompt, kCloseNoRemind));
    EXPECT_TRUE(ClosePromptShows(prompt, kCloseToTrayRadio, true)) << "不再提醒 is not marked";
    ASSERT_TRUE(ClickControl(prompt, kClosePrompt, L"btn_close_tip_dlg_ok"));
    ASSERT_TRUE(testkit::PumpUntil([&] { return !::IsWindowVisible(s.frame); }, kLong)) << "the frame stays";
    EXPECT_EQ(WAIT_TIMEOUT, ::WaitForSingleObject(s.terminal.h, 0)) << "closing ended the program";
    EXPECT_EQ(1, Setting(L"bTray"));
    EXPECT_EQ(0, Setting(L"bremind")) << "不再提醒 is not kept";
    // A double click on the tray icon: the shell tells the frame so with the icon's message.
    ::PostMessageW(s.frame, WM_TRAY_NOTIFY, kTrayIcon, WM_LBUTTONDBLCLK);
    ASSERT_TRUE(testkit::PumpUntil([&] { return ::IsWindowVisible(s.frame) != FALSE; }, kLong)) << "not back from the tray";
    EXPECT_TRUE(StatusShowsConnected(s));
    EXPECT_TRUE(BottomBarMoves(s)) << "the bottom bar does not move after the tray";
}

TEST_F(UserSession, Step05_RestartLogsInAgain) {
    ASSERT_NE(nullptr, s.frame);
    MoveFrameBeforeRestart(s);
    RECT before = {};
    ::GetWindowRect(s.frame, &before);
    ExitFromTray(s);
    WatchListGrownWhileClosed(s);
    StartAndLogIn(s);
    ASSERT_NE(nullptr, s.frame);
    // The frame is found as soon as it exists; it takes its saved place when it is shown.
    RECT after = {};
    EXPECT_TRUE(testkit::PumpUntil([&] {
        ::GetWindowRect(s.frame, &after);
        return ::IsWindowVisible(s.frame) && ::EqualRect(&before, &after);
    }, kLong)) << "the frame does not come back where it was: " << Text(after);
    LayoutCameBack(s);
    EXPECT_TRUE(StatusShowsConnected(s));
    EXPECT_TRUE(BottomBarMoves(s)) << "the bottom bar does not move after the restart";
}

TEST_F(UserSession, Step05a_WatchListKeptOverTheRestart) { WatchListKeptOverTheRestart(s); }
TEST_F(UserSession, Step05a2_WatchListRowsDeletedTwice) { WatchListRowsDeleted(s); }
TEST_F(UserSession, Step05a3_PageDownOnTheMainViewsChartMovesTheHighlight) { PageDownOnTheMainViewsChart(s); }
TEST_F(UserSession, Step05b_DrawingOverlayAndIndicatorsComeBack) { ChartsComeBackAfterRestart(s); }

TEST_F(UserSession, Step06_ConnectionDroppedAndLoggedInAgain) {
    ASSERT_NE(nullptr, s.frame);
    const std::set<std::string> subscribed = s.server.TickSubscriptions();
    ASSERT_FALSE(subscribed.empty());
    // The server goes away for a while: the terminal cannot log in again until it is back.
    s.server.SetRefuseConnections(true);
    s.server.DropConnections();
    EXPECT_TRUE(StatusShowsBroken(s)) << "the status bar does not say the line broke";
    s.server.SetRefuseConnections(false);
    EXPECT_TRUE(StatusShowsConnected(s)) << "no automatic re-login";
    EXPECT_TRUE(testkit::PumpUntil([&] {
        const std::set<std::string> now = s.server.TickSubscriptions();
        for (const std::string& key : subscribed)
            if (!now.count(key)) return false;
        return true;
    }, kLong)) << "the subscriptions were not restored";
    EXPECT_TRUE(BottomBarMoves(s)) << "the bottom bar stopped after the re-login";
}

TEST_F(UserSession, Step07_SessionKickedStaysUsableOffline) {
    ASSERT_NE(nullptr, s.frame);
    ASSERT_GE(s.server.Kick(), 1);
    HWND prompt = WaitForPrompt(s);
    ASSERT_NE(nullptr, prompt) << "the terminal does not say the session ended";
    wchar_t cls[64] = {};
    ::GetClassNameW(prompt, cls, 64);
    std::printf("prompt: class %ls title %ls\n", cls, Title(prompt).c_str());
    EXPECT_TRUE(StatusShowsBroken(s));
    // The user reads it and closes it with Esc; the frame stays, answering, without a line.
    ::SetForegroundWindow(prompt);
    ::PostMessageW(prompt, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(testkit::PumpUntil([&] { return !::IsWindow(prompt) || !::IsWindowVisible(prompt); }, kLong));
    DWORD_PTR answer = 0;
    EXPECT_TRUE(::SendMessageTimeoutW(s.frame, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 30000, &answer));
    EXPECT_TRUE(::IsWindowVisible(s.frame));
    EXPECT_NE(s.connectedState, Look(s.frame, s.state));
}

TEST_F(UserSession, Step07a_InstallerAndUninstallerWaitForTheTerminal) {
    InstallerAndUninstallerWaitForTheTerminal(s, g_setupProgram);
}

TEST_F(UserSession, Step08_ExitKeepsEveryFile) {
    ASSERT_NE(nullptr, s.frame);
    // What the user has made by now: the watch list, the drawing, the indicator parameters, the
    // layout. Leaving the program keeps all of it as it is; only its own settings file is
    // written again on the way out.
    const std::map<std::wstring, std::string> before = UsersOwnFiles();
    ASSERT_TRUE(before.count(L"config\\optionalstock.conf")) << "no watch list among the user's files";
    CloseToTray(s);
    ExitFromTray(s);
    const std::map<std::wstring, std::string> after = UsersOwnFiles();
    for (const auto& file : before) {
        const auto kept = after.find(file.first);
        if (kept == after.end()) {
            ADD_FAILURE() << "lost: " << file.first;
            continue;
        }
        if (file.first != L"config\\corvane.conf") {
            EXPECT_EQ(file.second, kept->second) << "changed: " << file.first;
        }
    }
    EXPECT_EQ(s.manifest, ReadFile(Join(kInstall, L"installed_files.txt")));
    EXPECT_TRUE(Exists(Join(kInstall, L"corvane.exe")));
    EXPECT_TRUE(Exists(Join(kInstall, L"fskin\\config.xml")));
    wchar_t port[16] = {};
    ::GetPrivateProfileStringW(L"remote", L"port", L"", port, 16, Join(kInstall, L"config\\corvane.conf").c_str());
    EXPECT_EQ(std::to_wstring(s.server.port()), port);
}

TEST_F(UserSession, Step09_UninstallKeepsTheUsersData) { UninstallKeepsTheUsersData(s); }
TEST_F(UserSession, Step10_InstallAgainThenUninstallWithTheUsersData) {
    InstallAgainThenUninstallWithTheUsersData(s, g_setupProgram);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: session_tests.exe <corvane_setup.exe> <home template folder>\n");
        return 2;
    }
    g_setupProgram = argv[1];
    g_homeTemplate = argv[2];
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    Session session;
    std::string error;
    quotesim::LiveClock machine;
    // A trading day on the demo clock at high speed, so that prices move within seconds.
    const int64_t opening = quotesim::OpeningAuction(quotesim::TradeDateOnOrBefore(quotesim::DateOf(machine.Now())));
    std::shared_ptr<quotesim::Clock> clock =
        std::make_shared<quotesim::DemoClock>(opening, 30.0, &SessionTime::Now, &session.time);
    session.clock = clock;
    if (!(session.server.SetClock(clock), session.server.SetKeepFrames(false), session.server.Start(0))) {
        std::fprintf(stderr, "quotesim did not start: %s\n", error.c_str());
        return 1;
    }
    session.server.RunClock(100);
    g_session = &session;
    const int rc = RUN_ALL_TESTS();
    if (session.terminal.h && ::WaitForSingleObject(session.terminal.h, 0) != WAIT_OBJECT_0)
        ::TerminateProcess(session.terminal.h, 1);
    session.server.Stop();
    return rc;
}
