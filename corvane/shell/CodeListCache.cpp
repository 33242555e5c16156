/*
 * Checks two cache files held in memory, splits them into market sections, and prepares section
 * heads for writing. Both parsers walk the bytes with one offset and append a section only once it
 * has passed its checks. The pointers they hand out lead into the caller's string, which must stay
 * alive and unchanged as long as the sections are used. After a false return the vector may still
 * hold the sections accepted before the bad one.
 */
#include "CodeListCache.h"

#include <cctype>
#include <cstring>

#include "CacheFile.h"
#include "quormarkets.h"

bool ListCountFits(uint32_t count, uint32_t capacity) {
    // An empty list passes whatever capacity it names.
    return count == 0 || (count <= (uint32_t)kMaxCachedCount && count <= capacity && capacity <= kQuorMaxCodeList);
}

namespace {

// The two-character section count: "30", or one digit and a zero byte.
int SectionCount(const std::string& file) {
    if (file.size() < 2 || !isdigit((unsigned char)file[0])) return -1;
    if (file[1] == '\0') return file[0] - '0';
    if (!isdigit((unsigned char)file[1])) return -1;
    return (file[0] - '0') * 10 + (file[1] - '0');
}

}  // namespace

bool ParseCodeListCache(const std::string& file, std::vector<CachedSection>& sections) {
    const int n = SectionCount(file);
    if (n < 0 || n > kQuorMarketSlots) return false;
    size_t off = 2;
    for (int m = 0; m < n; ++m) {
        // The offset never passes the file's end, since every step over bytes is checked first, so
        // this subtraction cannot wrap.
        if (file.size() - off < kListSection) return false;
        const char* s = file.data() + off;
        CachedSection section;
        section.version = ReadU32(s + 1);
        section.head = s + 5;
        section.capacity = ReadU32(s + 5 + 6);
        section.count = ReadU32(s + 5 + 10);
        off += kListSection;
        if ((uint8_t)s[0] != m || !ListCountFits(section.count, section.capacity)) return false;
        // Dividing the bytes left avoids multiplying an unchecked count: 1000 bytes hold at most 5
        // records of 172.
        if (section.count > (file.size() - off) / kListRecord) return false;
        section.records = file.data() + off;
        if (section.count) {
            uint16_t lastPos;
            memcpy(&lastPos, section.records + (section.count - 1) * kListRecord + offsetof(tagStockBaseIndex, listPos), 2);
            // The last record's position must be 0 or its own index, so 300 records end with 0 or
            // 299.
            if (lastPos != 0 && lastPos != section.count - 1) return false;
        }
        off += section.count * kListRecord;
        sections.push_back(section);
    }
    return off == file.size();
}

bool ParseLastMarketCache(const std::string& file, std::vector<CachedSnapshots>& sections) {
    size_t off = 0;
    for (int m = 0; off < file.size(); ++m) {
        if (m >= kQuorMarketSlots || file.size() - off < kSnapRecordHead + kSnapHead) return false;
        const char* s = file.data() + off;
        CachedSnapshots section;
        section.versionA = ReadU32(s + 1);
        section.versionB = ReadU32(s + 5);
        section.count = ReadU32(s + kSnapRecordHead + 9);
        section.capacity = ReadU32(s + kSnapRecordHead + 13);
        off += kSnapRecordHead + kSnapHead;
        // A market that did not answer was written as an all-zero record.
        const bool unanswered = s[0] == 0 && section.versionA == 0 && section.versionB == 0 && section.count == 0;
        if (((uint8_t)s[0] != m && !unanswered) || !ListCountFits(section.count, section.capacity)) return false;
        if (section.count > (file.size() - off) / kSnapRecord) return false;
        section.records = file.data() + off;
        off += section.count * kSnapRecord;
        sections.push_back(section);
    }
    return true;
}

std::string PatchedHead(const char* head, size_t size, size_t countAt, size_t capacityAt, uint32_t count) {
    std::string out(head, size);
    PutU32(out, countAt, count);
    // A capacity below the count would make ListCountFits refuse the section on reading: 100 with
    // 120 records becomes 120.
    if (ReadU32(head + capacityAt) < count) PutU32(out, capacityAt, count);
    return out;
}
