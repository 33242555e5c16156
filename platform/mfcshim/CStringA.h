#pragma once
// CStringA: narrow text in the ANSI code page (936 on the users' machines). Built from a
// CString it converts through CP_ACP; CString(CStringA) converts back. Never holds UTF-8 unless
// the caller put UTF-8 bytes in.
#include <string>

#include "mfcshim_api.h"

class CString;

class MFCSHIM_API CStringA {
public:
    CStringA() noexcept;
    CStringA(const CStringA& other) noexcept;
    CStringA(CStringA&& other) noexcept;
    CStringA(LPCSTR psz) noexcept;
    CStringA(LPCSTR pch, int nLength) noexcept;
    CStringA(LPCWSTR pszWide) noexcept;          // to the ANSI code page
    CStringA(const CString& wide) noexcept;      // to the ANSI code page
    ~CStringA();

    CStringA& operator=(const CStringA& other) noexcept;
    CStringA& operator=(CStringA&& other) noexcept;
    CStringA& operator=(LPCSTR psz) noexcept;
    CStringA& operator=(const CString& wide) noexcept;

    int GetLength() const noexcept;              // in bytes
    BOOL IsEmpty() const noexcept;
    void Empty() noexcept;
    LPCSTR GetString() const noexcept;
    operator LPCSTR() const noexcept { return GetString(); }
    char GetAt(int nIndex) const noexcept;
    CStringA& operator+=(LPCSTR psz) noexcept;
    CStringA& operator+=(const CStringA& s) noexcept;
    // Appends exactly nLength bytes (a body read from the network may hold nulls; GetLength
    // counts them, GetString users stop at the first).
    void Append(LPCSTR pch, int nLength) noexcept;
    int Compare(LPCSTR psz) const noexcept;
    int Find(char ch, int nStart = 0) const noexcept;
    int Find(LPCSTR pszSub, int nStart = 0) const noexcept;

    LPSTR GetBuffer(int nMinBufLength) noexcept;
    void ReleaseBuffer(int nNewLength = -1) noexcept;

    const std::string& str() const noexcept { return s_; }

private:
    std::string s_;
};

inline bool operator==(const CStringA& a, LPCSTR b) noexcept { return a.Compare(b) == 0; }
inline bool operator==(const CStringA& a, const CStringA& b) noexcept { return a.str() == b.str(); }
inline bool operator!=(const CStringA& a, LPCSTR b) noexcept { return a.Compare(b) != 0; }
inline bool operator!=(const CStringA& a, const CStringA& b) noexcept { return a.str() != b.str(); }
