#pragma once
// CString: the wide-character string of the framework, used in exported signatures between
// corvane's modules. Narrow text (char) is always ANSI code page text (936 on the users'
// machines) and is converted through CP_ACP; CStringA is its narrow counterpart.
//
// Positions and counts are in wide characters. Out-of-range positions are clamped rather than
// trusted (Mid(-3) is Mid(0), Left(99) of a 5-character string is the whole string).
// Functions never throw: when memory runs out the string keeps its previous value.
#include <cstdarg>
#include <string>

#include "mfcshim_api.h"

class CStringA;

class MFCSHIM_API CString {
public:
    CString() noexcept;
    CString(const CString& other) noexcept;
    CString(CString&& other) noexcept;
    CString(LPCWSTR psz) noexcept;                 // null gives an empty string
    CString(LPCWSTR pch, int nLength) noexcept;
    CString(wchar_t ch, int nRepeat = 1) noexcept;
    CString(LPCSTR pszAnsi) noexcept;              // from the ANSI code page
    CString(const CStringA& ansi) noexcept;        // from the ANSI code page
    ~CString();

    CString& operator=(const CString& other) noexcept;
    CString& operator=(CString&& other) noexcept;
    CString& operator=(LPCWSTR psz) noexcept;
    CString& operator=(wchar_t ch) noexcept;
    CString& operator=(LPCSTR pszAnsi) noexcept;
    CString& operator=(const CStringA& ansi) noexcept;

    int GetLength() const noexcept;
    BOOL IsEmpty() const noexcept;
    void Empty() noexcept;
    LPCWSTR GetString() const noexcept;
    operator LPCWSTR() const noexcept { return GetString(); }
    // The character at a position; 0 for a position outside the string.
    wchar_t GetAt(int nIndex) const noexcept;
    wchar_t operator[](int nIndex) const noexcept { return GetAt(nIndex); }
    // Ignored for a position outside the string.
    void SetAt(int nIndex, wchar_t ch) noexcept;

    CString& operator+=(const CString& s) noexcept;
    CString& operator+=(LPCWSTR psz) noexcept;
    CString& operator+=(wchar_t ch) noexcept;
    void Append(LPCWSTR psz) noexcept { *this += psz; }
    void AppendChar(wchar_t ch) noexcept { *this += ch; }

    int Compare(LPCWSTR psz) const noexcept;         // <0, 0, >0 by code unit
    int CompareNoCase(LPCWSTR psz) const noexcept;   // case-insensitive, locale-free

    // -1 when not found; `nStart` outside the string finds nothing.
    int Find(wchar_t ch, int nStart = 0) const noexcept;
    int Find(LPCWSTR pszSub, int nStart = 0) const noexcept;
    int ReverseFind(wchar_t ch) const noexcept;
    int FindOneOf(LPCWSTR pszCharSet) const noexcept;

    CString Mid(int nFirst) const noexcept;
    CString Mid(int nFirst, int nCount) const noexcept;
    CString Left(int nCount) const noexcept;
    CString Right(int nCount) const noexcept;
    // The next token after `iStart` separated by any of `pszTokens`; iStart becomes -1 and the
    // result empty when no token is left.
    CString Tokenize(LPCWSTR pszTokens, int& iStart) const noexcept;

    CString& MakeLower() noexcept;
    CString& MakeUpper() noexcept;
    CString& MakeReverse() noexcept;
    CString& Trim() noexcept;                       // white space at both ends
    CString& Trim(wchar_t ch) noexcept;
    CString& Trim(LPCWSTR pszChars) noexcept;
    CString& TrimLeft() noexcept;
    CString& TrimLeft(wchar_t ch) noexcept;
    CString& TrimLeft(LPCWSTR pszChars) noexcept;
    CString& TrimRight() noexcept;
    CString& TrimRight(wchar_t ch) noexcept;
    CString& TrimRight(LPCWSTR pszChars) noexcept;

    // Number of replacements / removals.
    int Replace(wchar_t chOld, wchar_t chNew) noexcept;
    int Replace(LPCWSTR pszOld, LPCWSTR pszNew) noexcept;
    int Remove(wchar_t ch) noexcept;
    // New length. A position past the end appends.
    int Insert(int nIndex, wchar_t ch) noexcept;
    int Insert(int nIndex, LPCWSTR psz) noexcept;
    int Delete(int nIndex, int nCount = 1) noexcept;

    // printf-style with the platform's wide conventions: %s is a wide string, %S a narrow one.
    void Format(LPCWSTR pszFormat, ...) noexcept;
    void FormatV(LPCWSTR pszFormat, va_list args) noexcept;
    void AppendFormat(LPCWSTR pszFormat, ...) noexcept;

    // A writable buffer of at least nMinBufLength characters plus the terminator; the text so
    // far is kept. ReleaseBuffer sets the length (-1: up to the first null) and must follow
    // before any other use. Null when the memory cannot be had.
    LPWSTR GetBuffer(int nMinBufLength) noexcept;
    LPWSTR GetBuffer() noexcept { return GetBuffer(0); }
    LPWSTR GetBufferSetLength(int nLength) noexcept;
    void ReleaseBuffer(int nNewLength = -1) noexcept;

    // Loads a string resource from the program and then the extension libraries that joined
    // the resource chain; FALSE (string emptied) when none has it.
    BOOL LoadString(UINT nID) noexcept;

    const std::wstring& str() const noexcept { return s_; }

private:
    std::wstring s_;
};

MFCSHIM_API CString operator+(const CString& a, const CString& b) noexcept;
MFCSHIM_API CString operator+(const CString& a, LPCWSTR b) noexcept;
MFCSHIM_API CString operator+(LPCWSTR a, const CString& b) noexcept;
MFCSHIM_API CString operator+(const CString& a, wchar_t b) noexcept;
MFCSHIM_API CString operator+(wchar_t a, const CString& b) noexcept;

inline bool operator==(const CString& a, const CString& b) noexcept { return a.Compare(b) == 0; }
inline bool operator==(const CString& a, LPCWSTR b) noexcept { return a.Compare(b) == 0; }
inline bool operator==(LPCWSTR a, const CString& b) noexcept { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) noexcept { return a.Compare(b) != 0; }
inline bool operator!=(const CString& a, LPCWSTR b) noexcept { return a.Compare(b) != 0; }
inline bool operator!=(LPCWSTR a, const CString& b) noexcept { return b.Compare(a) != 0; }
inline bool operator<(const CString& a, const CString& b) noexcept { return a.Compare(b) < 0; }
inline bool operator>(const CString& a, const CString& b) noexcept { return a.Compare(b) > 0; }
inline bool operator<=(const CString& a, const CString& b) noexcept { return a.Compare(b) <= 0; }
inline bool operator>=(const CString& a, const CString& b) noexcept { return a.Compare(b) >= 0; }

typedef CString CStringW;

#include "CStringA.h"
