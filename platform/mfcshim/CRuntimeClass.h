#pragma once
// Run-time class information: one static record per class that declares it, chained to the
// record of its base class, with an optional factory for dynamic creation.
#include "mfcshim_api.h"

class CObject;

struct MFCSHIM_API CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;
    CObject* (*m_pfnCreateObject)();            // null unless the class is DYNCREATE
    CRuntimeClass* (*m_pfnGetBaseClass)();      // null for CObject

    // A new object of the class, or null when the class cannot be created dynamically or the
    // constructor failed (whatever it threw is caught here).
    CObject* CreateObject() const;
    // Whether this class is `pBaseClass` or derives from it.
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
};

// Declarations inside a class body.
#define DECLARE_DYNAMIC(class_name)                                   \
public:                                                                \
    static CRuntimeClass class##class_name;                            \
    static CRuntimeClass* GetThisClass();                              \
    virtual CRuntimeClass* GetRuntimeClass() const;

#define DECLARE_DYNCREATE(class_name)                                 \
    DECLARE_DYNAMIC(class_name)                                        \
    static CObject* CreateObject();

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

// Definitions at namespace scope in one source file.
#define AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, pfnNew)                        \
    CRuntimeClass class_name::class##class_name = {                                            \
        #class_name, static_cast<int>(sizeof(class_name)), 0xFFFF, pfnNew,                     \
        &base_class_name::GetThisClass};                                                       \
    CRuntimeClass* class_name::GetThisClass() { return &class_name::class##class_name; }       \
    CRuntimeClass* class_name::GetRuntimeClass() const { return &class_name::class##class_name; }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                    \
    CObject* class_name::CreateObject() { return new class_name; }          \
    AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, &class_name::CreateObject)
