#pragma once
// The daily-history reply (0x20036) that extends an instrument's daily file, read within the
// bytes it came in, free of windows and files: {i32 market, 15-byte code, 8 bytes as requested,
// u8 more parts, i32 count, u32 packed (0: nothing follows)} and the packed bars.
#include <cstddef>
#include <cstdint>

constexpr size_t kDailyReplyHead = 36;
constexpr int32_t kMaxRepliedRecords = 1 << 20;

struct DailyReply {
    int32_t market = -1;
    char code[16] = {};          // always terminated
    bool terminated = false;     // the code field held its terminator
    bool last = false;           // no further part follows
    uint32_t packed = 0;         // 0: no bars follow
    int32_t count = 0;           // bars as the head states them
    const unsigned char* bars = nullptr;
    size_t length = 0;           // bytes at bars, within the block
};

// False for a block shorter than the head.
bool ParseDailyReply(const char* block, size_t size, DailyReply& out);
// Whether the head's count is one the reader decodes: 0..kMaxRepliedRecords, and no more bars than
// bytes came (every packed bar takes at least one), so a lying head cannot make the reader set
// aside room for a million bars out of a few bytes.
inline bool DailyCountFits(const DailyReply& r) {
    return r.count >= 0 && r.count <= kMaxRepliedRecords && (size_t)r.count <= r.length;
}
