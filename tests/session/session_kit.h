// What every step of the user's session shares: finding the terminal's windows from outside,
// clicking where its skin puts a control, looking at the screen, and the session itself (the
// quote server, the running terminal and what it showed). Steps are free functions taking the
// Session, so the steps of one part of the program can live in a file of their own while
// session_driver.cpp runs them all in the order a user would.
#pragma once
#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <set>
#include <vector>

#include "InstallFrame.h"
#include "quorguibase.h"
#include "quormessages.h"
#include "quotesim.h"
#include "testkit.h"


inline const DWORD kLong = 180000;   // a step on a loaded machine: program starts, logins, downloads
inline const wchar_t kInstall[] = L"C:\\Program Files\\corvane";
// The terminal's notification-area icon and the 退出 item of its menu, as the shell sees them.
inline const UINT kTrayIcon = 128;
inline const UINT kTrayExitItem = 32774;


inline std::wstring Join(const std::wstring& a, const std::wstring& b) {
    return a.empty() || a.back() == L'\\' ? a + b : a + L"\\" + b;
}
inline bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
inline std::string ReadFile(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return in ? text.str() : std::string("<missing>");
}

struct Handle {
    HANDLE h = nullptr;
    ~Handle() { if (h) ::CloseHandle(h); }
};

inline HANDLE Start(const std::wstring& commandLine, const std::wstring& folder = L"") {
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

inline bool Ended(HANDLE process, DWORD timeout = kLong) {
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

inline std::wstring Title(HWND hwnd) {
    wchar_t text[128] = {};
    ::GetWindowTextW(hwnd, text, 128);
    return text;
}

// The installed skin laid out on a hidden window of ours, `size` big, with the `shown` controls
// made visible and the `hidden` ones hidden first: where the skin puts a control of one of the
// terminal's windows, and how it draws it, without touching the terminal.
class SkinMirror {
public:
    SkinMirror(const wchar_t* layout, SIZE size, const std::vector<const wchar_t*>& shown = {},
               const std::vector<const wchar_t*>& hidden = {})
        : style_(LoadStyleW(Join(kInstall, L"fskin\\config.xml").c_str())) {
        if (!style_) return;
        probe_ = ::CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, -4000, -4000, size.cx, size.cy, nullptr,
                                   nullptr, ::GetModuleHandleW(nullptr), nullptr);
        attached_ = probe_ && WindowManager_Attach(style_, probe_, layout);
        if (!attached_) return;
        for (const wchar_t* name : shown) Plugin_SetVisible(GetPluginByName(probe_, name), 1);
        for (const wchar_t* name : hidden) Plugin_SetVisible(GetPluginByName(probe_, name), 0);
        // Laid out at the real window's size: a size change is what makes the skin lay out.
        ::SetWindowPos(probe_, nullptr, 0, 0, size.cx + 1, size.cy + 1, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        ::SetWindowPos(probe_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ~SkinMirror() {
        if (probe_) ::DestroyWindow(probe_);
        if (style_) ReleaseStyle(style_);
    }
    SkinMirror(const SkinMirror&) = delete;
    SkinMirror& operator=(const SkinMirror&) = delete;

    HWND hwnd() const { return probe_; }
    // A control of the layout by name, or null.
    SkinPlugin* Plugin(const wchar_t* name) const { return attached_ ? GetPluginByName(probe_, name) : nullptr; }

private:
    HSKINSTYLE style_ = nullptr;
    HWND probe_ = nullptr;
    bool attached_ = false;
};

// Where the control lies in the mirror; false when it is not there or takes no room.
inline bool PluginRect(SkinPlugin* c, RECT* out) {
    return c && Plugin_GetRect(c, out) && out->right > out->left && out->bottom > out->top;
}

// Where a control of a skinned window lies (client coordinates of a window `size` big).
// A control the window shows only in some states (the prompt's OK button) is shown on the copy.
inline bool ControlRect(const wchar_t* layout, const wchar_t* control, SIZE size, RECT* out) {
    SkinMirror mirror(layout, size);
    SkinPlugin* c = mirror.Plugin(control);
    if (c) Plugin_SetVisible(c, 1);
    return PluginRect(c, out);
}

inline LPARAM At(POINT p) { return MAKELPARAM(p.x, p.y); }
inline POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
inline RECT WindowRect(HWND hwnd) {
    RECT r = {};
    ::GetWindowRect(hwnd, &r);
    return r;
}
// A rectangle as a failure message shows it.
inline std::string Text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " - " + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

inline SIZE ClientSize(HWND hwnd) {
    RECT r = {};
    ::GetClientRect(hwnd, &r);
    return SIZE{r.right, r.bottom};
}

inline bool ClickControl(HWND hwnd, const wchar_t* layout, const wchar_t* control) {
    RECT r;
    if (!ControlRect(layout, control, ClientSize(hwnd), &r)) return false;
    const LPARAM at = At(Centre(r));
    ::SetForegroundWindow(hwnd);
    ::PostMessageW(hwnd, WM_MOUSEMOVE, 0, at);
    ::PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(hwnd, WM_LBUTTONUP, 0, at);
    return true;
}

// The pixels of a client rectangle of `hwnd` as the screen shows them.
inline std::vector<COLORREF> Look(HWND hwnd, RECT r) {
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

inline bool Plain(const std::vector<COLORREF>& pixels) {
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
    RECT frameAtFirst = {}, frameMoved = {};   // the frame's rectangle as started, and as the user left it
};
extern Session* g_session;

// The frame's live bottom bar moves by itself (the demo clock runs fast).
inline bool BottomBarMoves(Session& s) {
    std::vector<COLORREF> before = Look(s.frame, s.bottom);
    return testkit::PumpUntil([&] { return Look(s.frame, s.bottom) != before; }, kLong);
}

inline bool StatusShowsConnected(Session& s) {
    return testkit::PumpUntil([&] { return Look(s.frame, s.state) == s.connectedState; }, kLong);
}

inline bool StatusShowsBroken(Session& s) {
    return testkit::PumpUntil([&] { return Look(s.frame, s.state) != s.connectedState; }, kLong);
}

// A prompt of the terminal over its frame.
inline HWND WaitForPrompt(Session& s) {
    HWND prompt = nullptr;
    testkit::PumpUntil([&] {
        prompt = FindTopLevel(s.pid, [&](HWND w) { return w != s.frame && ::GetWindow(w, GW_OWNER) == s.frame; });
        return prompt != nullptr;
    }, kLong);
    return prompt;
}

// Starts the installed terminal as its shortcut does and logs in with 游客登录.
inline void StartAndLogIn(Session& s) {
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
inline void CloseToTray(Session& s) {
    ASSERT_TRUE(ClickControl(s.frame, L"mainframe", L"btn_mainframe_sysbtns_close"));
    HWND prompt = WaitForPrompt(s);
    ASSERT_NE(nullptr, prompt) << "closing does not ask first";
    ASSERT_TRUE(ClickControl(prompt, L"system_prompt_dlg", L"btn_system_prompt_dlg_OK"));
    ASSERT_TRUE(testkit::PumpUntil([&] { return !::IsWindowVisible(s.frame); }, kLong)) << "the frame stays";
    EXPECT_EQ(WAIT_TIMEOUT, ::WaitForSingleObject(s.terminal.h, 0)) << "closing ended the program";
}

// 退出 in the tray icon's menu: the command the menu sends to the frame.
inline void ExitFromTray(Session& s) {
    ::PostMessageW(s.frame, WM_COMMAND, MAKEWPARAM(kTrayExitItem, 0), 0);
    ASSERT_TRUE(Ended(s.terminal.h)) << "the terminal did not end";
    DWORD code = 99;
    ::GetExitCodeProcess(s.terminal.h, &code);
    EXPECT_EQ(0u, code);
}
