/*
 * Holds a window's DC for its own lifetime, the screen's for a null window.
 */
#include "CClientDC.h"

#include "CWnd.h"

CClientDC::CClientDC(CWnd* pWnd) noexcept : hWnd_(pWnd ? pWnd->m_hWnd : nullptr) {
    Attach(::GetDC(hWnd_));
}

CClientDC::~CClientDC() {
    HDC h = Detach();
    if (h) ::ReleaseDC(hWnd_, h);
}
