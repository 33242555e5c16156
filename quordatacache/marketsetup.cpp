// Setting a market up from the server's code-list reply.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "quordatacache.h"
#include "quorzipunit.h"

int quorQuoteData::mallocCache(int market, int count, int capacity, const char* packed, size_t avail) {
    if (!ValidMarket(market) || count < 0 || count > capacity || capacity > kQuorMaxCodeList) return -1;
    if (count > 0 && !packed) return -1;
    auto* scratch = static_cast<tagStockBaseIndex*>(calloc(1, (size_t)count * sizeof(tagStockBaseIndex) + 100));
    if (!scratch) return -1;
    if (count > 0 &&
        unzip_codelist_bounded(market, scratch, (int32_t)sizeof(tagStockBaseIndex), count,
                               reinterpret_cast<const unsigned char*>(packed), avail) < 0) {
        free(scratch);
        return -1;
    }
    int result = SetStockCodeList(market, scratch, count, capacity);
    free(scratch);
    if (result != 1) return -1;
    SetMarketSnapShot(market, nullptr, 0, capacity);
    SetMinuteSnapShot(market, nullptr, 0, capacity);
    SetMarketMoneyflow(market, nullptr, 0, capacity);
    SetMinuteMoneyflow(market, nullptr, 0, capacity);
    return 1;
}

int quorQuoteData::mallocCache(int market, int count, int capacity, char* packed) {
    // Callers that cannot say how long the packed list is; the decoder still stops at count.
    return mallocCache(market, count, capacity, packed, SIZE_MAX / 2);
}
