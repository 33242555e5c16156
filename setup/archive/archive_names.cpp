// Entry names from an archive are hostile input: they decide where a file lands. The cleaner
// works on path components, so no spelling of a climb ("../", "..\", a bare "..", a trailing
// "/..") or of a root ("C:", "\\server", "/") survives, and refuses what Windows would read as
// something else than a plain file name below the base folder.
#include "archive_entry.h"

#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Names that Windows opens as devices in every folder, with or without an extension.
bool IsDeviceName(const std::wstring& component) {
    std::wstring stem = component.substr(0, component.find(L'.'));
    while (!stem.empty() && stem.back() == L' ') stem.pop_back();
    for (auto& c : stem) c = (wchar_t)std::towupper(c);
    static const wchar_t* const kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* d : kDevices)
        if (stem == d) return true;
    if (stem.size() == 4 && (stem.compare(0, 3, L"COM") == 0 || stem.compare(0, 3, L"LPT") == 0) &&
        stem[3] >= L'0' && stem[3] <= L'9')
        return true;
    return false;
}

bool IsAcceptableComponent(const std::wstring& component) {
    for (wchar_t c : component) {
        if (c < 0x20 || std::wcschr(L"<>:\"|?*", c)) return false;
    }
    // Windows drops trailing dots and spaces, so "x." would silently become "x" and ". ." a climb.
    wchar_t last = component.back();
    if (last == L'.' || last == L' ') return false;
    return !IsDeviceName(component);
}

}  // namespace

bool CleanArchiveName(const wchar_t* name, wchar_t* out, size_t capacity) {
    if (!out || capacity == 0) return false;
    out[0] = L'\0';
    if (!name) return false;

    std::wstring rest(name, wcsnlen(name, 4096));
    // A drive ("C:") or a run of them ("C:D:") names another root; drop it like a leading
    // separator, so the rest stays relative.
    for (;;) {
        if (rest.size() >= 2 && rest[1] == L':' && std::iswalpha(rest[0])) {
            rest.erase(0, 2);
        } else if (!rest.empty() && IsSeparator(rest[0])) {
            rest.erase(0, 1);
        } else {
            break;
        }
    }

    std::vector<std::wstring> parts;
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = start;
        while (end < rest.size() && !IsSeparator(rest[end])) ++end;
        std::wstring component = rest.substr(start, end - start);
        if (component == L"..") {
            parts.clear();          // everything up to the last climb is dropped
        } else if (!component.empty() && component != L".") {
            parts.push_back(component);
        }
        start = end + 1;
    }
    if (parts.empty()) return false;

    std::wstring joined;
    for (const auto& component : parts) {
        if (!IsAcceptableComponent(component)) return false;
        if (!joined.empty()) joined += L'\\';
        joined += component;
    }
    if (joined.size() >= capacity) return false;
    std::wmemcpy(out, joined.c_str(), joined.size() + 1);
    return true;
}
