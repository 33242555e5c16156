#pragma once
// Extension libraries and the resource chain.
//
// An extension library (a DLL built on this layer, such as quorwindowbase) calls, when loaded,
//     static AFX_EXTENSION_MODULE ext;
//     if (!AfxInitExtensionModule(ext, hInstance)) return FALSE;
//     new CDynLinkLibrary(ext);            // joins the resource chain
// and AfxTermExtensionModule(ext) when unloaded (which leaves the chain and frees the object).
//
// A resource is looked for in the program's resource module first and then in every library
// of the chain in the order they joined: icons, bitmaps, cursors, dialog templates, menus and
// strings all go through AfxFindResourceHandle. The chain is one per process and locked.
#include "CObject.h"

class CString;

struct AFX_EXTENSION_MODULE {
    BOOL bInitialized;
    HMODULE hModule;
    HMODULE hResource;
};

class MFCSHIM_API CDynLinkLibrary : public CObject {
    DECLARE_DYNAMIC(CDynLinkLibrary)
public:
    explicit CDynLinkLibrary(AFX_EXTENSION_MODULE& state);
    ~CDynLinkLibrary() override;   // leaves the chain
    CDynLinkLibrary(const CDynLinkLibrary&) = delete;
    CDynLinkLibrary& operator=(const CDynLinkLibrary&) = delete;

    HMODULE m_hModule;
    HMODULE m_hResource;
};

MFCSHIM_API BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE hModule);
// Removes and deletes every chain entry of the module.
MFCSHIM_API void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL bAll = FALSE);
// The module that holds the resource, or null when neither the program nor a library has it.
MFCSHIM_API HINSTANCE AfxFindResourceHandle(LPCWSTR lpszName, LPCWSTR lpszType);
// Loads string nID from the first module of the chain that has it. FALSE when none has.
MFCSHIM_API BOOL AfxLoadString(UINT nID, CString& rString);
