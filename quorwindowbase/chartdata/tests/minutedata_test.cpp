// The minute days without windows: answers read within their bytes, records decoded up to the
// day's end, chunked tick history kept whole or dropped, the title numbers, the minute files; and
// the minute chart's overlay and drawings files.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "chartfiles.h"
#include "minutedata.h"
#include "minutefiles.h"
#include "quorIni.h"
#include "quordatacache.h"
#include "quormemoryfactory.h"
#include "quorzipunit.h"
#include "testkit.h"

using namespace minutechart;

namespace {

// Builds day bars, instrument answers, tick chunks and chart files by hand and checks what the
// library makes of them. A bar from Bar goes through PackBars into packed records, and Answer puts
// a head before them, so the parser and the record decoder are fed the same bytes. Chunk and
// AddChunk do the same for the gatherer of tick history, whose replay is checked from a base
// snapshot on. The file tests share a fixture that points the global home folder and user name at
// a temporary place and puts them back afterwards, so they must not run beside code using those
// globals.
tagMinuteDataBase Bar(int32_t date, int slot, int32_t price) {
    tagMinuteDataBase b{};
    b.state = 2;
    // Slot 0 gives 342599 and slot 1 gives 343199: each slot spans 600 units and its bar carries
    // the last of them.
    b.time = (570 + slot) * 600 + 599;
    b.open = b.high = b.low = b.close = price;
    b.volume = 100 + slot;
    // The price is widened before the multiplication, so the product is formed in 64 bits and not
    // cut to 32 first.
    b.amount = (int64_t)price * b.volume;
    b.tradeDate = date;
    b.refPrice = 1000;
    return b;
}

// Packed bars of consecutive slots, each tagged with `tagOf(slot)` as its own minute index.
std::string PackBars(int from, int count, int (*tagOf)(int) = nullptr) {
    // Records are joined without separators; a reader finds the next one only by decoding the one
    // before it.
    std::string out;
    unsigned char item[600];
    for (int s = from; s < from + count; ++s) {
        const tagMinuteDataBase b = Bar(20261211, s, 1000 + s);
        // Each bar is packed alone, with a count of 1, so that it can carry its own index. A
        // `tagOf` that differs from the slot produces records that disagree with their position.
        const int32_t n = zip_minutedata_bounded(0, 0, 1, &b, tagOf ? tagOf(s) : s, item, sizeof item);
        out.append(reinterpret_cast<const char*>(item), (size_t)n);
    }
    return out;
}

// A negative `declared` means the true size of `packed`. It is 64 bits wide so that a test can ask
// for 0xFFFFFFFF, which as a 32-bit int would be the same as the default -1.
std::string Answer(int market, const char* code, int32_t date, int32_t from, bool forming, const std::string& packed,
                   int64_t declared = -1) {
    // The zero fill also terminates the code, because the copy below takes its characters without
    // the closing zero.
    std::string a(kMinuteAnswerHead, '\0');
    a[0] = (char)market;
    memcpy(&a[1], code, strlen(code));
    memcpy(&a[16], &date, 4);
    memcpy(&a[20], &from, 4);
    a[28] = forming ? 1 : 0;
    // The declared length goes into the head while the real bytes follow unchanged, which is how a
    // head that disagrees with its block is made.
    const uint32_t length = declared >= 0 ? (uint32_t)declared : (uint32_t)packed.size();
    memcpy(&a[30], &length, 4);
    return a + packed;
}

// Two outcomes are kept apart: an unreadable head makes the parser return false, while a readable
// head with a bad length or from-minute returns true with `damaged` set and a length of 0.
TEST(MinuteAnswer, HeadIsReadWithinTheBlock) {
    const std::string packed = PackBars(0, 3);
    std::string unterminated = Answer(0, "600000", 20261211, 0, false, packed);
    // Bytes 1 to 15 are the whole code field, as the date starts at 16. Filling all of them leaves
    // no zero to end the code.
    memset(&unterminated[1], 'A', 15);
    struct Case {
        const char* what;
        std::string bytes;
        bool readable;
        bool damaged;
        uint32_t length;
    };
    // The cut head has 33 bytes, so the last byte of the length field at 30 to 33 is absent. The
    // from-minute is tried at 1440 and -1, just outside the slots 0 to 1439.
    const Case cases[] = {
        {"whole", Answer(0, "600000", 20261211, 0, false, packed), true, false, (uint32_t)packed.size()},
        {"no records", Answer(0, "600000", 0, 0, false, ""), true, false, 0},
        {"short head", Answer(0, "600000", 0, 0, false, "").substr(0, 33), false, false, 0},
        {"length past the block", Answer(0, "600000", 0, 0, false, packed, (int64_t)packed.size() + 1), true, true, 0},
        {"length of 4 GiB", Answer(0, "600000", 0, 0, false, packed, 0xFFFFFFFFu), true, true, 0},
        {"from-minute 1440", Answer(0, "600000", 0, 1440, false, packed), true, true, 0},
        {"from-minute negative", Answer(0, "600000", 0, -1, false, packed), true, true, 0},
        {"market 30", Answer(30, "600000", 0, 0, false, packed), false, false, 0},
        {"code without terminator", unterminated, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MinuteAnswer a;
        ASSERT_EQ(ParseMinuteAnswer(c.bytes.data(), c.bytes.size(), &a), c.readable);
        // A refused head promises nothing about the other fields, so they are not compared.
        if (!c.readable) continue;
        EXPECT_EQ(a.damaged, c.damaged);
        EXPECT_EQ(a.length, c.length);
        // The code is checked for damaged answers too: the instrument stays known even when its
        // records can't be used.
        EXPECT_STREQ(a.code, "600000");
    }
}

// Tags a record one slot ahead of its real place, so slots 10 and 11 carry 11 and 12 and both
// count as mismatches.
int Shifted(int slot) { return slot + 1; }

// The decoder's return value counts the bars stored, and a record whose own index differs is still
// stored by its position and merely counted in `mismatches`.
TEST(MinuteAnswer, RecordsStopAtTheDayEndAndAtTheFirstUnreadableOne) {
    // Two good records come first, so the expected count of 2 shows that what was decoded before
    // the bad header is kept.
    std::string broken = PackBars(0, 2);
    broken += std::string("\x02\xF0\x00\x00", 4);   // a header that announces more body than follows
    struct Case {
        const char* what;
        int32_t from;
        std::string packed;
        int decoded;
        int mismatches;
    };
    // From 1437 only slots 1437, 1438 and 1439 are left in the day, so five records yield three
    // bars.
    const Case cases[] = {
        {"three from 0", 0, PackBars(0, 3), 3, 0},
        {"five from 1437 keep three", 1437, PackBars(1437, 5), 3, 0},
        {"a cut record ends the walk", 0, broken, 2, 0},
        {"a header alone is an empty record", 0, std::string("\x02\x00\x00\x00", 4), 0, 0},
        {"own minute index differs", 10, PackBars(10, 2, Shifted), 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = Answer(0, "600000", 20261211, c.from, false, c.packed);
        MinuteAnswer a;
        ASSERT_TRUE(ParseMinuteAnswer(bytes.data(), bytes.size(), &a));
        // One slot more than a day is allocated as a guard, so an overrun by one bar hits known
        // bytes and not foreign memory.
        std::vector<tagMinuteDataBase> day(kDaySlots + 1);
        memset(&day[kDaySlots], 0xAB, sizeof day[kDaySlots]);
        // Starts at -1, a value no count can have, so a decoder that forgets to write the result
        // fails the check.
        int mismatches = -1;
        EXPECT_EQ(DecodeMinuteRecords(0, 0, 20261211, a, day.data(), &mismatches), c.decoded);
        EXPECT_EQ(mismatches, c.mismatches);
        const uint8_t* guard = reinterpret_cast<const uint8_t*>(&day[kDaySlots]);
        for (size_t i = 0; i < sizeof(tagMinuteDataBase); ++i) ASSERT_EQ(guard[i], 0xAB) << "nothing past slot 1439";
        if (c.decoded > 0) {
            // PackBars prices a bar at 1000 plus its slot, so the first bar from 1437 must close
            // at 2437. This shows that the bars land at their slot and not at the front of the
            // array.
            EXPECT_EQ(day[(size_t)c.from].close, 1000 + c.from);
            EXPECT_EQ(day[(size_t)c.from].tradeDate, 20261211);
        }
    }
}

// The limit is the session's slot count: 100 bars in a session of 253 count as 100, a full session
// stops at 253, and a limit of 0 gives 0 although bars are there.
TEST(MinuteData, FilledSlotsCountUpToTheFirstEmptyOne) {
    std::vector<tagMinuteDataBase> day(kDaySlots);
    EXPECT_EQ(FilledSlots(day.data(), 253), 0);
    for (int i = 0; i < 100; ++i) day[(size_t)i] = Bar(20261211, i, 1000);
    EXPECT_EQ(FilledSlots(day.data(), 253), 100);
    for (int i = 0; i < 253; ++i) day[(size_t)i] = Bar(20261211, i, 1000);
    EXPECT_EQ(FilledSlots(day.data(), 253), 253);
    EXPECT_EQ(FilledSlots(day.data(), 0), 0);
}

// Prices are whole numbers scaled by the decimals, while the ratio is taken from the previous
// close: 1050 after 1000 with 2 decimals gives 10.5, a change of 0.5 and a ratio of 50 / 1000 =
// 0.05.
TEST(MinuteData, TitleNumbersWithoutPreviousClose) {
    struct Case { int64_t last, previous; int decimals; int direction; double lastPrice, change, ratio; };
    const Case cases[] = {
        {1050, 1000, 2, 1, 10.5, 0.5, 0.05},
        {950, 1000, 2, -1, 9.5, -0.5, -0.05},
        {1000, 1000, 0, 0, 1000.0, 0.0, 0.0},
        {1000, 0, 2, 1, 10.0, 10.0, 0.0},   // no previous close: no ratio, and no division by zero
    };
    for (const Case& c : cases) {
        const TitleNumbers t = TitleFromPrices(c.last, c.previous, c.decimals);
        EXPECT_EQ(t.direction, c.direction);
        EXPECT_DOUBLE_EQ(t.lastPrice, c.lastPrice);
        EXPECT_DOUBLE_EQ(t.change, c.change);
        EXPECT_DOUBLE_EQ(t.changeRatio, c.ratio);
    }
}

// ---- chunked tick history ------------------------------------------------------------------------

// A 0x20031 chunk of `length` bytes from `records` at `at`, with a base snapshot.
char* Chunk(int market, const char* code, const std::string& records, bool more, int64_t declared = -1) {
    const size_t size = kSerialChunkHead + records.size();
    // The block comes from the library's allocator because AddChunk asks that allocator for its
    // size. The caller owns it, and AddChunk releases it.
    char* block = quor_memory_malloc((long)size);
    // Only the head is cleared, as the records overwrite everything behind it.
    memset(block, 0, kSerialChunkHead);
    block[0] = (char)market;
    strcpy(block + 1, code);
    block[717] = more ? 1 : 0;
    const uint32_t length = declared >= 0 ? (uint32_t)declared : (uint32_t)records.size();
    memcpy(block + 718, &length, 4);
    memcpy(block + kSerialChunkHead, records.data(), records.size());
    return block;
}

SerialGatherer::Result AddChunk(SerialGatherer& g, char* block) {
    // The size passed is that of the block itself and not the length in the head, so the gatherer
    // can compare the two.
    const SerialGatherer::Result r = g.Add(block, (size_t)quor_memory_size(block));
    // The block is gone before the tests read fill() and first(), so these must not depend on it.
    quor_memory_release(block);
    return r;
}

// A series counts as finished at the chunk whose `more` flag is clear, and its result then says
// whether the whole was kept.
TEST(SerialChunks, GatheredWholeOrDropped) {
    const std::string part(100, 'x');
    {
        SCOPED_TRACE("three chunks");
        SerialGatherer g;
        EXPECT_EQ(AddChunk(g, Chunk(0, "600000", part, true)), SerialGatherer::kPending);
        EXPECT_EQ(AddChunk(g, Chunk(0, "600000", part, true)), SerialGatherer::kPending);
        EXPECT_EQ(AddChunk(g, Chunk(0, "600000", part, false)), SerialGatherer::kComplete);
        EXPECT_EQ(g.fill(), 300u);
        EXPECT_STREQ(g.first().code, "600000");
    }
    {
        SCOPED_TRACE("a chunk that does not fit the buffer breaks the series");
        SerialGatherer g;
        // Leaves 50 bytes free, so the next part of 100 bytes can't fit.
        const std::string big(kSerialBufferBytes - 50, 'y');
        EXPECT_EQ(AddChunk(g, Chunk(0, "600000", big, true)), SerialGatherer::kPending);
        // The overflow isn't reported here: the series is still pending and the drop shows at its
        // last chunk, so that the rest isn't taken for a new series.
        EXPECT_EQ(AddChunk(g, Chunk(0, "600000", part, true)), SerialGatherer::kPending);
        EXPECT_EQ(AddChunk(g, Chunk(0, "600000", part, false)), SerialGatherer::kDropped);
        EXPECT_EQ(g.fill(), 0u);
        EXPECT_EQ(AddChunk(g, Chunk(0, "600000", part, false)), SerialGatherer::kComplete) << "the next series is whole";
        EXPECT_EQ(g.fill(), 100u);
    }
    {
        SCOPED_TRACE("a length past the block");
        SerialGatherer g;
        EXPECT_EQ(AddChunk(g, Chunk(0, "600000", part, true)), SerialGatherer::kPending);
        // The declared length is far beyond the 100 bytes present, and one such chunk drops the
        // good one gathered before it.
        EXPECT_EQ(AddChunk(g, Chunk(0, "600000", part, false, 0x7FFFFFFF)), SerialGatherer::kDropped);
    }
    {
        SCOPED_TRACE("another instrument's series starts before the first ended");
        SerialGatherer g;
        EXPECT_EQ(AddChunk(g, Chunk(0, "600000", part, true)), SerialGatherer::kPending);
        // The unfinished series is discarded: the fill is 100 and not 200, and the first head is
        // that of the new code.
        EXPECT_EQ(AddChunk(g, Chunk(0, "600004", part, false)), SerialGatherer::kComplete);
        EXPECT_STREQ(g.first().code, "600004");
        EXPECT_EQ(g.fill(), 100u);
    }
}

// Each update is packed as the difference from the snapshot before it, a to b and then b to c, so
// replaying them in another order or from another base would give other values.
TEST(SerialChunks, ReplayAppliesUpdatesInOrder) {
    tagStockBaseIndex record{};
    record.key = 0;
    strcpy(record.code, "600000");
    tagMARKETDATABase a{}, b{}, c{};
    a.time = 342000;
    a.preClose = 1000;
    a.last = 1000;
    a.tradeDate = 20261211;
    b = a;
    b.time = 342030;
    b.last = 1010;
    b.volume = 500;
    b.amount = 505000;
    c = b;
    c.time = 342060;
    c.last = 1020;
    // Volume and amount are running totals: 500 at 1010 make 505000, and 300 more at 1020 add
    // 306000, which gives 800 and 811000.
    c.volume = 800;
    c.amount = 811000;
    std::string bytes;
    unsigned char item[600];
    int32_t n = zip_snapshot_incre_bounded(1, &a, &b, item, sizeof item);
    bytes.append(reinterpret_cast<char*>(item), (size_t)n);
    bytes += std::string(4, '\0');   // the trailer the flag announces
    n = zip_snapshot_incre_bounded(1, &b, &c, item, sizeof item);
    bytes.append(reinterpret_cast<char*>(item), (size_t)n);
    bytes += std::string(4, '\0');
    std::vector<int32_t> lasts;
    // The replay needs the snapshot the first difference was made from; it is updated in place and
    // ends equal to the last update.
    tagMARKETDATABase snapshot = a;
    EXPECT_EQ(ReplaySerial(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), true, 20261211, record,
                           &snapshot, [&](const tagMARKETDATABase& s) { lasts.push_back(s.last); }),
              2);
    // The callback sees each intermediate snapshot, not just the final one.
    EXPECT_EQ(lasts, (std::vector<int32_t>{1010, 1020}));
    EXPECT_EQ(snapshot.volume, 800);
}

// ---- files ------------------------------------------------------------------------------------------

class ChartFiles : public ::testing::Test {
protected:
    // The old values are saved before they are overwritten, since both globals are shared by the
    // whole test program.
    void SetUp() override {
        wcscpy(savedHome_, __main_home__);
        wcscpy(savedUser_, __user_name__);
        wcscpy(__main_home__, home_.path().c_str());
        wcscpy(__user_name__, L"tester");
    }
    // GoogleTest runs this after a failed assertion too, so a failing test doesn't leave its
    // temporary folder to the next one.
    void TearDown() override {
        wcscpy(__main_home__, savedHome_);
        wcscpy(__user_name__, savedUser_);
    }
    static tagStockBaseIndex Record(int market, const char* code) {
        tagStockBaseIndex r{};
        r.key = (uint64_t)market;
        strcpy(r.code, code);
        wchar_t wide[15] = {};
        // Stops at 14 characters so that the last of the 15 wide ones stays zero and ends the
        // text.
        for (size_t i = 0; code[i] && i < 14; ++i) wide[i] = (wchar_t)code[i];
        memcpy(r.wcode, wide, sizeof wide);
        return r;
    }
    // File names are appended to its path directly, with no separator put between.
    testkit::TempHome home_;
    wchar_t savedHome_[MAX_PATH];
    wchar_t savedUser_[MAX_PATH];
};

// The two dates decide the place: a day equal to the second one lies in the cache folder, an
// earlier day in the instrument's folder for its month.
TEST_F(ChartFiles, MinuteFilesPathsAndAppends) {
    const tagStockBaseIndex r = Record(0, "600000");
    EXPECT_EQ(MinuteFilePath(r, 20261211, 20261211, false), std::wstring(__main_home__) + L"cache\\minute\\SH600000.quote");
    EXPECT_EQ(MinuteFilePath(r, 20261130, 20261211, false),
              std::wstring(__main_home__) + L"data\\SH600000\\minute\\202611\\SH600000_20261130.quote");
    EXPECT_TRUE(MinuteFilePath(Record(0, "..\\x"), 20261211, 20261211, false).empty()) << "codes reach no path unchecked";
    EXPECT_TRUE(MinuteFilePath(Record(20, "A"), 20261211, 20261211, false).empty()) << "a market without a prefix";

    std::vector<tagMinuteDataBase> day(kDaySlots);
    for (int i = 0; i < 253; ++i) day[(size_t)i] = Bar(20261130, i, 1000 + i);
    const std::wstring past = MinuteFilePath(r, 20261130, 20261211, true);
    ASSERT_TRUE(WriteMinuteFile(past, day.data(), 0, 100));
    // The second write starts where the first ended, so slots 0 to 99 and 100 to 252 must come
    // back as one run of 253.
    ASSERT_TRUE(WriteMinuteFile(past, day.data(), 100, 153));
    std::vector<tagMinuteDataBase> back(kDaySlots);
    EXPECT_EQ(ReadMinuteFile(past, back.data()), 253);
    EXPECT_EQ(memcmp(back.data(), day.data(), 253 * sizeof(tagMinuteDataBase)), 0);
    // A day without a file reads as 0 bars and not as an error.
    EXPECT_EQ(ReadMinuteFile(MinuteFilePath(r, 20261129, 20261211, false), back.data()), 0);
    // 1400 + 41 is 1441, one more than a day holds, and the write is refused as a whole.
    EXPECT_FALSE(WriteMinuteFile(past, day.data(), 1400, 41)) << "no write past slot 1439";
}

// A key is a market number, an underscore and a code. Market 30 is refused here as in the answer's
// head, and so is a code of 15 characters, which would leave no room for the terminator in a field
// of 15.
TEST(OverlayKeys, SplitIntoMarketAndCode) {
    struct Case { const char* key; bool ok; int market; const char* code; };
    const Case cases[] = {
        {"13_ABC", true, 13, "ABC"}, {"0_600000", true, 0, "600000"}, {"7_AUT+D", true, 7, "AUT+D"},
        {"30_A", false, 0, ""}, {"_A", false, 0, ""}, {"1_", false, 0, ""}, {"x_1", false, 0, ""},
        {"100_A", false, 0, ""}, {"1_ABCDEFGHIJKLMNO", false, 0, ""}, {"600000", false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        int market = -1;
        std::string code;
        ASSERT_EQ(chartdata::SplitOverlayKey(c.key, &market, &code), c.ok);
        if (c.ok) {
            EXPECT_EQ(market, c.market);
            EXPECT_EQ(code, c.code);
        }
    }
}

TEST_F(ChartFiles, OverlayKeysOfEachTypeInTheirSection) {
    const std::wstring file = home_.path() + L"overlay.ini";
    WriteOverlayKeys(10, {"7_AUT+D", "8_XAGUSD"}, file.c_str());
    EXPECT_EQ(ReadOverlayKeys(10, file.c_str()), (std::vector<std::string>{"7_AUT+D", "8_XAGUSD"}));
    // The second list is shorter, which is the case where an old second key could survive.
    WriteOverlayKeys(10, {"8_XAGUSD"}, file.c_str());
    EXPECT_EQ(ReadOverlayKeys(10, file.c_str()), (std::vector<std::string>{"8_XAGUSD"})) << "stale keys emptied";
    EXPECT_TRUE(ReadOverlayKeys(0, file.c_str()).empty()) << "each type has its own section";
    wchar_t value[32];
    // The default "?" tells a missing key from an empty one: stock5, which neither list reached,
    // exists and is empty.
    quorReadString(L"tgsp_min", L"stock5", L"?", value, 32, file.c_str());
    EXPECT_STREQ(value, L"");
    // A type without a section gives null, so callers have to test the result before using it as a
    // name.
    EXPECT_EQ(OverlaySection(20), nullptr);
    EXPECT_STREQ(OverlaySection(29), L"selfstock_min");
}

// Prices are stored as whole thousandths and positions as date and time, so the two lambdas
// translate between a slot of the shown series and its moment.
TEST_F(ChartFiles, DrawingsKeepPricesWideAndReadNegativeAsZero) {
    const std::wstring file = DrawingsFilePath(Record(3, "AU2606"), true);
    EXPECT_EQ(file, std::wstring(__main_home__) + L"tester\\config\\paintConfig\\minute\\3_AU2606.conf");
    // Slots 0..99 of a shown series at 09:30 + slot minutes of one day.
    auto slotOf = [](long date, long seconds) -> int {
        const long slot = (seconds - 34200) / 60;
        // The remainder test matters below the start as well: 34170 seconds divides to slot 0, and
        // only the remainder of -30 refuses it. 34500 gives slot 5.
        return date == 20261211 && slot >= 0 && slot < 100 && (seconds - 34200) % 60 == 0 ? (int)slot : -1;
    };
    auto timeOf = [](int slot, long* date, long* seconds) {
        *date = 20261211;
        *seconds = 34200 + 60L * slot;
    };
    std::vector<MinuteDrawing> drawings(3);
    drawings[0].type = 1;
    drawings[0].colour = 0x00FFFF;
    drawings[0].position[0] = 5;
    drawings[0].price[0] = 12.5;
    drawings[0].position[1] = 50;
    drawings[0].price[1] = 3456789.125;   // thousandths beyond 32 bits
    drawings[1].type = 18;
    wcscpy(drawings[1].text, L"支撑位");
    drawings[1].position[0] = 7;
    drawings[1].price[0] = -37.63;        // stored as it is, read back as 0
    drawings[2].type = 2;
    drawings[2].position[0] = 9;
    drawings[2].price[0] = 1.0;
    WriteDrawings(file, drawings, timeOf);
    EXPECT_EQ(quorReadBigInt(L"graph_1", L"startPrice", 0, file.c_str()), 12500);
    // The stored number is above the signed 32-bit limit of 2147483647, so it has to be written
    // and read as a 64-bit value.
    EXPECT_EQ(quorReadBigInt(L"graph_1", L"endPrice", 0, file.c_str()), 3456789125LL);

    const std::vector<MinuteDrawing> back = ReadDrawings(file, slotOf);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].type, 1);
    EXPECT_EQ(back[0].colour, 0x00FFFFu);
    EXPECT_DOUBLE_EQ(back[0].position[0], 5);
    EXPECT_DOUBLE_EQ(back[0].price[0], 12.5);
    EXPECT_DOUBLE_EQ(back[0].price[1], 3456789.125);
    EXPECT_STREQ(back[1].text, L"支撑位");
    // Reading leaves the file alone: the negative number is still there, and only the returned
    // price is 0.
    EXPECT_EQ(quorReadBigInt(L"graph_2", L"startPrice", 0, file.c_str()), -37630);
    EXPECT_DOUBLE_EQ(back[1].price[0], 0) << "a negative price reads as 0";

    // Fewer drawings leave no stale graph behind; an unknown type and a day no longer shown drop.
    quorWriteInt(L"graph_2", L"dwType", 77, file.c_str());
    quorWriteInt(L"graph_3", L"startDate", 20261130, file.c_str());
    // The second graph is dropped for its type and the third because slotOf answers -1 for its
    // day, which leaves the first.
    EXPECT_EQ(ReadDrawings(file, slotOf).size(), 1u);
    WriteDrawings(file, {drawings[0]}, timeOf);
    // The default of -1 comes back, so the old section's key is really gone and isn't just hidden
    // by the smaller count.
    EXPECT_EQ(quorReadInt(L"graph_2", L"dwType", -1, file.c_str()), -1);
    EXPECT_EQ(ReadDrawings(file, slotOf).size(), 1u);

    quorWriteInt(L"Count", L"count", 101, file.c_str());
    EXPECT_TRUE(ReadDrawings(file, slotOf).empty()) << "a count above 100 reads as none";
    // The count is put back first, otherwise the next check would see an empty list whatever the
    // price.
    quorWriteInt(L"Count", L"count", 1, file.c_str());
    quorWriteString(L"graph_1", L"startPrice", L"99999999999999999999", file.c_str());
    // Twenty digits exceed 64 bits; the bad price costs the drawing its value but not its place in
    // the list.
    ASSERT_EQ(ReadDrawings(file, slotOf).size(), 1u);
    EXPECT_DOUBLE_EQ(ReadDrawings(file, slotOf)[0].price[0], 0) << "out of range reads as 0";
    EXPECT_TRUE(DrawingsFilePath(Record(3, "A/B"), false).empty());
}

}  // namespace
