// The window framework's two costs that a user feels:
//  - a module's buffered paint at 1920 x 1080 (buffer, the module's own drawing, the copy to the
//    window around its visible children), with 0 and with 20 child windows, against a plain
//    BitBlt of the same area to the same window in the same run;
//  - a 30-item popup menu from TrackPopMenu to the end of its first paint, against creating,
//    showing and painting a plain popup window of the same size.
// Needs a display (scripts/bench starts Xvfb when DISPLAY is not set).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "quorLibrary.h"
#include "quorMenu.h"
#include "quorModuleWnd.h"

namespace {

using Clock = std::chrono::steady_clock;
const int kWidth = 1920, kHeight = 1080;

double Micros(Clock::time_point since) { return std::chrono::duration<double, std::micro>(Clock::now() - since).count(); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

quorModuleWnd* MakePlainModule(const wchar_t*) { return new quorModuleWnd; }

void PumpPending() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// µs per buffered paint of the module and per plain blit of the same area.
void ModulePaint(HWND host, int children) {
    HWND module = ::CreateWindowExW(0, L"@BenchModule", L"", WS_CHILD | WS_VISIBLE, 0, 0, kWidth, kHeight, host, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr);
    for (int i = 0; i < children; ++i) {
        ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 40 + (i % 5) * 360, 40 + (i / 5) * 250, 300, 200,
                          module, nullptr, nullptr, nullptr);
    }
    ::KillTimer(module, kModuleTickTimer);
    PumpPending();
    const int kPaints = 200;
    const UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_NOCHILDREN;
    ::RedrawWindow(module, nullptr, nullptr, flags);   // warm-up
    Clock::time_point start = Clock::now();
    for (int i = 0; i < kPaints; ++i) ::RedrawWindow(module, nullptr, nullptr, flags);
    const double paint = Micros(start) / kPaints;

    HDC window = ::GetDC(module);
    HDC memory = ::CreateCompatibleDC(window);
    HBITMAP bitmap = ::CreateCompatibleBitmap(window, kWidth, kHeight);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(window, 0, 0, kWidth, kHeight, memory, 0, 0, SRCCOPY);
    ::GdiFlush();
    start = Clock::now();
    for (int i = 0; i < kPaints; ++i) {
        ::BitBlt(window, 0, 0, kWidth, kHeight, memory, 0, 0, SRCCOPY);
        ::GdiFlush();
    }
    const double blit = Micros(start) / kPaints;
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(module, window);
    ::DestroyWindow(module);
    std::printf("module_paint_1920x1080_%d_children %.0f us/paint reference plain_bitblt_1920x1080 %.0f us ratio %.2f\n",
                children, paint, blit, paint / blit);
}

// The time from TrackPopMenu to the end of the popup's first paint. A message hook sees the
// popup's WM_PAINT taken from the queue and posts a marker behind it; the marker comes out once
// the paint is done, and then the menu is closed.
const UINT kPaintedMarker = WM_APP + 0x51;
Clock::time_point g_opened;
double g_openToPainted = -1;
HHOOK g_hook = nullptr;

LRESULT CALLBACK OnGetMessage(int code, WPARAM wParam, LPARAM lParam) {
    const auto* m = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && g_openToPainted < 0) {
        wchar_t name[16] = {};
        if (m->hwnd) ::GetClassNameW(m->hwnd, name, 16);
        if (lstrcmpiW(name, L"@QuorMenu") == 0) {
            if (m->message == WM_PAINT) {
                ::PostMessageW(m->hwnd, kPaintedMarker, 0, 0);
            } else if (m->message == kPaintedMarker) {
                g_openToPainted = Micros(g_opened);
                ::PostMessageW(m->hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
            }
        }
    }
    return ::CallNextHookEx(g_hook, code, wParam, lParam);
}

LRESULT CALLBACK PlainPaint(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(hwnd, &ps);
        RECT r;
        ::GetClientRect(hwnd, &r);
        ::FillRect(dc, &r, static_cast<HBRUSH>(::GetStockObject(LTGRAY_BRUSH)));
        ::EndPaint(hwnd, &ps);
        return 0;
    }
    return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

void MenuOpen(HWND owner) {
    quorMenu menu;
    for (int i = 0; i < 30; ++i) {
        wchar_t text[32];
        _snwprintf(text, 32, L"菜单项 %d\tCtrl+%d", i + 1, i % 10);
        text[31] = 0;
        menu.AppendMenuW(text, 1000 + i, i % 7 == 0 ? 6044 : 0, i % 10 == 9 ? static_cast<UINT>(quorMenu::kSeparator) : 0u);
    }
    g_hook = ::SetWindowsHookExW(WH_GETMESSAGE, &OnGetMessage, nullptr, ::GetCurrentThreadId());
    const int kOpens = 40;
    std::vector<double> opens;
    for (int i = 0; i < kOpens + 1; ++i) {
        g_openToPainted = -1;
        g_opened = Clock::now();
        menu.TrackPopMenu(100, 60, owner, 8);
        if (i > 0 && g_openToPainted >= 0) opens.push_back(g_openToPainted);   // the first warms up
    }
    ::UnhookWindowsHookEx(g_hook);

    WNDCLASSEXW wc = {sizeof wc};
    wc.lpfnWndProc = &PlainPaint;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"windowbase_bench_plain";
    ::RegisterClassExW(&wc);
    std::vector<double> plains;
    for (int i = 0; i < kOpens; ++i) {
        Clock::time_point start = Clock::now();
        HWND popup = ::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, wc.lpszClassName, L"", WS_POPUP, 100, 60,
                                       menu.width, menu.height, owner, nullptr, wc.hInstance, nullptr);
        ::ShowWindow(popup, SW_SHOW);
        ::UpdateWindow(popup);
        plains.push_back(Micros(start));
        ::DestroyWindow(popup);
        PumpPending();
    }
    if (opens.empty()) {
        std::printf("menu_open_to_painted_30_items failed: no paint seen\n");
        return;
    }
    std::printf("menu_open_to_painted_30_items %.0f us (median of %d) reference plain_popup_%dx%d %.0f us ratio %.2f\n",
                Median(opens), static_cast<int>(opens.size()), menu.width, menu.height, Median(plains),
                Median(opens) / Median(plains));
}

}  // namespace

int main() {
    quorui_InitInstance();
    if (!uwpMyRegister(L"@BenchModule", &MakePlainModule, 0, 0)) return 1;
    HWND host = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                                  nullptr, nullptr);
    if (!host) return 1;
    ModulePaint(host, 0);
    ModulePaint(host, 20);
    MenuOpen(host);
    ::DestroyWindow(host);
    quorui_ExitInstance();
    return 0;
}
