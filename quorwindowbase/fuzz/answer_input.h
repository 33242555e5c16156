#pragma once
// The wb_* targets' input: one leading byte (the instrument type the chart decodes with, or a
// description of the instrument record), then the answer as it came off the network.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzzsupport.h"
#include "quormarkets.h"

struct AnswerInput {
    uint8_t first = 0;
    int type = 0;                 // first % 16
    const char* block = nullptr;
    size_t size = 0;
};

inline bool SplitInput(const uint8_t* data, size_t size, AnswerInput& in) {
    if (size < 1) return false;
    in.first = data[0];
    in.type = data[0] % 16;
    in.block = reinterpret_cast<const char*>(data + 1);
    in.size = size - 1;
    return true;
}

// A parsed answer names a market of the store and a terminated code (not empty where asked).
inline void CheckNamed(int market, const char (&code)[16], bool nonEmpty) {
    FUZZ_CHECK(market >= 0 && market < kQuorMarketSlots);
    const size_t n = strnlen(code, sizeof code);
    FUZZ_CHECK(n < sizeof code && (!nonEmpty || n > 0));
}
