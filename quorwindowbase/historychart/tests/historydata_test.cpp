// The history chart's data layer without windows: daily files kept free of duplicates and of
// today's bar, answers read within their bytes, today's bar from a snapshot, minute days cleaned
// on loading, the minute-period request and answer, and the bounded buffers.
#include <gtest/gtest.h>

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "historydata.h"
#include "quordatacache.h"
#include "quorzipunit.h"
#include "testkit.h"

using namespace historychart;

namespace {

// Every price hangs off close, so one number identifies a bar: close 1000 gives preClose 990, open
// 995, high 1020, low 980, and amount 100 * 1000 = 100000. Volume and flag are parameters because
// the loader filters on them.
tagHistoryData Day(int32_t date, int32_t close, int64_t volume = 100, uint8_t flag = 0) {
    tagHistoryData b{};
    b.date = date;
    b.flag = flag;
    b.preClose = close - 10;
    b.open = close - 5;
    b.high = close + 20;
    b.low = close - 20;
    b.close = close;
    b.volume = volume;
    b.amount = volume * close;
    return b;
}

// Writes the structs byte for byte as they lie in memory, then extraBytes of filler to stand for a
// record cut off mid-write. A failed ASSERT here only leaves this helper; the calling test carries
// on.
void WriteBars(const std::wstring& path, const std::vector<tagHistoryData>& bars, size_t extraBytes = 0) {
    std::string bytes(reinterpret_cast<const char*>(bars.data()), bars.size() * sizeof(tagHistoryData));
    bytes.append(extraBytes, '\x5A');
    // CREATE_ALWAYS replaces an existing file. The handle opens without sharing, so it has to be
    // closed before the code under test opens the same path.
    HANDLE f = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD put = 0;
    ::WriteFile(f, bytes.data(), (DWORD)bytes.size(), &put, nullptr);
    ::CloseHandle(f);
}

std::vector<tagHistoryData> ReadBars(const std::wstring& path) {
    const std::string bytes = testkit::ReadFileBytes(path);
    // The division rounds down, so a partial record at the end vanishes from the result. A test
    // that cares about stray bytes must look at the file size itself.
    std::vector<tagHistoryData> bars(bytes.size() / sizeof(tagHistoryData));
    if (!bars.empty()) memcpy(bars.data(), bytes.data(), bars.size() * sizeof(tagHistoryData));
    return bars;
}

std::vector<int32_t> Dates(const tagHistoryData* bars, int n) {
    std::vector<int32_t> d;
    for (int i = 0; i < n; ++i) d.push_back(bars[i].date);
    return d;
}

TEST(DailyFile, LoadingLeavesOutWhatTheChartMustNotShow) {
    testkit::TempHome home;
    const std::wstring path = home.path() + L"SH600000.quote";
    const int32_t today = 20261211;
    // Eight whole records plus 50 bytes. For a stock, 20261202 goes for zero volume, the first
    // 20261203 for its flag, the second 20261204 as a repeat, the second 20261203 for stepping
    // back, and the last bar for being today's. That leaves 20261201, 20261204 and 20261207.
    WriteBars(path, {Day(20261201, 1000), Day(20261202, 1010, 0), Day(20261203, 1020, 100, 1),
                     Day(20261204, 1030), Day(20261204, 1031) /* written twice */, Day(20261203, 1040) /* back */,
                     Day(20261207, 1050), Day(today, 1060) /* a partial bar of today */},
              50 /* a torn record */);
    struct Case {
        const char* what;
        int type;
        int capacity;
        std::vector<int32_t> dates;
    };
    const Case cases[] = {
        {"stock", 0, 100, {20261201, 20261204, 20261207}},
        {"type 11 keeps zero volume", 11, 100, {20261201, 20261202, 20261204, 20261207}},
        {"capacity 2 keeps the newest", 0, 2, {20261204, 20261207}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One element more than the capacity handed to the loader. The extra one is filled with
        // 0xAB and must still read so afterwards, which shows up a write past the end.
        std::vector<tagHistoryData> out((size_t)c.capacity + 1);
        memset(&out[(size_t)c.capacity], 0xAB, sizeof(tagHistoryData));
        const DailyLoad load = ReadDailyFile(path, c.type, today, out.data(), c.capacity);
        EXPECT_TRUE(load.opened);
        // Counts whole records in the file before any filtering, so it is 8 in each case while
        // kept varies; the 50 torn bytes do not count as a ninth.
        EXPECT_EQ(load.records, 8);
        EXPECT_EQ(load.lastDate, 20261207) << "today's bar is not the file's last stored day";
        EXPECT_EQ(Dates(out.data(), load.kept), c.dates);
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(&out[(size_t)c.capacity])[0], 0xAB) << "nothing past the capacity";
    }
    std::vector<tagHistoryData> out(10);
    // A missing file is told apart from a file without usable bars by opened, not by kept, which
    // could be 0 in both.
    const DailyLoad missing = ReadDailyFile(home.path() + L"none.quote", 0, today, out.data(), 10);
    EXPECT_FALSE(missing.opened);
    EXPECT_EQ(missing.kept, 0);
}

TEST(DailyFile, AppendingWritesOnlyNewPastDaysOnWholeRecords) {
    testkit::TempHome home;
    const std::wstring path = home.path() + L"SZ000001.quote";
    const int32_t today = 20261211;
    // Two whole records and 30 loose bytes. Appending straight after the loose bytes would shift
    // every later record, so the tail has to go before new days are written.
    WriteBars(path, {Day(20261201, 1000), Day(20261202, 1010)}, 30);   // a torn record at the end
    // An overlapping answer: two days the file has, two new ones, and today's unfinished bar.
    const std::vector<tagHistoryData> answer = {Day(20261201, 1000), Day(20261202, 1010), Day(20261203, 1020),
                                                Day(20261204, 1030), Day(today, 1040)};
    // Of the five bars, two are not newer than the stored 20261202 and one is today's, so two are
    // written. The second call finds 20261204 as the last day and has nothing left to add.
    EXPECT_EQ(AppendDailyFile(path, answer.data(), (int)answer.size(), today), 2);
    EXPECT_EQ(AppendDailyFile(path, answer.data(), (int)answer.size(), today), 0) << "the same answer again adds nothing";
    const std::string bytes = testkit::ReadFileBytes(path);
    // The exact size proves the torn tail is gone: two old records plus two new ones, with no
    // remainder.
    EXPECT_EQ(bytes.size(), 4 * sizeof(tagHistoryData));
    const std::vector<tagHistoryData> stored = ReadBars(path);
    EXPECT_EQ(Dates(stored.data(), (int)stored.size()),
              (std::vector<int32_t>{20261201, 20261202, 20261203, 20261204}));
    // An empty path, which is what DailyFilePath returns for a refused name, gives -1 and so
    // differs from 0, meaning nothing new to write.
    EXPECT_EQ(AppendDailyFile(L"", answer.data(), 1, today), -1);
    // A new file is created with the folder the chart made.
    const std::wstring fresh = home.path() + L"fresh.quote";
    EXPECT_EQ(AppendDailyFile(fresh, answer.data(), (int)answer.size(), today), 4);
}

TEST(DailyFile, PathsGoThroughTheSharedNameCheck) {
    testkit::TempHome home;
    // The path functions build on this global, so it is set to the temporary folder here and
    // emptied at the end; otherwise later tests would see a folder that belongs to this one.
    wcscpy(__main_home__, home.path().c_str());
    tagStockBaseIndex r{};
    r.key = 1;   // market 1 (SZ)
    strcpy(r.code, "000001");
    // Passing true also creates the folders, which the next check confirms. The minute path adds a
    // month folder taken from the date: 20261208 gives 202612.
    EXPECT_EQ(DailyFilePath(r, true), home.path() + L"data\\SZ000001\\daily\\SZ000001.quote");
    EXPECT_TRUE(FolderExist((home.path() + L"data\\SZ000001\\daily\\").c_str()));
    EXPECT_EQ(MinuteDayPath(r, 20261208, false), home.path() + L"data\\SZ000001\\minute\\202612\\SZ000001_20261208.quote");
    // Codes become folder and file names, so a parent step, either slash, a drive colon or a
    // wildcard must yield an empty path from both functions.
    for (const char* bad : {"..", "a\\b", "a/b", "c:x", "ab*"}) {
        strcpy(r.code, bad);
        EXPECT_EQ(DailyFilePath(r, false), L"") << bad;
        EXPECT_EQ(MinuteDayPath(r, 20261208, false), L"") << bad;
    }
    strcpy(r.code, "600000");
    // The code is a good one again, so the empty path can only come from the market.
    r.key = 20;   // a market without a prefix
    EXPECT_EQ(DailyFilePath(r, false), L"");
    __main_home__[0] = 0;
}

// Builds the answer head by offset: market at 0, code in the 15 bytes from 4, from at 19, more at
// 27, count at 28 and flag at 32, ending at 36. The fields are copied with memcpy because offset
// 19 is not aligned. Code may have at most 14 characters, so that a zero follows it.
std::string HistoryAnswerBytes(int market, const char* code, int32_t from, bool more, int32_t count,
                               const std::string& packed, uint32_t flag = 1) {
    std::string a(kHistoryAnswerHead, '\0');
    memcpy(&a[0], &market, 4);
    memcpy(&a[4], code, strlen(code));
    memcpy(&a[19], &from, 4);
    a[27] = more ? 1 : 0;
    memcpy(&a[28], &count, 4);
    memcpy(&a[32], &flag, 4);
    return a + packed;
}

// The buffer has twice the raw size plus 64 bytes to leave the packer room. A packer result of
// zero or less becomes an empty string, which then fails the cases that expect bars.
std::string Pack(const std::vector<tagHistoryData>& bars) {
    std::string packed(bars.size() * 2 * sizeof(tagHistoryData) + 64, '\0');
    const int32_t n = zip_hisdata_bounded(0, bars.data(), (int32_t)bars.size(),
                                          reinterpret_cast<unsigned char*>(&packed[0]), packed.size());
    packed.resize(n > 0 ? (size_t)n : 0);
    return packed;
}

TEST(HistoryAnswer, HeadAndCountAreReadWithinTheBlock) {
    const std::vector<tagHistoryData> bars = {Day(20261201, 1000), Day(20261202, 1010), Day(20261203, 1020)};
    const std::string packed = Pack(bars);
    std::string unterminated = HistoryAnswerBytes(0, "600000", 0, false, 3, packed);
    // Fills all 15 code bytes, so no terminator is left before the next field at offset 19; a
    // plain string read would run on into it.
    memset(&unterminated[4], 'A', 15);
    struct Case {
        const char* what;
        std::string bytes;
        bool readable;
        int decoded;
        bool more;
    };
    // Two outcomes are kept apart: a bad head makes the answer unreadable, while a readable head
    // with an impossible count or cut data decodes to 0 bars, not to the part before the cut. A
    // count lower than what is packed is fine: 2 of 3 gives the first two.
    const Case cases[] = {
        {"whole", HistoryAnswerBytes(0, "600000", 20261201, true, 3, packed), true, 3, true},
        {"fewer announced", HistoryAnswerBytes(0, "600000", 0, false, 2, packed), true, 2, false},
        {"no bars", HistoryAnswerBytes(0, "600000", 0, false, 0, ""), true, 0, false},
        {"packed flag 0", HistoryAnswerBytes(0, "600000", 0, false, 3, packed, 0), true, 0, false},
        {"count 0x7FFFFFFF", HistoryAnswerBytes(0, "600000", 0, false, 0x7FFFFFFF, packed), true, 0, false},
        {"count above the bytes", HistoryAnswerBytes(0, "600000", 0, false, 500, packed), true, 0, false},
        {"negative count", HistoryAnswerBytes(0, "600000", 0, false, -3, packed), true, 0, false},
        {"cut bytes", HistoryAnswerBytes(0, "600000", 0, false, 3, packed.substr(0, packed.size() / 2)), true, 0,
         false},
        {"short head", HistoryAnswerBytes(0, "600000", 0, false, 0, "").substr(0, 35), false, 0, false},
        {"market 30", HistoryAnswerBytes(30, "600000", 0, false, 3, packed), false, 0, false},
        {"code without terminator", unterminated, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HistoryAnswer a;
        ASSERT_EQ(ParseHistoryAnswer(c.bytes.data(), c.bytes.size(), &a), c.readable);
        if (!c.readable) continue;
        EXPECT_STREQ(a.code, "600000");
        EXPECT_EQ(a.more, c.more);
        std::vector<tagHistoryData> out;
        EXPECT_EQ(DecodeHistoryAnswer(a, 0, &out), c.decoded);
        if (c.decoded > 0) {
            // The close of the first bar packed, so values and order survive packing and
            // unpacking.
            EXPECT_EQ(out[0].close, 1000);
        }
    }
}

// Pins the bytes sent: market at 0, code at 4, date at 19 and a zero at 23. The last two offsets
// are unaligned, hence memcpy instead of a cast.
TEST(HistoryAnswer, RequestBytes) {
    uint8_t request[kHistoryRequestBytes];
    BuildHistoryRequest(1, "000001", 20261207, request);
    int32_t market, date, zero;
    memcpy(&market, request, 4);
    memcpy(&date, request + 19, 4);
    memcpy(&zero, request + 23, 4);
    EXPECT_EQ(market, 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(request + 4), "000001");
    EXPECT_EQ(date, 20261207);
    EXPECT_EQ(zero, 0);
}

TEST(TodayBar, FromTheSnapshotOnlyOnceTheMarketTrades) {
    tagStockBaseIndex stock{}, metal{};
    stock.preClose = 990;
    // The type sits in the second byte of key, above the market in the lowest byte, so this record
    // is type 11 in market 0.
    metal.key = (uint64_t)11 << 8;   // type 11
    metal.preClose = 3000;
    tagMARKETDATABase trading{};
    trading.state = 2;
    // Snapshot times count tenths of a second, while the limit passed to TodayBar, 33900, is in
    // seconds (09:25). This one is 36000 seconds; the early copy, at 33000 seconds or 09:10, falls
    // before the limit.
    trading.time = 36000 * 10;   // 10:00
    trading.preClose = 990;
    trading.open = 1000;
    trading.high = 1050;
    trading.low = 980;
    trading.last = 1020;
    trading.volume = 5000;
    trading.amount = 5000000;
    tagMARKETDATABase early = trading;
    early.time = 33000 * 10;
    tagMARKETDATABase halted = trading;
    halted.snapshotFlag = 1;
    tagMARKETDATABase quiet = trading;
    quiet.volume = 0;
    // The table holds references, so the records and snapshots above must outlive it.
    struct Case {
        const char* what;
        const tagStockBaseIndex& stock;
        const tagMARKETDATABase& snapshot;
        bool built;
        int32_t close;
    };
    const Case cases[] = {
        {"trading", stock, trading, true, 1020},
        {"before the first trading second", stock, early, false, 0},
        {"status 1", stock, halted, false, 0},
        {"no volume yet", stock, quiet, false, 0},
        {"type 11 without volume", metal, quiet, true, 1020},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tagHistoryData bar;
        EXPECT_EQ(TodayBar(c.snapshot, c.stock, 33900, 20261211, &bar), c.built);
        if (!c.built) continue;
        EXPECT_EQ(bar.date, 20261211);
        EXPECT_EQ(bar.close, c.close);
        // Holds for the type 11 case too, although that record carries 3000: a reference price in
        // the snapshot wins over the one in the record.
        EXPECT_EQ(bar.preClose, 990);
    }
    // A snapshot never written (type 11 needs no volume): flat at the record's reference price.
    tagMARKETDATABase blank{};
    tagHistoryData bar;
    // A bar is expected here even though the blank snapshot's time of 0 lies before 33900.
    EXPECT_TRUE(TodayBar(blank, metal, 33900, 20261211, &bar));
    EXPECT_EQ(bar.open, 3000);
    EXPECT_EQ(bar.close, 3000);
    EXPECT_EQ(bar.volume, 0);
}

// An open of 0 makes a minute without trades: all four prices and the volume are 0. The average of
// 12345 is far from refPrice 990, so a minute flattened from the wrong field shows at once. Time
// is stored in tenths of a second.
tagMinuteDataBase Minute(int32_t date, int seconds, int32_t open, uint8_t status = 0) {
    tagMinuteDataBase m{};
    m.state = 2;
    m.time = seconds * 10;
    m.snapshotFlag = status;
    m.open = open;
    m.high = open ? open + 5 : 0;
    m.low = open ? open - 5 : 0;
    m.close = open;
    m.averagePrice = 12345;
    m.tradeDate = date;
    m.refPrice = 990;
    m.volume = open ? 10 : 0;
    return m;
}

TEST(MinuteDay, LoadingDropsAuctionEmptySlotsAndLeadInAndFlattensUntraded) {
    const int32_t d = 20261208;
    // The times are 09:20, 09:26, an empty slot, 09:31, 09:32 with the first trade, 09:33, and
    // another empty slot. Three of seven go, and only the untraded minutes before 09:32 are
    // flattened to 990.
    std::vector<tagMinuteDataBase> day = {Minute(d, 33600, 1000), Minute(d, 33960, 0), Minute(0, 0, 0),
                                          Minute(d, 34260, 0), Minute(d, 34320, 1001), Minute(d, 34380, 0),
                                          Minute(0, 0, 0)};
    PrepareMinuteDay(0, &day);
    ASSERT_EQ(day.size(), 4u) << "the 09:20 auction minute and the empty slots are gone";
    EXPECT_EQ(day[0].time, 33960) << "times in seconds";
    EXPECT_EQ(day[0].open, 990) << "no open: the reference price, not the tenfold average";
    EXPECT_EQ(day[0].close, 990);
    EXPECT_EQ(day[1].high, 990);
    EXPECT_EQ(day[2].open, 1001);
    EXPECT_EQ(day[3].open, 0) << "after the first trade a quiet minute stays as it is";

    // Only the leading run of status 1 is cut. The last minute has status 1 as well but follows a
    // status-0 minute, so it stays and two of four remain.
    std::vector<tagMinuteDataBase> night = {Minute(d, 75600, 500, 1), Minute(d, 75660, 501, 1),
                                            Minute(d, 75720, 502, 0), Minute(d, 75780, 503, 1)};
    PrepareMinuteDay(7, &night);
    ASSERT_EQ(night.size(), 2u) << "status-1 lead-in dropped up to the first status-0 minute";
    EXPECT_EQ(night[0].open, 502);
    EXPECT_EQ(night[1].open, 503);
}

TEST(MinuteDay, DayMinutesCoverEveryMarket) {
    EXPECT_EQ(DayMinutes(0), 253);
    EXPECT_EQ(DayMinutes(8), 1321);
    EXPECT_EQ(DayMinutes(16), 783);
    // Markets without an entry of their own, and numbers outside the range, get 240 minutes, so a
    // caller need not check the market first.
    for (int market : {17, 20, 29, -1, 1000}) EXPECT_EQ(DayMinutes(market), 240) << market;
}

// This head differs from the history one: the market is a single byte, code takes the 15 bytes
// from 1, then date at 16, from at 20 and count at 30, ending at 34. The 33-byte case is therefore
// one byte short.
std::string PeriodAnswerBytes(int market, const char* code, int32_t date, int32_t from, int32_t count,
                              const std::string& packed) {
    std::string a(kPeriodAnswerHead, '\0');
    a[0] = (char)market;
    memcpy(&a[1], code, strlen(code));
    memcpy(&a[16], &date, 4);
    memcpy(&a[20], &from, 4);
    memcpy(&a[30], &count, 4);
    return a + packed;
}

// Each minute is packed on its own with its slot number s, and the pieces are joined. Slot 0 is
// 34200 seconds, 09:30, with open 1000; slot 3 is 09:33 with open 1003.
std::string PackMinutes(int from, int count) {
    std::string out;
    unsigned char item[600];
    for (int s = from; s < from + count; ++s) {
        tagMinuteDataBase b = Minute(20261208, 34200 + 60 * s, 1000 + s);
        const int32_t n = zip_minutedata_bounded(0, 0, 1, &b, s, item, sizeof item);
        out.append(reinterpret_cast<const char*>(item), (size_t)n);
    }
    return out;
}

TEST(PeriodAnswer, RecordsStayInsideTheDay) {
    const std::string packed = PackMinutes(0, 4);
    struct Case {
        const char* what;
        std::string bytes;
        bool readable;
        int decoded;
    };
    // A day's slots run from 0 to 1439. Starting at 1438, only two of four records fit and the
    // rest are dropped. A start outside the day, or a count of 2000 that no day can hold, decodes
    // nothing at all.
    const Case cases[] = {
        {"four", PeriodAnswerBytes(0, "600000", 20261208, 0, 4, packed), true, 4},
        {"count 2 of 4 packed", PeriodAnswerBytes(0, "600000", 20261208, 0, 2, packed), true, 2},
        {"from 1438 keeps two", PeriodAnswerBytes(0, "600000", 20261208, 1438, 4, packed), true, 2},
        {"from 1440", PeriodAnswerBytes(0, "600000", 20261208, 1440, 4, packed), true, 0},
        {"negative from", PeriodAnswerBytes(0, "600000", 20261208, -1, 4, packed), true, 0},
        {"count 2000", PeriodAnswerBytes(0, "600000", 20261208, 0, 2000, packed), true, 0},
        {"a day without trading", PeriodAnswerBytes(0, "600000", 20261208, 0, 0, ""), true, 0},
        {"short", PeriodAnswerBytes(0, "600000", 20261208, 0, 0, "").substr(0, 33), false, 0},
        {"market 31", PeriodAnswerBytes(31, "600000", 20261208, 0, 4, packed), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PeriodAnswer a;
        ASSERT_EQ(ParsePeriodAnswer(c.bytes.data(), c.bytes.size(), &a), c.readable);
        if (!c.readable) continue;
        // The slot after the day is a guard, filled with 0xAB and checked after decoding, as the
        // case starting at 1438 would run into it.
        std::vector<tagMinuteDataBase> day(kDaySlots + 1);
        memset(&day[kDaySlots], 0xAB, sizeof day[kDaySlots]);
        int mismatches = -1;
        EXPECT_EQ(DecodePeriodAnswer(a, 0, day.data(), &mismatches), c.decoded);
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(&day[kDaySlots])[0], 0xAB);
    }
}

TEST(PeriodRequest, AtMostEightDatesNewestFirst) {
    std::vector<int32_t> dates;
    // Runs from 20261210 down to 20261201, so the two oldest are the ones left out.
    for (int d = 20261210; d > 20261200; --d) dates.push_back(d);   // ten dates
    uint8_t request[kPeriodRequestBytes];
    BuildPeriodMinuteRequest(0, "600000", dates, request);
    int32_t n, first, eighth;
    memcpy(&n, request + 48, 4);
    // Eight dates of 4 bytes from offset 16 end at 48, where the count follows. The eighth date is
    // at 16 + 7 * 4 and is 20261203.
    memcpy(&first, request + 16, 4);
    memcpy(&eighth, request + 16 + 28, 4);
    EXPECT_EQ(n, 8);
    EXPECT_EQ(first, 20261210);
    EXPECT_EQ(eighth, 20261203);
    EXPECT_EQ(request[0], 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(request + 1), "600000");
    EXPECT_EQ(request[52], 1);
    EXPECT_EQ(request[53], 0);
}

TEST(Buffers, KeepTheNewestBars) {
    struct Case {
        const char* what;
        std::vector<int> have;
        std::vector<int> add;
        std::vector<int> expect;
    };
    // With capacity 4, three bars plus two make five, so the oldest one goes. When six arrive at
    // once, nothing old survives and only the last four of the new ones are kept.
    const Case cases[] = {
        {"append fits", {1, 2}, {3}, {1, 2, 3}},
        {"append drops the oldest", {1, 2, 3}, {4, 5}, {2, 3, 4, 5}},
        {"append more than capacity", {1}, {2, 3, 4, 5, 6, 7}, {4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> buffer(5, -1);   // capacity 4 and a guard
        std::copy(c.have.begin(), c.have.end(), buffer.begin());
        int count = (int)c.have.size();
        AppendKeepNewest(buffer.data(), &count, 4, c.add.data(), (int)c.add.size());
        // AppendKeepNewest updates count, so the comparison covers just the bars it claims to
        // hold; the fifth element must keep its -1.
        EXPECT_EQ(std::vector<int>(buffer.begin(), buffer.begin() + count), c.expect);
        EXPECT_EQ(buffer[4], -1);
    }
}

// Pages of the process's working set (resident memory).
size_t ResidentBytes() {
    // The size field has to be set before the call. A failed call returns 0, which the memory test
    // rejects before it measures anything.
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    return ::K32GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters) ? counters.WorkingSetSize : 0;
}

// Looks at raw bytes over the whole capacity, so padding and unused records count too. Reading
// touches every page and brings it into memory, so this must not be called while resident memory
// is being measured.
bool AllZero(const Bars<tagMinuteDataBase>& bars) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(bars.data());
    const size_t n = (size_t)bars.capacity() * sizeof(tagMinuteDataBase);
    return std::all_of(bytes, bytes + n, [](unsigned char b) { return b == 0; });
}

TEST(Buffers, ZeroClearsEveryWrittenRecord) {
    // Both ends, the middle and places beside them, so clearing that starts late or stops early
    // leaves something behind.
    const int where[] = {0, 1, 17, kBarCapacity / 2, kBarCapacity - 2, kBarCapacity - 1};
    Bars<tagMinuteDataBase> bars(kBarCapacity);
    ASSERT_FALSE(bars.empty());
    ASSERT_EQ(bars.capacity(), kBarCapacity);
    EXPECT_TRUE(AllZero(bars)) << "a new block reads as zero";
    for (int at : where) {
        SCOPED_TRACE(at);
        // at + 1 keeps the value nonzero even for index 0. Together with the record's last byte it
        // marks both an inner field and the very end of the record.
        bars[at].close = at + 1;
        reinterpret_cast<unsigned char*>(&bars[at])[sizeof(tagMinuteDataBase) - 1] = 0x5A;   // its last byte
        bars.Zero();
        EXPECT_TRUE(AllZero(bars));
    }
}

// Eight charts' worth of minute buffers holding a few bars each take a few pages, not their
// whole capacity: only what is written becomes resident, and clearing them keeps it so.
TEST(Buffers, OnlyTheBarsWrittenTakeMemory) {
    const size_t whole = (size_t)kBarCapacity * sizeof(tagMinuteDataBase);
    const size_t before = ResidentBytes();
    ASSERT_GT(before, 0u);
    std::vector<Bars<tagMinuteDataBase>> blocks;
    for (int i = 0; i < 8; ++i) {
        blocks.emplace_back(kBarCapacity);
        // Taken afresh in each round, since the next emplace_back may move the vector's elements
        // and leave an older reference dangling.
        Bars<tagMinuteDataBase>& b = blocks.back();
        ASSERT_FALSE(b.empty());
        for (int k = 0; k < 100; ++k) b[k].close = k + 1;
        // Clearing between two rounds of writing is the point: a Zero that wrote over the whole
        // capacity would make every page resident.
        b.Zero();
        for (int k = 0; k < 100; ++k) b[k].close = k + 2;
    }
    const size_t after = ResidentBytes();
    // The sizes are unsigned, so min turns a working set that shrank into a growth of 0 instead of
    // a huge number. Eight fully resident buffers would need about 8 * whole; the limit of 2 *
    // whole leaves room for other growth in the process.
    EXPECT_LT(after - std::min(after, before), 2 * whole) << "8 buffers of " << whole << " bytes";
    // The last bar written in the last buffer: k = 99 gives 99 + 2 = 101, so the values written
    // after Zero are still there.
    EXPECT_EQ(blocks[7][99].close, 101);
}

TEST(Periods, SixteenPlacesFourteenPeriods) {
    // The zeros at places 5 and 12 are the two without a period, which leaves 14 of 16.
    const int expect[kPeriodCount] = {100, 101, 102, 103, 104, 0, 1, 3, 5, 15, 30, 60, 0, 120, 180, 240};
    int valid = 0;
    for (int i = 0; i < kPeriodCount; ++i) {
        EXPECT_EQ(PeriodValue(i), expect[i]) << i;
        valid += ValidPeriodIndex(i);
    }
    EXPECT_EQ(valid, 14);
    for (int i : {-1, 16, 20}) EXPECT_FALSE(ValidPeriodIndex(i)) << i;
    EXPECT_EQ(MinutesPerBar(240), 240);
    // Values from 100 to 104 are not all minute counts: 100 gives 1 minute per bar, whereas 240
    // stands for itself.
    EXPECT_EQ(MinutesPerBar(100), 1);
}

}  // namespace
