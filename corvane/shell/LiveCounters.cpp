#include "LiveCounters.h"

#include <cwchar>
#include <string>

namespace {

bool Wanted() {
    wchar_t wanted[4] = {};
    return GetEnvironmentVariableW(kLiveCountersEnv, wanted, 4) == 1 && wanted[0] == L'1';
}

volatile LONG& CountersOn() {
    static volatile LONG on = Wanted() ? 1 : 0;
    return on;
}

LiveCounterBlock* MakeBlock() {
    if (Wanted()) {
        const std::wstring name = kLiveCountersPrefix + std::to_wstring(GetCurrentProcessId());
        // Kept for the life of the process: readers may look until it ends.
        HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                            sizeof(LiveCounterBlock), name.c_str());
        if (mapping) {
            void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(LiveCounterBlock));
            if (view) {
                auto* block = static_cast<LiveCounterBlock*>(view);   // zero-filled by the system
                block->version = kLiveCountersVersion;
                block->size = sizeof(LiveCounterBlock);
                return block;
            }
            CloseHandle(mapping);
        }
    }
    static LiveCounterBlock local = {};
    local.size = sizeof(LiveCounterBlock);
    local.version = kLiveCountersVersion;
    return &local;
}

}  // namespace

LiveCounterBlock& liveCounters() {
    static LiveCounterBlock* block = MakeBlock();
    return *block;
}

bool liveCountersOn() { return CountersOn() != 0; }

void setLiveCountersOn(bool on) { InterlockedExchange(&CountersOn(), on ? 1 : 0); }

void liveCountWindowPost(HWND window, LONG64 items) {
    const LONG64 key = (LONG64)(LONG_PTR)window;
    if (!key || !liveCountersOn()) return;
    LiveCounterBlock& block = liveCounters();
    // Both fan-out threads (ticks, minutes) count here: a free slot is claimed by compare-exchange,
    // and a thread that loses the race to the same window finds it there on the retry.
    for (LiveWindowCount& slot : block.windows) {
        LONG64 held = slot.window;
        if (held == 0) held = InterlockedCompareExchange64(&slot.window, key, 0);
        if (held == 0 || held == key) {
            liveCount(slot.posts, items);
            return;
        }
    }
    liveCount(block.otherWindowPosts, items);
}
