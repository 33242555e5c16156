// The four per-instrument arrays of every market and the two snapshot rings.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "quordatacache.h"
#include "unique_handle.h"

// ---- per-instrument arrays -------------------------------------------------------------------

int quorQuoteData::GetOne(int kind, size_t size, int market, int position, void* out) {
    if (!ValidMarket(market) || !out) return -1;
    quor::scoped_lock lock(Lock(market));
    const Array& a = m_arrays[kind][market];
    if (!a.data || position < 0 || position >= m_count[market] || position >= a.capacity) return -1;
    memcpy(out, a.data.get() + (size_t)position * size, size);
    return 1;
}

int quorQuoteData::SetOne(int kind, size_t size, int market, int position, const void* in) {
    if (!ValidMarket(market)) return -1;
    quor::scoped_lock lock(Lock(market));
    Array& a = m_arrays[kind][market];
    if (!a.data || position < 0 || position >= m_count[market] || position >= a.capacity) return -1;
    memcpy(a.data.get() + (size_t)position * size, in, size);
    return 1;
}

int quorQuoteData::GetAll(int kind, size_t size, int market, void* out, int outCapacity) {
    if (!ValidMarket(market) || !out) return -1;
    quor::scoped_lock lock(Lock(market));
    const Array& a = m_arrays[kind][market];
    int count = m_count[market];
    if (!a.data || count > a.capacity || count > outCapacity) return -1;
    memcpy(out, a.data.get(), (size_t)count * size);
    return 1;
}

int quorQuoteData::SetAll(int kind, size_t size, int market, const void* in, int count, int capacity) {
    if (!ValidMarket(market) || count < 0 || count > capacity || capacity > kQuorMaxCodeList) return -1;
    Block<char> data = Calloc<char>((size_t)capacity * size, 100);
    if (!data) return -1;
    if (in && count > 0) memcpy(data.get(), in, (size_t)count * size);
    {
        quor::scoped_lock lock(Lock(market));
        Array& a = m_arrays[kind][market];
        a.data.swap(data);
        a.capacity = capacity;
    }
    return 1;   // the old array goes with `data`, outside the lock
}

#define QUOR_ARRAY_FAMILY(Name, Record, Kind)                                                       \
    int quorQuoteData::Get##Name##ByIndex(int market, int position, Record& out) {                  \
        return GetOne(Kind, sizeof(Record), market, position, &out);                                 \
    }                                                                                                \
    int quorQuoteData::Set##Name##ByIndex(int market, int position, const Record& in) {             \
        return SetOne(Kind, sizeof(Record), market, position, &in);                                  \
    }                                                                                                \
    int quorQuoteData::Get##Name(int market, Record* out, int outCapacity) {                         \
        return GetAll(Kind, sizeof(Record), market, out, outCapacity);                               \
    }                                                                                                \
    int quorQuoteData::Get##Name(int market, Record* out) {                                         \
        return GetAll(Kind, sizeof(Record), market, out, INT_MAX);                                   \
    }                                                                                                \
    int quorQuoteData::Set##Name(int market, const Record* in, int count, int capacity) {            \
        return SetAll(Kind, sizeof(Record), market, in, count, capacity);                            \
    }

QUOR_ARRAY_FAMILY(MarketSnapShot, tagMARKETDATABase, kSnapshots)
QUOR_ARRAY_FAMILY(MinuteSnapShot, tagMinuteDataBase, kMinuteSnapshots)
QUOR_ARRAY_FAMILY(MarketMoneyflow, tagMarketMFlowBase, kMarketFlow)
QUOR_ARRAY_FAMILY(MinuteMoneyflow, tagMinuteMFlowBase, kMinuteFlow)

#undef QUOR_ARRAY_FAMILY

// ---- snapshot rings --------------------------------------------------------------------------
// Slot 0 is never written: the counter steps before each write and returns to 0 after the last
// slot. Writes and reads copy under the ring's lock, so a reader never sees half a snapshot, and
// a read checks that the slot still belongs to the instrument of the reader's locator.

namespace {

tagItemIndex2 MakeLocator(tagItemIndex item, long slot) {
    return (tagItemIndex2)((item >> 14) & 0x1F) | ((tagItemIndex2)((item >> 19) & 0x1FFF) << 5) |
           ((tagItemIndex2)(slot & 0xFFFF) << 18);
}

template <class Record>
long CacheInRing(CRITICAL_SECTION* cs, long& counter, long lastSlot, Record* ring, tagItemIndex2* locators,
                 const tagItemIndex* item, const Record& record) {
    if (!item || !ring || !locators) return 0;
    quor::scoped_lock lock(cs);
    long slot = ++counter;
    locators[slot] = MakeLocator(*item, slot);
    memcpy(&ring[slot], &record, sizeof(Record));
    if (counter >= lastSlot) counter = 0;
    return slot;
}

template <class Record>
bool ReadFromRing(CRITICAL_SECTION* cs, long slots, const Record* ring, const tagItemIndex2* locators,
                  tagItemIndex2 locator, Record& out) {
    uint64_t slot = (locator >> 18) & 0xFFFF;
    if (!ring || !locators || slot >= (uint64_t)slots) return false;
    quor::scoped_lock lock(cs);
    if (locators[slot] != locator) return false;   // rewritten since the locator was read
    memcpy(&out, &ring[slot], sizeof(Record));
    return true;
}

bool LocatorOf(CRITICAL_SECTION* cs, long slots, const tagItemIndex2* locators, unsigned long slot,
               tagItemIndex2* out) {
    if (!out || !locators || slot >= (unsigned long)slots) return false;
    quor::scoped_lock lock(cs);
    *out = locators[slot];
    return true;
}

}  // namespace

long quorQuoteData::cacheMktSnapshot(const tagItemIndex* item, const tagMARKETDATABase& snapshot) {
    return CacheInRing(m_mktRingLock.native(), m_mktCounter, kQuorMarketRingSlots - 1, m_mktRing.get(), m_mktLocators.get(), item,
                       snapshot);
}

long quorQuoteData::cacheMinSnapshot(const tagItemIndex* item, const tagMinuteDataBase& minute) {
    return CacheInRing(m_minRingLock.native(), m_minCounter, kQuorMinuteRingSlots - 1, m_minRing.get(), m_minLocators.get(), item,
                       minute);
}

bool quorQuoteData::getMktItemPointerByIndex(unsigned long slot, tagItemIndex2* out) {
    return LocatorOf(m_mktRingLock.native(), kQuorMarketRingSlots, m_mktLocators.get(), slot, out);
}

bool quorQuoteData::getMinItemPointerByIndex(unsigned long slot, tagItemIndex2* out) {
    return LocatorOf(m_minRingLock.native(), kQuorMinuteRingSlots, m_minLocators.get(), slot, out);
}

bool quorQuoteData::getMktSnapshotFromCache(tagItemIndex2 locator, tagMARKETDATABase& out) {
    return ReadFromRing(m_mktRingLock.native(), kQuorMarketRingSlots, m_mktRing.get(), m_mktLocators.get(), locator, out);
}

bool quorQuoteData::getMinSnapshotFromCache(tagItemIndex2 locator, tagMinuteDataBase& out) {
    return ReadFromRing(m_minRingLock.native(), kQuorMinuteRingSlots, m_minRing.get(), m_minLocators.get(), locator, out);
}

int quorQuoteData::getTMSectionFromTimestamp(int market, long tenths) {
    return market == 6 && tenths > 612000 ? 1 : 2;
}
