// The close prompt, the about and hot-key help dialogs and the desktop tip, skinned from fskin
// and clicked through the skin's test API while their modal loops run.
#include <gtest/gtest.h>

#include <string>

#include "SkinHelpers.h"
#include "SmallDialogs.h"
#include "quorIni.h"
#include "quordatacache.h"
#include "screenshot.h"
#include "testkit.h"
#include "timer_script.h"

namespace {

// The ASSERT returns from this helper only. A control that is not found is recorded as a fatal
// failure with its name, but the calling test carries on.
void Click(HWND window, const wchar_t* name) {
    SkinPlugin* control = GetPluginByName(window, name);
    ASSERT_NE(control, nullptr) << name;
    SkinTest_Click(control);
}

class SmallDialogs : public ::testing::Test {
protected:
    // Runs after `home` is constructed, so its path is ready. A fatal failure here makes gtest
    // skip the test body but still run TearDown.
    void SetUp() override {
        style = LoadStyleW(L"fskin\\config.xml");
        ASSERT_NE(style, nullptr) << SkinGetLastError();
        SetSkinStyle(style);
        // The format puts no separator between folder and file name, so the file lies inside the
        // temporary folder only if path() ends with one.
        swprintf(__iniSysConfig__, MAX_PATH, L"%lscorvane.conf", home.path().c_str());
    }
    void TearDown() override {
        // The style is taken out of use before it is released, so the skin library is not left set
        // to a freed handle.
        SetSkinStyle(nullptr);
        ReleaseStyle(style);
        __iniSysConfig__[0] = 0;
    }
    // The default -1 stands for a key that is absent, which cannot be confused with the stored
    // values 0 and 1.
    long Stored(const wchar_t* key) { return quorReadInt(L"setting", key, -1); }

    testkit::TempHome home;
    HSKINSTYLE style = nullptr;
};

TEST_F(SmallDialogs, ClosePromptRemembersTheChoiceOnlyWhenConfirmed) {
    enum Choice { kMin, kExit, kNeither };
    struct Case {
        int trayBefore;
        Choice choice;
        bool noShow;
        const wchar_t* button;
        int result;
        int trayAfter, storedTray;      // -1: not written
        int remindAfter, storedRemind;
    };
    // In the third row neither radio is checked: OK leaves bTray at 1 and unwritten, yet still
    // stores bremind 0 from the checkbox. The last two rows change the controls and then cancel,
    // so both variables keep their values and nothing is written.
    const Case cases[] = {
        {0, kMin, false, L"btn_close_tip_dlg_ok", IDOK, 1, 1, 1, 1},
        {1, kExit, true, L"btn_close_tip_dlg_ok", IDOK, 0, 0, 0, 0},
        {1, kNeither, true, L"btn_close_tip_dlg_ok", IDOK, 1, -1, 0, 0},
        {0, kMin, true, L"btn_close_tip_dlg_cancel", IDCANCEL, 0, -1, 1, -1},
        {0, kMin, true, L"btn_mainfrm_wnd_close", IDCANCEL, 0, -1, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.button << " choice " << c.choice);
        ::DeleteFileW(__iniSysConfig__);
        // Both globals are set before the dialog is constructed, because the previous row may have
        // changed them.
        bTray = c.trayBefore;
        bremind = 1;
        CDlgClose dialog;
        int checkedMin = -1, checkedExit = -1;
        // The script must exist before DoModal, which blocks until the dialog closes. The steps
        // capture by reference and read m_hWnd only when they run, as there is no window yet here.
        testkit::TimerScript script({[&] {
                                         checkedMin = ControlCheck(dialog.m_hWnd, L"radio_close_tip_dlg_min");
                                         checkedExit = ControlCheck(dialog.m_hWnd, L"radio_close_tip_dlg_close");
                                         // Both radios are set explicitly, so kNeither clears the
                                         // one the dialog opened with.
                                         SetControlCheck(dialog.m_hWnd, L"radio_close_tip_dlg_min", c.choice == kMin);
                                         SetControlCheck(dialog.m_hWnd, L"radio_close_tip_dlg_close", c.choice == kExit);
                                         SetControlCheck(dialog.m_hWnd, L"chk_close_tip_dlg_no_show", c.noShow);
                                         if (c.choice == kMin && !c.noShow)
                                             testkit::SaveDocsScreenshot(dialog.m_hWnd, L"close_prompt");
                                     },
                                     [&] { Click(dialog.m_hWnd, c.button); }});
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(checkedMin, c.trayBefore ? 1 : 0) << "the prompt opens on the current choice";
        EXPECT_EQ(checkedExit, c.trayBefore ? 0 : 1);
        EXPECT_EQ(bTray, c.trayAfter);
        EXPECT_EQ(bremind, c.remindAfter);
        EXPECT_EQ(Stored(L"bTray"), c.storedTray);
        EXPECT_EQ(Stored(L"bremind"), c.storedRemind);
    }
}

TEST_F(SmallDialogs, AboutAndHotKeyHelpCloseByButtonOrEscape) {
    struct Case { bool help; bool escape; const wchar_t* shot; };
    for (const Case& c : {Case{false, false, L"about_dialog"}, Case{false, true, nullptr},
                          Case{true, false, L"hotkey_help"}, Case{true, true, nullptr}}) {
        SCOPED_TRACE(testing::Message() << c.help << c.escape);
        CDlgAboutUs about;
        CDlgSensitiveHelp help;
        // The cast gives both branches the common type CDialog; two unrelated derived classes
        // would not compile in one conditional.
        CDialog& dialog = c.help ? static_cast<CDialog&>(help) : about;
        bool skinned = false;
        testkit::TimerScript script({[&] {
                                         skinned = GetPluginByName(dialog.m_hWnd, c.help ? L"dlg_sensitive_help"
                                                                                         : L"dlg_about_us_wnd") != nullptr;
                                         if (c.shot) testkit::SaveDocsScreenshot(dialog.m_hWnd, c.shot);
                                     },
                                     [&] {
                                         if (!c.escape) {
                                             Click(dialog.m_hWnd, c.help ? L"btn_sensitive_wnd_close" : L"btn_about_us_close");
                                         } else {
                                             // The key goes straight to PreTranslateMessage, so
                                             // the case does not depend on keyboard focus or on
                                             // the message queue.
                                             MSG msg = {dialog.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0};
                                             dialog.PreTranslateMessage(&msg);
                                         }
                                     }});
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_TRUE(skinned);
    }
}

TEST_F(SmallDialogs, DeskTipStandsAtTheBottomRightAndClosesItself) {
    // This tip is modeless: CreateTip returns while the window stays up, so the test drives it
    // directly, without a timer script.
    CDlgDeskTip* tip = new CDlgDeskTip;
    ASSERT_TRUE(tip->CreateTip(nullptr));
    // The handle is kept in a local because MFC clears m_hWnd when the window is destroyed, and
    // the last check needs it.
    HWND window = tip->m_hWnd;
    RECT r = {}, work = {};
    ::GetWindowRect(window, &r);
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The work area leaves out the taskbar. If it ends at 1920 by 1040, the tip's right edge must
    // be 1920 and its bottom 1040.
    EXPECT_EQ(r.right, work.right);
    EXPECT_EQ(r.bottom, work.bottom);
    EXPECT_TRUE(::IsWindowVisible(window));
    EXPECT_TRUE(testkit::SaveDocsScreenshot(window, L"desk_tip"));
    Click(window, L"btn_system_desktip_dlg_close");
    // Messages are pumped until the window is really gone; only then is the object deleted, so
    // none can reach a freed dialog.
    EXPECT_TRUE(testkit::PumpUntil([&] { return !::IsWindow(window); }));
    delete tip;
}

}  // namespace
