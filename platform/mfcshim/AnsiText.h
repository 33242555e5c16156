#pragma once
// Conversions between wide text and the ANSI code page (CP_ACP), shared by the string classes.
// Internal to mfcshim.dll.
#include <windows.h>

#include <string>

namespace mfcshim {

// Wide text of `len` bytes of ANSI text (len < 0: up to the terminator). Throws bad_alloc only.
std::wstring WideFromAnsi(const char* p, int len);
std::string AnsiFromWide(const wchar_t* p, int len);

}  // namespace mfcshim
