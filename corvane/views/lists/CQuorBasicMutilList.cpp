#include "CQuorBasicMutilList.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "CMainFrame.h"
#include "CQuorBasicList.h"
#include "List.h"
#include "ListColumns.h"
#include "ListsortPage.h"
#include "MutilListWnd.h"
#include "quorcommands.h"
#include "quordatacache.h"
#include "quormemoryfactory.h"
#include "quormathbase.h"
#include "quormessages.h"
#include "quorsocketcomm.h"
#include "quorwire.h"

namespace {

struct SectionSpec {
    const wchar_t* title;
    int listType;
};
const SectionSpec kSections[kMutilSections] = {{L" 天津贵金属", 10}, {L" 上海黄金", 9}};

bool SameInstrument(const tagStockBaseIndex& a, const tagStockBaseIndex& b) {
    return StockMarket(a) == StockMarket(b) && strncmp(a.code, b.code, sizeof a.code) == 0;
}

tagSubscribeItem TickItem(const tagStockBaseIndex& r, int action, HWND owner) {
    tagSubscribeItem item{};
    item.market = (uint8_t)StockMarket(r);
    item.action = (uint8_t)action;
    strncpy(item.code, r.code, sizeof item.code - 1);
    item.owner = HwndToWire(owner);
    return item;
}

std::string FlashKey(int listType, int row) {
    char key[32];
    snprintf(key, sizeof key, "%d_%d", listType, row);
    return key;
}

}  // namespace

CQuorBasicMutilList::CQuorBasicMutilList() {
    ::InitializeCriticalSection(&m_lock);
    queryInterval = kListQueryInterval;
    lastQueryTick = -7200;
}

CQuorBasicMutilList::~CQuorBasicMutilList() {
    UnsubscribeVisible();
    for (List* list : m_sections)
        if (list)
            for (int p = 0; p < list->_numRow; ++p)
                delete reinterpret_cast<tagStockBaseIndex*>(static_cast<intptr_t>(list->GetItemData(p)));
    if (m_multi) {
        if (m_multi->m_hWnd) m_multi->DestroyWindow();
        m_multi.reset();   // deletes the sections
    }
    ::DeleteCriticalSection(&m_lock);
}

void CQuorBasicMutilList::SetUp(int, int optionA, int optionB) {
    m_colours = ListEnvColours();
    if (m_multi) return;
    m_multi = std::make_unique<MutilListWnd>();
    m_multi->CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 1, 0, std::max(1, width - 2),
                      std::max(1, height - 1), hwnd, (HMENU)(INT_PTR)kListGridId);
    m_multi->notifyWnd = hwnd;
    // Option A leaves the captions out; option B has no meaning for the stacked sections.
    (void)optionA;
    (void)optionB;
    for (int i = 0; i < kMutilSections; ++i) {
        List* list = new List();
        list->List_Create(WS_CHILD | WS_VISIBLE, RECT{}, nullptr, 0);
        list->List_SetBorderColor(0x383838);
        list->List_SetBkColor(0x171816, 0x171816);
        list->List_SetTitleColor(0x171816, 0x171816);
        list->List_SetTitleFont(L"微软雅黑", 20);
        list->List_SetFont(L"微软雅黑", 19);
        list->List_SetFocusColor(0x1F1F1F);
        list->List_SetCutapartColor(0x383838);
        list->List_SetColumnHeight(33);
        list->List_SetDataHeight(33);
        BuildMultiColumns(*list);
        list->SetListTitle(kSections[i].title);
        list->serverSortId = 0;
        list->serverSortDirection = 1;
        m_sections[i] = list;
        m_multi->AddList(list);
    }
}

List* CQuorBasicMutilList::section(int i) const { return i >= 0 && i < kMutilSections ? m_sections[i] : nullptr; }
int CQuorBasicMutilList::sectionListType(int i) const {
    return i >= 0 && i < kMutilSections ? kSections[i].listType : -1;
}

tagStockBaseIndex* CQuorBasicMutilList::RecordAt(int s, int row) const {
    List* list = section(s);
    if (!list || row < 0 || row >= list->_numRow) return nullptr;
    return reinterpret_cast<tagStockBaseIndex*>(static_cast<intptr_t>(list->GetItemData(row)));
}
const tagStockBaseIndex* CQuorBasicMutilList::rowRecord(int s, int row) const { return RecordAt(s, row); }

size_t CQuorBasicMutilList::flashCount() {
    ::EnterCriticalSection(&m_lock);
    const size_t n = m_flash.size();
    ::LeaveCriticalSection(&m_lock);
    return n;
}

void CQuorBasicMutilList::Repaint() {
    if (m_multi && m_multi->m_hWnd) m_multi->Invalidate(FALSE);
}

void CQuorBasicMutilList::SendListsort(int s) {
    List* list = section(s);
    if (!list) return;
    std::string payload = ListsortRequest(kSections[s].listType, list->serverSortId, list->serverSortDirection);
    quorSocketRequest(hwnd, cmd_listsort, &payload[0], (unsigned long)payload.size(), 0);
}

void CQuorBasicMutilList::RequestPages() {
    beginStatisticCommandRuntime(hwnd, cmd_listsort);
    for (int s = 0; s < kMutilSections; ++s) SendListsort(s);
}

void CQuorBasicMutilList::OnPageReply(const uint8_t* data, size_t length) {
    ListsortPage page;
    if (!ParseListsortReply(data, length, page) || page.announced == 0) return;
    int s = -1;
    for (int i = 0; i < kMutilSections; ++i)
        if (kSections[i].listType == page.listType) s = i;
    List* list = section(s);
    if (!list) return;
    const int oldCount = list->_numRow;
    int cursor = 0;
    for (const ListsortEntry& e : page.entries) {
        tagStockBaseIndex found{};
        if (!_dataQuote || _dataQuote->GetIndexAnsiByType(e.code, e.instrumentType, found) != 1 ||
            StockType(found) != e.instrumentType)
            continue;
        tagStockBaseIndex* held = RecordAt(s, cursor);
        if (cursor < oldCount) {
            if (!held || memcmp(held, &found, sizeof found) != 0) {
                tagStockBaseIndex* copy = new (std::nothrow) tagStockBaseIndex(found);
                if (!copy) break;
                delete held;
                list->SetItemData(cursor, reinterpret_cast<intptr_t>(copy));
            }
        } else {
            tagStockBaseIndex* copy = new (std::nothrow) tagStockBaseIndex(found);
            if (!copy) break;
            if (!list->InsertItem(cursor, 0)) {
                delete copy;
                break;
            }
            list->SetItemData(cursor, reinterpret_cast<intptr_t>(copy));
        }
        FillRow(*list, cursor, found);
        ++cursor;
    }
    for (int p = list->_numRow - 1; p >= cursor; --p) {
        delete RecordAt(s, p);
        list->SetItemData(p, 0);
        list->DeleteItem(list->order[p]);
    }
    if (page.listType == 10 && m_firstPagePending) {
        m_firstPagePending = 0;
        if (const tagStockBaseIndex* first = RecordAt(0, 0); first && linkedWnd)
            ::PostMessageW(linkedWnd, WM_SHOW_STOCK, reinterpret_cast<WPARAM>(StableStockCopy(*first)), 256);
    }
    endStatisticCommandRuntime(hwnd, cmd_listsort);
    if (m_multi && m_multi->m_hWnd) {
        m_multi->visibleChanged[0] = 1;
        ::SendMessageW(m_multi->m_hWnd, WM_SIZE, 0, MAKELPARAM(m_multi->clientWidth, m_multi->clientHeight));
    }
    Repaint();
}

void CQuorBasicMutilList::FillRow(List& list, int row, const tagStockBaseIndex& r) {
    list.SetItemText(row, 0, m_colours.normal, std::wstring(r.wcode, wcsnlen(r.wcode, 15)).c_str());
    list.SetItemText(row, 1, m_colours.normal, std::wstring(r.wname, wcsnlen(r.wname, 21)).c_str());
    COLORREF colour = m_colours.normal;
    const int type = StockType(r);
    if (type >= 5 && type <= 12)
        colour = r.preSettle < r.preClose ? m_colours.rise : r.preSettle > r.preClose ? m_colours.fall : m_colours.normal;
    wchar_t price[kQuorFormatChars] = L"-";
    if (r.preClose >= 1) FormatPrice(price, r.preClose, &r);
    list.SetItemText(row, 11, colour, price);
    wchar_t settle[kQuorFormatChars] = {};
    FormatPrice(settle, r.preSettle, &r);
    list.SetItemText(row, 12, m_colours.normal, settle);
}

// The rows the last paint put on the screen, section by section.
void CQuorBasicMutilList::RebuildVisibleTable() {
    m_visibleNew.clear();
    m_visibleRows.clear();
    for (int s = 0; s < kMutilSections; ++s) {
        List* list = section(s);
        if (!list) continue;
        for (int p = 0; p < list->_numRow && (int)m_visibleNew.size() < kMaxVisibleItems; ++p) {
            const tagListDIndex* row = list->RowAt(p);
            if (!row || row->bottom <= row->top) continue;
            if (const tagStockBaseIndex* r = RecordAt(s, p)) {
                m_visibleNew.push_back(*r);
                m_visibleRows.push_back({s, p});
            }
        }
    }
}

void CQuorBasicMutilList::SubscriptionBatch() {
    RebuildVisibleTable();
    std::vector<tagSubscribeItem> items;
    for (const tagStockBaseIndex& r : m_visibleNew)
        if (r.listPos != 0xFFFF) items.push_back(TickItem(r, 1, hwnd));
    for (size_t i = 0; i < m_visibleNew.size(); ++i) {
        const VisibleRow& v = m_visibleRows[i];
        tagMARKETDATABase snap{};
        const tagStockBaseIndex& r = m_visibleNew[i];
        if (_dataQuote && r.listPos != 0xFFFF &&
            _dataQuote->GetMarketSnapShotByIndex(StockMarket(r), r.listPos, snap) == 1)
            UpdateRow(v.section, v.row, r, snap, false);
    }
    for (const tagStockBaseIndex& r : m_visiblePrev)
        if (r.listPos != 0xFFFF) items.push_back(TickItem(r, 0, hwnd));
    if (!items.empty()) quor_subscribeHQTick(items.data(), (int)items.size());
    m_visiblePrev = m_visibleNew;
    Repaint();
}

void CQuorBasicMutilList::UnsubscribeVisible() {
    std::vector<tagSubscribeItem> items;
    for (const tagStockBaseIndex& r : m_visibleNew)
        if (r.listPos != 0xFFFF) items.push_back(TickItem(r, 0, hwnd));
    if (!items.empty()) quor_subscribeHQTick(items.data(), (int)items.size());
    m_visiblePrev.clear();
}

void CQuorBasicMutilList::OnTickPush(LPARAM slot) {
    if (!slot || m_hiddenUnsubscribed || !_dataQuote) return;
    if (!::IsWindowVisible(hwnd)) {
        m_hiddenUnsubscribed = 1;
        UnsubscribeVisible();
        return;
    }
    tagItemIndex2 locator = 0;
    if (!_dataQuote->getMktItemPointerByIndex((unsigned long)slot, &locator)) return;
    const int market = ItemIndex2Market(locator), position = ItemIndex2Position(locator);
    for (size_t i = 0; i < m_visibleNew.size(); ++i) {
        const tagStockBaseIndex& r = m_visibleNew[i];
        if (StockMarket(r) != market || r.listPos != position) continue;
        const VisibleRow& v = m_visibleRows[i];
        const tagStockBaseIndex* held = RecordAt(v.section, v.row);
        if (!held || !SameInstrument(*held, r)) break;
        tagMARKETDATABase s{};
        if (_dataQuote->getMktSnapshotFromCache(locator, s) ||
            _dataQuote->GetMarketSnapShotByIndex(market, position, s) == 1)
            UpdateRow(v.section, v.row, *held, s, true);
        break;
    }
    Repaint();
}

void CQuorBasicMutilList::UpdateRow(int s, int row, const tagStockBaseIndex& r, const tagMARKETDATABase& snap,
                                    bool flash) {
    List* list = section(s);
    if (!list) return;
    const std::vector<ListCell> cells = MultiRowCells(r, snap, m_colours);
    for (int c = 2; c < kMultiColumns && c < list->columnCount; ++c) {
        if (c == 2 && flash) {
            const wchar_t* now = list->GetItemText(row, 2);
            if (now && *now && wcscmp(now, L"-") != 0 && cells[2].text != now) {
                const std::string key = FlashKey(kSections[s].listType, row);
                ::EnterCriticalSection(&m_lock);
                const bool fresh = m_flash.find(key) == m_flash.end();
                m_flash[key] = 2;
                ::LeaveCriticalSection(&m_lock);
                if (fresh) {
                    list->SetItemText(row, 2, cells[2].colour, kListFlashColour, cells[2].text.c_str());
                    continue;
                }
            }
        }
        list->SetItemText(row, c, cells[c].colour, cells[c].text.c_str());
    }
}

void CQuorBasicMutilList::ResetFlashes() {
    ::EnterCriticalSection(&m_lock);
    const bool any = !m_flash.empty();
    m_flash.clear();
    ::LeaveCriticalSection(&m_lock);
    if (!any) return;
    for (List* list : m_sections)
        if (list)
            for (int p = 0; p < list->_numRow; ++p) list->ResetItemBackColor(p, 2, 0);
    Repaint();
}

void CQuorBasicMutilList::PostShowStock(LPARAM source) {
    if (!m_multi || !linkedWnd) return;
    const tagStockBaseIndex* r = RecordAt(m_multi->currentList, m_multi->currentRow);
    if (r) ::PostMessageW(linkedWnd, WM_SHOW_STOCK, reinterpret_cast<WPARAM>(StableStockCopy(*r)), source);
}

LRESULT CQuorBasicMutilList::OnCommand(WPARAM wParam, LPARAM lParam) {
    return quorModuleWnd::OnCommand(wParam, lParam);
}

LRESULT CQuorBasicMutilList::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    const HWND own = m_multi ? m_multi->m_hWnd : nullptr;
    switch (msg) {
    case WM_UPDATE_STK_INDEX:
        for (int s = 0; s < kMutilSections; ++s)
            for (int p = 0; section(s) && p < section(s)->_numRow; ++p) {
                tagStockBaseIndex* r = RecordAt(s, p);
                tagStockBaseIndex fresh{};
                if (r && _dataQuote && _dataQuote->GetIndexAnsi(StockMarket(*r), r->code, fresh) == 1) *r = fresh;
            }
        SubscriptionBatch();
        return 1;
    case UWM_PANE_DBLCLK:
        if (reinterpret_cast<HWND>(wParam) != own) break;
        if (enlargeMode) {
            if (CMainFrame* frame = dynamic_cast<CMainFrame*>(CWnd::FromHandle(GetMainHWND(hwnd))))
                frame->OpenEnlargedPage(L"放大窗口", false, true);
        } else {
            PostShowStock(1);
        }
        return 1;
    case UWM_PANE_CLICK:
        if (reinterpret_cast<HWND>(wParam) != own) break;
        ::SetFocus(own);
        PostShowStock(4);
        return 1;
    case WM_KEY_FORWARD:
        if (own) ::PostMessageW(own, msg, wParam, lParam);
        return 1;
    case UWM_LIST_VISIBLE_CHANGED:
        ::PostMessageW(hwnd, UWM_SCROLL_END, 0, 0);
        return 1;
    case UWM_SCROLL_END:
        SubscriptionBatch();
        return 1;
    case WM_LIST_SORT_REQUEST:
        RequestPages();
        return 1;
    case WM_SOCKET_DATA:
        if (wParam == cmd_listsort) {
            char* block = reinterpret_cast<char*>(lParam);
            if (block) {
                OnPageReply(reinterpret_cast<const uint8_t*>(block), quor_memory_size(block));
                quor_memory_release(block);
            }
        } else if (wParam == cmd_marketsubscribe || wParam == cmd_publishmarket) {
            OnTickPush(lParam);
        }
        return 1;
    case WM_SHOW_STOCK:
        if (own) {
            ::SetFocus(own);
            ::SetCapture(own);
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

void CQuorBasicMutilList::OnSize(long w, long h) {
    if (m_multi && m_multi->m_hWnd) ::MoveWindow(m_multi->m_hWnd, 1, 0, std::max(0L, w - 2), std::max(0L, h - 1), TRUE);
}

void CQuorBasicMutilList::OnShowWindow(int) {
    if (m_hiddenUnsubscribed) {
        m_hiddenUnsubscribed = 0;
        ::PostMessageW(hwnd, UWM_SCROLL_END, 0, 0);
    }
}

void CQuorBasicMutilList::OnTimeCycle() {
    if (tickCount - m_lastFlashReset > m_flashInterval) {
        m_lastFlashReset = tickCount;
        ResetFlashes();
    }
    if (!m_multi || !CanQuery()) return;
    for (int s = 0; s < kMutilSections; ++s) {
        const int id = m_sections[s]->serverSortId;
        if (m_firstPagePending || (id != 0 && id != 1)) SendListsort(s);
    }
}
