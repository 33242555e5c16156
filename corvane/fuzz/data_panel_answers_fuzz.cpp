// The quote panel's answers: the tick history (0x20008) and the market breadth (0x2000C), any
// bytes. The first byte's low bit picks the instrument asked for: the one the answer's first item
// names (so the decoding is reached) or market 0 position 0; the next bytes describe the record.
#include <cstdint>
#include <cstring>

#include "fuzzsupport.h"
#include "PanelRules.h"

namespace {

struct Describe {
    uint8_t kind, decimals, multiplier;
};

long Lookup(int market, int position, tagStockBaseIndex& record, void* context) {
    const Describe* d = static_cast<const Describe*>(context);
    memset(&record, 0, sizeof record);
    record.key = (uint64_t)market | (uint64_t)(d->kind % 13) << 8 | (uint64_t)(d->decimals & 7) << 16;
    record.multiplier = (int8_t)d->multiplier;
    record.listPos = (uint16_t)position;
    strcpy(record.code, "600000");
    return d->kind == 0xFF ? -1 : 20240614;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    Describe d{size > 1 ? data[1] : (uint8_t)0, size > 2 ? data[2] : (uint8_t)0, size > 3 ? data[3] : (uint8_t)1};
    int market = 0, position = 0;
    if (!(data[0] & 1) && size >= 25) {
        uint32_t head;
        memcpy(&head, data + 21, 4);
        market = (int)((head >> 14) & 0x1F);
        position = (int)(head >> 19);
    }
    const panel::TickHistory h = panel::DecodeTickHistory(data, size, market, position, &Lookup, &d);
    FUZZ_CHECK(!(h.forCurrent && h.otherInstrument));
    if (!h.forCurrent) FUZZ_CHECK(h.snapshots.empty());
    if (!h.snapshots.empty()) {
        int32_t length;
        memcpy(&length, data + 17, 4);
        FUZZ_CHECK(length >= 4 && (size_t)length <= size - 21);
        FUZZ_CHECK(h.snapshots.size() <= (size_t)length / 4);
    }

    char code[16] = {};
    if (size > 1) memcpy(code, data + 1, size - 1 < 15 ? size - 1 : 15);
    panel::Breadth b;
    if (panel::ParseBreadth(data, size, code, &b)) {
        FUZZ_CHECK(size >= 63);
        int64_t bids;
        memcpy(&bids, data + 35, 8);
        FUZZ_CHECK(bids == b.bids);
    }
    return 0;
}
