// corvaneInstall: the install wizard, started by corvane_setup from the kit folder.
#include "InstallWizard.h"
#include "resource.h"

class CquorCorvaneInstallApp : public CWinApp {
public:
    BOOL InitInstance() override {
        CWinApp::InitInstance();
        SetRegistryKey(L"应用程序向导生成的本地应用程序");
        RegisterInstallWindowClass(m_hInstance);
        m_skin = LoadInstallSkin();
        if (!m_skin) {
            ::MessageBoxW(nullptr, L"安装界面文件缺失，请重新运行安装文件。", L"Corvane贵金属", MB_OK | MB_ICONERROR);
            return FALSE;
        }
        CInstallFrame::SetSkin(m_skin);
        auto* frame = new CMainFrame;
        m_pMainWnd = frame;
        if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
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
    // The skin's edit box gets its keys as they are, without the framework's pre-translation.
    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP || pMsg->message == WM_CHAR) return FALSE;
        return CWinApp::PreTranslateMessage(pMsg);
    }
private:
    HSKINSTYLE m_skin = nullptr;
};

CquorCorvaneInstallApp theApp;

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show) {
    return AfxWinMain(instance, previous, commandLine, show);
}
