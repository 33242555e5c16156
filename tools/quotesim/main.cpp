// quotesim.exe: runs the simulated quote service on 127.0.0.1 until Ctrl+C. Its first line names
// the port and the test user, so scripts can read both from it.
#include "quotesim.h"

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

HANDLE g_done;
// Windows calls this on a thread of its own, so it only signals the event. TRUE marks the control
// event as handled; otherwise the default handler would end the process before wmain reaches Stop.
BOOL WINAPI OnCtrl(DWORD) {
    ::SetEvent(g_done);
    return TRUE;
}

int Usage() {
    fprintf(stderr,
            "usage: quotesim [--port N] [--clock live|demo[=YYYYMMDDTHHMMSS][,xN]] [--seed N] [--log-frames]\n");
    return 2;
}

// Code units from 128 up become '?', so the result is plain ASCII with one byte per UTF-16 unit.
std::string Narrow(const wchar_t* text) {
    std::string out;
    for (; *text; ++text) out += (char)(*text < 128 ? *text : '?');
    return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    unsigned long port = 0, seed = quotesim::kDefaultSeed;
    std::string clockText = "demo";
    bool logFrames = false;
    for (int i = 1; i < argc; ++i) {
        // An option that needs a value but stands last matches no branch below and ends in Usage.
        const bool value = i + 1 < argc;
        if (wcscmp(argv[i], L"--port") == 0 && value) port = wcstoul(argv[++i], nullptr, 10);
        else if (wcscmp(argv[i], L"--seed") == 0 && value) seed = wcstoul(argv[++i], nullptr, 10);
        else if (wcscmp(argv[i], L"--clock") == 0 && value) clockText = Narrow(argv[++i]);
        else if (wcsncmp(argv[i], L"--clock=", 8) == 0) clockText = Narrow(argv[i] + 8);
        else if (wcscmp(argv[i], L"--log-frames") == 0) logFrames = true;
        else return Usage();
    }
    // wcstoul gives 0 for text that is no number, so "--seed abc" is refused here while "--port
    // abc" acts like the default 0.
    if (port > 65535 || seed == 0) {
        fprintf(stderr, "quotesim: port or seed out of range\n");
        return 2;
    }
    quotesim::LiveClock machine;
    const int32_t today = quotesim::DateOf(machine.Now());
    std::string error;
    std::shared_ptr<quotesim::Clock> clock(quotesim::ParseClock(clockText, today, &error));
    if (!clock) {
        fprintf(stderr, "quotesim: %s\n", error.c_str());
        return 2;
    }
    // Manual reset keeps the event signalled, so a Ctrl+C that comes before the wait below still
    // ends the run.
    g_done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ::SetConsoleCtrlHandler(&OnCtrl, TRUE);
    quotesim::Server server(nullptr, (uint32_t)seed);
    server.SetClock(clock);
    server.SetEcho(logFrames);
    server.SetKeepFrames(false);   // a long run keeps no frames in memory
    if (!server.Start((uint16_t)port)) {
        fprintf(stderr, "quotesim: cannot listen on 127.0.0.1:%lu\n", port);
        return 1;
    }
    printf("quotesim listening on 127.0.0.1:%u, test user %s password %s\n", server.port(), quotesim::kTestUser,
           quotesim::kTestPassword);
    // Piped output is held in a buffer, and a script waiting for the port would see nothing
    // without this flush.
    fflush(stdout);
    server.RunClock(100);   // the market follows the clock; subscribers get their pushes
    ::WaitForSingleObject(g_done, INFINITE);
    server.Stop();
    return 0;
}
