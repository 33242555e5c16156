// cache\lastmarket.cache as read at start-up: any bytes. A file that parses is covered whole by
// its sections, each within the file, and written again as the start-up download writes it it
// reads back the same.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "CacheFile.h"
#include "CodeListCache.h"
#include "quormarkets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file(reinterpret_cast<const char*>(data), size);
    std::vector<CachedSnapshots> sections;
    if (!ParseLastMarketCache(file, sections)) return 0;
    FUZZ_CHECK(sections.size() <= (size_t)kQuorMarketSlots);
    size_t covered = 0;
    std::string out;
    for (size_t m = 0; m < sections.size(); ++m) {
        const CachedSnapshots& s = sections[m];
        FUZZ_CHECK(ListCountFits(s.count, s.capacity));
        FUZZ_CHECK(s.records >= file.data() && s.records + s.count * kSnapRecord <= file.data() + file.size());
        covered += kSnapRecordHead + kSnapHead + s.count * kSnapRecord;
        std::string head(kSnapHead, '\0');
        PutU32(head, 9, s.count);
        PutU32(head, 13, s.capacity);
        out += (char)m;
        AppendU32(out, s.versionA);
        AppendU32(out, s.versionB);
        out += PatchedHead(head.data(), kSnapHead, 9, 13, s.count);
        out.append(s.records, s.count * kSnapRecord);
    }
    FUZZ_CHECK(covered == file.size());
    std::vector<CachedSnapshots> again;
    FUZZ_CHECK(ParseLastMarketCache(out, again));
    FUZZ_CHECK(again.size() == sections.size());
    for (size_t m = 0; m < sections.size(); ++m) {
        FUZZ_CHECK(again[m].versionA == sections[m].versionA && again[m].versionB == sections[m].versionB &&
                   again[m].count == sections[m].count && again[m].capacity == sections[m].capacity);
        FUZZ_CHECK(memcmp(again[m].records, sections[m].records, sections[m].count * kSnapRecord) == 0);
    }
    return 0;
}
