#pragma once
// The wb_* targets' input: one leading byte (the instrument type the chart decodes with, or a
// description of the instrument record), then the answer as it came off the network.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzzsupport.h"
#include "quormarkets.h"
#include "quorrecords.h"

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

// A day of `slots` minute records, zeroed for each run, and one guard record past it that no
// decoder may write. Kept between runs: a fresh large block each run would cost more than the
// decoding.
class GuardedDay {
public:
    explicit GuardedDay(int slots) : slots_(slots), records_((size_t)slots + 1) {}
    tagMinuteDataBase* Fresh() {
        memset(records_.data(), 0, (size_t)slots_ * sizeof(tagMinuteDataBase));
        memset(&records_[(size_t)slots_], kGuard, sizeof(tagMinuteDataBase));
        return records_.data();
    }
    bool GuardIntact() const {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&records_[(size_t)slots_]);
        for (size_t i = 0; i < sizeof(tagMinuteDataBase); ++i)
            if (p[i] != kGuard) return false;
        return true;
    }

private:
    static constexpr uint8_t kGuard = 0x5A;
    int slots_;
    std::vector<tagMinuteDataBase> records_;
};
