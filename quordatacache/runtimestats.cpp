// The processor clock (its rated speed and the time-stamp counter) and the command run-time
// statistics measured with it.
#include <windows.h>
#include <x86intrin.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "quordatacache.h"
#include "quormemoryfactory.h"
#include "unique_handle.h"

// Reads the processor's rated MHz from the registry and its cycle counter, and times commands with
// that counter. While __b_statistic_command__ is set, beginStatisticCommandRuntime opens a record
// in the map under a key made of window and command. endStatisticCommandRuntime then stamps the
// end, appends the record to the vector and drops the map entry, so the same pair can be timed
// again. Start and end stay raw cycle counts.
unsigned long ReadRegeditCentralProcessor() {
    quor::unique_hkey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", 0, KEY_READ,
                      key.put()) != ERROR_SUCCESS)
        return 0;
    DWORD value = 0, type = 0, size = sizeof value;
    if (RegQueryValueExW(key.get(), L"~MHz", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD)
        return 0;
    return value;
}

uint64_t GetCPUCycleCount() { return __rdtsc(); }

extern "C" {
QUORDATA_API bool __b_statistic_command__ = false;
}
QUORDATA_API std::map<std::string, tagCommandRuntime> __command_runtime_map__;
QUORDATA_API std::vector<tagCommandRuntime> __v_statistic_command_runtime__;

namespace {

std::string RuntimeKey(HWND window, unsigned long command) {
    char key[48];   // each caller formats its own key; nothing is shared between calls
    // Window 0x1A2B with command 0x10 gives "0x1a2b0x10"; the longest key fits the 48 bytes.
    snprintf(key, sizeof key, "0x%llx0x%lx", (unsigned long long)(uintptr_t)window, command);
    return key;
}

}  // namespace

void beginStatisticCommandRuntime(HWND window, unsigned long command) {
    if (!__b_statistic_command__) return;
    std::string key = RuntimeKey(window, command);
    // A pair that is still open keeps its first start; the second begin is only logged.
    if (__command_runtime_map__.count(key)) {
        write_log(L"beginStatisticCommandRuntime error:more one time-%d-%d", (int)(uintptr_t)window, (int)command);
        return;
    }
    __command_runtime_map__[key] = tagCommandRuntime{(uint32_t)command, GetCPUCycleCount(), 0};
}

void endStatisticCommandRuntime(HWND window, unsigned long command) {
    if (!__b_statistic_command__) return;
    auto it = __command_runtime_map__.find(RuntimeKey(window, command));
    // Without an open begin, for instance when the flag was set between the two calls, nothing is
    // recorded.
    if (it == __command_runtime_map__.end()) return;
    tagCommandRuntime record = it->second;
    record.end = GetCPUCycleCount();
    if (record.end == 0) record.end = 1;   // 0 means open
    __v_statistic_command_runtime__.push_back(record);
    __command_runtime_map__.erase(it);
}
