/*
 * Keeps the rows on screen subscribed to ticks and routes window messages to the list that derives
 * from this class. A finished scroll or a show leads to SubscriptionBatch, which subscribes the
 * current table, refreshes it from the store and remembers it as the previous one. Ticks then find
 * their row in the current table, and the derived list draws it. Once the window is found hidden,
 * the subscriptions go back and a flag stops ticks until OnShowWindow clears it and posts for a
 * new batch.
 */
#include "QuoteListModule.h"

#include <algorithm>
#include <cstring>

#include "WorkspaceFrame.h"
#include "quorcommands.h"
#include "quordatacache.h"
#include "quormemoryfactory.h"
#include "quormessages.h"
#include "quorsocketcomm.h"
#include "quorwire.h"

namespace {

tagSubscribeItem TickItem(const tagStockBaseIndex& r, int action, HWND owner) {
    tagSubscribeItem item{};
    item.market = (uint8_t)StockMarket(r);
    item.action = (uint8_t)action;
    // The item is zeroed and the copy stops one short, so the code stays terminated.
    strncpy(item.code, r.code, sizeof item.code - 1);
    item.owner = HwndToWire(owner);
    return item;
}

// Placeholder rows (list index 0xFFFF) are never subscribed.
void AppendItems(std::vector<tagSubscribeItem>& items, const std::vector<tagStockBaseIndex>& records, int action,
                 HWND owner) {
    for (const tagStockBaseIndex& r : records)
        if (r.listPos != 0xFFFF) items.push_back(TickItem(r, action, owner));
}

}  // namespace

const tagStockBaseIndex* StableStockCopy(const tagStockBaseIndex& record) {
    static tagStockBaseIndex ring[1024];
    static LONG next = -1;
    // Starting from -1 the first copy lands in slot 0; the 1025th lands there again. The mask
    // keeps the slot within 0 to 1023 even after the counter turns negative.
    const LONG at = InterlockedIncrement(&next) & 1023;
    ring[at] = record;
    return &ring[at];
}

QuoteListModule::QuoteListModule() {
    ::InitializeCriticalSection(&m_lock);
    queryInterval = kListQueryInterval;
    lastQueryTick = -7200;
}

// Runs after the derived destructors, which may therefore still take the lock.
QuoteListModule::~QuoteListModule() { ::DeleteCriticalSection(&m_lock); }

size_t QuoteListModule::flashCount() {
    Lock();
    // Called with the lock held, so an override needs no locking of its own.
    const size_t n = FlashEntries();
    Unlock();
    return n;
}

bool QuoteListModule::ReadSnapshot(const tagStockBaseIndex& r, tagMARKETDATABase& s) {
    // `s` is only meaningful when this returns true.
    return _dataQuote && r.listPos != 0xFFFF && _dataQuote->GetMarketSnapShotByIndex(StockMarket(r), r.listPos, s) == 1;
}

void QuoteListModule::SubscriptionBatch() {
    // A list that cannot be seen (its page is behind another) still gets page replies and
    // code-list updates: it takes no rows then, gives back what it holds, and leaves the rest to
    // its next showing (OnShowWindow). Taking them would keep every tick of the rows coming to a
    // window nobody sees, with the hidden flag saying they were given back.
    if (!::IsWindowVisible(hwnd)) {
        UnsubscribeVisible();
        m_hiddenUnsubscribed = 1;
        return;
    }
    std::vector<tagSubscribeItem> items;
    items.reserve(m_visibleNew.size() + m_visiblePrev.size());
    AppendItems(items, m_visibleNew, 1, hwnd);
    for (size_t i = 0; i < m_visibleNew.size(); ++i) {
        tagMARKETDATABase s{};
        // Flashing is off: these values come from the store and do not mark a new tick.
        if (ReadSnapshot(m_visibleNew[i], s)) UpdateVisibleRow(i, s, false);
    }
    Repaint();
    // Has to come before m_visiblePrev is overwritten below, or rows that scrolled away would
    // never be given back.
    AppendItems(items, m_visiblePrev, 0, hwnd);
    if (!items.empty()) quor_subscribeHQTick(items.data(), (int)items.size());
    m_visiblePrev = m_visibleNew;
}

void QuoteListModule::UnsubscribeVisible() {
    // What the last batch took (the visible-item table may have moved on since).
    std::vector<tagSubscribeItem> items;
    AppendItems(items, m_visiblePrev, 0, hwnd);
    if (!items.empty()) quor_subscribeHQTick(items.data(), (int)items.size());
    // With the table empty, a second call sends nothing.
    m_visiblePrev.clear();
}

void QuoteListModule::OnTickPush(LPARAM slot) {
    if (!slot || m_hiddenUnsubscribed || !_dataQuote) return;
    if (!::IsWindowVisible(hwnd)) {
        m_hiddenUnsubscribed = 1;
        UnsubscribeVisible();
        return;
    }
    tagItemIndex2 locator = 0;
    // The slot only leads to a locator; market and position together identify the instrument,
    // since the row's position is matched within its market.
    if (!_dataQuote->getMktItemPointerByIndex((unsigned long)slot, &locator)) return;
    const int market = ItemIndex2Market(locator), position = ItemIndex2Position(locator);
    for (size_t i = 0; i < m_visibleNew.size(); ++i) {
        const tagStockBaseIndex& r = m_visibleNew[i];
        if (StockMarket(r) != market || r.listPos != position) continue;
        tagMARKETDATABase s{};
        // The snapshot the locator points to is tried first, the store's record second. If both
        // fail, the row keeps its old values.
        if (_dataQuote->getMktSnapshotFromCache(locator, s) || ReadSnapshot(r, s)) {
            UpdateVisibleRow(i, s, true);
            RepaintVisibleRow(i);
        }
        break;
    }
}

bool QuoteListModule::FlashResetDue() {
    // The comparison is strict: with an interval of 20 and a last reset at tick 100, tick 120 is
    // too early and 121 is due. A true result restarts the interval, so ask once per cycle.
    if (tickCount - m_lastFlashReset <= m_flashInterval) return false;
    m_lastFlashReset = tickCount;
    return true;
}

void QuoteListModule::PostShowStock(LPARAM source) {
    const tagStockBaseIndex* r = SelectedRecord();
    if (!r || !linkedWnd) return;
    ::PostMessageW(linkedWnd, WM_SHOW_STOCK, reinterpret_cast<WPARAM>(StableStockCopy(*r)), source);
}

void QuoteListModule::OpenEnlarged() {
    if (WorkspaceFrame* frame = MainWorkspaceFrame())
        frame->OpenEnlargedPage(L"放大窗口", false, true);
}

LRESULT QuoteListModule::OnCommand(WPARAM wParam, LPARAM lParam) { return quorModuleWnd::OnCommand(wParam, lParam); }

LRESULT QuoteListModule::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    bool handled = false;
    // The derived list goes first and can take over any message, including those below.
    const LRESULT own = OnListMessage(msg, wParam, lParam, &handled);
    if (handled) return own;
    const HWND child = ChildWindow();
    switch (msg) {
    case UWM_PANE_DBLCLK:
        // A click from another window falls through to the base class.
        if (reinterpret_cast<HWND>(wParam) != child) break;
        if (enlargeMode) OpenEnlarged();
        else PostShowStock(1);
        return 1;
    case UWM_PANE_CLICK:
        if (reinterpret_cast<HWND>(wParam) != child) break;
        ::SetFocus(child);
        PostShowStock(4);
        return 1;
    case WM_KEY_FORWARD:
        if (child) ::PostMessageW(child, msg, wParam, lParam);
        return 1;
    case UWM_SCROLL_END:
        SubscriptionBatch();
        return 1;
    case WM_SOCKET_DATA:
        if (wParam == cmd_listsort) {
            // The block is ours to release on every path.
            if (char* block = reinterpret_cast<char*>(lParam)) {
                // A negative size is raised to 0 before the cast, which would otherwise make it
                // huge. OnPageReply only borrows the bytes: the block is released right after, so
                // it must copy what it keeps.
                OnPageReply(reinterpret_cast<const uint8_t*>(block), (size_t)std::max(0L, quor_memory_size(block)));
                quor_memory_release(block);
            }
        } else if (wParam == cmd_marketsubscribe || wParam == cmd_publishmarket) {
            // Here lParam is a slot number, not a block, so nothing is released.
            OnTickPush(lParam);
        }
        return 1;
    case WM_SHOW_STOCK:
        if (child) {
            ::SetFocus(child);
            ::SetCapture(child);
            ::ReleaseCapture();
        }
        return 1;
    case WM_LIST_RELAY:
        if (linkedWnd) ::PostMessageW(linkedWnd, WM_LIST_RELAY, 0, 0);
        return 1;
    default:
        break;
    }
    return quorModuleWnd::OnMessage(msg, wParam, lParam);
}

void QuoteListModule::OnSize(long w, long h) {
    // Leaves one pixel free at the left, right and bottom: 200 by 100 gives a child of 198 by 99.
    // The clamp covers a module smaller than that margin.
    if (const HWND child = ChildWindow()) ::MoveWindow(child, 1, 0, std::max(0L, w - 2), std::max(0L, h - 1), TRUE);
}

void QuoteListModule::OnShowWindow(int show) {
    // `show` is not looked at. If the window is still hidden when the posted message arrives,
    // SubscriptionBatch sets the flag again.
    if (m_hiddenUnsubscribed) {
        m_hiddenUnsubscribed = 0;
        ::PostMessageW(hwnd, UWM_SCROLL_END, 0, 0);
    }
    OnShown(show);
}
