// The login worker against scripted replies: the login reply's values, the failures and their
// prompts, the upgrade, the retry of a step and the cancel event.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CacheFile.h"
#include "LoginWorker.h"
#include "SessionState.h"
#include "ShellConfig.h"
#include "VersionCache.h"
#include "quorcommands.h"
#include "quorcommondata.h"
#include "quordatacache.h"
#include "scripted_server.h"
#include "shell_home.h"
#include "unique_handle.h"
#include "upgrade_signing.h"

// No header declares this; the definition is in stores_environment.cpp, which must be linked into
// the same program.
void ResetQuoteStore();

namespace {

// Records what the worker asks of its host instead of showing or starting anything. The same
// `answer` goes back for each prompt in a run, so the default IDOK accepts an upgrade and also
// dismisses the message that may follow it.
class FakeHost : public LoginHost {
public:
    int answer = IDOK;
    std::vector<std::wstring> prompts;
    std::vector<bool> confirms;
    bool updaterExists = true;
    int updaterStarts = 0, programEnds = 0;
    int Prompt(const std::wstring& text, bool confirm) override {
        prompts.push_back(text);
        confirms.push_back(confirm);
        return answer;
    }
    // The count goes up even when the start is reported as failed, so a test can tell "tried and
    // failed" from "never tried".
    bool StartUpdater() override {
        ++updaterStarts;
        return updaterExists;
    }
    // Just counts; control returns to the worker, and the test can look at the state it leaves.
    void EndProgram() override { ++programEnds; }
};

// The defaults describe a login with nothing to update: program version 2016 equals the
// _systemVersion that Login sets, and the updater and data versions equal its zeroed globals. A
// test changes the one field it is about.
struct LoginReplyFields {
    uint32_t status = 0;
    uint32_t programVersion = 2016;
    uint32_t marketVersion = 2024010500;
    uint32_t tradeSeconds[30] = {};
    std::string phone = "400-000";
    std::string userText = "level:3";
    uint32_t updaterVersion = 0;
    uint32_t dataVersion = 0;
};

// Builds the reply as a packed little-endian block of 557 bytes. The two market tables hold 30
// values of 4 bytes, so the first runs from 8 to 127 and the second from 128 to 247. Markets 0 to
// 2 get the market version and the others get 0.
std::string LoginReply(const LoginReplyFields& f) {
    std::string r(557, '\0');
    PutLE(r, 0, f.status);
    PutLE(r, 4, f.programVersion);
    for (int m = 0; m < 30; ++m) {
        PutLE(r, 8 + 4 * m, m < 3 ? f.marketVersion : 0u);
        PutLE(r, 128 + 4 * m, f.tradeSeconds[m]);
    }
    // Just the characters are copied; the zero-filled block ends the text. The phone must
    // therefore stay under 60 bytes (248 to 307) and the user text under 213 (308 to 520), or they
    // run into the next field.
    memcpy(&r[248], f.phone.data(), f.phone.size());
    memcpy(&r[308], f.userText.data(), f.userText.size());
    PutLE(r, 521, f.updaterVersion);
    PutLE(r, 525, f.dataVersion);
    return r;
}

// File chunks: u32 status, 128 name bytes, u32 total, u32 offset, u8 more, u32 length, bytes.
std::string FileChunk(uint32_t total, uint32_t offset, bool more, const std::string& bytes, uint32_t status = 0) {
    // 145 is the header: 4 + 128 + 4 + 4 + 1 + 4. The name bytes stay zero, and the one-byte flag
    // at 140 leaves the length at the odd offset 141.
    std::string r(145, '\0');
    PutLE(r, 0, status);
    PutLE(r, 132, total);
    PutLE(r, 136, offset);
    r[140] = more ? 1 : 0;
    PutLE(r, 141, (uint32_t)bytes.size());
    return r + bytes;
}

// Two chunks make the receiver join parts and honour the offset and the "more" flag. Eight bytes
// go out as 4 at offset 0 and 4 at offset 4; with an odd size the second chunk is one byte longer.
std::vector<std::string> WholeFile(const std::string& bytes) {
    const size_t half = bytes.size() / 2;
    return {FileChunk((uint32_t)bytes.size(), 0, true, bytes.substr(0, half)),
            FileChunk((uint32_t)bytes.size(), (uint32_t)half, false, bytes.substr(half))};
}

// Master codes whose part does not inflate, even when asked again.
std::string MasterReplyBad() { return std::string("\1\0\0\0\1\0\0\0\3\0\0\0\0\0\0\0abc", 19); }

// How the scripted server answers for an upgrade file's signature.
enum class Signed { kYes, kMissing, kOtherKey, kTampered };

// Serves each asked file as "contents of <name>" and "<name>.sig" as its signature, the file
// named `spoiled` (or none) signed as `how` says; records every name asked for.
std::function<std::vector<std::string>(const std::string&)> SignedFiles(std::vector<std::string>& asked,
                                                                          const std::string& spoiled = "",
                                                                          Signed how = Signed::kYes) {
    // `asked` is held by reference and must outlive the server's use of this handler; the other
    // two are copied.
    return [&asked, spoiled, how](const std::string& request) {
        // Going through c_str() ends the name at the first zero byte, so padding in the request
        // does not become part of it.
        const std::string name = request.c_str();
        asked.push_back(name);
        const bool signature = name.size() > 4 && name.compare(name.size() - 4, 4, ".sig") == 0;
        const std::string file = signature ? name.substr(0, name.size() - 4) : name;
        std::string contents = "contents of " + file;
        // The mode is looked up by the file's base name, so a request for "a.dll" and one for
        // "a.dll.sig" get the same one and each branch below acts on its own half.
        const Signed mode = file == spoiled ? how : Signed::kYes;
        if (!signature) {
            // Index 3 of "contents of ..." is 't', which becomes 'T'. The signature is still made
            // over the unchanged text, so the two no longer match although both arrive whole.
            if (mode == Signed::kTampered) contents[3] ^= 0x20;
            return WholeFile(contents);
        }
        // A status other than 0 with no bytes stands for a file the server does not have.
        if (mode == Signed::kMissing) return std::vector<std::string>{FileChunk(0, 0, false, "", 8)};
        return WholeFile(quotesim::SignUpgradeFile(
            contents, mode == Signed::kOtherKey ? quotesim::UpgradeSigner::kOtherKey : quotesim::UpgradeSigner::kTestKey));
    };
}

std::string UpgradeList(const std::string& text) {
    std::string r;
    AppendLE(r, (uint32_t)text.size());
    return r + text;
}

// Everything one attempt needs, with a server that lets it succeed; a test alters the reply, the
// host or a handler and then calls Run. Handlers and the connect callback hold `this`, so an
// object must stay where it was built.
struct Login {
    ShellHome home;
    ScriptedServer server;
    FakeHost host;
    LoginProgress progress;
    // Manual reset and not signalled at first: once a test sets it, it stays set for each later
    // wait in the attempt.
    quor::unique_event cancel{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    char request[113] = {};
    LoginReplyFields reply;
    bool connects = true;

    Login() {
        // The stores and version globals outlive a test, so they are put back here; otherwise an
        // earlier test's versions could decide whether this login upgrades or clears data.
        // ResetQuoteStore uses _dataQuote, which StoresEnvironment has created by then.
        ResetQuoteStore();
        _systemVersion = 2016;
        _updateVersion = 0;
        _cacheVersion = 0;
        buildLoginRequest(request, "demo", "secret");
        // The reply is built when the request arrives, so fields set after construction still
        // count.
        server.On(cmd_userlogon, [this](const std::string&) { return std::vector<std::string>{LoginReply(reply)}; });
        // Nothing to download beyond empty answers.
        server.Answer(cmd_codelist, EndOfMarkets());
        server.Answer(cmd_marketall, EndOfMarkets());
        server.Answer(cmd_mastercode, std::string(16, '\0'));
        server.Answer(cmd_financebase, std::string(8, '\0'));
        for (unsigned long c : {cmd_stockseed, cmd_componentmember, cmd_stockdividend}) server.Answer(c, Chunk(0, false, ""));
    }
    // Runs the worker routine on the calling thread, so the prompts, progress and files are final
    // when it returns and no waiting is needed.
    void Run() {
        LoginJob job;
        job.host = &host;
        job.progress = &progress;
        job.cancelEvent = cancel.get();
        job.request = request;
        job.server = &server;
        job.connect = [this] { return connects; };
        loginSessionRoutine(job);
    }
};

}  // namespace

// The user name has bytes 0 to 15 and the password 16 to 95, each with a closing zero. That leaves
// 15 and 79 characters; 16 or 80 would take the zero's place and are refused rather than cut. Byte
// 112 is the last of the block.
TEST(LoginRequest, LayoutAndLimits) {
    char block[113];
    ASSERT_TRUE(buildLoginRequest(block, kVisitorUser, kVisitorPassword));
    EXPECT_STREQ(block, "yuiydd.ofewnc");
    EXPECT_STREQ(block + 16, "wexlor.pi");
    EXPECT_STREQ(block + 96, "tarnwheel");
    EXPECT_EQ(block[112], 1);
    EXPECT_TRUE(buildLoginRequest(block, std::string(15, 'u'), std::string(79, 'p')));
    EXPECT_EQ(block[15], 0);
    EXPECT_EQ(block[95], 0);
    EXPECT_FALSE(buildLoginRequest(block, std::string(16, 'u'), "p"));
    EXPECT_FALSE(buildLoginRequest(block, "u", std::string(80, 'p')));
}

TEST(LoginWorker, SuccessfulLoginTakesTheSessionValuesFromTheReply) {
    Login l;
    // Trade times travel as seconds since midnight and are stored as decimal hhmmss: 10:30:05 is
    // 37805 seconds and becomes 103005.
    l.reply.tradeSeconds[0] = 10 * 3600 + 30 * 60 + 5;
    l.reply.tradeSeconds[6] = 21 * 3600;
    l.reply.tradeSeconds[8] = 2 * 3600 + 30 * 60;
    // Differs from the cached 0 set by Login, which is what makes the worker empty the data folder
    // below.
    l.reply.dataVersion = 77;
    ASSERT_TRUE(l.home.Write(L"data\\old.quote", "x"));
    l.Run();
    EXPECT_TRUE(l.progress.Succeeded());
    EXPECT_EQ(l.progress.Percent(), 100);
    EXPECT_TRUE(l.host.prompts.empty());
    EXPECT_EQ(l.server.PayloadsOf(cmd_userlogon).at(0), std::string(l.request, 113));
    EXPECT_EQ(g_userLevel, 3);
    EXPECT_EQ(g_loginReply.size(), 557u);
    EXPECT_EQ(_dataQuote->GetLastMarketVersion(1), 2024010500u);
    // The trade date is the market version without its last two digits: 2024010500 / 100 =
    // 20240105.
    EXPECT_EQ(_dataQuote->GetLastTradeDate(1), 20240105u);
    EXPECT_EQ(_quorMarketTradeTime[0], 103005);
    EXPECT_EQ(_quorMarketTMSection[0], 2);
    EXPECT_EQ(_quorMarketTMSection[1], 0) << "no trade time, no section";
    EXPECT_EQ(_quorMarketTMSection[6], 1) << "market 6 at 21:00:00";
    EXPECT_EQ(_quorMarketTMSection[8], 3) << "market 8 at 02:30:00";
    EXPECT_EQ(ReadConfigString(L"remote", L"servicephone", L""), L"400-000");
    EXPECT_FALSE(quorFileExist(l.home.File(L"data\\old.quote").c_str())) << "a new data version empties data\\";
    // Loading from the file again shows that the version was saved, not merely set in memory.
    readVersionCache();
    EXPECT_EQ(_cacheVersion, 77);
    EXPECT_NE(_commonData, nullptr);
}

// Compares the pointers, not the contents: building the second Login empties the quote store but
// leaves the object in place, so a changed address would mean the worker had made a new one.
TEST(LoginWorker, StoresAreCreatedOncePerProcess) {
    Login l;
    l.Run();
    ASSERT_TRUE(l.progress.Succeeded());
    quorQuoteData* quote = _dataQuote;
    quorCommonData* common = _commonData;
    Login again;
    again.Run();
    EXPECT_EQ(_dataQuote, quote);
    EXPECT_EQ(_commonData, common);
}

// Each row spoils one thing before the run, and an empty prompt means that none may appear. The
// last row puts a folder where the cache file belongs, so opening the file fails. Bad server data
// and a bad local cache must give different texts, since they send the user to different remedies.
TEST(LoginWorker, FailuresPromptAndEndTheAttempt) {
    struct Case {
        const char* what;
        std::function<void(Login&)> arrange;
        std::wstring prompt;
    } cases[] = {
        {"no server accepts", [](Login& l) { l.connects = false; }, L""},
        {"no reply", [](Login& l) { l.server.On(cmd_userlogon, [](const std::string&) { return std::vector<std::string>{}; }); },
         L"用户登录失败，请检查服务器地址设置。\r\n"},
        {"status 0 but program version 0", [](Login& l) { l.reply.programVersion = 0; },
         L"用户登录失败，请检查服务器地址设置。\r\n"},
        {"wrong password", [](Login& l) { l.reply.status = 3; }, L"用户登录失败，输入密码错误，请重新输入！\r\n"},
        {"unknown status", [](Login& l) { l.reply.status = 99; }, L"用户登录失败，发现网络问题，请联系客服！\r\n"},
        // A refused answer is the server's fault, not the local cache's.
        {"a master-code answer that does not unpack", [](Login& l) { l.server.Answer(cmd_mastercode, MasterReplyBad()); },
         L"用户登录失败，服务器返回的数据有误，请稍候重试！\r\n"},
        {"a seed answer that does not unpack",
         [](Login& l) {
             std::string r = Chunk(5, false, std::string(39, 's'));
             // Exclusive or with a non-zero mask changes both bytes whatever they held, so the
             // answer is certain to differ from the one Chunk built.
             r[12] ^= 0x55;
             r[13] ^= 0x55;
             l.server.Answer(cmd_stockseed, r);
         },
         L"用户登录失败，服务器返回的数据有误，请稍候重试！\r\n"},
        {"seed records cut short", [](Login& l) { l.server.Answer(cmd_stockseed, Chunk(5, false, std::string(40, 's'))); },
         L"用户登录失败，服务器返回的数据有误，请稍候重试！\r\n"},
        {"a cache file that cannot be opened",
         [](Login& l) { CreateDirectoryW(l.home.File(L"cache\\stockseed.cache").c_str(), nullptr); },
         L"用户登录失败，本地缓存问题，请联系客服！\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Login l;
        c.arrange(l);
        l.Run();
        EXPECT_FALSE(l.progress.Succeeded());
        // 100 means that the attempt is over, not that it worked; Succeeded() tells the two apart.
        EXPECT_EQ(l.progress.Percent(), 100);
        if (c.prompt.empty()) {
            EXPECT_TRUE(l.host.prompts.empty()) << "the fail-over prompts itself";
        } else {
            ASSERT_EQ(l.host.prompts.size(), 1u);
            EXPECT_EQ(l.host.prompts[0], c.prompt);
        }
    }
}

// The failure table gives this same bad answer each time and the login fails; here it comes once
// and the login recovers. Exactly two calls are expected, so the step is repeated once and a good
// second answer is not asked for again.
TEST(LoginWorker, BadCachedDataIsFetchedOnceMoreBeforeTheStepFails) {
    Login l;
    int calls = 0;
    l.server.On(cmd_mastercode, [&calls](const std::string& request) {
        ++calls;
        // First answer: a part that does not inflate; the retry asks from version 0 and gets nothing.
        if (calls == 1) return std::vector<std::string>{std::string("\1\0\0\0\1\0\0\0\3\0\0\0\0\0\0\0abc", 19)};
        EXPECT_EQ(request, std::string(8, '\0'));
        return std::vector<std::string>{std::string(16, '\0')};
    });
    l.Run();
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(l.progress.Succeeded());
}

TEST(LoginWorker, CancelledAttemptEndsSilently) {
    Login l;
    // Set before the run, so the worker has to notice it before it sends the login request; the
    // last check shows that none went out.
    SetEvent(l.cancel.get());
    l.Run();
    EXPECT_FALSE(l.progress.Succeeded());
    EXPECT_TRUE(l.host.prompts.empty());
    EXPECT_TRUE(l.server.PayloadsOf(cmd_userlogon).empty());
}

// 2017 against the running 2016 brings up the question. A refusal is not a failure: the login
// finishes and the list of parts is never requested.
TEST(Upgrade, DeclinedUpgradeGoesOnWithTheLogin) {
    Login l;
    l.reply.programVersion = 2017;
    l.host.answer = IDCANCEL;
    l.Run();
    ASSERT_EQ(l.host.prompts.size(), 1u);
    EXPECT_TRUE(l.host.confirms[0]);
    EXPECT_TRUE(l.progress.Succeeded());
    EXPECT_TRUE(l.server.PayloadsOf(cmd_upgradeinfo).empty());
}

TEST(Upgrade, AcceptedUpgradeFetchesTheUpdaterAndTheChangedPartsOnly) {
    Login l;
    l.reply.programVersion = 2017;
    l.reply.updaterVersion = 5;
    // These saved versions decide what is fetched: base goes from 1.0 to 1.1, views is equal at
    // 2.0 and is left alone, and "new" has no saved version and counts as changed.
    saveFileVersions({{"base", "1.0"}, {"views", "2.0"}});
    l.server.On(cmd_upgradeinfo, [](const std::string&) {
        return std::vector<std::string>{UpgradeList(
            "base,基础库,1.1,quorwindowbase.dll;"      // changed
            "views,视图,2.0,views.dll;"                // unchanged
            "three,only three fields,1.0;"             // ignored
            "five,x,1.0,five.dll,extra;"               // ignored
            "empty,x,,empty.dll;"                      // no version: never fetched
            "new,新模块,1.0,new.dll")};
    });
    std::vector<std::string> asked;
    l.server.On(cmd_filedown, SignedFiles(asked));
    l.Run();
    // The order is part of the check: the update program comes first, because 5 differs from the
    // cached 0, then the parts in list order, each followed by its signature.
    EXPECT_EQ(asked, (std::vector<std::string>{"quorAutoUpdate.exe", "quorAutoUpdate.exe.sig", "quorwindowbase.dll",
                                               "quorwindowbase.dll.sig", "new.dll", "new.dll.sig"}));
    EXPECT_EQ(l.home.Read(L"quorAutoUpdate.exe"), "contents of quorAutoUpdate.exe");
    // Parts wait in the update folder instead of replacing the program's files, while the update
    // program itself goes straight into the home folder. The file "tmp" carries the new program
    // version as text.
    EXPECT_EQ(l.home.Read(L"update\\quorwindowbase.dll"), "contents of quorwindowbase.dll");
    EXPECT_EQ(l.home.Read(L"update\\new.dll"), "contents of new.dll");
    EXPECT_EQ(l.home.Read(L"update\\tmp"), "2017");
    std::map<std::string, std::string> versions;
    loadFileVersions(versions);
    EXPECT_EQ(versions["base"], "1.1");
    EXPECT_EQ(versions["new"], "1.0");
    readVersionCache();
    EXPECT_EQ(_updateVersion, 5);
    EXPECT_EQ(l.host.updaterStarts, 1);
    EXPECT_EQ(l.host.programEnds, 1);
    EXPECT_FALSE(l.progress.Succeeded()) << "the program ends for the update instead";
}

// The first seven handlers break the transfer in one way or offer a bad name, and the last gives a
// list with nothing usable, which also counts as a failure. The updater version stays 0, so the
// listed part is the first file to be fetched. One length claims 5000 bytes where 8 follow.
TEST(Upgrade, FilesThatDoNotArriveWholeAndForeignNamesFailTheUpgrade) {
    struct Case {
        const char* what;
        std::string list;
        std::function<std::vector<std::string>()> chunks;
    } cases[] = {
        {"chunks out of order", "p,x,1,a.dll",
         [] { return std::vector<std::string>{FileChunk(8, 4, true, "5678"), FileChunk(8, 0, false, "1234")}; }},
        {"more bytes than announced", "p,x,1,a.dll", [] { return std::vector<std::string>{FileChunk(4, 0, false, "12345678")}; }},
        {"a size beyond the buffer", "p,x,1,a.dll", [] { return std::vector<std::string>{FileChunk(20u << 20, 0, false, "1")}; }},
        {"the chain ends early", "p,x,1,a.dll", [] { return std::vector<std::string>{FileChunk(8, 0, true, "1234")}; }},
        {"a status", "p,x,1,a.dll", [] { return std::vector<std::string>{FileChunk(4, 0, false, "1234", 1)}; }},
        {"a length beyond the reply", "p,x,1,a.dll", [] { std::string c = FileChunk(8, 0, false, "12345678"); PutLE(c, 141, (uint32_t)5000); return std::vector<std::string>{c}; }},
        {"a name with a folder", "p,x,1,..\\a.dll", [] { return WholeFile("12345678"); }},
        {"a name with a drive", "p,x,1,C:a.dll", [] { return WholeFile("12345678"); }},
        {"no entry of four fields", "p,x,1", [] { return WholeFile("12345678"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Login l;
        l.reply.programVersion = 2017;
        const std::string list = c.list;
        l.server.On(cmd_upgradeinfo, [list](const std::string&) { return std::vector<std::string>{UpgradeList(list)}; });
        auto chunks = c.chunks;
        l.server.On(cmd_filedown, [chunks](const std::string&) { return chunks(); });
        l.Run();
        // The first prompt offers the upgrade and the second reports that it failed.
        ASSERT_EQ(l.host.prompts.size(), 2u);
        EXPECT_EQ(l.host.prompts[1], L"用户登录失败，下载升级包失败!\r\n");
        EXPECT_EQ(l.progress.Status(), L"升级失败！");
        EXPECT_EQ(l.host.updaterStarts, 0);
        EXPECT_FALSE(quorFileExist(l.home.File(L"update\\a.dll").c_str()));
        // From the update folder, "..\a.dll" would land here, in the home folder.
        EXPECT_FALSE(quorFileExist(l.home.File(L"a.dll").c_str()));
        EXPECT_FALSE(quorFileExist(l.home.File(L"update\\tmp").c_str()));
    }
}

TEST(Upgrade, FilesTheVendorDidNotSignAreRefusedAndTheInstalledVersionLogsIn) {
    struct Case {
        const char* what;
        std::string spoiled;
        Signed how;
    } cases[] = {
        {"a changed byte in a part", "a.dll", Signed::kTampered},
        {"a part without a signature", "a.dll", Signed::kMissing},
        {"a part signed by another key", "a.dll", Signed::kOtherKey},
        {"a changed byte in the update program", "quorAutoUpdate.exe", Signed::kTampered},
        {"an update program without a signature", "quorAutoUpdate.exe", Signed::kMissing},
        {"an update program signed by another key", "quorAutoUpdate.exe", Signed::kOtherKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Login l;
        l.reply.programVersion = 2017;
        l.reply.updaterVersion = 5;
        saveFileVersions({{"p", "1"}});
        // b.dll comes before a.dll, so when a.dll is the spoiled file a verified part has already
        // arrived. That shows whether files are held back until the whole set has passed.
        l.server.On(cmd_upgradeinfo, [](const std::string&) {
            return std::vector<std::string>{UpgradeList("q,x,2,b.dll;p,x,2,a.dll")};
        });
        std::vector<std::string> asked;
        l.server.On(cmd_filedown, SignedFiles(asked, c.spoiled, c.how));
        l.Run();
        ASSERT_EQ(l.host.prompts.size(), 2u);
        EXPECT_EQ(l.host.prompts[1], L"升级包未通过签名验证，无法升级。\r\n将使用当前版本登录。\r\n");
        // The second prompt informs and asks nothing, so the answer has no influence on what
        // follows.
        EXPECT_FALSE(l.host.confirms[1]);
        EXPECT_TRUE(l.progress.Succeeded()) << "the installed version logs in";
        EXPECT_EQ(l.host.updaterStarts, 0);
        EXPECT_EQ(l.host.programEnds, 0);
        // Nothing of the refused upgrade reaches the program folder, not even the files that verified.
        for (const wchar_t* file : {L"quorAutoUpdate.exe", L"update\\a.dll", L"update\\b.dll", L"update\\tmp"})
            EXPECT_FALSE(quorFileExist(l.home.File(file).c_str())) << testing::PrintToString(std::wstring(file));
        // Getting the default back shows that the updater version was never written; a stored 5
        // would keep the update program from being fetched at the next attempt.
        EXPECT_EQ(ReadConfigString(L"version", L"update", L"none", 20, versionCachePath().c_str()), L"none");
        std::map<std::string, std::string> versions;
        loadFileVersions(versions);
        // The saved version of p stays at 1, so a later attempt still sees version 2 as a change.
        EXPECT_EQ(versions, (std::map<std::string, std::string>{{"p", "1"}}));
    }
}

// Here the files pass their checks and the start itself fails. One start and no program end set
// this apart from a refused signature, where the updater is not started at all.
TEST(Upgrade, MissingUpdateProgramIsToldAndTheLoginGoesOn) {
    Login l;
    l.reply.programVersion = 2017;
    l.host.updaterExists = false;
    l.server.On(cmd_upgradeinfo, [](const std::string&) { return std::vector<std::string>{UpgradeList("p,x,2,a.dll")}; });
    std::vector<std::string> asked;
    l.server.On(cmd_filedown, SignedFiles(asked));
    l.Run();
    EXPECT_EQ(l.host.updaterStarts, 1);
    ASSERT_EQ(l.host.prompts.size(), 2u);
    EXPECT_EQ(l.host.prompts[1], L"升级程序quorAutoUpdate.exe无法启动，升级未完成。\r\n将使用当前版本登录。\r\n");
    EXPECT_EQ(l.host.programEnds, 0);
    EXPECT_TRUE(l.progress.Succeeded());
    EXPECT_FALSE(quorFileExist(l.home.File(L"update\\tmp").c_str())) << "no version is left for an updater";
}
