// The two chart dialogs run modally and driven step by step from a timer, as a user would:
// the indicator parameter dialog (6130) and the text dialog (6009), the latter also through the
// text tool of a real pane.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "CSetTextDialog.h"
#include "ParamDlg_5.h"
#include "chartToolsResources.h"
#include "drawtools_fixture.h"
#include "quorcalculation.h"
#include "testkit.h"
#include "unique_handle.h"

namespace {

using testkit::TimerScript;

// The buffer starts zeroed, so a control that does not exist reads as an empty string. Longer text
// is cut at 255 characters.
std::wstring Text(HWND dlg, int id) {
    wchar_t buf[256] = {};
    ::GetDlgItemTextW(dlg, id, buf, 256);
    return buf;
}

// Returns a copy, so a test can hand out a writable formula without touching the shared table. A
// missing name fails the test but still yields an empty formula rather than reading through null.
tagQuorCalcFormula Formula(const wchar_t* name) {
    const tagQuorCalcFormula* f = quorCalc_GetFormula(name);
    EXPECT_NE(nullptr, f) << "the indicator table has it";
    return f ? *f : tagQuorCalcFormula{};
}

// The plain dialogs' controls draw only on the screen (not through WM_PRINT): their picture for
// docs/screens is taken from the screen, where the serial test run keeps them on top.
void SaveDialogPicture(HWND dialog, const wchar_t* name) {
    ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    // Window coordinates on the screen: they give the size of the picture and also the source
    // offset for the copy from the screen DC.
    RECT r;
    ::GetWindowRect(dialog, &r);
    testkit::DibSurface picture(r.right - r.left, r.bottom - r.top);
    quor::unique_window_dc screen(nullptr);
    ::BitBlt(picture.dc(), 0, 0, picture.width(), picture.height(), screen.get(), r.left, r.top, SRCCOPY);
    EXPECT_TRUE(drawtest::SaveDocsPicture(picture, name));
}

// The keys are posted, not sent, so they pass through the modal loop, where dialog handling turns
// Enter and Esc into commands. A sent message would go straight to the edit box. The key-up value
// carries repeat count 1 plus the two top bits that mark a released key.
void PressKey(HWND target, UINT key) {
    ::PostMessageW(target, WM_KEYDOWN, key, 1);
    ::PostMessageW(target, WM_KEYUP, key, 0xC0000001);
}

TEST(ParamDlg_5, BoxesBeyondTheCountAreDisabledAndEnterConfirmsFromAnEditBox) {
    tagQuorCalcFormula bias = Formula(L"BIAS");   // two parameters, each 2..250
    ParamDlg_5 dlg;
    dlg.SetFormula(bias.paramCount, &bias);
    std::wstring caption, shown[5];
    bool enabled[5] = {};
    // The step runs from the timer while DoModal blocks below, so the locals it captures by
    // reference are still alive.
    TimerScript script([&] {
        // The window handle exists only while the dialog is open, so it is read inside the step
        // and not before DoModal.
        HWND h = dlg.m_hWnd;
        wchar_t buf[64] = {};
        ::GetWindowTextW(h, buf, 64);
        caption = buf;
        for (int i = 0; i < 5; ++i) {
            // Relies on the five box ids being consecutive from IDC_PARAM_P1.
            shown[i] = Text(h, IDC_PARAM_P1 + i);
            enabled[i] = ::IsWindowEnabled(::GetDlgItem(h, IDC_PARAM_P1 + i)) != FALSE;
        }
        SaveDialogPicture(h, L"chart_param_dialog");
        ::SetDlgItemTextW(h, IDC_PARAM_P1, L"12");
        ::SetDlgItemTextW(h, IDC_PARAM_P2, L"24");
        // Enter is pressed in an edit box, not on the confirm button, to show that it confirms
        // from there and that both new values are taken.
        HWND box = ::GetDlgItem(h, IDC_PARAM_P2);
        ::SetFocus(box);
        PressKey(box, VK_RETURN);
    });
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(L"指标参数设置", caption);
    EXPECT_EQ(L"6", shown[0]);
    EXPECT_EQ(L"6", shown[1]);
    const bool expectedEnabled[5] = {true, true, false, false, false};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(expectedEnabled[i], enabled[i]) << "P" << i + 1;
    // Filled with -1 so that a slot left unwritten cannot pass for a confirmed value.
    int params[5] = {-1, -1, -1, -1, -1};
    dlg.GetParams(params);
    EXPECT_EQ(12, params[0]);
    EXPECT_EQ(24, params[1]);
}

TEST(ParamDlg_5, ConfirmedValuesAreKeptInsideEachParametersRange) {
    tagQuorCalcFormula macd = Formula(L"MACD");   // SHORT, LONG, MID: 2..100
    ParamDlg_5 dlg;
    dlg.SetFormula(macd.paramCount, &macd);
    std::wstring after[3];
    TimerScript script([&] {
        HWND h = dlg.m_hWnd;
        ::SetDlgItemTextW(h, IDC_PARAM_P1, L"0");
        ::SetDlgItemTextW(h, IDC_PARAM_P2, L"100000");
        ::SetDlgItemTextW(h, IDC_PARAM_P3, L"-5");
        ::SendMessageW(h, WM_COMMAND, MAKEWPARAM(IDC_PARAM_CONFIRM, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(h, IDC_PARAM_CONFIRM)));
    });
    EXPECT_EQ(IDOK, dlg.DoModal());
    int params[5] = {};
    dlg.GetParams(params);
    // The range is 2..100, so 0 and -5 are raised to 2 and 100000 is lowered to 100. The dialog
    // still closes with IDOK: an integer out of range is corrected, not refused.
    EXPECT_EQ(2, params[0]);
    EXPECT_EQ(100, params[1]);
    EXPECT_EQ(2, params[2]);
}

TEST(ParamDlg_5, AnEntryThatIsNotAnIntegerKeepsTheDialogOpen) {
    tagQuorCalcFormula bias = Formula(L"BIAS");
    ParamDlg_5 dlg;
    dlg.SetFormula(bias.paramCount, &bias);
    std::wstring said;
    bool stillOpen = false;
    // The two steps overlap: the first blocks inside its SendMessage while the message box is up,
    // the timer goes on in the box's own loop, and the second step closes it. Only then does the
    // first step continue, so `stillOpen` is read after the answer and Esc goes to the parameter
    // dialog.
    TimerScript script({
        [&] {
            HWND h = dlg.m_hWnd;
            ::SetDlgItemTextW(h, IDC_PARAM_P1, L"六");
            // Returns once the next step has answered the message box.
            ::SendMessageW(h, WM_COMMAND, MAKEWPARAM(IDC_PARAM_CONFIRM, BN_CLICKED), 0);
            stillOpen = ::IsWindow(h) && ::IsWindowVisible(h);
            PressKey(::GetDlgItem(h, IDC_PARAM_P2), VK_ESCAPE);
        },
        [&] {
            HWND box = testkit::FindThreadDialog(::GetCurrentThreadId(), dlg.m_hWnd);
            // If no box is open, `said` stays empty and the comparison of the message fails.
            if (!box) return;
            said = testkit::DialogStaticTexts(box);
            ::PostMessageW(box, WM_COMMAND, IDOK, 0);
        },
    });
    EXPECT_EQ(IDCANCEL, dlg.DoModal()) << "Esc cancels";
    EXPECT_EQ(L"请输入一个整数。", said);
    EXPECT_TRUE(stillOpen);
    int params[5] = {-1, -1, -1, -1, -1};
    dlg.GetParams(params);
    // The 0 in place of the -1 filled in above shows that GetParams writes the slot even after a
    // cancel.
    EXPECT_EQ(0, params[0]) << "nothing confirmed";
}

TEST(ParamDlg_5, WritesBackNoMoreThanItsFiveBoxes) {
    tagQuorCalcFormula f = {};
    f.paramCount = 6;
    // The values 10..15 lie inside 1..99, so confirming them unchanged does not alter them and
    // each box can be told apart by its value.
    for (int i = 0; i < 6; ++i) {
        f.params[i].value = 10 + i;
        f.params[i].min = 1;
        f.params[i].max = 99;
    }
    ParamDlg_5 dlg;
    dlg.SetFormula(f.paramCount, &f);
    // The count given was 6; it is capped at the number of boxes.
    EXPECT_EQ(5, dlg.GetCount());
    TimerScript script([&] { PressKey(::GetDlgItem(dlg.m_hWnd, IDC_PARAM_P5), VK_RETURN); });
    ASSERT_EQ(IDOK, dlg.DoModal());
    // Cleared so that the values checked below can only come from WriteParams, not from the
    // original setup.
    for (int i = 0; i < 6; ++i) f.params[i].value = 0;
    dlg.WriteParams(&f);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(10 + i, f.params[i].value) << i;
    EXPECT_EQ(0, f.params[5].value) << "the sixth entry has no box and stays as it is";
}

TEST(CSetTextDialog, OkTakesTheTextAndTheBoxHoldsAtMost31Characters) {
    CSetTextDialog dlg;
    std::wstring caption;
    LRESULT limit = 0;
    LONG style = 0;
    TimerScript script([&] {
        HWND h = dlg.m_hWnd;
        wchar_t buf[64] = {};
        ::GetWindowTextW(h, buf, 64);
        caption = buf;
        HWND edit = ::GetDlgItem(h, IDC_SET_TEXT_EDIT);
        // 31 equals kDrawTextChars, so what a user can type fits a drawing record without being
        // cut.
        limit = ::SendMessageW(edit, EM_GETLIMITTEXT, 0, 0);
        style = ::GetWindowLongW(edit, GWL_STYLE);
        ::SetWindowTextW(edit, L"压力位\r\n第二行");
        SaveDialogPicture(h, L"chart_text_dialog");
        ::SendMessageW(h, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(L"添加文字", caption);
    EXPECT_EQ(31, limit);
    EXPECT_TRUE(style & ES_MULTILINE);
    EXPECT_TRUE(style & ES_WANTRETURN) << "Enter starts a new line";
    // The line break comes back as the same \r\n pair that was put in the box.
    EXPECT_EQ(L"压力位\r\n第二行", std::wstring(dlg.m_strText.GetString()));
}

TEST(TextTool, ThePanesDialogGivesTheTextAndALongerEntryIsCut) {
    struct Case {
        const wchar_t* typed;
        bool ok;
        const wchar_t* stored;   // null: no object
    };
    // The second entry has 40 digits, of which the first 31 are stored: three full runs of 0 to 9
    // and one more 0. An empty text places no object even when confirmed with OK.
    const Case cases[] = {
        {L"突破", true, L"突破"},
        {L"0123456789012345678901234567890123456789", true, L"0123456789012345678901234567890"},
        {L"突破", false, nullptr},
        {L"", true, nullptr},
    };
    for (const Case& c : cases) {
        // A new pane for each case, so the object counts below start from none.
        quorChartBase pane;
        drawtest::OpenPane(pane, 600, 400);
        pane.valueMax = 380;
        pane.drawingEnabled = 1;
        quorChartDrawing* tools = quorChartDrawing::Of(&pane);
        ASSERT_NE(nullptr, tools) << "every pane has its drawing tools";
        quorDrawToolState palette;
        // The tools keep working on this very object: the click below clears its armed flag.
        tools->SetDrawToolState(&palette);
        palette.m_bDrawArmed = 1;
        palette.m_nDrawType = kDrawText;
        HWND owner = nullptr;
        // Set up before the click, because the SendMessage that delivers the click does not return
        // until the dialog has closed.
        TimerScript script([&] {
            // The pane creates this dialog itself, so the test has no object for it and looks it
            // up among the thread's windows.
            HWND dlg = testkit::FindThreadDialog(::GetCurrentThreadId());
            if (!dlg) return;
            owner = ::GetWindow(dlg, GW_OWNER);
            ::SetDlgItemTextW(dlg, IDC_SET_TEXT_EDIT, c.typed);
            ::PostMessageW(dlg, WM_COMMAND, c.ok ? IDOK : IDCANCEL, 0);
        });
        ::SendMessageW(pane.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(124, 200));
        // `owner` starts as null, so this also fails if no dialog came up.
        EXPECT_EQ(pane.m_hWnd, owner) << "the dialog belongs to the pane";
        // Checked for every case: the tool is disarmed by a cancel or an empty text too, not just
        // by a placed object.
        EXPECT_EQ(0, palette.m_bDrawArmed);
        if (c.stored) {
            // Has to stop the test on failure, since the next line reads the first object.
            ASSERT_EQ(1, tools->DrawGDI_GetCount());
            EXPECT_EQ(std::wstring(c.stored), tools->DrawGDI_GetAt(0)->text);
        } else {
            EXPECT_EQ(0, tools->DrawGDI_GetCount());
        }
    }
}

}  // namespace
