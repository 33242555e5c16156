/*
 * Checks how the store keeps a code list per market and finds records in it. Setting or appending
 * fills both the ordered list and a map from code to place; a lookup asks the map first and, in
 * some markets, falls back to a search of the list, whose hit is added to the map under the
 * caller's spelling. Later tests cover dates and versions per market, two-letter name prefixes,
 * dropping a market with its cache files, and which names may become file names. Call order
 * matters in several tests, since one successful lookup changes what later ones find.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quordatacache.h"
#include "quorpathcheck.h"
#include "store_testing.h"
#include "testkit.h"

namespace {

using storetest::Guarded;
using storetest::Record;
using storetest::StoreWith;

TEST(CodeList, SetGetAppendAndCounts) {
    auto store = StoreWith(3, {"AG", "AU", "CU"}, 5);
    EXPECT_EQ(store->GetStockNumByIndex(3), 3);
    EXPECT_EQ(store->GetStockAllByIndex(3), 5);
    EXPECT_EQ(store->GetStockIndex(3, "AU"), 1);

    // The record comes in claiming place 77; appending writes the real place, 3, back into it.
    tagStockBaseIndex extra = Record(3, "ZN", 0, 77);
    EXPECT_EQ(store->AppendStockCodeList(3, &extra), 1);
    EXPECT_EQ(extra.listPos, 3) << "the caller's record receives its position";
    EXPECT_EQ(store->GetStockIndex(3, "ZN"), 3);
    tagStockBaseIndex more = Record(3, "PB");
    EXPECT_EQ(store->AppendStockCodeList(3, &more), 1);
    tagStockBaseIndex full = Record(3, "SN");
    EXPECT_EQ(store->AppendStockCodeList(3, &full), -1) << "count has reached the capacity";
    EXPECT_EQ(store->GetStockNumByIndex(3), 5);

    Guarded<tagStockBaseIndex[5]> all;
    EXPECT_EQ(store->GetStockCodeList(3, all.value, 5), 1);
    EXPECT_STREQ(all.value[4].code, "PB");
    EXPECT_TRUE(all.GuardIntact());
    Guarded<tagStockBaseIndex[4]> small;
    EXPECT_EQ(store->GetStockCodeList(3, small.value, 4), -1) << "five records do not fit in four";
    EXPECT_TRUE(small.Untouched());
    EXPECT_EQ(store->GetStockCodeList(4, all.value, 5), -1) << "no list";
}

TEST(CodeList, SetterRefusesCountsAboveCapacity) {
    auto owner = std::make_unique<quorQuoteData>();
    quorQuoteData& store = *owner;
    std::vector<tagStockBaseIndex> list(10);
    for (int i = 0; i < 10; ++i) list[i] = Record(2, ("C" + std::to_string(i)).c_str(), 0, i);
    // 8191 is the largest capacity accepted and 8192 the first refused, even for ten records. The
    // order of the rows matters: the last one stores ten records over the empty list of the row
    // before, and the count read below relies on that.
    struct Case { int count, capacity, result; } cases[] = {
        {10, 9, -1}, {-1, 10, -1}, {10, 8192, -1}, {0, 8191, 1}, {10, 10, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(store.SetStockCodeList(2, list.data(), c.count, c.capacity), c.result)
        << c.count << "/" << c.capacity;
    EXPECT_EQ(store.GetStockNumByIndex(2), 10);
    EXPECT_EQ(store.SetStockCodeList(30, list.data(), 1, 1), -1);
    EXPECT_EQ(store.SetStockCodeList(-1, list.data(), 1, 1), -1);
}

TEST(CodeList, MapFollowsTheRecordNotAnUncheckedListIndex) {
    auto owner = std::make_unique<quorQuoteData>();
    quorQuoteData& store = *owner;
    // The last argument is the list index the record claims. Only the first claim is true: 7000 is
    // outside the list of three, and the third record names place 0, which belongs to IF. Had the
    // claim been used as it stands, IC would lead to the wrong instrument.
    tagStockBaseIndex list[3] = {Record(2, "IF", 0, 0), Record(2, "IH", 0, 7000), Record(2, "IC", 0, 0)};
    ASSERT_EQ(store.SetStockCodeList(2, list, 3, 3), 1);
    EXPECT_EQ(store.GetStockIndex(2, "IF"), 0);
    EXPECT_EQ(store.GetStockIndex(2, "IH"), 1) << "an index beyond the list falls back to the record's place";
    EXPECT_EQ(store.GetStockIndex(2, "IC"), 2) << "an index naming another record falls back too";
}

// The two stock markets are searched by halving with a case-sensitive comparison; the futures
// markets by a case-insensitive scan that stops at the first empty code; others only by the map.
TEST(CodeList, ListSearchByMarket) {
    // Rows with result -1 have no meaningful position. Markets 0 and 1 need the exact text, 3, 4,
    // 13 and 14 accept another case, and 7, 15 and 29 fail on lower case because only the map is
    // asked there.
    struct Case { int market; const char* code; long result; int position; } cases[] = {
        {0, "600001", 1, 1},  {0, "600003", 1, 3},  {0, "600000", 1, 0},  {0, "600004", -1, 0},
        {1, "600002", 1, 2},  {0, "600002x", -1, 0}, {3, "ag", 1, 0},     {3, "Au", 1, 1},
        {4, "cu", 1, 2},      {13, "pb", 1, 3},     {14, "AG", 1, 0},     {7, "ag", -1, 0},
        {15, "au", -1, 0},    {29, "ag", -1, 0},    {0, "", -1, 0},       {0, "123456789012345", -1, 0},
    };
    for (const auto& c : cases) {
        bool stock = c.market <= 1;
        // A new store per row keeps a spelling remembered by one row from answering for another.
        // The stock codes stand in ascending order, which halving relies on.
        auto store = stock ? StoreWith(c.market, {"600000", "600001", "600002", "600003"})
                           : StoreWith(c.market, {"AG", "AU", "CU", "PB"});
        Guarded<tagStockBaseIndex> out;
        EXPECT_EQ(store->GetIndexAnsi(c.market, c.code, out.value), c.result) << c.market << " " << c.code;
        if (c.result == 1) {
            EXPECT_EQ(out.value.listPos, c.position);
            EXPECT_TRUE(out.GuardIntact());
            // Remembered under the caller's spelling: the map alone now finds it.
            EXPECT_EQ(store->GetStockIndex(c.market, c.code), c.position);
        } else {
            EXPECT_TRUE(out.Untouched());
        }
    }
}

// Stock lists are searched by halving when the map does not know a code. Every listed code is
// mapped when the list is set, so a search hit needs a code the map has lost: a code listed twice
// keeps one map entry, and deleting that copy leaves the other copy findable only by the search.
// Duplicates at the start, in the middle and at the end take the search down both branches.
TEST(CodeList, StockListsAreSearchedByHalvingWhenTheMapMissesACode) {
    for (int market : {0, 1}) {
        SCOPED_TRACE(market);
        std::vector<std::string> codes;
        for (int i = 0; i < 100; ++i) {
            char code[8];
            snprintf(code, sizeof code, "6%05d", i);
            codes.push_back(code);
            if (i == 0 || i == 37 || i == 99) codes.push_back(code);   // listed twice
        }
        auto store = std::make_unique<quorQuoteData>();
        std::vector<tagStockBaseIndex> list;
        for (size_t i = 0; i < codes.size(); ++i) list.push_back(Record(market, codes[i].c_str(), 0, (int)i));
        ASSERT_EQ(store->SetStockCodeList(market, list.data(), (int)list.size(), (int)list.size()), 1);
        // Earlier doubles shift the places: 600037 follows 37 codes and the extra 600000, so it
        // stands at 38 and 39; 600099 follows 99 codes and two extras, so it stands at 101 and
        // 102.
        struct Case { const char* code; int first, second; } cases[] = {
            {"600000", 0, 1}, {"600037", 38, 39}, {"600099", 101, 102}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.code);
            ASSERT_EQ(store->GetStockIndex(market, c.code), c.second) << "the map holds the later copy";
            // Deleting blanks the record at the later place but leaves the list length alone, so
            // the search has to cope with blank records among sorted ones. Those blanked by
            // earlier rows are still there for the later rows.
            ASSERT_EQ(store->DeleteStockCodeList(market, c.code), 1);
            EXPECT_EQ(store->GetStockIndex(market, c.code), -1) << "the map has lost it";
            tagStockBaseIndex out{};
            // Has to come before the searching lookup, which adds the code to the map and would
            // make this one succeed.
            EXPECT_EQ(store->GetIndexAnsi2(market, c.code, out), -1) << "the map form never searches";
            EXPECT_EQ(store->GetIndexAnsi(market, c.code, out), 1);
            EXPECT_EQ(out.listPos, c.first);
            EXPECT_STREQ(out.code, c.code);
            EXPECT_EQ(store->GetStockIndex(market, c.code), c.first) << "the hit is remembered";
        }
    }
}

TEST(CodeList, MapOnlyMarketsAndTheMapLookup) {
    auto store = StoreWith(7, {"AUT+D", "AGT+D"});
    tagStockBaseIndex out{};
    EXPECT_EQ(store->GetIndexAnsi(7, "AGT+D", out), 1);
    EXPECT_EQ(store->GetIndexAnsi(7, "agt+d", out), -1) << "no search beyond the map";
    EXPECT_EQ(store->GetIndexAnsi2(7, "AUT+D", out), 1);
    auto futures = StoreWith(3, {"AG"});
    // The same call stands before and after a searching lookup: it misses first and then succeeds,
    // because the hit on AG was stored under ag.
    EXPECT_EQ(futures->GetIndexAnsi2(3, "ag", out), -1) << "the map form never searches";
    EXPECT_EQ(futures->GetIndexAnsi(3, "ag", out), 1);
    EXPECT_EQ(futures->GetIndexAnsi2(3, "ag", out), 1);
    EXPECT_EQ(futures->GetIndexAnsi(31, "AG", out), -1);
    EXPECT_EQ(futures->GetIndexAnsi(-1, "AG", out), -1);
    EXPECT_EQ(futures->GetIndexAnsi(3, nullptr, out), -1);
}

TEST(CodeList, DeleteZeroesTheRecordAndForgetsEverySpelling) {
    auto store = StoreWith(3, {"AG", "AU", "CU"});
    tagStockBaseIndex out{};
    // Two extra spellings go into the map on purpose. Deleting by AU must drop these too, or a
    // later lookup of au would return the blanked record as a hit.
    ASSERT_EQ(store->GetIndexAnsi(3, "au", out), 1);
    ASSERT_EQ(store->GetIndexAnsi(3, "aU", out), 1);
    EXPECT_EQ(store->DeleteStockCodeList(3, "AU"), 1);
    EXPECT_EQ(store->GetStockNumByIndex(3), 3) << "the count stays";
    Guarded<tagStockBaseIndex> g;
    EXPECT_EQ(store->GetIndexAnsi(3, "au", g.value), -1) << "no cached spelling points at the zeroed record";
    EXPECT_EQ(store->GetIndexAnsi(3, "aU", g.value), -1);
    EXPECT_EQ(store->GetIndexAnsi(3, "CU", g.value), 1) << "mapped codes are still found";
    // The spelling cu was never looked up before, so the map misses and the scan runs. It meets
    // the blank code at place 1 and ends before reaching CU at place 2.
    EXPECT_EQ(store->GetIndexAnsi(3, "cu", g.value), -1) << "the scan stops at the zeroed record";
    EXPECT_EQ(store->DeleteStockCodeList(3, "AU"), -1);
    // Place 1 is still below the count of 3, so the blank record is handed out; 0 is the unset
    // trade date and not an error.
    EXPECT_EQ(store->GetStockByIndex(3, 1, out), 0);
    EXPECT_EQ(out.code[0], '\0');
}

TEST(CodeList, GetStockByIndexChecksMarketAndPosition) {
    auto store = StoreWith(5, {"A", "B", "C"}, 10);
    tagStockBaseIndex out{};
    EXPECT_EQ(store->GetStockByIndex(5, 2, out), 0) << "no trade date set";
    store->SetLastTradeDate(5, 20240315);
    EXPECT_EQ(store->GetStockByIndex(5, 0, out), 20240315);
    EXPECT_STREQ(out.code, "A");
    // Three records in a capacity of ten: places 3 and 9 are within the capacity but not the
    // count, and are refused.
    struct Case { long market, position; } bad[] = {{5, 3}, {5, 9}, {5, -1}, {5, 8191}, {6, 0}, {30, 0}, {31, 8191}, {-1, 0}};
    for (const auto& c : bad) {
        Guarded<tagStockBaseIndex> g;
        EXPECT_EQ(store->GetStockByIndex(c.market, c.position, g.value), -1) << c.market << "/" << c.position;
        EXPECT_TRUE(g.Untouched());
    }
}

TEST(CodeList, LookupsAcrossMarketsByType) {
    auto owner = std::make_unique<quorQuoteData>();
    quorQuoteData& store = *owner;
    tagStockBaseIndex sh[] = {Record(0, "000001", 3, 0), Record(0, "600000", 1, 1)};
    tagStockBaseIndex sz[] = {Record(1, "000001", 2, 0)};
    tagStockBaseIndex ho[] = {Record(10, "OPT1", 4, 0)};
    tagStockBaseIndex df[] = {Record(16, "XAG", 6, 0)};
    store.SetStockCodeList(0, sh, 2, 2);
    store.SetStockCodeList(1, sz, 1, 1);
    store.SetStockCodeList(10, ho, 1, 1);
    store.SetStockCodeList(16, df, 1, 1);
    tagStockBaseIndex out{};
    EXPECT_EQ(store.GetIndexAnsiByType("000001", 2, out), 1);
    EXPECT_EQ(StockMarket(out), 1);
    EXPECT_EQ(store.GetIndexAnsiByType("000001", 3, out), 1);
    EXPECT_EQ(StockMarket(out), 0);
    EXPECT_EQ(store.GetIndexAnsiByType("000001", -1, out), -1) << "a negative type never matches; market 16 lacks it";
    // XAG is stored with type 6 yet found when asking for type 1: market 16 answers on the code
    // without requiring the type to match.
    EXPECT_EQ(store.GetIndexAnsiByType("XAG", 1, out), 1) << "the answer of market 16";
    EXPECT_EQ(store.GetIndexForTradingAccount("000001", out), 1);
    EXPECT_EQ(StockMarket(out), 1) << "the index of market 0 is passed over";
    // Result 0 is no miss here: the record has been filled, and -1 is what means not found.
    EXPECT_EQ(store.GetIndexForsymbol("OPT1", out), 0) << "type 4 answers 0 with the record copied";
    EXPECT_STREQ(out.code, "OPT1");
    EXPECT_EQ(store.GetIndexForsymbol("XAG", out), 1);
    EXPECT_EQ(store.GetIndexForsymbol("NONE", out), -1);
}

TEST(CodeList, VersionsAndDatesPerMarket) {
    auto owner = std::make_unique<quorQuoteData>();
    quorQuoteData& store = *owner;
    store.SetLastMarketVersion(12, 77);
    store.SetLastTradeDate(12, 20240102);
    EXPECT_EQ(store.GetLastMarketVersion(12), 77u);
    EXPECT_EQ(store.GetLastTradeDate(12), 20240102u);
    EXPECT_EQ(store.GetLastTradeDate(11), 0u);
    store.SetLastTradeDate(30, 1);   // ignored
    EXPECT_EQ(store.GetLastTradeDate(30), 0u);
}

TEST(Names, MarketAndStockByName) {
    struct Case { const wchar_t* name; int market; } cases[] = {
        {L"SH600000", 0}, {L"SZ000001", 1}, {L"ZJIF2403", 2}, {L"SQag", 3}, {L"DLm", 4}, {L"ZZSR", 5},
        {L"SYau", 6}, {L"BHx", 13}, {L"PAy", 14}, {L"sh600000", -1}, {L"XX1", -1}, {L"S", -1}, {L"", -1},
        {L"SGAUT+D", -1}, {nullptr, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(quorGetMarketByName(c.name), c.market) << (c.name ? c.name : L"null");

    auto store = StoreWith(0, {"600000"});
    // quorGetStockByName takes no store and works on this global, so it is pointed at the local
    // store and put back before that store goes away. The checks in between are EXPECT ones, which
    // do not leave the test early.
    quorQuoteData* saved = _dataQuote;
    _dataQuote = store.get();
    tagStockBaseIndex out;
    EXPECT_EQ(quorGetStockByName(L"SH600000", out), 1);
    EXPECT_STREQ(out.code, "600000");
    memset(&out, 0x55, sizeof out);
    EXPECT_EQ(quorGetStockByName(L"XX600000", out), 1) << "unknown letters look the rest up in market 0";
    EXPECT_STREQ(out.code, "600000");
    EXPECT_EQ(quorGetMarketByName(L"XX600000"), -1);
    memset(&out, 0x55, sizeof out);
    EXPECT_EQ(quorGetStockByName(L"SH中文代码中文代码中文代码中文", out), -1) << "too long for 20 ANSI bytes";
    EXPECT_EQ(out.key, 0u) << "zero-filled first";
    _dataQuote = saved;
}

TEST(ReleaseCache, DropsTheMarketAndDeletesExactlyItsPrefixFiles) {
    testkit::TempHome home;
    wchar_t saved[MAX_PATH];
    wcscpy(saved, __main_home__);
    wcscpy(__main_home__, home.path().c_str());
    const wchar_t* folders[] = {L"cache\\minute", L"cache\\market"};
    // Two names start with SH and must go. XSH.dat has the letters further in, and the SHkeep
    // folder has them in front but is no file, so both must stay.
    const wchar_t* files[] = {L"SH600000.min", L"SH.dat", L"SZ000001.min", L"XSH.dat", L"YM1.dat"};
    for (const wchar_t* f : folders) {
        ASSERT_EQ(quorCreateFolder((home.path() + f).c_str()), 1);
        CreateDirectoryW((home.path() + f + L"\\SHkeep").c_str(), nullptr);
        for (const wchar_t* name : files) {
            HANDLE h = CreateFileW((home.path() + f + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            ASSERT_NE(h, INVALID_HANDLE_VALUE);
            // The handle was opened without sharing; left open, it would block the deletion that
            // is tested below.
            CloseHandle(h);
        }
    }
    auto store = StoreWith(0, {"600000"});
    // Null with count 0 still creates an array with room for four, so the refused read at the end
    // shows that the release dropped it.
    store->SetMarketSnapShot(0, nullptr, 0, 4);
    store->SetLastMarketVersion(0, 5);
    // If a missing prefix were taken to match any name, even YM1.dat would disappear here.
    store->releaseCache(20);   // no prefix: deletes no file
    for (const wchar_t* f : folders)
        EXPECT_EQ(quorFileExist((home.path() + f + L"\\YM1.dat").c_str()), 1);
    store->releaseCache(0);
    for (const wchar_t* f : folders) {
        std::wstring dir = home.path() + f + L"\\";
        EXPECT_EQ(quorFileExist((dir + L"SH600000.min").c_str()), 0);
        EXPECT_EQ(quorFileExist((dir + L"SH.dat").c_str()), 0);
        EXPECT_EQ(quorFileExist((dir + L"SZ000001.min").c_str()), 1);
        EXPECT_EQ(quorFileExist((dir + L"XSH.dat").c_str()), 1);
        EXPECT_EQ(quorFileExist((dir + L"YM1.dat").c_str()), 1);
        EXPECT_EQ(FolderExist((dir + L"SHkeep").c_str()), 1) << "folders are not touched";
    }
    EXPECT_EQ(store->GetStockNumByIndex(0), 0);
    EXPECT_EQ(store->GetStockAllByIndex(0), 0);
    EXPECT_EQ(store->GetLastMarketVersion(0), 0u);
    tagStockBaseIndex out{};
    EXPECT_EQ(store->GetIndexAnsi(0, "600000", out), -1);
    tagMARKETDATABase snap{};
    EXPECT_EQ(store->GetMarketSnapShotByIndex(0, 0, snap), -1);
    wcscpy(__main_home__, saved);
}

TEST(PathCheck, CodesThatMayNameAFile) {
    // Fifteen characters pass and sixteen do not. A single dot inside a name is accepted, two in a
    // row are refused even in the middle, and separators, wildcards, quotes and control characters
    // are refused too.
    struct Case { const char* name; bool ok; } cases[] = {
        {"600000", true}, {"AUT+D", true}, {"ag2406", true}, {"a.b", true}, {"123456789012345", true},
        {"1234567890123456", false}, {"", false}, {".", false}, {"..", false}, {"a..b", false},
        {"..\\x", false}, {"a/b", false}, {"C:", false}, {"a*", false}, {"a?", false}, {"\"", false},
        {"<", false}, {">", false}, {"|", false}, {"a\tb", false}, {"\x7f", false},
    };
    for (const auto& c : cases) EXPECT_EQ(quorIsSafePathName(c.name), c.ok) << c.name;
    // The cast picks the narrow overload; a bare nullptr would fit both the char and the wchar_t
    // version.
    EXPECT_FALSE(quorIsSafePathName((const char*)nullptr));
    EXPECT_TRUE(quorIsSafePathName(L"白银T+D"));
    EXPECT_FALSE(quorIsSafePathName(L"..\\SH"));
    EXPECT_FALSE(quorIsSafePathName(L"0123456789abcdef"));
}

}  // namespace
