// The daily-history answer (0x20021) as the history chart reads it. The first byte is the
// instrument type the chart decodes with; the rest is the answer. A parsed answer names a market
// and a terminated code, counts no more bars than the buffer or its bytes hold, and decodes into
// exactly that many bars or none.
#include <cstdint>
#include <cstring>
#include <vector>

#include "answer_input.h"
#include "historyanswer.h"

using namespace historychart;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AnswerInput in;
    if (!SplitInput(data, size, in)) return 0;
    const size_t n = in.size;
    HistoryAnswer a;
    if (!ParseHistoryAnswer(in.block, n, &a)) return 0;
    FUZZ_CHECK(n >= kHistoryAnswerHead);
    CheckNamed(a.market, a.code, true);
    FUZZ_CHECK(a.count >= 0 && a.count <= kBarCapacity);
    FUZZ_CHECK(a.length <= n - kHistoryAnswerHead);
    FUZZ_CHECK((size_t)a.count <= a.length);
    if (a.count == 0) FUZZ_CHECK(a.length == 0);
    std::vector<tagHistoryData> bars;
    const int decoded = DecodeHistoryAnswer(a, in.type, &bars);
    FUZZ_CHECK(decoded == 0 || decoded == a.count);
    FUZZ_CHECK(bars.size() == (size_t)decoded);
    return 0;
}
