/*
 * Converts text through the Windows calls, asking first for the length and then filling a string
 * of that size. Empty input, or a conversion that reports no length, gives an empty string.
 */
#include "CodePageText.h"

#include <windows.h>

#include <cstring>

namespace {
std::wstring WideFrom(UINT codePage, const char* text, size_t length) {
    // Text after an embedded zero byte is dropped, for UTF-8 input too.
    const int n = (int)strnlen(text, length);
    if (n == 0) return {};
    const int wide = MultiByteToWideChar(codePage, 0, text, n, nullptr, 0);
    std::wstring out(wide > 0 ? wide : 0, L'\0');
    if (wide > 0) MultiByteToWideChar(codePage, 0, text, n, &out[0], wide);
    return out;
}
}  // namespace

std::string AnsiFromWide(const std::wstring& text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), (int)text.size(), nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n : 0, '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, text.data(), (int)text.size(), &out[0], n, nullptr, nullptr);
    return out;
}

std::wstring WideFromAnsi(const char* text, size_t length) { return text ? WideFrom(CP_ACP, text, length) : std::wstring(); }

std::wstring WideFromUtf8(const std::string& text) { return WideFrom(CP_UTF8, text.data(), text.size()); }
