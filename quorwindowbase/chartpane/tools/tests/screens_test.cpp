// The pictures of the drawing tools and of the cross-hair kept in docs/screens (written when
// CORVANE_SCREENS_DIR is set, see scripts/screens; otherwise only drawn). Every tool is placed
// by mouse clicks on a pane with a price line, as a user would.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "ChartCorssCursor.h"
#include "quorChartBase.h"
#include "quorChartDrawing.h"
#include "quorcommondata.h"
#include "drawtools_fixture.h"
#include "testkit.h"
#include "unique_handle.h"

namespace {

constexpr int kW = 300, kH = 200;

// A price pane of 40 bars with a line of closes, grid and value scale on the right.
struct PricePane {
    quorChartBase pane;
    quorChartDrawing* tools = nullptr;
    quorDrawToolState palette;

    // Sets the layout fields before the range is reset and the line buffers are filled; the
    // drawing tools come last, once the pane has bars, a value range and labels.
    PricePane() {
        drawtest::OpenPane(pane, kW, kH);
        pane.marginLeft = 8;
        pane.marginRight = 50;
        pane.barLayout = 1;
        pane.barWidth = 4;
        pane.barGap = 2;
        pane.priceDecimals = 0;
        pane.evenGridCount = 4;
        pane.hGridCount = 5;
        pane.drawingEnabled = 1;
        pane.SetPen(kPenGrid, 0x3A3A3A, 1, PS_DOT);
        pane.SetPen(kPenGridAlt, 0x3A3A3A, 1, PS_DOT);
        pane.lineColours[0] = 0xC8A040;   // the pen keeps the line's colour
        pane.SetPen(kPenLineFirst, 0xC8A040, 1, PS_SOLID);
        pane.drawTypes[0] = 0;
        pane.ResetValueRange();
        // The one line of 40 values has to exist before the loop below writes into
        // ChartOutputLine[0].
        EXPECT_EQ(1, pane.AllocBuffers(1, 40, 0, 0));
        double v = 380;
        for (int i = 0; i < 40; ++i) {
            // A sine swing plus 2 per bar, with a drop of 9 at bars 3, 10, 17, 24, 31 and 38.
            // Seven bars thus drift up by 6 * 2 - 9 = 3, and the closes are the same in every run.
            v += 6 * std::sin(i * 0.45) + (i % 7 == 3 ? -9 : 2);
            pane.ChartOutputLine[0][i] = v;
        }
        // Comes before the labels because they are computed from valueMin and valueMax.
        pane.MergeLineRange(0, 40, 1, 0, 0);
        pane.barCount = 40;
        // The value scale and the last value's box, as the chart modules fill them.
        pane.lineRegions[0].lastValueLabel = 1;
        for (int k = 0; k < 5; ++k) {
            tagChartValueLabel& label = pane.valueLabels[k];
            // Five evenly spaced values: k = 0 is the minimum, k = 2 the middle and k = 4 the
            // maximum.
            label.value = pane.valueMin + (pane.valueMax - pane.valueMin) * k / 4;
            label.colour = 0xB0B0B0;
            swprintf(label.right, 16, L"%.0f", label.value);
        }
        pane.valueLabelCount = 5;
        tools = quorChartDrawing::Of(&pane);
        tools->SetDrawToolState(&palette);
    }
    // SendMessage returns only after the window has handled the message, so the tests can check
    // the result right after a click.
    void Click(POINT p) {
        ::SendMessageW(pane.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        ::SendMessageW(pane.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    }
    void Move(POINT p) { ::SendMessageW(pane.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y)); }
};

// x of bar k, and three points that suit every tool.
int BarX(int k) { return 8 + 2 + 2 + 6 * k; }
// Bars are 6 pixels apart (width 4 plus gap 2) and bar 0 is at x = 12, which puts the points at
// (60, 140), (156, 70) and (108, 160). The line from kA to kB passes y = 105 at x = 108, so kC
// lies clearly off it.
const POINT kA = {BarX(8), 140}, kB = {BarX(24), 70}, kC = {BarX(16), 160};

struct Tool {
    int type;
    const wchar_t* name;
};
// The row order decides the cell on the sheet, and the type selects the tool; the loop below
// expects exactly 20 rows.
const Tool kToolNames[20] = {
    {1, L"1 线段"},        {2, L"2 直线"},      {3, L"3 箭头线段"},   {4, L"4 射线"},
    {5, L"5 黄金分割"},    {6, L"6 上涨标记"},  {7, L"7 下跌标记"},   {8, L"8 (无图形)"},
    {9, L"9 平行通道"},    {10, L"10 半圆弧"},  {11, L"11 矩形"},     {12, L"12 角度线"},
    {13, L"13 速阻线"},    {14, L"14 等周期线"}, {15, L"15 时间周期"}, {16, L"16 八分位"},
    {17, L"17 百分比线"},  {18, L"18 文字"},    {19, L"19 水平线"},   {20, L"20 垂直线"},
};

// Answers the text question from code, so the text tool can be placed with nobody typing.
struct TextAnswer : quorChartDrawing {
    using quorChartDrawing::quorChartDrawing;
    bool AskDrawText(HWND, wchar_t (&text)[kDrawTextChars + 1]) override {
        wcscpy(text, L"突破前高");
        return true;
    }
};

// Each tool gets a new PricePane, so the count of drawings must be exactly 1 and no figure appears
// in another tool's picture.
TEST(Screens, EveryDrawingToolPlacedOnAPricePane) {
    constexpr int kCols = 4, kCaption = 20, kGap = 6;
    // Four columns and five rows with a gap around every cell: 4 * 306 + 6 = 1230 by 5 * 226 + 6 =
    // 1136 pixels.
    testkit::DibSurface sheet(kCols * (kW + kGap) + kGap, 5 * (kH + kCaption + kGap) + kGap);
    sheet.Fill(0x000000);
    quor::unique_hfont font(::CreateFontW(16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"微软雅黑"));
    int drawn = 0;
    for (int i = 0; i < 20; ++i) {
        PricePane p;
        if (kToolNames[i].type == kDrawText) {
            auto* scripted = new TextAnswer(&p.pane);
            // The palette was given to the tools object the constructor found, so the replacement
            // needs it too; p.tools must also follow, as the count is read through it.
            scripted->SetDrawToolState(&p.palette);
            p.pane.SetDrawing(scripted);
            p.tools = scripted;
        }
        const int type = kToolNames[i].type;
        p.palette.m_bDrawArmed = 1;
        p.palette.m_nDrawType = type;
        // A COLORREF holds red in its low byte, so this is yellow, the value the pixel count below
        // looks for.
        p.palette.m_crDrawColor = 0x00FFFF;
        const bool levels = type == 5 || type == 16 || type == 17;
        // For these three types the points keep their x but use y = 60 and y = 100, a span of 40
        // pixels instead of 70.
        const POINT a = levels ? POINT{kA.x, 60} : kA, b = levels ? POINT{kB.x, 100} : kB;
        p.Click(a);
        // One-click tools are finished by the first click; the others get a move and a second
        // click.
        if (!IsOneClickDrawType(type)) {
            p.Move(b);
            p.Click(b);
        }
        if (type == kDrawChannel) {
            p.Move(kC);
            p.Click(kC);
        }
        // An assertion rather than an expectation, because the next line refers to drawing 0.
        ASSERT_EQ(1, p.tools->DrawGDI_GetCount()) << type;
        p.tools->m_nHoverDraw = 0;   // shows the handles
        testkit::DibSurface shot(kW, kH);
        p.pane.DrawChart(shot.dc());
        // Column i % 4 and row i / 4: i = 5 gives column 1, row 1, so x = 6 + 306 = 312 and y = 6
        // + 226 = 232.
        const int x = kGap + (i % kCols) * (kW + kGap), y = kGap + (i / kCols) * (kH + kCaption + kGap);
        ::BitBlt(sheet.dc(), x, y + kCaption, kW, kH, shot.dc(), 0, 0, SRCCOPY);
        {
            quor::select_guard f(sheet.dc(), font.get());
            ::SetBkMode(sheet.dc(), TRANSPARENT);
            ::SetTextColor(sheet.dc(), 0xE6E6E6);
            RECT caption = {x + 2, y, x + kW, y + kCaption};
            ::DrawTextW(sheet.dc(), kToolNames[i].name, -1, &caption, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        }
        // Each figure (but type 8's) left yellow pixels in the plot.
        int yellow = 0;
        // Counts inside the plot only; x stops at the right margin, which keeps the value scale
        // out.
        for (int yy = 6; yy < kH - 14; ++yy)
            for (int xx = 8; xx < kW - 50; ++xx) yellow += shot.Pixel(xx, yy) == 0x00FFFF;
        // The two marks and the text are placed and pictured too, but not held to a yellow count.
        if (type != kDrawNothing && type != kDrawUpMark && type != kDrawDownMark && type != kDrawText) {
            EXPECT_GT(yellow, 10) << type;
        }
        ++drawn;
    }
    EXPECT_EQ(20, drawn);
    EXPECT_TRUE(drawtest::SaveDocsPicture(sheet, L"chart_drawing_tools"));
}

TEST(Screens, CrossHairOverAPricePane) {
    PricePane p;
    testkit::DibSurface picture(kW, kH);
    p.pane.DrawChart(picture.dc());
    quor::unique_hpen linePen(::CreatePen(PS_SOLID, 1, 0x808080));
    ChartCorssCursor cursor;
    cursor.SetPen(linePen.get());
    const int bar = 22;
    // The cross is put on the line itself: bar 22 is at x = 144, and y comes from that bar's
    // close.
    const int x = BarX(bar), y = p.pane.ValueToY(p.pane.ChartOutputLine[0][bar], 0, 1);
    const POINT h0 = {p.pane.marginLeft, y}, h1 = {kW - p.pane.marginRight, y};
    const POINT v0 = {x, p.pane.marginTop}, v1 = {x, kH - p.pane.marginBottom};
    cursor.Draw(picture.dc(), &h0, &h1, &v0, &v1, 0);
    {
        // LineTo leaves out its end point, so the line to x + 1 paints the single pixel where the
        // two arms meet.
        quor::select_guard pen(picture.dc(), cursor.m_hDotPen.get());
        ::MoveToEx(picture.dc(), x, y, nullptr);
        ::LineTo(picture.dc(), x + 1, y);
    }
    // One pixel is checked on each arm: just below the top of the vertical one, then 3 pixels
    // right of the crossing on the horizontal one.
    EXPECT_EQ(0xFFFFFFu, picture.Pixel(x, p.pane.marginTop + 2));
    EXPECT_EQ(0xDBDBDBu, picture.Pixel(x + 3, y));
    EXPECT_TRUE(drawtest::SaveDocsPicture(picture, L"chart_crosshair"));
}

}  // namespace
