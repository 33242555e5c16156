// libFuzzer target of the entry-name cleaner: the first byte picks the room of the output, the
// rest is the name as UTF-16 (little-endian pairs, the entry name after its conversion).
#include <cstdint>

#include "files_archive_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t capacity = data[0] == 0 ? 260 : data[0];
    std::wstring name;
    for (size_t i = 1; i + 1 < size; i += 2) name += (wchar_t)(data[i] | data[i + 1] << 8);
    CheckedClean(name, capacity);
    return 0;
}
