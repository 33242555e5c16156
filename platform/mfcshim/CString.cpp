// The Microsoft conventions of the wide printf family (%s wide, %S narrow) are the contract of
// Format, so this file uses the C runtime's own formatting rather than MinGW's C99 one.
#define __USE_MINGW_ANSI_STDIO 0
#include "CString.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <cwctype>
#include <new>

#include "AnsiText.h"
#include "CDynLinkLibrary.h"
#include "TextCore.h"

using mfcshim::text::Clamp;
using mfcshim::text::Guarded;

namespace {

// CharLowerW takes a pointer argument whose high part is zero as a single character and returns
// the folded character the same way, hence the casts in both directions.
wchar_t FoldCase(wchar_t c) {
    return static_cast<wchar_t>(reinterpret_cast<UINT_PTR>(CharLowerW(reinterpret_cast<LPWSTR>(static_cast<UINT_PTR>(c)))));
}

// wcschr also matches the terminator of the set, so the test against 0 keeps an embedded null from
// counting as a member. A null set contains nothing.
bool IsIn(wchar_t c, LPCWSTR set) { return set && wcschr(set, c) != nullptr && c != 0; }

}  // namespace

CString::CString() noexcept = default;
CString::CString(const CString& other) noexcept { Guarded([&] { s_ = other.s_; }); }
CString::CString(CString&& other) noexcept : s_(std::move(other.s_)) {}
CString::CString(LPCWSTR psz) noexcept { if (psz) Guarded([&] { s_ = psz; }); }
CString::CString(LPCWSTR pch, int nLength) noexcept { mfcshim::text::Assign(s_, pch, nLength); }
CString::CString(wchar_t ch, int nRepeat) noexcept {
    if (nRepeat > 0) Guarded([&] { s_.assign(static_cast<size_t>(nRepeat), ch); });
}
CString::CString(LPCSTR pszAnsi) noexcept { Guarded([&] { s_ = mfcshim::WideFromAnsi(pszAnsi, -1); }); }
CString::CString(const CStringA& ansi) noexcept {
    // Hands over the stored byte count, which includes embedded nulls, instead of the -1 used for
    // plain pointers.
    Guarded([&] { s_ = mfcshim::WideFromAnsi(ansi.str().data(), ansi.GetLength()); });
}
CString::~CString() = default;

CString& CString::operator=(const CString& other) noexcept {
    if (this != &other) Guarded([&] { s_ = other.s_; });
    return *this;
}
CString& CString::operator=(CString&& other) noexcept {
    // Swapping needs no allocation, so nothing here can fail; the source is left holding this
    // string's former text.
    s_.swap(other.s_);
    return *this;
}
CString& CString::operator=(LPCWSTR psz) noexcept {
    // The temporary is complete before s_ changes, so psz may point into this string's own text.
    // Null empties the string, whereas += ignores null.
    Guarded([&] { s_ = psz ? std::wstring(psz) : std::wstring(); });
    return *this;
}
CString& CString::operator=(wchar_t ch) noexcept {
    Guarded([&] { s_.assign(1, ch); });
    return *this;
}
CString& CString::operator=(LPCSTR pszAnsi) noexcept {
    Guarded([&] { s_ = mfcshim::WideFromAnsi(pszAnsi, -1); });
    return *this;
}
CString& CString::operator=(const CStringA& ansi) noexcept {
    Guarded([&] { s_ = mfcshim::WideFromAnsi(ansi.str().data(), ansi.GetLength()); });
    return *this;
}

int CString::GetLength() const noexcept { return static_cast<int>(s_.size()); }
BOOL CString::IsEmpty() const noexcept { return s_.empty(); }
void CString::Empty() noexcept { s_.clear(); }
LPCWSTR CString::GetString() const noexcept { return s_.c_str(); }

wchar_t CString::GetAt(int nIndex) const noexcept { return mfcshim::text::At(s_, nIndex); }
void CString::SetAt(int nIndex, wchar_t ch) noexcept {
    if (nIndex >= 0 && static_cast<size_t>(nIndex) < s_.size()) s_[static_cast<size_t>(nIndex)] = ch;
}

CString& CString::operator+=(const CString& s) noexcept {
    Guarded([&] { s_ += s.s_; });
    return *this;
}
CString& CString::operator+=(LPCWSTR psz) noexcept {
    if (psz) Guarded([&] { s_ += psz; });
    return *this;
}
CString& CString::operator+=(wchar_t ch) noexcept {
    Guarded([&] { s_ += ch; });
    return *this;
}

int CString::Compare(LPCWSTR psz) const noexcept { return mfcshim::text::Compare(s_, psz); }

// Both sides are folded one character at a time and ordered by the folded value. Null compares
// like an empty string, and the comparison ends at the first null character even if s_ holds more
// text after it.
int CString::CompareNoCase(LPCWSTR psz) const noexcept {
    const wchar_t* a = s_.c_str();
    const wchar_t* b = psz ? psz : L"";
    for (;; ++a, ++b) {
        wchar_t ca = FoldCase(*a), cb = FoldCase(*b);
        if (ca != cb) return ca < cb ? -1 : 1;
        // The characters are equal at this point, so one zero means both strings ended together.
        if (ca == 0) return 0;
    }
}

int CString::Find(wchar_t ch, int nStart) const noexcept { return mfcshim::text::Find(s_, ch, nStart); }

int CString::Find(LPCWSTR pszSub, int nStart) const noexcept { return mfcshim::text::Find(s_, pszSub, nStart); }

int CString::ReverseFind(wchar_t ch) const noexcept {
    size_t p = s_.rfind(ch);
    return p == std::wstring::npos ? -1 : static_cast<int>(p);
}

int CString::FindOneOf(LPCWSTR pszCharSet) const noexcept {
    if (!pszCharSet) return -1;
    size_t p = s_.find_first_of(pszCharSet);
    return p == std::wstring::npos ? -1 : static_cast<int>(p);
}

// The full length is at least what remains after nFirst, and the other overload cuts it down.
CString CString::Mid(int nFirst) const noexcept { return Mid(nFirst, GetLength()); }

CString CString::Mid(int nFirst, int nCount) const noexcept {
    // The start has to be clamped before the count, or the subtraction below could wrap around.
    // For 5 characters, Mid(3, 9) gives first 3 and count 2.
    size_t first = Clamp(nFirst, s_.size());
    size_t count = Clamp(nCount, s_.size() - first);
    return CString(s_.data() + first, static_cast<int>(count));
}

CString CString::Left(int nCount) const noexcept { return CString(s_.data(), static_cast<int>(Clamp(nCount, s_.size()))); }

CString CString::Right(int nCount) const noexcept {
    size_t count = Clamp(nCount, s_.size());
    return CString(s_.data() + (s_.size() - count), static_cast<int>(count));
}

// Leading separators are skipped, so empty tokens are never returned. With "a,,b" and ",", the
// first call from 0 returns "a" and sets iStart to 2; the second returns "b" and sets it to 4; the
// third finds nothing and sets -1.
CString CString::Tokenize(LPCWSTR pszTokens, int& iStart) const noexcept {
    // A start equal to the length is let through, because that is what the last token leaves
    // behind; the search below then reports the end.
    if (iStart < 0 || static_cast<size_t>(iStart) > s_.size()) {
        iStart = -1;
        return CString();
    }
    const wchar_t* set = pszTokens ? pszTokens : L"";
    size_t begin = s_.find_first_not_of(set, static_cast<size_t>(iStart));
    if (begin == std::wstring::npos) {
        iStart = -1;
        return CString();
    }
    size_t end = s_.find_first_of(set, begin);
    if (end == std::wstring::npos) end = s_.size();
    // Steps over the one separator that ended the token, but never past the end of the text.
    iStart = static_cast<int>(end < s_.size() ? end + 1 : end);
    return CString(s_.data() + begin, static_cast<int>(end - begin));
}

CString& CString::MakeLower() noexcept {
    // The length is passed explicitly, so text after an embedded null is converted too. The empty
    // case has nothing to convert.
    if (!s_.empty()) CharLowerBuffW(&s_[0], static_cast<DWORD>(s_.size()));
    return *this;
}
CString& CString::MakeUpper() noexcept {
    if (!s_.empty()) CharUpperBuffW(&s_[0], static_cast<DWORD>(s_.size()));
    return *this;
}
CString& CString::MakeReverse() noexcept {
    std::reverse(s_.begin(), s_.end());
    return *this;
}

// Counts the characters to drop first and erases them in one go. A null set trims nothing.
CString& CString::TrimLeft(LPCWSTR pszChars) noexcept {
    size_t i = 0;
    while (i < s_.size() && IsIn(s_[i], pszChars)) ++i;
    s_.erase(0, i);
    return *this;
}
CString& CString::TrimRight(LPCWSTR pszChars) noexcept {
    size_t n = s_.size();
    while (n > 0 && IsIn(s_[n - 1], pszChars)) --n;
    s_.resize(n);
    return *this;
}
// The set includes the ideographic space U+3000 besides the ASCII white space.
CString& CString::TrimLeft() noexcept { return TrimLeft(L" \t\r\n\v\f\x3000"); }
CString& CString::TrimRight() noexcept { return TrimRight(L" \t\r\n\v\f\x3000"); }
CString& CString::TrimLeft(wchar_t ch) noexcept {
    // The character becomes a null-terminated set of one; a ch of 0 gives an empty set and trims
    // nothing.
    wchar_t set[2] = {ch, 0};
    return TrimLeft(set);
}
CString& CString::TrimRight(wchar_t ch) noexcept {
    wchar_t set[2] = {ch, 0};
    return TrimRight(set);
}
// With the right end cut first, erasing at the front only has to move the text that stays.
CString& CString::Trim() noexcept { return TrimRight().TrimLeft(); }
CString& CString::Trim(wchar_t ch) noexcept { return TrimRight(ch).TrimLeft(ch); }
CString& CString::Trim(LPCWSTR pszChars) noexcept { return TrimRight(pszChars).TrimLeft(pszChars); }

int CString::Replace(wchar_t chOld, wchar_t chNew) noexcept {
    int n = 0;
    for (wchar_t& c : s_) {
        if (c == chOld) {
            c = chNew;
            ++n;
        }
    }
    return n;
}

int CString::Replace(LPCWSTR pszOld, LPCWSTR pszNew) noexcept {
    // An empty search text must be refused: it would match at every position without advancing
    // pos, and the loop would not end.
    if (!pszOld || !*pszOld) return 0;
    int n = 0;
    Guarded([&] {
        std::wstring out;
        const std::wstring from(pszOld), to(pszNew ? pszNew : L"");
        size_t pos = 0;
        // The search resumes after the match in the old text, so inserted text is not searched
        // again. Replacing "aa" by "b" in "aaa" matches at 0, continues at 2 and copies the tail,
        // giving "ba".
        for (size_t hit; (hit = s_.find(from, pos)) != std::wstring::npos; pos = hit + from.size()) {
            out.append(s_, pos, hit - pos).append(to);
            ++n;
        }
        out.append(s_, pos, std::wstring::npos);
        s_.swap(out);
    });
    return n;
}

int CString::Remove(wchar_t ch) noexcept {
    size_t before = s_.size();
    // std::remove moves the kept characters forward and returns the new end; erase then drops the
    // leftovers. Removing 'b' from "abcb" leaves "ac" and returns 2.
    s_.erase(std::remove(s_.begin(), s_.end(), ch), s_.end());
    return static_cast<int>(before - s_.size());
}

int CString::Insert(int nIndex, wchar_t ch) noexcept {
    // A ch of 0 makes an empty string here, so nothing is inserted.
    wchar_t one[2] = {ch, 0};
    return Insert(nIndex, one);
}

int CString::Insert(int nIndex, LPCWSTR psz) noexcept {
    // A negative position inserts at the front. Null text changes nothing, and the current length
    // is still returned.
    if (psz) Guarded([&] { s_.insert(Clamp(nIndex, s_.size()), psz); });
    return GetLength();
}

int CString::Delete(int nIndex, int nCount) noexcept {
    // Unlike Insert, a position outside the string is not clamped but deletes nothing; only the
    // count is cut. For 5 characters, Delete(3, 10) removes 2 and returns 3.
    if (nIndex >= 0 && static_cast<size_t>(nIndex) < s_.size() && nCount > 0) {
        s_.erase(static_cast<size_t>(nIndex), Clamp(nCount, s_.size() - static_cast<size_t>(nIndex)));
    }
    return GetLength();
}

// Works in two passes, measuring and then writing. Each pass uses up a va_list, so each gets its
// own copy and the caller's args stays untouched.
void CString::FormatV(LPCWSTR pszFormat, va_list args) noexcept {
    if (!pszFormat) {
        Empty();
        return;
    }
    va_list count;
    va_copy(count, args);
    int n = _vscwprintf(pszFormat, count);
    va_end(count);
    // When the text cannot be measured, the string keeps its old value.
    if (n < 0) return;
    Guarded([&] {
        // n leaves out the terminator, so the buffer has one more character and is cut back
        // afterwards: formatting 42 with "%d" gives n 2, a buffer of 3 and a final length of 2. s_
        // stays intact until the swap, so an argument may point to this string's own text.
        std::wstring out(static_cast<size_t>(n) + 1, L'\0');
        va_list fill;
        va_copy(fill, args);
        _vsnwprintf(&out[0], out.size(), pszFormat, fill);
        va_end(fill);
        out.resize(static_cast<size_t>(n));
        s_.swap(out);
    });
}

void CString::Format(LPCWSTR pszFormat, ...) noexcept {
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CString::AppendFormat(LPCWSTR pszFormat, ...) noexcept {
    // Formatting goes to a separate string, so this string's own text may be an argument and a
    // failed format appends nothing.
    CString more;
    va_list args;
    va_start(args, pszFormat);
    more.FormatV(pszFormat, args);
    va_end(args);
    *this += more;
}

LPWSTR CString::GetBuffer(int nMinBufLength) noexcept { return mfcshim::text::Buffer(s_, nMinBufLength); }

// The length is fixed at once, and characters added by growing are zero. A negative length gives
// an empty string, whose buffer is just the terminator.
LPWSTR CString::GetBufferSetLength(int nLength) noexcept {
    bool ok = false;
    Guarded([&] {
        s_.resize(Clamp(nLength, static_cast<size_t>(INT_MAX)));
        ok = true;
    });
    return ok ? &s_[0] : nullptr;
}

void CString::ReleaseBuffer(int nNewLength) noexcept { mfcshim::text::ReleaseBuffer(s_, nNewLength); }

BOOL CString::LoadString(UINT nID) noexcept {
    Empty();
    return AfxLoadString(nID, *this);
}

CString operator+(const CString& a, const CString& b) noexcept {
    // The copy is extended and returned, so neither operand changes.
    CString r(a);
    r += b;
    return r;
}
CString operator+(const CString& a, LPCWSTR b) noexcept {
    CString r(a);
    r += b;
    return r;
}
CString operator+(LPCWSTR a, const CString& b) noexcept {
    // A null left operand starts as an empty string, so the result is just b.
    CString r(a);
    r += b;
    return r;
}
CString operator+(const CString& a, wchar_t b) noexcept {
    CString r(a);
    r += b;
    return r;
}
CString operator+(wchar_t a, const CString& b) noexcept {
    // Selects the constructor that repeats a character, with its default count of 1.
    CString r(a);
    r += b;
    return r;
}
