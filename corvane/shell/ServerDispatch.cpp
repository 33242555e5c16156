/*
 * Turns server messages that arrive after login into store updates, cache files and window
 * messages. The keep-alive drives the work: it sets the clock, compares market versions, starts at
 * most one code-list reload and otherwise asks again for missing reference data. The replies come
 * back through the other handlers, which install the data and update the login reply and the retry
 * state; a finished code list sends another keep-alive, so the next market follows. For reference
 * data, an allocated buffer or a missing bit records that a reply is still awaited, and replies
 * without one are ignored.
 */
#include "quorsocketcomm.h"   // WinSock 2 before <windows.h>

#include "ServerDispatch.h"

#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <set>

#include "CacheFile.h"
#include "CodeListCache.h"
#include "FanOut.h"
#include "ReferenceCaches.h"
#include "ServerReplies.h"
#include "SessionState.h"
#include "StartupDownloads.h"
#include "VersionCache.h"
#include "quorcommondata.h"
#include "quordatacache.h"
#include "quorfinancedata.h"
#include "quorpathcheck.h"
#include "quorzipunit.h"
#include "unique_handle.h"

namespace {

constexpr size_t kKeepAliveSize = kActivePingReplySize;   // 260: the server time ends at byte 259
constexpr size_t kLoginVersionsAt = 8;                      // market versions in the login reply
constexpr uint64_t kReloadRetryMs = 30000;                  // a code list that never came is asked again
constexpr uint64_t kReloadPauseMs = 5000;                   // after a failed reload, doubled per failure
constexpr uint64_t kReloadPauseLongestMs = 60000;
constexpr size_t kSerialSlack = 100;                        // the copy a window gets is 100 bytes longer

void PostStatus(const wchar_t* format, ...) {
    if (!_commonData) return;
    wchar_t text[160];
    va_list args;
    va_start(args, format);
    vswprintf(text, sizeof text / sizeof text[0], format, args);
    va_end(args);
    text[159] = 0;
    _commonData->postMainframeStatusMessage(QUOR_STATUS_COMMON_DATA, nullptr, text);
}

// The handle can come from a server reply, so it must prove to be a live window of this process
// before anything is posted to it.
bool IsOwnWindow(HWND window) {
    DWORD process = 0;
    return window && ::IsWindow(window) && ::GetWindowThreadProcessId(window, &process) &&
           process == ::GetCurrentProcessId();
}

// Market m has its version at byte 8 + 4m, so market 2 reads bytes 16 to 19. A reply too short for
// the slot reads as 0.
uint32_t LoginReplyVersion(int market) {
    const size_t at = kLoginVersionsAt + 4 * (size_t)market;
    return g_loginReply.size() >= at + 4 ? ReadU32(g_loginReply.data() + at) : 0;
}

void SetLoginReplyVersion(int market, uint32_t version) {
    const size_t at = kLoginVersionsAt + 4 * (size_t)market;
    if (g_loginReply.size() >= at + 4) memcpy(&g_loginReply[at], &version, 4);
}

// Seconds since 1970 (UTC) to the local YYYYMMDD and HHMMSS; the machine's clock when the
// conversion fails.
void ServerClock(uint32_t seconds, long& date, long& time) {
    SYSTEMTIME local;
    ULARGE_INTEGER ticks;
    // A FILETIME counts 100-nanosecond steps from 1601, so the seconds between 1601 and 1970 are
    // added first. The cast is needed because the sum does not fit 32 bits.
    ticks.QuadPart = ((uint64_t)seconds + 11644473600ull) * 10000000ull;   // from 1601
    const FILETIME utc = {ticks.LowPart, ticks.HighPart};
    SYSTEMTIME utcTime;
    if (!::FileTimeToSystemTime(&utc, &utcTime) || !::SystemTimeToTzSpecificLocalTime(nullptr, &utcTime, &local))
        ::GetLocalTime(&local);
    date = local.wYear * 10000L + local.wMonth * 100L + local.wDay;
    // Packs the fields as decimal digits: 9:05:07 becomes 90507.
    time = local.wHour * 10000L + local.wMinute * 100L + local.wSecond;
}

// ---- the reference-data chunks ----

struct ChunkFamily {
    ChunkAccumulator* gathered;
    const wchar_t* file;
    size_t recordSize;
    uint32_t command;
    int (*save)(uint32_t);
    const wchar_t* beginText;
    const wchar_t* endText;
};

// The index is shared: 0 is the seeds and 1 the dividends here, in m_chunkData, in
// onReferenceChunk and in ReferenceArrived, so the rows cannot be swapped alone. The record sizes
// must equal the struct sizes by which the save functions split the buffer.
const ChunkFamily kChunkFamilies[2] = {
    {&g_seedAccumulator, L"cache\\stockseed.cache", 39, cmd_stockseed, &saveStockSeedCache, L"复权因子初始化开始",
     L"复权因子初始化结束:%ls"},
    {&g_dividendAccumulator, L"cache\\stockdividend.cache", 55, cmd_stockdividend, &saveStockDividendCache,
     L"股票分送配初始化开始", L"股票分送配初始化结束:%ls"},
};

const wchar_t* ResultText(bool ok) { return ok ? L"成功" : L"异常"; }

}  // namespace

// Hands one item that carries only a market and an action to four subscription calls. StartReload
// passes action 3 before the list is asked for, onCodeList action 4 once the new list is in the
// store.
void queueMarketWide(int market, uint8_t action) {
    tagSubscribeItem item = {};
    item.market = (uint8_t)market;
    item.action = action;
    quor_subscribeHQTick(item);
    quor_subscribeHQMinute(item);
    quor_subscribeMFlowTick(item);
    quor_subscribeMFlowMinute(item);
}

std::wstring marketDisplayName(int market) {
    if (market >= 0 && market < kQuorNamedMarkets) return _quorMarketName[market];
    return L"市场" + std::to_wstring(market);
}

// ---- keep-alive --------------------------------------------------------------------------------

void ServerDispatch::onMarketInit(const char* reply, size_t size) {
    static_assert(kKeepAliveSize == 260 && kReplyMarketSlots == kQuorMarketSlots, "keep-alive layout");
    KeepAliveReply keepAlive;
    if (!parseKeepAlive(reply, size, keepAlive)) return;
    long date, time;
    ServerClock(keepAlive.serverSeconds, date, time);
    quorSetServerClock(date, time);
    for (int m = 0; m < kQuorMarketSlots; ++m) quorSetMarketTradeSeconds(m, (long)keepAlive.tradeSeconds[m]);

    const uint32_t system = keepAlive.programVersion;
    if (system != (uint32_t)_systemVersion && system != m_promptedVersion) {
        // Remembering the version keeps the same announcement from prompting again at every
        // keep-alive. Bytes 4 to 7 of the login reply take the new version as well.
        m_promptedVersion = system;
        if (g_loginReply.size() >= 8) memcpy(&g_loginReply[4], &system, 4);
        if (m_hooks.upgradePrompt)
            m_hooks.upgradePrompt(L"Corvane贵金属终端需要升级。\r\n为了不影响您的正常使用，请关闭软件重新登录。" +
                                  g_serviceContactText);
    }

    if (!_dataQuote) return;
    for (int m = 0; m < kQuorMarketSlots; ++m) {
        const uint32_t announced = keepAlive.marketVersions[m];
        if (!NeedsReload(m, announced)) continue;
        // One market per keep-alive; the one in progress fails when its code list never came.
        if (m == m_reloadMarket) {
            // Returning here instead of continuing also holds back the higher market numbers for
            // up to 30 seconds. After that ReloadFailed sets a pause, the next test skips this
            // market, and the loop can start another one.
            if (NowMs() - m_reloadStartedMs < kReloadRetryMs) return;
            ReloadFailed(m);
        }
        if (NowMs() < m_reloads[m].notBeforeMs) continue;   // pausing after a failure
        StartReload(m, announced);
        return;
    }
    // No market reloads now (a reload of market 0 or 1 refreshes them anyway). Seeds or dividends
    // the start-up never heard of are asked again, less often each time, and not while a refresh
    // of them is still under way.
    const bool inFlight = g_seedAccumulator.allocated() || g_dividendAccumulator.allocated() || m_components.allocated();
    // A buffer still held may belong to a chain that stopped halfway. It blocks a new round until
    // 30 seconds after that round was due: asked at 0 s with a 5 s pause, the next round can start
    // at 5 s if no buffer is held and at 35 s if one is.
    if (m_reloadMarket < 0 && g_referenceMissing && NowMs() >= m_referenceNotBeforeMs &&
        (!inFlight || NowMs() - m_referenceNotBeforeMs >= kReloadRetryMs)) {
        uint64_t pause = kReloadPauseMs;
        for (unsigned i = 0; i < m_referenceAsks && pause < kReloadPauseLongestMs; ++i) pause *= 2;
        if (pause > kReloadPauseLongestMs) pause = kReloadPauseLongestMs;
        ++m_referenceAsks;
        // Counted and scheduled before the requests go out, so an unreadable cache file, for which
        // nothing is sent, also waits for the next round.
        m_referenceNotBeforeMs = NowMs() + pause;
        write_log(L"reference data missing (%u), asked again", g_referenceMissing);
        if (g_referenceMissing & (kReferenceSeeds | kReferenceDividends)) RefreshReferenceData();
        uint32_t request[2];
        if ((g_referenceMissing & kReferenceMasterCodes) && masterCodesRequest(request))
            quorSocketRequest(nullptr, cmd_mastercode, request, sizeof request, 0);
        uint32_t version = 0;
        if ((g_referenceMissing & kReferenceFinanceBase) && financeBaseRequest(version))
            quorSocketRequest(nullptr, cmd_financebase, &version, sizeof version, 0);
        // componentsRequest fills m_components with the cached records, and the block it leaves
        // allocated marks the request as open for onComponentChunk.
        if ((g_referenceMissing & kReferenceComponents) && componentsRequest(m_components, version))
            quorSocketRequest(nullptr, cmd_componentmember, &version, sizeof version, 0);
    }
}

// Takes the master-code reply to a repeated request. The missing bit is the gate: it is cleared
// only after a successful install, so a failed one is asked for again and a further reply to a
// satisfied request is dropped.
void ServerDispatch::onMasterCodes(const char* reply, size_t size) {
    if (!(g_referenceMissing & kReferenceMasterCodes) || !_dataFinance) return;   // nobody asked
    int errorCode = 0;
    if (installMasterCodes(reply, size, errorCode) != 0) return;   // asked again on a later keep-alive
    ReferenceCame(kReferenceMasterCodes);
}

void ServerDispatch::onFinanceBase(const char* reply, size_t size) {
    if (!(g_referenceMissing & kReferenceFinanceBase) || !_dataFinance) return;
    int errorCode = 0;
    if (installFinanceBase(reply, size, errorCode) != 0) return;
    ReferenceCame(kReferenceFinanceBase);
}

void ServerDispatch::onComponentChunk(const char* chunk, size_t size) {
    // Release both frees the memory and ends the wait: once the block is gone, late chunks of the
    // same chain are dropped here.
    if (!m_components.allocated() || !_dataFinance) return;   // nobody asked
    ReferenceChunk parsed;
    if (!parseReferenceChunk(chunk, size, parsed)) {
        m_components.Release();   // asked again on a later keep-alive
        return;
    }
    if (parsed.length && !m_components.AppendInflated(parsed.packed, parsed.length)) {
        m_components.Release();
        return;
    }
    if (parsed.more) return;   // more to come
    int errorCode = 0;
    const bool installed = installComponents(m_components, parsed.version, errorCode) == 0;
    m_components.Release();
    if (installed) ReferenceCame(kReferenceComponents);
}

void ServerDispatch::ReferenceCame(unsigned bit) {
    g_referenceMissing &= ~bit;
    // The back-off starts over only when nothing is missing; while one kind is still absent the
    // longer pauses stay.
    if (!g_referenceMissing) {
        m_referenceAsks = 0;
        m_referenceNotBeforeMs = 0;
    }
}

// The pauses and timeouts are measured on this one clock, so a hook must count milliseconds and
// not run backwards: the differences taken from it are unsigned.
uint64_t ServerDispatch::NowMs() const { return m_hooks.clockMs ? m_hooks.clockMs() : ::GetTickCount64(); }

// A market is reloaded when the keep-alive names another version than the store's, or when it
// names one while the store holds no list for the market (a start-up whose code list never came:
// its version was taken from the login reply). A version whose code list already came is not
// asked again, even when the list carried another version: the server answers alike each time.
bool ServerDispatch::NeedsReload(int market, uint32_t announced) const {
    // An announced 0 with an empty store does not count as missing, but it still counts as a
    // change when the store's version is not 0.
    const bool missing = announced != 0 && _dataQuote->GetStockNumByIndex(market) <= 0;
    if (announced == _dataQuote->GetLastMarketVersion(market) && !missing) return false;
    const MarketReload& reload = m_reloads[market];
    return !(reload.answered && reload.version == announced);
}

void ServerDispatch::ReloadFailed(int market) {
    MarketReload& reload = m_reloads[market];
    // The pause follows the number of failures before this one: 5, 10, 20 and 40 seconds, then 60,
    // because the doubling to 80 is cut to the limit.
    uint64_t pause = kReloadPauseMs;
    for (unsigned i = 0; i < reload.failures && pause < kReloadPauseLongestMs; ++i) pause *= 2;
    if (pause > kReloadPauseLongestMs) pause = kReloadPauseLongestMs;
    ++reload.failures;
    reload.notBeforeMs = NowMs() + pause;
    // The failed list may be for another market than the one in progress, whose wait must then go
    // on.
    if (market == m_reloadMarket) m_reloadMarket = -1;
    write_log(L"market %d: code list reload failed (%u in a row), next in %u s", market, reload.failures,
              (unsigned)(pause / 1000));
}

void ServerDispatch::StartReload(int market, uint32_t announced) {
    static_assert(kMarkets == kQuorMarketSlots, "one reload record per market slot");
    // The state is set before anything is sent, so that the reply, the timeout and NeedsReload all
    // refer to this reload. Clearing answered keeps the market due until onCodeList sets it again.
    m_reloadMarket = market;
    m_reloadStartedMs = NowMs();
    m_reloads[market].version = announced;
    m_reloads[market].answered = false;
    write_log(L"market %d: code list reload for version %u", market, (unsigned)announced);
    PostStatus(L"[%ls]初始化开始...", marketDisplayName(market).c_str());
    // The old list goes first and onCodeList fills the store anew from the reply, so a failed
    // reload leaves the market without a list, a state NeedsReload looks for.
    _dataQuote->releaseCache(market);
    queueMarketWide(market, 3);
    char request[5] = {(char)market};
    quorSocketRequest(nullptr, cmd_codelist, request, sizeof request, 0);
    if (market == 0 || market == 1) RefreshReferenceData();
}

// The seeds and dividends held in the cache files are gathered first; the server sends what is
// newer than their version.
void ServerDispatch::RefreshReferenceData() {
    for (int f = 0; f < 2; ++f) {
        const ChunkFamily& family = kChunkFamilies[f];
        // A chain that broke off can leave this set, and a following chain without data would then
        // be saved as if it had brought some.
        m_chunkData[f] = false;
        if (!family.gathered->Allocate()) continue;   // an earlier refresh's buffer is reused, not leaked
        std::string file;
        if (!readCacheFile(homePath(family.file), file)) {
            family.gathered->Release();
            continue;
        }
        uint32_t version = 0;
        // With 39-byte seed records a file of 82 bytes gives its version and two records. One of
        // 80 bytes leaves 37 over, so nothing is taken from it and version 0 goes out.
        if (file.size() > 4 && (file.size() - 4) % family.recordSize == 0 &&
            family.gathered->Append(file.data() + 4, file.size() - 4))
            version = ReadU32(file.data());
        quorSocketRequest(nullptr, family.command, &version, 4, 0);
    }
}

// ---- code list ---------------------------------------------------------------------------------

namespace {

// Rewrites the market's section from the store's list. A file that does not hold together, or has
// no section for the market, is emptied: the next start-up download rebuilds it whole.
void RewriteCodeListSection(int market, const char* head, uint32_t recordedVersion) {
    const std::wstring path = homePath(L"cache\\codelist.cache");
    std::string file;
    if (!readCacheFile(path, file)) return;
    std::vector<CachedSection> sections;
    const int count = _dataQuote->GetStockNumByIndex(market);
    std::vector<tagStockBaseIndex> records(count > 0 ? count : 0);
    // The order counts: sections is only meaningful after a successful parse. For a count of 0 the
    // store is not asked for its list, and the section is written with no records.
    if (!ParseCodeListCache(file, sections) || sections.size() <= (size_t)market ||
        (count > 0 && _dataQuote->GetStockCodeList(market, records.data(), count) != 1)) {
        writeCacheFile(path, std::string());
        return;
    }
    // The first two bytes are carried over unchanged. Each section after them is a market byte, a
    // four-byte version, the list head and the records; sections of other markets are copied as
    // they were.
    std::string out = file.substr(0, 2);
    for (size_t m = 0; m < sections.size(); ++m) {
        const CachedSection& s = sections[m];
        out += (char)m;
        if ((int)m == market) {
            AppendU32(out, recordedVersion);
            out += PatchedHead(head, kListHead, 10, 6, (uint32_t)records.size());
            out.append(reinterpret_cast<const char*>(records.data()), records.size() * kListRecord);
        } else {
            AppendU32(out, s.version);
            out.append(s.head, kListHead);
            out.append(s.records, s.count * kListRecord);
        }
    }
    writeCacheFile(path, out);
}

}  // namespace

void ServerDispatch::onCodeList(const char* reply, size_t size) {
    static_assert(kCodeListCapacityMax == kQuorMaxCodeList && kListPackedAt == 18, "code-list layout");
    CodeListHead head;
    if (!_dataQuote || !parseCodeListHead(reply, size, head)) return;
    const int market = head.market;
    const uint32_t version = head.version;
    const std::wstring name = marketDisplayName(market);
    if (head.full) {
        if (!head.fits ||
            _dataQuote->mallocCache(market, (int)head.count, (int)head.capacity, head.packed, head.packedBytes) != 1) {
            // The market stays empty and keeps its old version: a later keep-alive tries again.
            PostStatus(L"[%ls]初始化失败", name.c_str());
            // The early return also skips the ping at the end, which leaves the retry to a later
            // keep-alive once the pause is over.
            ReloadFailed(market);
            return;
        }
        // The section keeps the version recorded before this reply, so the next start asks again.
        RewriteCodeListSection(market, reply, LoginReplyVersion(market));
        if (m_hooks.refreshBottomBar) m_hooks.refreshBottomBar();
        queueMarketWide(market, 4);
        PostStatus(L"[%ls]初始化结束", name.c_str());
        broadcastToAllWindows(m_mainFrame, WM_UPDATE_STK_INDEX, (WPARAM)market, 0, false,
                              m_hooks.pageWindows ? m_hooks.pageWindows() : std::vector<HWND>());
        _dataQuote->SetLastMarketVersion(market, version);
        // Dropping the last two decimal digits of the version leaves the trade date: 1234567890 /
        // 100 gives 12345678.
        _dataQuote->SetLastTradeDate(market, version / 100);
        // Must follow RewriteCodeListSection, which was given the old value from these same bytes.
        SetLoginReplyVersion(market, version);
        if (market == m_reloadMarket) m_reloadMarket = -1;
        m_reloads[market].answered = true;
        m_reloads[market].failures = 0;
        m_reloads[market].notBeforeMs = 0;
    } else {
        // An incremental list is not applied, so the cached section (the store's list) stays as it is.
        PostStatus(L"[%ls]增量码表加载完毕", name.c_str());
        broadcastToAllWindows(m_mainFrame, WM_UPDATE_STK_INDEX, (WPARAM)market, 0, false,
                              m_hooks.pageWindows ? m_hooks.pageWindows() : std::vector<HWND>());
    }
    uint32_t zero = 0;
    quorSocketRequest(nullptr, cmd_activeping, &zero, 4, 0);   // finds the next changed market at once
}

// ---- seeds and dividends ----------------------------------------------------------------------------

void ServerDispatch::onReferenceChunk(uint32_t command, const char* chunk, size_t size) {
    // Any command other than cmd_stockseed is taken for the dividends, so only these two may be
    // routed here.
    const int f = command == cmd_stockseed ? 0 : 1;
    const ChunkFamily& family = kChunkFamilies[f];
    ChunkAccumulator& gathered = *family.gathered;
    if (!chunk || !gathered.allocated()) return;   // no refresh is waiting for it
    ReferenceChunk parsed;
    if (!parseReferenceChunk(chunk, size, parsed)) {
        gathered.Release();
        PostStatus(family.endText, ResultText(false));
        return;
    }
    const uint32_t version = parsed.version;
    const bool more = parsed.more;
    const uint32_t length = parsed.length;
    // An empty last chunk has two meanings. Without data before it, the cache file is current, so
    // the buffer is dropped unsaved. After data, it only closes the chain, and the save below runs
    // with its version.
    if (length == 0) {
        if (more) return;   // an empty chunk in the middle changes nothing
        if (!m_chunkData[f]) {
            gathered.Release();   // nothing newer than the cache file
            ReferenceArrived(f);
            return;
        }
    } else {
        PostStatus(family.beginText);
        if (!gathered.AppendInflated(parsed.packed, length)) {
            gathered.Release();
            PostStatus(family.endText, ResultText(false));
            return;
        }
        m_chunkData[f] = true;
        if (more) return;
    }
    m_chunkData[f] = false;
    // save releases the buffer on success and on failure, so none is left to look like a refresh
    // under way.
    const bool saved = family.save(version) == 0;
    if (saved) ReferenceArrived(f);
    PostStatus(family.endText, ResultText(saved));
}

void ServerDispatch::ReferenceArrived(int family) { ReferenceCame(family == 0 ? kReferenceSeeds : kReferenceDividends); }

// ---- daily history ---------------------------------------------------------------------------------

void ServerDispatch::onDailyHistory(const char* reply, size_t size) {
    DailyHistoryHead head;
    if (!_dataQuote || !parseDailyHistoryHead(reply, size, head)) return;
    const int32_t market = head.market;
    const char* code = head.code;
    const wchar_t* prefix = quorMarketPrefixW(market);
    if (!prefix) return;
    tagStockBaseIndex stock;
    if (_dataQuote->GetIndexAnsi(market, code, stock) != 1) return;
    // Sized by the head's count, which is also the limit given to the unpacking; a negative result
    // returns before the file is touched.
    std::vector<tagHistoryData> bars(head.count);
    if (unzip_hisdata_bounded(StockType(stock), bars.data(), (int32_t)head.count, head.packed, head.packedBytes) < 0)
        return;
    wchar_t wideCode[16] = {};
    ::MultiByteToWideChar(CP_ACP, 0, code, -1, wideCode, 15);
    const std::wstring folder = homePath(L"data\\") + prefix + wideCode + L"\\daily";
    quorCreateFolder(folder.c_str());
    const std::wstring path = folder + L"\\" + prefix + wideCode + L".quote";
    // FILE_APPEND_DATA puts the bars behind those already stored, and OPEN_ALWAYS creates the file
    // for a first reply. Others may read it meanwhile but not write.
    quor::unique_file file(::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;
    DWORD written = 0;
    ::WriteFile(file.get(), bars.data(), (DWORD)(bars.size() * sizeof(tagHistoryData)), &written, nullptr);
}

// ---- serial replies --------------------------------------------------------------------------------

void ServerDispatch::onSerialReply(const char* reply, size_t size) {
    SerialHead head;
    if (!_dataQuote || !parseSerialHead(reply, size, head)) return;
    const int market = head.market;
    const char* code = head.code;
    const bool last = head.last;
    const int position = _dataQuote->GetStockIndex(market, code);
    tagMARKETDATABase snapshot;
    if (position < 0 || _dataQuote->GetMarketSnapShotByIndex(market, position, snapshot) != 1) {
        // The last reply is reported as answered even where its content is dropped, so the request
        // does not stay open.
        if (last) serialAnswered(market, code);
        return;
    }
    // Only the direct successor of the snapshot is accepted: with version 41 held, 42 passes while
    // 41 and 43 are dropped.
    if (head.version != snapshot.version + 1) {
        write_log(L"%ls", L"接收的数据版本不匹配，放弃");
        if (last) serialAnswered(market, code);
        return;
    }
    const size_t length = head.length;
    for (int32_t i = 0; i < head.windows; ++i) {
        const uint32_t wire = head.windowWords[i];
        const HWND window = HwndFromWire(wire);
        // Only a window of this process that asked for it, and that still takes input.
        if (!serialRequested(market, code, wire) || !IsOwnWindow(window) || !::IsWindowEnabled(window)) continue;
        char* copy = quor_memory_malloc((long)(length + kSerialSlack));
        if (!copy) continue;
        memcpy(copy, reply, length);
        // Written after the reply, because it replaces the bytes from 224 on with the current
        // snapshot.
        memcpy(copy + 224, &snapshot, sizeof snapshot);
        memset(copy + length, 0, kSerialSlack);
        // Each window gets a copy of its own. A posted block passes to the receiving window, which
        // must release it; after a failed post it still belongs to this function.
        if (!::PostMessageW(window, WM_SOCKET_DATA, cmd_marketserial, reinterpret_cast<LPARAM>(copy)))
            quor_memory_release(copy);
    }
    if (last) serialAnswered(market, code);
}

// ---- broadcasts ------------------------------------------------------------------------------------

namespace {

// Children come before their parent, and window itself is not added: for A holding B holding C the
// result is C, B.
void CollectDescendants(HWND window, std::vector<HWND>& out) {
    for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        CollectDescendants(child, out);
        out.push_back(child);
    }
}

// insert reports whether the handle is new, so a window reached by two routes gets the message
// once, at its first place in the list.
void PostOnce(const std::vector<HWND>& windows, std::set<HWND>& done, UINT message, WPARAM wParam, LPARAM lParam) {
    for (HWND window : windows)
        if (done.insert(window).second) ::PostMessageW(window, message, wParam, lParam);
}

}  // namespace

void broadcastToChildren(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool includeSelf, HWND mainFrame) {
    if (!window) return;
    std::vector<HWND> windows;
    CollectDescendants(window, windows);
    // Only the main frame can be left out: another window is posted to even when includeSelf is
    // false.
    if (includeSelf || window != mainFrame) windows.push_back(window);
    std::set<HWND> done;
    PostOnce(windows, done, message, wParam, lParam);
}

void broadcastToAllWindows(HWND mainFrame, UINT message, WPARAM wParam, LPARAM lParam, bool includeSelf,
                           const std::vector<HWND>& pageWindows) {
    std::vector<HWND> windows;
    if (mainFrame) CollectDescendants(mainFrame, windows);
    // Only the descendants of a page are collected, not the page itself, and a page that no longer
    // exists is passed over. A page inside the main frame brings its descendants in twice, which
    // PostOnce evens out.
    for (HWND page : pageWindows)
        if (page && ::IsWindow(page)) CollectDescendants(page, windows);
    if (includeSelf && mainFrame) windows.push_back(mainFrame);
    std::set<HWND> done;
    PostOnce(windows, done, message, wParam, lParam);
}
