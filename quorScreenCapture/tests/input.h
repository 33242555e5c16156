#pragma once
// Synthetic mouse and keyboard input for the capture tests: real input events, as a user's
// hand would make them, that reach whatever window is under the pointer or has the keyboard.
#include <windows.h>

#include <initializer_list>

#include "testkit.h"

namespace input {

// One mouse event at screen pixel (x, y): absolute positions run 0..65535 across the screen,
// aimed at the pixel's middle.
inline void MouseAt(int x, int y, DWORD flags) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    const int w = GetSystemMetrics(SM_CXSCREEN);
    const int h = GetSystemMetrics(SM_CYSCREEN);
    in.mi.dx = static_cast<LONG>((x * 65536LL + 32768) / w);
    in.mi.dy = static_cast<LONG>((y * 65536LL + 32768) / h);
    in.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof in);
}

// Moves the pointer to screen pixel (x, y) and waits until it is there.
inline bool MoveTo(int x, int y) {
    MouseAt(x, y, 0);
    return testkit::PumpUntil([&] {
        POINT pt;
        return GetCursorPos(&pt) && pt.x == x && pt.y == y;
    });
}

// Presses or lets go a mouse button at screen pixel (x, y). The event carries its place, as a
// real mouse's does: under Wine the display can report an earlier motion late and move the
// pointer back after MoveTo saw it arrive, and a button event without a place lands there.
inline void Button(DWORD flag, int x, int y) { MouseAt(x, y, flag); }

inline void Click(int x, int y) {
    MoveTo(x, y);
    Button(MOUSEEVENTF_LEFTDOWN, x, y);
    Button(MOUSEEVENTF_LEFTUP, x, y);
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
