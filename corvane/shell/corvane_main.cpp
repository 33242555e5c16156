// corvane.exe: the application object and the entry point.
#include "CcorvaneApp.h"

CcorvaneApp theApp;

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show) {
    return AfxWinMain(instance, previous, commandLine, show);
}
