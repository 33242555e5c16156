// Figures of the simulated quote service:
//  - the universe built for a new seed (time, memory) and every code list served over loopback,
//    beside the terminal-side unpacking of the same lists measured in the same run;
//  - pushes for every instrument of markets 0-8 at their tick rate to 10 connected terminals:
//    market time is run as fast as the service can, giving the items per second it sustains and
//    the share of one core it needs to keep up at the real tick rate.
#include "codec_payloads.h"
#include "quotesim.h"
#include "quorcommands.h"
#include "quorzipunit.h"
#include "rawclient.h"

#include <psapi.h>
#include <zlib.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Seconds from the performance counter, meaningful only as a difference between two calls. The
// frequency is fixed while the system runs, so it is queried once, on the first call.
double Now() {
    static LARGE_INTEGER frequency = [] { LARGE_INTEGER f; ::QueryPerformanceFrequency(&f); return f; }();
    LARGE_INTEGER t;
    ::QueryPerformanceCounter(&t);
    return (double)t.QuadPart / (double)frequency.QuadPart;
}

// Covers the whole process, so a difference between two calls includes whatever else was allocated
// or released in between.
double WorkingSetMiB() {
    PROCESS_MEMORY_COUNTERS c = {};
    c.cb = sizeof c;
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &c, sizeof c);
    return (double)c.WorkingSetSize / (1 << 20);
}

using rawclient::RawClient;

// Counts packed items by hopping from one length to the next, starting at `at` to skip a payload's
// leading bytes.
size_t CountItems(const std::string& payload, size_t at) {
    size_t items = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(payload.data());
    for (size_t off = at; off < payload.size();) {
        const int32_t n = zip_item_length(p + off, payload.size() - off);
        // A length of zero would never advance the offset, so the walk ends here and returns the
        // items counted so far.
        if (n <= 0) break;
        off += (size_t)n, ++items;
    }
    return items;
}

void UniverseAndCodeLists() {
    const double before = WorkingSetMiB();
    double t0 = Now();
    auto universe = std::make_unique<quotesim::Universe>(4242);
    const double built = Now() - t0;
    const double memory = WorkingSetMiB() - before;
    printf("universe_build %.1f ms (%zu instruments)\n", built * 1000, universe->instruments().size());
    printf("universe_memory %.1f MiB\n", memory);
    const double beforeMarket = WorkingSetMiB();
    t0 = Now();
    // Offsets are in tenths of a second, so 3 * 36000 is three hours, which takes the 09:25
    // auction to the 12:25 named in the output.
    auto market = std::make_unique<quotesim::MarketModel>(*universe, quotesim::OpeningAuction(20261211) + 3 * 36000);
    printf("market_at_12_25_build %.1f ms, memory %.1f MiB\n", (Now() - t0) * 1000, WorkingSetMiB() - beforeMarket);

    for (auto [market, code] : {std::make_pair(0, "600000"), std::make_pair(8, "XAGUSD")}) {
        const quotesim::Instrument& in = universe->at((size_t)universe->Find(market, code));
        t0 = Now();
        const auto bars = quotesim::DailyBars(in, 0, quotesim::kHistoryLastDate);
        printf("daily_history_%s %.1f ms (%zu bars of %d minutes)\n", code, (Now() - t0) * 1000, bars.size(),
               quotesim::LayoutOf(market).slots);
    }

    quotesim::Server server;
    server.Start();
    RawClient terminal(server.port());
    std::vector<std::string> lists;
    t0 = Now();
    // Thirty is only an upper bound; the loop normally ends at the reply that says there are no
    // more markets. Each request waits for its reply, so the served time includes the round trips.
    for (uint8_t m = 0; m < 30; ++m) {
        std::string request(5, '\0');
        request[0] = (char)m;
        tagFrameHeader h;
        std::string reply;
        if (!terminal.SendFrame(cmd_codelist, request, 0) || !terminal.Read(&h, &reply)) break;
        if ((uint8_t)reply[0] == quotesim::kNoMoreMarkets) break;
        lists.push_back(reply);
    }
    const double served = Now() - t0;
    size_t bytes = 0, records = 0;
    t0 = Now();
    for (const std::string& list : lists) {
        // The record count is at offset 10 and the packed records start at offset 18. Copying the
        // count avoids a misaligned read.
        uint32_t count;
        memcpy(&count, list.data() + 10, 4);
        // Allocating and zeroing the output falls inside the timed span, so the reference includes
        // it.
        std::vector<tagStockBaseIndex> out(count);
        unzip_codelist_bounded((uint8_t)list[0], out.data(), (int32_t)sizeof(tagStockBaseIndex), (int32_t)count,
                               reinterpret_cast<const unsigned char*>(list.data()) + 18, list.size() - 18);
        bytes += list.size(), records += count;
    }
    const double unpacked = Now() - t0;
    printf("code_lists_served %.1f ms (%zu markets, %zu instruments, %zu bytes) reference_terminal_unpack %.1f ms\n",
           served * 1000, lists.size(), records, bytes, unpacked * 1000);
    terminal.Close();
    server.Stop();
}

// Connects and subscribes all terminals first, then measures only the publishing steps, with one
// reader thread per terminal emptying its connection.
void Pushes() {
    constexpr int kTerminals = 10, kSeconds = 60;
    quotesim::Server server;
    server.SetKeepFrames(false);
    server.Start();
    server.PublishStep(9 * 600);   // 09:34: continuous trading
    std::vector<std::unique_ptr<RawClient>> terminals;
    std::vector<tagSubscribeItem> items;
    for (int m = 0; m <= 8; ++m)
        for (uint32_t i : server.universe().Market(m)) {
            tagSubscribeItem item = {};
            item.market = (uint8_t)m;
            item.action = kSubscribeActionAdd;
            // Copies one byte less than the field holds; the zeroed last byte keeps the code
            // terminated.
            memcpy(item.code, server.universe().at(i).code, sizeof item.code - 1);
            items.push_back(item);
        }
    // The request is a four-byte item count followed by the raw subscription records.
    std::string batch(4, '\0');
    const int32_t n = (int32_t)items.size();
    memcpy(&batch[0], &n, 4);
    batch.append(reinterpret_cast<const char*>(items.data()), items.size() * sizeof(tagSubscribeItem));
    for (int t = 0; t < kTerminals; ++t) {
        terminals.push_back(std::make_unique<RawClient>(server.port()));
        tagFrameHeader h;
        std::string reply;
        terminals.back()->SendFrame(cmd_marketsubscribe, batch, 0);
        terminals.back()->Read(&h, &reply);   // the full snapshots
    }
    std::atomic<size_t> received{0};
    std::vector<std::thread> readers;
    // Each thread captures its own client pointer by value, because the loop variable moves on.
    // The clients live in `terminals`, which outlasts the joined threads.
    for (auto& terminal : terminals)
        readers.emplace_back([&, t = terminal.get()] {
            tagFrameHeader h;
            std::string payload;
            // Runs until Read fails, which is how closing the terminal ends the thread. Other
            // commands are read but not counted.
            while (t->Read(&h, &payload))
                if (h.command == cmd_publishmarket) received += CountItems(payload, 4);
        });
    // Starts the count from zero right before the clock, dropping anything a reader has already
    // added.
    received = 0;
    FILETIME c, e, kernel0, user0, kernel1, user1;
    ::GetProcessTimes(::GetCurrentProcess(), &c, &e, &kernel0, &user0);
    const double t0 = Now();
    // There is no sleep between steps, so the 60 seconds of market time pass as fast as
    // PublishStep returns.
    for (int s = 0; s < kSeconds; ++s) server.PublishStep(10);   // one second of market time each
    const double wall = Now() - t0;
    ::GetProcessTimes(::GetCurrentProcess(), &c, &e, &kernel1, &user1);
    // A FILETIME split into two halves counts units of 100 ns, so dividing by 1e7 gives seconds.
    auto ticks = [](FILETIME f) { return ((uint64_t)f.dwHighDateTime << 32 | f.dwLowDateTime) / 1e7; };
    const double cpu = ticks(kernel1) - ticks(kernel0) + ticks(user1) - ticks(user0);
    // Let the readers drain what is in flight, then stop them.
    for (int i = 0; i < 100; ++i) ::Sleep(20);
    // Read after the two-second drain above, so items still in flight when publishing ended are
    // counted, while wall and cpu exclude that wait.
    const size_t total = received.load();
    // Closing must come before joining: the readers leave their loop only when Read fails, so a
    // join first would keep waiting.
    for (auto& t : terminals) t->Close();
    for (auto& r : readers) r.join();
    server.Stop();
    printf("push_items %zu to %d terminals over %d s of market time (%zu instruments)\n", total, kTerminals, kSeconds,
           items.size());
    // The first rate divides by real time, the second by market time: 600000 items published in 6
    // s are 100000 items/s sustained against 10000 needed.
    printf("push_rate_sustained %.0f items/s (real-time need %.0f items/s)\n", total / wall, total / (double)kSeconds);
    // CPU seconds per second of market time: 3 s of CPU for 60 s of market is 5 % of a core.
    printf("push_cpu_share_at_real_time %.1f %% of one core (process CPU, the 10 readers included: %.2f s for %d s of market)\n",
           cpu / kSeconds * 100.0, cpu, kSeconds);
}

}  // namespace

// Winsock has to be started before either function opens a socket, and is released once both have
// closed theirs.
int main() {
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
    UniverseAndCodeLists();
    Pushes();
    ::WSACleanup();
    return 0;
}
