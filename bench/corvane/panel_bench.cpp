// The quote panel's tick list at 50 ticks per second: each tick clones the line template into the
// list, fills its columns, deletes the line that falls out of the 100, scrolls to the end and
// repaints the panel. Reports the time per tick with the whole panel repainted, the time per tick
// as the panel takes a snapshot (panel_tick_ratio: its fields and a tick line, then what the panel
// invalidated painted), the same with the thread's queue drained to idle after each tick as the
// program's loop does (panel_tick_to_idle_us: the picture handed to the display included), the
// share of one core that 50 ticks/s take, and a reference measured in the same run: plain GDI
// drawing the texts of the same 100 lines.
// Needs a display (scripts/bench starts Xvfb when DISPLAY is not set).
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "CRightFuturesInfoWnd.h"
#include "SkinHelpers.h"
#include "quormessages.h"

namespace {

constexpr int kTicks = 3000;   // a minute of ticks at 50 per second

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH];
    const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, n);
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

tagMARKETDATABase TickAt(int k) {
    tagMARKETDATABase s{};
    s.time = 342000 + 2 * k;
    s.preClose = 4870;
    s.last = 4870 + (k % 21) - 10;
    s.volumeFlag = 1;
    s.tradeSide = (int8_t)(k % 3);
    s.currentVolume = 100 + 37 * (k % 50);
    return s;
}

}  // namespace

int main() {
    HSKINSTYLE style = LoadStyleW((ProgramFolder() + L"fskin\\config.xml").c_str());
    if (!style) {
        std::fprintf(stderr, "cannot load the skin\n");
        return 1;
    }
    SetSkinStyle(style);
    HWND host = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 760, nullptr, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
    auto* panel = new CRightFuturesInfoWnd;
    if (!host || !panel->CreatePanel(CWnd::FromHandle(host))) {
        std::fprintf(stderr, "cannot create the panel\n");
        return 1;
    }
    ::MoveWindow(panel->m_hWnd, 0, 0, 300, 760, TRUE);
    tagStockBaseIndex stock{};
    stock.key = 0 | (0ull << 8) | (2ull << 16);
    strcpy(stock.code, "600000");
    wcscpy(stock.wname, L"浦发银行");
    stock.preClose = 4870;
    ::SendMessageW(panel->m_hWnd, WM_SHOW_STOCK, reinterpret_cast<WPARAM>(&stock), 1);

    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < kTicks; ++k) {
        panel->AddTickLine(TickAt(k), 0);
        ::RedrawWindow(panel->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    const double panelSeconds = Seconds(start);

    // The tick as the panel takes it: the snapshot shown (fields and a new tick line) and the
    // window brought up to date with what the panel itself asked to repaint.
    const auto liveStart = std::chrono::steady_clock::now();
    double showSeconds = 0;   // of which the snapshot's fields and line, before the paint
    for (int k = 0; k < kTicks; ++k) {
        const auto t = std::chrono::steady_clock::now();
        panel->DisplaySnapshot(TickAt(kTicks + k), 1, 1);
        showSeconds += Seconds(t);
        ::UpdateWindow(panel->m_hWnd);
    }
    const double liveSeconds = Seconds(liveStart);

    // The same ticks as the program takes them: after each one the thread's queue is drained to
    // idle, which is when Wine hands the window's picture to the display; a paint done inside the
    // tick has its pixels shown here, not later.
    const auto idleStart = std::chrono::steady_clock::now();
    for (int k = 0; k < kTicks; ++k) {
        panel->DisplaySnapshot(TickAt(2 * kTicks + k), 1, 1);
        ::UpdateWindow(panel->m_hWnd);
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
    }
    const double idleSeconds = Seconds(idleStart);
    const int shown = panel->TickLinesShown();

    // Reference: the same 100 lines' texts drawn with GDI into a bitmap of the list's size.
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 300, 2000);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    const auto refStart = std::chrono::steady_clock::now();
    for (int k = 0; k < kTicks; ++k) {
        RECT all = {0, 0, 300, 2000};
        ::FillRect(dc, &all, (HBRUSH)::GetStockObject(BLACK_BRUSH));
        for (int line = 0; line < 100; ++line) {
            wchar_t text[64];
            const tagMARKETDATABase s = TickAt(k + line);
            const int n = swprintf(text, 64, L"%02d:%02d:%02d  %d.%02d  %lld", s.time / 36000, s.time / 600 % 60,
                                   s.time / 10 % 60, s.last / 100, s.last % 100, (long long)s.currentVolume);
            ::TextOutW(dc, 4, line * 19, text, n);
        }
    }
    const double refSeconds = Seconds(refStart);
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);

    const double perTick = panelSeconds / kTicks * 1e6, refPerTick = refSeconds / kTicks * 1e6;
    std::printf("panel_tick_line_clone_delete_repaint %.1f us/tick (reference gdi_100_lines %.1f us/tick, ratio %.2f)\n",
                perTick, refPerTick, perTick / refPerTick);
    const double livePerTick = liveSeconds / kTicks * 1e6;
    std::printf("panel_tick_ratio %.1f us %.1f %.2f\n", livePerTick, refPerTick, livePerTick / refPerTick);
    const double showPerTick = showSeconds / kTicks * 1e6;
    std::printf("panel_tick_show_us %.1f us %.1f %.2f\n", showPerTick, refPerTick, showPerTick / refPerTick);
    std::printf("panel_tick_paint_us %.1f us %.1f %.2f\n", livePerTick - showPerTick, refPerTick,
                (livePerTick - showPerTick) / refPerTick);
    const double idlePerTick = idleSeconds / kTicks * 1e6;
    std::printf("panel_tick_to_idle_us %.1f us %.1f %.2f\n", idlePerTick, refPerTick, idlePerTick / refPerTick);
    std::printf("panel_tick_lines_core_share_at_50_per_s %.2f %% (reference %.2f %%)\n", perTick * 50 / 1e4,
                refPerTick * 50 / 1e4);
    std::printf("panel_tick_lines_kept %d lines\n", shown);
    ::DestroyWindow(host);
    SetSkinStyle(nullptr);
    ReleaseStyle(style);
    return shown == CRightFuturesInfoWnd::kMaxTickLines ? 0 : 1;
}
