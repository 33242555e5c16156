// The minute-period answer (0x20030) as the history chart reads it. The first byte is the
// instrument type the chart decodes with; the rest is the answer. A parsed answer names a market
// and a terminated code and starts at a slot of the day; decoding stores at most its count, never
// past the day's last slot.
#include <cstdint>
#include <cstring>

#include "answer_input.h"
#include "historyanswer.h"

using namespace historychart;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AnswerInput in;
    if (!SplitInput(data, size, in)) return 0;
    const size_t n = in.size;
    PeriodAnswer a;
    if (!ParsePeriodAnswer(in.block, n, &a)) return 0;
    FUZZ_CHECK(n >= kPeriodAnswerHead);
    CheckNamed(a.market, a.code, true);
    FUZZ_CHECK(a.fromMinute >= 0 && a.fromMinute < kDaySlots);
    FUZZ_CHECK(a.count >= 0 && a.count <= kDaySlots);
    FUZZ_CHECK(a.length <= n - kPeriodAnswerHead);
    static GuardedDay day(kDaySlots);
    int mismatches = -1;
    const int stored = DecodePeriodAnswer(a, in.type, day.Fresh(), &mismatches);
    FUZZ_CHECK(stored >= 0 && stored <= a.count && stored <= kDaySlots - a.fromMinute);
    FUZZ_CHECK(mismatches >= 0 && mismatches <= stored);
    FUZZ_CHECK(day.GuardIntact());
    return 0;
}
