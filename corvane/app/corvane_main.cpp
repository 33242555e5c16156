// corvane.exe: the application object, the entry point, and the one place where the shell's
// main frame and the workspace views meet: the views' modules, pages, windows and palette are
// installed here before the application starts.
#include "CcorvaneApp.h"
#include "ModuleFactory.h"
#include "WorkspaceViews.h"

CcorvaneApp theApp;

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show) {
    // The module classes are known to the window library before anything creates a window.
    registerModuleWindowClasses();
    InstallViews(WorkspaceViews());
    return AfxWinMain(instance, previous, commandLine, show);
}
