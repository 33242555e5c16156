/*
 * Stores a maker function for each quote-list module in the wiring, so no module exists until a
 * maker is called.
 */
#include "ListModules.h"

#include <new>

#include "CQuorBasicList.h"
#include "CQuorBasicMutilList.h"

namespace {
// Gives null when memory runs out; it does not throw.
quorModuleWnd* MakeBasicList() { return new (std::nothrow) CQuorBasicList(); }
quorModuleWnd* MakeMutilList() { return new (std::nothrow) CQuorBasicMutilList(); }
}  // namespace

void wireListModules(ViewsWiring& wiring) {
    wiring.modules.basicList = &MakeBasicList;
    wiring.modules.multiList = &MakeMutilList;
}
