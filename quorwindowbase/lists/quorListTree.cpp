// The one-level row tree of the grid (parents and the children bound to them, opened and closed
// together) and the fixed rows pinned at the bottom.
#include "quorListGrid.h"

#include <algorithm>

// Turns rows into parents and children and back, opens and closes parents, and marks fixed rows.
// Links between rows are storage indexes, while order maps display positions to them;
// BindParentItem and ToggleParent take a display position, the other bind and unbind calls a
// storage index. Children are placed right behind their parent in order, and the walks over them
// stop at the first row that is not its child. Each change ends in RecountShown.
int quorListGrid::BindParentItem(long p) {
    tagListDIndex* r = RowAt(p);
    if (!r) return 0;
    if (r->indexType == __index_type_child__ || r->indexType == __index_type_merged__) return 0;
    if (r->indexType == __index_type_parent__) return 1;
    const int s = order[p];
    r->indexType = __index_type_parent__;
    r->expanded = 0;
    r->hidden = kRowShown;
    r->parent = r->index2 = r->index3 = s;
    RecountShown();
    return 1;
}

int quorListGrid::BindChildItem(long parentStorage, long childStorage) {
    if (parentStorage < 0 || parentStorage >= _numRow || childStorage < 0 || childStorage >= _numRow) return 0;
    if (parentStorage == childStorage) return 0;
    tagListDIndex& parent = rows[parentStorage];
    tagListDIndex& child = rows[childStorage];
    // Only a normal row can become a child, so a parent never goes under another parent and the
    // tree keeps its single level.
    if (parent.indexType != __index_type_parent__ || child.indexType != __index_type_normal__) return 0;
    int pd = DisplayOf(static_cast<int>(parentStorage)), cd = DisplayOf(static_cast<int>(childStorage));
    if (pd < 0 || cd < 0) return 0;
    // currentRow is a display position and order is about to change, so the selection is held as a
    // storage index and looked up again afterwards.
    const int selected = currentRow >= 0 && currentRow < _numRow ? order[currentRow] : -1;
    child.indexType = __index_type_child__;
    child.parent = static_cast<int>(parentStorage);
    child.hidden = parent.expanded ? kRowShown : kRowCollapsed;
    order.erase(order.begin() + cd);
    // Taking out an earlier entry moves the parent up by one: with the child at 2 and the parent
    // at 5, the parent is now at 4 and the child goes in at 5.
    if (cd < pd) --pd;
    order.insert(order.begin() + pd + 1, static_cast<int>(childStorage));
    if (selected >= 0) currentRow = DisplayOf(selected);
    RecountShown();
    FixOffsets();
    return 1;
}

int quorListGrid::UnbindChildItem(long storageIndex) {
    if (storageIndex < 0 || storageIndex >= _numRow) return 0;
    tagListDIndex& r = rows[storageIndex];
    if (r.indexType != __index_type_child__) return 0;
    const int selected = currentRow >= 0 && currentRow < _numRow ? order[currentRow] : -1;
    int d = DisplayOf(static_cast<int>(storageIndex));
    order.erase(order.begin() + d);
    // The freed row goes to the end of the display, as left among its former siblings it would end
    // the walks over them too early.
    order.push_back(static_cast<int>(storageIndex));
    r.indexType = __index_type_normal__;
    r.hidden = kRowShown;
    r.parent = static_cast<int>(storageIndex);
    if (selected >= 0) currentRow = DisplayOf(selected);
    _rowFixedBottom = 0;
    for (const tagListDIndex& row : rows) _rowFixedBottom += row.indexType == __index_type_fixed__;
    RecountShown();
    return 1;
}

int quorListGrid::UnBindParentItem(long storageIndex) {
    if (storageIndex < 0 || storageIndex >= _numRow) return 0;
    tagListDIndex& r = rows[storageIndex];
    if (r.indexType != __index_type_parent__) return 1;
    int d = DisplayOf(static_cast<int>(storageIndex));
    for (int p = d + 1; p < _numRow; ++p) {
        tagListDIndex& child = rows[order[p]];
        if (child.indexType != __index_type_child__ || child.parent != storageIndex) break;
        child.indexType = __index_type_normal__;
        child.hidden = kRowShown;
        child.parent = order[p];
    }
    r.indexType = __index_type_normal__;
    r.expanded = 0;
    RecountShown();
    return 1;
}

void quorListGrid::ToggleParent(long position) {
    tagListDIndex* r = RowAt(position);
    if (!r || r->indexType != __index_type_parent__) return;
    r->expanded = !r->expanded;
    const int s = order[position];
    for (long p = position + 1; p < _numRow; ++p) {
        tagListDIndex& child = rows[order[p]];
        if (child.indexType != __index_type_child__ || child.parent != s) break;
        child.hidden = r->expanded ? kRowShown : kRowCollapsed;
    }
    RecountShown();
}

void quorListGrid::SetFixedRowBottom(long count) {
    if (count < 0 || count > _numRow) return;
    // Earlier fixed rows are released first, so count is the new total and not an addition.
    for (tagListDIndex& r : rows)
        if (r.indexType == __index_type_fixed__) r.indexType = __index_type_normal__;
    int marked = 0;
    for (int s = _numRow - 1; s >= 0 && marked < count; --s) {
        tagListDIndex& r = rows[s];
        // Tree and merged rows are passed over, so fewer rows than asked for may be marked;
        // _rowFixedBottom takes the number really marked.
        if (r.indexType != __index_type_normal__) continue;
        r.indexType = __index_type_fixed__;
        int d = DisplayOf(s);
        // The row moves to the display position equal to its storage index: storage row 9 shown at
        // 3 changes places with the row shown at 9.
        if (d >= 0 && d != s) std::swap(order[d], order[s]);
        ++marked;
    }
    _rowFixedBottom = marked;
    RecountShown();
}
