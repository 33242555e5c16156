#include "ListModules.h"

#include <new>

#include "CQuorBasicList.h"
#include "CQuorBasicMutilList.h"
#include "ModuleFactory.h"

namespace {
quorModuleWnd* MakeBasicList() { return new (std::nothrow) CQuorBasicList(); }
quorModuleWnd* MakeMutilList() { return new (std::nothrow) CQuorBasicMutilList(); }
}  // namespace

void registerListModules() {
    SetModuleMaker(L"@QUORBASICLIST", &MakeBasicList);
    SetModuleMaker(L"@QUORBASICMUTILLIST", &MakeMutilList);
}
