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
    // The code list's count and the array's capacity are set by separate calls, so both bound the
    // position: with 500 codes and an array of 480, position 490 is refused.
    if (!a.data || position < 0 || position >= m_count[market] || position >= a.capacity) return -1;
    memcpy(out, a.data.get() + (size_t)position * size, size);
    return 1;
}

int quorQuoteData::SetOne(int kind, size_t size, int market, int position, const void* in) {
    if (!ValidMarket(market)) return -1;
    quor::scoped_lock lock(Lock(market));
    Array& a = m_arrays[kind][market];
    // Nothing is allocated here: until SetAll has installed an array for this kind and market,
    // single writes return -1.
    if (!a.data || position < 0 || position >= m_count[market] || position >= a.capacity) return -1;
    memcpy(a.data.get() + (size_t)position * size, in, size);
    return 1;
}

int quorQuoteData::GetAll(int kind, size_t size, int market, void* out, int outCapacity) {
    if (!ValidMarket(market) || !out) return -1;
    quor::scoped_lock lock(Lock(market));
    const Array& a = m_arrays[kind][market];
    int count = m_count[market];
    // The whole list is copied or nothing. The count is that of the code list, so codes appended
    // beyond this array's capacity make the call fail until SetAll installs a larger array. A
    // count of 0 succeeds and copies nothing.
    if (!a.data || count > a.capacity || count > outCapacity) return -1;
    memcpy(out, a.data.get(), (size_t)count * size);
    return 1;
}

int quorQuoteData::SetAll(int kind, size_t size, int market, const void* in, int count, int capacity) {
    // The capacity, not the count, sizes the array, which leaves room for codes appended to the
    // list later.
    if (!ValidMarket(market) || count < 0 || count > capacity || capacity > kQuorMaxCodeList) return -1;
    // Allocation and copying happen before the lock is taken, so other users of the market wait
    // only for the swap, and a failed allocation leaves the old array in place.
    Block<char> data = Calloc<char>((size_t)capacity * size, 100);
    if (!data) return -1;
    // A null `in` skips the copy, but the new array is still installed.
    if (in && count > 0) memcpy(data.get(), in, (size_t)count * size);
    {
        quor::scoped_lock lock(Lock(market));
        Array& a = m_arrays[kind][market];
        a.data.swap(data);
        a.capacity = capacity;
    }
    return 1;   // the old array goes with `data`, outside the lock
}

// Generates the five typed accessors of one record type. They share one kind and one
// sizeof(Record), which keeps the byte offsets in the untyped helpers consistent. The overload
// without a capacity passes INT_MAX, so its caller's buffer must have room for every code of the
// market.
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
// Every write has a number, counted up from 1 (after LONG_MAX, from 1 again); its low bits name
// the slot, and the slot's locator keeps the whole number. Writes and reads copy under the ring's
// lock, so a reader never sees half a snapshot, and a read checks that the slot still holds the
// write the reader was told about: a reader that fell a ring behind is refused, never handed a
// later write in its place.

namespace {

// The low 18 bits of a locator hold the packed item (5 + 13 bits); the write number starts above
// them.
constexpr int kNumberShift = 18;

// Moves item bits 14..18 to bits 0..4 and bits 19..31 to bits 5..17; the item's low 14 bits are
// dropped. With 3 in the first field, 2 in the second and write number 1, the locator is 3 + 64 +
// 262144 = 262211.
tagItemIndex2 MakeLocator(tagItemIndex item, long number) {
    return (tagItemIndex2)((item >> 14) & 0x1F) | ((tagItemIndex2)((item >> 19) & 0x1FFF) << 5) |
           ((tagItemIndex2)(unsigned long)number << kNumberShift);
}

template <long Slots>
size_t SlotOf(uint64_t number) {
    // Masking equals the remainder only for a power of two. With 8 slots, writes 1..7 take slots
    // 1..7, write 8 takes slot 0 and write 9 takes slot 1 again.
    static_assert(Slots > 0 && (Slots & (Slots - 1)) == 0, "a ring of a power of two slots");
    return (size_t)(number & (uint64_t)(Slots - 1));
}

template <long Slots, class Record>
long CacheInRing(CRITICAL_SECTION* cs, long& counter, Record* ring, tagItemIndex2* locators, const tagItemIndex* item,
                 const Record& record) {
    // 0 reports failure and can't be mistaken for a write, since numbers start at 1. The counter
    // isn't advanced, so no number is lost.
    if (!item || !ring || !locators) return 0;
    quor::scoped_lock lock(cs);
    // The limit is tested before adding, because overflowing a signed long is undefined.
    const long number = counter == LONG_MAX ? 1 : counter + 1;
    counter = number;
    const size_t slot = SlotOf<Slots>((uint64_t)number);
    locators[slot] = MakeLocator(*item, number);
    memcpy(&ring[slot], &record, sizeof(Record));
    return number;
}

template <long Slots, class Record>
bool ReadFromRing(CRITICAL_SECTION* cs, const Record* ring, const tagItemIndex2* locators, tagItemIndex2 locator,
                  Record& out) {
    const uint64_t number = locator >> kNumberShift;
    // CacheInRing never issues a number above LONG_MAX, so such a locator is refused before the
    // ring is touched.
    if (!ring || !locators || number > (uint64_t)LONG_MAX) return false;
    const size_t slot = SlotOf<Slots>(number);
    quor::scoped_lock lock(cs);
    // The whole locator is compared, so the item bits must match as well as the write number.
    if (locators[slot] != locator) return false;   // written again since the locator was read
    memcpy(&out, &ring[slot], sizeof(Record));
    return true;
}

template <long Slots>
bool LocatorOf(CRITICAL_SECTION* cs, const tagItemIndex2* locators, unsigned long number, tagItemIndex2* out) {
    if (!out || !locators || number > (unsigned long)LONG_MAX) return false;
    const size_t slot = SlotOf<Slots>(number);
    quor::scoped_lock lock(cs);
    // With 8 slots, asking for write 3 after write 11 finds 11 in slot 3 and fails.
    if ((locators[slot] >> kNumberShift) != number) return false;   // the ring has come round since
    *out = locators[slot];
    return true;
}

// Fetches locator and record under a single lock. Calling LocatorOf and then ReadFromRing would
// leave a gap in which the slot could be written again.
template <long Slots, class Record>
bool CopyFromRing(CRITICAL_SECTION* cs, long counter, long& lagMax, const Record* ring, const tagItemIndex2* locators,
                  unsigned long number, tagItemIndex2* locator, Record& out) {
    if (!locator || !ring || !locators || number == 0 || number > (unsigned long)LONG_MAX) return false;
    const size_t slot = SlotOf<Slots>(number);
    quor::scoped_lock lock(cs);
    // How far the copier is behind the writer (the numbers start at 1 again after LONG_MAX).
    const long lag = counter >= (long)number ? counter - (long)number : LONG_MAX - (long)number + counter;
    // Updated before the slot is checked, so a copy that is refused because its slot was reused
    // still counts towards the maximum.
    if (lag > lagMax) lagMax = lag;
    if ((locators[slot] >> kNumberShift) != number) return false;
    *locator = locators[slot];
    memcpy(&out, &ring[slot], sizeof(Record));
    return true;
}

// Each thread has its own pointer, so it needs no lock. Only the address is kept: the write it
// points to must outlive its time here.
thread_local const quorCarriedWrite* t_carried = nullptr;

// The calling thread's carried write of `ring` when it is write `number` (or has `locator`).
const quorCarriedWrite* CarriedNumber(quorRing ring, unsigned long number) {
    // The ring is compared too, because the market and minute rings count separately and the same
    // number can occur in both.
    const quorCarriedWrite* c = t_carried;
    return c && c->ring == ring && c->record && (uint64_t)(c->locator >> kNumberShift) == (uint64_t)number &&
                   number != 0
               ? c
               : nullptr;
}

// Matches the full locator, item bits included, where CarriedNumber looks at the number alone.
const quorCarriedWrite* CarriedLocator(quorRing ring, tagItemIndex2 locator) {
    const quorCarriedWrite* c = t_carried;
    return c && c->ring == ring && c->record && c->locator == locator && locator != 0 ? c : nullptr;
}

}  // namespace

// The previous pointer is returned so that a caller can put it back afterwards, which lets carried
// writes nest; passing null ends the carrying.
const quorCarriedWrite* quorCarryWrite(const quorCarriedWrite* write) {
    const quorCarriedWrite* previous = t_carried;
    t_carried = write;
    return previous;
}

// The returned number is what getMktItemPointerByIndex and copyMktFromCache take to find this
// snapshot again.
long quorQuoteData::cacheMktSnapshot(const tagItemIndex* item, const tagMARKETDATABase& snapshot) {
    return CacheInRing<kQuorMarketRingSlots>(m_mktRingLock.native(), m_mktCounter, m_mktRing.get(), m_mktLocators.get(),
                                             item, snapshot);
}

long quorQuoteData::cacheMinSnapshot(const tagItemIndex* item, const tagMinuteDataBase& minute) {
    return CacheInRing<kQuorMinuteRingSlots>(m_minRingLock.native(), m_minCounter, m_minRing.get(), m_minLocators.get(),
                                             item, minute);
}

bool quorQuoteData::getMktItemPointerByIndex(unsigned long slot, tagItemIndex2* out) {
    // Despite its name, `slot` is a write number. A carried write is answered without the ring's
    // lock, even if its slot has since been reused. A null `out` skips this branch and is refused
    // by LocatorOf.
    if (const quorCarriedWrite* c = out ? CarriedNumber(quorRing::kMarket, slot) : nullptr) {
        *out = c->locator;
        return true;
    }
    return LocatorOf<kQuorMarketRingSlots>(m_mktRingLock.native(), m_mktLocators.get(), slot, out);
}

bool quorQuoteData::getMinItemPointerByIndex(unsigned long slot, tagItemIndex2* out) {
    if (const quorCarriedWrite* c = out ? CarriedNumber(quorRing::kMinute, slot) : nullptr) {
        *out = c->locator;
        return true;
    }
    return LocatorOf<kQuorMinuteRingSlots>(m_minRingLock.native(), m_minLocators.get(), slot, out);
}

bool quorQuoteData::getMktSnapshotFromCache(tagItemIndex2 locator, tagMARKETDATABase& out) {
    // The locator obtained from getMktItemPointerByIndex for a carried write matches here as well,
    // so both steps are served from the same carried record.
    if (const quorCarriedWrite* c = CarriedLocator(quorRing::kMarket, locator)) {
        // The record is untyped; the ring tag alone says which structure it points to, so a write
        // tagged kMarket must carry a full tagMARKETDATABase.
        memcpy(&out, c->record, sizeof out);
        return true;
    }
    return ReadFromRing<kQuorMarketRingSlots>(m_mktRingLock.native(), m_mktRing.get(), m_mktLocators.get(), locator, out);
}

bool quorQuoteData::getMinSnapshotFromCache(tagItemIndex2 locator, tagMinuteDataBase& out) {
    // As in the market version, only a write tagged for this ring is accepted, since its bytes are
    // copied as a tagMinuteDataBase.
    if (const quorCarriedWrite* c = CarriedLocator(quorRing::kMinute, locator)) {
        memcpy(&out, c->record, sizeof out);
        return true;
    }
    return ReadFromRing<kQuorMinuteRingSlots>(m_minRingLock.native(), m_minRing.get(), m_minLocators.get(), locator, out);
}

// Reads the ring itself and ignores any carried write, so an overwritten number fails here even
// when the getters above could still serve it.
bool quorQuoteData::copyMktFromCache(unsigned long number, tagItemIndex2* locator, tagMARKETDATABase& out) {
    return CopyFromRing<kQuorMarketRingSlots>(m_mktRingLock.native(), m_mktCounter, m_mktCopyLagMax, m_mktRing.get(),
                                              m_mktLocators.get(), number, locator, out);
}

bool quorQuoteData::copyMinFromCache(unsigned long number, tagItemIndex2* locator, tagMinuteDataBase& out) {
    return CopyFromRing<kQuorMinuteRingSlots>(m_minRingLock.native(), m_minCounter, m_minCopyLagMax, m_minRing.get(),
                                              m_minLocators.get(), number, locator, out);
}

int quorQuoteData::getTMSectionFromTimestamp(int market, long tenths) {
    // The limit itself belongs to section 2: in market 6, 612000 gives 2 and 612001 gives 1. Other
    // markets get 2 at any time.
    return market == 6 && tenths > 612000 ? 1 : 2;
}

// Takes the lock of the ring asked for, the one CopyFromRing holds while it raises that maximum.
// Any value other than kMinute is answered for the market ring.
long quorQuoteData::copyLagMax(quorRing ring) {
    if (ring == quorRing::kMinute) {
        quor::scoped_lock lock(m_minRingLock.native());
        return m_minCopyLagMax;
    }
    quor::scoped_lock lock(m_mktRingLock.native());
    return m_mktCopyLagMax;
}
