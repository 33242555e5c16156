#pragma once
// Export macros of quorwindowbase.dll, shared by every folder of the library (framework/,
// lists/, chartpane/, minutechart/, historychart/).
//
// QUORWB_API marks exported classes and C++ functions (their mangled names differ between the
// 32-bit and the 64-bit build, which no caller notices: they are imported through the import
// library). QUORWB_C marks exported plain C functions and data, whose names stay undecorated
// in both builds as long as they use the default calling convention (cdecl): a __stdcall
// export would come out as name@N in the 32-bit build, which scripts/check-binaries reports.
#include <windows.h>

#ifdef QUORWINDOWBASE_EXPORTS
#define QUORWB_API __declspec(dllexport)
#else
#define QUORWB_API __declspec(dllimport)
#endif
#define QUORWB_C extern "C" QUORWB_API
