#include "CStringA.h"

#include <cstring>

#include "AnsiText.h"
#include "CString.h"

namespace {
template <class F>
void Guarded(F f) noexcept {
    try {
        f();
    } catch (...) {
    }
}
}  // namespace

CStringA::CStringA() noexcept = default;
CStringA::CStringA(const CStringA& other) noexcept { Guarded([&] { s_ = other.s_; }); }
CStringA::CStringA(CStringA&& other) noexcept : s_(std::move(other.s_)) {}
CStringA::CStringA(LPCSTR psz) noexcept { if (psz) Guarded([&] { s_ = psz; }); }
CStringA::CStringA(LPCSTR pch, int nLength) noexcept {
    if (pch && nLength > 0) Guarded([&] { s_.assign(pch, static_cast<size_t>(nLength)); });
}
CStringA::CStringA(LPCWSTR pszWide) noexcept { Guarded([&] { s_ = mfcshim::AnsiFromWide(pszWide, -1); }); }
CStringA::CStringA(const CString& wide) noexcept {
    Guarded([&] { s_ = mfcshim::AnsiFromWide(wide.GetString(), wide.GetLength()); });
}
CStringA::~CStringA() = default;

CStringA& CStringA::operator=(const CStringA& other) noexcept {
    if (this != &other) Guarded([&] { s_ = other.s_; });
    return *this;
}
CStringA& CStringA::operator=(CStringA&& other) noexcept {
    s_.swap(other.s_);
    return *this;
}
CStringA& CStringA::operator=(LPCSTR psz) noexcept {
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
char CStringA::GetAt(int nIndex) const noexcept {
    return nIndex >= 0 && static_cast<size_t>(nIndex) < s_.size() ? s_[static_cast<size_t>(nIndex)] : 0;
}
CStringA& CStringA::operator+=(LPCSTR psz) noexcept {
    if (psz) Guarded([&] { s_ += psz; });
    return *this;
}
CStringA& CStringA::operator+=(const CStringA& s) noexcept {
    Guarded([&] { s_ += s.s_; });
    return *this;
}
void CStringA::Append(LPCSTR pch, int nLength) noexcept {
    if (pch && nLength > 0) Guarded([&] { s_.append(pch, static_cast<size_t>(nLength)); });
}
int CStringA::Compare(LPCSTR psz) const noexcept {
    int r = strcmp(s_.c_str(), psz ? psz : "");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}
int CStringA::Find(char ch, int nStart) const noexcept {
    if (nStart < 0 || static_cast<size_t>(nStart) >= s_.size()) return -1;
    size_t p = s_.find(ch, static_cast<size_t>(nStart));
    return p == std::string::npos ? -1 : static_cast<int>(p);
}
int CStringA::Find(LPCSTR pszSub, int nStart) const noexcept {
    if (!pszSub || nStart < 0 || static_cast<size_t>(nStart) > s_.size()) return -1;
    size_t p = s_.find(pszSub, static_cast<size_t>(nStart));
    return p == std::string::npos ? -1 : static_cast<int>(p);
}
LPSTR CStringA::GetBuffer(int nMinBufLength) noexcept {
    bool ok = true;
    if (nMinBufLength > 0 && static_cast<size_t>(nMinBufLength) > s_.size()) {
        ok = false;
        Guarded([&] {
            s_.resize(static_cast<size_t>(nMinBufLength));
            ok = true;
        });
    }
    return ok ? &s_[0] : nullptr;
}
void CStringA::ReleaseBuffer(int nNewLength) noexcept {
    size_t len = nNewLength < 0 ? strnlen(s_.c_str(), s_.size())
                                : (static_cast<size_t>(nNewLength) > s_.size() ? s_.size() : static_cast<size_t>(nNewLength));
    s_.resize(len);
}
