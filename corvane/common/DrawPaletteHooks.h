#pragma once
// The drawing-tool palette lives in the views library; the main frame only makes it at start-up,
// moves its mark back to the pointer every 500 ms and destroys it with itself. The views library
// installs these calls before the frame is created (an unset call is skipped).
#include <windows.h>

#include <functional>

struct DrawPaletteHooks {
    std::function<HWND(HWND frame)> create;   // the palette, hidden, telling `frame`; null when it cannot be made
    std::function<void()> checkTool;          // the 500 ms tick: the mark back to the pointer when unarmed
};

void SetDrawPaletteHooks(const DrawPaletteHooks& hooks);
const DrawPaletteHooks& GetDrawPaletteHooks();
