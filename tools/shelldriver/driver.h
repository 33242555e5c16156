#pragma once
// What the driver's parts (and the whole-program benchmark) share: the driver kit's ways of
// finding the terminal's windows and acting on them, and the driver's own placing and saving.
#include <windows.h>

#include <string>

#include "driverkit.h"

using driverkit::Click;
using driverkit::Descendant;
using driverkit::Key;
using driverkit::Pump;
using driverkit::ShootScreen;
using driverkit::ShootScreenRect;
using driverkit::ShownChild;
using driverkit::WaitForTopLevel;
using driverkit::WaitUntilIdle;

// Where control `control` of the skin window `layout` lies on a window of width x height: the
// terminal's skin (HOME\fskin) laid out on a window of our own of that size.
bool ControlRect(const std::wstring& home, const wchar_t* layout, const wchar_t* control, RECT& out, int width = 100,
                 int height = 100);
// A screenshot of the window as it is on the screen, saved as PNG; says so on the console.
bool SaveWindow(HWND hwnd, const std::wstring& path);
