#include <windows.h>

#include <cstring>

#include "ansi_text.h"

namespace quorzip {

size_t AnsiToWide(const char* text, size_t n, void* out, size_t outUnits) {
    // The codec converts fixed fields of at most 21 bytes; each byte yields at most one unit.
    wchar_t tmp[64];
    if (n > 63) n = 63;
    int units = n ? MultiByteToWideChar(CP_ACP, 0, text, (int)n, tmp, 63) : 0;
    if (units < 0) units = 0;
    size_t count = (size_t)units < outUnits - 1 ? (size_t)units : outUnits - 1;
    tmp[count] = 0;
    memcpy(out, tmp, (count + 1) * sizeof(wchar_t));
    return count;
}

}  // namespace quorzip
