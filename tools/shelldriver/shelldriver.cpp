// shelldriver.exe: drives a running corvane.exe as a user would, for `scripts/run --screens`:
// waits for its login dialog and saves a screenshot of it, logs in as the visitor, saves the
// dialog while the login runs, waits for the main frame that follows and saves it; then walks the
// market views (the main view's stock list with a stock's minute chart and K-line beside it, an
// enlarged page going from its list to the minute chart with Enter and on to the K-line with F5,
// where the title bar's 添加自选 puts the instrument into the watch list on disk and takes it out
// again), the keyboard wizard typed into (a gold contract opened on its page with the quote panel)
// and the screen capture started from the title, saving each, and closes the program. Screenshots are taken from the screen (the windows must be
// on a display), as PNG.
//
// With --soak HOURS it then runs the soak of `scripts/soak` (soak.h) instead of closing at once.
//
// usage: shelldriver --home HOME\ --out FOLDER\ [--timeout SECONDS] [--soak HOURS [--speed N]]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>

#include "../../quorScreenCapture/resource.h"   // the capture's window class and button commands
#include "driver.h"
#include "quorguibase.h"
#include "quormessages.h"
#include "soak.h"
#include "testkit.h"

namespace {

DWORD g_deadline;
DWORD g_started;

// How long the program took to get here, for the run's output (never a pass or fail criterion).
void Took(const wchar_t* what) {
    wprintf(L"shelldriver: %ls after %.1f s\n", what, (GetTickCount() - g_started) / 1000.0);
    fflush(stdout);
}

bool TimeLeft() { return GetTickCount() < g_deadline; }

// Waits for a visible top-level window with this title, property or window class; at most
// `limitMs` when given.
HWND WaitForWindow(const wchar_t* title, const wchar_t* property, const wchar_t* windowClass = nullptr,
                   DWORD limitMs = INFINITE) {
    DWORD deadline = g_deadline;
    if (limitMs != INFINITE && (LONG)(GetTickCount() + limitMs - deadline) < 0) deadline = GetTickCount() + limitMs;
    return WaitForTopLevel(title, property, deadline, windowClass);
}

}  // namespace

namespace {


// How much of the progress bar is filled, from its pixels: the bar's fill is the reddest colour.
double Filled(const testkit::DibSurface& shot, const RECT& bar) {
    int red = 0, all = 0;
    const int y = (bar.top + bar.bottom) / 2;
    for (int x = bar.left + 1; x < bar.right - 1; ++x, ++all) {
        const COLORREF c = shot.Pixel(x, y);
        if (GetRValue(c) > 150 && GetGValue(c) < 90) ++red;
    }
    return all ? (double)red / all : 0;
}

// Lets the program work for a while (live quotes arriving) while this side stays responsive.
void Settle(DWORD ms) {
    const DWORD until = GetTickCount() + ms;
    while (GetTickCount() < until && TimeLeft()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
}

void Shot(HWND frame, const std::wstring& path, DWORD settle) {
    Settle(settle);
    WaitUntilIdle(frame);
    SaveWindow(frame, path);
}

// The user's watch list as the program keeps it: HOME\<user>\config\optionalstock.conf.
std::string WatchListFile(const std::wstring& home) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((home + L"*").c_str(), &found);
    std::string text;
    if (search == INVALID_HANDLE_VALUE) return text;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || found.cFileName[0] == L'.') continue;
        HANDLE file = CreateFileW((home + found.cFileName + L"\\config\\optionalstock.conf").c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) continue;
        char buffer[4096];
        DWORD read = 0;
        if (ReadFile(file, buffer, sizeof buffer, &read, nullptr)) text.assign(buffer, read);
        CloseHandle(file);
        break;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

// 添加自选 in a market tab's title bar (in K-line mode), and again: the instrument goes into the
// watch list on disk and out again, the button saying which.
void WatchListRoundTrip(HWND frame, HWND bar, const std::wstring& home, const std::wstring& out) {
    RECT client = {}, button = {};
    if (!bar || !GetClientRect(bar, &client)) {
        fwprintf(stderr, L"shelldriver: no chart title bar\n");
        return;
    }
    // Where the button lies: the bar's skin laid out at the bar's size with the K-line buttons shown.
    HSKINSTYLE style = LoadStyleW((home + L"fskin\\config.xml").c_str());
    HWND probe = style ? CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, client.right, client.bottom,
                                         nullptr, nullptr, GetModuleHandleW(nullptr), nullptr)
                       : nullptr;
    bool placed = probe && WindowManager_Attach(style, probe, L"right_chart_control_wnd");
    if (placed) {
        MoveWindow(probe, 0, 0, client.right, client.bottom, FALSE);
        for (const wchar_t* name : {L"btn_mainframe_index_page_middle_part_Kline", L"btn_mainframe_index_page_middle_part_american_line",
                                    L"btn_mainframe_index_page_middle_part_price_close_line",
                                    L"btn_mainframe_index_page_middle_part_show_index", L"btn_mainframe_index_page_middle_part_statistics"})
            Plugin_SetVisible(GetPluginByName(probe, name), 1);
        SkinPlugin* watch = GetPluginByName(probe, L"btn_mainframe_index_page_middle_part_add_custom_stock");
        placed = watch && Plugin_GetRect(watch, &button);
    }
    if (probe) DestroyWindow(probe);
    if (style) ReleaseStyle(style);
    if (!placed) {
        fwprintf(stderr, L"shelldriver: the title bar's skin did not load\n");
        return;
    }
    const POINT centre = {(button.left + button.right) / 2, (button.top + button.bottom) / 2};
    wprintf(L"shelldriver: watch list before: [%hs]\n", WatchListFile(home).c_str());
    Click(bar, centre);
    Shot(frame, out + L"page_kline_watch_added.png", 1500);
    wprintf(L"shelldriver: watch list after the add: [%hs]\n", WatchListFile(home).c_str());
    Click(bar, centre);
    Settle(1500);
    wprintf(L"shelldriver: watch list after the removal: [%hs]\n", WatchListFile(home).c_str());
}

// The market views: the main view on its stock list with a stock's minute chart and K-line
// beside it; then an enlarged page: its list, Enter to the minute chart, F5 to the K-line.
void WalkMarketViews(HWND frame, const std::wstring& home, const std::wstring& out) {
    using driverkit::kGridId;
    HWND view = driverkit::PageView(frame, 100);
    if (!view) {
        fwprintf(stderr, L"shelldriver: no main market view\n");
        return;
    }
    PostMessageW(view, WM_MARKET_CATEGORY, 5, 0);   // the category bar's 股票
    Settle(5000);
    HWND grid = GetDlgItem(ShownChild(view, L"basiclist"), kGridId);
    if (!grid) {
        fwprintf(stderr, L"shelldriver: the stock list has no grid\n");
        return;
    }
    Click(grid, POINT{60, 33 + 33 + 16});   // the second row: its stock in the chart beside the list
    Shot(frame, out + L"main_view_minute.png", 4000);
    PostMessageW(view, WM_CHART_PERIOD, 3, 1000);   // the title bar's 日线 button
    Shot(frame, out + L"main_view_kline.png", 4000);
    PostMessageW(view, WM_CHART_PERIOD, 1, 0);

    // Enter on the main view's list opens an enlarged page on that list.
    Key(grid, VK_RETURN);
    Settle(4000);
    HWND page = driverkit::PageView(frame, 1001);
    HWND pageGrid = page ? GetDlgItem(ShownChild(page, L"basiclist"), kGridId) : nullptr;
    if (!pageGrid) {
        fwprintf(stderr, L"shelldriver: no enlarged page with a list\n");
        return;
    }
    Shot(frame, out + L"page_list.png", 0);
    Key(pageGrid, VK_DOWN);
    Key(pageGrid, VK_DOWN);
    Settle(500);
    Key(pageGrid, VK_RETURN);   // the list -> the minute chart
    Shot(frame, out + L"page_minute.png", 5000);
    if (HWND minute = FindWindowExW(page, nullptr, nullptr, L"minute"))
        PostMessageW(minute, WM_KEY_FORWARD, VK_F5, 0);   // the minute chart -> the K-line
    Shot(frame, out + L"page_kline.png", 5000);
    WatchListRoundTrip(frame, FindWindowExW(page, nullptr, nullptr, L"chartcontrol"), home, out);
}

// The window that has the keyboard in the terminal's user-interface thread (the frame when none).
HWND FocusOf(HWND frame) { return driverkit::Focus(frame, frame); }

// A key pressed and let go over window `to`, with its scan code, so that the terminal's own
// translation makes the character of a letter or digit.
void Press(HWND to, UINT key) {
    const LPARAM scan = (LPARAM)MapVirtualKeyW(key, MAPVK_VK_TO_VSC) << 16;
    PostMessageW(to, WM_KEYDOWN, key, 1 | scan);
    PostMessageW(to, WM_KEYUP, key, 0xC0000001 | scan);
    Settle(300);
}

// Typing in the frame as a user does: the first letter, pressed anywhere in the frame, moves the
// keyboard into the code box; the following ones go to the box.
void TypeInFrame(HWND frame, const char* letters) {
    for (const char* c = letters; *c; ++c) Press(c == letters ? frame : FocusOf(frame), (UINT)(unsigned char)*c);
}

// The keyboard wizard found by a pinyin abbreviation (hj: 黄金), then its first row, a gold
// contract, opened with Enter on the page 键盘精灵: its minute chart beside the quote panel.
void WalkKeyboardWizard(HWND frame, const std::wstring& out) {
    TypeInFrame(frame, "HJ");
    Shot(frame, out + L"keyboard_wizard.png", 1500);
    Press(FocusOf(frame), VK_RETURN);
    Shot(frame, out + L"page_metal_minute.png", 5000);
}

// The screen capture as the 截图 button of the title starts it: an area dragged over the grey
// copy of the screen, with its buttons; the frame's part of the screen is kept. The capture is
// cancelled afterwards.
void WalkCapture(HWND frame, const std::wstring& home, const std::wstring& out) {
    if (GetFileAttributesW((home + L"quorScreenCapture.exe").c_str()) == INVALID_FILE_ATTRIBUTES) {
        // A home without the capture program (the 32-bit guest's): the button would do nothing.
        wprintf(L"shelldriver: no capture program beside the terminal: no capture picture\n");
        return;
    }
    RECT client = {}, button = {}, onScreen = {};
    GetClientRect(frame, &client);
    GetWindowRect(frame, &onScreen);
    if (!ControlRect(home, L"mainframe", L"btn_mainframe_title_top_tabbtns_environment_page_options", button,
                     client.right, client.bottom)) {
        fwprintf(stderr, L"shelldriver: no 截图 button in the frame's skin\n");
        return;
    }
    Click(frame, POINT{(button.left + button.right) / 2, (button.top + button.bottom) / 2});
    // The class name of its string table.
    HWND capture = WaitForWindow(nullptr, nullptr, L"SCREENCAPTURE", 15000);
    if (!capture) {
        fwprintf(stderr, L"shelldriver: the screen capture did not start\n");
        return;
    }
    Settle(1000);
    // The drag, in the capture window's coordinates (it covers the screen from its corner).
    const POINT from = {onScreen.left + 60, onScreen.top + 110}, to = {onScreen.left + 640, onScreen.top + 560};
    PostMessageW(capture, WM_MOUSEMOVE, 0, MAKELPARAM(from.x, from.y));
    PostMessageW(capture, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    for (int step = 1; step <= 4; ++step)
        PostMessageW(capture, WM_MOUSEMOVE, MK_LBUTTON,
                     MAKELPARAM(from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4));
    PostMessageW(capture, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    Settle(1000);
    WaitUntilIdle(capture);
    // The capture shows its notification-area icon; with no taskbar on a virtual display, Wine
    // puts a window of its own for it over the screen. It is no part of the program.
    if (HWND tray = FindWindowW(nullptr, L"Wine System Tray")) ShowWindow(tray, SW_HIDE);
    Settle(200);
    auto shot = ShootScreenRect(onScreen);
    const std::wstring path = out + L"capture.png";
    const bool ok = shot && testkit::SavePng(*shot, path);
    wprintf(L"shelldriver: %ls %ls\n", ok ? L"saved" : L"could not save", path.c_str());
    PostMessageW(capture, WM_COMMAND, IDC_BTN_CANCEL, 0);
    Settle(500);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring home, out;
    DWORD seconds = 120;
    SoakOptions soak;
    bool soaking = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (wcscmp(argv[i], L"--home") == 0) home = argv[i + 1];
        else if (wcscmp(argv[i], L"--out") == 0) out = argv[i + 1];
        else if (wcscmp(argv[i], L"--timeout") == 0) seconds = wcstoul(argv[i + 1], nullptr, 10);
        else if (wcscmp(argv[i], L"--soak") == 0) soaking = (soak.hours = _wtof(argv[i + 1])) > 0;
        else if (wcscmp(argv[i], L"--speed") == 0) soak.speed = std::max(1.0, _wtof(argv[i + 1]));
    }
    if (home.empty() || out.empty()) {
        fwprintf(stderr, L"usage: shelldriver --home HOME\\ --out FOLDER\\ [--timeout SECONDS]\n");
        return 2;
    }
    g_started = GetTickCount();
    // scripts/run starts quotesim's demo clock (09:25) just before the terminal and this driver.
    soak.clockStartTick = g_started;
    g_deadline = g_started + seconds * 1000;
    CreateDirectoryW(out.c_str(), nullptr);

    HWND login = WaitForWindow(L"Corvane 登录", nullptr);
    if (!login) {
        fwprintf(stderr, L"shelldriver: no login dialog appeared\n");
        return 1;
    }
    Took(L"login dialog shown");
    WaitUntilIdle(login);
    SaveWindow(login, out + L"login.png");

    RECT visit = {}, bar = {};
    if (!ControlRect(home, L"login_dlg", L"btn_login_dlg_visit", visit) ||
        !ControlRect(home, L"login_dlg", L"progress_login_dlg_login", bar)) {
        fwprintf(stderr, L"shelldriver: the login dialog's skin did not load\n");
        return 1;
    }
    // Client coordinates of the skin are those of the dialog: it has no frame of its own.
    SetForegroundWindow(login);
    Click(login, POINT{(visit.left + visit.right) / 2, (visit.top + visit.bottom) / 2});
    Took(L"visitor login clicked");

    // While the login runs, keep the picture that shows the most progress short of the end.
    std::unique_ptr<testkit::DibSurface> best;
    double bestFill = -1;
    while (IsWindow(login) && IsWindowVisible(login) && TimeLeft()) {
        auto shot = ShootScreen(login);
        if (!shot) break;
        const double fill = Filled(*shot, bar);
        if (fill > bestFill && fill < 0.99) {
            bestFill = fill;
            best = std::move(shot);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 15, QS_ALLINPUT);
    }
    if (best && testkit::SavePng(*best, out + L"login_progress.png"))
        wprintf(L"shelldriver: saved %lslogin_progress.png\n", out.c_str());

    HWND frame = WaitForWindow(nullptr, L"corvane");
    if (!frame) {
        fwprintf(stderr, L"shelldriver: no main frame followed the login\n");
        return 1;
    }
    Took(L"main frame shown");
    if (soaking) {
        // A soak starts from the main frame as the user first sees it.
        WaitUntilIdle(frame);
        SaveWindow(frame, out + L"main_frame.png");
    } else {
        // The picture of the frame once its list and chart have their first quotes.
        Shot(frame, out + L"main_frame.png", 3000);
    }
    const int result = soaking ? RunSoak(frame, home, out, soak) : (WalkMarketViews(frame, home, out), 0);
    if (!soaking) {
        WalkKeyboardWizard(frame, out);
        WalkCapture(frame, home, out);
    }
    PostMessageW(frame, WM_CLOSE, 0, 0);
    return result;
}
