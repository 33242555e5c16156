// uninstall: removes the product; started from the programs menu ("--uninstall", not read) or
// from the system's list of installed programs.
#include "UninstallWizard.h"

class CquorCorvaneUnInstallApp : public CInstallApp {
protected:
    CInstallFrame* CreateFrame() override { return new CMainFrame; }
    const wchar_t* MissingSkinText() const override { return L"卸载界面文件缺失，无法卸载。"; }
};

CquorCorvaneUnInstallApp theApp;

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show) {
    return AfxWinMain(instance, previous, commandLine, show);
}
