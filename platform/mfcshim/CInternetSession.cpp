#include "CInternetSession.h"

#include <new>

IMPLEMENT_DYNAMIC(CInternetSession, CObject)

CInternetSession::CInternetSession(LPCWSTR pstrAgent, DWORD_PTR dwContext, DWORD dwAccessType, LPCWSTR pstrProxyName,
                                   LPCWSTR pstrProxyBypass, DWORD dwFlags) noexcept
    : m_dwContext(dwContext) {
    wchar_t agent[MAX_PATH] = L"corvane";
    if (pstrAgent && *pstrAgent) lstrcpynW(agent, pstrAgent, MAX_PATH);
    m_hSession = InternetOpenW(agent, dwAccessType, pstrProxyName, pstrProxyBypass, dwFlags);
}

CInternetSession::~CInternetSession() { Close(); }

void CInternetSession::Close() noexcept {
    if (m_hSession) {
        InternetCloseHandle(m_hSession);
        m_hSession = nullptr;
    }
}

BOOL CInternetSession::SetOption(DWORD dwOption, DWORD dwValue, DWORD) noexcept {
    if (!m_hSession) return FALSE;
    return InternetSetOptionW(m_hSession, dwOption, &dwValue, sizeof(dwValue));
}

BOOL CInternetSession::QueryOption(DWORD dwOption, DWORD& dwValue) const noexcept {
    if (!m_hSession) return FALSE;
    DWORD size = sizeof(dwValue);
    return InternetQueryOptionW(m_hSession, dwOption, &dwValue, &size);
}

CInternetFile* CInternetSession::OpenURL(LPCWSTR pstrURL, DWORD_PTR dwContext, DWORD dwFlags, LPCWSTR pstrHeaders,
                                         DWORD dwHeadersLength) noexcept {
    if (!m_hSession) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!pstrURL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    DWORD flags = dwFlags | INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;
    HINTERNET h = InternetOpenUrlW(m_hSession, pstrURL, pstrHeaders, pstrHeaders ? dwHeadersLength : 0, flags,
                                   dwContext ? dwContext : m_dwContext);
    if (!h) return nullptr;
    CInternetFile* file = new (std::nothrow) CInternetFile(h);
    if (!file) {
        InternetCloseHandle(h);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return file;
}
