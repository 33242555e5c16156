/*
 * Checks quorCommonData and its file helpers mainly through bytes on disk: a test writes a raw
 * file, has a data object load it, then queries the object or reads the file back. The UserFiles
 * fixture points the process-wide path buffers at a temporary home, and Account, Entry and Bytes
 * build binary records exactly as they lie in the file. Accounts, custom codes and indicators are
 * saved when the data object is destroyed, so tests of those saves close the object's scope before
 * reading. Watch-list changes are written at once by the add and delete calls. The tests that
 * change other globals, such as the quote store, the refusal hook and the main-frame window, set
 * them back at their end.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "quorcommondata.h"
#include "store_testing.h"
#include "testkit.h"

namespace {

// A user's config folder in a temporary home, wired into the exported path buffers.
class UserFiles : public ::testing::Test {
protected:
    // The old paths are saved before anything is overwritten, as the buffers are shared by the
    // whole process. The user name and the "tester" part of config_ must agree, because the load
    // calls take no path and find account.data through these globals. The home path is joined
    // without a separator, so it has to end in a backslash.
    void SetUp() override {
        wcscpy(savedHome_, __main_home__);
        wcscpy(savedUser_, __user_name__);
        wcscpy(savedWatch_, __optionalStockConfig__);
        wcscpy(__main_home__, home_.path().c_str());
        wcscpy(__user_name__, L"tester");
        config_ = home_.path() + L"tester\\config\\";
        quorCreateFolder(config_.c_str());
        wcscpy(__optionalStockConfig__, (config_ + L"optionalstock.conf").c_str());
    }
    // Runs after the test body, whose data objects are locals: they are destroyed, and have saved,
    // while the paths still lead to the temporary home.
    void TearDown() override {
        wcscpy(__main_home__, savedHome_);
        wcscpy(__user_name__, savedUser_);
        wcscpy(__optionalStockConfig__, savedWatch_);
    }
    // A failed assertion here returns from this helper only; the calling test is marked as failed
    // but carries on.
    void Write(const std::wstring& name, const std::string& bytes) {
        ASSERT_TRUE(quorWriteFileReplacing(config_ + name, bytes));
    }
    std::string Read(const std::wstring& name) { return testkit::ReadFileBytes(config_ + name); }

    testkit::TempHome home_;
    std::wstring config_;
    wchar_t savedHome_[MAX_PATH], savedUser_[MAX_PATH], savedWatch_[MAX_PATH];
};

// Builds the fixed part of an account record, zeroed so that bytes not set here are the same in
// each run. The entries argument is only what the record claims: the caller appends the entries,
// and some tests append fewer on purpose.
tagTradingAccount Account(const char* name, int kind, int entries) {
    tagTradingAccount a;
    memset(&a, 0, sizeof a);
    strcpy(a.name, name);
    a.kind = kind;
    a.stored[100] = 0x5C;
    // The length is in bytes, not entries: two entries of 107 bytes give 214.
    a.entriesLength = (uint32_t)(entries * sizeof(tagMarginCommissionData));
    return a;
}

// The rate of 0.2 differs from the 0.12 of an entry added by default, which lets the futures test
// tell an account's own entry from an added one.
tagMarginCommissionData Entry(int market, int type, const char* code, double conversion = 0) {
    tagMarginCommissionData e;
    memset(&e, 0, sizeof e);
    e.market = market;
    e.type = type;
    strcpy(e.code, code);
    e.rate = 0.2;
    e.conversionRate = conversion;
    return e;
}

// Copies the object's memory as it is, so T must be a plain struct without pointers or owned data,
// and its layout is the file's layout.
template <class T>
std::string Bytes(const T& value) { return std::string(reinterpret_cast<const char*>(&value), sizeof value); }

// Converts with the system's ANSI code page, so the bytes of a Chinese name depend on the machine.
// The length of -1 makes the terminator part of the conversion, and it must fit the 64 bytes too.
std::string AnsiOf(const wchar_t* text) {
    char buf[64] = {};
    WideCharToMultiByte(CP_ACP, 0, text, -1, buf, sizeof buf, nullptr, nullptr);
    return buf;
}

TEST(CommonData, DrawingFieldsStartDisarmedWithTheirDefaultTypeAndColour) {
    auto data = std::make_unique<quorCommonData>();
    // The fields are read by their distance from the start of the object, not by name, so moving
    // or inserting a member ahead of them fails the test even when the defaults are still right.
    const unsigned char* base = reinterpret_cast<const unsigned char*>(data.get());
    int32_t armed, type;
    uint32_t colour;
    memcpy(&armed, base + 0, 4);
    memcpy(&type, base + 8, 4);
    memcpy(&colour, base + 12, 4);
    EXPECT_EQ(armed, 0);
    EXPECT_EQ(type, -1);
    EXPECT_EQ(colour, 0x00FFFF00u);
    data->m_rcSecond = RECT{1, 2, 3, 4};
    RECT second;
    // A RECT is four 4-byte numbers, so with m_rcSecond at offset 32 its bottom lies at 44 and
    // must read 4.
    memcpy(&second, base + 32, sizeof second);
    EXPECT_EQ(second.bottom, 4);

    char guid[40];
    // The filler shows how far the call writes: 38 characters and a terminator take bytes 0 to 38,
    // so byte 39 must still be 'x'.
    memset(guid, 'x', sizeof guid);
    ASSERT_EQ(quorCommonData::GenerateGUID(guid), 38);
    EXPECT_EQ(guid[0], '{');
    EXPECT_EQ(guid[9], '-');
    EXPECT_EQ(guid[37], '}');
    EXPECT_EQ(guid[38], '\0');
    EXPECT_EQ(guid[39], 'x');
    EXPECT_EQ(quorCommonData::GenerateGUID(nullptr), 0);
}

TEST_F(UserFiles, MissingWatchListIsCreatedEmpty) {
    auto data = std::make_unique<quorCommonData>();
    EXPECT_EQ(data->GetOptStock(), 0);
    EXPECT_TRUE(data->m_optStock.empty());
    EXPECT_EQ(quorFileExist(__optionalStockConfig__), 1);
    // With an empty path no file can be opened or created, and the load answers 1, where 0 stood
    // for success even though the file was missing.
    __optionalStockConfig__[0] = L'\0';
    EXPECT_EQ(data->GetOptStock(), 1);
}

TEST_F(UserFiles, WatchListLinesOfAnyReasonableLengthSurviveARewrite) {
    std::string longEntry = "1099511627776_AUTD2406LONGNAME_7";   // 32 characters
    std::string tooLong(300, 'x');
    // The input mixes line ends, a blank line and an overlong line. After the delete below, the
    // file holds just the two remaining keys, each ended by CR LF, although the last one came in
    // with a bare LF.
    Write(L"optionalstock.conf", "1_600000_1\r\n" + longEntry + "\r\n" + tooLong + "\r\n\r\n7_AG_3\n");
    auto data = std::make_unique<quorCommonData>();
    ASSERT_EQ(data->GetOptStock(), 0);
    std::vector<std::string> loaded(data->m_optStock.begin(), data->m_optStock.end());
    EXPECT_EQ(loaded, (std::vector<std::string>{"1_600000_1", longEntry, "7_AG_3"})) << "bad lines are skipped";
    EXPECT_EQ(data->AddOptStock("1_600000_1"), 0) << "already listed: nothing to do";
    EXPECT_EQ(data->m_optStock.size(), 3u) << "one key is never stored twice";
    EXPECT_EQ(data->SearchOptStock(longEntry), 1);
    EXPECT_EQ(data->DelOptStock("1_600000_1"), 0);
    EXPECT_EQ(Read(L"optionalstock.conf"), longEntry + "\r\n7_AG_3\r\n");

    // A second object proves that the rewritten file can be loaded again, not just that its bytes
    // look right.
    auto again = std::make_unique<quorCommonData>();
    ASSERT_EQ(again->GetOptStock(), 0);
    EXPECT_EQ(again->m_optStock.size(), 2u);
    EXPECT_EQ(again->SearchOptStock("none"), 0);
}

TEST_F(UserFiles, LinesThatAreNotWatchKeysAreDroppedAtLoad) {
    // These sit at the edges of what is accepted: type 255 is kept and 256 dropped, a 13-digit
    // market is kept and a 20-digit one dropped. A negative market, a space and brackets in the
    // code are allowed, while a tab or a byte above 0x7F is not.
    const std::string kept[] = {"0_600000_0", "13_Ag(T+D)_10", "1099511627776_AUTD2406LONGNAME_255", "-1_X_1", "14_USD CNH_14"};
    // The first item is built with an explicit length because it begins with a zero byte, which
    // would otherwise end the string at once.
    const std::string dropped[] = {
        std::string("\x00\x01\xff\xfe", 4), "\x89PNG\x1a", "abc", "1_", "_AG_3", "1__3", "1_AG_", "1_AG_x",
        "1_A\tG_3", "x1_AG_3", "1_AG_3x", "1_AG_256", "1_\xd6\xd0_3", "12345678901234567890_AG_3",
        "1_AG_1234", "7_A_B_3",
    };
    std::string file;
    // Good lines are placed between bad ones, so a loader that stopped at the first bad line, or
    // lost the line after it, would come up short.
    for (size_t i = 0; i < sizeof dropped / sizeof dropped[0]; ++i) {
        file += dropped[i] + "\r\n";
        if (i < sizeof kept / sizeof kept[0]) file += kept[i] + "\r\n";
    }
    Write(L"optionalstock.conf", file);
    auto data = std::make_unique<quorCommonData>();
    ASSERT_EQ(data->GetOptStock(), 0);
    EXPECT_EQ(std::vector<std::string>(data->m_optStock.begin(), data->m_optStock.end()),
              std::vector<std::string>(std::begin(kept), std::end(kept)));
    ASSERT_EQ(data->AddOptStock("2_000001_1"), 0);
    std::string written;
    for (const std::string& k : kept) written += k + "\r\n";
    EXPECT_EQ(Read(L"optionalstock.conf"), written + "2_000001_1\r\n") << "the junk is not written back";
}

// The watch-list reader is handed a line inside the file's bytes: what follows the line (the next
// line, or nothing at all) never counts as part of its type number.
TEST(WatchList, KeyIsReadWithinItsLine) {
    const struct {
        const char* bytes;
        size_t length;
        bool key;
    } cases[] = {
        {"0_X_256", 6, true},   // "0_X_25": the "6" lies beyond the line
        {"0_X_25", 6, true},
        {"0_X_256", 7, false},
        {"1_600000_1\r\n2", 10, true},
        {"1_AG_3", 5, false},   // "1_AG_": no type within the line
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsWatchKey(c.bytes, c.length), c.key) << std::string(c.bytes, c.length);
    const std::string file = "1_600000_1\r\n0_X_256";
    // The size leaves out the final "6", so the last line is "0_X_25" and is a key; read to its
    // full length it would be type 256 and be dropped.
    EXPECT_EQ(ParseWatchList(file.data(), file.size() - 1), (std::list<std::string>{"1_600000_1", "0_X_25"}))
        << "a last line cut short by the size is not read past it";
}

TEST_F(UserFiles, FailedRewriteLeavesTheOldFileAndTheList) {
    Write(L"optionalstock.conf", "1_600000_1\r\n");
    auto data = std::make_unique<quorCommonData>();
    ASSERT_EQ(data->GetOptStock(), 0);
    // A folder where the temporary file would go makes every rewrite fail.
    ASSERT_TRUE(CreateDirectoryW((config_ + L"optionalstock.conf.tmp").c_str(), nullptr));
    // Here 1 reports the failed save. The list must go back to what the file holds, or the two
    // would disagree until the next load.
    EXPECT_EQ(data->AddOptStock("2_000001_1"), 1);
    EXPECT_EQ(data->m_optStock.size(), 1u) << "the entry is taken back";
    EXPECT_EQ(data->DelOptStock("1_600000_1"), 1);
    EXPECT_EQ(data->SearchOptStock("1_600000_1"), 1) << "the entry is put back";
    EXPECT_EQ(Read(L"optionalstock.conf"), "1_600000_1\r\n");
}

// Another program has the file open for reading, without leave to delete it, as scanners and
// indexers do: a short hold is waited out, a hold that does not end fails the change and leaves
// the file as it was. The short hold ends when the rewrite has been refused a given number of
// times, not after a time, so a slow machine cannot turn it into a long one.
HANDLE g_heldFile = INVALID_HANDLE_VALUE;
int g_letGoAfter = -1;   // refusals before the hold ends; -1: never while the rewrite tries
int g_refusals = 0;

// Called once for each refused replacement. The count goes up whether or not a handle is held, and
// the handle is closed when it equals g_letGoAfter, which -1 never does. Marking the handle
// invalid keeps the test from closing it a second time.
void CountRefusal(int) {
    if (++g_refusals == g_letGoAfter && g_heldFile != INVALID_HANDLE_VALUE) {
        CloseHandle(g_heldFile);
        g_heldFile = INVALID_HANDLE_VALUE;
    }
}

TEST_F(UserFiles, ARewriteWaitsOutAShortHoldOnTheFile) {
    const std::wstring path = config_ + L"optionalstock.conf";
    const struct {
        int letGoAfter;
        bool written;
    } cases[] = {{1, true}, {3, true}, {-1, false}};
    quorSetReplaceHeldSeam(&CountRefusal);
    for (const auto& c : cases) {
        Write(L"optionalstock.conf", "1_600000_1\r\n");
        // Leaving FILE_SHARE_DELETE out of the share mode is what makes Windows refuse to replace
        // the file while this handle is open.
        g_heldFile = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 0, nullptr);
        ASSERT_NE(g_heldFile, INVALID_HANDLE_VALUE);
        g_letGoAfter = c.letGoAfter;
        g_refusals = 0;
        EXPECT_EQ(quorWriteFileReplacing(path, "2_000001_1\r\n"), c.written) << c.letGoAfter;
        EXPECT_GE(g_refusals, 1) << "the rewrite was never refused: the hold did not hold";
        if (c.written) {
            // With a limit of 3, the first two refusals change nothing, the third closes the
            // handle and the next attempt succeeds, so the count stays at 3.
            EXPECT_EQ(g_refusals, c.letGoAfter) << "the rewrite did not go through once let go";
        }
        // In the case that never lets go the handle is still open here, and it must be closed
        // before the temporary home can be removed.
        if (g_heldFile != INVALID_HANDLE_VALUE) CloseHandle(g_heldFile);
        g_heldFile = INVALID_HANDLE_VALUE;
        EXPECT_EQ(Read(L"optionalstock.conf"), c.written ? "2_000001_1\r\n" : "1_600000_1\r\n") << c.letGoAfter;
        EXPECT_EQ(GetFileAttributesW((path + L".tmp").c_str()), INVALID_FILE_ATTRIBUTES) << c.letGoAfter;
    }
    // The hook is process-wide, so it is taken out to keep rewrites in later tests from calling
    // CountRefusal.
    quorSetReplaceHeldSeam(nullptr);
}

TEST_F(UserFiles, TruncatedAccountFileLoadsWhatIsWhole) {
    // The record for beta claims three entries, 321 bytes, but only 107 + 50 follow, so one entry
    // is whole and the second is cut.
    std::string file = Bytes(Account("alpha", 1, 2)) + Bytes(Entry(3, 5, "ag")) + Bytes(Entry(3, 5, "au")) +
                       Bytes(Account("beta", 2, 3)) + Bytes(Entry(7, 6, "AUT+D", 6.5)) +
                       Bytes(Entry(7, 8, "AGT+D", 7.0)).substr(0, 50);
    Write(L"account.data", file);
    auto data = std::make_unique<quorCommonData>();
    data->ReadTradingAccount();
    tagStockBaseIndex autd = storetest::Record(7, "AUT+D", 6);
    tagStockBaseIndex agtd = storetest::Record(7, "AGT+D", 8);
    // The answers differ by what is missing: a known account without a matching entry gives 1, an
    // unknown account gives -1.
    EXPECT_DOUBLE_EQ(data->GetConversionRate(&autd, "beta"), 6.5) << "the whole entry of the cut account";
    EXPECT_DOUBLE_EQ(data->GetConversionRate(&agtd, "beta"), 1) << "the cut entry is not loaded";
    EXPECT_DOUBLE_EQ(data->GetConversionRate(&autd, "alpha"), 1) << "other kinds answer 1";
    EXPECT_DOUBLE_EQ(data->GetConversionRate(&autd, "gamma"), -1);

    // An entries length far beyond the file, and a name without a terminator.
    tagTradingAccount liar = Account("liar", 2, 1000000);
    tagTradingAccount unnamed = Account("x", 2, 0);
    // Filling the whole name leaves no NUL to stop at. The record has to be passed over without
    // ending the load, as "liar" behind it must still be found.
    memset(unnamed.name, 'N', sizeof unnamed.name);
    Write(L"account.data", Bytes(unnamed) + Bytes(liar) + Bytes(Entry(7, 6, "AUT+D", 2.5)));
    data->ReadTradingAccount();
    EXPECT_DOUBLE_EQ(data->GetConversionRate(&autd, "liar"), 2.5);
    EXPECT_DOUBLE_EQ(data->GetConversionRate(&autd, "NNNNNNNNNNNNNNNNNNNN"), -1);
}

// A damaged file that names an account twice: the later record is the account, with its own
// entries only (entries of the earlier one were keyed for its kind and would not survive a save).
TEST_F(UserFiles, AccountNamedTwiceKeepsTheLaterRecordAndItsEntries) {
    // The two entries differ in code and type, so if the records were merged AUT+D would still
    // answer 6.5.
    Write(L"account.data", Bytes(Account("dup", 2, 1)) + Bytes(Entry(7, 6, "AUT+D", 6.5)) +
                               Bytes(Account("dup", 2, 1)) + Bytes(Entry(7, 8, "AGT+D", 7.0)));
    auto data = std::make_unique<quorCommonData>();
    data->ReadTradingAccount();
    tagStockBaseIndex autd = storetest::Record(7, "AUT+D", 6);
    tagStockBaseIndex agtd = storetest::Record(7, "AGT+D", 8);
    EXPECT_DOUBLE_EQ(data->GetConversionRate(&agtd, "dup"), 7.0);
    EXPECT_DOUBLE_EQ(data->GetConversionRate(&autd, "dup"), 1) << "the earlier record's entry went with it";
}

TEST_F(UserFiles, AccountsSaveWithAndWithoutEntries) {
    Write(L"account.data", Bytes(Account("empty", 2, 0)) + Bytes(Account("full", 2, 1)) + Bytes(Entry(0, 1, "x", 3)));
    {
        auto data = std::make_unique<quorCommonData>();
        data->ReadTradingAccount();
    }   // saved at destruction
    std::string saved = Read(L"account.data");
    // Two accounts of 455 bytes and one entry of 107 make 1017. As plain numbers, these sizes also
    // catch a change in the layout of the structs, which would make existing files unreadable.
    ASSERT_EQ(saved.size(), 455u * 2 + 107u) << "the account without entries is kept";
    tagTradingAccount first;
    memcpy(&first, saved.data(), sizeof first);
    EXPECT_STREQ(first.name, "empty");
    EXPECT_EQ(first.entriesLength, 0u);
    EXPECT_EQ(first.stored[100], 0x5C) << "unknown bytes are written back";
}

// Default futures entries go to the futures accounts in name order up to the first one that has
// no entries at all; that account and those after it are left as they are.
TEST_F(UserFiles, FuturesEntriesAreAddedUpToTheFirstAccountWithoutEntries) {
    // alpha holds the product already, beta has another, delta is not futures, gamma has no
    // entries, omega (after gamma) has another.
    Write(L"account.data", Bytes(Account("alpha", 1, 1)) + Bytes(Entry(3, 5, "ag")) + Bytes(Account("beta", 1, 1)) +
                               Bytes(Entry(3, 5, "cu")) + Bytes(Account("delta", 2, 0)) + Bytes(Account("gamma", 1, 0)) +
                               Bytes(Account("omega", 1, 1)) + Bytes(Entry(3, 5, "zn")));
    auto quotes = storetest::StoreWith(3, {"ag"});
    quorQuoteData* saved = _dataQuote;
    _dataQuote = quotes.get();
    {
        auto data = std::make_unique<quorCommonData>();
        data->ReadTradingAccount();
        tagStockBaseIndex ag = storetest::Record(3, "ag2406", 5);
        // The accounts' entries name the product "ag" while the instrument is the contract
        // "ag2406", so the match depends on this field.
        strcpy(ag.productCode, "ag");
        ag.multiplier = 15;
        tagMarginCommissionData out;
        struct Case { const char* account; int found; double rate; };
        const Case cases[] = {
            {"beta", 1, 0.12},    // asks first: receives the default entry
            {"alpha", 1, 0.2},    // keeps its own
            {"gamma", 0, 0},      // no entries: nothing is added
            {"omega", 0, 0},      // after gamma: the walk never reaches it
            {"delta", 0, 0},      // not a futures account
            {"nobody", 0, 0},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.account);
            // Cleared for each case, so that a rate left by the case before cannot pass for an
            // answer.
            memset(&out, 0, sizeof out);
            EXPECT_EQ(data->getMarginCommission(&ag, &out, c.account), c.found);
            if (!c.found) continue;
            EXPECT_DOUBLE_EQ(out.rate, c.rate);
            EXPECT_DOUBLE_EQ(out.multiplier, 15) << "from the instrument record";
        }
        EXPECT_EQ(data->getMarginCommission(&ag, &out, "beta"), 1);
        EXPECT_DOUBLE_EQ(out.feeRate1, 0.00002);
        EXPECT_DOUBLE_EQ(out.feeRate2, 0.00002);
    }   // saved at destruction
    // The old pointer goes back before quotes is destroyed at the end of the test, so the global
    // never points to a freed store.
    _dataQuote = saved;
    // The file keeps gamma without entries and omega with its one.
    const std::string file = Read(L"account.data");
    // The file began with three entries and beta gained one, which makes four. Asking beta twice
    // did not add a second copy.
    ASSERT_EQ(file.size(), 455u * 5 + 107u * 4);
    tagTradingAccount gamma, omega;
    // Accounts are saved in name order, each followed by its entries. Ahead of gamma lie alpha
    // with one, beta with two and delta with none, so it starts at 3 * 455 + 3 * 107 = 1686; omega
    // follows 455 bytes later.
    memcpy(&gamma, file.data() + 455 * 3 + 107 * 3, sizeof gamma);
    memcpy(&omega, file.data() + 455 * 4 + 107 * 3, sizeof omega);
    EXPECT_STREQ(gamma.name, "gamma");
    EXPECT_EQ(gamma.entriesLength, 0u);
    EXPECT_STREQ(omega.name, "omega");
    EXPECT_EQ(omega.entriesLength, 107u);
}

TEST_F(UserFiles, DefaultAccountsByInstrumentType) {
    std::string plain = AnsiOf(L"普通测试账号"), futures = AnsiOf(L"期货测试账号");
    tagTradingAccount p = Account("x", 2, 1), f = Account("x", 1, 1);
    memset(p.name, 0, sizeof p.name);
    // The copy brings no terminator; the cleared name around it supplies one.
    memcpy(p.name, plain.data(), plain.size());
    memset(f.name, 0, sizeof f.name);
    memcpy(f.name, futures.data(), futures.size());
    Write(L"account.data", Bytes(p) + Bytes(Entry(0, 1, "")) + Bytes(f) + Bytes(Entry(3, 6, "ag")));
    auto data = std::make_unique<quorCommonData>();
    data->ReadTradingAccount();
    tagStockBaseIndex stock = storetest::Record(0, "600000", 1);
    tagStockBaseIndex future = storetest::Record(3, "ag2406", 6);
    strcpy(future.productCode, "ag");
    tagMarginCommissionData out;
    // With an empty or null account name the instrument decides: type 1 finds the ordinary
    // account, type 6 the futures one.
    EXPECT_EQ(data->getMarginCommission(&stock, &out, ""), 1);
    EXPECT_EQ(data->getMarginCommission(&future, &out, nullptr), 1);
    EXPECT_EQ(out.market, 3);
}

TEST_F(UserFiles, CustomAndIndicatorFilesAreRewrittenOnlyWhenLoaded) {
    tagCustomCodeData b{}, a{};
    strcpy(b.code, "B");
    b.id = 1;
    strcpy(a.code, "A");
    a.id = 1;
    // B stands before A and four stray bytes follow, so any rewrite would show: it puts A first
    // and drops the tail.
    std::string custom = Bytes(b) + Bytes(a) + "tail";
    Write(L"custom.data", custom);
    tagIndicatorInfo macd{};
    strcpy(macd.name, "MACD");
    Write(L"indicator.data", Bytes(macd));
    { auto data = std::make_unique<quorCommonData>(); }
    EXPECT_EQ(Read(L"custom.data"), custom) << "never loaded: untouched";
    EXPECT_EQ(Read(L"indicator.data"), Bytes(macd));
    {
        auto data = std::make_unique<quorCommonData>();
        data->readCustomCode();
        data->ReadIndicatorInfo();
    }
    EXPECT_EQ(Read(L"custom.data"), Bytes(a) + Bytes(b)) << "whole records in key order";
    EXPECT_EQ(Read(L"indicator.data"), Bytes(macd));
}

TEST(StatusRing, SlotsTitlesAndPosts) {
    testkit::RecorderWindow frame;
    quorMainFrameDataCache(frame.hwnd());
    EXPECT_EQ(quorGetMainFrameDataCache(), frame.hwnd());
    auto data = std::make_unique<quorCommonData>();
    data->postMainframeStatusMessage(0x80003, nullptr, L"连接中断");
    std::wstring longText(150, L'字');
    // Both texts are longer than a slot can hold and are cut to 49 and 99 characters.
    data->postMainframeStatusMessage(0x80003, std::wstring(80, L'T').c_str(), longText.c_str());
    data->postMainframeStatusMessage(0x80003, L"", nullptr);
    auto posted = [&] {
        std::vector<testkit::RecordedMessage> status;
        for (const auto& m : frame.messages())
            if (m.msg == 0x2401) status.push_back(m);
        return status;
    };
    ASSERT_TRUE(frame.WaitFor(0x2401, 3));
    EXPECT_EQ(posted()[0].wParam, 0x80003u);
    // wParam carries the message's id and lParam its slot, so the third message arrives with 2.
    EXPECT_EQ(posted()[2].lParam, 2);
    std::wstring title, text;
    unsigned long id = 0;
    ASSERT_TRUE(data->GetStatusSlot(0, title, text, id));
    EXPECT_EQ(title, L"系统提示");
    EXPECT_EQ(text, L"连接中断");
    ASSERT_TRUE(data->GetStatusSlot(1, title, text, id));
    EXPECT_EQ(title.size(), 49u);
    EXPECT_EQ(text, longText.substr(0, 99));
    ASSERT_TRUE(data->GetStatusSlot(2, title, text, id));
    EXPECT_EQ(title, L"系统提示");
    EXPECT_EQ(text, L"");
    EXPECT_FALSE(data->GetStatusSlot(300, title, text, id));

    // Posts 297 more messages into slots 3 to 299. With the first three that fills all 300, and
    // the next one has to wrap round.
    for (int i = 3; i < 300; ++i) data->postMainframeStatusMessage(i, L"t", L"x");
    data->postMainframeStatusMessage(301, L"t", L"again");
    ASSERT_TRUE(frame.WaitFor(0x2401, 301));
    EXPECT_EQ(posted().back().lParam, 0) << "the 301st message reuses slot 0";
    ASSERT_TRUE(data->GetStatusSlot(0, title, text, id));
    EXPECT_EQ(text, L"again");

    // Without a main frame nothing is posted, not even to this thread.
    quorMainFrameDataCache(nullptr);
    data->postMainframeStatusMessage(1, L"t", L"x");
    MSG msg;
    // The window value -1 picks out messages posted to the thread itself, which is where
    // PostMessage puts one sent to a null window.
    EXPECT_FALSE(PeekMessageW(&msg, (HWND)-1, 0, 0, PM_REMOVE));
}

}  // namespace
