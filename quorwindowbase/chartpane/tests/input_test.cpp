// The pane as a window: message sequences for keys, clicks and moves, line highlights, the
// drawing component's hook points, WM_PAINT and WM_SIZE.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "quorChartBase.h"
#include "quorcalculation.h"
#include "quorcommondata.h"
#include "quordatacache.h"
#include "quormessages.h"
#include "testkit.h"

namespace {

using testkit::RecordedMessage;
using testkit::RecorderWindow;

// Drives a pane window with key, mouse, paint and size messages and checks which notifications
// reach its module, in what order and with what parameters. The fixture puts the pane in a hidden
// host window and points its notifyWnd at a recorder; a test sends or pre-translates a message,
// then drains the recorder with Take. A fake drawing component logs its calls and returns preset
// answers, which shows how those answers change what the pane posts. Highlights, the last point
// and the kept picture live in the pane and carry over between the steps of a test.
LPARAM Pt(int x, int y) { return MAKELPARAM(x, y); }

// A drawing component that answers as told and records the calls it gets.
struct FakeDrawing : quorChartDrawingHooks {
    // Not owned: the test's own vector, which must outlive any call the pane makes to this object.
    std::vector<std::string>* log;
    // The hooks return these fields as they stand, so a test changes them between messages. With
    // the defaults the component takes nothing and the pane goes on with its own handling.
    int follow = kMoveNotTaken;
    int hover = 0;
    int endStep = 0;
    int click = kClickGoOn;
    int active = 0;
    int deleted = 0;
    bool closeLineFlag = false;
    explicit FakeDrawing(std::vector<std::string>* l) : log(l) {}
    int FollowMouse(quorChartBase&, UINT, POINT, bool held) override {
        // Keeps the `held` argument of the latest move, whatever the pane kind, so a test can
        // check it after the message.
        closeLineFlag = held;
        log->push_back("follow");
        return follow;
    }
    int Hover(quorChartBase&, POINT) override {
        log->push_back("hover");
        return hover;
    }
    int EndStep(quorChartBase&, POINT) override {
        log->push_back("end");
        return endStep;
    }
    int ClickSteps(quorChartBase&, UINT, POINT) override {
        log->push_back("click");
        return click;
    }
    // Not logged, so the expected call lists need no entry for this query.
    int ToolActive(const quorChartBase&) const override { return active; }
    int DeleteSelected(quorChartBase&) override {
        log->push_back("delete");
        return deleted;
    }
    void Paint(quorChartBase&, HDC) override { log->push_back("paint"); }
    // Logs the two forms of cancelling under different names, so a test can tell whether the tool
    // was to be kept.
    void Cancel(quorChartBase&, bool keepTool) override { log->push_back(keepTool ? "cancel step" : "cancel"); }
    void RecalcPositions(quorChartBase&) override { log->push_back("recalc"); }
};

class PaneWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Created without WS_VISIBLE: the pane inside it has that style but gets no WM_PAINT until
        // a test shows the host, so painting doesn't mix with the messages under test.
        host = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, host);
        ASSERT_TRUE(pane.Create(nullptr, L"", WS_VISIBLE, RECT{0, 0, 400, 300}, CWnd::FromHandle(host), 7));
        // Set after Create, so the module isn't yet known while the window is being made; the pump
        // and Clear then drop whatever is still queued, and each test starts with an empty
        // recorder.
        pane.notifyWnd = module.hwnd();
        testkit::PumpPending();
        module.Clear();
    }
    void TearDown() override {
        // The child goes before its parent; destroying the host first would take the pane's window
        // down with it.
        pane.DestroyWindow();
        ::DestroyWindow(host);
    }
    // Messages the module got from the pane since the last call, in order.
    std::vector<RecordedMessage> Take() {
        // Posted notifications sit in the thread's queue until they are dispatched, so without
        // this pump the recorder would look empty.
        testkit::PumpPending();
        std::vector<RecordedMessage> got;
        // 0x8000 is WM_APP: lower numbers are system messages the recorder window gets on its own
        // and would upset the exact counts in the tests.
        for (const RecordedMessage& m : module.messages())
            if (m.msg >= 0x8000) got.push_back(m);
        module.Clear();
        return got;
    }
    // Two horizontal lines at y 100 (line 0) and 200 (line 1) with their regions.
    void TwoLines() {
        // Room for two lines of 20 bars and no overlays.
        ASSERT_EQ(1, pane.AllocBuffers(2, 20, 0, 0));
        pane.barLayout = 1;
        pane.barWidth = 6;
        pane.barGap = 3;
        pane.valueMin = 0;
        pane.valueMax = 280;   // y = 286 - v
        for (int i = 0; i < 20; ++i) {
            // 186 lies at y 286 - 186 = 100 and 86 at y 286 - 86 = 200.
            pane.ChartOutputLine[0][i] = 186;
            pane.ChartOutputLine[1][i] = 86;
        }
        pane.barCount = 20;
        testkit::DibSurface surface(400, 300);
        // The hit test works on the points recorded while drawing, so the lines must be painted
        // once before a click can find them.
        pane.DrawChart(surface.dc());
        ASSERT_TRUE(pane.LineRegionContains(0, POINT{100, 100}));
        ASSERT_TRUE(pane.LineRegionContains(1, POINT{100, 200}));
    }

    HWND host = nullptr;
    RecorderWindow module;
    quorChartBase pane;
};

TEST_F(PaneWindow, KeyTable) {
    struct Case {
        UINT key;
        bool consumed, posted;
    };
    // Three groups: keys posted and consumed, keys posted but still left to normal dispatch
    // (Delete, Page Up, Page Down), and keys the pane ignores.
    const Case cases[] = {
        {VK_BACK, true, true},   {VK_RETURN, true, true}, {VK_ESCAPE, true, true}, {VK_END, true, true},
        {VK_HOME, true, true},   {VK_LEFT, true, true},   {VK_UP, true, true},     {VK_RIGHT, true, true},
        {VK_DOWN, true, true},   {VK_F5, true, true},     {VK_DELETE, false, true}, {VK_PRIOR, false, true},
        {VK_NEXT, false, true},  {'A', false, false},     {VK_F1, false, false},   {VK_TAB, false, false},
        {VK_SPACE, false, false},
    };
    for (const Case& c : cases) {
        MSG msg = {pane.m_hWnd, WM_KEYDOWN, c.key, 0};
        EXPECT_EQ(c.consumed, pane.PreTranslateMessage(&msg) != FALSE) << c.key;
        const auto got = Take();
        if (c.posted) {
            ASSERT_EQ(1u, got.size()) << c.key;
            EXPECT_EQ(UWM_PANE_KEY, got[0].msg);
            EXPECT_EQ(c.key, got[0].wParam);
            // Key messages carry the key in wParam and the pane in lParam; mouse notifications
            // carry the pane in wParam and the point in lParam.
            EXPECT_EQ(reinterpret_cast<LPARAM>(pane.m_hWnd), got[0].lParam);
        } else {
            EXPECT_TRUE(got.empty()) << c.key;
        }
    }
    // A key for another window is not the pane's.
    MSG other = {host, WM_KEYDOWN, VK_LEFT, 0};
    EXPECT_FALSE(pane.PreTranslateMessage(&other));
    EXPECT_TRUE(Take().empty());
    // Without a notify window nothing is posted and nothing consumed.
    pane.notifyWnd = nullptr;
    MSG left = {pane.m_hWnd, WM_KEYDOWN, VK_LEFT, 0};
    EXPECT_FALSE(pane.PreTranslateMessage(&left));
    EXPECT_TRUE(Take().empty());
}

TEST_F(PaneWindow, DeleteGoesToTheSelectedObjectFirst) {
    std::vector<std::string> log;
    auto* drawing = new FakeDrawing(&log);
    pane.SetDrawing(drawing);
    drawing->deleted = 1;   // an object was selected and removed
    MSG del = {pane.m_hWnd, WM_KEYDOWN, VK_DELETE, 0};
    EXPECT_FALSE(pane.PreTranslateMessage(&del));
    EXPECT_TRUE(Take().empty());   // the component posts its own change; no key for the module
    // Checked before the second key press, which adds another "delete" to the same log.
    EXPECT_EQ(std::vector<std::string>{"delete"}, log);
    drawing->deleted = 0;   // nothing selected: the module gets the key
    EXPECT_FALSE(pane.PreTranslateMessage(&del));
    const auto got = Take();
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(UWM_PANE_KEY, got[0].msg);
    EXPECT_EQ(static_cast<WPARAM>(VK_DELETE), got[0].wParam);
}

TEST_F(PaneWindow, MouseMessagesBecomeNotifications) {
    struct Case {
        UINT msg;
        std::vector<UINT> expected;
    };
    // There is no drawing component here, so moves and left presses first post a deselect. There
    // are no lines either, so the click's hit test changes no highlight and adds no hover message.
    const Case cases[] = {
        {WM_MOUSEMOVE, {UWM_DRAW_SELECT, UWM_PANE_MOUSEMOVE}},
        {WM_MOUSEMOVE, {UWM_DRAW_SELECT, UWM_PANE_MOUSEMOVE}},   // on every move
        {WM_LBUTTONDOWN, {UWM_DRAW_SELECT, UWM_PANE_CLICK}},
        {WM_LBUTTONUP, {UWM_PANE_LBUTTONUP}},
        {WM_LBUTTONDBLCLK, {UWM_PANE_DBLCLK}},
        {WM_RBUTTONDOWN, {UWM_PANE_RBUTTONDOWN}},
    };
    const WPARAM self = reinterpret_cast<WPARAM>(pane.m_hWnd);
    for (const Case& c : cases) {
        ::SendMessageW(pane.m_hWnd, c.msg, 0, Pt(120, 77));
        const auto got = Take();
        ASSERT_EQ(c.expected.size(), got.size()) << std::hex << c.msg;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(c.expected[i], got[i].msg) << std::hex << c.msg;
            if (got[i].msg == UWM_DRAW_SELECT) {
                // -1 with lParam 0 stands for no object; the cast is needed because WPARAM is
                // unsigned.
                EXPECT_EQ(static_cast<WPARAM>(-1), got[i].wParam);
                EXPECT_EQ(0, got[i].lParam);
            } else {
                EXPECT_EQ(self, got[i].wParam);
                EXPECT_EQ(Pt(120, 77), got[i].lParam);
            }
        }
    }
    EXPECT_EQ(120, pane.lastPoint.x);
    EXPECT_EQ(77, pane.lastPoint.y);
}

TEST_F(PaneWindow, NegativeCoordinatesKeepTheirSign) {
    ::SendMessageW(pane.m_hWnd, WM_MOUSEMOVE, 0, Pt(-5, -9));
    // Pt packs -5 as the word 0xFFFB; read without its sign it would come back as 65531.
    EXPECT_EQ(-5, pane.lastPoint.x);
    EXPECT_EQ(-9, pane.lastPoint.y);
}

TEST_F(PaneWindow, LeftClicksChangeLineHighlightsMovesDoNot) {
    TwoLines();
    const WPARAM self = reinterpret_cast<WPARAM>(pane.m_hWnd);
    struct Step {
        UINT msg;
        int x, y;
        std::vector<std::pair<UINT, LPARAM>> hovers;   // hover messages expected
        int line0, line1;                            // highlights after the step
    };
    const Step steps[] = {
        {WM_LBUTTONDOWN, 100, 203, {{UWM_LINE_HOVER, 1}}, 0, 1},
        {WM_LBUTTONDOWN, 100, 96, {{UWM_LINE_HOVER, 0}}, 1, 0},   // the new index only
        {WM_LBUTTONDOWN, 100, 98, {}, 1, 0},                      // the same line again: nothing
        {WM_MOUSEMOVE, 100, 200, {}, 1, 0},                       // moving over a line changes nothing
        {WM_LBUTTONDOWN, 100, 150, {{UWM_LINE_HOVER, -1}}, 0, 0},  // off every line: -1 once
        {WM_LBUTTONDOWN, 100, 160, {}, 0, 0},
    };
    for (const Step& s : steps) {
        ::SendMessageW(pane.m_hWnd, s.msg, 0, Pt(s.x, s.y));
        std::vector<std::pair<UINT, LPARAM>> hovers;
        for (const RecordedMessage& m : Take()) {
            // A left press also posts a deselect and a click; those are left out here.
            if (m.msg == UWM_LINE_HOVER || m.msg == UWM_OVERLAY_LINE_HOVER) {
                EXPECT_EQ(self, m.wParam);
                hovers.push_back({m.msg, m.lParam});
            }
        }
        EXPECT_EQ(s.hovers, hovers) << s.x << "," << s.y;
        EXPECT_EQ(s.line0, pane.lineRegions[0].highlighted) << s.y;
        EXPECT_EQ(s.line1, pane.lineRegions[1].highlighted) << s.y;
    }
    // A hidden line is not hit.
    pane.lineRegions[1].shown = 0;
    EXPECT_EQ(0, pane.HitTestLines(POINT{100, 200}));
}

TEST_F(PaneWindow, OverlayHighlightsAfterTheLines) {
    // Overlays follow the lines in the same table, so kChartLineMax + 2 is overlay 2. Its region
    // is set by hand, which spares the test a paint.
    pane.lineRegions[kChartLineMax + 2].region = ::CreateRectRgn(50, 50, 80, 80);
    pane.lineRegions[kChartLineMax + 2].shown = 1;
    EXPECT_EQ(1, pane.HitTestLines(POINT{60, 60}));
    auto got = Take();
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(UWM_OVERLAY_LINE_HOVER, got[0].msg);
    // The overlay's own number, not its index in lineRegions.
    EXPECT_EQ(2, got[0].lParam);
    EXPECT_EQ(1, pane.lineRegions[kChartLineMax + 2].highlighted);
    EXPECT_EQ(0, pane.HitTestLines(POINT{200, 200}));
    got = Take();
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(-1, got[0].lParam);
    EXPECT_EQ(0, pane.lineRegions[kChartLineMax + 2].highlighted);
}

TEST_F(PaneWindow, DrawingComponentHookPoints) {
    std::vector<std::string> log;
    auto* d = new FakeDrawing(&log);
    pane.SetDrawing(d);
    // Empties the recorder as it reads, so it has to run once per case or the messages would spill
    // into the next one.
    auto kinds = [this]() {
        std::vector<UINT> out;
        for (const RecordedMessage& m : Take()) out.push_back(m.msg);
        return out;
    };
    struct Case {
        const char* what;
        UINT msg;
        WPARAM keys;
        int follow, hover, endStep, click;
        std::vector<std::string> calls;
        std::vector<UINT> posted;
    };
    // Follow 0 lets the hover run, 1 ends the move silently, 2 skips the hover but still tells the
    // module. A press asks EndStep first and reaches ClickSteps only if that returns 0; a non-zero
    // click answer then holds back UWM_PANE_CLICK but not the deselect.
    const Case cases[] = {
        {"move, nothing follows: hover then the module hears of it", WM_MOUSEMOVE, 0, 0, 0, 0, 0,
         {"follow", "hover"}, {UWM_PANE_MOUSEMOVE}},
        {"move while a step follows the mouse: nothing posted", WM_MOUSEMOVE, 0, 1, 0, 0, 0, {"follow"}, {}},
        {"move after the third-point step: the module hears of it", WM_MOUSEMOVE, 0, 2, 0, 0, 0, {"follow"},
         {UWM_PANE_MOUSEMOVE}},
        {"click that ends a step: nothing else", WM_LBUTTONDOWN, MK_LBUTTON, 0, 0, 1, 0, {"end"}, {}},
        {"click that picks an object", WM_LBUTTONDOWN, MK_LBUTTON, 0, 0, 0, 1, {"end", "click"}, {UWM_DRAW_SELECT}},
        {"click that placed a text object: no click message", WM_LBUTTONDOWN, MK_LBUTTON, 0, 0, 0, 2,
         {"end", "click"}, {UWM_DRAW_SELECT}},
        {"plain click", WM_LBUTTONDOWN, MK_LBUTTON, 0, 0, 0, 0, {"end", "click"}, {UWM_DRAW_SELECT, UWM_PANE_CLICK}},
    };
    for (const Case& c : cases) {
        log.clear();
        d->follow = c.follow;
        d->hover = c.hover;
        d->endStep = c.endStep;
        d->click = c.click;
        ::SendMessageW(pane.m_hWnd, c.msg, c.keys, Pt(150, 150));
        EXPECT_EQ(c.calls, log) << c.what;
        EXPECT_EQ(c.posted, kinds()) << c.what;
    }

    // A close-line pane with a button held skips the drag steps and the hover.
    log.clear();
    pane.paneKind = kPaneKindCloseLine;
    d->follow = 0;
    ::SendMessageW(pane.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, Pt(150, 150));
    EXPECT_TRUE(d->closeLineFlag);
    // Follow is 0 as in the first case, where the hover ran; here it must not.
    EXPECT_EQ(std::vector<std::string>{"follow"}, log);
    EXPECT_EQ(std::vector<UINT>{UWM_PANE_MOUSEMOVE}, kinds());
    pane.paneKind = kPaneKindPlain;

    log.clear();
    pane.RecalcDrawPositions();
    pane.CancelDrawing();
    testkit::DibSurface surface(400, 300);
    pane.DrawChart(surface.dc());
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ((std::vector<std::string>{"recalc", "cancel", "paint"}), log);
}

TEST_F(PaneWindow, PaintPostsPaintedAndSizeDropsThePicture) {
    // A non-zero answer tells Windows the background is done, so it isn't wiped before each paint.
    EXPECT_EQ(1, ::SendMessageW(pane.m_hWnd, WM_ERASEBKGND, 0, 0));
    ::ShowWindow(host, SW_SHOWNOACTIVATE);
    ::UpdateWindow(pane.m_hWnd);
    // Drops what the first showing posted, so the list below comes from one paint alone.
    Take();
    ::InvalidateRect(pane.m_hWnd, nullptr, FALSE);
    ::UpdateWindow(pane.m_hWnd);
    const auto got = Take();
    std::vector<UINT> kinds;
    for (const auto& m : got) kinds.push_back(m.msg);
    EXPECT_EQ((std::vector<UINT>{UWM_PANE_BEFOREDRAW, UWM_PANE_AFTERDRAW, UWM_PANE_PAINTED}), kinds);
    EXPECT_NE(nullptr, pane.MemoryDC());
    EXPECT_EQ(400, pane.width);
    EXPECT_EQ(300, pane.height);

    ::SetWindowPos(pane.m_hWnd, nullptr, 0, 0, 320, 240, SWP_NOZORDER | SWP_NOMOVE | SWP_NOREDRAW);
    // WM_SIZE arrives inside SetWindowPos, so the new size is already set here. SWP_NOREDRAW holds
    // back the repaint, which would make a new picture before the check below.
    EXPECT_EQ(320, pane.width);
    EXPECT_EQ(240, pane.height);
    // The old picture no longer fits: it is gone until the next paint, so nobody copies it.
    EXPECT_EQ(nullptr, pane.MemoryDC());
}

TEST_F(PaneWindow, ValueQueryLetsTheModuleClampTheBar) {
    module.onMessage = [](UINT msg, WPARAM wParam, LPARAM, bool* handled) -> LRESULT {
        if (msg != UWM_PANE_VALUE_QUERY) return 0;
        // wParam is the address of the caller's double, so the query must be sent and not posted:
        // the module changes the value in place before the call returns. Here 250 becomes 99.
        double* bar = reinterpret_cast<double*>(wParam);
        if (*bar > 99) *bar = 99;
        *handled = true;
        return 1;
    };
    double bar = 250;
    pane.QueryBarPosition(bar);
    EXPECT_EQ(99, bar);
}

TEST_F(PaneWindow, ArmedToolOverAPaneWithoutDrawingsIsDropped) {
    // Static and never freed, so a repeated run of the test uses the same object.
    static quorCommonData* common = new quorCommonData;
    _commonData = common;
    common->m_bDrawArmed = 1;
    ::SendMessageW(pane.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, Pt(150, 150));
    EXPECT_EQ(0, common->m_bDrawArmed);
    // The pointer is global, so it is cleared for the tests that follow; the check above is an
    // EXPECT, which lets a failing run still get here.
    _commonData = nullptr;
}

TEST_F(PaneWindow, MouseButtonTakesTheFocus) {
    ::ShowWindow(host, SW_SHOWNOACTIVATE);
    ::SetForegroundWindow(host);
    ::SetFocus(host);
    // The focus was put on the host first, so the final check holds only if the pane takes it. The
    // FALSE result leaves the press to be dispatched as usual.
    MSG down = {pane.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, Pt(10, 10)};
    EXPECT_FALSE(pane.PreTranslateMessage(&down));
    EXPECT_EQ(pane.m_hWnd, ::GetFocus());
}

}  // namespace
