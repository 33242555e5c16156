// Blocks of live updates bring copies of their ring writes: a window that takes its block after the
// store's ring has come round still reads the write it was told about, and nothing else.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <vector>

#include "quorcommands.h"
#include "quordatacache.h"
#include "quorLiveBlock.h"

namespace {

tagItemIndex Item(int market, int position) { return ((uint32_t)market << 14) | ((uint32_t)position << 19) | 1u; }

long WriteTick(const tagItemIndex& item, unsigned char stamp) {
    tagMARKETDATABase s;
    memset(&s, stamp, sizeof s);
    return _dataQuote->cacheMktSnapshot(&item, s);
}

long WriteMinute(const tagItemIndex& item, unsigned char stamp) {
    tagMinuteDataBase m;
    memset(&m, stamp, sizeof m);
    return _dataQuote->cacheMinSnapshot(&item, m);
}

// What a window reading item `slot` through the ring look-ups gets: the record's stamp and its
// instrument, or -1 when refused.
struct Read {
    int stamp = -1;
    int market = -1, position = -1;
};

Read ReadItem(uint32_t command, uint32_t slot) {
    Read r;
    tagItemIndex2 locator = 0;
    if (command == cmd_publishminute) {
        tagMinuteDataBase m;
        if (!_dataQuote->getMinItemPointerByIndex(slot, &locator) || !_dataQuote->getMinSnapshotFromCache(locator, m))
            return r;
        r.stamp = (unsigned char)m.close;
    } else {
        tagMARKETDATABase s;
        if (!_dataQuote->getMktItemPointerByIndex(slot, &locator) || !_dataQuote->getMktSnapshotFromCache(locator, s))
            return r;
        r.stamp = (unsigned char)s.last;
    }
    r.market = ItemIndex2Market(locator);
    r.position = ItemIndex2Position(locator);
    return r;
}

// Moves both rings a whole ring on.
void ComeRound() {
    const tagItemIndex other = Item(2, 7);
    for (long i = 0; i < kQuorMarketRingSlots; ++i) WriteTick(other, 0x77);
    for (long i = 0; i < kQuorMinuteRingSlots; ++i) WriteMinute(other, 0x77);
}

TEST(LiveBlockCopies, AWindowReadsItsOwnWritesAfterTheRingCameRound) {
    if (!_dataQuote) _dataQuote = new quorQuoteData();
    const HWND window = reinterpret_cast<HWND>(0x4321);
    const tagItemIndex mine = Item(13, 5000), minute = Item(1, 42);
    // A write the ring had already let go of when the block was made.
    const long gone = WriteTick(mine, 0x10);
    ComeRound();
    const long tick = WriteTick(mine, 0x11), update = WriteTick(mine, 0x12), bar = WriteMinute(minute, 0x22);
    const std::vector<LiveItem> items = {{cmd_marketsubscribe, (uint32_t)tick}, {cmd_publishmarket, (uint32_t)gone},
                                         {cmd_publishminute, (uint32_t)bar},   {cmd_publishmarket, (uint32_t)update},
                                         {cmd_publishmarket, 0},               {0x20010, (uint32_t)tick}};
    LiveBlock* block = liveBlockNew(nullptr, window, WM_SOCKET_DATA, items.data(), (uint32_t)items.size());
    ASSERT_NE(block, nullptr);
    ComeRound();

    struct Expected {
        int stamp, market, position;
    };
    const Expected expected[] = {
        {0x11, 13, 5000},   // the full record, from the block's copy
        {-1, -1, -1},       // gone before the block was made: refused, as by the ring
        {0x22, 1, 42},      // the minute ring's write
        {0x12, 13, 5000},   // the instrument's next write, its own copy
        {-1, -1, -1},       // number 0 names no write
        {-1, -1, -1},       // a command of no ring brings no copy
    };
    std::vector<Read> reads, others;
    ASSERT_TRUE(liveBlockUnpack(window, reinterpret_cast<LPARAM>(block), [&](UINT, WPARAM command, LPARAM slot) {
        reads.push_back(ReadItem((uint32_t)command, (uint32_t)slot));
        // Only the item being handled is answered from its copy: the block's other writes are not.
        others.push_back(ReadItem(cmd_publishmarket, (uint32_t)(slot == tick ? update : tick)));
        return true;
    }));
    ASSERT_EQ(reads.size(), items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reads[i].stamp, expected[i].stamp);
        EXPECT_EQ(reads[i].market, expected[i].market);
        EXPECT_EQ(reads[i].position, expected[i].position);
        EXPECT_EQ(others[i].stamp, -1);
    }
    // Once the block is handled, the ring alone answers again.
    EXPECT_EQ(ReadItem(cmd_publishmarket, (uint32_t)tick).stamp, -1);
    EXPECT_EQ(ReadItem(cmd_publishminute, (uint32_t)bar).stamp, -1);
}

// A block of many items (its copies kept in several parts) reads the same as the ring did when it
// was made, item by item, whatever ring an item counts in.
TEST(LiveBlockCopies, EveryItemOfALargeBlockReadsItsOwnWrite) {
    if (!_dataQuote) _dataQuote = new quorQuoteData();
    const HWND window = reinterpret_cast<HWND>(0x4322);
    std::vector<LiveItem> items;
    std::vector<int> expected;
    for (int i = 0; i < 300; ++i) {
        const unsigned char stamp = (unsigned char)(i % 200 + 1);
        const bool minute = i % 3 == 2;
        const long number = minute ? WriteMinute(Item(0, i), stamp) : WriteTick(Item(0, i), stamp);
        items.push_back({minute ? cmd_minutesubscribe : (i % 2 ? cmd_publishmarket : cmd_marketsubscribe), (uint32_t)number});
        expected.push_back(stamp);
    }
    LiveBlock* block = liveBlockNew(nullptr, window, WM_SOCKET_DATA, items.data(), (uint32_t)items.size());
    ASSERT_NE(block, nullptr);
    ComeRound();
    std::vector<int> stamps;
    size_t own = 0;
    liveBlockUnpack(window, reinterpret_cast<LPARAM>(block), [&](UINT, WPARAM command, LPARAM slot) {
        const Read r = ReadItem(command == cmd_minutesubscribe ? cmd_publishminute : (uint32_t)command, (uint32_t)slot);
        stamps.push_back(r.stamp);
        own += r.market == 0 && r.position == (int)stamps.size() - 1;
        return true;
    });
    EXPECT_EQ(stamps, expected);
    EXPECT_EQ(own, items.size()) << "each copy names its own instrument";
}

}  // namespace
