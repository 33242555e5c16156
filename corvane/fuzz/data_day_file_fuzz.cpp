// config\trading*.day as the start-up reads it: any bytes. The dates are positive and within the
// calendar's size; written one a line they read back the same. A normalised line keeps no line
// break, no run of blanks and no leading blank, and never grows.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "DayFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    constexpr size_t kMax = 9000;
    std::vector<long> dates;
    ParseDayFileText(text, kMax, dates);
    FUZZ_CHECK(dates.size() <= kMax);
    std::string written;
    for (long d : dates) {
        FUZZ_CHECK(d > 0);
        char line[32];
        snprintf(line, sizeof line, "%ld\r\n", d);
        written += line;
    }
    std::vector<long> again;
    ParseDayFileText(written, kMax, again);
    FUZZ_CHECK(again == dates);

    std::string line = text;   // terminated by the string's own NUL
    const size_t before = strlen(line.c_str());
    normaliseDayFileText(&line[0]);
    const size_t after = strlen(line.c_str());
    FUZZ_CHECK(after <= before);
    FUZZ_CHECK(line.c_str()[0] != ' ');
    for (size_t i = 0; i < after; ++i) {
        FUZZ_CHECK(line[i] != '\r' && line[i] != '\n');
        FUZZ_CHECK(!(i > 0 && line[i] == ' ' && line[i - 1] == ' '));
    }
    return 0;
}
