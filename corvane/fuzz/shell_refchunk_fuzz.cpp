// The chunks of the reference data (seeds, dividends, components): the input is a chain of chunks,
// each led by a u16 length, gathered as the dispatcher and the start-up download do: each chunk's
// head is checked against its bytes, its zlib part inflated into at most 1 MiB onto the gathered
// bytes (within the accumulator's 10 MiB), until a chunk without the "more" flag. What was gathered
// is then split into the 42-byte component runs.
#include <cstdint>
#include <cstring>
#include <string>

#include "ServerReplies.h"
#include "shell_fuzz_chain.h"

namespace {
constexpr size_t kPartMax = 1048576;
constexpr size_t kGatheredMax = 10485760;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Kept between inputs: megabyte buffers made anew for every input cost more than the parsing.
    static std::string gathered, part;
    gathered.clear();
    ShellFuzzChain chain{data, size};
    const char* chunk;
    size_t n;
    while (chain.Next(chunk, n)) {
        ReferenceChunk parsed;
        if (!parseReferenceChunk(chunk, n, parsed)) break;
        FUZZ_CHECK(parsed.packed == chunk + kReferenceChunkHead && parsed.length <= n - kReferenceChunkHead);
        if (parsed.length) {
            const size_t room = kGatheredMax - gathered.size() < kPartMax ? kGatheredMax - gathered.size() : kPartMax;
            if (!inflatePart(parsed.packed, parsed.length, room, part)) break;
            FUZZ_CHECK(part.size() <= room);
            gathered += part;
        }
        if (!parsed.more) break;
    }
    FUZZ_CHECK(gathered.size() <= kGatheredMax);
    size_t runBytes = 0;
    for (const auto& run : componentRuns(gathered.data(), gathered.size())) {
        FUZZ_CHECK(!run.first.empty() && run.first.size() < kComponentRecordBytes);
        FUZZ_CHECK(!run.second.empty() && run.second.size() % kComponentRecordBytes == 0);
        FUZZ_CHECK(memcmp(run.second.data(), run.first.c_str(), run.first.size() + 1) == 0);
        runBytes += run.second.size();
    }
    FUZZ_CHECK(runBytes <= gathered.size());
    return 0;
}
