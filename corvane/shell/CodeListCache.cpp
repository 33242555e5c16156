#include "CodeListCache.h"

#include <cctype>
#include <cstring>

#include "CacheFile.h"
#include "quordatacache.h"

bool ListCountFits(uint32_t count, uint32_t capacity) {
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
        if (file.size() - off < kListSection) return false;
        const char* s = file.data() + off;
        CachedSection section;
        section.version = ReadU32(s + 1);
        section.head = s + 5;
        section.capacity = ReadU32(s + 5 + 6);
        section.count = ReadU32(s + 5 + 10);
        off += kListSection;
        if ((uint8_t)s[0] != m || !ListCountFits(section.count, section.capacity)) return false;
        if (section.count > (file.size() - off) / kListRecord) return false;
        section.records = file.data() + off;
        if (section.count) {
            uint16_t lastPos;
            memcpy(&lastPos, section.records + (section.count - 1) * kListRecord + offsetof(tagStockBaseIndex, listPos), 2);
            if (lastPos != 0 && lastPos != section.count - 1) return false;
        }
        off += section.count * kListRecord;
        sections.push_back(section);
    }
    return off == file.size();
}

std::string PatchedHead(const char* head, size_t size, size_t countAt, size_t capacityAt, uint32_t count) {
    std::string out(head, size);
    PutU32(out, countAt, count);
    if (ReadU32(head + capacityAt) < count) PutU32(out, capacityAt, count);
    return out;
}
