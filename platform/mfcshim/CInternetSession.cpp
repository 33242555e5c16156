/*
 * Opens addresses in one WinINet session and hands each response to a CInternetFile. For http and
 * https, OpenURL splits the address, connects, builds a GET request and sends it, putting the
 * session's time-outs on both handles before the send. Other schemes go through InternetOpenUrl in
 * one step. Handles stay in local owners until the file object exists, so an early return closes
 * them. SetOption affects the addresses opened after it, because its time-outs are copied to
 * handles as they are made.
 */
#include "CInternetSession.h"

#include <new>
#include <string>

IMPLEMENT_DYNAMIC(CInternetSession, CObject)

CInternetSession::CInternetSession(LPCWSTR pstrAgent, DWORD_PTR dwContext, DWORD dwAccessType, LPCWSTR pstrProxyName,
                                   LPCWSTR pstrProxyBypass, DWORD dwFlags) noexcept
    : m_dwContext(dwContext) {
    wchar_t agent[MAX_PATH] = L"corvane";
    // A longer agent name is cut to 259 characters plus the terminator.
    if (pstrAgent && *pstrAgent) lstrcpynW(agent, pstrAgent, MAX_PATH);
    m_hSession.reset(InternetOpenW(agent, dwAccessType, pstrProxyName, pstrProxyBypass, dwFlags));
}

CInternetSession::~CInternetSession() { Close(); }

void CInternetSession::Close() noexcept { m_hSession.reset(); }

BOOL CInternetSession::SetOption(DWORD dwOption, DWORD dwValue, DWORD) noexcept {
    if (!m_hSession) return FALSE;
    // Works only for options whose value is a DWORD, as its address and size are passed as they
    // are.
    if (!InternetSetOptionW(m_hSession.get(), dwOption, &dwValue, sizeof(dwValue))) return FALSE;
    // Remembered only after WinINet accepted the value, so ApplyTimeouts does not repeat a refused
    // one.
    if (dwOption == INTERNET_OPTION_CONNECT_TIMEOUT) connectTimeout_ = dwValue;
    else if (dwOption == INTERNET_OPTION_SEND_TIMEOUT) sendTimeout_ = dwValue;
    else if (dwOption == INTERNET_OPTION_RECEIVE_TIMEOUT) receiveTimeout_ = dwValue;
    return TRUE;
}

BOOL CInternetSession::QueryOption(DWORD dwOption, DWORD& dwValue) const noexcept {
    if (!m_hSession) return FALSE;
    DWORD size = sizeof(dwValue);
    return InternetQueryOptionW(m_hSession.get(), dwOption, &dwValue, &size);
}

void CInternetSession::ApplyTimeouts(HINTERNET h) const noexcept {
    // A connect time-out of 0 leaves WinINet's own in force, whereas the other two are set
    // whatever their value. The casts are needed because the API takes a non-const pointer even
    // for input.
    if (connectTimeout_) InternetSetOptionW(h, INTERNET_OPTION_CONNECT_TIMEOUT, const_cast<DWORD*>(&connectTimeout_), sizeof(DWORD));
    InternetSetOptionW(h, INTERNET_OPTION_SEND_TIMEOUT, const_cast<DWORD*>(&sendTimeout_), sizeof(DWORD));
    InternetSetOptionW(h, INTERNET_OPTION_RECEIVE_TIMEOUT, const_cast<DWORD*>(&receiveTimeout_), sizeof(DWORD));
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
    const DWORD_PTR context = dwContext ? dwContext : m_dwContext;
    const DWORD flags = dwFlags | INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;
    try {
        // Every part of the address fits in a buffer as long as the address itself.
        const size_t len = wcslen(pstrURL) + 1;
        // The lengths passed in count the terminator, but InternetCrackUrl replaces them with
        // lengths that do not, which the resize and substr calls below rely on.
        std::wstring host(len, L'\0'), path(len, L'\0'), extra(len, L'\0');
        URL_COMPONENTSW parts{};
        parts.dwStructSize = sizeof(parts);
        parts.lpszHostName = &host[0];
        parts.dwHostNameLength = static_cast<DWORD>(len);
        parts.lpszUrlPath = &path[0];
        parts.dwUrlPathLength = static_cast<DWORD>(len);
        parts.lpszExtraInfo = &extra[0];
        parts.dwExtraInfoLength = static_cast<DWORD>(len);
        if (!InternetCrackUrlW(pstrURL, 0, 0, &parts)) return nullptr;
        // Closes what is open (the request before its connection) and leaves `error` as the
        // last error, which closing a handle may overwrite.
        auto fail = [](DWORD error) -> CInternetFile* {
            SetLastError(error);
            return nullptr;
        };
        if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) {
            // This call yields a single handle, so the file is built without a connection.
            quor::unique_hinternet h(
                InternetOpenUrlW(m_hSession.get(), pstrURL, pstrHeaders, pstrHeaders ? dwHeadersLength : 0, flags, context));
            if (!h) return nullptr;
            CInternetFile* file = new (std::nothrow) CInternetFile(h.get());
            if (!file) return fail(ERROR_NOT_ENOUGH_MEMORY);
            // Released only once the file exists; before that, a failed allocation leaves the
            // handle with its local owner.
            h.release();   // the file owns it now
            return file;
        }
        host.resize(parts.dwHostNameLength);
        std::wstring object = path.substr(0, parts.dwUrlPathLength) + extra.substr(0, parts.dwExtraInfoLength);
        if (object.empty()) object = L"/";

        quor::unique_hinternet connect(InternetConnectW(m_hSession.get(), host.c_str(), parts.nPort, nullptr, nullptr,
                                                        INTERNET_SERVICE_HTTP, 0, context));
        if (!connect) return nullptr;
        ApplyTimeouts(connect.get());
        // The transfer type flags, among them OpenURL's default, are meant for other calls and are
        // taken out before the request is opened.
        DWORD requestFlags = flags & ~static_cast<DWORD>(INTERNET_FLAG_TRANSFER_ASCII | INTERNET_FLAG_TRANSFER_BINARY);
        // The port from the address does not turn on encryption by itself; this flag does.
        if (parts.nScheme == INTERNET_SCHEME_HTTPS) requestFlags |= INTERNET_FLAG_SECURE;
        quor::unique_hinternet request(
            HttpOpenRequestW(connect.get(), L"GET", object.c_str(), nullptr, nullptr, nullptr, requestFlags, context));
        if (!request) {
            const DWORD error = GetLastError();
            connect.reset();
            return fail(error);
        }
        ApplyTimeouts(request.get());
        const ULONGLONG started = GetTickCount64();
        // Success means that the server answered, not that it found the page: a 404 also yields a
        // file, and the caller learns of it from GetStatusCode.
        if (!HttpSendRequestW(request.get(), pstrHeaders, pstrHeaders ? dwHeadersLength : 0, nullptr, 0)) {
            DWORD error = GetLastError();
            // Some WinINet builds report a receive time-out as an aborted connection; a
            // failure that came only after the whole time-out is reported as what it is.
            if (error == ERROR_INTERNET_CONNECTION_ABORTED && receiveTimeout_ &&
                GetTickCount64() - started + receiveTimeout_ / 10 >= receiveTimeout_) {   // tick granularity
                // With the default of 30000 ms the condition holds from 27000 ms on, since a tenth
                // is added to the elapsed time; an abort after 5000 ms keeps its own code.
                error = ERROR_INTERNET_TIMEOUT;
            }
            request.reset();
            connect.reset();
            return fail(error);
        }
        CInternetFile* file = new (std::nothrow) CInternetFile(request.get(), connect.get());
        if (!file) {
            request.reset();
            connect.reset();
            return fail(ERROR_NOT_ENOUGH_MEMORY);
        }
        // Until both releases are done the file and the locals hold the same handles, so nothing
        // that can fail or return may come between.
        request.release();   // the file owns both now
        connect.release();
        SetLastError(ERROR_SUCCESS);
        return file;
    } catch (...) {
        // The string buffers can throw, and an exception leaving this noexcept function would end
        // the process.
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}
