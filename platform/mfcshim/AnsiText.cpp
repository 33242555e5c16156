/*
 * Converts text in two passes: the first API call only measures, the second fills a string resized
 * to that count. Null, empty or unconvertible input gives an empty string.
 */
#include "AnsiText.h"

namespace mfcshim {

std::wstring WideFromAnsi(const char* p, int len) {
    std::wstring out;
    if (!p) return out;
    // strlen leaves out the terminator, so the measured count does too and the string gets no
    // trailing null.
    if (len < 0) len = static_cast<int>(strlen(p));
    if (len == 0) return out;
    int n = MultiByteToWideChar(CP_ACP, 0, p, len, nullptr, 0);
    if (n <= 0) return out;
    out.resize(static_cast<size_t>(n));
    MultiByteToWideChar(CP_ACP, 0, p, len, &out[0], n);
    return out;
}

std::string AnsiFromWide(const wchar_t* p, int len) {
    std::string out;
    if (!p) return out;
    if (len < 0) len = static_cast<int>(wcslen(p));
    if (len == 0) return out;
    int n = WideCharToMultiByte(CP_ACP, 0, p, len, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return out;
    out.resize(static_cast<size_t>(n));
    WideCharToMultiByte(CP_ACP, 0, p, len, &out[0], n, nullptr, nullptr);
    return out;
}

}  // namespace mfcshim
