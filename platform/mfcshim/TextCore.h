#pragma once
// The operations CString (wide) and CStringA (narrow) share, written once over their
// std::basic_string. Positions and lengths are ints as MFC has them; allocating changes are
// dropped when memory runs out, so nothing throws out of the string classes.
#include <climits>
#include <string>

namespace mfcshim::text {

// Runs an allocating change; when memory runs out the change is dropped.
template <class F>
void Guarded(F f) noexcept {
    try {
        f();
    } catch (...) {
    }
}

inline size_t Clamp(int v, size_t max) {
    if (v < 0) return 0;
    return static_cast<size_t>(v) > max ? max : static_cast<size_t>(v);
}

template <class C>
void Assign(std::basic_string<C>& s, const C* pch, int nLength) noexcept {
    if (pch && nLength > 0) Guarded([&] { s.assign(pch, static_cast<size_t>(nLength)); });
}

template <class C>
C At(const std::basic_string<C>& s, int nIndex) noexcept {
    return nIndex >= 0 && static_cast<size_t>(nIndex) < s.size() ? s[static_cast<size_t>(nIndex)] : C();
}

// -1, 0 or 1 as the text up to its first terminator compares with psz (null: empty), unit by
// unit as unsigned values.
template <class C>
int Compare(const std::basic_string<C>& s, const C* psz) noexcept {
    using Traits = std::char_traits<C>;
    const C* a = s.c_str();
    const C* b = psz ? psz : s.c_str() + s.size();   // the terminator: an empty text
    for (;; ++a, ++b) {
        if (!Traits::eq(*a, *b)) return Traits::lt(*a, *b) ? -1 : 1;
        if (Traits::eq(*a, C())) return 0;
    }
}

template <class C>
int Find(const std::basic_string<C>& s, C ch, int nStart) noexcept {
    if (nStart < 0 || static_cast<size_t>(nStart) >= s.size()) return -1;
    size_t p = s.find(ch, static_cast<size_t>(nStart));
    return p == std::basic_string<C>::npos ? -1 : static_cast<int>(p);
}

template <class C>
int Find(const std::basic_string<C>& s, const C* pszSub, int nStart) noexcept {
    if (!pszSub || nStart < 0 || static_cast<size_t>(nStart) > s.size()) return -1;
    size_t p = s.find(pszSub, static_cast<size_t>(nStart));
    return p == std::basic_string<C>::npos ? -1 : static_cast<int>(p);
}

// The text grown to at least nMinBufLength units for the caller to write into; null when it
// cannot grow.
template <class C>
C* Buffer(std::basic_string<C>& s, int nMinBufLength) noexcept {
    bool ok = true;
    if (nMinBufLength > 0 && static_cast<size_t>(nMinBufLength) > s.size()) {
        ok = false;
        Guarded([&] {
            s.resize(static_cast<size_t>(nMinBufLength));
            ok = true;
        });
    }
    return ok ? &s[0] : nullptr;
}

// Ends the text after what the caller wrote: at nNewLength, or (negative) at the first terminator.
template <class C>
void ReleaseBuffer(std::basic_string<C>& s, int nNewLength) noexcept {
    size_t len = s.size();
    if (nNewLength >= 0) {
        len = Clamp(nNewLength, s.size());
    } else if (const C* end = std::char_traits<C>::find(s.data(), s.size(), C())) {
        len = static_cast<size_t>(end - s.data());
    }
    s.resize(len);
}

}  // namespace mfcshim::text
