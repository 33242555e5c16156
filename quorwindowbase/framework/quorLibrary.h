#pragma once
// What the window library sets up for all its windows: the shared font table (made when the
// library is loaded, made again by quorui_InitInstance from the configuration then set) and the themed image sets of the popup menu, the grids and the charts
// (made by quorui_InitInstance, which the main frame calls when it is created, and released by
// quorui_ExitInstance when it is destroyed).
#include <windows.h>

#include "quorwindowbase_api.h"

// Heights of the nine regular and bold fonts, in table order.
constexpr int kQuorFontCount = 9;
constexpr int kQuorFontHeights[kQuorFontCount] = {16, 18, 20, 24, 28, 32, 36, 40, 44};

// The font table. Faces come from section "sysfont" of the system configuration, keys
// "font18" (menu), "font16".."font44" (regular, weight 400) and "font16b".."font44b" (bold,
// weight 500), "微软雅黑" when a key or the file is missing. Owned by the library.
QUORWB_C HFONT fontMenu;
QUORWB_C HFONT fontRegular[kQuorFontCount];
QUORWB_C HFONT fontBold[kQuorFontCount];

// Builds the menu image sets and loads the shared bitmaps and icons; a second call rebuilds
// them. Makes again the fonts whose face in [sysfont] differs from the one they were made with
// (the replaced fonts stay valid until the library is unloaded). UI thread.
QUORWB_C void quorui_InitInstance();
// Releases everything quorui_InitInstance made.
QUORWB_C void quorui_ExitInstance();
