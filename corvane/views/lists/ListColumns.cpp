/*
 * Turns a list type into a static table of column specs and copies that table into a grid. A type
 * is first mapped to a column set, the set picks the table and its row count, and one helper sizes
 * the grid and sets the columns from left to right. The multi-exchange sections have no list type
 * and go straight to the helper with their own table. Callers get pointers into static storage:
 * there is nothing to free, and the index table is rebuilt in place from the stock table whenever
 * it is asked for.
 */
#include "ListColumns.h"

#include "ListCells.h"

namespace {

// Both comparators are named before the tables because the rows refer to them. A row that gives
// one is sorted in the grid; a row with null has no local order.
const quorListSortFn kNum = &quorListWnd_SortByDouble;
// Only the watch list's "代码" column compares as text; every other local comparator in these tables
// is kNum.
const quorListSortFn kText = &quorListWnd_SortByString;

// Stock, index and list types 0..3: the server sorts.
const ListColumnSpec kStock[kStockColumns] = {
    {L"序号", 1, 50, 12, -1, 0, nullptr, 1, 0},    {L"代码", 0, 60, 12, 1, 1, nullptr, 1, 0},
    {L"名称", 0, 75, 12, -1, 0, nullptr, 1, 0},    {L"涨幅% ", 2, 60, 12, 2, 1, nullptr, 1, 0},
    {L"现价 ", 2, 65, 12, 3, 1, nullptr, 1, 0},    {L"总手 ", 2, 80, 20, 4, 1, nullptr, 1, 0},
    {L"现手 ", 2, 80, 20, 5, 1, nullptr, 1, 1},    {L"昨收 ", 2, 70, 12, 6, 1, nullptr, 1, 0},
    {L"今开 ", 2, 70, 12, 7, 1, nullptr, 1, 0},    {L"最高", 2, 70, 12, -1, 0, nullptr, 1, 0},
    {L"最低", 2, 70, 12, -1, 0, nullptr, 1, 0},    {L"金额 ", 2, 100, 12, 8, 1, nullptr, 1, 0},
    {L"买价", 2, 70, 16, -1, 0, nullptr, 1, 0},    {L"卖价", 2, 70, 16, -1, 0, nullptr, 1, 0},
    {L"买量", 2, 80, 16, -1, 0, nullptr, 1, 0},    {L"卖量", 2, 80, 16, -1, 0, nullptr, 1, 0},
    {L"委比%", 2, 90, 12, -1, 0, nullptr, 1, 0},   {L"振幅% ", 2, 80, 12, 12, 1, nullptr, 1, 0},
    {L"涨跌", 2, 80, 12, -1, 0, nullptr, 1, 0},    {L"均价", 2, 80, 12, -1, 0, nullptr, 1, 0},
    {L"笔数", 2, 70, 12, -1, 0, nullptr, 1, 0},    {L"外盘", 2, 90, 12, -1, 0, nullptr, 1, 0},
    {L"内盘", 2, 90, 12, -1, 0, nullptr, 1, 0},
};

// The index list shows no direction marks in "现手".
ListColumnSpec kIndex[kStockColumns];

// Futures: the sort ids are kept but no title sorts, so the list stays in the server's order.
// "涨幅(结)% " is wider than the others so that its title is read whole.
const ListColumnSpec kFutures[kFuturesColumns] = {
    {L"序号", 1, 50, 12, -1, 0, nullptr, 1, 0},      {L"代码", 0, 60, 12, 1, 0, nullptr, 1, 0},
    {L"名称", 0, 75, 12, -1, 0, nullptr, 1, 0},      {L"涨幅(结)% ", 2, 95, 12, 2, 0, nullptr, 1, 0},
    {L"现价 ", 2, 60, 12, 3, 0, nullptr, 1, 0},      {L"涨跌", 2, 70, 12, -1, 0, nullptr, 1, 0},
    {L"基差", 2, 70, 12, -1, 0, nullptr, 1, 0},      {L"总手 ", 2, 80, 20, 4, 0, nullptr, 1, 0},
    {L"现手 ", 2, 80, 20, 5, 0, nullptr, 1, 1},      {L"持仓", 2, 80, 16, -1, 0, nullptr, 1, 0},
    {L"日增仓", 2, 80, 16, -1, 0, nullptr, 1, 0},    {L"买价", 2, 70, 12, -1, 0, nullptr, 1, 0},
    {L"卖价", 2, 70, 12, -1, 0, nullptr, 1, 0},      {L"买量", 2, 60, 16, -1, 0, nullptr, 1, 0},
    {L"卖量", 2, 60, 16, -1, 0, nullptr, 1, 0},      {L"昨结 ", 2, 70, 16, 9, 0, nullptr, 1, 0},
    {L"今结", 2, 70, 16, -1, 0, nullptr, 1, 0},      {L"昨收", 2, 70, 12, 6, 0, nullptr, 1, 0},
    {L"今开", 2, 80, 12, 7, 0, nullptr, 1, 0},       {L"最高", 2, 70, 12, -1, 0, nullptr, 1, 0},
    {L"最低", 2, 70, 12, -1, 0, nullptr, 1, 0},      {L"金额 ", 2, 80, 12, 8, 0, nullptr, 1, 0},
    {L"涨幅%", 2, 80, 12, -1, 0, nullptr, 1, 0},     {L"振幅% ", 2, 80, 12, 12, 0, nullptr, 1, 0},
    {L"外盘", 2, 80, 12, -1, 0, nullptr, 1, 0},      {L"内盘", 2, 80, 12, -1, 0, nullptr, 1, 0},
};

// Watch list: the grid sorts locally; the direction starts at 0.
const ListColumnSpec kWatch[kWatchColumns] = {
    {L"序号", 1, 50, 12, -1, 1, kNum, 0, 0},   {L"代码", 0, 65, 12, -1, 1, kText, 0, 0},
    {L"名称", 0, 95, 12, -1, 0, nullptr, 0, 0}, {L"涨幅%", 2, 60, 12, -1, 1, kNum, 0, 0},
    {L"现价", 2, 70, 12, -1, 1, kNum, 0, 0},   {L"总手", 2, 80, 20, -1, 1, kNum, 0, 0},
    {L"现手", 2, 70, 20, -1, 1, kNum, 0, 1},   {L"昨收", 2, 80, 12, -1, 1, kNum, 0, 0},
    {L"今开", 2, 80, 12, -1, 1, kNum, 0, 0},   {L"最高", 2, 80, 12, -1, 0, nullptr, 0, 0},
    {L"最低", 2, 80, 12, -1, 0, nullptr, 0, 0}, {L"金额", 2, 90, 12, -1, 1, kNum, 0, 0},
    {L"买价", 2, 80, 16, -1, 0, nullptr, 0, 0}, {L"卖价", 2, 80, 16, -1, 0, nullptr, 0, 0},
    {L"买量", 2, 70, 16, -1, 0, nullptr, 0, 0}, {L"卖量", 2, 70, 16, -1, 0, nullptr, 0, 0},
    {L"委比%", 2, 80, 12, -1, 0, nullptr, 0, 0}, {L"振幅%", 2, 80, 12, -1, 1, kNum, 0, 0},
    {L"涨跌", 2, 80, 12, -1, 0, nullptr, 0, 0}, {L"均价", 2, 80, 12, -1, 0, nullptr, 0, 0},
    {L"笔数", 2, 70, 12, -1, 0, nullptr, 0, 0}, {L"外盘", 2, 80, 12, -1, 0, nullptr, 0, 0},
    {L"内盘", 2, 80, 12, -1, 0, nullptr, 0, 0},
};

// Order list: never filled; column 2 has no title.
const ListColumnSpec kOrder[kOrderColumns] = {
    {L"序号", 1, 80, 12, -1, 0, nullptr, 1, 0},  {L"时间", 1, 100, 12, -1, 0, nullptr, 1, 0},
    {L"", 1, 80, 12, -1, 0, nullptr, 1, 0},      {L"方向", 1, 80, 12, -1, 0, nullptr, 1, 0},
    {L"代码", 1, 80, 12, -1, 0, nullptr, 1, 0},  {L"委托量", 1, 80, 12, -1, 0, nullptr, 1, 0},
    {L"开平(仓)", 1, 80, 12, -1, 0, nullptr, 1, 0}, {L"状态", 1, 80, 12, -1, 0, nullptr, 1, 0},
};

// Multi-exchange sections: every column but "现量" has a numeric local comparator, none sorts by
// a title click. "名称" and "最新价" are wider than the rest so that "迷你黄金T+D" and spot
// prices of four digits and two decimals fit in the 19 px font.
const ListColumnSpec kMulti[kMultiColumns] = {
    {L"代码", 0, 80, 12, -1, 0, kNum, 1, 0},     {L"名称", 0, 110, 12, -1, 0, kNum, 1, 0},
    {L"最新价", 2, 80, 12, -1, 0, kNum, 1, 0},   {L"涨跌幅%", 2, 80, 12, -1, 0, kNum, 1, 0},
    {L"涨跌值", 2, 70, 20, -1, 0, kNum, 1, 0},   {L"振幅%", 2, 80, 20, -1, 0, kNum, 1, 0},
    {L"现量", 2, 70, 12, -1, 0, nullptr, 1, 1},  {L"总量", 2, 70, 20, -1, 0, kNum, 1, 0},
    {L"开盘价", 2, 80, 20, -1, 0, kNum, 1, 0},   {L"最高价", 2, 80, 12, -1, 0, kNum, 1, 0},
    {L"最低价", 2, 80, 20, -1, 0, kNum, 1, 0},   {L"昨收价", 2, 80, 20, -1, 0, kNum, 1, 0},
    {L"昨结价", 2, 80, 12, -1, 0, kNum, 1, 0},   {L"报价单位", 2, 100, 12, -1, 0, kNum, 1, 0},
    {L"报价货币", 2, 100, 12, -1, 0, kNum, 1, 0}, {L"买一价", 2, 80, 12, -1, 0, kNum, 1, 0},
    {L"买一量", 2, 80, 20, -1, 0, kNum, 1, 0},   {L"卖一价", 2, 80, 20, -1, 0, kNum, 1, 0},
    {L"卖一量", 2, 80, 12, -1, 0, kNum, 1, 0},   {L"金额", 2, 90, 20, -1, 0, kNum, 1, 0},
};

// Shared by both builders. `specs` must hold at least `count` rows, so a table and its count have
// to be passed as a pair. The order of the rows is the order of the columns on screen, and other
// code addresses cells by that position, so a row moved here must be moved in the cell functions
// too.
void PutColumns(quorListGrid& grid, const ListColumnSpec* specs, int count, HFONT nameFont, int nameColumn) {
    // The grid learns its column count here, before SetColumn addresses columns 0 to count - 1.
    grid.InitInstance(count, 1, 32, 256);
    for (int c = 0; c < count; ++c) {
        const ListColumnSpec& s = specs[c];
        // The arguments do not follow the field order of ListColumnSpec: sortId comes fourth after
        // the width in a table row but goes in after the direction here. The watch list's "代码" row
        // {0, 65, 12, -1, 1, kText, 0, 0} arrives as align 0, width 65, kind 12, sortable 1,
        // kText, direction 0, sort id -1, no font, trend 0.
        grid.SetColumn(0, c, s.title, kListTitleColour, s.align, s.width, s.kind, s.sortable, s.sort, s.direction,
                       s.sortId, c == nameColumn ? nameFont : nullptr, s.trend);
    }
}

}  // namespace

// `out` must not be null, as it is written on every path. The table and the returned count always
// belong together.
int ListColumnSpecs(int listType, const ListColumnSpec** out) {
    switch (ColumnSetOf(listType)) {
    case ListColumnSet::Stock:
        // Type 1 is the one stock-set type that needs its own table; 0, 2 and 3 share kStock,
        // which is const and cannot be altered for one list.
        if (listType == 1) {
            // The whole row set is copied each time, so a change to kStock reaches the index list
            // without a second table to keep in step.
            for (int c = 0; c < kStockColumns; ++c) kIndex[c] = kStock[c];
            // Row 6 is "现手", the only stock column with trend 1. If a column is inserted before
            // it, this index has to move as well.
            kIndex[6].trend = 0;
            *out = kIndex;
        } else {
            *out = kStock;
        }
        // The tables are declared with these constants. A row too many does not compile, but a row
        // too few leaves a zeroed spec with a null title at the end, so change the constant and
        // the rows together.
        return kStockColumns;
    case ListColumnSet::Futures: *out = kFutures; return kFuturesColumns;
    case ListColumnSet::Watch: *out = kWatch; return kWatchColumns;
    case ListColumnSet::Order: *out = kOrder; return kOrderColumns;
    // Null goes with 0, so a caller can test the count alone.
    default: *out = nullptr; return 0;
    }
}

const ListColumnSpec* MultiColumnSpecs() { return kMulti; }

int BuildListColumns(quorListGrid& grid, int listType, HFONT nameFont) {
    const ListColumnSpec* specs = nullptr;
    const int count = ListColumnSpecs(listType, &specs);
    // Leaves before PutColumns, so an unknown list type does not reinitialise the grid.
    if (!count) return 0;
    // Only the watch list (29) gets the special font, on column 2, "名称". The -1 matches no column,
    // since the loop counts from 0.
    PutColumns(grid, specs, count, nameFont, listType == 29 ? 2 : -1);
    return count;
}

void BuildMultiColumns(quorListGrid& grid) { PutColumns(grid, kMulti, kMultiColumns, nullptr, -1); }
