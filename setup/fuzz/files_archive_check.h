#pragma once
// The property both archive targets check: a name the cleaner accepts is a plain relative path
// that stays below the base folder whatever folder that is, and cleaning it again changes nothing.
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "archive_entry.h"
#include "fuzz_check.h"

// Cleans `name` into a buffer of `capacity` characters and checks the result.
inline bool CheckedClean(const std::wstring& name, size_t capacity) {
    std::vector<wchar_t> out(capacity + 8, L'#');
    const bool ok = CleanArchiveName(name.c_str(), out.data(), capacity);
    for (size_t i = capacity; i < out.size(); ++i) FUZZ_CHECK(out[i] == L'#');   // nothing past the room
    if (!ok) {
        FUZZ_CHECK(capacity == 0 || out[0] == 0);
        return false;
    }
    const size_t n = wcsnlen(out.data(), capacity);
    FUZZ_CHECK(n > 0 && n < capacity);
    const std::wstring path(out.data(), n);
    // Components separated by single backslashes: no root, no drive, no climb, no empty part.
    size_t start = 0;
    int depth = 0;
    for (;;) {
        const size_t end = std::min(path.find(L'\\', start), path.size());
        const std::wstring part = path.substr(start, end - start);
        FUZZ_CHECK(!part.empty() && part != L"." && part != L"..");
        for (wchar_t c : part) FUZZ_CHECK(c >= 0x20 && c != L'/' && c != L':' && !wcschr(L"<>\"|?*", c));
        FUZZ_CHECK(part.back() != L'.' && part.back() != L' ');
        ++depth;   // every component goes one folder down, none comes back up
        if (end == path.size()) break;
        start = end + 1;
    }
    FUZZ_CHECK(depth >= 1);
    // Cleaning a clean name gives it back unchanged.
    std::vector<wchar_t> again(capacity, L'#');
    FUZZ_CHECK(CleanArchiveName(path.c_str(), again.data(), capacity));
    FUZZ_CHECK(path == again.data());
    return true;
}
