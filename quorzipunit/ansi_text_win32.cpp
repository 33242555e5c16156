#include <windows.h>

#include "ansi_text.h"

namespace quorzip {

size_t AnsiToWide(const char* text, size_t n, wchar_t* out, size_t outSize) {
    // The codec converts fixed fields of at most 21 bytes; each byte yields at most one unit.
    wchar_t tmp[64];
    if (n > 63) n = 63;
    int units = n ? MultiByteToWideChar(CP_ACP, 0, text, (int)n, tmp, 63) : 0;
    if (units < 0) units = 0;
    size_t count = (size_t)units < outSize - 1 ? (size_t)units : outSize - 1;
    for (size_t i = 0; i < count; ++i) out[i] = tmp[i];
    out[count] = 0;
    return count;
}

}  // namespace quorzip
