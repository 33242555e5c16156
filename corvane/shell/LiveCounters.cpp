#include "LiveCounters.h"

#include <cwchar>
#include <string>

namespace {

LiveCounterBlock* MakeBlock() {
    wchar_t wanted[4] = {};
    if (GetEnvironmentVariableW(kLiveCountersEnv, wanted, 4) == 1 && wanted[0] == L'1') {
        const std::wstring name = kLiveCountersPrefix + std::to_wstring(GetCurrentProcessId());
        // Kept for the life of the process: readers may look until it ends.
        HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                            sizeof(LiveCounterBlock), name.c_str());
        if (mapping) {
            void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(LiveCounterBlock));
            if (view) {
                auto* block = static_cast<LiveCounterBlock*>(view);   // zero-filled by the system
                block->version = kLiveCountersVersion;
                block->size = sizeof(LiveCounterBlock);
                return block;
            }
            CloseHandle(mapping);
        }
    }
    static LiveCounterBlock local = {sizeof(LiveCounterBlock), kLiveCountersVersion, 0, 0, 0, 0, 0, 0, 0};
    return &local;
}

}  // namespace

LiveCounterBlock& liveCounters() {
    static LiveCounterBlock* block = MakeBlock();
    return *block;
}
