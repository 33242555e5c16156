#pragma once
// What the list window tests share: a paint into a surface as WM_PRINT makes it, and the
// messages of one kind that a recording window received.
#include <windows.h>

#include <algorithm>
#include <vector>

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

// A key as the message loop hands it to the window's pre-translation.
template <typename Window>
bool PreTranslateKey(Window& window, UINT vk) {
    MSG msg = {window.m_hWnd, WM_KEYDOWN, vk, 0};
    return window.PreTranslateMessage(&msg) != FALSE;
}

}  // namespace listtest
