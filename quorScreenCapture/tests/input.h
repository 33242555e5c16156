#pragma once
// Synthetic mouse and keyboard input for the capture tests: real input events, as a user's
// hand would make them, that reach whatever window is under the pointer or has the keyboard.
#include <windows.h>

#include <initializer_list>

#include "testkit.h"

namespace input {

// Moves the pointer to screen pixel (x, y) and waits until it is there, so that a button event
// sent next happens at this place.
inline bool MoveTo(int x, int y) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    const int w = GetSystemMetrics(SM_CXSCREEN);
    const int h = GetSystemMetrics(SM_CYSCREEN);
    // Absolute positions run 0..65535 across the screen; aim at the pixel's middle.
    in.mi.dx = static_cast<LONG>((x * 65536LL + 32768) / w);
    in.mi.dy = static_cast<LONG>((y * 65536LL + 32768) / h);
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof in);
    return testkit::PumpUntil([&] {
        POINT pt;
        return GetCursorPos(&pt) && pt.x == x && pt.y == y;
    });
}

inline void Button(DWORD flag) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flag;
    SendInput(1, &in, sizeof in);
}

inline void Click(int x, int y) {
    MoveTo(x, y);
    Button(MOUSEEVENTF_LEFTDOWN);
    Button(MOUSEEVENTF_LEFTUP);
}

// Presses the keys in order and lets them go in reverse order.
inline void Chord(std::initializer_list<WORD> keys) {
    for (WORD k : keys) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = k;
        SendInput(1, &in, sizeof in);
    }
    for (auto it = keys.end(); it != keys.begin();) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = *--it;
        in.ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(1, &in, sizeof in);
    }
}

}  // namespace input
