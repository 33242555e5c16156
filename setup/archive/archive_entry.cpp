// The extended-timestamp block of an entry's extra field (archive_entry.h).
#include "archive_entry.h"

namespace {

uint16_t Read16(const unsigned char* p) { return (uint16_t)(p[0] | p[1] << 8); }
// ZIP fields are little-endian. Widening to uint32_t comes before the shift, since a top byte of
// 0x80 or more shifted as int would reach the sign bit.
int32_t Read32(const unsigned char* p) {
    return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}

}  // namespace

ArchiveExtraTimes ReadExtendedTimestamps(const unsigned char* extra, size_t length) {
    ArchiveExtraTimes times{};
    if (!extra) return times;
    size_t offset = 0;
    // offset never passes length, so this unsigned subtraction cannot wrap.
    while (length - offset >= 4) {
        uint16_t tag = Read16(extra + offset);
        size_t size = Read16(extra + offset + 2);
        offset += 4;
        if (size > length - offset) return times;
        if (tag == 0x5455 && size >= 1) {
            const unsigned char* block = extra + offset;
            unsigned flags = block[0];
            size_t at = 1;
            for (int bit = 0; bit < 3; ++bit) {
                if (!(flags & (1u << bit))) continue;
                // With flags 7 and size 5, the first time moves at to 5; 5 - 5 leaves no room, so
                // bits 1 and 2 stay absent.
                if (size - at < 4) break;    // the central copy often carries only the first time
                times.present[bit] = true;
                times.seconds[bit] = Read32(block + at);
                at += 4;
            }
            return times;
        }
        offset += size;
    }
    return times;
}
