#pragma once
// What the two quote-list modules (CQuorBasicList and CQuorBasicMutilList) share: the visible-item
// tables and their tick subscriptions, giving them back while hidden, resolving a pushed tick to
// the visible row it belongs to, the flash map's lock, the messages both handle alike (keys, picks,
// the relay, page replies and ticks) and the enlarged page of the main view. The modules add their
// grids, rows and cells.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ListCells.h"
#include "quorModuleWnd.h"
#include "quorrecords.h"

constexpr int kListGridId = 0x8801;
constexpr int kMaxVisibleItems = 100;
constexpr int kListQueryInterval = 300;   // module ticks (30 s) between requests of a price-sorted list
constexpr int kListFlashTicks = 20;       // module ticks (2 s) a flash stays
constexpr COLORREF kListFlashColour = 0x41264A;

// A copy of an instrument record that stays valid for the life of the process: what a list posts
// with WM_SHOW_STOCK. The receiver reads it (copy what you keep) and frees nothing. Copies live
// in a ring of 1024; a receiver handles its message long before the ring comes round.
const tagStockBaseIndex* StableStockCopy(const tagStockBaseIndex& record);

class QuoteListModule : public quorModuleWnd {
public:
    QuoteListModule();
    ~QuoteListModule() override;

    int enlargeMode = 0;   // set by the main view for all its lists

    const std::vector<tagStockBaseIndex>& visibleItems() const { return m_visibleNew; }
    const std::vector<tagStockBaseIndex>& subscribedItems() const { return m_visiblePrev; }
    bool firstPagePending() const { return m_firstPagePending != 0; }
    bool hiddenUnsubscribed() const { return m_hiddenUnsubscribed != 0; }
    size_t flashCount();

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnSize(long width, long height) override;
    void OnShowWindow(int show) override;
    void OnCreate() override {}
    void OnEnvReset() override {}
    void OnPaint(HDC) override {}

    // A page reply of cmd_listsort (the block's bytes).
    virtual void OnPageReply(const uint8_t* data, size_t length) = 0;
    // A pushed tick (a slot of the store's snapshot ring): the visible row of its instrument is
    // updated with flashing on and repainted. A hidden module gives its subscriptions back
    // instead, once, and takes no more ticks until it shows again.
    void OnTickPush(LPARAM slot);
    // New subscriptions for the visible-item table, the visible rows refreshed from the store, the
    // previous table given back; the previous table becomes the new one.
    void SubscriptionBatch();
    virtual void ResetFlashes() = 0;

protected:
    // The grid window (moved with the module, receiving keys and focus).
    virtual HWND ChildWindow() const = 0;
    // The record of the selected row, null when none.
    virtual const tagStockBaseIndex* SelectedRecord() const = 0;
    // Refreshes visible row i of the tables from `s` when the row still holds m_visibleNew[i].
    virtual void UpdateVisibleRow(size_t i, const tagMARKETDATABase& s, bool flash) = 0;
    virtual void Repaint() = 0;
    // Repaints what a tick changed in visible row i (the whole list unless a module does less).
    virtual void RepaintVisibleRow(size_t) { Repaint(); }
    // Messages only one of the modules handles; *handled stays false for the others.
    virtual LRESULT OnListMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) = 0;
    // After a show that did not need a new batch too (the watch list reloads here).
    virtual void OnShown(int) {}

    void UnsubscribeVisible();
    // The flash due: at most every m_flashInterval ticks.
    bool FlashResetDue();
    void PostShowStock(LPARAM source);
    void OpenEnlarged();
    static bool ReadSnapshot(const tagStockBaseIndex& r, tagMARKETDATABase& s);

    // Flash-map lock: the row update enters rows and the time cycle resets them.
    void Lock() { ::EnterCriticalSection(&m_lock); }
    void Unlock() { ::LeaveCriticalSection(&m_lock); }
    virtual size_t FlashEntries() const = 0;

    std::vector<tagStockBaseIndex> m_visibleNew, m_visiblePrev;
    int m_firstPagePending = 1;
    int m_hiddenUnsubscribed = 0;
    int m_flashInterval = kListFlashTicks;
    int m_lastFlashReset = 0;
    ListColours m_colours{};

private:
    CRITICAL_SECTION m_lock;
};
