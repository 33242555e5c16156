// The grid model without a window (List): header rows and columns, cell texts and sort keys, the
// Shell sort against std::sort, tree rows and merges through sort, delete and insert, fixed rows,
// filters and the column figures.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "List.h"
#include "quormathbase.h"

namespace {

// Columns: 0 text, 1 double, 2 long, 3 int64; one header row unless asked.
void SetUp4(List& list, int headerRows = 1, long maxChars = 16) {
    ASSERT_EQ(list.InitInstance(4, headerRows, 16, 8), 1);
    const int last = std::max(0, list.HeaderRowCount() - 1);
    for (int r = 0; r < std::max(1, list.HeaderRowCount()); ++r) {
        list.SetColumn(r, 0, L"名称", 0xFFFFFF, 0, 80, maxChars, 1, quorListWnd_SortByString, 1, -1, nullptr, 0);
        list.SetColumn(r, 1, L"价格", 0xFFFFFF, 2, 70, maxChars, 1, quorListWnd_SortByDouble, 1, -1, nullptr, 0);
        list.SetColumn(r, 2, L"数量", 0xFFFFFF, 2, 70, maxChars, 1, quorListWnd_SortByLong, 1, -1, nullptr, 0);
        list.SetColumn(r, 3, L"金额", 0xFFFFFF, 2, 90, maxChars, 1, quorListWnd_SortByInt64, 1, -1, nullptr, 0);
    }
    (void)last;
}

// Appends a row whose item data is `id` and whose long column holds `key`.
void AddRow(List& list, int64_t id, int key, const std::wstring& text = L"") {
    ASSERT_EQ(list.InsertItem(list._numRow, 0), 1);
    const long p = list._numRow - 1;
    list.SetItemData(p, id);
    list.SetItemText(p, 0, text.empty() ? std::to_wstring(id).c_str() : text.c_str());
    list.SetItemText(p, 2, std::to_wstring(key).c_str());
}

std::vector<int64_t> Ids(const List& list) {
    std::vector<int64_t> out;
    for (long p = 0; p < list._numRow; ++p) out.push_back(list.GetItemData(p));
    return out;
}

TEST(ListGrid, HeaderRowsAreClampedAndColumnsKeepTheirRecords) {
    List list;
    ASSERT_EQ(list.InitInstance(3, 9, 0, 0), 1);
    EXPECT_EQ(list.HeaderRowCount(), 6);
    EXPECT_EQ(list.columns.size(), 6u);
    ASSERT_EQ(list.InitInstance(3, -1, 0, 0), 1);
    EXPECT_EQ(list.HeaderRowCount(), 0);
    EXPECT_EQ(list.columns.size(), 1u);   // one column array all the same
    ASSERT_EQ(list.InitInstance(0, 2, 0, 0), 1);
    EXPECT_EQ(list.ColumnCount(), 0);

    ASSERT_EQ(list.InitInstance(2, 2, 0, 0), 1);
    const std::wstring longTitle(40, L'题');
    list.SetColumn(0, 0, longTitle.c_str(), 0x123456, 1, 77, 10, 1, quorListWnd_SortByString, 1, 5, nullptr, 0);
    list.SetColumn(1, 0, L"下", 0, 0, 99, 10, 1, quorListWnd_SortByString, 0, 6, nullptr, 0);
    list.SetColumn(5, 0, L"越界", 0, 0, 10, 10, 1, nullptr, 0, 0, nullptr, 0);   // ignored
    const tagListColumn* top = list.Column(0, 0);
    const tagListColumn* bottom = list.Column(1, 0);
    EXPECT_EQ(top->titleLength, 31);
    EXPECT_EQ(top->nominalWidth, 77);
    EXPECT_EQ(bottom->nominalWidth, 77);   // the first header row's width is the column's
    EXPECT_EQ(top->sortable, 0);           // only the last header row sorts
    EXPECT_EQ(bottom->sortable, 1);
    EXPECT_EQ(top->textSize, 20);
    EXPECT_EQ(list.rowStride, 37 + 58 + 4 * 10 + 58 + 4 * 1);
}

TEST(ListGrid, TextIsCutAtMaxCharsLessOne) {
    List list;
    SetUp4(list, 1, 6);
    AddRow(list, 1, 0);
    list.SetItemText(0, 0, L"一二三四五六七八");
    EXPECT_STREQ(list.GetItemText(0, 0), L"一二三四五");
    list.SetItemFormat(0, 0, 0, 0, L"%d-%d-%d", 1234, 5678, 9);
    EXPECT_STREQ(list.GetItemText(0, 0), L"1234-");
    list.SetItemExportText(0, 0, L"导出的文字很长");
    EXPECT_STREQ(list.GetItemExportText(0, 0), L"导出的文字");
    list.SetItemText(0, 1, nullptr);
    EXPECT_STREQ(list.GetItemText(0, 1), L"");
    EXPECT_STREQ(list.GetItemExportText(0, 1), L"");   // falls back to the (empty) text
    EXPECT_EQ(list.GetItemText(3, 0), nullptr);
    EXPECT_EQ(list.GetItemText(0, 9), nullptr);

    // A column set with no room still holds a valid, empty text.
    list.SetColumn(0, 3, L"零", 0, 0, 40, 0, 1, quorListWnd_SortByInt64, 1, -1, nullptr, 0);
    list.SetItemText(0, 3, L"123");
    EXPECT_STREQ(list.GetItemText(0, 3), L"");
}

TEST(ListGrid, NumericKeysReadUnitsAsDecimalsAndSaturate) {
    struct Case {
        const wchar_t* text;
        double d;
        int32_t l;
        int64_t i64;
    } cases[] = {
        {L"1.5万", 15000, 15000, 15000},
        {L"1.5亿", 150000000, 150000000, 150000000},
        {L"30亿", 3e9, INT32_MAX, 3000000000LL},
        {L"-2.5亿", -2.5e8, -250000000, -250000000},
        {L"-30亿", -3e9, INT32_MIN, -3000000000LL},
        {L"123456789012亿", 1.23456789012e19, INT32_MAX, INT64_MAX},
        {L"9223372036854775807", 9.223372036854775807e18, INT32_MAX, INT64_MAX},
        {L"-12345", -12345, -12345, -12345},
        {L"2.75", 2.75, 2, 2},
        {L"12.5%", 12.5, 12, 12},
        {L"--", 0, 0, 0},
        {L"", 0, 0, 0},
    };
    List list;
    SetUp4(list, 1, 24);
    AddRow(list, 1, 0);
    for (const Case& c : cases) {
        for (int col = 1; col <= 3; ++col) list.SetItemText(0, col, c.text);
        const tagListDIndex* row = list.RowAt(0);
        EXPECT_DOUBLE_EQ(row->cells[1].key.d, c.d) << c.text;
        EXPECT_EQ(row->cells[2].key.l, c.l) << c.text;
        EXPECT_EQ(row->cells[3].key.i64, c.i64) << c.text;
    }
    // Keys given by the caller are stored as they are.
    list.SetItemText(0, 1, 0, L"任意", 3.25);
    EXPECT_DOUBLE_EQ(list.RowAt(0)->cells[1].key.d, 3.25);
    list.SetItemText(0, 3, 0, L"任意", static_cast<int64_t>(1) << 40);
    EXPECT_EQ(list.RowAt(0)->cells[3].key.i64, static_cast<int64_t>(1) << 40);
}

TEST(ListGrid, ComparatorsOrderTheirKeys) {
    double a = 1.0, b = 1.0 + 5e-7, c = 1.00001;
    EXPECT_EQ(quorListWnd_SortByDouble(&a, &b), 0);
    EXPECT_EQ(quorListWnd_SortByDouble(&a, &c), -1);
    EXPECT_EQ(quorListWnd_SortByDouble(&c, &a), 1);
    int32_t x = -5, y = 7;
    EXPECT_EQ(quorListWnd_SortByLong(&x, &y), -1);
    int64_t p = INT64_MIN, q = INT64_MAX;
    EXPECT_EQ(quorListWnd_SortByInt64(&q, &p), 1);
    wchar_t s1[] = L"abc", s2[] = L"ABC", s3[] = L"abd";
    EXPECT_EQ(quorListWnd_SortByString(s1, s2), 0);
    EXPECT_EQ(quorListWnd_SortByString(s1, s3), -1);
    tagListCell cell;
    cell.text = L"SH600103";
    EXPECT_TRUE(quorListWnd_ChooseSimple(&cell));
    cell.text = L"SH600200";
    EXPECT_FALSE(quorListWnd_ChooseSimple(&cell));
}

// Random tables: the Shell sort gives the keys in std::sort's order, leaves the fixed rows where
// they are and keeps the same row selected.
TEST(ListGrid, ShellSortMatchesStdSortWithFixedRowsAndSelection) {
    std::mt19937 rng(20261212);
    for (int n : {0, 1, 2, 3, 6, 14, 44, 120, 300, 1000, 2500}) {
        for (int fixed : {0, 1, 3}) {
            for (int col : {0, 1, 2, 3}) {
                for (int ascending : {1, 0}) {
                    if (fixed > n) continue;
                    List list;
                    SetUp4(list);
                    std::uniform_int_distribution<int> key(-50, 50);
                    for (int i = 0; i < n; ++i) {
                        AddRow(list, i, key(rng), L"n" + std::to_wstring(key(rng)));
                        list.SetItemText(i, 1, (std::to_wstring(key(rng)) + L".5万").c_str());
                        list.SetItemText(i, 3, (std::to_wstring(key(rng)) + L"亿").c_str());
                    }
                    list.SetFixedRowBottom(fixed);
                    const int selected = n ? std::uniform_int_distribution<int>(0, n - 1)(rng) : -1;
                    list.currentRow = selected;
                    const int64_t selectedId = n ? list.GetItemData(selected) : -1;
                    std::vector<int64_t> fixedIds;
                    for (int p = n - fixed; p < n; ++p) fixedIds.push_back(list.GetItemData(p));

                    auto keyText = [&](long p) { return std::wstring(list.GetItemText(p, col)); };
                    std::vector<std::wstring> texts;
                    std::vector<double> numbers;
                    for (int p = 0; p < n - fixed; ++p) {
                        const tagListCell& cell = list.RowAt(p)->cells[col];
                        texts.push_back(keyText(p));
                        numbers.push_back(col == 1 ? cell.key.d : col == 2 ? cell.key.l : static_cast<double>(cell.key.i64));
                    }
                    list.OnSort(col, 0, list.Column(0, col)->sort, ascending);

                    const std::string what = "n=" + std::to_string(n) + " fixed=" + std::to_string(fixed) +
                                             " col=" + std::to_string(col) + " asc=" + std::to_string(ascending);
                    ASSERT_EQ(list._numRow, n) << what;
                    for (int p = n - fixed; p < n; ++p) EXPECT_EQ(list.GetItemData(p), fixedIds[p - (n - fixed)]) << what;
                    if (n) { EXPECT_EQ(list.GetItemData(list.currentRow), selectedId) << what; }
                    if (col == 0) {
                        auto less = [](const std::wstring& a, const std::wstring& b) { return lstrcmpiW(a.c_str(), b.c_str()) < 0; };
                        std::sort(texts.begin(), texts.end(), less);
                        if (!ascending) std::reverse(texts.begin(), texts.end());
                        for (int p = 0; p < n - fixed; ++p)
                            EXPECT_EQ(lstrcmpiW(keyText(p).c_str(), texts[p].c_str()), 0) << what << " p=" << p;
                    } else {
                        std::sort(numbers.begin(), numbers.end());
                        if (!ascending) std::reverse(numbers.begin(), numbers.end());
                        for (int p = 0; p < n - fixed; ++p) {
                            const tagListCell& cell = list.RowAt(p)->cells[col];
                            double v = col == 1 ? cell.key.d : col == 2 ? cell.key.l : static_cast<double>(cell.key.i64);
                            EXPECT_EQ(v, numbers[p]) << what << " p=" << p;
                        }
                    }
                    // Storage follows the display order.
                    for (int p = 0; p < n; ++p) EXPECT_EQ(list.order[p], p) << what;
                }
            }
        }
    }
}

TEST(ListGrid, OneAndFifteenThousandSortInADoubleColumn) {
    List list;
    SetUp4(list);
    AddRow(list, 1, 0);
    AddRow(list, 2, 0);
    AddRow(list, 3, 0);
    list.SetItemText(0, 1, L"1.5万");
    list.SetItemText(1, 1, L"14999");
    list.SetItemText(2, 1, L"15001");
    list.OnSort(1, 0, quorListWnd_SortByDouble, 1);
    EXPECT_EQ(Ids(list), (std::vector<int64_t>{2, 1, 3}));
    list.OnSort(1, 0, quorListWnd_SortByDouble, 0);
    EXPECT_EQ(Ids(list), (std::vector<int64_t>{3, 1, 2}));
    // The repeat sorts the same way again after new rows arrive.
    AddRow(list, 4, 0);
    list.SetItemText(3, 1, L"2万");
    list.OnSort();
    EXPECT_EQ(Ids(list), (std::vector<int64_t>{4, 3, 1, 2}));
    list.OnSort(1, 0, nullptr, 1);   // no comparator: nothing
    EXPECT_EQ(Ids(list), (std::vector<int64_t>{4, 3, 1, 2}));
}

// Parents keep their children through a sort: the children stay right after them and still name
// their parent's storage slot.
TEST(ListGrid, TreeGroupsSurviveSortDeleteAndInsert) {
    List list;
    SetUp4(list);
    // ids: 10 parent (key 5) with 11, 12; 20 normal (key 1); 30 parent (key 3) with 31.
    AddRow(list, 10, 5);
    AddRow(list, 20, 1);
    AddRow(list, 30, 3);
    AddRow(list, 11, 100);
    AddRow(list, 12, -100);
    AddRow(list, 31, 0);
    ASSERT_EQ(list.BindParentItem(0), 1);
    ASSERT_EQ(list.BindParentItem(2), 1);
    ASSERT_EQ(list.BindChildItem(0, 4), 1);   // 12 after 10
    ASSERT_EQ(list.BindChildItem(0, 3), 1);   // 11 right after 10, before 12
    ASSERT_EQ(list.BindChildItem(2, 5), 1);
    EXPECT_EQ(list.BindChildItem(0, 0), 0);   // itself
    EXPECT_EQ(list.BindChildItem(1, 5), 0);   // not a parent
    EXPECT_EQ(Ids(list), (std::vector<int64_t>{10, 11, 12, 20, 30, 31}));
    EXPECT_EQ(list.shownRows, 3);              // collapsed parents hide their children
    list.ToggleParent(0);
    EXPECT_EQ(list.shownRows, 5);

    auto checkTree = [&](const char* step) {
        for (long p = 0; p < list._numRow; ++p) {
            const tagListDIndex* row = list.RowAt(p);
            if (row->indexType != __index_type_child__) continue;
            const int64_t parentId = row->itemData / 10 * 10;
            ASSERT_GE(row->parent, 0) << step;
            EXPECT_EQ(list.rows[row->parent].itemData, parentId) << step << " p=" << p;
            // Between the parent and this child only its siblings.
            long q = p - 1;
            while (q >= 0 && list.RowAt(q)->indexType == __index_type_child__) --q;
            ASSERT_GE(q, 0) << step;
            EXPECT_EQ(list.GetItemData(q), parentId) << step << " p=" << p;
        }
    };
    list.OnSort(2, 0, quorListWnd_SortByLong, 1);
    EXPECT_EQ(Ids(list), (std::vector<int64_t>{20, 30, 31, 10, 11, 12}));
    checkTree("sort ascending");
    list.OnSort(2, 0, quorListWnd_SortByLong, 0);
    EXPECT_EQ(Ids(list), (std::vector<int64_t>{10, 11, 12, 30, 31, 20}));
    checkTree("sort descending");

    // Deleting a row before the groups moves every stored index with it.
    list.currentRow = 4;   // 31
    list.DeleteItem(0);    // 10: its children become normal rows
    EXPECT_EQ(Ids(list), (std::vector<int64_t>{11, 12, 30, 31, 20}));
    EXPECT_EQ(list.RowAt(0)->indexType, __index_type_normal__);
    EXPECT_EQ(list.GetItemData(list.currentRow), 31);
    checkTree("delete parent");

    // An insert aimed between a parent and its child lands after the group.
    ASSERT_EQ(list.InsertItem(3, 0), 1);
    list.SetItemData(4, 99);
    EXPECT_EQ(Ids(list), (std::vector<int64_t>{11, 12, 30, 31, 99, 20}));
    EXPECT_EQ(list.GetItemData(list.currentRow), 31);
    checkTree("insert");
    list.ResetDrawdata();   // and the descending sort again
    EXPECT_EQ(Ids(list), (std::vector<int64_t>{11, 30, 31, 20, 99, 12}));
    checkTree("reset");

    EXPECT_EQ(list.UnbindChildItem(list.order[2]), 1);
    EXPECT_EQ(list.GetItemData(list._numRow - 1), 31);   // moved to the end as a normal row
    EXPECT_EQ(list.UnBindParentItem(0), 1);              // not a parent: unchanged
}

TEST(ListGrid, DataMergesStayTogetherAndAreUndoneWithTheirRows) {
    List list;
    SetUp4(list);
    for (int i = 0; i < 5; ++i) AddRow(list, i, 10 - i);   // keys 10 9 8 7 6
    EXPECT_EQ(list.DataMerge(1, 0, 1, -1), 0);
    EXPECT_EQ(list.DataMerge(1, 0, 0, 0), 0);
    EXPECT_EQ(list.DataMerge(4, 0, 0, 1), 0);               // past the last row
    ASSERT_EQ(list.DataMerge(1, 0, 1, 1), 1);               // rows 1-2, columns 0-1
    EXPECT_EQ(list.RowAt(1)->indexType, __index_type_merged__);
    EXPECT_EQ(list.RowAt(2)->cells[1].mergedColumnDistance, 1);
    EXPECT_EQ(list.RowAt(2)->cells[1].mergedRowDistance, 1);
    EXPECT_EQ(list.DataMerge(2, 1, 1, 1), 0);               // would cover a merged cell
    EXPECT_EQ(list.BindParentItem(1), 0);

    list.OnSort(2, 0, quorListWnd_SortByLong, 1);
    EXPECT_EQ(Ids(list), (std::vector<int64_t>{4, 3, 1, 2, 0}));   // the block sorts by its head
    EXPECT_EQ(list.RowAt(2)->cells[0].mergeHeight, 1);
    EXPECT_EQ(list.RowAt(3)->cells[0].mergedRowDistance, 1);

    list.DeleteItem(list.order[3]);   // the covered row
    EXPECT_EQ(Ids(list), (std::vector<int64_t>{4, 3, 1, 0}));
    EXPECT_EQ(list.RowAt(2)->indexType, __index_type_normal__);
    EXPECT_EQ(list.RowAt(2)->cells[0].mergeHeight, 0);
    for (long p = 0; p < list._numRow; ++p)
        for (const tagListCell& cell : list.RowAt(p)->cells) EXPECT_EQ(cell.mergedRowDistance, 0);
}

TEST(ListGrid, DeleteKeepsOrderFixedRowsAndSelection) {
    List list;
    SetUp4(list);
    for (int i = 0; i < 6; ++i) AddRow(list, i, i);
    list.SetFixedRowBottom(2);
    EXPECT_EQ(list._rowFixedBottom, 2);
    EXPECT_EQ(list.shownRows, 4);
    list.currentRow = 3;
    list.DeleteItem(1);
    EXPECT_EQ(Ids(list), (std::vector<int64_t>{0, 2, 3, 4, 5}));
    EXPECT_EQ(list.GetItemData(list.currentRow), 3);
    list.DeleteItem(4);   // a fixed row
    EXPECT_EQ(list._rowFixedBottom, 1);
    EXPECT_EQ(list.GetFixedRowHeight(), list.DataHeight());
    list.DeleteItem(2);   // the selected row itself
    EXPECT_EQ(list.currentRow, -1);
    list.DeleteItem(17);  // out of range
    EXPECT_EQ(Ids(list), (std::vector<int64_t>{0, 2, 4}));
    for (long p = 0; p < list._numRow; ++p) EXPECT_EQ(list.order[p], p);
    EXPECT_EQ(list.shownRows, 2);
    EXPECT_EQ(list.ContentHeight(), list.titleHeight * 2 + list.DataHeight() * 3);

    list.SetFixedRowBottom(5);   // more than the rows: ignored
    EXPECT_EQ(list._rowFixedBottom, 1);
    list.DeleteAllItems();
    EXPECT_EQ(list._numRow, 0);
    EXPECT_EQ(list.currentRow, -1);
}

// Rows a host may drop and write again are plain ones only: each way a row becomes more than
// its cells and item data makes the grid say so.
TEST(ListGrid, OnlyPlainRowsAreGivenBackAndAppendedRowsArePlainOnesInOrder) {
    struct Case {
        const char* what;
        void (*change)(List&);
    } cases[] = {
        {"plain", [](List&) {}},
        {"hidden row", [](List& l) { l.ShowRow(1, kRowHidden); }},
        {"filtered out", [](List& l) { l.OnDoChoose(0, 0, [](void*) { return 0; }); }},
        {"own height", [](List& l) { l.rows[1].height = 50; }},
        {"parent", [](List& l) { l.BindParentItem(0); }},
        {"merged cells", [](List& l) { l.DataMerge(0, 0, 2, 1); }},
        {"fixed row", [](List& l) { l.SetFixedRowBottom(1); }},
    };
    for (const Case& c : cases) {
        List list;
        SetUp4(list);
        for (int i = 0; i < 3; ++i) AddRow(list, i, i);
        c.change(list);
        EXPECT_EQ(list.PlainRows(), std::string(c.what) == "plain") << c.what;
    }

    List list;
    SetUp4(list);
    for (int i = 0; i < 40; ++i) AddRow(list, i, i);
    list.ReleaseAllItems();
    EXPECT_EQ(list._numRow, 0);
    EXPECT_EQ(list.rows.capacity(), 0u);
    EXPECT_EQ(list.order.capacity(), 0u);
    ASSERT_EQ(list.AppendItems(3), 1);
    ASSERT_EQ(list.AppendItems(2), 1);
    EXPECT_EQ(list._numRow, 5);
    EXPECT_EQ(list.shownRows, 5);
    EXPECT_TRUE(list.PlainRows());
    for (long p = 0; p < list._numRow; ++p) {
        EXPECT_EQ(list.order[p], p);
        list.SetItemData(p, 10 + p);
        EXPECT_EQ(list.rows[p].parent, p);
    }
    EXPECT_EQ(Ids(list), (std::vector<int64_t>{10, 11, 12, 13, 14}));
    EXPECT_EQ(list.AppendItems(0), 1);
    EXPECT_EQ(list._numRow, 5);
}

TEST(ListGrid, InsertInsideTheRowsShiftsInsteadOfOverwriting) {
    List list;
    SetUp4(list);
    for (int i = 0; i < 3; ++i) AddRow(list, i, i);
    list.currentRow = 1;
    ASSERT_EQ(list.InsertItem(1, 0), 1);
    list.SetItemData(1, 7);
    EXPECT_EQ(Ids(list), (std::vector<int64_t>{0, 7, 1, 2}));
    EXPECT_EQ(list.GetItemData(list.currentRow), 1);
    ASSERT_EQ(list.InsertItem(-5, 0), 1);   // out of range appends
    EXPECT_EQ(list.GetItemData(4), 0);
    // Storage grows past the first allocation.
    for (int i = 0; i < 40; ++i) AddRow(list, 100 + i, i);
    EXPECT_EQ(list._numRow, 45);
    EXPECT_GE(list.capacity, 45);
}

TEST(ListGrid, FiltersHideRowsByPredicateAndByValue) {
    List list;
    SetUp4(list);
    const wchar_t* codes[] = {L"SZ2201", L"SZ2202", L"SZ2203", L"A", L"a", L"B"};
    for (int i = 0; i < 6; ++i) AddRow(list, i, i, codes[i]);
    list.OnDoChoose(0, 0, quorListWnd_ChooseSimple);
    EXPECT_EQ(list.shownRows, 2);
    list.SetChooseColumn(0, 0, 0, L"含01或03", quorListWnd_ChooseSimple);
    list.SetChooseColumn(0, 0, 5, L"跳过", quorListWnd_ChooseSimple);   // not next: count stays
    EXPECT_EQ(list.Column(0, 0)->filterCount, 1);
    list.OnChoose(0, 0);   // no active entry: everything shown again
    EXPECT_EQ(list.shownRows, 6);
    list.Column(0, 0)->filterMask = 1;
    list.OnChoose(0, 0);
    EXPECT_EQ(list.shownRows, 2);
    list.Column(0, 0)->filterMask = 0;
    list.OnChoose(0, 0);

    const std::vector<std::wstring> distinct = list.DistinctColumnTexts(0);
    EXPECT_EQ(distinct, (std::vector<std::wstring>{L"SZ2201", L"SZ2202", L"SZ2203", L"A", L"B"}));
    list.ApplyValueFilter(0, {L"a", L"SZ2202"});
    EXPECT_EQ(list.shownRows, 3);
    EXPECT_EQ(list.RowAt(0)->hidden, kRowHidden);
    EXPECT_EQ(list._rowOffset, 1);
    list.ApplyValueFilter(0, {});   // no choice leaves the grid as it is
    EXPECT_EQ(list.shownRows, 3);
}

TEST(ListGrid, AveragesAndSumsAreBoundedText) {
    List list;
    SetUp4(list);
    AddRow(list, 1, 10);
    AddRow(list, 2, 20000);
    AddRow(list, 3, 5);
    list.SetItemText(0, 1, L"12345.6");
    list.SetItemText(1, 1, L"12345.6");
    list.SetItemText(2, 1, L"99999");
    list.SetFixedRowBottom(1);   // not counted
    wchar_t out[kListNumberChars];
    wchar_t expected[kQuorFormatChars];
    list.GetAverageColume(0, out);
    EXPECT_STREQ(out, L"");
    list.GetAverageColume(1, out);
    EXPECT_STREQ(out, quorFormatString2(expected, 12345));
    list.GetSumColumn(2, out);
    EXPECT_STREQ(out, quorFormatString2(expected, 20010));
    list.SetItemText(0, 1, L"12.3");
    list.SetItemText(1, 1, L"12.3");
    list.GetAverageColume(1, out);
    EXPECT_STREQ(out, L"12.3000");
    // An average far below zero does not fit: the short buffer gets "-", nothing beyond it.
    list.SetItemText(0, 1, 0, L"x", -1e300);
    wchar_t small[6] = {L'#', L'#', L'#', L'#', L'#', L'#'};
    list.GetAverageColume(1, small, 5);
    EXPECT_STREQ(small, L"-");
    EXPECT_EQ(small[5], L'#');
    list.GetAverageColume(1, out);
    EXPECT_STREQ(out, L"-");
}

TEST(ListGrid, HeaderMergesAndLayout) {
    List list;
    ASSERT_EQ(list.InitInstance(4, 2, 0, 0), 1);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c) list.SetColumn(r, c, L"列", 0, 0, 50, 8, 1, nullptr, 1, c, nullptr, 0);
    EXPECT_EQ(list.ColumnMerge(0, 1, -1, 0), 0);
    EXPECT_EQ(list.ColumnMerge(0, 3, 1, 0), 0);   // past the last column
    EXPECT_EQ(list.ColumnMerge(1, 0, 0, 1), 0);   // past the last header row
    ASSERT_EQ(list.ColumnMerge(0, 1, 1, 0), 1);
    EXPECT_EQ(list.Column(0, 1)->right, 150);
    EXPECT_EQ(list.Column(0, 2)->right, 0);
    EXPECT_EQ(list.Column(1, 2)->right, 150);
    EXPECT_EQ(list.sortKeyHeaderRow[1], 1);
    list.fixedLeftColumns = 1;
    list.horizontalOffset = 1;
    list.RecalcLayout();
    EXPECT_EQ(list.Column(1, 1)->right, 0);     // scrolled out
    EXPECT_EQ(list.Column(1, 2)->left, 50);
    list.SetColumnWide(0, 30, 0);               // a List lays out at once
    EXPECT_EQ(list.Column(1, 2)->left, 30);
    list.ColumnUnMergeAll();
    EXPECT_EQ(list.Column(0, 1)->mergeWidth, 0);

    List one;
    ASSERT_EQ(one.InitInstance(2, 1, 0, 0), 1);
    EXPECT_EQ(one.ColumnMerge(0, 0, 1, 0), 0);  // needs two header rows
}

TEST(ListGrid, ColumnsInsertedAndDeletedKeepTheOtherCells) {
    List list;
    SetUp4(list);
    AddRow(list, 1, 42, L"甲");
    list.SetItemText(0, 3, L"7");
    list.InsertColumn(1, 4);
    EXPECT_EQ(list.ColumnCount(), 5);
    EXPECT_STREQ(list.GetItemText(0, 0), L"甲");
    EXPECT_STREQ(list.GetItemText(0, 1), L"");
    EXPECT_STREQ(list.GetItemText(0, 3), L"42");
    list.SetItemText(0, 1, L"新列很长");
    EXPECT_STREQ(list.GetItemText(0, 1), L"新列很");
    list.DeleteColumn(0);
    EXPECT_EQ(list.ColumnCount(), 4);
    EXPECT_STREQ(list.GetItemText(0, 0), L"新列很");
    EXPECT_STREQ(list.GetItemText(0, 3), L"7");
}

// Rows keep cells only up to the last one written: the others read, sort, filter, merge and move
// with column changes as empty cells.
TEST(ListGrid, CellsNeverWrittenActAsEmptyOnes) {
    List list;
    SetUp4(list);
    for (int id = 1; id <= 4; ++id) AddRow(list, id, id);   // columns 0 and 2 only
    list.SetItemText(1, 3, L"5");
    list.SetItemText(3, 3, L"-3");
    EXPECT_STREQ(list.GetItemText(0, 3), L"");
    EXPECT_STREQ(list.GetItemExportText(0, 3), L"");
    EXPECT_STREQ(list.GetItemText(0, 1), L"");

    list.OnSort(3, 0, quorListWnd_SortByInt64, 1);
    std::vector<int64_t> ids = Ids(list);
    EXPECT_EQ(ids.front(), 4);
    EXPECT_EQ(ids.back(), 2);
    list.OnSort(1, 0, quorListWnd_SortByDouble, 0);   // every row empty there: all kept
    EXPECT_EQ(list._numRow, 4);

    list.ApplyValueFilter(3, {L""});
    EXPECT_EQ(list.shownRows, 2);
    for (long p = 0; p < list._numRow; ++p) list.ShowRow(p, kRowShown);

    list.InsertColumn(3, 4);
    for (long p = 0; p < list._numRow; ++p) {
        const int64_t id = list.GetItemData(p);
        EXPECT_STREQ(list.GetItemText(p, 3), L"") << id;
        EXPECT_STREQ(list.GetItemText(p, 4), id == 2 ? L"5" : id == 4 ? L"-3" : L"") << id;
        EXPECT_STREQ(list.GetItemText(p, 2), std::to_wstring(id).c_str()) << id;
    }
    list.DeleteColumn(3);
    EXPECT_STREQ(list.GetItemText(list._numRow - 1, 3), L"5");

    // A merge whose head row keeps only its first cells.
    long shortRow = 0;   // of the two such rows, one is not the last
    while (list.GetItemData(shortRow) != 1 && list.GetItemData(shortRow) != 3) ++shortRow;
    ASSERT_LT(shortRow, list._numRow - 1);
    EXPECT_EQ(list.DataMerge(shortRow, 1, 2, 1), 1);
    EXPECT_EQ(list.RowAt(shortRow + 1)->cells[3].mergedColumnDistance, 2);
    EXPECT_EQ(list.RowAt(shortRow + 1)->cells[3].mergedRowDistance, 1);
    EXPECT_EQ(list.DataUnMerge(shortRow, 1), 1);
    EXPECT_EQ(list.DataUnMerge(0, 3), 0);
}

TEST(ListGrid, ScrollSupportAndGuards) {
    List list;
    SetUp4(list);
    for (int i = 0; i < 10; ++i) AddRow(list, i, i);
    list.ShowRow(2, 1);
    EXPECT_FALSE(list.IsShowRow(2));
    EXPECT_EQ(list.GetRowOffset(2), 3);
    EXPECT_EQ(list.GetRowOffset(20), 10);
    EXPECT_EQ(list.FixRowOffset(2, 0), 1);
    EXPECT_EQ(list.FixRowOffset(2, static_cast<short>(0x8000)), 3);
    list.List_SetDataHeight(0);   // refused: pages divide by it
    EXPECT_GT(list.DataHeight(), 0);
    list.SetCurIndex(-1);
    EXPECT_EQ(list.currentRow, 9);
    EXPECT_GE(list._rowOffset, 0);

    List empty;
    SetUp4(empty);
    empty.SetCurIndex(5);
    EXPECT_EQ(empty.currentRow, -1);
    EXPECT_EQ(empty._rowOffset, 0);
    empty.OnSort(0, 0, quorListWnd_SortByString, 1);
    empty.DeleteItem(0);
    wchar_t out[kListNumberChars];
    empty.GetSumColumn(2, out);
    EXPECT_STREQ(out, L"");
}

COLORREF PenColour(HPEN pen) {
    LOGPEN lp = {};
    return ::GetObjectW(pen, sizeof lp, &lp) == sizeof lp ? lp.lopnColor : CLR_INVALID;
}

// The window grids borrow the shared pens and fonts: a default replaced while a grid made before
// still draws with the old object keeps it alive for that grid and frees it with the last one;
// replaced when no grid borrows it, it is freed at once. A grid's own objects go when replaced.
TEST(ListGrid, ReplacedSharedPensAndFontsAreFreedWithTheirLastBorrower) {
    quorListWnd_Default_SetBorderColor(RGB(1, 2, 3));
    HPEN first = nullptr;
    HFONT firstFont = nullptr;
    {
        quorListGrid earlier(quorListGrid::kWindowHost);
        first = earlier.borderPen.get();
        firstFont = earlier.titleFont.get();
        ASSERT_NE(first, nullptr);
        quorListWnd_Default_SetBorderColor(RGB(4, 5, 6));
        quorListWnd_Default_SetTitleFont(L"Arial", 15);
        quorListGrid later(quorListGrid::kWindowHost);
        EXPECT_EQ(earlier.borderPen.get(), first);
        EXPECT_EQ(PenColour(earlier.borderPen.get()), RGB(1, 2, 3));
        EXPECT_EQ(PenColour(later.borderPen.get()), RGB(4, 5, 6));
        EXPECT_NE(::GetObjectType(firstFont), 0u);
    }
    EXPECT_EQ(::GetObjectType(first), 0u);
    EXPECT_EQ(::GetObjectType(firstFont), 0u);

    HPEN unborrowed = quorListGrid(quorListGrid::kWindowHost).borderPen.get();
    EXPECT_NE(::GetObjectType(unborrowed), 0u);
    quorListWnd_Default_SetBorderColor(RGB(7, 8, 9));
    EXPECT_EQ(::GetObjectType(unborrowed), 0u);

    quorListGrid grid(quorListGrid::kWindowHost);
    grid.List_SetCutapartColor(RGB(10, 11, 12));
    HPEN own = grid.separatorPen.get();
    EXPECT_TRUE(grid.separatorPen.owned());
    grid.List_SetCutapartColor(RGB(13, 14, 15));
    EXPECT_EQ(::GetObjectType(own), 0u);
    EXPECT_EQ(PenColour(grid.separatorPen.get()), RGB(13, 14, 15));

    quorListWnd_Default_SetBorderColor(0x8C8C8C);
    quorListWnd_Default_SetTitleFont(L"宋体", 16);
}

}  // namespace
