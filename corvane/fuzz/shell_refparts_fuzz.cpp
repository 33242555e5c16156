// The master-code and finance-base answers (and the cache files of the same layout): the parts are
// split within the bytes, and a round trip holds: the parts written back in the same layout split
// into the same parts. Each part is inflated (at most 1 MiB) and walked by its records.
#include <cstdint>
#include <cstring>
#include <string>

#include "ServerReplies.h"
#include "shell_fuzz_chain.h"

namespace {

void Inflated(const std::string& part, size_t record) {
    static std::string records;   // kept between inputs: a megabyte buffer made anew costs more than the parsing
    if (part.empty() || !inflatePart(part.data(), part.size(), 1048576, records)) return;
    FUZZ_CHECK(records.size() <= 1048576);
    if (records.size() % record != 0) return;
    for (size_t off = 0; off < records.size(); off += record) {
        const char* r = records.data() + off;
        // The code and date fields read as the installer reads them.
        FUZZ_CHECK(strnlen(r + 4, 15) <= 15);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool master = data[0] & 1;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const size_t n = size - 1;
    if (master) {
        MasterParts parts;
        if (!splitMasterParts(bytes, n, parts)) return 0;
        FUZZ_CHECK(16 + parts.part1.size() + parts.part2.size() <= n);
        const std::string out = joinMasterParts(parts);   // as the cache file is written
        FUZZ_CHECK(memcmp(out.data(), bytes, out.size()) == 0);
        MasterParts again;
        FUZZ_CHECK(splitMasterParts(out.data(), out.size(), again));
        FUZZ_CHECK(again.versionA == parts.versionA && again.versionB == parts.versionB &&
                         again.part1 == parts.part1 && again.part2 == parts.part2);
        Inflated(parts.part1, 127);
        Inflated(parts.part2, 127);
    } else {
        uint32_t version = 0;
        std::string part;
        if (!splitSinglePart(bytes, n, version, part)) return 0;
        FUZZ_CHECK(8 + part.size() <= n);
        const std::string out = joinSinglePart(version, part);
        FUZZ_CHECK(memcmp(out.data(), bytes, out.size()) == 0);
        uint32_t againVersion = 0;
        std::string again;
        FUZZ_CHECK(splitSinglePart(out.data(), out.size(), againVersion, again));
        FUZZ_CHECK(againVersion == version && again == part);
        Inflated(part, 59);
    }
    return 0;
}
