#pragma once
// Running totals of the live data path, so that a long run can be checked from outside the
// program: every item of a pushed tick or minute frame is either dropped as damaged, delivered to
// the windows subscribed to its instrument, or found without any subscriber. `scripts/soak` reads
// them while the terminal runs.
//
// They are kept only when the environment variable CORVANE_LIVE_COUNTERS is "1" when the process
// first asks (the soak sets it); otherwise every count is a single test of a flag, nothing is
// scanned and the main frame does not poll the memory library. When kept, the block lives in the
// named shared memory "Local\corvane_live_counters_<process id>", where another program of the
// same user can open it read-only (OpenFileMappingW, FILE_MAP_READ).
//
// Posts are also counted per window (the first kLiveWindowSlots windows that get any), so that a
// reader can tell which of its windows the items reached; later windows count in
// otherWindowPosts. A slot is never given back: a closed window's count stays with its handle.
//
// Read order for a consistent picture while items flow: the outcomes (dropped, delivered,
// unsubscribed) first, then itemsPushed. An item is counted as pushed before the fan-out can see
// it, so outcomes never exceed pushed, and equality means nothing is in flight at that moment.
#include <windows.h>

#include <cstdint>

constexpr int kLiveWindowSlots = 64;
struct LiveWindowCount {
    volatile LONG64 window;   // the window's handle as a number; 0 while the slot is free
    volatile LONG64 posts;    // items posted to it
};

struct LiveCounterBlock {
    uint32_t size;      // sizeof(LiveCounterBlock): a reader checks it before trusting the rest
    uint32_t version;   // kLiveCountersVersion
    volatile LONG64 itemsPushed;         // items of pushed frames the decoders took (announced + dropped)
    volatile LONG64 itemsDropped;        // of those, skipped as damaged (the rest of a payload counts one)
    volatile LONG64 itemsDelivered;      // announcements posted to every window subscribed to the instrument
    volatile LONG64 itemsUnsubscribed;   // announcements of an instrument without a live subscriber
    volatile LONG64 windowPosts;         // items those deliveries posted (an item for three windows: three),
                                         // alone or in a block
    volatile LONG64 failedPosts;         // posts that failed because the window was gone or not ours
    volatile LONG64 busyPosts;           // posts that failed on a live window of ours (its queue was
                                         // full); the subscriber stays and gets the slot again later
    volatile LONG64 memoryBlocks;        // blocks of the memory library in use, refreshed each second
                                         // by the main frame (a leak of frames shows here first)
    volatile LONG64 otherWindowPosts;    // posts to windows that found every slot below taken
    LiveWindowCount windows[kLiveWindowSlots];
};
constexpr uint32_t kLiveCountersVersion = 3;
constexpr wchar_t kLiveCountersEnv[] = L"CORVANE_LIVE_COUNTERS";
constexpr wchar_t kLiveCountersPrefix[] = L"Local\\corvane_live_counters_";

// This process's block (shared or not, as described above); never null.
LiveCounterBlock& liveCounters();

// True when the counters are kept. Tests turn them on or off with setLiveCountersOn.
bool liveCountersOn();
void setLiveCountersOn(bool on);

// Counts one post to `window` in its slot (taking a free one the first time).
void liveCountWindowPost(HWND window, LONG64 items = 1);

inline void liveCount(volatile LONG64& counter, LONG64 amount = 1) {
    if (amount && liveCountersOn()) InterlockedExchangeAdd64(&counter, amount);
}
