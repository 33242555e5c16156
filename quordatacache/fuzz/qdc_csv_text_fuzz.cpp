// The CSV reader's text steps on any bytes, with the lead bytes of code page 936 (0x81-0xFE):
// the joined text keeps no line break; the rows are no more than asked for, every field is
// terminated within 99 bytes and never ends inside a double-byte character.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "csvtext.h"

namespace {
bool Gbk(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = JoinCsvLines(reinterpret_cast<const char*>(data), size);
    FUZZ_CHECK(text.size() <= size);
    FUZZ_CHECK(text.find_first_of("\r\n") == std::string::npos);
    constexpr int kRows = 8;
    static tagCSVCommonData rows[kRows + 1];
    memset(rows, 0x5A, sizeof rows);
    const int n = SplitCsvRows(text, &Gbk, rows, kRows);
    FUZZ_CHECK(n >= 0 && n <= kRows);
    tagCSVCommonData guard;
    memset(&guard, 0x5A, sizeof guard);
    FUZZ_CHECK(memcmp(&rows[kRows], &guard, sizeof guard) == 0);
    for (int r = 0; r < n; ++r) {
        for (const auto& field : rows[r].field) {
            const size_t length = strnlen(field, sizeof field);
            FUZZ_CHECK(length < sizeof field);
            // Walked from its start, the field ends on a character boundary.
            size_t at = 0;
            while (at < length) at += Gbk((unsigned char)field[at]) && at + 1 < length ? 2 : 1;
            FUZZ_CHECK(at == length);
        }
    }
    return 0;
}
