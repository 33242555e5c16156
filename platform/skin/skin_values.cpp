// The attribute values of a skin file (skin_values.h).
#include "skin_values.h"

#include <cwchar>

namespace skin {

bool ParseSkinInt(const std::wstring& s, int* out) {
    // Empty text is refused here because wcstol would read it as 0 and leave end on the
    // terminator, which looks like success.
    if (s.empty() || s.size() > 11) return false;
    wchar_t* end = nullptr;
    long v = std::wcstol(s.c_str(), &end, 10);
    // Text without digits, such as "-", leaves end at its start and fails the first test; a number
    // too large for a long is clamped by wcstol and fails the range.
    if (*end != 0 || v < -100000 || v > 100000000) return false;
    *out = (int)v;
    return true;
}

bool ParseSkinColor(const std::wstring& s, uint32_t* out) {
    if (s == L"none") { *out = kSkinNoColor; return true; }
    if (s.size() != 7 || s[0] != L'#') return false;
    uint32_t v = 0;
    for (size_t i = 1; i < 7; ++i) {
        wchar_t c = s[i];
        uint32_t d;
        if (c >= L'0' && c <= L'9') d = c - L'0';
        else if (c >= L'a' && c <= L'f') d = c - L'a' + 10;
        else if (c >= L'A' && c <= L'F') d = c - L'A' + 10;
        else return false;
        // "#FF8000" builds up v = 0xFF8000, which the swap below stores as 0x0080FF.
        v = v * 16 + d;
    }
    *out = ((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16);   // RRGGBB to the BBGGRR of a COLORREF
    return true;
}

// The match is exact, so "True" is refused and *out keeps its value.
bool ParseSkinBool(const std::wstring& s, bool* out) {
    if (s == L"1" || s == L"true") { *out = true; return true; }
    if (s == L"0" || s == L"false") { *out = false; return true; }
    return false;
}

// Numbers are gathered in v first, so a refused value leaves sides unchanged.
bool ParseSkinPadding(const std::wstring& s, int (&sides)[4]) {
    int v[4];
    int n = 0;
    size_t start = 0;
    while (n < 4) {
        size_t comma = s.find(L',', start);
        // An empty field, as in "4,,4,4", fails in ParseSkinInt.
        if (!ParseSkinInt(s.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start), &v[n])) return false;
        ++n;
        if (comma == std::wstring::npos) break;
        start = comma + 1;
    }
    if (n == 1) {
        for (int& side : sides) side = v[0];
        return true;
    }
    if (n == 4 && start != 0) {
        for (int k = 0; k < 4; ++k) sides[k] = v[k];
        return true;
    }
    // Two or three numbers end here: "4,8" leaves n at 2.
    return false;
}

}  // namespace skin
