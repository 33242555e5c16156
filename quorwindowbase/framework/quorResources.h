#pragma once
// Resource ids of the framework's artwork (bitmaps and icons in framework.rc, drawn at build time
// by art/draw_framework_art.py). Other folders of the library keep their own ids apart from these.

// Popup menu, recoloured into the theme by quorui_InitInstance.
#define IDB_MENU_ARROW      15010   // 5 x 9 sub-menu arrow
#define IDB_MENU_ITEM       15011   // 16 x 23 item background (horizontal menus)
#define IDB_MENU_HIGHLIGHT  15012   // 16 x 23 highlighted item (vertical menus)
#define IDB_MENU_SEPARATOR  15013   // 8 x 2 separator line
#define IDB_MENU_BAR        15014   // 64 x 64 menu-bar background

// Shared bitmaps of the grids and charts, loaded by quorui_InitInstance.
#define IDB_EXPAND_PLUS     6015    // 18 x 18
#define IDB_EXPAND_MINUS    6016    // 18 x 18
#define IDB_TOOL_UP         6017    // 18 x 18
#define IDB_TOOL_DOWN       6018    // 18 x 18
#define IDB_TOOL_LEFT       6019    // 18 x 18
#define IDB_TOOL_RIGHT      6020    // 18 x 18
#define IDB_TOOL_ZOOM_IN    6021    // 18 x 18
#define IDB_TOOL_ZOOM_OUT   6022    // 18 x 18
#define IDB_SORT_UP         6027    // 9 x 12 "↑" beside a sorted column title
#define IDB_TITLE_GRIP      6029    // 2 x 19 column grip
#define IDB_SORT_DOWN       6030    // 9 x 12 "↓"
#define IDB_CHECK_OFF       6075    // 12 x 12
#define IDB_CHECK_ON        6076    // 12 x 12
#define IDB_MARKER_UP       6080    // 9 x 9
#define IDB_MARKER_DOWN     6081    // 9 x 9
#define IDB_MARKER_FLAT     6082    // 9 x 9
#define IDB_MARKER_RED      6083    // 9 x 9
#define IDB_MARKER_GREEN    6084    // 9 x 9

// Icons.
#define IDI_MENU_CHECK      6044    // checked menu entry
#define IDI_TREND_UP        6168    // "↑" in a trend column
#define IDI_TREND_FLAT      6169    // "---"
#define IDI_TREND_DOWN      6170    // "↓"
