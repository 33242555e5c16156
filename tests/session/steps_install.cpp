#include "steps_install.h"

#include <map>

#include "InstallManifest.h"
#include "InstallPaths.h"
#include "ProductRegistry.h"
#include "steps_charts.h"

namespace {

const wchar_t kRunningBeforeInstall[] = L"系统检测到程序正在运行，请退出程序后安装!";
const wchar_t kRunningBeforeUninstall[] = L"系统检测到程序正在运行，请退出程序后卸载!";

// A file as the disk has it: size and time of its last writing.
struct Stamp {
    ULONGLONG size = 0, written = 0;
    bool operator==(const Stamp& o) const { return size == o.size && written == o.written; }
};
using Stamps = std::map<std::wstring, Stamp>;

void CollectStamps(const std::wstring& root, const std::wstring& below, Stamps* out) {
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW(Join(Join(root, below), L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring relative = below.empty() ? name : Join(below, name);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            CollectStamps(root, relative, out);
            continue;
        }
        Stamp& stamp = (*out)[relative];
        stamp.size = (ULONGLONG)found.nFileSizeHigh << 32 | found.nFileSizeLow;
        stamp.written = (ULONGLONG)found.ftLastWriteTime.dwHighDateTime << 32 | found.ftLastWriteTime.dwLowDateTime;
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

Stamps InstallFolderNow() {
    Stamps all;
    CollectStamps(kInstall, L"", &all);
    return all;
}

// The files the installation put into the install folder (its install list's file entries).
std::vector<std::wstring> ProgramFiles() {
    std::vector<std::wstring> files;
    for (const std::wstring& entry : ReadManifest(kInstall))
        if (!entry.empty() && entry.back() != L'\\') files.push_back(entry);
    return files;
}

// The part of `all` that is, or is not, among the program's files.
Stamps Part(const Stamps& all, const std::vector<std::wstring>& programFiles, bool programs) {
    Stamps part;
    for (const auto& file : all) {
        bool listed = false;
        for (const std::wstring& p : programFiles) listed = listed || _wcsicmp(p.c_str(), file.first.c_str()) == 0;
        if (listed == programs) part.insert(file);
    }
    return part;
}

std::string Names(const Stamps& files) {
    std::string text;
    for (const auto& file : files) text += " " + std::string(file.first.begin(), file.first.end());
    return text;
}

// The uninstaller's command line in the system's list of programs ("" when not listed), of the
// machine or, for a setup without the rights for it, of the user.
std::wstring UninstallCommand() {
    for (const RegistryPlace& place : {MachinePlace(), UserPlace()}) {
        wchar_t value[MAX_PATH] = {};
        DWORD size = sizeof value - sizeof(wchar_t);
        if (::RegGetValueW(place.root, place.uninstallKey.c_str(), L"UninstallString", RRF_RT_REG_SZ, nullptr, value,
                           &size) == ERROR_SUCCESS)
            return value;
    }
    return L"";
}

bool ProductKnown() {
    ProductInfo info;
    return ReadProductKey(MachinePlace(), &info) || ReadProductKey(UserPlace(), &info);
}

const std::wstring kMenuFolder = JoinPath(ShellFolder(CSIDL_PROGRAMS), kProductName);
std::wstring DesktopShortcut() { return JoinPath(ShellFolder(CSIDL_DESKTOPDIRECTORY), std::wstring(kProductName) + L".lnk"); }

// What the machine shows of the installation besides the install folder.
struct Registration {
    std::wstring uninstallCommand;
    bool productKey = false, desktopShortcut = false, menuFolder = false, uninstaller = false;
    static Registration Now() {
        Registration r;
        r.uninstallCommand = UninstallCommand();
        r.productKey = ProductKnown();
        r.desktopShortcut = Exists(DesktopShortcut());
        r.menuFolder = Exists(kMenuFolder);
        r.uninstaller = Exists(JoinPath(DefaultKitFolder(), L"uninstall.exe"));
        return r;
    }
    bool operator==(const Registration& o) const {
        return uninstallCommand == o.uninstallCommand && productKey == o.productKey &&
               desktopShortcut == o.desktopShortcut && menuFolder == o.menuFolder && uninstaller == o.uninstaller;
    }
};

// A window of the installer or the uninstaller (both are "installWnd" frames) and its process.
struct InstallProgram {
    HWND window = nullptr;
    DWORD pid = 0;
    Handle process;
};

// Waits for the install frame to come up; `program` gets it and its process.
bool WaitForInstallWindow(InstallProgram* program) {
    if (!testkit::PumpUntil([&] {
            return (program->window = FindTopLevel(0, [](HWND w) {
                wchar_t cls[64] = {};
                ::GetClassNameW(w, cls, 64);
                return wcscmp(cls, kInstallWindowClass) == 0;
            })) != nullptr;
        }, kLong))
        return false;
    ::GetWindowThreadProcessId(program->window, &program->pid);
    program->process.h = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, program->pid);
    return program->process.h != nullptr;
}

// Clicks `control` of the install frame's page `page`: the install skin the setup unpacked into
// the kit folder, shown on a hidden frame of ours of the same size, says where it lies.
bool ClickOnPage(HWND frame, int page, const wchar_t* control) {
    HSKINSTYLE skin = LoadStyleW(JoinPath(DefaultKitFolder(), kInstallSkinFile).c_str());
    if (!skin) return false;
    RegisterInstallWindowClass(::GetModuleHandleW(nullptr));
    const SIZE size = ClientSize(frame);
    HWND probe = ::CreateWindowExW(0, kInstallWindowClass, L"mirror", WS_POPUP, 0, 0, size.cx, size.cy, nullptr,
                                   nullptr, nullptr, nullptr);
    WindowManager_Attach(skin, probe, kInstallSkinWindow);
    for (int i = 0; i < PAGE_COUNT; ++i) Plugin_SetVisible(GetPluginByName(probe, kPageLayouts[i]), i == page);
    SkinPlugin* found = SkinTest_FindControl(probe, control);
    SkinControlInfo info{};
    const bool placed = found && SkinTest_GetInfo(found, &info);
    ::DestroyWindow(probe);
    ReleaseStyle(skin);
    if (!placed) return false;
    const LPARAM at = MAKELPARAM((info.rect.left + info.rect.right) / 2, (info.rect.top + info.rect.bottom) / 2);
    ::PostMessageW(frame, WM_MOUSEMOVE, 0, at);
    ::PostMessageW(frame, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(frame, WM_LBUTTONUP, 0, at);
    return true;
}

std::wstring TextOf(HWND w) {
    wchar_t text[512] = {};
    DWORD_PTR copied = 0;
    ::SendMessageTimeoutW(w, WM_GETTEXT, 512, (LPARAM)text, SMTO_ABORTIFHUNG, 5000, &copied);
    return text;
}

// The message box of process `pid`: its text, once the box is up; it is then answered with OK.
std::wstring AnswerMessageBox(DWORD pid) {
    HWND box = nullptr;
    if (!testkit::PumpUntil([&] {
            return (box = FindTopLevel(pid, [](HWND w) {
                wchar_t cls[16] = {};
                ::GetClassNameW(w, cls, 16);
                return wcscmp(cls, L"#32770") == 0;
            })) != nullptr;
        }, kLong))
        return L"<no message>";
    std::wstring text;
    for (HWND c = ::GetWindow(box, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        wchar_t cls[16] = {};
        ::GetClassNameW(c, cls, 16);
        if (_wcsicmp(cls, L"Static") == 0) text += TextOf(c);
    }
    if (HWND ok = ::GetDlgItem(box, IDOK)) ::PostMessageW(ok, BM_CLICK, 0, 0);
    return text;
}

// The program has ended by itself, with exit code 0.
void ExpectEnds(const InstallProgram& program, const char* what) {
    ASSERT_TRUE(Ended(program.process.h)) << what << " does not end";
    DWORD code = 99;
    ::GetExitCodeProcess(program.process.h, &code);
    EXPECT_EQ(0u, code) << what;
}

// Starts the uninstaller as the system's list of programs does: its window on its first page.
void StartUninstaller(InstallProgram* program) {
    const std::wstring command = UninstallCommand();
    ASSERT_EQ(L"\"" + JoinPath(DefaultKitFolder(), L"uninstall.exe") + L"\"", command);
    Handle started;
    started.h = Start(command);
    ASSERT_NE(nullptr, started.h);
    ASSERT_TRUE(WaitForInstallWindow(program)) << "the uninstaller shows no window";
}

// Removes the product with the uninstaller, with or without the user's data, to its last page.
void Uninstall(bool clearUserData) {
    InstallProgram uninstaller;
    ASSERT_NO_FATAL_FAILURE(StartUninstaller(&uninstaller));
    if (clearUserData) {
        ASSERT_TRUE(ClickOnPage(uninstaller.window, PAGE_UNINSTALL, L"checkbox_clear_user_data"));
    }
    ASSERT_TRUE(ClickOnPage(uninstaller.window, PAGE_UNINSTALL, L"btn_install_uninstall_config"));
    // The removal runs inside that click: its last page is up before the next message.
    ASSERT_TRUE(ClickOnPage(uninstaller.window, PAGE_FINISH, L"btn_install_finish_uninstall"));
    ExpectEnds(uninstaller, "the uninstaller");
}

// corvane_setup.exe run: the install frame it starts.
void StartSetup(const std::wstring& setupProgram, InstallProgram* wizard) {
    Handle setup;
    setup.h = Start(L"\"" + setupProgram + L"\"");
    ASSERT_TRUE(setup.h && Ended(setup.h)) << "corvane_setup.exe does not end";
    ASSERT_TRUE(WaitForInstallWindow(wizard)) << "no install wizard";
}

// The installation is what it was: the program's files, the user's files and the registration.
struct Installation {
    std::string manifest;
    Stamps programFiles;
    std::map<std::wstring, std::string> usersOwn;
    Registration registration;
    static Installation Now() {
        Installation now;
        now.manifest = ReadFile(Join(kInstall, kManifestName));
        now.programFiles = Part(InstallFolderNow(), ProgramFiles(), true);
        now.usersOwn = UsersOwnFiles();
        now.registration = Registration::Now();
        return now;
    }
};

void ExpectUnchanged(const Installation& before, const char* after) {
    const Installation now = Installation::Now();
    EXPECT_EQ(before.manifest, now.manifest) << after;
    EXPECT_TRUE(before.programFiles == now.programFiles) << after << ": the program's files changed";
    EXPECT_TRUE(before.usersOwn == now.usersOwn) << after << ": the user's files changed";
    EXPECT_TRUE(before.registration == now.registration) << after << ": the registration changed";
}

}  // namespace

void InstallerAndUninstallerWaitForTheTerminal(Session& s, const std::wstring& setupProgram) {
    ASSERT_EQ(WAIT_TIMEOUT, ::WaitForSingleObject(s.terminal.h, 0)) << "the terminal is not running";
    const Installation before = Installation::Now();
    ASSERT_FALSE(before.programFiles.empty());
    ASSERT_TRUE(before.registration.productKey && !before.registration.uninstallCommand.empty());

    // The setup finds the product installed and offers to install it again; asked to, it says
    // the terminal runs, and ends.
    InstallProgram wizard;
    ASSERT_NO_FATAL_FAILURE(StartSetup(setupProgram, &wizard));
    ASSERT_TRUE(ClickOnPage(wizard.window, PAGE_COVERAGE, L"btn_install_one_key_reinstall"));
    EXPECT_EQ(kRunningBeforeInstall, AnswerMessageBox(wizard.pid));
    ExpectEnds(wizard, "the installer");
    ExpectUnchanged(before, "the installer");

    // The uninstaller, asked to remove the product, says the same, and ends.
    InstallProgram uninstaller;
    ASSERT_NO_FATAL_FAILURE(StartUninstaller(&uninstaller));
    ASSERT_TRUE(ClickOnPage(uninstaller.window, PAGE_UNINSTALL, L"btn_install_uninstall_config"));
    EXPECT_EQ(kRunningBeforeUninstall, AnswerMessageBox(uninstaller.pid));
    ExpectEnds(uninstaller, "the uninstaller");
    ExpectUnchanged(before, "the uninstaller");

    // The terminal goes on.
    EXPECT_EQ(WAIT_TIMEOUT, ::WaitForSingleObject(s.terminal.h, 0)) << "the terminal ended";
    DWORD_PTR answer = 0;
    EXPECT_TRUE(::SendMessageTimeoutW(s.frame, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 30000, &answer));
}

void UninstallKeepsTheUsersData(Session& s) {
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(s.terminal.h, 0)) << "the terminal still runs";
    const std::vector<std::wstring> programFiles = ProgramFiles();
    ASSERT_FALSE(programFiles.empty());
    const Stamps all = InstallFolderNow();
    // The user's data: everything in the install folder the installation did not put there
    // (the user's own folder with the watch list, drawings and indicator settings, the
    // program's settings, its caches and downloads).
    Stamps usersData = Part(all, programFiles, false);
    usersData.erase(kManifestName);   // the install list is the installation's, not the user's
    const std::map<std::wstring, std::string> usersOwn = UsersOwnFiles();
    ASSERT_TRUE(usersOwn.count(L"config\\optionalstock.conf")) << "no watch list among the user's files";
    ASSERT_TRUE(usersData.count(L"config\\corvane.conf")) << "no settings among the user's data";

    ASSERT_NO_FATAL_FAILURE(Uninstall(false));

    const Stamps left = InstallFolderNow();
    EXPECT_TRUE(Part(left, programFiles, true).empty()) << "program files stayed:" << Names(Part(left, programFiles, true));
    EXPECT_FALSE(Exists(Join(kInstall, kManifestName)));
    EXPECT_TRUE(left == usersData) << "the user's data is not as it was; before:" << Names(usersData)
                                   << "; after:" << Names(left);
    EXPECT_TRUE(usersOwn == UsersOwnFiles()) << "the user's own files changed";
    const Registration gone = Registration::Now();
    EXPECT_EQ(L"", gone.uninstallCommand);
    EXPECT_FALSE(gone.productKey);
    EXPECT_FALSE(gone.desktopShortcut);
    EXPECT_FALSE(gone.menuFolder);
    EXPECT_TRUE(gone.uninstaller) << "the uninstaller removed itself";
    EXPECT_FALSE(Exists(JoinPath(DefaultKitFolder(), L"corvaneInstall.exe")));
}

void InstallAgainThenUninstallWithTheUsersData(Session& s, const std::wstring& setupProgram) {
    const Stamps usersData = InstallFolderNow();
    ASSERT_FALSE(usersData.empty()) << "no user data kept";
    // Installed again: the product is unknown to the machine, so the wizard opens on its first
    // page; the one-key installation puts the program back beside the kept data.
    InstallProgram wizard;
    ASSERT_NO_FATAL_FAILURE(StartSetup(setupProgram, &wizard));
    ASSERT_TRUE(ClickOnPage(wizard.window, PAGE_FIRST, L"btn_install_one_key_install"));
    ExpectEnds(wizard, "the installer");
    EXPECT_TRUE(Exists(Join(kInstall, L"corvane.exe")));
    EXPECT_EQ(s.manifest, ReadFile(Join(kInstall, kManifestName)));
    const Stamps reinstalled = InstallFolderNow();
    for (const auto& file : usersData) {
        const auto now = reinstalled.find(file.first);
        EXPECT_TRUE(now != reinstalled.end() && now->second == file.second)
            << "the installation changed the user's " << std::string(file.first.begin(), file.first.end());
    }
    ASSERT_NO_FATAL_FAILURE(CloseTheTerminalTheInstallerStarted());

    // Removed with "clear user data": nothing of the install folder stays.
    ASSERT_NO_FATAL_FAILURE(Uninstall(true));
    EXPECT_FALSE(Exists(kInstall)) << "stayed:" << Names(InstallFolderNow());
    EXPECT_TRUE(Exists(L"C:\\Program Files"));
    const Registration gone = Registration::Now();
    EXPECT_EQ(L"", gone.uninstallCommand);
    EXPECT_FALSE(gone.productKey);
    EXPECT_FALSE(gone.desktopShortcut);
    EXPECT_FALSE(gone.menuFolder);
    EXPECT_TRUE(gone.uninstaller);
}
