// The login worker end to end against quotesim's full universe over a real connection: the first
// start downloads everything and writes every cache file, the second asks only for what changed,
// malformed answers and broken cache files are dropped and fetched anew, the upgrade path, and
// fail-over to the second server when the first refuses.
#include "quorsocketcomm.h"   // WinSock 2 before <windows.h>
#include "quotesim.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ConnectFailover.h"
#include "LoginWorker.h"
#include "login_attempt.h"
#include "ServerExchange.h"
#include "SessionState.h"
#include "VersionCache.h"
#include "quorcommands.h"
#include "quordatacache.h"
#include "quorfinancedata.h"
#include "shell_home.h"
#include "unique_handle.h"

// Runs whole logins through LoginAttempt against a simulated server and checks what they leave
// behind: the in-memory quote and finance stores, the cache files, the prompts and the bytes
// received. The stores and version numbers are globals shared by all tests, so the fixture resets
// them before each one. A test that logs in again resets the store in between when the data has to
// come from the cache files or the server and not from memory. The last test leaves the login out
// and checks only the choice of server.
void ResetQuoteStore();

namespace {

class QuotesimLogin : public ::testing::Test {
protected:
    void SetUp() override {
        ResetQuoteStore();
        ASSERT_TRUE(server.Start());
        _systemVersion = (long)quotesim::kProgramVersion;
        _updateVersion = (long)quotesim::kUpdaterVersion;
        _cacheVersion = (long)quotesim::kDataVersion;
    }
    // Members are built in this order and destroyed in reverse, so WinSock is started before the
    // server exists and cleaned up only after it is gone.
    WinSockScope winsock;
    ShellHome home;
    quotesim::Server server;
};

// Bare file names; the tests put the cache directory in front.
const wchar_t* const kCacheFiles[] = {L"codelist.cache", L"lastmarket.cache", L"mastercode.cache", L"financebase.cache",
                                      L"component.cache", L"stockseed.cache", L"stockdividend.cache"};

}  // namespace

TEST_F(QuotesimLogin, FirstStartDownloadsEverythingAndTheSecondReusesTheCaches) {
    LoginAttempt first;
    ASSERT_TRUE(first.Run(server.port())) << (first.host.prompts.empty() ? "" : testing::PrintToString(first.host.prompts[0]));
    for (const wchar_t* file : kCacheFiles) EXPECT_GT(home.Read(std::wstring(L"cache\\") + file).size(), 4u) << file;
    // The file begins with the number of markets as text, here 10, which matches the loop over
    // markets 0 to 9 below.
    EXPECT_EQ(home.Read(L"cache\\codelist.cache").substr(0, 2), "10") << "markets 0-9 served";
    int instruments = 0;
    server.WithMarket([&](const quotesim::MarketModel&) {});
    for (int m = 0; m < 10; ++m) {
        EXPECT_GT(_dataQuote->GetStockNumByIndex(m), 0) << "market " << m;
        instruments += _dataQuote->GetStockNumByIndex(m);
        tagMARKETDATABase s;
        EXPECT_EQ(_dataQuote->GetMarketSnapShotByIndex(m, 0, s), 1) << "market " << m;
    }
    EXPECT_GT(instruments, 4000);
    tagStockBaseIndex index;
    EXPECT_EQ(_dataQuote->GetIndexAnsi(0, "000001", index), 1) << "上证指数";
    EXPECT_EQ(_dataQuote->GetIndexAnsi(7, "AUT+D", index), 1);
    EXPECT_NE(_dataFinance->getMasterCode(0, "600000"), nullptr);

    // Taken before the second login, which may write the files again. Only the sizes are compared
    // later, so changed bytes of equal length would pass.
    std::map<std::wstring, std::string> written;
    for (const wchar_t* file : kCacheFiles) written[file] = home.Read(std::wstring(L"cache\\") + file);

    // With the store emptied, the instruments found after the second login cannot be left over
    // from the first.
    ResetQuoteStore();
    LoginAttempt second;
    ASSERT_TRUE(second.Run(server.port()));
    // The second login must receive less than a twentieth of the first: after 1,000,000 bytes,
    // fewer than 50,000.
    EXPECT_LT(second.bytes * 20, first.bytes) << "the second start only hears that nothing changed";
    for (const wchar_t* file : kCacheFiles)
        EXPECT_EQ(home.Read(std::wstring(L"cache\\") + file).size(), written[file].size()) << file;
    EXPECT_EQ(_dataQuote->GetIndexAnsi(7, "AUT+D", index), 1) << "from the cache";
    EXPECT_NE(_dataFinance->getMasterCode(0, "600000"), nullptr);
}

TEST_F(QuotesimLogin, TestUserAndWrongPassword) {
    LoginAttempt user;
    EXPECT_TRUE(user.Run(server.port(), quotesim::kTestUser, quotesim::kTestPassword));
    EXPECT_EQ(g_userLevel, 2);
    LoginAttempt wrong;
    EXPECT_FALSE(wrong.Run(server.port(), quotesim::kTestUser, "nope"));
    // A fatal check, because the next line reads the first element. It also shows that the OK
    // answer to the prompt does not start an endless round of retries.
    ASSERT_EQ(wrong.host.prompts.size(), 1u);
    EXPECT_EQ(wrong.host.prompts[0], L"用户登录失败，输入密码错误，请重新输入！\r\n");
}

TEST_F(QuotesimLogin, MalformedAnswersFailTheLoginOrAreAskedAgain) {
    struct Case {
        uint32_t command;
        quotesim::Malformed how;
    } cases[] = {
        {cmd_codelist, quotesim::Malformed::kTruncated},
        {cmd_codelist, quotesim::Malformed::kInflatedCount},
        {cmd_marketall, quotesim::Malformed::kInflatedCount},
        {cmd_mastercode, quotesim::Malformed::kTruncated},
        {cmd_stockseed, quotesim::Malformed::kTruncated},
        {cmd_componentmember, quotesim::Malformed::kInflatedCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.command << " " << (int)c.how);
        ResetQuoteStore();
        // Without cache files the worker has to fetch the data in full, so the spoilt answer is
        // really used. With good caches the server could simply report that nothing changed.
        for (const wchar_t* file : kCacheFiles) DeleteFileW(home.File(std::wstring(L"cache\\") + file).c_str());
        server.SetMalformed(c.command, c.how);
        LoginAttempt spoilt;
        spoilt.Run(server.port());   // may fail or go on without the spoilt part; it must not crash
        server.SetMalformed(c.command, quotesim::Malformed::kNone);
        // Only memory is reset here. The cache files stay as the spoilt login left them, so the
        // healthy login also proves that nothing it wrote blocks the next start.
        ResetQuoteStore();
        LoginAttempt healthy;
        EXPECT_TRUE(healthy.Run(server.port()));
        EXPECT_GT(_dataQuote->GetStockNumByIndex(0), 0);
        EXPECT_EQ(home.Read(L"cache\\codelist.cache").substr(0, 2), "10");
    }
}

TEST_F(QuotesimLogin, DamagedCacheFilesAreRebuilt) {
    LoginAttempt first;
    ASSERT_TRUE(first.Run(server.port()));
    const std::string codelist = home.Read(L"cache\\codelist.cache");
    // Cutting 100 bytes off the end keeps the leading market count intact, so the damage does not
    // show in the first bytes. The files below are wrong from their start.
    ASSERT_TRUE(home.Write(L"cache\\codelist.cache", codelist.substr(0, codelist.size() - 100)));
    ASSERT_TRUE(home.Write(L"cache\\lastmarket.cache", "garbage"));
    ASSERT_TRUE(home.Write(L"cache\\mastercode.cache", std::string(40, '\x7F')));
    ASSERT_TRUE(home.Write(L"cache\\stockseed.cache", "\1\0\0"));
    ResetQuoteStore();
    LoginAttempt again;
    ASSERT_TRUE(again.Run(server.port()));
    // The rebuilt code list must match the first download byte for byte, not just in size.
    EXPECT_EQ(home.Read(L"cache\\codelist.cache"), codelist);
    EXPECT_GT(home.Read(L"cache\\lastmarket.cache").size(), 1000u);
    EXPECT_GT(_dataQuote->GetStockNumByIndex(1), 0);
}

TEST_F(QuotesimLogin, OfferedUpgradeIsFetchedWhole) {
    // With 1000 bytes per chunk the 5000-byte file takes five chunks, so joining them in order is
    // covered, while the 3-byte file fits into one.
    server.SetFileChunkBytes(1000);
    server.OfferUpgrade(2, 2, {{"quorwindowbase.dll", std::string(5000, 'w')}, {"readme.txt", "new"}});
    LoginAttempt attempt;
    // Run reports false although the download worked, because handing over to the updater does not
    // count as a successful login.
    EXPECT_FALSE(attempt.Run(server.port())) << "the program hands over to the update program";
    EXPECT_EQ(attempt.host.updaterStarts, 1);
    EXPECT_EQ(home.Read(L"update\\quorwindowbase.dll"), std::string(5000, 'w'));
    EXPECT_EQ(home.Read(L"update\\readme.txt"), "new");
    EXPECT_EQ(home.Read(L"update\\tmp"), "2");
    EXPECT_FALSE(home.Read(L"quorAutoUpdate.exe").empty());
}

TEST_F(QuotesimLogin, UpgradeTheVendorDidNotSignIsRefused) {
    const quotesim::UpgradeSignature spoilt[] = {quotesim::UpgradeSignature::kTampered, quotesim::UpgradeSignature::kMissing,
                                                 quotesim::UpgradeSignature::kOtherKey};
    server.SetFileChunkBytes(1000);
    for (quotesim::UpgradeSignature how : spoilt) {
        SCOPED_TRACE((int)how);
        ResetQuoteStore();
        // Set again in each round, so that every login starts from the same updater version
        // whatever the round before did.
        _updateVersion = (long)quotesim::kUpdaterVersion;
        // The spoilt file comes after one with the default signature, so the refusal must cover
        // the whole set and not just the bad file.
        server.OfferUpgrade(2, 2, {{"readme.txt", "new"}, {"quorwindowbase.dll", std::string(5000, 'w'), how}});
        LoginAttempt attempt;
        EXPECT_TRUE(attempt.Run(server.port())) << "the installed version logs in";
        // QuietHost answers both prompts with OK. The second one is the refusal, after which the
        // login goes on with the installed version.
        ASSERT_EQ(attempt.host.prompts.size(), 2u);
        EXPECT_EQ(attempt.host.prompts[1], L"升级包未通过签名验证，无法升级。\r\n将使用当前版本登录。\r\n");
        EXPECT_EQ(attempt.host.updaterStarts, 0);
        // Neither the updater nor any file of the set may remain, including the one that was not
        // spoilt.
        for (const wchar_t* file : {L"quorAutoUpdate.exe", L"update\\readme.txt", L"update\\quorwindowbase.dll", L"update\\tmp"})
            EXPECT_FALSE(quorFileExist(home.File(file).c_str())) << testing::PrintToString(std::wstring(file));
    }
}

TEST_F(QuotesimLogin, FailOverToTheSecondServerWhenTheFirstRefuses) {
    // Runs beside the fixture's server on a port of its own, so the port alone tells which of the
    // two was reached.
    quotesim::Server second;
    ASSERT_TRUE(second.Start());
    server.SetRefuseConnections(true);
    ServerList list;
    list.Append(L"a,b,127.0.0.1," + std::to_wstring(server.port()));
    list.Append(L"a,b,127.0.0.1," + std::to_wstring(second.port()));
    quorSocket socket;
    tagNetConnInfo info = {};
    // Whichever line the random pick takes, the refusing one is passed over.
    ASSERT_EQ(connectWithFailover(socket, info, list, nullptr, nullptr), 1);
    // The info block starts zeroed and is filled in by the call, so it names the server that
    // accepted.
    EXPECT_EQ(info.port, second.port());
    // A client's connect can complete before the server has taken up the session, hence a wait and
    // not a plain count.
    EXPECT_TRUE(second.WaitForOpenSessions(1));
    socket.close();
}
