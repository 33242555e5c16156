#pragma once
// The reference data that the login worker brings up to date before the main frame opens:
// master codes, trading-day calendars, price-adjustment seeds, index components, code lists,
// finance base data, dividends, the last market snapshots and empty minute snapshots. Each kind
// is kept in a cache file under cache\ with the version the server last sent, so the next start
// asks only for what changed. Every step runs on the login worker thread, talks to the server
// through a ServerExchange and loads what it gets into the quordatacache stores (which must
// exist). Every count, length and id read from a reply or a cache file is checked before use: a
// cache that does not hold together is dropped and fetched anew.
#include <windows.h>

#include <cstdint>

#include "DayFile.h"

class ServerExchange;

struct DownloadContext {
    ServerExchange* server = nullptr;
    HWND statisticsWindow = nullptr;   // names the timing of the exchanges (when it is switched on)
    int errorCode = 0;                 // the loginResultText code of a failed step: 11
};

// The local-cache failure code (loginResultText): "本地缓存问题，请联系客服！".
constexpr int kCacheErrorCode = 11;
// The server's answer was refused (it does not unpack or does not hold whole records), which is
// no fault of the local cache: "服务器返回的数据有误，请稍候重试！". Not a status the server sends.
constexpr int kBadAnswerCode = 100;

// Code lists of markets 0..29 (0x20001) into the store and cache\codelist.cache: true; false
// (error 11) when the cache file cannot be opened or written.
bool downloadCodeLists(DownloadContext& context);
// Last snapshots of markets 0..29 (0x20005) into the store and cache\lastmarket.cache.
bool downloadLastMarket(DownloadContext& context);
// Zeroed minute snapshots for every market that has a code list: 1.
int loadMinuteSnapshots();
// The config\trading*.day calendars into the store: 1, or 0 when there is none or one cannot be read.
int loadTradingDays();
// 0 success, -1 the cache file cannot be opened, -2 the cached data was bad (the file is now
// empty, so a second call fetches everything anew).
int downloadMasterCodes(DownloadContext& context);
// The two versions of cache\mastercode.cache that a master-code request names (0 when it has
// none); false when the file cannot be opened.
bool masterCodesRequest(uint32_t request[2]);
// The master-code cache merged with a reply (null when none came), written back and installed in
// the finance store: 0, or -1 / -2 as downloadMasterCodes with `errorCode` set.
int installMasterCodes(const char* reply, size_t length, int& errorCode);
// The same for the finance base: the version of cache\financebase.cache, and the merge with a reply.
bool financeBaseRequest(uint32_t& version);
int installFinanceBase(const char* reply, size_t length, int& errorCode);
// And for the index components: `gathered` freshly holding the cache file's records with its
// version; then the gathered records (cache and chunks) installed and written back.
class ChunkAccumulator;
bool componentsRequest(ChunkAccumulator& gathered, uint32_t& version);
int installComponents(const ChunkAccumulator& gathered, uint32_t version, int& errorCode);
int downloadComponents(DownloadContext& context);
int downloadFinanceBase(DownloadContext& context);
// -1 on a failure before the cache writer, else the writer's result (ReferenceCaches.h).
int downloadStockSeeds(DownloadContext& context);
int downloadDividends(DownloadContext& context);
// Deletes everything in the home folder's data\ folder.
void clearDataFolder();

