// Header and data merges of the grid: a head cell spans width x height cells, each covered
// cell records its distance back to the head.
#include "quorListGrid.h"

#include <new>
#include <vector>

// Merges and splits rectangular blocks of header cells and of data cells. A block's width and
// height count the cells beyond its head, so width 2 and height 1 make three columns by two rows.
// The head keeps that size, while covered cells keep only their distances. Bad ranges and heads
// already covered by another block are refused with 0 before any mark is written. Data rows also
// change their index type to merged, and ClearDataMerge gives the normal type back once no other
// block touches the row. Header changes end in RecalcLayout; data changes do not.
int quorListGrid::ColumnMerge(long headerRow, long col, long width, long height) {
    if (headerRowCount < 2 || width < 0 || height < 0 || (width == 0 && height == 0)) return 0;
    // The far edge must exist: with 3 header rows, row 1 and height 1 reach row 2 and pass, while
    // height 2 would reach row 3 and is refused.
    if (headerRow < 0 || col < 0 || headerRow + height >= headerRowCount || col + width >= columnCount) return 0;
    tagListColumn& head = columns[headerRow][col];
    if (head.mergedColumnDistance || head.mergedRowDistance) return 0;
    // The head's old block is cleared in full first, because a smaller new block would leave cells
    // outside it still pointing back here.
    if (head.mergeWidth || head.mergeHeight) ColumnUnMerge(headerRow, col);
    for (long r = 0; r <= height; ++r) {
        for (long c = 0; c <= width; ++c) {
            if (!r && !c) continue;
            tagListColumn& rec = columns[headerRow + r][col + c];
            rec.mergedColumnDistance = static_cast<int>(c);
            rec.mergedRowDistance = static_cast<int>(r);
        }
    }
    head.mergeWidth = static_cast<int>(width);
    head.mergeHeight = static_cast<int>(height);
    RecalcLayout();
    return 1;
}

int quorListGrid::ColumnUnMerge(long headerRow, long col) {
    tagListColumn* head = Column(headerRow, col);
    if (!head || (!head->mergeWidth && !head->mergeHeight)) return 0;
    for (int r = 0; r <= head->mergeHeight && headerRow + r < static_cast<long>(columns.size()); ++r) {
        for (int c = 0; c <= head->mergeWidth && col + c < columnCount; ++c) {
            columns[headerRow + r][col + c].mergedColumnDistance = 0;
            columns[headerRow + r][col + c].mergedRowDistance = 0;
        }
    }
    // The sizes are cleared last, since both loops above read them as their bounds.
    head->mergeWidth = head->mergeHeight = 0;
    RecalcLayout();
    return 1;
}

void quorListGrid::ColumnUnMergeAll() {
    for (auto& headerRow : columns)
        for (auto& rec : headerRow) rec.mergeWidth = rec.mergeHeight = rec.mergedColumnDistance = rec.mergedRowDistance = 0;
    RecalcLayout();
}

int quorListGrid::DataMerge(long row, long col, long width, long height) {
    if (width < 0 || height < 0 || (width == 0 && height == 0)) return 0;
    if (row < 0 || col < 0 || row + height >= _numRow || col + width >= columnCount) return 0;
    // The merge's rows keep all their cells: the merge marks them.
    try {
        // Rows may hold fewer cells than there are columns. They are grown before a reference to a
        // cell is taken, because resize can move the cells.
        for (long r = 0; r <= height; ++r) {
            std::vector<tagListCell>& cells = rows[order[row + r]].cells;
            if (static_cast<int>(cells.size()) < columnCount) cells.resize(columnCount);
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    tagListCell& head = rows[order[row]].cells[col];
    if (head.mergedColumnDistance || head.mergedRowDistance) return 0;
    // A merge may not cover a cell of another merge, nor a parent or child row.
    for (long r = 0; r <= height; ++r) {
        const tagListDIndex& each = rows[order[row + r]];
        if (each.indexType == __index_type_parent__ || each.indexType == __index_type_child__ ||
            each.indexType == __index_type_fixed__)
            return 0;
        for (long c = 0; c <= width; ++c) {
            if (!r && !c) continue;
            const tagListCell& cell = each.cells[col + c];
            if (cell.mergeWidth || cell.mergeHeight || cell.mergedColumnDistance || cell.mergedRowDistance) return 0;
        }
    }
    // Only an old block that shares no cell but the head gets this far, such as one running down
    // when the new one runs right. It is cleared before the loop below because ClearDataMerge may
    // set the rows back to normal.
    if (head.mergeWidth || head.mergeHeight) ClearDataMerge(static_cast<int>(row), static_cast<int>(col));
    for (long r = 0; r <= height; ++r) {
        tagListDIndex& each = rows[order[row + r]];
        each.indexType = __index_type_merged__;
        for (long c = 0; c <= width; ++c) {
            if (!r && !c) continue;
            each.cells[col + c].mergedColumnDistance = static_cast<int>(c);
            each.cells[col + c].mergedRowDistance = static_cast<int>(r);
        }
    }
    head.mergeWidth = static_cast<int>(width);
    head.mergeHeight = static_cast<int>(height);
    return 1;
}

bool quorListGrid::RowInOtherMerge(int position) const {
    // Heads and covered cells both count, so a row stays merged whichever part of a block it
    // holds.
    for (const tagListCell& cell : rows[order[position]].cells)
        if (cell.mergeWidth || cell.mergeHeight || cell.mergedColumnDistance || cell.mergedRowDistance) return true;
    return false;
}

void quorListGrid::ClearDataMerge(int row, int col) {
    if (col < 0 || col >= static_cast<int>(rows[order[row]].cells.size())) return;
    tagListCell& head = rows[order[row]].cells[col];
    // The size is copied before it is zeroed, as both passes below still need it.
    int w = head.mergeWidth, h = head.mergeHeight;
    head.mergeWidth = head.mergeHeight = 0;
    for (int r = 0; r <= h && row + r < _numRow; ++r) {
        tagListDIndex& each = rows[order[row + r]];
        for (int c = 0; c <= w && col + c < static_cast<int>(each.cells.size()); ++c) {
            each.cells[col + c].mergedColumnDistance = 0;
            each.cells[col + c].mergedRowDistance = 0;
        }
    }
    // A second pass, after the distances are gone: RowInOtherMerge would otherwise count this
    // block's own cells and keep the rows merged.
    for (int r = 0; r <= h && row + r < _numRow; ++r) {
        tagListDIndex& each = rows[order[row + r]];
        if (each.indexType == __index_type_merged__ && !RowInOtherMerge(row + r))
            each.indexType = __index_type_normal__;
    }
}

int quorListGrid::DataUnMerge(long row, long col) {
    if (row < 0 || row >= _numRow || col < 0 || col >= columnCount) return 0;
    const tagListCell& head = rows[order[row]].Cell(static_cast<int>(col));
    // Only the head can release a block. A covered cell has no size of its own and returns 0.
    if (!head.mergeWidth && !head.mergeHeight) return 0;
    ClearDataMerge(static_cast<int>(row), static_cast<int>(col));
    return 1;
}
