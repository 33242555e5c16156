// The list grids' costs that a user feels, each beside a reference measured in the same run:
//  - filling 5,000 rows x 20 cells (texts parsed into sort keys), with the memory it takes;
//  - sorting them by a number column and by a text column, against std::stable_sort of the same
//    keys (copied into a plain vector) with the same comparisons;
//  - painting one 1920 x 1080 page of that grid, against a plain BitBlt of the same area;
//  - painting a multi-list of 18 lists of 300 rows at 1920 x 1080, and 1,000 hit tests on it.
// Needs a display (scripts/bench starts Xvfb when DISPLAY is not set).
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "CWnd.h"
#include "List.h"
#include "MutilListWnd.h"
#include "quorLibrary.h"
#include "quorListWnd.h"
#include "quormessages.h"

namespace {

using Clock = std::chrono::steady_clock;
const int kRows = 5000, kColumns = 20, kWidth = 1920, kHeight = 1080;

double Millis(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

// Takes a copy so that the caller's samples keep their order. The samples must not be empty. Five
// give the third smallest (index 2), and an even count gives the upper of the middle two: 30 give
// index 15.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The commit charge of the whole process, not of one list, so callers subtract a reading taken
// beforehand.
SIZE_T PrivateBytes() {
    PROCESS_MEMORY_COUNTERS_EX pmc = {};
    pmc.cb = sizeof pmc;
    ::GetProcessMemoryInfo(::GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof pmc);
    return pmc.PagefileUsage;
}

// The highest commit charge since the process started. It never falls, so a difference of two
// readings shows only growth beyond the earlier peak.
SIZE_T PeakBytes() {
    PROCESS_MEMORY_COUNTERS pmc = {};
    pmc.cb = sizeof pmc;
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &pmc, sizeof pmc);
    return pmc.PeakPagefileUsage;
}

// Column 0 text, 1 double, 2 int64, the others alternately text and double.
void SetUpColumns(quorListGrid& grid) {
    grid.InitInstance(kColumns, 1, kRows + 16, 256);
    for (int c = 0; c < kColumns; ++c) {
        // The comparison must suit the texts that MakeTexts puts in the same column: column 4
        // holds names and sorts as a string, column 5 holds decimals and sorts as a double.
        quorListSortFn sort = c == 0 ? quorListWnd_SortByString
                              : c == 2 ? quorListWnd_SortByInt64
                              : (c % 2 ? quorListWnd_SortByDouble : quorListWnd_SortByString);
        wchar_t title[16];
        _snwprintf(title, 16, L"列%d", c);
        grid.SetColumn(0, c, title, 0xD0D0D0, c ? 2 : 0, c ? 90 : 110, 16, 1, sort, 1, -1, nullptr, 0);
    }
}

// The cell texts of the table, made once so that every fill gets the same.
std::vector<std::wstring> MakeTexts() {
    // The fixed seed gives FillAndSort and PaintPage the same table, and repeated runs the same
    // texts.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> number(0, 999999);
    // One flat table, row after row: the cell at row r, column c is at r * kColumns + c, so row 2,
    // column 1 is entry 41.
    std::vector<std::wstring> texts(static_cast<size_t>(kRows) * kColumns);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            wchar_t text[32];
            // Drawn for each cell, whatever its column. 123456 becomes SH123456 in column 0,
            // 1234.56 in an odd column, the same with 万 behind it in column 2, and 名称3456
            // elsewhere, where the remainder by 5000 makes equal names common.
            const int v = number(rng);
            if (c == 0) _snwprintf(text, 32, L"SH%06d", v);
            else if (c == 2) _snwprintf(text, 32, L"%d.%02d万", v / 100, v % 100);
            else if (c % 2) _snwprintf(text, 32, L"%d.%02d", v / 100, v % 100);
            else _snwprintf(text, 32, L"名称%d", v % 5000);
            // _snwprintf writes no terminator when the text fills the buffer, so the last place is
            // set by hand.
            text[31] = 0;
            texts[static_cast<size_t>(r) * kColumns + c] = text;
        }
    }
    return texts;
}

// Empties the grid and appends the rows in table order, so row r of the grid is row r of texts
// again even after a sort. A timed fill of a grid that already has rows therefore includes
// removing them.
void Fill(quorListGrid& grid, const std::vector<std::wstring>& texts) {
    grid.DeleteAllItems();
    for (int r = 0; r < kRows; ++r) {
        grid.InsertItem(grid._numRow, 0);
        for (int c = 0; c < kColumns; ++c) grid.SetItemText(r, c, texts[static_cast<size_t>(r) * kColumns + c].c_str());
    }
}

void FillAndSort() {
    const std::vector<std::wstring> texts = MakeTexts();
    // Read after the texts are made and before the list exists, so the difference counts the list
    // but not its source texts.
    const SIZE_T before = PrivateBytes();
    const SIZE_T peakBefore = PeakBytes();
    List list;
    SetUpColumns(list);
    std::vector<double> fills;
    for (int i = 0; i < 5; ++i) {
        Clock::time_point start = Clock::now();
        Fill(list, texts);
        fills.push_back(Millis(start));
    }
    const SIZE_T held = PrivateBytes() - before;

    // The same texts copied into a plain table: what the cells cost beyond holding the text.
    std::vector<double> copies;
    for (int i = 0; i < 5; ++i) {
        Clock::time_point start = Clock::now();
        // Timed before the copy goes out of scope, so the figure covers allocating and copying but
        // not freeing.
        std::vector<std::wstring> copy(texts.begin(), texts.end());
        copies.push_back(Millis(start));
    }
    std::printf("list_fill_5000x20 %.1f ms reference copy_of_the_texts %.1f ms ratio %.1f\n", Median(fills),
                Median(copies), Median(fills) / Median(copies));

    std::vector<double> numberSorts, textSorts, numberRefs, textRefs;
    for (int i = 0; i < 5; ++i) {
        // Puts the rows back in table order, so that no number sort starts on rows sorted in the
        // pass before. The clock starts only afterwards.
        Fill(list, texts);
        Clock::time_point start = Clock::now();
        list.OnSort(1, 0, quorListWnd_SortByDouble, 1);
        numberSorts.push_back(Millis(start));
        start = Clock::now();
        list.OnSort(0, 0, quorListWnd_SortByString, 1);
        textSorts.push_back(Millis(start));

        // The reference keys are parsed and copied outside the timed span, so that only the
        // sorting itself is compared.
        std::vector<double> keys;
        std::vector<std::wstring> names;
        for (int r = 0; r < kRows; ++r) {
            keys.push_back(quorListParseDouble(texts[static_cast<size_t>(r) * kColumns + 1].c_str()));
            names.push_back(texts[static_cast<size_t>(r) * kColumns]);
        }
        start = Clock::now();
        // The grid's comparison takes pointers to two keys and returns a signed result. Testing
        // for below zero makes it the strict "less than" that stable_sort needs: equal keys give
        // false both ways.
        std::stable_sort(keys.begin(), keys.end(), [](double a, double b) { return quorListWnd_SortByDouble(&a, &b) < 0; });
        numberRefs.push_back(Millis(start));
        start = Clock::now();
        std::stable_sort(names.begin(), names.end(),
                         [](const std::wstring& a, const std::wstring& b) { return lstrcmpiW(a.c_str(), b.c_str()) < 0; });
        textRefs.push_back(Millis(start));
    }
    std::printf("list_sort_5000_by_number %.2f ms reference std_stable_sort_of_the_keys %.2f ms ratio %.1f\n",
                Median(numberSorts), Median(numberRefs), Median(numberSorts) / Median(numberRefs));
    std::printf("list_sort_5000_by_text %.2f ms reference std_stable_sort_of_the_texts %.2f ms ratio %.1f\n",
                Median(textSorts), Median(textRefs), Median(textSorts) / Median(textRefs));
    // The peak is read only here, so it also covers the text copies and the sort keys above. The
    // reference reckons ten characters per cell: with a 32-byte wstring and 2-byte characters,
    // 100,000 cells x 52 bytes are about 5.0 MiB.
    std::printf("list_memory_5000x20 %.1f MiB held, peak +%.1f MiB over the start reference the_texts_alone %.1f MiB\n",
                held / 1048576.0, (PeakBytes() - peakBefore) / 1048576.0,
                texts.size() * (sizeof(std::wstring) + 10 * sizeof(wchar_t)) / 1048576.0);
}

// µs per paint through WM_PRINTCLIENT into a memory DC, and for a plain BitBlt of the same area.
double PaintMicros(HWND hwnd, int times) {
    HDC screen = ::GetDC(hwnd);
    HDC memory = ::CreateCompatibleDC(screen);
    // Made from the window's DC, because a new memory DC holds a 1 x 1 monochrome bitmap and a
    // bitmap compatible with that would be monochrome too.
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, kWidth, kHeight);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);   // warm-up
    std::vector<double> v;
    for (int i = 0; i < times; ++i) {
        Clock::time_point start = Clock::now();
        ::SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
        ::GdiFlush();
        // GDI may batch calls, so the flush comes before this reading; otherwise drawing still
        // queued would be missing from the sample.
        v.push_back(Millis(start) * 1000);
    }
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(hwnd, screen);
    return Median(v);
}

// Copies between two memory bitmaps of the kind PaintMicros draws into, so both figures concern
// the same pixel format and size and neither includes output to the screen.
double BlitMicros(HWND hwnd, int times) {
    HDC screen = ::GetDC(hwnd);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, kWidth, kHeight);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    HDC target = ::CreateCompatibleDC(screen);
    HBITMAP targetBitmap = ::CreateCompatibleBitmap(screen, kWidth, kHeight);
    HGDIOBJ oldTarget = ::SelectObject(target, targetBitmap);
    std::vector<double> v;
    for (int i = 0; i < times; ++i) {
        Clock::time_point start = Clock::now();
        ::BitBlt(target, 0, 0, kWidth, kHeight, memory, 0, 0, SRCCOPY);
        ::GdiFlush();
        v.push_back(Millis(start) * 1000);
    }
    ::SelectObject(target, oldTarget);
    ::DeleteObject(targetBitmap);
    ::DeleteDC(target);
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(hwnd, screen);
    return Median(v);
}

HWND MakeHost() {
    WNDCLASSEXW wc = {sizeof wc};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"lists_bench_host";
    ::RegisterClassExW(&wc);
    // Created without WS_VISIBLE, so the child windows stay off the screen too; the paints
    // measured are those PaintMicros asks for by message.
    return ::CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr, wc.hInstance,
                             nullptr);
}

void PaintPage(HWND host) {
    const std::vector<std::wstring> texts = MakeTexts();
    quorListWnd grid;
    grid.List_Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, kWidth, kHeight}, CWnd::FromHandle(host), 1);
    SetUpColumns(grid);
    Fill(grid, texts);
    grid.currentRow = 3;
    const double paint = PaintMicros(grid.m_hWnd, 30);
    const double blit = BlitMicros(grid.m_hWnd, 30);
    std::printf("list_paint_1920x1080_page %.0f us/paint (%d rows) reference plain_bitblt_1920x1080 %.0f us ratio %.1f\n",
                paint, grid.rowsPerPage, blit, paint / blit);
}

void MultiList(HWND host) {
    MutilListWnd wnd;
    wnd.Create(nullptr, nullptr, WS_VISIBLE, RECT{0, 0, kWidth, kHeight}, CWnd::FromHandle(host), 2);
    for (int i = 0; i < 18; ++i) {
        // On the heap because the list must outlive this loop pass: the painting and the hit tests
        // below still use all 18.
        auto* list = new List;
        list->InitInstance(12, 1, 300, 64);
        for (int c = 0; c < 12; ++c)
            list->SetColumn(0, c, L"列", 0xD0D0D0, 2, 150, 16, 1, quorListWnd_SortByDouble, 1, -1, nullptr, 0);
        wchar_t text[32];
        _snwprintf(text, 32, L"交易所%d", i + 1);
        list->SetListTitle(text);
        for (int r = 0; r < 300; ++r) {
            list->InsertItem(list->_numRow, 0);
            for (int c = 0; c < 12; ++c) {
                // Values follow from row and column alone, so all lists hold the same cells: row
                // 299, column 11 gives 236.10.
                _snwprintf(text, 32, L"%d.%02d", (r * 7 + c * 13) % 1000, (r + c) % 100);
                list->SetItemText(r, c, text);
            }
        }
        wnd.AddList(list);
    }
    ::SendMessageW(wnd.m_hWnd, WM_SIZE, 0, MAKELPARAM(kWidth, kHeight));
    ::SendMessageW(wnd.m_hWnd, UWM_SCROLLBAR, 0, 0);
    // Measured at scroll position 0, before the hit tests move the stack.
    const double paint = PaintMicros(wnd.m_hWnd, 30);
    const double blit = BlitMicros(wnd.m_hWnd, 30);
    std::printf("multilist_paint_18x300_1920x1080 %.0f us/paint reference plain_bitblt_1920x1080 %.0f us ratio %.1f\n",
                paint, blit, paint / blit);

    // Hit tests spread over the page, scrolled into the middle of the stack.
    ::SendMessageW(wnd.m_hWnd, UWM_SCROLLBAR, 0, wnd.TotalHeight() / 2);
    std::mt19937 rng(3);
    // Both bounds are inclusive, hence the - 1: the points stay within 0..1919 and 0..1079.
    std::uniform_int_distribution<int> x(0, kWidth - 1), y(0, kHeight - 1);
    std::vector<POINT> points(1000);
    for (POINT& p : points) p = {x(rng), y(rng)};
    int hits = 0;
    Clock::time_point start = Clock::now();
    for (const POINT& p : points) {
        // Set anew for each point, so that a row found for one point cannot count for the next.
        // Row 0 is a valid hit, so -1 stands for none.
        int list = 0, row = -1, column = -1, header = 0;
        wnd.GetPointposition(p.x, p.y, &list, &row, &column, &header);
        hits += row >= 0;
    }
    const double hitMs = Millis(start);
    // Reference: the same 1,000 points looked up in a flat table of the 18 x 300 row tops.
    std::vector<int> tops;
    // t runs on across the lists, which keeps tops ascending as upper_bound requires. With a title
    // height of 20 and rows of 18, the first list's rows start at 40, 58 and so on, and the second
    // list's at 5480.
    for (int i = 0, t = 0; i < 18; ++i) {
        t += 2 * wnd.lists[i]->titleHeight;
        for (int r = 0; r < 300; ++r, t += wnd.lists[i]->DataHeight()) tops.push_back(t);
    }
    int found = 0;
    // The same half height the window was scrolled by; adding it turns a window y into a position
    // in the whole stack.
    const int offset = wnd.TotalHeight() / 2;
    start = Clock::now();
    for (const POINT& p : points) {
        // Finds the first row top below the point, so the row sought is the one before it. With
        // tops 40 and 58, y 45 yields 58 and counts, while y 30 yields begin() and does not.
        auto it = std::upper_bound(tops.begin(), tops.end(), p.y + offset);
        found += it != tops.begin();
    }
    const double refMs = Millis(start);
    // found counts every point from the first row top downwards, those over later titles included,
    // so it need not equal the number on rows.
    std::printf("multilist_hit_tests_1000 %.2f ms (%d on rows) reference binary_search_of_row_tops %.1f us (%d found)\n",
                hitMs, hits, refMs * 1000, found);
}

}  // namespace

int main() {
    quorui_InitInstance();
    // Comes before any window is made, so that the windows' memory does not raise the peak it
    // starts from.
    FillAndSort();
    // One host is the parent for both window measurements and must outlast them, since destroying
    // it destroys its children.
    HWND host = MakeHost();
    PaintPage(host);
    MultiList(host);
    ::DestroyWindow(host);
    return 0;
}
