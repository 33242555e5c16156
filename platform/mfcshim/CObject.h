#pragma once
// The root of the class tree: a virtual destructor and run-time class information.
#include "CRuntimeClass.h"

class MFCSHIM_API CObject {
public:
    virtual ~CObject();
    static CRuntimeClass classCObject;
    static CRuntimeClass* GetThisClass();
    virtual CRuntimeClass* GetRuntimeClass() const;
    BOOL IsKindOf(const CRuntimeClass* pClass) const;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};
