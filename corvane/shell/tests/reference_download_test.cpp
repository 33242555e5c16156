// Master codes, finance base, index components, seeds and dividends against scripted replies.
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

// A record is 127 bytes: market at 0, code at 10, date at 105. The texts are copied without a
// terminator and rely on the zero fill, so a code must stay shorter than 95 bytes and a date
// shorter than 22 to leave one.
std::string MasterRecord(int32_t market, const char* code, const char* date) {
    std::string r(127, '\0');
    PutLE(r, 0, market);
    memcpy(&r[10], code, strlen(code));
    memcpy(&r[105], date, strlen(date));
    return r;
}

// Two versions, the two packed lengths, then the parts, which therefore start at byte 16. Reply
// and cache file share this layout, so the tests can build either one and compare them byte for
// byte.
std::string MasterReply(uint32_t a, uint32_t b, const std::string& part1, const std::string& part2) {
    std::string reply;
    AppendLE(reply, a);
    AppendLE(reply, b);
    AppendLE(reply, (uint32_t)part1.size());
    AppendLE(reply, (uint32_t)part2.size());
    return reply + part1 + part2;
}

// The struct's own bytes are the record. It is zeroed first and strncpy stops one byte short of
// the field, so the code stays terminated.
std::string SeedRecord(int32_t market, const char* code, int32_t date, double forward) {
    tagStockSeedData s = {};
    s.market = market;
    strncpy(s.code, code, sizeof s.code - 1);
    s.date = date;
    s.forwardStep = forward;
    s.backwardStep = 1 / forward;
    return std::string(reinterpret_cast<const char*>(&s), sizeof s);
}

// The index code goes at 0 and the member at 20. Nothing bounds the copies: an index of 42
// characters fills the whole record and leaves no terminator, which the regrouping test uses as a
// malformed record.
std::string ComponentRecord(const char* index, const char* member) {
    std::string r(42, '\0');
    memcpy(&r[0], index, strlen(index));
    memcpy(&r[20], member, strlen(member));
    return r;
}

// Yields 0 for bytes too short to hold the number, so an emptied cache reads as version 0 and
// nothing past the end is touched.
uint32_t U32At(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    if (bytes.size() >= at + 4) memcpy(&v, bytes.data() + at, 4);
    return v;
}

}  // namespace

TEST(MasterCodes, PartsMergeWithTheCacheAndRecordsPassTheirChecks) {
    Download d;
    // Market 0 last traded on 20240105, so 600001, dated 20240101, is stale, while 600000 carries
    // no date and is kept.
    _dataQuote->SetLastTradeDate(0, 20240105);
    const std::string old1 = Zlib(MasterRecord(0, "600000", "") + MasterRecord(0, "600001", "20240101"));
    ASSERT_TRUE(d.home.Write(L"cache\\mastercode.cache", MasterReply(1, 2, old1, Zlib(MasterRecord(1, "000001", "")))));
    // The reply keeps part 1 to the cache and brings a new part 2.
    const std::string new2 = Zlib(MasterRecord(1, "000002", "20240105") + MasterRecord(31, "BAD", "") +
                                  MasterRecord(-1, "BAD", ""));
    d.server.Answer(cmd_mastercode, MasterReply(3, 4, "", new2));
    // Part 2 also holds records for markets 31 and -1; the download still has to return 0 with
    // them in the data.
    EXPECT_EQ(downloadMasterCodes(d.context), 0);
    // The request carries the two cached versions, 1 and 2, as 32-bit numbers. The explicit length
    // 8 keeps the zero bytes inside the string.
    EXPECT_EQ(d.server.PayloadsOf(cmd_mastercode).at(0), std::string("\1\0\0\0\2\0\0\0", 8));
    // The file takes the new versions and the packed parts as they came. 600001 is still inside
    // old1, so stale records are sifted out when loading, not when the file is written.
    EXPECT_EQ(d.home.Read(L"cache\\mastercode.cache"), MasterReply(3, 4, old1, new2));
    EXPECT_NE(_dataFinance->getMasterCode(0, "600000"), nullptr);
    EXPECT_EQ(_dataFinance->getMasterCode(0, "600001"), nullptr) << "dated before the market's last trade date";
    EXPECT_NE(_dataFinance->getMasterCode(1, "000002"), nullptr);
}

TEST(MasterCodes, BadDataEmptiesTheCacheAndTheRetryAsksForEverything) {
    // Each reply fails in its own way: bytes that do not inflate, 126 bytes where a record takes
    // 127, and 127 * 8300 = 1,054,100 bytes, which are whole records but exceed 1,048,576.
    struct Case {
        const char* what;
        std::string reply;
    } cases[] = {
        {"not zlib", MasterReply(3, 4, "not zlib data", "")},
        {"not whole records", MasterReply(3, 4, Zlib(std::string(126, 'x')), "")},
        {"more than 1 MB", MasterReply(3, 4, Zlib(std::string(127 * 8300, '\0')), "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Download d;
        d.server.Answer(cmd_mastercode, c.reply);
        // Data that arrived but cannot be used gives -2 and clears the file, so the next request
        // cannot offer versions that belong to a damaged cache.
        EXPECT_EQ(downloadMasterCodes(d.context), -2);
        EXPECT_EQ(d.context.errorCode, kCacheErrorCode);
        EXPECT_EQ(d.home.Read(L"cache\\mastercode.cache"), "");
        // This replaces the bad handler. A reply with two empty parts is accepted even though
        // nothing is cached.
        d.server.Answer(cmd_mastercode, MasterReply(3, 4, "", ""));
        EXPECT_EQ(downloadMasterCodes(d.context), 0);
        // The last payload is the retry's: versions 0 and 0, because the emptied cache has none to
        // offer.
        EXPECT_EQ(d.server.PayloadsOf(cmd_mastercode).back(), std::string(8, '\0'));
    }
}

TEST(MasterCodes, LengthsBeyondTheReplyCountAsNoReply) {
    Download d;
    const std::string cached = MasterReply(1, 2, Zlib(MasterRecord(0, "600000", "")), "");
    ASSERT_TRUE(d.home.Write(L"cache\\mastercode.cache", cached));
    std::string lying = MasterReply(3, 4, "abc", "");
    // Byte 8 holds the length of part 1. It now states 0x7FFFFFF0 bytes in a reply of 16 + 3 = 19.
    PutLE(lying, 8, (uint32_t)0x7FFFFFF0);
    d.server.Answer(cmd_mastercode, lying);
    // Unlike data that will not inflate, this is handled as silence: the result is 0, the file
    // stays as it was and its codes are still loaded.
    EXPECT_EQ(downloadMasterCodes(d.context), 0);
    EXPECT_EQ(d.home.Read(L"cache\\mastercode.cache"), cached);
    EXPECT_NE(_dataFinance->getMasterCode(0, "600000"), nullptr);
}

TEST(FinanceBase, ReplyReplacesTheCacheAndBadDataIsDropped) {
    Download d;
    tagFinanceDataBase f = {};
    f.market = 1;
    strcpy(f.code, "000651");
    const std::string records(reinterpret_cast<const char*>(&f), sizeof f);
    std::string reply;
    // The reply is the version, the packed length and the zlib bytes, and the cache file must end
    // up identical to it.
    AppendLE(reply, (uint32_t)77);
    const std::string packed = Zlib(records);
    AppendLE(reply, (uint32_t)packed.size());
    reply += packed;
    d.server.Answer(cmd_financebase, reply);
    EXPECT_EQ(downloadFinanceBase(d.context), 0);
    EXPECT_EQ(d.home.Read(L"cache\\financebase.cache"), reply);
    EXPECT_NE(_dataFinance->getFinanceBase("SZ000651"), nullptr);

    std::string bad;
    AppendLE(bad, (uint32_t)78);
    // One byte beyond a whole record still inflates, so it is the check on the unpacked length
    // that has to refuse it.
    const std::string badPacked = Zlib(records + "x");
    AppendLE(bad, (uint32_t)badPacked.size());
    bad += badPacked;
    d.server.Answer(cmd_financebase, bad);
    EXPECT_EQ(downloadFinanceBase(d.context), -2);
    EXPECT_EQ(d.home.Read(L"cache\\financebase.cache"), "");
    // 0x4D is 77: the second request still offered the version saved by the first download, and
    // the cache was emptied after the bad answer came.
    EXPECT_EQ(d.server.PayloadsOf(cmd_financebase).back(), std::string("\x4D\0\0\0", 4));
}

TEST(Components, RunsAreRegroupedByIndexCodeAndALaterRunWins) {
    Download d;
    // Index 399300 occurs in both chunks, and its run in the second replaces member 000001 with
    // 000002 instead of adding to it. The record of 42 x's has no terminated code and does not
    // reach the cache.
    const std::string chunk1 = ComponentRecord("399300", "000001") + ComponentRecord("000300", "600000");
    const std::string chunk2 = ComponentRecord("399300", "000002") + ComponentRecord(std::string(42, 'x').c_str(), "");
    d.server.On(cmd_componentmember, [&](const std::string&) {
        return std::vector<std::string>{Chunk(5, true, chunk1), Chunk(5, false, chunk2)};
    });
    EXPECT_EQ(downloadComponents(d.context), 0);
    // The file is the version followed by unpacked records in order of index code, so 000300
    // precedes 399300 although it arrived after it.
    std::string expected;
    AppendLE(expected, (uint32_t)5);
    expected += ComponentRecord("000300", "600000") + ComponentRecord("399300", "000002");
    EXPECT_EQ(d.home.Read(L"cache\\component.cache"), expected);
}

TEST(Components, LengthThatIsNoWholeRecordEmptiesTheCacheAndTheRetryAsksAnew) {
    Download d;
    std::string cached;
    AppendLE(cached, (uint32_t)9);
    cached += ComponentRecord("000300", "600000");
    ASSERT_TRUE(d.home.Write(L"cache\\component.cache", cached));
    // The answer depends on the version asked: 9, from the cache, gets 41 bytes, one short of a
    // record, and 0 gets a whole record. One handler thus serves both the failure and the retry.
    d.server.On(cmd_componentmember, [](const std::string& request) {
        uint32_t asked;
        memcpy(&asked, request.data(), 4);
        return std::vector<std::string>{Chunk(10, false, asked ? std::string(41, 'y') : ComponentRecord("1", "2"))};
    });
    EXPECT_EQ(downloadComponents(d.context), -2);
    EXPECT_EQ(d.home.Read(L"cache\\component.cache"), "");
    EXPECT_EQ(downloadComponents(d.context), 0);
    EXPECT_EQ(d.server.PayloadsOf(cmd_componentmember).back(), std::string(4, '\0'));
    EXPECT_EQ(U32At(d.home.Read(L"cache\\component.cache"), 0), 10u);
}

TEST(SeedsAndDividends, ThreeChunksAreWrittenOnceGroupedAndLoaded) {
    Download d;
    // a and c are the same stock with different dates, so c can replace a later on; b and z share
    // the code 000001 in different markets.
    const std::string a = SeedRecord(0, "600000", 20200101, 1.1), b = SeedRecord(1, "000001", 20210101, 1.2),
                      c = SeedRecord(0, "600000", 20220101, 1.3), z = SeedRecord(0, "000001", 20200101, 1.5);
    // The versions differ from chunk to chunk and the file ends up with 42, the last one's. The
    // empty middle chunk must not end the chain, or z would be lost.
    d.server.On(cmd_stockseed, [&](const std::string& request) {
        EXPECT_EQ(request, std::string(4, '\0'));
        return std::vector<std::string>{Chunk(40, true, a + b), Chunk(41, true, ""), Chunk(42, false, z)};
    });
    EXPECT_EQ(downloadStockSeeds(d.context), 0);
    EXPECT_EQ(d.server.PayloadsOf(cmd_stockseed).size(), 1u) << "the chunks after the first are only read";
    std::string expected;
    AppendLE(expected, (uint32_t)42);
    expected += z + b + a;   // by code, then market: SH 000001, SZ 000001, SH 600000
    EXPECT_EQ(d.home.Read(L"cache\\stockseed.cache"), expected);
    EXPECT_NE(_dataFinance->getStockSeed(0, "600000"), nullptr);
    EXPECT_NE(_dataFinance->getStockSeed(1, "000001"), nullptr) << "SZ 000001 is not SH 000001";
    EXPECT_FALSE(g_seedAccumulator.allocated()) << "the writer releases the buffer";

    // Next start: the cache's version is asked, a later group of a stock replaces its earlier one.
    d.server.On(cmd_stockseed, [&](const std::string& request) {
        EXPECT_EQ(U32At(request, 0), 42u);
        return std::vector<std::string>{Chunk(43, false, c)};
    });
    // The reply brings c alone, so z and b must be carried over from the cache. Record a
    // disappears because a stock's group is replaced as a whole, not merged by date.
    EXPECT_EQ(downloadStockSeeds(d.context), 0);
    expected.clear();
    AppendLE(expected, (uint32_t)43);
    expected += z + b + c;
    EXPECT_EQ(d.home.Read(L"cache\\stockseed.cache"), expected);
}

TEST(SeedsAndDividends, BrokenChainsAndLyingLengthsFailWithoutTouchingTheCache) {
    // The first case says more follows and then sends nothing. The second overwrites the length at
    // byte 5. The third flips bits in bytes 12 and 13: the chunk head takes 9 bytes and the zlib
    // header the next two, so the damage falls in the compressed data.
    struct Case {
        const char* what;
        std::vector<std::string> frames;
    } cases[] = {
        {"the chain breaks after its first chunk", {Chunk(50, true, SeedRecord(0, "600000", 20200101, 1.1))}},
        {"a length beyond the reply", {[] { std::string r = Chunk(50, false, SeedRecord(0, "600000", 1, 2)); PutLE(r, 5, (uint32_t)100000); return r; }()}},
        {"a part that does not inflate", {[] { std::string r = Chunk(50, false, SeedRecord(0, "600000", 1, 2)); r[12] ^= 0x55; r[13] ^= 0x55; return r; }()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Download d;
        std::string cached;
        AppendLE(cached, (uint32_t)7);
        cached += SeedRecord(1, "000002", 20190101, 1.05);
        ASSERT_TRUE(d.home.Write(L"cache\\stockdividend.cache", std::string()));
        ASSERT_TRUE(d.home.Write(L"cache\\stockseed.cache", cached));
        const std::vector<std::string> frames = c.frames;
        d.server.On(cmd_stockseed, [frames](const std::string&) { return frames; });
        // A failed transfer gives -1 and leaves the cache with its version 7 usable, whereas
        // content that arrives complete but is no whole record gives -2 and empties the file.
        EXPECT_EQ(downloadStockSeeds(d.context), -1);
        EXPECT_NE(d.context.errorCode, 0);
        EXPECT_EQ(d.home.Read(L"cache\\stockseed.cache"), cached);
        // The buffer has to be released on failure too, even when a first chunk had already
        // arrived before the chain broke.
        EXPECT_FALSE(g_seedAccumulator.allocated());
    }
}

TEST(SeedsAndDividends, NoReplyKeepsWhatTheCacheHeldAndBadFilesCountAsEmpty) {
    Download d;
    tagStockDividendData div = {};
    div.market = 0;
    strcpy(div.code, "600519");
    div.date = 20230601;
    div.value[0] = 25.9;
    std::string cached;
    AppendLE(cached, (uint32_t)3);
    cached.append(reinterpret_cast<const char*>(&div), sizeof div);
    ASSERT_TRUE(d.home.Write(L"cache\\stockdividend.cache", cached));
    // Without a handler Exchange returns null. That is no error here: the step returns 0 and loads
    // the dividend from the file.
    EXPECT_EQ(downloadDividends(d.context), 0) << "nobody answers";
    EXPECT_EQ(d.server.PayloadsOf(cmd_stockdividend).at(0), std::string("\3\0\0\0", 4));
    EXPECT_EQ(d.home.Read(L"cache\\stockdividend.cache"), cached);
    EXPECT_EQ(_dataFinance->getDividendData(0, "600519").size(), 1u);

    // Three bytes are too few for a version, four hold a version but no record, and the last has a
    // byte left over. Asking with version 3 for such a file would claim data the cache does not
    // have.
    for (const std::string& bad : {std::string("\3\0\0", 3), std::string("\3\0\0\0", 4), cached + "x"}) {
        ASSERT_TRUE(d.home.Write(L"cache\\stockdividend.cache", bad));
        EXPECT_EQ(downloadDividends(d.context), 0);
        EXPECT_EQ(d.server.PayloadsOf(cmd_stockdividend).back(), std::string(4, '\0')) << "version 0 for a bad file";
    }
}

TEST(SeedsAndDividends, GatheredLengthThatIsNoWholeRecordEmptiesTheFile) {
    Download d;
    // The chunk is well formed and inflates; its 40 bytes fail when they are divided into seed
    // records, hence -2 and an emptied file.
    d.server.Answer(cmd_stockseed, Chunk(60, false, std::string(40, 'z')));
    EXPECT_EQ(downloadStockSeeds(d.context), -2);
    EXPECT_EQ(d.home.Read(L"cache\\stockseed.cache"), "");
}

TEST(TradingDays, CalendarsGoToTheirMarketsAndTheCommonOneToTheRest) {
    Download d;
    // Markets 0 and 29 have no calendar of their own here and both get these three days.
    ASSERT_TRUE(d.home.Write(L"config\\tradingnormal.day", "20240102\r\n20240103\r\n20240104\r\n"));
    ASSERT_TRUE(d.home.Write(L"config\\tradingwx.day", "  20240102\n20240105\n"));
    ASSERT_TRUE(d.home.Write(L"config\\tradingwz.day", "20240110\n"));   // unknown, listed after tradingwx
    // The blank line must not count as a day: market 13 ends up with 2.
    ASSERT_TRUE(d.home.Write(L"config\\tradingbh.day", "20240108\n\n20240109\n"));
    EXPECT_EQ(loadTradingDays(), 1);
    EXPECT_EQ(_dataQuote->GetTradeDateCount(0), 3);
    EXPECT_EQ(_dataQuote->GetTradeDateCount(13), 2);
    EXPECT_EQ(_dataQuote->GetTradeDateCount(15), 1) << "the unknown file replaced the last recognised market's";
    EXPECT_EQ(_dataQuote->GetTradeDateCount(29), 3);
    long next = 0;
    // tradingwx and tradingbh both list two days, so the count alone cannot tell whose days market
    // 13 got. The step from 20240108 to 20240109 exists in tradingbh alone.
    _dataQuote->GetNextTradeDate(13, 20240108, next, 1);
    EXPECT_EQ(next, 20240109);
}

TEST(TradingDays, MissingFilesAndLongFiles) {
    Download d;
    EXPECT_EQ(loadTradingDays(), 0) << "no calendar at all";
    ASSERT_TRUE(d.home.Write(L"config\\tradingbh.day", "20240108\n"));
    // A market's own calendar is not enough: without tradingnormal the load reports 0.
    EXPECT_EQ(loadTradingDays(), 0) << "no common calendar";

    std::string many;
    // These are consecutive numbers, not calendar days: 19900132 is among them. The loader counts
    // them all the same, keeps 9000 of the 9500 and still returns 1.
    for (int i = 0; i < 9500; ++i) many += std::to_string(19900101 + i) + "\n";
    ASSERT_TRUE(d.home.Write(L"config\\tradingnormal.day", many));
    EXPECT_EQ(loadTradingDays(), 1);
    EXPECT_EQ(_dataQuote->GetTradeDateCount(0), 9000);
}

TEST(TradingDays, LinesAreNormalisedBeforeTheyAreRead) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"20240102\r\n", "20240102"}, {" 20240102", "20240102"}, {"  20240102", "20240102"},
        {"2024  0102", "2024 0102"},  {"a    b\r", "a b"},        {"", ""},
    };
    for (const Case& c : cases) {
        // The call rewrites the text in place, so it needs a writable copy of the literal.
        std::string text = c.in;
        normaliseDayFileText(&text[0]);
        // Compared as a C string because the call gets a bare pointer and cannot change size(): "
        // 20240102" still has size 9 afterwards but reads as 8 characters.
        EXPECT_STREQ(text.c_str(), c.out) << c.in;
    }
}
