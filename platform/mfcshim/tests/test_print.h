#pragma once
// Lets test failures show CString values as readable text (UTF-8) instead of pointers.
#include <ostream>

#include "CString.h"

inline void PrintTo(const CString& s, std::ostream* os) {
    int n = WideCharToMultiByte(CP_UTF8, 0, s.GetString(), s.GetLength(), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, s.GetString(), s.GetLength(), &out[0], n, nullptr, nullptr);
    *os << '"' << out << '"';
}
