/*
 * Finds the test server through two environment variables and puts pages into the folder it
 * serves. The variables are read again on each call, and nothing is kept in between. Without the
 * root variable WriteHttpFile returns false before touching the disk, while HttpUrl without a
 * valid port still builds an address, with port 0.
 */
#include "http_fixture.h"

#include <windows.h>

#include <cstdlib>
#include <cwchar>

#include "unique_handle.h"

namespace testkit {

int HttpPort() {
    const wchar_t* text = _wgetenv(L"CORVANE_HTTP_PORT");
    if (!text) return 0;
    wchar_t* end = nullptr;
    long port = wcstol(text, &end, 10);
    // The whole text must be a number from 1 to 65535: "8080" gives 8080, while "8080x", "70000"
    // and an empty text give 0.
    return (end != text && *end == 0 && port > 0 && port < 65536) ? (int)port : 0;
}

std::wstring HttpRoot() {
    const wchar_t* root = _wgetenv(L"CORVANE_HTTP_ROOT");
    if (!root || !*root) return L"";
    std::wstring path = root;
    if (path.back() != L'\\') path += L'\\';
    return path;
}

std::wstring HttpUrl(const std::wstring& path) {
    return L"http://127.0.0.1:" + std::to_wstring(HttpPort()) + L"/" + path;
}

bool WriteHttpFile(const std::wstring& path, const std::string& bytes) {
    std::wstring root = HttpRoot();
    if (root.empty() || path.empty() || path.find(L"..") != std::wstring::npos) return false;
    std::wstring full = root;
    size_t first = path.find_first_not_of(L"/\\");
    if (first == std::wstring::npos) return false;
    for (wchar_t c : path.substr(first)) {
        if (c == L'/' || c == L'\\') {
            ::CreateDirectoryW(full.c_str(), nullptr);   // fails harmlessly when it exists
            full += L'\\';
        } else {
            full += c;
        }
    }
    // Written under another name and renamed, so the server never sends half a page.
    std::wstring temp = full + L".part";
    bool ok = false;
    {
        // The inner scope closes this handle before the rename, which would fail while the file is
        // held open without sharing.
        quor::unique_file f(::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        if (!f) return false;
        DWORD written = 0;
        ok = bytes.empty() || (::WriteFile(f.get(), bytes.data(), (DWORD)bytes.size(), &written, nullptr) &&
                               written == bytes.size());
    }
    if (ok) ok = ::MoveFileExW(temp.c_str(), full.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
    if (!ok) ::DeleteFileW(temp.c_str());
    return ok;
}

}  // namespace testkit
