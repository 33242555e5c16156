/*
 * Defines the root record that ends each class chain: it has no factory and no base.
 */
#include "CObject.h"

CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr, nullptr};

CObject::~CObject() = default;

CRuntimeClass* CObject::GetThisClass() { return &classCObject; }

CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const {
    // The virtual call starts the walk at the object's own class.
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}
