// Ending a running program by its executable name (the installer and updater use it).
#include <windows.h>
#include <tlhelp32.h>

#include <cwchar>

#include "quordatacache.h"
#include "unique_handle.h"

void quorForceKillProcess(const wchar_t* exeName) {
    if (!exeName || !exeName[0]) return;
    // The caller's text is compared through a lowered copy; it is never changed.
    wchar_t wanted[MAX_PATH];
    lstrcpynW(wanted, exeName, MAX_PATH);
    CharLowerW(wanted);
    quor::unique_file snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return;
    PROCESSENTRY32W pe;
    pe.dwSize = sizeof pe;
    for (BOOL more = Process32FirstW(snapshot.get(), &pe); more; more = Process32NextW(snapshot.get(), &pe)) {
        pe.szExeFile[MAX_PATH - 1] = L'\0';
        CharLowerW(pe.szExeFile);
        if (wcscmp(pe.szExeFile, wanted) != 0) continue;
        quor::unique_kernel process(OpenProcess(PROCESS_TERMINATE, FALSE, pe.th32ProcessID));
        if (process) TerminateProcess(process.get(), 0);
        return;
    }
}
