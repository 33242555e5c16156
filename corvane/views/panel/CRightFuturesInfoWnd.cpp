/*
 * Shows one instrument from two sources: a tick history asked for over the socket and live pushes
 * for its subscribed code. OnShowStock sets m_current, resets the state kept per instrument and
 * moves the subscriptions; the 50 ms timer then sends the history request. Until the answer comes,
 * OnPush displays ticks and also keeps them in m_pending; OnTickHistory lists the history and then
 * the pending ticks newer than it. A hidden panel drops its subscriptions at the next push, and
 * OnShowWindow posts a message that takes them up again.
 */
#include "CRightFuturesInfoWnd.h"

#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <string>

#include "PanelRules.h"
#include "SkinHelpers.h"
#include "quorcommands.h"
#include "quordatacache.h"
#include "quormathbase.h"
#include "quormemoryfactory.h"
#include "quormessages.h"
#include "quorsocketcomm.h"
#include "quorwire.h"

using panel::KindOf;
using panel::MarketOf;

namespace {

constexpr const wchar_t* kRed = L"minute_chart_frame_wnd_right_red_style";
constexpr const wchar_t* kGreen = L"minute_chart_frame_wnd_right_green_style";
constexpr const wchar_t* kText = L"minute_chart_frame_wnd_right_text_style";
constexpr const wchar_t* kLargeRed = L"minute_chart_frame_wnd_right_large_red_style";
constexpr const wchar_t* kLargeGreen = L"minute_chart_frame_wnd_right_large_green_style";
constexpr const wchar_t* kLargeText = L"minute_chart_frame_wnd_right_large_text_style";
constexpr const wchar_t* kLeftLargeRed = L"minute_chart_frame_wnd_left_large_red_style";
constexpr const wchar_t* kLeftLargeGreen = L"minute_chart_frame_wnd_left_large_green_style";
constexpr const wchar_t* kLeftLargeText = L"minute_chart_frame_wnd_left_large_text_style";
constexpr const wchar_t* kIndexItemStyle = L"position_data_wnd_exponent_index_item_style";
constexpr const wchar_t* kGrayStyle = L"position_data_wnd_exponent_text_style_gray";

enum StyleSize { kNormal, kLarge, kLeftLarge };

// Columns run from negative to positive, so -5 picks green, 0 the plain text style and 5 red. Rows
// follow the order of StyleSize; a new size needs a new row in the same place.
const wchar_t* StyleFor(int sign, StyleSize size = kNormal) {
    static const wchar_t* const kTable[3][3] = {{kGreen, kText, kRed},
                                                {kLargeGreen, kLargeText, kLargeRed},
                                                {kLeftLargeGreen, kLeftLargeText, kLeftLargeRed}};
    return kTable[size][sign < 0 ? 0 : sign > 0 ? 2 : 1];
}

// The 13 main indices: keys 0..6 in market 0, 7..12 in market 1.
struct IndexEntry { int market; const char* code; };
constexpr IndexEntry kIndexSet[CRightFuturesInfoWnd::kIndexCount] = {
    {0, "000010"}, {0, "000016"}, {0, "000009"}, {0, "000001"}, {0, "000012"}, {0, "000011"}, {0, "000013"},
    {1, "399001"}, {1, "399002"}, {1, "399003"}, {1, "399106"}, {1, "399005"}, {1, "399006"}};

std::wstring Price(int64_t raw, const tagStockBaseIndex& record) {
    wchar_t text[kQuorFormatChars] = L"-";
    FormatPrice(text, raw, &record);
    return text;
}

// Copies a code into a wire field of `room` bytes, always terminated and zero-filled.
void CopyCode(char* out, size_t room, const char* code) {
    memset(out, 0, room);
    // Stopping at room - 1 leaves the last byte at the zero set above; with a room of 15 at most
    // 14 characters are copied.
    const size_t n = strnlen(code, room - 1);
    memcpy(out, code, n);
}

std::wstring Integer(int64_t value) {
    wchar_t text[32];
    swprintf(text, 32, L"%lld", (long long)value);
    return text;
}

// A missing control is skipped, so callers can pass the result of Control unchecked. Without a
// style the control keeps the one it has.
void Put(SkinPlugin* control, const std::wstring& text, const wchar_t* style = nullptr) {
    if (!control) return;
    control->SetText(text.c_str());
    if (style) control->SetStyle(style);
}

// Compares every byte, so a record whose list position or previous close was rebuilt counts as
// different even for the same code. SameKey is the test for identity.
bool SameRecord(const tagStockBaseIndex& a, const tagStockBaseIndex& b) { return memcmp(&a, &b, sizeof a) == 0; }

// The same instrument: market and code (the rest of a record changes when the code lists are built
// again: positions, previous close, names).
bool SameKey(const tagStockBaseIndex& a, const tagStockBaseIndex& b) {
    return MarketOf(a) == MarketOf(b) && strncmp(a.code, b.code, sizeof a.code) == 0;
}

// A damaged tick history is asked again this many 50 ms ticks later, at most this many times per
// instrument shown.
constexpr int kTickRetryTicks = 40;
// 40 ticks of 50 ms make a wait of about 2 seconds. With three retries an instrument is asked for
// at most four times in all.
constexpr int kMaxTickRetries = 3;

// Adapts the quote store to the callback DecodeTickHistory expects; a missing store reports -1,
// the value tested elsewhere here as a failed lookup.
long LookupRecord(int market, int position, tagStockBaseIndex& record, void*) {
    return _dataQuote ? _dataQuote->GetStockByIndex(market, position, record) : -1;
}

}  // namespace

BEGIN_MESSAGE_MAP(CRightFuturesInfoWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_TIMER()
    ON_WM_SHOWWINDOW()
    ON_MESSAGE(WM_UPDATE_STK_INDEX, &CRightFuturesInfoWnd::OnUpdateStkIndex)
    ON_MESSAGE(WM_SOCKET_DATA, &CRightFuturesInfoWnd::OnSocketData)
    ON_MESSAGE(WM_SHOW_STOCK, &CRightFuturesInfoWnd::OnShowStock)
    ON_MESSAGE(WM_SKIN_NOTIFY, &CRightFuturesInfoWnd::OnSkinNotify)
END_MESSAGE_MAP()

const SkinEventRow<CRightFuturesInfoWnd> CRightFuturesInfoWnd::kSkinEvents[] = {
    {L"radio_data_info_share_stock", SKIN_EVENT_RADIO, &CRightFuturesInfoWnd::OnShareRadio},
    {L"radio_data_info_courier_stock", SKIN_EVENT_RADIO, &CRightFuturesInfoWnd::OnCourierRadio},
    {L"radio_data_info_share_corvane", SKIN_EVENT_RADIO, &CRightFuturesInfoWnd::OnShareRadio},
    {L"radio_data_info_courier_corvane", SKIN_EVENT_RADIO, &CRightFuturesInfoWnd::OnCourierRadio},
    {L"static_position_data_wnd_exponent_index_line_*", SKIN_EVENT_BUTTON_DOWN, &CRightFuturesInfoWnd::OnIndexLineHover},
    {nullptr, 0, nullptr}};

CRightFuturesInfoWnd::CRightFuturesInfoWnd() = default;
CRightFuturesInfoWnd::~CRightFuturesInfoWnd() = default;

BOOL CRightFuturesInfoWnd::CreatePanel(CWnd* parent, UINT id) {
    return Create(nullptr, L"control", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), parent, id);
}

// The object frees itself with its window, so it must be made with new and not be used once the
// window is gone.
void CRightFuturesInfoWnd::PostNcDestroy() { delete this; }

// Finds a control by its formatted name and remembers the result until ForgetControls. A missing
// control is remembered as null, so one that appears later stays unseen until the cache is
// cleared. Names that don't fit the buffer make vswprintf return a negative value and are not
// cached.
SkinPlugin* CRightFuturesInfoWnd::Control(const wchar_t* fmt, ...) const {
    if (!m_hWnd) return nullptr;
    wchar_t name[160];
    va_list args;
    va_start(args, fmt);
    const int n = vswprintf(name, 160, fmt, args);
    va_end(args);
    if (n < 0) return nullptr;
    // A search by name walks the whole tree of the window (the tick lines too); a tick asks for
    // some forty controls, so each is searched once and kept (missing ones as null).
    const std::wstring_view key(name, (size_t)n);
    const auto kept = m_controls.find(key);
    if (kept != m_controls.end()) return kept->second;
    SkinPlugin* control = GetPluginByName(m_hWnd, name);
    m_controls.emplace(std::wstring(key), control);
    return control;
}

void CRightFuturesInfoWnd::ForgetControls() { m_controls.clear(); }

int CRightFuturesInfoWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
    WindowManager_Attach(GetSkinStyle(), m_hWnd, L"position_data_wnd");
    // No instrument is set yet at this point, so the first tick normally finds nothing to do and
    // stops the timer; OnShowStock starts it again.
    StartTickTimer();
    SetTimer(kTimerBreadth, 10000, nullptr);
    // Codes not in the store yet are simply absent from the map. RefreshIndices looks them up
    // again when the code lists change.
    m_indices = LookUpIndices();
    return 0;
}

// Builds the map from scratch. Keys remain positions in kIndexSet even when some codes are
// missing, so the line numbers do not shift.
std::map<int, tagStockBaseIndex> CRightFuturesInfoWnd::LookUpIndices() const {
    std::map<int, tagStockBaseIndex> indices;
    for (int key = 0; key < kIndexCount; ++key) {
        tagStockBaseIndex record{};
        if (_dataQuote && _dataQuote->GetIndexAnsi(kIndexSet[key].market, kIndexSet[key].code, record) != -1 &&
            record.code[0])
            indices[key] = record;
    }
    return indices;
}

void CRightFuturesInfoWnd::RefreshIndices() {
    std::map<int, tagStockBaseIndex> fresh = LookUpIndices();
    // The size is compared first because the loop tests only the end of fresh; with equal sizes b
    // cannot run past its own end. Both maps are sorted by key, so pairs line up.
    bool sameSet = fresh.size() == m_indices.size();
    for (auto a = fresh.begin(), b = m_indices.begin(); sameSet && a != fresh.end(); ++a, ++b)
        sameSet = a->first == b->first && SameKey(a->second, b->second);
    // The subscription names market and code only: it is handed over only when those changed.
    const bool resubscribe = m_indexSubscribed && !sameSet;
    // Has to run before m_indices is replaced: SubscribeIndexSet builds its list from that map,
    // and the old codes are the ones to release.
    if (resubscribe) SubscribeIndexSet(0);
    // Replaced even when the codes are unchanged, because the rest of each record, such as the
    // previous close, may be new.
    m_indices = std::move(fresh);
    if (resubscribe) SubscribeIndexSet(1);
}

void CRightFuturesInfoWnd::OnDestroy() {
    KillTimer(kTimerTick);
    m_tickTimerRunning = false;
    KillTimer(kTimerBreadth);
    // Both releases put m_hWnd into their items as the owner and read the stored records, so they
    // come before the maps are cleared and while the handle still exists.
    ReleaseTick();
    SubscribeIndexSet(0);
    m_indices.clear();
    m_pending.clear();
    m_tickLines.clear();   // the skin frees the clones with the window
    ForgetControls();
    CWnd::OnDestroy();
}

// ---- subscriptions ----

void CRightFuturesInfoWnd::HoldTick(const tagStockBaseIndex& record) {
    // The same instrument keeps its subscription, so showing it again sends nothing to the server.
    if (m_subscribed.code[0] && MarketOf(m_subscribed) == MarketOf(record) &&
        strncmp(m_subscribed.code, record.code, sizeof record.code) == 0)
        return;
    ReleaseTick();
    if (!record.code[0]) return;
    tagSubscribeItem item = {};
    item.market = (uint8_t)MarketOf(record);
    item.action = 1;
    CopyCode(item.code, sizeof item.code, record.code);
    item.kind = record.customFlag;
    item.owner = HwndToWire(m_hWnd);
    quor_subscribeHQTick(item);
    m_subscribed = record;
}

void CRightFuturesInfoWnd::ReleaseTick() {
    // An empty code means that nothing is held, which makes a repeated call do nothing.
    if (!m_subscribed.code[0]) return;
    tagSubscribeItem item = {};
    item.market = (uint8_t)MarketOf(m_subscribed);
    item.action = 0;
    CopyCode(item.code, sizeof item.code, m_subscribed.code);
    // Market, code and kind come from the stored copy, not from m_current, which may already be
    // another instrument; the release thus names what was subscribed.
    item.kind = m_subscribed.customFlag;
    item.owner = HwndToWire(m_hWnd);
    quor_subscribeHQTick(item);
    memset(&m_subscribed, 0, sizeof m_subscribed);
}

void CRightFuturesInfoWnd::SubscribeIndexSet(int action) {
    // Both sides are reduced to yes or no, so asking for the state already in force sends nothing.
    if ((action != 0) == (m_indexSubscribed != 0)) return;
    if (!m_indices.empty()) {
        std::vector<tagSubscribeItem> items;
        for (const auto& entry : m_indices) {
            tagSubscribeItem item = {};
            item.market = (uint8_t)MarketOf(entry.second);
            item.action = (uint8_t)action;
            CopyCode(item.code, sizeof item.code, entry.second.code);
            item.kind = entry.second.customFlag;
            item.owner = HwndToWire(m_hWnd);
            items.push_back(item);
        }
        quor_subscribeHQTick(items.data(), (int)items.size());
    }
    // Set even when m_indices was empty and nothing was sent. RefreshIndices then sees the set as
    // subscribed and subscribes the codes once they are found.
    m_indexSubscribed = action ? 1 : 0;
}

void CRightFuturesInfoWnd::SendRequest(unsigned long command, uint8_t first) {
    // Byte 0 holds the caller's value, the market for a tick history and 0 for breadth; the code
    // follows in bytes 1 to 15, cut to 14 characters and zero-filled.
    unsigned char payload[16] = {};
    payload[0] = first;
    CopyCode(reinterpret_cast<char*>(payload + 1), 15, m_current.code);
    quorSocketRequest(m_hWnd, command, payload, sizeof payload, 0);
}

// ---- showing an instrument ----

LRESULT CRightFuturesInfoWnd::OnShowStock(WPARAM wParam, LPARAM lParam) {
    const auto* record = reinterpret_cast<const tagStockBaseIndex*>(wParam);
    ForgetControls();   // found again once per instrument shown, in case the window's controls changed
    m_pending.clear();
    // From here OnPush collects ticks in m_pending until OnTickHistory sets this back to 1.
    m_tickHistory = 0;
    const int mode = (int)lParam;
    if (mode == 1) {
        if (!record) return 0;
        m_current = *record;
        HoldTick(m_current);
    } else if (mode == 2) {
        // Mode 2 shows m_current again without reading wParam. After a pause m_subscribed is
        // empty, so this call subscribes afresh.
        HoldTick(m_current);
    } else if (mode == 21 || mode == 22 || mode == 23) {
        if (!record) return 0;
        if (SameRecord(*record, m_current)) {
            // This path sends no request, so no answer would come to set the flag; left at 0, live
            // ticks would go on collecting in m_pending.
            m_tickHistory = 1;
            return 1;
        }
        m_current = *record;
        HoldTick(m_current);
    }
    const int kind = KindOf(m_current);
    if (kind == 3) {
        static const wchar_t* const kBreadth[] = {
            L"static_entrust_differ_num_exponent", L"static_entrust_ratio_num_exponent",
            L"static_entrust_buy_volume_num_exponent", L"static_entrust_sell_volume_num_exponent",
            L"static_increase_number_num_exponent", L"static_flat_number_num_exponent",
            L"static_decrease_number_num_exponent"};
        // Old figures are replaced by a dash until the answer comes. Only the first two controls
        // get a style back, since OnBreadth colours just those by sign.
        for (int i = 0; i < 7; ++i) Put(Control(L"%ls", kBreadth[i]), L"-", i < 2 ? kText : nullptr);
        if (m_current.code[0]) SendRequest(cmd_marketbreadth, 0);
    }
    m_previous = m_current;
    SwitchLayout(kind);
    ClearTickLines();
    // A history that arrives later belongs to this instrument only; its time starts afresh.
    m_lastHistoryTime = 0;
    // Starts zeroed, so if the store has nothing for this instrument a blank snapshot is displayed
    // and the previous one's values do not stay.
    tagMARKETDATABase snapshot{};
    if (m_current.code[0] && _dataQuote)
        _dataQuote->GetMarketSnapShotByIndex(MarketOf(m_current), m_current.listPos, snapshot);
    DisplaySnapshot(snapshot, 0, 0);
    m_tickRequestSent = 0;
    // An empty request makes the next tick copy m_current and the one after it send. Paging
    // quickly resets this each time, so instruments passed within that delay are not asked for.
    memset(&m_tickRequest, 0, sizeof m_tickRequest);
    m_tickRetries = 0;
    m_tickRetryCountdown = 0;
    m_historyOwed = 0;
    m_liveLines.clear();
    StartTickTimer();
    if (kind == 3 && !m_indexSubscribed) SubscribeIndexSet(1);
    else if (kind != 3 && m_indexSubscribed) SubscribeIndexSet(0);
    return 0;
}

void CRightFuturesInfoWnd::SwitchLayout(int kind) {
    int index;
    const wchar_t* suffix;
    if (!panel::LayoutForKind(kind, &index, &suffix)) return;
    if (index != m_layoutIndex) {
        ForgetControls();
        // Found through m_suffix, which still names the old layout; the suffix may therefore be
        // overwritten only after this block. With m_layoutIndex below 0 there is no old layout to
        // hide.
        SkinPlugin* old = m_layoutIndex >= 0 ? Control(L"layout_position_data_wnd_%ls", m_suffix) : nullptr;
        SkinPlugin* now = Control(L"layout_position_data_wnd_%ls", suffix);
        if (old && old != now) old->SetVisible(FALSE);
        if (now) now->SetVisible(TRUE);
        Plugin_Redraw(old, 0);
        Plugin_Redraw(now, 0);
        m_layoutIndex = index;
    }
    wcsncpy(m_suffix, suffix, 19);
    // wcsncpy adds no terminator when the suffix fills all 19 places, so it is written here.
    m_suffix[19] = 0;
}

void CRightFuturesInfoWnd::ClearTickLines() {
    for (auto& line : m_tickLines) Plugin_Delete(line.second);
    m_tickLines.clear();
}

// ---- timers, visibility, code lists ----

void CRightFuturesInfoWnd::StartTickTimer() {
    if (m_tickTimerRunning || !m_hWnd) return;
    // If SetTimer fails the flag stays false, and the next call tries again.
    m_tickTimerRunning = SetTimer(kTimerTick, 50, nullptr) != 0;
}

// A tick does something while the request is still to be copied from the instrument shown, to be
// sent, or to be sent again.
bool CRightFuturesInfoWnd::TickTimerIdle() const {
    // With no request copied yet, the timer is idle only if no instrument is set. Once sent, it
    // stays needed just while a retry is counting down.
    if (!m_tickRequest.code[0]) return !m_current.code[0];
    return m_tickRequestSent && m_tickRetryCountdown <= 0;
}

void CRightFuturesInfoWnd::OnTimer(UINT_PTR id) {
    if (id == kTimerTick) {
        // Each tick takes one step: copy the instrument, then send the request, then count down to
        // a retry if OnTickHistory has set one.
        if (!m_tickRequest.code[0]) {
            m_tickRequest = m_current;
        } else if (!m_tickRequestSent) {
            SendRequest(cmd_marketprev100, (uint8_t)MarketOf(m_current));
            m_tickRequestSent = 1;
        } else if (m_tickRetryCountdown > 0 && --m_tickRetryCountdown == 0) {
            ++m_tickRetries;
            SendRequest(cmd_marketprev100, (uint8_t)MarketOf(m_current));
        }
        // Asked and not to be asked again: the ticks until the next instrument would do nothing.
        if (TickTimerIdle()) {
            KillTimer(kTimerTick);
            m_tickTimerRunning = false;
        }
    } else if (id == kTimerBreadth) {
        if (m_current.code[0] && IsWindowVisible() && KindOf(m_current) == 3) SendRequest(cmd_marketbreadth, 0);
    }
    CWnd::OnTimer(id);
}

void CRightFuturesInfoWnd::OnShowWindow(BOOL show, UINT status) {
    CWnd::OnShowWindow(show, status);
    if (show == 1) {
        // Posted, because WM_SHOWWINDOW arrives before the window is actually visible, and OnPush
        // would pause again if it still found the panel hidden.
        if (m_paused) PostMessageW(WM_SHOW_STOCK, reinterpret_cast<WPARAM>(&m_current), 2);
        m_paused = 0;
    }
}

LRESULT CRightFuturesInfoWnd::OnUpdateStkIndex(WPARAM, LPARAM) {
    // Runs before the early returns, as the index records must be renewed even when no instrument
    // is shown.
    RefreshIndices();
    if (!m_current.code[0] || !_dataQuote) return 1;
    tagStockBaseIndex fresh{};
    if (_dataQuote->GetIndexAnsi(MarketOf(m_current), m_current.code, fresh) == -1 || !fresh.code[0]) return 1;
    // Rebuilt lists can move an instrument. OnPush compares positions with m_current.listPos, so
    // an old record would miss its own ticks or take another's.
    m_current = fresh;
    PostMessageW(WM_SHOW_STOCK, reinterpret_cast<WPARAM>(&m_current), 2);
    return 0;
}

// ---- data ----

LRESULT CRightFuturesInfoWnd::OnSocketData(WPARAM wParam, LPARAM lParam) {
    const unsigned long command = (unsigned long)wParam;
    if (command == cmd_marketsubscribe || command == cmd_publishmarket) {
        // For these two commands lParam is a slot in the quote store, not a memory block, so it
        // must not reach the release below.
        OnPush(lParam);
        return 0;
    }
    char* block = reinterpret_cast<char*>(lParam);
    if (command == cmd_marketprev100) {
        const long size = block ? quor_memory_size(block) : 0;
        OnTickHistory(reinterpret_cast<const unsigned char*>(block), size > 0 ? (size_t)size : 0);
    } else if (command == cmd_marketbreadth) {
        const long size = block ? quor_memory_size(block) : 0;
        OnBreadth(reinterpret_cast<const unsigned char*>(block), size > 0 ? (size_t)size : 0);
    }
    // The handlers only read the block. It is released here after they return, and also when the
    // command is one this panel does not handle.
    if (block) quor_memory_release(block);
    return 0;
}

void CRightFuturesInfoWnd::OnPush(LPARAM slot) {
    if (!slot || m_paused) return;
    // Hiding is noticed at the first push that follows. The subscriptions are dropped once, and
    // m_paused keeps later pushes from repeating this until OnShowWindow clears it.
    if (!IsWindowVisible()) {
        ReleaseTick();
        memset(&m_previous, 0, sizeof m_previous);
        SubscribeIndexSet(0);
        m_paused = 1;
        return;
    }
    if (!m_current.code[0] || !_dataQuote) return;
    tagItemIndex2 locator = 0;
    if (!_dataQuote->getMktItemPointerByIndex((unsigned long)slot, &locator)) return;
    const int market = ItemIndex2Market(locator), position = ItemIndex2Position(locator);
    tagStockBaseIndex record{};
    tagMARKETDATABase snapshot{};
    // Done for every pushed instrument before the filter on m_current, because index pushes update
    // their lines whatever code is being shown.
    if (_dataQuote->GetStockByIndex(market, position, record) != -1 &&
        _dataQuote->GetMarketSnapShotByIndex(market, position, snapshot) != -1)
        UpdateIndexLine(record, snapshot);
    if (market != MarketOf(m_current) || position != m_current.listPos) return;
    if (!_dataQuote->getMktSnapshotFromCache(locator, snapshot)) return;
    if (m_tickHistory) {
        DisplaySnapshot(snapshot, 1, snapshot.time > m_lastHistoryTime ? 1 : 0);
        // Listed now; listed again after the history when the history asked again arrives.
        if (m_historyOwed) {
            // Drops the oldest tick at the limit, so the buffer holds at most kMaxTickLines of the
            // newest ones.
            if (m_liveLines.size() >= (size_t)kMaxTickLines) m_liveLines.erase(m_liveLines.begin());
            m_liveLines.push_back(snapshot);
        }
    } else {
        DisplaySnapshot(snapshot, 1, 0);
        // Only the newest ticks can make it into the list once the history arrives.
        if (m_pending.size() >= (size_t)kMaxTickLines) m_pending.erase(m_pending.begin());
        m_pending.push_back(snapshot);
    }
}

void CRightFuturesInfoWnd::OnTickHistory(const unsigned char* data, size_t size) {
    const panel::TickHistory history =
        panel::DecodeTickHistory(data, size, MarketOf(m_current), m_current.listPos, &LookupRecord, nullptr);
    // A sound answer for the instrument shown before (it asked, then the user moved on) is
    // dropped: the current instrument's own answer is still to come. Any other answer is the
    // current instrument's: an empty one counts as answered, a damaged one too (the live ticks
    // must not wait for it), and the history is then asked again.
    if (history.otherInstrument) return;
    if (m_historyOwed) {
        // The ticks listed since the damaged answer go back behind the history now arriving.
        ClearTickLines();
        // The live lines were received before anything now pending, so they go in front to keep
        // the ticks in order of arrival.
        m_pending.insert(m_pending.begin(), m_liveLines.begin(), m_liveLines.end());
        m_liveLines.clear();
        m_historyOwed = 0;
    }
    m_tickHistory = 1;
    const int kind = KindOf(m_current);
    for (const tagMARKETDATABase& s : history.snapshots) AddTickLine(s, kind);
    // Must be set before FlushPending, which uses it to leave out ticks the history already holds.
    // An empty history leaves the earlier value.
    if (!history.snapshots.empty()) m_lastHistoryTime = history.snapshots.back().time;
    const bool askAgain = history.damaged && m_tickRetries < kMaxTickRetries;
    // Copied before FlushPending empties m_pending; otherwise these ticks would be lost when the
    // next answer clears the list.
    if (askAgain) m_liveLines = m_pending;   // listed now, and again after the next answer
    FlushPending();
    if (askAgain) {
        m_historyOwed = 1;
        m_tickRetryCountdown = kTickRetryTicks;
        StartTickTimer();
    }
}

void CRightFuturesInfoWnd::FlushPending() {
    const int kind = KindOf(m_current);
    // A tick with the same time as the last history entry counts as already listed: with 1000 as
    // that time, 1000 is skipped and 1001 added.
    for (const tagMARKETDATABase& s : m_pending)
        if (s.time > m_lastHistoryTime) AddTickLine(s, kind);
    m_pending.clear();
    Plugin_Redraw(Control(L"layout_position_data_wnd_%ls", m_suffix), 0);
}

void CRightFuturesInfoWnd::OnBreadth(const unsigned char* data, size_t size) {
    panel::Breadth b;
    // An answer that does not parse for the current code changes nothing on screen.
    if (!panel::ParseBreadth(data, size, m_current.code, &b)) return;
    const int sign = panel::Sign(b.bids, b.asks);
    Put(Control(L"static_entrust_differ_num_exponent"), panel::BreadthRatioText(b.bids, b.asks), StyleFor(sign));
    Put(Control(L"static_entrust_ratio_num_exponent"), Integer((b.bids - b.asks) / 100), StyleFor(sign));
    // Integer division drops the remainder, so 12345 is shown as 123.
    Put(Control(L"static_entrust_buy_volume_num_exponent"), Integer(b.bids / 100));
    Put(Control(L"static_entrust_sell_volume_num_exponent"), Integer(b.asks / 100));
    Put(Control(L"static_increase_number_num_exponent"), Integer(b.up));
    Put(Control(L"static_flat_number_num_exponent"), Integer(b.flat));
    Put(Control(L"static_decrease_number_num_exponent"), Integer(b.down));
    Plugin_Redraw(Control(L"layout_position_data_wnd_exponent"), 0);
}

// ---- index lines ----

void CRightFuturesInfoWnd::UpdateIndexLine(const tagStockBaseIndex& record, const tagMARKETDATABase& snapshot) {
    for (const auto& entry : m_indices) {
        // Matched by market and code, since list positions can differ between the stored record
        // and a newer one. An instrument outside the set falls through without touching a line.
        if (!SameKey(entry.second, record)) continue;
        const int line = entry.first + 1;
        // Colour, sign and change all from the same previous close: the snapshot's (today's),
        // the list's copy only when the snapshot has none.
        const int32_t preClose = snapshot.preClose ? (int32_t)snapshot.preClose : record.preClose;
        const int sign = panel::Sign(snapshot.last, preClose);
        Put(Control(L"static_position_data_wnd_exponent_index_line_%d_1", line), record.wname);
        Put(Control(L"static_position_data_wnd_exponent_index_line_%d_2", line), Price(snapshot.last, record),
            StyleFor(sign));
        // Widened before subtracting so that the difference cannot overflow 32 bits.
        const int64_t change = (int64_t)snapshot.last - preClose;
        std::wstring text = Price(change, record);
        // An unchanged price gets a plus as well, but text that already starts with a dash is left
        // alone.
        if (snapshot.last >= preClose && text[0] != L'-') text = L"+" + text;
        Put(Control(L"static_position_data_wnd_exponent_index_line_%d_3", line), text, StyleFor(sign));
        Plugin_Redraw(Control(L"layout_position_data_wnd_exponent_index_list_%d", line), 0);
        return;
    }
}

LRESULT CRightFuturesInfoWnd::OnIndexLineHover(SkinPlugin* control, int, int) {
    SkinPlugin* line = control ? control->GetParentPlugin() : nullptr;
    SkinPlugin* list = line ? line->GetParentPlugin() : nullptr;
    if (!list) return 0;
    // Takes the highlight off the sibling lines first, so that the line set below is the only one
    // marked in this list.
    for (int i = 0; i < list->GetChildCount(); ++i) {
        SkinPlugin* child = list->GetChildAt(i);
        if (child && wcscmp(child->GetStyleName(), kIndexItemStyle) == 0) {
            child->ResetStyle();
            Plugin_Redraw(child, 0);
        }
    }
    line->SetStyle(kIndexItemStyle);
    Plugin_Redraw(line, 0);
    return 0;
}

// ---- the bottom tabs ----

void CRightFuturesInfoWnd::ShowBottomPart(const wchar_t* suffix, bool info) {
    SkinPlugin* infoPart = Control(L"layout_bottom_info_part_%ls", suffix);
    SkinPlugin* courier = Control(L"layout_bottom_courier_part_%ls", suffix);
    // The two parts always get opposite visibility, so one tab's content replaces the other's.
    if (infoPart) infoPart->SetVisible(info);
    if (courier) courier->SetVisible(!info);
    Plugin_Redraw(infoPart, 0);
    Plugin_Redraw(courier, 0);
}

LRESULT CRightFuturesInfoWnd::OnShareRadio(SkinPlugin* control, int param1, int) {
    // The button's own name selects the layout: one containing "_corvane" switches the corvane
    // parts, any other the stock parts. Nothing happens when param1 is 0.
    if (param1) ShowBottomPart(wcsstr(control->GetName(), L"_corvane") ? L"corvane" : L"stock", true);
    return 0;
}

LRESULT CRightFuturesInfoWnd::OnCourierRadio(SkinPlugin* control, int param1, int) {
    if (param1) ShowBottomPart(wcsstr(control->GetName(), L"_corvane") ? L"corvane" : L"stock", false);
    return 0;
}

LRESULT CRightFuturesInfoWnd::OnSkinNotify(WPARAM wParam, LPARAM lParam) {
    return DispatchSkinEvent(this, kSkinEvents, wParam, lParam);
}

// ---- keys ----

BOOL CRightFuturesInfoWnd::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->hwnd == m_hWnd && m_keyTarget) {
        if (pMsg->message == WM_KEYDOWN) {
            // -1 stands for a key that is not forwarded; 0 cannot, as it is the mode sent for
            // Backspace and Esc.
            LPARAM mode = -1;
            switch (pMsg->wParam) {
            case VK_BACK: case VK_ESCAPE: mode = 0; break;
            case VK_RETURN: case VK_F5: mode = 2; break;
            case VK_PRIOR: mode = 22; break;
            case VK_NEXT: mode = 23; break;
            default: break;
            }
            // The message carries the address of m_current, not a copy, so the receiver sees the
            // instrument as it is when the message is handled.
            if (mode >= 0) ::PostMessageW(m_keyTarget, WM_SHOW_STOCK, reinterpret_cast<WPARAM>(&m_current), mode);
        }
        switch (pMsg->message) {
        case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK:
            // Keys are forwarded only when addressed to this window, so a click has to bring the
            // focus here first.
            if (::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
            break;
        default: break;
        }
    }
    return CWnd::PreTranslateMessage(pMsg);
}
