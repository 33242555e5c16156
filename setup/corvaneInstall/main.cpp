// corvaneInstall: the install wizard, started by corvane_setup from the kit folder.
#include "InstallWizard.h"

class CquorCorvaneInstallApp : public CInstallApp {
public:
    // The skin's edit box gets its keys as they are, without the framework's pre-translation.
    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP || pMsg->message == WM_CHAR) return FALSE;
        return CInstallApp::PreTranslateMessage(pMsg);
    }
protected:
    CInstallFrame* CreateFrame() override { return new CMainFrame; }
    const wchar_t* MissingSkinText() const override { return L"安装界面文件缺失，请重新运行安装文件。"; }
};

CquorCorvaneInstallApp theApp;

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show) {
    return AfxWinMain(instance, previous, commandLine, show);
}
