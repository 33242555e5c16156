// What a user of the quote lists feels, against quotesim in this process:
//  - live repaint: 100 subscribed rows (a list window 3,400 px tall, its top on the screen), ticks
//    pushed at 50 a second for 6 s as the fan-out hands them on (a ring slot posted to the list)
//    until the grid's WM_PAINT is done, the process sleeping between ticks; the CPU share of the
//    process over the run (and of the wait alone without ticks) and push -> cell repainted
//    p50/p99, beside the floor in the same run: the changed row's texts drawn by plain GDI into
//    a kept bitmap and copied to the window; a full paint of the grid beside the same for its 100
//    rows;
//  - the multi-exchange (precious-metals) list at the same pace: its live rows ticked in turn, push
//    -> cell repainted p50/p99 and the CPU share, beside the same floor (one row of the section's
//    texts drawn by plain GDI into a kept bitmap and copied to the window);
//  - both live runs once more with a post to a window that does nothing 10 ms after each tick:
//    push -> cell beside the bare post -> handled, both under the same load;
//  - paging: cmd_listsort of the stock list (about 2,800 rows in one market's worth of codes and
//    the whole stock list) from the request to the painted page, p50/p99 over header clicks that
//    alternate the price order; beside it the fill and paint of the same page handed in directly
//    (no server, no socket).
// Needs a display (scripts/bench starts Xvfb when DISPLAY is not set).
#include "commtest.h"   // WinSock 2 before <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CQuorBasicList.h"
#include "CQuorBasicMutilList.h"
#include "List.h"
#include "ListModules.h"
#include "ListsortPage.h"
#include "ModuleFactory.h"
#include "codec_payloads.h"
#include "quotesim_store.h"
#include "dib_surface.h"
#include "quorLibrary.h"
#include "quorListWnd.h"
#include "MutilListWnd.h"
#include "quorcommands.h"
#include "quordatacache.h"
#include "quormemoryfactory.h"
#include "quormessages.h"

namespace {

using Clock = std::chrono::steady_clock;
double Millis(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, (size_t)(p * (double)v.size()))];
}

void Pump() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    tagSubscribeItem item;
    while (quor_popSubscribeHQTickData(item)) {
    }
}

bool PumpUntil(const std::function<bool()>& done, DWORD ms) {
    const auto start = Clock::now();
    while (!done()) {
        if (Millis(start) > ms) return false;
        Pump();
        ::Sleep(0);
    }
    return true;
}

// Handles messages as they come until `due` ms after `since`: the process sleeps in between, so
// that the CPU share measured is the list's and not the wait's.
void WaitUntil(Clock::time_point since, double due) {
    for (double left = due - Millis(since); left > 0; left = due - Millis(since)) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, (DWORD)left + 1, QS_ALLINPUT);
        Pump();
    }
}

double CpuSeconds() {
    FILETIME c, e, k, u;
    ::GetProcessTimes(::GetCurrentProcess(), &c, &e, &k, &u);
    auto s = [](FILETIME f) { return (double)(((uint64_t)f.dwHighDateTime << 32) | f.dwLowDateTime) / 1e7; };
    return s(k) + s(u);
}

// The grid painted whole into a memory picture: the list is taller than the screen, so the
// window's own paint would clip most of its 100 rows away.
void PaintGrid(CQuorBasicList& list, testkit::DibSurface& surface) {
    ::SendMessageW(list.gridWindow(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(surface.dc()), PRF_CLIENT);
}

// The floor of a list repaint: rows of the grid's cell texts drawn by plain GDI (the band filled,
// one SetTextColor and DrawTextW per cell, the grid's font and column places) into a bitmap kept
// across runs, then the rows' rectangle copied to the window.
class FloorPainter {
public:
    FloorPainter(HWND wnd, int width, int height) : wnd_(wnd), width_(width), height_(height) {
        HDC screen = ::GetDC(wnd_);
        dc_ = ::CreateCompatibleDC(screen);
        bitmap_ = ::CreateCompatibleBitmap(screen, width_, height_);
        old_ = ::SelectObject(dc_, bitmap_);
        ::ReleaseDC(wnd_, screen);
    }
    ~FloorPainter() {
        ::SelectObject(dc_, old_);
        ::DeleteObject(bitmap_);
        ::DeleteDC(dc_);
    }
    // Milliseconds for `count` rows from display position `first`.
    double Rows(quorListWnd& g, int first, int count) {
        return Rows(g, g.HeaderHeight() + (first - g._rowOffset) * g.dataHeight, first, count);
    }
    // The same with the first row's top given.
    double Rows(quorListGrid& g, int top, int first, int count) {
        const auto t = Clock::now();
        HGDIOBJ oldFont = ::SelectObject(dc_, g.dataFont.get());
        ::SetBkMode(dc_, TRANSPARENT);
        for (int p = first; p < first + count && p < g._numRow; ++p) {
            const int y = top + (p - first) * g.dataHeight;
            RECT band = {1, y, width_ - 1, y + g.dataHeight};
            ::SetBkColor(dc_, g.backColor[0]);
            ::ExtTextOutW(dc_, 0, 0, ETO_OPAQUE, &band, nullptr, 0, nullptr);
            for (int c = 0; c < g.columnCount; ++c) {
                const tagListColumn* rec = g.Column(g.HeaderRowCount() - 1, c);
                const wchar_t* text = g.GetItemText(p, c);
                if (!rec || !rec->right || !text) continue;
                ::SetTextColor(dc_, 0xD0D0D0);
                RECT box = {rec->left + 3, y, rec->right - 3, y + g.dataHeight};
                ::DrawTextW(dc_, text, -1, &box, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
            }
        }
        ::SelectObject(dc_, oldFont);
        HDC target = ::GetDC(wnd_);
        ::BitBlt(target, 0, top, width_, count * g.dataHeight, dc_, 0, top, SRCCOPY);
        ::ReleaseDC(wnd_, target);
        ::GdiFlush();
        return Millis(t);
    }

private:
    HWND wnd_;
    int width_, height_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};

// The i-th tick of an instrument as the fan-out hands it on: its snapshot moved by a price step
// and some volume, put into a slot of the store's ring.
long TickSlot(const tagStockBaseIndex& r, int i) {
    tagMARKETDATABase s{};
    _dataQuote->GetMarketSnapShotByIndex(StockMarket(r), r.listPos, s);
    s.last += (i & 1) ? 1 : -1;
    s.volume += 100;
    const tagItemIndex item = ((uint32_t)StockMarket(r) << 14) | ((uint32_t)r.listPos << 19) | 1;
    return _dataQuote->cacheMktSnapshot(&item, s);
}

// Push -> cell on the screen for a tick posted at `posted` whose handling is done: a list paints
// a tick's changed cells at once, so the cells reached the window when the pump was done, unless
// the tick left a paint owed, which UpdateWindow then does and which counts (in `paint`, and in
// `owed`). An UpdateWindow that finds nothing is not timed: the program never calls it, and under
// load its round trip to the server alone costs milliseconds.
double UntilPainted(HWND grid, Clock::time_point posted, std::vector<double>& paint, int& owed) {
    const double handled = Millis(posted);
    if (!::GetUpdateRect(grid, nullptr, FALSE)) return handled;
    const auto painting = Clock::now();
    ::UpdateWindow(grid);
    paint.push_back(Millis(painting));
    ++owed;
    return Millis(posted);
}

// The ticks of a live run once more, each followed 10 ms later by a post to a window that does
// nothing: push -> cell beside the message alone, both meeting the same load on the machine, so
// that what the scheduler adds to every post shows apart from what the list adds to it.
void TicksBesideBarePosts(HWND module, HWND painted, HWND host, const std::vector<tagStockBaseIndex>& rows, int stride,
                          int ticks, const std::function<void()>& cycle, std::vector<double>& tick,
                          std::vector<double>& bare) {
    HWND bareWnd = ::CreateWindowExW(0, L"STATIC", L"bare", WS_CHILD, 0, 0, 1, 1, host, nullptr, nullptr, nullptr);
    std::vector<double> paint;
    int owed = 0;
    const auto run = Clock::now();
    for (int i = 0; i < ticks; ++i) {
        const long slot = TickSlot(rows[(size_t)(i * stride) % rows.size()], i);
        auto t = Clock::now();
        ::PostMessageW(module, WM_SOCKET_DATA, cmd_publishmarket, slot);
        Pump();
        tick.push_back(UntilPainted(painted, t, paint, owed));
        if (i % 20 == 0) cycle();
        WaitUntil(run, i * 20.0 + 10);
        t = Clock::now();
        ::PostMessageW(bareWnd, WM_NULL, 0, 0);
        Pump();
        bare.push_back(Millis(t));
        WaitUntil(run, (i + 1) * 20.0);
    }
    ::DestroyWindow(bareWnd);
}

// One figure as `name value unit reference ratio`.
void Line(const char* name, double value, const char* unit, double reference) {
    printf("%s %.3f %s %.3f %.2f\n", name, value, unit, reference, reference > 0 ? value / reference : 0.0);
}

void Figure(const char* name, double value, const char* unit, const char* refName = nullptr, double ref = 0) {
    if (refName) printf("%-44s %10.3f %-4s (reference %s %.3f %s)\n", name, value, unit, refName, ref, unit);
    else printf("%-44s %10.3f %s\n", name, value, unit);
}

}  // namespace

int wmain() {
    commtest::WinSock winsock;
    _dataQuote = new quorQuoteData();
    ViewsWiring wiring;
    wireListModules(wiring);
    InstallViews(wiring);
    registerModuleWindowClasses();
    quorui_InitInstance();

    quotesim::Server server;
    if (!server.Start()) return 1;
    server.PublishStep(35 * 600 + 300);
    liststest::FillStoreFromServer(server);
    testkit::RecorderWindow frame;
    quorSocket client;
    if (!commtest::StartCommThread(client, server.port(), frame.hwnd())) return 1;

    const int rowsShown = 100;
    const int height = 33 * (rowsShown + 1) + 20;
    HWND host = ::CreateWindowExW(0, L"STATIC", L"host", WS_POPUP | WS_VISIBLE, 0, 0, 1300, height, nullptr, nullptr,
                                  nullptr, nullptr);
    HWND wnd = ::CreateWindowExW(0, L"@QUORBASICLIST", L"basiclist", WS_CHILD | WS_VISIBLE, 0, 0, 1300, height, host,
                                 nullptr, nullptr, nullptr);
    auto* list = dynamic_cast<CQuorBasicList*>(quorModuleWnd::FromHandle(wnd));
    if (!list) return 1;
    list->SetUp(0, 0, 0);
    if (!PumpUntil([&] { return list->rowCount() > 0; }, 20000)) return 1;
    list->grid()->visibleChanged = 1;
    testkit::DibSurface surface(1300, height);
    PaintGrid(*list, surface);
    list->RebuildVisibleTable();
    list->SubscriptionBatch();
    printf("quote lists: %d rows in the stock list, %zu live rows\n", list->rowCount(), list->visibleItems().size());

    // ---- live repaint -------------------------------------------------------------------------
    // The full paint and its floor (the same 100 rows drawn by plain GDI into a kept bitmap) take
    // turns, paint for paint, so that a burst of load on the machine falls on both alike.
    FloorPainter floor(list->gridWindow(), 1300, height);
    std::vector<double> emptyPaint, floorPage;
    for (int i = 0; i < 50; ++i) {
        const auto t = Clock::now();
        ::RedrawWindow(list->gridWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        emptyPaint.push_back(Millis(t));
        floorPage.push_back(floor.Rows(*list->grid(), list->grid()->_rowOffset, rowsShown));
    }
    // The wait alone, two seconds without ticks: what the harness costs beside the list.
    const double idleCpu0 = CpuSeconds();
    const auto idleStart = Clock::now();
    WaitUntil(idleStart, 2000);
    const double idleShare = 100.0 * (CpuSeconds() - idleCpu0) / (Millis(idleStart) / 1000.0);
    const std::vector<tagStockBaseIndex> live = list->visibleItems();
    std::vector<double> latency, dispatch, paint;
    int owed = 0;
    const int ticks = 300;   // 6 s at 50 a second
    const double cpu0 = CpuSeconds();
    const auto run = Clock::now();
    for (int i = 0; i < ticks; ++i) {
        const tagStockBaseIndex& r = live[(size_t)(i * 37) % live.size()];
        const long slot = TickSlot(r, i);
        const auto t = Clock::now();
        ::PostMessageW(wnd, WM_SOCKET_DATA, cmd_publishmarket, slot);
        Pump();
        dispatch.push_back(Millis(t));
        latency.push_back(UntilPainted(list->gridWindow(), t, paint, owed));
        if (i % 20 == 0) list->OnTimeCycle();
        // Next tick 20 ms after the previous one's slot.
        WaitUntil(run, (i + 1) * 20.0);
    }
    const double wall = Millis(run) / 1000.0;
    const double cpu = CpuSeconds() - cpu0;

    // The message alone at the same pace: a post to a window that does nothing, until handled.
    std::vector<double> barePost;
    {
        HWND bare = ::CreateWindowExW(0, L"STATIC", L"bare", WS_CHILD, 0, 0, 1, 1, host, nullptr, nullptr, nullptr);
        const auto paced = Clock::now();
        for (int i = 0; i < 100; ++i) {
            const auto t = Clock::now();
            ::PostMessageW(bare, WM_NULL, 0, 0);
            Pump();
            barePost.push_back(Millis(t));
            WaitUntil(paced, (i + 1) * 20.0);
        }
        ::DestroyWindow(bare);
    }

    // Where a tick's time goes, each part alone at the same pace: the list's handler called
    // directly (no post: the update, the cells drawn and copied to the window), the copy of one
    // cell's box from a kept bitmap to the window (a window DC taken, the blit, the DC given back),
    // and an UpdateWindow that finds nothing to paint.
    std::vector<double> handlerAlone, copyAlone, idleUpdate, postAfterCopy, postAfterRow;
    {
        HWND bare = ::CreateWindowExW(0, L"STATIC", L"bare", WS_CHILD, 0, 0, 1, 1, host, nullptr, nullptr, nullptr);
        quorListWnd& g = *list->grid();
        HDC screen = ::GetDC(g.m_hWnd);
        HDC kept = ::CreateCompatibleDC(screen);
        HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 200, 40);
        HGDIOBJ old = ::SelectObject(kept, bitmap);
        ::ReleaseDC(g.m_hWnd, screen);
        const auto paced = Clock::now();
        for (int i = 0; i < 100; ++i) {
            const tagStockBaseIndex& r = live[(size_t)(i * 37) % live.size()];
            const long slot = TickSlot(r, i);
            auto t = Clock::now();
            ::SendMessageW(wnd, WM_SOCKET_DATA, cmd_publishmarket, slot);
            handlerAlone.push_back(Millis(t));
            WaitUntil(paced, i * 20.0 + 7);
            t = Clock::now();
            HDC target = ::GetDC(g.m_hWnd);
            ::BitBlt(target, 80 * (i % 10), g.HeaderHeight() + 33 * (i % 20), 80, 33, kept, 0, 0, SRCCOPY);
            ::ReleaseDC(g.m_hWnd, target);
            copyAlone.push_back(Millis(t));
            WaitUntil(paced, i * 20.0 + 14);
            t = Clock::now();
            ::UpdateWindow(g.m_hWnd);
            idleUpdate.push_back(Millis(t));
            WaitUntil(paced, i * 20.0 + 17);
            // The bare post once more, with a cell just copied to the window: what the window's
            // pixels going out to the display add to the next turn of the message loop.
            target = ::GetDC(g.m_hWnd);
            ::BitBlt(target, 80 * (i % 10), g.HeaderHeight() + 33 * (i % 20), 80, 33, kept, 0, 0, SRCCOPY);
            ::ReleaseDC(g.m_hWnd, target);
            t = Clock::now();
            ::PostMessageW(bare, WM_NULL, 0, 0);
            Pump();
            postAfterCopy.push_back(Millis(t));
            WaitUntil(paced, i * 20.0 + 19);
            // The same with a whole row's width copied (the bounds of a tick's changed cells).
            target = ::GetDC(g.m_hWnd);
            ::StretchBlt(target, 0, g.HeaderHeight() + 33 * (i % 20), g.clientWidth, 33, kept, 0, 0, 80, 33, SRCCOPY);
            ::ReleaseDC(g.m_hWnd, target);
            t = Clock::now();
            ::PostMessageW(bare, WM_NULL, 0, 0);
            Pump();
            postAfterRow.push_back(Millis(t));
            WaitUntil(paced, (i + 1) * 20.0);
        }
        ::DestroyWindow(bare);
        ::SelectObject(kept, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(kept);
    }

    std::vector<double> besideTicks, besideBare;
    TicksBesideBarePosts(wnd, list->gridWindow(), host, live, 37, ticks, [&] { list->OnTimeCycle(); }, besideTicks,
                         besideBare);

    // The floor of a tick in the same run: one row.
    std::vector<double> floorRow;
    for (int i = 0; i < ticks; ++i) floorRow.push_back(floor.Rows(*list->grid(), (i * 37) % rowsShown, 1));
    const double floorShare = 100.0 * 50 * Percentile(floorRow, 0.5) / 1000.0;
    Line("list_live_cpu_share", 100.0 * cpu / wall, "%", floorShare);
    Line("list_idle_wait_cpu_share", idleShare, "%", floorShare);
    Line("list_push_to_cell_p50_ms", Percentile(latency, 0.5), "ms", Percentile(floorRow, 0.5));
    Line("list_push_to_cell_p99_ms", Percentile(latency, 0.99), "ms", Percentile(floorRow, 0.99));
    Line("list_full_paint_ms", Percentile(emptyPaint, 0.5), "ms", Percentile(floorPage, 0.5));
    // The full paint over its floor as a figure of its own: the floor is 1.
    Line("list_full_paint_ratio", Percentile(emptyPaint, 0.5) / Percentile(floorPage, 0.5), "x", 1.0);
    Figure("live repaint: CPU share at 50 ticks/s", 100.0 * cpu / wall, "%");
    Figure("live repaint: push -> cell repainted p50", Percentile(latency, 0.5), "ms", "full grid paint p50",
           Percentile(emptyPaint, 0.5));
    Figure("live repaint: push -> cell repainted p99", Percentile(latency, 0.99), "ms", "full grid paint p99",
           Percentile(emptyPaint, 0.99));
    // Where a tick's time goes: the posted slot handled (with any WM_PAINT it asked for, which the
    // pump dispatches once the posted messages are done) and what an UpdateWindow after it still
    // found to paint, when anything; and the slowest ticks by their number (the time cycle runs
    // after every 20th).
    Figure("live repaint: tick handled p50", Percentile(dispatch, 0.5), "ms");
    Figure("live repaint: tick handled p99", Percentile(dispatch, 0.99), "ms");
    Figure("live repaint: paint left for UpdateWindow p50", Percentile(paint, 0.5), "ms");
    Figure("live repaint: paint left for UpdateWindow p99", Percentile(paint, 0.99), "ms");
    Figure("live repaint: bare post -> handled p50", Percentile(barePost, 0.5), "ms");
    Figure("live repaint: bare post -> handled p99", Percentile(barePost, 0.99), "ms");
    Figure("live repaint: handler alone p50", Percentile(handlerAlone, 0.5), "ms");
    Figure("live repaint: handler alone p99", Percentile(handlerAlone, 0.99), "ms");
    Figure("live repaint: a cell copied to the window alone p50", Percentile(copyAlone, 0.5), "ms");
    Figure("live repaint: a cell copied to the window alone p99", Percentile(copyAlone, 0.99), "ms");
    Figure("live repaint: UpdateWindow with nothing owed p50", Percentile(idleUpdate, 0.5), "ms");
    Figure("live repaint: UpdateWindow with nothing owed p99", Percentile(idleUpdate, 0.99), "ms");
    Figure("live repaint: bare post after a cell copy p50", Percentile(postAfterCopy, 0.5), "ms");
    Figure("live repaint: bare post after a cell copy p99", Percentile(postAfterCopy, 0.99), "ms");
    Figure("live repaint: bare post after a row's width copied p50", Percentile(postAfterRow, 0.5), "ms");
    Figure("live repaint: bare post after a row's width copied p99", Percentile(postAfterRow, 0.99), "ms");
    Figure("live repaint beside bare posts: push -> cell p50", Percentile(besideTicks, 0.5), "ms");
    Figure("live repaint beside bare posts: push -> cell p99", Percentile(besideTicks, 0.99), "ms");
    Figure("live repaint beside bare posts: bare post -> handled p50", Percentile(besideBare, 0.5), "ms");
    Figure("live repaint beside bare posts: bare post -> handled p99", Percentile(besideBare, 0.99), "ms");
    printf("live repaint: %d of %d ticks left a paint owed\n", owed, ticks);
    {
        std::vector<int> slowest(latency.size());
        for (size_t i = 0; i < slowest.size(); ++i) slowest[i] = (int)i;
        std::sort(slowest.begin(), slowest.end(), [&](int a, int b) { return latency[a] > latency[b]; });
        printf("live repaint: slowest ticks (number: handled, on the screen ms):");
        for (size_t k = 0; k < 6 && k < slowest.size(); ++k)
            printf(" %d: %.2f, %.2f", slowest[k], dispatch[slowest[k]], latency[slowest[k]]);
        printf("\n");
    }

    // ---- the multi-exchange list ---------------------------------------------------------------
    {
        HWND multiWnd = ::CreateWindowExW(0, L"@QUORBASICMUTILLIST", L"basicmutillist", WS_CHILD | WS_VISIBLE, 0, 0,
                                          1300, 900, host, nullptr, nullptr, nullptr);
        auto* multi = dynamic_cast<CQuorBasicMutilList*>(quorModuleWnd::FromHandle(multiWnd));
        if (!multi) return 1;
        multi->SetUp(1, 0, 0);
        if (!PumpUntil([&] { return multi->section(0)->_numRow > 0 && multi->section(1)->_numRow > 0; }, 20000))
            return 1;
        ::RedrawWindow(multi->multi()->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        multi->RebuildVisibleTable();
        multi->SubscriptionBatch();
        ::RedrawWindow(multi->multi()->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        Pump();
        const std::vector<tagStockBaseIndex> rows = multi->visibleItems();
        if (rows.empty()) return 1;
        printf("multi list: %d + %d rows, %zu live rows\n", multi->section(0)->_numRow, multi->section(1)->_numRow,
               rows.size());
        std::vector<double> multiLatency, multiPaint;
        int multiOwed = 0;
        const double multiCpu0 = CpuSeconds();
        const auto multiRun = Clock::now();
        for (int i = 0; i < ticks; ++i) {
            const tagStockBaseIndex& r = rows[(size_t)(i * 7) % rows.size()];
            const long slot = TickSlot(r, i);
            const auto t = Clock::now();
            ::PostMessageW(multiWnd, WM_SOCKET_DATA, cmd_publishmarket, slot);
            Pump();
            multiLatency.push_back(UntilPainted(multi->multi()->m_hWnd, t, multiPaint, multiOwed));
            if (i % 20 == 0) multi->OnTimeCycle();
            WaitUntil(multiRun, (i + 1) * 20.0);
        }
        const double multiWall = Millis(multiRun) / 1000.0;
        const double multiCpu = CpuSeconds() - multiCpu0;
        std::vector<double> multiBeside, multiBesideBare;
        TicksBesideBarePosts(multiWnd, multi->multi()->m_hWnd, host, rows, 7, ticks, [&] { multi->OnTimeCycle(); },
                             multiBeside, multiBesideBare);
        // The floor: one row of the first section's texts where the last paint put it.
        List& first = *multi->section(0);
        FloorPainter multiFloor(multi->multi()->m_hWnd, 1300, 900);
        std::vector<double> multiFloorRow;
        for (int i = 0; i < ticks; ++i) {
            const int p = i % first._numRow;
            const tagListDIndex* row = first.RowAt(p);
            multiFloorRow.push_back(multiFloor.Rows(first, row ? row->top : 0, p, 1));
        }
        const double multiFloorShare = 100.0 * 50 * Percentile(multiFloorRow, 0.5) / 1000.0;
        Line("multilist_live_cpu_share", 100.0 * multiCpu / multiWall, "%", multiFloorShare);
        Line("multilist_push_to_cell_p50_ms", Percentile(multiLatency, 0.5), "ms", Percentile(multiFloorRow, 0.5));
        Line("multilist_push_to_cell_p99_ms", Percentile(multiLatency, 0.99), "ms", Percentile(multiFloorRow, 0.99));
        Figure("multi list beside bare posts: push -> cell p50", Percentile(multiBeside, 0.5), "ms");
        Figure("multi list beside bare posts: push -> cell p99", Percentile(multiBeside, 0.99), "ms");
        Figure("multi list beside bare posts: bare post -> handled p50", Percentile(multiBesideBare, 0.5), "ms");
        Figure("multi list beside bare posts: bare post -> handled p99", Percentile(multiBesideBare, 0.99), "ms");
        printf("multi list: %d of %d ticks left a paint owed\n", multiOwed, ticks);
        ::DestroyWindow(multiWnd);
        Pump();
    }

    // ---- paging ---------------------------------------------------------------------------------
    std::vector<double> pages;
    for (int i = 0; i < 20; ++i) {
        const size_t before = server.CountReceived(cmd_listsort);
        list->grid()->serverSortId = 3;
        list->grid()->serverSortDirection = i & 1;
        const std::string first = list->rowRecord(0)->code;
        const auto t = Clock::now();
        ::SendMessageW(wnd, WM_LIST_SORT_REQUEST, 3, i & 1);
        if (!PumpUntil([&] { return server.CountReceived(cmd_listsort) > before && list->rowRecord(0)->code != first; },
                       20000))
            break;
        PaintGrid(*list, surface);
        pages.push_back(Millis(t));
    }
    // The same pages handed in directly: fill and paint only.
    std::string request = ListsortRequest(0, 3, 1), reply[2];
    server.WithMarket([&](const quotesim::MarketModel& m) {
        reply[0] = quotesim::ListPageReply(m, ListsortRequest(0, 3, 0));
        reply[1] = quotesim::ListPageReply(m, ListsortRequest(0, 3, 1));
    });
    std::vector<double> fills;
    for (int i = 0; i < 20; ++i) {
        const auto t = Clock::now();
        list->OnPageReply(reinterpret_cast<const uint8_t*>(reply[i & 1].data()), reply[i & 1].size());
        PaintGrid(*list, surface);
        fills.push_back(Millis(t));
    }
    char name[96];
    snprintf(name, sizeof name, "paging %d rows: request -> painted p50", list->rowCount());
    Figure(name, Percentile(pages, 0.5), "ms", "fill and paint p50", Percentile(fills, 0.5));
    snprintf(name, sizeof name, "paging %d rows: request -> painted p99", list->rowCount());
    Figure(name, Percentile(pages, 0.99), "ms", "fill and paint p99", Percentile(fills, 0.99));

    // A market of about 2,800 rows: the Shenzhen stocks alone (list type 0 codes of market 1).
    std::string sz(11, '\0');
    sz[0] = 0;
    uint32_t n = 0;
    for (uint32_t at : server.universe().Market(1)) {
        const quotesim::Instrument& ins = server.universe().at(at);
        const tagStockBaseIndex r = quotesim::InstrumentRecord(ins);
        if (StockType(r) != 0) continue;
        const int32_t number = atoi(r.code);
        sz.append(reinterpret_cast<const char*>(&number), 4);
        ++n;
    }
    memcpy(&sz[3], &n, 4);
    std::vector<double> szFills;
    for (int i = 0; i < 20; ++i) {
        const auto t = Clock::now();
        list->OnPageReply(reinterpret_cast<const uint8_t*>(sz.data()), sz.size());
        PaintGrid(*list, surface);
        szFills.push_back(Millis(t));
        list->OnPageReply(reinterpret_cast<const uint8_t*>(reply[0].data()), reply[0].size());
    }
    snprintf(name, sizeof name, "page of %u rows (one market): fill+paint p50", n);
    Figure(name, Percentile(szFills, 0.5), "ms");
    snprintf(name, sizeof name, "page of %u rows (one market): fill+paint p99", n);
    Figure(name, Percentile(szFills, 0.99), "ms");

    ::DestroyWindow(wnd);
    ::DestroyWindow(host);
    commtest::StopCommThread();
    commtest::ReleaseBlocks(frame);
    server.Stop();
    return 0;
}
