// Figures of the communication library against quotesim on loopback:
//  - request latency: quorSocketRequest -> WM_SOCKET_DATA at a hidden window, p50 and p99 over
//    10,000 requests, beside a plain socket round trip to the same server as the reference;
//  - sustained pushes: 0x20003 frames of 500 items at rising rates until the window falls behind.
#include "quorsocketcomm.h"
#include "quotesim.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Seconds from an arbitrary starting point, so only differences mean anything. The counter
// frequency is fixed while the system runs and is therefore read once.
double Now() {
    static LARGE_INTEGER frequency = [] { LARGE_INTEGER f; ::QueryPerformanceFrequency(&f); return f; }();
    LARGE_INTEGER t;
    ::QueryPerformanceCounter(&t);
    return (double)t.QuadPart / (double)frequency.QuadPart;
}

class EchoProvider : public quotesim::PayloadProvider {
public:
    bool Reply(uint32_t command, const std::string& request, std::string* reply) override {
        // Only commands from 0x20000 up are echoed; for lower ones the function reports that it
        // supplied no reply.
        if (command < 0x20000) return false;
        *reply = request;
        return true;
    }
};

// A hidden message-only window counting and releasing the data blocks it receives.
struct Receiver {
    // A window procedure is a plain function without an object, so this is static and so are the
    // counters it changes.
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_SOCKET_DATA) {
            char* block = reinterpret_cast<char*>(lParam);
            // The window owns the block that arrives in lParam and has to release it, or every
            // frame would leak one.
            quor_memory_release(block);
            // Whatever is not a market push counts as a reply to a request.
            if (wParam == cmd_publishmarket) ++pushes;
            else ++replies;
            return 0;
        }
        return ::DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    Receiver() {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &Proc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"comm_bench_receiver";
        ::RegisterClassW(&wc);
        // The window belongs to the thread that constructs the Receiver. PumpUntil and the
        // destructor have to run on that same thread, since other threads can neither fetch its
        // messages nor destroy it.
        hwnd = ::CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    }
    ~Receiver() { ::DestroyWindow(hwnd); }
    // Dispatches until `done` or the time-out; returns whether `done` held.
    template <class F>
    bool PumpUntil(F done, double seconds) {
        const double end = Now() + seconds;
        MSG msg;
        // The condition is tested before each single message, so the function returns as soon as
        // it holds and leaves further messages queued. With no message waiting it sleeps for at
        // most 1 ms, so conditions changed by other threads and the deadline are still noticed.
        while (!done()) {
            if (Now() > end) return false;
            if (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
            else ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
        }
        return true;
    }
    HWND hwnd;
    // Running totals that are never reset; callers note the value beforehand and compare with it.
    static std::atomic<long> replies, pushes;
};
std::atomic<long> Receiver::replies{0}, Receiver::pushes{0};

// Sorts its own copy, so the caller's order stays. With 10,000 values and p 0.99 it takes index
// 9900, and the index is capped at the last element. The vector must not be empty, which is why
// main tests raw first.
double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, (size_t)(p * (double)v.size()))];
}

// Round trips of a plain socket to the server with the same request, for comparison.
std::vector<double> RawRoundTrips(uint16_t port, int count, const std::string& request) {
    // On a failed connection or read the times gathered so far are returned, so the list may be
    // short or empty.
    std::vector<double> times;
    quor::unique_socket s(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    // Turns off the delay that TCP may apply to small sends, which would otherwise enter the round
    // trip.
    BOOL on = TRUE;
    ::setsockopt(s.get(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    if (::connect(s.get(), reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) return times;
    const std::string frame = quotesim::BuildFrame(cmd_minutedata, request, 1, true);
    std::vector<char> buffer(4096);
    for (int i = 0; i < count; ++i) {
        double start = Now();
        ::send(s.get(), frame.data(), (int)frame.size(), 0);
        tagFrameHeader h;
        int got = 0;
        // TCP delivers a stream, so one recv may bring only part of the header; the loop collects
        // until it is complete.
        while (got < (int)sizeof h) {
            int r = ::recv(s.get(), reinterpret_cast<char*>(&h) + got, (int)sizeof h - got, 0);
            if (r <= 0) return times;
            got += r;
        }
        // A nonzero packed size is the number of bytes that follow; with packed 0 and length 30,
        // 30 bytes are read.
        int body = (int)(h.packed ? h.packed : h.length);
        // The body is thrown away but must be read to its end, or the next round would take
        // leftover bytes for a header.
        while (body > 0) {
            int r = ::recv(s.get(), buffer.data(), std::min<int>(body, (int)buffer.size()), 0);
            if (r <= 0) return times;
            body -= r;
        }
        times.push_back(Now() - start);
    }
    return times;
}

}  // namespace

int main() {
    WSADATA wsa;
    ::WSAStartup(MAKEWORD(2, 2), &wsa);
    EchoProvider echo;
    quotesim::Server server(&echo);
    if (!server.Start()) {
        fprintf(stderr, "quotesim did not start\n");
        return 1;
    }
    Receiver window;
    quorSocket connection;
    tagNetConnInfo info = {};
    strcpy(info.host, "127.0.0.1");
    info.port = server.port();
    unsigned long command = cmd_userlogon, length = 0;
    // The login is tried only if the connection stands, and both come before the connection is
    // given to quorSocketInit.
    if (!connection.connect_server(&info) ||
        !connection.send_command(command, connection.m_login, kLoginRequestSize, kLoginReplySize, length, nullptr)) {
        fprintf(stderr, "login failed\n");
        return 1;
    }
    quorMainFrameSocketComm(window.hwnd);
    quorSocketInit(&connection);

    // 1. Request latency.
    std::string request(30, 'r');
    const int kRequests = 10000;
    std::vector<double> times;
    times.reserve(kRequests);
    // One request is outstanding at a time, so the figure is latency without queueing behind
    // earlier requests. A reply missing for 5 seconds ends the program.
    for (int i = 0; i < kRequests; ++i) {
        const long before = Receiver::replies;
        double start = Now();
        quorSocketRequest(window.hwnd, cmd_minutedata, &request[0], (unsigned long)request.size(), 0);
        if (!window.PumpUntil([&] { return Receiver::replies > before; }, 5.0)) {
            fprintf(stderr, "request %d got no reply\n", i);
            return 1;
        }
        times.push_back(Now() - start);
    }
    std::vector<double> raw = RawRoundTrips(server.port(), kRequests, request);
    printf("request_to_window_p50 %.3f ms reference_raw_socket_p50 %.3f ms\n", Percentile(times, 0.50) * 1e3,
           raw.empty() ? 0.0 : Percentile(raw, 0.50) * 1e3);
    printf("request_to_window_p99 %.3f ms reference_raw_socket_p99 %.3f ms\n", Percentile(times, 0.99) * 1e3,
           raw.empty() ? 0.0 : Percentile(raw, 0.99) * 1e3);

    // 2. Sustained pushes of 500-item frames (opaque bytes of a typical incremental size).
    std::string push(500 * 24, '\0');
    // Fills the 12,000 bytes with a repeatable scatter of values, so each run pushes the same
    // varied data instead of zeros.
    for (size_t i = 0; i < push.size(); ++i) push[i] = (char)((i * 2654435761u) >> 11);
    const std::string frame = quotesim::BuildFrame(cmd_publishmarket, push, 0, true);
    int held = 0;
    long heldBacklog = 0;
    // Each rate doubles the one before. The first that is not kept up with ends the loop, so held
    // keeps the last good rate, or 0 if even 50 fails.
    for (int rate : {50, 100, 200, 400, 800, 1600, 3200, 6400}) {
        const long start = Receiver::pushes;
        const long droppedBefore = quorSocketDroppedFrames();
        const double seconds = 1.0;
        const int total = (int)(rate * seconds);
        std::atomic<int> sent{0};
        std::thread pusher([&] {
            const double t0 = Now();
            // Each frame has its own due time counted from t0, so one late send does not shift the
            // rest. At 400 frames/s, frame 100 is due after 0.25 s.
            for (int i = 0; i < total; ++i) {
                while (Now() < t0 + (double)i / rate) std::this_thread::yield();
                if (server.SendRaw(frame)) ++sent;
            }
        });
        long backlog = 0;
        const double t0 = Now();
        window.PumpUntil([&] {
            // Frames sent but not yet handled by the window. The value is sampled each time the
            // condition is tested, so before every dispatched message.
            backlog = std::max(backlog, (long)sent - (Receiver::pushes - start));
            // Needs the full second and all frames sent. If a send failed, sent never reaches
            // total and the pump gives up after 10 seconds.
            return Now() > t0 + seconds && sent == total;
        }, seconds * 10);
        // The thread uses sent and t0's rate by reference, so it has to end before this round's
        // variables do.
        pusher.join();
        // After the sending period the window gets a short grace to catch up.
        bool caughtUp = window.PumpUntil([&] { return Receiver::pushes - start >= total; }, 0.25);
        // The drop counter also runs on, so it is compared with its value from before this rate. A
        // rate counts as held only with no new drops and all frames delivered.
        const bool lossless = quorSocketDroppedFrames() == droppedBefore;
        printf("push_rate %d frames/s delivered %ld of %d max_backlog %ld frames %s\n", rate,
               Receiver::pushes - start, total, backlog, caughtUp && lossless ? "held" : "fell behind");
        if (!caughtUp || !lossless) {
            // Allows up to 10 more seconds for late frames to be dispatched, and their blocks
            // released, before shutdown.
            window.PumpUntil([&] { return Receiver::pushes - start >= total; }, 10);
            break;
        }
        held = rate;
        heldBacklog = backlog;
    }
    printf("push_highest_rate_held %d frames/s (500 items each) max_backlog %ld frames\n", held, heldBacklog);

    // The communication side is closed while the server and the window still exist; the window
    // itself goes when main returns.
    quorSocketExit();
    server.Stop();
    ::WSACleanup();
    return 0;
}
