// Installs and removes the product as a user would, in a Wine prefix of its own (end_to_end.sh
// makes a fresh one): runs corvane_setup.exe, drives the wizard that appears, checks what the
// installation left on the machine, then runs the uninstaller from the system's list of
// programs and checks what stayed.
//
// The wizard runs in another process, so the skin's test API cannot reach its controls. The
// driver loads the same install skin into a hidden window of its own of the same size, shows
// the same page there, reads the control's rectangle with the test API and clicks the real
// window at that place. The path edit is a real EDIT child and gets its text directly.
//
// Usage: setup_e2e_tests.exe <corvane_setup.exe>
#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "InstallFrame.h"
#include "InstallManifest.h"
#include "InstallPaths.h"
#include "ProductRegistry.h"
#include "TestFiles.h"
#include "testkit.h"

namespace {

std::wstring g_setupProgram;
const DWORD kProcessTimeoutMs = 120000;

std::wstring ReadMachineText(const std::wstring& key, const wchar_t* name) {
    wchar_t value[MAX_PATH] = {};
    DWORD size = sizeof(value) - sizeof(wchar_t);
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return L"<missing>";
    return value;
}

std::wstring ShortcutTarget(const std::wstring& path) {
    std::wstring target;
    IShellLinkW* link = nullptr;
    if (SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, (void**)&link))) {
        IPersistFile* file = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, (void**)&file))) {
            wchar_t text[MAX_PATH] = {};
            if (SUCCEEDED(file->Load(path.c_str(), STGM_READ)) && SUCCEEDED(link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH)))
                target = text;
            file->Release();
        }
        link->Release();
    }
    return target;
}

// The visible top-level window of class "installWnd", or null.
HWND FindWizard() {
    HWND found = nullptr;
    for (HWND w = ::FindWindowW(kInstallWindowClass, nullptr); w; w = ::FindWindowExW(nullptr, w, kInstallWindowClass, nullptr))
        if (::IsWindowVisible(w)) found = w;
    return found;
}

// A hidden copy of the wizard's window in this process, to learn where its controls are.
class Mirror {
public:
    explicit Mirror(const std::wstring& skinFile) : skin_(LoadStyleW(skinFile.c_str())) {
        RegisterInstallWindowClass(::GetModuleHandleW(nullptr));
        if (skin_) {
            hwnd_ = ::CreateWindowExW(0, kInstallWindowClass, L"mirror", WS_POPUP, 0, 0, 620, 420, nullptr, nullptr, nullptr, nullptr);
            WindowManager_Attach(skin_, hwnd_, kInstallSkinWindow);
        }
    }
    ~Mirror() {
        if (hwnd_) ::DestroyWindow(hwnd_);
        if (skin_) ReleaseStyle(skin_);
    }
    bool Ready() const { return hwnd_ != nullptr; }
    void ShowPage(int page) {
        for (int i = 0; i < PAGE_COUNT; ++i) Plugin_SetVisible(GetPluginByName(hwnd_, kPageLayouts[i]), i == page);
    }
    // Clicks the control in the real window at the place it has in the copy.
    bool Click(HWND wizard, const wchar_t* name) {
        SkinPlugin* control = SkinTest_FindControl(hwnd_, name);
        SkinControlInfo info{};
        if (!control || !SkinTest_GetInfo(control, &info)) return false;
        LPARAM at = MAKELPARAM((info.rect.left + info.rect.right) / 2, (info.rect.top + info.rect.bottom) / 2);
        ::PostMessageW(wizard, WM_MOUSEMOVE, 0, at);
        ::PostMessageW(wizard, WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::PostMessageW(wizard, WM_LBUTTONUP, 0, at);
        return true;
    }
private:
    HSKINSTYLE skin_;
    HWND hwnd_ = nullptr;
};

struct Wizard {
    HWND hwnd = nullptr;
    quor::unique_kernel process;
};

Wizard WaitForWizard() {
    Wizard wizard;
    testkit::PumpUntil([&] { return (wizard.hwnd = FindWizard()) != nullptr; }, kProcessTimeoutMs);
    if (wizard.hwnd) {
        DWORD pid = 0;
        ::GetWindowThreadProcessId(wizard.hwnd, &pid);
        wizard.process.reset(::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    }
    return wizard;
}

bool WaitForExit(HANDLE process, DWORD* exitCode = nullptr) {
    bool ended = testkit::PumpUntil([&] { return ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }, kProcessTimeoutMs);
    if (ended && exitCode) ::GetExitCodeProcess(process, exitCode);
    return ended;
}

// Starts a command line as the system's list of programs or a shortcut would.
quor::unique_kernel StartCommand(std::wstring commandLine) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        std::printf("CreateProcess failed with error %lu: %ls\n", ::GetLastError(), commandLine.c_str());
        return quor::unique_kernel();
    }
    ::CloseHandle(info.hThread);
    return quor::unique_kernel(info.hProcess);
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override { ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    void TearDown() override { ::CoUninitialize(); }

    std::wstring kit = DefaultKitFolder();
    std::wstring desktop = ShellFolder(CSIDL_DESKTOPDIRECTORY);
    std::wstring menu = JoinPath(ShellFolder(CSIDL_PROGRAMS), L"Corvane贵金属");
    std::wstring uninstallKey = kUninstallKeyPath;

    // corvane_setup.exe unpacks the kit and starts the wizard; returns the wizard.
    Wizard StartSetup() {
        DWORD exitCode = 99;
        quor::unique_kernel setup = StartCommand(L"\"" + g_setupProgram + L"\"");
        EXPECT_TRUE(setup && WaitForExit(setup.get(), &exitCode));
        EXPECT_EQ(0u, exitCode);
        EXPECT_TRUE(HasManifest(kit));
        EXPECT_TRUE(Exists(JoinPath(kit, L"corvaneInstall.exe")));
        EXPECT_FALSE(Exists(JoinPath(kit, L"corvane_setup.zip")));
        Wizard wizard = WaitForWizard();
        EXPECT_NE(nullptr, wizard.hwnd);
        return wizard;
    }

    // Runs the setup and clicks `button` on the wizard's first page.
    Wizard InstallWith(const wchar_t* button, std::unique_ptr<Mirror>* mirrorOut) {
        Wizard wizard = StartSetup();
        if (!wizard.hwnd) return wizard;
        auto mirror = std::make_unique<Mirror>(JoinPath(kit, kInstallSkinFile));
        EXPECT_TRUE(mirror->Ready());
        mirror->ShowPage(PAGE_FIRST);
        EXPECT_TRUE(mirror->Click(wizard.hwnd, button));
        *mirrorOut = std::move(mirror);
        return wizard;
    }

    void Uninstall(bool clearUserData) {
        std::wstring command = ReadMachineText(uninstallKey, L"UninstallString");
        ASSERT_EQ(L"\"" + JoinPath(kit, L"uninstall.exe") + L"\"", command);
        ASSERT_TRUE(StartCommand(command));
        Wizard wizard = WaitForWizard();
        ASSERT_NE(nullptr, wizard.hwnd);
        Mirror mirror(JoinPath(kit, kInstallSkinFile));
        ASSERT_TRUE(mirror.Ready());
        mirror.ShowPage(PAGE_UNINSTALL);
        if (clearUserData) {
            ASSERT_TRUE(mirror.Click(wizard.hwnd, L"checkbox_clear_user_data"));
        }
        ASSERT_TRUE(mirror.Click(wizard.hwnd, L"btn_install_uninstall_config"));
        // The removal runs inside that click; the finish page is up before the next message.
        mirror.ShowPage(PAGE_FINISH);
        ASSERT_TRUE(mirror.Click(wizard.hwnd, L"btn_install_finish_uninstall"));
        ASSERT_TRUE(WaitForExit(wizard.process.get()));
    }

    void ExpectInstalledAt(const std::wstring& install) {
        EXPECT_TRUE(HasManifest(install));
        for (const wchar_t* file : {L"quorguibase.dll", L"mfcshim.dll", L"quormemoryfactory.dll", L"quorzipunit.dll"})
            EXPECT_TRUE(Exists(JoinPath(install, file))) << testing::PrintToString(std::wstring(file));
        EXPECT_TRUE(::GetFileAttributesW(JoinPath(install, L"log").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
        EXPECT_EQ(L"1", ReadMachineText(kProductKeyPath, L"bFirstRun"));
        EXPECT_EQ(install, ReadMachineText(kProductKeyPath, L"installPath"));
        EXPECT_EQ(L"Corvane贵金属", ReadMachineText(kProductKeyPath, L"appName"));
        EXPECT_EQ(L"Corvane贵金属", ReadMachineText(uninstallKey, L"DisplayName"));
        EXPECT_EQ(JoinPath(install, L"corvane.exe"), ReadMachineText(uninstallKey, L"DisplayIcon"));
        std::wstring program = JoinPath(install, L"corvane.exe");
        EXPECT_EQ(0, _wcsicmp(program.c_str(), ShortcutTarget(JoinPath(menu, L"Corvane贵金属.lnk")).c_str()));
        EXPECT_EQ(0, _wcsicmp(JoinPath(kit, L"uninstall.exe").c_str(),
                              ShortcutTarget(JoinPath(menu, L"卸载Corvane贵金属.lnk")).c_str()));
        EXPECT_TRUE(Exists(JoinPath(kit, L"uninstall.exe")));
        EXPECT_FALSE(Exists(JoinPath(kit, L"corvane_install.zip")));
        ExpectTerminalStarts(install);
    }

    // The installer's last page starts the installed terminal: its login dialog comes up, and
    // closing the dialog ends the program (so that the uninstaller finds nothing running).
    void ExpectTerminalStarts(const std::wstring& install) {
        std::wstring program = JoinPath(install, L"corvane.exe");
        ASSERT_TRUE(Exists(program)) << "the archive carries the terminal";
        HWND login = nullptr;
        EXPECT_TRUE(testkit::PumpUntil([&] { return (login = FindLoginDialog(program)) != nullptr; }, kProcessTimeoutMs))
            << "no login dialog of " << testing::PrintToString(program);
        if (!login) return;
        DWORD pid = 0;
        ::GetWindowThreadProcessId(login, &pid);
        quor::unique_kernel terminal(::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
        ::PostMessageW(login, WM_CLOSE, 0, 0);
        EXPECT_TRUE(terminal && WaitForExit(terminal.get()));
    }

    // The visible login dialog ("Corvane 登录") of a process running `program`, or null.
    static HWND FindLoginDialog(const std::wstring& program) {
        struct Search {
            const std::wstring* program;
            HWND found;
        } search = {&program, nullptr};
        ::EnumWindows(
            [](HWND hwnd, LPARAM param) -> BOOL {
                auto* s = reinterpret_cast<Search*>(param);
                wchar_t title[64] = {};
                ::GetWindowTextW(hwnd, title, 64);
                if (!::IsWindowVisible(hwnd) || wcscmp(title, L"Corvane 登录") != 0) return TRUE;
                DWORD pid = 0;
                ::GetWindowThreadProcessId(hwnd, &pid);
                quor::unique_kernel process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
                wchar_t image[MAX_PATH] = {};
                DWORD size = MAX_PATH;
                if (process && ::QueryFullProcessImageNameW(process.get(), 0, image, &size) &&
                    _wcsicmp(image, s->program->c_str()) == 0) {
                    s->found = hwnd;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    void ExpectRemoved() {
        EXPECT_EQ(L"<missing>", ReadMachineText(kProductKeyPath, L"installPath"));
        EXPECT_EQ(L"<missing>", ReadMachineText(uninstallKey, L"DisplayName"));
        EXPECT_FALSE(Exists(JoinPath(desktop, L"Corvane贵金属.lnk")));
        EXPECT_FALSE(Exists(menu));
        EXPECT_TRUE(Exists(JoinPath(kit, L"uninstall.exe")));
        EXPECT_FALSE(Exists(JoinPath(kit, L"corvaneInstall.exe")));
        EXPECT_FALSE(Exists(JoinPath(kit, L"corvane_install_skin")));
    }
};

TEST_F(EndToEnd, CustomInstallThenUninstallKeepingUserData) {
    std::wstring chosen = JoinPath(ShellFolder(CSIDL_PERSONAL), L"My corvane files");
    ASSERT_TRUE(CreateFolderChain(chosen));
    ASSERT_TRUE(WriteTextFile(JoinPath(chosen, L"notes.txt"), "mine"));
    std::wstring install = JoinPath(chosen, L"corvane");

    std::unique_ptr<Mirror> mirror;
    Wizard wizard = InstallWith(L"btn_install_wnd_custom", &mirror);
    ASSERT_NE(nullptr, wizard.hwnd);
    HWND edit = nullptr;
    ASSERT_TRUE(testkit::PumpUntil([&] {
        edit = ::FindWindowExW(wizard.hwnd, nullptr, L"Edit", nullptr);
        return edit && ::IsWindowVisible(edit);
    }, kProcessTimeoutMs));
    ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(chosen.c_str()));
    mirror->ShowPage(PAGE_CHOOSE);
    ULONGLONG started = ::GetTickCount64();
    ASSERT_TRUE(mirror->Click(wizard.hwnd, L"btn_install_begin_create"));
    DWORD exitCode = 99;
    ASSERT_TRUE(WaitForExit(wizard.process.get(), &exitCode));
    std::printf("figure: install time %llu ms (from the click to the wizard's end)\n",
                (unsigned long long)(::GetTickCount64() - started));
    EXPECT_EQ(0u, exitCode);

    ExpectInstalledAt(install);
    EXPECT_EQ(0, _wcsicmp(JoinPath(install, L"corvane.exe").c_str(),
                          ShortcutTarget(JoinPath(desktop, L"Corvane贵金属.lnk")).c_str()));

    // What the terminal makes while it is used.
    ASSERT_TRUE(CreateFolderChain(JoinPath(install, L"alice\\config")));
    ASSERT_TRUE(WriteTextFile(JoinPath(install, L"alice\\config\\custom.data"), "watch list"));
    ASSERT_TRUE(WriteTextFile(JoinPath(install, L"log\\20240102.log"), "log"));

    Uninstall(false);
    ExpectRemoved();
    EXPECT_FALSE(Exists(JoinPath(install, L"quorguibase.dll")));
    EXPECT_FALSE(HasManifest(install));
    EXPECT_TRUE(Exists(JoinPath(install, L"alice\\config\\custom.data")));
    EXPECT_TRUE(Exists(JoinPath(install, L"log\\20240102.log")));
    EXPECT_TRUE(Exists(JoinPath(chosen, L"notes.txt")));
}

TEST_F(EndToEnd, OneKeyInstallThenUninstallWithUserData) {
    std::wstring install = L"C:\\Program Files\\corvane";
    std::unique_ptr<Mirror> mirror;
    Wizard wizard = InstallWith(L"btn_install_one_key_install", &mirror);
    ASSERT_NE(nullptr, wizard.hwnd);
    ASSERT_TRUE(WaitForExit(wizard.process.get()));
    ExpectInstalledAt(install);

    ASSERT_TRUE(WriteTextFile(JoinPath(install, L"log\\20240103.log"), "log"));
    Uninstall(true);
    ExpectRemoved();
    EXPECT_FALSE(Exists(install));
    EXPECT_TRUE(Exists(L"C:\\Program Files"));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: setup_e2e_tests.exe <corvane_setup.exe>\n");
        return 2;
    }
    g_setupProgram = argv[1];
    return RUN_ALL_TESTS();
}
