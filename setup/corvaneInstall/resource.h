#pragma once
// Resource ids of corvaneInstall (the uninstaller uses the same frame id).
#define IDR_MAINFRAME 128
#define IDD_AGREEMENT 135
#define IDC_AGREEMENT_TEXT 1000
