#pragma once
// The soak of `scripts/soak`: with the terminal logged in and its main frame up, opens the
// windows a user keeps open through a trading day, then watches the running program for the
// given number of simulated hours (quotesim's demo clock runs `speed` times real time) and prints,
// once per simulated hour, the live session's item counts (LiveCounters.h) and the process's
// memory, GDI objects, USER objects and handles. Fails when the program ends, when an item was
// lost or damaged, or when a resource kept growing after the first hour (the warm-up).
#include <windows.h>

#include <string>

struct SoakOptions {
    double hours = 6;    // simulated hours
    double speed = 60;   // simulated seconds per real second
    // GetTickCount() when quotesim's demo clock stood at 09:25 (0: when the windows are open).
    // The soak ends `hours` simulated hours after it.
    DWORD clockStartTick = 0;
};

// What the running program uses: memory, GDI objects, USER objects and handles (counted another
// way where the system does not answer, as under Wine).
struct Usage {
    double workingSetMb = 0, privateMb = 0;
    long gdi = 0, user = 0, handles = 0;
    LONG64 blocks = 0;   // the terminal's own count of its memory library's blocks in use
    LONG64 pushed = 0;   // items pushed so far
};
Usage Measure(HANDLE process, DWORD pid);
// CPU time (user and kernel) the process has used, in seconds, from the system's process list:
// under Wine GetProcessTimes answers for the calling process whatever the handle.
double ProcessCpuSeconds(DWORD pid);
// The process's GDI objects counted by kind from its GDI handle table ("dc 12, bitmap 40, ...").
std::wstring GdiObjectKinds(HANDLE process);

// Returns 0 when the soak passed, 1 when it failed. The frame with its windows open is saved as
// OUT\soak_windows.png.
int RunSoak(HWND frame, const std::wstring& home, const std::wstring& out, const SoakOptions& options);
