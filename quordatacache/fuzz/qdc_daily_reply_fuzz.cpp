// The daily-history reply (0x20036) that extends a daily file, any bytes after one byte giving
// the instrument type. The head is read within the block and the code is always terminated; bars
// are decoded as the store decodes them (at most a few thousand here: the store's own bound is
// a million) without reading past the reply.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzzsupport.h"
#include "dailyreply.h"
#include "quorzipunit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int type = data[0] % 16;
    const char* block = reinterpret_cast<const char*>(data + 1);
    const size_t n = size - 1;
    DailyReply r;
    if (!ParseDailyReply(block, n, r)) {
        FUZZ_CHECK(n < kDailyReplyHead);
        return 0;
    }
    FUZZ_CHECK(strnlen(r.code, sizeof r.code) < sizeof r.code);
    FUZZ_CHECK(r.terminated == (strnlen(block + 4, 15) < 15));
    FUZZ_CHECK(r.bars == reinterpret_cast<const unsigned char*>(block) + kDailyReplyHead);
    FUZZ_CHECK(r.length == n - kDailyReplyHead);
    if (r.packed == 0 || !DailyCountFits(r) || r.count == 0 || r.count > 4096) return 0;
    std::vector<tagHistoryData> bars((size_t)r.count);
    const int32_t used = unzip_hisdata_bounded(type, bars.data(), r.count, r.bars, r.length);
    FUZZ_CHECK(used <= (int32_t)r.length);
    return 0;
}
