// Row filters of the grid: the column predicates of the filter marks and the chosen-values
// filter of the filter dialog.
#include "quorListGrid.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace {

// The text in the form that case-insensitive comparisons of cell texts agree on.
std::wstring Folded(const std::wstring& text) {
    // CharUpperBuffW works in place on a counted buffer, and an empty string has no character to
    // hand it.
    std::wstring out = text;
    if (!out.empty()) ::CharUpperBuffW(&out[0], static_cast<DWORD>(out.size()));
    return out;
}

}  // namespace

// This narrows the current result: it clears shown on rows that fail pred but sets it on none, so
// successive calls combine as AND. OnChoose is what starts again from every row.
void quorListGrid::OnDoChoose(long col, long headerRow, quorListChooseFn pred) {
    (void)headerRow;
    if (!pred || col < 0 || col >= columnCount) return;
    for (int p = 0; p < _numRow; ++p) {
        tagListDIndex& r = rows[order[p]];
        if (r.shown && !pred(const_cast<tagListCell*>(&r.Cell(static_cast<int>(col))))) r.shown = 0;
    }
    RecountShown();
}

// Rebuilds shown for each row from scratch. A row stays only if it passes every ticked predicate
// of every column, read from the last header row.
void quorListGrid::OnChoose(long col, long headerRow) {
    (void)col;
    (void)headerRow;
    if (columns.empty()) return;
    const std::vector<tagListColumn>& last = columns.back();
    for (tagListDIndex& r : rows) {
        r.shown = 1;
        for (int c = 0; c < columnCount && r.shown; ++c) {
            const tagListColumn& rec = last[c];
            for (int e = 0; e < rec.filterCount && e < kListFilterEntries; ++e) {
                // Bit e of filterMask switches entry e on: a mask of 5 applies entries 0 and 2. An
                // entry without a predicate rejects nothing.
                if ((rec.filterMask & (1 << e)) && rec.filters[e].pred && !rec.filters[e].pred(const_cast<tagListCell*>(&r.Cell(c)))) {
                    r.shown = 0;
                    break;
                }
            }
        }
    }
    RecountShown();
}

// Walks the rows in display order, hidden ones too, and keeps the first spelling met: "Abc"
// followed by "ABC" yields just "Abc".
std::vector<std::wstring> quorListGrid::DistinctColumnTexts(long col) const {
    std::vector<std::wstring> out;
    if (col < 0 || col >= columnCount) return out;
    std::unordered_set<std::wstring> seen;
    for (int p = 0; p < _numRow; ++p) {
        const std::wstring& text = rows[order[p]].Cell(static_cast<int>(col)).text;
        if (seen.insert(Folded(text)).second) out.push_back(text);
    }
    return out;
}

// Writes hidden, not the shown flag of the predicate filters, so a row has to pass both.
void quorListGrid::ApplyValueFilter(long col, const std::vector<std::wstring>& values) {
    if (values.empty() || col < 0 || col >= columnCount) return;
    std::unordered_set<std::wstring> chosen;
    for (const std::wstring& v : values) chosen.insert(Folded(v));
    for (tagListDIndex& r : rows) {
        if (r.indexType != __index_type_normal__) continue;
        r.hidden = chosen.count(Folded(r.Cell(static_cast<int>(col)).text)) ? kRowShown : kRowHidden;
    }
    RecountShown();
    _cbVertOffset = 0;
    // 0x8000 asks for a forward search, which returns _numRow when no row qualifies; the next line
    // turns that into 0.
    _rowOffset = static_cast<int>(FixRowOffset(0, static_cast<short>(0x8000)));
    if (_rowOffset >= _numRow) _rowOffset = 0;
}
