#pragma once
// The snapshot the minute merge is fed in the tests and the benchmark: a phase, a time in tenths
// of a second, a last price with a range of five units around it, cumulative volume and amount
// (ten per unit), previous close 1000, trade date 2024-03-15.
#include <cstdint>

#include "quorrecords.h"

inline tagMARKETDATABase MergeSnapshot(int phase, int32_t tenths, int32_t last, int64_t volume) {
    tagMARKETDATABase s{};
    s.state = (uint8_t)phase;
    s.time = tenths;
    s.preClose = 1000;
    s.last = last;
    s.high = last + 5;
    s.low = last - 5;
    s.volume = volume;
    s.amount = volume * 10;
    s.tradeDate = 20240315;
    return s;
}
