// The pushed tick and minute payloads: the item walk of the decoders (item area, each item's
// declared length) and each item through the codec the decoder would pick for its market. Every
// item lies inside the area, the walk always moves on, and no codec reads past its item.
#include <cstdint>
#include <cstring>

#include "ServerReplies.h"
#include "quorzipunit.h"
#include "shell_fuzz_chain.h"

namespace {

constexpr int32_t kTradeDate = 20240614;

int32_t DecodeTick(bool full, const PayloadItem& item) {
    tagStockBaseIndex stock;
    memset(&stock, 0, sizeof stock);
    stock.key = (uint64_t)item.market;
    tagMARKETDATABase record;
    memset(&record, 0, sizeof record);
    const int m = item.market;
    if (full) {
        if (m <= 1) return unzip_snapshot_client_bounded(kTradeDate, item.at, item.length, &record, &stock);
        if (m <= 6) return unzip_future_client_bounded(kTradeDate, item.at, item.length, &record, &stock);
        return unzip_commodity_client_bounded(kTradeDate, item.at, item.length, &record, &stock);
    }
    if (m <= 1) return unzip_snapshot_incre_bounded(kTradeDate, item.at, item.length, &record, &stock, 1);
    if (m <= 6) return unzip_future_incre_bounded(kTradeDate, item.at, item.length, &record, &stock, 1);
    return unzip_commodity_incre_bounded(kTradeDate, item.at, item.length, &record, &stock, 1);
}

int32_t DecodeMinute(const PayloadItem& item, int type) {
    tagMinuteDataBase record;
    memset(&record, 0, sizeof record);
    int32_t value = 0;
    return unzip_minutedata_bounded(item.market, type, &record, kTradeDate, &value, item.at, item.length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // First byte: bit 0 full answer (count ahead of L) or push, bit 1 minutes or ticks, the rest the
    // instrument type the minute codec is given.
    const bool full = data[0] & 1, minutes = data[0] & 2;
    const int type = data[0] >> 2;
    const char* payload = reinterpret_cast<const char*>(data + 1);
    const size_t bytes = size - 1;
    PayloadItems area;
    if (!findPayloadItems(payload, bytes, full, area)) {
        FUZZ_CHECK(bytes < (full ? 8u : 4u));
        return 0;
    }
    const unsigned char* end = reinterpret_cast<const unsigned char*>(payload) + bytes;
    FUZZ_CHECK(area.begin + area.length <= end);
    size_t off = 0;
    while (off < area.length) {
        PayloadItem item;
        if (!payloadItemAt(area, off, item)) break;
        FUZZ_CHECK(item.at == area.begin + off);
        FUZZ_CHECK(item.length >= 4 && item.length <= area.length - off);
        FUZZ_CHECK(item.market >= 0 && item.market < 32 && item.position >= 0 && item.position < 8192);
        if (item.market < kReplyMarketSlots && !(full && item.body == 0)) {
            const int32_t used = minutes ? DecodeMinute(item, type) : DecodeTick(full, item);
            FUZZ_CHECK(used <= (int32_t)item.length);
        }
        off += item.length;
    }
    return 0;
}
