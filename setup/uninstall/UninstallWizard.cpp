/*
 * Drives the uninstaller's window: skin events are matched by control name and kind in a table and
 * handed to the frame's handlers. Creation shows the removal page, and a tick in the box is only
 * remembered. The uninstall click takes a plan from a replaceable source, adds that tick and runs
 * the removal on the spot before showing the finish page. One flag spans the removal, so closing,
 * quitting or clicking again does nothing until it is over.
 */
#include "UninstallWizard.h"

#include "SystemTasks.h"

namespace {
const wchar_t kProgramsRunning[] = L"系统检测到程序正在运行，请退出程序后卸载!";
// The static inside the function is built on first use, so a replacement can be set before any
// frame exists.
std::function<UninstallPlan()>& PlanSource() {
    static std::function<UninstallPlan()> source = PlanFromSystem;
    return source;
}
}  // namespace

const SkinEventRow<CMainFrame> CMainFrame::kSkinEvents[] = {
    {L"btn_install_sysbtns_close", SKIN_EVENT_CLICK, &CMainFrame::OnQuit},
    {L"checkbox_clear_user_data", SKIN_EVENT_CHECK, &CMainFrame::OnClearUserData},
    {L"btn_install_uninstall_config", SKIN_EVENT_CLICK, &CMainFrame::OnUninstall},
    {L"btn_install_uninstall_cancle", SKIN_EVENT_CLICK, &CMainFrame::OnQuit},
    {L"btn_install_finish_uninstall", SKIN_EVENT_CLICK, &CMainFrame::OnQuit},
    {nullptr, 0, nullptr}};

BEGIN_MESSAGE_MAP(CMainFrame, CInstallFrame)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_MESSAGE(WM_SKIN_NOTIFY, &CMainFrame::OnSkinNotify)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() = default;

void CMainFrame::SetPlanSource(std::function<UninstallPlan()> source) { PlanSource() = std::move(source); }

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CInstallFrame::OnCreate(lpCreateStruct) == -1) return -1;
    // The user's data stays unless the box is ticked.
    if (SkinPlugin* box = Control(L"checkbox_clear_user_data")) box->SetCheck(0);
    ShowPage(PAGE_UNINSTALL);
    return 0;
}

void CMainFrame::OnClose() {
    if (!m_removing) ::PostQuitMessage(0);
}

LRESULT CMainFrame::OnSkinNotify(WPARAM wParam, LPARAM lParam) { return DispatchSkinEvent(this, kSkinEvents, wParam, lParam); }

LRESULT CMainFrame::OnQuit(SkinPlugin*, int, int) {
    if (!m_removing) ::PostQuitMessage(0);
    return 0;
}

LRESULT CMainFrame::OnClearUserData(SkinPlugin*, int checked, int) {
    m_nClearUserData = checked;
    return 0;
}

LRESULT CMainFrame::OnUninstall(SkinPlugin*, int, int) {
    if (m_removing) return 0;
    // Asked before the flag is set and the plan is read, so nothing has been removed when the
    // window quits here.
    if (IsAnyProgramRunning(kProductPrograms)) {
        Tell(kProgramsRunning);
        ::PostQuitMessage(0);
        return 0;
    }
    m_removing = true;
    SetControlDisabled(L"btn_install_sysbtns_close", true);
    SetProgress(0);
    ShowPage(PAGE_PROCESS);

    UninstallPlan plan = PlanSource()();
    // The source knows nothing of the box, so whatever it put in this field is overwritten.
    plan.clearUserData = m_nClearUserData != 0;
    lstrcpynW(m_installPath, plan.installPath.c_str(), MAX_PATH);
    lstrcpynW(m_kitFolder, plan.kitFolder.c_str(), MAX_PATH);
    lstrcpynW(m_appName, plan.appName.c_str(), MAX_PATH);
    RemoveProduct(plan, [this](int percent) { SetProgress(percent); });

    m_removing = false;
    ShowPage(PAGE_FINISH);
    SetControlDisabled(L"btn_install_sysbtns_close", false);
    return 0;
}
