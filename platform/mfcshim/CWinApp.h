#pragma once
// CWinApp: the one application object of a program, and the global accessors around it.
//
// The program's entry point calls AfxWinMain, which runs InitInstance and then Run (the
// message loop) or, when InitInstance returns FALSE, ExitInstance at once. Run ends the
// program at once when InitInstance left no main window.
//
// Profile: after SetRegistryKey(L"corvane") the profile functions read and write
// HKEY_CURRENT_USER\Software\corvane\<application name>\<section>, integers as REG_DWORD and
// texts as REG_SZ. Without a registry key they return the defaults and write nothing.
#include "CString.h"
#include "CWinThread.h"

class MFCSHIM_API CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    // Registers this object as the application (AfxGetApp). A null name takes the string
    // resource AFX_IDS_APP_TITLE, else the program's file name without extension.
    explicit CWinApp(LPCWSTR lpszAppName = nullptr) noexcept;
    ~CWinApp() override;

    HINSTANCE m_hInstance = nullptr;
    LPWSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    LPCWSTR m_pszAppName = nullptr;
    LPCWSTR m_pszRegistryKey = nullptr;
    LPCWSTR m_pszProfileName = nullptr;

    BOOL InitInstance() override;   // TRUE
    int Run() override;

    void SetRegistryKey(LPCWSTR lpszRegistryKey);
    void SetRegistryKey(UINT nIDRegistryKey);
    UINT GetProfileInt(LPCWSTR lpszSection, LPCWSTR lpszEntry, int nDefault);
    CString GetProfileString(LPCWSTR lpszSection, LPCWSTR lpszEntry, LPCWSTR lpszDefault = nullptr);
    BOOL WriteProfileInt(LPCWSTR lpszSection, LPCWSTR lpszEntry, int nValue);
    // A null entry removes the whole section; a null value removes the entry.
    BOOL WriteProfileString(LPCWSTR lpszSection, LPCWSTR lpszEntry, LPCWSTR lpszValue);

    // Icons and cursors from the resource chain (program first, then extension libraries).
    HICON LoadIcon(UINT nIDResource) const;
    HCURSOR LoadCursor(UINT nIDResource) const;
    HCURSOR LoadStandardCursor(LPCWSTR lpszCursorName) const;

    // Called by AfxWinMain before InitInstance.
    void SetStartup(HINSTANCE hInstance, LPWSTR lpCmdLine, int nCmdShow);

private:
    HKEY OpenSectionKey(LPCWSTR lpszSection, bool create);
    CString appName_;
    CString registryKey_;
    bool namedByCaller_ = false;
};

MFCSHIM_API CWinApp* AfxGetApp();
MFCSHIM_API CWnd* AfxGetMainWnd();
MFCSHIM_API HINSTANCE AfxGetInstanceHandle();
MFCSHIM_API HINSTANCE AfxGetResourceHandle();
MFCSHIM_API void AfxSetResourceHandle(HINSTANCE hInstResource);
MFCSHIM_API LPCWSTR AfxGetAppName();
// A message box owned by the main window (or the active window) with the application name as
// caption; returns the button chosen.
MFCSHIM_API int AfxMessageBox(LPCWSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
MFCSHIM_API int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);
// The body of the program's WinMain: set-up, InitInstance, Run or ExitInstance; returns the
// process exit code. -1 when there is no application object.
MFCSHIM_API int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nCmdShow);
