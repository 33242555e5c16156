// The whole terminal as a user meets it: corvane.exe started from a home folder of its own
// against a quotesim served from this process (its clock moved by this program), driven with
// posted clicks and keys (tools/shelldriver). Figures, each beside a reference measured in the
// same run by a bare Win32 window (this program started again with --bare-window):
//   start_to_login_dialog        process start -> login dialog shown   (bare window: start -> shown)
//   login_to_live_cold / _warm   visitor login clicked -> main frame up with its first quote
//                                delivered and drawn; fresh home folder, then the second start
//   resident_after_login         working set and private bytes         (bare window's)
//   private_mb_after_login_shipping, private_mb_8_windows_shipping
//                                private bytes after the login and with the eight windows open,
//                                of the build a user installs: the install archive's programs and
//                                libraries, without their debugging information, in the home
//                                folder                                 (bare window's)
//   gdi_objects_8_windows        GDI objects with the eight windows open, by kind
//   tick_to_pixel p50/p99        a quotesim push sent -> the chart's pixels change on the screen
//                                (and the same from the call of quotesim's step, whose market
//                                simulation before the push is the server's work)
//                                (bare window of the chart's size in its place: a message posted
//                                by a thread of its process -> its pixels change)
//   cpu_share_steady             process CPU time over wall time in a live minute at 60x with
//                                three lists and five charts open     (bare window, and quotesim)
//   cpu_share_by_thread          the same minute per thread of the terminal: the user-interface
//                                thread and the busiest others
//
// usage: corvane_terminal_bench [--cpu-seconds N] [--samples N] [--unstripped]
//   --unstripped: the program from bin\ with its libraries' debugging information (the figures
//   named _shipping are then not the shipping build's)
#include <winsock2.h>   // before <windows.h>
#include "quotesim.h"

#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <map>
#include <thread>
#include <vector>

#include "LiveCounters.h"
#include "driver.h"
#include "soak.h"
#include "testkit.h"
#include "unique_handle.h"
#include "workspace.h"

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double, std::milli>(to - from).count(); }

const wchar_t kBareTitle[] = L"corvane bench bare window";
constexpr UINT kBareRepaint = WM_APP + 1;   // the bare window paints itself in its next colour

// ---- the reference: a bare Win32 window in a process of its own ---------------------------------

LRESULT CALLBACK BareProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    static int colour = 0;
    switch (msg) {
    case kBareRepaint:
        colour ^= 1;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(hwnd, &r);
        HBRUSH brush = CreateSolidBrush(colour ? RGB(200, 40, 40) : RGB(40, 40, 200));
        FillRect((HDC)wParam, &r, brush);
        DeleteObject(brush);
        return 1;
    }
    case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// `feed` names an event: each time it is set, a thread of this process posts the window its next
// colour, as the terminal's feed thread posts its windows what arrived.
int BareWindow(const wchar_t* feed) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &BareProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"corvane_bench_bare";
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassW(&wc);
    HWND w = CreateWindowExW(0, wc.lpszClassName, kBareTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 1000, 700, 240, 160,
                             nullptr, nullptr, wc.hInstance, nullptr);
    if (!w) return 1;
    HANDLE event = OpenEventW(SYNCHRONIZE, FALSE, feed);
    if (!event) return 1;
    // Ends with the process.
    std::thread([event, w] {
        while (WaitForSingleObject(event, INFINITE) == WAIT_OBJECT_0) PostMessageW(w, kBareRepaint, 0, 0);
    }).detach();
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    return 0;
}

// ---- processes -------------------------------------------------------------------------------------

struct Process {
    PROCESS_INFORMATION info = {};
    Clock::time_point started;
    bool ok = false;
    ~Process() {
        if (info.hProcess) CloseHandle(info.hProcess);
        if (info.hThread) CloseHandle(info.hThread);
    }
};

bool Launch(Process& p, const std::wstring& commandLine, const std::wstring& folder) {
    STARTUPINFOW si = {sizeof si};
    std::wstring line = commandLine;
    p.started = Clock::now();
    p.ok = CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.empty() ? nullptr : folder.c_str(),
                          &si, &p.info) != 0;
    return p.ok;
}

// Ends a program as its user does (its main window closed), or by force after a while.
void Close(Process& p, HWND window) {
    if (!p.ok) return;
    if (window) PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(p.info.hProcess, 15000) != WAIT_OBJECT_0) TerminateProcess(p.info.hProcess, 1);
    WaitForSingleObject(p.info.hProcess, 5000);
}

std::wstring Folder(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\') + 1); }

bool CopyTree(const std::wstring& from, const std::wstring& to) {
    CreateDirectoryW(to.c_str(), nullptr);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((from + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ok &= CopyTree(from + name + L"\\", to + name + L"\\");
        else ok &= CopyFileW((from + name).c_str(), (to + name).c_str(), FALSE) != 0;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return ok;
}

// The terminal's home: what the installer lays down (the install archive's stage: the programs,
// their libraries and the runtime without debugging information, the skin), the shipped
// configuration naming quotesim. The libraries beside the program are the ones it loads.
// With `unstripped`: the program and its skin from bin\ instead, its libraries loaded from there
// with their debugging information (the developer's build, for comparison).
bool MakeHome(const std::wstring& home, const std::wstring& stage, const std::wstring& bin, bool unstripped,
              const std::wstring& resources, uint16_t port) {
    if (unstripped ? !CopyFileW((bin + L"corvane.exe").c_str(), (home + L"corvane.exe").c_str(), FALSE) ||
                         !CopyTree(bin + L"fskin\\", home + L"fskin\\")
                   : !CopyTree(stage, home))
        return false;
    for (const wchar_t* folder : {L"config", L"update"}) CreateDirectoryW((home + folder).c_str(), nullptr);
    if (!CopyFileW((resources + L"update\\version.cache").c_str(), (home + L"update\\version.cache").c_str(), FALSE))
        return false;
    // The configuration is code page 936; only the ASCII line "port=0" of its [remote] part changes.
    HANDLE in = CreateFileW((resources + L"config\\corvane.conf").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
    if (in == INVALID_HANDLE_VALUE) return false;
    std::string text(1 << 16, '\0');
    DWORD read = 0;
    ReadFile(in, &text[0], (DWORD)text.size(), &read, nullptr);
    CloseHandle(in);
    text.resize(read);
    const size_t remote = text.find("[remote]"), port0 = text.find("\nport=0", remote);
    if (remote == std::string::npos || port0 == std::string::npos) return false;
    text.replace(port0, 7, "\nport=" + std::to_string(port));
    HANDLE out = CreateFileW((home + L"config\\corvane.conf").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    WriteFile(out, text.data(), (DWORD)text.size(), &written, nullptr);
    CloseHandle(out);
    return written == text.size();
}

// ---- the terminal's live counters (LiveCounters.h) -------------------------------------------------

LONG64 WindowPosts(DWORD pid) {
    const std::wstring name = kLiveCountersPrefix + std::to_wstring(pid);
    HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str());
    if (!mapping) return -1;
    LONG64 posts = -1;
    if (auto* block = static_cast<const LiveCounterBlock*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0))) {
        if (block->size == sizeof(LiveCounterBlock) && block->version == kLiveCountersVersion) posts = block->windowPosts;
        UnmapViewOfFile(block);
    }
    CloseHandle(mapping);
    return posts;
}

// ---- where the terminal's CPU time goes: its threads' times ------------------------------------

// Each thread's user and kernel time in seconds, by thread id (threads that cannot be opened are left out).
std::map<DWORD, double> ThreadCpuSeconds(DWORD pid) {
    std::map<DWORD, double> times;
    quor::unique_file snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));   // INVALID_HANDLE_VALUE on failure
    if (!snapshot) return times;
    THREADENTRY32 t = {sizeof t};
    for (BOOL more = Thread32First(snapshot.get(), &t); more; more = Thread32Next(snapshot.get(), &t)) {
        if (t.th32OwnerProcessID != pid) continue;
        quor::unique_thread thread(OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, t.th32ThreadID));
        FILETIME created, exited, kernel, user;
        if (!thread || !GetThreadTimes(thread.get(), &created, &exited, &kernel, &user)) continue;
        auto seconds = [](const FILETIME& f) { return (double)(((uint64_t)f.dwHighDateTime << 32) | f.dwLowDateTime) / 1e7; };
        times[t.th32ThreadID] = seconds(kernel) + seconds(user);
    }
    return times;
}

// The busiest threads over a stretch, as shares of one core: the user-interface thread (the one of
// `uiWindow`) named, the others by id, the rest summed.
std::string ThreadShares(const std::map<DWORD, double>& before, const std::map<DWORD, double>& after, double wall,
                         HWND uiWindow) {
    const DWORD ui = GetWindowThreadProcessId(uiWindow, nullptr);
    std::vector<std::pair<double, DWORD>> used;
    for (const auto& [id, seconds] : after) {
        const auto was = before.find(id);
        used.push_back({seconds - (was == before.end() ? 0.0 : was->second), id});
    }
    std::sort(used.rbegin(), used.rend());
    std::string out;
    double rest = 0;
    for (size_t i = 0; i < used.size(); ++i) {
        if (i >= 4 && used[i].second != ui) {
            rest += used[i].first;
            continue;
        }
        char part[64];
        snprintf(part, sizeof part, "%s%s %.1f %%", out.empty() ? "" : ", ",
                 used[i].second == ui ? "ui" : ("thread " + std::to_string(used[i].second)).c_str(), 100 * used[i].first / wall);
        out += part;
    }
    char part[64];
    snprintf(part, sizeof part, ", %zu others %.1f %%", used.size() > 4 ? used.size() - 4 : 0, 100 * rest / wall);
    return out + part;
}

// ---- the market: quotesim in this process, its clock moved by a thread at 60x -----------------------

class Market {
public:
    explicit Market(quotesim::Server& server) : m_server(server) {}
    ~Market() { Pause(); }
    // 6 simulated seconds every 100 ms, as quotesim.exe's demo clock at 60 times speed.
    void Run() {
        if (m_thread.joinable()) return;
        m_run = true;
        m_thread = std::thread([this] {
            while (m_run) {
                m_server.PublishStep(60);
                Sleep(100);
            }
        });
    }
    void Pause() {
        m_run = false;
        if (m_thread.joinable()) m_thread.join();
    }

private:
    quotesim::Server& m_server;
    std::atomic<bool> m_run{false};
    std::thread m_thread;
};

struct Percentiles {
    double p50 = 0, p99 = 0;
    size_t n = 0;
};
Percentiles Of(std::vector<double> v) {
    Percentiles p;
    p.n = v.size();
    if (v.empty()) return p;
    std::sort(v.begin(), v.end());
    p.p50 = v[(v.size() - 1) / 2];
    p.p99 = v[std::min(v.size() - 1, (size_t)(v.size() * 0.99))];
    return p;
}

// What the screen shows of a rectangle, captured into two kept bitmaps (a fresh bitmap per
// capture costs more under Wine than the change being timed) and compared as whole rows.
class ScreenWatch {
public:
    explicit ScreenWatch(const RECT& r)
        : m_rect(r), m_before(r.right - r.left, r.bottom - r.top), m_now(r.right - r.left, r.bottom - r.top) {}
    bool ok() const { return m_before.bits() && m_now.bits(); }
    void ShootBefore() { Shoot(m_before); }
    // Captures again; whether anything differs from the capture before.
    bool Changed() {
        Shoot(m_now);
        return memcmp(m_before.bits(), m_now.bits(), sizeof(DWORD) * m_now.width() * m_now.height()) != 0;
    }
    size_t polls = 0;
    double pollMs = 0;   // the time spent capturing and comparing, over all polls

private:
    void Shoot(testkit::DibSurface& into) {
        HDC screen = GetDC(nullptr);
        BitBlt(into.dc(), 0, 0, into.width(), into.height(), screen, m_rect.left, m_rect.top, SRCCOPY);
        ReleaseDC(nullptr, screen);
        GdiFlush();
    }
    RECT m_rect;
    testkit::DibSurface m_before, m_now;
};

// After `cause`, how long until what the screen shows of the watched rectangle differs from
// before it; a negative value when nothing changed within 2 s. `changedAt`, when given, gets the
// moment the change was seen.
template <class Cause>
double UntilPixelsChange(ScreenWatch& watch, Cause cause, Clock::time_point* changedAt = nullptr) {
    if (!watch.ok()) return -1;
    watch.ShootBefore();
    const Clock::time_point t0 = Clock::now();
    cause();
    while (Ms(t0, Clock::now()) < 2000) {
        const Clock::time_point poll = Clock::now();
        const bool changed = watch.Changed();
        ++watch.polls;
        const Clock::time_point seen = Clock::now();
        watch.pollMs += Ms(poll, seen);
        if (changed) {
            if (changedAt) *changedAt = seen;
            return Ms(t0, seen);
        }
    }
    return -1;
}

struct Start {
    double toDialogMs = -1, toLiveMs = -1;
    Usage usage;
    HWND frame = nullptr;
};

// Starts the terminal, waits for its login dialog, logs in as the visitor and waits for the main
// frame with its first quote delivered and drawn.
Start StartAndLogIn(Process& terminal, const std::wstring& home, Market& market) {
    Start s;
    if (!Launch(terminal, L"\"" + home + L"corvane.exe\"", home)) return s;
    const DWORD deadline = GetTickCount() + 60000;
    HWND login = WaitForTopLevel(L"Corvane 登录", nullptr, deadline);
    if (!login) return s;
    s.toDialogMs = Ms(terminal.started, Clock::now());
    WaitUntilIdle(login);
    RECT visit = {};
    if (!ControlRect(home, L"login_dlg", L"btn_login_dlg_visit", visit)) return s;
    market.Run();
    const Clock::time_point clicked = Clock::now();
    Click(login, POINT{(visit.left + visit.right) / 2, (visit.top + visit.bottom) / 2});
    s.frame = WaitForTopLevel(nullptr, L"corvane", deadline);
    if (!s.frame) return s;
    while (WindowPosts(terminal.info.dwProcessId) <= 0 && (LONG)(deadline - GetTickCount()) > 0) Sleep(1);
    WaitForInputIdle(terminal.info.hProcess, 10000);   // the quote drawn: the terminal is waiting for input again
    s.toLiveMs = Ms(clicked, Clock::now());
    Pump(3000);   // the start-up downloads settle
    s.usage = Measure(terminal.info.hProcess, terminal.info.dwProcessId);
    return s;
}


// For a look at what holds the memory: every committed private allocation of the process (its
// base, committed bytes and protection), one a line, into `path`; a tool outside Wine can then
// read which of their pages are resident (the figure above counts resident anonymous pages).
void WriteAllocations(HANDLE process, const wchar_t* path) {
    FILE* out = _wfopen(path, L"w");
    if (!out) return;
    MEMORY_BASIC_INFORMATION m;
    for (const char* at = nullptr; VirtualQueryEx(process, at, &m, sizeof m) == sizeof m;
         at = static_cast<const char*>(m.BaseAddress) + m.RegionSize) {
        if (m.State == MEM_COMMIT)
            fprintf(out, "%p %p %zu %lx %lx\n", m.AllocationBase, m.BaseAddress, (size_t)m.RegionSize, m.Type, m.Protect);
        if ((uintptr_t)at + m.RegionSize < (uintptr_t)at) break;
    }
    fclose(out);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    int cpuSeconds = 60, samples = 60;
    bool unstripped = false;
    for (int i = 1; i < argc; ++i) {
        if (wcscmp(argv[i], L"--bare-window") == 0) return i + 1 < argc ? BareWindow(argv[i + 1]) : 1;
        if (wcscmp(argv[i], L"--unstripped") == 0) unstripped = true;
        if (wcscmp(argv[i], L"--cpu-seconds") == 0 && i + 1 < argc) cpuSeconds = std::max(1, _wtoi(argv[++i]));
        else if (wcscmp(argv[i], L"--samples") == 0 && i + 1 < argc) samples = std::max(1, _wtoi(argv[++i]));
    }
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring bin = Folder(self);
    // bin\ lies in build\<target>\; the shipped home files in the sources' resources\.
    const std::wstring resources = bin + L"..\\..\\..\\resources\\corvane_home\\";
    // The install archive's stage: setup\ beside bin\ in the build folder.
    const std::wstring stage = bin + L"..\\setup\\corvane_install_stage\\";
    SetEnvironmentVariableW(kLiveCountersEnv, L"1");   // the terminals started below share their counts

    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    quotesim::Server server;
    server.SetKeepFrames(false);
    if (!server.Start()) {
        fprintf(stderr, "quotesim did not start\n");
        return 1;
    }
    Market market(server);

    // The reference window first: its start, and it stays up for the other references.
    const std::wstring feedName = L"corvane_bench_bare_feed_" + std::to_wstring(GetCurrentProcessId());
    quor::unique_event feed(CreateEventW(nullptr, FALSE, FALSE, feedName.c_str()));
    Process bare;
    if (!feed || !Launch(bare, L"\"" + std::wstring(self) + L"\" --bare-window " + feedName, L"")) return 1;
    HWND bareWindow = WaitForTopLevel(kBareTitle, nullptr, GetTickCount() + 30000);
    if (!bareWindow) {
        fprintf(stderr, "the bare window did not show\n");
        return 1;
    }
    const double bareStartMs = Ms(bare.started, Clock::now());
    WaitForInputIdle(bare.info.hProcess, 5000);
    const Usage bareUsage = Measure(bare.info.hProcess, bare.info.dwProcessId);

    testkit::TempHome home;
    if (!MakeHome(home.path(), stage, bin, unstripped, resources, server.port())) {
        fprintf(stderr, "the terminal's home folder could not be made in %ls\n", home.path().c_str());
        return 1;
    }
    Start cold, warm;
    {
        Process terminal;
        cold = StartAndLogIn(terminal, home.path(), market);
        Close(terminal, cold.frame);
    }
    market.Pause();
    Process terminal;
    warm = StartAndLogIn(terminal, home.path(), market);
    if (cold.toLiveMs < 0 || warm.toLiveMs < 0) {
        fprintf(stderr, "the terminal did not come up live (cold %.0f ms, warm %.0f ms)\n", cold.toLiveMs, warm.toLiveMs);
        Close(terminal, warm.frame);
        Close(bare, bareWindow);
        return 1;
    }
    printf("start_to_login_dialog_cold %.0f ms (bare window start %.0f ms)\n", cold.toDialogMs, bareStartMs);
    printf("start_to_login_dialog_warm %.0f ms (bare window start %.0f ms)\n", warm.toDialogMs, bareStartMs);
    printf("login_to_live_cold %.0f ms (bare window start %.0f ms)\n", cold.toLiveMs, bareStartMs);
    printf("login_to_live_warm %.0f ms (bare window start %.0f ms)\n", warm.toLiveMs, bareStartMs);
    printf("resident_after_login working set %.1f MB, private %.1f MB (bare window %.1f MB, %.1f MB)\n",
           cold.usage.workingSetMb, cold.usage.privateMb, bareUsage.workingSetMb, bareUsage.privateMb);
    const char* build = unstripped ? " (unstripped)" : "";
    printf("private_mb_after_login_shipping %.1f MB reference bare_window %.1f MB ratio %.2f%s\n", cold.usage.privateMb,
           bareUsage.privateMb, cold.usage.privateMb / bareUsage.privateMb, build);
    fflush(stdout);

    // The soak's windows open, the main view in front; a live minute at 60x.
    const Workspace ws = OpenWorkspace(warm.frame, home.path());
    Pump(2000);
    const double cpu0 = ProcessCpuSeconds(terminal.info.dwProcessId), bare0 = ProcessCpuSeconds(bare.info.dwProcessId),
                 self0 = ProcessCpuSeconds(GetCurrentProcessId());
    const std::map<DWORD, double> threads0 = ThreadCpuSeconds(terminal.info.dwProcessId);
    const Clock::time_point minute = Clock::now();
    Pump((DWORD)cpuSeconds * 1000);
    const double wall = Ms(minute, Clock::now()) / 1000;
    const std::map<DWORD, double> threads1 = ThreadCpuSeconds(terminal.info.dwProcessId);
    const double cpu = ProcessCpuSeconds(terminal.info.dwProcessId) - cpu0, bareCpu = ProcessCpuSeconds(bare.info.dwProcessId) - bare0,
                 selfCpu = ProcessCpuSeconds(GetCurrentProcessId()) - self0;
    printf("cpu_share_steady %.1f %% of one core over %.0f s with %zu of 8 windows open (bare window %.1f %%, "
           "quotesim and this driver %.1f %%)\n",
           100 * cpu / wall, wall, ws.windows.size(), 100 * bareCpu / wall, 100 * selfCpu / wall);
    // name value unit reference ratio: the terminal against the bare window in the same minute.
    printf("cpu_share_by_thread %s\n", ThreadShares(threads0, threads1, wall, warm.frame).c_str());
    printf("terminal_cpu_share_8_windows %.1f %%_of_one_core %.1f %.2f\n", 100 * cpu / wall, 100 * bareCpu / wall,
           bareCpu > 0 ? cpu / bareCpu : 0.0);
    const Usage live = Measure(terminal.info.hProcess, terminal.info.dwProcessId);
    const Usage bareLive = Measure(bare.info.hProcess, bare.info.dwProcessId);
    printf("private_mb_8_windows_shipping %.1f MB reference bare_window %.1f MB ratio %.2f (%zu of 8 windows open)%s\n",
           live.privateMb, bareLive.privateMb, live.privateMb / bareLive.privateMb, ws.windows.size(), build);
    printf("gdi_objects_8_windows %ld objects (%ls)\n", live.gdi, GdiObjectKinds(terminal.info.hProcess).c_str());
    fflush(stdout);
    // CORVANE_BENCH_ALLOCATIONS=<file>: the allocations written there, then a pause of
    // CORVANE_BENCH_HOLD seconds with the clock stopped while a tool looks at the process.
    wchar_t allocations[MAX_PATH];
    if (GetEnvironmentVariableW(L"CORVANE_BENCH_ALLOCATIONS", allocations, MAX_PATH)) {
        market.Pause();
        WriteAllocations(terminal.info.hProcess, allocations);
        printf("allocations written, terminal process %lu\n", terminal.info.dwProcessId);
        fflush(stdout);
        wchar_t hold[16] = L"0";
        GetEnvironmentVariableW(L"CORVANE_BENCH_HOLD", hold, 16);
        Pump((DWORD)std::max(0, _wtoi(hold)) * 1000);
    }

    // Tick -> pixel: the clock stopped, one step of three simulated seconds at a time, until the
    // main view's minute chart changes on the screen.
    market.Pause();
    HWND chart = nullptr;
    for (const WorkspaceWindow& w : ws.windows)
        if (w.page == 100 && w.what.find(L"minute") != std::wstring::npos) chart = w.window;
    // tick: from the moment quotesim began sending the step's push; withStep: from the call of
    // the step, which first moves quotesim's whole simulated market on (the server's work, which
    // the bare window's post has no counterpart of); step: that simulation alone.
    std::vector<double> tick, withStep, step, post;
    size_t unchanged = 0, spontaneous = 0;
    RECT chartRect = {};
    if (chart && GetWindowRect(chart, &chartRect)) {
        ScreenWatch chartWatch(chartRect);
        Pump(1000);
        // Without a push the chart must stay as it is, or the figure below would time something else.
        for (int i = 0; i < 3; ++i) spontaneous += UntilPixelsChange(chartWatch, [] {}) >= 0;
        chartWatch.polls = 0;
        chartWatch.pollMs = 0;
        for (int i = 0; i < samples; ++i) {
            const Clock::time_point called = Clock::now();
            Clock::time_point seen;
            const double ms = UntilPixelsChange(chartWatch, [&] { server.PublishStep(30); }, &seen);
            if (ms >= 0) {
                // A step that pushed nothing is timed from its call.
                const Clock::time_point sent = std::max(server.LastPushSent(), called);
                tick.push_back(Ms(sent, seen));
                withStep.push_back(ms);
                step.push_back(std::max(0.0, ms - Ms(sent, seen)));
            } else {
                ++unchanged;
            }
            Pump(100);
        }
        // The reference: the bare window given the chart's place and size, in front of it, its post
        // made by a thread of its own process, captured and compared the same way.
        SetWindowPos(bareWindow, HWND_TOPMOST, chartRect.left, chartRect.top, chartRect.right - chartRect.left,
                     chartRect.bottom - chartRect.top, SWP_NOACTIVATE | SWP_SHOWWINDOW);
        Pump(500);
        ScreenWatch bareWatch(chartRect);
        for (int i = 0; i < samples; ++i) {
            const double ref = UntilPixelsChange(bareWatch, [&] { SetEvent(feed.get()); });
            if (ref >= 0) post.push_back(ref);
            Pump(100);
        }
        printf("tick_to_pixel capture: %ldx%ld pixels, chart %.2f ms per capture and compare over %zu, bare window "
               "%.2f ms over %zu\n",
               chartRect.right - chartRect.left, chartRect.bottom - chartRect.top,
               chartWatch.polls ? chartWatch.pollMs / chartWatch.polls : 0.0, chartWatch.polls,
               bareWatch.polls ? bareWatch.pollMs / bareWatch.polls : 0.0, bareWatch.polls);
    }
    const Percentiles t = Of(tick), r = Of(post), w = Of(withStep), s = Of(step);
    printf("tick_to_pixel p50 %.1f ms, p99 %.1f ms over %zu pushes, %zu left the chart unchanged "
           "(bare window: post -> pixel p50 %.1f ms, p99 %.1f ms)\n",
           t.p50, t.p99, t.n, unchanged, r.p50, r.p99);
    printf("tick_to_pixel with quotesim's step: p50 %.1f ms, p99 %.1f ms (the step's simulation before its push: "
           "p50 %.1f ms, p99 %.1f ms; ratio to the bare window %.2f)\n",
           w.p50, w.p99, s.p50, s.p99, r.p50 > 0 ? w.p50 / r.p50 : 0.0);
    printf("terminal_tick_to_pixel_p50_ratio %.2f ratio %.1f %.2f\n", r.p50 > 0 ? t.p50 / r.p50 : 0.0, r.p50,
           r.p50 > 0 ? t.p50 / r.p50 : 0.0);
    fflush(stdout);
    if (spontaneous) printf("tick_to_pixel: the chart changed %zu of 3 times without a push: not a valid figure\n", spontaneous);

    Close(terminal, warm.frame);
    Close(bare, bareWindow);
    server.Stop();
    WSACleanup();
    return chart && t.n && !spontaneous ? 0 : 1;
}
