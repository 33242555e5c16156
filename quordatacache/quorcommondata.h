#pragma once
// quorCommonData: the user's own data beside the market data: the watch list, trading accounts
// with their margin and commission entries, custom codes, indicator settings, the drawing-tool
// palette state shared by the main program and the chart panes, and the ring of status messages
// for the main frame. One instance per process (_commonData), used on the user-interface thread
// except postMainframeStatusMessage, which any thread may call.
//
// Files live in "<home><user>\config\" (account.data, custom.data, indicator.data) and in
// __optionalStockConfig__ (the watch list). Every rewrite goes to a temporary file that is then
// renamed over the old one, so a failed rewrite leaves the old file as it was. At destruction a
// file is saved only when its data was loaded or changed in this run.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "quordatacache.h"
#include "userfiles.h"

#pragma pack(push, 1)
// One custom code (1317 bytes in custom.data); key "%d_%s" of id and code.
struct tagCustomCodeData {
    char code[49];
    int32_t id;
    uint8_t rest[1264];
};

// One indicator setting (140 bytes in indicator.data); key: the name at offset 0.
struct tagIndicatorInfo {
    char name[140];
};
#pragma pack(pop)

static_assert(sizeof(tagCustomCodeData) == 1317 && offsetof(tagCustomCodeData, id) == 49, "custom code record");
static_assert(sizeof(tagIndicatorInfo) == 140, "indicator record");

// The drawing-tool fields that the main program and the chart panes read and write directly;
// they open quorCommonData, so their offsets are fixed.
struct quorDrawToolState {
    int32_t m_bDrawArmed = 0;         // 1 while a palette tool waits to be used in a pane
    int32_t m_bDrawErase = 0;         // with the armed flag: the next click deletes a drawn object
    int32_t m_nDrawType = -1;         // tool type of the palette button
    uint32_t m_crDrawColor = 0x00FFFF00;
    RECT m_rcToolWindow = {};         // the palette, screen coordinates
    RECT m_rcSecond = {};             // width and height read by the history chart
    HWND m_hToolWindow = nullptr;
};
static_assert(offsetof(quorDrawToolState, m_nDrawType) == 8 && offsetof(quorDrawToolState, m_crDrawColor) == 12 &&
              offsetof(quorDrawToolState, m_rcToolWindow) == 16 && offsetof(quorDrawToolState, m_rcSecond) == 32 &&
              offsetof(quorDrawToolState, m_hToolWindow) == 48, "drawing-tool fields");

enum { kStatusSlots = 300, kStatusTextChars = 100, kStatusTitleChars = 50 };

class QUORDATA_API quorCommonData : public quorDrawToolState {
public:
    quorCommonData();
    ~quorCommonData();
    quorCommonData(const quorCommonData&) = delete;
    quorCommonData& operator=(const quorCommonData&) = delete;

    // Writes a new GUID "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" into out (room for 39 bytes):
    // its length, 38; 0 for a null buffer or when no GUID can be had.
    static int GenerateGUID(char* out);

    // Watch list: 0 ok, 1 failed. The load creates a missing file empty; lines of 1 to 255
    // characters are entries, other lines are skipped.
    int GetOptStock();
    int UpdateOptStock();
    int AddOptStock(std::string entry);   // appended unless present; taken back on failure
    int DelOptStock(std::string entry);   // the first equal entry; put back at the end on failure
    int SearchOptStock(std::string entry);
    // Windows that show something of the watch list: each gets WM_WATCH_LIST_CHANGED (posted)
    // after every change of the list, whichever view made it. A window removes itself before it
    // is destroyed; one that is gone by then is passed over.
    void AddWatchListener(HWND window);
    void RemoveWatchListener(HWND window);

    void ReadTradingAccount();
    void saveTradingAccount();
    void readCustomCode();
    void saveCustomCode();
    void ReadIndicatorInfo();
    void SaveIndicatorInfo();

    // The entry of an instrument in an account (empty name: the default test account of its
    // kind): 1 with the entry copied, 0 otherwise.
    int getMarginCommission(const tagStockBaseIndex* stock, tagMarginCommissionData* out, const char* account);
    // The instrument's conversion rate in an account: -1 unknown account (or kind 2 without
    // entries), 1 when the account has none for it.
    double GetConversionRate(const tagStockBaseIndex* stock, const char* account);
    // Adds a default entry for a futures product to every futures account that lacks one.
    void AddFutureCode(int market, int type, const char* product);

    // Stores the message in the next of 300 slots (title "系统提示" when null or empty; both cut to
    // their slots, a null text stored empty) and posts WM_STATUS_TEXT (wParam id, lParam slot) to
    // the main frame when it is a window of this process.
    void postMainframeStatusMessage(unsigned long id, const wchar_t* title, const wchar_t* text);
    // The slot's title and text (copies); false for a slot outside the ring.
    bool GetStatusSlot(int slot, std::wstring& title, std::wstring& text, unsigned long& id);

    std::list<std::string> m_optStock;   // the watch list, read directly by the main program

private:
    using Entries = TradingEntries;
    void WatchListChanged() const;
    std::vector<HWND> m_watchListeners;
    std::wstring ConfigFile(const wchar_t* name) const;
    static std::string EntryKey(int kind, int market, int type, const char* code);

    std::map<std::string, tagTradingAccount> m_accounts;
    std::map<std::string, Entries> m_accountEntries;
    std::map<std::string, tagCustomCodeData> m_customCodes;
    std::map<std::string, tagIndicatorInfo> m_indicators;
    bool m_accountsTouched = false;     // loaded or changed in this run
    bool m_customTouched = false;
    bool m_indicatorsTouched = false;

    quor::critical_section m_statusLock;
    int m_statusPos = 0;
    wchar_t m_statusText[kStatusSlots][kStatusTextChars];
    wchar_t m_statusTitle[kStatusSlots][kStatusTitleChars];
    unsigned long m_statusId[kStatusSlots];
};

// The main frame that receives the status messages (set once by the main frame).
QUORDATA_C void quorMainFrameDataCache(HWND mainFrame);
QUORDATA_C HWND quorGetMainFrameDataCache();

// Writes bytes to a temporary file beside `path` and renames it over `path`: true when the new
// file is in place; on failure the old file is untouched. Exported for the other modules' user files.
QUORDATA_API bool quorWriteFileReplacing(const std::wstring& path, const std::string& bytes);

// Test seam: a kill in the middle of saving. When set, the function is asked before each step that
// changes a file (writing the temporary file, renaming it over the old one; the settings helpers'
// single-key writes) and a false answer stops the write there, as a killed process would: nothing
// after it is done and nothing is cleaned up. Null (the default) lets every step run.
using quorWriteStepSeam = bool (*)();
QUORDATA_API void quorSetWriteStepSeam(quorWriteStepSeam seam);
QUORDATA_API bool quorWriteStepAllowed();

// Test seam: told each time the rename over the old file was refused because another program holds
// it, before the wait that follows (attempt counts from 0). Null (the default) does nothing.
using quorReplaceHeldSeam = void (*)(int attempt);
QUORDATA_API void quorSetReplaceHeldSeam(quorReplaceHeldSeam seam);
