/*
 * Creates objects through a record's factory and tests derivation by following the base records.
 */
#include "CRuntimeClass.h"

#include "CObject.h"

CObject* CRuntimeClass::CreateObject() const {
    if (!m_pfnCreateObject) return nullptr;
    try {
        return m_pfnCreateObject();
    } catch (...) {
        return nullptr;
    }
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
    if (!pBaseClass) return FALSE;
    for (const CRuntimeClass* c = this; c; c = c->m_pfnGetBaseClass ? c->m_pfnGetBaseClass() : nullptr) {
        // Records are compared by address, so equal class names do not count as a match.
        if (c == pBaseClass) return TRUE;
    }
    return FALSE;
}
