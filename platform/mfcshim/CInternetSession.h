#pragma once
// CInternetSession: a WinINet session. OpenURL opens an http(s) address and returns a file
// to read the body from; failures are reported, never thrown: OpenURL returns null and
// GetLastError holds the WinINet error (ERROR_INTERNET_TIMEOUT when a time-out ran out,
// ERROR_INTERNET_CANNOT_CONNECT when nobody listens, ...).
//
// Time-outs are session options (SetOption with INTERNET_OPTION_CONNECT_TIMEOUT,
// INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT) and the session sets them on
// every connection and request it opens, because not every WinINet passes them down from the
// session handle. Sending and receiving are bounded by 30 s unless set otherwise, so a server
// that accepts a connection and then says nothing cannot hold a caller forever. Pages are
// always fetched from the server, never from the cache.
#include "mfcshim_api.h"   // <windows.h> before <wininet.h>

#include <wininet.h>

#include "CInternetFile.h"
#include "CObject.h"
#include "unique_internet.h"

class MFCSHIM_API CInternetSession : public CObject {
    DECLARE_DYNAMIC(CInternetSession)
public:
    explicit CInternetSession(LPCWSTR pstrAgent = nullptr, DWORD_PTR dwContext = 1,
                              DWORD dwAccessType = INTERNET_OPEN_TYPE_PRECONFIG, LPCWSTR pstrProxyName = nullptr,
                              LPCWSTR pstrProxyBypass = nullptr, DWORD dwFlags = 0) noexcept;
    ~CInternetSession() override;
    CInternetSession(const CInternetSession&) = delete;
    CInternetSession& operator=(const CInternetSession&) = delete;

    BOOL SetOption(DWORD dwOption, DWORD dwValue, DWORD dwFlags = 0) noexcept;
    BOOL QueryOption(DWORD dwOption, DWORD& dwValue) const noexcept;
    // The caller owns the result (delete it, or Close it and delete it). Null on failure.
    CInternetFile* OpenURL(LPCWSTR pstrURL, DWORD_PTR dwContext = 1, DWORD dwFlags = INTERNET_FLAG_TRANSFER_ASCII,
                           LPCWSTR pstrHeaders = nullptr, DWORD dwHeadersLength = 0) noexcept;
    void Close() noexcept;
    operator HINTERNET() const noexcept { return m_hSession.get(); }

    quor::unique_hinternet m_hSession;
    DWORD_PTR m_dwContext;

private:
    void ApplyTimeouts(HINTERNET h) const noexcept;
    DWORD connectTimeout_ = 0;          // 0: WinINet's own
    DWORD sendTimeout_ = 30000;
    DWORD receiveTimeout_ = 30000;
};
