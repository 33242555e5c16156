// corvane.exe: the application object, the entry point, and the one place where the shell's
// main frame and the workspace views meet: the views' modules, pages, windows and palette are
// installed here before the application starts.
#include "CDrawLinePopupDlg.h"
#include "CcorvaneApp.h"
#include "ContentViews.h"
#include "HtmlPanels.h"
#include "ModuleFactory.h"

namespace {
void WireWorkspaceViews() {
    // The module classes are known to the window library before anything creates a window.
    registerModuleWindowClasses();
    // The frame's market-data pages and the history chart and list modules.
    registerContentViews();
    // The web-page tabs, the keyboard wizard, the tab drag and the small dialogs (after the
    // content views installed their page makers).
    registerWizardViews();
    // The drawing palette the frame makes at its start.
    registerDrawPalette();
}
}  // namespace

CcorvaneApp theApp;

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show) {
    WireWorkspaceViews();
    return AfxWinMain(instance, previous, commandLine, show);
}
