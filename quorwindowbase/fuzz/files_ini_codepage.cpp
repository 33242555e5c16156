// The platform side of quorIniText for the native fuzz build: bytes above ASCII are taken as
// Latin-1 (a character outside it narrows to "?", as the ANSI conversion's default character),
// and names compare case-blind character by character.
#include <cwctype>

#include "quorIniText.h"

namespace quorini {

std::wstring WidenAnsi(const char* begin, const char* end) {
    std::wstring out;
    for (const char* p = begin; p < end; ++p) out += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    return out;
}

std::string NarrowAnsi(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += c <= 0xFF ? static_cast<char>(c) : '?';
    return out;
}

bool SameNameNoCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towupper(a[i]) != std::towupper(b[i])) return false;
    return true;
}

}  // namespace quorini
