// The subscription registry: reference counting of single tick subscriptions, the net action of
// a batch, the minute queue, version updates and the pops.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "quorsocketcomm.h"

namespace {

// The item is zeroed first and the copy stops one character short of the field, so the code is
// terminated however long it is. Market 7 is the default, which is why most expected strings
// contain "7_".
tagSubscribeItem Item(uint32_t owner, uint8_t action, const char* code, uint8_t market = 7, uint8_t custom = 0) {
    tagSubscribeItem item = {};
    item.market = market;
    item.action = action;
    strncpy(item.code, code, sizeof item.code - 1);
    item.version = 42;
    item.custom = custom;
    item.owner = owner;
    return item;
}

// "owner:action:market_code" of each queued item, oldest first; the queue is empty afterwards.
std::vector<std::string> Drain(bool (*pop)(tagSubscribeItem&)) {
    std::vector<std::string> out;
    tagSubscribeItem item;
    // Pops until the queue reports empty. The code is measured with strnlen, so a field filled to
    // its last byte would still be read within its bounds.
    while (pop(item))
        out.push_back(std::to_string(item.owner) + ":" + std::to_string(item.action) + ":" +
                      std::to_string(item.market) + "_" + std::string(item.code, strnlen(item.code, sizeof item.code)));
    return out;
}
std::vector<std::string> DrainTick() { return Drain(&quor_popSubscribeHQTickData); }
std::vector<std::string> DrainMinute() { return Drain(&quor_popSubscribeHQMinuteData); }

using Names = std::vector<std::string>;

// The four locks work as soon as the library is loaded: free, taken by one thread, refused to
// another while held, and free again once left.
TEST(Registry, LocksAreReadyWhenTheLibraryIsLoaded) {
    for (CRITICAL_SECTION* cs : {&quor_hqticksubscribe_cs, &quor_hqminutesubscribe_cs, &quor_mflowticksubscribe_cs,
                                 &quor_mflowminutesubscribe_cs}) {
        EXPECT_EQ(cs->LockCount, -1) << "initialised and free";
        ASSERT_TRUE(::TryEnterCriticalSection(cs));
        // Starts as true so that the check after the join passes only if the thread really ran and
        // was refused.
        bool otherGotIt = true;
        // The attempt needs a second thread because a critical section is recursive: the thread
        // that holds it would simply enter again. The join comes before the result is read, so the
        // captured variable has no race.
        std::thread([&] {
            otherGotIt = ::TryEnterCriticalSection(cs) != 0;
            if (otherGotIt) ::LeaveCriticalSection(cs);
        }).join();
        EXPECT_FALSE(otherGotIt) << "held by this thread";
        ::LeaveCriticalSection(cs);
        // otherGotIt is false from the first attempt, so only a successful entry can turn it true.
        // The thread leaves the section itself, since a critical section has to be left by the
        // thread that entered it.
        std::thread([&] {
            otherGotIt = ::TryEnterCriticalSection(cs) != 0;
            if (otherGotIt) ::LeaveCriticalSection(cs);
        }).join();
        EXPECT_TRUE(otherGotIt) << "free again";
    }
}

// Single tick subscriptions: each case runs on owners of its own, so the registry starts empty for it.
TEST(Registry, SingleTickSubscriptionsAreCountedPerWindow) {
    struct Step { uint32_t owner; uint8_t action; const char* code; };
    struct Case { const char* what; std::vector<Step> steps; Names queued; };
    // In the first case the count for owner 101 runs 1, 2, 1, 0. Both subscriptions are queued,
    // the first unsubscription is held back because one holder remains, and the second goes out at
    // 0. In the last case the count is already 0 at the third step, and that unsubscription is
    // still expected in the queue.
    const Case cases[] = {
        {"two holders in one window: only the last unsubscription goes out",
         {{101, 1, "AUT+D"}, {101, 1, "AUT+D"}, {101, 0, "AUT+D"}, {101, 0, "AUT+D"}},
         {"101:1:7_AUT+D", "101:1:7_AUT+D", "101:0:7_AUT+D"}},
        {"two windows are counted apart",
         {{201, 1, "AGT+D"}, {202, 1, "AGT+D"}, {201, 0, "AGT+D"}, {202, 0, "AGT+D"}},
         {"201:1:7_AGT+D", "202:1:7_AGT+D", "201:0:7_AGT+D", "202:0:7_AGT+D"}},
        {"an unsubscription from a window that never subscribed goes out",
         {{301, 0, "XAGUSD"}}, {"301:0:7_XAGUSD"}},
        {"empty codes with action 0 or 1 are ignored, other actions pass",
         {{401, 1, ""}, {401, 0, ""}, {401, 2, ""}, {401, 5, ""}}, {"401:2:7_", "401:5:7_"}},
        {"an unsubscription after the count reached zero goes out again",
         {{501, 1, "600000"}, {501, 0, "600000"}, {501, 0, "600000"}},
         {"501:1:7_600000", "501:0:7_600000", "501:0:7_600000"}},
    };
    // The queue belongs to the whole process, so anything an earlier test left there would show up
    // in the first case's result.
    DrainTick();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const Step& s : c.steps) {
            tagSubscribeItem item = Item(s.owner, s.action, s.code);
            quor_subscribeHQTick(item);
        }
        // Compares the whole list, so an extra item, a lost one or a changed order all fail.
        // Draining also leaves the queue empty for the next case.
        EXPECT_EQ(DrainTick(), c.queued);
    }
}

TEST(Registry, TickBatchQueuesTheNetActionPerWindowAndInstrument) {
    // "before" is subscribed item by item to set up what the window already holds; "batch" is the
    // single call under test; "queued" is what that call alone may add.
    struct Case { const char* what; std::vector<tagSubscribeItem> before, batch; Names queued; };
    // The net action depends on what was held before. For owner 603 the count goes from 1 through
    // 0 and 1 back to 0, so one unsubscription remains of three items. Owner 609 holds the
    // instrument twice, so one unsubscription leaves a count of 1 and nothing is sent. The
    // neighbouring markets 30 and 29 pin the limit from both sides.
    const Case cases[] = {
        {"subscribe then unsubscribe: nothing", {}, {Item(601, 1, "A"), Item(601, 0, "A")}, {}},
        {"unsubscribe then subscribe of a held instrument: nothing",
         {Item(602, 1, "A")}, {Item(602, 0, "A"), Item(602, 1, "A")}, {}},
        {"unsubscribe, subscribe, unsubscribe: one unsubscription",
         {Item(603, 1, "A")}, {Item(603, 0, "A"), Item(603, 1, "A"), Item(603, 0, "A")}, {"603:0:7_A"}},
        {"subscribe, unsubscribe, subscribe: one subscription",
         {}, {Item(604, 1, "A"), Item(604, 0, "A"), Item(604, 1, "A")}, {"604:1:7_A"}},
        {"two windows never cancel each other",
         {Item(606, 1, "A")}, {Item(605, 1, "A"), Item(606, 0, "A")}, {"605:1:7_A", "606:0:7_A"}},
        {"market 30 and above is dropped, custom symbols are not queued",
         {}, {Item(607, 1, "A", 30), Item(607, 1, "MYSYM", 7, 1), Item(607, 1, "B", 29)}, {"607:1:29_B"}},
        {"other actions stay, empty codes with 0 or 1 are dropped",
         {}, {Item(608, 2, ""), Item(608, 1, ""), Item(608, 5, "A")}, {"608:2:7_", "608:5:7_A"}},
        {"a still-held instrument's unsubscription stays back",
         {Item(609, 1, "A"), Item(609, 1, "A")}, {Item(609, 0, "A")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The table is const, so the registry calls work on copies of its items.
        std::vector<tagSubscribeItem> before = c.before, batch = c.batch;
        for (tagSubscribeItem& item : before) quor_subscribeHQTick(item);
        // Throws away what the setup subscriptions queued, so that the comparison below sees the
        // batch's own items only.
        DrainTick();
        quor_subscribeHQTick(batch.data(), (int)batch.size());
        EXPECT_EQ(DrainTick(), c.queued);
    }
}

TEST(Registry, MinuteBatchCancelsOnlySubscribeThenUnsubscribe) {
    struct Case { const char* what; std::vector<tagSubscribeItem> batch; Names queued; };
    // Unlike the tick batch, an unsubscription followed by a subscription stays as two items in
    // their order. The unsubscription of owner 704 has no earlier subscription and is expected all
    // the same.
    const Case cases[] = {
        {"subscribe then unsubscribe: nothing", {Item(701, 1, "A"), Item(701, 0, "A")}, {}},
        {"unsubscribe then subscribe: both", {Item(702, 0, "A"), Item(702, 1, "A")}, {"702:0:7_A", "702:1:7_A"}},
        {"two windows never cancel each other", {Item(703, 1, "A"), Item(704, 0, "A")}, {"703:1:7_A", "704:0:7_A"}},
        {"no market limit; custom symbols are not queued",
         {Item(705, 1, "A", 30), Item(705, 1, "MYSYM", 7, 1)}, {"705:1:30_A"}},
    };
    DrainMinute();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<tagSubscribeItem> batch = c.batch;
        quor_subscribeHQMinute(batch.data(), (int)batch.size());
        EXPECT_EQ(DrainMinute(), c.queued);
    }
    // The single-item call follows the same rule for empty codes: the subscription without a code
    // vanishes, while the unsubscription is queued although owner 706 never subscribed to "B".
    tagSubscribeItem empty = Item(706, 1, ""), single = Item(706, 0, "B");
    quor_subscribeHQMinute(empty);
    quor_subscribeHQMinute(single);
    EXPECT_EQ(DrainMinute(), (Names{"706:0:7_B"}));
}

TEST(Registry, VersionUpdatesAreZeroFilledAndCutToFourteenCharacters) {
    // Both queues must be empty first, because the pops below expect this test's own items at the
    // front.
    DrainTick();
    DrainMinute();
    char longCode[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    char empty[] = "";
    {
        // The updates are called with the queue's lock held by the caller. The inner block
        // releases it before the pops further down, which are called without it.
        quor::scoped_lock lock(&quor_hqticksubscribe_cs);
        quor_updateHQTickVersion(1, 8, longCode, 1234, 77);
        quor_updateHQTickVersion(0, 8, empty, 5, 6);
    }
    {
        quor::scoped_lock lock(&quor_hqminutesubscribe_cs);
        quor_updateHQMinuteVersion(0, 9, longCode, 99, 3);
    }
    tagSubscribeItem item;
    // Filled with a pattern other than zero, so any byte that the pop leaves unwritten shows up in
    // the comparison of the whole struct.
    memset(&item, 0xCC, sizeof item);
    ASSERT_TRUE(quor_popSubscribeHQTickData(item));
    // Only the fields set below may differ from zero; owner and custom, for instance, have to come
    // back as 0. The update's first argument is expected in kind and its last in slot.
    tagSubscribeItem expected = {};
    expected.market = 8;
    expected.action = 5;
    // Of the 26 letters the first 14, A to N, are kept, and the byte after them stays zero as the
    // terminator.
    memcpy(expected.code, longCode, 14);
    expected.version = 1234;
    expected.kind = 1;
    expected.slot = 77;
    EXPECT_EQ(memcmp(&item, &expected, sizeof item), 0);
    // Items come out oldest first, so this is the second update, the one with the empty code and
    // slot 6.
    ASSERT_TRUE(quor_popSubscribeHQTickData(item));
    EXPECT_EQ(item.code[0], 0) << "an empty code is queued too";
    EXPECT_EQ(item.slot, 6u);
    ASSERT_TRUE(quor_popSubscribeHQMinuteData(item));
    EXPECT_EQ(std::string(item.code), "ABCDEFGHIJKLMN");
    EXPECT_EQ(item.market, 9);

    // Empty queues leave the item as it was.
    memset(&item, 0x5A, sizeof item);
    // A copy of the patterned item; the four failed pops are checked against it together at the
    // end. The first two queues were emptied by the pops above, and nothing in these tests fills
    // the two money flow queues.
    tagSubscribeItem untouched = item;
    EXPECT_FALSE(quor_popSubscribeHQTickData(item));
    EXPECT_FALSE(quor_popSubscribeHQMinuteData(item));
    EXPECT_FALSE(quor_popSubscribeMFlowTickData(item));
    EXPECT_FALSE(quor_popSubscribeMFlowMinuteData(item));
    EXPECT_EQ(memcmp(&item, &untouched, sizeof item), 0);
}

}  // namespace
