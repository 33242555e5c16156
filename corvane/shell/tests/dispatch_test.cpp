// The main frame's dispatcher on hand-made replies: the keep-alive, the code-list section of the
// cache file, seed and dividend chunks, daily history and serial replies, each with the damage a
// server could send. The communication thread does not run: requests stay queued, unsent.
#include "live_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "CacheFile.h"
#include "CodeListCache.h"
#include "FanOut.h"
#include "LiveSession.h"
#include "LiveSubscriptions.h"
#include "ReferenceCaches.h"
#include "ServerDispatch.h"
#include "SessionState.h"
#include "VersionCache.h"
#include "quorcommondata.h"
#include "quorfinancedata.h"
#include "quorLiveBlock.h"
#include "shell_home.h"
#include "testkit.h"

#include <zlib.h>

using namespace live;

namespace {

std::string U32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

class Dispatch : public ::testing::Test {
protected:
    void SetUp() override {
        ResetQuoteStore();
        if (!_commonData) _commonData = new quorCommonData;
        quorMainFrameDataCache(frame.hwnd());
        for (int m = 0; m < 30; ++m) _dataQuote->SetLastMarketVersion(m, 0);   // whatever a test before set
        SetUpMarket(kSpot, 3);
        g_loginReply.assign(kLoginReplySize, '\0');
        _systemVersion = 1;
        LiveSessionHooks hooks;
        hooks.upgradePrompt = [this](const std::wstring& text) { prompts.push_back(text); };
        hooks.refreshBottomBar = [this] { ++bottomBarRefreshes; };
        session.setHooks(hooks);
    }
    void TearDown() override { quorMainFrameDataCache(nullptr); }

    // Hands the bytes to the dispatcher as the communication thread would.
    void Deliver(uint32_t command, const std::string& bytes) {
        session.onServerResponse(command, reinterpret_cast<LPARAM>(Block(bytes)));
    }
    // The same where nothing else is allocated meanwhile: true when the block was released.
    bool Released(uint32_t command, const std::string& bytes) {
        const long before = quor_memory_live_blocks();
        Deliver(command, bytes);
        return quor_memory_live_blocks() == before;
    }
    std::vector<std::wstring> Statuses() {
        testkit::PumpPending();
        return StatusTexts(frame);
    }
    std::string KeepAlive(uint32_t system, int changedMarket = -1) {
        std::string r = U32(system);
        for (int m = 0; m < 30; ++m) r += U32(_dataQuote->GetLastMarketVersion(m) + (m == changedMarket ? 1 : 0));
        for (int m = 0; m < 30; ++m) r += U32(m == kSpot ? 9 * 3600 + 30 * 60 + 5 : 0);
        r += std::string(256 - r.size(), '\0');
        return r + U32(1765416600);   // 2025-12-11 01:30:00 UTC: 09:30:00 in Shanghai
    }

    ShellHome home;
    testkit::RecorderWindow frame;
    LiveSession session;
    std::vector<std::wstring> prompts;
    int bottomBarRefreshes = 0;
};

}  // namespace

TEST_F(Dispatch, TheKeepAliveNeedsAllItsBytes) {
    quorSetServerClock(0, 0);
    const std::string reply = KeepAlive(1);
    EXPECT_TRUE(Released(cmd_activeping, reply.substr(0, 259)));
    EXPECT_EQ(_quorServerDate, 0) << "the server time ends at byte 259: a 259-byte reply is not read";
    EXPECT_TRUE(Released(cmd_activeping, reply));
    EXPECT_EQ(_quorServerDate, 20251211);
    EXPECT_EQ(_quorServerTime, 93000);
    EXPECT_EQ(_quorMarketTradeTime[kSpot], 93005);
    EXPECT_EQ(_quorMarketTMSection[kSpot], 2);
}

TEST_F(Dispatch, ANewProgramIsAnnouncedOnce) {
    Deliver(cmd_activeping, KeepAlive(2));
    Deliver(cmd_activeping, KeepAlive(2));
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_NE(prompts[0].find(L"需要升级"), std::wstring::npos);
    EXPECT_EQ(ReadU32(g_loginReply.data() + 4), 2u);
    Deliver(cmd_activeping, KeepAlive(1));
    EXPECT_EQ(prompts.size(), 1u) << "the installed version says nothing";
}

TEST_F(Dispatch, AMarketInReloadIsNotResetAgainByTheNextKeepAlive) {
    Deliver(cmd_activeping, KeepAlive(1, 20));
    EXPECT_EQ(session.reloadingMarket(), 20);
    Deliver(cmd_activeping, KeepAlive(1, 20));
    std::vector<std::wstring> starts;
    for (const std::wstring& s : Statuses())
        if (s.find(L"初始化开始") != std::wstring::npos) starts.push_back(s);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0], L"[市场20]初始化开始...") << "markets past the named ones get a name too";
    EXPECT_EQ(marketDisplayName(0), L"上海");
}

TEST_F(Dispatch, FramesNotForTheDispatcherAreReleased) {
    for (uint32_t command : {0x20099u, (uint32_t)cmd_minuteserial, 0x20033u, (uint32_t)cmd_listsort})
        EXPECT_TRUE(Released(command, "anything")) << std::hex << command;
    // Ticks after the threads stopped are released rather than queued for nobody.
    EXPECT_TRUE(Released(cmd_publishmarket, Payload(false, FullItem(kSpot, 0, 1))));
    EXPECT_EQ(session.queuedNodes(), 0u);
}

// ---- code lists ----

namespace {

std::vector<tagStockBaseIndex> Records(int market, int count, const char* prefix) {
    std::vector<tagStockBaseIndex> out((size_t)count);
    for (int i = 0; i < count; ++i) {
        memset(&out[(size_t)i], 0, sizeof out[0]);
        out[(size_t)i].key = (uint64_t)market | 10u << 8 | 2u << 16;
        snprintf(out[(size_t)i].code, 15, "%s%d", prefix, i);
        out[(size_t)i].listPos = (uint16_t)i;
    }
    return out;
}

std::string Head(int market, bool incremental, uint32_t version, uint32_t count, uint32_t capacity) {
    std::string h(1, (char)market);
    h += (char)(incremental ? 1 : 0);
    h += U32(version) + U32(capacity) + U32(count) + U32(20261211);
    return h;   // 18 bytes; the packed list starts at byte 18
}

std::string CodeListReply(int market, bool incremental, uint32_t version, const std::vector<tagStockBaseIndex>& records,
                          uint32_t capacity) {
    std::vector<unsigned char> packed(records.size() * 200 + 16);
    const int32_t n = zip_codelist_bounded(records.data(), (int32_t)sizeof(tagStockBaseIndex), (int32_t)records.size(),
                                           packed.data(), packed.size());
    return Head(market, incremental, version, (uint32_t)records.size(), capacity) +
           std::string(reinterpret_cast<char*>(packed.data()), n > 0 ? (size_t)n : 0);
}

// A cache file of markets 0..8: market 7 with three old records, the others empty.
std::string CacheFile(uint32_t version7) {
    std::string out = "9";
    out += '\0';
    for (int m = 0; m < 9; ++m) {
        const std::vector<tagStockBaseIndex> records = m == 7 ? Records(7, 3, "OLD") : std::vector<tagStockBaseIndex>();
        out += (char)m;
        out += U32(m == 7 ? version7 : 0);
        out += Head(m, false, m == 7 ? version7 : 0, (uint32_t)records.size(), (uint32_t)records.size() + 5) + '\0';
        out.append(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(tagStockBaseIndex));
    }
    return out;
}

}  // namespace

TEST_F(Dispatch, AFullCodeListRebuildsTheMarketAndItsCacheSection) {
    ASSERT_TRUE(home.Write(L"cache\\codelist.cache", CacheFile(111)));
    memcpy(&g_loginReply[8 + 4 * 7], "\x6f\x00\x00\x00", 4);   // 111 recorded at login
    const std::string before = home.Read(L"cache\\codelist.cache");
    Deliver(cmd_codelist, CodeListReply(7, false, 2026121200, Records(7, 5, "NEW"), 10));

    EXPECT_EQ(_dataQuote->GetStockNumByIndex(7), 5);
    EXPECT_EQ(_dataQuote->GetLastMarketVersion(7), 2026121200u);
    EXPECT_EQ(_dataQuote->GetLastTradeDate(7), 20261212u);
    EXPECT_EQ(ReadU32(g_loginReply.data() + 8 + 4 * 7), 2026121200u);
    EXPECT_EQ(bottomBarRefreshes, 1);
    std::vector<CachedSection> sections;
    const std::string after = home.Read(L"cache\\codelist.cache");
    ASSERT_TRUE(ParseCodeListCache(after, sections));
    ASSERT_EQ(sections.size(), 9u);
    EXPECT_EQ(sections[7].count, 5u);
    EXPECT_EQ(sections[7].version, 111u) << "the version held before the reply: the next start asks again";
    EXPECT_STREQ(reinterpret_cast<const tagStockBaseIndex*>(sections[7].records)[4].code, "NEW4");
    EXPECT_EQ(after.substr(0, 2 + 7 * 24), before.substr(0, 2 + 7 * 24)) << "sections before it unchanged";
    const auto statuses = Statuses();
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back(), std::wstring(L"[") + _quorMarketName[7] + L"]初始化结束");
}

TEST_F(Dispatch, ACacheFileThatCannotBeWalkedIsEmptiedForTheNextStart) {
    std::string broken = CacheFile(111);
    broken.resize(broken.size() - 100);
    const struct {
        const char* what;
        std::string file;
    } cases[] = {{"cut short", broken}, {"no section for the market", std::string("0\0", 2)}, {"garbage", "xx"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(home.Write(L"cache\\codelist.cache", c.file));
        Deliver(cmd_codelist, CodeListReply(7, false, 2026121200, Records(7, 2, "N"), 10));
        EXPECT_EQ(home.Read(L"cache\\codelist.cache"), "") << c.what;
        EXPECT_EQ(_dataQuote->GetStockNumByIndex(7), 2) << c.what << ": the store still takes the list";
    }
}

TEST_F(Dispatch, AListTheStoreRefusesKeepsTheOldVersion) {
    _dataQuote->SetLastMarketVersion(7, 5);
    ASSERT_TRUE(home.Write(L"cache\\codelist.cache", CacheFile(5)));
    std::string reply = CodeListReply(7, false, 2026121200, Records(7, 5, "NEW"), 4);   // capacity below the count
    Deliver(cmd_codelist, reply);
    EXPECT_EQ(_dataQuote->GetLastMarketVersion(7), 5u);
    EXPECT_EQ(home.Read(L"cache\\codelist.cache"), CacheFile(5));
    EXPECT_EQ(Statuses().back(), std::wstring(L"[") + _quorMarketName[7] + L"]初始化失败");
    // An incremental list is not applied and leaves the section alone.
    Deliver(cmd_codelist, CodeListReply(7, true, 2026121201, Records(7, 1, "INC"), 10));
    EXPECT_EQ(home.Read(L"cache\\codelist.cache"), CacheFile(5));
    EXPECT_EQ(Statuses().back(), std::wstring(L"[") + _quorMarketName[7] + L"]增量码表加载完毕");
}

// A keep-alive announcing the store's own versions, except those given.
std::string KeepAliveAnnouncing(const std::vector<std::pair<int, uint32_t>>& announced) {
    std::string r = U32(1);
    for (int m = 0; m < 30; ++m) {
        uint32_t version = _dataQuote->GetLastMarketVersion(m);
        for (const auto& a : announced)
            if (a.first == m) version = a.second;
        r += U32(version);
    }
    r += std::string(256 - r.size(), '\0');
    return r + U32(1765416600);
}

// A server whose code list carries another version than its keep-alive announces, and one whose
// list the store refuses or that never answers: each announced version is reloaded once, and a
// failed reload waits longer each time before the next.
// Market 20 is one no server of the tests serves: the code-list requests left queued here are
// answered with "no such market" when a later test of the program starts the thread.
TEST_F(Dispatch, AMarketReloadsOncePerVersionAndPausesLongerAfterEachFailure) {
    constexpr int kMarket = 20;
    uint64_t now = 1000000;
    LiveSessionHooks hooks;
    hooks.clockMs = [&now] { return now; };
    session.setHooks(hooks);
    auto starts = [&] {
        int n = 0;
        for (const std::wstring& s : Statuses()) n += s.find(L"初始化开始") != std::wstring::npos;
        return n;
    };
    const std::string refused = CodeListReply(kMarket, false, 2026121300, Records(kMarket, 5, "R"), 4);
    struct Step {
        const char* what;
        uint64_t advanceMs;
        uint32_t command;   // cmd_activeping: a keep-alive announcing `announced`; else this reply
        uint32_t announced;
        int startsAfter;
    };
    const Step steps[] = {
        {"a new version", 0, cmd_activeping, 1, 1},
        {"its list carries another version", 0, cmd_codelist, 0, 1},
        {"the same announcement again", 0, cmd_activeping, 1, 1},
        {"and again a minute later", 60000, cmd_activeping, 1, 1},
        {"the next version", 0, cmd_activeping, 2, 2},
        {"its list is refused", 0, 0, 0, 2},
        {"at once after the failure", 0, cmd_activeping, 2, 2},
        {"after the first pause", 5001, cmd_activeping, 2, 3},
        {"refused again", 0, 0, 0, 3},
        {"a pause as long does not do", 5001, cmd_activeping, 2, 3},
        {"the doubled pause does", 5000, cmd_activeping, 2, 4},
        {"no answer within the wait", 31000, cmd_activeping, 2, 4},
        {"the pause after the third failure", 20001, cmd_activeping, 2, 5},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        now += step.advanceMs;
        if (step.command == cmd_activeping) Deliver(cmd_activeping, KeepAliveAnnouncing({{kMarket, step.announced}}));
        else if (step.command == cmd_codelist)
            Deliver(cmd_codelist, CodeListReply(kMarket, false, 2026121200, Records(kMarket, 4, "N"), 10));
        else Deliver(cmd_codelist, refused);
        EXPECT_EQ(starts(), step.startsAfter);
    }
}

// A start-up whose code list never came leaves the market empty with the version of the login
// reply: the keep-alive asks for it although it announces that same version.
TEST_F(Dispatch, AMarketWithoutAListIsAskedForAtItsOwnVersion) {
    constexpr int kMarket = 21;   // served by no test server, as above
    _dataQuote->SetLastMarketVersion(kMarket, 2026121100);
    ASSERT_LE(_dataQuote->GetStockNumByIndex(kMarket), 0);
    Deliver(cmd_activeping, KeepAliveAnnouncing({}));
    EXPECT_EQ(session.reloadingMarket(), kMarket);
    Deliver(cmd_codelist, CodeListReply(kMarket, false, 2026121100, Records(kMarket, 3, "M"), 10));
    EXPECT_EQ(_dataQuote->GetStockNumByIndex(kMarket), 3);
    EXPECT_EQ(session.reloadingMarket(), -1);
    Deliver(cmd_activeping, KeepAliveAnnouncing({}));
    EXPECT_EQ(session.reloadingMarket(), -1) << "nothing is missing any more";
}

// ---- seeds and dividends ----

namespace {

std::string SeedRecords(const char* code, int count, int firstDate) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        tagStockSeedData s = {};
        s.market = 0;
        snprintf(s.code, sizeof s.code, "%s", code);
        s.date = firstDate + i;
        s.forwardStep = 1.0;
        s.backwardStep = 1.0;
        out.append(reinterpret_cast<const char*>(&s), sizeof s);
    }
    return out;
}

std::string Chunk(uint32_t version, bool more, const std::string& records) {
    std::string packed;
    if (!records.empty()) {
        uLongf n = compressBound((uLong)records.size());
        packed.resize(n);
        compress(reinterpret_cast<Bytef*>(&packed[0]), &n, reinterpret_cast<const Bytef*>(records.data()), (uLong)records.size());
        packed.resize(n);
    }
    return U32(version) + (char)(more ? 1 : 0) + U32((uint32_t)packed.size()) + packed;
}

}  // namespace

TEST_F(Dispatch, SeedChunksGatherAcrossEmptyOnesAndAreWrittenOnce) {
    ASSERT_TRUE(g_seedAccumulator.Allocate());   // as a reload of market 0 does
    const std::string a = SeedRecords("600000", 3, 20200101), b = SeedRecords("600001", 250, 20100101);
    Deliver(cmd_stockseed, Chunk(7, true, a));
    Deliver(cmd_stockseed, Chunk(7, true, ""));   // empty in the middle: the gathering goes on
    EXPECT_EQ(home.Read(L"cache\\stockseed.cache"), "") << "nothing written before the last chunk";
    Deliver(cmd_stockseed, Chunk(7, false, b));
    const std::string file = home.Read(L"cache\\stockseed.cache");
    EXPECT_EQ(file, U32(7) + a + b) << "both instruments, in code order, 250 records of one in one group";
    EXPECT_FALSE(g_seedAccumulator.allocated());
    int ends = 0;
    for (const std::wstring& s : Statuses()) ends += s == L"复权因子初始化结束:成功";
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(_dataFinance->getStockSeed2(0, "600001").size(), 250u);
}

// Seeds the start-up never heard of are asked again on the keep-alives, less often each time,
// until they have come.
TEST_F(Dispatch, SeedsTheStartUpMissedAreAskedAgainUntilTheyCome) {
    uint64_t now = 1000000;
    LiveSessionHooks hooks;
    hooks.clockMs = [&now] { return now; };
    session.setHooks(hooks);
    ASSERT_TRUE(home.Write(L"cache\\stockseed.cache", ""));   // what the start-up wrote
    g_seedAccumulator.Release();
    g_dividendAccumulator.Release();
    g_referenceMissing = kReferenceSeeds;
    const std::string keepAlive = KeepAliveAnnouncing({});
    struct Step {
        const char* what;
        uint64_t advanceMs;
        bool asked;
    };
    const Step steps[] = {
        {"the first keep-alive", 0, true},
        {"at once after the ask was lost", 0, false},
        {"after the first pause", 5001, true},
        {"a pause as long does not do", 5001, false},
        {"the doubled pause does", 5000, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        now += step.advanceMs;
        g_seedAccumulator.Release();   // the refresh before went unanswered
        g_dividendAccumulator.Release();
        Deliver(cmd_activeping, keepAlive);
        EXPECT_EQ(g_seedAccumulator.allocated(), step.asked);
    }
    const std::string records = SeedRecords("600000", 3, 20200101);
    Deliver(cmd_stockseed, Chunk(7, false, records));
    EXPECT_EQ(home.Read(L"cache\\stockseed.cache"), U32(7) + records);
    EXPECT_EQ(g_referenceMissing, 0u);
    now += 3600000;
    Deliver(cmd_activeping, keepAlive);
    EXPECT_FALSE(g_seedAccumulator.allocated()) << "nothing is missing any more";
}

TEST_F(Dispatch, BadOrEmptySeedStreams) {
    const struct {
        const char* what;
        std::string chunk;
        const wchar_t* status;   // the last status, or null for none
    } cases[] = {
        {"nothing new", Chunk(7, false, ""), nullptr},
        {"does not inflate", U32(7) + '\0' + U32(4) + "abcd", L"复权因子初始化结束:异常"},
        {"length beyond the block", U32(7) + '\0' + U32(400) + "abcd", L"复权因子初始化结束:异常"},
        {"shorter than its head", std::string("\x07\x00", 2), L"复权因子初始化结束:异常"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(home.Write(L"cache\\stockseed.cache", "keep"));
        frame.Clear();
        ASSERT_TRUE(g_seedAccumulator.Allocate());
        Deliver(cmd_stockseed, c.chunk);
        EXPECT_FALSE(g_seedAccumulator.allocated()) << c.what;
        EXPECT_EQ(home.Read(L"cache\\stockseed.cache"), "keep") << c.what;
        const auto statuses = Statuses();
        if (c.status) {
            ASSERT_FALSE(statuses.empty()) << c.what;
            EXPECT_EQ(statuses.back(), c.status) << c.what;
        } else {
            EXPECT_TRUE(statuses.empty()) << c.what;
        }
    }
    // A chunk that no refresh waits for is dropped.
    EXPECT_TRUE(Released(cmd_stockseed, Chunk(7, false, SeedRecords("600000", 1, 20200101))));
    EXPECT_EQ(home.Read(L"cache\\stockseed.cache"), "keep");
}

// ---- daily history ----

TEST_F(Dispatch, DailyHistoryIsAppendedWhole) {
    std::vector<tagHistoryData> bars(3);
    memset(bars.data(), 0, bars.size() * sizeof bars[0]);
    for (int i = 0; i < 3; ++i) {
        bars[(size_t)i].date = 20261201 + i;
        bars[(size_t)i].open = bars[(size_t)i].high = bars[(size_t)i].low = bars[(size_t)i].close = 10000 + i;
    }
    unsigned char packed[2048];
    const int32_t n = zip_hisdata_bounded(10, bars.data(), 3, packed, sizeof packed);
    ASSERT_GT(n, 0);
    auto reply = [&](const char* code, uint32_t count, uint32_t flag, size_t cut = 0) {
        std::string r = U32(kSpot);
        std::string c(24, '\0');
        memcpy(&c[0], code, strlen(code));
        r += c + U32(count) + U32(flag) + std::string(reinterpret_cast<char*>(packed), (size_t)n);
        return r.substr(0, r.size() - cut);
    };
    const std::wstring path = L"data\\SGC1\\daily\\SGC1.quote";
    CreateDirectoryW(home.File(L"data\\SGC1").c_str(), nullptr);
    CreateDirectoryW(home.File(L"data\\SGC1\\daily").c_str(), nullptr);
    ASSERT_TRUE(home.Write(path, std::string(122, 'x')));
    EXPECT_TRUE(Released(cmd_historydata, reply("C1", 3, 1)));
    const std::string file = home.Read(path);
    ASSERT_EQ(file.size(), 122u * 4);
    tagHistoryData last;
    memcpy(&last, file.data() + 122 * 3, 122);
    EXPECT_EQ(last.date, 20261203);

    const struct {
        const char* what;
        std::string bytes;
    } refused[] = {
        {"more bars than the data holds", reply("C1", 5, 1)},
        {"data cut short", reply("C1", 3, 1, 4)},
        {"no data flag", reply("C1", 3, 0)},
        {"an absurd count", reply("C1", 0x7FFFFFFF, 1)},
        {"a code that leaves the folder", reply("..", 3, 1)},
        {"unknown instrument", reply("ZZZ", 3, 1)},
    };
    for (const auto& c : refused) {
        EXPECT_TRUE(Released(cmd_historydata, c.bytes)) << c.what;
        EXPECT_EQ(home.Read(path).size(), 122u * 4) << c.what;
    }
}

// ---- serial replies ----

namespace {

std::string SerialReply(int market, const char* code, int32_t version, const std::vector<uint32_t>& windows, bool more,
                        const std::string& data, int32_t countOverride = INT32_MIN) {
    std::string r(224, '\0');
    r[0] = (char)market;
    memcpy(&r[1], code, strlen(code));
    memcpy(&r[16], &version, 4);
    const int32_t count = countOverride != INT32_MIN ? countOverride : (int32_t)windows.size();
    memcpy(&r[20], &count, 4);
    for (size_t i = 0; i < windows.size() && i < 50; ++i) memcpy(&r[24 + 4 * i], &windows[i], 4);
    r += std::string(492, '\0');
    r += '\0';
    r += (char)(more ? 1 : 0);
    r += U32((uint32_t)data.size()) + data;
    return r;
}

size_t SerialCopies(testkit::RecorderWindow& w) {
    testkit::PumpPending();
    size_t n = 0;
    for (const auto& m : w.messages()) {
        if (m.msg != WM_SOCKET_DATA || m.wParam != cmd_marketserial) continue;
        ++n;
        char* block = reinterpret_cast<char*>(m.lParam);
        quor_memory_release(block);
    }
    w.Clear();
    return n;
}

}  // namespace

TEST_F(Dispatch, SerialRepliesGoOnlyToWindowsThatAskedAndTakeInput) {
    tagMARKETDATABase snap = Snapshot(kSpot, 10100);
    snap.version = 41;
    _dataQuote->SetMarketSnapShotByIndex(kSpot, 1, snap);
    testkit::RecorderWindow asked, disabled, stranger;
    const uint32_t askedWire = HwndToWire(asked.hwnd()), disabledWire = HwndToWire(disabled.hwnd()),
                   strangerWire = HwndToWire(stranger.hwnd());
    const uint32_t requested[] = {askedWire, disabledWire};
    noteSerialRequest(kSpot, "C1", requested, 2);
    EnableWindow(disabled.hwnd(), FALSE);
    const std::vector<uint32_t> named = {askedWire, disabledWire, strangerWire, 0x00010010u};

    Deliver(cmd_marketserial, SerialReply(kSpot, "C1", 42, named, true, "ticks"));
    ASSERT_EQ(SerialCopies(asked), 1u);
    EXPECT_EQ(SerialCopies(disabled), 0u);
    EXPECT_EQ(SerialCopies(stranger), 0u) << "a window the server names without having been asked for";

    // The copy holds our own snapshot and the data; it is released by the window.
    Deliver(cmd_marketserial, SerialReply(kSpot, "C1", 42, named, true, "more"));
    testkit::PumpPending();
    bool checked = false;
    for (const auto& m : asked.messages()) {
        if (m.msg != WM_SOCKET_DATA) continue;
        const char* copy = reinterpret_cast<const char*>(m.lParam);
        EXPECT_EQ(quor_memory_size(copy), 722 + 4 + 100);
        tagMARKETDATABase inside;
        memcpy(&inside, copy + 224, sizeof inside);
        EXPECT_EQ(inside.version, 41);
        EXPECT_EQ(std::string(copy + 722, 4), "more");
        checked = true;
    }
    EXPECT_TRUE(checked);
    SerialCopies(asked);

    const struct {
        const char* what;
        std::string bytes;
    } dropped[] = {
        {"a version that does not follow the snapshot", SerialReply(kSpot, "C1", 40, named, true, "x")},
        {"more than 50 windows", SerialReply(kSpot, "C1", 42, named, true, "x", 51)},
        {"a negative window count", SerialReply(kSpot, "C1", 42, named, true, "x", -1)},
        {"data beyond the block", SerialReply(kSpot, "C1", 42, named, true, "x").substr(0, 722)},
        {"unknown instrument", SerialReply(kSpot, "C9", 42, named, true, "x")},
    };
    for (const auto& c : dropped) {
        EXPECT_TRUE(Released(cmd_marketserial, c.bytes)) << c.what;
        EXPECT_EQ(SerialCopies(asked), 0u) << c.what;
    }
    // After the last chunk the request is answered: a later reply reaches nobody.
    Deliver(cmd_marketserial, SerialReply(kSpot, "C1", 42, named, false, "end"));
    EXPECT_EQ(SerialCopies(asked), 1u);
    Deliver(cmd_marketserial, SerialReply(kSpot, "C1", 42, named, false, "again"));
    EXPECT_EQ(SerialCopies(asked), 0u);
}

namespace {

// `count` pushes of increments, each moving every one of `instruments` instruments `rounds` times.
std::vector<std::string> MarketWidePushes(int market, int instruments, int rounds, int count) {
    std::vector<tagMARKETDATABase> state((size_t)instruments, Snapshot(market, 10000));
    std::vector<std::string> out;
    unsigned char buf[256];
    for (int p = 0; p < count; ++p) {
        std::string items;
        for (int r = 0; r < rounds; ++r) {
            for (int i = 0; i < instruments; ++i) {
                tagMARKETDATABase next = state[(size_t)i];
                next.last += 1;
                next.high = std::max(next.high, next.last);
                next.volume += 10;
                next.amount += 10 * (int64_t)next.last;
                next.time = 340000 + p * rounds + r;
                const int32_t n = zip_commodity_incre_bounded((uint32_t)i, &state[(size_t)i], &next, buf, sizeof buf);
                if (n > 0) items.append(reinterpret_cast<char*>(buf), (size_t)n);
                state[(size_t)i] = next;
            }
        }
        out.push_back(Payload(false, items));
    }
    return out;
}


// The window's subscription to instruments C0 .. C<instruments - 1> of `market`, taken or given up.
void SubscribeCodes(HWND w, int market, int instruments, bool subscribe) {
    for (int i = 0; i < instruments; ++i) {
        char code[16];
        snprintf(code, sizeof code, "C%d", i);
        if (subscribe) liveSubscribeTick(w, market, code);
        else liveUnsubscribeTick(w, market, code);
    }
}

}  // namespace

// More updates of a whole market than the store's ring holds arrive before the worker gets to
// them, as a backlog of pushes or as one push after a long gap. Every update reaches a window that
// takes blocks readable, with the record it was written with: the worker delivers before the ring
// comes round to the first writes it has not delivered, in the middle of a payload if need be.
TEST_F(Dispatch, MoreUpdatesThanTheRingHoldsReachTheirWindowReadable) {
    const struct {
        const char* name;
        int instruments, rounds, pushes;
    } cases[] = {
        {"a backlog of pushes, each less than a ring", 8000, 2, 5},
        {"one push of more than a ring", 8000, 9, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int updates = c.instruments * c.rounds * c.pushes;
        ASSERT_GT(updates, kQuorMarketRingSlots) << "the updates are more than the ring holds";
        ResetQuoteStore();
        SetUpMarket(kSpot, c.instruments);
        // The store holds what the first increments start from.
        const std::vector<tagMARKETDATABase> start((size_t)c.instruments, Snapshot(kSpot, 10000));
        _dataQuote->SetMarketSnapShot(kSpot, start.data(), c.instruments, c.instruments + 10);
        const std::vector<std::string> payloads = MarketWidePushes(kSpot, c.instruments, c.rounds, c.pushes);
        long readable = 0, unreadable = 0, outOfOrder = 0;
        int32_t lastTime = 0;
        testkit::RecorderWindow w;
        w.onMessage = [&](UINT msg, WPARAM, LPARAM lParam, bool* handled) -> LRESULT {
            if (msg != WM_LIVE_BLOCK) return 0;
            *handled = true;
            liveBlockUnpack(w.hwnd(), lParam, [&](UINT, WPARAM, LPARAM slot) {
                tagMARKETDATABase record;
                if (!readTickSlot(slot, record)) {
                    ++unreadable;
                    return true;
                }
                ++readable;
                // The updates come in the order they were made (a round of the market at a time),
                // each with the record it was written with.
                if (record.time < lastTime) ++outOfOrder;
                lastTime = record.time;
                return true;
            });
            return 0;
        };
        liveBlockAccept(w.hwnd(), true);
        SubscribeCodes(w.hwnd(), kSpot, c.instruments, true);
        {
            // Nothing is decoded while the decoders' lock is held: every push is queued first.
            quor::scoped_lock lock(&quor_hqticksubscribe_cs);
            ASSERT_TRUE(session.startWorkerThreads(frame.hwnd()));
            for (const std::string& p : payloads) Deliver(cmd_publishmarket, p);
        }
        EXPECT_TRUE(testkit::PumpUntil([&] { return readable + unreadable >= updates; }));
        EXPECT_EQ(session.droppedItems(), 0);
        EXPECT_EQ(unreadable, 0) << "updates whose ring writes were gone before their block was made";
        EXPECT_EQ(readable, updates);
        EXPECT_EQ(outOfOrder, 0);
        session.stopWorkerThreads();
        testkit::PumpPending();
        SubscribeCodes(w.hwnd(), kSpot, c.instruments, false);
    }
}

namespace {

// A store of its own for the scope, in place of the process's: what it counts starts from nothing.
class FreshQuoteStore {
public:
    FreshQuoteStore() : m_saved(_dataQuote) { _dataQuote = m_store.get(); }
    ~FreshQuoteStore() { _dataQuote = m_saved; }
    FreshQuoteStore(const FreshQuoteStore&) = delete;
    FreshQuoteStore& operator=(const FreshQuoteStore&) = delete;

private:
    std::unique_ptr<quorQuoteData> m_store{new quorQuoteData};
    quorQuoteData* m_saved;
};

}  // namespace

// The fan-out copies each update's write out of the store's ring for its window soon after it was
// written, within kLiveCopyWithinBytes of later writes, whether the writes come as one large push
// or as a backlog of small ones: a copy made later reads a record the processor no longer has at
// hand. Every update still reaches its window readable.
TEST_F(Dispatch, EveryWriteIsCopiedOutForItsWindowSoonAfterItWasWritten) {
    const size_t perPass = kLiveCopyWithinBytes / sizeof(tagMARKETDATABase);
    const struct {
        const char* name;
        int instruments, rounds, pushes;
    } cases[] = {
        {"one push of many passes' worth", 3000, 4, 1},
        {"a backlog of pushes, each less than a pass", 600, 1, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int updates = c.instruments * c.rounds * c.pushes;
        ASSERT_GT((size_t)updates, 4 * perPass) << "the updates are several passes' worth";
        FreshQuoteStore store;
        SetUpMarket(kSpot, c.instruments);
        const std::vector<tagMARKETDATABase> start((size_t)c.instruments, Snapshot(kSpot, 10000));
        _dataQuote->SetMarketSnapShot(kSpot, start.data(), c.instruments, c.instruments + 10);
        const std::vector<std::string> payloads = MarketWidePushes(kSpot, c.instruments, c.rounds, c.pushes);
        long readable = 0, unreadable = 0;
        testkit::RecorderWindow w;
        w.onMessage = [&](UINT msg, WPARAM, LPARAM lParam, bool* handled) -> LRESULT {
            if (msg != WM_LIVE_BLOCK) return 0;
            *handled = true;
            liveBlockUnpack(w.hwnd(), lParam, [&](UINT, WPARAM, LPARAM slot) {
                tagMARKETDATABase record;
                ++(readTickSlot(slot, record) ? readable : unreadable);
                return true;
            });
            return 0;
        };
        liveBlockAccept(w.hwnd(), true);
        SubscribeCodes(w.hwnd(), kSpot, c.instruments, true);
        {
            // Nothing is decoded while the decoders' lock is held: every push is queued first.
            quor::scoped_lock lock(&quor_hqticksubscribe_cs);
            ASSERT_TRUE(session.startWorkerThreads(frame.hwnd()));
            for (const std::string& p : payloads) Deliver(cmd_publishmarket, p);
        }
        EXPECT_TRUE(testkit::PumpUntil([&] { return readable + unreadable >= updates; }));
        EXPECT_EQ(session.droppedItems(), 0);
        EXPECT_EQ(readable, updates);
        EXPECT_EQ(unreadable, 0);
        const long lag = _dataQuote->copyLagMax(quorRing::kMarket);
        EXPECT_GT(lag, 0) << "the copies were made, and counted";
        EXPECT_LT((size_t)lag, perPass) << "writes made after an update's write before it was copied out";
        session.stopWorkerThreads();
        testkit::PumpPending();
        SubscribeCodes(w.hwnd(), kSpot, c.instruments, false);
        testkit::PumpPending();
    }
}
