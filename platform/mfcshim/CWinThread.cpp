/*
 * Drives the thread's message loop: Run does idle work while the queue is empty, then has
 * PumpMessage fetch, filter and dispatch until it is empty again. The methods share m_msgCur,
 * which PumpMessage fills, IsIdleMessage judges and ExitInstance reads for the exit code.
 */
#include "CWinThread.h"

#include "CMenu.h"
#include "CWnd.h"

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

CWinThread::CWinThread() noexcept : m_nThreadID(GetCurrentThreadId()) {}
CWinThread::~CWinThread() = default;

BOOL CWinThread::InitInstance() { return FALSE; }

int CWinThread::ExitInstance() { return static_cast<int>(m_msgCur.wParam); }

BOOL CWinThread::PumpMessage() {
    BOOL got = ::GetMessageW(&m_msgCur, nullptr, 0, 0);
    // GetMessageW gives 0 for WM_QUIT and -1 for an error; a plain test for zero would dispatch
    // after an error.
    if (got == 0 || got == -1) return FALSE;
    if (!PreTranslateMessage(&m_msgCur)) {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessageW(&m_msgCur);
    }
    return TRUE;
}

BOOL CWinThread::IsIdleMessage(MSG* pMsg) {
    // Timer ticks and caret blinks would keep idle processing running forever.
    return pMsg->message != WM_TIMER && pMsg->message != 0x0118 /* WM_SYSTIMER */ && pMsg->message != WM_PAINT;
}

int CWinThread::Run() {
    try {
        BOOL idle = TRUE;
        LONG idleCount = 0;
        MSG peek;
        for (;;) {
            while (idle && !::PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE)) {
                if (!OnIdle(idleCount++)) idle = FALSE;
            }
            do {
                // Once idle work is done, this call sleeps in GetMessageW until a message arrives.
                if (!PumpMessage()) return ExitInstance();
                if (IsIdleMessage(&m_msgCur)) {
                    idle = TRUE;
                    idleCount = 0;
                }
            } while (::PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE));
        }
    } catch (...) {
        return -1;
    }
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg) {
    CWnd* main = m_pMainWnd;
    if (CWnd::WalkPreTranslateTree(main ? main->m_hWnd : nullptr, pMsg)) return TRUE;
    // A message for a window outside the main window (a modeless dialog) still reaches it.
    if (main && main->m_hWnd && pMsg->hwnd) {
        CWnd* target = CWnd::FromHandle(pMsg->hwnd);
        CWnd* top = target ? target->GetTopLevelParent() : nullptr;
        // Windows inside the main window were covered by the walk above.
        if (!top || top->m_hWnd != main->m_hWnd) return main->PreTranslateMessage(pMsg);
    }
    return FALSE;
}

BOOL CWinThread::OnIdle(LONG lCount) {
    if (lCount <= 0) {
        // Pointers from FromHandle may die here, so they must not be kept across idle time.
        CWnd::DeleteTempMap();
        CDC::DeleteTempMap();
        CMenu::DeleteTempMap();
    }
    return FALSE;
}
