/*
 * Drives the install window: skin events arrive through kSkinEvents, the handlers switch pages and
 * settle the folder, and one-key, custom and repeat installs all meet in BeginInstall. From there
 * the worker reports with posted messages, handled on the window's own thread, so the wizard's
 * members need no lock. m_installing is true from BeginInstall until OnInstallFinished and holds
 * off closing and a second start. m_installPath fills the path box and is the folder a repeat
 * install uses.
 */
#include "InstallWizard.h"

#include <shlobj.h>

#include "InstallPaths.h"
#include "SystemTasks.h"
#include "resource.h"

namespace {

const wchar_t kDefaultInstallPath[] = L"C:\\Program Files\\corvane";
const wchar_t kProgramsRunning[] = L"系统检测到程序正在运行，请退出程序后安装!";
const wchar_t kCannotCreateFolder[] = L"创建安装目录错误，请重新选择安装路径!";
const wchar_t kNoAdminNote[] =
    L"未以管理员身份运行：程序将登记在当前用户名下，请安装到有写入权限的目录。";

// INSTALL_E_FILES and any unlisted value get the default text. INSTALL_OK has no text of its own,
// as OnInstallFinished asks only when wParam is not 1.
const wchar_t* FailureText(LPARAM failure) {
    switch (failure) {
    case INSTALL_E_RESOURCE: return L"安装程序已损坏，请重新下载安装文件。";
    case INSTALL_E_KIT_WRITE: return L"无法写入安装文件，请关闭正在运行的安装程序或卸载程序后重试。";
    case INSTALL_E_ARCHIVE: return L"安装文件已损坏，请重新下载安装文件。";
    case INSTALL_E_ARCHIVE_ENTRIES: return L"安装文件中有无法安装的文件（文件名不合法或内容已损坏），请重新下载安装文件。";
    default: return L"部分文件未能写入安装目录（文件被占用或没有写入权限），请关闭相关程序后重新安装。";
    }
}

// Built on first use and kept for the process. The order counts: the front is the preferred place
// that OnCreate compares against, so the list must not be empty.
std::vector<RegistryPlace>& RegistryPlaces() {
    static std::vector<RegistryPlace> places = {MachinePlace(), UserPlace()};
    return places;
}

// The agreement dialog: a read-only text in the product's dark colours.
class CDlgAgreement : public CDialog {
public:
    // The dialog owns the brush, since OnColour hands it to Windows, which goes on painting with
    // it after the handler returns.
    CDlgAgreement(CWnd* parent) : CDialog(IDD_AGREEMENT, parent), back_(::CreateSolidBrush(RGB(24, 24, 24))) {}
    ~CDlgAgreement() override { ::DeleteObject(back_); }
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        ::SetDlgItemTextW(m_hWnd, IDC_AGREEMENT_TEXT, kAgreementText);
        return TRUE;
    }
protected:
    // The button in the product's red, drawn here since the system button has no dark look.
    LRESULT OnDrawItem(WPARAM, LPARAM lParam) {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (!item || item->CtlType != ODT_BUTTON) return FALSE;
        bool pressed = (item->itemState & ODS_SELECTED) != 0;
        HBRUSH fill = ::CreateSolidBrush(pressed ? RGB(160, 26, 32) : RGB(200, 36, 43));
        ::FillRect(item->hDC, &item->rcItem, fill);
        ::DeleteObject(fill);
        wchar_t caption[32] = {};
        ::GetWindowTextW(item->hwndItem, caption, 32);
        ::SetBkMode(item->hDC, TRANSPARENT);
        ::SetTextColor(item->hDC, RGB(255, 255, 255));
        ::DrawTextW(item->hDC, caption, -1, &item->rcItem, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        return TRUE;
    }
    // Serves dialog, edit and static alike. The text background has the brush's colour, RGB 24,
    // 24, 24, so no lighter boxes appear behind the letters.
    LRESULT OnColour(WPARAM wParam, LPARAM) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        ::SetTextColor(dc, RGB(208, 208, 208));
        ::SetBkColor(dc, RGB(24, 24, 24));
        return reinterpret_cast<LRESULT>(back_);
    }
    DECLARE_MESSAGE_MAP()
private:
    static const wchar_t kAgreementText[];
    HBRUSH back_;
};

// ON_MESSAGE passes the raw parameters, so wParam is the device context. A read-only edit asks
// with WM_CTLCOLORSTATIC, not WM_CTLCOLOREDIT.
BEGIN_MESSAGE_MAP(CDlgAgreement, CDialog)
    ON_MESSAGE(WM_CTLCOLORDLG, &CDlgAgreement::OnColour)
    ON_MESSAGE(WM_CTLCOLOREDIT, &CDlgAgreement::OnColour)
    ON_MESSAGE(WM_CTLCOLORSTATIC, &CDlgAgreement::OnColour)
    ON_MESSAGE(WM_DRAWITEM, &CDlgAgreement::OnDrawItem)
END_MESSAGE_MAP()

const wchar_t CDlgAgreement::kAgreementText[] =
    L"Corvane贵金属 用户协议\r\n\r\n"
    L"一、本软件提供的行情、资讯和分析工具仅供参考，不构成任何投资建议。投资者据此操作，风险自担。\r\n\r\n"
    L"二、行情数据来源于行情服务商，可能因网络、系统或其他原因出现延迟、中断或错误，"
    L"本软件不对由此造成的任何损失承担责任。\r\n\r\n"
    L"三、请妥善保管您的账号和密码。因账号或密码泄露造成的损失由用户自行承担。\r\n\r\n"
    L"四、本软件在您的计算机上保存行情缓存、用户设置和日志，仅用于软件自身的运行；"
    L"卸载时可选择一并删除这些数据。\r\n\r\n"
    L"五、未经许可，不得对本软件进行反向工程、修改或用于商业转售。\r\n\r\n"
    L"安装本软件即表示您已阅读并同意以上条款。";

}  // namespace

// Each row ties a control name and an event to a handler; the name has to match the skin's
// spelling. The reinstall and break_install buttons share OnReinstall, and the row of nulls ends
// the table.
const SkinEventRow<CMainFrame> CMainFrame::kSkinEvents[] = {
    {L"btn_install_sysbtns_close", SKIN_EVENT_CLICK, &CMainFrame::OnCloseClicked},
    {L"checkbox_install_wnd_accept_agreement", SKIN_EVENT_CHECK, &CMainFrame::OnAgreementChecked},
    {L"btn_install_wnd_user_agreement", SKIN_EVENT_CLICK, &CMainFrame::OnShowAgreement},
    {L"btn_install_one_key_install", SKIN_EVENT_CLICK, &CMainFrame::OnOneKeyInstall},
    {L"btn_install_wnd_custom", SKIN_EVENT_CLICK, &CMainFrame::OnCustom},
    {L"btn_install_path_change", SKIN_EVENT_CLICK, &CMainFrame::OnBrowse},
    {L"btn_install_begin_create", SKIN_EVENT_CLICK, &CMainFrame::OnCustomInstall},
    {L"btn_install_return", SKIN_EVENT_CLICK, &CMainFrame::OnReturn},
    {L"btn_install_one_key_reinstall", SKIN_EVENT_CLICK, &CMainFrame::OnReinstall},
    {L"btn_install_one_key_break_install", SKIN_EVENT_CLICK, &CMainFrame::OnReinstall},
    {L"checkbox_install_wnd_create_shortcut", SKIN_EVENT_CHECK, &CMainFrame::OnShortcutChecked},
    {nullptr, 0, nullptr}};

BEGIN_MESSAGE_MAP(CMainFrame, CInstallFrame)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_MESSAGE(WM_SKIN_NOTIFY, &CMainFrame::OnSkinNotify)
    ON_MESSAGE(WM_INSTALL_PROGRESS, &CMainFrame::OnInstallProgress)
    ON_MESSAGE(WM_INSTALL_FINISHED, &CMainFrame::OnInstallFinished)
END_MESSAGE_MAP()

void CMainFrame::SetRegistryPlaces(const std::vector<RegistryPlace>& places) { RegistryPlaces() = places; }

CMainFrame::CMainFrame() : m_installer(std::make_unique<CInstaller>()) {
    lstrcpynW(m_installPath, kDefaultInstallPath, MAX_PATH);
}

CMainFrame::~CMainFrame() = default;   // the installer's destructor waits for its worker

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CInstallFrame::OnCreate(lpCreateStruct) == -1) return -1;
    m_registry = WritablePlace(RegistryPlaces());
    m_installer->SetRegistryPlace(m_registry);

    ProductInfo info;
    bool installedBefore = false;
    // The places are searched in turn, not just the writable one, so an earlier installation for
    // one user is also found when this run may write the machine's key. The first hit wins and
    // leaves its data in info.
    for (const auto& place : RegistryPlaces()) {
        if (ReadProductKey(place, &info) && info.installedBefore && !info.installPath.empty()) {
            installedBefore = true;
            break;
        }
    }
    // Without rights for the machine's registry the user is told where things go.
    bool limited = m_registry.root != RegistryPlaces().front().root ||
                   m_registry.productKey != RegistryPlaces().front().productKey;
    if (SkinPlugin* note = Control(L"static_install_wnd_admin_note")) {
        note->SetText(kNoAdminNote);
        Plugin_SetVisible(note, limited ? 1 : 0);
        // The note takes the footer's free room, which is otherwise left empty.
        Plugin_SetVisible(Control(L"static_install_wnd_footer_space"), limited ? 0 : 1);
    }
    if (installedBefore) {
        lstrcpynW(m_installPath, info.installPath.c_str(), MAX_PATH);
        SetControlText(L"static_install_wnd_installed_path", m_installPath);
        ShowPage(PAGE_COVERAGE);
    } else {
        if (SkinPlugin* box = Control(L"checkbox_install_wnd_accept_agreement")) box->SetCheck(1);
        ShowPage(PAGE_FIRST);
    }
    ShowInstallPath();
    return 0;
}

void CMainFrame::OnClose() {
    // While files are being written the window stays; afterwards closing ends the program.
    if (!m_installing) ::PostQuitMessage(0);
}

LRESULT CMainFrame::OnSkinNotify(WPARAM wParam, LPARAM lParam) { return DispatchSkinEvent(this, kSkinEvents, wParam, lParam); }

LRESULT CMainFrame::OnCloseClicked(SkinPlugin*, int, int) {
    if (!m_installing) ::PostQuitMessage(0);
    return 0;
}

LRESULT CMainFrame::OnAgreementChecked(SkinPlugin*, int checked, int) {
    SetControlDisabled(L"btn_install_one_key_install", checked == 0);
    SetControlDisabled(L"btn_install_wnd_custom", checked == 0);
    return 0;
}

LRESULT CMainFrame::OnShowAgreement(SkinPlugin*, int, int) {
    CDlgAgreement dialog(this);
    dialog.DoModal();
    return 0;
}

// True means the caller must give up: the user has been told and the wizard is already on its way
// out.
bool CMainFrame::ProgramsAreRunning() {
    if (!IsAnyProgramRunning(kProductPrograms)) return false;
    Tell(kProgramsRunning);
    ::PostQuitMessage(0);
    return true;
}

void CMainFrame::ShowInstallPath() { SetControlText(L"edit_install_wnd_path", m_installPath); }

bool CMainFrame::BeginInstall(const std::wstring& folder) {
    // MAX_PATH - 40 is 220, so 219 characters pass and 220 are refused, which keeps room for names
    // below the folder. Creating it here shows a bad choice before anything else changes.
    if (folder.empty() || folder.size() >= MAX_PATH - 40 || !CreateFolderChain(folder)) {
        Tell(kCannotCreateFolder);
        ShowPage(PAGE_CHOOSE);
        // m_installPath still has its earlier value here, so the box goes back to that and not to
        // the refused folder.
        ShowInstallPath();
        return false;
    }
    lstrcpynW(m_installPath, folder.c_str(), MAX_PATH);
    // Set before the worker exists, so the window is locked for the whole run.
    m_installing = true;
    SetControlDisabled(L"btn_install_sysbtns_close", true);
    // OnInstallProgress only moves forward, so a repeat run has to begin again at 0.
    m_nShownProgress = 0;
    SetProgress(0);
    ShowPage(PAGE_PROCESS);
    // Written before the worker starts, so the key is there even when the run fails.
    WriteProductKey(m_registry, m_installPath);
    m_installer->Prepare(m_hWnd, m_installPath);
    // A failed start takes the same route as a failed run: the posted message lets
    // OnInstallFinished unlock the window and tell the user.
    if (!m_installer->Start()) {
        ::PostMessageW(m_hWnd, WM_INSTALL_FINISHED, 0, INSTALL_E_FILES);
        return false;
    }
    return true;
}

LRESULT CMainFrame::OnOneKeyInstall(SkinPlugin*, int, int) {
    // m_installing is tested first: a click during a run must not reach ProgramsAreRunning, which
    // could end the wizard.
    if (m_installing || ProgramsAreRunning()) return 0;
    BeginInstall(kDefaultInstallPath);
    return 0;
}

LRESULT CMainFrame::OnCustom(SkinPlugin*, int, int) {
    // The edit gets its text once it has its size, so it shows the path from the start.
    ShowPage(PAGE_CHOOSE);
    ShowInstallPath();
    return 0;
}

LRESULT CMainFrame::OnBrowse(SkinPlugin*, int, int) {
    BROWSEINFOW info{};
    info.hwndOwner = m_hWnd;
    info.lpszTitle = L"请选择文件夹";
    info.ulFlags = BIF_NEWDIALOGSTYLE | BIF_EDITBOX;
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (PIDLIST_ABSOLUTE chosen = ::SHBrowseForFolderW(&info)) {
        wchar_t path[MAX_PATH];
        // A choice with no file system path, such as a virtual folder, gives FALSE and the old
        // path stays.
        if (::SHGetPathFromIDListW(chosen, path)) lstrcpynW(m_installPath, path, MAX_PATH);
        ::CoTaskMemFree(chosen);
    }
    ::CoUninitialize();
    ShowInstallPath();
    return 0;
}

LRESULT CMainFrame::OnCustomInstall(SkinPlugin*, int, int) {
    if (m_installing || ProgramsAreRunning()) return 0;
    SkinPlugin* edit = Control(L"edit_install_wnd_path");
    std::wstring chosen = edit && edit->GetText() ? edit->GetText() : L"";
    // Always a folder of the product's own, so removing it later takes nothing of the user's.
    BeginInstall(InstallFolderFromChoice(chosen));
    return 0;
}

LRESULT CMainFrame::OnReturn(SkinPlugin*, int, int) {
    ShowPage(PAGE_FIRST);
    return 0;
}

LRESULT CMainFrame::OnReinstall(SkinPlugin*, int, int) {
    if (m_installing || ProgramsAreRunning()) return 0;
    // On the reinstall page this is the stored folder, passed on as it is, without
    // InstallFolderFromChoice.
    BeginInstall(m_installPath);
    return 0;
}

LRESULT CMainFrame::OnShortcutChecked(SkinPlugin*, int checked, int) {
    m_installer->SetDesktopShortcut(checked);
    return 0;
}

LRESULT CMainFrame::OnInstallProgress(WPARAM wParam, LPARAM) {
    int target = (int)wParam;
    if (target > 100) target = 100;
    // The bar walks there in tens: from 30 to 80 it shows 40, 50, 60, 70, 80. Targets have to be
    // multiples of ten, as 35 would show 40.
    while (m_nShownProgress < target) {
        m_nShownProgress += 10;
        SetProgress(m_nShownProgress);
    }
    return 0;
}

LRESULT CMainFrame::OnInstallFinished(WPARAM wParam, LPARAM lParam) {
    // The worker posts this message just before it returns, so the wait is short. Stop also frees
    // the thread handle, without which the next Start would refuse.
    m_installer->Stop();
    m_installing = false;
    if (wParam == 1) {
        OnInstalled();
        return 0;
    }
    SetControlText(L"static_install_wnd_build_process_type", L"安装未完成");
    SetControlDisabled(L"btn_install_sysbtns_close", false);
    Tell(FailureText(lParam));
    return 0;
}

void CMainFrame::OnInstalled() {
    // The terminal starts from its own folder. The archive always carries it; should the file be
    // missing after all (a damaged archive), the wizard just ends instead of failing to start it.
    if (::GetFileAttributesW(JoinPath(m_installPath, kProgramFile).c_str()) != INVALID_FILE_ATTRIBUTES)
        StartProgram(m_installPath, kProgramFile);
    ::PostQuitMessage(0);
}
