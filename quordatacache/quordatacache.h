#pragma once
// quordatacache: the process-wide market-data store. The market vocabulary and the shared
// folders live here as exported data; quorQuoteData keeps every market's code list, snapshots
// and the snapshot rings; free functions look instruments up by name, subscribe them, and keep
// folders and files.
//
// Status convention of the store: look-ups and getters answer 1 when found and -1 when not;
// nothing is written to an output when the answer is -1. Market arguments are market ids 0..29.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CString.h"
#include "csvtext.h"
#include "quormarkets.h"
#include "quorrecords.h"
#include "unique_handle.h"

#ifdef QUORDATACACHE_EXPORTS
#define QUORDATA_API __declspec(dllexport)
#else
#define QUORDATA_API __declspec(dllimport)
#endif
// Plain C exports: undecorated names fixed by quordatacache.def in both builds.
#define QUORDATA_C extern "C" QUORDATA_API

// Which snapshot codec unpacks a market's pushes.
enum QuorCodecKind { kQuorCodecStock = 0, kQuorCodecFutures = 1, kQuorCodecCommodity = 2 };

enum enAppType { enAppTypeTerminal = 0, enAppTypeSignalIcons = 1 };

// ---- markets (exported data) -------------------------------------------------------------------

// Two-letter prefixes of markets 0..17, in id order, three characters per entry (two letters and
// a terminator): the entry of market id starts at character 3 x id. Wide form for file names, ANSI
// form for finance keys.
QUORDATA_C const wchar_t _quorMarketPrefixW[kQuorNamedMarkets * 3];
QUORDATA_C const char _quorMarketPrefixA[kQuorNamedMarkets * 3];
// Short display names of markets 0..17 ("上海", "深圳", ...).
QUORDATA_C const wchar_t* const _quorMarketName[kQuorNamedMarkets];
// Snapshot codec kind (QuorCodecKind) of each market id 0..29.
QUORDATA_C const int _quorMarketCodecKind[kQuorMarketSlots];
// Records in one instrument's one-day minute series, markets 0..16; market 17 and up have none.
QUORDATA_C const int _quorMaxMinuteBars[kQuorMinuteMarkets];

// The prefix of a named market (0..17), or null.
QUORDATA_C const wchar_t* quorMarketPrefixW(int market);
QUORDATA_C const char* quorMarketPrefixA(int market);

// ---- shared paths (exported data, filled by the main program) --------------------------------

QUORDATA_C wchar_t __main_home__[MAX_PATH];            // program folder, ending in a backslash
QUORDATA_C wchar_t __user_name__[MAX_PATH];
QUORDATA_C wchar_t __iniSysConfig__[MAX_PATH];
QUORDATA_C wchar_t __iniHtmlConfig__[MAX_PATH];
QUORDATA_C wchar_t __optionalStockConfig__[MAX_PATH];
QUORDATA_C wchar_t __overlayStockConfig__[MAX_PATH];
QUORDATA_C wchar_t __formulaParamConfig__[MAX_PATH];
QUORDATA_C wchar_t __iniUserConfig__[MAX_PATH];
QUORDATA_C wchar_t __customCodeConfig__[MAX_PATH];
QUORDATA_C wchar_t __statusStockConfig__[MAX_PATH];

// ---- server clock and trading times ---------------------------------------------------------

// YYYYMMDD and HHMMSS of the server; replaced with quorSetServerClock, read without a lock.
QUORDATA_C volatile LONG _quorServerDate;
QUORDATA_C volatile LONG _quorServerTime;
// Per market: current trading time HHMMSS, and its section (0 none, 1 evening, 2 day,
// 3 after midnight); replaced with quorSetMarketTradeSeconds.
QUORDATA_C volatile LONG _quorMarketTradeTime[kQuorMarketSlots];
QUORDATA_C volatile LONG _quorMarketTMSection[kQuorMarketSlots];

// The trading section of a market at a trading time HHMMSS: 0 when the time is 0; 1 for markets
// 6 and 7 after 170000; 3 for market 8 before 050000; otherwise 2. Every writer of
// _quorMarketTMSection uses this rule.
QUORDATA_C int quorTradeSectionOf(int market, long himmss);

// Replaces the server date, then the time, each with one atomic exchange.
QUORDATA_C void quorSetServerClock(long yyyymmdd, long himmss);

// Stores a market's trading time from the seconds since midnight the server sends, and its
// section by quorTradeSectionOf. Markets outside 0..29 are ignored; negative or whole-day and
// larger values count as 0.
QUORDATA_C void quorSetMarketTradeSeconds(int market, long seconds);

// ---- the three store objects ---------------------------------------------------------------

class quorQuoteData;
class quorCommonData;
// The two snapshot rings of the store.
enum class quorRing { kMarket, kMinute };
class quorFinanceData;
QUORDATA_C quorQuoteData* _dataQuote;
QUORDATA_C quorCommonData* _commonData;
QUORDATA_C quorFinanceData* _dataFinance;
QUORDATA_C enAppType __quor_app_type__;

// ---- records of the store ---------------------------------------------------------------------

#pragma pack(push, 1)
// Opaque money-flow records, kept for a service the system does not use.
struct tagMarketMFlowBase { uint8_t raw[67]; };
struct tagMinuteMFlowBase { uint8_t raw[67]; };
#pragma pack(pop)
static_assert(sizeof(tagMarketMFlowBase) == 67 && sizeof(tagMinuteMFlowBase) == 67, "money-flow records");

// Input locator of a pushed item (the header word): bits 14-18 market, bits 19-31 position.
typedef uint32_t tagItemIndex;
// Ring locator: bits 0-4 market, 5-17 list position, 18-63 the ring write's number (its low bits
// name the slot).
typedef uint64_t tagItemIndex2;

inline int ItemIndex2Market(tagItemIndex2 v) { return (int)(v & 0x1F); }
inline int ItemIndex2Position(tagItemIndex2 v) { return (int)((v >> 5) & 0x1FFF); }
inline long ItemIndex2Slot(tagItemIndex2 v) { return (long)(v >> 18); }

// ---- the quote store -------------------------------------------------------------------------

// One instance per process (_dataQuote). Every market has its own lock; each operation holds its
// market's lock for its duration, and look-ups across markets take one market's lock at a time.
// Every per-instrument accessor requires market 0..29 and 0 <= position < count of the market's
// code list (and below the array's capacity); otherwise it fails and writes nothing.
class QUORDATA_API quorQuoteData {
public:
    quorQuoteData();
    ~quorQuoteData();
    quorQuoteData(const quorQuoteData&) = delete;
    quorQuoteData& operator=(const quorQuoteData&) = delete;

    // ---- code lists ----
    // Replaces a market's list: count records copied into a fresh zeroed list of `capacity`;
    // each code is mapped to its record's list index. Refused (-1, nothing changed) unless
    // 0 <= count <= capacity <= 8191 and records is not null when count > 0. 1 on success.
    int SetStockCodeList(int market, const tagStockBaseIndex* records, int count, int capacity);
    // Copies the list's count records into out, which has room for outCapacity records: 1;
    // -1 when the market has no list or the records do not fit.
    int GetStockCodeList(int market, tagStockBaseIndex* out, int outCapacity);
    int GetStockCodeList(int market, tagStockBaseIndex* out);   // caller guarantees room for the count
    // Appends a record at position count (written into the caller's record as its list index)
    // and maps its code: 1. -1 when the list is missing or full.
    int AppendStockCodeList(int market, tagStockBaseIndex* record);
    // Zero-fills the record the code maps to and removes every map entry of that position; the
    // count stays. 1 when found, -1 otherwise.
    int DeleteStockCodeList(int market, const char* code);
    int GetStockIndex(int market, const char* code);
    int GetStockNumByIndex(int market);
    int GetStockAllByIndex(int market);
    // Copies the record at a position below the count and returns the market's last trade date;
    // -1 otherwise.
    long GetStockByIndex(long market, long position, tagStockBaseIndex& out);
    long GetIndexAnsi2(long market, const char* code, tagStockBaseIndex& out);
    long GetIndexAnsi(long market, const char* code, tagStockBaseIndex& out);
    long GetIndexAnsiByType(const char* code, long type, tagStockBaseIndex& out);
    long GetIndexForTradingAccount(const char* code, tagStockBaseIndex& out);
    long GetIndexForsymbol(const char* code, tagStockBaseIndex& out);
    void SetLastTradeDate(int market, unsigned long date);
    unsigned long GetLastTradeDate(int market);
    void SetLastMarketVersion(int market, unsigned long version);
    unsigned long GetLastMarketVersion(int market);

    // Drops every table of a market and then deletes its cache files (markets 0..17 only).
    void releaseCache(int market);

    // Sets a market up from a packed code list of `count` instruments (the code-list reply) with
    // room for `capacity`: the list, its map and the four per-instrument arrays, empty. Refused
    // (-1, nothing changed) unless 0 <= count <= capacity <= 8191 and the list unpacks within
    // `avail` bytes. 1 on success. The four-argument form is for callers without a length.
    int mallocCache(int market, int count, int capacity, const char* packed, size_t avail);
    int mallocCache(int market, int count, int capacity, char* packed);

    // ---- daily history ----
    // The close (the field at offset 33 for instrument types 5 to 8) of the trading day before `date`, from
    // the instrument's daily file, which is first extended from the server (command 0x20036) when
    // it is missing or ends too early. Blocks up to the fetch time-out per request: never call it
    // on the thread that delivers quoteCallback. True with out set; false when it cannot be had.
    bool GetQuoteByTradedate(int market, const char* code, tagStockBaseIndex* unused, unsigned long date, long& out);
    // Takes a reply block (quor_memory_malloc) of command 0x20034, 0x20035 or 0x20036 and owns
    // it: appends the bars of a daily reply to the instrument's file and wakes the query on the
    // last part of its own instrument's reply.
    void quoteCallback(unsigned long command, LONG_PTR block);
    // Test seam: how long a query waits for each reply (3000 ms unless set).
    void SetFetchTimeout(DWORD ms);

    // ---- per-instrument arrays ----
    int GetMarketSnapShotByIndex(int market, int position, tagMARKETDATABase& out);
    int SetMarketSnapShotByIndex(int market, int position, const tagMARKETDATABase& in);
    int GetMarketSnapShot(int market, tagMARKETDATABase* out, int outCapacity);
    int GetMarketSnapShot(int market, tagMARKETDATABase* out);
    int SetMarketSnapShot(int market, const tagMARKETDATABase* in, int count, int capacity);

    int GetMinuteSnapShotByIndex(int market, int position, tagMinuteDataBase& out);
    int SetMinuteSnapShotByIndex(int market, int position, const tagMinuteDataBase& in);
    int GetMinuteSnapShot(int market, tagMinuteDataBase* out, int outCapacity);
    int GetMinuteSnapShot(int market, tagMinuteDataBase* out);
    int SetMinuteSnapShot(int market, const tagMinuteDataBase* in, int count, int capacity);

    int GetMarketMoneyflowByIndex(int market, int position, tagMarketMFlowBase& out);
    int SetMarketMoneyflowByIndex(int market, int position, const tagMarketMFlowBase& in);
    int GetMarketMoneyflow(int market, tagMarketMFlowBase* out, int outCapacity);
    int GetMarketMoneyflow(int market, tagMarketMFlowBase* out);
    int SetMarketMoneyflow(int market, const tagMarketMFlowBase* in, int count, int capacity);

    int GetMinuteMoneyflowByIndex(int market, int position, tagMinuteMFlowBase& out);
    int SetMinuteMoneyflowByIndex(int market, int position, const tagMinuteMFlowBase& in);
    int GetMinuteMoneyflow(int market, tagMinuteMFlowBase* out, int outCapacity);
    int GetMinuteMoneyflow(int market, tagMinuteMFlowBase* out);
    int SetMinuteMoneyflow(int market, const tagMinuteMFlowBase* in, int count, int capacity);

    // ---- snapshot rings ----
    // Copies a pushed snapshot into the next ring slot together with its locator, and returns the
    // write's number (1, 2, ... up to LONG_MAX, then 1 again; its low bits name the slot); 0 for a
    // null item. The number is what travels to the windows in place of the snapshot.
    long cacheMktSnapshot(const tagItemIndex* item, const tagMARKETDATABase& snapshot);
    long cacheMinSnapshot(const tagItemIndex* item, const tagMinuteDataBase& minute);
    // The locator of a write: true while its slot still holds that write. False when the slot has
    // been written again since (a reader that fell a whole ring behind), and for a negative or
    // never-made number. Number 0 gives locator 0 until the ring first comes round to its slot.
    bool getMktItemPointerByIndex(unsigned long slot, tagItemIndex2* out);
    bool getMinItemPointerByIndex(unsigned long slot, tagItemIndex2* out);
    // Copies the snapshot of the locator's write, under the ring lock, while its slot still holds
    // that write: true. False (nothing written) once the slot has been written again, for this or
    // another instrument, so a late reader never takes a newer or foreign snapshot for its own.
    bool getMktSnapshotFromCache(tagItemIndex2 locator, tagMARKETDATABase& out);
    bool getMinSnapshotFromCache(tagItemIndex2 locator, tagMinuteDataBase& out);
    // The two steps above under one lock, for the fan-out that copies its windows' writes while
    // the ring still holds them: the write's locator and its record (out has room for the ring's
    // record). False when the ring no longer holds the write.
    bool copyMktFromCache(unsigned long number, tagItemIndex2* locator, tagMARKETDATABase& out);
    bool copyMinFromCache(unsigned long number, tagItemIndex2* locator, tagMinuteDataBase& out);
    // The most writes a copy above was made behind the ring's latest (how many slots the ring
    // needs for its copier), for the benchmark.
    long copyLagMax(quorRing ring);
    // 1 for market 6 after 17:00:00 (time in tenths of a second), otherwise 2.
    int getTMSectionFromTimestamp(int market, long tenths);

    // ---- minute series ----
    // A series holds one instrument's day at fixed bar indexes 0 .. _quorMaxMinuteBars[market]-1.
    // The minute operations require market 0..16 and position 0..5999.
    // Stores bars[from] .. bars[to-1] at the same indexes (0 <= from <= to <= the market's bar
    // count): 1 when the series has no gap up to `to` (its count becomes to), 0 when `from` lies
    // beyond the count + 1 (bars stored, count kept); -1 refused, nothing written.
    int UpdateMinuteData(const tagMinuteDataBase* bars, int market, long position, int from, int to);
    // Copies the whole day array (_quorMaxMinuteBars[market] records): 1; -1 without a series.
    int GetMinuteDataByIndex(int market, long position, tagMinuteDataBase* out);
    // Frees a series; its count stays until the next update.
    void DeleteMinuteDataByIndex(int market, long position);
    int GetMinuteNumByStkIndex(int market, int position);
    int GetMinuteTimeFrom() { return m_minuteFrom; }
    void SetMinuteTimeFrom(int value) { m_minuteFrom = value; }
    int GetMinuteTimeTo() { return m_minuteTo; }
    void SetMinuteTimeTo(int value) { m_minuteTo = value; }

    // ---- trade-date calendar (filled once before it is read; no lock) ----
    // Replaces a market's calendar with count ascending dates (at most 9000 are taken).
    void AddTradeDate(int market, int count, const long* dates);
    int GetTradeDateCount(int market);
    // The place of a date: its index when in the calendar; otherwise -1 for an empty calendar,
    // -2 outside the calendar, and between two entries: mode 1 the later place, mode 0 the
    // earlier place, any other mode -1.
    int BinSearch(int market, long date, int mode);
    // The trading date n places before / after the date. Inside the calendar a non-trading date
    // counts from its neighbours (n = 1 gives the previous / next trading date). Beyond the last
    // entry the previous date counts back from the end and the next date is the date itself;
    // before the first entry the previous date is the date itself and the next date counts from
    // the start. An empty calendar gives the date itself. Callers read out == date as "none".
    void GetPreTradeDate(int market, long date, long& out, int n);
    void GetNextTradeDate(int market, long date, long& out, int n);
    // Writes the calendar dates from `from` (or the next later one) up to the one before `to`
    // (or the one at or before `to` when inclusive), at most `capacity` of them; count = written.
    void GetTradeDate(int market, long from, long to, long* out, int& count, int inclusive, int capacity);
    // out = the entry at BinSearch(date, mode) when that place exists: 1; otherwise 0.
    int GetLatestTradeDate(int market, long date, long& out, int mode);
    // The calendar date n minutes before the start of the date (n = 1: the previous day);
    // 19800101 for date 0.
    static long getPreNaturalDay(long date, int n);

    bool CheckTradingDate(int, long) { return false; }
    long GetTradeDaysByLongSymbol(char*, long, long) { return 100; }
    long GetFirstDateByLongSymbol(char*) { return 19900102; }
    long GetLastDateByLongSymbol(char*) { return 20130805; }
    double GetPriceReturnByLongSymbol(char*, long) { return 0.0534; }

private:
    // Blocks from calloc, freed by their owner (the arrays are sized at run time and zero-filled).
    struct Free {
        void operator()(void* block) const noexcept { free(block); }
    };
    template <class T>
    using Block = std::unique_ptr<T[], Free>;
    template <class T>
    static Block<T> Calloc(size_t count, size_t extraBytes = 0) {
        return Block<T>(static_cast<T*>(calloc(1, count * sizeof(T) + extraBytes)));
    }
    struct Array {
        Block<char> data;
        int capacity = 0;   // records allocated
    };
    enum { kSnapshots, kMinuteSnapshots, kMarketFlow, kMinuteFlow, kArrayKinds };

    static bool ValidMarket(long market) { return market >= 0 && market < kQuorMarketSlots; }
    CRITICAL_SECTION* Lock(int market) { return m_marketLock[market].native(); }
    int GetOne(int kind, size_t size, int market, int position, void* out);
    int SetOne(int kind, size_t size, int market, int position, const void* in);
    int GetAll(int kind, size_t size, int market, void* out, int outCapacity);
    int SetAll(int kind, size_t size, int market, const void* in, int count, int capacity);
    // Under the market's lock:
    long FindLocked(int market, const char* code, size_t length, bool searchList);
    void FreeMarketLocked(int market);
    static bool ValidMinute(int market, long position) {
        return market >= 0 && market < kQuorMinuteMarkets && position >= 0 && position < kQuorMinuteSeriesPerMarket;
    }

    quor::critical_section m_marketLock[kQuorMarketSlots];
    Array m_arrays[kArrayKinds][kQuorMarketSlots];
    Block<tagStockBaseIndex> m_codeList[kQuorMarketSlots];
    int m_count[kQuorMarketSlots];
    int m_capacity[kQuorMarketSlots];
    std::map<std::string, int> m_codeMap[kQuorMarketSlots];
    // A market's minute series, made with its first stored series (most markets never have one).
    struct MinuteSeries {
        Block<tagMinuteDataBase> bars[kQuorMinuteSeriesPerMarket];
        int count[kQuorMinuteSeriesPerMarket] = {};
    };
    std::unique_ptr<MinuteSeries> m_minute[kQuorMinuteMarkets];
    unsigned long m_lastMarketVersion[kQuorMarketSlots];
    unsigned long m_lastTradeDate[kQuorMarketSlots];
    int m_minuteFrom;
    int m_minuteTo;
    std::vector<int> m_calendar[kQuorMarketSlots];   // up to kQuorCalendarDates dates
    int m_calendarCount[kQuorMarketSlots];

    // The rings are allocated once, with the store, so that the push path never allocates.
    quor::critical_section m_mktRingLock;
    quor::critical_section m_minRingLock;
    Block<tagMARKETDATABase> m_mktRing = Calloc<tagMARKETDATABase>(kQuorMarketRingSlots);
    Block<tagMinuteDataBase> m_minRing = Calloc<tagMinuteDataBase>(kQuorMinuteRingSlots);
    Block<tagItemIndex2> m_mktLocators = Calloc<tagItemIndex2>(kQuorMarketRingSlots);
    Block<tagItemIndex2> m_minLocators = Calloc<tagItemIndex2>(kQuorMinuteRingSlots);
    long m_mktCounter = 0;
    long m_minCounter = 0;
    long m_mktCopyLagMax = 0;
    long m_minCopyLagMax = 0;

    bool RequestDaily(int market, const char* code, int32_t fromDate);
    quor::critical_section m_fetchLock;
    quor::unique_event m_fetchEvent{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    quor::critical_section m_fetchStateLock;   // the pending request below; innermost
    int m_fetchMarket = -1;
    char m_fetchCode[16] = {};
    bool m_fetchWaiting = false;
    bool m_fetchDone = false;
    DWORD m_fetchTimeoutMs = 3000;
};

// ---- writes carried past the ring ------------------------------------------------------------
// A window's updates come in blocks that bring copies of their writes, made while the ring still
// held them, so the ring need only cover the fan-out's short lag behind the decoder, not a window
// thread's backlog. While one item of a block is handed to its window, the calling thread's
// carried write answers the ring look-ups for that write's number and locator as the ring once
// did; every other number goes to the ring as before (and a reader a ring behind is refused).
struct quorCarriedWrite {
    quorRing ring;
    tagItemIndex2 locator;   // the write's number and instrument, as the ring gave it
    const void* record;      // the ring's record type
};
// Makes `write` (null: none) the calling thread's carried write; returns the one it replaces, to
// be put back when the item is done.
QUORDATA_API const quorCarriedWrite* quorCarryWrite(const quorCarriedWrite* write);

// ---- subscriptions ---------------------------------------------------------------------------

// Hands one tick subscription item for the instrument (action 1 subscribe, 0 unsubscribe, owner
// window) with its current snapshot version to the subscription registry: 1; 0 for a null record.
QUORDATA_API int quorQuerySubscribeHQTick(const tagStockBaseIndex* record, int action, HWND window);

// ---- look-ups by name ------------------------------------------------------------------------

// Market id from the first two characters: "SH" 0, "SZ" 1, "ZJ" 2, "SQ" 3, "DL" 4, "ZZ" 5, "SY" 6,
// "BH" 13, "PA" 14 (case-sensitive); -1 otherwise.
QUORDATA_API int quorGetMarketByName(const wchar_t* name);
// Zero-fills out, then looks the code after the two prefix characters up in the market they
// name (market 0 when they name none) through _dataQuote->GetIndexAnsi: 1 or -1.
QUORDATA_API int quorGetStockByName(const wchar_t* name, tagStockBaseIndex& out);

// ---- file, folder and process utilities ------------------------------------------------------
// Paths are wide texts; a CString passes as itself (it converts to const wchar_t*).
// Walks never follow junctions or symbolic links (reparse points are neither entered nor
// copied nor deleted through), and a null or empty folder is never taken for the drive root.

// Creates every missing folder along the path: 1 when the folder exists afterwards, 0 otherwise.
QUORDATA_API int quorCreateFolder(const wchar_t* path);
QUORDATA_API int FolderExist(const wchar_t* path);
QUORDATA_API int quorFileExist(const wchar_t* path);
// Low 32 bits of the file's size; 0 when not found.
QUORDATA_API unsigned long GetFileSize(const wchar_t* path);
// Sum of the sizes of the files below the folder.
QUORDATA_API unsigned long quorGetDirSize(const wchar_t* folder);
// name = the text after the last backslash (or slash when there is none), or the whole path: 1.
QUORDATA_API int quorGetFileName(const wchar_t* path, CString& name);
// Deletes the folder and everything in it: 1 when it is gone; 1 for null or empty.
QUORDATA_C int quorDeleteDirectory(const wchar_t* folder);
// Deletes the plain files in the folder that match the pattern: 1.
QUORDATA_C int quorDeleteFiles(const wchar_t* folder, const wchar_t* pattern);
// Deletes every file and sub-folder inside the folder; the folder stays: 1. The folder may end in
// "\\*" (the shell passes "%sdata\\*"); a drive or the root is never emptied.
QUORDATA_C int quorClearFiles(const wchar_t* folder);
// Copies a folder tree into a new folder: 1. 0 for a null source, an existing target, or a target
// that lies inside the source.
QUORDATA_C int quorCopyFolder(const wchar_t* from, const wchar_t* to);
// Terminates the first running process whose executable name equals exeName, ignoring case.
QUORDATA_C void quorForceKillProcess(const wchar_t* exeName);

// Reads a UTF-8 CSV file into at most maxRows rows of out (ANSI text): rows end at runs of line
// breaks, fields at commas; empty rows and fields are dropped. Fields past the 20th are dropped and
// longer ones cut at 99 bytes. Returns the rows written; 0 for a missing or empty file.
QUORDATA_API int quorReadCSVFile(const wchar_t* file, tagCSVCommonData* out, int maxRows);

// The processor clock in MHz from the registry; 0 when it cannot be read.
QUORDATA_C unsigned long ReadRegeditCentralProcessor();
QUORDATA_C uint64_t GetCPUCycleCount();

// ---- command run-time statistics ------------------------------------------------------------

#pragma pack(push, 1)
struct tagCommandRuntime {
    uint32_t command;
    uint64_t begin;
    uint64_t end;   // 0 while open
};
#pragma pack(pop)
static_assert(sizeof(tagCommandRuntime) == 20, "run-time record");

QUORDATA_C bool __b_statistic_command__;
QUORDATA_API extern std::map<std::string, tagCommandRuntime> __command_runtime_map__;
QUORDATA_API extern std::vector<tagCommandRuntime> __v_statistic_command_runtime__;
// While __b_statistic_command__ is set: open / close the measurement of one command of one window.
QUORDATA_C void beginStatisticCommandRuntime(HWND window, unsigned long command);
QUORDATA_C void endStatisticCommandRuntime(HWND window, unsigned long command);
