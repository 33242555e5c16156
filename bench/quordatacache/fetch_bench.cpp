// The daily-history fetch: reading a 9,000-record daily file, and the query's round trip against
// quotesim for a fresh file (the whole history fetched) and an up-to-date one.
// Prints: name value unit [reference].
#include "quorsocketcomm.h"
#include "quotesim.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "quorcommands.h"
#include "quordatacache.h"
#include "quormemoryfactory.h"
#include "quormessages.h"
#include "quorzipunit.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }
// Writing results to a volatile keeps the optimizer from dropping the timed work as unused.
volatile long g_sink;

class Provider : public quotesim::PayloadProvider {
public:
    std::string DailyBars(size_t, const std::vector<tagHistoryData>& bars) override {
        // Room for packing is 200 bytes a bar plus 64, so even an empty history gets a buffer. The
        // real capacity goes along as the last argument.
        std::string out(bars.size() * 200 + 64, '\0');
        int32_t n = zip_hisdata_bounded(0, bars.data(), (int32_t)bars.size(), reinterpret_cast<unsigned char*>(&out[0]),
                                        out.size());
        // The buffer is cut to the packed length; a zero or negative result yields an empty string
        // instead of a huge size from the cast.
        out.resize(n > 0 ? (size_t)n : 0);
        return out;
    }
};

// FrameProc has no other way to reach the store, and it uses this pointer without a null test, so
// main sets it before the window exists.
quorQuoteData* g_store;

// Hands each socket message to the store on the thread that dispatches it. That is the main
// thread, while the query that needs the data sits on the worker in Query.
LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_SOCKET_DATA) {
        g_store->quoteCallback((unsigned long)wParam, (LONG_PTR)lParam);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Runs one query on a worker thread while this thread delivers the replies.
bool Query(quorQuoteData& store, int market, const char* code, unsigned long date) {
    // Manual reset: once the worker has set the event it stays signalled, however the wait below
    // comes to see it.
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    bool ok = false;
    std::thread worker([&] {
        long out = 0;
        ok = store.GetQuoteByTradedate(market, code, nullptr, date, out);
        g_sink += out;
        SetEvent(done);
    });
    MSG msg;
    // The wait ends with WAIT_OBJECT_0 only for the event; queued messages give another value and
    // enter the inner loop. That loop must empty the queue, because the wait reports only input
    // that arrived since the queue was last looked at.
    while (MsgWaitForMultipleObjects(1, &done, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0)
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    // The worker writes ok and uses done by reference, so it is joined before the handle is closed
    // and ok is returned.
    worker.join();
    CloseHandle(done);
    return ok;
}

// The process id keeps two runs apart. The path ends in a backslash because callers append
// "data\\..." directly to it.
std::wstring TempHome() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring home = std::wstring(temp) + L"corvane_fetch_bench_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    CreateDirectoryW(home.c_str(), nullptr);
    return home;
}

}  // namespace

int main() {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    std::wstring home = TempHome();
    wcscpy(__main_home__, home.c_str());
    auto store = std::make_unique<quorQuoteData>();
    g_store = store.get();

    // A 9,000-record file read by the query without any request.
    {
        tagStockBaseIndex r{};
        strcpy(r.code, "600519");
        store->SetStockCodeList(1, &r, 1, 1);
        std::vector<long> calendar;
        std::vector<tagHistoryData> bars(9000);
        for (int i = 0; i < 9000; ++i) {
            memset(&bars[i], 0, sizeof bars[i]);
            bars[i].date = 19900101 + i;   // ascending numbers stand in for dates
            bars[i].close = i;
            calendar.push_back(bars[i].date);
        }
        // The calendar runs one day past the bars: the last bar is 19900101 + 8999, and the query
        // asks for 19900101 + 9000. No socket or window has been set up at this point, so the
        // answer has to come from the file.
        calendar.push_back(19900101 + 9000);
        store->AddTradeDate(1, (int)calendar.size(), calendar.data());
        store->SetLastTradeDate(1, 19900101 + 9000);
        std::wstring folder = home + L"data\\SZ600519\\daily\\";
        quorCreateFolder(folder.c_str());
        std::wstring file = folder + L"SZ600519.quote";
        HANDLE f = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD wrote;
        // The file is the bare array of records, with no header before them.
        WriteFile(f, bars.data(), (DWORD)(bars.size() * sizeof(tagHistoryData)), &wrote, nullptr);
        CloseHandle(f);
        const int n = 200;
        long out = 0;
        auto t = Clock::now();
        for (int i = 0; i < n; ++i) {
            store->GetQuoteByTradedate(1, "600519", nullptr, 19900101 + 9000, out);
            g_sink += out;
        }
        double us = Seconds(t) / n * 1e6;
        std::vector<char> buf(bars.size() * sizeof(tagHistoryData));
        t = Clock::now();
        for (int i = 0; i < n; ++i) {
            // First reference: the same open, read and close, but into one buffer whose memory is
            // already in use after the first round.
            HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
            DWORD got;
            ReadFile(h, buf.data(), (DWORD)buf.size(), &got, nullptr);
            CloseHandle(h);
            g_sink += buf[i];
        }
        double ref = Seconds(t) / n * 1e6;
        t = Clock::now();
        for (int i = 0; i < n; ++i) {   // the same into a fresh block each time, as the query reads
            // A new block may have to be paged in while it is filled, a cost the kept buffer has
            // already paid. The gap between the two references shows it.
            char* fresh = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, buf.size() + 100));
            HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
            DWORD got;
            ReadFile(h, fresh, (DWORD)buf.size(), &got, nullptr);
            CloseHandle(h);
            g_sink += fresh[i];
            HeapFree(GetProcessHeap(), 0, fresh);
        }
        double refFresh = Seconds(t) / n * 1e6;
        printf("GetQuoteByTradedate_read_9000_record_file %.0f us (open and read of the file: into a kept buffer "
               "%.0f us, into a fresh block %.0f us)\n", us, ref, refFresh);
    }

    // Round trips against quotesim.
    Provider provider;
    quotesim::Server server(&provider);
    server.SetKeepFrames(false);
    if (!server.Start()) { printf("quotesim did not start\n"); return 1; }
    quorSocket connection;
    tagNetConnInfo info = {};
    strcpy(info.host, "127.0.0.1");
    info.port = server.port();
    if (!connection.connect_server(&info)) { printf("no connection\n"); return 1; }
    memset(connection.m_login, 1, kLoginRequestSize);
    unsigned long command = cmd_userlogon, length = 0;
    // The login goes out directly on the connection, before quorSocketInit takes it over.
    connection.send_command(command, connection.m_login, kLoginRequestSize, kLoginReplySize, length, nullptr);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = FrameProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"FetchBenchFrame";
    RegisterClassW(&wc);
    // HWND_MESSAGE makes a window that is never shown and only receives messages. It belongs to
    // this thread, so its posted messages move only while Query runs its loop.
    HWND frame = CreateWindowW(L"FetchBenchFrame", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    quorMainFrameSocketComm(frame);
    quorSocketInit(&connection);

    tagStockBaseIndex r{};
    strcpy(r.code, "600000");
    store->SetStockCodeList(0, &r, 1, 1);
    // The simulator's trading days plus 20261211, which is also the last trade date and the date
    // each query asks for.
    std::vector<long> calendar(quotesim::TradingCalendar().begin(), quotesim::TradingCalendar().end());
    calendar.push_back(20261211);
    store->AddTradeDate(0, (int)calendar.size(), calendar.data());
    store->SetLastTradeDate(0, 20261211);
    // Same layout as in the first part, with SH for market 0 where market 1 had SZ. It has to name
    // the file the query writes, or the deletion below would not force a fetch.
    std::wstring file = home + L"data\\SH600000\\daily\\SH600000.quote";
    const int fresh = 20;
    int ok = 0;
    auto t = Clock::now();
    for (int i = 0; i < fresh; ++i) {
        // Without the deletion only the first round would fetch the whole history. The result is
        // ignored, since there may be no file yet in the first round. Deletion and thread start
        // are part of the measured time.
        DeleteFileW(file.c_str());
        ok += Query(*store, 0, "600000", 20261211);
    }
    double freshMs = Seconds(t) / fresh * 1e3;
    const int upToDate = 200;
    t = Clock::now();
    // The last fresh round leaves its file behind, and these queries find it. ok keeps counting
    // from the first loop, so a full success prints 220 of 220.
    for (int i = 0; i < upToDate; ++i) ok += Query(*store, 0, "600000", 20261211);
    double currentUs = Seconds(t) / upToDate * 1e6;
    printf("GetQuoteByTradedate_fresh_file_%zu_bars_from_quotesim %.1f ms\n", quotesim::TradingCalendar().size(),
           freshMs);
    printf("GetQuoteByTradedate_up_to_date_file %.0f us (answered %d of %d)\n", currentUs, ok, fresh + upToDate);
    // Communication ends before the server stops and before its target window is destroyed; the
    // temporary home goes once the queries are over.
    quorSocketExit();
    server.Stop();
    DestroyWindow(frame);
    quorDeleteDirectory(home.c_str());
    WSACleanup();
    return 0;
}
