/*
 * Shows two sections of live quotes stacked in one grid window. SetUp builds the grid,
 * RequestPages asks the server for the sorted codes of both sections, and OnPageReply turns a
 * reply into rows, each holding a heap copy of its store record as item data. RebuildVisibleTable
 * then lists the rows on screen for the subscription batch, and UpdateVisibleRow and
 * RepaintVisibleRow write and redraw the cells a tick changed. The section index ties kSections,
 * m_sections, the visible table and the flash marks together, so it must mean the same section in
 * all of them.
 */
#include "CQuorBasicMutilList.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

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

namespace {

struct SectionSpec {
    const wchar_t* title;
    int listType;
};
// The place in this table is the section index. OnPageReply reads the first pick for list type 10
// from section 0, so that entry has to stay first.
const SectionSpec kSections[kMutilSections] = {{L" 天津贵金属", 10}, {L" 上海黄金", 9}};

}  // namespace

// Defined here because unique_ptr needs the complete MutilListWnd, which the header only declares.
CQuorBasicMutilList::CQuorBasicMutilList() = default;

// The rows own their records through the item data, so the records are freed while the List
// objects still exist. Once m_multi is reset, the pointers in m_sections lead nowhere.
CQuorBasicMutilList::~CQuorBasicMutilList() {
    if (!m_hiddenUnsubscribed) UnsubscribeVisible();
    for (List* list : m_sections)
        if (list)
            for (int p = 0; p < list->_numRow; ++p)
                delete reinterpret_cast<tagStockBaseIndex*>(static_cast<intptr_t>(list->GetItemData(p)));
    if (m_multi) {
        if (m_multi->m_hWnd) m_multi->DestroyWindow();
        m_multi.reset();   // deletes the sections
    }
}

// A second call only refreshes the colours, because the grid already exists. m_sections keeps
// plain pointers to lists that m_multi deletes, so they are valid only as long as m_multi is.
void CQuorBasicMutilList::SetUp(int, int optionA, int optionB) {
    m_colours = ListEnvColours();
    if (m_multi) return;
    m_multi = std::make_unique<MutilListWnd>();
    // A module that still has width 0 would give -2 here; max turns that into 1, so the grid is
    // created with a positive size.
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

// The pointer belongs to the row and dies when a page replaces or removes that row. The result is
// null for a bad section, a row outside the section or a slot holding 0.
tagStockBaseIndex* CQuorBasicMutilList::RecordAt(int s, int row) const {
    List* list = section(s);
    if (!list || row < 0 || row >= list->_numRow) return nullptr;
    return reinterpret_cast<tagStockBaseIndex*>(static_cast<intptr_t>(list->GetItemData(row)));
}
const tagStockBaseIndex* CQuorBasicMutilList::rowRecord(int s, int row) const { return RecordAt(s, row); }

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

// A reply that cannot be parsed or announces no rows leaves the grid as it is. Otherwise rows are
// reused from the top, and the cursor moves on only when an entry has become a row, so skipped
// entries leave no gap. For example, three entries of which the second is not in the store give
// rows 0 and 1, and a section that had five rows then loses 4, 3 and 2.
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
            // The whole record is compared, so a row that comes back unchanged keeps its
            // allocation.
            if (!held || memcmp(held, &found, sizeof found) != 0) {
                tagStockBaseIndex* copy = new (std::nothrow) tagStockBaseIndex(found);
                // The copy is made before the old record is freed. If memory runs out, the row
                // still holds its old record, and the trim below removes it together with the rows
                // after it.
                if (!copy) break;
                delete held;
                list->SetItemData(cursor, reinterpret_cast<intptr_t>(copy));
            }
        } else {
            tagStockBaseIndex* copy = new (std::nothrow) tagStockBaseIndex(found);
            if (!copy) break;
            if (!list->InsertItem(cursor, 0)) {
                // No row took the copy, so it has to be freed here.
                delete copy;
                break;
            }
            list->SetItemData(cursor, reinterpret_cast<intptr_t>(copy));
        }
        FillRow(*list, cursor, found);
        ++cursor;
    }
    // Going from the last row upwards keeps the positions still to be visited valid. DeleteItem
    // takes the entry in order, not the display position.
    for (int p = list->_numRow - 1; p >= cursor; --p) {
        delete RecordAt(s, p);
        list->SetItemData(p, 0);
        list->DeleteItem(list->order[p]);
    }
    if (page.listType == 10 && m_firstPagePending) {
        m_firstPagePending = 0;
        // A posted message is read later, when another page may already have freed the row's own
        // record, so the stable copy is sent instead.
        if (const tagStockBaseIndex* first = RecordAt(0, 0); first && linkedWnd)
            ::PostMessageW(linkedWnd, WM_SHOW_STOCK, reinterpret_cast<WPARAM>(StableStockCopy(*first)), 256);
    }
    endStatisticCommandRuntime(hwnd, cmd_listsort);
    if (m_multi && m_multi->m_hWnd) {
        // The message carries the size the grid already has: it runs the grid's size handling
        // again now that the row count may differ. SendMessage returns when that is done, so the
        // repaint comes after it.
        m_multi->visibleChanged[0] = 1;
        ::SendMessageW(m_multi->m_hWnd, WM_SIZE, 0, MAKELPARAM(m_multi->clientWidth, m_multi->clientHeight));
    }
    Repaint();
}

// Fills the columns the record can supply without a snapshot: 0, 1, 11 and 12. UpdateRow writes
// from column 2 on when a quote arrives. The names are cut at 15 and 21 characters, so a field
// without a terminator is not read past its limit.
void CQuorBasicMutilList::FillRow(List& list, int row, const tagStockBaseIndex& r) {
    list.SetItemText(row, 0, m_colours.normal, std::wstring(r.wcode, wcsnlen(r.wcode, 15)).c_str());
    list.SetItemText(row, 1, m_colours.normal, std::wstring(r.wname, wcsnlen(r.wname, 21)).c_str());
    COLORREF colour = m_colours.normal;
    const int type = StockType(r);
    // For these types the previous close is coloured against the previous settlement: a close of
    // 105 over a settlement of 100 takes the rise colour.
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
        // The limit counts both sections together, and section 0 takes its places first.
        for (int p = 0; p < list->_numRow && (int)m_visibleNew.size() < kMaxVisibleItems; ++p) {
            const tagListDIndex* row = list->RowAt(p);
            // A row without height is not on the screen.
            if (!row || row->bottom <= row->top) continue;
            if (const tagStockBaseIndex* r = RecordAt(s, p)) {
                // Both vectors grow together, so one index finds the instrument and its place in
                // the grid.
                m_visibleNew.push_back(*r);
                m_visibleRows.push_back({s, p});
            }
        }
    }
}

// The mask is cleared before the checks, so a tick that is dropped leaves nothing to repaint.
// RepaintVisibleRow has to follow for the same index, since the mask describes only the last row
// updated.
void CQuorBasicMutilList::UpdateVisibleRow(size_t i, const tagMARKETDATABase& s, bool flash) {
    m_changedCells = 0;
    if (i >= m_visibleRows.size() || i >= m_visibleNew.size()) return;
    const VisibleRow& v = m_visibleRows[i];
    const tagStockBaseIndex* held = RecordAt(v.section, v.row);
    // A page may have put another instrument in this row since the table was built; its quote must
    // not land there.
    if (held && SameInstrument(*held, m_visibleNew[i])) UpdateRow(v.section, v.row, *held, s, flash);
}

void CQuorBasicMutilList::RepaintVisibleRow(size_t i) {
    const uint64_t changed = m_changedCells;
    m_changedCells = 0;
    if (m_multi && i < m_visibleRows.size()) m_multi->RepaintCells(m_visibleRows[i].section, m_visibleRows[i].row, changed);
}

void CQuorBasicMutilList::UpdateRow(int s, int row, const tagStockBaseIndex& r, const tagMARKETDATABase& snap,
                                    bool flash) {
    List* list = section(s);
    if (!list) return;
    const std::vector<ListCell> cells = MultiRowCells(r, snap, m_colours);
    for (int c = 2; c < kMultiColumns && c < list->columnCount; ++c) {
        if (c == 2 && flash) {
            const wchar_t* now = list->GetItemText(row, 2);
            // Only a change from one shown price to another flashes. An empty cell or "-" takes
            // its first price without a flash.
            if (now && *now && wcscmp(now, L"-") != 0 && cells[2].text != now) {
                const std::pair<int, int> key(s, row);
                Lock();
                const bool fresh = m_flash.find(key) == m_flash.end();
                m_flash[key] = 2;
                Unlock();
                // The grid is updated after Unlock, so the lock covers only the map. A price that
                // is already marked falls through to the plain write below, with background 0.
                if (fresh) {
                    if (list->UpdateItemText(row, 2, cells[2].colour, kListFlashColour, cells[2].text.c_str()))
                        m_changedCells |= ListColumnBit(2);
                    continue;
                }
            }
        }
        // Most of a tick's cells come out as they were: only those that changed are stored and
        // repainted.
        if (list->UpdateItemText(row, c, cells[c].colour, 0, cells[c].text.c_str())) m_changedCells |= ListColumnBit(c);
    }
}

void CQuorBasicMutilList::ResetFlashes() {
    Lock();
    const bool any = !m_flash.empty();
    m_flash.clear();
    Unlock();
    // Without marks the walk over all rows is saved.
    if (!any) return;
    // Every flashed price cell goes back (rows may have moved since their flash), and only those
    // cells are painted again, at once.
    for (int s = 0; s < kMutilSections; ++s) {
        List* list = section(s);
        if (!list) continue;
        for (int p = 0; p < list->_numRow; ++p) {
            const tagListDIndex* row = list->RowAt(p);
            if (!row || row->cells.size() <= 2 || row->cells[2].backColor == 0) continue;
            list->ResetItemBackColor(p, 2, 0);
            if (m_multi) m_multi->RepaintCells(s, p, ListColumnBit(2));
        }
    }
}

HWND CQuorBasicMutilList::ChildWindow() const { return m_multi ? m_multi->m_hWnd : nullptr; }

const tagStockBaseIndex* CQuorBasicMutilList::SelectedRecord() const {
    return m_multi ? RecordAt(m_multi->currentList, m_multi->currentRow) : nullptr;
}

LRESULT CQuorBasicMutilList::OnListMessage(UINT msg, WPARAM, LPARAM, bool* handled) {
    *handled = true;
    switch (msg) {
    case WM_UPDATE_STK_INDEX:
        for (int s = 0; s < kMutilSections; ++s)
            for (int p = 0; section(s) && p < section(s)->_numRow; ++p) {
                tagStockBaseIndex* r = RecordAt(s, p);
                tagStockBaseIndex fresh{};
                // Overwriting in place keeps the row's pointer valid; a record the store does not
                // find stays as it was. The visible table holds copies, which is why it is rebuilt
                // afterwards.
                if (r && _dataQuote && _dataQuote->GetIndexAnsi(StockMarket(*r), r->code, fresh) == 1) *r = fresh;
            }
        RebuildVisibleTable();
        SubscriptionBatch();
        return 1;
    case UWM_LIST_VISIBLE_CHANGED:
        ::PostMessageW(hwnd, UWM_SCROLL_END, 0, 0);
        return 1;
    case UWM_SCROLL_END:
        // The sections' visible rows are known only after a paint: read them before the batch.
        RebuildVisibleTable();
        SubscriptionBatch();
        return 1;
    case WM_LIST_SORT_REQUEST:
        RequestPages();
        return 1;
    default:
        break;
    }
    *handled = false;
    return 0;
}

void CQuorBasicMutilList::OnTimeCycle() {
    // This comes before the query check, so flashes also end while no request may be sent.
    if (FlashResetDue()) ResetFlashes();
    if (!m_multi || !CanQuery()) return;
    for (int s = 0; s < kMutilSections; ++s) {
        // No null check is needed: once m_multi exists, SetUp has filled every section.
        const int id = m_sections[s]->serverSortId;
        // While the first page is pending, both sections are requested on each cycle. After that,
        // only a section sorted by an id other than 0 or 1 is asked for again.
        if (m_firstPagePending || (id != 0 && id != 1)) SendListsort(s);
    }
}
