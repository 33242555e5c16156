#include "CQuorBasicList.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <new>
#include <utility>

#include "CPromptDlg.h"
#include "ListColumns.h"
#include "ListsortPage.h"
#include "quorLibrary.h"
#include "quorListWnd.h"
#include "quorcommands.h"
#include "quorcommondata.h"
#include "quordatacache.h"
#include "quormemoryfactory.h"
#include "quormathbase.h"
#include "quormessages.h"
#include "quorsocketcomm.h"

namespace {

void DefaultPrompt(HWND owner, const wchar_t* text) { showPrompt(owner, text, false); }
ListPromptFn g_prompt = &DefaultPrompt;

std::wstring WideCode(const tagStockBaseIndex& r) {
    std::wstring s(r.wcode, wcsnlen(r.wcode, sizeof r.wcode / sizeof r.wcode[0]));
    return s;
}
std::wstring WideName(const tagStockBaseIndex& r) {
    return std::wstring(r.wname, wcsnlen(r.wname, sizeof r.wname / sizeof r.wname[0]));
}

// The "399300" index the futures basis is taken against, looked up per row update: the store may
// have been set up again since.
struct BasisLookup {
    tagStockBaseIndex record{};
    tagMARKETDATABase snapshot{};
    BasisIndex index;   // points into this object: never copied
    BasisLookup(const BasisLookup&) = delete;
    BasisLookup& operator=(const BasisLookup&) = delete;
    BasisLookup() {
        if (_dataQuote && _dataQuote->GetIndexAnsi(1, "399300", record) == 1 &&
            _dataQuote->GetMarketSnapShotByIndex(1, record.listPos, snapshot) == 1) {
            index.record = &record;
            index.snapshot = &snapshot;
        }
    }
};

}  // namespace

void SetListPrompt(ListPromptFn prompt) { g_prompt = prompt ? prompt : &DefaultPrompt; }
void ListPrompt(HWND owner, const wchar_t* text) { g_prompt(owner, text); }

CQuorBasicList::CQuorBasicList() = default;

CQuorBasicList::~CQuorBasicList() {
    if (!m_hiddenUnsubscribed) UnsubscribeVisible();
    if (m_grid) {
        for (int p = 0; p < m_grid->_numRow; ++p) delete RecordAt(p);
        if (m_grid->m_hWnd) m_grid->DestroyWindow();
        m_grid.reset();
    }
}

void CQuorBasicList::SetUp(int listType, int optionA, int optionB) {
    m_colours = ListEnvColours();
    if (!m_grid) {
        m_grid = std::make_unique<quorListWnd>();
        const RECT rect = {1, 0, std::max(1, width - 1), std::max(0, height - 1)};
        m_grid->List_Create(WS_CHILD | WS_VISIBLE, rect, CWnd::FromHandle(hwnd), kListGridId);
    }
    quorListWnd& g = *m_grid;
    g.notifyWnd = hwnd;
    g.List_SetBorderColor(0x383838, 0);
    g.List_SetBkColor(0x171816, 0x171816, 0);
    g.List_SetTitleColor(0x171816, 0x171816, 0);
    g.List_SetTitleFont(L"微软雅黑", 20, 0);
    g.List_SetFont(L"微软雅黑", 19, 0);
    g.List_SetFocusColor(0x1F1F1F, 0);
    g.List_SetCutapartColor(0x171816, 0);
    g.List_SetColumnHeight(33, 0);
    g.List_SetDataHeight(33, 0);
    m_optionA = optionA;
    m_optionB = optionB;
    g.serverSortId = 0;
    g.serverSortDirection = 1;
    m_listType = listType;
    BuildColumns();
}

void CQuorBasicList::BuildColumns() {
    if (m_listType < 0 || m_listType > 30) return;
    // The watch list names its instruments in the library's 20 px regular font.
    BuildListColumns(*m_grid, m_listType, fontRegular[2]);
}

HWND CQuorBasicList::gridWindow() const { return m_grid ? m_grid->m_hWnd : nullptr; }
int CQuorBasicList::rowCount() const { return m_grid ? m_grid->_numRow : 0; }
int CQuorBasicList::selectedRow() const { return m_grid ? m_grid->currentRow : -1; }

tagStockBaseIndex* CQuorBasicList::RecordAt(int position) const {
    if (!m_grid || position < 0 || position >= m_grid->_numRow) return nullptr;
    return reinterpret_cast<tagStockBaseIndex*>(static_cast<intptr_t>(m_grid->GetItemData(position)));
}

const tagStockBaseIndex* CQuorBasicList::rowRecord(int position) const { return RecordAt(position); }

int CQuorBasicList::findRow(const tagStockBaseIndex& record) const {
    for (int p = 0; p < rowCount(); ++p)
        if (const tagStockBaseIndex* r = RecordAt(p); r && SameInstrument(*r, record)) return p;
    return -1;
}

// ---- requests and pages ---------------------------------------------------------------------

void CQuorBasicList::SendListsort() {
    if (!m_grid) return;
    std::string payload = ListsortRequest(m_listType, m_grid->serverSortId, m_grid->serverSortDirection);
    quorSocketRequest(hwnd, cmd_listsort, &payload[0], (unsigned long)payload.size(), 0);
}

void CQuorBasicList::RequestPage() {
    beginStatisticCommandRuntime(hwnd, cmd_listsort);
    SendListsort();
}

void CQuorBasicList::OnPageReply(const uint8_t* data, size_t length) {
    ListsortPage page;
    if (!m_grid || !ParseListsortReply(data, length, page) || page.announced == 0) return;
    // A page for rows given back (asked for before the list was put away) goes into rows built
    // for it, which are given back again after.
    const bool released = m_released;
    EnsureRows();
    const int oldCount = m_grid->_numRow;
    int cursor = 0;
    for (size_t j = 0; j < page.entries.size(); ++j) {
        const ListsortEntry& e = page.entries[j];
        tagStockBaseIndex found{};
        if (!_dataQuote || _dataQuote->GetIndexAnsiByType(e.code, e.instrumentType, found) != 1 ||
            StockType(found) != e.instrumentType)
            continue;   // an instrument the store does not know
        if (!PutRecord(cursor, oldCount, found)) break;
        FillRow(cursor, found, (int)j + 1);
        ++cursor;
    }
    TrimRows(cursor);
    m_firstPagePending = 0;
    endStatisticCommandRuntime(hwnd, cmd_listsort);
    if (released) ReleaseRows();
}

// ---- rows given back while put away ------------------------------------------------------------

void CQuorBasicList::ReleaseRows() {
    if (m_released || !m_grid || !_dataQuote || m_listType == 29 || m_listType == 30) return;
    if (!hwnd || (::GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE)) return;
    quorListWnd& g = *m_grid;
    if (g._numRow == 0 || !g.PlainRows()) return;
    std::vector<KeptRow> kept;
    try {
        kept.reserve((size_t)g._numRow);
    } catch (const std::bad_alloc&) {
        return;
    }
    for (int p = 0; p < g._numRow; ++p) {
        const tagStockBaseIndex* r = RecordAt(p);
        tagStockBaseIndex stored{};
        if (!r || r->listPos == 0xFFFF || _dataQuote->GetStockByIndex(StockMarket(*r), r->listPos, stored) == -1 ||
            memcmp(&stored, r, sizeof stored) != 0)
            return;   // a row the store would not give back as it is
        KeptRow k{};
        memcpy(k.code, r->code, sizeof k.code);
        k.code[sizeof k.code - 1] = 0;
        k.market = (uint8_t)StockMarket(*r);
        k.listPos = r->listPos;
        const wchar_t* number = g.GetItemText(p, 0);
        k.number = number ? (int32_t)wcstol(number, nullptr, 10) : 0;
        kept.push_back(k);
    }
    if (!m_hiddenUnsubscribed) {
        UnsubscribeVisible();
        m_hiddenUnsubscribed = 1;
    }
    Lock();
    m_flash.clear();
    Unlock();
    m_keptRow = g.currentRow;
    m_keptRowOffset = g._rowOffset;
    m_keptVertOffset = g._cbVertOffset;
    for (int p = 0; p < g._numRow; ++p) delete RecordAt(p);
    g.ReleaseAllItems();
    m_visibleRows.clear();
    m_kept.swap(kept);
    m_released = true;
}

void CQuorBasicList::EnsureRows() {
    if (!m_released || !m_grid) return;
    m_released = false;
    std::vector<KeptRow> kept;
    kept.swap(m_kept);
    quorListWnd& g = *m_grid;
    // The store may have been set up again since: an instrument no longer at its place is looked
    // up by its code, as a code-list update does for rows held.
    std::vector<std::pair<tagStockBaseIndex*, int32_t>> records;
    try {
        records.reserve(kept.size());
    } catch (const std::bad_alloc&) {
    }
    for (const KeptRow& k : kept) {
        tagStockBaseIndex r{};
        const bool found = _dataQuote && ((_dataQuote->GetStockByIndex(k.market, k.listPos, r) != -1 &&
                                           strncmp(r.code, k.code, sizeof k.code) == 0) ||
                                          _dataQuote->GetIndexAnsi(k.market, k.code, r) == 1);
        if (!found || records.size() == records.capacity()) continue;   // gone from the store, or no room
        if (tagStockBaseIndex* copy = new (std::nothrow) tagStockBaseIndex(r)) records.push_back({copy, k.number});
    }
    if (!records.empty() && !g.AppendItems((long)records.size())) {
        for (auto& entry : records) delete entry.first;
        records.clear();
    }
    if (records.empty()) {
        // Nothing could be built: the list asks for its page again when it can.
        m_firstPagePending = 1;
        return;
    }
    for (size_t p = 0; p < records.size(); ++p) {
        g.SetItemData((long)p, reinterpret_cast<intptr_t>(records[p].first));
        FillRow((int)p, *records[p].first, records[p].second);
    }
    if (records.size() == kept.size()) {
        g.currentRow = m_keptRow;
        g._rowOffset = m_keptRowOffset;
        g._cbVertOffset = m_keptVertOffset;
    } else {
        g.currentRow = std::min(m_keptRow, g._numRow - 1);
        g._rowOffset = std::min(m_keptRowOffset, std::max(0, g._numRow - 1));
        g.FixOffsets();
    }
    g.visibleChanged = 1;
    RebuildVisibleTable();
    if (g.m_hWnd) g.Invalidate(FALSE);
}

// Puts a copy of the record into the row at the cursor: an equal row is kept, another one is
// replaced, past the old rows one is inserted. False when the grid refuses the row.
bool CQuorBasicList::PutRecord(int cursor, int oldCount, const tagStockBaseIndex& record) {
    if (cursor < oldCount) {
        tagStockBaseIndex* held = RecordAt(cursor);
        if (held && memcmp(held, &record, sizeof record) == 0) return true;
        tagStockBaseIndex* copy = new (std::nothrow) tagStockBaseIndex(record);
        if (!copy) return false;
        delete held;
        m_grid->SetItemData(cursor, reinterpret_cast<intptr_t>(copy));
        return true;
    }
    tagStockBaseIndex* copy = new (std::nothrow) tagStockBaseIndex(record);
    if (!copy) return false;
    if (!m_grid->InsertItem(cursor, 0)) {
        delete copy;
        return false;
    }
    m_grid->SetItemData(cursor, reinterpret_cast<intptr_t>(copy));
    return true;
}

void CQuorBasicList::FillRow(int cursor, const tagStockBaseIndex& r, int number) {
    quorListWnd& g = *m_grid;
    wchar_t text[32];
    swprintf(text, 32, L"%d", number);
    g.SetItemText(cursor, 0, m_colours.normal, text);
    g.SetItemText(cursor, 1, m_colours.normal, WideCode(r).c_str());
    const std::wstring name = WideName(r);
    g.SetItemText(cursor, 2, m_colours.normal, name.empty() && m_listType == 29 ? L"-" : name.c_str());
    if (m_listType == 30) return;   // the order list is never filled
    const bool futures = UsesFuturesRules(m_listType);
    const int closeColumn = futures ? 17 : 7;
    COLORREF colour = m_colours.normal;
    const int type = StockType(r);
    if (type >= 5 && type <= 9)
        colour = r.preSettle < r.preClose ? m_colours.rise : r.preSettle > r.preClose ? m_colours.fall : m_colours.normal;
    wchar_t price[kQuorFormatChars] = L"-";
    if (r.preClose > 0) FormatPrice(price, r.preClose, &r);
    g.SetItemText(cursor, closeColumn, colour, price);
    if (futures) {
        wchar_t settle[kQuorFormatChars] = {};
        FormatPrice(settle, r.preSettle, &r);
        g.SetItemText(cursor, 15, m_colours.normal, settle);
    }
}

void CQuorBasicList::TrimRows(int from) {
    quorListWnd& g = *m_grid;
    for (int p = g._numRow - 1; p >= from; --p) {
        delete RecordAt(p);
        g.SetItemData(p, 0);
        g.DeleteItem(g.order[p]);
    }
    if (g.currentRow >= g._numRow) g.currentRow = g._numRow - 1;
    g.visibleChanged = 1;
    g.Invalidate(FALSE);
}

// ---- visible rows and subscriptions -----------------------------------------------------------

void CQuorBasicList::RebuildVisibleTable() {
    m_visibleNew.clear();
    m_visibleRows.clear();
    if (!m_grid) return;
    quorListWnd& g = *m_grid;
    int usable = g.clientHeight;
    if (g.horizontalBarShown && m_optionA == 0) usable -= g.horzBar.buttonSize;
    int running = g.headerRowCount * g.titleHeight;
    for (int p = std::max(0, g._rowOffset);
         p < g._numRow && running + g.dataHeight * 2 / 3 < usable && (int)m_visibleNew.size() < kMaxVisibleItems; ++p) {
        const int s = g.order[p];
        if (!g.IsPageRow(s)) continue;
        if (const tagStockBaseIndex* r = RecordAt(p)) {
            m_visibleNew.push_back(*r);
            m_visibleRows.push_back(p);
        }
        running += g.RowHeight(g.rows[s]);
    }
}

// Each table entry goes back to the row it was taken from, and only while that row still holds
// the same instrument: rows may have moved (a new page, a sort, a deletion) since the table was
// built.
void CQuorBasicList::UpdateVisibleRow(size_t i, const tagMARKETDATABase& s, bool flash) {
    m_changedCells = 0;
    if (i >= m_visibleRows.size() || i >= m_visibleNew.size()) return;
    const int p = m_visibleRows[i];
    const tagStockBaseIndex* held = RecordAt(p);
    if (held && SameInstrument(*held, m_visibleNew[i])) UpdateRow(p, *held, s, flash);
}

void CQuorBasicList::Repaint() {
    if (m_grid && m_grid->m_hWnd) m_grid->Invalidate(FALSE);
}

void CQuorBasicList::RepaintVisibleRow(size_t i) {
    const uint64_t changed = m_changedCells;
    m_changedCells = 0;
    if (m_grid && i < m_visibleRows.size()) m_grid->RepaintCells(m_visibleRows[i], changed);
}

void CQuorBasicList::UpdateRow(int p, const tagStockBaseIndex& r, const tagMARKETDATABase& s, bool flash) {
    quorListWnd& g = *m_grid;
    std::vector<ListCell> cells;
    const bool futures = UsesFuturesRules(m_listType);
    if (futures) {
        BasisLookup basis;
        cells = FuturesRowCells(r, s, m_colours, basis.index);
    } else {
        cells = StockRowCells(r, s, m_colours);
    }
    const int columns = std::min<int>((int)cells.size(), g.columnCount);
    for (int c = 3; c < columns; ++c) {
        if (c == 4 && flash && !futures && m_listType != 1) {
            const wchar_t* now = g.GetItemText(p, 4);
            const wchar_t* code = g.GetItemText(p, 1);
            // A first price (from "-" or nothing) is no change worth flashing; neither is a row that
            // now holds another instrument.
            if (now && *now && wcscmp(now, L"-") != 0 && cells[4].text != now && code && WideCode(r) == code) {
                Lock();
                const bool fresh = m_flash.find(p) == m_flash.end();
                m_flash[p] = 2;
                Unlock();
                if (fresh) {
                    if (g.UpdateItemText(p, 4, cells[4].colour, kListFlashColour, cells[4].text.c_str()))
                        m_changedCells |= ListColumnBit(4);
                    continue;
                }
            }
        }
        // Most of a tick's cells come out as they were: only those that changed are stored and
        // repainted.
        if (g.UpdateItemText(p, c, cells[c].colour, 0, cells[c].text.c_str())) m_changedCells |= ListColumnBit(c);
    }
}

void CQuorBasicList::ResetFlashes() {
    Lock();
    for (const auto& entry : m_flash) {
        if (m_grid && entry.first < m_grid->_numRow) {
            m_grid->ResetItemBackColor(entry.first, 4, 0);
            m_grid->RepaintCells(entry.first, ListColumnBit(4));
        }
    }
    m_flash.clear();
    Unlock();
}

// ---- the watch list ---------------------------------------------------------------------------

void CQuorBasicList::LoadWatchList() {
    if (m_listType != 29 || !m_grid || !_commonData) return;
    const int oldCount = m_grid->_numRow;
    int cursor = 0;
    const std::list<std::string> keys = _commonData->m_optStock;
    for (const std::string& key : keys) {
        long long market = -1;
        char code[16] = {};
        int type = 0;
        if (sscanf(key.c_str(), "%lld_%15[^_]_%d", &market, code, &type) != 3 || market < 0 || market > 29) continue;
        tagStockBaseIndex r{};
        if (!_dataQuote || _dataQuote->GetIndexAnsi((long)market, code, r) != 1) {
            // Kept on screen although the code list does not have it; never subscribed.
            r = tagStockBaseIndex{};
            r.key = (uint64_t)market | ((uint64_t)(type & 0xFF) << 8);
            snprintf(r.code, sizeof r.code, "%.14s", code);
            snprintf(r.name, sizeof r.name, "%.14s", code);
            for (int i = 0; i < 14 && code[i]; ++i) r.wcode[i] = r.wname[i] = (wchar_t)(unsigned char)code[i];
            r.listPos = 0xFFFF;
        }
        if (!PutRecord(cursor, oldCount, r)) break;
        FillRow(cursor, r, cursor + 1);
        ++cursor;
    }
    TrimRows(cursor);
}

void CQuorBasicList::DeleteWatchRow() {
    quorListWnd& g = *m_grid;
    const int p = g.currentRow;
    tagStockBaseIndex* r = RecordAt(p);
    if (!r) return;
    char key[64];
    snprintf(key, sizeof key, "%lld_%s_%d", (long long)StockMarket(*r), r->code, StockType(*r));
    if (!_commonData || _commonData->DelOptStock(key) != 0) {
        // The file could not be rewritten: the instrument stays listed, here and in the store.
        ListPrompt(hwnd, L"自选股删除失败，请检查磁盘空间或文件权限！");
        return;
    }
    delete r;
    g.SetItemData(p, 0);
    g.DeleteItem(g.order[p]);
    wchar_t text[32];
    for (int q = p; q < g._numRow; ++q) {
        swprintf(text, 32, L"%d", q + 1);
        g.SetItemText(q, 0, m_colours.normal, text);
    }
    // The selection stays where it was (on the row that moved up), or on the new last row when
    // the last one went, so that the next Delete takes the row the user sees selected; and it
    // stays on the page.
    g.currentRow = std::min(p, g._numRow - 1);
    if (g.currentRow >= 0) {
        const int page = std::max(1, g.rowsPerPage);
        if (g.currentRow < g._rowOffset) g._rowOffset = g.currentRow;
        else if (g.currentRow >= g._rowOffset + page) g._rowOffset = g.currentRow - page + 1;
        g._cbVertOffset = g._rowOffset;   // every row of the watch list is a page row
    }
    g.visibleChanged = 1;
    g.Invalidate(FALSE);
}

// ---- messages ---------------------------------------------------------------------------------

LRESULT CQuorBasicList::OnListMessage(UINT msg, WPARAM wParam, LPARAM, bool* handled) {
    *handled = true;
    switch (msg) {
    case WM_UPDATE_STK_INDEX:
        for (int p = 0; p < rowCount(); ++p) {
            tagStockBaseIndex* r = RecordAt(p);
            tagStockBaseIndex fresh{};
            if (r && r->listPos != 0xFFFF && _dataQuote && _dataQuote->GetIndexAnsi(StockMarket(*r), r->code, fresh) == 1)
                *r = fresh;
        }
        RebuildVisibleTable();
        for (size_t i = 0; i < m_visibleNew.size(); ++i) {
            tagMARKETDATABase s{};
            if (ReadSnapshot(m_visibleNew[i], s)) UpdateVisibleRow(i, s, false);
        }
        Repaint();
        return 1;
    case UWM_LIST_KEY:
        if (reinterpret_cast<HWND>(wParam) != gridWindow()) break;
        if (m_listType == 29) DeleteWatchRow();
        return 0;
    case UWM_LIST_VISIBLE_CHANGED:
        RebuildVisibleTable();
        ::PostMessageW(hwnd, UWM_SCROLL_END, 0, 0);
        return 1;
    case WM_LIST_SORT_REQUEST:
        RequestPage();
        return 1;
    case WM_SHOW_STOCK:
        if (m_listType == 29) LoadWatchList();
        break;   // the focus is the common part's
    default:
        break;
    }
    *handled = false;
    return 0;
}

void CQuorBasicList::OnShown(int show) {
    if (show) EnsureRows();
    if (show && m_listType == 29) LoadWatchList();
}

void CQuorBasicList::OnTimeCycle() {
    if (FlashResetDue()) ResetFlashes();
    if (!m_grid || m_listType == 29 || m_listType == 30) return;
    if (!CanQuery()) return;
    if ((m_grid->serverSortId == 0 || m_grid->serverSortId == 1) && !m_firstPagePending) return;
    SendListsort();
}
