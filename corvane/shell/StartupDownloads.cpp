// Code lists, last market snapshots, minute snapshots and trading-day calendars.
#include "StartupDownloads.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <string>
#include <vector>

#include "CacheFile.h"
#include "CodeListCache.h"
#include "DayFile.h"
#include "ServerExchange.h"
#include "quorcommands.h"
#include "quordatacache.h"
#include "quorzipunit.h"
#include "unique_handle.h"

namespace {

constexpr int kMarkets = kQuorMarketSlots;
// Stands in the first byte of a reply, where the market number would be, and ends the market loop
// of either download.
constexpr uint8_t kNoMoreMarkets = 0xF4;

// Unpacks into a local vector and calls the store last, so a bad count or a failed unpack leaves
// the store's list as it was. A count of 0 skips the unpacking and installs an empty list.
bool InstallCodeList(int market, const char* reply, unsigned long length) {
    // These fields are read without looking at length; the caller has already checked that the
    // whole head is there.
    const uint32_t capacity = ReadU32(reply + 6), count = ReadU32(reply + 10);
    if (!ListCountFits(count, capacity)) return false;
    std::vector<tagStockBaseIndex> records(count);
    if (count && unzip_codelist_bounded(market, records.data(), (int32_t)kListRecord, (int32_t)count,
                                        reinterpret_cast<const unsigned char*>(reply + kListPackedAt),
                                        length - kListPackedAt) < 0)
        return false;
    return _dataQuote->SetStockCodeList(market, records.data(), (int)count, (int)capacity) == 1;
}

void DeleteMarketFiles(int market) {
    const wchar_t* prefix = quorMarketPrefixW(market);
    // The prefix is all that confines the pattern to one market, so without one nothing is
    // deleted.
    if (!prefix) return;
    const std::wstring pattern = std::wstring(prefix) + L"*.*";
    quorDeleteFiles(homePath(L"cache\\minute").c_str(), pattern.c_str());
    quorDeleteFiles(homePath(L"cache\\market").c_str(), pattern.c_str());
}

// A section that asks for everything next time: version 0 and an empty head.
void AppendEmptySection(std::string& out, size_t recordHead, size_t head) { out.append(recordHead + head, '\0'); }

// The records the store holds for the market, with their count; false when they cannot be read.
template <class Record>
bool StoreRecords(int market, int (quorQuoteData::*get)(int, Record*, int), std::vector<Record>& out) {
    // The size comes from the store, not from a reply, so the cache is written from what the store
    // holds. A count of 0 or less gives an empty vector and true, without calling the getter.
    const int count = _dataQuote->GetStockNumByIndex(market);
    out.assign(count > 0 ? count : 0, Record());
    return count <= 0 || (_dataQuote->*get)(market, out.data(), count) == 1;
}

// ---- last market -----------------------------------------------------------------------------

bool InstallSnapshots(int market, const char* reply, unsigned long length) {
    // The count comes before the capacity here, the reverse of the code list's head.
    const uint32_t count = ReadU32(reply + 9), capacity = ReadU32(reply + 13);
    if (!ListCountFits(count, capacity)) return false;
    std::vector<tagMARKETDATABase> records(count);
    size_t off = kSnapPackedAt;
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t used = unzip_marketdata_spohlc_bounded(reinterpret_cast<const unsigned char*>(reply + off),
                                                             length - off, &records[i]);
        // Packed records vary in length, so each one's used bytes tell where the next begins: if
        // the first takes 40, the second starts at kSnapPackedAt + 40. A result of 0 or less gives
        // no next position, and the whole reply is refused before the store is touched.
        if (used <= 0) return false;
        off += (size_t)used;
    }
    return _dataQuote->SetMarketSnapShot(market, records.data(), (int)count, (int)capacity) == 1;
}

// Pairs the begin and end calls by scope, so the end call follows on leaving the block. The inner
// block in downloadCodeLists keeps unpacking and storing out of the measured time.
class Timed {
public:
    Timed(HWND window, unsigned long command) : m_window(window), m_command(command) {
        beginStatisticCommandRuntime(m_window, m_command);
    }
    ~Timed() { endStatisticCommandRuntime(m_window, m_command); }
private:
    HWND m_window;
    unsigned long m_command;
};

}  // namespace

// Works in three passes: cached lists go into the store, each market is asked for with the version
// then held, and the file is rewritten from the store. Only a failure to read or write the cache
// file returns false; a market without a usable answer just gets an empty section.
bool downloadCodeLists(DownloadContext& context) {
    const std::wstring path = homePath(L"cache\\codelist.cache");
    std::string file;
    if (!readCacheFile(path, file)) {
        context.errorCode = kCacheErrorCode;
        return false;
    }
    uint32_t versions[kMarkets] = {};
    std::vector<CachedSection> cached;
    if (ParseCodeListCache(file, cached)) {
        for (size_t m = 0; m < cached.size(); ++m) {
            const CachedSection& s = cached[m];
            std::vector<tagStockBaseIndex> records(s.count);
            if (s.count) memcpy(records.data(), s.records, s.count * kListRecord);
            // A version is kept only if the store took its list or the list is empty. Otherwise it
            // stays 0 and the request asks for everything, instead of claiming a list the store
            // lacks.
            if (s.count == 0 || _dataQuote->SetStockCodeList((int)m, records.data(), (int)s.count, (int)s.capacity) == 1)
                versions[m] = s.version;
        }
    }

    // Two bytes are held for the number of sections, which is known only after the loop.
    std::string out(2, '\0');
    int sections = 0;
    for (int m = 0; m < kMarkets; ++m) {
        char request[5] = {(char)m};
        memcpy(request + 1, &versions[m], 4);
        unsigned long command = cmd_codelist, length = 0;
        const char* reply;
        {
            Timed timed(context.statisticsWindow, cmd_codelist);
            reply = context.server->Exchange(command, request, sizeof request, kListHead, length);
        }
        if (reply && length >= 1 && (uint8_t)reply[0] == kNoMoreMarkets) break;
        sections = m + 1;
        // The reply must match the command, hold a full head and name the market asked for. If its
        // version equals the one held, nothing is installed and the list loaded from the cache is
        // written back.
        bool answered = reply && command == cmd_codelist && length >= kListHead && (uint8_t)reply[0] == m;
        if (answered && ReadU32(reply + 2) != versions[m]) {
            answered = InstallCodeList(m, reply, length);
            if (answered) {
                versions[m] = ReadU32(reply + 2);
                // Done only once the new list is in the store, so a failed install leaves the
                // market's files in place.
                DeleteMarketFiles(m);
            }
        }
        std::vector<tagStockBaseIndex> records;
        if (!answered || !StoreRecords(m, &quorQuoteData::GetStockCodeList, records)) {
            // The store holds the cached list or none, not the one the login reply announced: it
            // carries that list's version, so the keep-alive asks for the announced one.
            _dataQuote->SetLastMarketVersion(m, versions[m]);
            out += (char)m;   // the market stays named; version 0 asks for everything
            AppendEmptySection(out, 4, kListHead);
            continue;
        }
        out += (char)m;
        AppendU32(out, versions[m]);
        // 10 and 6 are where this head has its count and capacity. The size passed is that of the
        // records appended next, which may come from the cache when the reply brought no new list.
        out += PatchedHead(reply, kListHead, 10, 6, (uint32_t)records.size());
        out.append(reinterpret_cast<const char*>(records.data()), records.size() * kListRecord);
    }
    const std::string count = std::to_string(sections);
    // The number is written as text: 9 sections give '9' and a zero byte, 12 give '1' and '2'.
    out[0] = count[0];
    out[1] = count.size() > 1 ? count[1] : '\0';
    if (!writeCacheFile(path, out)) {
        context.errorCode = kCacheErrorCode;
        return false;
    }
    return true;
}

// Takes the same course as downloadCodeLists, but with two versions for a market and no section
// count at the front of the file.
bool downloadLastMarket(DownloadContext& context) {
    const std::wstring path = homePath(L"cache\\lastmarket.cache");
    std::string file;
    if (!readCacheFile(path, file)) {
        context.errorCode = kCacheErrorCode;
        return false;
    }
    uint32_t versionA[kMarkets] = {}, versionB[kMarkets] = {};
    std::vector<CachedSnapshots> cached;
    if (ParseLastMarketCache(file, cached)) {
        for (size_t m = 0; m < cached.size(); ++m) {
            const CachedSnapshots& s = cached[m];
            if (s.count) {
                std::vector<tagMARKETDATABase> records(s.count);
                memcpy(records.data(), s.records, s.count * kSnapRecord);
                // Skipping the assignments leaves both versions at 0, so a refused section is
                // asked for in full.
                if (_dataQuote->SetMarketSnapShot((int)m, records.data(), (int)s.count, (int)s.capacity) != 1) continue;
            }
            versionA[m] = s.versionA;
            versionB[m] = s.versionB;
        }
    }

    std::string out;
    for (int m = 0; m < kMarkets; ++m) {
        char request[9] = {(char)m};
        memcpy(request + 1, &versionA[m], 4);
        memcpy(request + 5, &versionB[m], 4);
        unsigned long command = cmd_marketall, length = 0;
        const char* reply = context.server->Exchange(command, request, sizeof request, kSnapHead, length);
        if (reply && length >= 1 && (uint8_t)reply[0] == kNoMoreMarkets) break;
        bool answered = reply && command == cmd_marketall && length >= kSnapHead && (uint8_t)reply[0] == m;
        // One differing version is enough: with 5 and 9 held, a reply of 5 and 10 is installed.
        if (answered && (ReadU32(reply + 1) != versionA[m] || ReadU32(reply + 5) != versionB[m])) {
            answered = InstallSnapshots(m, reply, length);
            if (answered) {
                versionA[m] = ReadU32(reply + 1);
                versionB[m] = ReadU32(reply + 5);
            }
        }
        std::vector<tagMARKETDATABase> records;
        if (!answered || !StoreRecords(m, &quorQuoteData::GetMarketSnapShot, records)) {
            // The loading loop above takes a section's place as its market, so a market without an
            // answer must still fill its place or the later ones would shift.
            AppendEmptySection(out, kSnapRecordHead, kSnapHead);
            continue;
        }
        out += (char)m;
        AppendU32(out, versionA[m]);
        AppendU32(out, versionB[m]);
        out += PatchedHead(reply, kSnapHead, 9, 13, (uint32_t)records.size());
        out.append(reinterpret_cast<const char*>(records.data()), records.size() * kSnapRecord);
    }
    if (!writeCacheFile(path, out)) {
        context.errorCode = kCacheErrorCode;
        return false;
    }
    return true;
}

// Gives each market that has stocks a fresh set of minute records, one for each stock. The counts
// come from the store, so the code lists have to be in it first; a market without stocks is
// skipped.
int loadMinuteSnapshots() {
    for (int m = 0; m < kMarkets; ++m) {
        const int count = _dataQuote->GetStockNumByIndex(m);
        if (count <= 0) continue;
        std::vector<tagMinuteDataBase> empty(count);
        _dataQuote->SetMinuteSnapShot(m, empty.data(), count, _dataQuote->GetStockAllByIndex(m));
    }
    return 1;
}

// ---- trading days -------------------------------------------------------------------------

namespace {

// The dates of a calendar file, at most the calendar's size.
bool ReadDayFile(const std::wstring& path, std::vector<long>& dates) {
    dates.clear();
    quor::unique_file file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return false;
    std::string text;
    char chunk[4096];
    DWORD got = 0;
    // Stops the text at 1 MiB: after 256 full chunks the size test fails, and the chunk just read
    // is dropped.
    while (ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr) && got > 0 && text.size() < (1u << 20))
        text.append(chunk, got);
    // True means that the file could be opened; the dates may still be empty.
    ParseDayFileText(text, (size_t)kQuorCalendarDates, dates);
    return true;
}

bool SameName(const std::wstring& a, const wchar_t* b) { return _wcsicmp(a.c_str(), b) == 0; }

}  // namespace

// Gives the calendars with their own file to their markets, then the normal one to the rest.
// Returns 0 when no file is found or one cannot be opened; calendars added before that stay in the
// store.
int loadTradingDays() {
    const std::wstring folder = homePath(L"config\\");
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW fd;
    quor::unique_find find(FindFirstFileW((folder + L"trading*.day").c_str(), &fd));
    if (find) {
        do {
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(fd.cFileName);
        } while (FindNextFileW(find.get(), &fd));
    }
    if (names.empty()) return 0;
    // Listing order is name order, whatever the file system returns.
    std::sort(names.begin(), names.end(),
              [](const std::wstring& a, const std::wstring& b) { return _wcsicmp(a.c_str(), b.c_str()) < 0; });

    static const struct {
        const wchar_t* name;
        int market;
    } kOwnCalendars[] = {{L"tradingbh.day", 13}, {L"tradingpa.day", 14}, {L"tradingwx.day", 15}, {L"tradingym.day", 17}};
    bool own[kMarkets] = {};
    // A file whose name is not in the table goes to the market of the last match before it, or to
    // 0 if there was none. This makes the sorting matter: a tradingcc.day right after
    // tradingbh.day would also go to 13.
    int lastMarket = 0;
    std::vector<long> dates;
    for (const std::wstring& name : names) {
        // Left for the end, when it is known which markets have a calendar of their own.
        if (SameName(name, L"tradingnormal.day")) continue;
        int market = lastMarket;
        for (const auto& c : kOwnCalendars) {
            if (SameName(name, c.name)) {
                market = lastMarket = c.market;
                own[market] = true;
            }
        }
        if (!ReadDayFile(folder + name, dates)) return 0;
        _dataQuote->AddTradeDate(market, (int)dates.size(), dates.data());
    }
    if (!ReadDayFile(folder + L"tradingnormal.day", dates)) return 0;
    // With no tradingpa.day in the folder, for instance, own[14] is still false and market 14 gets
    // the normal calendar.
    for (int m = 0; m < kMarkets; ++m)
        if (!own[m]) _dataQuote->AddTradeDate(m, (int)dates.size(), dates.data());
    return 1;
}

void clearDataFolder() { quorClearFiles(homePath(L"data").c_str()); }
