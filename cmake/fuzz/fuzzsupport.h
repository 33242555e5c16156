#pragma once
// Shared by the native fuzz targets and their seed writers (cmake/fuzz), never by the program: the
// check that makes libFuzzer keep an input, the writing of seed files, and sample records from
// which seeds are packed with the codec's writers.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_seedfile.h"
#include "quorrecords.h"

namespace fuzzsupport {

// Writes <root>/<target>/seed-<n>.
inline void SaveSeed(const std::string& root, const char* target, int n, const std::string& bytes) {
    WriteSeedFile(root, target, "seed-" + std::to_string(n), bytes);
}

// A little-endian field at `at`, the string grown to hold it.
template <class T>
void Put(std::string& out, size_t at, T v) {
    if (out.size() < at + sizeof v) out.resize(at + sizeof v, '\0');
    memcpy(&out[at], &v, sizeof v);
}

// A trading snapshot of `market` a few ticks (`variant`) into the day, five levels deep.
inline tagMARKETDATABase Snapshot(int market, int variant) {
    tagMARKETDATABase s;
    memset(&s, 0, sizeof s);
    s.market = (uint8_t)market;
    s.state = 2;
    s.time = 342000 + 30 * variant;
    s.preClose = 10000;
    s.open = 10010;
    s.high = 10100 + variant;
    s.low = 9900;
    s.last = 10050 + variant;
    for (int k = 0; k < 5; ++k) {
        s.bidPrice[k] = s.last - 1 - k;
        s.askPrice[k] = s.last + 1 + k;
        s.bidVolume[k] = 100 * (k + 1) + variant;
        s.askVolume[k] = 200 * (k + 1);
    }
    s.volume = 123456 + 10 * variant;
    s.amount = 1234567890LL + 100000 * variant;
    s.openInterest = market >= 2 ? 5000 + variant : 0;
    s.version = variant;
    return s;
}

// `count` daily bars from 2023-01-03 on.
inline std::vector<tagHistoryData> DailyBars(int count) {
    std::vector<tagHistoryData> bars((size_t)(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) {
        tagHistoryData& b = bars[(size_t)i];
        memset(&b, 0, sizeof b);
        b.date = 20230103 + i;
        b.preClose = 10000 + i;
        b.open = 10010 + i;
        b.high = 10100 + i;
        b.low = 9900 + i;
        b.close = 10050 + i;
        b.ext1 = 5000 + i;
        b.ext2 = 6000 + i;
        b.volume = 100000 + i;
        b.amount = 1000000000LL + i;
    }
    return bars;
}

}  // namespace fuzzsupport
