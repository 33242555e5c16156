// The user's own data: watch list, accounts, custom codes, indicator settings, status ring.
#include <objbase.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "quorcommondata.h"
#include "quormessages.h"
#include "quorpathcheck.h"
#include "unique_handle.h"

namespace {

// ReadWholeFile refuses anything larger. The bound also keeps sizes within a DWORD, which its
// ReadFile calls rely on.
constexpr DWORD kMaxUserFileBytes = 64u << 20;

HWND g_mainFrame = nullptr;

bool ReadWholeFile(const std::wstring& path, bool createWhenMissing, std::string& bytes) {
    bytes.clear();
    // Read access is asked for first, so a file the user may not write can still be loaded. The
    // second open, with write access, is tried only if this one fails, and a file it creates reads
    // as empty and counts as success.
    quor::unique_file f(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!f && createWhenMissing)
        f.reset(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr));
    if (!f) return false;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(f.get(), &size) || size.QuadPart < 0 || size.QuadPart > kMaxUserFileBytes) return false;
    bytes.resize((size_t)size.QuadPart);
    DWORD done = 0;
    // ReadFile may return fewer bytes than requested, so reading goes on from where the last call
    // stopped.
    while (done < bytes.size()) {
        DWORD got = 0;
        if (!ReadFile(f.get(), &bytes[done], (DWORD)bytes.size() - done, &got, nullptr) || got == 0) break;
        done += got;
    }
    bytes.resize(done);
    return true;
}

std::string Ansi(const wchar_t* text) {
    char buf[64];
    // The length -1 makes the conversion include the terminator, so buf can be used as a string.
    // Text that does not fit into 64 bytes makes the call return 0, and the result is empty, not
    // cut off.
    int n = WideCharToMultiByte(CP_ACP, 0, text, -1, buf, sizeof buf, nullptr, nullptr);
    return n > 0 ? std::string(buf) : std::string();
}

// For fixed-size fields that may be filled to the last byte without a terminator; reading stops at
// size or at the first zero.
std::string Bounded(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

constexpr int kReplaceAttempts = 20;     // a held file is waited for about half a second in all
constexpr DWORD kReplaceWaitMs = 25;

}  // namespace

namespace {
quorWriteStepSeam g_writeStepSeam = nullptr;
quorReplaceHeldSeam g_replaceHeldSeam = nullptr;
}  // namespace

void quorSetWriteStepSeam(quorWriteStepSeam seam) { g_writeStepSeam = seam; }

void quorSetReplaceHeldSeam(quorReplaceHeldSeam seam) { g_replaceHeldSeam = seam; }

// With no seam set, each step is allowed.
bool quorWriteStepAllowed() { return !g_writeStepSeam || g_writeStepSeam(); }

// Writes the new text to a temporary file beside the target and then moves it over the target, so
// the target holds either the old contents or the complete new ones. A false result means the
// target was not replaced.
bool quorWriteFileReplacing(const std::wstring& path, const std::string& bytes) {
    if (path.empty()) return false;
    std::wstring temp = path + L".tmp";
    if (!quorWriteStepAllowed()) return false;
    {
        // CREATE_ALWAYS takes over a temporary file left by an interrupted write. The handle
        // shares nothing, so the enclosing block has to close it before the move below can work.
        quor::unique_file f(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        if (!f) return false;
        DWORD done = 0;
        while (done < bytes.size()) {
            DWORD wrote = 0;
            if (!WriteFile(f.get(), bytes.data() + done, (DWORD)bytes.size() - done, &wrote, nullptr) || wrote == 0) {
                // The file must be closed before it is deleted, because the handle does not share
                // delete access.
                f.reset();
                DeleteFileW(temp.c_str());
                return false;
            }
            done += wrote;
        }
        // Pushes the contents to disk before the move, so the new name does not get there ahead of
        // the data.
        FlushFileBuffers(f.get());
    }
    if (!quorWriteStepAllowed()) return false;   // killed with the new text in the temporary file only
    // Another program reading the file for a moment (a virus scanner, an indexer, a backup) holds
    // it without leave to replace it: wait a little for it rather than fail the user's change.
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
        // Read at once, before another call can change it.
        const DWORD error = GetLastError();
        const bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
        // Other errors end the loop at once, since waiting would not help. With attempts 0 to 20
        // there are 21 tries and 20 waits of 25 ms, 500 ms in all.
        if (!held || attempt >= kReplaceAttempts) break;
        if (g_replaceHeldSeam) g_replaceHeldSeam(attempt);
        Sleep(kReplaceWaitMs);
    }
    DeleteFileW(temp.c_str());
    return false;
}

void quorMainFrameDataCache(HWND mainFrame) { g_mainFrame = mainFrame; }

HWND quorGetMainFrameDataCache() { return g_mainFrame; }

quorCommonData::quorCommonData() {
    // A slot that has not been used yet then reads as empty strings and id 0 in GetStatusSlot.
    memset(m_statusText, 0, sizeof m_statusText);
    memset(m_statusTitle, 0, sizeof m_statusTitle);
    memset(m_statusId, 0, sizeof m_statusId);
}

quorCommonData::~quorCommonData() {
    // The three saves skip data that was not read in this run. The watch list is absent because
    // AddOptStock and DelOptStock write it straight away.
    saveTradingAccount();
    saveCustomCode();
    SaveIndicatorInfo();
}

std::wstring quorCommonData::ConfigFile(const wchar_t* name) const {
    // wcsnlen returns MAX_PATH when it finds no terminator, so that value means an unusable
    // buffer. An empty result tells callers that there is no file to work with.
    size_t home = wcsnlen(__main_home__, MAX_PATH);
    size_t user = wcsnlen(__user_name__, MAX_PATH);
    if (home == 0 || home == MAX_PATH || user == MAX_PATH) return {};
    // The user name becomes a folder name: the same rule as codes, with room for longer names.
    if (!quorpath::IsSafeName(__user_name__, 64)) return {};
    // Nothing is put between the two parts, so __main_home__ has to end with a backslash for the
    // user name to become a folder of its own.
    return std::wstring(__main_home__, home) + std::wstring(__user_name__, user) + L"\\config\\" + name;
}

int quorCommonData::GenerateGUID(char* out) {
    if (!out) return 0;
    GUID g;
    if (FAILED(CoCreateGuid(&g))) return 0;
    // The text has 38 characters, so out needs room for 39 with the terminator. Success returns
    // 38, and the failures above return 0.
    return snprintf(out, 39, "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", (unsigned long)g.Data1, g.Data2,
                    g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                    g.Data4[7]);
}

// ---- watch list --------------------------------------------------------------------------------

int quorCommonData::GetOptStock() {
    size_t n = wcsnlen(__optionalStockConfig__, MAX_PATH);
    if (n == 0 || n == MAX_PATH) return 1;
    std::string bytes;
    // Returns 1 before m_optStock is touched, so a failed read keeps the list in memory. A missing
    // file is created and gives an empty list.
    if (!ReadWholeFile(std::wstring(__optionalStockConfig__, n), true, bytes)) return 1;
    m_optStock = ParseWatchList(bytes.data(), bytes.size());
    WatchListChanged();
    return 0;
}

int quorCommonData::UpdateOptStock() {
    size_t n = wcsnlen(__optionalStockConfig__, MAX_PATH);
    if (n == 0 || n == MAX_PATH) return 1;
    // Rewrites the whole list. 0 means success here, as in the add and delete calls, whereas
    // SearchOptStock returns 1 for a hit.
    return quorWriteFileReplacing(std::wstring(__optionalStockConfig__, n), FormatWatchList(m_optStock)) ? 0 : 1;
}

int quorCommonData::AddOptStock(std::string entry) {
    // One key once: an instrument already listed (added from another page or a chart's menu)
    // is not stored again.
    if (SearchOptStock(entry)) return 0;
    m_optStock.push_back(entry);
    if (UpdateOptStock() == 0) {
        WatchListChanged();
        return 0;
    }
    // The save failed, so the entry is taken out again and the list in memory matches the file.
    m_optStock.pop_back();
    return 1;
}

int quorCommonData::DelOptStock(std::string entry) {
    bool removed = false;
    for (auto it = m_optStock.begin(); it != m_optStock.end(); ++it) {
        if (*it == entry) {
            m_optStock.erase(it);
            removed = true;
            break;
        }
    }
    // The file is written even when the entry was not found, but the listeners hear of it only if
    // the list changed.
    if (UpdateOptStock() == 0) {
        if (removed) WatchListChanged();
        return 0;
    }
    if (removed) m_optStock.push_back(entry);
    return 1;
}

int quorCommonData::SearchOptStock(std::string entry) {
    for (const auto& e : m_optStock)
        if (e == entry) return 1;
    return 0;
}

void quorCommonData::AddWatchListener(HWND window) {
    // Null and repeated windows are ignored, so a view that registers twice still gets one message
    // per change.
    if (window && std::find(m_watchListeners.begin(), m_watchListeners.end(), window) == m_watchListeners.end())
        m_watchListeners.push_back(window);
}

void quorCommonData::RemoveWatchListener(HWND window) {
    m_watchListeners.erase(std::remove(m_watchListeners.begin(), m_watchListeners.end(), window),
                           m_watchListeners.end());
}

// Posted, not sent: a view that changes the list is never called back in the middle of it.
void quorCommonData::WatchListChanged() const {
    // A window may have been destroyed without being removed from the list, hence the check before
    // posting.
    for (HWND window : m_watchListeners)
        if (::IsWindow(window)) ::PostMessageW(window, WM_WATCH_LIST_CHANGED, 0, 0);
}

// ---- trading accounts ------------------------------------------------------------------------

std::string quorCommonData::EntryKey(int kind, int market, int type, const char* code) {
    return TradingEntryKey(kind, market, type, code);
}

void quorCommonData::ReadTradingAccount() {
    m_accounts.clear();
    m_accountEntries.clear();
    // Set even if the read below fails; the check for an empty map in saveTradingAccount then
    // keeps the stored file from being overwritten with nothing.
    m_accountsTouched = true;
    std::wstring path = ConfigFile(L"account.data");
    std::string bytes;
    if (path.empty() || !ReadWholeFile(path, true, bytes)) return;
    TradingAccounts read = ParseTradingAccounts(bytes.data(), bytes.size());
    m_accounts = std::move(read.accounts);
    m_accountEntries = std::move(read.entries);
}

void quorCommonData::saveTradingAccount() {
    if (!m_accountsTouched || m_accounts.empty()) return;
    std::wstring path = ConfigFile(L"account.data");
    if (path.empty()) return;
    quorWriteFileReplacing(path, FormatTradingAccounts(m_accounts, m_accountEntries));
}

// Fills out and returns 1, or returns 0 when the account or its entry is missing. Accounts of kind
// 1 are looked up by product, the others by market and type alone.
int quorCommonData::getMarginCommission(const tagStockBaseIndex* stock, tagMarginCommissionData* out,
                                        const char* account) {
    if (!stock || !out) return 0;
    int type = StockType(*stock), market = StockMarket(*stock);
    std::string name = account ? Bounded(account, 20) : std::string();
    // With no account named, types 5 to 9 use the second default name and the rest the first: type
    // 4 or 10 gets the first, type 5 the second. The names are converted because accounts are
    // keyed by narrow strings.
    if (name.empty()) name = Ansi(type < 5 || type > 9 ? L"普通测试账号" : L"期货测试账号");
    auto acc = m_accounts.find(name);
    if (acc == m_accounts.end()) return 0;
    if (acc->second.kind == 1) {
        std::string product = Bounded(stock->productCode, sizeof stock->productCode);
        std::string key = EntryKey(1, market, type, product.c_str());
        auto entries = m_accountEntries.find(name);
        if (entries == m_accountEntries.end()) return 0;   // an account without entries gets none
        // A product asked for the first time gets a default entry, so a query can change the
        // stored accounts.
        if (!entries->second.count(key)) AddFutureCode(market, type, product.c_str());
        auto e = entries->second.find(key);
        // Still needed after the call above: its walk ends at the first kind 1 account without
        // entries, which may come before this one.
        if (e == entries->second.end()) return 0;
        *out = e->second;
        // The multiplier comes from the caller's instrument and replaces the stored one in the
        // result; the entry itself is not changed.
        out->multiplier = stock->multiplier;
        return 1;
    }
    auto entries = m_accountEntries.find(name);
    if (entries == m_accountEntries.end()) return 0;
    auto e = entries->second.find(EntryKey(0, market, type, nullptr));
    if (e == entries->second.end()) return 0;
    *out = e->second;
    return 1;
}

// Returns -1 when an argument, the account or its set of entries is missing. An account of another
// kind, or one without a matching entry, gives 1, which leaves amounts as they are.
double quorCommonData::GetConversionRate(const tagStockBaseIndex* stock, const char* account) {
    if (!stock || !account) return -1;
    std::string name = Bounded(account, 20);
    auto acc = m_accounts.find(name);
    if (acc == m_accounts.end()) return -1;
    if (acc->second.kind != 2) return 1;
    auto entries = m_accountEntries.find(name);
    if (entries == m_accountEntries.end()) return -1;
    // Entries of this kind of account are stored under "%d%d" (market, type); an entry under the
    // instrument's own code, "%d%d%s", comes first when a caller has added one.
    auto e = entries->second.find(EntryKey(1, StockMarket(*stock), StockType(*stock), stock->code));
    if (e == entries->second.end()) e = entries->second.find(EntryKey(2, StockMarket(*stock), StockType(*stock), nullptr));
    return e == entries->second.end() ? 1 : e->second.conversionRate;
}

void quorCommonData::AddFutureCode(int market, int type, const char* product) {
    if (!product) return;
    std::string code = Bounded(product, 14);
    std::string key = EntryKey(1, market, type, code.c_str());
    tagMarginCommissionData entry{};
    entry.market = market;
    entry.type = type;
    // Copies the characters without a terminator; the rest of the field keeps the zeros from the
    // initialisation.
    memcpy(entry.code, code.data(), code.size());
    entry.rate = 0.12;
    entry.value71 = 0;
    entry.feeRate1 = 0.00002;
    entry.feeRate2 = 0.00002;
    tagStockBaseIndex instrument;
    // Without a quote source, or when it does not know the product, the multiplier stays 0.
    if (_dataQuote && _dataQuote->GetIndexAnsi(market, code.c_str(), instrument) == 1)
        entry.multiplier = instrument.multiplier;
    // Futures accounts in name order, up to the first that has no entries at all: that one and
    // the accounts after it keep what they have. An account that holds the product already is
    // passed over rather than ending the walk, so the accounts after it still get their entry.
    for (const auto& a : m_accounts) {
        if (a.second.kind != 1) continue;
        auto entries = m_accountEntries.find(a.first);
        if (entries == m_accountEntries.end()) break;
        if (entries->second.count(key)) continue;
        entries->second[key] = entry;
        m_accountsTouched = true;
    }
}

// ---- custom codes and indicator settings --------------------------------------------------------

namespace {

template <class Record, class KeyOf>
bool ReadRecords(const std::wstring& path, std::map<std::string, Record>& map, KeyOf keyOf) {
    map.clear();
    std::string bytes;
    if (path.empty() || !ReadWholeFile(path, true, bytes)) return false;
    // Stops at an incomplete record at the end: with records of 100 bytes, 250 bytes give two and
    // the last 50 are ignored. pos does not pass the size, so the unsigned subtraction cannot
    // wrap.
    for (size_t pos = 0; bytes.size() - pos >= sizeof(Record); pos += sizeof(Record)) {
        Record r;
        memcpy(&r, bytes.data() + pos, sizeof r);
        // If two records share a key, the later one in the file wins.
        map[keyOf(r)] = r;
    }
    return true;
}

template <class Record>
void SaveRecords(const std::wstring& path, const std::map<std::string, Record>& map) {
    if (path.empty()) return;
    std::string bytes;
    // Records are stored as raw memory in key order, so the struct layout is the file format, and
    // a changed field or packing makes existing files unreadable.
    for (const auto& e : map) bytes.append(reinterpret_cast<const char*>(&e.second), sizeof(Record));
    quorWriteFileReplacing(path, bytes);
}

std::string CustomKey(const tagCustomCodeData& r) {
    // The separator keeps id 1 with code 23 (1_23) apart from id 12 with code 3 (12_3).
    return std::to_string(r.id) + "_" + Bounded(r.code, sizeof r.code);
}

std::string IndicatorKey(const tagIndicatorInfo& r) { return Bounded(r.name, sizeof r.name); }

}  // namespace

void quorCommonData::readCustomCode() {
    m_customTouched = true;
    ReadRecords(ConfigFile(L"custom.data"), m_customCodes, CustomKey);
}

void quorCommonData::saveCustomCode() {
    // Without this check, an object that had not read the codes would replace the file with an
    // empty one when destroyed.
    if (m_customTouched) SaveRecords(ConfigFile(L"custom.data"), m_customCodes);
}

void quorCommonData::ReadIndicatorInfo() {
    m_indicatorsTouched = true;
    ReadRecords(ConfigFile(L"indicator.data"), m_indicators, IndicatorKey);
}

void quorCommonData::SaveIndicatorInfo() {
    if (m_indicatorsTouched) SaveRecords(ConfigFile(L"indicator.data"), m_indicators);
}

// ---- status ring --------------------------------------------------------------------------------

void quorCommonData::postMainframeStatusMessage(unsigned long id, const wchar_t* title, const wchar_t* text) {
    int slot;
    {
        // The lock covers filling the slot and moving on, and is released before the message is
        // posted.
        quor::scoped_lock lock(m_statusLock);
        slot = m_statusPos;
        m_statusId[slot] = id;
        lstrcpynW(m_statusTitle[slot], title && title[0] ? title : L"系统提示", kStatusTitleChars);
        lstrcpynW(m_statusText[slot], text ? text : L"", kStatusTextChars);
        // After the last slot the ring starts again at 0 and overwrites the oldest message.
        m_statusPos = slot + 1 < kStatusSlots ? slot + 1 : 0;
    }
    // Only to a window of this process; without one nothing is posted (a null window would make
    // it a thread message).
    HWND frame = g_mainFrame;
    DWORD pid = 0;
    if (frame && GetWindowThreadProcessId(frame, &pid) && pid == GetCurrentProcessId())
        PostMessageW(frame, WM_STATUS_TEXT, (WPARAM)id, (LPARAM)slot);
}

bool quorCommonData::GetStatusSlot(int slot, std::wstring& title, std::wstring& text, unsigned long& id) {
    if (slot < 0 || slot >= kStatusSlots) return false;
    // Copies are made under the lock that the writer takes, so title, text and id belong to the
    // same message.
    quor::scoped_lock lock(m_statusLock);
    title = m_statusTitle[slot];
    text = m_statusText[slot];
    id = m_statusId[slot];
    return true;
}
