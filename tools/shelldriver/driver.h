#pragma once
// What the driver's parts share: finding a skin control on a window of the terminal and acting on
// it as a user would.
#include <windows.h>

#include <string>

// The program has drawn everything it had to draw.
void WaitUntilIdle(HWND hwnd);
// Where control `control` of the skin window `layout` lies on a window of width x height: the
// terminal's skin (HOME\fskin) laid out on a window of our own of that size.
bool ControlRect(const std::wstring& home, const wchar_t* layout, const wchar_t* control, RECT& out, int width = 100,
                 int height = 100);
// A left click at a client point of `hwnd`.
void Click(HWND hwnd, POINT at);
// A screenshot of the window as it is on the screen, saved as PNG; says so on the console.
bool SaveWindow(HWND hwnd, const std::wstring& path);
