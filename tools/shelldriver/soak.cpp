#include "soak.h"

#include <psapi.h>
#include <winternl.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "LiveCounters.h"
#include "driver.h"
#include "workspace.h"
#include "quormarkets.h"
#include "quormessages.h"

namespace {

// ---- the windows a user keeps open ---------------------------------------------------------------
//
// Two web pages of the title bar first; then the workspace (workspace.h): three lists and five
// charts on the main view and enlarged pages.
const wchar_t* const kWebPages[] = {
    L"btn_mainframe_title_top_tabbtns_information_page_economic_calenda",
    L"btn_mainframe_title_top_tabbtns_information_page_live_news",
};

// ---- what the running program uses ------------------------------------------------------------------

struct CountWindows {
    DWORD pid;
    long count;
};

BOOL CALLBACK CountChild(HWND hwnd, LPARAM param) {
    auto* c = reinterpret_cast<CountWindows*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == c->pid) ++c->count;
    return TRUE;
}

BOOL CALLBACK CountTop(HWND hwnd, LPARAM param) {
    auto* c = reinterpret_cast<CountWindows*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == c->pid) {
        ++c->count;
        EnumChildWindows(hwnd, &CountChild, param);
    }
    return TRUE;
}

// Windows of the process, message-only ones included: the bulk of its USER objects.
long ProcessWindows(DWORD pid) {
    CountWindows c = {pid, 0};
    EnumWindows(&CountTop, reinterpret_cast<LPARAM>(&c));
    for (HWND w = nullptr; (w = FindWindowExW(HWND_MESSAGE, w, nullptr, nullptr)) != nullptr;) CountTop(w, (LPARAM)&c);
    return c.count;
}

// GDI objects from the process's GDI handle table (its PEB names it): where GetGuiResources
// answers nothing (Wine), the table is still there. Entries of 24 bytes (32-bit: 16), the object
// type in byte 14 (32-bit: 10); a free entry has type 0. With `byType`, also counts the objects of
// each type (256 entries, indexed by the type byte).
long GdiTableObjects(HANDLE process, long* byType = nullptr) {
    using QueryProcess = NTSTATUS(WINAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
    static auto query = reinterpret_cast<QueryProcess>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
    PROCESS_BASIC_INFORMATION info = {};
    if (!query || query(process, ProcessBasicInformation, &info, sizeof info, nullptr) != 0) return -1;
    const size_t tableAt = sizeof(void*) == 8 ? 0xF8 : 0x94, entry = sizeof(void*) == 8 ? 24 : 16,
                 typeAt = sizeof(void*) == 8 ? 14 : 10;
    const char* table = nullptr;
    if (!ReadProcessMemory(process, reinterpret_cast<const char*>(info.PebBaseAddress) + tableAt, &table, sizeof table,
                           nullptr) ||
        !table)
        return -1;
    long count = 0;
    std::vector<unsigned char> chunk(entry * 1024);
    for (size_t first = 0; first < 65536; first += 1024) {
        if (!ReadProcessMemory(process, table + first * entry, chunk.data(), chunk.size(), nullptr)) break;
        for (size_t i = 0; i < 1024; ++i) {
            const unsigned char type = chunk[i * entry + typeAt];
            if (!type) continue;
            ++count;
            if (byType) ++byType[type];
        }
    }
    return count;
}

// One of the system's lists (NtQuerySystemInformation), in a buffer as large as it needs; empty
// when the system does not give it.
std::vector<char> SystemList(ULONG infoClass) {
    using QuerySystem = NTSTATUS(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
    static auto query = reinterpret_cast<QuerySystem>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (!query) return {};
    std::vector<char> buffer(1 << 20);
    NTSTATUS status;
    ULONG needed = 0;
    while ((status = query(infoClass, buffer.data(), (ULONG)buffer.size(), &needed)) == (NTSTATUS)0xC0000004 &&
           buffer.size() < (256u << 20))
        buffer.resize(buffer.size() * 2);
    if (status != 0) buffer.clear();
    return buffer;
}

// Handles of the process from the system's handle list, where GetProcessHandleCount answers 0.
long ListedHandles(DWORD pid) {
    struct Entry {
        ULONG pid;
        BYTE type, flags;
        USHORT handle;
        PVOID object;
        ACCESS_MASK access;
    };
    const std::vector<char> buffer = SystemList(16 /* SystemHandleInformation */);
    if (buffer.empty()) return -1;
    ULONG n;
    memcpy(&n, buffer.data(), sizeof n);
    const size_t head = sizeof(void*) == 8 ? 8 : 4;
    const size_t fit = (buffer.size() - head) / sizeof(Entry);
    const auto* entries = reinterpret_cast<const Entry*>(buffer.data() + head);
    long count = 0;
    for (ULONG i = 0; i < n && i < fit; ++i)
        if (entries[i].pid == pid) ++count;
    return count;
}

}  // namespace

std::wstring GdiObjectKinds(HANDLE process) {
    long byType[256] = {};
    if (GdiTableObjects(process, byType) < 0) return L"no GDI table";
    // The type byte of the table's entries, as Wine numbers them (a program that made 100 objects
    // of each kind saw: every bitmap, device-dependent or DIB section, is 0x09; pens, extended
    // pens and brushes are all 0x10).
    static const struct {
        unsigned char type;
        const wchar_t* name;
    } kKinds[] = {{0x01, L"dc"},   {0x04, L"region"}, {0x08, L"palette"},
                  {0x09, L"bitmap"}, {0x0a, L"font"},  {0x10, L"pen or brush"}};
    std::wstring text;
    auto add = [&text](const std::wstring& name, long n) {
        if (!text.empty()) text += L", ";
        text += name + L" " + std::to_wstring(n);
    };
    for (int type = 1; type < 256; ++type) {
        if (!byType[type]) continue;
        std::wstring name;
        for (const auto& k : kKinds)
            if (k.type == type) name = k.name;
        if (name.empty()) {
            wchar_t hex[16];
            swprintf(hex, 16, L"type 0x%02x", type);
            name = hex;
        }
        add(name, byType[type]);
    }
    return text;
}

double ProcessCpuSeconds(DWORD pid) {
    struct ProcessEntry {   // the head of SYSTEM_PROCESS_INFORMATION
        ULONG next, threads;
        LARGE_INTEGER reserved[3], created, user, kernel;
        UNICODE_STRING name;
        LONG priority;
        HANDLE pid;
    };
    const std::vector<char> buffer = SystemList(5 /* SystemProcessInformation */);
    for (size_t at = 0; at + sizeof(ProcessEntry) <= buffer.size();) {
        const auto* e = reinterpret_cast<const ProcessEntry*>(buffer.data() + at);
        if ((DWORD)(ULONG_PTR)e->pid == pid) return (double)(e->user.QuadPart + e->kernel.QuadPart) / 1e7;
        if (!e->next) break;
        at += e->next;
    }
    return 0;
}

Usage Measure(HANDLE process, DWORD pid) {
    Usage u;
    PROCESS_MEMORY_COUNTERS_EX memory = {};
    memory.cb = sizeof memory;
    if (GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory)) {
        u.workingSetMb = memory.WorkingSetSize / 1048576.0;
        // Wine reports no private bytes; its commit charge (page-file usage) stands in for them.
        u.privateMb = (memory.PrivateUsage ? memory.PrivateUsage : memory.PagefileUsage) / 1048576.0;
    }
    u.gdi = (long)GetGuiResources(process, GR_GDIOBJECTS);
    u.user = (long)GetGuiResources(process, GR_USEROBJECTS);
    if (u.gdi == 0 && u.user == 0) {   // not answered: count them another way
        u.gdi = GdiTableObjects(process);
        u.user = ProcessWindows(pid);
    }
    DWORD handles = 0;
    u.handles = GetProcessHandleCount(process, &handles) && handles ? (long)handles : ListedHandles(pid);
    return u;
}

namespace {

// ---- the live session's counts --------------------------------------------------------------------

struct Counts {
    LONG64 pushed = 0, dropped = 0, delivered = 0, unsubscribed = 0, posts = 0, failed = 0, busy = 0, blocks = 0;
    LONG64 otherWindows = 0;
    LiveWindowCount windows[kLiveWindowSlots] = {};
    // Posts to `window` so far.
    LONG64 PostsTo(HWND window) const {
        for (const LiveWindowCount& w : windows)
            if (w.window == (LONG64)(LONG_PTR)window) return w.posts;
        return 0;
    }
    LONG64 inFlight() const { return pushed - dropped - delivered - unsubscribed; }
};

class CounterView {
public:
    explicit CounterView(DWORD pid) : m_name(kLiveCountersPrefix + std::to_wstring(pid)) {}
    ~CounterView() {
        if (m_view) UnmapViewOfFile(m_view);
        if (m_mapping) CloseHandle(m_mapping);
    }
    bool Open() {
        if (m_view) return true;
        m_mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, m_name.c_str());
        if (!m_mapping) return false;
        m_view = static_cast<const LiveCounterBlock*>(MapViewOfFile(m_mapping, FILE_MAP_READ, 0, 0, 0));
        if (m_view && m_view->size == sizeof(LiveCounterBlock) && m_view->version == kLiveCountersVersion) return true;
        if (m_view) UnmapViewOfFile(m_view);
        m_view = nullptr;
        return false;
    }
    // The outcomes first, then the pushed count (see LiveCounters.h).
    Counts Read() const {
        Counts c;
        c.dropped = m_view->itemsDropped;
        c.delivered = m_view->itemsDelivered;
        c.unsubscribed = m_view->itemsUnsubscribed;
        c.posts = m_view->windowPosts;
        c.failed = m_view->failedPosts;
        c.busy = m_view->busyPosts;
        c.blocks = m_view->memoryBlocks;
        c.otherWindows = m_view->otherWindowPosts;
        for (int i = 0; i < kLiveWindowSlots; ++i) {
            c.windows[i].window = m_view->windows[i].window;
            c.windows[i].posts = m_view->windows[i].posts;
        }
        MemoryBarrier();
        c.pushed = m_view->itemsPushed;
        return c;
    }
    const std::wstring& name() const { return m_name; }

private:
    std::wstring m_name;
    HANDLE m_mapping = nullptr;
    const LiveCounterBlock* m_view = nullptr;
};

// ---- driving ----------------------------------------------------------------------------------------

bool OpenWebPage(HWND frame, const std::wstring& home, const wchar_t* control) {
    RECT client, at;
    GetClientRect(frame, &client);
    if (!ControlRect(home, L"mainframe", control, at, client.right, client.bottom)) return false;
    Click(frame, POINT{(at.left + at.right) / 2, (at.top + at.bottom) / 2});
    return true;
}

// The pages the frame holds (its child windows with a page id as control id), and the one in front.
void PrintPages(HWND frame) {
    std::wstring open, front;
    for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const int id = GetDlgCtrlID(child);
        if (!((id >= 1 && id <= 100) || (id >= 1000 && id <= 9999))) continue;
        open += L" " + std::to_wstring(id);
        if (IsWindowVisible(child)) front += L" " + std::to_wstring(id);
    }
    wprintf(L"soak: pages open:%ls; shown:%ls\n", open.c_str(), front.c_str());
}

void PrintHeader() {
    // Plain ASCII on the console (its code page is 936 under Wine).
    wprintf(L"soak: %5ls %10ls %10ls %9ls %7ls %9ls %10ls %6ls %9ls %10ls %7ls %6ls %6ls %8ls\n", L"until", L"pushed",
            L"delivered", L"no-subscr", L"dropped", L"in-flight", L"posts", L"failed", L"ws-MB", L"private-MB",
            L"blocks", L"gdi", L"user", L"handles");
}

void PrintRow(const wchar_t* label, const Counts& c, const Usage& u) {
    wprintf(L"soak: %5ls %10lld %10lld %9lld %7lld %9lld %10lld %6lld %9.1f %10.1f %7lld %6ld %6ld %8ld\n", label,
            c.pushed, c.delivered, c.unsubscribed, c.dropped, c.inFlight(), c.posts, c.failed, u.workingSetMb,
            u.privateMb, c.blocks, u.gdi, u.user, u.handles);
    fflush(stdout);
}

// Per simulated hour, the items posted to each window of the workspace, to the main frame (its
// bottom bar) and to every other window (the quote panels beside the charts). False when a window
// of the workspace got nothing all day.
bool PrintWindowRows(const Workspace& ws, HWND frame, const std::vector<Counts>& rows,
                     const std::vector<std::wstring>& labels) {
    wprintf(L"soak: items delivered to each window, per simulated hour:\n");
    std::wstring head = L"soak: until";
    for (size_t i = 0; i < ws.windows.size(); ++i) head += L" " + std::wstring(1, L'a' + (wchar_t)i) + L"         ";
    wprintf(L"%ls %10ls %10ls\n", head.c_str(), L"bottom-bar", L"others");
    for (size_t i = 0; i < ws.windows.size(); ++i)
        wprintf(L"soak:   %lc = %ls (page %d)\n", L'a' + (wchar_t)i, ws.windows[i].what.c_str(), ws.windows[i].page);
    auto others = [&](const Counts& c) {
        LONG64 n = c.posts - c.PostsTo(frame);
        for (const WorkspaceWindow& w : ws.windows) n -= c.PostsTo(w.window);
        return n;
    };
    std::vector<LONG64> total(ws.windows.size(), 0);
    for (size_t h = 1; h < rows.size(); ++h) {
        const Counts &was = rows[h - 1], &now = rows[h];
        wprintf(L"soak: %5ls", labels[h].c_str());
        for (size_t i = 0; i < ws.windows.size(); ++i) {
            const LONG64 n = now.PostsTo(ws.windows[i].window) - was.PostsTo(ws.windows[i].window);
            total[i] += n;
            wprintf(L" %10lld", n);
        }
        wprintf(L" %10lld %10lld\n", now.PostsTo(frame) - was.PostsTo(frame), others(now) - others(was));
    }
    // Who the others are: every further window that got posts, with its name and page.
    const Counts &first = rows.front(), &end = rows.back();
    for (const LiveWindowCount& slot : end.windows) {
        const HWND window = (HWND)(LONG_PTR)slot.window;
        bool known = !window || window == frame;
        for (const WorkspaceWindow& w : ws.windows) known = known || w.window == window;
        const LONG64 n = slot.posts - first.PostsTo(window);
        if (known || n == 0) continue;
        wchar_t name[64] = L"";
        GetWindowTextW(window, name, 64);
        int page = 0;
        for (HWND up = window; up && up != frame; up = GetParent(up))
            if (GetParent(up) == frame) page = GetDlgCtrlID(up);
        wprintf(L"soak:   others: %lld to window \"%ls\" on page %d%ls\n", n, name, page,
                IsWindow(window) ? L"" : L" (closed)");
    }
    if (end.otherWindows != first.otherWindows)
        wprintf(L"soak:   others: %lld to windows beyond the counted ones\n", end.otherWindows - first.otherWindows);
    bool fed = true;
    for (size_t i = 0; i < ws.windows.size(); ++i)
        if (total[i] == 0 && rows.size() > 1) {
            wprintf(L"soak: FAILED: %ls got no item all the soak\n", ws.windows[i].what.c_str());
            fed = false;
        }
    if (ws.windows.size() != 8) {
        wprintf(L"soak: FAILED: %zu of the 3 lists and 5 charts opened\n", ws.windows.size());
        fed = false;
    }
    fflush(stdout);
    return fed;
}

// The demo clock's day begins at 09:25 (the opening auction).
constexpr int kDayStartMinute = 9 * 60 + 25;

// The quote store's snapshot rings (tick and minute slots of at most 492 bytes) are
// allocated whole but their pages become resident only as the ring first passes over them: until
// a ring has wrapped, each item may add its slot to the process's memory. That much growth after
// warm-up is the store filling its fixed rings, not a leak.
constexpr double kRingSlots = (double)kQuorMarketRingSlots + kQuorMinuteRingSlots, kSlotBytes = 492;
double RingFirstPassMb(LONG64 pushedAtWarm, LONG64 pushedAtEnd) {
    const double fresh = std::max(0.0, std::min<double>((double)(pushedAtEnd - pushedAtWarm), kRingSlots - (double)pushedAtWarm));
    return fresh * kSlotBytes / 1048576.0;
}

// Flat after warm-up: the last hour's figure is within `slack` of the warm-up hour's.
bool Flat(const wchar_t* what, double warm, double last, double slack) {
    const double allowed = slack;
    const bool flat = last - warm <= allowed;
    wprintf(L"soak: %-11ls after warm-up %10.1f, at the end %10.1f (allowed +%.1f): %ls\n", what, warm, last,
            allowed, flat ? L"flat" : L"GROWS");
    return flat;
}

}  // namespace

int RunSoak(HWND frame, const std::wstring& home, const std::wstring& out, const SoakOptions& options) {
    DWORD pid = 0;
    GetWindowThreadProcessId(frame, &pid);
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | SYNCHRONIZE, FALSE, pid);
    if (!process) {
        fwprintf(stderr, L"soak: cannot open the terminal's process (%lu)\n", GetLastError());
        return 1;
    }
    CounterView counters(pid);
    for (int i = 0; i < 50 && !counters.Open(); ++i) Sleep(100);
    if (!counters.Open()) {
        fwprintf(stderr, L"soak: no live counters %ls (is CORVANE_LIVE_COUNTERS=1 set for the terminal?)\n",
                 counters.name().c_str());
        CloseHandle(process);
        return 1;
    }

    for (const wchar_t* page : kWebPages) {
        const bool done = OpenWebPage(frame, home, page);
        wprintf(L"soak: open web page %ls: %ls\n", page, done ? L"done" : L"FAILED");
        WaitUntilIdle(frame);
    }
    const Workspace ws = OpenWorkspace(frame, home, out);
    SaveWindow(frame, out + L"soak_windows.png");
    PrintPages(frame);

    const DWORD hourMs = (DWORD)(3600.0 * 1000.0 / options.speed);
    const int hours = (int)(options.hours + 0.999);
    // The user goes from window to window: each is in front for an equal share of every simulated
    // hour (a page behind gives its subscriptions back, one in front takes them). The main view's
    // list and chart are in front together.
    std::vector<const WorkspaceWindow*> turns;
    for (const WorkspaceWindow& w : ws.windows)
        if (turns.empty() || w.page != turns.back()->page || w.page != 100) turns.push_back(&w);
    const DWORD turnMs = hourMs / (DWORD)std::max<size_t>(1, turns.size());
    wprintf(L"soak: %d simulated hour(s) at %.0fx: one row every %.1f s; %zu windows in turn, %.1f s each\n", hours,
            options.speed, hourMs / 1000.0, turns.size(), turnMs / 1000.0);
    // Rows go by the demo clock: quotesim's day began at 09:25 when the driver started (or, not
    // told, when the windows are open); each row is labelled with the simulated time it ends at.
    const DWORD began = options.clockStartTick ? options.clockStartTick : GetTickCount();
    auto label = [&](DWORD tick) {
        const int minutes = kDayStartMinute + (int)((double)(LONG)(tick - began) * 60.0 / hourMs);
        wchar_t text[16];
        swprintf(text, 16, L"%02d:%02d", minutes / 60 % 24, minutes % 60);
        return std::wstring(text);
    };
    PrintHeader();
    Counts start = counters.Read();
    PrintRow(label(GetTickCount()).c_str(), start, Measure(process, pid));
    std::vector<Usage> usage;
    std::vector<Counts> rows = {start};
    std::vector<std::wstring> labels = {label(GetTickCount())};
    bool alive = true;
    DWORD nextTurn = GetTickCount() + turnMs;
    size_t turn = 0, missedTurns = 0;
    // Hours that ended while the windows were opening have no row of their own, nor one that
    // would end within half an hour: the first row (the warm-up) holds at least half an hour
    // with the windows open.
    int firstHour = 1;
    while (firstHour < hours && (LONG)(began + (DWORD)((double)hourMs * firstHour) - GetTickCount()) < (LONG)hourMs / 2)
        ++firstHour;
    for (int h = firstHour; h <= hours && alive; ++h) {
        const DWORD due = began + (DWORD)((double)hourMs * std::min<double>(h, options.hours));
        // Keep this thread's own queue served while waiting: it owns no windows, but Wine wants it pumped.
        while ((LONG)(due - GetTickCount()) > 0 && alive) {
            const DWORD wake = (LONG)(nextTurn - due) < 0 ? nextTurn : due;
            const LONG wait = std::max<LONG>(0, (LONG)(wake - GetTickCount()));
            alive = WaitForSingleObject(process, std::min<DWORD>(500, (DWORD)wait)) == WAIT_TIMEOUT;
            MSG m;
            while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
            if (alive && (LONG)(GetTickCount() - nextTurn) >= 0) {
                turn = (turn + 1) % std::max<size_t>(1, turns.size());
                if (!turns.empty() && !ShowWorkspaceWindow(frame, home, *turns[turn])) {
                    if (!missedTurns++)
                        wprintf(L"soak: could not bring %ls to the front (at %ls; page %d in front)\n",
                                turns[turn]->what.c_str(), label(GetTickCount()).c_str(), PageInFront(frame));
                }
                // The last hour's turns as the user sees them.
                if (h == hours && !turns.empty()) {
                    wchar_t name[32];
                    swprintf(name, 32, L"soak_last_hour_%zu.png", turn);
                    SaveWindow(frame, out + name);
                }
                nextTurn += turnMs;
            }
        }
        if (!alive) break;
        rows.push_back(counters.Read());
        const Counts& last = rows.back();
        usage.push_back(Measure(process, pid));
        usage.back().blocks = last.blocks;
        usage.back().pushed = last.pushed;
        labels.push_back(label(GetTickCount()));
        PrintRow(labels.back().c_str(), last, usage.back());
    }
    if (missedTurns) wprintf(L"soak: %zu turn(s) did not bring their window to the front\n", missedTurns);
    const bool windowsFed = PrintWindowRows(ws, frame, rows, labels);

    bool ok = windowsFed;
    if (!alive) {
        DWORD code = 0;
        GetExitCodeProcess(process, &code);
        wprintf(L"soak: FAILED: the terminal ended during the soak (exit code 0x%lx)\n", code);
        CloseHandle(process);
        return 1;
    }

    // Items keep arriving: wait for a moment with none in flight (a lost item keeps the gap open).
    Counts settled = counters.Read();
    for (int i = 0; i < 400 && settled.inFlight() != 0; ++i) {
        Sleep(50);
        settled = counters.Read();
    }
    const LONG64 pushed = settled.pushed - start.pushed, delivered = settled.delivered - start.delivered;
    const LONG64 unsubscribed = settled.unsubscribed - start.unsubscribed, dropped = settled.dropped - start.dropped;
    wprintf(L"soak: items pushed %lld = delivered %lld + without subscriber %lld + dropped %lld: %ls\n", pushed,
            delivered, unsubscribed, dropped, settled.inFlight() == 0 ? L"yes" : L"NO");
    if (settled.inFlight() != 0 || dropped != 0 || pushed == 0) ok = false;
    if (pushed == 0) wprintf(L"soak: FAILED: nothing was pushed\n");
    if (settled.failed != start.failed)
        wprintf(L"soak: %lld post(s) failed (a subscribed window went away)\n", settled.failed - start.failed);
    if (settled.busy != start.busy)
        wprintf(L"soak: %lld post(s) met a full message queue and were retried\n", settled.busy - start.busy);

    // Warm-up: the first row with the windows open. With a single row, its end is both.
    if (!usage.empty()) {
        const Usage& warm = usage.front();
        const Usage& end = usage.back();
        // Memory: the heap's pages come and go in chunks (4 MB of slack), and the rings may still
        // be on their first pass.
        const double rings = RingFirstPassMb(warm.pushed, end.pushed);
        wprintf(L"soak: the snapshot rings' first pass may add %.1f MB after warm-up\n", rings);
        ok &= Flat(L"private MB", warm.privateMb, end.privateMb, 4 + rings);
        ok &= Flat(L"working MB", warm.workingSetMb, end.workingSetMb, 4 + rings);
        ok &= Flat(L"mem blocks", (double)warm.blocks, (double)end.blocks, 50);
        ok &= Flat(L"GDI", warm.gdi, end.gdi, 5);
        ok &= Flat(L"USER", warm.user, end.user, 5);
        ok &= Flat(L"handles", warm.handles, end.handles, 10);
    }
    if (!usage.empty())
        wprintf(L"soak: resident memory after the soak: working set %.1f MB, private bytes %.1f MB\n",
                usage.back().workingSetMb, usage.back().privateMb);
    wprintf(L"soak: %ls\n", ok ? L"passed" : L"FAILED");
    CloseHandle(process);
    return ok ? 0 : 1;
}
