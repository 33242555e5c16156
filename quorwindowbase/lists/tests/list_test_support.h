#pragma once
// What the list window tests share: a paint into a surface as WM_PRINT makes it, and the
// messages of one kind that a recording window received.
#include <windows.h>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "dib_surface.h"
#include "testkit.h"

namespace listtest {

inline void PaintClient(HWND hwnd, int width, int height) {
    testkit::DibSurface surface(std::max(1, width), std::max(1, height));
    ::SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(surface.dc()), PRF_CLIENT);
}

inline std::vector<testkit::RecordedMessage> MessagesOf(const testkit::RecorderWindow& recorder, UINT msg) {
    testkit::PumpPending();
    std::vector<testkit::RecordedMessage> out;
    for (const auto& m : recorder.messages())
        if (m.msg == msg) out.push_back(m);
    return out;
}

// A colour no list paints: a kept picture filled with it shows afterwards what was drawn into it.
constexpr COLORREF kUntouched = RGB(255, 0, 255);

inline std::vector<DWORD> Pixels(const testkit::DibSurface& surface) {
    ::GdiFlush();
    std::vector<DWORD> out(surface.bits(), surface.bits() + surface.width() * surface.height());
    for (DWORD& p : out) p &= 0xFFFFFF;
    return out;
}

// A picture's pixels, read through a copy into a DIB of its size.
inline std::vector<DWORD> PixelsOf(HDC picture, int width, int height) {
    testkit::DibSurface surface(width, height);
    ::BitBlt(surface.dc(), 0, 0, width, height, picture, 0, 0, SRCCOPY);
    return Pixels(surface);
}

inline void FillUntouched(HDC picture, int width, int height) {
    const RECT all = {0, 0, width, height};
    ::SetBkColor(picture, kUntouched);
    ::ExtTextOutW(picture, 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr);
}

// A window's full paint as WM_PRINTCLIENT makes it.
inline std::vector<DWORD> FullPaint(HWND hwnd, int width, int height) {
    testkit::DibSurface surface(width, height);
    ::SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(surface.dc()), PRF_CLIENT);
    return Pixels(surface);
}

// After cells were repainted into a picture filled with kUntouched: every pixel of `boxes` that
// lies in `visible` is the full paint's, and every other pixel is still untouched. Counts of the
// pixels that break either, so that a failure says how much went wrong.
inline void ExpectOnlyBoxesRepainted(const std::vector<DWORD>& picture, const std::vector<DWORD>& full, int width,
                                     int height, const std::vector<RECT>& boxes, const RECT& visible) {
    ASSERT_EQ(picture.size(), static_cast<size_t>(width * height));
    ASSERT_EQ(full.size(), picture.size());
    size_t wrongInside = 0, drawnOutside = 0, inside = 0;
    POINT firstWrong = {-1, -1}, firstOutside = {-1, -1};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const POINT at = {x, y};
            bool in = ::PtInRect(&visible, at) != FALSE;
            if (in) {
                in = false;
                for (const RECT& box : boxes) in = in || ::PtInRect(&box, at);
            }
            const size_t i = static_cast<size_t>(y * width + x);
            if (in) {
                ++inside;
                if (picture[i] != full[i] && !wrongInside++) firstWrong = at;
            } else if (picture[i] != 0xFF00FFu && !drawnOutside++) {   // kUntouched read back from a DIB
                firstOutside = at;
            }
        }
    EXPECT_EQ(wrongInside, 0u) << "pixels of the changed cells unlike the full paint, of " << inside << ", first at "
                               << firstWrong.x << "," << firstWrong.y;
    EXPECT_EQ(drawnOutside, 0u) << "pixels drawn outside the changed cells, first at " << firstOutside.x << ","
                                << firstOutside.y;
}

// A key as the message loop hands it to the window's pre-translation.
template <typename Window>
bool PreTranslateKey(Window& window, UINT vk) {
    MSG msg = {window.m_hWnd, WM_KEYDOWN, vk, 0};
    return window.PreTranslateMessage(&msg) != FALSE;
}

}  // namespace listtest
