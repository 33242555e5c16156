// The code-list answer: its head, and for a full list whose counts a store takes, the packed
// records as the store decodes them into a list of the announced capacity.
#include <cstdint>
#include <cstring>
#include <vector>

#include "ServerReplies.h"
#include "quorzipunit.h"
#include "shell_fuzz_chain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* reply = reinterpret_cast<const char*>(data);
    CodeListHead head;
    if (!parseCodeListHead(reply, size, head)) return 0;
    FUZZ_CHECK(size >= 19 && head.market >= 0 && head.market < kReplyMarketSlots);
    FUZZ_CHECK(head.packed == reply + 18 && head.packedBytes == size - 18);
    if (!head.full || !head.fits || head.count == 0) return 0;
    FUZZ_CHECK(head.count <= head.capacity && head.capacity <= kCodeListCapacityMax);
    // As the store decodes it: zero-filled records of the announced count (kept between inputs).
    static std::vector<tagStockBaseIndex> records;
    records.assign(head.count, tagStockBaseIndex{});
    const int32_t used = unzip_codelist_bounded(head.market, records.data(), (int32_t)sizeof(tagStockBaseIndex),
                                                (int32_t)head.count, reinterpret_cast<const unsigned char*>(head.packed),
                                                head.packedBytes);
    FUZZ_CHECK(used <= (int32_t)head.packedBytes);
    return 0;
}
