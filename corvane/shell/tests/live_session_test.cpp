// The live session with its real threads, against quotesim in-process over a real connection:
// a logged-in terminal whose main frame is a recorder window that hands its frames to the
// session, and windows that subscribe instruments and receive ring slots.
#include "quorsocketcomm.h"   // WinSock 2 before <windows.h>
#include "quotesim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CacheFile.h"
#include "CodeListCache.h"
#include "FanOut.h"
#include "LiveSession.h"
#include "LiveSubscriptions.h"
#include "LoginWorker.h"
#include "ReferenceCaches.h"
#include "ServerExchange.h"
#include "SessionState.h"
#include "VersionCache.h"
#include "live_fixture.h"
#include "login_attempt.h"
#include "quorLiveBlock.h"
#include "quorModuleWnd.h"
#include "quorcommondata.h"
#include "shell_home.h"
#include "testkit.h"

namespace {

// Subscription items of the server's received batches for one key.
int ItemsFor(const std::vector<quotesim::Frame>& frames, uint32_t command, int market, const char* code, uint8_t action) {
    int n = 0;
    for (const quotesim::Frame& f : frames) {
        if (f.header.command != command) continue;
        const size_t head = command == cmd_minutesubscribe ? 5 : 4;
        for (size_t off = head; off + 31 <= f.payload.size() + (head == 5 ? 1 : 0); off += 31) {
            tagSubscribeItem item = {};
            memcpy(&item, f.payload.data() + off, std::min<size_t>(31, f.payload.size() - off));
            if (item.market == market && strcmp(item.code, code) == 0 && item.action == action) ++n;
        }
    }
    return n;
}

std::vector<LPARAM> Slots(const testkit::RecorderWindow& w, UINT message, WPARAM command) {
    std::vector<LPARAM> out;
    for (const auto& m : w.messages())
        if (m.msg == message && m.wParam == command) out.push_back(m.lParam);
    return out;
}

class LiveSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetQuoteStore();
        _systemVersion = (long)quotesim::kProgramVersion;
        _updateVersion = (long)quotesim::kUpdaterVersion;
        _cacheVersion = (long)quotesim::kDataVersion;
        ASSERT_TRUE(server.Start());
        static const quorSocketTestHooks hooks = {nullptr, 20, nullptr, nullptr};
        quorSocketSetTestHooks(&hooks);
        ASSERT_TRUE(LogInConnected(_mySocket, server.port()));
        baselineBlocks = LiveBlocks();
        frame = std::make_unique<testkit::RecorderWindow>();
        frame->onMessage = [this](UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) -> LRESULT {
            if (msg == WM_SOCKET_DATA) {
                *handled = true;
                return session.onServerResponse(wParam, lParam);
            }
            if (msg == WM_RELOGIN_REPLY) {
                *handled = true;
                session.onReloginReply(lParam);
                char* reply = reinterpret_cast<char*>(lParam);
                if (quor_memory_size(reply) >= 0) quor_memory_release(reply);   // a block the frame owns
                return 0;
            }
            return 0;
        };
        quorMainFrameSocketComm(frame->hwnd());
        quorMainFrameDataCache(frame->hwnd());
        ASSERT_TRUE(session.startWorkerThreads(frame->hwnd()));
        ASSERT_EQ(quorSocketInit(&_mySocket), 1);
    }
    void TearDown() override {
        quorSocketExit();
        session.stopWorkerThreads();
        testkit::PumpPending();
        quorMainFrameSocketComm(nullptr);
        quorMainFrameDataCache(nullptr);
        _mySocket.close();
        quorSocketSetTestHooks(nullptr);
        server.Stop();
    }
    // Blocks of the memory library in use, less the connection's own two buffers.
    static long LiveBlocks() {
        return quor_memory_live_blocks() - (_mySocket.m_zip.m_buf ? 1 : 0) - (_mySocket.m_recv.m_buf ? 1 : 0);
    }
    // Moves the market on until every window has had an update of its instrument.
    bool PublishUntil(const std::vector<testkit::RecorderWindow*>& windows, WPARAM command, size_t count = 1) {
        for (int step = 0; step < 400; ++step) {
            bool all = true;
            for (auto* w : windows) all = all && Slots(*w, WM_SOCKET_DATA, command).size() >= count;
            if (all) return true;
            pushed += server.PublishStep(50);
            testkit::PumpUntil([] { return false; }, 5);
        }
        return false;
    }
    bool WaitForTicks(const std::set<std::string>& keys, DWORD timeoutMs = testkit::kSucceedWithinMs) {
        return testkit::PumpUntil(
            [&] {
                const auto held = server.TickSubscriptions();
                return std::includes(held.begin(), held.end(), keys.begin(), keys.end());
            },
            timeoutMs);
    }

    WinSockScope winsock;
    ShellHome home;
    quotesim::Server server;
    LiveSession session;
    std::unique_ptr<testkit::RecorderWindow> frame;
    long baselineBlocks = 0;
    long pushed = 0;   // tick and minute frames PublishUntil had the server push
};

}  // namespace

TEST_F(LiveSessionTest, TwoWindowsOneServerItemAndTicksToBoth) {
    testkit::RecorderWindow a, b;
    liveSubscribeTick(a.hwnd(), 7, "AUT+D");
    liveSubscribeTick(b.hwnd(), 7, "AUT+D");
    liveSubscribeTick(frame->hwnd(), 7, "AGT+D");
    ASSERT_TRUE(WaitForTicks({"7_AUT+D", "7_AGT+D"}));
    EXPECT_EQ(ItemsFor(server.Received(), cmd_marketsubscribe, 7, "AUT+D", 1), 1) << "one server item for two windows";

    // The full snapshot of the answer reaches both windows and the main frame (under its own message).
    ASSERT_TRUE(testkit::PumpUntil([&] {
        return !Slots(a, WM_SOCKET_DATA, cmd_marketsubscribe).empty() && !Slots(b, WM_SOCKET_DATA, cmd_marketsubscribe).empty() &&
               !Slots(*frame, WM_SUBSCRIBE_DATA_MAINFRAME, cmd_marketsubscribe).empty();
    }));
    tagMARKETDATABase ringed;
    int market = -1, position = -1;
    ASSERT_TRUE(readTickSlot(Slots(a, WM_SOCKET_DATA, cmd_marketsubscribe)[0], ringed, &market, &position));
    tagStockBaseIndex stock;
    ASSERT_EQ(_dataQuote->GetIndexAnsi(7, "AUT+D", stock), 1);
    EXPECT_EQ(market, 7);
    EXPECT_EQ(position, stock.listPos);

    // Pushed ticks follow, to both.
    ASSERT_TRUE(PublishUntil({&a, &b}, cmd_publishmarket));
    const LPARAM last = Slots(a, WM_SOCKET_DATA, cmd_publishmarket).back();
    ASSERT_TRUE(readTickSlot(last, ringed, &market, &position));
    EXPECT_EQ(position, stock.listPos);
    EXPECT_GT(ringed.version, 0);

    // The last window's unsubscription reaches the server; the first one's does not.
    liveUnsubscribeTick(a.hwnd(), 7, "AUT+D");
    testkit::PumpUntil([] { return false; }, 300);
    EXPECT_EQ(server.TickSubscriptions().count("7_AUT+D"), 1u);
    liveUnsubscribeTick(b.hwnd(), 7, "AUT+D");
    EXPECT_TRUE(testkit::PumpUntil([&] { return server.TickSubscriptions().count("7_AUT+D") == 0; }));
}

namespace {

// What a module window read of each tick as it arrived: the instrument's place and its version.
struct ModuleTick {
    int position;
    int32_t version;
};
std::vector<ModuleTick> g_moduleTicks;

class TickModule : public quorModuleWnd {
public:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg != WM_SOCKET_DATA || (wParam != cmd_marketsubscribe && wParam != cmd_publishmarket))
            return quorModuleWnd::OnMessage(msg, wParam, lParam);
        tagMARKETDATABase record = {};
        int position = -1;
        if (readTickSlot(lParam, record, nullptr, &position)) g_moduleTicks.push_back({position, record.version});
        else g_moduleTicks.push_back({-1, 0});
        return 0;
    }
};

quorModuleWnd* MakeTickModule(const wchar_t*) { return new TickModule; }

}  // namespace

// A module window takes its ticks in blocks that the module base unpacks: it gets every tick a
// window taking them one by one gets, each instrument's in the order of its versions, and no
// block is left behind.
TEST_F(LiveSessionTest, AModuleWindowGetsEveryTickInOrderThroughBlocks) {
    g_moduleTicks.clear();
    const size_t outstanding = liveBlocksOutstanding();
    ASSERT_EQ(uwpMyRegister(L"@LiveTickModule", &MakeTickModule, 10, 10), 1);
    HWND module = ::CreateWindowExW(0, L"@LiveTickModule", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(module, nullptr);
    testkit::RecorderWindow a, b;   // one message per tick
    liveSubscribeTick(module, 7, "AUT+D");
    liveSubscribeTick(module, 7, "AGT+D");
    liveSubscribeTick(a.hwnd(), 7, "AUT+D");
    liveSubscribeTick(b.hwnd(), 7, "AGT+D");
    ASSERT_TRUE(WaitForTicks({"7_AUT+D", "7_AGT+D"}));
    ASSERT_TRUE(PublishUntil({&a, &b}, cmd_publishmarket, 5));
    auto singly = [&] {
        return a.Count(WM_SOCKET_DATA) + b.Count(WM_SOCKET_DATA);
    };
    ASSERT_TRUE(testkit::PumpUntil([&] { return g_moduleTicks.size() >= singly(); }));
    testkit::PumpUntil([] { return false; }, 200);   // nothing more on its way
    EXPECT_EQ(g_moduleTicks.size(), singly()) << "every tick, once";
    EXPECT_EQ(a.Count(WM_LIVE_BLOCK) + b.Count(WM_LIVE_BLOCK), 0u) << "windows that do not take blocks get none";

    tagStockBaseIndex aut, agt;
    ASSERT_EQ(_dataQuote->GetIndexAnsi(7, "AUT+D", aut), 1);
    ASSERT_EQ(_dataQuote->GetIndexAnsi(7, "AGT+D", agt), 1);
    for (int position : {(int)aut.listPos, (int)agt.listPos}) {
        int32_t last = -1;
        size_t seen = 0;
        for (const ModuleTick& t : g_moduleTicks) {
            if (t.position != position) continue;
            ++seen;
            EXPECT_GE(t.version, last) << "position " << position << ": in the order of its versions";
            last = t.version;
        }
        EXPECT_GE(seen, 6u) << "position " << position;
    }
    for (const ModuleTick& t : g_moduleTicks) EXPECT_NE(t.position, -1) << "every slot readable";
    ::DestroyWindow(module);
    EXPECT_EQ(liveBlocksOutstanding(), outstanding);
}

TEST_F(LiveSessionTest, MinutesReachTheirSubscriber) {
    testkit::RecorderWindow w;
    liveSubscribeMinute(w.hwnd(), 7, "AUT+D");
    ASSERT_TRUE(testkit::PumpUntil([&] { return server.MinuteSubscriptions().count("7_AUT+D") == 1; }));
    ASSERT_TRUE(testkit::PumpUntil([&] { return !Slots(w, WM_SOCKET_DATA, cmd_minutesubscribe).empty(); }));
    ASSERT_TRUE(PublishUntil({&w}, cmd_publishminute));
    tagMinuteDataBase bar;
    int market = -1;
    ASSERT_TRUE(readMinuteSlot(Slots(w, WM_SOCKET_DATA, cmd_publishminute).back(), bar, &market));
    EXPECT_EQ(market, 7);
    EXPECT_GT(bar.close, 0);
}

// A pushed answer item of length 0 (an instrument without data) reaches the subscriber as slot 0.
TEST_F(LiveSessionTest, AnEmptyItemIsAnnouncedWithSlotZero) {
    testkit::RecorderWindow w;
    liveSubscribeTick(w.hwnd(), 7, "AUT+D");
    ASSERT_TRUE(WaitForTicks({"7_AUT+D"}));
    ASSERT_TRUE(testkit::PumpUntil([&] { return !Slots(w, WM_SOCKET_DATA, cmd_marketsubscribe).empty(); }));
    tagStockBaseIndex stock;
    ASSERT_EQ(_dataQuote->GetIndexAnsi(7, "AUT+D", stock), 1);
    ASSERT_TRUE(server.Push(cmd_marketsubscribe, live::Payload(true, live::EmptyItem(7, stock.listPos))));
    ASSERT_TRUE(testkit::PumpUntil([&] { return Slots(w, WM_SOCKET_DATA, cmd_marketsubscribe).size() == 2; }));
    EXPECT_EQ(Slots(w, WM_SOCKET_DATA, cmd_marketsubscribe)[1], 0);
}

// Two changed markets are set up again one after the other: the second only after the first's
// code list came back and the keep-alive that follows it.
TEST_F(LiveSessionTest, OneMarketReloadPerKeepAlive) {
    testkit::RecorderWindow w;
    liveSubscribeTick(w.hwnd(), 7, "AUT+D");
    ASSERT_TRUE(WaitForTicks({"7_AUT+D"}));
    const size_t lists = server.CountReceived(cmd_codelist);
    const size_t before = server.Received().size();
    server.ChangeMarketVersion(7);
    server.ChangeMarketVersion(8);
    uint32_t newVersion7 = 0;
    uint32_t zero = 0;
    quorSocketRequest(nullptr, cmd_activeping, &zero, 4, 0);
    ASSERT_TRUE(testkit::PumpUntil([&] { return session.reloadingMarket() == 7 || server.CountReceived(cmd_codelist) > lists; }));
    ASSERT_TRUE(testkit::PumpUntil([&] { return server.CountReceived(cmd_codelist) == lists + 2 && session.reloadingMarket() == -1; }, 10000));
    std::vector<int> reloaded;
    for (const quotesim::Frame& f : server.Received())
        if (f.header.command == cmd_codelist && f.payload.size() == 5) reloaded.push_back((uint8_t)f.payload[0]);
    ASSERT_GE(reloaded.size(), 2u);
    EXPECT_EQ(reloaded[reloaded.size() - 2], 7);
    EXPECT_EQ(reloaded.back(), 8);
    // Each reload went between two keep-alives: the requests alternate.
    std::vector<uint32_t> order;
    const auto frames = server.Received();
    for (size_t i = before; i < frames.size(); ++i)
        if (frames[i].header.command == cmd_codelist || frames[i].header.command == cmd_activeping)
            order.push_back(frames[i].header.command);
    auto firstList = std::find(order.begin(), order.end(), cmd_codelist);
    for (auto it = firstList; it != order.end() && std::next(it) != order.end(); ++it) {
        if (*it == cmd_codelist) {
            EXPECT_EQ(*std::next(it), cmd_activeping);
        }
    }
    newVersion7 = _dataQuote->GetLastMarketVersion(7);
    EXPECT_EQ(newVersion7, live::kTradeDate * 100u + 1) << "the store holds the new version";
    EXPECT_EQ(ReadU32(g_loginReply.data() + 8 + 4 * 7), newVersion7);

    // The market's instruments were subscribed again (action 4) and still tick.
    // (The fan-out may take its queue after both reloads are through.)
    EXPECT_TRUE(testkit::PumpUntil([&] {
        return ItemsFor(server.Received(), cmd_marketsubscribe, 7, "AUT+D", 0) >= 1 &&
               ItemsFor(server.Received(), cmd_marketsubscribe, 7, "AUT+D", 1) >= 2;
    })) << "reset told the server, and the reload subscribed again";
    ASSERT_TRUE(WaitForTicks({"7_AUT+D"}));
    w.Clear();
    EXPECT_TRUE(PublishUntil({&w}, cmd_publishmarket));

    // The cache file still holds together, with the rebuilt market's list.
    std::vector<CachedSection> sections;
    const std::string file = home.Read(L"cache\\codelist.cache");
    ASSERT_TRUE(ParseCodeListCache(file, sections));
    ASSERT_GT(sections.size(), 8u);
    EXPECT_EQ((int)sections[7].count, _dataQuote->GetStockNumByIndex(7));
}

// A reload of market 0 refreshes the seeds, which arrive in several chunks: the file is written
// once, after the last.
TEST_F(LiveSessionTest, SeedChunksAreWrittenOnceAfterTheLast) {
    ASSERT_TRUE(home.Write(L"cache\\stockseed.cache", std::string(4, '\0')));   // nothing held: all of it comes
    server.SetChunkRecords(200);
    server.ChangeMarketVersion(0);
    uint32_t zero = 0;
    quorSocketRequest(nullptr, cmd_activeping, &zero, 4, 0);
    auto statuses = [&](const std::wstring& text) {
        const auto texts = live::StatusTexts(*frame);
        return (int)std::count(texts.begin(), texts.end(), text);
    };
    const bool ended = testkit::PumpUntil([&] { return statuses(L"复权因子初始化结束:成功") >= 1; }, 15000);
    ASSERT_TRUE(ended);
    testkit::PumpUntil([] { return false; }, 200);
    EXPECT_EQ(statuses(L"复权因子初始化结束:成功"), 1);
    EXPECT_GT(statuses(L"复权因子初始化开始"), 1) << "several chunks";
    const std::string file = home.Read(L"cache\\stockseed.cache");
    ASSERT_GT(file.size(), 4u + 39 * 200);
    EXPECT_EQ((file.size() - 4) % 39, 0u);
    EXPECT_NE(ReadU32(file.data()), 0u) << "the server's version";
    EXPECT_FALSE(g_seedAccumulator.allocated());
}

// Connection dropped, automatic re-login, subscriptions back at the server: every time.
TEST_F(LiveSessionTest, SubscriptionsComeBackAfterEveryReLogin) {
    testkit::RecorderWindow a, b;
    liveSubscribeTick(a.hwnd(), 7, "AUT+D");
    liveSubscribeTick(b.hwnd(), 7, "AGT+D");
    liveSubscribeTick(b.hwnd(), 0, "600000");
    liveSubscribeMinute(a.hwnd(), 7, "AUT+D");
    const std::set<std::string> keys = {"7_AUT+D", "7_AGT+D", "0_600000"};
    ASSERT_TRUE(WaitForTicks(keys));
    ASSERT_TRUE(testkit::PumpUntil([&] { return server.MinuteSubscriptions().count("7_AUT+D") == 1; }));
    int restored = 0;
    const int rounds = 100;
    for (int round = 0; round < rounds; ++round) {
        const size_t relogins = frame->Count(WM_RELOGIN_REPLY);
        const int sessions = server.AcceptedSessions();
        server.DropConnections();
        if (!testkit::PumpUntil([&] { return frame->Count(WM_RELOGIN_REPLY) > relogins && server.AcceptedSessions() > sessions; }, 10000))
            continue;
        // The new session (the latest accepted) is asked for every instrument again.
        const int newest = server.AcceptedSessions();
        auto askedAgain = [&] {
            std::vector<quotesim::Frame> frames;
            for (quotesim::Frame& f : server.Received())
                if (f.session == newest) frames.push_back(std::move(f));
            return ItemsFor(frames, cmd_marketsubscribe, 7, "AUT+D", 1) == 1 &&
                   ItemsFor(frames, cmd_marketsubscribe, 7, "AGT+D", 1) == 1 &&
                   ItemsFor(frames, cmd_marketsubscribe, 0, "600000", 1) == 1 &&
                   ItemsFor(frames, cmd_minutesubscribe, 7, "AUT+D", 1) == 1;
        };
        if (testkit::PumpUntil(askedAgain) && WaitForTicks(keys)) {
            ++restored;
            continue;
        }
        std::vector<quotesim::Frame> frames;
        for (quotesim::Frame& f : server.Received())
            if (f.session == newest) frames.push_back(std::move(f));
        ADD_FAILURE() << "round " << round << ": session " << newest << " of " << server.AcceptedSessions()
                      << ", re-logins " << frame->Count(WM_RELOGIN_REPLY) - relogins << ", items "
                      << ItemsFor(frames, cmd_marketsubscribe, 7, "AUT+D", 1) << ItemsFor(frames, cmd_marketsubscribe, 7, "AGT+D", 1)
                      << ItemsFor(frames, cmd_marketsubscribe, 0, "600000", 1) << ItemsFor(frames, cmd_minutesubscribe, 7, "AUT+D", 1)
                      << ", frames " << frames.size();
    }
    EXPECT_EQ(restored, rounds);
}

// A tick payload goes from the communication thread straight to its worker: it is decoded while
// the main frame's thread is busy elsewhere (here: not pumping at all).
TEST_F(LiveSessionTest, TicksAreDecodedWhileTheMainFrameIsBusy) {
    testkit::RecorderWindow w;
    liveSubscribeTick(w.hwnd(), 7, "AUT+D");
    ASSERT_TRUE(WaitForTicks({"7_AUT+D"}));
    ASSERT_TRUE(PublishUntil({&w}, cmd_publishmarket));
    // A keep-alive goes out when the minute turns and its answer would wait for the frame (and
    // the ticks behind it): keep clear of the turn.
    SYSTEMTIME now;
    for (::GetLocalTime(&now); now.wSecond >= 50; ::GetLocalTime(&now)) testkit::PumpUntil([] { return false; }, 200);
    testkit::PumpPending();
    const long before = session.decodedPayloads();
    bool decoded = false;
    for (int step = 0; step < 400 && !decoded; ++step) {
        server.PublishStep(50);
        for (int i = 0; i < 20 && !decoded; ++i) {
            ::Sleep(5);
            decoded = session.decodedPayloads() > before;
        }
    }
    EXPECT_TRUE(decoded) << "no payload was decoded while the frame's thread pumped nothing";
    EXPECT_TRUE(PublishUntil({&w}, cmd_publishmarket, Slots(w, WM_SOCKET_DATA, cmd_publishmarket).size() + 1));
}

// A payload that comes after a frame still waiting for the main frame is decoded only once the
// frame has been handled (a code list or a market's reload is in place before the ticks after it).
TEST_F(LiveSessionTest, APayloadBehindAFrameForTheMainFrameWaitsForIt) {
    testkit::RecorderWindow w;
    liveSubscribeTick(w.hwnd(), 7, "AUT+D");
    ASSERT_TRUE(WaitForTicks({"7_AUT+D"}));
    // The subscription's answer (one frame of snapshots), then every frame the steps pushed, are
    // decoded before counting starts: a frame still on its way would be counted after the push.
    ASSERT_TRUE(testkit::PumpUntil([&] { return session.decodedPayloads() >= 1; }));
    const long answered = session.decodedPayloads();
    ASSERT_TRUE(PublishUntil({&w}, cmd_publishmarket));
    ASSERT_TRUE(testkit::PumpUntil([&] { return session.decodedPayloads() >= answered + pushed; }));
    testkit::PumpPending();
    ASSERT_TRUE(server.Push(0x20099, "for the frame"));   // nothing the dispatcher knows: released
    const long before = session.decodedPayloads();
    for (int step = 0; step < 20; ++step) server.PublishStep(50);
    ::Sleep(300);   // may be short: the payloads must not be decoded however long it waits
    EXPECT_EQ(session.decodedPayloads(), before) << "decoded before the frame ahead of it was handled";
    EXPECT_TRUE(testkit::PumpUntil([&] { return session.decodedPayloads() > before; }));
    // Once nothing waits for the frame, the payloads go straight to the worker again.
    EXPECT_TRUE(PublishUntil({&w}, cmd_publishmarket, Slots(w, WM_SOCKET_DATA, cmd_publishmarket).size() + 1));
}

// The program closes while a million announcements wait for the tick fan-out: stopping the
// threads ends (each thread looks at its stop between parts of its queue and leaves; none is cut
// off), the frame window still answers, and every thread is gone.
TEST_F(LiveSessionTest, StoppingEndsUnderAMillionWaitingItems) {
    testkit::RecorderWindow w;
    liveSubscribeTick(w.hwnd(), 7, "AUT+D");
    ASSERT_TRUE(WaitForTicks({"7_AUT+D"}));
    {
        quor::scoped_lock lock(&quor_hqticksubscribe_cs);
        char code[] = "AUT+D";
        for (int i = 0; i < 1000000; ++i) quor_updateHQTickVersion(0, 7, code, i, 1);
    }
    quorSocketExit();
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        session.stopWorkerThreads();
        stopped = true;
    });
    // Generous, for a loaded machine.
    const bool ended = testkit::PumpUntil([&] { return stopped.load(); }, 46000);
    DWORD_PTR answer = 0;
    EXPECT_NE(SendMessageTimeoutW(frame->hwnd(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer), 0)
        << "the frame window answers";
    stopper.join();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(session.running());
    // What the fan-out left behind is not for the next session.
    quor::scoped_lock lock(&quor_hqticksubscribe_cs);
    tagSubscribeItem item;
    while (quor_popSubscribeHQTickData(item)) {
    }
}

// The program closes while the tick fan-out is inside a delivery to a slow window that holds a
// lock (as a post may hold the heap's or the message queue's): the stop waits for the delivery to
// end instead of cutting the thread off in it, so the lock is let go and nothing is left stuck.
TEST_F(LiveSessionTest, StoppingWaitsForADeliveryInHandAndCutsNothing) {
    struct SlowReader {
        quor::critical_section lock;   // what the worker holds while it delivers
        quor::unique_event inside{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
        quor::unique_event release{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
        std::atomic<bool> taken{false};
        std::atomic<bool> finished{false};
    };
    auto reader = std::make_shared<SlowReader>();
    testkit::RecorderWindow slow;
    const HWND slowWindow = slow.hwnd();
    session.stopWorkerThreads();
    LiveSessionHooks hooks;
    hooks.fanOutEnvironment = [reader, slowWindow](FanOutEnvironment& env) {
        env.post = [reader, slowWindow, post = env.post](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
            if (window == slowWindow && !reader->taken.exchange(true)) {
                quor::scoped_lock lock(reader->lock);
                ::SetEvent(reader->inside.get());
                ::WaitForSingleObject(reader->release.get(), 60000);
                reader->finished = true;
            }
            return post(window, message, wParam, lParam);
        };
    };
    session.setHooks(hooks);
    ASSERT_TRUE(session.startWorkerThreads(frame->hwnd()));

    liveSubscribeTick(slowWindow, 7, "AUT+D");
    ASSERT_TRUE(testkit::PumpUntil([&] { return ::WaitForSingleObject(reader->inside.get(), 0) == WAIT_OBJECT_0; }))
        << "the first snapshot is on its way to the slow window";
    quorSocketExit();
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        session.stopWorkerThreads();
        stopped = true;
    });
    // Must time out: the delivery is still in hand, well past what an impatient stop would wait.
    EXPECT_FALSE(testkit::PumpUntil([&] { return stopped.load(); }, 5000)) << "the stop waits for the delivery";
    ::SetEvent(reader->release.get());
    EXPECT_TRUE(testkit::PumpUntil([&] { return stopped.load(); }, 30000));
    stopper.join();
    EXPECT_TRUE(reader->finished) << "the delivery ran to its end";
    EXPECT_FALSE(session.running());
    const bool free = ::TryEnterCriticalSection(reader->lock.native()) != 0;
    EXPECT_TRUE(free) << "the worker let its lock go";
    if (free) ::LeaveCriticalSection(reader->lock.native());
    EXPECT_TRUE(testkit::PumpUntil([&] { return slow.Count(WM_SOCKET_DATA) >= 1; })) << "and its post went out";
}

// The server ends the session (logged in elsewhere): the threads stop, every block that came in
// is released and no node is left behind.
TEST_F(LiveSessionTest, AKickedSessionEndsCleanly) {
    testkit::RecorderWindow w;
    liveSubscribeTick(w.hwnd(), 7, "AUT+D");
    liveSubscribeMinute(w.hwnd(), 7, "AGT+D");
    ASSERT_TRUE(WaitForTicks({"7_AUT+D"}));
    ASSERT_TRUE(PublishUntil({&w}, cmd_publishmarket, 3));
    // Frames that are not for the main frame's dispatcher are released as well.
    server.Push(0x20099, "unknown");
    server.Push(cmd_activeping, "short");
    ASSERT_EQ(server.Kick(), 1);
    ASSERT_TRUE(quorSocketThreadEnded(5000));
    EXPECT_EQ(_mySocket.m_kicked, 1);
    session.stopWorkerThreads();
    testkit::PumpPending();
    EXPECT_EQ(session.queuedNodes(), 0u);
    EXPECT_FALSE(session.running());
    EXPECT_EQ(LiveBlocks(), baselineBlocks) << "every frame block and work node released";
}
