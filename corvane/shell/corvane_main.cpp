// corvane.exe: the application object and the entry point.
#include "CcorvaneApp.h"
#include "ModuleFactory.h"
#include "CDrawLinePopupDlg.h"

// The module classes are known to the window library before anything creates a window.
static const int g_moduleClasses = registerModuleWindowClasses();
CcorvaneApp theApp;

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show) {
    return AfxWinMain(instance, previous, commandLine, show);
}

// The drawing palette, made by the main frame, comes from the views library.
static const int g_drawPalette = (registerDrawPalette(), 1);
