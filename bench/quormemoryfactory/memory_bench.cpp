// Allocate/release throughput of the block allocator from 4 threads, against HeapAlloc/HeapFree
// doing the same work in the same run. Prints: name value unit [reference].
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "quormemoryfactory.h"

namespace {

constexpr int kThreads = 4;
constexpr int kRounds = 200000;
constexpr int kLive = 64;   // each thread keeps a window of live blocks, like queued frames

template <class Alloc, class Free>
double OpsPerSecond(Alloc alloc, Free release) {
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            char* live[kLive] = {};
            for (int i = 0; i < kRounds; ++i) {
                int slot = i % kLive;
                if (live[slot]) release(live[slot]);
                live[slot] = alloc(16 + ((i * 131 + t * 17) % 2048));
                live[slot][0] = 1;
            }
            for (char*& p : live)
                if (p) release(p);
        });
    }
    for (auto& th : threads) th.join();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return kThreads * (double)kRounds / seconds;
}

}  // namespace

int main() {
    HANDLE heap = ::GetProcessHeap();
    double ours = OpsPerSecond([](long n) { return quor_memory_malloc(n); },
                               [](char*& p) { quor_memory_release(p); });
    double ref = OpsPerSecond([heap](long n) { return (char*)::HeapAlloc(heap, 0, n); },
                              [heap](char*& p) { ::HeapFree(heap, 0, p); p = nullptr; });
    std::printf("quor_memory_malloc_release_4_threads %.0f ops/s reference HeapAlloc_HeapFree %.0f ops/s ratio %.2f\n",
                ours, ref, ours / ref);
    return 0;
}
