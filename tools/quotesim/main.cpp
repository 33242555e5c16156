// quotesim.exe --port N: runs the simulated quote server on 127.0.0.1 until Ctrl+C, printing
// the port it listens on and one line per received frame.
#include "codec_payloads.h"
#include "quotesim.h"

#include <cstdio>
#include <cstdlib>
#include <cwchar>

namespace {
HANDLE g_done;
BOOL WINAPI OnCtrl(DWORD) {
    ::SetEvent(g_done);
    return TRUE;
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
    unsigned long port = 0;
    for (int i = 1; i < argc; ++i) {
        if (wcscmp(argv[i], L"--port") == 0 && i + 1 < argc) {
            port = wcstoul(argv[++i], nullptr, 10);
        } else {
            fprintf(stderr, "usage: quotesim [--port N]\n");
            return 2;
        }
    }
    if (port > 65535) {
        fprintf(stderr, "quotesim: port out of range\n");
        return 2;
    }
    g_done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ::SetConsoleCtrlHandler(&OnCtrl, TRUE);
    quotesim::CodecPayloadProvider payloads;
    quotesim::Server server(&payloads);
    server.SetEcho(true);         // every received frame on stdout, none kept in memory
    server.SetKeepFrames(false);
    if (!server.Start((uint16_t)port)) {
        fprintf(stderr, "quotesim: cannot listen on 127.0.0.1:%lu\n", port);
        return 1;
    }
    printf("quotesim listening on 127.0.0.1:%u\n", server.port());
    fflush(stdout);
    // The market moves on every second; subscribed instruments get their pushes.
    while (::WaitForSingleObject(g_done, 1000) == WAIT_TIMEOUT) server.PublishStep(10);
    server.Stop();
    return 0;
}
