// The minute chart's readers of server answers: every length and index is held to the block.
#include "minuteanswer.h"

#include <cstring>

#include "quormarkets.h"
#include "quorzipunit.h"

namespace minutechart {

namespace {

// Copies the bytes instead of casting the pointer, because the fields sit at offsets such as 30
// that need not be aligned for their type.
template <class T>
T Read(const char* at) {
    T v;
    memcpy(&v, at, sizeof v);
    return v;
}

// A 15-byte code field into a terminated copy; false without a terminator inside it.
bool CopyCode(const char* field, char out[16]) {
    const size_t n = strnlen(field, 15);
    if (n == 15) return false;
    memcpy(out, field, n);
    out[n] = 0;
    return true;
}

}  // namespace

// Two kinds of failure are told apart. A short block, an unknown market or an unterminated code
// returns false and leaves *out alone. A bad start minute or length still returns true, with
// market, code and date usable, no records and damaged set.
bool ParseMinuteAnswer(const char* block, size_t size, MinuteAnswer* out) {
    if (!block || size < kMinuteAnswerHead) return false;
    MinuteAnswer a;
    a.market = (uint8_t)block[0];
    if (a.market >= kQuorMarketSlots || !CopyCode(block + 1, a.code)) return false;
    a.date = Read<int32_t>(block + 16);
    a.fromMinute = Read<int32_t>(block + 20);
    a.forming = block[28] != 0;
    a.length = Read<uint32_t>(block + 30);
    a.packed = reinterpret_cast<const uint8_t*>(block) + kMinuteAnswerHead;
    // The subtraction cannot wrap, since size was checked against the head above; adding the
    // length to the head instead could overflow.
    if (a.fromMinute < 0 || a.fromMinute >= kDaySlots || a.length > size - kMinuteAnswerHead) {
        a.fromMinute = 0;
        a.length = 0;
        a.damaged = true;
    }
    *out = a;
    return true;
}

// Fills consecutive slots from fromMinute and returns how many; day must have room for kDaySlots
// entries. Three good records from minute 10 fill slots 10 to 12 and return 3.
int DecodeMinuteRecords(int market, int type, int32_t date, const MinuteAnswer& answer, tagMinuteDataBase* day,
                        int* mismatches) {
    int slot = answer.fromMinute;
    size_t at = 0;
    if (mismatches) *mismatches = 0;
    while (at < answer.length && slot < kDaySlots) {
        const size_t avail = answer.length - at;
        const int32_t n = zip_item_length(answer.packed + at, avail);
        // Stops at the first item without a valid length or running past the data. Each accepted
        // item is at least one byte long, so the loop always advances.
        if (n <= 0 || (size_t)n > avail) break;
        int32_t decoded = -1;
        if (unzip_minutedata_bounded(market, type, &day[slot], date, &decoded, answer.packed + at, (size_t)n) <= 0)
            break;
        // The position in the sequence decides the slot; a differing minute inside the record is
        // only counted.
        if (decoded != slot && mismatches) ++*mismatches;
        at += (size_t)n;
        ++slot;
    }
    return slot - answer.fromMinute;
}

// Stricter than ParseMinuteAnswer: a length beyond the block rejects the whole chunk, and *out
// stays unchanged.
bool ParseSerialChunk(const char* block, size_t size, SerialChunk* out) {
    if (!block || size < kSerialChunkHead) return false;
    SerialChunk c;
    c.market = (uint8_t)block[0];
    if (c.market >= kQuorMarketSlots || !CopyCode(block + 1, c.code)) return false;
    memcpy(&c.base, block + 224, sizeof c.base);
    c.trailers = block[716] != 0;
    c.more = block[717] != 0;
    c.length = Read<uint32_t>(block + 718);
    if (c.length > size - kSerialChunkHead) return false;
    c.bytes = reinterpret_cast<const uint8_t*>(block) + kSerialChunkHead;
    *out = c;
    return true;
}

// Turns every unusable length, zero or past the available bytes, into -1, so callers have one
// value to test.
int32_t SerialItemLength(const uint8_t* at, size_t avail) {
    const int32_t n = zip_item_length(at, avail);
    return n > 0 && (size_t)n <= avail ? n : -1;
}

int ApplySerialRecord(const uint8_t* item, size_t itemLength, int32_t tradeDate, const tagStockBaseIndex& record,
                      tagMARKETDATABase* snapshot) {
    uint32_t word;
    memcpy(&word, item, 4);
    // The market in the item's header word picks the decoder: 0 and 1 the snapshot one, 2 to 6 the
    // futures one, 7 and above the commodity one. Each gets the single record as a table of one
    // entry.
    const unsigned kind = HeaderMarket(word);
    int32_t n;
    if (kind <= 1) n = unzip_snapshot_incre_bounded(tradeDate, item, itemLength, snapshot, &record, 1);
    else if (kind <= 6) n = unzip_future_incre_bounded(tradeDate, item, itemLength, snapshot, &record, 1);
    else n = unzip_commodity_incre_bounded(tradeDate, item, itemLength, snapshot, &record, 1);
    return n > 0 ? 1 : 0;
}

}  // namespace minutechart
