// The live session's figures. Prints: name value unit [reference].
//  1. Decoder throughput: increments decoded into the store and announced, items per second, on
//     the calling thread and through the decoder thread, beside the codec alone on the same items.
//  2. Push -> window latency: 5,000 items a second handed to the session's taker as the
//     communication thread hands over the frames it reads, 100 instruments each subscribed by 1
//     (then 5) of 50 windows; p50/p99 from the hand-over to the window reading its slot, the
//     work-queue and window-message backlogs, beside plain PostMessage calls at the same message
//     rate to the same windows.
//  3. A trading day of quotesim's full universe (a separate quotesim.exe with its demo clock at
//     60x speed), every instrument subscribed by one of 50 windows: items pushed and items
//     delivered, slots read too late, and the CPU share of this process (the terminal).
//     --minutes N replays N minutes of the day (default 335: 09:25 to 15:00).
#include "quorsocketcomm.h"   // WinSock 2 before <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

#include "LiveSession.h"
#include "LiveSubscriptions.h"
#include "LoginWorker.h"
#include "PayloadDecoders.h"
#include "ServerExchange.h"
#include "SessionState.h"
#include "VersionCache.h"
#include "live_fixture.h"
#include "login_attempt.h"
#include "quorcommondata.h"
#include "quorLiveBlock.h"
#include "quorfinancedata.h"
#include "shell_home.h"
#include "testkit.h"

void ResetQuoteStore() {
    for (int m = 0; m < kQuorMarketSlots; ++m) {
        _dataQuote->SetStockCodeList(m, nullptr, 0, 0);
        _dataQuote->SetMarketSnapShot(m, nullptr, 0, 0);
    }
}

namespace {

using namespace live;

double Now() {
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return (double)c.QuadPart / (double)f.QuadPart;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, (size_t)(p * (double)(v.size() - 1) + 0.5))];
}

void Figure(const char* name, double value, const char* unit, const char* reference = nullptr, double ref = 0) {
    if (reference) printf("%-40s %12.1f %-8s %s %.1f\n", name, value, unit, reference, ref);
    else printf("%-40s %12.1f %s\n", name, value, unit);
    fflush(stdout);
}

// The form: name value unit reference ratio (reference: the floor, or the goal, measured
// or set in the same run).
void Line(const char* name, double value, const char* unit, double reference, double ratio) {
    printf("%s %.3f %s %.3f %.3f\n", name, value, unit, reference, ratio);
    fflush(stdout);
}

// ---- windows ----------------------------------------------------------------------------------

struct Context {
    LiveSession* session = nullptr;
    std::vector<double> sentAt;       // per payload sequence
    std::vector<double> latencies;
    std::atomic<long> windowMessages{0};
    std::atomic<long> unreadable{0};
    std::atomic<long> itemsReceived{0};   // items in the tick frames for the main frame
    bool measure = false;
    int timeBase = 340000;
} g;


long CountItems(const char* block, uint32_t command) {
    const long size = quor_memory_size(block);
    const size_t head = command == cmd_marketsubscribe ? 8 : 4;
    if (size < (long)head) return 0;
    uint32_t declared;
    memcpy(&declared, block + head - 4, 4);
    const size_t end = std::min<size_t>(head + declared, (size_t)size);
    long n = 0;
    for (size_t off = head; off < end;) {
        const int32_t len = zip_item_length(reinterpret_cast<const unsigned char*>(block + off), end - off);
        if (len < 0) break;
        ++n;
        off += (size_t)len;
    }
    return n;
}

// Every frame for the main frame passes the session's taker on the communication thread (most
// tick frames go on to the decoders from there, without the frame): counted on their way in,
// before the hand-over, after which a block may be decoded and released at once.
int CountingTaker(void* session, unsigned long command, char* block) {
    if (command == cmd_marketsubscribe || command == cmd_publishmarket) g.itemsReceived += CountItems(block, (uint32_t)command);
    return LiveSession::FrameTaker(session, command, block);
}

LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_SOCKET_DATA && g.session) {
        return g.session->onServerResponse(wParam, lParam);
    }
    if (msg == WM_RELOGIN_REPLY && g.session) {
        g.session->onReloginReply(lParam);
        char* reply = reinterpret_cast<char*>(lParam);
        if (quor_memory_size(reply) >= 0) quor_memory_release(reply);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// One delivered tick, whether it came on its own or in a block. (windowMessages counts items.)
void OnTick(WPARAM wParam, LPARAM lParam) {
    ++g.windowMessages;
    if (lParam == 0) return;
    tagMARKETDATABase record;
    if (!readTickSlot(lParam, record)) {
        ++g.unreadable;
        return;
    }
    const int seq = record.time - g.timeBase;
    if (g.measure && wParam == cmd_publishmarket && seq >= 0 && seq < (int)g.sentAt.size() && g.sentAt[(size_t)seq] > 0)
        g.latencies.push_back((Now() - g.sentAt[(size_t)seq]) * 1000.0);
}

// The subscribers take their ticks in blocks, as module windows do.
LRESULT CALLBACK SubscriberProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_SOCKET_DATA && (wParam == cmd_marketsubscribe || wParam == cmd_publishmarket)) {
        OnTick(wParam, lParam);
        return 0;
    }
    if (msg == WM_LIVE_BLOCK) {
        liveBlockUnpack(hwnd, lParam, [](UINT, WPARAM command, LPARAM slot) {
            if (command == cmd_marketsubscribe || command == cmd_publishmarket) OnTick(command, slot);
            return true;
        });
        return 0;
    }
    if (msg == WM_APP) {   // the reference: a plain posted message carrying its own sequence
        if (g.measure && (size_t)lParam < g.sentAt.size()) g.latencies.push_back((Now() - g.sentAt[(size_t)lParam]) * 1000.0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND MakeWindow(WNDPROC proc, const wchar_t* cls) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = cls;
    RegisterClassW(&wc);
    const HWND window = CreateWindowW(cls, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    if (proc == SubscriberProc) liveBlockAccept(window, true);
    return window;
}

// Dispatches until `done` or the time is up, looking at both at least every 256 messages (a queue
// that never runs dry must not keep the pump from seeing the time).
void PumpFor(double seconds, const std::function<bool()>& done = nullptr, const std::function<void()>& each = nullptr) {
    const double end = Now() + seconds;
    MSG m;
    while (Now() < end && !(done && done())) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        for (int n = 0; n < 256 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++n) DispatchMessageW(&m);
        if (each) each();
    }
}

// ---- 1. decoder throughput --------------------------------------------------------------------

// count payloads of `items` increments each; payload p moves every instrument from state p to p+1
// and stamps time = base + p.
std::vector<std::string> IncrementPayloads(int market, int items, int count, int timeBase) {
    std::vector<std::string> out;
    std::vector<tagMARKETDATABase> state((size_t)items);
    for (int i = 0; i < items; ++i) state[(size_t)i] = Snapshot(market, 10000 + i);
    unsigned char buf[1024];
    for (int p = 0; p < count; ++p) {
        std::string body;
        for (int i = 0; i < items; ++i) {
            tagMARKETDATABase next = state[(size_t)i];
            next.last += (p % 7) - 3;
            next.high = std::max(next.high, next.last);
            next.low = std::min(next.low, next.last);
            next.volume += 10;
            next.amount += 10 * (int64_t)next.last;
            next.time = timeBase + p;
            const int32_t n = zip_commodity_incre_bounded((uint32_t)i, &state[(size_t)i], &next, buf, sizeof buf);
            if (n > 0) body.append(reinterpret_cast<char*>(buf), (size_t)n);
            state[(size_t)i] = next;
        }
        out.push_back(Payload(false, body));
    }
    return out;
}

void ResetSnapshots(int market, int items) {
    std::vector<tagMARKETDATABase> s((size_t)items);
    for (int i = 0; i < items; ++i) s[(size_t)i] = Snapshot(market, 10000 + i);
    _dataQuote->SetMarketSnapShot(market, s.data(), items, items + 10);
}

void DecoderThroughput(HWND frame) {
    const int market = kSpot, items = 1000, count = 200;
    SetUpMarket(market, items);
    const std::vector<std::string> payloads = IncrementPayloads(market, items, count, 340000);
    const double total = (double)items * count;

    // The codec alone: each item applied to a copy of the instrument's record.
    ResetSnapshots(market, items);
    std::vector<tagMARKETDATABase> records((size_t)items);
    _dataQuote->GetMarketSnapShot(market, records.data(), items);
    tagStockBaseIndex stock;
    _dataQuote->GetStockByIndex(market, 0, stock);
    double t = Now();
    long decoded = 0;
    for (const std::string& p : payloads) {
        const unsigned char* at = reinterpret_cast<const unsigned char*>(p.data()) + 4;
        size_t left = p.size() - 4;
        for (int i = 0; left > 0; ++i) {
            const int32_t len = zip_item_length(at, left);
            if (len < 0) break;
            decoded += unzip_commodity_incre_bounded(kTradeDate, at, (size_t)len, &records[(size_t)i], &stock, 1) > 0;
            at += len;
            left -= (size_t)len;
        }
    }
    const double codecRate = total / (Now() - t);

    // The decoder on this thread: store, ring and announcement as well.
    ResetSnapshots(market, items);
    DrainTicks();
    t = Now();
    for (const std::string& p : payloads) {
        {
            quor::scoped_lock lock(&quor_hqticksubscribe_cs);
            decodeTickPayload(cmd_publishmarket, p.data(), p.size());
        }
        DrainTicks();
    }
    const double directRate = total / (Now() - t);
    Figure("decoder_items_per_s", directRate, "items/s", "codec_alone", codecRate);

    // The decoder thread alone: nobody subscribed, so the fan-out posts nothing.
    {
        ResetSnapshots(market, items);
        LiveSession quiet;
        g.session = &quiet;
        quiet.startWorkerThreads(frame);
        t = Now();
        for (const std::string& p : payloads) PostMessageW(frame, WM_SOCKET_DATA, cmd_publishmarket, (LPARAM)Block(p));
        PumpFor(60, [&] { return quiet.decodedPayloads() >= count; });
        Figure("decoder_thread_alone_items_per_s", total / (Now() - t), "items/s", "codec_alone", codecRate);
        quiet.stopWorkerThreads();
        g.session = nullptr;
    }

    // Through the threads: blocks posted to the main frame, decoded, fanned out to one window
    // that subscribed every instrument.
    ResetSnapshots(market, items);
    LiveSession session;
    g.session = &session;
    session.startWorkerThreads(frame);
    HWND w = MakeWindow(SubscriberProc, L"bench_sub_a");
    for (int i = 0; i < items; ++i) {
        char code[16];
        snprintf(code, sizeof code, "C%d", i);
        liveSubscribeTick(w, market, code);
    }
    PumpFor(0.5);
    g.windowMessages = 0;
    const long before = session.decodedPayloads();
    t = Now();
    for (const std::string& p : payloads) PostMessageW(frame, WM_SOCKET_DATA, cmd_publishmarket, (LPARAM)Block(p));
    double decodedAt = 0;
    PumpFor(60, [&] {
        if (!decodedAt && session.decodedPayloads() - before >= count) decodedAt = Now();
        return g.windowMessages >= (long)total;
    });
    const double deliveredAt = Now();
    Figure("decoder_thread_items_per_s", total / ((decodedAt ? decodedAt : deliveredAt) - t), "items/s", "codec_alone",
           codecRate);
    Figure("delivered_items_per_s", (double)g.windowMessages / (deliveredAt - t), "items/s");
    session.stopWorkerThreads();
    g.session = nullptr;
    DestroyWindow(w);
}

// ---- 2. latency -------------------------------------------------------------------------------

// Each of the 100 instruments is subscribed by `fanOut` of the 50 windows.
void Latency(HWND frame, int fanOut) {
    const int market = kSpot, instruments = 100, windows = 50, perWindow = instruments * fanOut / windows, rate = 5000,
              seconds = 5;
    const int payloadsPerSecond = rate / instruments, count = payloadsPerSecond * seconds;
    SetUpMarket(market, instruments);
    ResetSnapshots(market, instruments);
    const std::vector<std::string> payloads = IncrementPayloads(market, instruments, count, g.timeBase);
    LiveSession session;
    g.session = &session;
    session.startWorkerThreads(frame);
    std::vector<HWND> subs;
    for (int w = 0; w < windows; ++w) {
        subs.push_back(MakeWindow(SubscriberProc, L"bench_sub_b"));
        for (int k = 0; k < perWindow; ++k) {
            char code[16];
            snprintf(code, sizeof code, "C%d", (w * perWindow + k) % instruments);
            liveSubscribeTick(subs.back(), market, code);
        }
    }
    PumpFor(0.5);
    g.sentAt.assign((size_t)count, 0);
    g.latencies.clear();
    g.measure = true;
    std::atomic<long> maxNodes{0}, maxBacklog{0};
    std::atomic<bool> done{false};
    const long startMessages = g.windowMessages;
    std::thread source([&] {
        const double start = Now();
        for (int k = 0; k < count; ++k) {
            const double due = start + (double)k / payloadsPerSecond;
            while (Now() < due) Sleep(1);
            g.sentAt[(size_t)k] = Now();
            // Handed over as the communication thread hands over a frame it read: to the
            // session's taker, which queues a tick payload for its worker (or posts the frame to
            // the main frame while an earlier one still waits there).
            LiveSession::FrameTaker(&session, cmd_publishmarket, Block(payloads[(size_t)k]));
            maxNodes = std::max<long>(maxNodes, (long)session.queuedNodes());
            const long expected = session.decodedPayloads() * instruments * fanOut;
            maxBacklog = std::max<long>(maxBacklog, expected - (g.windowMessages - startMessages));
        }
        done = true;
    });
    PumpFor(seconds + 30, [&] { return done && g.windowMessages - startMessages >= (long)count * instruments * fanOut; });
    source.join();
    g.measure = false;
    const std::vector<double> pushLatency = g.latencies;
    session.stopWorkerThreads();
    g.session = nullptr;

    // The reference: the same number of plain posted messages at the same rate, to the same windows.
    const int messages = count * instruments * fanOut;
    g.sentAt.assign((size_t)messages, 0);
    g.latencies.clear();
    g.measure = true;
    std::atomic<bool> refDone{false};
    const int perSecond = rate * fanOut;
    std::thread ref([&] {
        const double start = Now();
        for (int k = 0; k < messages; ++k) {
            const double due = start + (double)k / perSecond;
            while (Now() < due) Sleep(1);
            g.sentAt[(size_t)k] = Now();
            PostMessageW(subs[(size_t)k % subs.size()], WM_APP, 0, k);
        }
        refDone = true;
    });
    PumpFor(seconds + 30, [&] { return refDone && g.latencies.size() >= (size_t)messages; });
    ref.join();
    g.measure = false;
    auto name = [fanOut](const char* what) {
        static char text[64];
        snprintf(text, sizeof text, "%s_fanout%d", what, fanOut);
        return text;
    };
    Figure(name("push_to_window_p50_ms"), Percentile(pushLatency, 0.50), "ms", "postmessage_p50", Percentile(g.latencies, 0.50));
    Figure(name("push_to_window_p99_ms"), Percentile(pushLatency, 0.99), "ms", "postmessage_p99", Percentile(g.latencies, 0.99));
    Figure(name("window_messages_per_s"), (double)rate * fanOut, "msgs/s");
    if (fanOut == 5) {
        const double p50 = Percentile(pushLatency, 0.50), ref = Percentile(g.latencies, 0.50);
        Line("live_push_to_window_p50_ms_5_windows", p50, "ms", ref, ref > 0 ? p50 / ref : 0);
    }
    Figure(name("work_queue_max_nodes"), (double)maxNodes, "nodes");
    Figure(name("window_message_backlog_max"), (double)maxBacklog, "messages");
    for (HWND w : subs) DestroyWindow(w);
}

// ---- 3. a trading day -------------------------------------------------------------------------

double ProcessCpuSeconds() {
    FILETIME c, e, k, u;
    GetProcessTimes(GetCurrentProcess(), &c, &e, &k, &u);
    auto s = [](const FILETIME& f) { return (double)(((uint64_t)f.dwHighDateTime << 32) | f.dwLowDateTime) / 1e7; };
    return s(k) + s(u);
}

void TradingDay(HWND frame, int minutes) {
    // quotesim.exe beside this program, on a free port, its demo clock at 60 times real speed.
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring dir(self);
    dir = dir.substr(0, dir.find_last_of(L"\\/") + 1);
    std::wstring command = L"\"" + dir + L"quotesim.exe\" --port 0 --clock demo,x60";
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE readEnd, writeEnd;
    CreatePipe(&readEnd, &writeEnd, &sa, 0);
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = writeEnd;
    si.hStdError = writeEnd;
    PROCESS_INFORMATION pi = {};
    // The server goes with this program, however it ends.
    static HANDLE job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi)) {
        printf("day_replay skipped: quotesim.exe cannot be started (%lu)\n", GetLastError());
        return;
    }
    AssignProcessToJobObject(job, pi.hProcess);
    CloseHandle(writeEnd);
    std::string line;
    char ch;
    DWORD got;
    while (line.find('\n') == std::string::npos && ReadFile(readEnd, &ch, 1, &got, nullptr) && got) line += ch;
    unsigned port = 0;
    const size_t at = line.find("127.0.0.1:");
    if (at != std::string::npos) port = (unsigned)strtoul(line.c_str() + at + 10, nullptr, 10);
    if (!port) {
        printf("day_replay skipped: quotesim said '%s'\n", line.c_str());
        TerminateProcess(pi.hProcess, 0);
        return;
    }

    // Log in as the terminal does, then run the session on that connection.
    _systemVersion = 1;
    _updateVersion = 1;
    _cacheVersion = 1;
    if (!LogInConnected(_mySocket, (uint16_t)port)) {
        printf("day_replay skipped: login failed\n");
        TerminateProcess(pi.hProcess, 0);
        return;
    }
    LiveSession session;
    g.session = &session;
    quorMainFrameSocketComm(frame);
    quorMainFrameDataCache(frame);
    session.startWorkerThreads(frame);
    quorMainFrameTaker(&CountingTaker, &session);   // undone by the session's stop
    quorSocketInit(&_mySocket);

    std::vector<HWND> subs;
    for (int w = 0; w < 50; ++w) subs.push_back(MakeWindow(SubscriberProc, L"bench_sub_c"));
    g.windowMessages = 0;   // the counts of the earlier parts are not this day's
    g.itemsReceived = 0;
    int instruments = 0;
    for (int m = 0; m < kQuorMarketSlots; ++m) {
        const int n = _dataQuote->GetStockNumByIndex(m);
        for (int i = 0; i < n; ++i) {
            tagStockBaseIndex s;
            if (_dataQuote->GetStockByIndex(m, i, s) == -1) continue;
            liveSubscribeTick(subs[(size_t)instruments % subs.size()], m, s.code);
            ++instruments;
        }
    }
    // The count runs from the subscriptions on (their answers included): the server does not
    // wait, so there is no quiet moment to start it later.
    g.unreadable = 0;
    long backlogMax = 0, nodesMax = 0;
    const double cpu0 = ProcessCpuSeconds(), wall0 = Now();
    PumpFor(minutes, nullptr, [&] {   // a minute of the day a second
        backlogMax = std::max<long>(backlogMax, g.itemsReceived - g.windowMessages - session.droppedItems());
        nodesMax = std::max<long>(nodesMax, (long)session.queuedNodes());
    });
    const double wall = Now() - wall0, cpu = ProcessCpuSeconds() - cpu0;
    const long pushed = g.itemsReceived, deliveredInTime = g.windowMessages;
    // The server stops; what is still on its way is delivered before counting.
    quorSocketExit();
    const double drain0 = Now();
    PumpFor(600, [&] { return session.queuedNodes() == 0 && g.windowMessages + session.droppedItems() >= g.itemsReceived; });
    const double drain = Now() - drain0;
    PumpFor(0.3);
    Figure("day_subscribed_instruments", instruments, "instruments");
    Figure("day_replayed_minutes", minutes, "minutes");
    Figure("day_items_pushed_by_day_end", (double)pushed, "items");
    Figure("day_items_delivered_by_day_end", (double)deliveredInTime, "items");
    Figure("day_items_pushed", (double)g.itemsReceived, "items");
    Figure("day_items_delivered", (double)g.windowMessages, "items", "after_drain_s", drain);
    Figure("day_items_dropped_by_decoder", (double)session.droppedItems(), "items");
    Figure("day_slots_read_too_late", (double)g.unreadable, "items");
    // How many ring slots the fan-out needed: the most writes it copied a window's item behind the
    // latest write (the ring holds kQuorMarketRingSlots).
    Figure("day_fanout_copy_lag_max", (double)_dataQuote->copyLagMax(quorRing::kMarket), "writes", "ring_slots",
           (double)kQuorMarketRingSlots);
    // How far one payload reaches round the ring, and how often the worker delivered in the middle
    // of one so that its first writes were copied out before the ring came round to them.
    Figure("day_largest_payload_items", (double)session.largestPayload(), "items", "ring_slots",
           (double)kQuorMarketRingSlots);
    Figure("day_passes_within_payloads", (double)session.passesWithinPayloads(), "passes");
    Figure("day_window_backlog_max", (double)backlogMax, "items");
    Figure("day_work_queue_max_nodes", (double)nodesMax, "nodes");
    Figure("day_terminal_cpu_share", 100.0 * cpu / wall, "%_of_one_core");
    // Reference: everything pushed by the day's end (the goal is all of it).
    Line("live_day_delivered_by_day_end_share", pushed ? (double)deliveredInTime / pushed : 0, "share", 1.0,
         pushed ? (double)deliveredInTime / pushed : 0);
    session.stopWorkerThreads();
    g.session = nullptr;
    quorMainFrameSocketComm(nullptr);
    quorMainFrameDataCache(nullptr);
    _mySocket.close();
    TerminateProcess(pi.hProcess, 0);   // our own child: it runs until stopped
    WaitForSingleObject(pi.hProcess, 5000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    CloseHandle(readEnd);
    for (HWND w : subs) DestroyWindow(w);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    int minutes = 335;
    for (int i = 1; i + 1 < argc; ++i)
        if (wcscmp(argv[i], L"--minutes") == 0) minutes = _wtoi(argv[i + 1]);
    WinSockScope winsock;
    ShellHome home;
    _dataQuote = new quorQuoteData;
    _dataFinance = new quorFinanceData;
    _commonData = new quorCommonData;
    const HWND frame = MakeWindow(FrameProc, L"bench_frame");
    DecoderThroughput(frame);
    Latency(frame, 1);   // 5,000 window messages a second
    Latency(frame, 5);   // 25,000
    if (minutes > 0) TradingDay(frame, minutes);
    DestroyWindow(frame);
    return 0;
}
