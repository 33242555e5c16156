// The login to the end of the start-up downloads against quotesim's full universe, on a
// loopback connection: cold (empty cache) and warm (the caches of the cold run), the payload
// bytes each one downloads, and the resident memory after the login.
// Prints: name value unit [reference]. The reference of the times is the same number of plain
// keep-alive round trips on the same connection, the floor that the exchanges alone cost.
#include "quorsocketcomm.h"   // WinSock 2 before <windows.h>
#include "quotesim.h"

#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "LoginWorker.h"
#include "login_attempt.h"
#include "VersionCache.h"
#include "quorcommands.h"
#include "quordatacache.h"
#include "testkit.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

struct Run {
    double seconds = 0, referenceSeconds = 0;
    unsigned long long bytes = 0;
    bool ok = false;
};

Run Login(uint16_t port) {
    Run run;
    LoginAttempt attempt;
    const Clock::time_point start = Clock::now();
    run.ok = attempt.Run(port);
    run.seconds = Seconds(start);
    run.bytes = attempt.bytes;

    // The reference: as many keep-alive round trips on a fresh connection.
    attempt.socket.connect_server(&attempt.info);
    const uint32_t zero = 0;
    const Clock::time_point pings = Clock::now();
    for (int i = 0; i < attempt.exchanges; ++i) {
        unsigned long command = cmd_activeping, length = 0;
        attempt.socket.send_command(command, const_cast<uint32_t*>(&zero), 4, kActivePingReplySize, length, nullptr);
    }
    run.referenceSeconds = Seconds(pings);
    attempt.socket.close();
    return run;
}

double ResidentMegabytes() {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.WorkingSetSize / 1048576.0;
}

}  // namespace

int main() {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    testkit::TempHome home;
    wcsncpy(__main_home__, home.path().c_str(), MAX_PATH - 1);
    swprintf(__iniSysConfig__, MAX_PATH, L"%lsconfig\\corvane.conf", __main_home__);
    for (const wchar_t* folder : {L"config", L"cache", L"update", L"data", L"cache\\market", L"cache\\minute"})
        CreateDirectoryW(home.File(folder).c_str(), nullptr);
    _systemVersion = (long)quotesim::kProgramVersion;
    _updateVersion = (long)quotesim::kUpdaterVersion;
    _cacheVersion = (long)quotesim::kDataVersion;

    quotesim::Server server;
    server.SetKeepFrames(false);
    if (!server.Start()) {
        fprintf(stderr, "quotesim did not start\n");
        return 1;
    }
    const double before = ResidentMegabytes();
    const Run cold = Login(server.port());
    const double after = ResidentMegabytes();
    const Run warm = Login(server.port());
    if (!cold.ok || !warm.ok) {
        fprintf(stderr, "a login failed\n");
        return 1;
    }
    printf("login_cold %.3f s (keep-alive round trips %.3f s)\n", cold.seconds, cold.referenceSeconds);
    printf("login_warm %.3f s (keep-alive round trips %.3f s)\n", warm.seconds, warm.referenceSeconds);
    printf("downloaded_cold %.1f KiB\n", cold.bytes / 1024.0);
    printf("downloaded_warm %.1f KiB\n", warm.bytes / 1024.0);
    printf("resident_after_login %.1f MiB (before the login %.1f MiB)\n", after, before);
    server.Stop();
    WSACleanup();
    return 0;
}
