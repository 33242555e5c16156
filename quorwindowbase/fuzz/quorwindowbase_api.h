#pragma once
// The native fuzz build links the readers' sources straight into each target: no DLL, so the
// export marks of the library's own quorwindowbase_api.h (which needs windows.h) stand for nothing.
#define QUORWB_API
#define QUORWB_C extern "C"
