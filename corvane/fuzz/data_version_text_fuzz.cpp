// A [version] value of update\version.cache as the profile functions hand it over: any UTF-16
// units. A value that parses is within 32 bits, and written as this program writes it ("%d") it
// parses to the same value.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "fuzzsupport.h"
#include "VersionText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static_assert(sizeof(wchar_t) == 2, "UTF-16 units, as on Windows");
    std::vector<wchar_t> text(size / 2);
    if (!text.empty()) memcpy(text.data(), data, text.size() * 2);
    long value = 12345;
    if (!ParseVersionText(text.data(), text.size(), value)) {
        FUZZ_CHECK(value == 12345);
        return 0;
    }
    FUZZ_CHECK(value >= -2147483647L - 1 && value <= 2147483647L);
    char written[24];
    const int n = snprintf(written, sizeof written, "%d", (int)value);
    std::vector<wchar_t> wide(written, written + n);
    long again = 0;
    FUZZ_CHECK(ParseVersionText(wide.data(), wide.size(), again));
    FUZZ_CHECK(again == value);
    return 0;
}
