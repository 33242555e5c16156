#pragma once
// CQuorBasicMutilList: the precious-metals list (list type 12; window class
// "@QUORBASICMUTILLIST", window name "basicmutillist"). One grid section per exchange stacked in a
// MutilListWnd under shared scroll bars: " 天津贵金属" (section list type 10, instrument type 11)
// and " 上海黄金" (9, instrument type 10), 20 columns each. It pages, fills, subscribes the rows
// on screen (at most 100), flashes "最新价" and reports picks like CQuorBasicList:
//   WM_SHOW_STOCK (record, 1) double click / Enter, (record, 4) click, and (first row of
//   " 天津贵金属", 256) once, when that section's first page arrives, so a new view starts on
//   the first precious metal. Records are stable copies (StableStockCopy); never free them.
// UI thread only.
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ListCells.h"
#include "QuoteListModule.h"
#include "quorrecords.h"

class MutilListWnd;
class List;

constexpr int kMutilSections = 2;

class CQuorBasicMutilList : public QuoteListModule {
public:
    CQuorBasicMutilList();
    ~CQuorBasicMutilList() override;

    // Set-up(1, option A, option B): the MutilListWnd with its two sections and their columns.
    void SetUp(int one, int optionA, int optionB);
    // Requests every section's page now.
    void RequestPages();

    MutilListWnd* multi() const { return m_multi.get(); }
    List* section(int i) const;
    int sectionListType(int i) const;
    const tagStockBaseIndex* rowRecord(int section, int row) const;

    void OnTimeCycle() override;
    void OnPageReply(const uint8_t* data, size_t length) override;
    // The rows the last paint put on the screen, section by section (at most 100).
    void RebuildVisibleTable();
    void ResetFlashes() override;

protected:
    HWND ChildWindow() const override;
    const tagStockBaseIndex* SelectedRecord() const override;
    void UpdateVisibleRow(size_t i, const tagMARKETDATABase& s, bool flash) override;
    void Repaint() override;
    void RepaintVisibleRow(size_t i) override;
    LRESULT OnListMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) override;
    size_t FlashEntries() const override { return m_flash.size(); }

private:
    struct VisibleRow {
        int section;
        int row;
    };
    void SendListsort(int section);
    tagStockBaseIndex* RecordAt(int section, int row) const;
    void FillRow(List& list, int row, const tagStockBaseIndex& r);
    void UpdateRow(int section, int row, const tagStockBaseIndex& r, const tagMARKETDATABase& s, bool flash);

    std::unique_ptr<MutilListWnd> m_multi;
    List* m_sections[kMutilSections] = {};
    std::vector<VisibleRow> m_visibleRows;
    std::map<std::pair<int, int>, int> m_flash;   // section and row -> mark
    uint64_t m_changedCells = 0;           // the cells the last UpdateVisibleRow changed (ListColumnBit)
};
