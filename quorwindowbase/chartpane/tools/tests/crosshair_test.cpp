// The cross-hair, the bar hit test of the chart modules' mouse tracking, and the pane tooltip
// control.
#include <gtest/gtest.h>

#include <windows.h>

#include "CToolTipControlEx.h"
#include "ChartCorssCursor.h"
#include "quorBarHitTest.h"
#include "quorChartBase.h"
#include "drawtools_fixture.h"
#include "testkit.h"
#include "unique_handle.h"

namespace {

// A segment is kept as x0, y0, x1, y1, and -1 in all four slots means that no line is remembered.
bool Forgotten(const int (&seg)[4]) { return seg[0] == -1 && seg[1] == -1 && seg[2] == -1 && seg[3] == -1; }

TEST(ChartCorssCursor, StartsWithNothingAndTheDotPen) {
    ChartCorssCursor cursor;
    // The line pen is a plain handle lent by the caller, while the dot pen sits in an owning
    // holder and exists from construction on.
    EXPECT_EQ(nullptr, cursor.m_hLinePen);
    EXPECT_EQ(static_cast<DWORD>(OBJ_PEN), ::GetObjectType(cursor.m_hDotPen.get()));
    LOGPEN pen = {};
    ::GetObject(cursor.m_hDotPen.get(), sizeof pen, &pen);
    // LOGPEN keeps the width in the x of a POINT; y is not used for pens.
    EXPECT_EQ(9, pen.lopnWidth.x);
    EXPECT_EQ(0xDBDBDBu, pen.lopnColor);
    EXPECT_TRUE(Forgotten(cursor.m_hSeg));
    EXPECT_TRUE(Forgotten(cursor.m_vSeg));
}

TEST(ChartCorssCursor, DrawsWhiteLinesWhateverThePenColourAndRemembersThem) {
    // COLORREF is 0x00BBGGRR, so 0x0000FF is pure red. A pen that is not white is needed here, as
    // a white one could not show that its colour is ignored.
    quor::unique_hpen red(::CreatePen(PS_SOLID, 1, 0x0000FF));
    testkit::DibSurface dib(200, 100);
    dib.Fill(0x101010);
    ChartCorssCursor cursor;
    const POINT h0 = {10, 40}, h1 = {190, 40}, v0 = {70, 5}, v1 = {70, 95};

    // Runs before SetPen on purpose: all four end points are valid, so the missing line pen alone
    // stops the drawing.
    cursor.Draw(dib.dc(), &h0, &h1, &v0, &v1, 0);
    EXPECT_EQ(0x101010u, dib.Pixel(100, 40)) << "no line pen: nothing drawn";
    EXPECT_TRUE(Forgotten(cursor.m_hSeg)) << "and nothing remembered";

    cursor.SetPen(red.get());
    cursor.Draw(dib.dc(), &h0, &h1, &v0, &v1, 0);
    EXPECT_EQ(0xFFFFFFu, dib.Pixel(100, 40));
    EXPECT_EQ(0xFFFFFFu, dib.Pixel(70, 80));
    // The row just below keeps the background, so the line is one pixel thick.
    EXPECT_EQ(0x101010u, dib.Pixel(100, 41));
    // Slot 0 is the x of the first end (h0.x = 10) and slot 3 the y of the second (v1.y = 95),
    // which together pin the order of the stored coordinates.
    EXPECT_EQ(10, cursor.m_hSeg[0]);
    EXPECT_EQ(95, cursor.m_vSeg[3]);
    EXPECT_EQ(R2_COPYPEN, ::GetROP2(dib.dc())) << "the raster mode is put back";

    // Only a horizontal line: the vertical one is forgotten.
    cursor.Draw(dib.dc(), &h0, &h1, nullptr, &v1, 0);
    // The call above passes a null first end but a valid second one: one missing end is enough to
    // drop the whole vertical line and reset what was remembered of it.
    EXPECT_EQ(40, cursor.m_hSeg[1]);
    EXPECT_TRUE(Forgotten(cursor.m_vSeg));
}

TEST(ChartCorssCursor, RedrawPutsThePictureBackAndSkipsAPaneWithoutOne) {
    quor::unique_hpen pen(::CreatePen(PS_SOLID, 1, 0xFFFFFF));
    quorChartBase pane;
    drawtest::OpenPane(pane, 300, 200);
    ChartCorssCursor cursor;
    cursor.SetPen(pen.get());
    const POINT h0 = {60, 50}, h1 = {250, 50}, v0 = {100, 6}, v1 = {100, 186}, dot = {100, 50};
    // The pane's memory picture comes into being with DrawChart. Redraw needs it to put the
    // background back, so the same call is made once before and once after the first paint.
    ASSERT_EQ(nullptr, pane.MemoryDC()) << "no picture before the first paint";
    cursor.Redraw(&pane, &h0, &h1, &v0, &v1, 1, &dot);
    EXPECT_TRUE(Forgotten(cursor.m_hSeg)) << "without a picture nothing is drawn";
    testkit::DibSurface dib(300, 200);
    pane.DrawChart(dib.dc());
    ASSERT_NE(nullptr, pane.MemoryDC());
    cursor.Redraw(&pane, &h0, &h1, &v0, &v1, 1, &dot);
    EXPECT_EQ(60, cursor.m_hSeg[0]);
    EXPECT_EQ(186, cursor.m_vSeg[3]);
    // These two calls have no expectation of their own; they pass by returning, with a pane that
    // has a picture and with a null pane.
    cursor.DrawOnPane(&pane);
    cursor.DrawOnPane(nullptr);
}

// Every cursor draws its dot with the one shared pen: the cursors that go do not take it from
// the one that stays, and the last one to go deletes it.
TEST(ChartCorssCursor, CopiesShareTheDotPenAndTheLinePen) {
    quor::unique_hpen pen(::CreatePen(PS_SOLID, 1, 0xFFFFFF));
    HPEN originalDot = nullptr;
    {
        ChartCorssCursor original;
        original.SetPen(pen.get());
        // A value no fresh cursor has (they start at -1), so finding 5 in the copy proves that the
        // remembered segment was copied.
        original.m_hSeg[0] = 5;
        originalDot = original.m_hDotPen.get();
        {
            ChartCorssCursor copy(original);
            EXPECT_EQ(pen.get(), copy.m_hLinePen);
            EXPECT_EQ(5, copy.m_hSeg[0]);
            EXPECT_EQ(originalDot, copy.m_hDotPen.get());
            // Built on its own and then assigned over, so the assignment operator is exercised
            // apart from the copy constructor.
            ChartCorssCursor assigned;
            assigned = original;
            EXPECT_EQ(originalDot, assigned.m_hDotPen.get());
        }
        // Two cursors have just been destroyed. GetObjectType returns 0 for a handle that is no
        // longer valid, so OBJ_PEN means the pen survived them.
        EXPECT_EQ(static_cast<DWORD>(OBJ_PEN), ::GetObjectType(originalDot)) << "the copies did not delete it";
    }
    // This holds only if no other cursor is alive in the process, since any other one would keep
    // the shared pen.
    EXPECT_EQ(0u, ::GetObjectType(originalDot)) << "deleted with the last cursor";
    EXPECT_EQ(static_cast<DWORD>(OBJ_PEN), ::GetObjectType(pen.get())) << "the line pen stays its owner's";
}

// A 600 x 400 pane with default margins: plot x 60..550, y 6..386; bars 4 + 2 px.
BarHitView View(POINT last, int count) {
    BarHitView v;
    v.lastPoint = last;
    v.width = 600;
    v.height = 400;
    v.marginLeft = 60;
    v.marginRight = 50;
    v.marginTop = 6;
    v.marginBottom = 14;
    v.barWidth = 4;
    v.barGap = 2;
    v.barCount = count;
    return v;
}

TEST(GetBarIndexByPoint, Table) {
    struct Case {
        POINT remembered, last;
        int count, centred, noClamp;
        int result, index;   // index: what is written (99 = left alone)
        bool repaint;
        const char* what;
    };
    // The slot is (x - 60) / 6 in whole numbers, and centring takes half the 2 px gap off first.
    // So x = 66 gives 6 / 6 = 1 but centred 5 / 6 = 0, and x = 550 gives 490 / 6 = 81, or centred
    // 489 / 6 = 81. Clamping turns 81 into 49 when there are 50 bars. The edges at 60, 6 and 550
    // count as inside the plot.
    const Case cases[] = {
        {{100, 100}, {100, 100}, 100, 0, 0, -1, 99, false, "same point: nothing"},
        {{100, 100}, {124, 100}, 100, 0, 0, 1, 10, true, "inside: (124 - 60) / 6"},
        {{100, 100}, {66, 100}, 100, 0, 0, 1, 1, true, "left edge of bar 1"},
        {{100, 100}, {66, 100}, 100, 1, 0, 1, 0, true, "centred: half a gap less"},
        {{100, 100}, {550, 100}, 50, 0, 0, 1, 49, true, "right of the last bar: the last bar"},
        {{100, 100}, {550, 100}, 50, 0, 1, 1, 81, true, "not clamped: the slot under the mouse, (550 - 60) / 6"},
        {{100, 100}, {550, 100}, 0, 0, 0, 1, 81, true, "no bars: the slot under the mouse"},
        {{100, 100}, {550, 100}, 0, 1, 0, 1, 81, true, "no bars, centred: (550 - 60 - 1) / 6"},
        {{100, 100}, {60, 6}, 100, 0, 0, 1, 0, true, "top-left corner is inside"},
        {{10, 100}, {20, 100}, 100, 0, 0, 1, -1, false, "both outside: -1, no repaint"},
        {{100, 100}, {20, 100}, 100, 0, 0, 1, 99, true, "left the plot: repaint, no index"},
        {{550, 100}, {124, 100}, 100, 0, 0, 1, 10, true, "came in from the right edge"},
    };
    for (const Case& c : cases) {
        // A copy, because the call writes the new point back into it and the table is const.
        POINT remembered = c.remembered;
        int index = 99, repaints = 0;
        const int result = GetBarIndexByPointCore(View(c.last, c.count), &remembered, &index, c.centred, nullptr,
                                                  c.noClamp, [&] { ++repaints; });
        EXPECT_EQ(c.result, result) << c.what;
        EXPECT_EQ(c.index, index) << c.what;
        // Compares the number of calls, so a repaint issued twice fails as well as a missing one.
        EXPECT_EQ(c.repaint ? 1 : 0, repaints) << c.what;
        // Result -1 is left out: there both points are equal already, and the check would prove
        // nothing.
        if (c.result == 1) {
            EXPECT_EQ(c.last.x, remembered.x) << c.what << ": the point is remembered";
        }
    }
}

TEST(GetBarIndexByPoint, RepaintRequestInsteadOfPaintingAndTheArrowOnEntering) {
    POINT remembered = {10, 100};   // outside
    int index = 0, request = 0, repaints = 0;
    ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    // The wait cursor set just before makes the arrow check below meaningful. The remembered x of
    // 10 lies left of the plot edge at 60 and the new x of 124 inside it, so this move counts as
    // entering.
    EXPECT_EQ(1, GetBarIndexByPointCore(View({124, 100}, 100), &remembered, &index, 0, &request, 0,
                                        [&] { ++repaints; }));
    // With a request pointer given, the flag takes the place of the repaint callback, which must
    // not run as well.
    EXPECT_EQ(1, request);
    EXPECT_EQ(0, repaints);
    // LoadCursor returns the same shared handle each time for a system cursor, so the handles can
    // be compared directly.
    EXPECT_EQ(::LoadCursorW(nullptr, IDC_ARROW), ::GetCursor()) << "entering the plot sets the arrow";
}

TEST(GetBarIndexByPoint, PaneFormReadsThePanesLastPoint) {
    quorChartBase pane;
    drawtest::OpenPane(pane, 600, 400);
    // Same bar geometry as the table: x = 124 must again give (124 - 60) / 6 = 10, this time from
    // the pane's own size and margins.
    pane.barWidth = 4;
    pane.barGap = 2;
    pane.barCount = 100;
    ::SendMessageW(pane.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(124, 100));
    // SendMessage returns after the window procedure has run, so the pane already holds the new
    // point.
    ASSERT_EQ(124, pane.lastPoint.x);
    POINT remembered = {100, 100};
    int index = -5, request = 0;
    EXPECT_EQ(1, GetBarIndexByPoint(&pane, &pane, &remembered, &index, 0, &request, 0));
    EXPECT_EQ(10, index);
    EXPECT_EQ(1, request);
    // The call before stored (124, 100) in `remembered`, so the unchanged mouse point now counts
    // as no move.
    EXPECT_EQ(-1, GetBarIndexByPoint(&pane, &pane, &remembered, &index, 0, nullptr, 0)) << "no move since";
    EXPECT_EQ(-1, GetBarIndexByPoint(nullptr, nullptr, &remembered, &index, 0, nullptr, 0));
}

TEST(CToolTipControlEx, DelaysByKindActiveFlagAndRepeatedRemoval) {
    testkit::RecorderWindow owner(false);
    CWnd* ownerWnd = CWnd::FromHandle(owner.hwnd());
    CToolTipControlEx tip;
    EXPECT_EQ(0, tip.m_bActive);
    ASSERT_TRUE(tip.Create(ownerWnd));
    // The accepted kinds run from TTDT_RESHOW (1) to TTDT_INITIAL (3). The values on either side
    // are refused, including 0, which is TTDT_AUTOMATIC for the plain control.
    EXPECT_EQ(-1, tip.SetDelay(0, 100));
    EXPECT_EQ(-1, tip.SetDelay(4, 100));
    tip.SetDelay(TTDT_INITIAL, 500);
    // 0x10000 + 10 is 65546, whose low word is 10; the return value is the 500 set just before.
    EXPECT_EQ(500, tip.SetDelay(TTDT_INITIAL, 0x10000 + 10)) << "the previous delay";
    EXPECT_EQ(10, tip.GetDelayTime(TTDT_INITIAL)) << "the low 16 bits";
    tip.Activate(TRUE);
    EXPECT_EQ(1, tip.m_bActive);
    tip.Activate(FALSE);
    EXPECT_EQ(0, tip.m_bActive);
    RECT r1 = {0, 0, 10, 10}, r2 = {10, 0, 20, 10};
    tip.AddTool(ownerWnd, L"a", &r1, 7);
    tip.AddTool(ownerWnd, L"b", &r2, 8);
    ASSERT_EQ(2, tip.GetToolCount());
    // The 3 does not run over ids 7, 8 and 9: the tool with id 8 is still there afterwards.
    tip.DelTools(ownerWnd, 7, 3);
    EXPECT_EQ(1, tip.GetToolCount());
}

TEST(CToolTipControlEx, ShowsOnlyWhileItsWindowIsOnScreen) {
    testkit::RecorderWindow owner(false);
    CToolTipControlEx tip;
    ASSERT_TRUE(tip.Create(CWnd::FromHandle(owner.hwnd())));
    ::ShowWindow(owner.hwnd(), SW_HIDE);
    // SWP_SHOWWINDOW asks for the tip to appear, yet it must stay hidden. The same call is
    // repeated below with only the owner's visibility changed.
    tip.SetWindowPos(&CWnd::wndTopMost, 0, 0, 50, 20, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    EXPECT_FALSE(::IsWindowVisible(tip.m_hWnd)) << "a tip about a hidden window stands on the desktop";
    ::ShowWindow(owner.hwnd(), SW_SHOWNOACTIVATE);
    tip.SetWindowPos(&CWnd::wndTopMost, 0, 0, 50, 20, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    EXPECT_TRUE(::IsWindowVisible(tip.m_hWnd));
}

TEST(CToolTipControlEx, PaneTooltipsAreTheChartControl) {
    quorChartBase pane;
    drawtest::OpenPane(pane, 300, 200);
    pane.InitFirstToolTip();
    // The cast gives null for a plain tooltip control, and the assertion then stops the test
    // before the pointer is used.
    auto* tip = dynamic_cast<CToolTipControlEx*>(pane.tooltips[0]);
    ASSERT_NE(nullptr, tip);
    EXPECT_EQ(0, tip->m_bActive);
    // Setting a maximum width is also what lets a Windows tooltip break its text into several
    // lines.
    EXPECT_EQ(600, tip->GetMaxTipWidth());
    EXPECT_EQ(10, tip->GetDelayTime(TTDT_INITIAL));
}

}  // namespace
