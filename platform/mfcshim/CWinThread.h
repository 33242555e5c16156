#pragma once
// CWinThread: a thread with a message loop. Run gets each message, offers it to
// PreTranslateMessage (the bound windows from its target up to the main window, then the main
// window) and dispatches what nobody took; when the queue is empty it calls OnIdle with a
// rising count until OnIdle returns FALSE. Run ends on WM_QUIT with ExitInstance's result.
#include "CCmdTarget.h"

class CWnd;

class MFCSHIM_API CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread() noexcept;
    ~CWinThread() override;

    CWnd* m_pMainWnd = nullptr;
    HANDLE m_hThread = nullptr;   // not opened for the application thread; the id names it
    DWORD m_nThreadID = 0;
    MSG m_msgCur{};

    virtual BOOL InitInstance();
    virtual int ExitInstance();      // the exit code: wParam of the WM_QUIT that ended Run
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // count 0 frees the thread's temporary window objects; TRUE asks for more idle calls.
    virtual BOOL OnIdle(LONG lCount);
    virtual BOOL PumpMessage();
    virtual BOOL IsIdleMessage(MSG* pMsg);
    CWnd* GetMainWnd() { return m_pMainWnd; }
};
