/*
 * Ties BeginPaint and EndPaint to the object's lifetime.
 */
#include "CPaintDC.h"

#include "CWnd.h"

CPaintDC::CPaintDC(CWnd* pWnd) noexcept : hWnd_(pWnd ? pWnd->m_hWnd : nullptr) {
    Attach(::BeginPaint(hWnd_, &m_ps));
}

CPaintDC::~CPaintDC() {
    // EndPaint releases the DC, so the base must let go first.
    Detach();
    ::EndPaint(hWnd_, &m_ps);
}
