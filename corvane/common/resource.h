#pragma once
// Resource ids of corvane.exe.
#define IDR_MAINFRAME 128
#define IDD_LOGIN 310
#define IDD_REGISTER 311
#define IDD_DRAW_LINE_POPUP 318
#define IDD_PROMPT 322
#define IDD_LOGIN_SETTING 328
#define IDI_CORVANE 1
// The application's title in the string table, where the MFC layer looks for it.
#ifndef AFX_IDS_APP_TITLE
#define AFX_IDS_APP_TITLE 0xE000
#endif
