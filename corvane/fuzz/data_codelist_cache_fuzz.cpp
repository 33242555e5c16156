// cache\codelist.cache as read at start-up and by the main frame: any bytes. A file that parses is
// written again the way the start-up download writes it and must read back the same.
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
    // Sections point into the string they were parsed from, so `file`, and later `out`, must stay
    // unchanged until the last comparison.
    std::vector<CachedSection> sections;
    if (!ParseCodeListCache(file, sections)) return 0;
    FUZZ_CHECK(sections.size() <= (size_t)kQuorMarketSlots);
    // The section count is text in two bytes, the second zero for a single digit: 3 sections give
    // '3' and NUL, 12 give '1' and '2'.
    std::string out(2, '\0');
    const std::string n = std::to_string(sections.size());
    out[0] = n[0];
    out[1] = n.size() > 1 ? n[1] : '\0';
    for (size_t m = 0; m < sections.size(); ++m) {
        const CachedSection& s = sections[m];
        FUZZ_CHECK(ListCountFits(s.count, s.capacity));
        FUZZ_CHECK(s.head >= file.data() && s.head + kListHead <= file.data() + file.size());
        FUZZ_CHECK(s.records >= file.data() && s.records + s.count * kListRecord <= file.data() + file.size());
        // The leading byte is the section's position in the file, not a value kept from the input.
        out += (char)m;
        AppendU32(out, s.version);
        // The count sits at offset 10 and the capacity at 6. Patching in the count just parsed
        // must leave the head as it was, since the second pass compares it byte for byte.
        out += PatchedHead(s.head, kListHead, 10, 6, s.count);
        out.append(s.records, s.count * kListRecord);
    }
    std::vector<CachedSection> again;
    FUZZ_CHECK(ParseCodeListCache(out, again));
    FUZZ_CHECK(again.size() == sections.size());
    for (size_t m = 0; m < sections.size(); ++m) {
        FUZZ_CHECK(again[m].version == sections[m].version && again[m].count == sections[m].count &&
                   again[m].capacity == sections[m].capacity);
        FUZZ_CHECK(memcmp(again[m].head, sections[m].head, kListHead) == 0);
        FUZZ_CHECK(memcmp(again[m].records, sections[m].records, sections[m].count * kListRecord) == 0);
    }
    return 0;
}
