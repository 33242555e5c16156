// The uninstaller's window: it opens on the removal page, cancels without touching anything,
// removes with or without the user's data as the box says, and ends on the finish page.
#include <gtest/gtest.h>

#include "InstallManifest.h"
#include "InstallPaths.h"
#include "KitUnpack.h"
#include "TestFiles.h"
#include "UninstallWizard.h"
#include "ZipBuilder.h"
#include "screenshot.h"
#include "testkit.h"

namespace {

// Gives each test a small installation in a temporary home and a new frame whose plan points
// there. The removal runs inside the click that starts it, so the tests look at the files and the
// page right after Click without waiting.
class UninstallWizardTest : public ::testing::Test {
protected:
    // The skin is loaded once and shared by the frames of all tests; it is released only after the
    // last of them.
    static void SetUpTestSuite() {
        skin_ = LoadInstallSkin();
        ASSERT_NE(nullptr, skin_);
        CInstallFrame::SetSkin(skin_);
    }
    static void TearDownTestSuite() { ReleaseStyle(skin_); }
    static HSKINSTYLE skin_;

    testkit::TempHome home;
    std::wstring install = home.File(L"Apps\\corvane");
    std::wstring kit = home.File(L"AppData\\corvane");
    CMainFrame* frame = nullptr;

    void SetUp() override {
        ASSERT_TRUE(CreateFolderChain(install));
        ASSERT_TRUE(CreateFolderChain(kit));
        ZipBuilder product;
        product.AddFile("corvane.exe", "program").AddFolder("log/");
        ASSERT_TRUE(product.WriteTo(install + L"\\p.zip"));
        UnpackArchive(install + L"\\p.zip", install);
        ASSERT_TRUE(CreateFolderChain(install + L"\\alice"));
        ASSERT_TRUE(WriteTextFile(install + L"\\alice\\custom.data", "mine"));

        std::wstring installCopy = install, kitCopy = kit, desktop = home.File(L"Desktop"), programs = home.File(L"Programs");
        // The captured values are local copies because the source is kept in a static that
        // outlives the fixture; naming the members here would capture `this` instead. The plan's
        // registry list stays empty, so no key is touched, and clearUserData is left for the box
        // to decide.
        CMainFrame::SetPlanSource([=] {
            UninstallPlan plan;
            plan.installPath = installCopy;
            plan.kitFolder = kitCopy;
            plan.appName = L"Corvane贵金属";
            plan.desktopFolder = desktop;
            plan.programsFolder = programs;
            return plan;
        });
        frame = new CMainFrame;
        ASSERT_TRUE(frame->LoadFrame(128, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
    }
    void TearDown() override {
        if (frame && frame->m_hWnd) frame->DestroyWindow();
        // The source is shared by all frames, so the next user of the class must not get this
        // test's folders.
        CMainFrame::SetPlanSource(PlanFromSystem);
        MSG msg;
        // A quit left in the thread's queue would make QuitPosted true in the next test before
        // anything was clicked.
        while (::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {}
    }
    // A failed ASSERT returns from Click only; the calling test goes on.
    void Click(const wchar_t* name) {
        SkinPlugin* control = SkinTest_FindControl(frame->m_hWnd, name);
        ASSERT_NE(nullptr, control) << testing::PrintToString(std::wstring(name));
        SkinTest_Click(control);
    }
    // Looks without removing, so the quit is still there for a later look and for TearDown to
    // clear.
    bool QuitPosted() {
        MSG msg;
        return ::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
    }
};

HSKINSTYLE UninstallWizardTest::skin_ = nullptr;

TEST_F(UninstallWizardTest, CancelChangesNothing) {
    EXPECT_EQ(PAGE_UNINSTALL, frame->CurrentPage());
    EXPECT_EQ(0, SkinTest_FindControl(frame->m_hWnd, L"checkbox_clear_user_data")->GetCheck());
    Click(L"btn_install_uninstall_cancle");
    EXPECT_TRUE(QuitPosted());
    EXPECT_TRUE(Exists(install + L"\\corvane.exe"));
}

TEST_F(UninstallWizardTest, RemovesTheProductAndKeepsUserDataByDefault) {
    Click(L"btn_install_uninstall_config");
    EXPECT_EQ(PAGE_FINISH, frame->CurrentPage());
    // The progress control gives its percentage as its check value.
    EXPECT_EQ(100, SkinTest_FindControl(frame->m_hWnd, L"progress_install_wnd_process")->GetCheck());
    SkinControlInfo info{};
    SkinTest_GetInfo(SkinTest_FindControl(frame->m_hWnd, L"btn_install_sysbtns_close"), &info);
    // The close button is disabled during the removal and has to work again on the finish page.
    EXPECT_FALSE(info.disabled);
    EXPECT_FALSE(Exists(install + L"\\corvane.exe"));
    EXPECT_EQ("mine", testkit::ReadFileBytes(install + L"\\alice\\custom.data"));
    Click(L"btn_install_finish_uninstall");
    EXPECT_TRUE(QuitPosted());
}

TEST_F(UninstallWizardTest, TheBoxTakesTheUserDataToo) {
    Click(L"checkbox_clear_user_data");
    EXPECT_EQ(1, frame->ClearUserData());
    Click(L"btn_install_uninstall_config");
    EXPECT_FALSE(Exists(install));
    // Only the install folder goes, not the folder it stands in.
    EXPECT_TRUE(Exists(home.File(L"Apps")));
}

// Pictures for docs/screens (scripts/screens -R setup).
TEST_F(UninstallWizardTest, PicturesOfThePages) {
    ::ShowWindow(frame->m_hWnd, SW_SHOWNOACTIVATE);
    // Waiting messages are handled first, so that the page is painted before its picture is taken.
    auto shoot = [&](const wchar_t* name) {
        testkit::PumpPending();
        EXPECT_TRUE(testkit::SaveDocsScreenshot(frame->m_hWnd, name, testkit::ShotArea::kClient));
    };
    shoot(L"setup_5_uninstall");
    Click(L"btn_install_uninstall_config");
    shoot(L"setup_6_uninstall_finish");
}

}  // namespace
