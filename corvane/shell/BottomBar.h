#pragma once
// The bottom index bar of the main frame: four instruments with name, price, change and
// percentage change, kept live by the tick fan-out. The frame subscribes them itself (owner: the
// frame's window), so their updates arrive as WM_SUBSCRIBE_DATA_MAINFRAME with a slot of the
// store's tick ring (the frame takes them as one block per fan-out pass). The bar is repainted with
// the frame's next paint, never while a tick is handled. A fifth instrument (market 1 "399300") is subscribed with them and shown
// nowhere.
#include <windows.h>

#include <string>

#include "quorguibase.h"
#include "quorrecords.h"

// What one column shows, worked out from the instrument and its snapshot.
struct BottomCellText {
    std::wstring name, price, change, percent;
    int direction = 0;   // 1 up (red), -1 down (green), 0 unchanged
};

// price: last (or the previous close while there is no last) / 10^decimals, "%.2f";
// change: last - previous close (0 without a last), "%.2f", "+" before it from one unit up;
// percent: the change in percent of the previous close (0 without a last, or without a previous
// close to divide by), "%.2f%%" with "+" before a value of 0 or more.
BottomCellText FormatBottomCell(const tagStockBaseIndex& record, const tagMARKETDATABase& snapshot);

class BottomBar {
public:
    static constexpr int kColumns = 4;
    struct Entry {
        int32_t market;
        char code[15];
        int32_t position;   // in the market's code list; -1 when unknown
    };

    // Fills the columns, finds each position in the store, subscribes the five instruments in
    // one batch with `frame` as owner and shows every column.
    void Init(HWND frame);
    // Looks each position up again (after a code list was rebuilt) and shows every column.
    void RefreshPositions();
    // A tick for the ring slot: shows the column of that instrument, if one shows it, and redraws
    // the controls whose text or colour changed. Returns 0.
    LRESULT OnSubscribeData(WPARAM command, LPARAM slot);
    // Ticks that came together (a block of the fan-out): each shows in its column, then the
    // controls whose text or colour one of them changed are redrawn, once for all of them.
    void OnSubscribeSlots(const LPARAM* slots, size_t count);
    // Shows every column (market -1) or only the first one with this market and position, and
    // redraws the whole bar.
    void Refresh(int market = -1, int position = -1);

    const Entry& entry(int column) const { return m_entries[column]; }

private:
    // The controls each column writes and the bar they lie in, looked up by name once: a look-up
    // walks the frame's whole layout, which cost more than everything else a tick does here.
    // The frame's layout is made once with the frame and lives as long as it (nothing deletes
    // these controls), so the pointers stay good while m_frame does.
    void FindControls();
    // Each returns whether a column's texts or colour changed.
    bool ShowColumn(int column);
    // The first column that shows the slot's instrument; -1 for none.
    int ColumnOfSlot(LPARAM slot) const;
    bool ShowColumns(int market, int position);
    void Redraw();
    void RedrawChanged();
    void MarkChanged(SkinPlugin* control);
    HWND m_frame = nullptr;
    struct Controls {
        SkinPlugin *name = nullptr, *price = nullptr, *percent = nullptr, *change = nullptr;
    };
    Controls m_controls[kColumns];
    SkinPlugin* m_bar = nullptr;   // the bar's layout: what a redraw invalidates
    Entry m_entries[kColumns] = {};
    struct Shown {
        BottomCellText text;
        bool valid = false;
    };
    Shown m_shown[kColumns];   // what each column's controls were last given
    // The controls given a new text or colour since the last redraw.
    static constexpr size_t kControls = kColumns * 4;
    SkinPlugin* m_changed[kControls] = {};
    size_t m_changedCount = 0;
};
