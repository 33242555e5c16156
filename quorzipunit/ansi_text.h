#pragma once
// The one platform call of the codec: ANSI (system code page) text to UTF-16. Windows builds
// use the system's conversion (ansi_text_win32.cpp); the native fuzz build a byte-per-unit
// stand-in (ansi_text_posix.cpp).
#include <cstddef>

namespace quorzip {

// Converts `n` bytes of ANSI text into `out`, which holds `outUnits` (>= 1) UTF-16 units: at most
// outUnits - 1 units and a terminator. Text that does not fit is cut; undecodable bytes turn into
// whatever the system maps them to. Returns the units written before the terminator. `out` may be
// unaligned (the wide fields of the packed records sit at odd offsets): it is written bytewise.
size_t AnsiToWide(const char* text, size_t n, void* out, size_t outUnits);

}  // namespace quorzip
