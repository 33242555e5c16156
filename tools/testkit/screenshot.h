#pragma once
// Pictures of windows for tests and for the screenshots kept in docs/screens: a window and its
// visible child windows drawn into a 32-bit DIB (through WM_PRINT, so the window need not be on
// top or even on the screen), saved as PNG through WIC, and PNG files read back for checks.
#include <windows.h>

#include <memory>
#include <string>

#include "dib_surface.h"

namespace testkit {

enum class ShotArea {
    kClient,   // the client area only
    kWindow,   // the whole window with its frame and caption
};

// Draws `hwnd` and every descendant that has WS_VISIBLE, each over its parent and in z-order,
// into a new surface the size of the area; `hwnd` itself may be hidden. `overlay`, when given, is a popup (a menu, a drop-down) drawn over
// the picture where it stands on the screen. Null when the window has no area or GDI fails.
std::unique_ptr<DibSurface> CaptureWindow(HWND hwnd, ShotArea area = ShotArea::kWindow, HWND overlay = nullptr);

// Writes the surface as an opaque 32-bit PNG; false when the file cannot be written.
bool SavePng(const DibSurface& image, const std::wstring& path);

// Reads a PNG (any pixel format WIC reads) into a new surface; null when it cannot be read.
std::unique_ptr<DibSurface> LoadPng(const std::wstring& path);

// CaptureWindow and SavePng in one call.
bool SaveScreenshot(HWND hwnd, const std::wstring& path, ShotArea area = ShotArea::kWindow,
                    HWND overlay = nullptr);

// The screenshots a feature keeps in docs/screens/: saved as `name`.png into the folder named
// by the environment variable CORVANE_SCREENS_DIR, which scripts/screens sets; without it the
// call only captures (so an ordinary test run checks that the picture can be taken but leaves
// the repository alone). False when the capture or the save fails.
bool SaveDocsScreenshot(HWND hwnd, const std::wstring& name, ShotArea area = ShotArea::kWindow,
                        HWND overlay = nullptr);

}  // namespace testkit
