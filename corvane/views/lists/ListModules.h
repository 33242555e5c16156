#pragma once
// The two quote-list modules behind their window classes ("@QUORBASICLIST" and
// "@QUORBASICMUTILLIST"), as the program's module makers (installed with InstallViews before the
// first list window is created).
#include "ViewsWiring.h"

void wireListModules(ViewsWiring& wiring);
