#pragma once
// Conversions between the program's wide text and the system code page (936 on a Chinese
// system), which the wire, the cipher and the version file use, and from UTF-8.
#include <cstddef>
#include <string>

std::string AnsiFromWide(const std::wstring& text);
// Bytes up to the first zero, at most `length` of them.
std::wstring WideFromAnsi(const char* text, size_t length);
inline std::wstring WideFromAnsi(const std::string& text) { return WideFromAnsi(text.data(), text.size()); }
std::wstring WideFromUtf8(const std::string& text);
