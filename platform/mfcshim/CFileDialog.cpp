/*
 * Runs the system's Open or Save As dialog on an OPENFILENAMEW whose pointers lead into strings
 * owned by this object. The constructor therefore completes the strings before it fills m_ofn.
 * DoModal lets the system write the choice into fileBuf_, and GetPathName and GetFileName read it
 * from there.
 */
#include "CFileDialog.h"

#include "CWinApp.h"

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

namespace {
// Room for long paths: the dialog fails rather than truncates when the buffer is too small.
const size_t kFileBufChars = 4096;
}  // namespace

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCWSTR lpszDefExt, LPCWSTR lpszFileName, DWORD dwFlags,
                         LPCWSTR lpszFilter, CWnd* pParentWnd)
    : m_ofn{}, open_(bOpenFileDialog) {
    m_pParentWnd = pParentWnd;
    if (lpszFilter) {
        filter_ = lpszFilter;
        // For example "Bitmaps|*.bmp||" becomes "Bitmaps", NUL, "*.bmp", NUL, NUL.
        for (wchar_t& ch : filter_) {
            if (ch == L'|') ch = L'\0';
        }
        // The list ends with two NULs whatever the caller's text ended with.
        filter_.push_back(L'\0');
        filter_.push_back(L'\0');
    }
    if (lpszDefExt) defExt_ = lpszDefExt;
    fileBuf_.assign(kFileBufChars, L'\0');
    if (lpszFileName) {
        // At most 4095 characters are taken, and they replace as many NULs, so the buffer keeps
        // its 4096 characters and a final NUL.
        size_t n = wcsnlen(lpszFileName, kFileBufChars - 1);
        fileBuf_.replace(0, n, lpszFileName, n);
    }

    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.Flags = dwFlags | OFN_EXPLORER;
    m_ofn.lpstrFilter = filter_.empty() ? nullptr : filter_.c_str();
    m_ofn.nFilterIndex = 1;
    m_ofn.lpstrDefExt = defExt_.empty() ? nullptr : defExt_.c_str();
    m_ofn.lpstrFile = &fileBuf_[0];
    m_ofn.nMaxFile = static_cast<DWORD>(fileBuf_.size());
}

CFileDialog::~CFileDialog() = default;

INT_PTR CFileDialog::DoModal() {
    HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    if (!owner) {
        CWnd* main = AfxGetMainWnd();
        owner = main ? main->m_hWnd : nullptr;
    }
    m_ofn.hwndOwner = owner ? ::GetAncestor(owner, GA_ROOT) : nullptr;
    // m_ofn is public, so the buffer fields are set again to make the result land in fileBuf_.
    m_ofn.lpstrFile = &fileBuf_[0];
    m_ofn.nMaxFile = static_cast<DWORD>(fileBuf_.size());
    fileBuf_.back() = L'\0';
    BOOL ok = open_ ? ::GetOpenFileNameW(&m_ofn) : ::GetSaveFileNameW(&m_ofn);
    if (!ok) return IDCANCEL;
    return IDOK;
}

CString CFileDialog::GetPathName() const {
    return CString(fileBuf_.c_str());
}

CString CFileDialog::GetFileName() const {
    const wchar_t* path = fileBuf_.c_str();
    const wchar_t* name = path;
    // The name restarts after each separator: "C:\pics\a.bmp" gives "pics\a.bmp", then "a.bmp". A
    // path without separators is returned whole.
    for (const wchar_t* p = path; *p; ++p) {
        if (*p == L'\\' || *p == L'/') name = p + 1;
    }
    return CString(name);
}
