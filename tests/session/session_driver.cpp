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
#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "InstallFrame.h"
#include "quorguibase.h"
#include "quormessages.h"
#include "quotesim.h"
#include "testkit.h"

namespace {

const DWORD kLong = 180000;   // a step on a loaded machine: program starts, logins, downloads
const wchar_t kInstall[] = L"C:\\Program Files\\corvane";
// The terminal's notification-area icon and the 退出 item of its menu, as the shell sees them.
const UINT kTrayIcon = 128;
const UINT kTrayExitItem = 32774;

std::wstring g_setupProgram, g_homeTemplate;

std::wstring Join(const std::wstring& a, const std::wstring& b) {
    return a.empty() || a.back() == L'\\' ? a + b : a + L"\\" + b;
}
bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
std::string ReadFile(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return in ? text.str() : std::string("<missing>");
}

struct Handle {
    HANDLE h = nullptr;
    ~Handle() { if (h) ::CloseHandle(h); }
};

HANDLE Start(const std::wstring& commandLine, const std::wstring& folder = L"") {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    std::wstring line = commandLine;
    if (!::CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                          folder.empty() ? nullptr : folder.c_str(), &startup, &info))
        return nullptr;
    ::CloseHandle(info.hThread);
    return info.hProcess;
}

bool Ended(HANDLE process, DWORD timeout = kLong) {
    return testkit::PumpUntil([&] { return ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }, timeout);
}

// A visible top-level window of process `pid` that `match` accepts, or null.
template <class Match>
HWND FindTopLevel(DWORD pid, Match match) {
    struct Search {
        DWORD pid;
        Match* match;
        HWND found;
    } search = {pid, &match, nullptr};
    ::EnumWindows(
        [](HWND hwnd, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(hwnd, &owner);
            if ((s->pid && owner != s->pid) || !::IsWindowVisible(hwnd) || !(*s->match)(hwnd)) return TRUE;
            s->found = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring Title(HWND hwnd) {
    wchar_t text[128] = {};
    ::GetWindowTextW(hwnd, text, 128);
    return text;
}

// Where a control of a skinned window lies (client coordinates of a window `size` big): the
// installed skin laid out on a hidden window of ours.
// A control the window shows only in some states (the prompt's OK button) is shown on the copy.
bool ControlRect(const wchar_t* layout, const wchar_t* control, SIZE size, RECT* out) {
    HSKINSTYLE style = LoadStyleW(Join(kInstall, L"fskin\\config.xml").c_str());
    if (!style) return false;
    HWND probe = ::CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, -4000, -4000, size.cx, size.cy, nullptr,
                                   nullptr, ::GetModuleHandleW(nullptr), nullptr);
    bool ok = probe && WindowManager_Attach(style, probe, layout);
    if (ok) {   // lay it out at the real window's size
        ::SetWindowPos(probe, nullptr, 0, 0, size.cx + 1, size.cy + 1, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        ::SetWindowPos(probe, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    SkinPlugin* c = ok ? GetPluginByName(probe, control) : nullptr;
    if (c) Plugin_SetVisible(c, 1);
    ok = c && Plugin_GetRect(c, out) && out->right > out->left && out->bottom > out->top;
    if (probe) ::DestroyWindow(probe);
    ReleaseStyle(style);
    return ok;
}

SIZE ClientSize(HWND hwnd) {
    RECT r = {};
    ::GetClientRect(hwnd, &r);
    return SIZE{r.right, r.bottom};
}

bool ClickControl(HWND hwnd, const wchar_t* layout, const wchar_t* control) {
    RECT r;
    if (!ControlRect(layout, control, ClientSize(hwnd), &r)) return false;
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ::SetForegroundWindow(hwnd);
    ::PostMessageW(hwnd, WM_MOUSEMOVE, 0, at);
    ::PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(hwnd, WM_LBUTTONUP, 0, at);
    return true;
}

// The pixels of a client rectangle of `hwnd` as the screen shows them.
std::vector<COLORREF> Look(HWND hwnd, RECT r) {
    POINT origin = {r.left, r.top};
    ::ClientToScreen(hwnd, &origin);
    const int w = r.right - r.left, h = r.bottom - r.top;
    testkit::DibSurface shot(w, h);
    HDC screen = ::GetDC(nullptr);
    ::BitBlt(shot.dc(), 0, 0, w, h, screen, origin.x, origin.y, SRCCOPY);
    ::ReleaseDC(nullptr, screen);
    ::GdiFlush();
    std::vector<COLORREF> pixels;
    pixels.reserve(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels.push_back(shot.Pixel(x, y));
    return pixels;
}

bool Plain(const std::vector<COLORREF>& pixels) {
    for (COLORREF c : pixels)
        if (c != pixels.front()) return false;
    return true;
}

// What the whole session shares: the server, the running terminal and what it showed.
struct Session {
    quotesim::Server server;
    Handle terminal;   // the running terminal (a new one after the restart)
    DWORD pid = 0;
    HWND frame = nullptr;
    RECT state = {}, bottom = {};
    std::vector<COLORREF> connectedState;
    std::string manifest;
};
Session* g_session = nullptr;

class UserSession : public ::testing::Test {
protected:
    Session& s = *g_session;

    // The frame's live bottom bar moves by itself (the demo clock runs fast).
    bool BottomBarMoves() {
        std::vector<COLORREF> before = Look(s.frame, s.bottom);
        return testkit::PumpUntil([&] { return Look(s.frame, s.bottom) != before; }, kLong);
    }
    bool StatusShowsConnected() {
        return testkit::PumpUntil([&] { return Look(s.frame, s.state) == s.connectedState; }, kLong);
    }
    bool StatusShowsBroken() {
        return testkit::PumpUntil([&] { return Look(s.frame, s.state) != s.connectedState; }, kLong);
    }
    // Starts the installed terminal as its shortcut does and logs in with 游客登录.
    void StartAndLogIn() {
        ASSERT_TRUE(Exists(Join(kInstall, L"corvane.exe")));
        if (s.terminal.h) ::CloseHandle(s.terminal.h);
        s.terminal.h = Start(L"\"" + Join(kInstall, L"corvane.exe") + L"\"", kInstall);
        ASSERT_NE(nullptr, s.terminal.h);
        s.pid = ::GetProcessId(s.terminal.h);
        s.frame = nullptr;
        HWND login = nullptr;
        ASSERT_TRUE(testkit::PumpUntil([&] {
            return (login = FindTopLevel(s.pid, [](HWND w) { return Title(w) == L"Corvane 登录"; })) != nullptr;
        }, kLong)) << "no login dialog";
        ASSERT_TRUE(testkit::PumpUntil([&] { return ClickControl(login, L"login_dlg", L"btn_login_dlg_visit"); }, kLong));
        ASSERT_TRUE(testkit::PumpUntil([&] {
            return (s.frame = FindTopLevel(s.pid, [](HWND w) { return ::GetPropW(w, L"corvane") == (HANDLE)1; })) != nullptr;
        }, kLong)) << "no main frame after the visitor login";
        EXPECT_FALSE(::IsWindow(login) && ::IsWindowVisible(login));
    }
    // The close button asks first; the user answers 确定 and the window goes to the tray.
    void CloseToTray() {
        ASSERT_TRUE(ClickControl(s.frame, L"mainframe", L"btn_mainframe_sysbtns_close"));
        HWND prompt = WaitForPrompt();
        ASSERT_NE(nullptr, prompt) << "closing does not ask first";
        ASSERT_TRUE(ClickControl(prompt, L"system_prompt_dlg", L"btn_system_prompt_dlg_OK"));
        ASSERT_TRUE(testkit::PumpUntil([&] { return !::IsWindowVisible(s.frame); }, kLong)) << "the frame stays";
        EXPECT_EQ(WAIT_TIMEOUT, ::WaitForSingleObject(s.terminal.h, 0)) << "closing ended the program";
    }
    // 退出 in the tray icon's menu: the command the menu sends to the frame.
    void ExitFromTray() {
        ::PostMessageW(s.frame, WM_COMMAND, MAKEWPARAM(kTrayExitItem, 0), 0);
        ASSERT_TRUE(Ended(s.terminal.h)) << "the terminal did not end";
        DWORD code = 99;
        ::GetExitCodeProcess(s.terminal.h, &code);
        EXPECT_EQ(0u, code);
    }
    // A prompt of the terminal over its frame.
    HWND WaitForPrompt() {
        HWND prompt = nullptr;
        testkit::PumpUntil([&] {
            prompt = FindTopLevel(s.pid, [&](HWND w) { return w != s.frame && ::GetWindow(w, GW_OWNER) == s.frame; });
            return prompt != nullptr;
        }, kLong);
        return prompt;
    }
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

    // The wizard's last page starts the terminal; it is closed at its login dialog, before it
    // knows a quote server, and started again below like from the shortcut.
    HWND firstLogin = nullptr;
    ASSERT_TRUE(testkit::PumpUntil([&] {
        return (firstLogin = FindTopLevel(0, [](HWND w) { return Title(w) == L"Corvane 登录"; })) != nullptr;
    }, kLong)) << "the installer did not start the terminal";
    DWORD firstPid = 0;
    ::GetWindowThreadProcessId(firstLogin, &firstPid);
    Handle first;
    first.h = ::OpenProcess(SYNCHRONIZE, FALSE, firstPid);
    ::PostMessageW(firstLogin, WM_CLOSE, 0, 0);
    ASSERT_TRUE(first.h && Ended(first.h));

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

TEST_F(UserSession, Step02_StartAndLogInAsVisitor) { StartAndLogIn(); }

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
    EXPECT_TRUE(BottomBarMoves()) << "the bottom bar's indices do not move";
}

TEST_F(UserSession, Step04_CloseToTrayAndBack) {
    ASSERT_NE(nullptr, s.frame);
    CloseToTray();
    // A double click on the tray icon: the shell tells the frame so with the icon's message.
    ::PostMessageW(s.frame, WM_TRAY_NOTIFY, kTrayIcon, WM_LBUTTONDBLCLK);
    ASSERT_TRUE(testkit::PumpUntil([&] { return ::IsWindowVisible(s.frame) != FALSE; }, kLong)) << "not back from the tray";
    EXPECT_TRUE(StatusShowsConnected());
    EXPECT_TRUE(BottomBarMoves()) << "the bottom bar does not move after the tray";
}

TEST_F(UserSession, Step05_RestartLogsInAgain) {
    ASSERT_NE(nullptr, s.frame);
    RECT before = {};
    ::GetWindowRect(s.frame, &before);
    ExitFromTray();
    StartAndLogIn();
    ASSERT_NE(nullptr, s.frame);
    RECT after = {};
    ::GetWindowRect(s.frame, &after);
    EXPECT_TRUE(::EqualRect(&before, &after)) << "the frame does not come back where it was";
    EXPECT_TRUE(StatusShowsConnected());
    EXPECT_TRUE(BottomBarMoves()) << "the bottom bar does not move after the restart";
}

TEST_F(UserSession, Step06_ConnectionDroppedAndLoggedInAgain) {
    ASSERT_NE(nullptr, s.frame);
    const std::set<std::string> subscribed = s.server.TickSubscriptions();
    ASSERT_FALSE(subscribed.empty());
    // The server goes away for a while: the terminal cannot log in again until it is back.
    s.server.SetRefuseConnections(true);
    s.server.DropConnections();
    EXPECT_TRUE(StatusShowsBroken()) << "the status bar does not say the line broke";
    s.server.SetRefuseConnections(false);
    EXPECT_TRUE(StatusShowsConnected()) << "no automatic re-login";
    EXPECT_TRUE(testkit::PumpUntil([&] {
        const std::set<std::string> now = s.server.TickSubscriptions();
        for (const std::string& key : subscribed)
            if (!now.count(key)) return false;
        return true;
    }, kLong)) << "the subscriptions were not restored";
    EXPECT_TRUE(BottomBarMoves()) << "the bottom bar stopped after the re-login";
}

TEST_F(UserSession, Step07_SessionKickedStaysUsableOffline) {
    ASSERT_NE(nullptr, s.frame);
    ASSERT_GE(s.server.Kick(), 1);
    HWND prompt = WaitForPrompt();
    ASSERT_NE(nullptr, prompt) << "the terminal does not say the session ended";
    wchar_t cls[64] = {};
    ::GetClassNameW(prompt, cls, 64);
    std::printf("prompt: class %ls title %ls\n", cls, Title(prompt).c_str());
    EXPECT_TRUE(StatusShowsBroken());
    // The user reads it and closes it with Esc; the frame stays, answering, without a line.
    ::SetForegroundWindow(prompt);
    ::PostMessageW(prompt, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(testkit::PumpUntil([&] { return !::IsWindow(prompt) || !::IsWindowVisible(prompt); }, kLong));
    DWORD_PTR answer = 0;
    EXPECT_TRUE(::SendMessageTimeoutW(s.frame, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 30000, &answer));
    EXPECT_TRUE(::IsWindowVisible(s.frame));
    EXPECT_NE(s.connectedState, Look(s.frame, s.state));
}

TEST_F(UserSession, Step08_ExitKeepsEveryFile) {
    ASSERT_NE(nullptr, s.frame);
    CloseToTray();
    ExitFromTray();
    EXPECT_EQ(s.manifest, ReadFile(Join(kInstall, L"installed_files.txt")));
    EXPECT_TRUE(Exists(Join(kInstall, L"corvane.exe")));
    EXPECT_TRUE(Exists(Join(kInstall, L"fskin\\config.xml")));
    wchar_t port[16] = {};
    ::GetPrivateProfileStringW(L"remote", L"port", L"", port, 16, Join(kInstall, L"config\\corvane.conf").c_str());
    EXPECT_EQ(std::to_wstring(s.server.port()), port);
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
    std::shared_ptr<quotesim::Clock> clock(quotesim::ParseClock("demo,x30", quotesim::DateOf(machine.Now()), &error));
    if (!clock || !(session.server.SetClock(clock), session.server.SetKeepFrames(false), session.server.Start(0))) {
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
