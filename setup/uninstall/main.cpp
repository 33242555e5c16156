// uninstall: removes the product; started from the programs menu ("--uninstall", not read) or
// from the system's list of installed programs.
#include "UninstallWizard.h"

class CquorCorvaneUnInstallApp : public CWinApp {
public:
    BOOL InitInstance() override {
        CWinApp::InitInstance();
        SetRegistryKey(L"应用程序向导生成的本地应用程序");
        RegisterInstallWindowClass(m_hInstance);
        m_skin = LoadInstallSkin();
        if (!m_skin) {
            ::MessageBoxW(nullptr, L"卸载界面文件缺失，无法卸载。", L"Corvane贵金属", MB_OK | MB_ICONERROR);
            return FALSE;
        }
        CInstallFrame::SetSkin(m_skin);
        auto* frame = new CMainFrame;
        m_pMainWnd = frame;
        if (!frame->LoadFrame(128, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
            m_pMainWnd = nullptr;
            return FALSE;
        }
        frame->ShowWindow(SW_SHOW);
        frame->UpdateWindow();
        return TRUE;
    }
    int ExitInstance() override {
        if (m_pMainWnd && m_pMainWnd->m_hWnd) m_pMainWnd->DestroyWindow();
        if (m_skin) ReleaseStyle(m_skin);
        m_skin = nullptr;
        return CWinApp::ExitInstance();
    }
private:
    HSKINSTYLE m_skin = nullptr;
};

CquorCorvaneUnInstallApp theApp;

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show) {
    return AfxWinMain(instance, previous, commandLine, show);
}
