/*
 * Remembers the module handle at process attach, so that the layer's other sources can ask
 * DllInstance for it.
 */
#include <windows.h>

#include "Internal.h"

namespace {
HINSTANCE g_dll = nullptr;
}

HINSTANCE mfcshim::DllInstance() { return g_dll; }

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_dll = hInstance;
        DisableThreadLibraryCalls(hInstance);
    }
    return TRUE;
}
