#pragma once
// CInternetFile: the body of a URL opened by CInternetSession::OpenURL.
#include "mfcshim_api.h"   // <windows.h> before <wininet.h>

#include <wininet.h>

#include "CObject.h"
#include "CString.h"
#include "unique_internet.h"

class MFCSHIM_API CInternetFile : public CObject {
    DECLARE_DYNAMIC(CInternetFile)
public:
    // Takes ownership of the request handle and of the connection it runs on (may be null).
    explicit CInternetFile(HINTERNET hFile, HINTERNET hConnect = nullptr) noexcept;
    ~CInternetFile() override;
    CInternetFile(const CInternetFile&) = delete;
    CInternetFile& operator=(const CInternetFile&) = delete;

    // Bytes read; 0 at the end of the body or on failure (then GetLastError is not 0).
    UINT Read(void* lpBuf, UINT nCount) noexcept;
    // The whole rest of the body as bytes. FALSE when reading failed or the body exceeds
    // nMaxBytes (what was read so far stays in `body`).
    BOOL ReadAll(CStringA& body, UINT nMaxBytes = 16u << 20) noexcept;
    // One line (without its line end) converted from the ANSI code page; FALSE at the end.
    // A line longer than 1 MiB is returned in pieces of that size.
    BOOL ReadString(CString& rString) noexcept;
    // The HTTP status code (200, 404, ...); 0 when unknown.
    DWORD GetStatusCode() const noexcept;
    void Close() noexcept;
    operator HINTERNET() const noexcept { return m_hFile.get(); }

    // The connection is declared first so that the request it carries is closed before it.
    quor::unique_hinternet m_hConnect;
    quor::unique_hinternet m_hFile;

private:
    bool FillBuffer() noexcept;
    char buffer_[4096];
    UINT bufferPos_ = 0;
    UINT bufferLen_ = 0;
};
