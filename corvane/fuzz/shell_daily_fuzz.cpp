// The daily-history answer: its head (the code must be a plain file name, as it names a folder)
// and the packed bars decoded as the dispatcher does, for each instrument type the first byte picks.
#include <cstdint>
#include <cstring>
#include <vector>

#include "ServerReplies.h"
#include "quorpathcheck.h"
#include "quorzipunit.h"
#include "shell_fuzz_chain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int type = data[0];
    const char* reply = reinterpret_cast<const char*>(data + 1);
    DailyHistoryHead head;
    if (!parseDailyHistoryHead(reply, size - 1, head)) return 0;
    FUZZ_CHECK(head.count >= 1 && head.count <= kDailyBarsMax);
    FUZZ_CHECK(strnlen(head.code, sizeof head.code) < sizeof head.code && quorIsSafePathName(head.code));
    FUZZ_CHECK(strchr(head.code, '\\') == nullptr && strchr(head.code, '/') == nullptr &&
                     strcmp(head.code, "..") != 0);
    FUZZ_CHECK(head.packed == reinterpret_cast<const unsigned char*>(reply + 36) && head.packedBytes == size - 37);
    static std::vector<tagHistoryData> bars;   // kept between inputs: up to a megabyte
    bars.assign(head.count, tagHistoryData{});
    const int32_t used = unzip_hisdata_bounded(type, bars.data(), (int32_t)head.count, head.packed, head.packedBytes);
    FUZZ_CHECK(used <= (int32_t)head.packedBytes);
    return 0;
}
