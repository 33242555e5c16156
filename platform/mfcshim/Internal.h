#pragma once
// Internals shared by the source files of mfcshim.dll; not part of its interface.
#include <windows.h>

class CWnd;

namespace mfcshim {

// Binds the next window this thread creates to `pWnd` (and subclasses it) from inside the
// creation, before WM_NCCREATE. Unhook returns whether the binding took place.
void HookWindowCreate(CWnd* pWnd);
bool UnhookWindowCreate();

// Registers a window class of this layer for `hInstance` once; returns its name.
LPCWSTR EnsureWndClass(HINSTANCE hInstance, LPCWSTR name, UINT style, HBRUSH background);

}  // namespace mfcshim
