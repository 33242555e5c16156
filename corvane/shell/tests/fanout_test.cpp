// The fan-out registry on its own, with a hand-driven clock and recorded sends and posts:
// coalescing, the 100 ms batch and its 5,000-item bound, blanking, delivery and pruning, the
// market-wide actions, the serial requests, and the blocks of updates for windows that take them.
#include "quorsocketcomm.h"   // WinSock 2 before <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include "FanOut.h"
#include "LiveCounters.h"
#include "quormessages.h"
#include "unique_handle.h"

namespace {

struct Sent {
    uint32_t command;
    std::string payload;
};
struct Posted {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// A block a window took: the message its items stand for, and the items.
struct Taken {
    HWND window;
    UINT message;
    std::vector<std::pair<uint32_t, uint32_t>> items;   // command, slot
};

// Fake window handles: small even numbers are never real windows here.
HWND W(int n) { return (HWND)(LONG_PTR)(0x1000 + 4 * n); }
const HWND kMainFrame = W(99);

// The counters are kept only when the soak asks; these tests read them.
struct CountersOn {
    CountersOn() { setLiveCountersOn(true); }
    ~CountersOn() { setLiveCountersOn(false); }
};

class FanOutTest : public ::testing::Test {
protected:
    FanOutEnvironment Env() {
        FanOutEnvironment env;
        env.send = [this](uint32_t c, const std::string& p) { sent.push_back({c, p}); };
        env.post = [this](HWND w, UINT m, WPARAM wp, LPARAM lp) {
            if (dead.count(w) || busy.count(w)) return false;
            if (m == WM_LIVE_BLOCK && carriers.count(w)) {
                // A carrier hands each window its block in the bundle's order, as the window takes it.
                std::unique_ptr<LiveBundle, void (*)(LiveBundle*)> bundle(liveBundleTake(w, lp), &liveBundleDelete);
                EXPECT_NE(bundle, nullptr);
                if (!bundle) return true;
                EXPECT_EQ(bundle->count, wp) << "wParam is the number of blocks";
                bundlePosts.push_back(w);
                for (uint32_t i = 0; i < bundle->count; ++i) {
                    const LiveBundleEntry& entry = bundle->entries()[i];
                    Taken taken = {entry.window, 0, {}};
                    EXPECT_TRUE(liveBlockUnpack(entry.window, (LPARAM)entry.block, [&](UINT message, WPARAM command, LPARAM slot) {
                        taken.message = message;
                        taken.items.push_back({(uint32_t)command, (uint32_t)slot});
                        return true;
                    }));
                    EXPECT_EQ(taken.items.size(), entry.count);
                    blocks.push_back(taken);
                }
                return true;
            }
            if (m == WM_LIVE_BLOCK) {
                if (untaken.count(w)) return true;   // queued, never taken
                // Taken as the window would: out of the registry, unpacked, freed.
                Taken taken = {w, 0, {}};
                EXPECT_TRUE(liveBlockUnpack(w, lp, [&](UINT message, WPARAM command, LPARAM slot) {
                    taken.message = message;
                    taken.items.push_back({(uint32_t)command, (uint32_t)slot});
                    return true;
                }));
                EXPECT_EQ(taken.items.size(), wp) << "wParam is the number of items";
                blocks.push_back(taken);
                return true;
            }
            posted.push_back({w, m, wp, lp});
            return true;
        };
        env.ownWindow = [this](HWND w) {
            ++ownChecks[w];
            return !dead.count(w) && !foreign.count(w);
        };
        env.nowMs = [this] { return now; };
        env.takesBlocks = [this](HWND w) { return blockWindows.count(w) != 0; };
        env.carrierOf = [this](HWND w) {
            auto found = carrierOf.find(w);
            return found == carrierOf.end() ? nullptr : found->second;
        };
        return env;
    }
    static tagSubscribeItem Item(uint8_t action, int market, const char* code, HWND owner = nullptr) {
        tagSubscribeItem item = {};
        item.market = (uint8_t)market;
        item.action = action;
        memcpy(item.code, code, strnlen(code, sizeof item.code - 1));
        item.owner = HwndToWire(owner);
        return item;
    }
    static tagSubscribeItem Sub(int market, const char* code, HWND owner, bool serial = false, bool noImmediate = false) {
        tagSubscribeItem item = Item(1, market, code, owner);
        item.kind = serial ? 1 : 0;
        item.custom = noImmediate ? 1 : 0;
        return item;
    }
    static tagSubscribeItem Version(int market, const char* code, int32_t version, uint32_t slot, bool full = false) {
        tagSubscribeItem item = Item(5, market, code);
        item.version = version;
        item.slot = slot;
        item.kind = full ? 1 : 0;
        return item;
    }
    // The items of a batch request (tick layout: i32 n, items; minute: u8 0, i32 n, items less a byte).
    static std::vector<tagSubscribeItem> Items(const Sent& s, bool tick = true) {
        std::string p = s.payload;
        if (!tick) p = p.substr(1) + '\0';
        int32_t n;
        memcpy(&n, p.data(), 4);
        std::vector<tagSubscribeItem> out((size_t)n);
        EXPECT_EQ(p.size(), 4 + 31u * n);
        memcpy(out.data(), p.data() + 4, out.size() * 31);
        return out;
    }
    static bool Blank(const tagSubscribeItem& item) {
        static const tagSubscribeItem zero = {};
        return memcmp(&item, &zero, sizeof item) == 0;
    }

    std::vector<Sent> sent;
    std::vector<Posted> posted;
    std::set<HWND> dead;      // PostMessage fails
    std::set<HWND> foreign;   // a window, but another process's
    std::set<HWND> busy;      // ours and alive, but PostMessage fails (its queue is full)
    std::set<HWND> blockWindows;   // take their updates in blocks
    std::set<HWND> untaken;        // block windows that never take what is posted to them
    std::vector<Taken> blocks;
    std::set<HWND> carriers;           // take bundles
    std::map<HWND, HWND> carrierOf;    // block window -> its thread's carrier
    std::vector<HWND> bundlePosts;     // the carrier of each bundle taken
    std::map<HWND, int> ownChecks;
    uint64_t now = 1000;
    CountersOn countersOn;

    // Empties the process's tick queue, so that a pass sees only what a test puts there.
    static void DrainTickQueue() {
        quor::scoped_lock lock(kTickFanOut.queueLock);
        tagSubscribeItem item;
        while (kTickFanOut.pop(item)) {
        }
    }
    void SetUp() override { DrainTickQueue(); }
};

}  // namespace

TEST_F(FanOutTest, SubscribersOfOneInstrumentBecomeOneServerItemAfter100Ms) {
    SubscriptionFanOut fan(kTickFanOut, kMainFrame, Env());
    fan.Apply(Sub(7, "AUT+D", W(1)));
    fan.Apply(Sub(7, "AUT+D", W(2)));
    fan.Apply(Sub(7, "AGT+D", W(2)));
    now += 99;
    fan.FlushIfDue();
    EXPECT_TRUE(sent.empty()) << "the batch waits 100 ms";
    now += 1;
    fan.FlushIfDue();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, cmd_marketsubscribe);
    const auto items = Items(sent[0]);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_STREQ(items[0].code, "AUT+D");
    EXPECT_STREQ(items[1].code, "AGT+D");
    EXPECT_EQ(fan.subscribers("7_AUT+D"), 2u);
    EXPECT_EQ(fan.batchSize(), 0u);
}

TEST_F(FanOutTest, UpdatesReachEverySubscriberAndLaterOnesGetTheCachedSlotAtOnce) {
    SubscriptionFanOut fan(kTickFanOut, kMainFrame, Env());
    fan.Apply(Sub(7, "AUT+D", W(1)));
    fan.Apply(Sub(7, "AUT+D", kMainFrame));
    fan.Apply(Version(7, "AUT+D", 5, 321, true));
    ASSERT_EQ(posted.size(), 2u);
    for (const Posted& p : posted) {
        EXPECT_EQ(p.message, p.window == kMainFrame ? WM_SUBSCRIBE_DATA_MAINFRAME : WM_SOCKET_DATA);
        EXPECT_EQ(p.wParam, cmd_marketsubscribe) << "a full record";
        EXPECT_EQ(p.lParam, 321);
    }
    posted.clear();
    fan.Apply(Version(7, "AUT+D", 6, 322));
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].wParam, cmd_publishmarket);

    posted.clear();
    fan.Apply(Sub(7, "AUT+D", W(3)));
    ASSERT_EQ(posted.size(), 1u) << "the third window is served from the cache";
    EXPECT_EQ(posted[0].window, W(3));
    EXPECT_EQ(posted[0].wParam, cmd_marketsubscribe);
    EXPECT_EQ(posted[0].lParam, 322);
    posted.clear();
    fan.Apply(Sub(7, "AUT+D", W(4), false, /*noImmediate=*/true));
    EXPECT_TRUE(posted.empty()) << "byte 21 set: no cached slot";
}

TEST_F(FanOutTest, AnInstrumentThatLostItsSubscribersGoesOutBlank) {
    SubscriptionFanOut fan(kTickFanOut, kMainFrame, Env());
    fan.Apply(Sub(7, "AUT+D", W(1)));
    fan.Apply(Item(0, 7, "AUT+D", W(1)));
    fan.Apply(Sub(7, "AGT+D", W(1)));
    fan.Apply(Item(0, 7, "AGT+D", W(1)));
    fan.Apply(Sub(7, "AGT+D", W(1)));   // back within the 100 ms: its item stays
    fan.FlushIfDue(true);
    ASSERT_EQ(sent.size(), 1u);
    const auto items = Items(sent[0]);
    ASSERT_EQ(items.size(), 5u);
    EXPECT_TRUE(Blank(items[0])) << "AUT+D lost its only subscriber";
    EXPECT_EQ(items[1].action, 0);
    EXPECT_STREQ(items[1].code, "AUT+D");
    EXPECT_FALSE(Blank(items[2]));
    EXPECT_EQ(items[4].action, 1);
    EXPECT_STREQ(items[4].code, "AGT+D");
}

TEST_F(FanOutTest, DeadWindowsAreDroppedAndAnUnwantedInstrumentIsUnsubscribed) {
    SubscriptionFanOut fan(kTickFanOut, kMainFrame, Env());
    fan.Apply(Sub(7, "AUT+D", W(1)));
    fan.Apply(Sub(7, "AUT+D", W(2)));
    fan.FlushIfDue(true);
    sent.clear();
    dead.insert(W(1));
    fan.Apply(Version(7, "AUT+D", 1, 10));
    EXPECT_EQ(fan.subscribers("7_AUT+D"), 1u);
    dead.insert(W(2));
    fan.Apply(Version(7, "AUT+D", 2, 11));
    EXPECT_EQ(fan.subscribers("7_AUT+D"), 0u);
    EXPECT_EQ(fan.instruments(), 0u);
    fan.Apply(Version(7, "XAGUSD", 1, 12));   // never subscribed here
    fan.FlushIfDue(true);
    ASSERT_EQ(sent.size(), 1u);
    const auto items = Items(sent[0]);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].action, 0);
    EXPECT_STREQ(items[0].code, "AUT+D");
    EXPECT_EQ(items[1].action, 0);
    EXPECT_STREQ(items[1].code, "XAGUSD");
}

// Every announcement ends in exactly one outcome counter, so that a running terminal's totals show
// whether anything was lost between the decoders and the windows.
TEST_F(FanOutTest, EveryAnnouncementIsCountedDeliveredOrUnsubscribed) {
    SubscriptionFanOut fan(kTickFanOut, kMainFrame, Env());
    fan.Apply(Sub(7, "AUT+D", W(1)));
    fan.Apply(Sub(7, "AUT+D", W(2)));
    fan.Apply(Sub(7, "AGT+D", W(3)));
    fan.Apply(Sub(7, "XAGUSD", nullptr));   // a silent subscription
    struct Case {
        const char* what;
        const char* code;
        HWND dies;   // its posts fail from this announcement on
        LONG64 delivered, unsubscribed, posts, failed;
    };
    const Case cases[] = {
        {"two windows", "AUT+D", nullptr, 1, 0, 2, 0},
        {"one of two gone", "AUT+D", W(1), 1, 0, 1, 1},
        {"the last one gone", "AUT+D", W(2), 0, 1, 0, 1},
        {"no longer subscribed", "AUT+D", nullptr, 0, 1, 0, 0},
        {"never subscribed", "CU2701", nullptr, 0, 1, 0, 0},
        {"one window", "AGT+D", nullptr, 1, 0, 1, 0},
        {"silent subscriber", "XAGUSD", nullptr, 1, 0, 0, 0},
    };
    int32_t version = 1;
    for (const Case& c : cases) {
        if (c.dies) dead.insert(c.dies);
        const LiveCounterBlock before = liveCounters();
        fan.Apply(Version(7, c.code, version, 100 + (uint32_t)version));
        ++version;
        const LiveCounterBlock& after = liveCounters();
        EXPECT_EQ(after.itemsDelivered - before.itemsDelivered, c.delivered) << c.what;
        EXPECT_EQ(after.itemsUnsubscribed - before.itemsUnsubscribed, c.unsubscribed) << c.what;
        EXPECT_EQ(after.windowPosts - before.windowPosts, c.posts) << c.what;
        EXPECT_EQ(after.failedPosts - before.failedPosts, c.failed) << c.what;
        EXPECT_EQ(after.itemsPushed, before.itemsPushed) << c.what << ": pushed is the decoders' count";
    }
    EXPECT_EQ(liveCounters().size, sizeof(LiveCounterBlock));
}

// A post that fails on a live window of ours (a UI thread busy for a moment fills its message
// queue) must not cost the window its quotes: it keeps its subscription, the instrument stays
// subscribed at the server, and the latest slot reaches it once its queue has room again.
TEST_F(FanOutTest, AFailedPostToALiveWindowIsRetriedAndKeepsTheSubscription) {
    struct Case {
        const char* what;
        bool fullFails;         // the failed post carried a full record (else an update)
        bool thenGone;          // the window is destroyed while its post waits
        bool tooLate;           // the window stays busy past the retry limit
        WPARAM expectCommand;   // what the retry posts (0: nothing)
    };
    const Case cases[] = {
        {"an update is retried with the latest slot", false, false, false, cmd_publishmarket},
        {"a failed full record stays full", true, false, false, cmd_marketsubscribe},
        {"a window gone while waiting is dropped", false, true, false, 0},
        {"a slot too old is given up, the subscription stays", false, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sent.clear();
        posted.clear();
        busy.clear();
        dead.clear();
        SubscriptionFanOut fan(kTickFanOut, kMainFrame, Env());
        fan.Apply(Sub(7, "AUT+D", W(1)));
        fan.Apply(Sub(7, "AUT+D", W(2)));
        fan.FlushIfDue(true);
        sent.clear();
        const LiveCounterBlock before = liveCounters();
        busy.insert(W(1));
        busy.insert(W(2));
        fan.Apply(Version(7, "AUT+D", 1, 10, c.fullFails));
        fan.Apply(Version(7, "AUT+D", 2, 11));   // still busy: the newer slot replaces the older
        EXPECT_EQ(fan.subscribers("7_AUT+D"), 2u) << "both windows keep their subscription";
        EXPECT_EQ(fan.pendingRetries(), 2u);
        EXPECT_EQ(liveCounters().busyPosts - before.busyPosts, 4);
        EXPECT_EQ(liveCounters().failedPosts, before.failedPosts) << "nobody was dropped";
        fan.Pass();   // still busy: nothing yet, nothing lost
        EXPECT_TRUE(posted.empty());
        now += kBatchWindowMs;
        fan.FlushIfDue(true);
        EXPECT_TRUE(sent.empty()) << "the instrument is not unsubscribed at the server";

        if (c.tooLate) now += kRetryLimitMs;
        busy.clear();
        if (c.thenGone) dead = {W(1), W(2)};
        fan.Pass();
        EXPECT_EQ(fan.pendingRetries(), 0u);
        if (c.tooLate) {
            EXPECT_TRUE(posted.empty()) << "the old slot is not posted";
            EXPECT_EQ(fan.subscribers("7_AUT+D"), 2u);
            fan.Apply(Version(7, "AUT+D", 3, 12));
            EXPECT_EQ(posted.size(), 2u) << "the next update reaches both";
        } else if (c.expectCommand) {
            ASSERT_EQ(posted.size(), 2u);
            for (const Posted& p : posted) {
                EXPECT_EQ(p.wParam, c.expectCommand);
                EXPECT_EQ(p.lParam, 11) << "the latest slot";
            }
            EXPECT_EQ(fan.subscribers("7_AUT+D"), 2u);
            posted.clear();
            fan.Pass();
            EXPECT_TRUE(posted.empty()) << "posted once";
        } else {
            EXPECT_TRUE(posted.empty());
            EXPECT_EQ(fan.subscribers("7_AUT+D"), 0u);
            EXPECT_EQ(liveCounters().failedPosts - before.failedPosts, 2);
            fan.FlushIfDue(true);
            ASSERT_EQ(sent.size(), 1u) << "the last window gone: the server stops sending it";
            const auto items = Items(sent[0]);
            ASSERT_EQ(items.size(), 1u);
            EXPECT_EQ(items[0].action, 0);
            EXPECT_STREQ(items[0].code, "AUT+D");
        }
    }
}

// A further subscriber whose first (cached) post fails while it is busy still gets it later.
TEST_F(FanOutTest, ACachedSlotForABusyNewSubscriberIsRetried) {
    SubscriptionFanOut fan(kTickFanOut, kMainFrame, Env());
    fan.Apply(Sub(7, "AUT+D", W(1)));
    fan.Apply(Version(7, "AUT+D", 1, 10, true));
    posted.clear();
    busy.insert(W(2));
    fan.Apply(Sub(7, "AUT+D", W(2)));
    EXPECT_EQ(fan.subscribers("7_AUT+D"), 2u);
    busy.clear();
    fan.Pass();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].window, W(2));
    EXPECT_EQ(posted[0].wParam, cmd_marketsubscribe);
    EXPECT_EQ(posted[0].lParam, 10);
}

// A million announcements wait when the program closes: the pass looks at the stop between
// batches of items and gives up the rest instead of draining them all first.
TEST_F(FanOutTest, APassLooksAtTheStopBetweenBatchesOfItems) {
    constexpr int kBacklog = 1000000;
    {
        quor::scoped_lock lock(kTickFanOut.queueLock);
        char code[] = "AUT+D";
        for (int i = 0; i < kBacklog; ++i) quor_updateHQTickVersion(0, 7, code, i, 1 + (unsigned long)(i % 60000));
    }
    FanOutEnvironment env = Env();
    int asked = 0;
    bool stop = false;
    env.stopRequested = [&] {
        ++asked;
        return stop;
    };
    SubscriptionFanOut fan(kTickFanOut, kMainFrame, env);
    fan.Apply(Sub(7, "AUT+D", W(1)));
    stop = true;
    EXPECT_FALSE(fan.Pass()) << "the pass ended at the stop";
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(posted.size(), kItemsBetweenStopChecks) << "one batch of items, not the backlog";
    // Nothing of the backlog is left for a later pass, and a pass without a stop goes through.
    posted.clear();
    stop = false;
    EXPECT_TRUE(fan.Pass());
    EXPECT_TRUE(posted.empty());
}

// Unless the soak turns them on, the counters cost a flag test: no slot is taken, nothing adds.
TEST_F(FanOutTest, CountersAreLeftAloneUnlessTurnedOn) {
    SubscriptionFanOut fan(kTickFanOut, kMainFrame, Env());
    fan.Apply(Sub(7, "AUT+D", W(31)));
    setLiveCountersOn(false);
    const LiveCounterBlock before = liveCounters();
    fan.Apply(Version(7, "AUT+D", 1, 10));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(liveCounters().windowPosts, before.windowPosts);
    EXPECT_EQ(liveCounters().itemsDelivered, before.itemsDelivered);
    int slots = 0;
    for (const LiveWindowCount& slot : liveCounters().windows) slots += slot.window == (LONG64)(LONG_PTR)W(31);
    EXPECT_EQ(slots, 0);
    setLiveCountersOn(true);
    fan.Apply(Version(7, "AUT+D", 2, 11));
    EXPECT_EQ(liveCounters().windowPosts, before.windowPosts + 1);
}

namespace {
LONG64 PostsTo(HWND window) {
    for (const LiveWindowCount& slot : liveCounters().windows)
        if (slot.window == (LONG64)(LONG_PTR)window) return slot.posts;
    return 0;
}
int SlotsOf(HWND window) {
    int n = 0;
    for (const LiveWindowCount& slot : liveCounters().windows) n += slot.window == (LONG64)(LONG_PTR)window;
    return n;
}
}  // namespace

TEST_F(FanOutTest, PostsAreCountedForEachWindow) {
    SubscriptionFanOut fan(kTickFanOut, kMainFrame, Env());
    fan.Apply(Sub(1, "600000", W(11)));
    fan.Apply(Sub(1, "600000", W(12)));
    fan.Apply(Sub(1, "600004", W(12)));
    fan.Apply(Sub(1, "600004", kMainFrame));
    const LONG64 before11 = PostsTo(W(11)), before12 = PostsTo(W(12)), beforeFrame = PostsTo(kMainFrame);
    fan.Apply(Version(1, "600000", 1, 101));
    fan.Apply(Version(1, "600000", 2, 102));
    fan.Apply(Version(1, "600004", 1, 103));
    dead.insert(W(11));   // a failed post counts for nobody
    fan.Apply(Version(1, "600000", 3, 104));
    EXPECT_EQ(PostsTo(W(11)) - before11, 2);
    EXPECT_EQ(PostsTo(W(12)) - before12, 4);
    EXPECT_EQ(PostsTo(kMainFrame) - beforeFrame, 1);
}

TEST_F(FanOutTest, OnlyWindowsOfThisProcessGetSlots) {
    SubscriptionFanOut fan(kTickFanOut, kMainFrame, Env());
    foreign.insert(W(7));
    fan.Apply(Sub(7, "AUT+D", W(7)));
    EXPECT_EQ(fan.subscribers("7_AUT+D"), 0u) << "never taken in";
    fan.Apply(Sub(7, "AUT+D", W(1)));
    fan.Apply(Version(7, "AUT+D", 1, 10));
    ASSERT_EQ(posted.size(), 1u);
    // The handle comes to name another process's window: noticed within a second, then dropped.
    foreign.insert(W(1));
    now += kOwnerCheckMs;
    fan.Apply(Version(7, "AUT+D", 2, 11));
    EXPECT_EQ(posted.size(), 1u);
    EXPECT_EQ(fan.subscribers("7_AUT+D"), 0u);
}

TEST_F(FanOutTest, AFullBatchGoesOutAtOnce) {
    SubscriptionFanOut fan(kTickFanOut, kMainFrame, Env());
    for (int i = 0; i < (int)kBatchCapacity + 3; ++i) {
        char code[16];
        snprintf(code, sizeof code, "%06d", i);
        fan.Apply(Sub(0, code, W(1)));
    }
    ASSERT_EQ(sent.size(), 1u) << "sent when the 5,001st item came, before its 100 ms";
    EXPECT_EQ(Items(sent[0]).size(), kBatchCapacity);
    EXPECT_EQ(fan.batchSize(), 3u);
    now += kBatchWindowMs;
    fan.FlushIfDue();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(Items(sent[1]).size(), 3u);
}

TEST_F(FanOutTest, MinuteBatchesLeaveTheLastByteBehind) {
    SubscriptionFanOut fan(kMinuteFanOut, kMainFrame, Env());
    fan.Apply(Sub(7, "AUT+D", W(1)));
    fan.Apply(Sub(7, "AGT+D", W(1)));
    fan.FlushIfDue(true);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, cmd_minutesubscribe);
    EXPECT_EQ(sent[0].payload[0], '\0');
    EXPECT_EQ(sent[0].payload.size(), 1 + 31u * 2 + 4 - 1);
    EXPECT_EQ(Items(sent[0], false).size(), 2u);
    fan.Apply(Version(7, "AUT+D", 3, 77, true));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].wParam, cmd_minutesubscribe);
    fan.Apply(Version(7, "AUT+D", 4, 78));
    EXPECT_EQ(posted.back().wParam, cmd_publishminute);
}

// The market-wide actions on a registry holding two instruments of market 7 (one with a serial
// subscriber) and one of market 0, with a waiting batch.
TEST_F(FanOutTest, MarketWideActions) {
    struct Case {
        uint8_t action;
        bool sentAtOnce;          // the batch after the action went out at once
        uint8_t itemAction;       // what each market-7 instrument became in the batch
        int32_t itemVersion;      // its version there
        int32_t serialVersion;    // the serial request's version (0: none sent)
    } cases[] = {
        {2, false, 1, 8, 9},
        {3, true, 0, 8, 0},
        {4, true, 1, 0, 1},
    };
    for (const Case& c : cases) {
        sent.clear();
        SubscriptionFanOut fan(kTickFanOut, kMainFrame, Env());
        fan.Apply(Sub(7, "AUT+D", W(1), /*serial=*/true));
        fan.Apply(Sub(7, "AGT+D", W(2)));
        fan.Apply(Sub(0, "600000", W(2)));
        fan.FlushIfDue(true);
        fan.Apply(Version(7, "AUT+D", 8, 100));
        fan.Apply(Version(7, "AGT+D", 8, 101));
        fan.Apply(Sub(7, "XAGUSD", W(3)));   // waiting in the batch
        fan.Apply(Sub(0, "600001", W(3)));
        sent.clear();

        fan.Apply(Item(c.action, 7, ""));
        ASSERT_GE(sent.size(), 1u) << (int)c.action;
        const auto flushed = Items(sent[0]);
        ASSERT_EQ(flushed.size(), 1u) << "the waiting batch went out without market 7's subscriptions";
        EXPECT_STREQ(flushed[0].code, "600001");

        std::vector<Sent> serials, batches;
        for (size_t i = 1; i < sent.size(); ++i) (sent[i].command == cmd_marketserial ? serials : batches).push_back(sent[i]);
        if (!c.sentAtOnce) {
            EXPECT_TRUE(batches.empty()) << (int)c.action;
            now += kBatchWindowMs;
            fan.FlushIfDue();
            for (size_t i = 1; i < sent.size(); ++i)
                if (sent[i].command == cmd_marketsubscribe) batches.push_back(sent[i]);
        }
        ASSERT_EQ(batches.size(), 1u) << (int)c.action;
        const auto items = Items(batches[0]);
        ASSERT_EQ(items.size(), 3u) << (int)c.action << ": AGT+D, AUT+D, XAGUSD in key order";
        for (const tagSubscribeItem& item : items) {
            EXPECT_EQ(item.market, 7);
            EXPECT_EQ(item.action, c.itemAction) << (int)c.action;
            EXPECT_EQ(item.kind, 0) << "the serial flag is not sent";
        }
        EXPECT_EQ(items[1].version, c.itemVersion) << (int)c.action;
        if (c.serialVersion) {
            ASSERT_EQ(serials.size(), 1u) << (int)c.action;
            const std::string& p = serials[0].payload;
            ASSERT_EQ(p.size(), 224u);
            EXPECT_EQ(p[0], 7);
            EXPECT_STREQ(p.c_str() + 1, "AUT+D");
            int32_t version, count;
            uint32_t window;
            memcpy(&version, &p[16], 4);
            memcpy(&count, &p[20], 4);
            memcpy(&window, &p[24], 4);
            EXPECT_EQ(version, c.serialVersion);
            EXPECT_EQ(count, 1);
            EXPECT_EQ(window, HwndToWire(W(1)));
        } else {
            EXPECT_TRUE(serials.empty()) << (int)c.action;
        }
        EXPECT_EQ(fan.subscribers("7_AUT+D"), 1u) << "subscribers stay";
    }
}

TEST_F(FanOutTest, ASerialRequestNamesAtMost50Windows) {
    for (const FanOutKind* kind : {&kTickFanOut, &kMinuteFanOut}) {
        sent.clear();
        SubscriptionFanOut fan(*kind, kMainFrame, Env());
        for (int w = 1; w <= 60; ++w) fan.Apply(Sub(7, "AUT+D", W(w), /*serial=*/true));
        fan.FlushIfDue(true);
        sent.clear();
        fan.Apply(Item(2, 7, ""));
        ASSERT_EQ(sent.size(), 1u);
        const std::string& p = sent[0].payload;
        const size_t countAt = kind->tick ? 20 : 22;
        EXPECT_EQ(sent[0].command, kind->serialCommand);
        ASSERT_EQ(p.size(), countAt + 4 + 200);
        int32_t count;
        memcpy(&count, &p[countAt], 4);
        EXPECT_EQ(count, kSerialWindowLimit);
        uint32_t last;
        memcpy(&last, &p[countAt + 4 + 4 * 49], 4);
        EXPECT_NE(last, 0u);
    }
}

// Last in this file: it takes every free slot of the process's block.
// The tick and minute fan-outs count from threads of their own: a window racing for a free slot
// from both ends up in one slot with every post; once the slots are all taken, posts still count.
TEST(LiveWindowCounts, RacingThreadsShareOneSlotPerWindowAndOverflowIsCounted) {
    CountersOn countersOn;
    constexpr int kWindows = 8, kRounds = 2000;
    auto count = [] {
        for (int r = 0; r < kRounds; ++r)
            for (int w = 0; w < kWindows; ++w) liveCountWindowPost(W(200 + w));
    };
    std::thread a(count), b(count);
    a.join();
    b.join();
    for (int w = 0; w < kWindows; ++w) {
        EXPECT_EQ(SlotsOf(W(200 + w)), 1) << w;
        EXPECT_EQ(PostsTo(W(200 + w)), 2 * kRounds) << w;
    }
    // Take what is left, then one more window: it counts as "other".
    for (int w = 0; w < kLiveWindowSlots; ++w) liveCountWindowPost(W(300 + w));
    const LONG64 other = liveCounters().otherWindowPosts;
    liveCountWindowPost(W(400));
    EXPECT_EQ(liveCounters().otherWindowPosts, other + 1);
    EXPECT_EQ(PostsTo(W(400)), 0);
    liveCountWindowPost(nullptr);   // no window: nothing
    EXPECT_EQ(liveCounters().otherWindowPosts, other + 1);
}

// ---- blocks ---------------------------------------------------------------------------------

namespace {
// Queues a version announcement as the decoder does.
void Announce(const char* code, int32_t version, uint32_t slot, bool full = false) {
    quor::scoped_lock lock(kTickFanOut.queueLock);
    char text[16] = {};
    strncpy(text, code, sizeof text - 1);
    quor_updateHQTickVersion(full ? 1 : 0, 7, text, version, slot);
}
using Delivered = std::vector<std::pair<uint32_t, uint32_t>>;
}  // namespace

// A window that takes blocks gets one message per pass with every update of the pass for it, in
// the order they came; its checks run once for the pass, not once per update. A window that does
// not take blocks still gets one message per update.
TEST_F(FanOutTest, ABlockWindowGetsOnePostPerPassWithEveryUpdateInOrder) {
    const size_t outstanding = liveBlocksOutstanding();
    blockWindows = {W(1), W(2), kMainFrame, W(4)};
    SubscriptionFanOut fan(kTickFanOut, kMainFrame, Env());
    fan.Apply(Sub(7, "AUT+D", W(1)));
    fan.Apply(Sub(7, "AGT+D", W(1)));
    fan.Apply(Sub(7, "AUT+D", W(2)));
    fan.Apply(Sub(7, "AGT+D", kMainFrame));
    fan.Apply(Sub(7, "AUT+D", W(3)));   // one update, one message
    fan.FlushIfDue(true);
    now += kOwnerCheckMs;   // every window's check is due
    ownChecks.clear();
    Delivered aut, agt, both;
    for (uint32_t k = 1; k <= 200; ++k) {
        const bool isAut = k % 2 == 1;
        const bool full = k <= 2;
        Announce(isAut ? "AUT+D" : "AGT+D", (int32_t)k, k, full);
        const std::pair<uint32_t, uint32_t> item = {full ? cmd_marketsubscribe : cmd_publishmarket, k};
        (isAut ? aut : agt).push_back(item);
        both.push_back(item);
    }
    const LONG64 postsBefore = liveCounters().windowPosts, w1Before = PostsTo(W(1));
    ASSERT_TRUE(fan.Pass());
    ASSERT_EQ(blocks.size(), 3u) << "one block per window";
    EXPECT_EQ(PostsTo(W(1)) - w1Before, 200) << "counted in items, as one post per item would be";
    EXPECT_EQ(liveCounters().windowPosts - postsBefore, 200 + 100 + 100 + 100);
    std::map<HWND, Taken> by;
    for (const Taken& t : blocks) by[t.window] = t;
    EXPECT_EQ(by[W(1)].items, both) << "both instruments, in the order they came";
    EXPECT_EQ(by[W(1)].message, WM_SOCKET_DATA);
    EXPECT_EQ(by[W(2)].items, aut);
    EXPECT_EQ(by[kMainFrame].items, agt);
    EXPECT_EQ(by[kMainFrame].message, WM_SUBSCRIBE_DATA_MAINFRAME);
    ASSERT_EQ(posted.size(), aut.size());
    for (size_t i = 0; i < posted.size(); ++i) {
        EXPECT_EQ(posted[i].window, W(3));
        EXPECT_EQ((uint32_t)posted[i].lParam, aut[i].second);
    }
    EXPECT_EQ(ownChecks[W(1)], 1) << "checked once for the pass";
    EXPECT_EQ(ownChecks[W(2)], 1);
    EXPECT_EQ(ownChecks[kMainFrame], 1);
    EXPECT_EQ(fan.unpostedItems(), 0u);
    EXPECT_EQ(liveBlocksOutstanding(), outstanding) << "every block taken and freed";

    // A pass without updates posts nothing; a further block subscriber gets the cached slot in its block.
    blocks.clear();
    ASSERT_TRUE(fan.Pass());
    EXPECT_TRUE(blocks.empty());
    fan.Apply(Sub(7, "AUT+D", W(4)));
    Announce("AUT+D", 201, 201);
    ASSERT_TRUE(fan.Pass());
    ASSERT_EQ(blocks.size(), 3u);
    for (const Taken& t : blocks)
        if (t.window == W(4)) EXPECT_EQ(t.items, (Delivered{{cmd_marketsubscribe, 199}, {cmd_publishmarket, 201}}));
}

// The windows share one thread that takes blocks in the order they were posted: a pass posts the
// window with the fewest updates first (a chart of one instrument shows its tick before a list's
// page of rows is worked through) and the main frame's last, whatever order the updates came in.
TEST_F(FanOutTest, APassPostsTheFewestUpdatesFirstAndTheMainFramesLast) {
    blockWindows = {W(1), W(2), W(3), kMainFrame};
    SubscriptionFanOut fan(kTickFanOut, kMainFrame, Env());
    fan.Apply(Sub(7, "AUT+D", kMainFrame));
    fan.Apply(Sub(7, "AUT+D", W(1)));
    fan.Apply(Sub(7, "AGT+D", W(1)));
    fan.Apply(Sub(7, "AU9999", W(1)));
    fan.Apply(Sub(7, "AUT+D", W(3)));
    fan.Apply(Sub(7, "AU9999", W(3)));
    fan.Apply(Sub(7, "AGT+D", W(2)));
    fan.FlushIfDue(true);
    Announce("AUT+D", 1, 11);    // the main frame, W(1) and W(3) have an update before W(2)
    Announce("AGT+D", 1, 12);
    Announce("AU9999", 1, 13);
    ASSERT_TRUE(fan.Pass());
    std::vector<std::pair<HWND, size_t>> order;
    for (const Taken& t : blocks) order.push_back({t.window, t.items.size()});
    const std::vector<std::pair<HWND, size_t>> expected = {{W(2), 1}, {W(3), 2}, {W(1), 3}, {kMainFrame, 1}};
    EXPECT_EQ(order, expected);
}

// A block window found gone, by a failed post or at its ownership check, loses every subscription
// at once; the instruments nobody wants any more are unsubscribed, and the blocks it never took
// are freed.
TEST_F(FanOutTest, AGoneBlockWindowLosesItsSubscriptionsAndItsUntakenBlocks) {
    struct Case {
        const char* what;
        bool dies;        // its posts fail
        bool foreigner;   // its handle came to name another process's window
    };
    const Case cases[] = {{"a failed post", true, false}, {"the ownership check", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dead.clear();
        foreign.clear();
        sent.clear();
        const size_t outstanding = liveBlocksOutstanding();
        blockWindows = {W(1), W(2)};
        untaken = {W(1)};
        SubscriptionFanOut fan(kTickFanOut, kMainFrame, Env());
        fan.Apply(Sub(7, "AUT+D", W(1)));
        fan.Apply(Sub(7, "AGT+D", W(1)));
        fan.Apply(Sub(7, "AGT+D", W(2)));
        fan.FlushIfDue(true);
        sent.clear();
        fan.Apply(Version(7, "AUT+D", 1, 10));
        fan.PostBlocks();
        EXPECT_EQ(liveBlocksOutstanding(), outstanding + 1) << "posted, not taken yet";
        const LiveCounterBlock before = liveCounters();
        if (c.dies) dead.insert(W(1));
        if (c.foreigner) foreign.insert(W(1));
        now += kOwnerCheckMs;
        fan.Apply(Version(7, "AUT+D", 2, 11));
        fan.PostBlocks();
        EXPECT_EQ(liveBlocksOutstanding(), outstanding) << "its untaken block is freed";
        EXPECT_EQ(fan.subscribers("7_AUT+D"), 0u);
        EXPECT_EQ(fan.subscribers("7_AGT+D"), 1u) << "the other window keeps its own";
        EXPECT_EQ(fan.instruments(), 1u);
        EXPECT_EQ(liveCounters().failedPosts - before.failedPosts, 1);
        fan.FlushIfDue(true);
        ASSERT_EQ(sent.size(), 1u);
        const auto items = Items(sent[0]);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].action, 0);
        EXPECT_STREQ(items[0].code, "AUT+D");
    }
    untaken.clear();
}

// A block window whose queue is full keeps everything that waits for it: the next block carries
// it in order ahead of the new updates. Only a window busy past the retry limit has what waited
// given up (its slots may be reused by then); it keeps its subscription.
TEST_F(FanOutTest, ABusyBlockWindowGetsWhatWaitedInItsNextBlock) {
    for (const bool tooLate : {false, true}) {
        SCOPED_TRACE(tooLate ? "busy past the limit" : "busy for a moment");
        busy.clear();
        blocks.clear();
        blockWindows = {W(1)};
        SubscriptionFanOut fan(kTickFanOut, kMainFrame, Env());
        fan.Apply(Sub(7, "AUT+D", W(1)));
        const LiveCounterBlock before = liveCounters();
        busy.insert(W(1));
        fan.Apply(Version(7, "AUT+D", 1, 10, true));
        fan.PostBlocks();
        fan.Apply(Version(7, "AUT+D", 2, 11));
        fan.PostBlocks();
        EXPECT_TRUE(blocks.empty());
        EXPECT_EQ(fan.unpostedItems(), 2u) << "nothing dropped";
        EXPECT_EQ(fan.subscribers("7_AUT+D"), 1u);
        EXPECT_EQ(liveCounters().busyPosts - before.busyPosts, 2);
        EXPECT_EQ(liveCounters().failedPosts, before.failedPosts);
        if (tooLate) {
            now += kRetryLimitMs;
            fan.PostBlocks();
            EXPECT_EQ(fan.unpostedItems(), 0u);
        }
        busy.clear();
        fan.Apply(Version(7, "AUT+D", 3, 12));
        fan.PostBlocks();
        ASSERT_EQ(blocks.size(), 1u);
        const Delivered expected = tooLate ? Delivered{{cmd_publishmarket, 12}}
                                           : Delivered{{cmd_marketsubscribe, 10}, {cmd_publishmarket, 11}, {cmd_publishmarket, 12}};
        EXPECT_EQ(blocks[0].items, expected);
        EXPECT_EQ(fan.subscribers("7_AUT+D"), 1u);
        EXPECT_EQ(fan.unpostedItems(), 0u);
    }
}

// Blocks posted to a window that closed with them in its queue are freed when the fan-out ends.
TEST_F(FanOutTest, BlocksNoWindowTookAreFreedWhenTheFanOutEnds) {
    const size_t outstanding = liveBlocksOutstanding();
    blockWindows = {W(1)};
    untaken = {W(1)};
    {
        SubscriptionFanOut fan(kTickFanOut, kMainFrame, Env());
        fan.Apply(Sub(7, "AUT+D", W(1)));
        for (uint32_t k = 1; k <= 3; ++k) {
            fan.Apply(Version(7, "AUT+D", (int32_t)k, k));
            fan.PostBlocks();
        }
        EXPECT_EQ(liveBlocksOutstanding(), outstanding + 3);
        fan.Clear();
        EXPECT_EQ(liveBlocksOutstanding(), outstanding + 3) << "a clear leaves what is queued";
    }
    EXPECT_EQ(liveBlocksOutstanding(), outstanding);
    untaken.clear();
}

// The block windows of one thread get one post per pass between them, to their carrier, each its
// own block in the usual order (fewest updates first, the main frame's last). A carrier whose
// queue is full leaves every window's updates waiting for the next pass; a carrier that is gone
// is forgotten, and its windows get their blocks one post each from then on.
TEST_F(FanOutTest, BlockWindowsOfOneThreadShareOnePostToTheirCarrier) {
    const HWND carrier = W(50), loner = W(3);
    struct Case {
        const char* what;
        bool busyCarrier, deadCarrier;
    };
    const Case cases[] = {{"one post a pass", false, false}, {"its queue full", true, false}, {"gone", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t outstanding = liveBlocksOutstanding();
        blocks.clear();
        posted.clear();
        bundlePosts.clear();
        busy.clear();
        dead.clear();
        blockWindows = {W(1), W(2), kMainFrame, loner};
        carriers = {carrier};
        carrierOf = {{W(1), carrier}, {W(2), carrier}, {kMainFrame, carrier}};   // the loner's thread has none
        SubscriptionFanOut fan(kTickFanOut, kMainFrame, Env());
        fan.Apply(Sub(7, "AUT+D", kMainFrame));
        fan.Apply(Sub(7, "AUT+D", W(1)));
        fan.Apply(Sub(7, "AGT+D", W(1)));
        fan.Apply(Sub(7, "AGT+D", W(2)));
        fan.Apply(Sub(7, "AGT+D", loner));
        fan.FlushIfDue(true);
        if (c.busyCarrier) busy.insert(carrier);
        if (c.deadCarrier) dead.insert(carrier);
        const LiveCounterBlock before = liveCounters();
        Announce("AUT+D", 1, 11);
        Announce("AGT+D", 1, 12);
        ASSERT_TRUE(fan.Pass());
        if (c.busyCarrier) {
            EXPECT_TRUE(bundlePosts.empty());
            EXPECT_EQ(fan.unpostedItems(), 4u) << "nothing dropped";
            EXPECT_EQ(liveCounters().busyPosts - before.busyPosts, 3) << "each window of the bundle waits";
            EXPECT_EQ(fan.subscribers("7_AGT+D"), 3u);
            busy.clear();
            Announce("AGT+D", 2, 13);
            blocks.clear();
            ASSERT_TRUE(fan.Pass());
        }
        EXPECT_EQ(bundlePosts.size(), c.deadCarrier ? 0u : 1u) << "one post for the thread's windows";
        std::vector<std::pair<HWND, Delivered>> got;
        for (const Taken& t : blocks) got.push_back({t.window, t.items});
        const Delivered agt = c.busyCarrier ? Delivered{{cmd_publishmarket, 12}, {cmd_publishmarket, 13}}
                                            : Delivered{{cmd_publishmarket, 12}};
        Delivered w1 = {{cmd_publishmarket, 11}};
        w1.insert(w1.end(), agt.begin(), agt.end());
        // The loner's block went on its own and is taken as it is posted; the bundle's after it.
        const Delivered lonerGot = c.busyCarrier ? Delivered{{cmd_publishmarket, 13}} : agt;   // 12 came the pass before
        const std::vector<std::pair<HWND, Delivered>> expected = {
            {loner, lonerGot}, {W(2), agt}, {W(1), w1}, {kMainFrame, {{cmd_publishmarket, 11}}}};
        EXPECT_EQ(got, expected);
        EXPECT_EQ(fan.unpostedItems(), 0u);
        EXPECT_EQ(liveBlocksOutstanding(), outstanding) << "every block and bundle taken or freed";
        if (c.deadCarrier) {
            blocks.clear();
            Announce("AUT+D", 2, 14);
            ASSERT_TRUE(fan.Pass());
            EXPECT_TRUE(bundlePosts.empty()) << "a gone carrier is not tried again";
            ASSERT_EQ(blocks.size(), 2u);
            EXPECT_EQ(blocks[0].window, W(1));
            EXPECT_EQ(blocks[1].window, kMainFrame);
            EXPECT_EQ(fan.subscribers("7_AUT+D"), 2u) << "its windows keep their subscriptions";
        }
    }
    carriers.clear();
    carrierOf.clear();
}
