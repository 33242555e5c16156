// The subscription registry: reference counts of tick subscriptions per owner window and
// instrument, and the tick and minute queues that the main program's pump threads drain.
#include "quorsocketcomm.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

extern "C" {
// The tick lock covers both g_tickQueue and g_tickRegistry, the minute lock covers g_minuteQueue.
// The two money-flow locks guard no data here; their functions just enter and leave them.
CRITICAL_SECTION quor_hqticksubscribe_cs;
CRITICAL_SECTION quor_hqminutesubscribe_cs;
CRITICAL_SECTION quor_mflowticksubscribe_cs;
CRITICAL_SECTION quor_mflowminutesubscribe_cs;
}

namespace {

// The exported locks live exactly as long as the library: whoever calls in finds them ready.
struct ExportedLocks {
    ExportedLocks() {
        ::InitializeCriticalSection(&quor_hqticksubscribe_cs);
        ::InitializeCriticalSection(&quor_hqminutesubscribe_cs);
        ::InitializeCriticalSection(&quor_mflowticksubscribe_cs);
        ::InitializeCriticalSection(&quor_mflowminutesubscribe_cs);
    }
    ~ExportedLocks() {
        ::DeleteCriticalSection(&quor_hqticksubscribe_cs);
        ::DeleteCriticalSection(&quor_hqminutesubscribe_cs);
        ::DeleteCriticalSection(&quor_mflowticksubscribe_cs);
        ::DeleteCriticalSection(&quor_mflowminutesubscribe_cs);
    }
} g_locks;

// Applied in CancelPairs for tick batches: market 29 passes, 30 is dropped. The single-item call
// and the minute calls don't check it.
constexpr int kTickMarketLimit = 30;   // tick batches carry markets below this only

// Defined after g_locks in the same source, so the queues and the registry are built after the
// locks and destroyed before them.
std::deque<tagSubscribeItem> g_tickQueue;
std::deque<tagSubscribeItem> g_minuteQueue;
// owner window -> instrument key -> reference count (> 0)
std::map<uint32_t, std::map<std::string, int>> g_tickRegistry;

bool HasCode(const tagSubscribeItem& item) { return item.code[0] != 0; }
// Actions outside these two neither change a count nor cancel against another item.
bool IsCounted(const tagSubscribeItem& item) {
    return item.action == kSubscribeActionAdd || item.action == kSubscribeActionRemove;
}

// Market 1 with code "600000" gives "1_600000". The precision stops the read at the end of the
// code field, so a code filling it without a terminator is still handled.
std::string InstrumentKey(const tagSubscribeItem& item) {
    char text[40];
    snprintf(text, sizeof text, "%d_%.*s", item.market, (int)sizeof item.code, item.code);
    return text;
}

// Registry update of one tick item; false when the item must not be queued (an unsubscription
// while another holder in the same window still needs the instrument).
bool UpdateRegistry(const tagSubscribeItem& item) {
    // An item without a code has no instrument to count, so it goes straight to the queue.
    if (!HasCode(item)) return true;
    const std::string key = InstrumentKey(item);
    auto owner = g_tickRegistry.find(item.owner);
    if (owner == g_tickRegistry.end()) {
        if (item.action == kSubscribeActionAdd) g_tickRegistry[item.owner][key] = 1;
        // A window with no counts has nothing to hold back: its unsubscription is queued although
        // no subscription was recorded.
        return true;
    }
    auto& counts = owner->second;
    bool queue = true;
    if (item.action == kSubscribeActionAdd) {
        ++counts[key];
    } else if (item.action == kSubscribeActionRemove) {
        auto found = counts.find(key);
        if (found != counts.end()) {
            // With a count of 2, the first unsubscription leaves 1 and is held back; the next
            // reaches 0, removes the entry and is queued. Erasing at 0 keeps every stored count
            // positive.
            if (--found->second > 0) queue = false;
            else counts.erase(found);
        }
    }
    // Drops the window with its last instrument, so closed windows don't pile up in the map.
    // `counts` refers into the erased entry and must not be used after this.
    if (counts.empty()) g_tickRegistry.erase(owner);
    return queue;
}

// The caller holds quor_hqticksubscribe_cs, because the count and the queue have to change as one
// step.
void SingleTick(const tagSubscribeItem& item) {
    if (!HasCode(item) && IsCounted(item)) return;
    if (!UpdateRegistry(item)) return;
    g_tickQueue.push_back(item);
}

void ReportCustom(const char* format, const tagSubscribeItem& item) {
    // The conversion gets an explicit length and writes no terminator; the zero fill and the spare
    // 21st element supply it.
    wchar_t code[21] = {};
    ::MultiByteToWideChar(CP_ACP, 0, item.code, (int)strnlen(item.code, sizeof item.code), code, 20);
    wchar_t wideFormat[80];
    ::MultiByteToWideChar(CP_ACP, 0, format, -1, wideFormat, 80);
    wchar_t line[160];
    _snwprintf(line, 159, wideFormat, code);
    // _snwprintf leaves the text unterminated when it fills the limit.
    line[159] = 0;
    ::OutputDebugStringW(line);
}

// Which items of a batch survive: per owner and instrument, a subscription and an
// unsubscription that follow each other in the batch cancel (the tick batch also cancels an
// unsubscription followed by a subscription). What is left is the net action, in order.
std::vector<bool> CancelPairs(const tagSubscribeItem* items, int count, bool tick) {
    std::vector<bool> keep((size_t)count, true);
    // Each list works as a stack. Add, add, remove keeps the first add, because the remove cancels
    // the nearest one. In a tick batch add, remove, add keeps the last; in a minute batch remove,
    // add keeps both.
    std::map<std::string, std::vector<int>> pending;   // key -> indexes of kept 0/1 items, in order
    for (int i = 0; i < count; ++i) {
        const tagSubscribeItem& item = items[i];
        // Items dropped here never enter a stack, so they can't cancel a valid one.
        if ((tick && item.market >= kTickMarketLimit) || (!HasCode(item) && IsCounted(item))) {
            keep[(size_t)i] = false;
            continue;
        }
        if (!IsCounted(item)) continue;
        char owner[16];
        // Eight hex digits and a colon give the owner a fixed width, so two different owner and
        // instrument pairs can't form the same key.
        snprintf(owner, sizeof owner, "%08x:", item.owner);
        auto& stack = pending[owner + InstrumentKey(item)];
        if (!stack.empty()) {
            const uint8_t last = items[stack.back()].action;
            const bool cancels = item.action == kSubscribeActionRemove ? last == kSubscribeActionAdd
                                                                     : tick && last == kSubscribeActionRemove;
            if (cancels) {
                keep[(size_t)stack.back()] = false;
                keep[(size_t)i] = false;
                // Uncovers the item before the pair, which a later opposite action can then
                // cancel.
                stack.pop_back();
                continue;
            }
        }
        stack.push_back(i);
    }
    return keep;
}

// Appends a version item directly, bypassing the registry, so counts stay as they are. Owner and
// the other unset fields are zero, and a null code leaves the code empty. Takes no lock itself.
void PushVersion(std::deque<tagSubscribeItem>& queue, int kind, int market, const char* code, long version,
                 unsigned long slot) {
    tagSubscribeItem item = {};
    item.market = (uint8_t)market;
    item.action = kSubscribeActionVersion;
    if (code) memcpy(item.code, code, strnlen(code, sizeof item.code - 1));   // zero fill terminates
    item.version = (int32_t)version;
    item.kind = (uint8_t)kind;
    item.slot = (uint32_t)slot;
    queue.push_back(item);
}

bool Pop(std::deque<tagSubscribeItem>& queue, CRITICAL_SECTION* cs, tagSubscribeItem& item) {
    // The empty test and the removal share one lock, so two threads popping at once can't take the
    // same item.
    quor::scoped_lock lock(cs);
    if (queue.empty()) return false;
    item = queue.front();
    queue.pop_front();
    return true;
}

// Waits until no other thread holds the lock, then releases it at once; no state changes.
void Touch(CRITICAL_SECTION* cs) {
    quor::scoped_lock lock(cs);
}

}  // namespace

void quor_subscribeHQTick(tagSubscribeItem& item) {
    if (!HasCode(item) && IsCounted(item)) return;
    quor::scoped_lock lock(&quor_hqticksubscribe_cs);   // the registry is guarded with the queue
    SingleTick(item);
}

void quor_subscribeHQTick(tagSubscribeItem* items, int count) {
    if (!items || count <= 0) return;
    // Held for the whole batch, so a popping thread sees none of it until all surviving items are
    // queued.
    quor::scoped_lock lock(&quor_hqticksubscribe_cs);
    const std::vector<bool> keep = CancelPairs(items, count, true);
    for (int i = 0; i < count; ++i) {
        if (!keep[(size_t)i]) continue;
        // Tested after pairs have cancelled, so a custom item can still cancel another. A
        // surviving one is written to the debug output and is neither counted nor queued.
        if (items[i].custom == 1) {
            ReportCustom("===============subtick-custom symbol,%s===============\r\n", items[i]);
            continue;
        }
        // Survivors still pass the registry: a net unsubscription is held back while the window's
        // count stays above 0.
        SingleTick(items[i]);
    }
}

void quor_subscribeHQMinute(tagSubscribeItem& item) {
    if (!HasCode(item) && IsCounted(item)) return;
    quor::scoped_lock lock(&quor_hqminutesubscribe_cs);
    // Minute items have no reference count; repeated subscriptions are all queued.
    g_minuteQueue.push_back(item);
}

void quor_subscribeHQMinute(tagSubscribeItem* items, int count) {
    if (!items || count <= 0) return;
    quor::scoped_lock lock(&quor_hqminutesubscribe_cs);
    // False lifts the market limit and keeps an unsubscription followed by a subscription, both in
    // order.
    const std::vector<bool> keep = CancelPairs(items, count, false);
    for (int i = 0; i < count; ++i) {
        if (!keep[(size_t)i]) continue;
        if (items[i].custom == 1) {
            ReportCustom("===============submin-custom symbol,%s===============\r\n", items[i]);
            continue;
        }
        g_minuteQueue.push_back(items[i]);
    }
}

void quor_updateHQTickVersion(int kind, int market, char* code, long version, unsigned long slot) {
    PushVersion(g_tickQueue, kind, market, code, version, slot);
}

void quor_updateHQMinuteVersion(int kind, int market, char* code, long version, unsigned long slot) {
    PushVersion(g_minuteQueue, kind, market, code, version, slot);
}

// Subscriptions and version updates share this queue and come out in the order they were pushed.
bool quor_popSubscribeHQTickData(tagSubscribeItem& item) {
    return Pop(g_tickQueue, &quor_hqticksubscribe_cs, item);
}

bool quor_popSubscribeHQMinuteData(tagSubscribeItem& item) {
    return Pop(g_minuteQueue, &quor_hqminutesubscribe_cs, item);
}

void quor_subscribeMFlowTick(tagSubscribeItem&) { Touch(&quor_mflowticksubscribe_cs); }
void quor_subscribeMFlowTick(tagSubscribeItem*, int) { Touch(&quor_mflowticksubscribe_cs); }
void quor_updateMFlowTickVersion(int, char*, long) { Touch(&quor_mflowticksubscribe_cs); }
void quor_subscribeMFlowMinute(tagSubscribeItem&) { Touch(&quor_mflowminutesubscribe_cs); }
void quor_subscribeMFlowMinute(tagSubscribeItem*, int) { Touch(&quor_mflowminutesubscribe_cs); }
void quor_updateMFlowMinuteVersion(int, char*, long) { Touch(&quor_mflowminutesubscribe_cs); }
bool quor_popSubscribeMFlowTickData(tagSubscribeItem&) {
    Touch(&quor_mflowticksubscribe_cs);
    // Reports an empty queue, so a loop that drains until false stops at once.
    return false;
}
bool quor_popSubscribeMFlowMinuteData(tagSubscribeItem&) {
    Touch(&quor_mflowminutesubscribe_cs);
    return false;
}
