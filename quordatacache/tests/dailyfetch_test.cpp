// The daily-history fetch against quotesim: the query runs on a worker thread while a hidden
// main-frame stand-in hands the server's replies to quoteCallback, as the main program does.
#include <gtest/gtest.h>

#include "quorsocketcomm.h"
#include "quotesim.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "commtest.h"
#include "quorcommands.h"
#include "dailyreply.h"
#include "quorcommondata.h"
#include "quordatacache.h"
#include "quormemoryfactory.h"
#include "quormessages.h"
#include "quorzipunit.h"
#include "store_testing.h"
#include "testkit.h"

namespace {

constexpr int kStockType = 0, kFuturesType = 6;

int TypeOf(size_t instrument) { return quotesim::Instruments()[instrument].market == 3 ? kFuturesType : kStockType; }

std::string PackDaily(int type, const tagHistoryData* bars, int count) {
    std::string out((size_t)count * 200 + 64, '\0');
    int32_t n = zip_hisdata_bounded(type, bars, count, reinterpret_cast<unsigned char*>(&out[0]), out.size());
    out.resize(n > 0 ? (size_t)n : 0);
    return out;
}

// Packs the server's daily bars with the codec, by the type the store's code list gives them.
class DailyProvider : public quotesim::PayloadProvider {
public:
    std::string DailyBars(size_t instrument, const std::vector<tagHistoryData>& bars) override {
        return PackDaily(TypeOf(instrument), bars.data(), (int)bars.size());
    }
};

// A reply block as the communication library delivers it.
char* ReplyBlock(int market, const char* code, uint8_t more, int32_t count, const std::string& packed,
                 uint32_t packedFlag = 1) {
    char* block = quor_memory_malloc((long)(36 + packed.size()));
    memset(block, 0, 36);
    memcpy(block, &market, 4);
    strncpy(block + 4, code, 14);
    block[27] = (char)more;
    memcpy(block + 28, &count, 4);
    memcpy(block + 32, &packedFlag, 4);
    memcpy(block + 36, packed.data(), packed.size());
    return block;
}

class DailyFetch : public ::testing::Test {
protected:
    void SetUp() override {
        wcscpy(savedHome_, __main_home__);
        wcscpy(__main_home__, home_.path().c_str());
        store_ = std::make_unique<quorQuoteData>();
        // Generous: under the emulated 32-bit guest on a busy machine a whole history takes seconds.
        store_->SetFetchTimeout(20000);
        tagStockBaseIndex sh[] = {storetest::Record(0, "000001", 3, 0), storetest::Record(0, "600000", kStockType, 1)};
        tagStockBaseIndex sq[] = {storetest::Record(3, "AU2606", kFuturesType, 0)};
        store_->SetStockCodeList(0, sh, 2, 2);
        store_->SetStockCodeList(3, sq, 1, 1);
        std::vector<long> calendar(quotesim::TradingCalendar().begin(), quotesim::TradingCalendar().end());
        calendar.push_back(kToday);
        for (int market : {0, 3}) {
            store_->AddTradeDate(market, (int)calendar.size(), calendar.data());
            store_->SetLastTradeDate(market, kToday);
        }
        frame_.onMessage = [this](UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) -> LRESULT {
            if (msg != WM_SOCKET_DATA) return 0;
            // Only the daily replies count: on a slow machine a keep-alive answer can arrive in
            // the middle of the fetch.
            if (wParam >= 0x20034 && wParam <= 0x20036) ++callbacks_;
            store_->quoteCallback((unsigned long)wParam, (LONG_PTR)lParam);
            *handled = true;
            return 0;
        };
        ASSERT_TRUE(server_.Start());
        ASSERT_TRUE(commtest::StartCommThread(connection_, server_.port(), frame_.hwnd()));
    }
    void TearDown() override {
        commtest::StopCommThread();
        server_.Stop();
        store_.reset();
        wcscpy(__main_home__, savedHome_);
    }

    // Runs the query on a worker thread and pumps the stand-in's messages until it returns.
    bool Query(int market, const char* code, unsigned long date, long& out) {
        std::atomic<bool> done{false};
        bool result = false;
        std::thread worker([&] {
            result = store_->GetQuoteByTradedate(market, code, nullptr, date, out);
            done = true;
        });
        bool finished = testkit::PumpUntil([&] { return done.load(); }, 90000);
        worker.join();
        EXPECT_TRUE(finished);
        testkit::PumpPending();
        return result;
    }

    std::wstring File(const wchar_t* name) { return home_.path() + L"data\\" + name + L"\\daily\\" + name + L".quote"; }
    std::vector<tagHistoryData> ReadBars(const std::wstring& path) {
        std::string bytes = testkit::ReadFileBytes(path);
        std::vector<tagHistoryData> bars(bytes.size() / sizeof(tagHistoryData));
        if (!bars.empty()) memcpy(bars.data(), bytes.data(), bars.size() * sizeof(tagHistoryData));
        return bars;
    }
    std::vector<int32_t> RequestedFromDates() {
        std::vector<int32_t> dates;
        for (const auto& f : server_.Received())
            if (f.header.command == cmd_historydata_nohwnd && f.payload.size() >= 27) {
                int32_t from;
                memcpy(&from, f.payload.data() + 19, 4);
                dates.push_back(from);
            }
        return dates;
    }
    const std::vector<tagHistoryData>& History(uint8_t market, const char* code) {
        return quotesim::DailyHistory((size_t)quotesim::FindInstrument(market, code));
    }

    static constexpr long kToday = 20261211;
    commtest::WinSock winsock_;
    testkit::TempHome home_;
    wchar_t savedHome_[MAX_PATH];
    std::unique_ptr<quorQuoteData> store_;
    DailyProvider provider_;
    quotesim::Server server_{&provider_};
    quorSocket connection_;
    testkit::RecorderWindow frame_;
    std::atomic<int> callbacks_{0};
};

TEST_F(DailyFetch, MissingFileIsFetchedWholeInSeveralPartsThenAnsweredFromTheFile) {
    const auto& history = History(0, "600000");
    ASSERT_GT(history.size(), 1500u) << "several years";
    server_.SetDailyPartBars(500);
    long out = 0;
    const tagHistoryData& before = history[history.size() - 2];
    ASSERT_TRUE(Query(0, "600000", (unsigned long)history.back().date, out));
    EXPECT_EQ(out, before.close) << "the close of the trading day before";
    EXPECT_EQ(RequestedFromDates(), std::vector<int32_t>{0});
    int parts = (int)((history.size() + 499) / 500);
    EXPECT_EQ(callbacks_.load(), parts) << "every part was appended before the query answered";
    auto bars = ReadBars(File(L"SH600000"));
    ASSERT_EQ(bars.size(), history.size());
    EXPECT_EQ(bars.back().date, history.back().date);
    for (size_t i = 0; i < bars.size(); ++i) {   // the fields the daily codec carries for a stock
        ASSERT_EQ(bars[i].date, history[i].date) << i;
        ASSERT_EQ(bars[i].close, history[i].close) << i;
        ASSERT_EQ(bars[i].high, history[i].high) << i;
    }

    // An earlier day comes from the file, without a request.
    const tagHistoryData& older = history[100];
    ASSERT_TRUE(Query(0, "600000", (unsigned long)history[101].date, out));
    EXPECT_EQ(out, older.close);
    EXPECT_EQ(RequestedFromDates().size(), 1u);
}

TEST_F(DailyFetch, StaleFileIsExtendedFromItsLastDateAndAPartialRecordIsCut) {
    const auto& history = History(3, "AU2606");
    quorCreateFolder((home_.path() + L"data\\SQAU2606\\daily\\").c_str());
    std::string stale(reinterpret_cast<const char*>(history.data()), 1000 * sizeof(tagHistoryData));
    stale += std::string(50, '\x7F');   // a record cut short by a crash
    ASSERT_TRUE(quorWriteFileReplacing(File(L"SQAU2606"), stale));
    long out = 0;
    ASSERT_TRUE(Query(3, "AU2606", (unsigned long)kToday, out));
    EXPECT_EQ(out, history.back().ext2) << "futures are valued by the field at offset 33";
    EXPECT_EQ(RequestedFromDates(), std::vector<int32_t>{history[999].date});
    auto bars = ReadBars(File(L"SQAU2606"));
    EXPECT_EQ(testkit::ReadFileBytes(File(L"SQAU2606")).size() % sizeof(tagHistoryData), 0u);
    ASSERT_EQ(bars.size(), history.size()) << "appended after the last whole record, nothing twice";
    for (size_t i = 1; i < bars.size(); ++i) ASSERT_LT(bars[i - 1].date, bars[i].date) << i;
}

TEST_F(DailyFetch, QueriesThatCannotBeAnswered) {
    long out = 12345;
    // The day before the market's current day is not yet history... and beyond it neither.
    store_->SetLastTradeDate(0, (unsigned long)History(0, "600000").back().date);
    EXPECT_FALSE(Query(0, "600000", (unsigned long)kToday, out));
    EXPECT_TRUE(RequestedFromDates().empty()) << "no request";
    EXPECT_EQ(quorFileExist((home_.path() + L"data").c_str()), 0) << "nothing on the disk";
    EXPECT_EQ(out, 12345);

    // Codes that cannot name a file never reach the disk or the server.
    for (const char* code : {"..\\..\\x", "a/b", "", "1234567890123456"})
        EXPECT_FALSE(Query(0, code, (unsigned long)kToday, out)) << code;
    EXPECT_FALSE(Query(18, "600000", (unsigned long)kToday, out)) << "a market without a prefix";
    EXPECT_TRUE(RequestedFromDates().empty());
}

TEST_F(DailyFetch, TimeOutFailsCleanly) {
    store_->SetFetchTimeout(300);
    server_.SetWithholdReplies(true);
    long out = 0;
    EXPECT_FALSE(Query(0, "600000", (unsigned long)kToday, out));
    EXPECT_EQ(RequestedFromDates().size(), 1u);
    EXPECT_EQ(quorFileExist(File(L"SH600000").c_str()), 0);
    server_.SetWithholdReplies(false);
    // Only the query that must time out waits briefly; the one that must succeed has seconds.
    store_->SetFetchTimeout(20000);
    EXPECT_TRUE(Query(0, "600000", (unsigned long)kToday, out)) << "the next query starts afresh";
}

// While the query waits, the last part of another instrument's reply and a reply of another
// command arrive first; the query keeps waiting for its own.
TEST_F(DailyFetch, OnlyTheLastPartOfItsOwnReplyWakesTheQuery) {
    server_.SetWithholdReplies(true);
    const auto& history = History(0, "600000");
    std::atomic<bool> done{false};
    bool result = false;
    long out = 0;
    std::thread worker([&] {
        result = store_->GetQuoteByTradedate(0, "600000", nullptr, (unsigned long)kToday, out);
        done = true;
    });
    ASSERT_TRUE(server_.WaitForCommand(cmd_historydata_nohwnd));
    std::string other = PackDaily(kStockType, history.data(), 10);
    store_->quoteCallback(cmd_historydata_nohwnd, (LONG_PTR)ReplyBlock(0, "000001", 0, 10, other));
    store_->quoteCallback(cmd_minutedata_nohwnd, (LONG_PTR)quor_memory_malloc(8));
    EXPECT_FALSE(done.load());
    int n = (int)history.size();
    std::string mine = PackDaily(kStockType, history.data(), n);
    store_->quoteCallback(cmd_historydata_nohwnd, (LONG_PTR)ReplyBlock(0, "600000", 0, n, mine));
    ASSERT_TRUE(testkit::PumpUntil([&] { return done.load(); }, 10000));
    worker.join();
    EXPECT_TRUE(result);
    EXPECT_EQ(out, history[history.size() - 1].close);
    EXPECT_EQ(ReadBars(File(L"SH000001")).size(), 10u) << "the other instrument's bars went to its own file";
}

TEST_F(DailyFetch, HostileRepliesWriteNothing) {
    const auto& history = History(0, "600000");
    std::string packed = PackDaily(kStockType, history.data(), 5);
    struct Case { const char* what; int market; const char* code; int32_t count; size_t cut; } cases[] = {
        {"count beyond the payload", 0, "600000", 500000, 0},
        {"payload cut short", 0, "600000", 5, 8},
        {"negative count", 0, "600000", -5, 0},
        {"instrument not in the list", 0, "999999", 5, 0},
        {"market beyond the prefixes", 25, "600000", 5, 0},
        {"code that climbs out", 0, "..\\x", 5, 0},
    };
    for (const auto& c : cases) {
        std::string body = packed.substr(0, packed.size() - c.cut);
        store_->quoteCallback(cmd_historydata_nohwnd, (LONG_PTR)ReplyBlock(c.market, c.code, 0, c.count, body));
        EXPECT_EQ(quorFileExist(File(L"SH600000").c_str()), 0) << c.what;
    }
    char* tiny = quor_memory_malloc(20);
    memset(tiny, 0, 20);
    store_->quoteCallback(cmd_historydata_nohwnd, (LONG_PTR)tiny);
    store_->quoteCallback(cmd_historydata_nohwnd, (LONG_PTR)ReplyBlock(0, "600000", 0, 5, packed, 0));
    EXPECT_EQ(quorFileExist((home_.path() + L"data").c_str()), 0) << "not even data\\SH\\daily\\SH.quote";
    store_->quoteCallback(cmd_historydata_nohwnd, (LONG_PTR)ReplyBlock(0, "600000", 0, 5, packed));
    EXPECT_EQ(ReadBars(File(L"SH600000")).size(), 5u) << "a sound reply is written";
}

// The head's count decides how much room the reader sets aside before it decodes: a count the
// bytes that came cannot hold is refused up front (every packed bar takes at least one byte).
TEST(DailyReplyHead, CountIsHeldToTheBytesThatCame) {
    struct Case { int32_t count; size_t length; bool fits; } cases[] = {
        {0, 0, true},
        {5, 5, true},
        {6, 5, false},
        {1000000, 10, false},
        {kMaxRepliedRecords, (size_t)kMaxRepliedRecords, true},
        {kMaxRepliedRecords + 1, (size_t)kMaxRepliedRecords + 1, false},
        {-1, 10, false},
    };
    for (const auto& c : cases) {
        DailyReply r;
        r.count = c.count;
        r.length = c.length;
        EXPECT_EQ(DailyCountFits(r), c.fits) << c.count << " bars in " << c.length << " bytes";
    }
}

}  // namespace
