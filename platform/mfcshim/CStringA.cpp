/*
 * Holds narrow text in a std::string and converts to and from wide text at its edges: construction
 * and assignment from wide strings go through AnsiFromWide. Changes that may allocate run inside
 * Guarded, which is what lets the methods be noexcept, while searching, comparing and buffer
 * access use the same text helpers as CString. Lengths and positions count bytes, so a multibyte
 * character takes more than one.
 */
#include "CStringA.h"

#include <cstring>

#include "AnsiText.h"
#include "CString.h"
#include "TextCore.h"

using mfcshim::text::Guarded;

CStringA::CStringA() noexcept = default;
CStringA::CStringA(const CStringA& other) noexcept { Guarded([&] { s_ = other.s_; }); }
CStringA::CStringA(CStringA&& other) noexcept : s_(std::move(other.s_)) {}
CStringA::CStringA(LPCSTR psz) noexcept { if (psz) Guarded([&] { s_ = psz; }); }
CStringA::CStringA(LPCSTR pch, int nLength) noexcept { mfcshim::text::Assign(s_, pch, nLength); }
CStringA::CStringA(LPCWSTR pszWide) noexcept { Guarded([&] { s_ = mfcshim::AnsiFromWide(pszWide, -1); }); }
CStringA::CStringA(const CString& wide) noexcept {
    // The length is taken from the string rather than given as -1, as is done for a bare pointer.
    Guarded([&] { s_ = mfcshim::AnsiFromWide(wide.GetString(), wide.GetLength()); });
}
CStringA::~CStringA() = default;

CStringA& CStringA::operator=(const CStringA& other) noexcept {
    if (this != &other) Guarded([&] { s_ = other.s_; });
    return *this;
}
CStringA& CStringA::operator=(CStringA&& other) noexcept {
    // No allocation takes place; the source receives this string's former bytes.
    s_.swap(other.s_);
    return *this;
}
CStringA& CStringA::operator=(LPCSTR psz) noexcept {
    // Builds the new value before replacing the old one, so psz may point into this string. Null
    // empties it.
    Guarded([&] { s_ = psz ? std::string(psz) : std::string(); });
    return *this;
}
CStringA& CStringA::operator=(const CString& wide) noexcept {
    Guarded([&] { s_ = mfcshim::AnsiFromWide(wide.GetString(), wide.GetLength()); });
    return *this;
}

int CStringA::GetLength() const noexcept { return static_cast<int>(s_.size()); }
BOOL CStringA::IsEmpty() const noexcept { return s_.empty(); }
void CStringA::Empty() noexcept { s_.clear(); }
LPCSTR CStringA::GetString() const noexcept { return s_.c_str(); }
char CStringA::GetAt(int nIndex) const noexcept { return mfcshim::text::At(s_, nIndex); }
CStringA& CStringA::operator+=(LPCSTR psz) noexcept {
    if (psz) Guarded([&] { s_ += psz; });
    return *this;
}
CStringA& CStringA::operator+=(const CStringA& s) noexcept {
    Guarded([&] { s_ += s.s_; });
    return *this;
}
void CStringA::Append(LPCSTR pch, int nLength) noexcept {
    // Null data or a length of zero or less appends nothing; the check also keeps a negative
    // length from becoming a huge size_t.
    if (pch && nLength > 0) Guarded([&] { s_.append(pch, static_cast<size_t>(nLength)); });
}
int CStringA::Compare(LPCSTR psz) const noexcept { return mfcshim::text::Compare(s_, psz); }
int CStringA::Find(char ch, int nStart) const noexcept { return mfcshim::text::Find(s_, ch, nStart); }
int CStringA::Find(LPCSTR pszSub, int nStart) const noexcept { return mfcshim::text::Find(s_, pszSub, nStart); }
LPSTR CStringA::GetBuffer(int nMinBufLength) noexcept { return mfcshim::text::Buffer(s_, nMinBufLength); }
void CStringA::ReleaseBuffer(int nNewLength) noexcept { mfcshim::text::ReleaseBuffer(s_, nNewLength); }
