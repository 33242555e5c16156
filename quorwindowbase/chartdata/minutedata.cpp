// The minute chart's data layer: day buffers, minute files, the minute-data exchange and the
// chunked tick history, each read within the bytes it came in.
#include "minutedata.h"

#include <cstdio>
#include <cstring>

#include "quorcharttitle.h"
#include "quordatacache.h"
#include "quormathbase.h"
#include "quormessages.h"
#include "quormemoryfactory.h"
#include "quorpathcheck.h"
#include "quorzipunit.h"
#include "unique_handle.h"

namespace minutechart {

// The range check stands before the table is indexed, so a negative market gives 0 as well;
// StoreSlotOf turns that 0 into a refusal.
int MinutesPerDay(int market) {
    return market >= 0 && market < kQuorMinuteMarkets ? _quorMaxMinuteBars[market] : 0;
}

// ---- MinuteBlock --------------------------------------------------------------------------------

MinuteBlock::MinuteBlock(size_t bytes) {
    // The allocator takes a long, which is 32 bits on Windows, so a larger size would turn
    // negative in the cast. A refused block stays empty() with size 0.
    if (bytes == 0 || bytes > 0x7FFFFFFF) return;
    data_ = quor_memory_malloc((long)bytes);
    if (data_) {
        // Set before Zero(), which clears size_ bytes and would otherwise clear none.
        size_ = bytes;
        Zero();
    }
}

MinuteBlock::~MinuteBlock() { Release(); }

MinuteBlock::MinuteBlock(MinuteBlock&& other) noexcept : data_(other.data_), size_(other.size_) {
    // The source gives up the block; otherwise both destructors would release it.
    other.data_ = nullptr;
    other.size_ = 0;
}

MinuteBlock& MinuteBlock::operator=(MinuteBlock&& other) noexcept {
    // Assigning a block to itself would release the memory it is about to keep.
    if (this != &other) {
        Release();
        data_ = other.data_;
        size_ = other.size_;
        other.data_ = nullptr;
        other.size_ = 0;
    }
    return *this;
}

void MinuteBlock::Zero() {
    if (data_) memset(data_, 0, size_);
}

// Reached from the destructor and from the move assignment, which overwrites both fields straight
// afterwards.
void MinuteBlock::Release() {
    quor_memory_release(data_);
    size_ = 0;
}

// ---- keys ---------------------------------------------------------------------------------------

std::string RecordCode(const tagStockBaseIndex& record) {
    return std::string(record.code, strnlen(record.code, sizeof record.code));
}

std::string InstrumentKey(int market, const char* code) {
    // The precision both cuts the code at 15 characters and bounds how far it is read. The longest
    // result, 11 characters of number, the bar and 15 of code, fits the 48. A null code gives a
    // key such as "0_".
    char key[48];
    snprintf(key, sizeof key, "%d_%.15s", market, code ? code : "");
    return key;
}

std::string InstrumentKey(const tagStockBaseIndex& record) {
    return InstrumentKey(StockMarket(record), RecordCode(record).c_str());
}

int KeyMarket(const std::string& key) {
    const size_t bar = key.find('_');
    // At most three digits may precede the bar, so the sum below cannot overflow. "12_600000" has
    // its bar at 2 and gives 12; "_600000" gives -1.
    if (bar == 0 || bar == std::string::npos || bar > 3) return -1;
    int market = 0;
    for (size_t i = 0; i < bar; ++i) {
        if (key[i] < '0' || key[i] > '9') return -1;
        market = market * 10 + (key[i] - '0');
    }
    return market;
}

// ---- minute files -------------------------------------------------------------------------------

std::wstring MinuteFilePath(const tagStockBaseIndex& record, long date, long lastTradeDate, bool createFolder) {
    const wchar_t* prefix = quorMarketPrefixW(StockMarket(record));
    wchar_t code[16] = {};
    memcpy(code, record.wcode, sizeof record.wcode);   // the field sits at an odd offset
    // The formatting below reads the code up to a terminator, so one is forced whatever the field
    // held.
    code[15] = 0;
    // Checked before anything is created, because the code becomes part of both folder and file
    // names.
    if (!prefix || !quorIsSafePathName(code)) return {};
    wchar_t path[MAX_PATH];
    int n;
    if (date == lastTradeDate) {
        if (createFolder) {
            swprintf(path, MAX_PATH, L"%lscache\\minute\\", __main_home__);
            quorCreateFolder(path);
        }
        n = swprintf(path, MAX_PATH, L"%lscache\\minute\\%ls%ls.quote", __main_home__, prefix, code);
    } else {
        // Dividing by 100 drops the day: 20260105 goes into folder 202601, while the file name
        // keeps the full date.
        if (createFolder) {
            swprintf(path, MAX_PATH, L"%lsdata\\%ls%ls\\minute\\%ld\\", __main_home__, prefix, code, date / 100);
            quorCreateFolder(path);
        }
        n = swprintf(path, MAX_PATH, L"%lsdata\\%ls%ls\\minute\\%ld\\%ls%ls_%ld.quote", __main_home__, prefix,
                     code, date / 100, prefix, code, date);
    }
    // A path that does not fit gives a negative count and so an empty string, which ReadMinuteFile
    // and WriteMinuteFile both turn away.
    return n > 0 ? std::wstring(path) : std::wstring();
}

int ReadMinuteFile(const std::wstring& path, tagMinuteDataBase* day) {
    // Cleared before the first return, so a failed read leaves a blank day: a slot with time 0 is
    // what FilledSlots takes as unfilled.
    memset(day, 0, kDayBytes);
    if (path.empty()) return 0;
    quor::unique_file file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return 0;
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart <= 0) return 0;
    // Counted from the file's size, with an incomplete record at the end left out: 500 bytes give
    // 500 / 227 = 2.
    const int64_t records = size.QuadPart / (int64_t)sizeof(tagMinuteDataBase);
    // The buffer holds one day, so a longer file is cut here, in 64 bits, before the size is
    // narrowed to a DWORD.
    const DWORD want = (DWORD)std::min<int64_t>(size.QuadPart, (int64_t)kDayBytes);
    char* out = reinterpret_cast<char*>(day);
    DWORD done = 0;
    // One ReadFile may deliver less than asked. Zero bytes mean the end of the file and must end
    // the loop, or it would never finish.
    while (done < want) {
        DWORD got = 0;
        if (!::ReadFile(file.get(), out + done, want - done, &got, nullptr) || got == 0) break;
        done += got;
    }
    return (int)std::min<int64_t>(records, kDaySlots);
}

bool WriteMinuteFile(const std::wstring& path, const tagMinuteDataBase* day, int from, int count) {
    // Subtracting instead of adding from and count keeps the test free of overflow; from is
    // already known to lie in 0..1440 by then.
    if (path.empty() || from < 0 || count < 0 || from > kDaySlots || count > kDaySlots - from) return false;
    // OPEN_ALWAYS keeps an existing file's content, so records outside the written range stay as
    // they were.
    quor::unique_file file(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    LARGE_INTEGER at;
    // Record 60 starts at byte 60 * 227 = 13,620.
    at.QuadPart = (LONGLONG)from * (LONGLONG)sizeof(tagMinuteDataBase);
    if (!::SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN)) return false;
    const DWORD bytes = (DWORD)count * (DWORD)sizeof(tagMinuteDataBase);
    DWORD written = 0;
    // A count of 0 succeeds without writing, though the file has been created by then if it was
    // missing.
    return bytes == 0 || (::WriteFile(file.get(), day + from, bytes, &written, nullptr) && written == bytes);
}

// ---- request and answer ---------------------------------------------------------------------------

void BuildMinuteRequest(const tagStockBaseIndex& record, long date, int held, bool incremental,
                        uint8_t out[kMinuteRequestBytes]) {
    memset(out, 0, kMinuteRequestBytes);
    out[0] = (uint8_t)StockMarket(record);
    const std::string code = RecordCode(record);
    // The code takes bytes 1 to 14 at most; byte 15 keeps the zero from the memset and terminates
    // it.
    memcpy(out + 1, code.data(), std::min<size_t>(code.size(), 14));
    const int32_t d = (int32_t)date, h = held;
    memcpy(out + 16, &d, 4);
    memcpy(out + 20, &h, 4);
    out[28] = incremental ? 1 : 0;
}

int FilledSlots(const tagMinuteDataBase* day, int minutes) {
    const int limit = std::min(minutes, kDaySlots);
    // The first gap ends the count: with slots 0 to 4 and 6 filled the result is 5.
    for (int i = 0; i < limit; ++i)
        if (day[i].time == 0) return i;
    return limit < 0 ? 0 : limit;
}

// ---- today's minutes in the quote store ------------------------------------------------------------

namespace {

bool StoreSlotOf(const tagStockBaseIndex& record, int* market, int* minutes) {
    *market = StockMarket(record);
    *minutes = MinutesPerDay(*market);
    // Callers use _dataQuote without a test of their own once this returned true. The outputs are
    // set even when it returns false.
    return _dataQuote && *minutes > 0 && *minutes <= kDaySlots && record.listPos < kQuorMinuteSeriesPerMarket;
}

}  // namespace

int TodayFromStore(const tagStockBaseIndex& record, tagMinuteDataBase* day) {
    if (!day) return 0;
    memset(day, 0, kDayBytes);
    int market = 0, minutes = 0;
    if (!StoreSlotOf(record, &market, &minutes)) return 0;
    if (_dataQuote->GetMinuteDataByIndex(market, record.listPos, day) != 1) return 0;
    // A series left from an earlier trade date, or past a gap, holds nothing of today there.
    const int32_t today = (int32_t)_dataQuote->GetLastTradeDate(market);
    int n = 0;
    while (n < minutes && day[n].time != 0 && day[n].tradeDate == today) ++n;
    // Clears everything behind today's leading run, so FilledSlots on this buffer gives the same n
    // and no older record can be put back.
    memset(day + n, 0, (size_t)(kDaySlots - n) * sizeof(tagMinuteDataBase));
    return n;
}

bool PutTodayInStore(const tagStockBaseIndex& record, const tagMinuteDataBase* day) {
    int market = 0, minutes = 0;
    if (!day || !StoreSlotOf(record, &market, &minutes)) return false;
    // With 100 slots filled and 240 in the store, the old series is deleted before the write; with
    // 100 or fewer stored it is simply written over.
    const int filled = FilledSlots(day, minutes);
    if (filled <= 0) return false;
    // The store keeps what lies past the slots written: a longer series (an earlier day's) goes
    // first.
    if (_dataQuote->GetMinuteNumByStkIndex(market, record.listPos) > filled)
        _dataQuote->DeleteMinuteDataByIndex(market, record.listPos);
    return _dataQuote->UpdateMinuteData(day, market, record.listPos, 0, filled) == 1;
}

bool MergeTickIntoStore(const tagStockBaseIndex& record, const tagMARKETDATABase& snapshot) {
    MinuteBlock day(kDayBytes);
    // The merge works on a private copy, so leaving here has not touched the store.
    if (day.empty() || TodayFromStore(record, day.records()) == 0) return false;
    uint8_t sessionEnd = 0;
    merge_minute_data_from_market(1, true, day.records(), &snapshot, &record, _dataQuote->GetMinuteTimeFrom(),
                                  _dataQuote->GetMinuteTimeTo(), &sessionEnd);
    return PutTodayInStore(record, day.records());
}

// ---- chunked tick history --------------------------------------------------------------------

SerialGatherer::Result SerialGatherer::Add(const char* block, size_t size) {
    SerialChunk chunk;
    const bool readable = ParseSerialChunk(block, size, &chunk);
    if (!readable) {
        // Without a readable head nothing says whether the series goes on: it is broken, and
        // ends here.
        Reset();
        return kDropped;
    }
    // strcmp may be used because ParseSerialChunk accepts only terminated codes. After the Reset
    // this chunk opens the new series.
    if (started_ && (chunk.market != first_.market || strcmp(chunk.code, first_.code) != 0)) {
        // Another instrument's series began before this one ended: this one lost its tail.
        Reset();
    }
    if (!started_) {
        started_ = true;
        first_ = chunk;
        // The chunk's bytes belong to the caller's block and may not outlive this call.
        // first_.length stays that of the first chunk; fill() has the total.
        first_.bytes = nullptr;
    }
    // A broken series stays started and its remaining chunks are swallowed here. Resetting at the
    // break would let the next chunk pass for the start of a new series.
    if (!broken_ && chunk.length > 0) {
        if (buffer_.empty()) buffer_ = MinuteBlock(kSerialBufferBytes);
        // fill_ never exceeds the buffer size, so the subtraction cannot wrap. With 0x3FFF00 bytes
        // gathered, a chunk of 0x100 still fits and one of 0x101 breaks the series.
        if (buffer_.empty() || chunk.length > kSerialBufferBytes - fill_) {
            broken_ = true;
        } else {
            memcpy(buffer_.data() + fill_, chunk.bytes, chunk.length);
            fill_ += chunk.length;
        }
    }
    if (chunk.more) return kPending;
    if (broken_) {
        Reset();
        return kDropped;
    }
    // Nothing is reset, so the caller can replay bytes(). It must call Reset before the same
    // instrument's next series, which would otherwise be appended to this one.
    return kComplete;
}

void SerialGatherer::Reset() {
    // Assigning an empty block releases the buffer, so pointers taken from bytes() end here.
    buffer_ = MinuteBlock();
    fill_ = 0;
    started_ = false;
    broken_ = false;
    first_ = SerialChunk();
}

// ---- title numbers -------------------------------------------------------------------------------

TitleNumbers TitleFromPrices(int64_t last, int64_t previousClose, int decimals) {
    static const double kScale[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    // The mask keeps the index within the eight entries.
    const double scale = kScale[decimals & 7];
    TitleNumbers t;
    t.direction = last > previousClose ? 1 : last < previousClose ? -1 : 0;
    t.lastPrice = (double)last / scale;
    // A last of 1234 against a close of 1200 with 2 decimals gives direction 1, price 12.34,
    // change 0.34 and ratio 34 / 1200, about 0.028.
    t.change = (double)(last - previousClose) / scale;
    t.changeRatio = previousClose != 0 ? (double)(last - previousClose) / (double)previousClose : 0.0;
    return t;
}

void PostTitleRecord(HWND titleBar, const tagStockBaseIndex& record, const tagMARKETDATABase* snapshot,
                     TitleValue value) {
    if (!titleBar) return;
    // On the heap because a posted message is handled after this function has returned.
    tagChartTitleInfo* info = new tagChartTitleInfo{};
    // One character less than the field is copied, so the zeroed last one remains as terminator.
    memcpy(info->name, record.wname, sizeof info->name - sizeof(wchar_t));
    memcpy(info->code, record.wcode, sizeof record.wcode);
    if (snapshot) {
        const TitleNumbers t = TitleFromPrices(snapshot->last, snapshot->preClose, StockPriceDecimals(record));
        info->direction = t.direction;
        // Only this field depends on value; direction and ratio compare with the previous close
        // either way.
        info->change = value == TitleValue::kLastPrice ? t.lastPrice : t.change;
        info->changeRatio = t.changeRatio;
    } else {
        info->noQuote = 1;
    }
    // Once posted, the record belongs to the receiver and must not be touched here again.
    if (!::PostMessageW(titleBar, WM_CHART_TITLE_INFO, 1, reinterpret_cast<LPARAM>(info))) delete info;
}

}  // namespace minutechart
