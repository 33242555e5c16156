// Decode throughput of the codec on realistic batches, with memcpy of the decoded bytes in the
// same run as the reference. Prints: name value unit [reference].
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "quorzipunit.h"

namespace {

// Number of records per decode batch; every per-item rate printed by FullBatch and
// IncrementalBatch divides by it.
constexpr int kItems = 5000;
constexpr int kCodes = 6000;

using Clock = std::chrono::steady_clock;

// Returns the fastest round rather than the mean, so a round slowed by the scheduler or cold
// caches does not count. The work runs once per round, so it must start from the same state each
// time; the callers reset their read offset inside the lambda for that reason.
template <class F> double BestSeconds(int rounds, F work) {
    double best = 1e9;
    for (int r = 0; r < rounds; ++r) {
        auto start = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

// Builds a record purely from its arguments, so each run packs the same data. For i = 7, preClose
// is 1007, last is 1007 + 7 = 1014, and the best bid and ask are 1013 and 1015. Levels from
// `levels` upward stay zero.
tagMARKETDATABase Snapshot(int market, int i, int levels) {
    tagMARKETDATABase r;
    memset(&r, 0, sizeof r);
    r.market = (uint8_t)market;
    r.time = 342000 + i * 7;
    r.preClose = 1000 + i % 5000;
    r.open = r.preClose + 3;
    r.high = r.preClose + 20;
    r.low = r.preClose - 15;
    r.last = r.preClose + i % 11;
    for (int k = 0; k < levels; ++k) {
        r.bidPrice[k] = r.last - 1 - k;
        r.askPrice[k] = r.last + 1 + k;
        r.bidVolume[k] = 100 + (i * 13 + k * 7) % 5000;
        r.askVolume[k] = 100 + (i * 17 + k * 3) % 5000;
    }
    r.volume = 1000000 + i * 31;
    r.amount = r.volume * r.last;
    r.innerVolume = r.volume / 2;
    // Taking the remainder keeps the two sides adding up to volume when it is odd: for i = 1,
    // 1000031 splits into 500015 and 500016.
    r.outerVolume = r.volume - r.innerVolume;
    r.currentVolume = 100;
    r.tradeSide = (int8_t)(i % 3);
    r.volumeFlag = r.lastPriceFlag = 1;
    r.version = i;
    if (market >= 2) {
        r.preSettle = r.preClose - 2;
        r.settle = r.last;
        r.openInterest = 20000 + i;
        r.extra2 = 19000;
        r.openInterestChange = 5;
        r.tradeNature = 2;
    }
    return r;
}

using Zip = int32_t (*)(uint32_t, const tagMARKETDATABase*, const tagStockBaseIndex*, unsigned char*, size_t);
using Unzip = int32_t (*)(int32_t, const unsigned char*, size_t, tagMARKETDATABase*, const tagStockBaseIndex*);

// Packs the batch once, outside the timing, then times only the decode. zip and unzip must be a
// matching pair, because the bytes written by one are read straight back by the other.
void FullBatch(const char* name, int market, int levels, Zip zip, Unzip unzip) {
    tagStockBaseIndex inst;
    memset(&inst, 0, sizeof inst);
    // The market sits in the lowest bits and a 2 from bit 16 up, so market 3 gives 0x20003.
    inst.key = (uint64_t)market | (uint64_t)2 << 16;
    inst.multiplier = 10;
    std::vector<uint8_t> batch(kItems * 600);
    size_t size = 0;
    for (int i = 0; i < kItems; ++i) {
        tagMARKETDATABase r = Snapshot(market, i, levels);
        // The returned length moves the write position, so items lie back to back with no gap or
        // index; the last argument shrinks to the room still left.
        size += zip(i, &r, &inst, batch.data() + size, batch.size() - size);
    }
    std::vector<tagMARKETDATABase> out(kItems), copy(kItems);
    double decode = BestSeconds(20, [&] {
        size_t at = 0;
        for (int i = 0; i < kItems; ++i) {
            // The packed bytes themselves tell where the next item starts, so finding the length
            // is part of the measured decode.
            int len = zip_item_length(batch.data() + at, size - at);
            memset(&out[i], 0, sizeof out[i]);   // the callers' zero fill belongs to the decode
            unzip(20240614, batch.data() + at, len, &out[i], &inst);
            at += len;
        }
    });
    // Runs after the decode so that out already holds the decoded records; the ratio below is
    // decode time over copy time, so larger means slower.
    double ref = BestSeconds(20, [&] { memcpy(copy.data(), out.data(), kItems * sizeof(tagMARKETDATABase)); });
    std::printf("%s %.2f Mitems/s reference memcpy_of_decoded_bytes %.2f Mitems/s ratio %.1fx (%.1f bytes/item packed)\n",
                name, kItems / decode / 1e6, kItems / ref / 1e6, decode / ref, (double)size / kItems);
}

// Packs only the step from an earlier record to a slightly changed one, so the decoder needs that
// earlier record as its starting point.
void IncrementalBatch() {
    tagStockBaseIndex inst;
    memset(&inst, 0, sizeof inst);
    inst.key = (uint64_t)3 | (uint64_t)2 << 16;
    inst.multiplier = 10;
    std::vector<tagMARKETDATABase> before(kItems), work(kItems);
    std::vector<uint8_t> batch(kItems * 600);
    size_t size = 0;
    for (int i = 0; i < kItems; ++i) {
        before[i] = Snapshot(3, i, 5);
        tagMARKETDATABase after = before[i];
        after.time += 5;
        after.last += 1;
        after.bidPrice[0] += 1;
        after.askVolume[0] += 3;
        after.volume += 10;
        // Uses last after its increase above: for i = 0 the price goes from 1000 to 1001 and
        // amount grows by 10010.
        after.amount += 10 * after.last;
        after.openInterest += 2;
        size += zip_future_incre(i, &before[i], &after, batch.data() + size);
    }
    double decode = BestSeconds(20, [&] {
        // Puts the earlier records back before each round, since the previous round has decoded
        // into them. This copy is included in the reported time.
        memcpy(work.data(), before.data(), kItems * sizeof(tagMARKETDATABase));
        size_t at = 0;
        for (int i = 0; i < kItems; ++i) {
            int len = zip_item_length(batch.data() + at, size - at);
            unzip_future_incre_bounded(20240614, batch.data() + at, len, &work[i], &inst, 1);
            at += len;
        }
    });
    std::printf("futures_incremental_decode_5000 %.2f Mitems/s (%.1f bytes/item packed)\n", kItems / decode / 1e6,
                (double)size / kItems);
}

void PackedIntegers() {
    constexpr int kFields = 1 << 20;
    std::vector<uint8_t> buf(kFields * 10);
    size_t size = 0;
    for (int i = 0; i < kFields; ++i) {
        // Cycles through four magnitudes so neighbouring fields differ: i = 4 gives 4, i = 5 gives
        // 5005, i = 6 gives -6 and i = 7 gives 6839.
        int64_t v = (i % 4 == 0) ? i % 60 : (i % 4 == 1) ? 5000 + i % 3000 : (i % 4 == 2) ? -(i % 900000) : i * 977LL;
        size += zip_int2buffer(v, buf.data() + size);
    }
    int64_t sum = 0;
    double t = BestSeconds(10, [&] {
        size_t at = 0;
        for (int i = 0; i < kFields; ++i) {
            int64_t v;
            at += zip_buffer2bigint_bounded(&v, buf.data() + at, size - at);
            // The sum feeds the printed checksum, so the compiler cannot drop the reads as unused.
            // It runs on over all ten rounds.
            sum += v;
        }
    });
    std::printf("packed_integer_read %.2f ns/field (%.2f bytes/field, checksum %lld)\n", t / kFields * 1e9,
                (double)size / kFields, (long long)(sum & 0xFFFF));
}

void CodeList() {
    std::vector<tagStockBaseIndex> list(kCodes);
    for (int i = 0; i < kCodes; ++i) {
        tagStockBaseIndex& r = list[i];
        memset(&r, 0, sizeof r);
        // Every 40th record carries a 3 in bits 8 and up: record 0 has key 0x20301, record 1 has
        // 0x20001.
        r.key = (uint64_t)1 | (uint64_t)(i % 40 == 0 ? 3 : 0) << 8 | (uint64_t)2 << 16;
        std::snprintf(r.code, sizeof r.code, "%06d", 600000 + i * 2);
        std::snprintf(r.name, sizeof r.name, "NAME%04d", i);
        r.preClose = 1000 + i;
        r.listPos = (uint16_t)i;
    }
    std::vector<uint8_t> packed(kCodes * 120);
    int size = zip_codelist(list.data(), sizeof(tagStockBaseIndex), kCodes, packed.data());
    std::vector<tagStockBaseIndex> out(kCodes);
    double t = BestSeconds(10, [&] {
        // Clearing the output is timed together with the unpacking, as in FullBatch.
        memset(out.data(), 0, kCodes * sizeof(tagStockBaseIndex));
        unzip_codelist_bounded(1, out.data(), sizeof(tagStockBaseIndex), kCodes, packed.data(), size);
    });
    std::printf("unzip_codelist_6000 %.3f ms (%.2f Mrecords/s, %.1f bytes/record packed)\n", t * 1e3,
                kCodes / t / 1e6, (double)size / kCodes);
}

}  // namespace

int main() {
    FullBatch("stock_full_decode_5000_5_levels", 1, 5, zip_snapshot_client_bounded, unzip_snapshot_client_bounded);
    FullBatch("stock_full_decode_5000_10_levels", 1, 10, zip_snapshot_client_bounded, unzip_snapshot_client_bounded);
    FullBatch("futures_full_decode_5000", 3, 5, zip_future_client_bounded, unzip_future_client_bounded);
    IncrementalBatch();
    PackedIntegers();
    CodeList();
    return 0;
}
