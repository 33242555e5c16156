#pragma once
// What the folders of quorwindowbase.dll share inside the library: its module, the cursors and
// the default GUI font made at load, the menu image sets and the shared bitmaps and icons that
// quorui_InitInstance makes (null until then, and when a resource is missing). Not exported.
// UI thread only.
#include <windows.h>

namespace quorwb {

HMODULE LibraryModule();

struct SharedCursors {
    HCURSOR hand = nullptr;
    HCURSOR sizeWE = nullptr;
    HCURSOR sizeNS = nullptr;
    HCURSOR arrow = nullptr;
};
extern SharedCursors g_cursors;
extern HFONT g_defaultGuiFont;

// Makes the fonts of the table whose face in the system configuration changed (all of them at
// load); called again by quorui_InitInstance, once the program has set the configuration path.
void RefreshFonts();

// The popup menu's themed images.
struct MenuImages {
    HBITMAP bar[2] = {};        // 64 x 64 menu-bar background, variants 0 and 1
    HBITMAP item[2] = {};       // 16 x 23 item background of horizontal menus, variants 0 and 1
    HBITMAP highlight = nullptr;   // 16 x 23 highlighted item of vertical menus
    HBITMAP separator = nullptr;   // 8 x 2
    HBITMAP arrow[2] = {};      // 5 x 9 sub-menu arrow: normal, highlighted
    COLORREF companion[2] = {};
    HPEN framePen = nullptr;    // outline of a vertical menu
};
extern MenuImages g_menuImages;

// A shared bitmap (6015-6022, 6027, 6029, 6030, 6075, 6076, 6080-6084) or icon (6168-6170)
// by resource id; null for other ids and before quorui_InitInstance.
HBITMAP SharedBitmap(UINT id);
HICON SharedIcon(UINT id);

// The "@QuorMenu" window procedure (quorMenu.cpp), registered at load.
LRESULT CALLBACK MenuWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
extern const wchar_t kMenuClassName[];

}  // namespace quorwb
