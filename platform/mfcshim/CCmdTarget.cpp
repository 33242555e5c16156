/*
 * Finds handlers by walking a chain of message maps from the object's own towards its base, each
 * table ending at an entry with a null pfn. OnCmdMsg uses the command lookup and calls what it
 * finds.
 */
#include "CCmdTarget.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

CCmdTarget::CCmdTarget() = default;
CCmdTarget::~CCmdTarget() = default;

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void*, void*) {
    const AFX_MSGMAP_ENTRY* e = AfxFindCommandEntry(GetMessageMap(), WM_COMMAND, static_cast<UINT>(nCode), nID);
    if (!e) return FALSE;
    AFX_MSGCALL call{WM_COMMAND, MAKEWPARAM(nID, nCode), 0, 0};
    try {
        // A handler that throws still counts as having run: the exception stops here and the
        // result is TRUE.
        e->pfn(this, call);
    } catch (...) {
    }
    return TRUE;
}

const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP* map, UINT nMessage) {
    // These two are told apart by code and ID, which this lookup doesn't compare.
    if (nMessage == WM_COMMAND || nMessage == WM_NOTIFY) return nullptr;
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->pfn; ++e) {
            // A registered message gets its number at run time, so the entry points to a variable;
            // zero there must not match WM_NULL.
            if (e->pRegistered ? (*e->pRegistered == nMessage && nMessage != 0) : e->nMessage == nMessage) return e;
        }
    }
    return nullptr;
}

const AFX_MSGMAP_ENTRY* AfxFindCommandEntry(const AFX_MSGMAP* map, UINT nMessage, UINT nCode, UINT nID) {
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->pfn; ++e) {
            // IDs match as an inclusive range: nID 100 with nLastID 110 takes 105.
            if (!e->pRegistered && e->nMessage == nMessage && e->nCode == nCode && nID >= e->nID && nID <= e->nLastID) return e;
        }
    }
    return nullptr;
}
