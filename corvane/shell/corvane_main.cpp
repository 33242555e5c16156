// corvane.exe: the application object and the entry point.
#include "CcorvaneApp.h"
#include "ModuleFactory.h"
#include "CDrawLinePopupDlg.h"
#if __has_include("ContentViews.h")
#include "ContentViews.h"
#define CORVANE_CONTENT_VIEWS 1
#endif

// The module classes are known to the window library before anything creates a window.
static const int g_moduleClasses = registerModuleWindowClasses();
// The frame makes its market-data pages with the workspace views when the program has them.
#ifdef CORVANE_CONTENT_VIEWS
static const int g_contentViews = (registerContentViews(), 1);
#endif
#if __has_include("HtmlPanels.h")
#include "HtmlPanels.h"
// The web-page tabs show the views' HTML view (after the content views installed theirs).
static const int g_wizardViews = (registerWizardViews(), 1);
#endif
CcorvaneApp theApp;

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show) {
    return AfxWinMain(instance, previous, commandLine, show);
}

// The drawing palette, made by the main frame, comes from the views library.
static const int g_drawPalette = (registerDrawPalette(), 1);
