// Start of quorScreenCapture.exe until the greyed screen is on the display, as the user waits
// for it after asking for a capture. The screen is covered with one colour first; the figure
// is the time from CreateProcess until the display shows that colour's grey at five places.
// References from the same run: starting and ending a program that does nothing (this one with
// "--idle"), and one copy of the whole screen into memory, the capture's own first step.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const COLORREF kColour = RGB(200, 30, 30);
// Integer division, so 260 / 3 gives 86. ScreenShows compares for equality, so a value one step
// off would never match.
const COLORREF kGrey = RGB(86, 86, 86);   // (200 + 30 + 30) / 3
const int kRounds = 9;

// Milliseconds from the performance counter. The frequency is fixed while the system runs, so it
// is read once, on the first call.
double Now() {
    static LARGE_INTEGER freq = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(freq.QuadPart);
}

// Sorts its own copy, so the caller's samples keep their order. Nine samples give the element at
// index 4; an even count gives the upper of the middle two.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The cover window belongs to this thread, so its messages are handled only while this runs or
// when they are sent directly.
void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

LRESULT CALLBACK ColourProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The whole client area is painted here; returning 1 tells Windows that the background needs
    // no further erasing.
    if (msg == WM_ERASEBKGND) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        HBRUSH brush = CreateSolidBrush(kColour);
        FillRect(reinterpret_cast<HDC>(wParam), &rc, brush);
        DeleteObject(brush);
        return 1;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

bool ScreenShows(COLORREF want, int w, int h) {
    const POINT at[] = {{w / 2, h / 2}, {5, 5}, {w - 5, 5}, {5, h - 5}, {w - 5, h - 5}};
    HDC screen = GetDC(nullptr);
    bool all = true;
    // After the first mismatch the && skips the remaining GetPixel calls, which keeps a failed
    // poll short.
    for (const POINT& p : at) all = all && GetPixel(screen, p.x, p.y) == want;
    ReleaseDC(nullptr, screen);
    return all;
}

// Waits (pumping, waking every millisecond) until done() holds; false after 20 s.
template <class Fn>
bool WaitFor(Fn done) {
    const double end = Now() + 20000;
    while (!done()) {
        if (Now() > end) return false;
        Pump();
        // With no handles to wait for, this returns on new input or after 1 ms, so done() is
        // polled without spinning.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
    return true;
}

std::wstring Beside(const wchar_t* name) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self);
    return path.substr(0, path.find_last_of(L'\\') + 1) + name;
}

HANDLE Start(const std::wstring& exe, const wchar_t* args) {
    // The quotes keep a path with spaces as one argument. CreateProcessW may write to the command
    // line, so it gets this string's own buffer.
    std::wstring command = L"\"" + exe + L"\" " + args;
    STARTUPINFOW si{sizeof si};
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return nullptr;
    CloseHandle(pi.hThread);
    // The caller owns this handle and must close it; null means the start failed.
    return pi.hProcess;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // Leaves before any window exists, so the idle reference covers little beyond process start
    // and exit.
    if (argc > 1 && wcscmp(argv[1], L"--idle") == 0) return 0;
    const int w = GetSystemMetrics(SM_CXSCREEN);
    const int h = GetSystemMetrics(SM_CYSCREEN);

    WNDCLASSW wc{};
    wc.lpfnWndProc = ColourProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"capture_bench_colour";
    RegisterClassW(&wc);
    HWND cover = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr, nullptr,
                                 wc.hInstance, nullptr);
    UpdateWindow(cover);
    if (!WaitFor([&] { return ScreenShows(kColour, w, h); })) {
        std::printf("capture_start_to_grey failed: the screen never showed the colour\n");
        return 1;
    }

    const std::wstring capture = Beside(L"quorScreenCapture.exe");
    const std::wstring self = Beside(L"capture_bench.exe");
    std::vector<double> shown, idle, blit;
    for (int round = 0; round < kRounds; ++round) {
        const double t0 = Now();
        HANDLE process = Start(capture, L"");
        if (!process || !WaitFor([&] { return ScreenShows(kGrey, w, h); })) {
            std::printf("capture_start_to_grey failed: no grey screen\n");
            return 1;
        }
        shown.push_back(Now() - t0);
        if (HWND wnd = FindWindowW(L"SCREENCAPTURE", nullptr)) PostMessageW(wnd, WM_CLOSE, 0, 0);
        // Polls with a zero timeout instead of blocking, so the cover window's messages are still
        // handled while the process ends.
        WaitFor([&] { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; });
        CloseHandle(process);
        // The colour must be back before the next round; grey left on the display would end that
        // round's wait at once.
        WaitFor([&] { return ScreenShows(kColour, w, h); });

        const double t1 = Now();
        HANDLE noop = Start(self, L"--idle");
        if (noop) {
            WaitForSingleObject(noop, 20000);
            CloseHandle(noop);
            // Only successful starts add a sample; with none, Median reports 0.0.
            idle.push_back(Now() - t1);
        }

        HDC screen = GetDC(nullptr);
        HDC mem = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
        HGDIOBJ old = SelectObject(mem, bitmap);
        // Taken after the bitmap is created and selected, so only the copy is timed.
        const double t2 = Now();
        BitBlt(mem, 0, 0, w, h, screen, 0, 0, SRCCOPY);
        // GDI may batch calls; flushing makes the copy finish before the clock is read.
        GdiFlush();
        blit.push_back(Now() - t2);
        // A bitmap can't be deleted while selected into a DC, so the old one goes back first.
        SelectObject(mem, old);
        DeleteObject(bitmap);
        DeleteDC(mem);
        ReleaseDC(nullptr, screen);
    }
    DestroyWindow(cover);
    // A failed round returns early, so reaching this line means shown holds kRounds samples.
    std::printf("capture_start_to_grey_%dx%d %.1f ms (median of %d)\n", w, h, Median(shown), kRounds);
    std::printf("reference_idle_program_start_to_exit %.1f ms\n", Median(idle));
    std::printf("reference_screen_copy_%dx%d %.1f ms\n", w, h, Median(blit));
    return 0;
}
