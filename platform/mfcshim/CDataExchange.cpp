/*
 * Moves values between dialog controls and variables, in the direction m_bSaveAndValidate gives.
 * The DDX functions get their window from PrepareCtrl, which remembers it for Fail and returns
 * null once the exchange has failed, so later calls stop there.
 */
#include "CDataExchange.h"

#include <climits>
#include <cwctype>

#include "CWinApp.h"
#include "CWnd.h"

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) noexcept
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

HWND CDataExchange::PrepareCtrl(int nIDC) noexcept {
    if (m_bFailed) return nullptr;
    HWND h = m_pDlgWnd && m_pDlgWnd->m_hWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC) : nullptr;
    if (!h) {
        m_bFailed = TRUE;
        return nullptr;
    }
    lastControl_ = h;
    return h;
}

void CDataExchange::Fail() noexcept {
    m_bFailed = TRUE;
    if (lastControl_) {
        ::SetFocus(lastControl_);
        ::SendMessageW(lastControl_, EM_SETSEL, 0, -1);
    }
    ::MessageBeep(MB_ICONEXCLAMATION);
}

namespace {

CString ControlText(HWND h) {
    CString s;
    CWnd::FromHandle(h)->GetWindowText(s);
    return s;
}

// Parses an int the way a user types it; false for anything else.
bool ParseInt(const wchar_t* p, int& out) {
    while (iswspace(*p)) ++p;
    bool negative = false;
    if (*p == L'+' || *p == L'-') negative = *p++ == L'-';
    if (*p < L'0' || *p > L'9') return false;
    long long v = 0;
    for (; *p >= L'0' && *p <= L'9'; ++p) {
        v = v * 10 + (*p - L'0');
        // Checked after each digit so that v can't overflow however long the text is. The limit is
        // one above INT_MAX because 2147483648 is valid after a minus sign.
        if (v > static_cast<long long>(INT_MAX) + 1) return false;
    }
    while (iswspace(*p)) ++p;
    // Text left over, as in 12a, rejects the whole input rather than giving 12.
    if (*p) return false;
    if (negative) v = -v;
    // Without a minus sign 2147483648 passes the loop and is refused here; negated, it equals
    // INT_MIN and is accepted.
    if (v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) noexcept {
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (!h) return;
    if (pDX->m_bSaveAndValidate) value = ControlText(h);
    else ::SetWindowTextW(h, value.GetString());
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) noexcept {
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (!h) return;
    if (pDX->m_bSaveAndValidate) {
        // Parsing into a local leaves the caller's value as it was when the text is bad.
        int parsed = 0;
        if (ParseInt(ControlText(h).GetString(), parsed)) {
            value = parsed;
        } else {
            // Owned by the dialog, on the dialog's thread: the dialog waits for the answer and
            // gets the focus back, which Fail then puts on the field.
            ::MessageBoxW(pDX->m_pDlgWnd->m_hWnd, L"请输入一个整数。", AfxGetAppName(), MB_OK | MB_ICONEXCLAMATION);
            pDX->Fail();
        }
    } else {
        CString text;
        text.Format(L"%d", value);
        ::SetWindowTextW(h, text.GetString());
    }
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) noexcept {
    // A bound control returns before PrepareCtrl, so it doesn't become the one Fail puts the focus
    // on.
    if (rControl.m_hWnd) return;
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h) return;
    try {
        if (!rControl.SubclassWindow(h)) pDX->Fail();
    } catch (...) {
        // An exception leaving a noexcept function would end the program, so it becomes a failed
        // exchange.
        pDX->Fail();
    }
}
