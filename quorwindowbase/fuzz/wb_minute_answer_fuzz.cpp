// The minute-data answer (0x20007) as the minute chart reads it. The first byte is the instrument
// type the chart decodes with; the rest is the answer. A parsed answer names a market and a
// terminated code, its records lie within the block and start at a slot of the day; decoding
// never writes past the day and stores no more records than the bytes can hold.
#include <cstdint>
#include <cstring>

#include "answer_input.h"
#include "minuteanswer.h"

using namespace minutechart;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AnswerInput in;
    if (!SplitInput(data, size, in)) return 0;
    const char* block = in.block;
    const size_t n = in.size;
    MinuteAnswer a;
    if (!ParseMinuteAnswer(block, n, &a)) return 0;
    FUZZ_CHECK(n >= kMinuteAnswerHead);
    CheckNamed(a.market, a.code, false);
    FUZZ_CHECK(a.fromMinute >= 0 && a.fromMinute < kDaySlots);
    FUZZ_CHECK(a.length <= n - kMinuteAnswerHead);
    FUZZ_CHECK(a.packed == reinterpret_cast<const uint8_t*>(block) + kMinuteAnswerHead);
    if (a.damaged) FUZZ_CHECK(a.length == 0 && a.fromMinute == 0);
    static GuardedDay day(kDaySlots);
    int mismatches = -1;
    const int stored = DecodeMinuteRecords(a.market, in.type, 20240614, a, day.Fresh(), &mismatches);
    FUZZ_CHECK(stored >= 0 && stored <= kDaySlots - a.fromMinute);
    FUZZ_CHECK((size_t)stored <= a.length / 4);
    FUZZ_CHECK(mismatches >= 0 && mismatches <= stored);
    FUZZ_CHECK(day.GuardIntact());
    return 0;
}
