/*
 * Serves a response body from WinINet by bytes or by lines, with one small buffer shared between
 * both ways. ReadString takes its bytes from that buffer and refills it through FillBuffer, while
 * Read empties what is left there before it asks WinINet directly, so the calls can be mixed
 * without losing bytes. ReadAll is a loop over Read.
 */
#include "CInternetFile.h"

IMPLEMENT_DYNAMIC(CInternetFile, CObject)

namespace {
constexpr int kMaxLine = 1 << 20;
}

CInternetFile::CInternetFile(HINTERNET hFile, HINTERNET hConnect) noexcept : m_hConnect(hConnect), m_hFile(hFile) {}

CInternetFile::~CInternetFile() { Close(); }

void CInternetFile::Close() noexcept {
    m_hFile.reset();   // the request before its connection
    m_hConnect.reset();
}

UINT CInternetFile::Read(void* lpBuf, UINT nCount) noexcept {
    if (!lpBuf || nCount == 0) return 0;
    UINT done = 0;
    // Bytes a ReadString left buffered come first.
    if (bufferPos_ < bufferLen_) {
        // With 100 bytes buffered and nCount 8192 this returns 100; a short count is not the end
        // of the body.
        done = bufferLen_ - bufferPos_ < nCount ? bufferLen_ - bufferPos_ : nCount;
        memcpy(lpBuf, buffer_ + bufferPos_, done);
        bufferPos_ += done;
        return done;
    }
    if (!m_hFile) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    DWORD got = 0;
    if (!InternetReadFile(m_hFile.get(), lpBuf, nCount, &got)) return 0;
    // ReadAll tells the end of the body from a failure by the last error alone, so an old value
    // must not survive a successful read.
    SetLastError(ERROR_SUCCESS);
    return got;
}

BOOL CInternetFile::ReadAll(CStringA& body, UINT nMaxBytes) noexcept {
    body.Empty();
    char chunk[8192];
    for (;;) {
        UINT n = Read(chunk, sizeof(chunk));
        if (n == 0) return GetLastError() == ERROR_SUCCESS;
        UINT have = static_cast<UINT>(body.GetLength());   // never above nMaxBytes
        // Compares with the room left, so the sum cannot overflow: with nMaxBytes 10000 and 8192
        // bytes held, a chunk above 1808 bytes is refused whole.
        if (n > nMaxBytes - have) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        int before = body.GetLength();
        body.Append(chunk, static_cast<int>(n));
        if (body.GetLength() != before + static_cast<int>(n)) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
    }
}

bool CInternetFile::FillBuffer() noexcept {
    bufferPos_ = 0;
    bufferLen_ = 0;
    if (!m_hFile) return false;
    DWORD got = 0;
    if (!InternetReadFile(m_hFile.get(), buffer_, sizeof(buffer_), &got) || got == 0) return false;
    bufferLen_ = got;
    return true;
}

BOOL CInternetFile::ReadString(CString& rString) noexcept {
    rString.Empty();
    CStringA line;
    bool any = false;
    for (;;) {
        if (bufferPos_ >= bufferLen_ && !FillBuffer()) break;
        // Set before the byte is examined, so an empty line still returns TRUE.
        any = true;
        char c = buffer_[bufferPos_++];
        if (c == '\n') break;
        if (c != '\r') line.Append(&c, 1);
        if (line.GetLength() >= kMaxLine) break;   // an endless line comes in pieces
    }
    rString = line;
    return any;
}

DWORD CInternetFile::GetStatusCode() const noexcept {
    DWORD code = 0, size = sizeof(code);
    if (!m_hFile || !HttpQueryInfoW(m_hFile.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &code, &size, nullptr)) return 0;
    return code;
}
