#pragma once
// Every window message that crosses a module boundary, under one name and one number, with who
// posts it and what wParam and lParam carry; the few timer ids and command ids that modules share;
// and the one pair of helpers that carry window handles through 32-bit fields (frame headers,
// subscription items). No other file of the product defines a message number: a build check
// (scripts/check-messages, ctest entry quormessages_header) keeps it so. The skin library keeps
// its own event message, WM_SKIN_NOTIFY (0x588), in platform/skin/quorguibase.h.
//
// "record" below is a pointer to a 172-byte tagStockBaseIndex; unless a line says the receiver
// deletes it, it points into the store or into the sender and the receiver only reads it.
// "point" is x in the low and y in the high 16 bits of lParam.
#include <windows.h>

#include <cstdint>

// ---- Communication and store (quorsocketcomm, quordatacache, the main frame's fan-out) -------

// Comm thread -> requesting window, or the main frame for window 0. wParam: command code; lParam:
// a quor_memory_malloc block with the payload, owned and released (quor_memory_release) by the
// receiver; quor_memory_size(block) bounds its parsing. Exception: ticks and minutes forwarded by
// the main frame's fan-out threads carry a slot of the store's ring instead, never released.
constexpr UINT WM_SOCKET_DATA = 0x1401;
// Comm thread and store -> main frame. wParam: one of the QUOR_STATUS_* codes. lParam depends on
// the code: for QUOR_STATUS_CONNECTION_LOST/RESTORED a const wchar_t* text that the sender never
// frees and overwrites only after many more status messages; for QUOR_STATUS_COMMON_DATA
// (0x80003) a slot index of the store's status ring (quorCommonData), not text. The store, which
// posts 0x80003, holds over the main frame's wording that reads every lParam as text.
constexpr UINT WM_STATUS_TEXT = 0x2401;
// Tick and minute fan-out threads -> a window that takes blocks (quorLiveBlock.h): every live
// update of one pass for that window. wParam: the number of items; lParam: a LiveBlock of the
// registry, taken out (liveBlockTake) and freed by the receiver; the module base unpacks it into
// WM_SOCKET_DATA (or WM_SUBSCRIBE_DATA_MAINFRAME) calls of OnMessage, one per item, in order.
constexpr UINT WM_LIVE_BLOCK = 0x1402;
// Module base -> the module's own OnMessage (a call, never posted), after the last item of a
// WM_LIVE_BLOCK was handed over: a module that held back its drawing for the items
// (quorModuleWnd::InLiveBlock) draws what they changed now. wParam: the block's items; lParam 0.
constexpr UINT UWM_LIVE_BLOCK_END = 0x9D19;
// Never posted: a module window that drew a live block looks for this thread message, which
// under Wine puts what it drew on the screen at once (quorModuleWnd).
constexpr UINT WM_NEVER_POSTED = 0xBF7F;
// Comm thread -> main frame after an automatic re-login. wParam 0; lParam: a quor_memory_malloc
// block with the 557-byte login reply, owned and released by the receiver.
constexpr UINT WM_RELOGIN_REPLY = 0x6402;
// Main frame's tick fan-out -> the main frame itself, for instruments it subscribed (bottom
// index bar). wParam: data command (0x20002/0x20003); lParam: slot of the store's ring.
constexpr UINT WM_SUBSCRIBE_DATA_MAINFRAME = 0x4403;
// Main frame -> every module window (broadcast) after a market's code list was rebuilt.
// wParam: market id; lParam 0. Receivers look their instruments up again.
constexpr UINT WM_UPDATE_STK_INDEX = 0x7404;
// Store (quorCommonData) -> every window that listens to the watch list, after the list changed
// (an entry added or deleted and stored, or the list read again). wParam 0; lParam 0. Receivers
// read the list again.
constexpr UINT WM_WATCH_LIST_CHANGED = 0x7405;
// A module window that goes hidden -> every window under it: a chart pane or a list grid frees
// the pictures it keeps across paints (the next paint, once shown again, draws them whole).
// wParam 0; lParam 0. Only our own chart and list classes take it.
constexpr UINT WM_RELEASE_PICTURES = 0x7406;

constexpr WPARAM QUOR_STATUS_CONNECTION_LOST = 0x80001;
constexpr WPARAM QUOR_STATUS_CONNECTION_RESTORED = 0x80002;
// Store (postMainframeStatusMessage): lParam is a slot of the store's status ring.
constexpr WPARAM QUOR_STATUS_COMMON_DATA = 0x80003;
// A second store status code, with a ring slot as for 0x80003; nothing here posts it yet.
constexpr WPARAM QUOR_STATUS_STORE_NOTICE = 0x80004;

// ---- Main frame and pages (corvane shell) ----------------------------------------------------

// Charts, keyboard wizard -> main frame (the window quorGetMainFrameDataCache names). wParam: 1 a
// wizard command for the current page, 2 open "键盘精灵" on the record in lParam, 3 open it on the
// watch list, 4 open an enlarged page ("放大窗口") on the record in lParam; lParam: per wParam.
constexpr UINT WM_MAINFRAME_COMMAND = 0x3401;
// Content view -> main frame. wParam: page id; lParam: const wchar_t* title (the view's buffer).
constexpr UINT WM_LIST_TITLE = 0x5402;
// Main frame -> current page -> its lists and charts: a navigation key typed in the frame.
// wParam: virtual key; lParam 0. The chart bar posts it to a chart too (VK_UP, VK_DOWN).
constexpr UINT WM_KEY_FORWARD = 0x5403;
// Drawing palette -> main frame -> current page -> charts: "删除所有画线". wParam 0; lParam 0.
constexpr UINT WM_DRAW_TOOL_COMMAND = 0x8503;
// Notification-area icon -> main frame (callback message of the icon, id 128), and the screen
// capture's icon (id 1) -> its capture window. wParam: icon id; lParam: the mouse message. Same
// number as WM_INSTALL_PROGRESS, which goes to another program.
constexpr UINT WM_TRAY_NOTIFY = WM_USER + 1;

// ---- Lists and the content view (quorwindowbase lists, corvane views) ------------------------

// Lists, content views, chart bar, right-hand panel -> a chart, a list or a view: show this
// instrument. wParam: record; lParam: the source: 0 list mode, 1 minute chart, 2 history chart,
// 3 minute chart after a code-list update, 4 list click, 21 current instrument again, 22/23
// previous/next instrument, 256 list selection.
constexpr UINT WM_SHOW_STOCK = 0x4401;
// Grid -> its parent window: a title click on a sortable column with no local comparator.
// wParam: the column's server sort id; lParam: the new direction byte.
constexpr UINT WM_LIST_SORT_REQUEST = 0x4405;
// Quote list -> its linked window (the content view), relayed unchanged. wParam 0; lParam 0.
constexpr UINT WM_LIST_RELAY = 0x9D05;
// Category bar -> content view. wParam: category 1..7; lParam 0.
constexpr UINT WM_MARKET_CATEGORY = 0x9500;
// Chart bar -> content view. wParam: 1 minute mode, 2 history mode, 3 period button; lParam: the
// button's period value (1, 3, 5, 15, 30, 60, 200, 300, 400, 1000, 2000, 3000) with wParam 3.
constexpr UINT WM_CHART_PERIOD = 0x9501;

// ---- Scroll bar, resize tracker and grid notifications (quorwindowbase framework) ------------

// Resize tracker -> owner: a handle was dragged and released. wParam: handle id; lParam: new x
// (vertical edge) or new y (horizontal edge).
constexpr UINT UWM_TRACE = 0x9D01;
// Scroll bar -> owner (and the multi-list's wheel -> itself). wParam: 1 horizontal, 0 vertical;
// lParam: new position.
constexpr UINT UWM_SCROLLBAR = 0x9D02;
// Scroll bar -> owner: thumb drag ended or arrow released; a quote list also posts it to itself.
// wParam 0; lParam 0.
constexpr UINT UWM_SCROLL_END = 0x9D03;
// Grid -> notify window: the visible rows changed (after the paint that shows it). wParam 0;
// lParam 0.
constexpr UINT UWM_LIST_VISIBLE_CHANGED = 0x9D06;
// Vertical scroll bar -> owner, after the position it posted for a track click. wParam 0; lParam 0.
constexpr UINT UWM_LIST_SUBSCRIBE = 0x9D07;
// Grid -> notify window: the Delete key (only that key: the grid is the sender). wParam: grid
// window; lParam 0.
constexpr UINT UWM_LIST_KEY = 0x9D18;

// ---- Chart panes (quorwindowbase chart pane -> its notify window, the chart module) ----------
// A pane posts these unless a line says "sent"; wParam is the pane's window unless stated. The
// grid of a list uses four of the same messages (CLICK, RBUTTONDOWN, DBLCLK and AFTERDRAW) with
// its own window in wParam: receivers tell the senders apart by wParam.

// Sent by pane and grid after their drawing, before the copy to the screen. lParam: memory DC.
constexpr UINT UWM_PANE_AFTERDRAW = 0x9D08;
// Mouse move outside a drag. lParam: point.
constexpr UINT UWM_PANE_MOUSEMOVE = 0x9D09;
// Left button down that the pane did not use itself. lParam: point. The grid sends it
// (synchronously) on a click on a data cell, with lParam 0.
constexpr UINT UWM_PANE_CLICK = 0x9D0A;
// Right button down. lParam: point (the grid: on a data row).
constexpr UINT UWM_PANE_RBUTTONDOWN = 0x9D0B;
// Left button up. lParam: point.
constexpr UINT UWM_PANE_LBUTTONUP = 0x9D0C;
// Left double click. lParam: point (the grid: point, or 0 for Enter and F5).
constexpr UINT UWM_PANE_DBLCLK = 0x9D0E;
// A navigation key. wParam: virtual key (not the pane); lParam: the pane's window.
constexpr UINT UWM_PANE_KEY = 0x9D0F;
// Sent after the background, before grid and lines. lParam: memory DC.
constexpr UINT UWM_PANE_BEFOREDRAW = 0x9D10;
// 0x9D11-0x9D13: named in the list of the charts' services, but the pane (their sender) posts
// none of them; kept so that the numbers stay taken.
constexpr UINT UWM_PANE_BUTTON = 0x9D11;
constexpr UINT UWM_PANE_RANGE = 0x9D12;
constexpr UINT UWM_PANE_BACKDRAG = 0x9D13;
// A left click changed the highlighted output line. lParam: line index or -1. (The minute chart
// maps line index - 3 to its overlay; the services list omits this message, the pane posts it.)
constexpr UINT UWM_LINE_HOVER = 0x9D14;
// A left click changed the highlighted overlay. lParam: overlay index or -1.
constexpr UINT UWM_OVERLAY_LINE_HOVER = 0x9D15;
// The hovered or selected drawn object changed. wParam: object index or -1 (not the pane); lParam 0.
constexpr UINT UWM_DRAW_SELECT = 0x9D16;
// After WM_PAINT copied the picture to the screen. lParam 0.
constexpr UINT UWM_PANE_PAINTED = 0x9D17;
// Drawn objects were placed, moved, cancelled or deleted. wParam 0; lParam 0.
constexpr UINT UWM_DRAW_CHANGED = 0x9D1B;
// Sent while a drawing point is placed or moved. wParam: double* bar position, which the chart
// clamps in place; lParam 0.
constexpr UINT UWM_PANE_VALUE_QUERY = 0x8403;

// ---- Chart modules and their companions (minute chart, history chart, chart title bar) --------

// Older minute chart (quorMinuteChart) -> itself: show the instrument again (mode 2) when it was
// hidden. wParam 0; lParam 0. The number is the only name its Part gives it.
constexpr UINT UWM_MINUTE_RESHOW = 0x9D04;
// Chart -> owner: run the overlay picker. wParam: 4 from the history chart (lParam its list
// category), 5 from the minute chart (lParam the instrument's type byte); the older minute chart
// posts the refusal code of its overlay add (lParam 0).
constexpr UINT WM_OVERLAY_PICK = 0x4408;
// Chart title bar -> chart: add an overlay. wParam: a new 172-byte record that the chart deletes;
// lParam 1. (The older minute chart reads wParam as an array of records and lParam as their
// count; the title bar, the sender, holds: one heap record and 1.)
constexpr UINT WM_OVERLAY_ADD = 0x4409;
// Chart title bar -> chart: remove an overlay. wParam and lParam as WM_OVERLAY_ADD.
constexpr UINT WM_OVERLAY_REMOVE = 0x440B;
// Chart -> title bar. wParam 1; lParam: a new title record (name wchar[20], code wchar[20],
// direction int, change double, change ratio double, no-quote flag int) that the title bar frees.
constexpr UINT WM_CHART_TITLE_INFO = 0x9502;
// Chart -> title bar: the chart's period changed or the chart was shown. wParam: period value
// (0 from the minute chart); lParam 0.
constexpr UINT WM_CHART_PERIOD_CHANGED = 0x9506;
// History chart -> formula bar (line strip). wParam: indicator number of the changed pane; lParam 0.
constexpr UINT WM_PANE_FORMULA_CHANGED = 0x9507;
// History chart -> statistics window (sent). wParam 0; lParam: the chart's tagPreiodCountInfo.
constexpr UINT WM_INTERVAL_STATS = 0x9508;
// Statistics window -> its notify window (the history chart): it was closed. wParam 0; lParam 0.
constexpr UINT WM_INTERVAL_STATS_CLOSED = 0x9509;
// History chart -> the minute chart of the day-minute dialog. wParam: record; lParam: the trade
// date to show.
constexpr UINT WM_CHART_LINKED_SHOW = 0x9510;
// -> history chart: show from bar wParam (first visible) at zoom level lParam.
constexpr UINT WM_SET_VIEW_RANGE = 0x1511;
// -> history chart: wParam 0 hides the K-line information window, else updates it at the cursor.
constexpr UINT WM_KINFO_SHOW = 0x6C01;
// -> history chart: delete the drawn objects of every pane. wParam 0; lParam 0.
constexpr UINT WM_CLEAR_DRAWINGS = 0x7402;

// ---- Installer (corvaneInstall: install worker -> install frame) -----------------------------

// wParam: percent done (0, 30, 80, 90, 100); lParam 0.
constexpr UINT WM_INSTALL_PROGRESS = WM_USER + 1;
// Once per run, at its end. wParam 1: every step is done (lParam 0); wParam 0: the installation
// failed or is incomplete, lParam one of the InstallFailure codes of setup/corvaneInstall/CInstaller.h.
constexpr UINT WM_INSTALL_FINISHED = WM_USER + 4;

// ---- Screen capture (quorScreenCapture) ------------------------------------------------------

// A CxSkinButton radio button that became checked -> the other buttons of its dialog group,
// which show themselves unchecked. wParam 0; lParam 0.
constexpr UINT WM_SKINBUTTON_UNCHECK = WM_USER + 0x100;

// ---- Timer ids that several modules must keep apart ------------------------------------------

// The framework's 100 ms tick on every module window: modules never use this id themselves.
constexpr UINT_PTR QUOR_TIMER_MODULE_TICK = 0x8866;
// Timers a scroll bar sets on its owner window (400 ms repeat); the owner passes them on.
constexpr UINT_PTR QUOR_TIMER_HSCROLLBAR = 392;
constexpr UINT_PTR QUOR_TIMER_VSCROLLBAR = 393;

// ---- Chart command ids (WM_COMMAND to a chart module, from its menu and from corvane) ---------

// Period: index = id - first; day, week, month, quarter, year at +0..+4, then 1, 3, 5, 15, 30,
// 60 minutes at +6..+11, then 2, 3, 4 hours at +13..+15.
constexpr UINT QUOR_CHART_CMD_PERIOD_FIRST = 0xFF0001;
constexpr UINT QUOR_CHART_CMD_PERIOD_LAST = 0xFF0010;
// Main style: K-line, American line, close line, and style 204.
constexpr UINT QUOR_CHART_CMD_STYLE_FIRST = 0xFF0101;
constexpr UINT QUOR_CHART_CMD_STYLE_LAST = 0xFF0104;
// Main-pane formula by position: MA, LMA, VMA, EXPMA, BOLLINGER, none.
constexpr UINT QUOR_CHART_CMD_MAIN_FORMULA_FIRST = 0xFF0201;
constexpr UINT QUOR_CHART_CMD_MAIN_FORMULA_LAST = 0xFF0206;
// Indicator pane formula: number id - first of the indicator table.
constexpr UINT QUOR_CHART_CMD_PANE_FORMULA_FIRST = 0xFF0301;
constexpr UINT QUOR_CHART_CMD_PANE_FORMULA_LAST = 0xFF06FE;
// Number of panes: id - 0xFF0700.
constexpr UINT QUOR_CHART_CMD_PANE_COUNT_FIRST = 0xFF0701;
constexpr UINT QUOR_CHART_CMD_PANE_COUNT_LAST = 0xFF0706;
// Price adjustment: none, forward, backward.
constexpr UINT QUOR_CHART_CMD_ADJUST_FIRST = 0xFF0801;
constexpr UINT QUOR_CHART_CMD_ADJUST_LAST = 0xFF0803;
constexpr UINT QUOR_CHART_CMD_OVERLAY_PICK = 0xFF0902;
constexpr UINT QUOR_CHART_CMD_OVERLAY_REMOVE = 0xFF0903;
constexpr UINT QUOR_CHART_CMD_OVERLAY_REMOVE_ALL = 0xFF0904;
constexpr UINT QUOR_CHART_CMD_DRAWING_DELETE = 0xFF0905;
constexpr UINT QUOR_CHART_CMD_DRAWING_DELETE_ALL = 0xFF0906;
constexpr UINT QUOR_CHART_CMD_WATCH_ADD = 0xFF1001;
constexpr UINT QUOR_CHART_CMD_WATCH_REMOVE = 0xFF1002;

// Window handles travel as 32 bits on the wire and in shared records: Windows keeps user handles
// within 32 bits in both builds, and the sign extension matches what the system does itself.
inline uint32_t HwndToWire(HWND hwnd) { return (uint32_t)(LONG)(LONG_PTR)hwnd; }
inline HWND HwndFromWire(uint32_t wire) { return (HWND)(LONG_PTR)(LONG)wire; }
