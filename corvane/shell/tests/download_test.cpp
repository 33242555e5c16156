// The start-up downloads against scripted replies: what is asked, what is stored, what the cache
// files hold afterwards, and how bad replies and bad cache files are dropped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CacheFile.h"
#include "ReferenceCaches.h"
#include "StartupDownloads.h"
#include "download_fixture.h"
#include "quorcommands.h"
#include "quordatacache.h"
#include "quorfinancedata.h"


namespace {

// Serves `lists[m]` for markets below lists.size(), then the end mark. A list given as version 0
// gets no reply at all.
void ServeCodeLists(ScriptedServer& server, std::vector<std::pair<uint32_t, int>> lists, bool resend = true) {
    // The lists are captured by value because the handler runs later, from inside the download,
    // when this function's arguments are gone. The resend flag chooses between two ways a server
    // can say that nothing changed: the whole list again, or only its head.
    server.On(cmd_codelist, [lists, resend](const std::string& request) {
        const int m = (uint8_t)request[0];
        // Markets are asked from 0 upwards, so a script of three lists sees four requests: 0, 1
        // and 2 get their lists and 3 gets the end mark.
        if (m >= (int)lists.size()) return std::vector<std::string>{EndOfMarkets()};
        if (lists[m].first == 0) return std::vector<std::string>{};
        uint32_t asked;
        // The version follows the one-byte market number and so is not aligned for a uint32_t,
        // which is why it is copied out instead of read through a cast pointer.
        memcpy(&asked, request.data() + 1, 4);
        // A head alone goes out only when the caller already holds this version. A first start
        // asks with 0, which differs from the scripted version, and so gets the full list even
        // with resend off.
        const bool current = asked == lists[m].first && !resend;
        return std::vector<std::string>{CodeListReply(m, lists[m].first, Instruments(m, lists[m].second), 0, !current)};
    });
}

// Picks the version out of a recorded code list request, using the layout the scripted handler
// reads: market in byte 0, version in bytes 1 to 4. A result of 0 means the client claimed to hold
// nothing for that market.
uint32_t AskedVersion(const std::string& request) {
    uint32_t v;
    memcpy(&v, request.data() + 1, 4);
    return v;
}

}  // namespace

TEST(CodeLists, FirstStartFetchesEverythingAndTheSecondReusesTheCache) {
    Download d;
    ServeCodeLists(d.server, {{2024010500, 3}, {2024010500, 2}, {2024010501, 0}});
    ASSERT_TRUE(downloadCodeLists(d.context));
    EXPECT_EQ(d.server.PayloadsOf(cmd_codelist).size(), 4u) << "markets 0-2 and the end mark";
    for (const std::string& p : d.server.PayloadsOf(cmd_codelist)) EXPECT_EQ(AskedVersion(p), 0u);
    EXPECT_EQ(_dataQuote->GetStockNumByIndex(0), 3);
    EXPECT_EQ(_dataQuote->GetStockNumByIndex(1), 2);
    tagStockBaseIndex found;
    EXPECT_EQ(_dataQuote->GetIndexAnsi(1, "600001", found), 1);

    const std::string file = d.home.Read(L"cache\\codelist.cache");
    // Two bytes of section count, a 24-byte head for each of the three markets, then 3 + 2 + 0
    // instrument records. The empty market 2 still gets a head, which keeps its version for the
    // next start.
    ASSERT_EQ(file.size(), 2 + 3 * 24 + 5 * sizeof(tagStockBaseIndex));
    // The length is given explicitly because a string built from the bare literal would end at the
    // zero byte and compare as one character.
    EXPECT_EQ(file.substr(0, 2), std::string("3\0", 2));

    // Second start: the store is empty again and the server says nothing changed.
    for (bool headsOnly : {false, true}) {
        SCOPED_TRACE(headsOnly ? "the server sends heads only" : "the server sends the lists again");
        // Emptying the store first matters most in the heads-only run: no records arrive there, so
        // the counts checked below can only have come from the cache file.
        ResetQuoteStore();
        ScriptedServer second;
        ServeCodeLists(second, {{2024010500, 3}, {2024010500, 2}, {2024010501, 0}}, !headsOnly);
        d.context.server = &second;
        ASSERT_TRUE(downloadCodeLists(d.context));
        const auto asked = second.PayloadsOf(cmd_codelist);
        ASSERT_EQ(asked.size(), 4u);
        EXPECT_EQ(AskedVersion(asked[0]), 2024010500u);
        // Market 2 has no instruments, yet its own version comes back from the cache, so an empty
        // list counts as known and is not asked for with 0.
        EXPECT_EQ(AskedVersion(asked[2]), 2024010501u);
        EXPECT_EQ(_dataQuote->GetStockNumByIndex(0), 3) << "taken from the cache";
        EXPECT_EQ(_dataQuote->GetIndexAnsi(1, "600001", found), 1);
        const std::string again = d.home.Read(L"cache\\codelist.cache");
        // Byte equality is required only when the lists are sent again; the heads-only run is held
        // to the same length, which still shows that all five records were kept.
        if (!headsOnly) {
            EXPECT_EQ(again, file) << "written back as it was";
        }
        EXPECT_EQ(again.size(), file.size()) << "every cached record written back";
    }
}

// A two-digit count fills both bytes of the count field and leaves no room for a terminating zero,
// unlike the single digit in the test above. Markets 0 to 17 answer, and the end mark given for 18
// adds no section.
TEST(CodeLists, EndMarkAtMarket18LeavesSectionCount18) {
    Download d;
    std::vector<std::pair<uint32_t, int>> lists(18, {100, 1});
    ServeCodeLists(d.server, lists);
    ASSERT_TRUE(downloadCodeLists(d.context));
    EXPECT_EQ(d.home.Read(L"cache\\codelist.cache").substr(0, 2), "18");
}

TEST(CodeLists, CacheThatDoesNotHoldTogetherAsksForEverything) {
    // A sound cache of two markets, then one fault at a time.
    std::string sound;
    {
        Download d;
        ServeCodeLists(d.server, {{7, 2}, {8, 1}});
        ASSERT_TRUE(downloadCodeLists(d.context));
        sound = d.home.Read(L"cache\\codelist.cache");
    }
    // Offset of market 1's section: the count field, market 0's head and its two records. The
    // damage cases use it to hit market 1's first byte, or, two bytes earlier, the end of market
    // 0's last record.
    const size_t section1 = 2 + 24 + 2 * sizeof(tagStockBaseIndex);
    // Each case changes the sound file in one place. Offset 2 + 5 + 6 is the capacity in market
    // 0's head: 1 puts it below the count of 2, while 9000 agrees with the count but is more than
    // the store takes.
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"one byte too many", [](std::string& f) { f += 'x'; }},
        {"a record short", [](std::string& f) { f.resize(f.size() - sizeof(tagStockBaseIndex)); }},
        {"section count says three", [](std::string& f) { f[0] = '3'; }},
        {"section count is no number", [](std::string& f) { f[0] = 'x'; }},
        {"a section names another market", [section1](std::string& f) { f[section1] = 5; }},
        {"count above the capacity", [](std::string& f) { PutLE(f, 2 + 5 + 6, (uint32_t)1); }},
        {"capacity beyond the store", [](std::string& f) { PutLE(f, 2 + 5 + 6, (uint32_t)9000); }},
        {"last list position out of place",
         [section1](std::string& f) { PutLE(f, section1 - 2, (uint16_t)7); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh home and an empty store for each case, so that nothing rebuilt by the previous
        // case can hide the next fault.
        Download d;
        std::string file = sound;
        c.damage(file);
        ASSERT_TRUE(d.home.Write(L"cache\\codelist.cache", file));
        ServeCodeLists(d.server, {{7, 2}, {8, 1}});
        ASSERT_TRUE(downloadCodeLists(d.context));
        // One fault discards the whole file: market 0 is asked with version 0 even when only
        // market 1's section was damaged.
        for (const std::string& p : d.server.PayloadsOf(cmd_codelist)) EXPECT_EQ(AskedVersion(p), 0u);
        EXPECT_EQ(d.home.Read(L"cache\\codelist.cache"), sound) << "rebuilt whole";
    }
}

TEST(CodeLists, RepliesThatDoNotHoldTogetherAreNotStored) {
    // Each reply breaks one rule. For the count the payload cannot hold, both head fields are
    // raised to 3000, so that count and capacity still agree and only the missing records can give
    // the reply away.
    struct Case {
        const char* what;
        std::function<std::string()> reply;
    } cases[] = {
        {"count above capacity", [] { return CodeListReply(0, 5, Instruments(0, 3), 2); }},
        {"capacity above 8191", [] { return CodeListReply(0, 5, Instruments(0, 3), 9000); }},
        {"packed list cut short", [] { std::string r = CodeListReply(0, 5, Instruments(0, 3)); r.resize(r.size() - 4); return r; }},
        {"count the payload cannot hold", [] { std::string r = CodeListReply(0, 5, Instruments(0, 3)); PutLE(r, 10, (uint32_t)3000); PutLE(r, 6, (uint32_t)3000); return r; }},
        {"another market's list", [] { return CodeListReply(1, 5, Instruments(1, 3)); }},
        {"shorter than a head", [] { return std::string(7, '\0'); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Download d;
        const std::vector<tagStockBaseIndex> old = Instruments(0, 1);
        // One instrument is put in the store beforehand, so that a rejected reply that wrongly
        // replaced or emptied the list would show up as a count other than 1.
        ASSERT_EQ(_dataQuote->SetStockCodeList(0, old.data(), 1, 10), 1);
        const std::string reply = c.reply();
        d.server.On(cmd_codelist, [reply](const std::string& request) {
            // Only market 0 gets the bad reply and market 1 ends the round, which leaves exactly
            // one section in the file.
            return std::vector<std::string>{request[0] == 0 ? reply : EndOfMarkets()};
        });
        ASSERT_TRUE(downloadCodeLists(d.context));
        EXPECT_EQ(_dataQuote->GetStockNumByIndex(0), 1) << "the list in the store stays";
        const std::string file = d.home.Read(L"cache\\codelist.cache");
        // The section is a bare head with no records, although the store still holds one
        // instrument: the old list is not written out under a version the server never confirmed.
        ASSERT_EQ(file.size(), 2u + 24u);
        EXPECT_EQ(file.substr(2, 24), std::string(1, '\0') + std::string(23, '\0')) << "version 0: asked anew next time";
    }
}

TEST(CodeLists, ChangedMarketLosesItsMinuteAndMarketFilesOnly) {
    Download d;
    for (const wchar_t* f : {L"cache\\minute\\SH600000.quote", L"cache\\market\\SH600000.dat",
                             L"cache\\minute\\SZ000001.quote"})
        ASSERT_TRUE(d.home.Write(f, "x"));
    // Only market 0 is served. With no cache its version goes from 0 to 9, which counts as a
    // change and removes the SH files; the SZ file belongs to a market that received no list.
    ServeCodeLists(d.server, {{9, 1}});
    ASSERT_TRUE(downloadCodeLists(d.context));
    EXPECT_FALSE(quorFileExist(d.home.File(L"cache\\minute\\SH600000.quote").c_str()));
    EXPECT_FALSE(quorFileExist(d.home.File(L"cache\\market\\SH600000.dat").c_str()));
    EXPECT_TRUE(quorFileExist(d.home.File(L"cache\\minute\\SZ000001.quote").c_str()));
}

TEST(CodeLists, NoReplyWritesAnEmptySectionAndTheStoreKeepsWhatTheCacheHeld) {
    Download d;
    ServeCodeLists(d.server, {{3, 2}, {4, 2}});
    ASSERT_TRUE(downloadCodeLists(d.context));
    ResetQuoteStore();
    ScriptedServer silent;   // answers nothing: the connection is gone
    d.context.server = &silent;
    ASSERT_TRUE(downloadCodeLists(d.context));
    EXPECT_EQ(_dataQuote->GetStockNumByIndex(1), 2) << "the cached list serves this session";
    const std::string file = d.home.Read(L"cache\\codelist.cache");
    EXPECT_EQ(file.substr(0, 2), "30");
    // With no end mark to stop it, the round runs through 30 markets and writes a bare head for
    // each. The cached records are thus gone from the file, although the store still has them.
    EXPECT_EQ(file.size(), 2u + 30 * 24);
}

TEST(LastMarket, FirstStartFetchesAndTheSecondReusesTheCache) {
    Download d;
    const std::vector<tagStockBaseIndex> list = Instruments(0, 4);
    // The code list has to be in the store first; the four snapshots in the reply match its four
    // instruments by position.
    ASSERT_EQ(_dataQuote->SetStockCodeList(0, list.data(), 4, 14), 1);
    d.server.On(cmd_marketall, [](const std::string& request) {
        const int m = (uint8_t)request[0];
        if (m == 0) return std::vector<std::string>{LastMarketReply(0, 11, 12, 4)};
        if (m == 1) return std::vector<std::string>{};   // silent: an all-zero section
        return std::vector<std::string>{EndOfMarkets()};
    });
    ASSERT_TRUE(downloadLastMarket(d.context));
    tagMARKETDATABase s;
    ASSERT_EQ(_dataQuote->GetMarketSnapShotByIndex(0, 2, s), 1);
    EXPECT_EQ(s.last, 1007);
    const std::string file = d.home.Read(L"cache\\lastmarket.cache");
    // This file has no count in front. Market 0 takes a 31-byte head and four records, the silent
    // market 1 takes a head alone, and the end mark for market 2 writes nothing.
    ASSERT_EQ(file.size(), 31u + 4 * sizeof(tagMARKETDATABase) + 31u);

    // Clears market 0's snapshots. The second server's reply carries a head without records, so
    // the 1007 read at the end must come from the file.
    ASSERT_EQ(_dataQuote->SetMarketSnapShot(0, nullptr, 0, 0), 1);
    ScriptedServer second;
    second.On(cmd_marketall, [](const std::string& request) {
        if (request[0] == 0) return std::vector<std::string>{LastMarketReply(0, 11, 12, 4, false)};
        return std::vector<std::string>{EndOfMarkets()};
    });
    d.context.server = &second;
    ASSERT_TRUE(downloadLastMarket(d.context));
    const auto asked = second.PayloadsOf(cmd_marketall);
    ASSERT_EQ(asked.size(), 2u);
    // A request is the market byte followed by two little-endian 32-bit numbers, here the 11 and
    // 12 that came with the first reply and were kept in the cached head.
    EXPECT_EQ(asked[0], std::string("\0\x0B\0\0\0\x0C\0\0\0", 9));
    EXPECT_EQ(asked[1], std::string(1, '\1') + std::string(8, '\0')) << "the unanswered market asks anew";
    ASSERT_EQ(_dataQuote->GetMarketSnapShotByIndex(0, 2, s), 1);
    EXPECT_EQ(s.last, 1007) << "from the cache";
}

TEST(LastMarket, SnapshotsThatDoNotUnpackAreNotStored) {
    Download d;
    const std::vector<tagStockBaseIndex> list = Instruments(0, 4);
    ASSERT_EQ(_dataQuote->SetStockCodeList(0, list.data(), 4, 14), 1);
    std::string cut = LastMarketReply(0, 11, 12, 4);
    // Cutting three bytes off the end leaves the head whole, so it is the packed records that fail
    // and not the head.
    cut.resize(cut.size() - 3);
    d.server.On(cmd_marketall, [cut](const std::string& request) {
        return std::vector<std::string>{request[0] == 0 ? cut : EndOfMarkets()};
    });
    ASSERT_TRUE(downloadLastMarket(d.context));
    tagMARKETDATABase s;
    EXPECT_EQ(_dataQuote->GetMarketSnapShotByIndex(0, 0, s), -1);
    // The rejected market leaves an all-zero head, just as a silent one does; the 11 and 12 from
    // its reply are not kept, since they would claim snapshots that were never stored.
    EXPECT_EQ(d.home.Read(L"cache\\lastmarket.cache"), std::string(31, '\0'));
}

TEST(MinuteSnapshots, EveryListedMarketGetsZeroedMinutes) {
    Download d;
    const std::vector<tagStockBaseIndex> list = Instruments(7, 3);
    ASSERT_EQ(_dataQuote->SetStockCodeList(7, list.data(), 3, 5), 1);
    // No server is involved: the minutes are set up from the code lists already in the store, so
    // those must be loaded before this call.
    EXPECT_EQ(loadMinuteSnapshots(), 1);
    tagMinuteDataBase bar;
    // Index 2 is the last of the three instruments, so finding it shows that the minutes reach the
    // end of the list.
    EXPECT_EQ(_dataQuote->GetMinuteSnapShotByIndex(7, 2, bar), 1);
}
