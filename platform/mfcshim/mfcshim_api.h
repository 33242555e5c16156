#pragma once
// Export macro and the few shared declarations of mfcshim.dll, our small MFC-compatible layer.
// One DLL per process, so the window handle map and the resource chain exist once.
// No C++ exception ever leaves a function of this DLL: window procedures, hooks, COM callbacks
// and the message loop catch what user code throws and report failure instead.
#include <windows.h>

#ifdef MFCSHIM_EXPORTS
#define MFCSHIM_API __declspec(dllexport)
#else
#define MFCSHIM_API __declspec(dllimport)
#endif

#ifndef afx_msg
#define afx_msg   // marks message handlers named by a message map
#endif

// The string resource that names the application (its title).
#define AFX_IDS_APP_TITLE 0xE000

// An owner-draw message a parent reflects to its control arrives in the control's own map as
// WM_REFLECT_BASE + message (see CWnd::OnChildNotify).
#define WM_REFLECT_BASE 0xBC00
