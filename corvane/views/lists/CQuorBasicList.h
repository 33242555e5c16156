#pragma once
// CQuorBasicList: the quote-list module (window class "@QUORBASICLIST", window name "basiclist").
// One market list as a grid of live quotes: stocks (list type 0), indices (1), futures (4 and 15),
// or the user's watch list (29). It asks the server for the list's codes in the grid's sort order
// (cmd_listsort), fills its rows from the quote store, subscribes ticks for the rows on screen only
// (at most 100), updates and flashes cells as ticks arrive and tells its linked window (the
// content view) which instrument the user picked.
//
// Hosts (the content views) create the window as a visible child of size 0, then call SetUp and
// set linkedWnd and enlargeMode; the list makers must be installed before (ListModules.h).
//
// What goes out:
//   WM_SHOW_STOCK (record, 1) to linkedWnd on a double click or Enter, (record, 4) on a click.
//     The record is a stable copy (StableStockCopy): the receiver reads it and never frees it.
//   WM_LIST_RELAY (0, 0) to linkedWnd when the module receives WM_LIST_RELAY.
// UI thread only.
#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ListCells.h"
#include "QuoteListModule.h"
#include "quorrecords.h"

class quorListWnd;

// The prompt a failed watch-list change shows (tests replace it); the default is the program's
// prompt dialog.
using ListPromptFn = void (*)(HWND owner, const wchar_t* text);
void SetListPrompt(ListPromptFn prompt);
void ListPrompt(HWND owner, const wchar_t* text);

class CQuorBasicList : public QuoteListModule {
public:
    CQuorBasicList();
    ~CQuorBasicList() override;

    // Creates the grid (control id 0x8801) with the list look, stores the two grid options, sort
    // id 0 and direction 1, the list type, and builds the columns of the list type's group. A list
    // type outside 0..30 or without a group gets no columns.
    void SetUp(int listType, int optionA, int optionB);

    // Sends cmd_listsort now with the grid's sort id and direction (hosts: "show this list's page
    // at once").
    void RequestPage();
    // The watch list reads the user's watch list again (type 29 only).
    void LoadWatchList();

    int listType() const { return m_listType; }
    quorListWnd* grid() const { return m_grid.get(); }
    HWND gridWindow() const;
    int rowCount() const;
    // The record of the row at a display position, null outside the rows.
    const tagStockBaseIndex* rowRecord(int position) const;
    // The display position of the row holding this instrument (same market and code), -1 when none.
    int findRow(const tagStockBaseIndex& record) const;
    int selectedRow() const;

    // A list its view has put away (hidden, and not the list of the view's category, which the
    // view reads for Page Up/Down on its charts) gives its subscriptions and rows back; only the
    // instruments' places in the store and their row numbers stay. Lists whose rows the store
    // cannot give back as they are (the watch list, rows not in the store or changed since,
    // filtered or merged rows) keep them.
    void ReleaseRows();
    // Builds rows given back again from the store, in the same order, with the selection and the
    // scroll place as they were; the visible rows take their quotes with the next subscription
    // batch. Nothing when the list holds its rows.
    void EnsureRows();
    bool rowsReleased() const { return m_released; }

    void OnTimeCycle() override;
    void OnPageReply(const uint8_t* data, size_t length) override;
    // Rebuilds the visible-item table from the rows the grid shows (at most 100).
    void RebuildVisibleTable();
    void ResetFlashes() override;

protected:
    HWND ChildWindow() const override { return gridWindow(); }
    const tagStockBaseIndex* SelectedRecord() const override { return RecordAt(selectedRow()); }
    void UpdateVisibleRow(size_t i, const tagMARKETDATABase& s, bool flash) override;
    void Repaint() override;
    void RepaintVisibleRow(size_t i) override;
    LRESULT OnListMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) override;
    void OnShown(int show) override;
    size_t FlashEntries() const override { return m_flash.size(); }

private:
    void BuildColumns();
    void SendListsort();
    void FillRow(int cursor, const tagStockBaseIndex& record, int number);
    bool PutRecord(int cursor, int oldCount, const tagStockBaseIndex& record);
    void TrimRows(int from);
    void UpdateRow(int position, const tagStockBaseIndex& record, const tagMARKETDATABase& s, bool flash);
    void DeleteWatchRow();
    tagStockBaseIndex* RecordAt(int position) const;

    std::unique_ptr<quorListWnd> m_grid;
    int m_listType = -1;
    int m_optionA = 0, m_optionB = 0;
    // A row given back: where its instrument lies in the store, and its number.
    struct KeptRow {
        char code[15];
        uint8_t market;
        uint16_t listPos;
        int32_t number;
    };

    std::vector<int> m_visibleRows;   // display positions beside m_visibleNew
    std::vector<KeptRow> m_kept;      // the rows given back, in display order
    bool m_released = false;
    int m_keptRow = -1, m_keptRowOffset = 0, m_keptVertOffset = 0;
    std::map<int, int> m_flash;       // row -> mark
    uint64_t m_changedCells = 0;      // what the last row update changed (ListColumnBit), for its repaint
};
