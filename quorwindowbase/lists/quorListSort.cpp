// Sort keys and order of the grid: the exported comparators, the numeric keys parsed from cell
// texts, and the Shell sort that keeps parents with their children and merged rows together.
#include "quorListGrid.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <new>
#include <vector>

namespace {

constexpr wchar_t kTenThousand = L'\x4E07';     // 万
constexpr wchar_t kHundredMillion = L'\x4EBF';  // 亿

// Gaps of the Shell sort, smallest first.
constexpr int kGaps[] = {1, 5, 13, 43, 113, 297, 815, 1989, 4711, 11969, 27901, 84801, 213331, 543749, 1355339};

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// The number at the start of `text` and the scale of a trailing 万 or 亿.
long double ParseScaled(const wchar_t* text) {
    if (!text) return 0;
    wchar_t* end = nullptr;
    long double v = std::wcstold(text, &end);
    if (end == text || !std::isfinite(v)) v = (end == text) ? 0 : v;
    size_t n = std::wcslen(text);
    if (n) {
        if (text[n - 1] == kTenThousand) v *= 10000.0L;
        else if (text[n - 1] == kHundredMillion) v *= 100000000.0L;
    }
    return v;
}

bool HasUnitOrFraction(const wchar_t* text) {
    size_t n = std::wcslen(text);
    if (n && (text[n - 1] == kTenThousand || text[n - 1] == kHundredMillion)) return true;
    return std::wcspbrk(text, L".eE") != nullptr;
}

}  // namespace

// ---- comparators, parsing ------------------------------------------------------------------------

QUORWB_C int quorListWnd_SortByString(void* a, void* b) {
    return Sign(::lstrcmpiW(static_cast<const wchar_t*>(a), static_cast<const wchar_t*>(b)));
}

QUORWB_C int quorListWnd_SortByDouble(void* a, void* b) {
    double x = *static_cast<const double*>(a), y = *static_cast<const double*>(b);
    if (std::fabs(x - y) < 1e-6) return 0;
    return x < y ? -1 : 1;
}

QUORWB_C int quorListWnd_SortByLong(void* a, void* b) {
    int32_t x = *static_cast<const int32_t*>(a), y = *static_cast<const int32_t*>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

QUORWB_C int quorListWnd_SortByInt64(void* a, void* b) {
    int64_t x = *static_cast<const int64_t*>(a), y = *static_cast<const int64_t*>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

QUORWB_C int quorListWnd_ChooseSimple(void* cell) {
    const wchar_t* text = static_cast<const tagListCell*>(cell)->Text();
    return std::wcsstr(text, L"01") != nullptr || std::wcsstr(text, L"03") != nullptr;
}

QUORWB_API double quorListParseDouble(const wchar_t* text) { return static_cast<double>(ParseScaled(text)); }

QUORWB_API int64_t quorListParseInt64(const wchar_t* text) {
    if (!text) return 0;
    if (!HasUnitOrFraction(text)) {
        // Plain integers exactly, saturated by the runtime.
        errno = 0;
        return static_cast<int64_t>(std::wcstoll(text, nullptr, 10));
    }
    long double v = ParseScaled(text);
    if (std::isnan(v)) return 0;
    if (v >= 9223372036854775807.0L) return INT64_MAX;
    if (v <= -9223372036854775808.0L) return INT64_MIN;
    return static_cast<int64_t>(v);
}

QUORWB_API int32_t quorListParseLong(const wchar_t* text) {
    int64_t v = quorListParseInt64(text);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

namespace {

bool NumericComparator(quorListSortFn cmp) {
    return cmp == quorListWnd_SortByDouble || cmp == quorListWnd_SortByLong || cmp == quorListWnd_SortByInt64;
}

// What a comparator receives for a cell: its key for the numeric comparators, its text otherwise.
void* SortKeyOf(const tagListCell& cell, bool numeric) {
    return numeric ? const_cast<void*>(static_cast<const void*>(&cell.key))
                   : static_cast<void*>(const_cast<wchar_t*>(cell.Text()));
}

}  // namespace

void quorListGrid::SortRange(std::vector<int>& a, quorListSortFn cmp, int col, bool ascending) const {
    const int n = static_cast<int>(a.size());
    if (n <= 1) return;
    const bool numeric = NumericComparator(cmp);
    int g = 0;
    while (g + 1 < static_cast<int>(sizeof kGaps / sizeof kGaps[0]) && kGaps[g + 1] < n) ++g;
    for (; g >= 0; --g) {
        const int h = kGaps[g];
        for (int i = h; i < n; ++i) {
            int key = a[i];
            void* k = SortKeyOf(rows[key].Cell(col), numeric);
            int j = i - h;
            while (j >= 0) {
                int c = cmp(k, SortKeyOf(rows[a[j]].Cell(col), numeric));
                if (ascending ? c >= 0 : c <= 0) break;
                a[j + h] = a[j];
                j -= h;
            }
            a[j + h] = key;
        }
    }
}

void quorListGrid::OnSort(long col, long headerRow, quorListSortFn sort, int ascending) {
    if (!sort || col < 0 || col >= columnCount || _numRow == 0) return;
    const int selected = currentRow >= 0 && currentRow < _numRow ? order[currentRow] : -1;

    // Sorting units: a row with the children that follow it and the rows its merges cover.
    // Fixed rows keep their display positions. A unit is a run of `sequence`; the sort moves
    // the heads, each carrying its run along.
    std::vector<int> sequence, freePositions, heads, runStart, runLength;
    sequence.reserve(_numRow);
    freePositions.reserve(_numRow);
    for (int p = 0; p < _numRow; ++p) {
        const int s = order[p];
        const tagListDIndex& r = rows[s];
        if (r.indexType == __index_type_fixed__) continue;
        freePositions.push_back(p);
        bool covered = false;
        if (r.indexType == __index_type_merged__)
            for (const tagListCell& cell : r.cells) covered = covered || cell.mergedRowDistance > 0;
        if (!heads.empty() && (r.indexType == __index_type_child__ || covered)) {
            ++runLength.back();
        } else {
            heads.push_back(s);
            runStart.push_back(static_cast<int>(sequence.size()));
            runLength.push_back(1);
        }
        sequence.push_back(s);
    }
    // Where each head's run lies, by head storage index.
    std::vector<int> runOf(_numRow, -1);
    for (size_t u = 0; u < heads.size(); ++u) runOf[heads[u]] = static_cast<int>(u);
    SortRange(heads, sort, static_cast<int>(col), ascending != 0);
    size_t k = 0;
    for (int head : heads) {
        const int u = runOf[head];
        for (int i = 0; i < runLength[u]; ++i) order[freePositions[k++]] = sequence[runStart[u] + i];
    }

    lastSortColumn = static_cast<int>(col);
    lastSortHeaderRow = static_cast<int>(headerRow);
    lastSortDirection = ascending ? 1 : 0;

    // Storage follows the display order, so that later appends and deletes see the sorted rows;
    // every stored index is moved with it. Without memory the order array alone holds the sort.
    std::vector<tagListDIndex> sorted;
    std::vector<int> newIndex;
    try {
        sorted.reserve(std::max<size_t>(capacity, _numRow));
        newIndex.resize(_numRow);
    } catch (const std::bad_alloc&) {
        if (selected >= 0) currentRow = DisplayOf(selected);
        return;
    }
    for (int p = 0; p < _numRow; ++p) newIndex[order[p]] = p;
    for (int p = 0; p < _numRow; ++p) sorted.push_back(std::move(rows[order[p]]));
    auto remap = [&](int& index) {
        if (index >= 0 && index < _numRow) index = newIndex[index];
    };
    for (tagListDIndex& r : sorted) {
        remap(r.parent);
        remap(r.index2);
        remap(r.index3);
    }
    rows.swap(sorted);
    for (int p = 0; p < _numRow; ++p) order[p] = p;
    if (selected >= 0) currentRow = newIndex[selected];
}

void quorListGrid::OnSort() {
    const tagListColumn* c = Column(lastSortHeaderRow, lastSortColumn);
    if (!c || !c->sortable || !c->sort) return;
    OnSort(lastSortColumn, lastSortHeaderRow, c->sort, lastSortDirection);
}

void quorListGrid::ResetDrawdata() {
    const int selected = currentRow >= 0 && currentRow < _numRow ? order[currentRow] : -1;
    // Storage order, except that children stay right after their parent (a bound child's
    // storage slot may lie anywhere).
    std::vector<int> fresh;
    fresh.reserve(_numRow);
    for (int s = 0; s < _numRow; ++s) {
        if (rows[s].indexType == __index_type_child__ && rows[s].parent >= 0 && rows[s].parent < _numRow &&
            rows[rows[s].parent].indexType == __index_type_parent__)
            continue;
        fresh.push_back(s);
        if (rows[s].indexType != __index_type_parent__) continue;
        // Children in their current display order.
        for (int p = 0; p < _numRow; ++p) {
            const tagListDIndex& c = rows[order[p]];
            if (c.indexType == __index_type_child__ && c.parent == s) fresh.push_back(order[p]);
        }
    }
    if (static_cast<int>(fresh.size()) == _numRow) order.swap(fresh);
    if (selected >= 0) currentRow = DisplayOf(selected);
    OnSort();
}
