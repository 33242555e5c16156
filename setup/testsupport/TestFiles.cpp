/*
 * Wraps Win32 file calls for the tests: a folder counts as existing too, and a write succeeds only
 * when the full byte count went out.
 */
#include "TestFiles.h"

#include <windows.h>

#include "unique_handle.h"

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool WriteTextFile(const std::wstring& path, const std::string& text) {
    quor::unique_file file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    return file && ::WriteFile(file.get(), text.data(), (DWORD)text.size(), &written, nullptr) && written == text.size();
}
