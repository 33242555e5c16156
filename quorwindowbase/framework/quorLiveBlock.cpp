#include "quorLiveBlock.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_set>
#include <vector>

#include "quorcommands.h"
#include "quordatacache.h"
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

namespace {

// Which ring an item's number counts in, and the size of that ring's record; 0 for none.
size_t RecordBytesOf(uint32_t command, quorRing* ring) {
    if (command == cmd_marketsubscribe || command == cmd_publishmarket) {
        *ring = quorRing::kMarket;
        return sizeof(tagMARKETDATABase);
    }
    if (command == cmd_minutesubscribe || command == cmd_publishminute) {
        *ring = quorRing::kMinute;
        return sizeof(tagMinuteDataBase);
    }
    return 0;
}

// The copy of item `index`: the store's carried write (record null: no copy), its record after it.
// The copies start at the first 8-byte boundary after the items (the carried write holds a 64-bit
// locator).
size_t CopiesOffset(uint32_t count) { return (sizeof(LiveBlock) + (size_t)count * sizeof(LiveItem) + 7) / 8 * 8; }

quorCarriedWrite* CarriedAt(const LiveBlock& block, uint32_t index) {
    unsigned char* base = reinterpret_cast<unsigned char*>(const_cast<LiveBlock*>(&block));
    return reinterpret_cast<quorCarriedWrite*>(base + CopiesOffset(block.count) + (size_t)index * block.carryBytes);
}

// Copies each item's write out of the ring while it still holds it.
void CarryWrites(LiveBlock& block) {
    for (uint32_t i = 0; i < block.count; ++i) {
        quorCarriedWrite* carried = CarriedAt(block, i);
        carried->record = nullptr;
        const LiveItem& item = block.items()[i];
        quorRing ring = quorRing::kMarket;
        if (!_dataQuote || item.slot == 0 || !RecordBytesOf(item.command, &ring)) continue;
        void* record = carried + 1;
        const bool copied =
            ring == quorRing::kMarket
                ? _dataQuote->copyMktFromCache(item.slot, &carried->locator, *static_cast<tagMARKETDATABase*>(record))
                : _dataQuote->copyMinFromCache(item.slot, &carried->locator, *static_cast<tagMinuteDataBase*>(record));
        if (!copied) continue;
        carried->ring = ring;
        carried->record = record;
    }
}

}  // namespace

LiveBlock* liveBlockNew(const void* sender, HWND window, UINT message, const LiveItem* items, uint32_t count) {
    if (!items || count == 0) return nullptr;
    size_t recordBytes = 0;
    for (uint32_t i = 0; i < count; ++i) {
        quorRing ring;
        recordBytes = std::max(recordBytes, RecordBytesOf(items[i].command, &ring));
    }
    const size_t carryBytes = recordBytes ? (sizeof(quorCarriedWrite) + recordBytes + 7) / 8 * 8 : 0;
    const size_t perItem = sizeof(LiveItem) + carryBytes;
    if (count > (UINT32_MAX - sizeof(LiveBlock) - 8) / perItem) return nullptr;
    const size_t bytes = carryBytes ? CopiesOffset(count) + (size_t)count * carryBytes
                                    : sizeof(LiveBlock) + (size_t)count * sizeof(LiveItem);
    auto* block = static_cast<LiveBlock*>(std::malloc(bytes));
    if (!block) return nullptr;
    block->window = window;
    block->message = message;
    block->sender = sender;
    block->count = count;
    block->carryBytes = (uint32_t)carryBytes;
    std::memcpy(block->items(), items, (size_t)count * sizeof(LiveItem));
    if (carryBytes) CarryWrites(*block);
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

LiveCarry::LiveCarry(const LiveBlock& block, uint32_t index) {
    if (!block.carryBytes || index >= block.count) return;
    const quorCarriedWrite* carried = CarriedAt(block, index);
    if (!carried->record) return;
    m_previous = quorCarryWrite(carried);
    m_set = true;
}

LiveCarry::~LiveCarry() {
    if (m_set) quorCarryWrite(static_cast<const quorCarriedWrite*>(m_previous));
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
