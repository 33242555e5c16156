// The history chart's readers of server answers: every count and length is held to the block.
#include "historyanswer.h"

#include <algorithm>
#include <cstring>

#include "quormarkets.h"
#include "quorzipunit.h"

namespace historychart {

namespace {

// memcpy is used because some fields sit at odd offsets such as 19, where reading through a cast
// pointer would be unaligned. No bounds are checked here: callers first hold the block size to the
// head length and read only inside the head.
template <class T>
T Get(const char* block, size_t at) {
    T v;
    memcpy(&v, block + at, sizeof v);
    return v;
}

bool ValidMarket(int market) { return market >= 0 && market < kQuorMarketSlots; }

// A code field of `width` bytes: false when no terminator lies within it.
bool ReadCode(const char* field, size_t width, char out[16]) {
    // strnlen returns `width` when no terminator is found, so a 15-byte field yields at most 14
    // characters. An empty code is refused as well.
    const size_t n = strnlen(field, width);
    if (n >= width || n == 0) return false;
    memcpy(out, field, n);
    out[n] = 0;
    return true;
}

}  // namespace

bool ParseHistoryAnswer(const char* block, size_t size, HistoryAnswer* out) {
    if (!block || !out || size < kHistoryAnswerHead) return false;
    HistoryAnswer a;
    a.market = Get<int32_t>(block, 0);
    if (!ValidMarket(a.market) || !ReadCode(block + 4, 15, a.code)) return false;
    a.firstDate = Get<int32_t>(block, 19);
    a.more = block[27] == 1;
    const int32_t count = Get<int32_t>(block, 28);
    const uint32_t packedFlag = Get<uint32_t>(block, 32);
    a.packed = reinterpret_cast<const uint8_t*>(block) + kHistoryAnswerHead;
    // Cannot wrap below zero, because the size was held to the head length on entry. `packed`
    // points into the caller's block, so the block must outlive the answer.
    a.length = size - kHistoryAnswerHead;
    // Every packed bar takes at least one byte: a count beyond the bytes (or the buffer) is a lie.
    if (packedFlag != 0 && count > 0 && count <= kBarCapacity && (size_t)count <= a.length) a.count = count;
    if (a.count == 0) a.length = 0;
    *out = a;
    return true;
}

int DecodeHistoryAnswer(const HistoryAnswer& answer, int type, std::vector<tagHistoryData>* out) {
    out->clear();
    if (answer.count <= 0 || !answer.packed || answer.length == 0) return 0;
    // Zero-filled to the announced count first, so a bar the decoder does not write reads as
    // zeros.
    out->assign((size_t)answer.count, tagHistoryData{});
    const int32_t used = unzip_hisdata_bounded(type, out->data(), answer.count, answer.packed, answer.length);
    if (used <= 0) {
        out->clear();
        return 0;
    }
    return answer.count;
}

bool ParsePeriodAnswer(const char* block, size_t size, PeriodAnswer* out) {
    if (!block || !out || size < kPeriodAnswerHead) return false;
    PeriodAnswer a;
    // The cast keeps a byte above 127 from turning negative on its way to the market check.
    a.market = (uint8_t)block[0];
    if (!ValidMarket(a.market) || !ReadCode(block + 1, 15, a.code)) return false;
    a.date = Get<int32_t>(block, 16);
    a.fromMinute = Get<int32_t>(block, 20);
    const int32_t count = Get<int32_t>(block, 30);
    a.packed = reinterpret_cast<const uint8_t*>(block) + kPeriodAnswerHead;
    a.length = size - kPeriodAnswerHead;
    // Start and count are checked separately, so 1400 with 100 records passes; DecodePeriodAnswer
    // cuts the sum.
    if (a.fromMinute >= 0 && a.fromMinute < kDaySlots && count > 0 && count <= kDaySlots) {
        a.count = count;
    } else {
        a.fromMinute = 0;
        a.length = 0;
    }
    *out = a;
    return true;
}

int DecodePeriodAnswer(const PeriodAnswer& answer, int type, tagMinuteDataBase* day, int* mismatches) {
    if (mismatches) *mismatches = 0;
    int slot = answer.fromMinute;
    size_t at = 0;
    // From 1400 with 100 records the end is 1440, so at most 40 are stored.
    const int end = std::min(kDaySlots, answer.fromMinute + answer.count);
    while (at < answer.length && slot < end) {
        const size_t avail = answer.length - at;
        const int32_t n = zip_item_length(answer.packed + at, avail);
        // The length is measured before decoding: zero would never advance the loop, and more than
        // `avail` would read past the block.
        if (n <= 0 || (size_t)n > avail) break;
        int32_t index = -1;
        if (unzip_minutedata_bounded(answer.market, type, &day[slot], answer.date, &index, answer.packed + at,
                                     (size_t)n) <= 0)
            break;
        // The record's position decides its slot; a differing index is only counted.
        if (index != slot && mismatches) ++*mismatches;
        at += (size_t)n;
        ++slot;
    }
    // Records stored before an early break still count.
    return slot - answer.fromMinute;
}

}  // namespace historychart
