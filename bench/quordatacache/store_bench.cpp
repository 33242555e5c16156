// The store's hot paths: look-ups by code, setting a market up, the decoder's push path against a
// reader, and the cost of the store itself. Prints: name value unit [reference].
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "quordatacache.h"
#include "quorzipunit.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Results are added here so that the compiler has to keep the measured calls.
volatile long g_sink;

tagStockBaseIndex Record(int market, const char* code, int pos) {
    tagStockBaseIndex r{};
    // The market number goes into the low bits of key. The record starts zeroed and at most sizeof
    // code - 1 characters are copied, so the code stays terminated.
    r.key = (uint64_t)market;
    memcpy(r.code, code, strnlen(code, sizeof r.code - 1));
    r.listPos = (uint16_t)pos;
    return r;
}

std::vector<tagStockBaseIndex> List(int market, int count, const char* fmt) {
    std::vector<tagStockBaseIndex> list(count);
    char code[16];
    for (int i = 0; i < count; ++i) {
        // Codes start at 100000 and keep six digits, so 6,000 of them run from 100000 to 105999
        // and sort the same as text and as numbers.
        snprintf(code, sizeof code, fmt, 100000 + i);
        list[i] = Record(market, code, i);
    }
    return list;
}

void Lookups(quorQuoteData& store) {
    auto sh = List(0, 6000, "%d");
    auto sq = List(3, 6000, "ag%d");
    store.SetStockCodeList(0, sh.data(), 6000, 6000);
    store.SetStockCodeList(3, sq.data(), 6000, 6000);
    tagStockBaseIndex out;
    const int n = 200000;
    auto t = Clock::now();
    // 7919 shares no factor with 6000, so the index visits all 6,000 codes before repeating, in a
    // scattered order. The largest product, 199999 * 7919, is about 1.58 billion and still fits an
    // int.
    for (int i = 0; i < n; ++i) g_sink += store.GetIndexAnsi(0, sh[(i * 7919) % 6000].code, out);
    double hit = Seconds(t) / n * 1e9;
    t = Clock::now();
    // The codes end at 105999, so 999999 is never found.
    for (int i = 0; i < n; ++i) g_sink += store.GetIndexAnsi(0, "999999", out);
    double miss = Seconds(t) / n * 1e9;
    // A hundredth of the calls used above, because each one walks 6,000 entries.
    const int scans = 2000;
    t = Clock::now();
    for (int i = 0; i < scans; ++i) g_sink += store.GetIndexAnsi(3, "zz1", out);   // absent: the whole list
    double scan = Seconds(t) / scans * 1e9;
    printf("GetIndexAnsi_map_hit %.0f ns/call\n", hit);
    printf("GetIndexAnsi_stock_miss_binary_search %.0f ns/call\n", miss);
    printf("GetIndexAnsi_futures_miss_scan_6000 %.0f ns/call\n", scan);
}

// mallocCache of a 6,000-instrument code list as the server packs it.
void SetUp(quorQuoteData& store) {
    auto list = List(1, 6000, "%d");
    for (int i = 0; i < 6000; ++i) snprintf(list[i].name, sizeof list[i].name, "N%d", i);
    // 400 bytes a record, 2.4 million in all, is the capacity given to the packer; a result of
    // zero or less ends this measurement.
    std::string packed(6000 * 400, '\0');
    int32_t bytes = zip_codelist_bounded(list.data(), (int32_t)sizeof(tagStockBaseIndex), 6000,
                                         reinterpret_cast<unsigned char*>(&packed[0]), packed.size());
    if (bytes <= 0) { printf("mallocCache_6000_records: packing failed\n"); return; }
    const int n = 100;
    auto t = Clock::now();
    // Every round sets up market 1 again from the same packed bytes, so from the second round on
    // it replaces a loaded market.
    for (int i = 0; i < n; ++i) g_sink += store.mallocCache(1, 6000, 6500, packed.data(), (size_t)bytes);
    double us = Seconds(t) / n * 1e6;
    // The scratch list is allocated once, outside the timing. The reference is therefore decoding
    // alone, and the rest of the mallocCache figure is what the store adds.
    std::vector<tagStockBaseIndex> scratch(6000);
    t = Clock::now();
    for (int i = 0; i < n; ++i)
        g_sink += unzip_codelist_bounded(1, scratch.data(), (int32_t)sizeof(tagStockBaseIndex), 6000,
                                         reinterpret_cast<const unsigned char*>(packed.data()), (size_t)bytes);
    double ref = Seconds(t) / n * 1e6;
    printf("mallocCache_6000_records %.0f us (unpacking alone %.0f us)\n", us, ref);
}

// Two decoder threads write snapshots of their market and cache them in the ring; a reader copies
// the slots it is told about.
void DecoderPath(quorQuoteData& store) {
    // Both markets get their 6,000 positions before the threads start, so the writers only update
    // places that already exist.
    auto list0 = List(0, 6000, "%d");
    store.SetStockCodeList(0, list0.data(), 6000, 6000);
    store.SetMarketSnapShot(0, nullptr, 0, 6000);
    store.SetStockCodeList(1, list0.data(), 6000, 6000);
    store.SetMarketSnapShot(1, nullptr, 0, 6000);
    const int perWriter = 1000000;
    // Zero means that nothing has been cached yet, which is why the reader asks for slot > 0. Both
    // writers overwrite this number, and the reader takes whichever came last.
    std::atomic<long> last{0};
    std::atomic<bool> done{false};
    std::atomic<long long> reads{0};
    LARGE_INTEGER freq;
    QueryPerformanceFrequency(&freq);
    std::atomic<long long> worst{0};
    auto writer = [&](int market) {
        tagMARKETDATABase s{};
        long long mine = 0;
        for (int i = 0; i < perWriter; ++i) {
            int pos = i % 6000;
            s.last = i;
            // The market sits from bit 14 and the position from bit 19. Market 1, position 2 gives
            // 16384 + 1048576 = 1064960. Position 5999 needs 13 bits, which just fills the 32.
            tagItemIndex item = ((uint32_t)market << 14) | ((uint32_t)pos << 19);
            LARGE_INTEGER a, b;
            QueryPerformanceCounter(&a);
            store.SetMarketSnapShotByIndex(market, pos, s);
            // Relaxed order passes on only the slot number and orders no other memory. Whether the
            // slot can be copied is decided by the store's return values in the reader.
            last.store(store.cacheMktSnapshot(&item, s), std::memory_order_relaxed);
            QueryPerformanceCounter(&b);
            // The longest write is kept in a local, so the timed loop does not share another
            // variable with the other writer.
            if (b.QuadPart - a.QuadPart > mine) mine = b.QuadPart - a.QuadPart;
        }
        long long w = worst.load();
        // A failed exchange reloads w, so the loop ends once this maximum is stored or the other
        // thread's is at least as large. With mine 50 and w 30, a 70 stored meanwhile ends it.
        while (mine > w && !worst.compare_exchange_weak(w, mine)) {}
    };
    auto t = Clock::now();
    std::thread w0(writer, 0), w1(writer, 1);
    std::thread reader([&] {
        tagMARKETDATABase out;
        tagItemIndex2 loc;
        // The reader does not check whether the slot changed, so copying the same slot twice
        // counts twice.
        while (!done.load(std::memory_order_relaxed)) {
            long slot = last.load(std::memory_order_relaxed);
            if (slot > 0 && store.getMktItemPointerByIndex(slot, &loc) && store.getMktSnapshotFromCache(loc, out))
                reads.fetch_add(1, std::memory_order_relaxed);
        }
    });
    w0.join();
    w1.join();
    // The time is taken when both writers have finished, before the reader is told to stop, so its
    // shutdown is not charged to them.
    double seconds = Seconds(t);
    done = true;
    reader.join();
    printf("decoder_path_two_writers %.0f items/s (reader copied %.0f slots/s)\n", 2.0 * perWriter / seconds,
           reads.load() / seconds);
    printf("decoder_path_longest_write %.1f us\n", worst.load() * 1e6 / freq.QuadPart);
}

// One minute update of the longest day (market 8, 1321 bars) and the chart's copy of the day.
void MinuteSeries(quorQuoteData& store) {
    std::vector<tagMinuteDataBase> bars(1321);
    for (int i = 0; i < 1321; ++i) bars[i].close = 1000 + i;
    std::vector<tagMinuteDataBase> day(1321);
    // The whole day is loaded first, so every copy below carries 1,321 bars. The last two
    // arguments are a half-open range: 0 to 1321 here, bar to bar + 1 in the loop.
    store.UpdateMinuteData(bars.data(), 8, 0, 0, 1321);
    const int n = 20000;
    auto t = Clock::now();
    for (int i = 0; i < n; ++i) {
        int bar = i % 1321;
        store.UpdateMinuteData(bars.data(), 8, 0, bar, bar + 1);
        store.GetMinuteDataByIndex(8, 0, day.data());
        // Reads the bar that was just updated out of the copy.
        g_sink += day[bar].close;
    }
    double us = Seconds(t) / n * 1e6;
    std::vector<tagMinuteDataBase> copy(1321);
    t = Clock::now();
    for (int i = 0; i < n; ++i) {
        memcpy(copy.data(), bars.data(), bars.size() * sizeof(tagMinuteDataBase));
        g_sink += copy[i % 1321].close;
    }
    double ref = Seconds(t) / n * 1e6;
    printf("UpdateMinuteData_plus_1321_bar_copy %.2f us (memcpy of the day %.2f us)\n", us, ref);
}

}  // namespace

int main() {
    auto t = Clock::now();
    auto store = std::make_unique<quorQuoteData>();
    double ms = Seconds(t) * 1e3;
    double object = sizeof(quorQuoteData) / 1048576.0;
    // sizeof counts the object alone, so the rings are worked out from their slot counts. Each
    // slot holds a record and its locator.
    double rings = ((double)kQuorMarketRingSlots * (sizeof(tagMARKETDATABase) + sizeof(tagItemIndex2)) +
                    (double)kQuorMinuteRingSlots * (sizeof(tagMinuteDataBase) + sizeof(tagItemIndex2))) /
                   1048576.0;
    printf("store_construction %.2f ms\n", ms);
    printf("store_memory %.1f MiB (object %.1f MiB, rings and locators %.1f MiB, before any market is loaded)\n",
           object + rings, object, rings);
    // The four parts share one store and load the markets they need themselves: 0 and 3, then 1,
    // then 0 and 1 again, then 8.
    Lookups(*store);
    SetUp(*store);
    DecoderPath(*store);
    MinuteSeries(*store);
    return 0;
}
