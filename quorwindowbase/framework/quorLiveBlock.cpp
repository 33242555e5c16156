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

void FreeBlock(LiveBlock* block);   // the block and the copies it brought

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
    for (LiveBlock* block : freed) FreeBlock(block);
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

// The copies are kept in chunks of this many items, each a heap block of a few tens of KB: one
// allocation for a large block's copies would be megabytes of fresh pages every pass, which cost
// far more than the copying itself.
constexpr uint32_t kCopiesPerChunk = 64;

uint32_t ChunksOf(const LiveBlock& block) {
    return block.carryBytes ? (block.count + kCopiesPerChunk - 1) / kCopiesPerChunk : 0;
}

// The chunk pointers follow the items.
unsigned char** Chunks(const LiveBlock& block) {
    return reinterpret_cast<unsigned char**>(const_cast<LiveItem*>(block.items() + block.count));
}

// Item `index`'s copy: the store's carried write (record null: no copy) with its record after it;
// null when its chunk could not be had.
quorCarriedWrite* CarriedAt(const LiveBlock& block, uint32_t index) {
    unsigned char* chunk = Chunks(block)[index / kCopiesPerChunk];
    return chunk ? reinterpret_cast<quorCarriedWrite*>(chunk + (size_t)(index % kCopiesPerChunk) * block.carryBytes)
                 : nullptr;
}

void FreeBlock(LiveBlock* block) {
    if (!block) return;
    for (uint32_t c = 0; c < ChunksOf(*block); ++c) std::free(Chunks(*block)[c]);
    std::free(block);
}

// Copies each item's write out of the ring while it still holds it.
void CarryWrites(LiveBlock& block) {
    for (uint32_t c = 0; c < ChunksOf(block); ++c) {
        const uint32_t items = std::min(kCopiesPerChunk, block.count - c * kCopiesPerChunk);
        Chunks(block)[c] = static_cast<unsigned char*>(std::malloc((size_t)items * block.carryBytes));
    }
    for (uint32_t i = 0; i < block.count; ++i) {
        quorCarriedWrite* carried = CarriedAt(block, i);
        if (!carried) continue;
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
    // Each copy starts 8-byte aligned (the carried write holds a 64-bit locator).
    const size_t carryBytes = recordBytes ? (sizeof(quorCarriedWrite) + recordBytes + 7) / 8 * 8 : 0;
    if (count > (UINT32_MAX - sizeof(LiveBlock)) / (sizeof(LiveItem) + sizeof(void*))) return nullptr;
    const size_t chunks = carryBytes ? (count + kCopiesPerChunk - 1) / kCopiesPerChunk : 0;
    auto* block = static_cast<LiveBlock*>(
        std::malloc(sizeof(LiveBlock) + (size_t)count * sizeof(LiveItem) + chunks * sizeof(unsigned char*)));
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
        FreeBlock(block);
        return nullptr;
    }
    return block;
}

LiveCarry::LiveCarry(const LiveBlock& block, uint32_t index) {
    if (!block.carryBytes || index >= block.count) return;
    const quorCarriedWrite* carried = CarriedAt(block, index);
    if (!carried || !carried->record) return;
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
    FreeBlock(block);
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
