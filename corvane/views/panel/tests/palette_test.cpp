// The drawing-tool palette and its colour picker as a user drives them: each tool button arms its
// tool in the common data and takes the mark, the mark goes back to the pointer once a chart has
// used the tool, "删除所有画线" only tells the main frame, and the picker opens beside the palette,
// marks the current colour, paints the colour button and ends its own loop the ways it should.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>
#include <string>
#include <thread>

#include "CColorSelectWnd.h"
#include "CDrawLinePopupDlg.h"
#include "ViewsWiring.h"
#include "SkinHelpers.h"
#include "dib_surface.h"
#include "quorcommondata.h"
#include "quordatacache.h"
#include "quormessages.h"
#include "screenshot.h"
#include "testkit.h"
#include "timer_script.h"

namespace {

constexpr COLORREF kStartColour = 0xFFFF00;   // the colour button's normal background in the skin

class Palette : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!_commonData) _commonData = new quorCommonData();
        style_ = LoadStyleW(L"fskin\\config.xml");
        ASSERT_NE(style_, nullptr) << SkinGetLastError();
        SetSkinStyle(style_);
    }
    static void TearDownTestSuite() {
        SetSkinStyle(nullptr);
        ReleaseStyle(style_);
    }
    void SetUp() override {
        _commonData->m_bDrawArmed = 0;
        _commonData->m_bDrawErase = 0;
        _commonData->m_nDrawType = -1;
        _commonData->m_crDrawColor = kStartColour;
        if (SkinStyle* s = GetStyleByName(style_, L"draw_line_popup_wnd_color_btn_style"))
            for (int state : {1, 3, 5, 7}) s->SetColor(state, kStartColour);
        dlg_ = new CDrawLinePopupDlg;
        ASSERT_TRUE(dlg_->CreatePalette());
        hwnd_ = dlg_->m_hWnd;
        dlg_->SetTarget(target_.hwnd());
        ::SetWindowPos(hwnd_, HWND_TOP, 400, 300, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
        ::SetActiveWindow(hwnd_);
        testkit::PumpPending();
    }
    void TearDown() override {
        if (::IsWindow(hwnd_)) ::DestroyWindow(hwnd_);   // deletes the object
    }
    SkinPlugin* Button(int n) {
        wchar_t name[64];
        swprintf(name, 64, L"draw_line_popup_wnd_btn_%d", n);
        return GetPluginByName(hwnd_, name);
    }
    static bool Checked(SkinPlugin* b) {
        const std::wstring s = b->GetStyleName();
        return s.size() > 8 && s.compare(s.size() - 8, 8, L"_checked") == 0;
    }
    int CheckedCount() {
        int n = 0;
        for (int i = 1; i <= 22; ++i) n += Checked(Button(i)) ? 1 : 0;
        return n;
    }
    // The picker window while it is open (a child of the desktop with its own id).
    static HWND Picker() { return ::GetDlgItem(::GetDesktopWindow(), CColorSelectWnd::kPickerId); }

    static HSKINSTYLE style_;
    testkit::RecorderWindow target_;
    CDrawLinePopupDlg* dlg_ = nullptr;
    HWND hwnd_ = nullptr;
};
HSKINSTYLE Palette::style_ = nullptr;

// The palette the main frame makes keeps its size in the common data: the chart title bar's 画线
// shows it at that size (with none kept it came up 0 by 0 pixels, out of the user's reach).
TEST_F(Palette, TheFramesPaletteKeepsItsSizeForTheTitleBar) {
    _commonData->m_rcSecond = RECT{};
    ViewsWiring wiring;
    wireDrawPalette(wiring);
    ASSERT_TRUE(wiring.palette.create);
    HWND made = wiring.palette.create(target_.hwnd());
    ASSERT_NE(made, nullptr);
    RECT r = {};
    ::GetWindowRect(made, &r);
    const RECT& kept = _commonData->m_rcSecond;
    EXPECT_GT(r.right - r.left, 20);
    EXPECT_GT(r.bottom - r.top, 100);
    EXPECT_EQ(kept.right - kept.left, r.right - r.left);
    EXPECT_EQ(kept.bottom - kept.top, r.bottom - r.top);
    ::DestroyWindow(made);
}

TEST_F(Palette, EachToolButtonArmsItsToolAndTakesTheOneMark) {
    const struct { int button, tool; } tools[] = {
        {3, 1},   {4, 2},   {5, 3},   {6, 4},   {7, 5},   {8, 6},   {9, 7},   {10, 9},  {11, 10}, {12, 11},
        {13, 12}, {14, 13}, {15, 14}, {16, 15}, {17, 16}, {18, 17}, {19, 18}, {20, 19}, {21, 20}};
    for (const auto& t : tools) {
        _commonData->m_bDrawArmed = 0;
        ASSERT_TRUE(SkinTest_Click(Button(t.button))) << t.button;
        EXPECT_EQ(_commonData->m_bDrawArmed, 1) << t.button;
        EXPECT_EQ(_commonData->m_nDrawType, t.tool) << t.button;
        EXPECT_EQ(dlg_->CheckedButton(), Button(t.button));
        EXPECT_EQ(CheckedCount(), 1) << t.button;
    }
    // The same tool again: armed again, still one mark.
    _commonData->m_bDrawArmed = 0;
    SkinTest_Click(Button(21));
    EXPECT_EQ(_commonData->m_bDrawArmed, 1);
    EXPECT_EQ(CheckedCount(), 1);
    EXPECT_STREQ(Button(21)->GetStyleName(), L"draw_line_popup_wnd_btn_style_checked");
    EXPECT_EQ(CDrawLinePopupDlg::ToolOfButton(L"draw_line_popup_wnd_btn_1"), 0);
    EXPECT_EQ(CDrawLinePopupDlg::ToolOfButton(L"draw_line_popup_wnd_btn_3x"), 0);
    EXPECT_EQ(CDrawLinePopupDlg::ToolOfButton(L"draw_line_popup_wnd_btn_99"), 0);
    testkit::SaveDocsScreenshot(hwnd_, L"draw_line_palette_armed");
}

TEST_F(Palette, DeleteCurrentArmsAnEraseThatAToolChosenAfterwardsCancels) {
    SkinTest_Click(Button(22));
    EXPECT_EQ(_commonData->m_bDrawArmed, 1);
    EXPECT_EQ(_commonData->m_bDrawErase, 1);
    // The user changes their mind and picks a tool: the next click draws, it deletes nothing.
    SkinTest_Click(Button(3));
    EXPECT_EQ(_commonData->m_bDrawArmed, 1);
    EXPECT_EQ(_commonData->m_bDrawErase, 0);
    EXPECT_EQ(_commonData->m_nDrawType, 1);
}

TEST_F(Palette, TheMarkGoesBackToThePointerOnceTheChartHasUsedTheTool) {
    SkinTest_Click(Button(4));
    dlg_->CheckToolButton(nullptr);   // still armed: the mark stays
    EXPECT_EQ(dlg_->CheckedButton(), Button(4));
    _commonData->m_bDrawArmed = 0;    // the chart placed the line
    dlg_->CheckToolButton(nullptr);
    EXPECT_EQ(dlg_->CheckedButton(), Button(1));
    EXPECT_STREQ(Button(1)->GetStyleName(), L"draw_line_popup_wnd_btn_1_style_checked");
    EXPECT_STREQ(Button(4)->GetStyleName(), L"draw_line_popup_wnd_btn_style");
    EXPECT_EQ(CheckedCount(), 1);

    // A disabled checked button keeps its mark.
    SkinTest_Click(Button(5));
    Button(5)->SetDisabled(TRUE);
    _commonData->m_bDrawArmed = 0;
    dlg_->CheckToolButton(nullptr);
    EXPECT_EQ(dlg_->CheckedButton(), Button(5));
    EXPECT_TRUE(Checked(Button(5)));
}

TEST_F(Palette, DeleteAllOnlyTellsTheMainFrame) {
    SkinTest_Click(Button(2));
    ASSERT_TRUE(target_.WaitFor(WM_DRAW_TOOL_COMMAND));
    EXPECT_EQ(target_.messages().back().wParam, 0u);
    EXPECT_EQ(target_.messages().back().lParam, 0);
    EXPECT_EQ(_commonData->m_bDrawArmed, 0);
    EXPECT_EQ(_commonData->m_bDrawErase, 0);
    EXPECT_EQ(_commonData->m_nDrawType, -1);
    EXPECT_EQ(dlg_->CheckedButton(), nullptr);
}

TEST_F(Palette, PickerGoesAboveThePaletteOrBelowWhenTheScreenTopIsInTheWay) {
    const struct { RECT client; POINT at; } cases[] = {
        {{400, 300, 504, 700}, {308, 128}},
        {{400, 172, 504, 572}, {308, 0}},
        {{400, 171, 504, 571}, {308, 571}},   // one pixel short of room above
        {{0, 20, 104, 420}, {-92, 420}},
    };
    for (const auto& c : cases) {
        const POINT p = CDrawLinePopupDlg::PickerPosition(c.client);
        EXPECT_EQ(p.x, c.at.x);
        EXPECT_EQ(p.y, c.at.y) << c.client.top;
    }
}

// The palette and the open picker in one picture, as they stand on the screen.
void SavePaletteWithPicker(HWND palette, HWND picker) {
    RECT a, b, u;
    ::GetWindowRect(palette, &a);
    ::GetWindowRect(picker, &b);
    ::UnionRect(&u, &a, &b);
    testkit::DibSurface out(u.right - u.left, u.bottom - u.top);
    ::PatBlt(out.dc(), 0, 0, out.width(), u.bottom - u.top, BLACKNESS);
    for (HWND w : {palette, picker}) {
        RECT r;
        ::GetWindowRect(w, &r);
        auto shot = testkit::CaptureWindow(w);
        if (shot) ::BitBlt(out.dc(), r.left - u.left, r.top - u.top, shot->width(), r.bottom - r.top, shot->dc(), 0, 0, SRCCOPY);
    }
    const wchar_t* dir = _wgetenv(L"CORVANE_SCREENS_DIR");
    if (dir && *dir) testkit::SavePng(out, std::wstring(dir) + L"\\colour_picker.png");
}

TEST_F(Palette, ColourPickerMarksTheCurrentColourAndPaintsTheButtonWithTheChosenOne) {
    RECT palette;
    ::GetWindowRect(hwnd_, &palette);
    RECT client;
    ::GetClientRect(hwnd_, &client);
    ::MapWindowPoints(hwnd_, nullptr, reinterpret_cast<POINT*>(&client), 2);
    std::wstring marked;
    RECT pickerRect = {};
    testkit::TimerScript script({
        [&] {
            HWND picker = Picker();
            ASSERT_NE(picker, nullptr);
            ::GetWindowRect(picker, &pickerRect);
            for (int i = 0; i < CColorSelectWnd::kColours; ++i) {
                wchar_t name[32];
                swprintf(name, 32, L"btn_color_%d", i);
                if (wcscmp(GetPluginByName(picker, name)->GetStyleName(), L"color_select_wnd_btn_selected_style") == 0)
                    marked += name;
            }
            SavePaletteWithPicker(hwnd_, picker);
        },
        [&] { SkinTest_Click(GetPluginByName(Picker(), L"btn_color_17")); },
    });
    SkinTest_Click(GetPluginByName(hwnd_, L"draw_line_popup_wnd_color_btn"));
    // The click returns once the picker has closed.
    EXPECT_EQ(script.started(), 2u);
    EXPECT_EQ(Picker(), nullptr);
    EXPECT_EQ(marked, L"btn_color_15");   // 0xFFFF00 is the table's 16th colour
    EXPECT_EQ(pickerRect.left, client.right - 196);
    EXPECT_EQ(pickerRect.top, client.top - 172);
    EXPECT_EQ(pickerRect.right - pickerRect.left, 196);
    EXPECT_EQ(_commonData->m_crDrawColor, 0xFF0000u);
    SkinStyle* style = GetStyleByName(style_, L"draw_line_popup_wnd_color_btn_style");
    for (int state : {1, 3, 5, 7}) EXPECT_EQ(style->GetColor(state), 0xFF0000u) << state;
}

// A picker opened by hand, as the palette does, with a script for its loop.
struct OpenPicker {
    explicit OpenPicker(HWND owner, COLORREF current) {
        picker.SetPosition(100, 100);
        picker.SetOwner(owner);
        picker.SetCurrentColor(current);
    }
    CColorSelectWnd picker;
};

TEST_F(Palette, PickerClosesOnEscWithNothingChosenAndMarksNothingForAForeignColour) {
    OpenPicker open(hwnd_, 0x123456);
    bool anyMarked = true;
    testkit::TimerScript script(testkit::TimerScript::Step([&] {
            anyMarked = false;
            for (int i = 0; i < CColorSelectWnd::kColours; ++i) {
                wchar_t name[32];
                swprintf(name, 32, L"btn_color_%d", i);
                anyMarked |= wcscmp(GetPluginByName(Picker(), name)->GetStyleName(), L"color_select_wnd_btn_selected_style") == 0;
            }
            ::PostMessageW(Picker(), WM_KEYDOWN, VK_ESCAPE, 0);
        }));
    open.picker.CreatePicker();
    EXPECT_FALSE(anyMarked);
    EXPECT_EQ(Picker(), nullptr);
    EXPECT_EQ(_commonData->m_crDrawColor, kStartColour);
}

TEST_F(Palette, AColourButtonOutsideTheTableChangesNothing) {
    OpenPicker open(hwnd_, kStartColour);
    bool stillOpen = false;
    testkit::TimerScript script({
        [&] {
            for (const auto& rename : {std::make_pair(L"btn_color_3", L"btn_color_99"),
                                       std::make_pair(L"btn_color_4", L"btn_color_-1"),
                                       std::make_pair(L"btn_color_5", L"btn_color_5x")}) {
                SkinPlugin* b = GetPluginByName(Picker(), rename.first);
                b->SetName(rename.second);
                SkinTest_Click(b);
            }
        },
        [&] {
            stillOpen = Picker() != nullptr;
            ::PostMessageW(Picker(), WM_KEYDOWN, VK_ESCAPE, 0);
        },
    });
    open.picker.CreatePicker();
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(_commonData->m_crDrawColor, kStartColour);
}

TEST_F(Palette, AQuitDuringThePickerStillEndsTheProgram) {
    OpenPicker open(hwnd_, kStartColour);
    testkit::TimerScript script(testkit::TimerScript::Step([] { ::PostQuitMessage(7); }));
    open.picker.CreatePicker();
    EXPECT_EQ(Picker(), nullptr);
    MSG msg;
    ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(Palette, TheMessageThatEndsThePickerStillReachesItsWindow) {
    OpenPicker open(hwnd_, kStartColour);
    testkit::RecorderWindow other;
    // Another thread closes the picker and then posts to a window of this thread: the picker's
    // loop takes that message out of the queue to see that it is done, and must pass it on.
    std::thread closer;
    testkit::TimerScript script(testkit::TimerScript::Step([&] {
        closer = std::thread([&] {
            ::Sleep(50);
            open.picker.SetDone(1);
            ::PostMessageW(other.hwnd(), WM_APP + 5, 42, 0);
        });
    }));
    open.picker.CreatePicker();
    closer.join();
    EXPECT_EQ(Picker(), nullptr);
    EXPECT_EQ(other.Count(WM_APP + 5), 1u) << "delivered by the picker's loop itself, before it returned";
}

}  // namespace

namespace {

TEST(PaletteWithTheFrame, TheFrameMakesItHiddenAndItsTickMovesTheMarkBack) {
    HSKINSTYLE style = LoadStyleW(L"fskin\\config.xml");
    ASSERT_NE(style, nullptr);
    SetSkinStyle(style);
    if (!_commonData) _commonData = new quorCommonData();
    testkit::RecorderWindow frame;
    ViewsWiring wiring;
    wireDrawPalette(wiring);
    const DrawPaletteHooks& hooks = wiring.palette;
    ASSERT_TRUE(hooks.create && hooks.checkTool);
    HWND palette = hooks.create(frame.hwnd());
    ASSERT_TRUE(::IsWindow(palette));
    EXPECT_FALSE(::IsWindowVisible(palette));
    SkinTest_Click(GetPluginByName(palette, L"draw_line_popup_wnd_btn_2"));
    EXPECT_TRUE(frame.WaitFor(WM_DRAW_TOOL_COMMAND));
    SkinTest_Click(GetPluginByName(palette, L"draw_line_popup_wnd_btn_6"));
    _commonData->m_bDrawArmed = 0;
    hooks.checkTool();
    EXPECT_STREQ(GetPluginByName(palette, L"draw_line_popup_wnd_btn_1")->GetStyleName(),
                 L"draw_line_popup_wnd_btn_1_style_checked");
    ::DestroyWindow(palette);
    hooks.checkTool();   // the palette is gone: nothing to do, nothing touched
    SetSkinStyle(nullptr);
    ReleaseStyle(style);
}

}  // namespace
