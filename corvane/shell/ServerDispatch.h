#pragma once
// The replies and pushes that reach the main frame and are not ticks or minutes: the keep-alive
// reply (server clock, trading times, program version, and the reload of a market whose code
// list changed, one market per keep-alive), the code-list reply of a reload (store, cache file,
// subscriptions, broadcast), the seed and dividend chunks of a reload of market 0 or 1, daily
// history to append to an instrument's file, and the serial replies that go on to the windows
// that asked. Runs on the UI thread; every length, count, market and window the server names is
// checked against the block before use.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "LiveSession.h"
#include "ReferenceCaches.h"

class ServerDispatch {
public:
    explicit ServerDispatch(const LiveSessionHooks& hooks) : m_hooks(hooks) {}

    void setMainFrame(HWND mainFrame) { m_mainFrame = mainFrame; }

    // 0x10003 (at least 260 bytes; a shorter reply is ignored).
    void onMarketInit(const char* reply, size_t size);
    // 0x20001.
    void onCodeList(const char* reply, size_t size);
    // 0x2000A seeds / 0x2000E dividends.
    void onReferenceChunk(uint32_t command, const char* chunk, size_t size);
    // 0x20021 sent to the main frame.
    void onDailyHistory(const char* reply, size_t size);
    // 0x20031.
    void onSerialReply(const char* reply, size_t size);
    // 0x20009 asked again for master codes the start-up never heard of.
    void onMasterCodes(const char* reply, size_t size);
    // 0x2000D asked again likewise for the finance base.
    void onFinanceBase(const char* reply, size_t size);
    // 0x2000B chunks asked again likewise for the index components.
    void onComponentChunk(const char* chunk, size_t size);

    // The market whose reload is waiting for its code list, or -1.
    int reloadingMarket() const { return m_reloadMarket; }

private:
    // What the keep-alives asked of one market's code list.
    struct MarketReload {
        uint32_t version = 0;      // the announced version the last reload was started for
        bool answered = false;     // its full code list came (whatever version it carried)
        unsigned failures = 0;     // reloads in a row that brought no usable list
        uint64_t notBeforeMs = 0;  // after a failure: no new attempt before then
    };

    uint64_t NowMs() const;
    bool NeedsReload(int market, uint32_t announced) const;
    void StartReload(int market, uint32_t announced);
    void ReloadFailed(int market);
    void RefreshReferenceData();
    void ReferenceArrived(int family);   // 0 seeds, 1 dividends
    void ReferenceCame(unsigned bit);    // a kReference* bit

    const LiveSessionHooks& m_hooks;
    HWND m_mainFrame = nullptr;
    int m_reloadMarket = -1;
    uint64_t m_reloadStartedMs = 0;
    ChunkAccumulator m_components;        // index components asked again, gathering
    unsigned m_referenceAsks = 0;         // reference refreshes asked for while some is missing
    uint64_t m_referenceNotBeforeMs = 0;  // the next one not before then
    static constexpr int kMarkets = 30;   // the store's market slots
    MarketReload m_reloads[kMarkets];
    uint32_t m_promptedVersion = 0;
    bool m_chunkData[2] = {};   // seeds, dividends: a chunk with data arrived in this refresh
};

// Queues a market-wide item (action 2 subscribe again, 3 reset, 4 reloaded; empty code) to the
// tick, minute and both money-flow subscription queues.
void queueMarketWide(int market, uint8_t action);

// The display name of a market for status texts: the market table's name for 0..17, "市场N" beyond.
std::wstring marketDisplayName(int market);

// Posts the message to every descendant of `window`, depth first, children before their parent;
// then to the window itself when includeSelf is set or it is not `mainFrame`.
void broadcastToChildren(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool includeSelf, HWND mainFrame);
// broadcastToChildren for every child of the main frame and of each page window (a window reached
// twice gets the message once), then the main frame itself when includeSelf is set.
void broadcastToAllWindows(HWND mainFrame, UINT message, WPARAM wParam, LPARAM lParam, bool includeSelf,
                           const std::vector<HWND>& pageWindows);
