#pragma once
// Resource ids of the test program and of the test extension library.
#define IDR_MAINFRAME 128
#define IDD_VALUES 101
#define IDD_FILTER 102
#define IDD_MISSING 199
#define IDC_NAME 1001
#define IDC_COUNT 1002
#define IDC_TREE 1003
#define IDS_GREETING 200
#define IDS_CHINESE 201
#define ID_CMD_ONE 32771
#define ID_CMD_TWO 32772
#define ID_CMD_NESTED 32773
// Only in the extension library.
#define IDS_EXT_ONLY 300
#define IDD_EXT_ONLY 301
#define IDR_EXT_MENU 302
#define IDI_EXT_ONLY 303
#define IDB_EXT_ONLY 304
