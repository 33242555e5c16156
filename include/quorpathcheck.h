#pragma once
// The one check that every instrument code or name passes before it becomes part of a file or
// folder name. Codes come from the server, from files and from the user; a code such as "..\x"
// or "C:" would otherwise lead a path out of its folder. Header-only so that every module uses
// the same rule without linking anything.
//
// Accepted: 1 to 15 bytes (characters for the wide form), no control character, none of
// \ / : * ? " < > |, and no "..". A single "." is refused too (it names the folder itself).
#include <cstddef>

namespace quorpath {

constexpr size_t kMaxNameBytes = 15;

template <class Char>
inline bool IsForbiddenChar(Char c) {
    if ((unsigned)c < 0x20u || c == 0x7F) return true;
    switch (c) {
        case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
            return true;
        default:
            return false;
    }
}

template <class Char>
inline bool IsSafeName(const Char* name, size_t maxLength) {
    if (!name) return false;
    size_t n = 0;
    for (; n <= maxLength && name[n]; ++n) {
        if (IsForbiddenChar(name[n])) return false;
        if (name[n] == '.' && n > 0 && name[n - 1] == '.') return false;
    }
    if (n == 0 || n > maxLength) return false;
    if (n == 1 && name[0] == '.') return false;
    return true;
}

}  // namespace quorpath

// ANSI (code page 936) or UTF-8 code: at most 15 bytes.
inline bool quorIsSafePathName(const char* name) { return quorpath::IsSafeName(name, quorpath::kMaxNameBytes); }

// Wide code: at most 15 characters.
inline bool quorIsSafePathName(const wchar_t* name) { return quorpath::IsSafeName(name, quorpath::kMaxNameBytes); }
