#pragma once
// The column sets of the quote lists as tables (title, alignment, width, kind, sort id, how it
// sorts) and the one function that puts a set into a grid.
#include <windows.h>

#include "quorListGrid.h"

constexpr COLORREF kListTitleColour = 0xE6E6E6;

struct ListColumnSpec {
    const wchar_t* title;
    int align;          // 0 left, 1 centre, 2 right
    int width;
    int kind;           // 12, 16, 20: characters a cell holds
    int sortId;         // server sort id, -1 none
    int sortable;       // 1: a title click sorts
    quorListSortFn sort;   // local comparator (watch list, multi-exchange sections), or null
    int direction;      // initial direction byte
    int trend;          // the grid's last flag: draw the direction marks
};

// Columns of a list type's set: the stock set for 0..3 (type 1 without direction marks), futures
// for 4..8 and 15, the watch list for 29, the order list for 30; 0 columns otherwise.
int ListColumnSpecs(int listType, const ListColumnSpec** out);
// The multi-exchange sections' 20 columns.
const ListColumnSpec* MultiColumnSpecs();

// InitInstance(columns, 1, 32, 256) and every SetColumn of the list type's set; `nameFont` goes to
// the watch list's name column. Returns the column count (0: nothing done).
int BuildListColumns(quorListGrid& grid, int listType, HFONT nameFont);
void BuildMultiColumns(quorListGrid& grid);
