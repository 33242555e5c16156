// The picture of the capture kept in docs/screens: the capture window of this process over a
// chart-like scene, with an area selected and the buttons under it. scripts/screens saves it;
// an ordinary run checks the picture.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CaptureWnd.h"
#include "input.h"
#include "resource.h"
#include "screenshot.h"
#include "testkit.h"

namespace {

// Something like the terminal behind the capture: a dark chart with a price line, volume bars
// and a few lines of text in the product's colours.
LRESULT CALLBACK SceneProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_PAINT) return DefWindowProcW(hwnd, msg, wParam, lParam);
    quor::paint_dc dc(hwnd);
    RECT rc;
    GetClientRect(hwnd, &rc);
    FillRect(dc.get(), &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    quor::unique_hpen grid(CreatePen(PS_DOT, 1, RGB(0x50, 0x50, 0x50)));
    {
        quor::select_guard use(dc.get(), grid.get());
        for (int y = 60; y < rc.bottom; y += 90) {
            MoveToEx(dc.get(), 0, y, nullptr);
            LineTo(dc.get(), rc.right, y);
        }
        for (int x = 200; x < rc.right; x += 160) {
            MoveToEx(dc.get(), x, 40, nullptr);
            LineTo(dc.get(), x, rc.bottom);
        }
    }
    std::vector<POINT> price;
    for (int x = 200; x < rc.right; x += 4) {
        const double t = x / 60.0;
        price.push_back(POINT{x, static_cast<LONG>(420 - 120 * std::sin(t) - 60 * std::sin(t * 2.7) - 0.12 * x)});
    }
    quor::unique_hpen red(CreatePen(PS_SOLID, 2, RGB(0xE8, 0x30, 0x30)));
    {
        quor::select_guard use(dc.get(), red.get());
        Polyline(dc.get(), price.data(), static_cast<int>(price.size()));
    }
    for (int x = 204, i = 0; x < rc.right; x += 8, ++i) {
        const int h = 20 + (i * 37) % 90;
        RECT bar{x, rc.bottom - 40 - h, x + 5, rc.bottom - 40};
        quor::unique_hbrush brush(CreateSolidBrush(i % 3 ? RGB(0xE8, 0x30, 0x30) : RGB(0x20, 0xC8, 0x50)));
        FillRect(dc.get(), &bar, brush.get());
    }
    SetBkMode(dc.get(), TRANSPARENT);
    quor::unique_hfont font(CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"微软雅黑"));
    quor::select_guard useFont(dc.get(), font.get());
    struct Line {
        const wchar_t* text;
        COLORREF colour;
    } lines[] = {{L"黄金延期 AUT+D   398.52   +1.23%", RGB(0xE8, 0x30, 0x30)},
                 {L"白银延期 AGT+D   5012   -0.41%", RGB(0x20, 0xC8, 0x50)},
                 {L"现货白银 XAGUSD   23.41   0.00%", RGB(0xC8, 0xC8, 0xC8)},
                 {L"上证指数 SH000001   3021.5   +0.35%", RGB(0xE8, 0x30, 0x30)}};
    int y = 10;
    for (const Line& l : lines) {
        SetTextColor(dc.get(), l.colour);
        TextOutW(dc.get(), 10, y, l.text, static_cast<int>(wcslen(l.text)));
        y += 26;
    }
    return 0;
}

TEST(CaptureScreens, GreyScreenWithASelectionAndItsButtons) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = SceneProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"capture_test_scene";
    RegisterClassW(&wc);
    const int w = GetSystemMetrics(SM_CXSCREEN);
    const int h = GetSystemMetrics(SM_CYSCREEN);
    HWND scene = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr, nullptr,
                                 wc.hInstance, nullptr);
    UpdateWindow(scene);
    // The capture photographs the display: wait until the scene is on it.
    ASSERT_TRUE(testkit::PumpUntil([] {
        quor::unique_window_dc screen(nullptr);
        return GetPixel(screen.get(), 12, 200) == RGB(0, 0, 0) && GetPixel(screen.get(), 200, 60) != RGB(0, 0, 0);
    }));

    CCaptureWnd capture;
    ASSERT_TRUE(capture.CreateCaptureWindow(GetModuleHandleW(nullptr)));
    capture.ShowCapture();
    const RECT area{360, 150, 900, 560};
    input::MoveTo(area.left, area.top);
    input::Button(MOUSEEVENTF_LEFTDOWN, area.left, area.top);
    input::MoveTo(area.right, area.bottom);
    input::Button(MOUSEEVENTF_LEFTUP, area.right, area.bottom);
    ASSERT_TRUE(testkit::PumpUntil([&] { return GetDlgItem(capture.m_hWnd, IDC_BTN_FINISH) != nullptr; }));
    // The pointer resting on the save button: its hover picture and its tip.
    RECT save{};
    GetWindowRect(GetDlgItem(capture.m_hWnd, IDC_BTN_SAVE), &save);
    input::MoveTo((save.left + save.right) / 2, (save.top + save.bottom) / 2);
    HWND tip = nullptr;
    testkit::PumpUntil([&] {
        tip = FindWindowW(TOOLTIPS_CLASSW, nullptr);
        return tip && IsWindowVisible(tip);
    });

    auto shot = testkit::CaptureWindow(capture.m_hWnd, testkit::ShotArea::kClient, tip);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->width(), w);
    EXPECT_EQ(shot->height(), h);
    // Inside the area the scene in colour (a red volume bar at the bottom edge is outside it;
    // the price line's red is inside), outside it grey, and the outline between.
    bool redInside = false;
    for (int x = area.left + 1; x < area.right - 1 && !redInside; ++x)
        for (int y = area.top + 1; y < area.bottom - 1 && !redInside; ++y)
            redInside = shot->Pixel(x, y) == RGB(0xE8, 0x30, 0x30);
    EXPECT_TRUE(redInside);
    EXPECT_EQ(shot->Pixel(area.left, area.top + 100), RGB(0xC8, 0xC8, 0xC8));
    for (int x = 0; x < w; x += 7) {
        const COLORREF c = shot->Pixel(x, h - 45);   // across the volume bars, outside the area
        ASSERT_TRUE(GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c)) << x;
    }
    // The buttons are in the picture: their frames are not black.
    for (int id : {IDC_BTN_CANCEL, IDC_BTN_SAVE, IDC_BTN_FINISH}) {
        RECT b{};
        GetWindowRect(GetDlgItem(capture.m_hWnd, id), &b);
        EXPECT_NE(shot->Pixel(b.left, b.top + 10), RGB(0, 0, 0)) << id;
    }
    EXPECT_TRUE(testkit::SaveDocsScreenshot(capture.m_hWnd, L"capture_selection", testkit::ShotArea::kClient, tip));

    input::Chord({VK_ESCAPE});
    EXPECT_TRUE(testkit::PumpUntil([&] { return capture.m_hWnd == nullptr; }));
    DestroyWindow(scene);
}

}  // namespace
