#pragma once
// Live items in blocks: the fan-out threads gather, per window and per pass, every tick or minute
// update the window subscribed to and post them as one WM_LIVE_BLOCK, instead of one message per
// item. A window takes blocks only when it says so (liveBlockAccept); module windows do from
// creation, and the module base unpacks a block into one OnMessage call per item, in order, as
// if each had been posted on its own.
//
// Ownership: a block belongs to the registry here from liveBlockNew on. The window it names takes
// it out (liveBlockTake) and deletes it; a post that fails is deleted by its sender. A block whose
// window went away before taking it is freed when the window's end is noticed (the module base at
// WM_NCDESTROY, the fan-out when it finds the window gone) and, at the latest, when its sender
// stops (liveBlockReclaimFrom). liveBlockTake never reads a pointer it did not hand out itself,
// so a message that outlived its block is ignored.
// Any thread may call these.
//
// Blocks for several windows of one thread travel together: the fan-out posts one WM_LIVE_BLOCK
// carrying a bundle (LiveBundle) to the thread's carrier, a message-only window that
// liveBlockAccept makes on a thread the first time one of its windows takes blocks. The carrier
// hands each block to its window in the bundle's order with SendMessage, a plain call on the same
// thread. A post from another thread costs a trip through the window system and usually wakes the
// window's thread; one per thread per pass instead of one per window keeps a pass short when
// many windows want the same ticks. The windows see WM_LIVE_BLOCK exactly as if it was posted.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "quormessages.h"
#include "quorwindowbase_api.h"

// One item as it would have been posted on its own: message wParam and lParam.
struct LiveItem {
    uint32_t command;   // 0x20002 / 0x20003 ticks, 0x20015 / 0x20016 minutes
    uint32_t slot;      // ring slot of the store (readTickSlot / readMinuteSlot)
};

struct LiveBlock {
    HWND window;        // the only window that may take it
    UINT message;       // what each item stands for: WM_SOCKET_DATA or WM_SUBSCRIBE_DATA_MAINFRAME
    const void* sender; // the fan-out that made it
    uint32_t count;
    uint32_t carryBytes;   // bytes per item of the copies that follow the items (0: none)
    LiveItem* items() { return reinterpret_cast<LiveItem*>(this + 1); }
    const LiveItem* items() const { return reinterpret_cast<const LiveItem*>(this + 1); }
};

// A registered block holding a copy of `count` items (at least one), or null when out of memory.
// Each tick or minute item also brings a copy of its ring write, taken now while the store's ring
// still holds it: a window whose thread falls behind reads the write it was told about from the
// copy (LiveCarry), however far the ring has moved on. An item whose write the ring no longer
// holds goes without one (its reader is refused, as by the ring).
QUORWB_API LiveBlock* liveBlockNew(const void* sender, HWND window, UINT message, const LiveItem* items, uint32_t count);
// Takes a block out of the registry and frees it; null does nothing.
QUORWB_API void liveBlockDelete(LiveBlock* block);
// The block behind a WM_LIVE_BLOCK lParam, taken out of the registry for the caller to delete;
// null when lParam is not a registered block for `window` (already reclaimed, or not one).
QUORWB_API LiveBlock* liveBlockTake(HWND window, LPARAM lParam);
// Frees every registered block for `window`, or from `sender` (bundles too, which are not
// counted). Returns how many blocks.
QUORWB_API size_t liveBlockReclaim(HWND window);
QUORWB_API size_t liveBlockReclaimFrom(const void* sender);
// Registered blocks (posted and not yet taken).
QUORWB_API size_t liveBlocksOutstanding();

// Whether `window` takes blocks: set on a window of the calling process, read from any thread.
// Accepting on the window's own thread also makes that thread's carrier, once.
QUORWB_API void liveBlockAccept(HWND window, bool accept);
QUORWB_API bool liveBlockAccepted(HWND window);

// One window's block in a bundle. The carrier never reads the block: the window takes it as a
// posted one (liveBlockTake), so a block already reclaimed is simply not found.
struct LiveBundleEntry {
    HWND window;
    LiveBlock* block;
    uint32_t count;   // the block's items (the wParam the window gets)
};

struct LiveBundle {
    HWND carrier;        // the only window that may take it
    const void* sender;  // the fan-out that made it
    uint32_t count;
    LiveBundleEntry* entries() { return reinterpret_cast<LiveBundleEntry*>(this + 1); }
    const LiveBundleEntry* entries() const { return reinterpret_cast<const LiveBundleEntry*>(this + 1); }
};

// The carrier of the thread that owns `window`, or null when that thread has none (a window of
// another process, or a thread none of whose windows took blocks).
QUORWB_API HWND liveBlockCarrierOf(HWND window);
// A registered bundle of `count` entries (at least one) for `carrier`, or null when out of
// memory. It owns none of the blocks it names: they stay registered on their own.
QUORWB_API LiveBundle* liveBundleNew(const void* sender, HWND carrier, const LiveBundleEntry* entries, uint32_t count);
// Takes a bundle out of the registry and frees it (not its blocks); null does nothing.
QUORWB_API void liveBundleDelete(LiveBundle* bundle);
// The bundle behind a carrier's WM_LIVE_BLOCK lParam, taken out of the registry for the caller
// to delete; null when lParam is not a registered bundle for `carrier`.
QUORWB_API LiveBundle* liveBundleTake(HWND carrier, LPARAM lParam);

// While it lives, the store answers the ring look-ups of item `index`'s write from the copy the
// block brought, on the calling thread (the window's, handling the item).
class QUORWB_API LiveCarry {
public:
    LiveCarry(const LiveBlock& block, uint32_t index);
    ~LiveCarry();
    LiveCarry(const LiveCarry&) = delete;
    LiveCarry& operator=(const LiveCarry&) = delete;

private:
    const void* m_previous = nullptr;
    bool m_set = false;
};

struct LiveBlockDeleter {
    void operator()(LiveBlock* block) const { liveBlockDelete(block); }
};
using LiveBlockPtr = std::unique_ptr<LiveBlock, LiveBlockDeleter>;

// Unpacks a WM_LIVE_BLOCK for `window`: calls each(message, command, slot) per item in order while
// it returns true, and frees the block whatever happens. False when lParam was no block of it.
template <typename Each>
bool liveBlockUnpack(HWND window, LPARAM lParam, Each&& each) {
    LiveBlockPtr block(liveBlockTake(window, lParam));
    if (!block) return false;
    for (uint32_t i = 0; i < block->count; ++i) {
        LiveCarry carry(*block, i);
        if (!each(block->message, (WPARAM)block->items()[i].command, (LPARAM)block->items()[i].slot)) break;
    }
    return true;
}
