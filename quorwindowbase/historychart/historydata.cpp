// The history chart's data layer: files, exchanges and today's bar.
#include "historydata.h"

#include <cstdio>
#include <cstring>

#include "quordatacache.h"
#include "quormemoryfactory.h"
#include "quorpathcheck.h"
#include "quorzipunit.h"
#include "unique_handle.h"

namespace historychart {

namespace {

// Entries 5 and 12 both hold 0, and PeriodValue also returns 0 for an index outside the table, so
// a value of 0 does not tell which index it came from. Index 7, for example, gives 3.
constexpr int kPeriods[kPeriodCount] = {100, 101, 102, 103, 104, 0, 1, 3, 5, 15, 30, 60, 0, 120, 180, 240};

// The stock exchanges open with a call auction; their minutes before 09:25:00 are left out.
constexpr int kAuctionStartSeconds = 33900;

// The code as a file-name part: empty when it is not safe.
std::wstring SafeCode(const tagStockBaseIndex& record) {
    const std::string code = CodeOf(record);
    // The code becomes part of a folder and a file name. An empty result makes DailyFilePath and
    // MinuteDayPath return an empty path, which the read and write functions below refuse.
    if (code.empty() || !quorIsSafePathName(code.c_str())) return {};
    std::wstring wide;
    // The cast through unsigned char stops a byte above 0x7F from being sign-extended: 0xE9
    // becomes 0x00E9, not 0xFFE9.
    for (char c : code) wide += (wchar_t)(unsigned char)c;
    return wide;
}

// Failure gives -1, so callers can tell it from an empty file's 0.
int64_t FileSize(HANDLE file) {
    LARGE_INTEGER size{};
    return ::GetFileSizeEx(file, &size) ? size.QuadPart : -1;
}

// All or nothing: reaching the end of the file before the requested bytes are in counts as
// failure, though the buffer may then be partly filled.
bool ReadAll(HANDLE file, void* out, size_t bytes) {
    char* at = static_cast<char*>(out);
    while (bytes > 0) {
        DWORD got = 0;
        // ReadFile takes a 32-bit length, so a large request is split into pieces of at most 16
        // MB.
        const DWORD want = (DWORD)std::min<size_t>(bytes, 1u << 24);
        if (!::ReadFile(file, at, want, &got, nullptr) || got == 0) return false;
        at += got;
        bytes -= got;
    }
    return true;
}

// A false return can leave the first part of the data already written.
bool WriteAll(HANDLE file, const void* data, size_t bytes) {
    const char* at = static_cast<const char*>(data);
    while (bytes > 0) {
        DWORD put = 0;
        const DWORD want = (DWORD)std::min<size_t>(bytes, 1u << 24);
        if (!::WriteFile(file, at, want, &put, nullptr) || put == 0) return false;
        at += put;
        bytes -= put;
    }
    return true;
}

bool Seek(HANDLE file, int64_t at) {
    LARGE_INTEGER to;
    to.QuadPart = at;
    return ::SetFilePointerEx(file, to, nullptr, FILE_BEGIN) != 0;
}

// Copies byte by byte because a field may sit at an unaligned offset, such as the date at 19 in
// the daily request. The caller makes sure the value fits in the buffer.
template <class T>
void Put(uint8_t* out, size_t at, T v) {
    memcpy(out + at, &v, sizeof v);
}

void PutCode(uint8_t* out, const char* code) {
    // At most 14 characters go in, and no terminator is written. The request builders clear their
    // buffers first, so a zero follows even the longest code: in the daily request it fills bytes
    // 4 to 17, byte 18 stays zero and the date starts at 19.
    const size_t n = code ? strnlen(code, 14) : 0;
    memcpy(out, code, n);
}

}  // namespace

int PeriodValue(int index) { return index >= 0 && index < kPeriodCount ? kPeriods[index] : 0; }

// Fresh committed pages read as zero; nothing writes them here, so only the pages the bars
// reach become resident.
void* BarsAllocate(size_t bytes) {
    if (bytes == 0 || bytes > 0x7FFFFFFF) return nullptr;
    return ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void BarsRelease(void* block) {
    // MEM_RELEASE requires a size of 0 and the exact address BarsAllocate returned, not a pointer
    // into the block.
    if (block) ::VirtualFree(block, 0, MEM_RELEASE);
}

// The block keeps its address, so pointers to it stay valid, but the old bars are gone. After a
// false return the pages may no longer be committed, so the block must not be read or written,
// only released.
bool BarsRenew(void* block, size_t bytes) {
    if (!block || bytes == 0) return false;
    // Decommitting drops the written pages; committing again gives pages that read as zero and
    // stay untouched until written, so clearing costs nothing for the capacity never used.
    if (!::VirtualFree(block, bytes, MEM_DECOMMIT)) return false;
    return ::VirtualAlloc(block, bytes, MEM_COMMIT, PAGE_READWRITE) == block;
}

// The length is bounded because a code that fills the whole array has no terminating zero.
std::string CodeOf(const tagStockBaseIndex& record) { return std::string(record.code, strnlen(record.code, sizeof record.code)); }

// Market 1 with code 600000 gives "1_600000". The code is cut at 15 characters, so the key fits
// the buffer for any market number.
std::string StockKey(int market, const char* code) {
    char key[40];
    snprintf(key, sizeof key, "%d_%.15s", market, code ? code : "");
    return key;
}

std::string StockKey(const tagStockBaseIndex& record) { return StockKey(StockMarket(record), CodeOf(record).c_str()); }

// ---- daily files ---------------------------------------------------------------------------------

std::wstring DailyFilePath(const tagStockBaseIndex& record, bool createFolder) {
    const wchar_t* prefix = quorMarketPrefixW(StockMarket(record));
    const std::wstring code = SafeCode(record);
    if (!prefix || code.empty() || !__main_home__[0]) return {};
    wchar_t folder[MAX_PATH], path[MAX_PATH];
    // swprintf returns a negative value when the text does not fit, so an overlong path comes back
    // empty instead of cut short.
    if (swprintf(folder, MAX_PATH, L"%lsdata\\%ls%ls\\daily\\", __main_home__, prefix, code.c_str()) < 0) return {};
    if (createFolder && !FolderExist(folder)) quorCreateFolder(folder);
    if (swprintf(path, MAX_PATH, L"%ls%ls%ls.quote", folder, prefix, code.c_str()) < 0) return {};
    return path;
}

// The last trade date is refused because TodayBar builds that day's bar from the snapshot. A bar
// without volume counts only for type 11, and the date in after is itself excluded.
bool UsableDailyBar(const tagHistoryData& bar, int type, int32_t lastTradeDate, int32_t after) {
    if (bar.flag != 0 || bar.date <= 0 || bar.date == lastTradeDate || bar.date <= after) return false;
    return type == 11 || bar.volume != 0;
}

DailyLoad ReadDailyFile(const std::wstring& path, int type, int32_t lastTradeDate, tagHistoryData* out, int capacity) {
    DailyLoad load;
    if (path.empty() || !out || capacity <= 0) return load;
    quor::unique_file file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         OPEN_EXISTING, 0, nullptr));
    if (!file) return load;
    // Set before the size is looked at, so the caller can tell a missing file from an empty one.
    load.opened = true;
    const int64_t size = FileSize(file.get());
    if (size <= 0) return load;
    // Read in pieces so that a file of any length costs one buffer of bars.
    const int64_t records = size / (int64_t)sizeof(tagHistoryData);
    load.records = (int)std::min<int64_t>(records, 0x7FFFFFFF);
    std::vector<tagHistoryData> piece(4096);
    int64_t left = records;
    int32_t previous = 0;   // the last date seen in order, kept or not
    int kept = 0;
    while (left > 0) {
        const int n = (int)std::min<int64_t>(left, (int64_t)piece.size());
        // A failed read ends the loop but keeps the bars of the earlier pieces.
        if (!ReadAll(file.get(), piece.data(), (size_t)n * sizeof(tagHistoryData))) break;
        left -= n;
        for (int i = 0; i < n; ++i) {
            const tagHistoryData& bar = piece[(size_t)i];
            // With dates 20240102, 20240105, 20240104, 20240108 the third is skipped. The date
            // moves on even for bars the filter below rejects, so a repeat of a rejected day is
            // skipped too.
            if (bar.date <= previous) continue;   // out of order: written twice or damaged
            previous = bar.date;
            // Counts days that are not kept, such as one without volume, but not the last trade
            // date or later. Without a last trade date, every date in order counts.
            if (lastTradeDate <= 0 || bar.date < lastTradeDate) load.lastDate = bar.date;
            if (!UsableDailyBar(bar, type, lastTradeDate, 0)) continue;
            AppendKeepNewest(out, &kept, capacity, &bar, 1);
        }
    }
    load.kept = kept;
    return load;
}

// Returns the number of bars added, 0 when none is new, and -1 on failure. The file is created
// when missing, but its folder must already exist.
int AppendDailyFile(const std::wstring& path, const tagHistoryData* bars, int count, int32_t lastTradeDate) {
    if (path.empty()) return -1;
    quor::unique_file file(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         nullptr, OPEN_ALWAYS, 0, nullptr));
    if (!file) return -1;
    const int64_t size = FileSize(file.get());
    if (size < 0) return -1;
    // Rounds down, so an incomplete record at the end is overwritten: a file of ten and a half
    // records gives 10, the last date is read from record 9 and writing starts at record 10.
    const int64_t whole = size / (int64_t)sizeof(tagHistoryData);
    int32_t last = 0;
    if (whole > 0) {
        tagHistoryData tail{};
        if (!Seek(file.get(), (whole - 1) * (int64_t)sizeof(tagHistoryData)) ||
            !ReadAll(file.get(), &tail, sizeof tail))
            return -1;
        last = tail.date;
    }
    std::vector<tagHistoryData> add;
    for (int i = 0; bars && i < count; ++i) {
        const tagHistoryData& bar = bars[i];
        // The last date advances with each bar taken, so repeated or backward dates in the input
        // are dropped and the file stays in rising date order.
        if (bar.date <= last || (lastTradeDate > 0 && bar.date >= lastTradeDate)) continue;
        add.push_back(bar);
        last = bar.date;
    }
    if (add.empty()) return 0;
    if (!Seek(file.get(), whole * (int64_t)sizeof(tagHistoryData))) return -1;
    if (!WriteAll(file.get(), add.data(), add.size() * sizeof(tagHistoryData))) return -1;
    ::SetEndOfFile(file.get());
    return (int)add.size();
}

// ---- the daily-history exchange ------------------------------------------------------------------------

void BuildHistoryRequest(int market, const char* code, int32_t firstDate, uint8_t out[kHistoryRequestBytes]) {
    memset(out, 0, kHistoryRequestBytes);
    Put<int32_t>(out, 0, market);
    PutCode(out + 4, code);
    Put<int32_t>(out, 19, firstDate);
}

// ---- today's bar -------------------------------------------------------------------------------------

bool TodayBar(const tagMARKETDATABase& snapshot, const tagStockBaseIndex& record, int firstSeconds,
              int32_t lastTradeDate, tagHistoryData* out) {
    *out = tagHistoryData{};
    const int type = StockType(record);
    // The snapshot's time is in tenths of a second: 339005 becomes 33900, which is 09:25:00.
    const int seconds = snapshot.time / 10;
    const bool early = seconds < firstSeconds;
    // Before firstSeconds, types 9 and 10 are refused only in state 1 and type 11 only in state 2;
    // other types are refused in any state. A refusal leaves the cleared bar in out.
    if (type == 9 || type == 10) {
        if (snapshot.state == 1 && early) return false;
    } else if (type == 11) {
        if (snapshot.state == 2 && early) return false;
    } else if (early) {
        return false;
    }
    if (snapshot.snapshotFlag == 1) return false;
    if (snapshot.volume == 0 && type != 11) return false;
    static const uint8_t kZero[sizeof(tagMinuteDataBase)] = {};
    // When the snapshot's leading part is all zero, the bar is flat at the record's previous
    // close, and its amount and volume stay 0 from the reset above.
    if (memcmp(&snapshot, kZero, sizeof kZero) == 0) {
        out->preClose = out->open = out->high = out->low = out->close = record.preClose;
    } else {
        out->preClose = snapshot.preClose;
        out->open = snapshot.open;
        out->high = snapshot.high;
        out->low = snapshot.low;
        out->close = snapshot.last;
        out->amount = snapshot.amount;
        out->volume = snapshot.volume;
    }
    out->date = lastTradeDate;
    out->flag = snapshot.snapshotFlag;
    return true;
}

// ---- minute days --------------------------------------------------------------------------------------

int DayMinutes(int market) {
    // A market outside the table, or one whose entry is not positive, falls back to 240 minutes.
    if (market >= 0 && market < kQuorMinuteMarkets && _quorMaxMinuteBars[market] > 0) return _quorMaxMinuteBars[market];
    return 240;
}

std::wstring MinuteDayPath(const tagStockBaseIndex& record, long date, bool createFolder) {
    const wchar_t* prefix = quorMarketPrefixW(StockMarket(record));
    const std::wstring code = SafeCode(record);
    if (!prefix || code.empty() || !__main_home__[0] || date <= 0) return {};
    wchar_t folder[MAX_PATH], path[MAX_PATH];
    // Days are grouped by month: 20240315 / 100 gives the folder 202403.
    if (swprintf(folder, MAX_PATH, L"%lsdata\\%ls%ls\\minute\\%ld\\", __main_home__, prefix, code.c_str(), date / 100) < 0)
        return {};
    if (createFolder && !FolderExist(folder)) quorCreateFolder(folder);
    if (swprintf(path, MAX_PATH, L"%ls%ls%ls_%ld.quote", folder, prefix, code.c_str(), date) < 0) return {};
    return path;
}

std::vector<tagMinuteDataBase> ReadMinuteDay(const std::wstring& path, bool* exists) {
    std::vector<tagMinuteDataBase> day;
    if (exists) *exists = false;
    if (path.empty()) return day;
    quor::unique_file file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         OPEN_EXISTING, 0, nullptr));
    if (!file) return day;
    if (exists) *exists = true;
    const int64_t size = FileSize(file.get());
    // Slots beyond kDaySlots are ignored, and a failed size query of -1 also ends up as no
    // records.
    const int64_t n = std::min<int64_t>(size / (int64_t)sizeof(tagMinuteDataBase), kDaySlots);
    if (n <= 0) return day;
    day.resize((size_t)n);
    // A partly read day is dropped whole; exists then stays true while the result is empty.
    if (!ReadAll(file.get(), day.data(), (size_t)n * sizeof(tagMinuteDataBase))) day.clear();
    return day;
}

bool WriteMinuteDay(const std::wstring& path, const tagMinuteDataBase* day, int from, int count) {
    // The same slot number applies to the array and the file: from 30 with count 5 writes day[30]
    // to day[34] into slots 30 to 34. The array must therefore hold from + count entries, not just
    // count.
    if (path.empty() || !day || from < 0 || count <= 0 || from + count > kDaySlots) return false;
    quor::unique_file file(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         nullptr, OPEN_ALWAYS, 0, nullptr));
    if (!file) return false;
    if (!Seek(file.get(), (int64_t)from * (int64_t)sizeof(tagMinuteDataBase))) return false;
    return WriteAll(file.get(), day + from, (size_t)count * sizeof(tagMinuteDataBase));
}

void PrepareMinuteDay(int market, std::vector<tagMinuteDataBase>* day) {
    std::vector<tagMinuteDataBase> kept;
    kept.reserve(day->size());
    const bool auction = market == 0 || market == 1;
    bool started = false;   // the status-1 lead-in is over
    for (tagMinuteDataBase r : *day) {
        if (r.tradeDate == 0 || r.time == 0) continue;   // a slot never filled
        // Turns tenths of a second into seconds, so a day must pass through here only once; a
        // second pass would divide its times again.
        r.time /= 10;
        if (auction && r.time < kAuctionStartSeconds) continue;
        if (!started) {
            // Only the leading run of flagged minutes is dropped. Once one minute has been kept,
            // later ones with the flag stay.
            if (kept.empty() && r.snapshotFlag == 1) continue;
            started = true;
        }
        kept.push_back(r);
    }
    // Until the first traded minute, a minute without an open shows flat at the reference price.
    for (tagMinuteDataBase& r : kept) {
        // Stops at the first minute with an open, so a later minute without one is left as it is.
        if (r.open != 0) break;
        r.open = r.high = r.low = r.close = r.refPrice;
    }
    day->swap(kept);
}

// ---- the minute-period exchange --------------------------------------------------------------------------

void BuildPeriodMinuteRequest(int market, const char* code, const std::vector<int32_t>& dates,
                              uint8_t out[kPeriodRequestBytes]) {
    memset(out, 0, kPeriodRequestBytes);
    // The market takes a single byte here, unlike the four bytes of the daily request, so the code
    // starts at 1 and ends before the dates at 16.
    out[0] = (uint8_t)market;
    PutCode(out + 1, code);
    // Dates beyond the limit are left out, and the count at 48 tells how many were written.
    // Between 16 and 48 there is room for eight.
    const int n = (int)std::min<size_t>(dates.size(), kMaxRequestDates);
    for (int k = 0; k < n; ++k) Put<int32_t>(out, 16 + 4 * (size_t)k, dates[(size_t)k]);
    Put<int32_t>(out, 48, n);
    out[52] = 1;
}

}  // namespace historychart
