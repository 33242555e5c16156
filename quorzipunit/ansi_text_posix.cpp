#include <cstdint>
#include <cstring>

#include "ansi_text.h"

namespace quorzip {

// Stand-in for the native fuzz build: one unit per byte (Latin-1), same bounds as on Windows.
size_t AnsiToWide(const char* text, size_t n, void* out, size_t outUnits) {
    size_t count = n < outUnits - 1 ? n : outUnits - 1;
    uint8_t* o = (uint8_t*)out;
    for (size_t i = 0; i < count; ++i) {
        uint16_t unit = (unsigned char)text[i];
        memcpy(o + 2 * i, &unit, 2);
    }
    memset(o + 2 * count, 0, 2);
    return count;
}

}  // namespace quorzip
