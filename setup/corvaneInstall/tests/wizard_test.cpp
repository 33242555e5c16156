// The install wizard driven as a user would, through the skin's test API: its pages, the
// agreement box, the folder choice, progress, the end of a good and of a failed installation,
// and the reinstall page after an earlier installation. Messages for the user are recorded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InstallManifest.h"
#include "InstallPaths.h"
#include "InstallWizard.h"
#include "resource.h"
#include "screenshot.h"
#include "testkit.h"
#include "timer_script.h"

namespace {

// Stands in for the real frame so that success becomes a flag: the override replaces the base
// handler, whose own work therefore does not run in these tests.
class TestFrame : public CMainFrame {
public:
    bool installed = false;
protected:
    void OnInstalled() override { installed = true; }
};

class WizardTest : public ::testing::Test {
protected:
    // The skin is loaded once for the suite and handed to the frame class before a test opens a
    // window; it is released only after the last test has torn its window down.
    static void SetUpTestSuite() {
        skin_ = LoadInstallSkin();
        ASSERT_NE(nullptr, skin_) << testing::PrintToString(std::wstring(SkinGetLastError()));
        CInstallFrame::SetSkin(skin_);
    }
    static void TearDownTestSuite() { ReleaseStyle(skin_); }
    static HSKINSTYLE skin_;

    testkit::TempHome home;
    // The process id keeps two test runs at the same time from sharing a key.
    std::wstring testKey = L"Software\\corvane_wizard_test_" + std::to_wstring(::GetCurrentProcessId());
    RegistryPlace place{HKEY_CURRENT_USER, testKey + L"\\Product", testKey + L"\\Uninstall"};
    // Filled by the message sink in the order the messages are raised. WaitForEnd takes a first
    // entry as the end of a failed installation.
    std::vector<std::wstring> told;
    // Not owned by the fixture, since destroying the window deletes the frame. A test that
    // destroys the window itself opens another one, which replaces this pointer.
    TestFrame* frame = nullptr;

    // Both settings are static and reach the frame only if they are made before Open, because the
    // frame looks at the registry places while it loads.
    void SetUp() override {
        CMainFrame::SetRegistryPlaces({place});
        CInstallFrame::SetMessageSink([this](HWND, const wchar_t* text) { told.push_back(text); });
    }
    void TearDown() override {
        if (frame && frame->m_hWnd) frame->DestroyWindow();   // deletes the frame
        // The sink captures this fixture, so it must not outlive it. It is dropped after the
        // window, which may still raise a message while it closes.
        CInstallFrame::SetMessageSink(nullptr);
        ::RegDeleteTreeW(HKEY_CURRENT_USER, testKey.c_str());
        ::RegDeleteKeyW(HKEY_CURRENT_USER, testKey.c_str());
        // The tests share one thread and its queue, so a WM_QUIT left by this window would
        // otherwise reach the next test's message loop.
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {}
    }
    void Open(bool shown = false) {
        frame = new TestFrame;
        ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
        // Points shortcuts and data into the temporary home before a test can click its way into
        // an installation, so the user's real desktop is left alone.
        frame->Installer().SetFolders(home.File(L"Desktop"), home.File(L"Programs"), home.File(L"AppData\\corvane"));
        if (shown) ::ShowWindow(frame->m_hWnd, SW_SHOWNOACTIVATE);
    }
    // A missing control is recorded as a failure, and null is returned. The helpers below accept
    // that null; tests that use the result directly need the control to exist.
    SkinPlugin* Find(const wchar_t* name) {
        SkinPlugin* control = SkinTest_FindControl(frame->m_hWnd, name);
        EXPECT_NE(nullptr, control) << testing::PrintToString(std::wstring(name));
        return control;
    }
    void Click(const wchar_t* name) {
        if (SkinPlugin* control = Find(name)) SkinTest_Click(control);
    }
    // A missing control also gives false, so for EXPECT_FALSE it is the failure recorded by Find
    // that reveals a wrong name.
    bool Disabled(const wchar_t* name) {
        SkinControlInfo info{};
        SkinPlugin* control = Find(name);
        return control && SkinTest_GetInfo(control, &info) && info.disabled;
    }
    bool Visible(const wchar_t* name) {
        SkinPlugin* control = Find(name);
        return control && control->IsShown();
    }
    // Pumps messages until success or a first message to the user, whichever comes first, then
    // handles what is still queued so that late updates are in place before the checks. A timeout
    // here leaves only this helper; the calling test goes on.
    void WaitForEnd() {
        ASSERT_TRUE(testkit::PumpUntil([&] { return frame->installed || !told.empty(); }, 30000));
        testkit::PumpPending();
    }
};

HSKINSTYLE WizardTest::skin_ = nullptr;

TEST_F(WizardTest, FirstRunShowsTheFirstPageAndTheAgreementGatesTheButtons) {
    Open();
    EXPECT_EQ(PAGE_FIRST, frame->CurrentPage());
    EXPECT_TRUE(Visible(L"layout_install_type_build_first"));
    EXPECT_FALSE(Visible(L"layout_install_type_build_process"));
    // The box starts checked, so the first click below withdraws the agreement and the second
    // gives it back.
    EXPECT_EQ(1, Find(L"checkbox_install_wnd_accept_agreement")->GetCheck());
    EXPECT_FALSE(Disabled(L"btn_install_one_key_install"));

    Click(L"checkbox_install_wnd_accept_agreement");
    EXPECT_TRUE(Disabled(L"btn_install_one_key_install"));
    EXPECT_TRUE(Disabled(L"btn_install_wnd_custom"));
    Click(L"checkbox_install_wnd_accept_agreement");
    EXPECT_FALSE(Disabled(L"btn_install_one_key_install"));
    EXPECT_FALSE(Disabled(L"btn_install_wnd_custom"));

    Click(L"btn_install_wnd_custom");
    EXPECT_EQ(PAGE_CHOOSE, frame->CurrentPage());
    EXPECT_STREQ(L"C:\\Program Files\\corvane", Find(L"edit_install_wnd_path")->GetText());
    Click(L"btn_install_return");
    EXPECT_EQ(PAGE_FIRST, frame->CurrentPage());
}

TEST_F(WizardTest, CustomInstallGoesIntoAFolderOfItsOwnAndClimbsToTheEnd) {
    Open();
    std::wstring chosen = home.File(L"My corvane files");
    ASSERT_TRUE(CreateFolderChain(chosen));
    Click(L"btn_install_wnd_custom");
    // The text ends in two backslashes, and the last folder already has the product's name in it.
    // The result must still be `My corvane files\corvane`: one separator, and a folder of its own.
    Find(L"edit_install_wnd_path")->SetText((chosen + L"\\\\").c_str());
    Click(L"checkbox_install_wnd_create_shortcut");   // no desktop shortcut
    Click(L"btn_install_begin_create");

    // Looked at before WaitForEnd pumps messages, while the page still shows a running
    // installation and closing is blocked.
    EXPECT_EQ(PAGE_PROCESS, frame->CurrentPage());
    EXPECT_TRUE(Disabled(L"btn_install_sysbtns_close"));
    EXPECT_STREQ(L"正在安装...", Find(L"static_install_wnd_build_process_type")->GetText());
    WaitForEnd();
    // WaitForEnd also returns when a message was told, so success needs both checks: no message,
    // and the flag set.
    EXPECT_TRUE(told.empty()) << testing::PrintToString(told.empty() ? L"" : told[0]);
    EXPECT_TRUE(frame->installed);
    EXPECT_EQ(100, frame->ShownProgress());
    EXPECT_EQ(100, Find(L"progress_install_wnd_process")->GetCheck());
    EXPECT_STREQ(L"完成：100%", Find(L"static_install_wnd_build_process_precent")->GetText());

    std::wstring install = chosen + L"\\corvane";
    EXPECT_STREQ(install.c_str(), frame->InstallPath());
    EXPECT_TRUE(HasManifest(install));
    EXPECT_EQ("stand-in for the terminal program\n", testkit::ReadFileBytes(install + L"\\corvane.exe"));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(home.File(L"Desktop\\Corvane贵金属.lnk").c_str()));
    ProductInfo info;
    ASSERT_TRUE(ReadProductKey(place, &info));
    EXPECT_TRUE(info.installedBefore);
    EXPECT_EQ(install, info.installPath);
    EXPECT_EQ(L"Corvane贵金属", info.appName);
}

TEST_F(WizardTest, AnEarlierInstallationOpensTheReinstallPage) {
    std::wstring install = home.File(L"Apps\\corvane");
    // Written before Open because the frame picks its opening page from this key. The test creates
    // no such folder, so the key alone is enough to bring up the reinstall page.
    ASSERT_TRUE(WriteProductKey(place, install));
    Open();
    EXPECT_EQ(PAGE_COVERAGE, frame->CurrentPage());
    EXPECT_STREQ(install.c_str(), Find(L"static_install_wnd_installed_path")->GetText());
    Click(L"btn_install_one_key_break_install");
    WaitForEnd();
    EXPECT_TRUE(frame->installed);
    EXPECT_TRUE(HasManifest(install));
}

TEST_F(WizardTest, AFolderThatCannotBeMadeIsToldAndNothingStarts) {
    Open();
    ASSERT_TRUE(CreateFolderChain(home.File(L"blocked")));
    // The chosen folder exists, but the name `corvane` inside it is taken by a file, so the
    // installation folder cannot be created there.
    HANDLE file = ::CreateFileW(home.File(L"blocked\\corvane").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ::CloseHandle(file);
    Click(L"btn_install_wnd_custom");
    Find(L"edit_install_wnd_path")->SetText(home.File(L"blocked").c_str());
    Click(L"btn_install_begin_create");
    // There is no WaitForEnd before this check: the refusal must come during the click itself,
    // before an installation is started.
    ASSERT_EQ(1u, told.size());
    EXPECT_EQ(L"创建安装目录错误，请重新选择安装路径!", told[0]);
    EXPECT_EQ(PAGE_CHOOSE, frame->CurrentPage());
    EXPECT_FALSE(frame->Installing());
    EXPECT_FALSE(Disabled(L"btn_install_sysbtns_close"));
}

TEST_F(WizardTest, AFailedInstallationIsToldAndTheWindowCanCloseAgain) {
    Open();
    // This module carries no installation kit, so the folder is accepted and the failure comes
    // from the installation itself, not from the choice of path.
    frame->Installer().SetResourceModule(::GetModuleHandleW(L"kernel32.dll"));
    Click(L"btn_install_wnd_custom");
    Find(L"edit_install_wnd_path")->SetText(home.File(L"Apps").c_str());
    Click(L"btn_install_begin_create");
    WaitForEnd();
    ASSERT_EQ(1u, told.size());
    EXPECT_FALSE(frame->installed);
    EXPECT_FALSE(frame->Installing());
    EXPECT_FALSE(Disabled(L"btn_install_sysbtns_close"));
    EXPECT_STREQ(L"安装未完成", Find(L"static_install_wnd_build_process_type")->GetText());
}

TEST_F(WizardTest, EachFailureNamesItsOwnCause) {
    Open();
    const LPARAM failures[] = {INSTALL_E_RESOURCE, INSTALL_E_KIT_WRITE, INSTALL_E_ARCHIVE, INSTALL_E_FILES,
                               INSTALL_E_ARCHIVE_ENTRIES};
    // SendMessageW to a window of the same thread runs the handler before it returns, so the
    // messages are recorded in array order and told[4] belongs to INSTALL_E_ARCHIVE_ENTRIES.
    for (LPARAM failure : failures) ::SendMessageW(frame->m_hWnd, WM_INSTALL_FINISHED, 0, failure);
    ASSERT_EQ(5u, told.size());
    for (size_t i = 0; i < told.size(); ++i)
        for (size_t j = i + 1; j < told.size(); ++j) EXPECT_NE(told[i], told[j]) << i << " and " << j;
    // Entries the archive refuses are a damaged download, not files held by another program.
    EXPECT_NE(std::wstring::npos, told[4].find(L"安装文件")) << testing::PrintToString(told[4]);
    EXPECT_EQ(std::wstring::npos, told[4].find(L"占用")) << testing::PrintToString(told[4]);
}

// The agreement dialog is modal: a step running inside its loop reads it and closes it.
TEST_F(WizardTest, TheAgreementShowsItsText) {
    Open();
    std::wstring text;
    testkit::TimerScript script([&] {
        // `#32770` is the window class of standard Windows dialogs; the title singles out the
        // agreement.
        HWND dialog = ::FindWindowW(L"#32770", L"用户协议");
        ASSERT_NE(nullptr, dialog);
        wchar_t buffer[4096] = {};
        ::GetDlgItemTextW(dialog, IDC_AGREEMENT_TEXT, buffer, 4096);
        // The text is copied out while the dialog still exists. IDOK is then posted, not sent, so
        // this step can return before the dialog ends.
        text = buffer;
        ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    Click(L"btn_install_wnd_user_agreement");   // returns once the dialog has closed
    EXPECT_EQ(1u, script.started());
    EXPECT_NE(std::wstring::npos, text.find(L"用户协议"));
    EXPECT_NE(std::wstring::npos, text.find(L"不构成任何投资建议"));
    EXPECT_EQ(PAGE_FIRST, frame->CurrentPage());
}

TEST_F(WizardTest, WithoutRightsForTheMachineKeyTheUserKeyIsUsedAndSaid) {
    // A root that cannot be written stands for HKEY_LOCAL_MACHINE without administrator rights.
    RegistryPlace machine{reinterpret_cast<HKEY>((ULONG_PTR)0x7654), place.productKey, place.uninstallKey};
    // Replaces the list from SetUp and must come before Open, which decides whether the note is
    // shown. The order matters: the first place refuses the write, so the installation falls back
    // to the second, which is read below.
    CMainFrame::SetRegistryPlaces({machine, place});
    Open();
    EXPECT_TRUE(Visible(L"static_install_wnd_admin_note"));
    EXPECT_NE(std::wstring::npos, std::wstring(Find(L"static_install_wnd_admin_note")->GetText()).find(L"管理员"));
    Click(L"btn_install_wnd_custom");
    Find(L"edit_install_wnd_path")->SetText(home.File(L"Apps").c_str());
    Click(L"btn_install_begin_create");
    WaitForEnd();
    EXPECT_TRUE(frame->installed);
    ProductInfo info;
    ASSERT_TRUE(ReadProductKey(place, &info));
    EXPECT_EQ(home.File(L"Apps\\corvane"), info.installPath);
    HKEY entry;
    ASSERT_EQ(ERROR_SUCCESS, ::RegOpenKeyExW(HKEY_CURRENT_USER, place.uninstallKey.c_str(), 0, KEY_READ, &entry));
    ::RegCloseKey(entry);
}

TEST_F(WizardTest, WithRightsNoNoteIsShown) {
    Open();
    // SetUp gives only a place under HKEY_CURRENT_USER, which can be written, so there is no
    // fallback to explain.
    EXPECT_FALSE(Visible(L"static_install_wnd_admin_note"));
}

// Pictures of the wizard's pages for docs/screens (scripts/screens -R setup).
TEST_F(WizardTest, PicturesOfThePages) {
    Open(true);
    // Pending messages are handled first so that the page is painted before it is captured. A
    // picture that fails is recorded without stopping the rest.
    auto shoot = [&](const wchar_t* name) {
        testkit::PumpPending();
        EXPECT_TRUE(testkit::SaveDocsScreenshot(frame->m_hWnd, name, testkit::ShotArea::kClient))
            << testing::PrintToString(std::wstring(name));
    };
    shoot(L"setup_1_first");
    Click(L"btn_install_wnd_custom");
    shoot(L"setup_2_choose");
    // The page and the value are set directly, with no installation running, so the picture stays
    // at 60.
    frame->ShowPage(PAGE_PROCESS);
    frame->SetProgress(60);
    shoot(L"setup_4_process");
    // The opening page is chosen while a frame loads, so each further state needs its registry
    // content first and then a new frame.
    frame->DestroyWindow();
    ASSERT_TRUE(WriteProductKey(place, L"D:\\Apps\\corvane"));
    Open(true);
    shoot(L"setup_3_coverage");
    frame->DestroyWindow();
    ::RegDeleteTreeW(HKEY_CURRENT_USER, testKey.c_str());
    // With the key removed the first page opens again, and the unwritable first place makes the
    // note appear on it.
    CMainFrame::SetRegistryPlaces({RegistryPlace{reinterpret_cast<HKEY>((ULONG_PTR)0x7654), L"x", L"y"}, place});
    Open(true);
    shoot(L"setup_1_first_without_admin");
}

}  // namespace
