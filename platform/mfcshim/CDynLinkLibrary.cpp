/*
 * Keeps a process-wide list of extension libraries and finds resources and strings through it.
 * AfxInitExtensionModule fills the state that the CDynLinkLibrary constructor reads, so it has to
 * run first; the constructor then adds the object to the list and the destructor takes it out.
 * Lookups walk a copy made by SearchOrder, so the lock is not held while modules are searched.
 */
#include "CDynLinkLibrary.h"

#include <algorithm>
#include <vector>

#include "CString.h"
#include "CWinApp.h"
#include "unique_handle.h"

IMPLEMENT_DYNAMIC(CDynLinkLibrary, CObject)

namespace {

struct Chain {
    quor::critical_section lock;
    std::vector<CDynLinkLibrary*> libraries;
};

// Built on first use, so a library that joins during static initialisation finds the list ready.
Chain& TheChain() {
    static Chain c;
    return c;
}

// The modules to search, program first.
std::vector<HMODULE> SearchOrder() {
    std::vector<HMODULE> order;
    try {
        order.push_back(AfxGetResourceHandle());
        Chain& c = TheChain();
        quor::scoped_lock hold(c.lock);
        for (CDynLinkLibrary* lib : c.libraries) order.push_back(lib->m_hResource);
    } catch (...) {
    }
    // After a failed allocation this holds the modules gathered so far, and lookups go on with
    // those.
    return order;
}

}  // namespace

CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& state) : m_hModule(state.hModule), m_hResource(state.hResource) {
    Chain& c = TheChain();
    quor::scoped_lock hold(c.lock);
    try {
        c.libraries.push_back(this);
    } catch (...) {
    }
}

CDynLinkLibrary::~CDynLinkLibrary() {
    Chain& c = TheChain();
    quor::scoped_lock hold(c.lock);
    c.libraries.erase(std::remove(c.libraries.begin(), c.libraries.end(), this), c.libraries.end());
}

BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE hModule) {
    if (!hModule) return FALSE;
    // A repeated call keeps the handles of the first one and still succeeds.
    if (!state.bInitialized) {
        state.hModule = hModule;
        state.hResource = hModule;
        state.bInitialized = TRUE;
    }
    return TRUE;
}

void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL) {
    // Collected under the lock and deleted after it: each destructor erases from the list, which
    // would invalidate the iteration over it.
    std::vector<CDynLinkLibrary*> mine;
    {
        Chain& c = TheChain();
        quor::scoped_lock hold(c.lock);
        for (CDynLinkLibrary* lib : c.libraries) {
            if (lib->m_hModule == state.hModule) {
                try {
                    mine.push_back(lib);
                } catch (...) {
                }
            }
        }
    }
    for (CDynLinkLibrary* lib : mine) delete lib;   // each leaves the chain in its destructor
    state.bInitialized = FALSE;
}

HINSTANCE AfxFindResourceHandle(LPCWSTR lpszName, LPCWSTR lpszType) {
    for (HMODULE m : SearchOrder()) {
        // The first match wins, so a program resource hides a library's resource of the same type
        // and id. Null handles are skipped because FindResourceW would take null as the
        // executable.
        if (m && ::FindResourceW(m, lpszName, lpszType)) return m;
    }
    return nullptr;
}

BOOL AfxLoadString(UINT nID, CString& rString) {
    for (HMODULE m : SearchOrder()) {
        const wchar_t* text = nullptr;
        // With a zero buffer size LoadStringW hands out a pointer into the resource itself.
        int n = m ? ::LoadStringW(m, nID, reinterpret_cast<LPWSTR>(&text), 0) : 0;
        // The text in the resource is not NUL-terminated, so the string is built from the returned
        // length.
        if (n > 0 && text) {
            rString = CString(text, n);
            return TRUE;
        }
    }
    rString.Empty();
    return FALSE;
}
