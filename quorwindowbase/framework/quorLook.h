#pragma once
// Look settings of the window library that lie beside the exported colour records: built-in
// values, read by the module base, the scroll bars, the popup menu and the list grids of this
// DLL. Not exported; the list defaults are changed only through the list library's setters.
#include <windows.h>

struct quorLookSettings {
    COLORREF moduleBackground = 0xF0E6DC;   // quorModuleWnd::OnPaint

    // Scroll bars copy these at construction. Background: three colours (border, gradient start,
    // gradient end) for the idle bar, three for the bar with a hot part. Parts: three colours per
    // state (idle, normal, hot). Alpha: constant alpha without / with a hot part.
    COLORREF scrollBackground[6] = {0x2B2B2B, 0x2B2B2B, 0x202020, 0x202020, 0x202020, 0x202020};
    COLORREF scrollPart[9] = {0x202020, 0x202020, 0x202020, 0x5A5A5A, 0x5A5A5A,
                              0x5A5A5A, 0x5A5A5A, 0x5A5A5A, 0x5A5A5A};
    BYTE scrollAlpha[2] = {255, 255};
    COLORREF scrollArrowPen[3] = {0xFAFAFA, 0xFAFAFA, 0xFAFAFA};

    // Popup menu.
    int menuSubmenuDelay = 10;      // ms before a highlighted item's sub-menu opens or closes
    int menuSeparatorHeight = 5;
    int menuTextHeight = 16;        // replaced by the measured text height
    int menuPopupSteps = 12;
    int menuItemSteps = 4;
    int menuPopupTime = 10;         // ms
    int menuItemTime = 20;          // ms
    UINT menuItemFlagMask = 0x813;  // grayed, disabled, popup, separator
    COLORREF menuColor2 = 0xF0F0F0;
    COLORREF menuBackground = 0xD5D5D5;
    COLORREF menuText = 0x000000;

    // List grids.
    COLORREF listSeparator = 0x636363;
    COLORREF listBack[2] = {0x020202, 0x0C0C0C};
    COLORREF listTitle[2] = {0x535353, 0x535353};
    int listTitleHeight = 24;
    int listDataHeight = 22;
};

// The one instance, in uwpEnv.cpp. UI thread only.
extern quorLookSettings g_quorLook;
