#pragma once
// The workspace views as the main frame uses them: the program installs this at start, and the
// tests that run the frame with the real views install the same.
#include "ViewsWiring.h"

ViewsWiring WorkspaceViews();
