#include "ansi_text.h"

namespace quorzip {

// Stand-in for the native fuzz build: one unit per byte (Latin-1), same bounds as on Windows.
size_t AnsiToWide(const char* text, size_t n, wchar_t* out, size_t outSize) {
    size_t count = n < outSize - 1 ? n : outSize - 1;
    for (size_t i = 0; i < count; ++i) out[i] = (wchar_t)(unsigned char)text[i];
    out[count] = 0;
    return count;
}

}  // namespace quorzip
