// What every step of the user's session shares: the driver kit (tools/driverkit: finding the
// terminal's windows from outside, clicking where its skin puts a control, looking at the
// screen) on the installed terminal, and the session itself (the quote server, the running
// terminal and what it showed). Steps are free functions taking the
// Session, so the steps of one part of the program can live in a file of their own while
// session_driver.cpp runs them all in the order a user would.
#pragma once
#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <set>
#include <vector>

#include "InstallFrame.h"
#include "driverkit.h"
#include "quorguibase.h"
#include "quormessages.h"
#include "quotesim.h"
#include "testkit.h"


inline const DWORD kLong = 180000;   // a step on a loaded machine: program starts, logins, downloads
inline const wchar_t kInstall[] = L"C:\\Program Files\\corvane";
// The terminal's notification-area icon and the 退出 item of its menu, as the shell sees them.
inline const UINT kTrayIcon = 128;
inline const UINT kTrayExitItem = 32774;


using driverkit::At;
using driverkit::Centre;
using driverkit::Click;
using driverkit::ClientSize;
using driverkit::Descendant;
using driverkit::FindTopLevel;
using driverkit::kGridId;
using driverkit::Key;
using driverkit::kPageViewName;
using driverkit::Look;
using driverkit::LookAll;
using driverkit::PageView;
using driverkit::Panes;
using driverkit::Plain;
using driverkit::PluginRect;
using driverkit::Settled;
using driverkit::ShownChild;
using driverkit::Title;
using driverkit::WindowRect;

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

// The installer's last page starts the terminal; the user closes it at its login dialog, before
// it knows a quote server. Call under ASSERT_NO_FATAL_FAILURE.
inline void CloseTheTerminalTheInstallerStarted() {
    HWND login = nullptr;
    ASSERT_TRUE(testkit::PumpUntil([&] {
        return (login = FindTopLevel(0, [](HWND w) { return Title(w) == L"Corvane 登录"; })) != nullptr;
    }, kLong)) << "the installer did not start the terminal";
    DWORD pid = 0;
    ::GetWindowThreadProcessId(login, &pid);
    Handle terminal;
    terminal.h = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
    ::PostMessageW(login, WM_CLOSE, 0, 0);
    ASSERT_TRUE(terminal.h && Ended(terminal.h));
}

// The installed skin laid out on a hidden window of ours (driverkit::SkinMirror on the
// installation's skin).
class SkinMirror : public driverkit::SkinMirror {
public:
    SkinMirror(const wchar_t* layout, SIZE size, const std::vector<const wchar_t*>& shown = {},
               const std::vector<const wchar_t*>& hidden = {})
        : driverkit::SkinMirror(kInstall, layout, size, shown, hidden) {}
};

// Where a control of a skinned window lies (client coordinates of a window `size` big).
// A control the window shows only in some states (the prompt's OK button) is shown on the copy.
inline bool ControlRect(const wchar_t* layout, const wchar_t* control, SIZE size, RECT* out) {
    SkinMirror mirror(layout, size);
    SkinPlugin* c = mirror.Plugin(control);
    if (c) Plugin_SetVisible(c, 1);
    return PluginRect(c, out);
}

// How the skin draws the `area` of a window of its `layout` `size` big once `prepare` has set its
// controls (checks, texts, rows) on the copy: what the real window must show there.
template <class Prepare>
std::vector<COLORREF> SkinPicture(const wchar_t* layout, SIZE size, const RECT& area, Prepare prepare) {
    std::vector<COLORREF> pixels;
    const SkinMirror mirror(layout, size);
    if (!mirror.hwnd() || !prepare(mirror)) return pixels;
    testkit::DibSurface picture(size.cx, size.cy);
    ::SendMessageW(mirror.hwnd(), WM_PRINTCLIENT, (WPARAM)picture.dc(), PRF_CLIENT);
    ::GdiFlush();
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) pixels.push_back(picture.Pixel(x, y));
    return pixels;
}

// A rectangle as a failure message shows it.
inline std::string Text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " - " + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

inline bool ClickControl(HWND hwnd, const wchar_t* layout, const wchar_t* control) {
    RECT r;
    if (!ControlRect(layout, control, ClientSize(hwnd), &r)) return false;
    ::SetForegroundWindow(hwnd);
    Click(hwnd, Centre(r));
    return true;
}

// The milliseconds the session's demo clock runs on, which a step can hold still: while held,
// prices stand and a list sorted by them stays in one order while the step reads it.
class SessionTime {
public:
    static uint64_t Now(void* self) { return static_cast<SessionTime*>(self)->Elapsed(); }
    void Hold(bool hold) {
        std::lock_guard<std::mutex> guard(lock_);
        const uint64_t now = ::GetTickCount64();
        if (hold && !held_) heldAt_ = now;
        if (!hold && held_) stood_ += now - heldAt_;
        held_ = hold;
    }

private:
    uint64_t Elapsed() {
        std::lock_guard<std::mutex> guard(lock_);
        return (held_ ? heldAt_ : ::GetTickCount64()) - stood_;
    }
    std::mutex lock_;
    bool held_ = false;
    uint64_t heldAt_ = 0, stood_ = 0;
};

// What the whole session shares: the server, the running terminal and what it showed.
struct Session {
    SessionTime time;
    std::shared_ptr<quotesim::Clock> clock;   // the demo clock, running on `time`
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

// Holds the session's clock still, once the market has caught up with the held instant (its
// publisher may be a step behind the clock): from then on quotesim's prices and what it pushed
// stay as they are.
inline bool HoldClock(Session& s) {
    s.time.Hold(true);
    const int64_t held = s.clock->Now();
    return testkit::PumpUntil([&] {
        int64_t now = 0;
        s.server.WithMarket([&](const quotesim::MarketModel& m) { now = m.now(); });
        return now == held;
    }, kLong);
}

// Holds the session's clock still for as long as it lives.
class ClockHeld {
public:
    explicit ClockHeld(Session& s) : s_(s) { held = HoldClock(s_); }
    ~ClockHeld() { s_.time.Hold(false); }
    ClockHeld(const ClockHeld&) = delete;
    ClockHeld& operator=(const ClockHeld&) = delete;
    bool held = false;

private:
    Session& s_;
};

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
// `width`, when given, is the prompt's client width: other windows the frame owns (tooltips, the
// drag window) can show while a prompt comes up.
inline HWND WaitForPrompt(Session& s, int width = 0) {
    HWND prompt = nullptr;
    testkit::PumpUntil([&] {
        prompt = FindTopLevel(s.pid, [&](HWND w) {
            return w != s.frame && ::GetWindow(w, GW_OWNER) == s.frame && (!width || ClientSize(w).cx == width);
        });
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

// The close prompt ("dlg_close_mainfrm_wnd") over the frame: its two radios say what closing
// does, "不再提醒" whether to ask again.
inline const wchar_t kClosePrompt[] = L"dlg_close_mainfrm_wnd";
inline const wchar_t kCloseToTrayRadio[] = L"radio_close_tip_dlg_min";
inline const wchar_t kCloseExitRadio[] = L"radio_close_tip_dlg_close";
inline const wchar_t kCloseNoRemind[] = L"chk_close_tip_dlg_no_show";
inline std::wstring TerminalConf() { return Join(kInstall, L"config\\corvane.conf"); }
inline int Setting(const wchar_t* key) {
    return (int)::GetPrivateProfileIntW(L"setting", key, -1, TerminalConf().c_str());
}

// The choices of the close prompt as the skin draws them with this radio and "不再提醒" checked.
inline RECT ClosePromptChoices(SIZE size) {
    RECT a = {}, b = {}, all = {};
    if (!ControlRect(kClosePrompt, kCloseToTrayRadio, size, &a) || !ControlRect(kClosePrompt, kCloseNoRemind, size, &b))
        return all;
    ::UnionRect(&all, &a, &b);
    return all;
}

// True once the prompt's choices look as the skin draws them with `radio` and "不再提醒" as given
// (the pointer taken off the controls first: a hovered control looks otherwise).
inline bool ClosePromptShows(HWND prompt, const wchar_t* radio, bool noRemind) {
    const SIZE size = ClientSize(prompt);
    const RECT area = ClosePromptChoices(size);
    if (::IsRectEmpty(&area)) return false;
    const std::vector<COLORREF> expected = SkinPicture(kClosePrompt, size, area, [&](const SkinMirror& m) {
        SkinPlugin* r = m.Plugin(radio);
        SkinPlugin* check = m.Plugin(kCloseNoRemind);
        if (!r || !check) return false;
        r->SetCheck(1);
        check->SetCheck(noRemind ? 1 : 0);
        return true;
    });
    ::PostMessageW(prompt, WM_MOUSEMOVE, 0, At(POINT{4, area.bottom + 4}));
    return !expected.empty() &&
           testkit::PumpUntil([&] { return Look(prompt, area) == expected; }, 20000);
}

inline const int kClosePromptWidth = 360;   // as the skin lays "dlg_close_mainfrm_wnd" out

// The close prompt, once the frame's close button has brought it up.
inline HWND ClosePrompt(Session& s) {
    if (!ClickControl(s.frame, L"mainframe", L"btn_mainframe_sysbtns_close")) return nullptr;
    HWND prompt = WaitForPrompt(s, kClosePromptWidth);
    if (prompt) testkit::PumpUntil([&] { return !Plain(Look(prompt, RECT{0, 0, ClientSize(prompt).cx, ClientSize(prompt).cy})); }, kLong);
    return prompt;
}

// What the screen shows now, kept as <name>.png when CORVANE_SESSION_SHOTS names a folder.
void Snap(const wchar_t* name);

// A window of the terminal as a failure message names it: its class, client size and text (a
// tip's text is the tip it shows).
inline std::wstring Describe(HWND w) {
    wchar_t cls[64] = {}, text[256] = {};
    ::GetClassNameW(w, cls, 64);
    DWORD_PTR got = 0;
    ::SendMessageTimeoutW(w, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &got);
    const SIZE size = ClientSize(w);
    return std::wstring(cls) + L" " + std::to_wstring(size.cx) + L"x" + std::to_wstring(size.cy) + L" \"" + text + L"\"";
}

// The close button, once the user has said not to be asked again: the frame goes to the tray
// at once, with no prompt, and nothing of the terminal stays on the desktop: no window of the
// frame (a tip of a chart under the pointer, say), neither the moment the frame goes nor once the
// terminal has had the time to run what its timers would show.
inline void CloseToTray(Session& s) {
    ASSERT_TRUE(ClickControl(s.frame, L"mainframe", L"btn_mainframe_sysbtns_close"));
    ASSERT_TRUE(testkit::PumpUntil([&] { return !::IsWindowVisible(s.frame); }, kLong)) << "the frame stays";
    auto onDesktop = [&] { return FindTopLevel(s.pid, [](HWND) { return true; }); };
    HWND left = onDesktop();
    if (left) Snap(L"08_left_on_the_desktop");
    EXPECT_EQ(nullptr, left) << "on the desktop as the frame went to the tray: " << Describe(left);
    const HWND prompt = FindTopLevel(s.pid, [&](HWND w) {
        return ::GetWindow(w, GW_OWNER) == s.frame && ClientSize(w).cx == kClosePromptWidth;
    });
    EXPECT_EQ(nullptr, prompt) << "the close prompt shows although the user said not to remind";
    DWORD_PTR answer = 0;
    EXPECT_TRUE(::SendMessageTimeoutW(s.frame, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 30000, &answer));
    left = nullptr;
    // Must not happen: a short look.
    EXPECT_FALSE(testkit::PumpUntil([&] { return (left = onDesktop()) != nullptr; }, 2000))
        << "on the desktop after the frame went to the tray: " << Describe(left);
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
