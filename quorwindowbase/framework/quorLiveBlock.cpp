#include "quorLiveBlock.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <deque>
#include <unordered_map>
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
    std::unordered_set<const LiveBundle*> bundles;
    std::unordered_map<DWORD, HWND> carriers;   // thread -> its carrier
};

Registry& Blocks() {
    static Registry* registry = new Registry;   // never destroyed: threads may post until the end
    return *registry;
}

// The registered block or bundle behind `lParam` if it is for `window`, taken out of the registry
// (never read unless the registry holds it).
template <typename T>
T* TakeRegistered(std::unordered_set<const T*> Registry::*set, HWND T::*window, HWND wanted, LPARAM lParam) {
    const auto* candidate = reinterpret_cast<const T*>(lParam);
    Registry& r = Blocks();
    quor::scoped_lock lock(r.lock);
    auto found = (r.*set).find(candidate);
    if (found == (r.*set).end() || (*found)->*window != wanted) return nullptr;
    (r.*set).erase(found);
    return const_cast<T*>(candidate);
}

// Takes out of `set` every entry that matches, into `freed`.
template <typename T, typename Match>
void TakeWhere(std::unordered_set<const T*>& set, Match match, std::vector<T*>& freed) {
    for (auto it = set.begin(); it != set.end();) {
        if (match(**it)) {
            freed.push_back(const_cast<T*>(*it));
            it = set.erase(it);
        } else {
            ++it;
        }
    }
}

// Frees the blocks and the bundles that match (a bundle only ever names blocks, which are freed
// as blocks of their own). Returns how many blocks.
template <typename MatchBlock, typename MatchBundle>
size_t ReclaimWhere(MatchBlock matchBlock, MatchBundle matchBundle) {
    std::vector<LiveBlock*> freed;
    std::vector<LiveBundle*> bundles;
    {
        Registry& r = Blocks();
        quor::scoped_lock lock(r.lock);
        TakeWhere(r.blocks, matchBlock, freed);
        TakeWhere(r.bundles, matchBundle, bundles);
    }
    for (LiveBlock* block : freed) FreeBlock(block);
    for (LiveBundle* bundle : bundles) std::free(bundle);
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
    return TakeRegistered(&Registry::blocks, &LiveBlock::window, window, lParam);
}

size_t liveBlockReclaim(HWND window) {
    return ReclaimWhere([window](const LiveBlock& b) { return b.window == window; },
                        [window](const LiveBundle& b) { return b.carrier == window; });
}

size_t liveBlockReclaimFrom(const void* sender) {
    return ReclaimWhere([sender](const LiveBlock& b) { return b.sender == sender; },
                        [sender](const LiveBundle& b) { return b.sender == sender; });
}

size_t liveBlocksOutstanding() {
    Registry& r = Blocks();
    quor::scoped_lock lock(r.lock);
    return r.blocks.size();
}

// ---- bundles and carriers ----------------------------------------------------------------------

LiveBundle* liveBundleNew(const void* sender, HWND carrier, const LiveBundleEntry* entries, uint32_t count) {
    if (!entries || count == 0 || count > (UINT32_MAX - sizeof(LiveBundle)) / sizeof(LiveBundleEntry)) return nullptr;
    auto* bundle = static_cast<LiveBundle*>(std::malloc(sizeof(LiveBundle) + (size_t)count * sizeof(LiveBundleEntry)));
    if (!bundle) return nullptr;
    bundle->carrier = carrier;
    bundle->sender = sender;
    bundle->count = count;
    std::memcpy(bundle->entries(), entries, (size_t)count * sizeof(LiveBundleEntry));
    Registry& r = Blocks();
    try {
        quor::scoped_lock lock(r.lock);
        r.bundles.insert(bundle);
    } catch (...) {
        std::free(bundle);
        return nullptr;
    }
    return bundle;
}

void liveBundleDelete(LiveBundle* bundle) {
    if (!bundle) return;
    {
        Registry& r = Blocks();
        quor::scoped_lock lock(r.lock);
        r.bundles.erase(bundle);
    }
    std::free(bundle);
}

LiveBundle* liveBundleTake(HWND carrier, LPARAM lParam) {
    return TakeRegistered(&Registry::bundles, &LiveBundle::carrier, carrier, lParam);
}

namespace {

const wchar_t kCarrierClass[] = L"quorLiveBlockCarrier";

// One block handed to its window. A window of another thread (never put in this thread's bundle
// by the fan-out) gets it posted, as it would have without the bundle: a call across threads
// could wait on a thread that waits on this one.
void HandOver(const LiveBundleEntry& entry) {
    const LPARAM block = reinterpret_cast<LPARAM>(entry.block);
    if (::IsWindow(entry.window) && ::GetWindowThreadProcessId(entry.window, nullptr) == ::GetCurrentThreadId()) {
        ::SendMessageW(entry.window, WM_LIVE_BLOCK, (WPARAM)entry.count, block);
        return;
    }
    if (::IsWindow(entry.window) && ::PostMessageW(entry.window, WM_LIVE_BLOCK, (WPARAM)entry.count, block)) return;
    liveBlockDelete(liveBlockTake(entry.window, block));   // its window is gone
}

// The bundles a carrier has taken and not yet handed over, oldest first. A window's handler that
// runs a message loop of its own may let the next bundle in before the one in hand is through:
// that one waits its turn here, so every window still gets its blocks in order.
thread_local std::deque<LiveBundleEntry>* t_handing = nullptr;

void HandOverBundle(HWND carrier, LPARAM lParam) {
    std::unique_ptr<LiveBundle, void (*)(LiveBundle*)> bundle(liveBundleTake(carrier, lParam), &liveBundleDelete);
    if (!bundle) return;
    if (t_handing) {   // a bundle is in hand further up this thread's stack
        t_handing->insert(t_handing->end(), bundle->entries(), bundle->entries() + bundle->count);
        return;
    }
    std::deque<LiveBundleEntry> waiting(bundle->entries(), bundle->entries() + bundle->count);
    bundle.reset();
    t_handing = &waiting;
    while (!waiting.empty()) {
        const LiveBundleEntry entry = waiting.front();
        waiting.pop_front();
        HandOver(entry);
    }
    t_handing = nullptr;
}

LRESULT CALLBACK CarrierProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_LIVE_BLOCK: HandOverBundle(hwnd, lParam); return 0;
    case WM_NCDESTROY: {
        {
            Registry& r = Blocks();
            quor::scoped_lock lock(r.lock);
            auto found = r.carriers.find(::GetCurrentThreadId());
            if (found != r.carriers.end() && found->second == hwnd) r.carriers.erase(found);
        }
        liveBlockReclaim(hwnd);   // its bundles (the blocks they name are their windows')
        break;
    }
    default: break;
    }
    return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The calling thread's carrier, made when it has none yet.
void MakeCarrier() {
    const DWORD thread = ::GetCurrentThreadId();
    Registry& r = Blocks();
    {
        quor::scoped_lock lock(r.lock);
        auto found = r.carriers.find(thread);
        // A thread id outlives its thread: a carrier of an ended thread with the same id is gone.
        if (found != r.carriers.end() && ::IsWindow(found->second) &&
            ::GetWindowThreadProcessId(found->second, nullptr) == thread)
            return;
    }
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    if (!::GetClassInfoExW(nullptr, kCarrierClass, &wc)) {
        wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &CarrierProc;
        wc.lpszClassName = kCarrierClass;
        ::RegisterClassExW(&wc);
    }
    const HWND carrier = ::CreateWindowExW(0, kCarrierClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (!carrier) return;   // its windows get their blocks one post each
    try {
        quor::scoped_lock lock(r.lock);
        r.carriers[thread] = carrier;
    } catch (...) {
        ::DestroyWindow(carrier);
    }
}

}  // namespace

HWND liveBlockCarrierOf(HWND window) {
    DWORD process = 0;
    const DWORD thread = window ? ::GetWindowThreadProcessId(window, &process) : 0;
    if (!thread || process != ::GetCurrentProcessId()) return nullptr;
    Registry& r = Blocks();
    quor::scoped_lock lock(r.lock);
    auto found = r.carriers.find(thread);
    return found == r.carriers.end() ? nullptr : found->second;
}

void liveBlockAccept(HWND window, bool accept) {
    if (!window) return;
    if (accept) {
        ::SetPropW(window, kAcceptProperty, reinterpret_cast<HANDLE>(1));
        if (::GetWindowThreadProcessId(window, nullptr) == ::GetCurrentThreadId()) MakeCarrier();
    } else {
        ::RemovePropW(window, kAcceptProperty);
    }
}

bool liveBlockAccepted(HWND window) { return window && ::GetPropW(window, kAcceptProperty) != nullptr; }
