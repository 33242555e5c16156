// corvane.exe: the application object and the entry point.
#include "CcorvaneApp.h"
#include "ModuleFactory.h"
#include "CDrawLinePopupDlg.h"
// The workspace views are part of the program: without their headers the build fails here, so
// the shell's stand-in pages (kept for its own tests) never ship.
#include "ContentViews.h"
#include "HtmlPanels.h"

// The module classes are known to the window library before anything creates a window.
static const int g_moduleClasses = registerModuleWindowClasses();
// The frame makes its market-data pages with the workspace views.
static const int g_contentViews = (registerContentViews(), 1);
// The web-page tabs show the views' HTML view (after the content views installed theirs).
static const int g_wizardViews = (registerWizardViews(), 1);
CcorvaneApp theApp;

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show) {
    return AfxWinMain(instance, previous, commandLine, show);
}

// The drawing palette, made by the main frame, comes from the views library.
static const int g_drawPalette = (registerDrawPalette(), 1);
