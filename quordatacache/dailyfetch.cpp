// The daily-history fetch: a blocking query answered from the instrument's daily file, extended
// from the server on demand, and the callback that appends the server's replies to the file.
#include "quorsocketcomm.h"

#include <cstring>
#include <cwchar>
#include <string>

#include "dailyreply.h"
#include "quorcommands.h"
#include "quordatacache.h"
#include "quormemoryfactory.h"
#include "quorpathcheck.h"
#include "quorzipunit.h"
#include "unique_handle.h"

namespace {

constexpr size_t kDailyRecord = sizeof(tagHistoryData);
constexpr LONGLONG kMaxDailyFileBytes = 64ll << 20;

#pragma pack(push, 1)
struct DailyHistoryRequest {
    int32_t market;
    char code[15];
    int32_t fromDate;
    int32_t zero;
};
#pragma pack(pop)
static_assert(sizeof(DailyHistoryRequest) == 27, "daily request");

// The instrument's folder and file below the home folder; false when the market has no prefix
// or the code cannot name a file.
bool DailyPaths(int market, const char* code, std::wstring& folder, std::wstring& file) {
    const wchar_t* prefix = quorMarketPrefixW(market);
    if (!prefix || !quorIsSafePathName(code)) return false;
    size_t home = wcsnlen(__main_home__, MAX_PATH);
    if (home == 0 || home == MAX_PATH) return false;
    wchar_t wide[20] = {};
    if (MultiByteToWideChar(CP_ACP, 0, code, -1, wide, 19) <= 0) return false;
    if (!quorIsSafePathName(wide)) return false;
    std::wstring name = std::wstring(prefix) + wide;
    folder = std::wstring(__main_home__, home) + L"data\\" + name + L"\\daily\\";
    file = folder + name + L".quote";
    return true;
}

// Cuts a partial record off the end of an open daily file, so that appends stay aligned.
// Returns the number of whole records, or -1.
LONGLONG CutToWholeRecords(HANDLE f) {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(f, &size)) return -1;
    LONGLONG whole = size.QuadPart / (LONGLONG)kDailyRecord;
    if (size.QuadPart % (LONGLONG)kDailyRecord != 0) {
        LARGE_INTEGER at;
        at.QuadPart = whole * (LONGLONG)kDailyRecord;
        if (!SetFilePointerEx(f, at, nullptr, FILE_BEGIN) || !SetEndOfFile(f)) return -1;
    }
    return whole;
}

bool ReadAll(HANDLE f, char* out, size_t bytes) {
    size_t done = 0;
    while (done < bytes) {
        DWORD got = 0;
        DWORD want = (DWORD)((bytes - done) > (1u << 30) ? (1u << 30) : (bytes - done));
        if (!ReadFile(f, out + done, want, &got, nullptr) || got == 0) return false;
        done += got;
    }
    return true;
}

// The whole records of the file in a block of quor_memory_malloc (null when unreadable).
char* ReadDailyFile(const std::wstring& path, LONGLONG& records) {
    records = 0;
    quor::unique_file f(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr));
    if (!f) return nullptr;
    LONGLONG whole = CutToWholeRecords(f.get());
    if (whole < 0 || whole * (LONGLONG)kDailyRecord > kMaxDailyFileBytes) return nullptr;
    // The working block is sized by the file, never a fixed record count.
    char* block = quor_memory_malloc((long)(whole * (LONGLONG)kDailyRecord + 100));
    if (!block) return nullptr;
    memset(block + whole * (LONGLONG)kDailyRecord, 0, 100);   // the records themselves are read over
    LARGE_INTEGER begin{};
    if (!SetFilePointerEx(f.get(), begin, nullptr, FILE_BEGIN) ||
        !ReadAll(f.get(), block, (size_t)(whole * (LONGLONG)kDailyRecord))) {
        quor_memory_release(block);
        return nullptr;
    }
    records = whole;
    return block;
}

int32_t RecordDate(const char* block, LONGLONG index) {
    int32_t date;
    memcpy(&date, block + index * (LONGLONG)kDailyRecord, sizeof date);
    return date;
}

}  // namespace

void quorQuoteData::SetFetchTimeout(DWORD ms) { m_fetchTimeoutMs = ms; }

// Queues one request and waits for the last part of the reply for this instrument, or the
// deadline. Other replies that set the event do not end the wait.
bool quorQuoteData::RequestDaily(int market, const char* code, int32_t fromDate) {
    DailyHistoryRequest request{};
    request.market = market;
    memcpy(request.code, code, strnlen(code, sizeof request.code - 1));
    request.fromDate = fromDate;
    {
        quor::scoped_lock lock(m_fetchStateLock);
        m_fetchMarket = market;
        memset(m_fetchCode, 0, sizeof m_fetchCode);
        memcpy(m_fetchCode, request.code, sizeof request.code);
        m_fetchWaiting = true;
        m_fetchDone = false;
        ResetEvent(m_fetchEvent.get());
    }
    bool done = false;
    if (quorSocketRequest(nullptr, cmd_historydata_nohwnd, &request, sizeof request, 0)) {
        ULONGLONG deadline = GetTickCount64() + m_fetchTimeoutMs;
        for (;;) {
            ULONGLONG now = GetTickCount64();
            if (now >= deadline) break;
            DWORD wait = WaitForSingleObject(m_fetchEvent.get(), (DWORD)(deadline - now));
            quor::scoped_lock lock(m_fetchStateLock);
            if (m_fetchDone) { done = true; break; }
            if (wait != WAIT_OBJECT_0) break;
            ResetEvent(m_fetchEvent.get());   // woken by another reply: keep waiting for ours
        }
    }
    quor::scoped_lock lock(m_fetchStateLock);
    m_fetchWaiting = false;
    return done;
}

bool quorQuoteData::GetQuoteByTradedate(int market, const char* code, tagStockBaseIndex* /*unused*/,
                                        unsigned long date, long& out) {
    std::wstring folder, file;
    if (!code || !DailyPaths(market, code, folder, file)) return false;
    quor::scoped_lock fetch(m_fetchLock);

    long wanted = 0;
    GetPreTradeDate(market, (long)date, wanted, 1);
    if (wanted == (long)date) return false;   // no trading day before it
    if ((unsigned long)wanted >= GetLastTradeDate(market)) return false;
    if (!FolderExist(folder.c_str()) && !quorCreateFolder(folder.c_str())) return false;

    if (!quorFileExist(file.c_str())) {
        if (!RequestDaily(market, code, 0)) return false;
        if (!quorFileExist(file.c_str())) return false;
    }
    LONGLONG records = 0;
    char* block = ReadDailyFile(file, records);
    if (!block) return false;
    int32_t last = records > 0 ? RecordDate(block, records - 1) : 0;
    if ((unsigned long)(uint32_t)last < (unsigned long)wanted) {
        quor_memory_release(block);
        if (!RequestDaily(market, code, last)) return false;
        block = ReadDailyFile(file, records);
        if (!block) return false;
        last = records > 0 ? RecordDate(block, records - 1) : 0;
        if ((unsigned long)(uint32_t)last < (unsigned long)wanted) {
            quor_memory_release(block);
            return false;
        }
    }
    LONGLONG found = -1;
    for (LONGLONG i = records - 1; i >= 0; --i) {
        if (RecordDate(block, i) <= wanted) { found = i; break; }
    }
    if (found < 0) {
        quor_memory_release(block);
        return false;
    }
    tagStockBaseIndex instrument{};
    GetIndexAnsi(market, code, instrument);
    int type = StockType(instrument);
    // Instruments of types 5 to 8 are valued by the field at offset 33, the others by the close.
    static_assert(offsetof(tagHistoryData, ext2) == 33 && offsetof(tagHistoryData, close) == 21, "daily value fields");
    size_t offset = (type >= 5 && type <= 8) ? offsetof(tagHistoryData, ext2) : offsetof(tagHistoryData, close);
    int32_t value;
    memcpy(&value, block + found * (LONGLONG)kDailyRecord + offset, sizeof value);
    out = value;
    quor_memory_release(block);
    return true;
}

void quorQuoteData::quoteCallback(unsigned long command, LONG_PTR blockValue) {
    char* block = reinterpret_cast<char*>(blockValue);
    if (command != cmd_historydata_nohwnd) {
        SetEvent(m_fetchEvent.get());
        quor_memory_release(block);
        return;
    }
    const long size = quor_memory_size(block);
    DailyReply head;
    if (size <= 0 || !ParseDailyReply(block, (size_t)size, head)) {
        quor_memory_release(block);
        return;
    }
    const char* code = head.code;
    const bool terminated = head.terminated;
    const bool last = head.last;

    // Is this the reply the waiting query asked for?
    bool ours;
    {
        quor::scoped_lock lock(m_fetchStateLock);
        ours = m_fetchWaiting && terminated && m_fetchMarket == head.market && strcmp(m_fetchCode, code) == 0;
    }
    auto finish = [&] {
        if (last && ours) {
            quor::scoped_lock lock(m_fetchStateLock);
            m_fetchDone = true;
            SetEvent(m_fetchEvent.get());
        }
        quor_memory_release(block);
    };

    if (head.packed == 0) {   // nothing follows: the query is left to its deadline
        quor_memory_release(block);
        return;
    }
    std::wstring folder, file;
    tagStockBaseIndex instrument{};
    // A reply for an instrument that is not in the code list, or that cannot name a file, is
    // dropped; its last part still ends the query's wait.
    if (!terminated || head.market < 0 || head.market >= kQuorNamedMarkets || !DailyPaths(head.market, code, folder, file) ||
        GetIndexAnsi(head.market, code, instrument) != 1 || !DailyCountFits(head)) {
        finish();
        return;
    }
    if (head.count > 0) {
        size_t bytes = (size_t)head.count * kDailyRecord;
        char* bars = quor_memory_malloc((long)(bytes + 100));
        if (bars) {
            memset(bars, 0, bytes + 100);
            int32_t used = unzip_hisdata_bounded(StockType(instrument), reinterpret_cast<tagHistoryData*>(bars),
                                                 head.count, head.bars, head.length);
            if (used >= 0) {
                if (!FolderExist(folder.c_str())) quorCreateFolder(folder.c_str());
                quor::unique_file f(CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr));
                if (f && CutToWholeRecords(f.get()) >= 0) {
                    LARGE_INTEGER zero{};
                    SetFilePointerEx(f.get(), zero, nullptr, FILE_END);
                    DWORD wrote = 0;
                    WriteFile(f.get(), bars, (DWORD)bytes, &wrote, nullptr);
                    if (wrote != bytes) {
                        // Never leave half a record behind.
                        CutToWholeRecords(f.get());
                    }
                }
            }
            quor_memory_release(bars);
        }
    }
    finish();
}
