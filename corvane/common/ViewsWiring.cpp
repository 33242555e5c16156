/*
 * Keeps a copy of the wiring in one function-local static, empty until installed, and passes its
 * three module makers on under their class names.
 */
#include "ViewsWiring.h"

#include "ModuleFactory.h"

namespace {
ViewsWiring& Installed() {
    static ViewsWiring wiring;
    return wiring;
}
}  // namespace

void InstallViews(const ViewsWiring& wiring) {
    Installed() = wiring;
    SetModuleMaker(L"@HistoryChart_corvane", wiring.modules.historyChart);
    SetModuleMaker(L"@QUORBASICLIST", wiring.modules.basicList);
    SetModuleMaker(L"@QUORBASICMUTILLIST", wiring.modules.multiList);
}

const ViewsWiring& InstalledViews() { return Installed(); }
