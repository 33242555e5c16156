#include "quorLiveBlock.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_set>
#include <vector>

#include "unique_handle.h"

namespace {

// The name of the window property that says a window takes blocks.
const wchar_t kAcceptProperty[] = L"quorLiveBlocks";

struct Registry {
    quor::critical_section lock;
    std::unordered_set<const LiveBlock*> blocks;
};

Registry& Blocks() {
    static Registry* registry = new Registry;   // never destroyed: threads may post until the end
    return *registry;
}

template <typename Match>
size_t ReclaimWhere(Match match) {
    std::vector<LiveBlock*> freed;
    {
        Registry& r = Blocks();
        quor::scoped_lock lock(r.lock);
        for (auto it = r.blocks.begin(); it != r.blocks.end();) {
            if (match(**it)) {
                freed.push_back(const_cast<LiveBlock*>(*it));
                it = r.blocks.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (LiveBlock* block : freed) std::free(block);
    return freed.size();
}

}  // namespace

LiveBlock* liveBlockNew(const void* sender, HWND window, UINT message, const LiveItem* items, uint32_t count) {
    if (!items || count == 0 || count > (UINT32_MAX - sizeof(LiveBlock)) / sizeof(LiveItem)) return nullptr;
    auto* block = static_cast<LiveBlock*>(std::malloc(sizeof(LiveBlock) + (size_t)count * sizeof(LiveItem)));
    if (!block) return nullptr;
    block->window = window;
    block->message = message;
    block->sender = sender;
    block->count = count;
    std::memcpy(block->items(), items, (size_t)count * sizeof(LiveItem));
    Registry& r = Blocks();
    try {
        quor::scoped_lock lock(r.lock);
        r.blocks.insert(block);
    } catch (...) {
        std::free(block);
        return nullptr;
    }
    return block;
}

void liveBlockDelete(LiveBlock* block) {
    if (!block) return;
    {
        Registry& r = Blocks();
        quor::scoped_lock lock(r.lock);
        r.blocks.erase(block);
    }
    std::free(block);
}

LiveBlock* liveBlockTake(HWND window, LPARAM lParam) {
    const auto* candidate = reinterpret_cast<const LiveBlock*>(lParam);
    Registry& r = Blocks();
    quor::scoped_lock lock(r.lock);
    auto found = r.blocks.find(candidate);
    if (found == r.blocks.end() || (*found)->window != window) return nullptr;
    r.blocks.erase(found);
    return const_cast<LiveBlock*>(candidate);
}

size_t liveBlockReclaim(HWND window) {
    return ReclaimWhere([window](const LiveBlock& b) { return b.window == window; });
}

size_t liveBlockReclaimFrom(const void* sender) {
    return ReclaimWhere([sender](const LiveBlock& b) { return b.sender == sender; });
}

size_t liveBlocksOutstanding() {
    Registry& r = Blocks();
    quor::scoped_lock lock(r.lock);
    return r.blocks.size();
}

void liveBlockAccept(HWND window, bool accept) {
    if (!window) return;
    if (accept) ::SetPropW(window, kAcceptProperty, reinterpret_cast<HANDLE>(1));
    else ::RemovePropW(window, kAcceptProperty);
}

bool liveBlockAccepted(HWND window) { return window && ::GetPropW(window, kAcceptProperty) != nullptr; }
