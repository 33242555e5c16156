#include "quorsocketcomm.h"   // WinSock 2 before <windows.h>

#include "CcorvaneApp.h"

#include <cwchar>
#include <functional>

#include "AfxSocket.h"
#include "CDlgLogin.h"
#include "CMainFrame.h"
#include "CPromptDlg.h"
#include "SkinHelpers.h"
#include "VersionCache.h"
#include "quordatacache.h"
#include "quormemoryfactory.h"
#include "resource.h"

const wchar_t kProgramName[] = L"corvane";

namespace {
struct FindFrame {
    const wchar_t* name;
    HWND found;
};

BOOL CALLBACK FindFrameProc(HWND hwnd, LPARAM param) {
    auto* find = reinterpret_cast<FindFrame*>(param);
    if (GetPropW(hwnd, find->name) == reinterpret_cast<HANDLE>(1)) {
        find->found = hwnd;
        return FALSE;
    }
    return TRUE;
}
}  // namespace

HWND findRunningMainFrame(const wchar_t* name) {
    FindFrame find = {name, nullptr};
    EnumWindows(&FindFrameProc, reinterpret_cast<LPARAM>(&find));
    return find.found;
}

InstanceCheck checkSingleInstance(const wchar_t* name, quor::unique_kernel& semaphore) {
    semaphore.reset(CreateSemaphoreW(nullptr, 1, 1, name));
    if (!semaphore || GetLastError() != ERROR_ALREADY_EXISTS) return InstanceCheck::kFirst;
    const HWND other = findRunningMainFrame(name);
    if (!other) {
        semaphore.reset();
        return InstanceCheck::kEndQuietly;
    }
    if (showPrompt(nullptr, L"程序正在运行，是否关闭重新打开?", true) == IDOK) {
        DWORD pid = 0;
        GetWindowThreadProcessId(other, &pid);
        quor::unique_kernel process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid));
        if (process && TerminateProcess(process.get(), 4)) WaitForSingleObject(process.get(), 5000);
        else showPrompt(nullptr, L"关闭线程失败!!!", false);
        return InstanceCheck::kGoOn;
    }
    semaphore.reset();
    ShowWindow(other, SW_MAXIMIZE);
    SetForegroundWindow(other);
    SetForegroundWindow(other);
    SetForegroundWindow(GetLastActivePopup(other));
    return InstanceCheck::kEndQuietly;
}

std::wstring programFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (wchar_t* slash = wcsrchr(path, L'\\')) slash[1] = L'\0';
    return path;
}

void prepareHome(const std::wstring& home) {
    wcsncpy(__main_home__, home.c_str(), MAX_PATH - 1);
    SetCurrentDirectoryW(__main_home__);
    for (const wchar_t* folder : {L"config", L"cache", L"update", L"data", L"cache\\market", L"cache\\minute"})
        CreateDirectoryW((home + folder).c_str(), nullptr);
    set_logdir(__main_home__);
    swprintf(__iniSysConfig__, MAX_PATH, L"%lsconfig\\%ls.conf", __main_home__, kProgramName);
    swprintf(__iniHtmlConfig__, MAX_PATH, L"%lsconfig\\urllist.conf", __main_home__);
}

HSKINSTYLE loadProgramSkin(const std::wstring& home, const std::function<void(const std::wstring&)>& tell) {
    const std::wstring config = home + L"fskin\\config.xml";
    if (HSKINSTYLE style = LoadStyleW(config.c_str())) return style;
    // Without its skin every window stays blank: say which file is at fault rather than show one.
    // The skin library has written the reason to the log already.
    tell(L"界面文件无法加载，程序无法启动。\r\n" + config + L"\r\n" + SkinGetLastError() + L"\r\n请重新安装程序。");
    return nullptr;
}

bool registerCorvaneWindowClass(HINSTANCE instance) {
    WNDCLASSW wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"corvaneWnd";
    return RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

CcorvaneApp::CcorvaneApp() : CWinApp(kProgramName) {}

HSKINSTYLE CcorvaneApp::GetSkinStyle() const { return m_skinStyle; }

BOOL CcorvaneApp::InitInstance() {
    // The log folder first, so that a skin that cannot be loaded leaves its reason in log\.
    const std::wstring home = programFolder();
    prepareHome(home);
    // The question about a running instance is a skinned prompt: the skin is needed first.
    m_skinStyle = loadProgramSkin(home, [](const std::wstring& text) {
        MessageBoxW(nullptr, text.c_str(), kProgramName, MB_OK | MB_ICONERROR);
    });
    if (!m_skinStyle) return FALSE;
    SetSkinStyle(m_skinStyle);
    if (checkSingleInstance(kProgramName, m_instance) == InstanceCheck::kEndQuietly) return FALSE;

    CWinApp::InitInstance();
    if (!AfxSocketInit()) return FALSE;
    SetRegistryKey(kProgramName);
    readVersionCache();
    registerCorvaneWindowClass(m_hInstance);

    {
        // The dialog goes before the main frame comes: whatever it still waits for (its bounded
        // wait for the server-list fetch) never holds up a frame that is not being pumped.
        CDlgLogin login;
        if (login.DoModal() != IDOK) return FALSE;
    }

    auto* frame = new CMainFrame;
    m_pMainWnd = frame;
    if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
        m_pMainWnd = nullptr;
        return FALSE;
    }
    frame->ShowWindow(frame->RestorePlacement());
    frame->UpdateWindow();
    return TRUE;
}

int CcorvaneApp::ExitInstance() {
    if (m_skinStyle) {
        SetSkinStyle(nullptr);
        ReleaseStyle(m_skinStyle);
        m_skinStyle = nullptr;
    }
    return CWinApp::ExitInstance();
}
