/*
 * Copies the fields of a reply's head out by byte offset, but leaves bars pointing into the block,
 * so the block must outlive the DailyReply.
 */
#include "dailyreply.h"

#include <cstring>

bool ParseDailyReply(const char* block, size_t size, DailyReply& out) {
    out = DailyReply();
    if (!block || size < kDailyReplyHead) return false;
    memcpy(&out.market, block, 4);
    // An unterminated code gives 15, and the zeroed 16th byte still ends the copy.
    const size_t n = strnlen(block + 4, 15);
    memcpy(out.code, block + 4, n);
    out.terminated = n < 15;
    out.last = block[27] == 0;
    memcpy(&out.count, block + 28, 4);
    memcpy(&out.packed, block + 32, 4);
    out.bars = reinterpret_cast<const unsigned char*>(block) + kDailyReplyHead;
    out.length = size - kDailyReplyHead;
    return true;
}
