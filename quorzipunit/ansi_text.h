#pragma once
// The one platform call of the codec: ANSI (system code page) text to UTF-16. Windows builds
// use the system's conversion (ansi_text_win32.cpp); the native fuzz build a byte-per-unit
// stand-in (ansi_text_posix.cpp).
#include <cstddef>

namespace quorzip {

// Converts `n` bytes of ANSI text into `out`, which holds `outSize` (>= 1) UTF-16 units: at most
// outSize - 1 units and a terminator. Text that does not fit is cut; undecodable bytes turn into
// whatever the system maps them to. Returns the units written before the terminator.
size_t AnsiToWide(const char* text, size_t n, wchar_t* out, size_t outSize);

}  // namespace quorzip
