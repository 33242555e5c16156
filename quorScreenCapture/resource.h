#pragma once
// Resource and command ids of quorScreenCapture.exe.

#define IDS_APP_TITLE 103           // "ScreenCapture": the window title
#define IDI_SCREENCAPTURE 107
#define IDC_SCREENCAPTURE 109       // the window class name (string)
#define IDR_TRAYMENU 131            // "屏幕截图托盘": 退出

// Button bitmaps: hover, normal, pressed.
#define IDB_CANCEL_HOVER 142
#define IDB_CANCEL_NORMAL 143
#define IDB_CANCEL_PRESSED 144
#define IDB_FINISH_HOVER 163
#define IDB_FINISH_NORMAL 164
#define IDB_FINISH_PRESSED 166
#define IDB_SAVE_HOVER 173
#define IDB_SAVE_NORMAL 174
#define IDB_SAVE_PRESSED 175

// Buttons under the selection (control ids, also their WM_COMMAND ids).
#define IDC_BTN_SAVE 161
#define IDC_BTN_CANCEL 162
#define IDC_BTN_FINISH 163

#define ID_TRAY_EXIT 0x8005
// Take a fresh capture, or bring the running one to the front: sent by the keyboard hook for
// Ctrl+Shift+D and by a second start of the program.
#define ID_CAPTURE_START 0x8006

// Texts.
#define IDS_TIP_CANCEL 200
#define IDS_TIP_SAVE 201
#define IDS_TIP_FINISH 202
#define IDS_SAVE_FAILED 203
#define IDS_SAVE_FILTER 204
#define IDS_TRAY_TIP 205
