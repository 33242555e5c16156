// The quote panel's per-tick work on a 100-row list: delete the oldest row, clone the template
// for the new one, fill three texts and a style, re-lay the window out and repaint it into a
// bitmap (and, shown on the display, redraw only the list as the panel does). Reports the time
// per tick, the share of one core that 50 ticks/s take, and a reference: plain GDI drawing the
// same rows' texts. Needs a display (scripts/bench starts Xvfb when DISPLAY is not set).
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>

#include "quorguibase.h"

namespace {

const int kRows = 100;
const int kTicks = 2000;   // 40 s of ticks at 50 per second

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH];
    DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, n);
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

void Tick(HWND hwnd, SkinPlugin* list, SkinPlugin* templ, int tick) {
    // Rows stand after the template, newest first; the 101st row goes.
    if (list->GetChildCount() > kRows) Plugin_Delete(list->GetChildAt(list->GetChildCount() - 1));
    SkinPlugin* row = Plugin_Clone(templ, list, templ);
    wchar_t price[32];
    _snwprintf(price, 32, L"%.2f", 400.0 + (tick % 200) * 0.01);
    price[31] = 0;
    row->GetChildAt(0)->SetText(L"AUT+D");
    row->GetChildAt(1)->SetText(L"黄金延期");
    row->GetChildAt(2)->SetText(price);
    row->GetChildAt(2)->SetStyle(tick % 3 == 0 ? L"demo_up" : tick % 3 == 1 ? L"demo_down" : L"demo_flat");
    Plugin_SetVisible(row, 1);
    list->Relayout();
    (void)hwnd;
}

}  // namespace

int main() {
    HSKINSTYLE style = LoadStyleW((ProgramFolder() + L"demo_skin\\config.xml").c_str());
    if (!style) {
        std::fprintf(stderr, "cannot load the demo skin (%d characters of reason)\n", (int)wcslen(SkinGetLastError()));
        return 1;
    }
    HWND hwnd = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 640, 420, nullptr, nullptr, nullptr, nullptr);
    if (!hwnd || !WindowManager_Attach(style, hwnd, L"demo_wnd")) {
        std::fprintf(stderr, "cannot create the skinned window\n");
        return 1;
    }
    SkinPlugin* list = GetPluginByName(hwnd, L"list_demo_quotes");
    SkinPlugin* templ = GetPluginByName(hwnd, L"layout_demo_quote_template_");

    BITMAPINFO bi = {};
    bi.bmiHeader = {sizeof bi.bmiHeader, 640, -420, 1, 32, BI_RGB};
    void* bits = nullptr;
    HDC dc = ::CreateCompatibleDC(nullptr);
    HBITMAP bmp = ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(dc, bmp);

    for (int i = 0; i < kRows; ++i) Tick(hwnd, list, templ, i);   // a full list first

    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kTicks; ++i) Tick(hwnd, list, templ, i);
    double cloneLayout = Seconds(start) / kTicks;

    start = std::chrono::steady_clock::now();
    for (int i = 0; i < kTicks; ++i) {
        Tick(hwnd, list, templ, i);
        ::SendMessageW(hwnd, WM_PRINTCLIENT, (WPARAM)dc, PRF_CLIENT);
    }
    ::GdiFlush();
    double full = Seconds(start) / kTicks;

    // As the panel does it on screen: the window shown, the list redrawn at once (WM_PAINT with
    // the list's area only, double-buffered, copied to the display).
    ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    ::UpdateWindow(hwnd);
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < kTicks; ++i) {
        Tick(hwnd, list, templ, i);
        Plugin_Redraw(list, 1);
    }
    double onScreen = Seconds(start) / kTicks;
    ::ShowWindow(hwnd, SW_HIDE);

    // Reference: the same 100 rows of three texts drawn with plain GDI calls.
    HFONT font = ::CreateFontW(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"微软雅黑");
    HGDIOBJ oldFont = ::SelectObject(dc, font);
    ::SetBkMode(dc, TRANSPARENT);
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < kTicks; ++i) {
        RECT all = {0, 0, 640, 420};
        ::SetBkColor(dc, RGB(0, 0, 0));
        ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr);
        for (int r = 0; r < kRows; ++r) {
            RECT cell = {10, r * 24, 80, r * 24 + 24};
            ::DrawTextW(dc, L"AUT+D", -1, &cell, DT_SINGLELINE | DT_VCENTER);
            cell = {80, r * 24, 300, r * 24 + 24};
            ::DrawTextW(dc, L"黄金延期", -1, &cell, DT_SINGLELINE | DT_VCENTER);
            cell = {300, r * 24, 380, r * 24 + 24};
            ::DrawTextW(dc, L"412.50", -1, &cell, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
        }
    }
    ::GdiFlush();
    double reference = Seconds(start) / kTicks;
    ::SelectObject(dc, oldFont);
    ::DeleteObject(font);

    std::printf("skin_clone_delete_relayout_100_rows %.1f us/tick\n", cloneLayout * 1e6);
    std::printf("skin_tick_with_repaint_100_rows %.1f us/tick reference plain_gdi_100_rows %.1f us/tick ratio %.2f\n",
                full * 1e6, reference * 1e6, full / reference);
    std::printf("skin_tick_with_list_redraw_on_screen_100_rows %.1f us/tick\n", onScreen * 1e6);
    std::printf("skin_core_share_at_50_ticks_per_s %.2f %% of one core with full repaint, %.2f %% with list redraw "
                "(capacity %.0f and %.0f ticks/s)\n",
                full * 50 * 100, onScreen * 50 * 100, 1.0 / full, 1.0 / onScreen);

    ::SelectObject(dc, old);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);
    ::DestroyWindow(hwnd);
    ReleaseStyle(style);
    return 0;
}
