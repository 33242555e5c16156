/*
 * Joins paths to the home folder and moves whole cache files between disk and memory, leaving the
 * replacing write to quorWriteFileReplacing.
 */
#include "CacheFile.h"

#include <windows.h>

#include "quorcommondata.h"
#include "quordatacache.h"
#include "unique_handle.h"

// Adds no separator, so __main_home__ must already end in a backslash.
std::wstring homePath(const std::wstring& relative) { return std::wstring(__main_home__) + relative; }

bool readCacheFile(const std::wstring& path, std::string& contents, size_t maxBytes) {
    contents.clear();
    // Write access with read-only sharing makes an overlapping call on the same path fail.
    quor::unique_file file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                       OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.get(), &size)) return false;
    // An oversized file returns true, just like a new one.
    if (size.QuadPart <= 0 || (uint64_t)size.QuadPart > maxBytes) return true;
    contents.resize((size_t)size.QuadPart);
    size_t done = 0;
    while (done < contents.size()) {
        DWORD got = 0;
        // Zero bytes here means the file ended early; the partial data is dropped.
        if (!ReadFile(file.get(), &contents[done], (DWORD)(contents.size() - done), &got, nullptr) || got == 0) {
            contents.clear();
            return false;
        }
        done += got;
    }
    return true;
}

bool writeCacheFile(const std::wstring& path, const std::string& contents) {
    return quorWriteFileReplacing(path, contents);
}
