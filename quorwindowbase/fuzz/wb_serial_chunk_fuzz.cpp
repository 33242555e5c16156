// One chunk of the tick history (0x20031) as the minute chart reads it, replayed on its base
// snapshot. The first byte gives the kind, decimals and multiplier of the instrument record. A
// parsed chunk names a market and a terminated code and its records lie within the block; the
// replay hands on no more snapshots than the bytes can hold.
#include <cstdint>
#include <cstring>

#include "answer_input.h"
#include "minuteanswer.h"

using namespace minutechart;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AnswerInput in;
    if (!SplitInput(data, size, in)) return 0;
    const uint8_t describe = in.first;
    const char* block = in.block;
    const size_t n = in.size;
    SerialChunk c;
    if (!ParseSerialChunk(block, n, &c)) return 0;
    FUZZ_CHECK(n >= kSerialChunkHead);
    CheckNamed(c.market, c.code, false);
    FUZZ_CHECK(c.length <= n - kSerialChunkHead);
    FUZZ_CHECK(c.bytes == reinterpret_cast<const uint8_t*>(block) + kSerialChunkHead);

    tagStockBaseIndex record;
    memset(&record, 0, sizeof record);
    record.key = (uint64_t)c.market | (uint64_t)(describe % 13) << 8 | (uint64_t)((describe >> 4) & 7) << 16;
    record.multiplier = describe & 0x80 ? 0 : 100;
    memcpy(record.code, c.code, sizeof record.code);
    tagMARKETDATABase snapshot = c.base;
    size_t handed = 0;
    const int done = ReplaySerial(c.bytes, c.length, c.trailers, 20240614, record, &snapshot,
                                  [&](const tagMARKETDATABase&) { ++handed; });
    FUZZ_CHECK(done >= 0 && (size_t)done == handed);
    FUZZ_CHECK((size_t)done <= c.length / 4);
    return 0;
}
