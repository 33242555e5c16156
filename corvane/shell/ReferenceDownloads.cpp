// Master codes, finance base, index components, adjustment seeds and dividends.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "CacheFile.h"
#include "SessionState.h"
#include "ReferenceCaches.h"
#include "ServerExchange.h"
#include "ServerReplies.h"
#include "StartupDownloads.h"
#include "quorcommands.h"
#include "quordatacache.h"
#include "quorfinancedata.h"

namespace {

constexpr size_t kMasterRecord = sizeof(tagSecurityMasterCode);   // 127
// The offsets leave 95 bytes for the code (10 to 104) and 22 for the date (105 to 126) of a
// 127-byte record.
constexpr size_t kMasterCodeAt = 10;
constexpr size_t kMasterDateAt = 105;
constexpr size_t kFinanceRecord = sizeof(tagFinanceDataBase);     // 59
constexpr size_t kFinanceCodeAt = 4;
constexpr size_t kComponentRecord = kComponentRecordBytes;
constexpr size_t kChunkHead = kReferenceChunkHead;
// A chain of chunks ends long before this; a server that never clears its flag must not hold
// the login for ever.
constexpr int kMaxChunks = 4096;
constexpr int kConnectionLostCode = 12;

int Fail(DownloadContext& context, int code, int result) {
    context.errorCode = code;
    return result;
}

// A zlib part unpacked into at most 1 MB; false when it does not inflate within that.
bool Inflate(const char* packed, size_t length, std::string& out) { return inflatePart(packed, length, kMaxInflatedPart, out); }

// A text field of a fixed record as a terminated string.
std::string Field(const char* record, size_t at, size_t width) {
    // strnlen stops at the field's width, so a field filled to its last byte without a terminator
    // does not run into the next one.
    return std::string(record + at, strnlen(record + at, width));
}

int32_t MarketOf(const char* record) {
    int32_t market;
    // Records are packed back to back, so the market may sit at an odd address; memcpy reads it
    // without needing alignment.
    memcpy(&market, record, 4);
    return market;
}

// Gathers the chunk chain of one command into `gathered`, starting from the version of the
// cache it already holds. Returns 0 with `version` the server's; -1 with the error code set.
// `unanswered` tells whether no chunk came at all.
int GatherChunks(DownloadContext& context, unsigned long request, ChunkAccumulator& gathered, uint32_t& version,
                 bool* unanswered = nullptr) {
    if (unanswered) *unanswered = false;
    // The first pass sends the command and the version. Later passes hand Exchange command 0 and
    // no body, yet the reply must still carry the original request number.
    unsigned long command = request;
    for (int chunk = 0;; ++chunk) {
        unsigned long replyCommand = command, length = 0;
        const uint32_t asked = version;
        const char* reply = context.server->Exchange(replyCommand, command ? &asked : nullptr, command ? 4 : 0,
                                                     kChunkHead + 1, length);
        const bool answered = reply && replyCommand == request && length >= kChunkHead;
        if (!answered) {
            // No answer at all keeps what the cache held; a chain broken after its first chunk
            // would store part of the data under the new version, so it fails instead.
            if (chunk == 0 && unanswered) *unanswered = true;
            // Returning 0 on the first pass leaves version at the cached value, which matches the
            // records already in gathered.
            return chunk == 0 ? 0 : Fail(context, kConnectionLostCode, -1);
        }
        ReferenceChunk parsed;
        if (!parseReferenceChunk(reply, length, parsed)) return Fail(context, kBadAnswerCode, -1);
        version = parsed.version;
        if (parsed.length && !gathered.AppendInflated(parsed.packed, parsed.length)) return Fail(context, kBadAnswerCode, -1);
        if (!parsed.more) return 0;
        // The 4096th chunk may still end the chain; if it announces more, the download fails.
        if (chunk + 1 >= kMaxChunks) return Fail(context, kBadAnswerCode, -1);
        command = 0;
    }
}

// Seeds and dividends: the cached records and the server's chunks into the shared accumulation
// buffer, then the cache writer.
int DownloadRecords(DownloadContext& context, ChunkAccumulator& gathered, const wchar_t* file, size_t recordSize,
                    unsigned long command, int (*writer)(uint32_t), unsigned missingBit) {
    if (!gathered.Allocate()) return Fail(context, kCacheErrorCode, -1);
    std::string cached;
    if (!readCacheFile(homePath(file), cached)) {
        gathered.Release();
        return Fail(context, kCacheErrorCode, -1);
    }
    uint32_t version = 0;
    // The first four bytes are the version and the rest must be whole records. A file of only four
    // bytes, one with a partial record or one too large for the buffer leaves version at 0 and the
    // buffer empty, so the server is not asked from a version whose records are not held.
    if (cached.size() > 4 && (cached.size() - 4) % recordSize == 0 && gathered.Append(cached.data() + 4, cached.size() - 4))
        version = ReadU32(cached.data());
    bool unanswered = false;
    if (GatherChunks(context, command, gathered, version, &unanswered) != 0) {
        gathered.Release();
        return -1;
    }
    // What the cache held is kept; the session asks the server again later.
    noteReference(missingBit, !unanswered);
    // The writer also runs when no chunk came: the cached records then go to the finance store and
    // are written back under their old version. It releases the buffer, so no release follows
    // here.
    return writer(version);
}

}  // namespace

bool masterCodesRequest(uint32_t request[2]) {
    std::string file;
    if (!readCacheFile(homePath(L"cache\\mastercode.cache"), file)) return false;
    MasterParts cached;
    // A failed split may have filled cached in part, so it is reset and the default versions are
    // sent.
    if (!splitMasterParts(file.data(), file.size(), cached)) cached = MasterParts();
    request[0] = cached.versionA;
    request[1] = cached.versionB;
    return true;
}

// This function only fetches; installMasterCodes does the merge, and ServerDispatch calls the same
// installer for replies that come after the start-up. A reply with another command number counts
// as no answer.
int downloadMasterCodes(DownloadContext& context) {
    uint32_t request[2];
    if (!masterCodesRequest(request)) return Fail(context, kCacheErrorCode, -1);
    unsigned long command = cmd_mastercode, length = 0;
    const char* reply;
    {
        beginStatisticCommandRuntime(context.statisticsWindow, cmd_mastercode);
        reply = context.server->Exchange(command, request, sizeof request, 17, length);
        endStatisticCommandRuntime(context.statisticsWindow, cmd_mastercode);
    }
    const bool answered = reply && command == cmd_mastercode;
    // Without an answer what the cache held is installed; the session asks the server again later.
    noteReference(kReferenceMasterCodes, answered);
    return installMasterCodes(answered ? reply : nullptr, answered ? length : 0, context.errorCode);
}

int installMasterCodes(const char* reply, size_t length, int& errorCode) {
    const std::wstring path = homePath(L"cache\\mastercode.cache");
    std::string file;
    if (!readCacheFile(path, file)) {
        errorCode = kCacheErrorCode;
        return -1;
    }
    MasterParts cached;
    if (!splitMasterParts(file.data(), file.size(), cached)) cached = MasterParts();
    MasterParts merged = cached, answered;
    if (reply && splitMasterParts(reply, length, answered)) {
        // The versions are taken even when a part is empty: an empty part means that the cached
        // one stays, and each part is replaced on its own. With cached parts P1 and P2 and an
        // answer holding only a new second part, the file gets both answered versions, P1 and the
        // new second part.
        merged.versionA = answered.versionA;
        merged.versionB = answered.versionB;
        if (!answered.part1.empty()) merged.part1 = answered.part1;
        if (!answered.part2.empty()) merged.part2 = answered.part2;
        std::string out;
        // With no part on either side the file is written empty, without versions, so it does not
        // claim data that is not held.
        if (!merged.part1.empty() || !merged.part2.empty()) out = joinMasterParts(merged);
        if (!writeCacheFile(path, out)) {
            errorCode = kCacheErrorCode;
            return -1;
        }
        if (out.empty()) return 0;
    }

    std::string records, unpacked;
    // Both parts are unpacked before any record is installed, so one bad part leaves the finance
    // store untouched. Emptying the file then discards the bad data along with its versions.
    for (const std::string* part : {&merged.part1, &merged.part2}) {
        if (part->empty()) continue;
        if (!Inflate(part->data(), part->size(), unpacked) || unpacked.size() % kMasterRecord != 0) {
            writeCacheFile(path, std::string());
            errorCode = kCacheErrorCode;
            return -2;
        }
        records += unpacked;
    }
    for (size_t off = 0; off < records.size(); off += kMasterRecord) {
        const char* record = records.data() + off;
        const int32_t market = MarketOf(record);
        if (market < 0 || market >= kQuorMarketSlots) continue;
        const std::string date = Field(record, kMasterDateAt, kMasterRecord - kMasterDateAt);
        // A date before the market's last trade date drops the record; an equal date or an empty
        // field keeps it.
        if (!date.empty() && strtoul(date.c_str(), nullptr, 10) < _dataQuote->GetLastTradeDate(market)) continue;
        const std::string code = Field(record, kMasterCodeAt, kMasterDateAt - kMasterCodeAt);
        tagSecurityMasterCode copy;
        memcpy(&copy, record, sizeof copy);
        _dataFinance->setMasterCode(market, code.c_str(), &copy);
    }
    return 0;
}

// version is an output and becomes 0 when the file does not split into a version and a part. False
// means that the file could not be read at all, and the callers then send nothing.
bool financeBaseRequest(uint32_t& version) {
    std::string file, part;
    if (!readCacheFile(homePath(L"cache\\financebase.cache"), file)) return false;
    if (!splitSinglePart(file.data(), file.size(), version, part)) version = 0;
    return true;
}

int downloadFinanceBase(DownloadContext& context) {
    uint32_t version = 0;
    if (!financeBaseRequest(version)) return Fail(context, kCacheErrorCode, -1);
    unsigned long command = cmd_financebase, length = 0;
    const char* reply = context.server->Exchange(command, &version, 4, 9, length);
    const bool answered = reply && command == cmd_financebase;
    // Without an answer what the cache held is installed; the session asks the server again later.
    noteReference(kReferenceFinanceBase, answered);
    return installFinanceBase(answered ? reply : nullptr, answered ? length : 0, context.errorCode);
}

int installFinanceBase(const char* reply, size_t length, int& errorCode) {
    const std::wstring path = homePath(L"cache\\financebase.cache");
    std::string file;
    if (!readCacheFile(path, file)) {
        errorCode = kCacheErrorCode;
        return -1;
    }
    uint32_t version = 0;
    std::string part;
    if (!splitSinglePart(file.data(), file.size(), version, part)) {
        version = 0;
        part.clear();
    }
    uint32_t answeredVersion;
    std::string answeredPart;
    if (reply && splitSinglePart(reply, length, answeredVersion, answeredPart)) {
        // An answer with an empty part keeps the cached part but stores it under the answered
        // version, so the file stays in step with the server.
        if (!answeredPart.empty()) part = answeredPart;
        std::string out;
        if (!part.empty()) out = joinSinglePart(answeredVersion, part);
        if (!writeCacheFile(path, out)) {
            errorCode = kCacheErrorCode;
            return -1;
        }
    }
    if (part.empty()) return 0;

    std::string records;
    // Only whole 59-byte records pass: 118 bytes are two, 120 are refused. A refused part is also
    // removed from the file, so it is not read again at the next start.
    if (!Inflate(part.data(), part.size(), records) || records.size() % kFinanceRecord != 0) {
        writeCacheFile(path, std::string());
        errorCode = kCacheErrorCode;
        return -2;
    }
    for (size_t off = 0; off < records.size(); off += kFinanceRecord) {
        const char* record = records.data() + off;
        tagFinanceDataBase copy;
        memcpy(&copy, record, sizeof copy);
        _dataFinance->setFinanceBase(MarketOf(record), Field(record, kFinanceCodeAt, 15).c_str(), &copy);
    }
    return 0;
}

// g_seedAccumulator is shared with the refresh in ServerDispatch, whose Allocate would discard
// what this download has gathered, so the two must not overlap.
int downloadStockSeeds(DownloadContext& context) {
    return DownloadRecords(context, g_seedAccumulator, L"cache\\stockseed.cache", sizeof(tagStockSeedData),
                           cmd_stockseed, &saveStockSeedCache, kReferenceSeeds);
}

int downloadDividends(DownloadContext& context) {
    return DownloadRecords(context, g_dividendAccumulator, L"cache\\stockdividend.cache",
                           sizeof(tagStockDividendData), cmd_stockdividend, &saveStockDividendCache, kReferenceDividends);
}

// On true the caller holds a filled block and must see to its release; on false after a failed
// read it is already released. Unlike the seeds, the cached length is not tested for whole records
// here, because installComponents tests the total.
bool componentsRequest(ChunkAccumulator& gathered, uint32_t& version) {
    version = 0;
    if (!gathered.Allocate()) return false;
    std::string cached;
    if (!readCacheFile(homePath(L"cache\\component.cache"), cached)) {
        gathered.Release();
        return false;
    }
    if (cached.size() >= 4 && gathered.Append(cached.data() + 4, cached.size() - 4)) version = ReadU32(cached.data());
    return true;
}

int downloadComponents(DownloadContext& context) {
    ChunkAccumulator gathered;
    uint32_t version = 0;
    if (!componentsRequest(gathered, version)) return Fail(context, kCacheErrorCode, -1);
    int result;
    bool unanswered = false;
    {
        beginStatisticCommandRuntime(context.statisticsWindow, cmd_componentmember);
        result = GatherChunks(context, cmd_componentmember, gathered, version, &unanswered);
        endStatisticCommandRuntime(context.statisticsWindow, cmd_componentmember);
    }
    if (result != 0) return -1;
    // Without an answer what the cache held is installed; the session asks the server again later.
    noteReference(kReferenceComponents, !unanswered);
    return installComponents(gathered, version, context.errorCode);
}

int installComponents(const ChunkAccumulator& gathered, uint32_t version, int& errorCode) {
    const std::wstring path = homePath(L"cache\\component.cache");
    if (gathered.size() % kComponentRecord != 0) {
        writeCacheFile(path, std::string());
        errorCode = kCacheErrorCode;
        return -2;
    }
    // Runs of one index code; a later run of a code replaces an earlier one.
    std::map<std::string, std::string> runs;
    // The store gets each run in order of arrival, before the move takes its bytes, so held runs
    // are handed over first and a later run of the same code follows. The map keeps just the last
    // one for the file, in ascending code order.
    for (auto& run : componentRuns(gathered.data(), gathered.size())) {
        _dataFinance->setComponentMember(
            reinterpret_cast<tagComponentMemberData*>(&run.second[0]), (int)(run.second.size() / kComponentRecord));
        runs[run.first] = std::move(run.second);
    }
    std::string out;
    // An empty buffer gives an empty file rather than a bare version.
    if (gathered.size()) {
        AppendU32(out, version);
        for (const auto& entry : runs) out += entry.second;
    }
    if (!writeCacheFile(path, out)) {
        errorCode = kCacheErrorCode;
        return -1;
    }
    return 0;
}
