#pragma once
// What the driver's parts (and the whole-program benchmark) share: finding the terminal's windows
// and skin controls, and acting on them as a user would.
#include <windows.h>

#include <memory>
#include <string>

#include "dib_surface.h"

// The program has drawn everything it had to draw.
void WaitUntilIdle(HWND hwnd);
// Where control `control` of the skin window `layout` lies on a window of width x height: the
// terminal's skin (HOME\fskin) laid out on a window of our own of that size.
bool ControlRect(const std::wstring& home, const wchar_t* layout, const wchar_t* control, RECT& out, int width = 100,
                 int height = 100);
// A left click at a client point of `hwnd`.
void Click(HWND hwnd, POINT at);
// A key pressed and released on `hwnd`.
void Key(HWND hwnd, UINT key);
// What the screen shows of the window, or of a screen rectangle (null when it has no area).
std::unique_ptr<testkit::DibSurface> ShootScreen(HWND hwnd);
std::unique_ptr<testkit::DibSurface> ShootScreenRect(const RECT& r);
// A screenshot of the window as it is on the screen, saved as PNG; says so on the console.
bool SaveWindow(HWND hwnd, const std::wstring& path);
// Waits (looking again whenever a window is created anywhere, at most every 100 ms) until
// GetTickCount() passes `deadline` for a visible top-level window with this title (or null),
// property set to 1 (or null) and window class (or null).
HWND WaitForTopLevel(const wchar_t* title, const wchar_t* property, DWORD deadline,
                     const wchar_t* windowClass = nullptr);
// The first descendant with this control id and window name.
HWND Descendant(HWND parent, int id, const wchar_t* name);
// The first shown direct child with this window name.
HWND ShownChild(HWND parent, const wchar_t* name);
// Lets `ms` pass while this thread's queue stays served.
void Pump(DWORD ms);
