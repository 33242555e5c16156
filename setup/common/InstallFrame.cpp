/*
 * Puts up the skinned main window of the installation programs and runs its pages, controls,
 * progress display and user messages. CInstallApp::InitInstance registers the window class, loads
 * the skin, hands it over through the file-wide g_skin and then creates the frame, whose OnCreate
 * attaches it. SetSkin therefore has to come before LoadFrame. Pages and controls are looked up by
 * name in the skin at each use, so the names here must match those in the skin. At exit the window
 * goes first and the skin after it.
 */
#include "InstallFrame.h"

#include <cstdio>

#include "InstallPaths.h"

const wchar_t kInstallWindowClass[] = L"installWnd";
const wchar_t kInstallSkinWindow[] = L"install_mainframe";
const wchar_t kInstallSkinFile[] = L"corvane_install_skin\\config.xml";
const wchar_t kPageLayouts[PAGE_COUNT][40] = {
    L"layout_install_type_build_first",     L"layout_install_type_build_choose",
    L"layout_install_type_build_coverage",  L"layout_install_type_build_uninstall",
    L"layout_install_type_build_process",   L"layout_install_type_finish_uninstall",
};

namespace {
HSKINSTYLE g_skin = nullptr;
std::function<void(HWND, const wchar_t*)> g_sink;
const wchar_t kMessageTitle[] = L"Corvane贵金属";
}  // namespace

bool RegisterInstallWindowClass(HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // Both InitInstance and PreCreateWindow come here, so a class that is already registered
    // counts as success instead of failing a second registration.
    if (::GetClassInfoExW(instance, kInstallWindowClass, &wc)) return true;
    wc.cbSize = sizeof wc;
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kInstallWindowClass;
    return ::RegisterClassExW(&wc) != 0;
}

HSKINSTYLE LoadInstallSkin() {
    wchar_t module[MAX_PATH];
    DWORD n = ::GetModuleFileNameW(nullptr, module, MAX_PATH);
    // A path that does not fit makes the call return the buffer size, here MAX_PATH. That is
    // refused like an error, since a cut path would lead to the wrong folder.
    if (n == 0 || n >= MAX_PATH) return nullptr;
    std::wstring folder(module);
    // Keeps the last separator, so the relative skin path can be appended directly:
    // "C:\Kit\setup.exe" becomes "C:\Kit\".
    folder.erase(folder.find_last_of(L"\\/") + 1);
    return LoadStyleW((folder + kInstallSkinFile).c_str());
}

BEGIN_MESSAGE_MAP(CInstallFrame, CFrameWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

CInstallFrame::CInstallFrame() = default;

void CInstallFrame::SetSkin(HSKINSTYLE skin) { g_skin = skin; }
HSKINSTYLE CInstallFrame::Skin() { return g_skin; }
void CInstallFrame::SetMessageSink(std::function<void(HWND, const wchar_t*)> sink) { g_sink = std::move(sink); }

BOOL CInstallFrame::PreCreateWindow(CREATESTRUCTW& cs) {
    // The base class goes first because it may fill in a class name and styles of its own; the
    // settings below have to win over those.
    if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
    RegisterInstallWindowClass(cs.hInstance ? cs.hInstance : ::GetModuleHandleW(nullptr));
    cs.lpszClass = kInstallWindowClass;
    cs.hMenu = nullptr;
    cs.dwExStyle &= ~static_cast<DWORD>(WS_EX_CLIENTEDGE);
    return TRUE;
}

int CInstallFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;
    // Needs both the window handle, which exists by now, and a skin set beforehand. It also has to
    // precede the loop below, which looks the layouts up through this window.
    WindowManager_Attach(g_skin, m_hWnd, kInstallSkinWindow);
    // Every page starts hidden; the program shows the one it begins with.
    for (const auto& layout : kPageLayouts) Plugin_SetVisible(Control(layout), 0);
    return 0;
}

// Null before the window exists, which turns SetControlText and SetControlDisabled into no-ops and
// makes IsChecked answer false.
SkinPlugin* CInstallFrame::Control(const wchar_t* name) const { return m_hWnd ? GetPluginByName(m_hWnd, name) : nullptr; }

void CInstallFrame::SetControlText(const wchar_t* name, const wchar_t* text) {
    if (SkinPlugin* control = Control(name)) {
        control->SetText(text);
        Plugin_Redraw(control, 1);
    }
}

void CInstallFrame::SetControlDisabled(const wchar_t* name, bool disabled) {
    if (SkinPlugin* control = Control(name)) {
        control->SetDisabled(disabled ? TRUE : FALSE);
        Plugin_Redraw(control, 1);
    }
}

bool CInstallFrame::IsChecked(const wchar_t* name) const {
    SkinPlugin* control = Control(name);
    return control && control->GetCheck() != 0;
}

void CInstallFrame::ShowPage(int page) {
    // An index outside the table is ignored, and so is the page already shown, which would
    // otherwise be hidden and shown again.
    if (page < 0 || page >= PAGE_COUNT || page == m_nPage) return;
    // m_nPage is -1 until the first page is shown, and then there is nothing to hide.
    if (m_nPage >= 0) {
        SkinPlugin* current = Control(kPageLayouts[m_nPage]);
        Plugin_SetVisible(current, 0);
        Plugin_Redraw(current, 1);
    }
    SkinPlugin* next = Control(kPageLayouts[page]);
    Plugin_SetVisible(next, 1);
    Plugin_Redraw(next, 1);
    // The heading is filled in on each switch to the process page, with text supplied by the
    // derived frame.
    if (page == PAGE_PROCESS) SetControlText(L"static_install_wnd_build_process_type", ProcessHeading());
    m_nPage = page;
}

void CInstallFrame::SetProgress(int percent) {
    if (SkinPlugin* bar = Control(L"progress_install_wnd_process")) {
        bar->SetCheck(percent);
        Plugin_Redraw(bar, 1);
    }
    wchar_t text[32];
    // The doubled percent sign prints one: 45 gives "完成：45%". Even the longest int needs only 3 +
    // 11 + 1 characters and the null, well within 32.
    swprintf(text, 32, L"完成：%d%%", percent);
    SetControlText(L"static_install_wnd_build_process_precent", text);
}

void CInstallFrame::Tell(const wchar_t* text) {
    // A sink replaces the message box entirely, so with one set this call does not wait for the
    // user.
    if (g_sink) g_sink(m_hWnd, text);
    else ::MessageBoxW(m_hWnd, text, kMessageTitle, MB_OK | MB_ICONWARNING);
}

BOOL CInstallApp::InitInstance() {
    CWinApp::InitInstance();
    SetRegistryKey(L"应用程序向导生成的本地应用程序");
    RegisterInstallWindowClass(m_hInstance);
    m_skin = LoadInstallSkin();
    if (!m_skin) {
        ::MessageBoxW(nullptr, MissingSkinText(), kMessageTitle, MB_OK | MB_ICONERROR);
        return FALSE;
    }
    CInstallFrame::SetSkin(m_skin);
    CInstallFrame* frame = CreateFrame();
    m_pMainWnd = frame;
    if (!frame->LoadFrame(128, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
        // ExitInstance tests m_pMainWnd and follows it, so it must not keep pointing at a frame
        // whose creation failed.
        m_pMainWnd = nullptr;
        return FALSE;
    }
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();
    return TRUE;
}

int CInstallApp::ExitInstance() {
    // The window still has the skin attached, so it is destroyed while the skin is loaded.
    if (m_pMainWnd && m_pMainWnd->m_hWnd) m_pMainWnd->DestroyWindow();
    if (m_skin) ReleaseStyle(m_skin);
    m_skin = nullptr;
    return CWinApp::ExitInstance();
}
